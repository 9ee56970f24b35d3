/*
 * Holds the player's save record as one JSON tree, m_Data, and answers the game's questions from
 * it. Reads go through helpers that take a missing or mistyped value as a default, so a damaged
 * record still gives usable numbers; writes replace containers of the wrong type. Init fills the
 * defaults and Load puts a stored text in their place once it passes its checks. Setters change
 * the tree and call MarkDirty, which gathers changes until a frame end, where OnFrameEnd decides
 * whether Flush and Save write the file. Currency, stamina, hero and period methods share this
 * tree and that one saving path.
 */
#include "Record.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "ChapterConfig.h"
#include "Enum.h"
#include "GsMgrIntro.h"
#include "Hud.h"
#include "Main.h"
#include "Progress.h"
#include "Util.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Random.h"
#include "host/Analytics.h"
#include "native/KeyedFileStore.h"

#ifndef PW_FALLBACK_FILE_KEY
#error "PW_FALLBACK_FILE_KEY (the save file's fallback key) must be defined by the build"
#endif

namespace {

// The module's variables sit in one struct so that Record_Reset can put them back with a single
// assignment; a variable kept outside it would survive the reset.
struct RecordState {
  Record* g_Record = nullptr;
  std::string g_FallbackFileKey = PW_FALLBACK_FILE_KEY;
  int64_t g_useHoney = 0;
  int64_t g_restartNumber = 0;
  bool g_ChangeTili = false;
  TowerConfigLookup towerLookup;
};
RecordState g_State;

}  // namespace

// These names are references into g_State, so they must be defined after it. Assigning a fresh
// RecordState changes the values they show but not what they are bound to, which keeps them valid
// across Record_Reset.
Record*& g_Record = g_State.g_Record;
std::string& g_FallbackFileKey = g_State.g_FallbackFileKey;
int64_t& g_useHoney = g_State.g_useHoney;
int64_t& g_restartNumber = g_State.g_restartNumber;
bool& g_ChangeTili = g_State.g_ChangeTili;

