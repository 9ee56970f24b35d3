// Touch, key and text-input dispatch.
//
// Touch: one touch at a time. One-by-one listeners are bound to nodes and ordered by the scene
// graph: the node drawn last (top-most) is asked first. A listener gets every touch that begins
// while its node is running and visible (there is no implicit hit test); returning true from
// began claims the touch, so the listener gets that touch's moved, ended and cancelled. A claiming
// listener that swallows hides the touch from every listener below it. Listeners may add or remove
// listeners, and remove their own node, from inside their callbacks.
//
// Keys: listeners bound to nodes get key presses and releases while their node runs, top-most
// first. The phone's back button arrives as KeyCode::Escape.
//
// Text input: one text-input client is attached at a time (a text field with the keyboard up);
// typed text and backspace go to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Node.h"

namespace engine {

struct Touch {
  int id = 0;
  Vec2 location;          // screen space, y-up
  Vec2 previousLocation;  // where the previous event of this touch was
  Vec2 startLocation;     // where it began
  Vec2 GetLocation() const { return location; }
  Vec2 GetDelta() const { return location - previousLocation; }
};

struct TouchListener {
  std::function<bool(const Touch&)> onBegan;
  std::function<void(const Touch&)> onMoved;
  std::function<void(const Touch&)> onEnded;
  std::function<void(const Touch&)> onCancelled;
  bool swallow = false;
  bool enabled = true;
};

enum class KeyCode {
  None = 0,
  Escape,  // also the phone's back button
  Menu,
  Enter,
  Backspace,
  Space,
  Left,
  Right,
  Up,
  Down,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Other,
};
const char* KeyCodeName(KeyCode k);

struct KeyListener {
  std::function<void(KeyCode)> onKeyPressed;
  std::function<void(KeyCode)> onKeyReleased;
  bool enabled = true;
};

class TextInputClient {
 public:
  virtual ~TextInputClient() = default;
  virtual void OnTextAttach() {}
  virtual void OnTextDetach() {}
  virtual void OnTextInsert(const std::string& utf8) = 0;
  virtual void OnTextDeleteBackward() = 0;
};

using ListenerId = uint64_t;

class EventDispatcher {
 public:
  // Binds a listener to a node; it lives until removed or until the node is cleaned up or freed.
  ListenerId AddTouchListener(std::shared_ptr<TouchListener> listener, const NodePtr& node);
  ListenerId AddKeyListener(std::shared_ptr<KeyListener> listener, const NodePtr& node);
  void RemoveListener(ListenerId id);
  void RemoveListenersFor(const Node* node);
  size_t ListenerCount() const;

  // Touch phases at a screen point. A began while another touch is active is ignored.
  void TouchBegan(Vec2 p, int touchId = 0);
  void TouchMoved(Vec2 p, int touchId = 0);
  void TouchEnded(Vec2 p, int touchId = 0);
  void TouchCancelled(Vec2 p, int touchId = 0);
  bool IsTouchActive() const { return touchActive_; }

  void KeyPressed(KeyCode k);
  void KeyReleased(KeyCode k);

  // Text input: the attached client (weakly held) gets insert and delete-backward.
  void AttachTextClient(const std::shared_ptr<TextInputClient>& client);
  void DetachTextClient(const TextInputClient* client);
  std::shared_ptr<TextInputClient> GetTextClient() const { return textClient_.lock(); }
  void InsertText(const std::string& utf8);
  void DeleteBackward();

  void Clear();

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<TouchListener> touch;
    std::shared_ptr<KeyListener> key;
    WeakNodePtr node;
    const Node* raw;
    bool dead = false;
  };
  ListenerId AddEntry(std::shared_ptr<TouchListener> touch, std::shared_ptr<KeyListener> key,
                      const NodePtr& node);
  void DispatchKey(KeyCode k, bool pressed);
  // Live entries of one kind, top-most node first.
  std::vector<Entry*> Ordered(bool touch);
  Entry* Find(ListenerId id);
  void Compact();
  void EndTouch(Vec2 p, bool cancelled);

  std::vector<std::unique_ptr<Entry>> entries_;
  ListenerId nextId_ = 1;
  int dispatching_ = 0;

  bool touchActive_ = false;
  Touch touch_;
  std::vector<ListenerId> claimers_;
  std::weak_ptr<TextInputClient> textClient_;
};

}  // namespace engine
