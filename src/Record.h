// The save record: everything the game remembers between runs, one object per app. It is kept
// as one JSON object (m_Data) and written whole to "record.dat" in the data folder through the
// battle layer's keyed file store. Accessors that change it mark it dirty, and the durable
// writes are coalesced (see "saving" below): one write at the end of the frame for a change a
// player would hate to lose, otherwise 2 s later; reads never ask for a write.
//
// Reading: every value goes through tolerant typed getters. A key that is absent, or holds a
// value of the wrong JSON type, reads as absent and takes the rule of its accessor (a default,
// "never stored", "not owned"); nothing ever throws. Accessors that create a missing key on
// reading do not save; writers replace a value of the wrong type.
//
// The file: Load reads the text bound to GetKey(). Nothing stored leaves m_Data as it is (the
// title screen runs Init first). A file that cannot be used (not valid for the key, not JSON, not
// an object, bytes after the JSON text, more than kMaxRecordBytes of text, more than
// kMaxRecordValues values or nesting deeper than kMaxRecordNesting) is moved aside as
// "record.dat.bad-<time>" and the record starts from its defaults, so the next save never
// destroys the only copy of a player's progress. The tree is an nlohmann::json (members sorted
// by key), so a load takes O(n log n) in the size of the text; nothing relies on the stored order
// of keys.
//
// Ranges: every number is brought into the range the game can produce as it is read: stamina to
// g_MaxTili, balances to kMaxBalance, levels to 1..kMaxLevel, counts to 0..kMaxCount, times to
// about 3e10 years either side of 1970. Screens therefore never see a stored number beyond what
// play could have made, whatever the file holds.
//
// Saving: a save that the store refuses is logged; the first of a run of failed saves also tells
// the player once, on screen, that progress cannot be saved (kSaveFailedTip); the game goes on.
//
// Currencies (cookies 2, stamina 3, honey 4, restart cards 5; ESaveNumType) are stored in
// m_NumData as two parts "data<2n-1>" and "data<2n>", each a whole multiple of g_MoneyScale; the
// balance is their sum divided by g_MoneyScale. A currency with a part missing (or unreadable, or
// a sum below 0) was never stored and reads -1. A gain that meets a never-stored or zero balance
// splits the amount afresh at a percentage drawn from [kSplitMin, kSplitMax]; other gains and
// spends change the second part only. All amounts are 64-bit; a gain above kMaxGain or one that
// would carry a balance past kMaxBalance is refused.
//
// Time: Unix seconds from engine::GetClock(); day stamps "%m/%d/%y" and month stamps "%m" of
// local time (engine::FormatLocalTime).
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

class Record {
 public:
  using json = nlohmann::json;

  static constexpr const char* kFileName = "record.dat";
  // The range of the percentage that splits a fresh currency into its two parts.
  static constexpr int kSplitMin = 20;
  static constexpr int kSplitMax = 80;
  // Bounds of currency amounts: one gain or spend, and a balance.
  static constexpr int64_t kMaxGain = 1'000'000'000;
  static constexpr int64_t kMaxBalance = 1'000'000'000'000;
  // Longest grant of a period, in days (about 100 years).
  static constexpr int64_t kMaxPeriodDays = 36500;
  // Bounds of what a stored record may be: its text, its values (every member and element,
  // containers included) and its nesting. A record the game writes stays far below them.
  static constexpr size_t kMaxRecordBytes = 1 << 20;
  static constexpr size_t kMaxRecordValues = 65536;
  static constexpr int kMaxRecordNesting = 64;
  // Bounds of stored levels (hero skill, equipment, life tree) and of counters (wins, bonuses,
  // eggs, sign-in days) as they are read.
  static constexpr int kMaxLevel = 99;
  static constexpr int kMaxCount = 1'000'000;
  // The home's life from the life tree, as it is read.
  static constexpr int kMaxTreeLife = 999;
  // The floating tip of a save that failed, shown once until a save succeeds again.
  static constexpr const char* kSaveFailedTip = "存储空间无法写入，进度暂时不能保存!";

  // The one record of the app, made (empty) on the first call.
  static Record& GetInstance();

  // The saved state; replaced by Init and by Load.
  json m_Data = json::object();
  // Debug counters held for the life of the app, never saved; nothing fills them.
  json m_LogData = json::object();

  // ---- file ----

  // m_Data := the defaults of a new player (stamina change time and sign-in day from now).
  // Does not save.
  void Init();
  // Reads "record.dat" with GetKey() (see the top of this file).
  void Load();
  // Encodes m_Data and stores it as "record.dat" with GetKey() now, whatever the marks. False
  // (with a log line) when the store refused it.
  bool Save();

