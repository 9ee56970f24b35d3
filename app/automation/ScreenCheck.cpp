#include "automation/ScreenCheck.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_map>

#include "Enum.h"
#include "automation/ScriptRunner.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"
#include "engine/TextMetrics.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextField.h"
#include "ui/Widget.h"

namespace automation {

namespace {

using engine::Node;
using engine::Rect;
using engine::Vec2;

struct Item {
  const Node* node;
  const Node* layer;
  Rect rect;  // world space, cut by the clipping ancestors
  std::string what;
  size_t order = 0;  // place in the draw order of the scene
};

// The bounding box of a box of the node's own space, in world space.
Rect WorldBox(const Node& node, Rect local) {
  const engine::Transform t = node.NodeToWorldTransform();
  const Vec2 corners[] = {
      t.Apply({local.MinX(), local.MinY()}), t.Apply({local.MaxX(), local.MinY()}),
      t.Apply({local.MinX(), local.MaxY()}), t.Apply({local.MaxX(), local.MaxY()})};
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Vec2& c : corners) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// The part of `r` that every clipping ancestor of `node` shows; false when none is left.
bool Clip(const Node& node, Rect& r) {
  for (const Node* p = node.GetParent(); p; p = p->GetParent()) {
    Rect clip;
    bool inverted = false;
    if (!p->GetChildClip(clip, inverted) || inverted) continue;
    const float x0 = std::max(r.MinX(), clip.MinX()), x1 = std::min(r.MaxX(), clip.MaxX());
    const float y0 = std::max(r.MinY(), clip.MinY()), y1 = std::min(r.MaxY(), clip.MaxY());
    if (x1 <= x0 || y1 <= y0) return false;
    r = {x0, y0, x1 - x0, y1 - y0};
  }
  return true;
}

bool Blank(const std::string& s) { return s.find_first_not_of(" \t\n") == std::string::npos; }

// The box a text of `text` size takes in an area of `area` size: horizontal alignment 0 left,
// 1 centre, 2 right; vertical 0 top, 1 centre, 2 bottom (the toolkit's and the engine's numbers).
Rect Aligned(engine::Size area, engine::Size text, int h, int v) {
  const float w = std::min(text.width, area.width);
  const float t = std::min(text.height, area.height);
  const float x = h == 0 ? 0 : h == 1 ? (area.width - w) / 2 : area.width - w;
  const float y = v == 0 ? area.height - t : v == 1 ? (area.height - t) / 2 : 0;
  return {x, y, w, t};
}

// The text a node shows and the box it takes in its own space; false for nodes without text.
bool TextBox(const Node& node, std::string& text, Rect& local) {
  const engine::Size size = node.GetContentSize();
  local = {0, 0, size.width, size.height};
  if (const auto* l = dynamic_cast<const engine::Label*>(&node)) {
    text = l->GetString();
    // A label with dimensions is wider than its text: the text takes its lines, aligned.
    const engine::Size dim = l->GetDimensions();
    if (dim.width > 0 && dim.height > 0)
      local = Aligned(size, l->GetLayout().size, static_cast<int>(l->GetHorizontalAlignment()),
                      static_cast<int>(l->GetVerticalAlignment()));
  } else if (const auto* b = dynamic_cast<const engine::LabelBMFont*>(&node)) {
    text = b->GetString();
  } else if (const auto* t = dynamic_cast<const ui::Text*>(&node)) {
    text = t->GetString();
    // A text area is wider than its text: the text takes its lines, aligned in the area.
    const engine::Size area = t->GetTextAreaSize();
    if (area.width > 0 && area.height > 0) {
      const engine::TextLayout m = engine::MeasureText(text, t->GetFontSize(), area.width);
      local = Aligned(size, m.size, static_cast<int>(t->GetTextHorizontalAlignment()),
                      static_cast<int>(t->GetTextVerticalAlignment()));
    }
  } else if (const auto* t = dynamic_cast<const ui::TextBMFont*>(&node)) {
    text = t->GetString();
  } else if (const auto* f = dynamic_cast<const ui::TextField*>(&node)) {
    text = f->GetString();
  } else if (const auto* button = dynamic_cast<const ui::Button*>(&node)) {
    text = button->GetTitleText();
    const engine::TextLayout m = engine::MeasureText(text, button->GetTitleFontSize());
    local = {(size.width - m.size.width) / 2, (size.height - m.size.height) / 2, m.size.width,
             m.size.height};
  } else {
    return false;
  }
  return !Blank(text);
}

// A text drawn in a light colour without an outline: it needs a dark ground to be read.
bool IsLightBare(const Node& node) {
  // The colour drawn: the text's own, tinted by the node's displayed colour.
  const engine::Color3B tint = node.GetDisplayedColor();
  auto light = [&](int r, int g, int b) {
    return r * tint.r / 255 >= 200 && g * tint.g / 255 >= 200 && b * tint.b / 255 >= 200;
  };
  if (const auto* l = dynamic_cast<const engine::Label*>(&node)) {
    const engine::Color4B c = l->GetTextColor();
    return !l->HasOutline() && light(c.r, c.g, c.b);
  }
  if (const auto* t = dynamic_cast<const ui::Text*>(&node)) {
    const engine::Color3B c = t->GetTextColor();
    return light(c.r, c.g, c.b);
  }
  // The game's bitmap fonts draw white glyphs: the tint alone gives the colour.
  if (dynamic_cast<const engine::LabelBMFont*>(&node) || dynamic_cast<const ui::TextBMFont*>(&node))
    return light(255, 255, 255);
  return false;
}

bool IsControl(const Node& node) {
  const auto* w = dynamic_cast<const ui::Widget*>(&node);
  if (!w || !w->IsTouchEnabled() || !w->IsEnabled()) return false;
  return dynamic_cast<const ui::Button*>(w) || dynamic_cast<const ui::CheckBox*>(w) ||
         dynamic_cast<const ui::Slider*>(w) || dynamic_cast<const ui::TextField*>(w);
}

std::string PathOf(const Node& node) {
  std::string path;
  for (const Node* n = &node; n && n->GetParent(); n = n->GetParent()) {
    const std::string name = n->GetName().empty() ? std::string(n->TypeName()) : n->GetName();
    path = path.empty() ? name : name + "/" + path;
  }
  return path;
}

bool IsAncestor(const Node* a, const Node* b) {
  for (const Node* p = b->GetParent(); p; p = p->GetParent())
    if (p == a) return true;
  return false;
}

struct Found {
  std::vector<Item> texts, controls, buttons, images;
};

void Collect(const Node& node, const Node* layer,
             const std::unordered_map<const Node*, size_t>& order, Found& found) {
  if (!node.IsVisible() || node.GetDisplayedOpacity() == 0) return;
  auto& texts = found.texts;
  auto& controls = found.controls;
  auto& buttons = found.buttons;
  const auto at = order.find(&node);
  const size_t place = at == order.end() ? 0 : at->second;
  std::string text;
  Rect local;
  if (TextBox(node, text, local)) {
    Rect r = WorldBox(node, local);
    if (Clip(node, r)) texts.push_back({&node, layer, r, "'" + text + "'", place});
  }
  if (dynamic_cast<const engine::Sprite*>(&node) || dynamic_cast<const ui::ImageView*>(&node) ||
      dynamic_cast<const ui::Button*>(&node)) {
    const engine::Size size = node.GetContentSize();
    Rect r = WorldBox(node, {0, 0, size.width, size.height});
    if (Clip(node, r)) found.images.push_back({&node, layer, r, "image", place});
  }
  if (IsControl(node) || dynamic_cast<const ui::Button*>(&node)) {
    const engine::Size size = node.GetContentSize();
    Rect r = WorldBox(node, {0, 0, size.width, size.height});
    if (Clip(node, r)) {
      if (IsControl(node)) controls.push_back({&node, layer, r, "control"});
      if (dynamic_cast<const ui::Button*>(&node)) buttons.push_back({&node, layer, r, "button"});
    }
  }
  for (const auto& child : node.GetChildren()) Collect(*child, layer, order, found);
}

bool Allowed(const OverlapAllowList& allowed, const Node& a, const Node& b) {
  return std::any_of(allowed.begin(), allowed.end(), [&](const auto& pair) {
    return (pair.first == a.GetName() && pair.second == b.GetName()) ||
           (pair.first == b.GetName() && pair.second == a.GetName());
  });
}

std::string Box(const Rect& r) {
  char buf[96];
  // In script points: x from the left, y from the top.
  std::snprintf(buf, sizeof buf, "(%.0f, %.0f)-(%.0f, %.0f)", static_cast<double>(r.MinX()),
                static_cast<double>(kDesignHeight - r.MaxY()), static_cast<double>(r.MaxX()),
                static_cast<double>(kDesignHeight - r.MinY()));
  return buf;
}

void Overlaps(const std::vector<Item>& items, const char* kind, const OverlapAllowList& allowed,
              std::vector<std::string>& out) {
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = i + 1; j < items.size(); ++j) {
      const Item& a = items[i];
      const Item& b = items[j];
      if (a.layer != b.layer || IsAncestor(a.node, b.node) || IsAncestor(b.node, a.node)) continue;
      const float w =
          std::min(a.rect.MaxX(), b.rect.MaxX()) - std::max(a.rect.MinX(), b.rect.MinX());
      const float h =
          std::min(a.rect.MaxY(), b.rect.MaxY()) - std::max(a.rect.MinY(), b.rect.MinY());
      if (w <= kOverlapSlack || h <= kOverlapSlack) continue;
      if (Allowed(allowed, *a.node, *b.node)) continue;
      out.push_back(std::string(kind) + " overlap: " + PathOf(*a.node) + " " + a.what + " " +
                    Box(a.rect) + " and " + PathOf(*b.node) + " " + b.what + " " + Box(b.rect));
    }
}

// The popup's panel: the largest image of the popup that is smaller than the screen, in world
// space; false when the popup has none.
bool PanelOf(const Node& popup, Rect& panel) {
  float best = 0;
  std::function<void(const Node&)> visit = [&](const Node& n) {
    if (!n.IsVisible() || n.GetDisplayedOpacity() == 0) return;
    if (dynamic_cast<const engine::Sprite*>(&n) || dynamic_cast<const ui::ImageView*>(&n)) {
      const engine::Size size = n.GetContentSize();
      const Rect r = WorldBox(n, {0, 0, size.width, size.height});
      const float area = r.size.width * r.size.height;
      if (area > best && r.size.width < kDesignWidth - 1 && r.size.height < kDesignHeight - 1) {
        best = area;
        panel = r;
      }
    }
    for (const auto& child : n.GetChildren()) visit(*child);
  };
  visit(popup);
  return best > 0;
}

}  // namespace

