#include "CompLabel.h"

#include <algorithm>

#include "Main.h"
#include "Util.h"
#include "engine/Actions.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"

RichSegment RichTextSegment(const std::string& text, float size, engine::Color3B colour) {
  RichSegment s;
  s.Txt = text;
  s.fontSize = size;
  s.fontColor = colour;
  return s;
}

RichSegment RichTextOutlined(RichSegment segment, engine::Color3B outline) {
  segment.strokeEnabled = true;
  segment.strokeSize = 2;
  segment.strokeColor = outline;
  return segment;
}

RichSegment RichTextLineBreak() {
  RichSegment s;
  s.Cl = 1;
  return s;
}

RichText RichTextOfSegment(RichSegment segment, std::optional<float> wrap) {
  RichText t;
  t.Context = std::vector<RichSegment>{std::move(segment)};
  t.Wrap = wrap;
  return t;
}

RichText RichTextOf(const std::string& text, std::optional<float> fontSize,
                    std::optional<float> wrap) {
  RichText t;
  RichSegment s;
  s.Txt = text;
  t.Context = std::vector<RichSegment>{s};
  t.fontSize = fontSize;
  t.Wrap = wrap;
  return t;
}

std::vector<std::string> CompLabel_SplitUtf8(const std::string& text) {
  std::vector<std::string> out;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t follow = 0;
    if (lead <= 0x7F) {
      follow = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      follow = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      follow = 3;
    } else {
      ++i;  // a continuation byte without a lead, or a byte that never leads
      continue;
    }
    size_t got = 0;
    while (got < follow && i + 1 + got < n &&
           (static_cast<unsigned char>(text[i + 1 + got]) & 0xC0) == 0x80)
      ++got;
    if (got < follow) {
      ++i;  // an incomplete character: its lead is dropped, stray continuations go next
      continue;
    }
    out.push_back(text.substr(i, 1 + follow));
    i += 1 + follow;
  }
  return out;
}

engine::LabelPtr CompLabel::CreateStrokeFont(const std::string& text, float size,
                                             engine::Color3B colour, bool stroke, float strokeSize,
                                             engine::Color3B strokeColour) {
  if (stroke)
    return Util::createWithFontDefinition(text, size, colour, true, strokeSize, strokeColour);
  auto label = engine::Label::Create(text, Util::kDefaultFont, size);
  if (label) label->SetColor(colour);
  return label;
}

engine::LabelPtr CompLabel::CreateStrokeFontByTable(const RichText& table) {
  if (!table.Context) return nullptr;
  for (const RichSegment& s : *table.Context) {
    if (!s.Txt) continue;
    return CreateStrokeFont(*s.Txt, s.fontSize.value_or(0), s.fontColor.value_or(kRichTextColour),
                            s.strokeEnabled.value_or(false), s.strokeSize.value_or(1),
                            s.strokeColor.value_or(kStrokeColour));
  }
  return nullptr;
}

CompLabelPtr CompLabel::CreateWithTable(const RichText& table) {
  auto node = engine::Make<CompLabel>();
  node->m_Data = table;
  node->Layout();
  return node;
}

namespace {

struct Piece {
  engine::NodePtr node;
  bool box = false;  // an image box (else a label)
  float height = 0;
};

// The running state of one layout.
struct Pen {
  float wrap = 0;
  float step = 0;  // typewriter step in seconds
  float x = 0;
  float lineTop = 0;
  float lineHeight = 0;
  int line = 0;
  float blockW = 0, blockH = 0;
  float delay = 0;
  std::vector<Piece> pieces;  // of the current line

  void FixLine() {
    const float bottom = lineTop - lineHeight;
    for (const Piece& p : pieces) p.node->SetPositionY(bottom + p.height);
  }
  void EndLine() {
    FixLine();
    lineTop -= lineHeight;
    x = 0;
    lineHeight = 0;
    if (!pieces.empty()) ++line;
    pieces.clear();
  }
  void Place(engine::Node& parent, Piece piece, float width) {
    piece.node->SetPosition(x, lineTop);
    parent.AddChild(piece.node, 0, line * 1024 + static_cast<int>(pieces.size()));
    x += width;
    lineHeight = std::max(lineHeight, piece.height);
    blockW = std::max(blockW, x);
    blockH = std::max(blockH, -(lineTop - lineHeight));
    if (step > 0) {
      piece.node->SetOpacity(0);
      piece.node->RunAction(
          engine::Sequence::Create(engine::DelayTime::Create(delay), engine::FadeIn::Create(0.1f)));
      delay += step;
    }
    pieces.push_back(std::move(piece));
    if (wrap > 0 && x >= wrap) EndLine();
  }
};

// How a character takes part in keeping words whole: a letter or digit of a Latin word or number,
// a mark that joins two of them ("1.5", "10:30", "1,000"), a mark that closes a word and stays on
// its line ("200，", "(3)."), or anything else (a line may end after it).
enum class WordPart { Other, Word, Joiner, Closer };

WordPart WordPartOf(const std::string& ch) {
  if (ch.size() == 1) {
    const char c = ch[0];
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
      return WordPart::Word;
    if (c == '.' || c == ',' || c == ':' || c == '\'' || c == '-') return WordPart::Joiner;
    if (c == ';' || c == '!' || c == '?' || c == '%' || c == ')' || c == ']' || c == '}' ||
        c == '"')
      return WordPart::Closer;
    return WordPart::Other;
  }
  static const char* const kClosers[] = {"，", "。", "、", "；", "：", "！", "？", "）",
                                         "》", "」", "』", "”",  "’",  "】", "…",  "％"};
  for (const char* c : kClosers)
    if (ch == c) return WordPart::Closer;
  return WordPart::Other;
}

// One piece before it is placed: its node, its advance, and its character's word part (Other
// for an image).
struct Item {
  Piece piece;
  float width = 0;
  WordPart part = WordPart::Other;
  bool breakAfter = false;  // a segment's line break follows it
};

// The end (one past) of the word that starts at items[i]: its letters, digits and the joiners
// between them, then the closing marks after it. A line break ends a word.
size_t WordEnd(const std::vector<Item>& items, size_t i) {
  size_t j = i + 1;
  while (j < items.size() && !items[j - 1].breakAfter) {
    if (items[j].part == WordPart::Word) {
      ++j;
    } else if (items[j].part == WordPart::Joiner && j + 1 < items.size() && !items[j].breakAfter &&
               items[j + 1].part == WordPart::Word) {
      j += 2;
    } else {
      break;
    }
  }
  while (j < items.size() && !items[j - 1].breakAfter &&
         (items[j].part == WordPart::Closer || items[j].part == WordPart::Joiner))
    ++j;
  return j;
}

}  // namespace