  // ---- saving ----
  // A change asks to be written Now, Soon or WithScene. Now: a change a player would hate to
  // lose (a grant, a purchase, a battle result, a spend of cookies, honey, cards or stamina) is
  // written once at the end of the frame it was made in, however many there were. Soon: most
  // other changes are written at the end of the first frame at least 2 s (director time) after
  // the record became dirty. WithScene: a change that costs the player little if a kill loses
  // it (a finished tutorial, shown again; a monster drop's once-key, whose drop is
  // written when taken) waits for the next write of another change, or for the scene's end.
  // Every kind is also written at the end of a frame in which the running scene changed, and by
  // Flush (the title screen flushes before it reads the file again, the app at exit and when the
  // window loses the focus). A read never asks for a write: a repair it makes (stamina above the
  // cap, the default hero) only marks the record dirty and goes with the next write. Init drops the
  // marks with the data.
  enum class Keep { Soon, Now, WithScene };
  void MarkDirty(Keep keep = Keep::Soon);
  bool IsDirty() const { return dirty_; }
  // Writes the record when it holds unwritten changes; true when nothing is left unwritten.
  bool Flush();
  // The durable writes made so far (Save, Flush and the coalesced ones).
  uint64_t GetWriteCount() const { return writes_; }
  // The file key: g_DeviceId, else g_MacAddress, else g_FallbackFileKey; a value counts when it
  // is none of "", " " and "null".
  std::string GetKey() const;
  // Drops every level record and chapter open mark, saves, and empties g_Progress.
  void ResetChapters();

  // ---- level progress ----

  struct WinResult {
    bool newRecord = false;    // the level's first win
    bool hadAllStars = false;  // the level's best goal was 3 already
    bool operator==(const WinResult&) const = default;
  };
  struct NextLevel {
    int chapter = 0;
    int position = 0;  // 1-based position in the chapter's levels, not a level id
    bool sameChapter = false;
    bool operator==(const NextLevel&) const = default;
  };

  // The level's best goal won; 0 without a record.
  int GetLevelStar(int chapterId, int levelId) const;
  // The goals the level's row in g_Chapters offers; 0 when the chapter or level is not there.
  int GetLevelStarConfig(int chapterId, int levelId) const;
  // Books a win at goal 1..3 (another goal is refused with a log line). Does not save: the
  // result screen saves after it.
  WinResult OnLevelWin(int chapterId, int levelId, int goal);
  // Without a goal: a full-life bonus was booked at any goal; with one: at that goal.
  bool IsFullLife(int chapterId, int levelId, std::optional<int> goal = std::nullopt) const;
  // Books a full-life bonus at goal 1..3 and saves. Per-goal entries are written as an object
  // keyed "1".."3"; an array by goal position (from an older file) is read and converted.
  void AddFullLife(int chapterId, int levelId, int goal);
  bool IsClearBuild(int chapterId, int levelId) const;
  void AddClearBuild(int chapterId, int levelId);
  // Every level of the chapter's row is won; false for a chapter not in the table.
  bool IsChapterPass(int chapterId) const;
  // 1 + the leading won levels (stops at the first not won); 1 for a chapter not in the table.
  int GetPassLevelCount(int chapterId) const;
  // Sum of the best goals of the chapter's levels / of the goals they offer; 0 outside the table.
  int GetStarOfChapter(int chapterId) const;
  int GetTotalStarOfChapter(int chapterId) const;
  // Stars won over all chapters; logged.
  int GetTotalStars() const;
  // The level after `levelId`: the next position in the same chapter, else the first level of
  // the next chapter when that chapter is open, else the same chapter and the last position.
  // Nothing (with a log line) for a chapter not in the table.
  std::optional<NextLevel> GetNextLevel(int chapterId, int levelId) const;
  // The chapter's open mark: 0 none, 1 opened with stars, 2 opened with goods 1013.
  int GetOpenStateOfChapter(int chapterId) const;
  void SetOpenStateOfChapter(int chapterId, int mark);

  // ---- marks ----

  // Finished tutorials: for good (global) or in the current level attempt. A name may stand
  // twice.
  void TutorialOnFinish(const std::string& name, bool global);
  bool TutorialHasFinished(const std::string& name, bool global);
  void TutorialClear(bool global);
  bool GetTowerIntr(const std::string& type) const;
  void SetTowerIntr(const std::string& type);
  // True while m_FirstSkill is 0; false when it is absent.
  bool IsFirstSkill() const;
  void SetFirstSkill();
  void AddDropRecord(const std::string& key);
  bool HasDropRecord(const std::string& key) const;
  bool GetEggsID(int id) const;
  // Marks an egg found and counts it, once per egg.
  void SetEggsID(int id);
  int GetEggsNum() const;
  // The tower type has a configuration entry and was exchanged.
  bool IsExChange(const std::string& type) const;

