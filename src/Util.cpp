/*
 * Gathers the helpers that screens and the battle share: number and date functions, button, label
 * and sprite builders, sound and music, the item-gain overlay, HUD hints, HP bars and hero models.
 * Lookups go by tag or name from the running scene, and many helpers quietly do nothing when a
 * node is absent. Sounds pass from a bare name through a platform path to the audio engine, gated
 * by the settings in Record, while two globals remember which ids to stop later. Builders often
 * put their main child at tag 1, and other functions here find it again by that tag. Util_OnLoad
 * connects the HP bar functions to the native callbacks.
 */
#include "Util.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "CompLabel.h"
#include "Enum.h"
#include "Fruit.h"
#include "GameScene.h"
#include "GsMgr.h"
#include "Hud.h"
#include "LangBridge.h"
#include "LifeNode.h"
#include "Main.h"
#include "MenuStrings.h"
#include "Native.h"
#include "Record.h"
#include "SoundConfig.h"
#include "Tutorial.h"
#include "audio/AudioEngine.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "engine/Random.h"
#include "engine/Strings.h"
#include "engine/TextMetrics.h"
#include "host/Platform.h"
#include "native/Callbacks.h"
#include "native/Effect.h"
#include "native/Tower.h"
#include "ui/SceneReader.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace Util {