namespace {

using json = nlohmann::json;

// Month, day and two-digit year in local time. The same stamp is stored as registerDay and
// compared by Util_ComperDate, so a change of format would also affect days already saved.
constexpr const char* kDayStamp = "%m/%d/%y";
constexpr int64_t kDay = 86400;
constexpr int64_t kDefaultNoDelTiliSeconds = 30 * kDay;
// Stored times beyond this many seconds either side of 1970 are read as this bound, so that
// sums with now and with periods never overflow.
constexpr int64_t kTimeBound = 1'000'000'000'000'000;

TowerConfigLookup& TowerLookup() { return g_State.towerLookup; }

int64_t Now() { return engine::GetClock().UnixSeconds(); }
std::string DayStamp(int64_t t) { return engine::FormatLocalTime(t, kDayStamp); }

// ---- tolerant reading ----

const json* Member(const json* obj, const std::string& key) {
  // Null in gives null out, so look-ups can be nested without a check at each step. The returned
  // pointer goes into the tree and holds only until that part of the tree is replaced.
  if (!obj || !obj->is_object()) return nullptr;
  auto it = obj->find(key);
  return it == obj->end() ? nullptr : &*it;
}

// Like Member, but a value that is not an object counts as absent, so callers can go one level
// deeper without testing the type.
const json* ObjectAt(const json* obj, const std::string& key) {
  const json* m = Member(obj, key);
  return m && m->is_object() ? m : nullptr;
}

// A whole number of the int64 range; floats count when they are whole.
std::optional<int64_t> AsInt(const json* v) {
  if (!v) return std::nullopt;
  // Tested before is_number_integer, which is also true for unsigned numbers; a value above
  // INT64_MAX would otherwise turn negative when read as int64_t.
  if (v->is_number_unsigned()) {
    uint64_t u = v->get<uint64_t>();
    if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<int64_t>();
  if (v->is_number_float()) {
    double d = v->get<double>();
    // 3.0 is taken as 3, while 3.5 is refused. The limit of 9.0e18 lies under INT64_MAX (about
    // 9.22e18), which keeps the cast below defined.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e18) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

// The default covers a missing key, a string, a boolean and a fraction alike, since AsInt gives
// nothing for them.
int64_t Int(const json* v, int64_t def) { return AsInt(v).value_or(def); }

// A stored level (hero skill, equipment, life tree): 1..kMaxLevel, `def` when unreadable.
int Level(const json* v, int64_t def) {
  return static_cast<int>(std::clamp<int64_t>(Int(v, def), 1, Record::kMaxLevel));
}

// A stored switch or flag: 0 or 1.
int Flag(const json* v, int64_t def) {
  return static_cast<int>(std::clamp<int64_t>(Int(v, def), 0, 1));
}

// A stored counter: 0..kMaxCount.
int Count(const json* v) {
  return static_cast<int>(std::clamp<int64_t>(Int(v, 0), 0, Record::kMaxCount));
}

// Clamping here lets callers add a period or subtract the present time without an overflow check
// of their own.
int64_t Time(const json* v) { return std::clamp<int64_t>(Int(v, 0), -kTimeBound, kTimeBound); }

int64_t AddSat(int64_t a, int64_t b) {
  int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  // Two numbers can overflow only when they have the same sign, so the sign of b alone tells which
  // end was passed.
  return b > 0 ? INT64_MAX : INT64_MIN;
}

std::optional<std::string> AsString(const json* v) {
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// Elements that are not strings are skipped, so one bad entry does not hide the good ones after
// it.
bool ListHas(const json* list, const std::string& s) {
  if (!list || !list->is_array()) return false;
  for (const json& e : *list)
    if (e.is_string() && e.get_ref<const json::string_t&>() == s) return true;
  return false;
}

// ---- writing: containers of the wrong type are replaced ----

json& EnsureObject(json& parent, const std::string& key) {
  // operator[] adds a null for a missing key, and null is not an object, so the next line handles
  // both the missing and the mistyped case. Whatever a mistyped value held is dropped.
  json& m = parent[key];
  if (!m.is_object()) m = json::object();
  return m;
}

json& EnsureArray(json& parent, const std::string& key) {
  json& m = parent[key];
  if (!m.is_array()) m = json::array();
  return m;
}

// What one linear pass over a JSON text tells before it is parsed: its deepest nesting of arrays
// and objects, about how many values it holds (every element and member, containers included)
// and whether it holds a NUL byte, which no JSON text may hold and which the parser would take
// for the end of the text.
struct TextShape {
  int deepest = 0;
  size_t values = 1;
  bool nul = false;
};

// Counts a value for the root, one per opening bracket and one per comma. For {"a":[1,2]} that is
// 1 + 2 + 1 = 4 values with a deepest nesting of 2. The count is approximate: an empty {} gives 2.
TextShape ShapeOf(std::string_view text) {
  TextShape shape;
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (c == '\0') shape.nul = true;
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      shape.deepest = std::max(shape.deepest, ++depth);
      ++shape.values;
    } else if (c == ']' || c == '}') {
      // Unbalanced text can take the depth below zero; that does no harm here because the parser
      // refuses such text afterwards.
      --depth;
    } else if (c == ',') {
      ++shape.values;
    }
  }
  return shape;
}

// PartKey makes a key out of whatever number it gets, so the currency methods ask this first to
// keep foreign kinds out of m_NumData.
bool IsSavedKind(int kind) {
  return kind >= ESaveNumType::Diamond && kind <= ESaveNumType::RestartNumber;
}

// The keys of currency n: "data<2n-1>" for the first share, "data<2n>" for the second.
std::string PartKey(int kind, int part) { return "data" + std::to_string(2 * kind - 2 + part); }

// Accepts both stored shapes of "Stars". In an object goal 2 is the key "2"; in an array it is
// element 1, as goals count from 1. A goal outside the array or an entry that is no object gives
// null.
const json* StarsEntry(const json* levelRecord, int goal) {
  const json* stars = Member(levelRecord, "Stars");
  if (!stars) return nullptr;
  if (stars->is_object()) return ObjectAt(stars, std::to_string(goal));
  if (stars->is_array() && goal >= 1 && static_cast<size_t>(goal) <= stars->size()) {
    const json& e = (*stars)[static_cast<size_t>(goal) - 1];
    return e.is_object() ? &e : nullptr;
  }
  return nullptr;
}

// The per-goal entries as an object keyed "1".."3"; an array by goal position is converted.
json& StarsForWrite(json& levelRecord) {
  json& stars = levelRecord["Stars"];
  if (stars.is_array()) {
    json converted = json::object();
    // Elements that are not objects are left out: an array of entry, null, entry becomes an object
    // with the keys "1" and "3", so the goals keep their numbers.
    for (size_t i = 0; i < stars.size(); ++i)
      if (stars[i].is_object()) converted[std::to_string(i + 1)] = stars[i];
    stars = std::move(converted);
  } else if (!stars.is_object()) {
    stars = json::object();
  }
  return stars;
}

// `what` is the calling method's name for the log line. Callers return before touching the record
// when this fails, so a bad goal leaves no half-made level entry.
bool ValidGoal(int goal, const char* what) {
  if (goal >= 1 && goal <= 3) return true;
  gamelog("Record:%s goal %d is not 1 to 3", what, goal);
  return false;
}

// An empty string, a single space and the text "null" all stand for an identifier that is not
// there; GetKey then goes on to its next choice.
bool UsableKey(const std::string& s) { return !(s.empty() || s == " " || s == "null"); }

}  // namespace

// ---- file ----

void Record_Reset() {
  // This clears g_Record as well; GetInstance on the next line sets it again, so the pointer is
  // valid once the reset is done. The tower look-up is dropped too and has to be set again through
  // Record_SetTowerConfigLookup.
  g_State = {};
  // Assigns into the existing object instead of making another, so pointers and references to the
  // Record stay good.
  Record::GetInstance() = Record{};
}

Record& Record::GetInstance() {
  static Record* record = new Record();  // lives for the whole run
  g_Record = record;
  return *record;
}

// The setters go through here because operator[] with a key throws on a JSON value that is neither
// an object nor null. The const readers use m_Data directly and rely on Member's type test.
json& Record::Root() {
  if (!m_Data.is_object()) m_Data = json::object();
  return m_Data;
}

// Builds the defaults in a local tree and moves them in at the end. Nothing is marked dirty, so
// the defaults reach the file with the first change that asks for a write. Some keys are left out
// on purpose of their readers: m_IsDropGift, for one, reads as on while it is absent.
void Record::Init() {
  dirty_ = urgent_ = scheduled_ = soon_ = timed_ = false;
  const int64_t now = Now();
  json d = json::object();
  d["m_Chapters"] = json::object();
  d["m_FirstSkill"] = 0;
  d["m_SetTowerIntr"] = json::object();
  d["m_Eggs"] = json::object();
  d["m_EggsNum"] = 0;
  d["m_ShiPing"] = {{"m_GetShiPing", json::array()}, {"m_ExchangeShiPing", json::object()}};
  d["m_AlreadyLogin"] = 0;
  // With no shares stored, GetData answers -1 for a currency until AddData has run for it, which
  // is different from a balance of 0.
  d["m_NumData"] = json::object();
  d["m_Hero"] = json::object();
  d["m_SkillData"] = json::object();
  d["m_Equip"] = json::object();
  d["m_Tree"] = {{"life", 5}, {"lvl", 1}};
  d["m_Tili"] = {{"m_NoDelTili", 0}, {"m_TiliChangeTime", now}};
  d["m_IsDelTili"] = 0;
  d["m_AuthorityRestart"] = {{"endDate", 0}, {"isBuyRestart", 0}, {"startDate", 0}};
  d["m_Register"] = {{"loop", 1}, {"numberDay", 0}, {"registerDay", DayStamp(now)}};
  d["m_WeekGift"] = {{"getTime", 0}, {"numberDay", 0}};
  d["m_IsMonthGift"] = false;
  d["m_MonthGiftTime"] = 0;
  d["m_IsBuyFirstGift"] = 0;
  d["m_IsBuyOnLineGift"] = 0;
  d["m_IsBuyLevelGift"] = 0;
  d["m_HasGetGift"] = 0;
  d["m_IsClickOutPass"] = 0;
  d["m_isEnableMusic"] = 1;
  d["m_isEnableSoundEffect"] = 1;
  d["m_IsFirstGame"] = 0;
  d["m_IsFirstRestart"] = 0;
  d["m_StarLingQu"] = json::object();
  d["m_RestartNumber"] = 1;
  m_Data = std::move(d);
}

// The cheap tests run first: size, then one pass over the bytes, then the parser. Text over a
// limit therefore never gets a tree built from it. m_Data is replaced at the very end, so a
// refused text leaves the current record untouched.
bool Record::LoadText(const std::string& text) {
  if (text.size() > kMaxRecordBytes) {
    gamelog("Record:Load the stored text (%zu bytes) is larger than a save record can be",
            text.size());
    return false;
  }
  const TextShape shape = ShapeOf(text);
  if (shape.nul) {
    gamelog("Record:Load the stored text holds a NUL byte");
    return false;
  }
  if (shape.deepest > kMaxRecordNesting) {
    gamelog("Record:Load the stored text is nested too deeply to be a save record");
    return false;
  }
  if (shape.values > kMaxRecordValues) {
    gamelog("Record:Load the stored text holds more values than a save record can");
    return false;
  }
  // Strict: anything but white space after the JSON text makes it no record.
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) {
    gamelog("Record:Load the stored text is not JSON (or has bytes after it)");
    return false;
  }
  if (!parsed.is_object()) {
    gamelog("Record:Load the stored text is not a JSON object");
    return false;
  }
  m_Data = std::move(parsed);
  return true;
}

// Leaves m_Data alone when nothing is stored or the text is blank, so the caller must have run
// Init before. Damaged storage or text that is no record goes to the previous copy if that can be
// read, otherwise to Init.
void Record::Load() {
  namespace store = native::Util;
  const std::string key = GetKey();
  store::LoadResult result = store::LoadContentFromFileEx(key, kFileName);
  if (result.mainDamaged) {
    gamelog("Record:Load %s cannot be read with this key; it is kept aside", kFileName);
    // Moving the file aside comes before any later Save, which would otherwise write over the one
    // copy that might still be readable with another key.
    store::MoveAside(kFileName);
  }
  switch (result.status) {
    case store::LoadStatus::Missing:
      gamelog("Record:Load nothing stored");
      return;
    case store::LoadStatus::Damaged:
      gamelog("Record:Load no readable record; starting from the defaults");
      Init();
      return;
    case store::LoadStatus::FromBackup:
      gamelog("Record:Load read from the previous copy");
      break;
    case store::LoadStatus::Ok:
      break;
  }
  if (result.text.empty() || result.text == " ") return;
  if (LoadText(result.text)) return;

  // A text that already came from the backup is not tried again; the retry is for a main file that
  // could be read but was not a record. Once that file is out of the way, the loader can reach the
  // previous copy.
  if (result.status == store::LoadStatus::Ok) {
    // The file was stored under this key but holds no record: keep it and try the previous copy.
    gamelog("Record:Load %s holds no save record; it is kept aside", kFileName);
    store::MoveAside(kFileName);
    store::LoadResult retry = store::LoadContentFromFileEx(key, kFileName);
    if (retry.status == store::LoadStatus::FromBackup && retry.text != " " && !retry.text.empty() &&
        LoadText(retry.text)) {
      gamelog("Record:Load read from the previous copy");
      return;
    }
  }
  gamelog("Record:Load starting from the defaults");
  Init();
}

bool Record::Save() {
  // Invalid UTF-8 inside a string is replaced instead of making dump throw, so one bad name cannot
  // stop the whole record from being saved.
  const std::string text = Root().dump(-1, ' ', false, json::error_handler_t::replace);
  if (!native::Util::SaveContentToFile(GetKey(), kFileName, text)) {
    gamelog("Record:Save %s was not written", kFileName);
    OnSaveFailed();
    return false;
  }
  // A success ends the run of failures, so the next failure may show the tip again.
  m_SaveFailureShown = false;
  // Cleared only after the file was written. On failure the record stays dirty, and a later Flush
  // or marked change tries again.
  dirty_ = urgent_ = soon_ = timed_ = false;
  ++writes_;
  return true;
}

// Shows the tip once for a run of failed saves, so repeated attempts do not bring it up again and
// again.
void Record::OnSaveFailed() {
  if (m_SaveFailureShown) return;
  // Without a running scene there is nobody to tell yet; the next failure tries again.
  if (!engine::Director::GetInstance().GetRunningScene()) return;
  m_SaveFailureShown = true;
  gamelog("Record:Save the player is told that progress cannot be saved");
  GsMgr_ShowTipWithText(kSaveFailedTip);
}

// ---- coalesced saving ----

namespace {
// A change that can wait is written this many seconds (director time) after it was made.
constexpr double kSoonSeconds = 2.0;
}  // namespace

// Sorts a change by how long it may wait. Now is written at the next frame end, Soon after
// kSoonSeconds, WithScene when the running scene changes; whichever write comes first takes the
// whole record with it.
void Record::MarkDirty(Keep keep) {
  // The clock starts with the first timed change and later ones do not restart it, so a steady
  // stream of changes cannot hold off the write. Changes at 10.0 and 11.5 are both written at the
  // first frame end from 12.0 on.
  if (keep != Keep::WithScene && !timed_) {
    dirtySince_ = engine::Director::GetInstance().GetTotalTime();
    timed_ = true;
  }
  dirty_ = true;
  // A read that repairs the record changes it in memory only: it is written with the next
  // change that asks for a write.
  if (repairing_ > 0) return;
  // These flags are raised and not lowered here: a later WithScene change cannot slow down an
  // urgent one that is still waiting.
  if (keep == Keep::Now) urgent_ = true;
  if (keep != Keep::WithScene) soon_ = true;
  scheduled_ = true;
  AskForFrameEnd();
}

namespace {
// 0 stands for no running scene, so going from no scene to a first one also counts as a scene
// change.
uint64_t RunningSceneId() {
  engine::ScenePtr scene = engine::Director::GetInstance().GetRunningScene();
  return scene ? scene->GetId() : 0;
}
}  // namespace

void Record::AskForFrameEnd() {
  // Remembers the scene of the latest mark; OnFrameEnd compares against it to see a scene change.
  sceneAtMark_ = RunningSceneId();
  engine::Director::GetInstance().RunAtFrameEnd(this, [] { Record::GetInstance().OnFrameEnd(); });
}

void Record::OnFrameEnd() {
  // dirty_ without scheduled_ is a repair made while reading, or a write that failed; both wait
  // for the next MarkDirty or an explicit Flush.
  if (!dirty_ || !scheduled_) return;
  engine::Director& d = engine::Director::GetInstance();
  const bool sceneChanged = RunningSceneId() != sceneAtMark_;
  if (urgent_ || sceneChanged || (soon_ && d.GetTotalTime() - dirtySince_ >= kSoonSeconds)) {
    Flush();
    return;
  }
  // Registers again directly and not through AskForFrameEnd, which would store the present scene
  // as sceneAtMark_ and so hide a scene change from the next check.
  d.RunAtFrameEnd(this, [] { Record::GetInstance().OnFrameEnd(); });
}

bool Record::Flush() {
  if (!dirty_) return true;
  // Dropped before the write, so a failed save is not tried again at each following frame end.
  scheduled_ = false;
  return Save();
}

// The key decides whether a stored file can be read back. Changing the order of these choices
// would make files saved under the former choice look damaged to Load.
std::string Record::GetKey() const {
  if (UsableKey(g_DeviceId)) return g_DeviceId;
  if (UsableKey(g_MacAddress)) return g_MacAddress;
  return g_FallbackFileKey;
}

void Record::ResetChapters() {
  Root()["m_Chapters"] = json::object();
  MarkDirty(Keep::Now);
  // The running progress is put back as well, so it does not go on describing chapters that are
  // gone from the record.
  g_Progress = Progress{};
}

// ---- level progress ----

const json* Record::LevelRecord(int chapterId, int levelId) const {
  const json* chapter = ObjectAt(ObjectAt(&m_Data, "m_Chapters"), std::to_string(chapterId));
  return ObjectAt(chapter, std::to_string(levelId));
}

json& Record::LevelRecordForWrite(int chapterId, int levelId) {
  json& chapter = EnsureObject(EnsureObject(Root(), "m_Chapters"), std::to_string(chapterId));
  return EnsureObject(chapter, std::to_string(levelId));
}

// Clamped to 0 to 3, so sums over a chapter cannot be thrown off by a damaged entry; a stored 7
// counts as 3 and an unplayed level as 0.
int Record::GetLevelStar(int chapterId, int levelId) const {
  return static_cast<int>(
      std::clamp<int64_t>(Int(Member(LevelRecord(chapterId, levelId), "Star"), 0), 0, 3));
}

int Record::GetLevelStarConfig(int chapterId, int levelId) const {
  const ChapterRow* chapter = g_Chapters.Get(chapterId);
  const LevelRow* level = chapter ? chapter->FindLevel(levelId) : nullptr;
  return level ? level->Star : 0;
}

// Counts the win and raises the stars, which never go down here: goal 2 lifts a 1-star level to 2,
// while goal 1 leaves a 2-star level as it is. It does not mark the record dirty itself, so the
// win is written with the next save that something else asks for.
Record::WinResult Record::OnLevelWin(int chapterId, int levelId, int goal) {
  WinResult result;
  if (!ValidGoal(goal, "OnLevelWin")) return result;
  json& chapter = EnsureObject(EnsureObject(Root(), "m_Chapters"), std::to_string(chapterId));
  const std::string levelKey = std::to_string(levelId);
  // Tests for an object and not just for the key, so a mistyped entry is replaced and also
  // reported as a new record.
  if (!ObjectAt(&chapter, levelKey)) {
    chapter[levelKey] = {
        {"ClearBuild", 0}, {"FullLife", 0}, {"LoseCount", 0}, {"Star", 0}, {"WinCount", 0}};
    result.newRecord = true;
  }
  json& level = chapter[levelKey];
  level["WinCount"] = AddSat(Int(Member(&level, "WinCount"), 0), 1);
  const int star = GetLevelStar(chapterId, levelId);
  if (star == 3) {
    // Tells the state before this win: the win that brings the third star leaves the flag unset,
    // and wins after it set it.
    result.hadAllStars = true;
    // Looks idle, but writes back the clamped value, so a stored number above 3 is put right.
    level["Star"] = 3;
  } else if (goal > star) {
    level["Star"] = goal;
  }
  return result;
}

// Without a goal the level's total is asked, with a goal the entry of that goal in "Stars".
// AddFullLife raises both, so they answer for the same wins.
bool Record::IsFullLife(int chapterId, int levelId, std::optional<int> goal) const {
  const json* level = LevelRecord(chapterId, levelId);
  if (!goal) return Int(Member(level, "FullLife"), 0) >= 1;
  return Int(Member(StarsEntry(level, *goal), "FullLife"), 0) >= 1;
}

void Record::AddFullLife(int chapterId, int levelId, int goal) {
  if (!ValidGoal(goal, "AddFullLife")) return;
  json& level = LevelRecordForWrite(chapterId, levelId);
  level["FullLife"] = AddSat(Int(Member(&level, "FullLife"), 0), 1);
  json& entry = StarsForWrite(level)[std::to_string(goal)];
  if (!entry.is_object()) entry = {{"FullLife", 0}};
  entry["FullLife"] = AddSat(Int(Member(&entry, "FullLife"), 0), 1);
  MarkDirty(Keep::Now);
}

bool Record::IsClearBuild(int chapterId, int levelId) const {
  return Int(Member(LevelRecord(chapterId, levelId), "ClearBuild"), 0) >= 1;
}

void Record::AddClearBuild(int chapterId, int levelId) {
  json& level = LevelRecordForWrite(chapterId, levelId);
  level["ClearBuild"] = AddSat(Int(Member(&level, "ClearBuild"), 0), 1);
  MarkDirty(Keep::Now);
}

bool Record::IsChapterPass(int chapterId) const {
  const ChapterRow* chapter = g_Chapters.Get(chapterId);
  // A chapter without levels is not passed; the loop alone would have answered true for it.
  if (!chapter || chapter->Levels.empty()) return false;
  for (const LevelRow& level : chapter->Levels)
    if (GetLevelStar(chapterId, level.Id) < 1) return false;
  return true;
}

// Gives the number of passed levels from the start plus one, which is the position of the first
// level still to pass. Stars of 3, 1, 0, 2 give 3, because the walk stops at the gap. A fully
// passed chapter of five gives 6, and an unknown chapter gives 1.
int Record::GetPassLevelCount(int chapterId) const {
  const ChapterRow* chapter = g_Chapters.Get(chapterId);
  int count = 1;
  if (!chapter) return count;
  for (const LevelRow& level : chapter->Levels) {
    if (GetLevelStar(chapterId, level.Id) < 1) break;
    ++count;
  }
  return count;
}

int Record::GetStarOfChapter(int chapterId) const {
  const ChapterRow* chapter = g_Chapters.Get(chapterId);
  int stars = 0;
  if (chapter)
    for (const LevelRow& level : chapter->Levels) stars += GetLevelStar(chapterId, level.Id);
  return stars;
}

int Record::GetTotalStarOfChapter(int chapterId) const {
  const ChapterRow* chapter = g_Chapters.Get(chapterId);
  int stars = 0;
  if (chapter)
    for (const LevelRow& level : chapter->Levels) stars += level.Star;
  return stars;
}

int Record::GetTotalStars() const {
  int total = 0;
  for (const ChapterRow& chapter : g_Chapters) total += GetStarOfChapter(chapter.Id);
  gamelog("Record:GetTotalStars %d", total);
  return total;
}

// Tries the next position in this chapter, then the first level of the chapter numbered one higher
// if that is open. Failing both, it stays at the given level, or at position 1 if the level is not
// in the chapter, with sameChapter false. An unknown chapter gives nothing.
std::optional<Record::NextLevel> Record::GetNextLevel(int chapterId, int levelId) const {
  const ChapterRow* chapter = g_Chapters.Get(chapterId);
  if (!chapter) {
    gamelog("Record:GetNextLevel chapter %d is not in the chapter table", chapterId);
    return std::nullopt;
  }
  NextLevel next{chapterId, 1, false};
  const int position = chapter->PositionOf(levelId);
  if (position > 0) next.position = position;
  if (position > 0 && chapter->LevelAt(position + 1)) {
    next = {chapterId, position + 1, true};
  } else if (const ChapterRow* following = g_Chapters.Get(chapterId + 1);
             following &&
             ChooseLevelUI_GetChapterOpenState(*following) == EChapterOpenState::Open) {
    next = {following->Id, 1, false};
  }
  gamelog("Record:GetNextLevel chapter %d level %d -> chapter %d position %d%s", chapterId, levelId,
          next.chapter, next.position, next.sameChapter ? " (same chapter)" : "");
  return next;
}

// The mark lies in the chapter's object beside its level entries, whose keys are level numbers, so
// the two cannot collide.
int Record::GetOpenStateOfChapter(int chapterId) const {
  const json* chapter = ObjectAt(ObjectAt(&m_Data, "m_Chapters"), std::to_string(chapterId));
  return static_cast<int>(std::clamp<int64_t>(Int(Member(chapter, "m_OpenedByPay"), 0), 0, 2));
}

void Record::SetOpenStateOfChapter(int chapterId, int mark) {
  EnsureObject(EnsureObject(Root(), "m_Chapters"), std::to_string(chapterId))["m_OpenedByPay"] =
      mark;
  MarkDirty(Keep::Now);
}

// ---- marks ----

namespace {
const char* TutorialListKey(bool global) { return global ? "m_GlobalTutorial" : "m_Tutorial"; }
}  // namespace

void Record::TutorialOnFinish(const std::string& name, bool global) {
  // Names are added without a check for duplicates; a name listed twice does no harm, as the
  // look-up stops at the first match.
  EnsureArray(Root(), TutorialListKey(global)).push_back(name);
  gamelog("Record:TutorialOnFinish %s", name.c_str());
  MarkDirty(Keep::WithScene);  // lost, the tutorial shows once more
}

bool Record::TutorialHasFinished(const std::string& name, bool global) {
  json& root = Root();
  const char* key = TutorialListKey(global);
  // Asked for every waiting tutorial every frame: one look-up, no key string made.
  auto it = root.find(key);
  if (it == root.end()) {
    // Adds the missing list in memory without marking the record, so merely asking does not cause
    // a write.
    root[key] = json::array();
    return false;
  }
  return ListHas(&*it, name);
}

void Record::TutorialClear(bool global) {
  json& root = Root();
  const char* key = TutorialListKey(global);
  auto it = root.find(key);
  // Worked out before the list is replaced. A value that is not an array does not count as empty,
  // so its replacement is marked for saving.
  const bool empty = it == root.end() || (it->is_array() && it->empty());
  root[key] = json::array();
  if (empty) return;  // nothing to write
  MarkDirty(Keep::WithScene);
}

bool Record::GetTowerIntr(const std::string& type) const {
  return Int(Member(ObjectAt(&m_Data, "m_SetTowerIntr"), type), 0) == 1;
}

void Record::SetTowerIntr(const std::string& type) {
  EnsureObject(Root(), "m_SetTowerIntr")[type] = 1;
  MarkDirty(Keep::Soon);
}

// A missing or unreadable value answers false, not true: the record must really hold the 0 that
// Init puts there.
bool Record::IsFirstSkill() const {
  std::optional<int64_t> v = AsInt(Member(&m_Data, "m_FirstSkill"));
  return v && *v == 0;
}

void Record::SetFirstSkill() { SetFlag("m_FirstSkill", 1); }

void Record::AddDropRecord(const std::string& key) {
  EnsureArray(Root(), "m_DropRecord").push_back(key);
  // What the drop gives is written when it is taken, and this key with it; lost before that,
  // the drop comes once more.
  MarkDirty(Keep::WithScene);
}

bool Record::HasDropRecord(const std::string& key) const {
  return ListHas(Member(&m_Data, "m_DropRecord"), key);
}

bool Record::GetEggsID(int id) const {
  return Int(Member(ObjectAt(&m_Data, "m_Eggs"), std::to_string(id)), 0) == 1;
}

void Record::SetEggsID(int id) {
  if (GetEggsID(id)) return;  // found before: counted already
  // m_EggsNum counts distinct ids, which is why the early return above matters; without it,
  // finding the same id twice would count it twice.
  const int64_t count = AddSat(Int(Member(&m_Data, "m_EggsNum"), 0), 1);
  EnsureObject(Root(), "m_Eggs")[std::to_string(id)] = 1;
  Root()["m_EggsNum"] = count;
  MarkDirty(Keep::Soon);
}

int Record::GetEggsNum() const { return Count(Member(&m_Data, "m_EggsNum")); }

bool Record::IsExChange(const std::string& type) const {
  // Without a look-up, or for a type the look-up does not know, the answer is false, whatever the
  // record says.
  const TowerConfigLookup& lookup = TowerLookup();
  if (!lookup || !lookup(type)) return false;
  const json* exchanged = ObjectAt(ObjectAt(&m_Data, "m_ShiPing"), "m_ExchangeShiPing");
  return Int(Member(exchanged, type), 0) == 1;
}

void Record_SetTowerConfigLookup(TowerConfigLookup lookup) { TowerLookup() = std::move(lookup); }

// ---- currencies ----

bool Record::ReadParts(int kind, int64_t& first, int64_t& second) const {
  // Both shares must be readable. If one is missing or damaged the balance as a whole counts as
  // not stored, since the other share alone says nothing about it.
  const json* parts = ObjectAt(&m_Data, "m_NumData");
  std::optional<int64_t> a = AsInt(Member(parts, PartKey(kind, 1)));
  std::optional<int64_t> b = AsInt(Member(parts, PartKey(kind, 2)));
  if (!a || !b) return false;
  first = *a;
  second = *b;
  return true;
}

// Adds the two scaled shares and divides by g_MoneyScale. With a scale of 10, shares of 40 and 60
// give 10. An unknown kind, an unreadable share, an overflow or a negative sum gives -1.
int64_t Record::RawData(int kind) const {
  int64_t first = 0, second = 0, sum = 0;
  if (!IsSavedKind(kind) || !ReadParts(kind, first, second)) return -1;
  if (__builtin_add_overflow(first, second, &sum) || sum < 0) return -1;
  return sum / g_MoneyScale;
}

// Only the upper end is capped; the -1 for a balance that is not stored passes through, and
// callers test for it.
int64_t Record::GetData(int kind) const { return std::min(RawData(kind), kMaxBalance); }

void Record::AfterCurrencyChange() {
  ChooseLevelUI_UpdateTreasure(nullptr);
  ChooseLevelUI_UpdateUpInfo();
}

// Stores a balance as two scaled shares. The first amount is split at random between them; later
// gains go to the second share alone. Refused amounts return before the record is touched. A count
// of 0 is accepted and creates the shares, which turns a balance of -1 into 0.
void Record::AddData(int kind, int64_t count, int source) {
  if (count < 0) {
    gamelog("Record:AddData count < 0");
    return;
  }
  if (!IsSavedKind(kind)) {
    gamelog("Record:AddData %d is not a saved currency", kind);
    return;
  }
  if (count > kMaxGain) {
    gamelog("Record:AddData count %lld is out of range", static_cast<long long>(count));
    return;
  }
  const int64_t balance = GetData(kind);
  int64_t first = 0, second = 0;
  // The order of the tests matters: the shares are read only after GetData has found them usable,
  // so their sum here cannot overflow. A sum of zero is split anew like a first gain.
  const bool fresh = balance < 0 || !ReadParts(kind, first, second) || first + second == 0;
  json& parts = EnsureObject(Root(), "m_NumData");
  if (fresh) {
    const int64_t p = engine::GetRandom().Int(kSplitMin, kSplitMax);
    // Adding 50 rounds to the nearest whole percent share. If p were 40, a count of 10 would give
    // (400 + 50) / 100 = 4 for the first share and 10 - 4 = 6 for the second; taking the rest by
    // subtraction loses nothing to rounding.
    const int64_t firstAmount = (count * p + 50) / 100;
    parts[PartKey(kind, 1)] = firstAmount * g_MoneyScale;
    parts[PartKey(kind, 2)] = (count - firstAmount) * g_MoneyScale;
  } else {
    int64_t grown = 0;
    if (balance + count > kMaxBalance ||
        __builtin_add_overflow(second, count * g_MoneyScale, &grown)) {
      gamelog("Record:AddData %lld would carry currency %d out of range",
              static_cast<long long>(count), kind);
      return;
    }
    parts[PartKey(kind, 2)] = grown;
  }
  if (count > 0)
    host::GetAnalytics().Report(
        "getMoneyType" + std::to_string(kind) + "_" + std::to_string(source),
        std::to_string(count));
  MarkDirty(Keep::Now);
  AfterCurrencyChange();
  if (kind == ESaveNumType::Honey) LevelSceneUI_OnHoneyBuy(static_cast<int>(count));
  if (kind == ESaveNumType::RestartNumber) Util_UpdateUIReplayNumber(GetData(kind));
}

// Takes the cost from the second share alone, so that share may go below zero while the sum stays
// at zero or more: unscaled shares of 4 and 6 less 8 become 4 and -2, a balance of 2. False means
// nothing was changed.
bool Record::DelData(int kind, int64_t count) {
  if (count < 0) {
    gamelog("Record:DelData count < 0");
    return false;
  }
  if (!IsSavedKind(kind)) {
    gamelog("Record:DelData %d is not a saved currency", kind);
    return false;
  }
  if (RawData(kind) < 0) return false;  // never stored
  int64_t first = 0, second = 0, left = 0, cost = 0;
  // The result may be ignored, because RawData has just read the same two shares successfully.
  ReadParts(kind, first, second);
  if (__builtin_mul_overflow(count, g_MoneyScale, &cost)) return false;  // no balance covers it
  if (first + second < cost || __builtin_sub_overflow(second, cost, &left)) return false;
  EnsureObject(Root(), "m_NumData")[PartKey(kind, 2)] = left;
  // These two count what was spent since the last Record_Reset; they are not part of the save
  // record.
  if (kind == ESaveNumType::Honey) g_useHoney += count;
  if (kind == ESaveNumType::RestartNumber) g_restartNumber += count;
  if (count > 0)
    host::GetAnalytics().Report("useMoneyType" + std::to_string(kind),
                                Util::KeyDigest(g_MacAddress) + "_" + std::to_string(count));
  MarkDirty(Keep::Now);
  AfterCurrencyChange();
  return true;
}

// The key has the form AddData reports under, "getMoneyType<kind>_<source>": kind 2 from source 2
// here, and from source 1 in the next method.
int64_t Record::GetBuyDiamond() const { return Int(Member(&m_LogData, "getMoneyType2_2"), 0); }
int64_t Record::GetFreeDiamond() const { return Int(Member(&m_LogData, "getMoneyType2_1"), 0); }
int64_t Record::GetUseMoneyType(int kind) const {
  return Int(Member(&m_LogData, "useMoneyType" + std::to_string(kind)), 0);
}

// ---- stamina ----

int64_t Record::GetTili() {
  // Bringing the balance into range counts as a repair: while this object lives, MarkDirty notes
  // the change but asks for no write, so showing the stamina does not cause a save.
  Repairing repairing(*this);
  // The stored balance as it is: a damaged record may hold far more than any cap.
  const int64_t balance = RawData(ESaveNumType::Tili);
  if (balance < 0)
    AddTili(g_MaxTili, EDataGetType::Free);
  else if (balance > g_MaxTili)
    DelTili(balance - g_MaxTili);
  // During the unlimited-stamina period an excess stays stored; it is never shown.
  return std::min<int64_t>(RawData(ESaveNumType::Tili), g_MaxTili);
}

void Record::AddTili(int64_t count, int source) {
  if (count < 0) {
    AddData(ESaveNumType::Tili, count, source);  // refused with its log line
    return;
  }
  // A balance that is not stored reads as -1 and is taken as empty, so the room left is not
  // counted one too high.
  const int64_t balance = std::max<int64_t>(GetData(ESaveNumType::Tili), 0);
  if (balance >= g_MaxTili) return;
  // Gives at most the room left: if the cap were 10 and the balance 8, a count of 5 would add 2.
  // At or above the cap the method has already returned, leaving the change time as it was.
  AddData(ESaveNumType::Tili, std::min<int64_t>(count, g_MaxTili - balance), source);
  SetTiliChangeTime(Now());
  g_ChangeTili = true;
}

void Record::DelTili(int64_t count) {
  if (IsNoDelTili()) return;
  if (count < 0) {
    DelData(ESaveNumType::Tili, count);  // refused with its log line
    return;
  }
  // A charge above the balance empties it instead of being refused; DelData alone would turn it
  // down and take nothing.
  const int64_t balance = std::max<int64_t>(RawData(ESaveNumType::Tili), 0);
  // Written without a mark of its own; SetTiliChangeTime below marks the record.
  Root()["m_IsDelTili"] = 0;
  DelData(ESaveNumType::Tili, std::min(count, balance));
  SetTiliChangeTime(Now());
  g_ChangeTili = true;
}

void Record::AddNoDelTili(std::optional<int64_t> days) {
  if (days && (*days < 0 || *days > kMaxPeriodDays)) {
    gamelog("Record:AddNoDelTili %lld days is out of range", static_cast<long long>(*days));
    return;
  }
  AddTili(g_MaxTili, EDataGetType::Buy);
  const int64_t now = Now();
  json& tili = EnsureObject(Root(), "m_Tili");
  if (!AsInt(Member(&tili, "m_TiliChangeTime"))) tili["m_TiliChangeTime"] = now;
  // A period still running is extended from its end, a past one starts from now. With 3 days left,
  // buying 7 gives 10 days; without a number of days the default of 30 is added.
  const int64_t end = std::max(Time(Member(&tili, "m_NoDelTili")), now);
  tili["m_NoDelTili"] = end + (days ? *days * kDay : kDefaultNoDelTiliSeconds);
  MarkDirty(Keep::Now);
}

bool Record::IsNoDelTili() const {
  const json* tili = ObjectAt(&m_Data, "m_Tili");
  if (!tili) return false;
  const int64_t end = Time(Member(tili, "m_NoDelTili"));
  // 0 means no period was ever given. The end second itself still belongs to the period.
  return end != 0 && Now() <= end;
}

int64_t Record::GetNoDelLeftTime() const {
  const int64_t end = Time(Member(ObjectAt(&m_Data, "m_Tili"), "m_NoDelTili"));
  // One second less than the plain difference, and not below 0: with the end at 100 and the time
  // at 90 it gives 9.
  return std::max<int64_t>(0, end - Now() - 1);
}

void Record::SetTiliChangeTime(int64_t unixSeconds) {
  // A record without m_Tili gets one, so that the stamina refill does not count from 1970.
  EnsureObject(Root(), "m_Tili")["m_TiliChangeTime"] = unixSeconds;
  MarkDirty(Keep::Soon);
}

int64_t Record::GetTiliChangeTime() const {
  return Time(Member(ObjectAt(&m_Data, "m_Tili"), "m_TiliChangeTime"));
}

void Record::SetRecordDelTiliFlag(int value) { SetFlag("m_IsDelTili", value); }

int Record::GetDelTiliFlag() const { return Flag(Member(&m_Data, "m_IsDelTili"), 0); }

// ---- heroes, equipment, life tree ----

bool Record::ToggleInUse(const char* tableKey, const std::string& type) {
  json& root = Root();
  auto table = root.find(tableKey);
  if (table == root.end() || !table->is_object() || !ObjectAt(&*table, type)) return false;
  for (auto& [name, entry] : table->items())
    if (entry.is_object()) entry["isUse"] = name == type ? 1 : 0;
  return true;
}

std::optional<std::string> Record::FindInUse(const char* tableKey) const {
  const json* table = ObjectAt(&m_Data, tableKey);
  if (!table) return std::nullopt;
  for (const auto& [name, entry] : table->items())
    if (entry.is_object() && Int(Member(&entry, "isUse"), 0) == 1) return name;
  return std::nullopt;
}

// Owning a hero means having an entry, whatever the entry holds.
bool Record::IsBuyHero(const std::string& hero) const {
  return ObjectAt(ObjectAt(&m_Data, "m_Hero"), hero) != nullptr;
}

bool Record::IsUseHero(const std::string& hero) const {
  return Int(Member(ObjectAt(ObjectAt(&m_Data, "m_Hero"), hero), "isUse"), 0) == 1;
}

void Record::AddHero(const std::string& hero) {
  json& entry = EnsureObject(Root(), "m_Hero")[hero];
  // An existing entry is kept, so adding an owned hero again does not lose its data. The entry
  // must be there before SetUseHero, which ignores heroes that are not owned.
  if (!entry.is_object()) entry = {{"isUse", 0}};
  MarkDirty(Keep::Now);
  SetUseHero(hero);
}

void Record::SetUseHero(const std::string& hero) {
  if (!ToggleInUse("m_Hero", hero)) return;
  MarkDirty(Keep::Soon);
  ChooseLevelUI_UpdateHeroModel();
  ChooseLevelUI_UpdateUpInfo();
}

std::string Record::GetUseTower() {
  if (std::optional<std::string> hero = FindInUse("m_Hero")) return *hero;
  // With no hero in use, "Bear1" is added and put to use. As a repair made while reading, it asks
  // for no write of its own.
  Repairing repairing(*this);
  AddHero("Bear1");
  SetUseHero("Bear1");
  return "Bear1";
}

int Record::GetSkillLvl(const std::string& hero) const {
  return Level(Member(ObjectAt(&m_Data, "m_SkillData"), hero), 1);
}

void Record::AddSkillLvl(const std::string& hero, int n) {
  // Worked out in 64 bits, so a large n cannot overflow. The sum is stored unclamped and
  // GetSkillLvl limits it on reading; a hero without an entry starts from 1, so n = 2 gives 3.
  const int64_t level = static_cast<int64_t>(GetSkillLvl(hero)) + n;
  EnsureObject(Root(), "m_SkillData")[hero] = level;
  MarkDirty(Keep::Now);
  ChooseLevelUI_UpdateUpInfo();
}

bool Record::IsBuyEquip(const std::string& equip) const {
  return ObjectAt(ObjectAt(&m_Data, "m_Equip"), equip) != nullptr;
}

bool Record::IsUseEquip(const std::string& equip) const {
  return Int(Member(ObjectAt(ObjectAt(&m_Data, "m_Equip"), equip), "isUse"), 0) == 1;
}

void Record::AddEquip(const std::string& equip) {
  json& entry = EnsureObject(Root(), "m_Equip")[equip];
  if (!entry.is_object()) entry = {{"curLvl", 1}, {"isUse", 0}};
  MarkDirty(Keep::Now);
  SetUseEquip(equip);
}

void Record::SetUseEquip(const std::string& equip) {
  if (!ToggleInUse("m_Equip", equip)) return;
  MarkDirty(Keep::Soon);
  ChooseLevelUI_UpdateHeroModel();
  ChooseLevelUI_UpdateUpInfo();
}

std::pair<std::string, int> Record::GetUseEquip() {
  if (std::optional<std::string> equip = FindInUse("m_Equip")) return {*equip, GetEquipLvl(*equip)};
  Repairing repairing(*this);
  AddEquip("Equip1");
  SetUseEquip("Equip1");
  return {"Equip1", GetEquipLvl("Equip1")};
}

int Record::GetEquipLvl(const std::string& equip) const {
  return Level(Member(ObjectAt(ObjectAt(&m_Data, "m_Equip"), equip), "curLvl"), 1);
}

void Record::AddEquipLvl(const std::string& equip, int n) {
  json& entry = EnsureObject(Root(), "m_Equip")[equip];
  if (!entry.is_object()) {
    // Makes an entry for equipment that had none, and IsBuyEquip counts it as owned from then on.
    entry = {{"curLvl", n}};
  } else {
    std::optional<int64_t> level = AsInt(Member(&entry, "curLvl"));
    // A readable level of 2 with n = 1 becomes 3; without a readable level n itself is the new
    // level.
    entry["curLvl"] = level ? static_cast<int64_t>(Level(Member(&entry, "curLvl"), 1)) + n : n;
  }
  MarkDirty(Keep::Now);
  ChooseLevelUI_UpdateUpInfo();
}

Record::Tree Record::getTree() {
  const json* tree = ObjectAt(&m_Data, "m_Tree");
  std::optional<int64_t> lvl = AsInt(Member(tree, "lvl"));
  std::optional<int64_t> life = AsInt(Member(tree, "life"));
  // The two numbers belong together: if either is unreadable, both go back to their defaults. The
  // repaired table stays in memory until a later save.
  if (!lvl || !life) {
    Root()["m_Tree"] = {{"life", 5}, {"lvl", 1}};
    return Tree{};
  }
  return Tree{Level(Member(tree, "lvl"), 1),
              static_cast<int>(std::clamp<int64_t>(*life, 1, kMaxTreeLife))};
}

void Record::AddTreeLvl(int lvl, int life) {
  Root()["m_Tree"] = {{"lvl", lvl}, {"life", life}};
  MarkDirty(Keep::Now);
  ChooseLevelUI_UpdateUpInfo();
}

// ---- periods, sign-in, awards ----

Record::AuthorityRestart Record::GetAuthorityRestart() {
  json& root = Root();
  if (!ObjectAt(&root, "m_AuthorityRestart"))
    root["m_AuthorityRestart"] = {{"endDate", 0}, {"isBuyRestart", 0}, {"startDate", 0}};
  const json& table = root["m_AuthorityRestart"];
  // Copied by value, since the table may be replaced a few lines below and `table` would then no
  // longer show the old period.
  AuthorityRestart period{Flag(Member(&table, "isBuyRestart"), 0),
                          Time(Member(&table, "startDate")), Time(Member(&table, "endDate"))};
  // An end of 0 means the period has no end date and is returned as stored. A period that has
  // passed is cleared here, on reading, without asking for a write.
  if (period.endDate != 0 && Now() >= period.endDate) {
    Repairing repairing(*this);
    root["m_AuthorityRestart"] = {{"endDate", 0}, {"isBuyRestart", 0}, {"startDate", 0}};
    MarkDirty(Keep::Soon);
    return AuthorityRestart{};
  }
  return period;
}

// Replaces the whole table, so an argument left out becomes 0 and does not keep its old value. The
// range checks come first, so a refused call changes nothing.
void Record::SetAuthorityRestart(std::optional<int> held, std::optional<int64_t> start,
                                 std::optional<int64_t> seconds) {
  if (seconds && (*seconds < 0 || *seconds > kMaxPeriodDays * kDay)) {
    gamelog("Record:SetAuthorityRestart %lld seconds is out of range",
            static_cast<long long>(*seconds));
    return;
  }
  if (start && (*start < 0 || *start > kTimeBound)) {
    gamelog("Record:SetAuthorityRestart start %lld is out of range",
            static_cast<long long>(*start));
    return;
  }
  int64_t end = 0;
  if (seconds) {
    const int64_t now = Now();
    const int64_t current = Time(Member(ObjectAt(&m_Data, "m_AuthorityRestart"), "endDate"));
    // With 100 seconds left, another 50 make the end now + 150; after the old end has passed, it
    // is now + 50.
    end = (current >= now ? current : now) + *seconds;
  }
  Root()["m_AuthorityRestart"] = {
      {"endDate", end}, {"isBuyRestart", held.value_or(0)}, {"startDate", start.value_or(0)}};
  MarkDirty(Keep::Now);
}

Record::RegisterState Record::getRigster() {
  json& root = Root();
  if (!ObjectAt(&root, "m_Register"))
    root["m_Register"] = {{"loop", 1}, {"numberDay", 0}, {"registerDay", DayStamp(Now())}};
  const json& table = root["m_Register"];
  // The loop number is at least 1 even if 0 was stored. A registerDay that is not text comes back
  // as no value, which the caller has to handle.
  return RegisterState{std::max(1, Count(Member(&table, "loop"))),
                       Count(Member(&table, "numberDay")), AsString(Member(&table, "registerDay"))};
}

void Record::setRegister(std::optional<int> loop, std::optional<std::string> registerDay,
                         std::optional<int> numberDay) {
  // Arguments left out are reset, not kept: loop 1, day number 0 and today's stamp.
  Root()["m_Register"] = {{"loop", loop.value_or(1)},
                          {"numberDay", numberDay.value_or(0)},
                          {"registerDay", registerDay.value_or(DayStamp(Now()))}};
  MarkDirty(Keep::Now);
}

void Record::setBuyRegister(int value) { Root()["m_IsBuyRegister"] = value; }

int Record::GetNumberData() {
  json& gift = EnsureObject(Root(), "m_WeekGift");
  if (!AsInt(Member(&gift, "numberDay"))) gift["numberDay"] = 0;
  return Count(Member(&gift, "numberDay"));
}

void Record::AddNumberData() {
  // Widened before adding, so the sum cannot overflow an int. GetNumberData also makes sure that
  // the table exists.
  const int64_t taken = static_cast<int64_t>(GetNumberData()) + 1;
  json& gift = EnsureObject(Root(), "m_WeekGift");
  gift["numberDay"] = taken;
  // Stored together with the count, as IsGetDayAward decides by this time whether today's award is
  // gone.
  gift["getTime"] = Now();
  MarkDirty(Keep::Now);
}

bool Record::IsGetDayAward() const {
  const int64_t last = Time(Member(ObjectAt(&m_Data, "m_WeekGift"), "getTime"));
  // A time of 0, as Init leaves it, means no award was taken yet. Otherwise day stamps are
  // compared and not seconds, so an award taken at 23:50 does not stand in the way of one at
  // 00:10.
  if (last <= 0) return false;
  // A day stamp ahead of today (a clock set back) counts as taken too.
  const int order = Util_ComperDate(DayStamp(Now()), DayStamp(last));
  return order == 0 || order == 1;
}

int64_t Record::GetDayAwardLeftTime() const {
  return engine::SecondsToNextLocalDay(Now(), 0, 0, 1);
}

bool Record::IsMonthGift() {
  json& root = Root();
  if (!root.contains("m_IsMonthGift")) root["m_IsMonthGift"] = false;
  const json& v = root["m_IsMonthGift"];
  // Only a JSON true counts; a stored number 1 answers false.
  return v.is_boolean() && v.get<bool>();
}

void Record::SetMonthGift(bool on) {
  Root()["m_IsMonthGift"] = on;
  MarkDirty(Keep::Now);
}

std::optional<std::string> Record::GetMonthGiftMonth() {
  json& root = Root();
  if (!root.contains("m_MonthGiftTime")) root["m_MonthGiftTime"] = 0;
  // Init stores the number 0 here, which is not text and so reads as no month. SetMonthGiftMonth
  // stores two digits, such as "03" for March.
  return AsString(Member(&root, "m_MonthGiftTime"));
}

void Record::SetMonthGiftMonth() {
  Root()["m_MonthGiftTime"] = engine::FormatLocalTime(Now(), "%m");
  MarkDirty(Keep::Now);
}

// ---- flags and settings ----

void Record::SetFlag(const char* key, int value, Keep keep) {
  json& root = Root();
  auto it = root.find(key);
  // Setting the value already held causes no write. A value of another type, such as true or 1.0,
  // does not match and is replaced by the plain number.
  if (it != root.end() && it->is_number_integer() && it->get<int64_t>() == value) return;
  root[key] = value;
  MarkDirty(keep);
}

// A missing or unreadable flag equals no value, so asking for 0 answers false as well.
bool Record::FlagIs(const char* key, int value) const {
  std::optional<int64_t> v = AsInt(Member(&m_Data, key));
  return v && *v == value;
}

bool Record::IsAlreadyLogin() const { return FlagIs("m_AlreadyLogin", 1); }
void Record::SetAlreadyLogin() { SetFlag("m_AlreadyLogin", 1); }

bool Record::IsClickOutPass() {
  json& root = Root();
  if (!root.contains("m_IsClickOutPass")) root["m_IsClickOutPass"] = 0;
  // Unlike the FlagIs readers, this accepts a number other than 1 as set.
  return Int(Member(&root, "m_IsClickOutPass"), 0) != 0;
}
void Record::setClickOutPass(int value) { SetFlag("m_IsClickOutPass", value); }

bool Record::IsBuyFirstGift() const { return FlagIs("m_IsBuyFirstGift", 1); }
void Record::SetBuyFirstGift() { SetFlag("m_IsBuyFirstGift", 1, Keep::Now); }
bool Record::IsBuyOnLineGift() const { return FlagIs("m_IsBuyOnLineGift", 1); }
void Record::SetOnLineGift() { SetFlag("m_IsBuyOnLineGift", 1, Keep::Now); }
bool Record::IsBuyLevelGift() const { return FlagIs("m_IsBuyLevelGift", 1); }
void Record::SetLevelGift() { SetFlag("m_IsBuyLevelGift", 1, Keep::Now); }
bool Record::IsFirstGift() const { return FlagIs("m_IsFirstGift", 1); }
void Record::SetFirstGift() { SetFlag("m_IsFirstGift", 1, Keep::Now); }

bool Record::HasGetGift() const { return Int(Member(&m_Data, "m_HasGetGift"), 0) > 0; }
void Record::SetGetGift() { SetFlag("m_HasGetGift", 1, Keep::Now); }

bool Record::IsDropGift() const {
  std::optional<int64_t> v = AsInt(Member(&m_Data, "m_IsDropGift"));
  // Missing means on, the opposite of the FlagIs readers, so records without this key have the
  // drop gift enabled.
  return !v || *v == 1;
}
void Record::SetDropGift(int value) { SetFlag("m_IsDropGift", value); }

bool Record::IsMoreHoney() const { return FlagIs("m_MoreHoney", 1); }

namespace {
int ReadSwitch(json& root, const char* key) {
  // Asked by every sound the game plays: one look-up, no key string made.
  auto it = root.find(key);
  // A missing switch is added as 1, so sound is on by default and the next call finds the key. The
  // record is not marked for this.
  if (it == root.end()) it = root.emplace(key, 1).first;
  return Flag(&*it, 1);
}
}  // namespace

int Record::GetEnableMusic() { return ReadSwitch(Root(), "m_isEnableMusic"); }
void Record::SetEnableMusic(int value) { SetFlag("m_isEnableMusic", value); }
int Record::GetEnableSoundEffect() { return ReadSwitch(Root(), "m_isEnableSoundEffect"); }
void Record::SetEnableSoundEffect(int value) { SetFlag("m_isEnableSoundEffect", value); }

// ---- module ----

void FirstEnterGame() {
  Record& record = Record::GetInstance();
  record.AddTili(g_MaxTili, EDataGetType::Free);
  record.AddData(ESaveNumType::Diamond, 0, EDataGetType::Free);
  record.AddData(ESaveNumType::Honey, 1, EDataGetType::Free);
  record.AddData(ESaveNumType::RestartNumber, 1, EDataGetType::Free);
}

// This calls a free function that takes a module name, not Record::Load, which reads the save
// file.
void Record_OnLoad() { Load("Enum"); }