  // ---- currencies ----

  // The balance; -1 when never stored (or for a kind that is not saved).
  int64_t GetData(int kind) const;
  // A gain from `source` (EDataGetType). Refused with a log line: a negative count, a count
  // above kMaxGain, a balance that would pass kMaxBalance, a kind that is not saved.
  void AddData(int kind, int64_t count, int source);
  // A spend: true when the balance covered it. Only a spend that happened is counted into
  // g_useHoney / g_restartNumber, reported and saved.
  bool DelData(int kind, int64_t count);
  int64_t GetBuyDiamond() const;
  int64_t GetFreeDiamond() const;
  int64_t GetUseMoneyType(int kind) const;

  // ---- stamina ----

  // The stamina after repairs: never stored -> AddTili(5); above the cap -> cut to the cap
  // (outside the unlimited-stamina period; the answer is never above the cap).
  int64_t GetTili();
  // A gain below the cap only, cut to the cap; stamps the change time.
  void AddTili(int64_t count, int source);
  // A spend, nothing during the unlimited-stamina period; clears the owed flag, stamps the time.
  void DelTili(int64_t count);
  // Fills stamina to the cap and extends the unlimited-stamina period by `days` (30 when
  // nothing); periods stack.
  void AddNoDelTili(std::optional<int64_t> days = std::nullopt);
  // The unlimited-stamina period runs (its end second included).
  bool IsNoDelTili() const;
  // End of the period - now - 1, at least 0.
  int64_t GetNoDelLeftTime() const;
  // Stores the time of the last stamina change (creating m_Tili when missing) and saves.
  void SetTiliChangeTime(int64_t unixSeconds);
  int64_t GetTiliChangeTime() const;
  void SetRecordDelTiliFlag(int value);
  int GetDelTiliFlag() const;

  // ---- heroes, equipment, life tree ----

  bool IsBuyHero(const std::string& hero) const;
  bool IsUseHero(const std::string& hero) const;
  // Adds the hero when missing, saves, and makes it the hero in use.
  void AddHero(const std::string& hero);
  // Owned heroes only (else nothing): the one in use; saves; refreshes the level-choice screen.
  void SetUseHero(const std::string& hero);
  // The hero in use; grants and uses "Bear1" when there is none.
  std::string GetUseTower();
  int GetSkillLvl(const std::string& hero) const;
  void AddSkillLvl(const std::string& hero, int n);

  bool IsBuyEquip(const std::string& equip) const;
  bool IsUseEquip(const std::string& equip) const;
  void AddEquip(const std::string& equip);
  void SetUseEquip(const std::string& equip);
  // The equipment in use and its level; grants and uses "Equip1" when there is none.
  std::pair<std::string, int> GetUseEquip();
  int GetEquipLvl(const std::string& equip) const;
  // An absent entry becomes {curLvl n} (owned, not in use); an absent level becomes n.
  void AddEquipLvl(const std::string& equip, int n);

  struct Tree {
    int lvl = 1;
    int life = 5;
    bool operator==(const Tree&) const = default;
  };
  // The life tree; an incomplete m_Tree is repaired to level 1, life 5 first (not saved).
  Tree getTree();
  void AddTreeLvl(int lvl, int life);

  // ---- periods, sign-in, awards ----

  struct AuthorityRestart {
    int isBuyRestart = 0;
    int64_t startDate = 0;
    int64_t endDate = 0;
    bool operator==(const AuthorityRestart&) const = default;
  };
  // The unlimited-restart period; created empty when absent; an ended one is cleared and saved.
  AuthorityRestart GetAuthorityRestart();
  // Replaces the period: held or 0, start or 0, and an end of (the current end when it is still
  // ahead, else now) + seconds, or 0 when seconds is nothing. Negative values are refused.
  void SetAuthorityRestart(std::optional<int> held = std::nullopt,
                           std::optional<int64_t> start = std::nullopt,
                           std::optional<int64_t> seconds = std::nullopt);

  struct RegisterState {
    int loop = 1;
    int numberDay = 0;
    std::optional<std::string> registerDay;  // day stamp; nothing when unreadable
    bool operator==(const RegisterState&) const = default;
  };
  // The sign-in state; created {1, 0, today} when absent (not saved).
  RegisterState getRigster();
  // Replaces the sign-in state; a missing value becomes 1, today and 0.
  void setRegister(std::optional<int> loop = std::nullopt,
                   std::optional<std::string> registerDay = std::nullopt,
                   std::optional<int> numberDay = std::nullopt);
  // The daily sign-in rewards can always be collected.
  bool IsBuyRegister() const { return true; }
  // Stores m_IsBuyRegister (goods 1007); does not save by itself. Nothing reads it.
  void setBuyRegister(int value);

