/*
 * Turns the text of a font description into glyph and kerning tables, and measures strings against
 * them. ParseBmFont walks the text line by line; SplitRecord cuts each line into views of that
 * text, and ReadInts writes the wanted numbers straight into the font or into a glyph. Glyphs wait
 * in a side list until the last line is read, because a page may be declared after the glyphs that
 * use it. Measure works from the finished tables and changes nothing but the set of characters
 * already logged as missing.
 */
#include "engine/BmFontData.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>

#include "engine/Log.h"
#include "engine/Strings.h"
#include "engine/Utf8.h"

namespace engine {
namespace {

// Page ids index a vector directly, so this bound stops one line with a huge id from forcing a
// huge resize; ids 0 to 1023 pass.
constexpr int kMaxPages = 1024;
// Limits both the set and the log lines per font. Once 256 different characters are recorded,
// further ones still measure as zero width but are not logged.
constexpr size_t kMaxReportedMissing = 256;

// Both views point into the parsed text, so a Pair must not outlive it.
struct Pair {
  std::string_view key, value;
};

// Splits one record into its tag and key=value pairs. Quoted values may hold spaces; a missing
// closing quote runs to the end of the line.
std::string_view SplitRecord(std::string_view line, std::vector<Pair>& pairs) {
  pairs.clear();
  size_t p = 0;
  auto skipSpace = [&] {
    while (p < line.size() && IsSpace(line[p])) ++p;
  };
  skipSpace();
  size_t start = p;
  while (p < line.size() && !IsSpace(line[p])) ++p;
  std::string_view tag = line.substr(start, p - start);
  while (true) {
    skipSpace();
    if (p >= line.size()) break;
    start = p;
    while (p < line.size() && !IsSpace(line[p]) && line[p] != '=') ++p;
    Pair pair{line.substr(start, p - start), {}};
    // A key without '=' keeps an empty value, which ToInt rejects if a number is wanted. A stray
    // '=' gives an empty key but still moves p forward, so the loop ends.
    if (p < line.size() && line[p] == '=') {
      ++p;
      if (p < line.size() && line[p] == '"') {
        ++p;
        size_t end = line.find('"', p);
        if (end == std::string_view::npos) end = line.size();
        pair.value = line.substr(p, end - p);
        p = end < line.size() ? end + 1 : end;
      } else {
        start = p;
        while (p < line.size() && !IsSpace(line[p])) ++p;
        pair.value = line.substr(start, p - start);
      }
    }
    pairs.push_back(pair);
  }
  return tag;
}

// The whole value must be a number: "+12" gives 12, while "12px" fails even though out has already
// become 12. The plus sign is dropped first because from_chars does not accept one.
bool ToInt(std::string_view s, int& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size() && !s.empty();
}

// Reads the integer values of the keys listed in `fields`; false when a listed key has a value
// that is not an integer. Absent keys keep their current values.
struct IntField {
  std::string_view key;
  int* out;
};
// Pairs are taken in line order, so a repeated key ends with its last value. On failure, fields
// read before the bad one have already been overwritten.
bool ReadInts(const std::vector<Pair>& pairs, std::initializer_list<IntField> fields,
              std::string_view& badKey) {
  for (const Pair& pair : pairs)
    for (const IntField& f : fields)
      if (pair.key == f.key && !ToInt(pair.value, *f.out)) {
        badKey = pair.key;
        return false;
      }
  return true;
}

// Here the first match wins, unlike in ReadInts. An absent key and a key with an empty value look
// the same to the caller.
std::string_view FindValue(const std::vector<Pair>& pairs, std::string_view key) {
  for (const Pair& pair : pairs)
    if (pair.key == key) return pair.value;
  return {};
}

}  // namespace

const BmChar* BmFontData::Find(char32_t cp) const {
  auto it = chars.find(cp);
  return it == chars.end() ? nullptr : &it->second;
}

// The pair is ordered, so an amount stored for A then V does not apply to V then A.
int BmFontData::Kerning(char32_t first, char32_t second) const {
  if (kerning.empty()) return 0;
  auto it = kerning.find({first, second});
  return it == kerning.end() ? 0 : it->second;
}

// With advances of 10 for A and 12 for V, kerning of -2 for that pair and a lineHeight of 20,
// "AV\nA" has lines of 20 and 10 and measures 20 x 40. A trailing '\n' adds one more line to the
// height.
Size BmFontData::Measure(std::string_view utf8) const {
  if (utf8.empty()) return {0, 0};
  long long widest = 0, width = 0;
  int lines = 1;
  char32_t prev = 0;
  // A separate flag is needed because 0 is itself a possible character value and cannot stand for
  // "no previous glyph".
  bool hasPrev = false;
  for (char32_t cp : DecodeUtf8(utf8)) {
    if (cp == '\n') {
      widest = std::max(widest, width);
      width = 0;
      ++lines;
      hasPrev = false;
      continue;
    }
    if (cp == '\r') continue;
    const BmChar* ch = Find(cp);
    if (!ch) {
      if (reportedMissing.size() < kMaxReportedMissing && reportedMissing.insert(cp).second)
        Log("font %s: no glyph for U+%04X, measured as zero width", name.c_str(),
            static_cast<unsigned>(cp));
      // A missing glyph breaks the pair, so the glyphs on either side of it are not kerned with
      // each other.
      hasPrev = false;
      continue;
    }
    if (hasPrev) width += Kerning(prev, cp);
    width += ch->xadvance;
    prev = cp;
    hasPrev = true;
  }
  // The last line has no '\n' to close it, so its width is compared here.
  widest = std::max(widest, width);
  return {static_cast<float>(widest), static_cast<float>(lineHeight) * static_cast<float>(lines)};
}

// A bad value in an "info", "common" or "page" line gives up the whole font, while a bad "char" or
// "kerning" line costs only that record.
std::optional<BmFontData> ParseBmFont(std::string_view text, const std::string& name) {
  BmFontData font;
  font.name = name;
  bool haveCommon = false;
  size_t badChars = 0, firstBadLine = 0;
  std::vector<std::pair<char32_t, BmChar>> parsedChars;
  std::vector<Pair> pairs;
  std::string_view badKey;
  size_t lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    const std::string_view tag = SplitRecord(line, pairs);
    if (tag == "info") {
      if (!ReadInts(pairs, {{"size", &font.size}}, badKey)) {
        Log("font %s: line %zu: bad value for '%.*s'", name.c_str(), lineNo,
            static_cast<int>(badKey.size()), badKey.data());
        return std::nullopt;
      }
      // Some generators write a negative size to mean "match the cell height".
      font.size = font.size == std::numeric_limits<int>::min() ? 0 : std::abs(font.size);
    } else if (tag == "common") {
      if (!ReadInts(pairs,
                    {{"lineHeight", &font.lineHeight},
                     {"base", &font.base},
                     {"scaleW", &font.scaleW},
                     {"scaleH", &font.scaleH}},
                    badKey)) {
        Log("font %s: line %zu: bad value for '%.*s'", name.c_str(), lineNo,
            static_cast<int>(badKey.size()), badKey.data());
        return std::nullopt;
      }
      haveCommon = true;
    } else if (tag == "page") {
      // Starting from -1 makes a line without an id fail the same range test as a negative one.
      int id = -1;
      if (!ReadInts(pairs, {{"id", &id}}, badKey) || id < 0 || id >= kMaxPages) {
        Log("font %s: line %zu: bad page id", name.c_str(), lineNo);
        return std::nullopt;
      }
      // Pages may come in any order. If page 2 comes first, the vector grows to 3 and entries 0
      // and 1 stay empty until named; an empty name counts as undeclared below.
      if (static_cast<size_t>(id) >= font.pages.size()) font.pages.resize(id + 1);
      font.pages[id] = std::string(FindValue(pairs, "file"));
    } else if (tag == "char") {
      int id = -1;
      BmChar c;
      bool ok = ReadInts(pairs,
                         {{"id", &id},
                          {"x", &c.x},
                          {"y", &c.y},
                          {"width", &c.w},
                          {"height", &c.h},
                          {"xoffset", &c.xoffset},
                          {"yoffset", &c.yoffset},
                          {"xadvance", &c.xadvance},
                          {"page", &c.page}},
                         badKey);
      ok = ok && id >= 0 && id <= 0x10FFFF && c.w >= 0 && c.h >= 0 && c.page >= 0;
      if (!ok) {
        // The post-increment is 0 only for the first bad record, so later ones raise the count but
        // keep the first line number.
        if (badChars++ == 0) firstBadLine = lineNo;
        continue;
      }
      parsedChars.emplace_back(static_cast<char32_t>(id), c);
    } else if (tag == "kerning") {
      int first = -1, second = -1, amount = 0;
      if (ReadInts(pairs, {{"first", &first}, {"second", &second}, {"amount", &amount}}, badKey) &&
          first >= 0 && first <= 0x10FFFF && second >= 0 && second <= 0x10FFFF) {
        // A later record for the same pair replaces the earlier amount. Records that fail the test
        // are dropped without a log line.
        font.kerning[{static_cast<char32_t>(first), static_cast<char32_t>(second)}] = amount;
      }
    }
  }
  if (!haveCommon) {
    Log("font %s: no 'common' line", name.c_str());
    return std::nullopt;
  }
  if (font.lineHeight <= 0) {
    Log("font %s: lineHeight %d must be positive", name.c_str(), font.lineHeight);
    return std::nullopt;
  }
  size_t offPage = 0;
  for (const auto& [id, c] : parsedChars) {
    // Negative pages were rejected while reading, so the cast cannot wrap. The size test must come
    // first to keep the index in range.
    if (static_cast<size_t>(c.page) >= font.pages.size() || font.pages[c.page].empty()) {
      ++offPage;
      continue;
    }
    font.chars[id] = c;
  }
  if (badChars > 0)
    Log("font %s: skipped %zu bad char record(s), the first at line %zu", name.c_str(), badChars,
        firstBadLine);
  if (offPage > 0)
    Log("font %s: skipped %zu char record(s) on pages the file does not name", name.c_str(),
        offPage);
  // Tested after both filters, so a font whose glyphs were all skipped fails just like one that
  // had none.
  if (font.chars.empty()) {
    Log("font %s: no usable char records", name.c_str());
    return std::nullopt;
  }
  return font;
}

}  // namespace engine