std::vector<std::string> CheckScreen(const engine::Node& scene, const OverlapAllowList& allowed) {
  std::unordered_map<const Node*, size_t> order;
  size_t index = 0;
  engine::VisitInDrawOrder(
      const_cast<Node*>(&scene), [&](Node* n) { order[n] = index++; }, true);
  Found found;
  for (const auto& layer : scene.GetChildren()) Collect(*layer, layer.get(), order, found);
  const auto& texts = found.texts;
  const auto& controls = found.controls;
  const auto& buttons = found.buttons;
  std::vector<std::string> out;
  // A text that an image of its layer drawn after it hides for more than half.
  for (const Item& t : texts)
    for (const Item& img : found.images) {
      if (img.layer != t.layer || img.order <= t.order || IsAncestor(img.node, t.node) ||
          IsAncestor(t.node, img.node))
        continue;
      const float w =
          std::min(t.rect.MaxX(), img.rect.MaxX()) - std::max(t.rect.MinX(), img.rect.MinX());
      const float h =
          std::min(t.rect.MaxY(), img.rect.MaxY()) - std::max(t.rect.MinY(), img.rect.MinY());
      if (w <= 0 || h <= 0 || w * h * 2 < t.rect.size.width * t.rect.size.height) continue;
      if (Allowed(allowed, *t.node, *img.node)) continue;
      out.push_back("text under an image: " + PathOf(*t.node) + " " + t.what + " " + Box(t.rect) +
                    " under " + PathOf(*img.node) + " " + Box(img.rect));
      break;
    }
  Overlaps(controls, "control", allowed, out);
  Overlaps(texts, "text", allowed, out);
  const Rect screen(-kOverlapSlack, -kOverlapSlack, kDesignWidth + 2 * kOverlapSlack,
                    kDesignHeight + 2 * kOverlapSlack);
  for (const auto* list : {&texts, &buttons})
    for (const Item& item : *list) {
      const Rect& r = item.rect;
      if (r.MinX() >= screen.MinX() && r.MaxX() <= screen.MaxX() && r.MinY() >= screen.MinY() &&
          r.MaxY() <= screen.MaxY())
        continue;
      out.push_back("off screen: " + PathOf(*item.node) + " " + item.what + " " + Box(r));
    }
  // A light text without an outline straight on the panel of a popup or a full screen cannot be
  // read.
  for (const auto& layer : scene.GetChildren()) {
    Rect panel;
    if ((layer->GetTag() != ESceneTag::TipUI && layer->GetTag() != ESceneTag::UI) ||
        !layer->IsVisible() || !PanelOf(*layer, panel))
      continue;
    // A full screen counts when it stands on a panel of its own (a result screen), not on a
    // bar of a HUD.
    if (layer->GetTag() == ESceneTag::UI &&
        panel.size.width * panel.size.height < kDesignWidth * kDesignHeight / 3)
      continue;
    for (const Item& t : texts) {
      if (t.layer != layer.get() || !IsLightBare(*t.node)) continue;
      const Vec2 mid(t.rect.MidX(), t.rect.MidY());
      const Item* ground = nullptr;  // the last image drawn before the text under its middle
      for (const Item& img : found.images)
        if (img.layer == t.layer && img.order < t.order && img.rect.Contains(mid) &&
            (!ground || img.order > ground->order))
          ground = &img;
      if (!ground) continue;
      const engine::Size size = ground->node->GetContentSize();
      const Rect r = WorldBox(*ground->node, {0, 0, size.width, size.height});
      if (r.MinX() != panel.MinX() || r.MinY() != panel.MinY() ||
          r.size.width != panel.size.width || r.size.height != panel.size.height)
        continue;
      if (Allowed(allowed, *t.node, *ground->node)) continue;
      out.push_back("light text on the panel: " + PathOf(*t.node) + " " + t.what + " " +
                    Box(t.rect));
    }
  }
  // What a popup shows stays on its panel: its texts wholly, its buttons with their centres.
  for (const auto& layer : scene.GetChildren()) {
    Rect panel;
    if (layer->GetTag() != ESceneTag::TipUI || !layer->IsVisible() || !PanelOf(*layer, panel))
      continue;
    const Rect inner(panel.MinX() - kOverlapSlack, panel.MinY() - kOverlapSlack,
                     panel.size.width + 2 * kOverlapSlack, panel.size.height + 2 * kOverlapSlack);
    for (const Item& t : texts) {
      if (t.layer != layer.get()) continue;
      const Rect& r = t.rect;
      if (r.MinX() >= inner.MinX() && r.MaxX() <= inner.MaxX() && r.MinY() >= inner.MinY() &&
          r.MaxY() <= inner.MaxY())
        continue;
      if (Allowed(allowed, *t.node, *t.node)) continue;
      out.push_back("off its panel " + Box(panel) + ": " + PathOf(*t.node) + " " + t.what + " " +
                    Box(r));
    }
    for (const Item& b : buttons) {
      if (b.layer != layer.get() || inner.Contains({b.rect.MidX(), b.rect.MidY()})) continue;
      if (Allowed(allowed, *b.node, *b.node)) continue;
      out.push_back("off its panel " + Box(panel) + ": " + PathOf(*b.node) + " " + b.what + " " +
                    Box(b.rect));
    }
  }
  return out;
}

}  // namespace automation
