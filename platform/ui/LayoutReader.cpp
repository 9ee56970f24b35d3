/*
 * Builds a widget tree from JSON, whether it arrives as a file, a text or a parsed value. The
 * three entry points lead through one DocumentReader to Builder, which makes each widget by its
 * type name, reads the fields of its kind, then the common ones, then its children by recursion.
 * Problems inside a widget are logged and passed over, so one bad field does not cost the rest of
 * the tree. Field order matters: images may set a widget's size, and an explicit size has to come
 * after them.
 */
#include "ui/LayoutReader.h"

#include "engine/Log.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/JsonFields.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextField.h"

namespace ui {
namespace {

using detail::JsonFields;
using nlohmann::json;

// Reads one image set: every name in `names` that the map holds, logging names it does not know.
std::string Image(const json& map, const char* name) {
  // A name the set lacks gives an empty path, which the loaders take as no image.
  auto it = map.find(name);
  return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Compares the map's keys with the names the widget kind uses. JsonFields tracks only the keys of
// its own object, so a misspelt name inside an image set would otherwise go unnoticed.
void CheckImageNames(const json& map, std::initializer_list<const char*> names, const JsonFields& f,
                     const char* key) {
  for (auto it = map.begin(); it != map.end(); ++it) {
    bool known = false;
    for (const char* n : names) known = known || it.key() == n;
    if (!known)
      engine::Log("%s: unknown image '%s.%s' ignored", f.Where().c_str(), key, it.key().c_str());
  }
}

// Call it after loading. An empty path means that no image was asked for and is not reported; a
// path without a texture is.
void CheckLoaded(const ImageSlot& slot, const JsonFields& f) {
  if (!slot.GetPath().empty() && !slot.HasTexture())
    engine::Log("%s: image '%s' is missing; the widget loads without it", f.Where().c_str(),
                slot.GetPath().c_str());
}

// Gives nothing for an absent, wrongly typed or unknown word, so the caller leaves the widget's
// alignment as it was. The words are matched exactly, in lower case.
std::optional<TextHAlignment> HAlign(JsonFields& f) {
  auto s = f.String("hAlign");
  if (!s) return std::nullopt;
  if (*s == "left") return TextHAlignment::Left;
  if (*s == "center") return TextHAlignment::Center;
  if (*s == "right") return TextHAlignment::Right;
  engine::Log("%s: hAlign '%s' is not left, center or right; ignored", f.Where().c_str(),
              s->c_str());
  return std::nullopt;
}

std::optional<TextVAlignment> VAlign(JsonFields& f) {
  auto s = f.String("vAlign");
  if (!s) return std::nullopt;
  if (*s == "top") return TextVAlignment::Top;
  if (*s == "center") return TextVAlignment::Center;
  if (*s == "bottom") return TextVAlignment::Bottom;
  engine::Log("%s: vAlign '%s' is not top, center or bottom; ignored", f.Where().c_str(),
              s->c_str());
  return std::nullopt;
}

// Upper limit for every fontSize field; a size of 5000 is logged and read as 1000.
constexpr float kMaxFontSize = 1000;

// ---- the kinds: fields read before the common ones (images that size the widget) ----

void ReadButton(Button& b, JsonFields& f) {
  // Nine-slice is set before the images load, because a button without it takes the size of its
  // normal image at that moment.
  if (auto s9 = f.Bool("scale9")) b.SetScale9Enabled(*s9);
  if (auto caps = f.InsetsOf("capInsets")) b.SetCapInsets(*caps);
  if (auto images = f.StringMap("images")) {
    CheckImageNames(*images, {"normal", "pressed", "disabled"}, f, "images");
    // The three images are loaded together, so a set that names only "pressed" also empties the
    // normal and disabled ones.
    b.LoadTextures(Image(*images, "normal"), Image(*images, "pressed"), Image(*images, "disabled"));
    CheckLoaded(b.GetNormalImage(), f);
    CheckLoaded(b.GetPressedImage(), f);
    CheckLoaded(b.GetDisabledImage(), f);
  }
  if (auto s = f.String("text")) b.SetTitleText(*s);
  if (auto s = f.String("font")) b.SetTitleFontName(*s);
  if (auto n = f.Number("fontSize", 0, kMaxFontSize)) b.SetTitleFontSize(*n);
  if (auto c = f.Colour("textColour")) b.SetTitleColor(*c);
  if (auto on = f.Bool("pressedAction")) b.SetPressedActionEnabled(*on);
  if (auto on = f.Bool("highlighted")) b.SetHighlighted(*on);
}

void ReadImageView(ImageView& v, JsonFields& f) {
  // As with a button, this comes before the image: with nine-slice already on, loading leaves the
  // content size alone.
  if (auto s9 = f.Bool("scale9")) v.SetScale9Enabled(*s9);
  if (auto caps = f.InsetsOf("capInsets")) v.SetCapInsets(*caps);
  if (auto s = f.String("image")) {
    v.LoadTexture(*s);
    CheckLoaded(v.GetImage(), f);
  }
  if (auto on = f.Bool("flipX")) v.SetFlippedX(*on);
}

void ReadText(Text& t, JsonFields& f) {
  if (auto s = f.String("font")) t.SetFontName(*s);
  if (auto n = f.Number("fontSize", 0, kMaxFontSize)) t.SetFontSize(*n);
  if (auto c = f.Colour("textColour")) t.SetTextColor(*c);
  if (auto a = HAlign(f)) t.SetTextHorizontalAlignment(*a);
  if (auto a = VAlign(f)) t.SetTextVerticalAlignment(*a);
  if (auto s = f.String("text")) t.SetString(*s);
  // Here "size" is the text area, which is why Build tells ReadCommon not to read the same key as
  // a content size.
  if (auto s = f.Size("size")) t.SetTextAreaSize(*s);
}

void ReadBmText(TextBMFont& t, JsonFields& f) {
  if (auto s = f.String("font")) t.SetFntFile(*s);
  if (auto s = f.String("text")) t.SetString(*s);
  // Marking the key keeps ReportUnknown from logging it, though its value has no effect.
  f.Known("size");  // a bitmap text is as large as its string
}

void ReadTextField(TextField& t, JsonFields& f) {
  if (auto s = f.String("font")) t.SetFontName(*s);
  if (auto n = f.Number("fontSize", 0, kMaxFontSize)) t.SetFontSize(*n);
  if (auto c = f.Colour("textColour")) t.SetTextColor(*c);
  if (auto c = f.Colour("placeholderColour")) t.SetPlaceHolderColor(*c);
  if (auto a = HAlign(f)) t.SetTextHorizontalAlignment(*a);
  if (auto a = VAlign(f)) t.SetTextVerticalAlignment(*a);
  if (auto s = f.String("placeholder")) t.SetPlaceHolder(*s);
  if (auto n = f.Int("maxLength")) {
    t.SetMaxLength(*n);
    // Zero or a negative length turns the limit off; 12 sets it to 12 and turns it on. Without the
    // field the limit is not touched.
    t.SetMaxLengthEnabled(*n > 0);
  }
  if (auto s = f.String("text")) t.SetString(*s);
  if (auto s = f.Size("size")) t.SetTextAreaSize(*s);
}

void ReadLoadingBar(LoadingBar& b, JsonFields& f) {
  if (auto s9 = f.Bool("scale9")) b.SetScale9Enabled(*s9);
  if (auto caps = f.InsetsOf("capInsets")) b.SetCapInsets(*caps);
  if (auto s = f.String("image")) {
    b.LoadTexture(*s);
    CheckLoaded(b.GetImage(), f);
  }
  // A percentage outside 0 to 100 is clamped and logged by Number, so 120 is set as 100.
  if (auto n = f.Number("percent", 0, 100)) b.SetPercent(*n);
  if (auto s = f.String("direction")) {
    if (*s == "left")
      b.SetDirection(LoadingBar::Direction::Left);
    else if (*s == "right")
      b.SetDirection(LoadingBar::Direction::Right);
    else
      engine::Log("%s: direction '%s' is not left or right; ignored", f.Where().c_str(),
                  s->c_str());
  }
}

void ReadSlider(Slider& s, JsonFields& f) {
  if (auto s9 = f.Bool("scale9")) s.SetScale9Enabled(*s9);
  if (auto caps = f.InsetsOf("capInsets")) s.SetCapInsets(*caps);
  if (auto p = f.String("image")) {
    s.LoadBarTexture(*p);
    CheckLoaded(s.GetBarImage(), f);
  }
  if (auto p = f.String("progressImage")) {
    s.LoadProgressBarTexture(*p);
    CheckLoaded(s.GetProgressImage(), f);
  }
  if (auto images = f.StringMap("ballImages")) {
    CheckImageNames(*images, {"normal", "pressed", "disabled"}, f, "ballImages");
    s.LoadSlidBallTextures(Image(*images, "normal"), Image(*images, "pressed"),
                           Image(*images, "disabled"));
  }
  if (auto n = f.Number("percent", 0, 100)) s.SetPercent(*n);
}

void ReadCheckBox(CheckBox& c, JsonFields& f) {
  if (auto images = f.StringMap("images")) {
    CheckImageNames(
        *images,
        {"background", "backgroundSelected", "cross", "backgroundDisabled", "crossDisabled"}, f,
        "images");
    c.LoadTextures(Image(*images, "background"), Image(*images, "backgroundSelected"),
                   Image(*images, "cross"), Image(*images, "backgroundDisabled"),
                   Image(*images, "crossDisabled"));
    CheckLoaded(c.GetBackgroundImage(), f);
    CheckLoaded(c.GetCrossImage(), f);
  }
  if (auto on = f.Bool("selected")) c.SetSelected(*on);
}

void ReadLayout(Layout& l, JsonFields& f) {
  if (auto c = f.Colour("backgroundColour")) {
    // Giving a colour is what switches the fill on. With backgroundOpacity alone the type stays
    // None and no colour is drawn.
    l.SetBackGroundColorType(BackGroundColorType::Solid);
    l.SetBackGroundColor(*c);
  }
  if (auto n = f.Int("backgroundOpacity")) {
    if (*n < 0 || *n > 255)
      engine::Log("%s: backgroundOpacity %d is not 0..255; clamped", f.Where().c_str(), *n);
    // The clamp must come before the cast: 300 becomes 255, whereas the bare cast would wrap it to
    // 44.
    l.SetBackGroundColorOpacity(static_cast<uint8_t>(std::clamp(*n, 0, 255)));
  }
  if (auto s9 = f.Bool("scale9")) l.SetBackGroundImageScale9Enabled(*s9);
  if (auto caps = f.InsetsOf("capInsets")) l.SetBackGroundImageCapInsets(*caps);
  if (auto s = f.String("backgroundImage")) {
    l.SetBackGroundImage(*s);
    CheckLoaded(l.GetBackGroundImage(), f);
  }
  if (auto on = f.Bool("clipping")) l.SetClippingEnabled(*on);
}

// ---- fields read after the common ones (they depend on the widget's size) ----

void ReadScrollView(ScrollView& v, JsonFields& f) {
  if (auto s = f.String("direction")) {
    if (*s == "vertical")
      v.SetDirection(ScrollView::Direction::Vertical);
    else if (*s == "horizontal")
      v.SetDirection(ScrollView::Direction::Horizontal);
    else if (*s == "both")
      v.SetDirection(ScrollView::Direction::Both);
    else if (*s == "none")
      v.SetDirection(ScrollView::Direction::None);
    else
      engine::Log("%s: direction '%s' is not vertical, horizontal, both or none; ignored",
                  f.Where().c_str(), s->c_str());
  }
  if (auto s = f.Size("innerSize")) v.SetInnerContainerSize(*s);
  if (auto on = f.Bool("bounce")) v.SetBounceEnabled(*on);
  // Only a list asks for itemsMargin, so on a plain scroll view the key is reported as unknown.
  if (auto* list = dynamic_cast<ListView*>(&v))
    if (auto n = f.Number("itemsMargin", 0, 1e6f)) list->SetItemsMargin(*n);
}

// `readSize` is false for texts, which read "size" as their text area (or ignore it).
void ReadCommon(Widget& w, JsonFields& f, bool readSize) {
  if (auto a = f.Vec2("anchor", -100, 100)) w.SetAnchorPoint(*a);
  // This runs after the images were loaded, so an explicit size replaces one taken from an image.
  if (readSize)
    if (auto s = f.Size("size")) w.SetContentSize(*s);
  if (auto p = f.Vec2("position")) w.SetPosition(*p);
  if (auto p = f.Vec2("sizePercent", -100, 100)) w.SetSizePercent(*p);
  if (auto p = f.Vec2("positionPercent", -100, 100)) w.SetPositionPercent(*p);
  // The scale may be one number for both axes or a pair, so the raw value is looked at first: 2
  // scales evenly, [1, 2] only doubles the height. Anything else reaches Vec2, which logs the
  // wrong type.
  if (const json* s = f.Get("scale")) {
    if (s->is_number()) {
      if (auto n = f.Number("scale", -1e4f, 1e4f)) w.SetScale(*n);
    } else if (auto v = f.Vec2("scale", -1e4f, 1e4f)) {
      w.SetScale(v->x, v->y);
    }
  }
  if (auto n = f.Number("rotation", -1e6f, 1e6f)) w.SetRotation(*n);
  if (auto on = f.Bool("visible")) w.SetVisible(*on);
  if (auto n = f.Int("opacity")) {
    if (*n < 0 || *n > 255)
      engine::Log("%s: opacity %d is not 0..255; clamped", f.Where().c_str(), *n);
    w.SetOpacity(static_cast<uint8_t>(std::clamp(*n, 0, 255)));
  }
  if (auto c = f.Colour("colour")) w.SetColor(*c);
  if (auto z = f.Int("zOrder")) w.SetLocalZOrder(*z);
  if (auto on = f.Bool("touchEnabled")) w.SetTouchEnabled(*on);
  if (auto on = f.Bool("enabled")) w.SetEnabled(*on);
  if (auto on = f.Bool("bright")) w.SetBright(*on);
}

// Holds the document's name for log lines while Build walks the tree; the widgets themselves are
// owned by their parents and the returned pointer.
class Builder {
 public:
  explicit Builder(std::string file) : file_(std::move(file)) {}

  // Makes one widget with everything below it. The root has depth 0 and each level of children
  // adds one. Only a value that is not an object gives nullptr; parentWhere then names the place
  // in the log, as there is no widget to name.
  WidgetPtr Build(const json& obj, int depth, const std::string& parentWhere) {
    if (!obj.is_object()) {
      engine::Log("%s: a widget must be a JSON object; skipped", parentWhere.c_str());
      return nullptr;
    }
    std::string name;
    // The name is taken straight from the object because the JsonFields made next needs it for its
    // log prefix.
    if (auto it = obj.find("name"); it != obj.end() && it->is_string())
      name = it->get<std::string>();
    JsonFields f(obj, "layout '" + file_ + "': widget '" + name + "'");
    // The result is dropped on purpose: the call marks the key as known and logs a name that is
    // not a string.
    f.String("name");
    std::string type = f.String("type").value_or("Widget");
    WidgetPtr w = CreateWidgetOfType(type);
    if (!w) {
      engine::Log("%s: unknown type '%s', read as a plain Widget", f.Where().c_str(), type.c_str());
      // A plain Widget takes the place of an unknown type, so its common fields and its children
      // are still read.
      w = Widget::Create();
    }
    w->SetName(name);
    if (auto tag = f.Int("tag")) w->SetTag(*tag);

    Widget& r = *w;
    // Set for the kinds whose own reader has already dealt with "size".
    bool textSized = false;
    // The first match wins, and dynamic_cast also matches derived classes, so a kind that derives
    // from another one tested here must come before it.
    if (auto* b = dynamic_cast<Button*>(&r)) {
      ReadButton(*b, f);
    } else if (auto* v = dynamic_cast<ImageView*>(&r)) {
      ReadImageView(*v, f);
    } else if (auto* t = dynamic_cast<Text*>(&r)) {
      ReadText(*t, f);
      textSized = true;
    } else if (auto* bt = dynamic_cast<TextBMFont*>(&r)) {
      ReadBmText(*bt, f);
      textSized = true;
    } else if (auto* tf = dynamic_cast<TextField*>(&r)) {
      ReadTextField(*tf, f);
      textSized = true;
    } else if (auto* lb = dynamic_cast<LoadingBar*>(&r)) {
      ReadLoadingBar(*lb, f);
    } else if (auto* s = dynamic_cast<Slider*>(&r)) {
      ReadSlider(*s, f);
    } else if (auto* c = dynamic_cast<CheckBox*>(&r)) {
      ReadCheckBox(*c, f);
    } else if (auto* l = dynamic_cast<Layout*>(&r)) {
      ReadLayout(*l, f);
    }
    ReadCommon(r, f, !textSized);
    // Scroll fields wait until ReadCommon has set the widget's size, which the inner size and
    // direction are applied against.
    if (auto* sv = dynamic_cast<ScrollView*>(&r)) ReadScrollView(*sv, f);

    if (const json* kids = f.Get("children")) {
      if (!kids->is_array()) {
        engine::Log("%s: 'children' wants an array; ignored", f.Where().c_str());
      } else if (depth + 1 > kMaxLayoutDepth) {
        engine::Log("%s: widgets nested deeper than %d are left out", f.Where().c_str(),
                    kMaxLayoutDepth);
      } else {
        for (const json& k : *kids) {
          WidgetPtr child = Build(k, depth + 1, f.Where());
          // A child that is not an object was already logged by the nested call, and its siblings
          // are still read.
          if (!child) continue;
          w->AddChild(child);
          // The child is updated only once it has a parent, and this widget's own size field has
          // been read by then. Its own children were attached earlier, inside the nested Build.
          child->UpdateSizeAndPosition();
        }
      }
    }
    // Must stay after all reads, including "children"; a field read later would be logged as
    // unknown.
    f.ReportUnknown();
    return w;
  }

 private:
  std::string file_;
};

}  // namespace

// Type names are case-sensitive, and "Panel" is a second name for Layout. Unknown names give
// nullptr, leaving the fallback to the caller. A new kind needs a line here and, if it has fields
// of its own, a branch in Build.
WidgetPtr CreateWidgetOfType(const std::string& type) {
  if (type == "Widget") return Widget::Create();
  if (type == "Layout" || type == "Panel") return Layout::Create();
  if (type == "Button") return Button::Create();
  if (type == "ImageView") return ImageView::Create();
  if (type == "Text") return Text::Create();
  if (type == "TextBMFont") return TextBMFont::Create();
  if (type == "TextField") return TextField::Create();
  if (type == "LoadingBar") return LoadingBar::Create();
  if (type == "Slider") return Slider::Create();
  if (type == "CheckBox") return CheckBox::Create();
  if (type == "ScrollView") return ScrollView::Create();
  if (type == "ListView") return ListView::Create();
  return nullptr;
}

namespace {

// Has the signature that DocumentReader expects for its build step, and is reached only after the
// root was found to be an object.
WidgetPtr BuildLayout(const json& root, const std::string& nameForLog) {
  return Builder(nameForLog).Build(root, 0, "layout '" + nameForLog + "'");
}

// The word "layout" appears in the reader's failure messages, as in "no layout".
constexpr detail::DocumentReader<Widget> kLayouts{"layout", BuildLayout};

}  // namespace

// For a value that is already parsed; it is only read during the call, since the widgets get
// copies of the strings and numbers.
WidgetPtr LoadLayoutFromJson(const json& root, const std::string& nameForLog) {
  return kLayouts.FromJson(root, nameForLog);
}

WidgetPtr LoadLayoutFromText(std::string_view text, const std::string& nameForLog) {
  return kLayouts.FromText(text, nameForLog);
}

// The path also serves as the name in log lines. A missing file, bad JSON or a root that is not an
// object gives nullptr, so callers must test the result.
WidgetPtr LoadLayout(const std::string& path) { return kLayouts.Load(path); }

}  // namespace ui