// Drops the fraction toward zero, so 2.7 gives 2 and -2.7 gives -2. NaN and infinities give 0, and
// values at or beyond ±2^63 saturate, because casting a double that does not fit in int64_t is
// undefined behaviour.
int64_t ToInt(double x) {
  if (!std::isfinite(x)) return 0;
  double t = std::trunc(x);
  if (t >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (t <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(t);
}

// Draws an integer k from a fraction times 10000 and folds it into the span with fmod. With a draw
// of 0.5, lo 3 and hi 10, k is 5000, 5000 mod 7 is 2 and the result is 5. The result stays below
// hi, and a fractional lo keeps its fraction. An empty, reversed or non-finite range returns lo.
double GetRandomInt(double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return lo;
  double r = engine::GetRandom().Uniform01();
  double k = static_cast<double>(ToInt(r * 10000));
  double span = hi - lo;
  double m = std::fmod(k, span);
  if (m < 0) m += span;
  return lo + m;
}

// Direction from p1 to p2 in radians, counted from the positive x axis and kept from 0 up to 2π.
// Coinciding points give 0, which also avoids dividing by zero.
double GetAngle(engine::Vec2 p1, engine::Vec2 p2) {
  double dx = static_cast<double>(p2.x) - p1.x;
  double dy = static_cast<double>(p2.y) - p1.y;
  double d = std::sqrt(dx * dx + dy * dy);
  if (d == 0 || !std::isfinite(d)) return 0;
  // asin covers just -π/2 to π/2, so the signs of dx and dy choose the quadrant. For dx = -1, dy =
  // -1, a is -π/4 and PI - a gives 5π/4; for dx = 1, dy = -1, 2π + a gives 7π/4. The clamp keeps
  // rounding from pushing the ratio outside asin's domain.
  double a = std::asin(std::clamp(dy / d, -1.0, 1.0));
  if (dy >= 0) return dx >= 0 ? a : PI - a;
  return dx >= 0 ? 2 * PI + a : PI - a;
}

// Splits on the first character of sep, or on a space when sep is empty; further characters of sep
// are ignored. Empty pieces are dropped, so "a//b/" split on "/" gives "a" and "b", and positions
// in the result need not match field positions in the text.
std::vector<std::string> SplitString(std::string_view text, std::string_view sep) {
  const char s = sep.empty() ? ' ' : sep.front();
  std::vector<std::string> out;
  std::string piece;
  for (char c : text) {
    if (c == s) {
      if (!piece.empty()) out.push_back(std::move(piece));
      // A moved-from string has an unspecified value, so it must be cleared before the next piece
      // is collected.
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) out.push_back(std::move(piece));
  return out;
}

// Walks the whole subtree. Nodes that are not sprites are left as they are, but their children are
// still visited, so passing a plain container grays the sprites inside it.
void SetSpriteGray(engine::Node* node, bool gray) {
  if (!node) return;
  if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) sprite->SetGray(gray);
  for (const auto& c : node->GetChildren()) SetSpriteGray(c.get(), gray);
}

void SetUIButtonDiableWithGray(ui::Button* button) {
  if (!button) return;
  button->SetBright(false);
  button->SetEnabled(false);
  button->SetColor(engine::Color3B(128, 128, 128));
}

// Returns null when the label cannot be made, so callers must check. The outline needs both the
// flag and a positive size.
engine::LabelPtr createWithFontDefinition(const std::string& text, float size,
                                          engine::Color3B colour, bool outline, float outlineSize,
                                          engine::Color3B outlineColour) {
  auto label = engine::Label::Create(text, kDefaultFont, size);
  if (!label) return nullptr;
  label->SetTextColor(engine::Color4B(colour.r, colour.g, colour.b, 255));
  if (outline && outlineSize > 0) label->EnableOutline(outlineColour, outlineSize);
  return label;
}

namespace {

// A sprite of `path`, or an empty sprite (logged) when the image is missing, so callers always
// get a node to place.
engine::SpritePtr MakeSprite(const std::string& path) {
  if (auto s = engine::Sprite::Create(path)) return s;
  gamelog("Util: image '%s' is missing; an empty sprite stands in", path.c_str());
  return engine::Sprite::Create();
}

}  // namespace

// An empty pressed image falls back to the normal one. With popIn the button starts at a tenth of
// its size and the action ends at scale 1.0, so a different scale set by the caller would be
// overwritten while the action runs.
ButtonExtenPtr CreateButton(ui::TouchCallback handler, const std::string& normal,
                            const std::string& pressed, const std::string& disabled, bool popIn) {
  auto button = ButtonExten::CreateButtonExten();
  button->LoadTextures(normal, pressed.empty() ? normal : pressed, disabled);
  button->SetTouchEnabled(true);
  if (handler) button->AddTouchEventListener(std::move(handler));
  if (popIn) {
    button->SetScale(0.1f);
    button->RunAction(engine::ScaleTo::Create(0.2f, 1.0f));
  }
  return button;
}

// The text sits at tag 1 inside a plain holder node. The holder is returned even when the label
// could not be made, so callers can place it without a check.
engine::NodePtr CreateButtonLabel(const std::string& text, engine::Vec2 anchor) {
  auto node = engine::Node::Create();
  auto label = CompLabel::CreateStrokeFont(text, 31, kRichTextColour, true);
  if (label) {
    label->SetAnchorPoint(anchor);
    node->AddChild(label, 1, 1);
  }
  return node;
}

std::pair<ButtonExtenPtr, engine::NodePtr> CreateButtonWithText(ui::TouchCallback handler,
                                                                const std::string& normal,
                                                                const std::string& pressed,
                                                                const std::string& text) {
  auto button = CreateButton(std::move(handler), normal, pressed);
  auto label = CreateButtonLabel(text);
  // The holder goes to the middle of the button's content size, in the button's own coordinates,
  // so the caption moves and scales with the button. The pair hands both back, so the caller can
  // still change the label.
  label->SetPosition(CenterPos(button.get()));
  button->AddChild(label);
  return {button, label};
}

engine::SpritePtr CreateCircleNode(float radius) {
  auto s = MakeSprite(g_UiKitPath + "scope.png");
  // A radius of 116 gives scale 1, and 58 gives 0.5.
  s->SetScale(radius / 116.0f);
  return s;
}

// An icon with its number as the child at tag 1, which is where Util_RunMoneyAction looks for it.
// A kind other than Diamond or AddTime gets the money icon. An AddTime amount of 30 is shown as
// "+30'".
engine::SpritePtr GetMoneyNode(int kind, int64_t amount) {
  const char* icon = kind == ESaveNumType::Diamond   ? "ic_diamond.png"
                     : kind == ESaveNumType::AddTime ? "ic_time.png"
                                                     : "ic_money.png";
  auto s = MakeSprite(g_UiKitPath + icon);
  s->SetAnchorPoint({0, 0});
  s->SetPosition(0, -10);
  std::string text = std::to_string(amount);
  if (kind == ESaveNumType::AddTime) text = "+" + text + "'";
  if (auto label = engine::LabelBMFont::Create(text, "ui/font/num1.fnt")) {
    label->SetScale(0.7f);
    label->SetPosition(55, 20);
    s->AddChild(label, 1, 1);
  }
  return s;
}

void NodeRunDisappear(const engine::NodePtr& node, float seconds) {
  if (!node) return;
  // Shrinking and fading run together, and the removal follows in the sequence, so the node leaves
  // its parent after both have finished.
  node->RunAction(
      engine::Sequence::Create(engine::Spawn::Create(engine::ScaleTo::Create(seconds, 0.3f),
                                                     engine::FadeOut::Create(seconds)),
                               engine::RemoveSelf::Create()));
}

engine::NodePtr ReplaceWithBMFont(const std::string& font, const engine::NodePtr& node,
                                  const std::string& text, float scale) {
  if (!node) return nullptr;
  // A bitmap label already at tag 1 is reused and keeps the font it was made with; the font
  // argument matters just for the first call. Text, scale and position are set again on each call.
  auto label = std::dynamic_pointer_cast<engine::LabelBMFont>(node->GetChildByTag(1));
  if (!label) {
    label = engine::LabelBMFont::Create(text, font);
    if (!label) return nullptr;
    node->AddChild(label, 1, 1);
  }
  label->SetString(text);
  label->SetScale(scale);
  label->SetPosition(node->GetAnchorPointInPoints());
  return label;
}

}  // namespace Util

namespace {
// The button's title is cleared and the old caption removed; nothing (false) for a non-button.
ui::Button* TakeTitle(const engine::NodePtr& node) {
  auto* button = dynamic_cast<ui::Button*>(node.get());
  if (!button) return nullptr;
  button->SetTitleText("");
  button->RemoveChildByName(Util::kButtonCaptionName);
  return button;
}
// The caption gets the name that TakeTitle removes by, so fixing the same button again replaces
// the caption instead of stacking a second one. The caption sits in the middle of the button.
void PutCaption(ui::Button* button, const RichText& table) {
  auto caption = CompLabel::CreateWithTable(table);
  caption->SetName(Util::kButtonCaptionName);
  caption->SetPosition(CenterPos(button));
  button->AddChild(caption, 1);
}
}  // namespace

void Util_FixButtonFont(const engine::NodePtr& node) {
  auto* b = dynamic_cast<ui::Button*>(node.get());
  if (!b) return;
  // The title serves as the lookup key, so it has to be copied before TakeTitle clears it. A key
  // with no entry in MenuStrings leaves the button without a caption.
  const std::string key = b->GetTitleText();
  gamelog("Util_FixButtonFont: %s", key.c_str());
  TakeTitle(node);
  if (const RichText* t = key.empty() ? nullptr : MenuStrings_Find(key)) PutCaption(b, *t);
}

void Util_FixButtonFontTxt(const engine::NodePtr& node, const std::string& text) {
  if (ui::Button* b = TakeTitle(node)) PutCaption(b, RichTextOf(text, 31, 680));
}

void Util_FixButtonFntFontTxt(const engine::NodePtr& node, const std::string& text) {
  if (!TakeTitle(node)) return;
  // ReplaceWithBMFont puts the label back at the anchor point on each call, so the 10 added here
  // does not build up when the text is updated repeatedly.
  if (auto label = Util::ReplaceWithBMFont("ui/font/font_giftbtn.fnt", node, text))
    label->SetPositionY(label->GetPositionY() + 10);
}

namespace Util {

// Goes from the scene to the child with the tag, then to its GUI component and that component's
// root widget. An empty name returns the root itself; otherwise the named child is returned, or
// null when a step on the way finds nothing.
ui::WidgetPtr GetSceneWidget(const engine::NodePtr& scene, int tag, const std::string& name) {
  if (!scene) return nullptr;
  auto holder = scene->GetChildByTag(tag);
  auto component = ui::GetNodeComponent(holder, ui::kGuiComponentName);
  ui::WidgetPtr root = component ? component->GetWidget() : nullptr;
  if (!root || name.empty()) return root;
  return ui::As<ui::Widget>(root->GetChildByName(name));
}

void RegSceneBtnFun(const engine::NodePtr& scene, int tag, const std::string& name,
                    ui::TouchCallback handler) {
  if (auto w = GetSceneWidget(scene, tag, name)) w->AddTouchEventListener(std::move(handler));
}

void RegBtnFun(const engine::NodePtr& parent, const std::string& name, ui::TouchCallback handler) {
  if (!parent) return;
  if (auto w = ui::As<ui::Widget>(parent->GetChildByName(name)))
    w->AddTouchEventListener(std::move(handler));
}

void RegUiBtnFun(const engine::NodePtr& parent, const std::string& name,
                 ui::TouchCallback handler) {
  RegBtnFun(parent, name, std::move(handler));
}

// Began, moved and cancelled touches are ignored; fn runs when the touch ends on the widget. fn
// must hold a function, since calling an empty std::function throws std::bad_function_call.
ui::TouchCallback OnTap(std::function<void()> fn) {
  return [fn = std::move(fn)](ui::Widget*, ui::TouchEventType t) {
    if (t == ui::TouchEventType::Ended) fn();
  };
}

void OnRelease(const ui::WidgetPtr& widget, std::function<void()> fn) {
  if (widget) widget->AddTouchEventListener(OnTap(std::move(fn)));
}

namespace {
// Works in turn with PrintTable, each nesting level adding two spaces. {"a":{"b":1}} is logged as
// "a = {", then "  b = 1", then "}". An empty key leaves out the "key = " part.
void PrintValue(const std::string& key, const nlohmann::json& v, const std::string& indent) {
  std::string prefix = indent;
  if (!key.empty()) {
    prefix.append(key);
    prefix.append(" = ");
  }
  if (v.is_object() || v.is_array()) {
    gamelog("%s%s", prefix.c_str(), v.is_object() ? "{" : "[");
    PrintTable(v, indent + "  ");
    gamelog("%s%s", indent.c_str(), v.is_object() ? "}" : "]");
  } else {
    // With the replace handler, invalid UTF-8 in a string is written as a replacement character;
    // the default handler would throw from a mere log call.
    gamelog("%s%s", prefix.c_str(),
            v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  }
}
}  // namespace

void PrintTable(const nlohmann::json& table, const std::string& indent) {
  if (table.is_object()) {
    for (auto it = table.begin(); it != table.end(); ++it) PrintValue(it.key(), it.value(), indent);
  } else if (table.is_array()) {
    for (size_t i = 0; i < table.size(); ++i) PrintValue(std::to_string(i), table[i], indent);
  } else {
    PrintValue("", table, indent);
  }
}

// The first four bytes of the SHA-256 digest as eight hex digits, short enough for a log.
// Different texts can share a result, so it cannot serve as a unique key. Empty text gives an
// empty string, and a failed digest gives eight question marks.
std::string KeyDigest(std::string_view text) {
  if (text.empty()) return "";
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(text.data(), text.size(), md, &len, EVP_sha256(), nullptr) != 1 || len < 4) {
    gamelog("KeyDigest: the digest failed");
    return "????????";
  }
  char hex[9];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", md[0], md[1], md[2], md[3]);
  return hex;
}

// Builds the record of a node and, by recursion, of its children in GetChildren order. The ordered
// JSON type keeps the keys in the order written here. A null node gives JSON null, and a node
// without a tag gets a null "tag".
nlohmann::ordered_json DumpNodeTree(const engine::Node* node) {
  nlohmann::ordered_json j;
  if (!node) return j;
  j["kind"] = node->TypeName();
  if (node->GetTag() == engine::kNoTag)
    j["tag"] = nullptr;
  else
    j["tag"] = node->GetTag();
  j["name"] = node->GetName();
  j["z"] = node->GetLocalZOrder();
  j["position"] = {node->GetPositionX(), node->GetPositionY()};
  j["visible"] = node->IsVisible();
  j["opacity"] = node->GetOpacity();
  nlohmann::ordered_json children = nlohmann::ordered_json::array();
  for (const auto& c : node->GetChildren()) children.push_back(DumpNodeTree(c.get()));
  j["children"] = std::move(children);
  return j;
}

}  // namespace Util

// Counts the digits of the whole part: 1234.9 gives 4, while a value between 0 and 1 gives 1
// because it would show as "0". Zero, negative and non-finite values give 0.
int Util_GetNumberBit(double n) {
  if (!std::isfinite(n) || n <= 0) return 0;
  if (n < 1) return 1;
  // The largest double has 309 digits before the point, so 400 bytes hold any finite value.
  char buf[400];
  int len = std::snprintf(buf, sizeof buf, "%.0f", std::floor(n));
  return len > 0 ? len : 0;
}

int Util_GetNumberBit(std::string_view text) {
  const std::string s(engine::Trim(text));
  if (s.empty()) return 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The number must take up the whole trimmed text: "12a" counts as no number and gives 0, while
  // "1e3" is read as 1000 and gives 4.
  if (end != s.c_str() + s.size()) return 0;
  return Util_GetNumberBit(v);
}

// The point is in the node's own coordinates, ready for placing a child. A null node gives just
// the offset.
engine::Vec2 CenterPos(const engine::Node* node, float dx, float dy) {
  if (!node) return {dx, dy};
  engine::Size s = node->GetContentSize();
  return {s.width / 2 + dx, s.height / 2 + dy};
}

// Turns percent size and position into fixed values measured against the visible screen. The
// percentages are fractions: 0.5 of a 960 wide screen becomes 480. They are read before the type
// is switched, and a widget that is already absolute is left alone.
void UI_FixScrollView(ui::Widget* widget) {
  if (!widget) return;
  const engine::Size vis = engine::Director::GetInstance().GetVisibleSize();
  if (widget->GetSizeType() == ui::SizeType::Percent) {
    const engine::Vec2 p = widget->GetSizePercent();
    widget->SetSizeType(ui::SizeType::Absolute);
    widget->SetContentSize({p.x * vis.width, p.y * vis.height});
  }
  if (widget->GetPositionType() == ui::PositionType::Percent) {
    const engine::Vec2 p = widget->GetPositionPercent();
    widget->SetPositionType(ui::PositionType::Absolute);
    widget->SetPosition(p.x * vis.width, p.y * vis.height);
  }
}

// Month, day and two-digit year, zero-padded, in local time: the form Util_ComperDate takes apart.
std::string Util_GetDateStamp(int64_t unixSeconds) {
  return engine::FormatLocalTime(unixSeconds, "%m/%d/%y");
}

// Returns -1 when a date is missing, 0 when both are the same, 1 when date1 is earlier and 2 when
// it is later. "12/31/23" against "01/01/24" gives 1, decided by the year piece. Pieces are
// compared as text, so they must be zero-padded to equal width; "9" would sort after "10".
int Util_ComperDate(const std::optional<std::string>& date1,
                    const std::optional<std::string>& date2) {
  if (!date1 || !date2) return -1;
  if (*date1 == *date2) return 0;
  std::vector<std::string> a = Util::SplitString(*date1, "/");
  std::vector<std::string> b = Util::SplitString(*date2, "/");
  auto part = [](const std::vector<std::string>& v, size_t i) {
    return i < v.size() ? v[i] : std::string();
  };
  // Year, month, day: pieces 2, 0 and 1 of month/day/year.
  for (size_t i : {size_t{2}, size_t{0}, size_t{1}}) {
    std::string x = part(a, i), y = part(b, i);
    // The first differing piece decides. The day comes last in the loop, so it returns even when
    // equal.
    if (x != y || i == 1) return x < y ? 1 : 2;
  }
  return 2;
}

// Converts days to seconds, so 3 gives 259200. The current time is not added; a caller that wants
// a date has to add it. Counts too large for int64_t are held at the largest whole number of days
// that fits, in either direction.
int64_t Util_CurrDateLaterDate(int64_t days) {
  constexpr int64_t kDay = 86400;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / kDay;
  if (days > kMax) return kMax * kDay;
  if (days < -kMax) return -kMax * kDay;
  return days * kDay;
}

const std::vector<std::string>& Util_KorvelCodes() {
  static const std::vector<std::string> codes = {"ctstore01", "ctstore02", "ctstore03", "ctstore04",
                                                 "ctstore05", "ctstore06", "ctstore07"};
  return codes;
}

bool Util_IsKorvel() {
  for (const auto& c : Util_KorvelCodes())
    if (g_MediaCode == c) return true;
  return false;
}

engine::SpritePtr Util_GetLockedIcon() { return Util::MakeSprite(g_UiKitPath + "tower_lock.png"); }

// Black at alpha 150 of 255, the size of the visible area. The layer is neither placed nor added
// to a scene here; the caller does both.
engine::LayerColorPtr Util_GetMaskLayer() {
  engine::Size size = engine::Director::GetInstance().GetVisibleSize();
  return engine::LayerColor::Create(engine::Color4B(0, 0, 0, 150), size.width, size.height);
}

void Util_RunMoneyAction(const engine::NodePtr& node) {
  if (!node) return;
  // Builds a fresh sequence on each call, because a running action belongs to one target and the
  // icon and its number each need their own.
  auto fades = [] {
    return engine::Sequence::Create(engine::FadeIn::Create(0.3f), engine::DelayTime::Create(0.5f),
                                    engine::FadeOut::Create(0.3f));
  };
  node->SetScale(0);
  node->RunAction(engine::ScaleTo::Create(0.3f, 1.0f));
  // The rise starts at 0.8 s, when the fade-in (0.3 s) and the hold (0.5 s) are over, so the node
  // moves up 30 while it fades out. Both end at 1.1 s, and then the node is removed.
  node->RunAction(engine::Sequence::Create(engine::DelayTime::Create(0.8f),
                                           engine::MoveBy::Create(0.3f, {0, 30})));
  node->RunAction(engine::Sequence::Create(fades(), engine::RemoveSelf::Create()));
  if (auto number = node->GetChildByTag(1)) number->RunAction(fades());
}

engine::SpritePtr Util_GetNumLab(const std::string& text) {
  auto s = Util::MakeSprite("ui/UiKit/popup2.png");
  if (auto label = engine::Label::Create(text, "Arial", 22)) {
    label->SetColor(engine::Color3B::White());
    label->SetPosition(CenterPos(s.get()));
    s->AddChild(label);
  }
  return s;
}

// Returns the offset to add and moves nothing itself. On a screen from 0 to 960 with margin 10, a
// box from 900 to 1000 passes 950 and gets -50. A box from 0 to 1000 also gets -50 at first, which
// puts its left edge at -50, so the last step changes the offset to 10.
engine::Vec2 Util_ShiftOntoScreen(const engine::Rect& worldBox, float margin) {
  const engine::Director& d = engine::Director::GetInstance();
  const engine::Vec2 origin = d.GetVisibleOrigin();
  const engine::Size vis = d.GetVisibleSize();
  auto shift = [margin](float lo, float hi, float screenLo, float screenHi) {
    if (hi > screenHi - margin) return screenHi - margin - hi;
    if (lo < screenLo + margin) return screenLo + margin - lo;
    return 0.f;
  };
  engine::Vec2 by{shift(worldBox.MinX(), worldBox.MaxX(), origin.x, origin.x + vis.width),
                  shift(worldBox.MinY(), worldBox.MaxY(), origin.y, origin.y + vis.height)};
  // A box too big for the screen keeps its left or bottom edge on the screen.
  if (worldBox.MinX() + by.x < origin.x + margin) by.x = origin.x + margin - worldBox.MinX();
  if (worldBox.MinY() + by.y < origin.y + margin) by.y = origin.y + margin - worldBox.MinY();
  return by;
}

void Util_GraySprite(engine::Node* node, bool gray) {
  if (node) Util::SetSpriteGray(node, gray);
}

namespace {
// The state textFieldMouse keeps per field.
struct TextFieldState {
  // The byte length at which the last line break was put in. Starting from -1 with wrap 10, the
  // first break comes at 9 bytes and the next at 19 bytes including the first newline, so each
  // line has 9 bytes plus its newline.
  int breakMark = -1;
  std::string lastAccepted;
  // Held weakly, so the field's listener does not keep the lifted node alive; once that node is
  // gone, the lift is skipped.
  std::weak_ptr<engine::Node> lift;
  float liftBy = 0;
  int wrap = 0;
};

void PlaceCaret(ui::TextField* field) {
  auto caret = field->GetChildByTag(1);
  if (!caret) return;
  engine::TextLayout t = engine::MeasureText(field->GetString(), field->GetFontSize());
  // The caret stands after the last line of the text, or at 0 when there is none. The height is
  // the middle of the field, which suits a single line; the caret is created just when wrapping is
  // off.
  float x = t.lineWidths.empty() ? 0 : t.lineWidths.back();
  caret->SetPosition(x, field->GetContentSize().height / 2);
}
}  // namespace

void textFieldMouse(const std::shared_ptr<ui::TextField>& field, int wrapBytes,
                    const engine::NodePtr& liftNode, float lift) {
  if (!field) return;
  // The listener outlives this call, so its state sits in a shared object that the listener owns.
  // The field itself is not captured and comes in as f, since a captured shared pointer would make
  // the field own itself and never be freed.
  auto state = std::make_shared<TextFieldState>();
  state->lift = liftNode;
  state->liftBy = lift;
  state->wrap = wrapBytes;
  field->AddEventListener([state](ui::TextField* f, ui::TextFieldEvent e) {
    auto moveLift = [&](float dy) {
      if (auto n = state->lift.lock()) n->SetPositionY(n->GetPositionY() + dy);
    };
    switch (e) {
      case ui::TextFieldEvent::AttachWithIME:
        if (state->wrap <= 0 && !f->GetChildByTag(1)) {
          auto caret = Util::MakeSprite(g_UiKitPath + "tips_mouse.png");
          f->AddChild(caret, 0, 1);
          caret->RunAction(engine::RepeatForever::Create(engine::Blink::Create(1.5f, 1)));
          PlaceCaret(f);
        }
        // The lift is relative, so this step and the opposite one on detach must stay paired, or
        // the node would drift with each use of the keyboard.
        moveLift(state->liftBy);
        break;
      case ui::TextFieldEvent::DetachWithIME:
        f->RemoveChildByTag(1);
        moveLift(-state->liftBy);
        break;
      case ui::TextFieldEvent::InsertText:
      case ui::TextFieldEvent::DeleteBackward: {
        PlaceCaret(f);
        if (state->wrap <= 0) break;
        std::string text = f->GetString();
        int len = static_cast<int>(text.size());
        // The length includes newlines added earlier. The new break goes at the end of the text,
        // not at the cursor.
        if (len - state->breakMark >= state->wrap) {
          state->breakMark += state->wrap;
          f->SetString(text + "\n");
        }
        // text is the copy read before the break was added. An edit that takes it past the limit
        // is undone by restoring the last text that fitted, which also replaces a break set just
        // above.
        if (text.size() > kTextFieldMaxBytes)
          f->SetString(state->lastAccepted);
        else
          state->lastAccepted = text;
        break;
      }
    }
  });
}

// The order of the checks decides what the back key does: a running tutorial or a message box
// blocks it first. In a battle, an open popup also blocks it. Elsewhere an open popup is closed
// and the press ends there, so onBack needs another press.
void Util_RegBackAction(const engine::NodePtr& node, std::function<void()> onBack, bool inBattle) {
  if (!node) return;
  auto listener = std::make_shared<engine::KeyListener>();
  listener->onKeyReleased = [onBack = std::move(onBack), inBattle](engine::KeyCode key) {
    int code = static_cast<int>(key);
    gamelog("key released: %d (%s)", code, engine::KeyCodeName(key));
    // Comes before the Escape test, so releases of other keys are reported as well.
    LangBridge_Event("useract", "keyboard", std::to_string(code));
    if (key != engine::KeyCode::Escape) return;
    if (g_CurTutorial) return;
    auto running = engine::Director::GetInstance().GetRunningScene();
    // A message box asks for a choice: the back key leaves it and what lies under it alone.
    if (running && running->GetChildByTag(ESceneTag::Dialog)) return;
    bool popup = GsMgr_GetTipUI() != nullptr;
    if (inBattle) {
      if (!popup && onBack) onBack();
      return;
    }
    if (popup) {
      if (auto scene = engine::Director::GetInstance().GetRunningScene()) {
        scene->RemoveChildByTag(kLevelPreviewBackdropTag);
        scene->RemoveChildByTag(ESceneTag::AddItem);
      }
      GsMgr_CloseTipUI();
      return;
    }
    if (onBack) onBack();
  };
  engine::Director::GetInstance().GetEventDispatcher().AddKeyListener(listener, node);
}

// ---- sounds and music ----

namespace {
struct UtilState {
  int g_StopChannelId = 0;
  std::map<int, int> g_SndChannelId;
};
UtilState g_State;
}  // namespace

// These names are references into g_State, which must be defined above them. Util_Reset assigns
// new contents to the same object, so the references stay valid; it forgets the ids without
// stopping the sounds.
int& g_StopChannelId = g_State.g_StopChannelId;
std::map<int, int>& g_SndChannelId = g_State.g_SndChannelId;
void Util_Reset() { g_State = {}; }

// 2 for Apple platforms, 3 for Android and 1 for the rest. Util_GetPlatformSoundPath switches on
// these values, so the two must change together.
int Util_GetPlatform() {
  const host::Platform p = host::GetPlatform();
  if (host::IsApple(p)) return 2;
  if (p == host::Platform::Android) return 3;
  return 1;
}

// For "hit.mp3" the result is "res/sound/ios/hit.caf" on Apple platforms,
// "res/sound/android/hit.ogg" on Android and "res/sound/win32/hit.mp3" elsewhere. ".wav" is added
// there just for a name without a dot. The base ends at the first dot, so a name with several dots
// loses all that follows it on the first two.
std::optional<std::string> Util_GetPlatformSoundPath(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const size_t dot = name.find('.');
  const std::string_view base = std::string_view(name).substr(0, dot);
  // Made for every sound the game plays: one string, sized once.
  auto join = [](std::string_view folder, std::string_view file, std::string_view ext) {
    std::string path;
    path.reserve(folder.size() + file.size() + ext.size());
    path.append(folder).append(file).append(ext);
    return path;
  };
  switch (Util_GetPlatform()) {
    case 2:
      return join("res/sound/ios/", base, ".caf");
    case 3:
      return join("res/sound/android/", base, ".ogg");
    default:
      return join("res/sound/win32/", name, dot == std::string::npos ? ".wav" : "");
  }
}

int Util_PlaySoundEffect(const std::string& name, bool remember) {
  if (Record::GetInstance().GetEnableSoundEffect() == 0) return 0;
  std::optional<std::string> path = Util_GetPlatformSoundPath(name);
  if (!path) return 0;
  const int id = audio::GetAudio()->PlayEffect(*path, false);
  // One slot holds the remembered id, so a later remembered sound replaces it and PlayBearSound
  // can then stop just the newest one.
  if (remember) g_StopChannelId = id;
  return id;
}

int Util_PlayChannelSoundEffect(const std::string& name, int channel) {
  if (Record::GetInstance().GetEnableSoundEffect() == 0) return 0;
  auto it = g_SndChannelId.find(channel);
  // The channel's earlier sound stops before the path is checked, so an empty name silences the
  // channel and stores 0. Ids of 0 or less are not passed to StopEffect.
  if (it != g_SndChannelId.end() && it->second > 0) audio::GetAudio()->StopEffect(it->second);
  std::optional<std::string> path = Util_GetPlatformSoundPath(name);
  const int id = path ? audio::GetAudio()->PlayEffect(*path, false) : 0;
  g_SndChannelId[channel] = id;
  return id;
}

// The empty check comes first because the upper bound of the draw would otherwise be -1.
int Util_PlayRandomSound(const std::vector<std::string>& names, bool remember) {
  if (names.empty()) return 0;
  const int i = engine::GetRandom().Int(0, static_cast<int>(names.size()) - 1);
  return Util_PlaySoundEffect(names[static_cast<size_t>(i)], remember);
}

void PlayBearSound(std::optional<std::string> hero) {
  // Stops the last remembered sound, whoever started it, so hero voices do not overlap. This
  // happens before the lookup and the settings check, so it takes effect even when no new sound
  // follows.
  if (g_StopChannelId > 0) audio::GetAudio()->StopEffect(g_StopChannelId);
  const std::string type = hero ? *hero : Record::GetInstance().GetUseTower();
  native::ConfigNodePtr cfg = native::Tower::GetTowerConfig()->GetChildByName(type);
  const std::string sound = cfg ? cfg->GetString("Sound") : "";
  if (sound.empty()) return;
  Util_PlaySoundEffect(sound, true);
}

void Util_PlayMusic(const std::string& name, bool loop) {
  // Music needs the setting to be exactly 1, whereas sound effects are blocked just by 0.
  if (Record::GetInstance().GetEnableMusic() != 1) return;
  if (std::optional<std::string> path = Util_GetPlatformSoundPath(name))
    audio::GetAudio()->PlayMusic(*path, loop);
}

void Util_StopMusic() { audio::GetAudio()->StopMusic(); }

void SetEnableMusic(bool on) {
  Record& r = Record::GetInstance();
  const int now = r.GetEnableMusic();
  if (on && now == 0) {
    // The setting must be stored first, because Util_PlayMusic reads it and would otherwise refuse
    // to start. The test on the old value keeps a repeated call from restarting the music.
    r.SetEnableMusic(1);
    Util_PlayMusic(g_BgMusic);
  } else if (!on && now == 1) {
    r.SetEnableMusic(0);
    Util_StopMusic();
  }
}

void SetEnableSoundEffect(bool on) {
  Record& r = Record::GetInstance();
  const int want = on ? 1 : 0;
  if (r.GetEnableSoundEffect() != want) r.SetEnableSoundEffect(want);
}

std::shared_ptr<LifeNode> Util_CreateCountDownNode(float seconds, float scale) {
  // Rounds up, so 2.3 seconds starts at "3" and the number does not show less time than is left.
  const auto start = static_cast<long long>(std::ceil(std::isfinite(seconds) ? seconds : 0));
  auto number = ui::TextBMFont::Create(std::to_string(start), "ui/font/num1.fnt");
  number->SetScale(scale);
  number->SetTouchEnabled(false);
  return LifeNode::Create(0, true, LifeNodeProp{"CD", number, seconds});
}

// ---- item-gain overlay ----

void Util_AddItemAction(const std::optional<std::string>& icon, float scale,
                        const std::string& text, const engine::NodePtr& node,
                        const std::optional<std::string>& animFile,
                        const std::optional<std::string>& armature,
                        const std::optional<ItemUpgrade>& upgrade, std::function<void()> onTapped) {
  // Plays before the scene check, so the sound is heard even when no overlay can be shown. It is
  // remembered, so the next PlayBearSound cuts it off.
  Util_PlaySoundEffect(AwardSound, true);
  engine::ScenePtr scene = engine::Director::GetInstance().GetRunningScene();
  if (!scene) {
    gamelog("Util_AddItemAction: no running scene");
    return;
  }
  const engine::Size vs = engine::Director::GetInstance().GetVisibleSize();
  auto root = engine::Node::Create();
  root->SetName("AddItem");

  auto swallow = engine::Layer::Create();
  auto listener = std::make_shared<engine::TouchListener>();
  // Claiming each touch on began and swallowing it keeps the screen below from reacting while the
  // overlay is open; it is also what makes onEnded arrive here.
  listener->swallow = true;
  listener->onBegan = [](const engine::Touch&) { return true; };
  // The listener is tied to a layer inside root, so a strong pointer to root would form a cycle
  // and keep the overlay alive.
  std::weak_ptr<engine::Node> weakRoot = root;
  // The tap hook runs once, after the overlay has gone.
  auto hook = std::make_shared<std::function<void()>>(std::move(onTapped));
  listener->onEnded = [weakRoot, hook](const engine::Touch&) {
    if (auto r = weakRoot.lock()) r->RemoveFromParent();
    // The hook is emptied before it is called, so a second touch ending cannot run it again. It
    // sits behind a shared pointer so that copies of this callback share the one state.
    if (*hook) std::exchange(*hook, nullptr)();
    // Outside a battle, the first-purchase gift popup may follow, as long as g_IsClick is 1 and
    // that gift has not been bought.
    if (!GsMgr::GetGameScene() && g_IsClick == 1 && !Record::GetInstance().IsBuyFirstGift())
      openNoviceGiftUI(nullptr);
  };
  root->AddChild(swallow);
  engine::Director::GetInstance().GetEventDispatcher().AddTouchListener(listener, swallow);

  auto dim = engine::LayerColor::Create(engine::Color4B(0, 0, 0, 100), vs.width, vs.height);
  // root stands at the screen centre, so positions inside it count from there. On a 960 by 640
  // screen the layer starts at (-480, -320) to cover it all.
  dim->SetPosition(-vs.width / 2, -vs.height / 2);
  root->AddChild(dim);

  if (auto light = engine::Sprite::Create(g_UiKitPath + "light.png")) {
    light->SetScale(2);
    light->RunAction(engine::RepeatForever::Create(engine::RotateBy::Create(1, 150)));
    root->AddChild(light);
  }

  // The first source that yields a node wins: the given node, then the icon image, then the model.
  // A missing icon image therefore falls through to the model, and with none of them the overlay
  // shows just its text.
  engine::NodePtr item = node;
  if (!item && icon) item = engine::Sprite::Create(g_UiKitPath + *icon);
  if (!item && animFile) {
    gamelog("Util_AddItemAction: model %s", animFile->c_str());
    item = engine::Node::Create();
    auto model = native::Model::Create(*animFile, armature.value_or(""), false);
    model->RunAnim("I", -1, -1);
    item->AddChild(model);
  }
  // Times below are counted in sixtieths of a second, so 20 * f is a third of a second.
  constexpr float f = 1.0f / 60.0f;
  if (item) {
    item->SetName(kItemActionItem);
    item->SetScale(0);
    std::weak_ptr<engine::Node> weakItem = item;
    // Stretches tall, then wide, then settles: with scale 1 the x and y scales go (1, 1.2), (1.2,
    // 1), (1, 1) over 40 frames. The endless bobbing starts from a callback because it must wait
    // for this to finish. The callback holds the item weakly, since the item owns the action.
    item->RunAction(engine::Sequence::Create(
        engine::ScaleTo::Create(20 * f, scale, 1.2f * scale),
        engine::ScaleTo::Create(10 * f, 1.2f * scale, scale),
        engine::ScaleTo::Create(10 * f, scale, scale), engine::CallFunc::Create([weakItem] {
          if (auto i = weakItem.lock())
            i->RunAction(engine::RepeatForever::Create(engine::Sequence::Create(
                engine::MoveBy::Create(0.5f, {0, 10}), engine::MoveBy::Create(0.5f, {0, -10}))));
        })));
    root->AddChild(item);
  }

  const engine::Color3B white = engine::Color3B::White(), brown = kStrokeColour;
  auto segment = [](const std::string& txt, float size, engine::Color3B colour, float strokeSize,
                    engine::Color3B strokeColour) {
    RichSegment s;
    s.Txt = txt;
    s.fontSize = size;
    s.fontColor = colour;
    s.strokeEnabled = true;
    s.strokeSize = strokeSize;
    s.strokeColor = strokeColour;
    return s;
  };
  auto table = [](std::vector<RichSegment> segs) {
    RichText t;
    t.Context = std::move(segs);
    t.Wrap = 1000;
    return t;
  };
  CompLabelPtr caption;
  // With an upgrade the text argument is not shown; a fixed headline and a line of the form
  // "name:old>>new" take its place.
  if (!upgrade) {
    caption = CompLabel::CreateWithTable(table({segment(text, 40, white, 2, brown)}));
    caption->SetPosition(0, -100);
  } else {
    caption = CompLabel::CreateWithTable(table({segment("升级成功！", 30, white, 2, brown)}));
    caption->SetPosition(15, -30);
    const engine::Color3B red(255, 0, 0), green(0, 164, 4);
    auto line = CompLabel::CreateWithTable(
        table({segment(upgrade->name + ":", 30, brown, 2, white),
               segment(upgrade->oldValue, 30, red, 1, white), segment(">>", 30, red, 1, white),
               segment(upgrade->newValue, 30, green, 1, white)}));
    line->SetName(kItemActionUpgrade);
    line->SetPosition(0, -70);
    root->AddChild(line);
  }
  caption->SetName(kItemActionCaption);
  caption->SetScale(0);
  caption->RunAction(engine::Sequence::Create(engine::ScaleTo::Create(20 * f, 1.2f, 1),
                                              engine::ScaleTo::Create(10 * f, 1, 1)));
  root->AddChild(caption);

  // Clears an overlay that is still open, so one at most is on the scene. The hook of the removed
  // one does not run, since a tap is what triggers it.
  scene->RemoveChildByTag(ESceneTag::AddItem);
  root->SetPosition(engine::Director::GetInstance().GetVisibleCenter());
  scene->AddChild(root, ESceneTag::AddItem, ESceneTag::AddItem);
  // The tap handler above has no call that lifts this pause, so a caller that wants the battle to
  // go on must see to it, for instance in onTapped.
  GameScene_SetPause(true);
}

// ---- HUD ----

engine::NodePtr Util_GetHud() {
  engine::ScenePtr scene = engine::Director::GetInstance().GetRunningScene();
  engine::NodePtr hud = scene ? scene->GetChildByTag(ESceneTag::UI) : nullptr;
  // The tag alone is not enough, as a scene may hold another node under it; the name confirms that
  // it is the battle HUD. Callers take null to mean that there is nothing to update.
  return hud && hud->GetName() == "LevelSceneUI" ? hud : nullptr;
}

void Util_UpdateUIReplayNumber(int64_t count) {
  if (engine::NodePtr hud = Util_GetHud())
    if (engine::NodePtr label = ui::SeekNodeByName(hud, "Replay_Count"))
      LifeNode_SetNodeText(label.get(), std::to_string(count));
}

void Util_UpdateUIHoney() {
  if (engine::NodePtr hud = Util_GetHud()) LevelSceneUI::SetHoney(std::nullopt, hud.get());
}

namespace {

bool OnBossLevel() {
  GameScene* scene = GsMgr::GetGameScene().get();
  return scene && scene->GetLevelType() == ELevelType::Boss;
}

// The hint at `tag` on `parent`, made once from the effect `name` at `at`; nothing when the
// effect cannot be made.
engine::NodePtr Hint(const engine::NodePtr& parent, int tag, const char* name, engine::Vec2 at) {
  if (engine::NodePtr old = parent->GetChildByTag(tag)) return old;
  native::EffectPtr effect = native::Effect::Create(name);
  if (!effect) return nullptr;
  effect->SetPosition(at);
  parent->AddChild(effect, 1, tag);
  return effect;
}

}  // namespace

void Util_ReplayTips(bool show) {
  if (OnBossLevel()) return;
  engine::NodePtr hud = Util_GetHud();
  engine::NodePtr button = hud ? ui::SeekNodeByName(hud, "Button_Prewave") : nullptr;
  if (!button) return;
  // Hint makes the effect on first use even when show is false, and it is then hidden at once.
  // Later calls switch the same node.
  if (engine::NodePtr hint = Hint(button, kHintTag, "UseChongWanTip", {45, 37}))
    hint->SetVisible(show);
}

void Util_UseSkillTips(bool show) {
  if (OnBossLevel()) return;
  // During a try-out, showing is left to the tutorial, and just for these two heroes; the other
  // heroes get nothing. Hiding skips this branch and goes on to the normal hints.
  if (show && g_TryOutInfo) {
    if (g_TryOutInfo->tryType == "Bear3" || g_TryOutInfo->tryType == "Bear5")
      Tutorial_Trigger("TryOutUseSkill");
    return;
  }
  engine::NodePtr hud = Util_GetHud();
  engine::NodePtr panel = hud ? ui::SeekNodeByName(hud, "Panel_Skill") : nullptr;
  engine::NodePtr button = panel ? panel->GetChildByTag(1) : nullptr;
  if (!button) return;
  engine::NodePtr tip = Hint(button, kHintTag, "UseSkillTip", {36, 36});
  if (!tip) return;
  // A second tag lets both effects live on the same button. Both are fetched before visibility
  // changes, so they are shown or hidden as a pair.
  engine::NodePtr touch = Hint(button, kHintTag2, "tutorial_touch2", {36, 36});
  if (!touch) return;
  tip->SetVisible(show);
  touch->SetVisible(show);
}

// ---- HP bars ----

void Util_AddHpBar(GameObject* obj, engine::Node* parent) {
  if (!parent) {
    gamelog("CCCCCCCreate hp EEEEEEEEEErrrrror");
    return;
  }
  // The defaults suit an ordinary monster, and also a null object or one without a config. A Fort
  // gets the large background, size and fill. A monster's own "HPBar" image replaces the fill, and
  // the large frame comes with it just when that image is "hpb_line.png".
  std::string bg = "hpm_bg.png", bar = "hpm_line.png";
  engine::Size size{38, 10};
  auto large = [&] {
    bg = "hpb_bg.png";
    size = {48, 12};
  };
  if (obj && obj->GetTypeName() == "Fort") {
    large();
    bar = "hpb_line.png";
  } else if (native::ConfigNodePtr cfg = obj ? obj->GetMonsterConfig() : nullptr) {
    const std::string own = cfg->GetString("HPBar");
    if (!own.empty()) {
      bar = own;
      if (own == "hpb_line.png") large();
    }
  }
  auto slider = ui::Slider::Create();
  slider->SetTouchEnabled(false);  // display only
  // The bar starts empty; its value arrives later through the SetHpBarPercent callback set in
  // Util_OnLoad.
  slider->SetPercent(0);
  slider->SetScale9Enabled(true);
  slider->LoadProgressBarTexture("ui/UiKit/" + bar);
  slider->SetContentSize(size);
  if (auto back = engine::Sprite::Create("ui/UiKit/" + bg)) {
    back->SetAnchorPoint({0, 0});
    back->SetPosition(-2, 0);
    // The low z-order draws the background behind the bar, and its own tag lets other code find
    // it.
    slider->AddChild(back, -100, kHpBarBgTag);
  }
  parent->AddChild(slider, 1, 1);
}

// ---- hero models ----

std::shared_ptr<native::Model> Uitl_GetHeroModel(const std::string& anim,
                                                 std::optional<std::string> hero,
                                                 std::optional<std::string> equip) {
  // A missing hero or equip is taken from the player's record. An empty string that is passed in
  // counts as given and is used as it is.
  const std::string h = hero ? *hero : Record::GetInstance().GetUseTower();
  const std::string e = equip ? *equip : Record::GetInstance().GetUseEquip().first;
  gamelog("Uitl_GetHeroModel: %s with %s", h.c_str(), e.c_str());
  auto model = native::Model::CreateHeroModel(h, e);
  Util_SetHeroFuShiWithType(model, h);
  Util_SetHeroAnim(model->GetArmature(), anim, -1);
  return model;
}

void Util_SetHeroFuShiWithType(const std::shared_ptr<native::Model>& model,
                               const std::string& hero) {
  if (!model) return;
  std::vector<std::string> names;
  // A hero without a config entry leaves the list empty, and Util_SetHeroFushi then hides hz1 to
  // hz5 and shows nothing.
  if (native::ConfigNodePtr cfg = native::Tower::GetTowerConfig()->GetChildByName(hero)) {
    const int n = cfg->GetArrayCount("FuShi");
    for (int i = 0; i < n; ++i) names.push_back(cfg->GetStringFromArray("FuShi", i));
  }
  Util_SetHeroFushi(model->GetArmature(), names);
}

void Util_SetHeroFushi(const std::shared_ptr<anim::Armature>& armature,
                       const std::vector<std::string>& bones) {
  if (!armature) return;
  // Hides all five first, so a model that is used again does not keep parts from its former set.
  // Bones or displays that do not exist are skipped.
  for (int i = 1; i <= 5; ++i)
    if (auto bone = armature->GetBone("hz" + std::to_string(i)))
      if (auto display = bone->GetDisplayRenderNode()) display->SetVisible(false);
  for (const std::string& name : bones) {
    if (name.empty()) continue;
    if (auto bone = armature->GetBone(name))
      if (auto display = bone->GetDisplayRenderNode()) display->SetVisible(true);
  }
}

void Util_SetHeroAnim(const std::shared_ptr<anim::Armature>& armature, const std::string& anim,
                      int loop) {
  if (!armature) return;
  armature->GetAnimation().Stop();
  armature->GetAnimation().Play(anim, -1, loop);
  // The armature hanging on this bone has an animation of its own, so it is stopped and started
  // with the same name and loop value to keep in step with the body.
  if (auto bone = armature->GetBone("feidie")) {
    if (auto equip = bone->GetChildArmature()) {
      equip->GetAnimation().Stop();
      equip->GetAnimation().Play(anim, -1, loop);
    }
  }
}

void Util_OnLoad() {
  // When this returns false, the rest is skipped, including the callback setup below.
  if (!Load("Enum")) return;
  Load("SoundConfig");
  Require("MenuStrings");
  Load("ButtonExten");
  Load("ModelAnimation");
  // The battle layer asks the game for HP bars and sets their percent.
  native::Callbacks& cb = native::GetCallbacks();
  cb.Util_AddHpBar = [](const native::GameObjectPtr& obj, engine::Node* parent) {
    Util_AddHpBar(obj.get(), parent);
  };
  cb.SetHpBarPercent = [](engine::Node& bar, float percent) {
    // The callback accepts any node, so the cast makes it ignore one that is not a slider such as
    // Util_AddHpBar creates.
    if (auto* slider = dynamic_cast<ui::Slider*>(&bar)) slider->SetPercent(percent);
  };
}