void CompLabel::Layout() {
  const RichText& t = m_Data;
  const float tableSize = t.fontSize.value_or(0) == 0 ? kRichTextFontSize : *t.fontSize;
  const float tableScale = t.Scale.value_or(1);
  Pen pen;
  pen.wrap = t.Wrap.value_or(0);
  pen.step = t.ShowOneByOne.value_or(0) / 1000.0f;

  // The pieces in layout order (a line break before the first piece ends no line).
  std::vector<Item> items;
  if (t.Context) {
    for (const RichSegment& s : *t.Context) {
      const float scale = s.Scale ? *s.Scale : tableScale;
      const std::string font = s.FontType ? *s.FontType : t.FontType.value_or("");
      const float size = s.fontSize ? *s.fontSize : tableSize;
      const engine::Color3B colour =
          s.fontColor ? *s.fontColor : t.fontColor.value_or(kRichTextColour);
      const bool stroke = s.strokeEnabled ? *s.strokeEnabled : t.strokeEnabled.value_or(false);
      const float strokeSize = s.strokeSize.value_or(1);
      const engine::Color3B strokeColour = s.strokeColor.value_or(kStrokeColour);

      if (s.Txt && !s.Txt->empty()) {
        for (const std::string& ch : CompLabel_SplitUtf8(*s.Txt)) {
          engine::NodePtr label;
          float w = 0, h = 0;
          if (!font.empty()) {
            auto bm = engine::LabelBMFont::Create(ch, font);
            if (!bm) continue;  // logged by the font reader
            bm->SetScale(scale);
            w = bm->GetContentSize().width * scale;
            h = bm->GetContentSize().height * scale;
            label = bm;
          } else {
            auto l = CreateStrokeFont(ch, size, colour, stroke, strokeSize, strokeColour);
            if (!l) continue;
            w = l->GetContentSize().width;
            h = l->GetContentSize().height;
            label = l;
          }
          label->SetAnchorPoint({0, 1});
          items.push_back(Item{Piece{label, false, h}, w, WordPartOf(ch)});
        }
      }
      if (s.Spr && !s.Spr->empty()) {
        if (auto sprite = engine::Sprite::Create(*s.Spr)) {
          const engine::Size img = sprite->GetContentSize();
          const float bw = img.width * scale * scale;
          const float bh = img.height * scale * scale;
          auto box = engine::Node::Create();
          box->SetAnchorPoint({0, 0});
          box->SetContentSize({bw, bh});
          box->SetCascadeOpacityEnabled(true);
          sprite->SetScale(scale);
          sprite->SetPosition(bw / 2, s.OffY.value_or(0) - img.height * scale / 2);
          box->AddChild(sprite);
          items.push_back(Item{Piece{box, true, bh}, bw});
        } else {
          gamelog("CompLabel: image '%s' is missing; left out", s.Spr->c_str());
        }
      }
      if (s.Cl == 1 && !items.empty()) items.back().breakAfter = true;
    }
  }

  size_t wordEnd = 0;  // one past the word being placed
  for (size_t i = 0; i < items.size(); ++i) {
    // A Latin word or number that the line would end inside starts the next line instead, unless
    // it starts this one (then it is wider than the line and is cut like other text).
    if (i >= wordEnd && items[i].part == WordPart::Word) {
      wordEnd = WordEnd(items, i);
      float x = pen.x;
      for (size_t k = i; pen.wrap > 0 && pen.x > 0 && k + 1 < wordEnd; ++k) {
        x += items[k].width;
        if (x >= pen.wrap) {
          pen.EndLine();
          break;
        }
      }
    }
    pen.Place(*this, items[i].piece, items[i].width);
    if (items[i].breakAfter) pen.EndLine();
  }
  pen.FixLine();
  SetContentSize({pen.blockW, pen.blockH});
  SetAnchorPoint({0.5f, -0.5f});
}
