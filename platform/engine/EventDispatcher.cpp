#include "engine/EventDispatcher.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {

const char* KeyCodeName(KeyCode k) {
  switch (k) {
    case KeyCode::None:
      return "None";
    case KeyCode::Escape:
      return "Escape";
    case KeyCode::Menu:
      return "Menu";
    case KeyCode::Enter:
      return "Enter";
    case KeyCode::Backspace:
      return "Backspace";
    case KeyCode::Space:
      return "Space";
    case KeyCode::Left:
      return "Left";
    case KeyCode::Right:
      return "Right";
    case KeyCode::Up:
      return "Up";
    case KeyCode::Down:
      return "Down";
    case KeyCode::F1:
      return "F1";
    case KeyCode::F2:
      return "F2";
    case KeyCode::F3:
      return "F3";
    case KeyCode::F4:
      return "F4";
    case KeyCode::F5:
      return "F5";
    case KeyCode::F6:
      return "F6";
    case KeyCode::F7:
      return "F7";
    case KeyCode::F8:
      return "F8";
    case KeyCode::F9:
      return "F9";
    case KeyCode::F10:
      return "F10";
    case KeyCode::F11:
      return "F11";
    case KeyCode::F12:
      return "F12";
    case KeyCode::Other:
      return "Other";
  }
  return "?";
}

ListenerId EventDispatcher::AddEntry(std::shared_ptr<TouchListener> touch,
                                     std::shared_ptr<KeyListener> key, const NodePtr& node) {
  if ((!touch && !key) || !node) {
    Log("EventDispatcher: a listener needs a listener and a node");
    return 0;
  }
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->touch = std::move(touch);
  e->key = std::move(key);
  e->node = node;
  e->raw = node.get();
  node->hasListeners_ = true;
  ListenerId id = e->id;
  entries_.push_back(std::move(e));
  return id;
}

ListenerId EventDispatcher::AddTouchListener(std::shared_ptr<TouchListener> listener,
                                             const NodePtr& node) {
  return AddEntry(std::move(listener), nullptr, node);
}

ListenerId EventDispatcher::AddKeyListener(std::shared_ptr<KeyListener> listener,
                                           const NodePtr& node) {
  return AddEntry(nullptr, std::move(listener), node);
}

EventDispatcher::Entry* EventDispatcher::Find(ListenerId id) {
  for (auto& e : entries_)
    if (e->id == id && !e->dead) return e.get();
  return nullptr;
}

void EventDispatcher::RemoveListener(ListenerId id) {
  if (Entry* e = Find(id)) e->dead = true;
  Compact();
}

void EventDispatcher::RemoveListenersFor(const Node* node) {
  for (auto& e : entries_)
    if (e->raw == node) e->dead = true;
  Compact();
}

size_t EventDispatcher::ListenerCount() const {
  size_t n = 0;
  for (const auto& e : entries_)
    if (!e->dead) ++n;
  return n;
}

void EventDispatcher::Compact() {
  if (dispatching_ > 0) return;
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->dead; });
}

namespace {

// A node's place in the running scene's draw order, as the path of sibling keys from the scene
// down to it: per level, the local z order (doubled and made odd) and the order of arrival, and
// a 0 at the end. Draw order visits the children with z < 0, the node, then the other children,
// siblings by (z, arrival): comparing two paths element by element gives the same order (a
// child below its parent has a negative first key, one above it a positive one, both against
// the parent's 0).
struct DrawKey {
  int64_t z;
  uint64_t arrival;
  bool operator==(const DrawKey&) const = default;
  bool operator<(const DrawKey& o) const { return z != o.z ? z < o.z : arrival < o.arrival; }
};

// Appends the path of `node` to `keys` and returns true; false (nothing kept) when the node is
// the scene itself or not in it.
bool AppendDrawPath(const Node* node, const Node* scene, std::vector<DrawKey>& keys) {
  const size_t start = keys.size();
  const Node* n = node;
  for (; n && n != scene; n = n->GetParent())
    keys.push_back({2 * static_cast<int64_t>(n->GetLocalZOrder()) + 1, n->GetOrderOfArrival()});
  if (!n || node == scene) {
    keys.resize(start);
    return false;
  }
  std::reverse(keys.begin() + static_cast<std::ptrdiff_t>(start), keys.end());
  keys.push_back({0, 0});
  return true;
}

}  // namespace

