// Reading automation scripts: lines into checked commands, and the conversions they rely on.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "ChapterConfig.h"
#include "Main.h"
#include "automation/ScriptRunner.h"
#include "engine/Log.h"
#include "engine/Strings.h"

namespace automation {

using engine::KeyCode;
using engine::Trim;
using engine::Vec2;

namespace {

// Scripts are short; anything larger is not a script.
constexpr std::streamsize kMaxScriptBytes = 1 << 20;

// The pieces are views into `s`, so they last only as long as the text behind it. A run of blanks
// counts as one separator: "  a   b " gives "a" and "b", and blank text gives an empty list.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && engine::IsSpace(s[i])) ++i;
    size_t j = i;
    while (j < s.size() && !engine::IsSpace(s[j])) ++j;
    // After trailing blanks `i` and `j` both stand at the end; without this test an empty word
    // would be added and upset the callers that count words.
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Changes only the ASCII letters A to Z, whatever the locale; other bytes pass through.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return out;
}

// Succeeds only when the whole word is one finite number, and leaves `out` untouched otherwise.
// std::from_chars takes no leading plus, so one is dropped first: "+1.5" gives 1.5, while "12px"
// stops before its end and is refused. The finite test is needed because from_chars also reads
// "inf" and "nan".
bool ParseNumber(std::string_view w, float& out) {
  if (!w.empty() && w.front() == '+') w.remove_prefix(1);
  float v = 0;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Reads exactly `count` numbers from `rest`.
bool ParseNumbers(std::string_view rest, size_t count, std::vector<float>& out) {
  const auto words = Words(rest);
  if (words.size() != count) return false;
  // When a later word is bad, `out` is left with a mix of parsed values and zeros, so it may be
  // used only after a true result.
  out.assign(count, 0);
  for (size_t i = 0; i < count; ++i)
    if (!ParseNumber(words[i], out[i])) return false;
  return true;
}

// Both ends are allowed. Callers put it behind ParseNumbers with ||, so the number is indexed only
// once the count is known to be right.
bool SecondsOk(float s) { return s >= 0 && s <= kMaxSeconds; }
// Stays below 2147483647, so an accepted count fits the int in Command::number. The usage text of
// `set cookies` spells the limit out and has to change with it.
constexpr int64_t kMaxCookies = 1'000'000'000;
// The 3600 is written out here and has to follow kMaxSeconds.
constexpr const char* kSecondsNote = " with SECONDS from 0 to 3600";

}  // namespace

// Subtracting from the height is its own inverse, so both directions share one formula: y 100
// becomes 540, and 540 becomes 100 again.
Vec2 ScriptToWorld(Vec2 scriptPoint) { return {scriptPoint.x, kDesignHeight - scriptPoint.y}; }
Vec2 WorldToScript(Vec2 worldPoint) { return {worldPoint.x, kDesignHeight - worldPoint.y}; }

std::optional<KeyCode> KeyFromName(std::string_view name) {
  // Names are stored in lower case because the input is lowered before the comparison; an entry
  // with a capital letter could never match.
  static const struct {
    const char* name;
    KeyCode key;
  } kKeys[] = {
      {"back", KeyCode::Escape}, {"escape", KeyCode::Escape}, {"menu", KeyCode::Menu},
      {"enter", KeyCode::Enter}, {"space", KeyCode::Space},   {"backspace", KeyCode::Backspace},
      {"left", KeyCode::Left},   {"right", KeyCode::Right},   {"up", KeyCode::Up},
      {"down", KeyCode::Down},   {"f1", KeyCode::F1},         {"f2", KeyCode::F2},
      {"f3", KeyCode::F3},       {"f4", KeyCode::F4},         {"f5", KeyCode::F5},
      {"f6", KeyCode::F6},       {"f7", KeyCode::F7},         {"f8", KeyCode::F8},
      {"f9", KeyCode::F9},       {"f10", KeyCode::F10},       {"f11", KeyCode::F11},
      {"f12", KeyCode::F12},
  };
  const std::string lower = Lower(name);
  for (const auto& k : kKeys)
    if (lower == k.name) return k.key;
  return std::nullopt;
}

int FramesFor(float seconds) {
  // Written as a negated test so that NaN gives 0 frames too, along with zero and negative spans.
  if (!(seconds > 0)) return 0;
  // 0.5 s gives 30 frames; 0.01 s is 0.6 of a frame and gives 1; 0.008 s is 0.48 and gives 0, so
  // callers that need at least one frame raise the result themselves.
  const double frames = std::round(static_cast<double>(seconds) * 60.0);
  // The limit is applied before the cast, since converting a double that does not fit an int is
  // undefined.
  return frames > 1e9 ? 1000000000 : static_cast<int>(frames);
}

bool ScriptRunner::LoadFile(const std::string& path) {
  // Set before anything can go wrong, because Fail builds its message from it. Dropping the old
  // commands here also means that a failed load leaves nothing to run.
  name_ = path;
  commands_.clear();
  loaded_ = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(0, "cannot read the script");
  std::string text;
  // One byte more than the limit is asked for, so size can be judged from the read alone: a file
  // of exactly 1 MB yields the limit and passes, a larger one yields the limit plus one and is
  // refused.
  text.resize(static_cast<size_t>(kMaxScriptBytes) + 1);
  in.read(text.data(), kMaxScriptBytes + 1);
  const std::streamsize got = in.gcount();
  // Reaching the end early sets the stream's eof and fail bits, which is the normal case here;
  // only the bad bit means a read error.
  if (in.bad()) return Fail(0, "cannot read the script");
  if (got > kMaxScriptBytes) return Fail(0, "the script is larger than 1 MB");
  text.resize(static_cast<size_t>(got));
  return LoadText(text, path);
}

bool ScriptRunner::LoadText(std::string_view text, const std::string& name) {
  name_ = name;
  commands_.clear();
  error_.clear();
  errorLine_ = 0;
  loaded_ = false;

  // Left in place, the mark would become part of the first word and make that command unknown.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte-order mark

  using Kind = Command::Kind;
  // Commands collect in a local list and reach the member only after the last line has passed, so
  // a script with a wrong line never runs in part.
  std::vector<Command> commands;
  int lineNo = 0;
  size_t start = 0;
  // `<=` lets a text that ends in a newline yield one last empty line, which is skipped. On the
  // final line `end` is the size, so `start` moves past it and the loop stops. Empty text loads as
  // a script of no commands.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank and comment lines are skipped, so messages give the line number an
    // editor shows.
    ++lineNo;
    if (line.empty() || line.front() == '#') continue;

    size_t wordEnd = line.find_first_of(" \t");
    if (wordEnd == std::string_view::npos) wordEnd = line.size();
    const std::string word(line.substr(0, wordEnd));
    // Only the outer blanks go; those inside stay, so a path or an expected text may contain
    // spaces.
    const std::string_view rest = Trim(line.substr(wordEnd));

    Command c;
    c.line = lineNo;
    c.source = std::string(line);
    std::vector<float> n;
    // Gives Fail's false, so a branch can report and leave in one return. The message is put
    // together at once, which is why temporary strings may be passed for `form` and `note`.
    auto usage = [&](const char* form, const char* note = "") {
      return Fail(lineNo, word + ": expected '" + form + "'" + note);
    };

    if (word == "wait") {
      c.kind = Kind::Wait;
      if (!ParseNumbers(rest, 1, n) || !SecondsOk(n[0])) return usage("wait SECONDS", kSecondsNote);
      c.seconds = n[0];
    } else if (word == "tap" || word == "tap-if" || word == "expect" || word == "expect-text" ||
               word == "screenshot" || word == "dump") {
      // These six commands take the rest of the line unsplit as their argument, so they share one
      // branch and differ only in kind and usage text.
      c.kind = word == "tap"           ? Kind::Tap
               : word == "tap-if"      ? Kind::TapIf
               : word == "expect"      ? Kind::Expect
               : word == "expect-text" ? Kind::ExpectText
               : word == "screenshot"  ? Kind::Screenshot
                                       : Kind::Dump;
      if (rest.empty()) {
        const char* form = c.kind == Kind::ExpectText   ? "expect-text TEXT"
                           : c.kind == Kind::Screenshot ? "screenshot FILE"
                           : c.kind == Kind::Dump       ? "dump FILE"
                           : c.kind == Kind::Tap        ? "tap PATH"
                           : c.kind == Kind::TapIf      ? "tap-if PATH"
                                                        : "expect PATH";
        return usage(form);
      }
      c.argument = std::string(rest);
    } else if (word == "touch") {
      c.kind = Kind::Touch;
      if (!ParseNumbers(rest, 2, n)) return usage("touch X Y");
      // Both points are set although a single-point command has no path; running it reads `from`.
      c.from = c.to = Vec2(n[0], n[1]);
    } else if (word == "drag") {
      c.kind = Kind::Drag;
      if (!ParseNumbers(rest, 5, n) || !SecondsOk(n[4]))
        return usage("drag X1 Y1 X2 Y2 SECONDS", kSecondsNote);
      c.from = Vec2(n[0], n[1]);
      c.to = Vec2(n[2], n[3]);
      c.seconds = n[4];
    } else if (word == "press") {
      c.kind = Kind::Press;
      if (!ParseNumbers(rest, 3, n) || !SecondsOk(n[2]))
        return usage("press X Y SECONDS", kSecondsNote);
      c.from = c.to = Vec2(n[0], n[1]);
      c.seconds = n[2];
    } else if (word == "down" || word == "move" || word == "up") {
      c.kind = word == "down" ? Kind::Down : word == "move" ? Kind::Move : Kind::Up;
      if (!ParseNumbers(rest, 2, n))
        return usage(word == "down" ? "down X Y" : word == "move" ? "move X Y" : "up X Y");
      c.from = c.to = Vec2(n[0], n[1]);
    } else if (word == "key") {
      c.kind = Kind::Key;
      const auto words = Words(rest);
      std::optional<KeyCode> key;
      // With no word or several, `key` stays empty and gets the same usage message as an unknown
      // name.
      if (words.size() == 1) key = KeyFromName(words[0]);
      if (!key)
        return usage("key NAME",
                     " with NAME one of back, escape, menu, enter, space, backspace, left, "
                     "right, up, down, f1 .. f12");
      c.key = *key;
      c.argument = std::string(rest);
    } else if (word == "set" && Words(rest).size() >= 1 && Words(rest)[0] == "edition") {
      const auto words = Words(rest);
      if (words.size() != 3 || (words[2] != "0" && words[2] != "1"))
        return usage("set edition NAME 0|1");
      // Looked up while loading so that a misspelt switch stops the script before any command has
      // run. The message lists the accepted names.
      if (!Main_EditionSwitch(words[1], g_Globals)) {
        std::string names;
        for (std::string_view n : Main_EditionSwitchNames())
          names += (names.empty() ? "" : ", ") + std::string(n);
        return Fail(lineNo, "set edition: no edition switch '" + std::string(words[1]) +
                                "' (one of " + names + ")");
      }
      c.kind = Kind::SetEdition;
      c.argument = std::string(words[1]);
      c.number = words[2] == "1" ? 1 : 0;
    } else if (word == "set") {
      // set KEY N: the set-up steps and the largest N each takes.
      static const struct {
        const char* key;
        Kind kind;
        // The largest N accepted. The table is static and built when the first such `set` line is
        // read, so g_Chapters must be filled by then; the limit for `won` stays at the size it had
        // at that moment.
        int64_t top;
      } kSteps[] = {{"awards", Kind::SetAwards, 6},
                    {"stamina", Kind::SetStamina, 5},
                    {"cookies", Kind::SetCookies, kMaxCookies},
                    {"won", Kind::SetWon, static_cast<int64_t>(g_Chapters.size())}};
      const auto words = Words(rest);
      // A wrong number of words and an unknown key both end up as the end iterator, and so share
      // one message.
      const auto* step = words.size() == 2
                             ? std::find_if(std::begin(kSteps), std::end(kSteps),
                                            [&](const auto& k) { return words[0] == k.key; })
                             : std::end(kSteps);
      if (step == std::end(kSteps))
        return usage("set cookies N",
                     " with N from 0 to 1000000000 (or 'set awards N', 'set stamina N', 'set "
                     "edition NAME 0|1')");
      // -1 stands for "not a number", so the range test below covers every bad form: "12x" is
      // reset to -1, "-3" is negative, and an overflowing number is reset too.
      int64_t value = -1;
      const auto [end, ec] =
          std::from_chars(words[1].data(), words[1].data() + words[1].size(), value);
      if (ec != std::errc() || end != words[1].data() + words[1].size()) value = -1;
      if (value < 0 || value > step->top)
        return usage((std::string("set ") + step->key + " N").c_str(),
                     (" with N from 0 to " + std::to_string(step->top)).c_str());
      c.kind = step->kind;
      c.number = static_cast<int>(value);
      c.argument = std::string(rest);
    } else if (word == "expect-record") {
      const auto words = Words(rest);
      // Stays -1 unless the second word parses completely, so `value < 0` below rejects both bad
      // and negative numbers.
      int64_t value = -1;
      if (words.size() == 2) {
        const auto [end, ec] =
            std::from_chars(words[1].data(), words[1].data() + words[1].size(), value);
        if (ec != std::errc() || end != words[1].data() + words[1].size()) value = -1;
      }
      if (words.size() != 2 ||
          (words[0] != "stamina" && words[0] != "cookies" && words[0] != "cards") || value < 0)
        return usage("expect-record KEY N", " with KEY one of stamina, cookies, cards and N >= 0");
      c.kind = Kind::ExpectRecord;
      c.argument = std::string(words[0]);
      // Held at the largest int, so that narrowing cannot wrap a bigger value into a different
      // number.
      c.number = static_cast<int>(std::min<int64_t>(value, std::numeric_limits<int>::max()));
    } else if (word == "show") {
      c.kind = Kind::Show;
      if (rest.empty()) return usage("show PATH");
      c.argument = std::string(rest);
    } else if (word == "play") {
      c.kind = Kind::Play;
      // Trailing words are refused, not ignored, here and for the other commands without
      // arguments.
      if (!rest.empty()) return usage("play");
    } else if (word == "check-screen") {
      c.kind = Kind::CheckScreen;
      if (!rest.empty()) return usage("check-screen");
    } else if (word == "allow-overlap") {
      c.kind = Kind::AllowOverlap;
      const auto words = Words(rest);
      if (words.size() != 2) return usage("allow-overlap NAME1 NAME2");
      c.argument = std::string(rest);
      c.pair = {std::string(words[0]), std::string(words[1])};
    } else if (word == "quit") {
      c.kind = Kind::Quit;
      if (!rest.empty()) return usage("quit");
    } else {
      return Fail(lineNo, "unknown command '" + word + "'");
    }
    commands.push_back(std::move(c));
  }
  commands_ = std::move(commands);
  loaded_ = true;
  return true;
}

bool ScriptRunner::Fail(int line, const std::string& what) {
  error_ = line > 0 ? name_ + ":" + std::to_string(line) + ": " + what : name_ + ": " + what;
  errorLine_ = line;
  // The message goes through "%s" because it quotes script text, where a percent sign would
  // otherwise be read as a format.
  engine::Log("%s", error_.c_str());
  return false;
}

}  // namespace automation