  // 7-day award: awards taken (created 0) / one more taken now.
  int GetNumberData();
  void AddNumberData();
  // An award was taken today: the last award's day stamp is today's, or lies ahead of it (a
  // clock set back). Never before the first award.
  bool IsGetDayAward() const;
  // Seconds from now until 00:00:01 of the next local calendar day.
  int64_t GetDayAwardLeftTime() const;

  bool IsMonthGift();
  void SetMonthGift(bool on);
  // The month stamp ("07") of the last monthly reward; nothing before the first.
  std::optional<std::string> GetMonthGiftMonth();
  void SetMonthGiftMonth();

  // ---- flags and settings ----

  bool IsAlreadyLogin() const;
  void SetAlreadyLogin();
  bool IsClickOutPass();
  void setClickOutPass(int value);
  bool IsBuyFirstGift() const;
  void SetBuyFirstGift();
  bool IsBuyOnLineGift() const;
  void SetOnLineGift();
  bool IsBuyLevelGift() const;
  void SetLevelGift();
  bool IsFirstGift() const;
  void SetFirstGift();
  bool HasGetGift() const;
  // Marks the free drop gift opened and saves, so it is not given twice.
  void SetGetGift();
  bool IsDropGift() const;
  void SetDropGift(int value);
  bool IsMoreHoney() const;
  // 1 on, 0 off; stored as 1 first when absent.
  int GetEnableMusic();
  void SetEnableMusic(int value);
  int GetEnableSoundEffect();
  void SetEnableSoundEffect(int value);

 private:
  friend void Record_Reset();
  Record() = default;

  json& Root();
  const json* LevelRecord(int chapterId, int levelId) const;
  json& LevelRecordForWrite(int chapterId, int levelId);
  json& ObjectMember(const char* key);
  bool ReadParts(int kind, int64_t& first, int64_t& second) const;
  // The balance as stored (no cap); -1 when never stored.
  int64_t RawData(int kind) const;
  // Tells the player once (until a save succeeds) that progress cannot be saved.
  void OnSaveFailed();
  bool m_SaveFailureShown = false;
  bool LoadText(const std::string& text);
  void SetFlag(const char* key, int value, Keep keep = Keep::Soon);
  void AskForFrameEnd();
  void OnFrameEnd();
  // Marks the reads that repair the record: their changes ask for no write.
  struct Repairing {
    explicit Repairing(Record& r) : record(r) { ++record.repairing_; }
    ~Repairing() { --record.repairing_; }
    Repairing(const Repairing&) = delete;
    Repairing& operator=(const Repairing&) = delete;
    Record& record;
  };

  bool dirty_ = false;        // m_Data holds changes not yet written
  bool urgent_ = false;       // one of them asked to be written now
  bool scheduled_ = false;    // a change asked for a write (repairs alone do not)
  bool soon_ = false;         // one of them asked Soon (or Now): the 2 s wait runs
  bool timed_ = false;        // dirtySince_ holds the time of a change the wait counts from
  double dirtySince_ = 0;     // director time of the first unwritten change (WithScene aside)
  uint64_t sceneAtMark_ = 0;  // the running scene's node id when the write was asked for
  int repairing_ = 0;
  uint64_t writes_ = 0;
  bool FlagIs(const char* key, int value) const;
  void AfterCurrencyChange();
  bool ToggleInUse(const char* tableKey, const std::string& type);
  std::optional<std::string> FindInUse(const char* tableKey) const;
};

// The record of GetInstance, set on its first call. Reach the record through GetInstance.
extern Record*& g_Record;

// The file key used when the device gives neither an id nor a MAC address (a build setting).
extern std::string& g_FallbackFileKey;

// The stamina cap.
inline constexpr int g_MaxTili = 5;
// Honey and restart cards spent in the current battle (the HUD resets both at a battle's start).
extern int64_t& g_useHoney;
extern int64_t& g_restartNumber;
// Set by every stamina change so that the stamina display redraws.
extern bool& g_ChangeTili;

// Whether the battle layer's tower configuration has an entry for a type. The battle layer
// installs its lookup; without one no type has an entry.
using TowerConfigLookup = std::function<bool(const std::string& type)>;
void Record_SetTowerConfigLookup(TowerConfigLookup lookup);

// The first-entry grant: stamina to the cap, cookies created at 0, one honey, one restart card.
void FirstEnterGame();

// The module's top level.
void Record_OnLoad();
// Back to the module's first state: the record as before its first Init (no data, no log data),
// no tower lookup, the build's fallback key (the game's one reset calls it).
void Record_Reset();