std::vector<EventDispatcher::Entry*> EventDispatcher::Ordered(bool touch) {
  std::vector<Entry*> live;
  for (auto& e : entries_) {
    if (e->dead || (touch ? !e->touch : !e->key)) continue;
    NodePtr n = e->node.lock();
    if (!n) {
      e->dead = true;
      continue;
    }
    if (!n->IsRunning() || !n->IsVisibleInTree()) continue;
    live.push_back(e.get());
  }
  if (live.size() < 2) return live;
  // Later drawn means asked first; on one node, the listener added last is asked first. The
  // scene's own listeners and those of nodes outside it come after all others.
  struct Ranked {
    Entry* entry;
    size_t begin, end;  // its path in `keys`; empty for the scene and nodes outside it
  };
  std::vector<DrawKey> keys;
  std::vector<Ranked> ranked;
  ranked.reserve(live.size());
  const Node* scene = Director::GetInstance().GetRunningScene().get();
  for (Entry* e : live) {
    const size_t begin = keys.size();
    AppendDrawPath(e->raw, scene, keys);
    ranked.push_back({e, begin, keys.size()});
  }
  std::sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
    const bool aIn = a.begin != a.end, bIn = b.begin != b.end;
    if (aIn != bIn) return aIn;
    if (aIn) {
      const auto ka = keys.begin() + static_cast<std::ptrdiff_t>(a.begin);
      const auto kb = keys.begin() + static_cast<std::ptrdiff_t>(b.begin);
      const auto ea = keys.begin() + static_cast<std::ptrdiff_t>(a.end);
      const auto eb = keys.begin() + static_cast<std::ptrdiff_t>(b.end);
      const auto [pa, pb] = std::mismatch(ka, ea, kb, eb);
      // Paths end with the 0 key, which no child has: they differ unless the node is the same.
      if (pa != ea && pb != eb) return *pb < *pa;
    }
    return a.entry->id > b.entry->id;
  });
  for (size_t i = 0; i < ranked.size(); ++i) live[i] = ranked[i].entry;
  return live;
}

void EventDispatcher::TouchBegan(Vec2 p, int touchId) {
  if (touchActive_) return;
  touchActive_ = true;
  touch_ = Touch{touchId, p, p, p};
  claimers_.clear();
  ++dispatching_;
  for (Entry* e : Ordered(true)) {
    if (e->dead) continue;
    NodePtr keep = e->node.lock();
    std::shared_ptr<TouchListener> l = e->touch;
    if (!keep || !l->enabled || !l->onBegan) continue;
    if (l->onBegan(touch_)) {
      claimers_.push_back(e->id);
      if (l->swallow) break;
    }
  }
  --dispatching_;
  Compact();
}

void EventDispatcher::TouchMoved(Vec2 p, int touchId) {
  if (!touchActive_ || touchId != touch_.id) return;
  touch_.previousLocation = touch_.location;
  touch_.location = p;
  ++dispatching_;
  std::vector<ListenerId> ids = claimers_;
  for (ListenerId id : ids) {
    Entry* e = Find(id);
    if (!e) continue;
    NodePtr keep = e->node.lock();
    std::shared_ptr<TouchListener> l = e->touch;
    if (keep && l->onMoved) l->onMoved(touch_);
  }
  --dispatching_;
  Compact();
}

void EventDispatcher::EndTouch(Vec2 p, bool cancelled) {
  touch_.previousLocation = touch_.location;
  touch_.location = p;
  std::vector<ListenerId> ids;
  ids.swap(claimers_);
  touchActive_ = false;
  ++dispatching_;
  for (ListenerId id : ids) {
    Entry* e = Find(id);
    if (!e) continue;
    NodePtr keep = e->node.lock();
    std::shared_ptr<TouchListener> l = e->touch;
    if (!keep) continue;
    if (cancelled) {
      if (l->onCancelled) l->onCancelled(touch_);
    } else if (l->onEnded) {
      l->onEnded(touch_);
    }
  }
  --dispatching_;
  Compact();
}

void EventDispatcher::TouchEnded(Vec2 p, int touchId) {
  if (!touchActive_ || touchId != touch_.id) return;
  EndTouch(p, false);
}

void EventDispatcher::TouchCancelled(Vec2 p, int touchId) {
  if (!touchActive_ || touchId != touch_.id) return;
  EndTouch(p, true);
}

void EventDispatcher::DispatchKey(KeyCode k, bool pressed) {
  ++dispatching_;
  for (Entry* e : Ordered(false)) {
    if (e->dead) continue;
    NodePtr keep = e->node.lock();
    std::shared_ptr<KeyListener> l = e->key;
    const auto& fn = pressed ? l->onKeyPressed : l->onKeyReleased;
    if (keep && l->enabled && fn) fn(k);
  }
  --dispatching_;
  Compact();
}

void EventDispatcher::KeyPressed(KeyCode k) { DispatchKey(k, true); }
void EventDispatcher::KeyReleased(KeyCode k) { DispatchKey(k, false); }

void EventDispatcher::AttachTextClient(const std::shared_ptr<TextInputClient>& client) {
  std::shared_ptr<TextInputClient> old = textClient_.lock();
  if (old == client) return;
  textClient_.reset();
  if (old) old->OnTextDetach();
  textClient_ = client;
  if (client) client->OnTextAttach();
}

void EventDispatcher::DetachTextClient(const TextInputClient* client) {
  std::shared_ptr<TextInputClient> cur = textClient_.lock();
  if (!cur || (client && cur.get() != client)) return;
  textClient_.reset();
  cur->OnTextDetach();
}

void EventDispatcher::InsertText(const std::string& utf8) {
  if (auto c = textClient_.lock()) c->OnTextInsert(utf8);
}

void EventDispatcher::DeleteBackward() {
  if (auto c = textClient_.lock()) c->OnTextDeleteBackward();
}

void EventDispatcher::Clear() {
  for (auto& e : entries_) e->dead = true;
  Compact();
  touchActive_ = false;
  claimers_.clear();
  textClient_.reset();
}

}  // namespace engine
