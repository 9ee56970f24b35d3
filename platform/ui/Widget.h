// The widget toolkit's base: a widget is an engine node with a name, a tag, touch and state
// flags, a hit test and one touch-event listener.
//
// Touches: a touch-enabled widget registers one swallowing engine::TouchListener bound to itself
// with the director's event dispatcher while it is running, so widgets and plain node listeners
// share one top-most-first order. A touch begins on a widget only when the widget is touch
// enabled and enabled, visible in the tree, the point hits its content rectangle and every
// clipping ancestor shows the point. The widget then gets the touch's moves; the touch ends as
// Ended when it is released inside the widget and as Canceled when it is released outside (a
// touch that moves out is still reported as Moved). A parent never sees the touches its
// touch-enabled children take. After any widget's Ended, the global touch-ended hook runs.
//
// A widget inside a scroll view hands its touch to the scroll view when the finger drags far
// enough: the widget gets Canceled and the scroll view scrolls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Canvas.h"
#include "engine/EventDispatcher.h"
#include "engine/Node.h"
#include "engine/TextureCache.h"

namespace ui {

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;

enum class TouchEventType { Began, Moved, Ended, Canceled };
const char* TouchEventTypeName(TouchEventType t);

enum class WidgetKind {
  Widget,
  Button,
  CheckBox,
  ImageView,
  Text,
  TextBMFont,
  TextField,
  LoadingBar,
  Slider,
  Layout,
  ScrollView,
  ListView,
};
const char* WidgetKindName(WidgetKind k);

enum class SizeType { Absolute, Percent };
enum class PositionType { Absolute, Percent };

// Nine-slice insets in image pixels: the borders that keep their size when the image stretches.
struct Insets {
  float left = 0, top = 0, right = 0, bottom = 0;
  constexpr bool operator==(const Insets&) const = default;
};

// One image of a widget: the path as given and the texture it resolved to (empty when the file
// is missing; the widget keeps working and draws nothing for it).
class ImageSlot {
 public:
  // Resolves `path` through the search paths. "" clears the slot. A missing image leaves the
  // slot empty, logs and returns false.
  bool Load(const std::string& path);
  void Clear();
  const std::string& GetPath() const { return path_; }
  bool HasTexture() const { return texture_ != nullptr; }
  Size GetTextureSize() const;
  const engine::TexturePtr& GetTexture() const { return texture_; }

 private:
  std::string path_;
  engine::TexturePtr texture_;
};

// How an image is drawn: into a box of the node's space, optionally cut to a part of the image.
struct ImageDrawParams {
  Vec2 offset;
  Size size;
  // The part of the image to draw, as fractions of its width and height from its left/top.
  float fromU = 0, toU = 1;
  bool scale9 = false;
  Insets caps;
  bool gray = false;
  bool flipX = false;
};
void DrawImageSlot(engine::Canvas& canvas, const ImageSlot& slot, const engine::Transform& world,
                   uint8_t opacity, Color3B color, const ImageDrawParams& params);

class Widget;
using WidgetPtr = std::shared_ptr<Widget>;
using TouchCallback = std::function<void(Widget* sender, TouchEventType type)>;

// Runs after the touch of any widget ended inside it (after the widget's own listener).
// nullptr removes the hook.
void SetGlobalTouchEndedHook(std::function<void(Widget*)> hook);

class Widget : public engine::Node {
 public:
  Widget();
  ~Widget() override;
  static std::shared_ptr<Widget> Create() { return engine::Make<Widget>(); }
  const char* TypeName() const override { return "Widget"; }
  virtual WidgetKind GetWidgetKind() const { return WidgetKind::Widget; }

  // ---- states ----
  void SetTouchEnabled(bool on);
  bool IsTouchEnabled() const { return touchEnabled_; }
  // A disabled widget takes no touches.
  virtual void SetEnabled(bool on);
  bool IsEnabled() const { return enabled_; }
  // A widget that is not bright shows its disabled look.
  virtual void SetBright(bool on);
  bool IsBright() const { return bright_; }
  // Highlighted shows the pressed look; a touch on the widget sets it while the finger is on it.
  virtual void SetHighlighted(bool on);
  bool IsHighlighted() const { return highlighted_; }
  // Whether drags on this widget reach an enclosing scroll view (default on).
  void SetPropagateTouchEvents(bool on) { propagateTouches_ = on; }
  bool IsPropagateTouchEvents() const { return propagateTouches_; }

  // ---- size and position relative to the parent ----
  Size GetSize() const { return GetContentSize(); }
  void SetSize(Size s) { SetContentSize(s); }
  void SetContentSize(Size s) override;
  void SetSizeType(SizeType t);
  SizeType GetSizeType() const { return sizeType_; }
  // Fractions of the parent's content size (1 = the full width or height); sets SizeType Percent.
  void SetSizePercent(Vec2 percent);
  Vec2 GetSizePercent() const { return sizePercent_; }
  void SetPositionType(PositionType t);
  PositionType GetPositionType() const { return positionType_; }
  // Fractions of the parent's content size; sets PositionType Percent.
  void SetPositionPercent(Vec2 percent);
  Vec2 GetPositionPercent() const { return positionPercent_; }
  // Applies percent size and position against the parent's current content size.
  void UpdateSizeAndPosition();

  // ---- touches ----
  // True when `worldPoint` lies in the content rectangle.
  virtual bool HitTest(Vec2 worldPoint) const;
  // True when no clipping ancestor hides `worldPoint`.
  bool IsClippingParentContainsPoint(Vec2 worldPoint) const;
  // The one touch listener; setting replaces the old one, nullptr removes it.
  void AddTouchEventListener(TouchCallback callback);
  bool IsTouching() const { return touching_; }
  Vec2 GetTouchBeganPosition() const { return touchBegan_; }
  Vec2 GetTouchMovePosition() const { return touchMoved_; }
  Vec2 GetTouchEndPosition() const { return touchEnded_; }
  // Ends the current touch for this widget with Canceled; later phases of that touch are ignored
  // (a scroll view takes over a drag this way).
  void CancelCurrentTouch();
  // True while the current touch has been handed over by CancelCurrentTouch.
  bool IsTouchHandedOver() const { return touching_ && touchStolen_; }
  // Internal: the dispatcher listener of this widget, 0 when none is registered.
  engine::ListenerId GetListenerId() const { return listenerId_; }

  // ---- life ----
  void OnEnter() override;
  void OnExit() override;

 protected:
  // Phases after the base checks; a subclass overrides them to react (and calls the base).
  virtual void OnPressed(const engine::Touch& touch);
  virtual void OnDragged(const engine::Touch& touch, bool inside);
  // Released inside, before the listener sees Ended.
  virtual void OnReleasedInside(const engine::Touch& touch);
  // Released outside or cancelled, before the listener sees Canceled.
  virtual void OnReleasedOutside(const engine::Touch& touch);
  virtual void OnSizeChanged();
  // A touch phase of a descendant on its way up; scroll views take drags from here.
  virtual void InterceptTouchEvent(TouchEventType type, Widget* sender, const engine::Touch& t);
  // Passes a phase to the nearest ancestor widget.
  void PropagateTouchEvent(TouchEventType type, const engine::Touch& touch);

  // The touch-event listener with the widget kept alive while it runs.
  void NotifyTouch(TouchEventType type);

  // Touch handling; overridden by widgets that handle the touch themselves.
  virtual bool HandleTouchBegan(const engine::Touch& touch);
  virtual void HandleTouchMoved(const engine::Touch& touch);
  // The touch ends: lifted (`cancelled` false) or taken away by the dispatcher (true). A lift
  // inside the widget is a tap (Ended); a lift outside or a cancelled touch is Canceled.
  virtual void HandleTouchEnded(const engine::Touch& touch, bool cancelled);

 private:
  void RegisterListener();
  void UnregisterListener();
  void UpdateChildrenLayout();

  bool touchEnabled_ = false;
  bool enabled_ = true;
  bool bright_ = true;
  bool highlighted_ = false;
  bool propagateTouches_ = true;
  bool touching_ = false;
  bool touchStolen_ = false;
  Vec2 touchBegan_, touchMoved_, touchEnded_;
  TouchCallback touchCallback_;
  engine::ListenerId listenerId_ = 0;

  SizeType sizeType_ = SizeType::Absolute;
  Vec2 sizePercent_;
  PositionType positionType_ = PositionType::Absolute;
  Vec2 positionPercent_;
  bool applyingLayout_ = false;
};

// Depth-first search of `root`'s subtree (root excluded) for a widget or node named `name`.
engine::NodePtr SeekNodeByName(const engine::NodePtr& root, const std::string& name);
// The same, widgets only.
WidgetPtr SeekByName(const engine::NodePtr& root, const std::string& name);
// Follows direct children by name: "Center/Diamond/Button_LingQu". Empty parts ("a//b", a
// leading or trailing '/') are skipped. Gives nullptr when a step is missing or the end is not a
// widget.
WidgetPtr FindByPath(const engine::NodePtr& root, std::string_view path);
engine::NodePtr FindNodeByPath(const engine::NodePtr& root, std::string_view path);

// A widget pointer of a given kind from a node: nullptr when the node is not one.
template <typename T>
std::shared_ptr<T> As(const engine::NodePtr& node) {
  return std::dynamic_pointer_cast<T>(node);
}

// The world-space centre of a node's content rectangle.
Vec2 WorldCentre(const engine::Node& node);

}  // namespace ui
