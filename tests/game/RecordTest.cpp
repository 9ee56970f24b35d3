// The save record: file, key, progress, marks, currencies, stamina, periods, ownership, flags.
#include "RecordTest.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "ChapterConfig.h"
#include "Enum.h"
#include "GsMgrIntro.h"
#include "Util.h"
#include "engine/FileUtils.h"

namespace {

using json = Record::json;
using pwtest::kDaySeconds;
using pwtest::kRecordNow;
using pwtest::RecordTest;
namespace store = native::Util;

// A JSON list of `n` copies of `item`.
std::string ListOf(size_t n, const std::string& item) {
  // An empty list comes out as "[]", since the comma goes before each item except the first. With
  // n 3 and item "0" the text is "[0,0,0]".
  std::string out = "[";
  for (size_t i = 0; i < n; ++i) out += (i ? "," : "") + item;
  return out + "]";
}

// ---- file and key ----

TEST_F(RecordTest, FileKeyComesFromDeviceIdThenMacThenTheFallbackSetting) {
  // The cases below expect the fallback key by its current value, so an empty setting would leave
  // them nothing to tell apart from a blank id.
  ASSERT_FALSE(g_FallbackFileKey.empty());
  const struct {
    const char* deviceId;
    const char* mac;
    std::string key;
  } cases[] = {
      {"null", "", g_FallbackFileKey},  {"XX", "m", "XX"},          {"", "m", "m"},
      {" ", "null", g_FallbackFileKey}, {"null", "aa:bb", "aa:bb"}, {"", " ", g_FallbackFileKey},
  };
  // The texts "null", "" and " " count as no answer from the platform, for the device id and the
  // MAC alike. The MAC is looked at when the id is one of them: "XX" with "m" gives "XX", while ""
  // with "m" gives "m".
  for (const auto& c : cases) {
    g_DeviceId = c.deviceId;
    g_MacAddress = c.mac;
    EXPECT_EQ(R().GetKey(), c.key) << "id '" << c.deviceId << "' mac '" << c.mac << "'";
  }
  // The fallback is a setting: changing it changes the key.
  g_DeviceId = "";
  g_MacAddress = "";
  g_FallbackFileKey = "another-install-key";
  EXPECT_EQ(R().GetKey(), "another-install-key");
}

// Loads with an empty store and then walks through the accessors. The record must stand on its
// defaults, and neither the load nor the reads may create the file.
TEST_F(RecordTest, FirstRunKeepsTheDefaultsAndWritesNothing) {
  Reload();
  EXPECT_TRUE(engine::LogContains("Record:Load nothing stored"));
  EXPECT_FALSE(store::FileExists(Record::kFileName));

  const json& d = R().m_Data;
  const char* keys[] = {"m_Chapters",
                        "m_FirstSkill",
                        "m_SetTowerIntr",
                        "m_Eggs",
                        "m_EggsNum",
                        "m_ShiPing",
                        "m_AlreadyLogin",
                        "m_NumData",
                        "m_Hero",
                        "m_SkillData",
                        "m_Equip",
                        "m_Tree",
                        "m_Tili",
                        "m_IsDelTili",
                        "m_AuthorityRestart",
                        "m_Register",
                        "m_WeekGift",
                        "m_IsMonthGift",
                        "m_MonthGiftTime",
                        "m_IsBuyFirstGift",
                        "m_IsBuyOnLineGift",
                        "m_IsBuyLevelGift",
                        "m_HasGetGift",
                        "m_IsClickOutPass",
                        "m_isEnableMusic",
                        "m_isEnableSoundEffect",
                        "m_IsFirstGame",
                        "m_IsFirstRestart",
                        "m_StarLingQu",
                        "m_RestartNumber"};
  // The names in the list are distinct, so an equal count plus the contains check on each name
  // proves the key set is exact. A new default key has to be added to this list too.
  EXPECT_EQ(d.size(), std::size(keys));
  for (const char* k : keys) EXPECT_TRUE(d.contains(k)) << k;
  // The stamina clock starts at the moment of the first run, not at 0; otherwise time since 1970
  // would count as time spent waiting.
  EXPECT_EQ(d["m_Tili"]["m_TiliChangeTime"], kRecordNow);
  EXPECT_EQ(d["m_Register"]["registerDay"], "11/14/23");
  EXPECT_EQ(d["m_IsMonthGift"], false);
  EXPECT_EQ(d["m_ShiPing"], json::parse(R"({"m_GetShiPing":[],"m_ExchangeShiPing":{}})"));

  for (const ChapterRow& chapter : g_Chapters)
    for (const LevelRow& level : chapter.Levels)
      EXPECT_EQ(R().GetLevelStar(chapter.Id, level.Id), 0) << level.Id;
  // The pass count is one more than the run of won levels from the chapter's start, so a chapter
  // without a win answers 1, not 0.
  EXPECT_EQ(R().GetPassLevelCount(1), 1);
  EXPECT_FALSE(R().IsChapterPass(1));
  // -1 means "never stored" and differs from a balance of 0. The loop relies on the saved
  // currencies having consecutive values from Diamond to RestartNumber.
  for (int kind = ESaveNumType::Diamond; kind <= ESaveNumType::RestartNumber; ++kind)
    EXPECT_EQ(R().GetData(kind), -1) << kind;
  EXPECT_EQ(R().getTree(), (Record::Tree{1, 5}));
  EXPECT_TRUE(R().IsFirstSkill());  // m_FirstSkill is 0
  EXPECT_TRUE(R().IsDropGift());
  EXPECT_EQ(R().GetEnableMusic(), 1);
  // Asked again after all the reads above, because some accessors fill in absent values in memory
  // and that must not reach the file here.
  EXPECT_FALSE(store::FileExists(Record::kFileName));
}

// Puts one change of each sort into the tree (a win, a mark, a balance, a date, a tutorial name)
// and compares the whole tree after a round trip through the file.
TEST_F(RecordTest, SaveAndLoadGiveBackTheSameTree) {
  R().OnLevelWin(1, 107, 2);
  R().SetTowerIntr("HuoGuo");
  R().AddData(ESaveNumType::Diamond, 250, EDataGetType::Quest);
  R().SetMonthGiftMonth();
  R().TutorialOnFinish("Coin", true);
  const json before = R().m_Data;
  ASSERT_TRUE(R().Save());
  // The tree in memory is emptied first, so that whatever the comparison finds can only have come
  // from the stored text.
  R().m_Data = json::object();
  Reload();
  EXPECT_EQ(R().m_Data, before);
  EXPECT_EQ(R().GetData(ESaveNumType::Diamond), 250);
  // The month is kept as two digits of text; the test clock stands in November.
  EXPECT_EQ(R().GetMonthGiftMonth(), "11");
}

// Blank stored text is treated as "nothing to load" and not as a damaged record: Load leaves the
// tree in memory as it is, while the damaged files of the next test reset it.
TEST_F(RecordTest, BlankStoredTextKeepsWhatIsInMemory) {
  for (const char* blank : {"", " "}) {
    ASSERT_TRUE(store::SaveContentToFile(R().GetKey(), Record::kFileName, blank));
    R().Init();
    R().SetTowerIntr("MuChui");  // saves; put the blank back under it
    ASSERT_TRUE(store::SaveContentToFile(R().GetKey(), Record::kFileName, blank));
    // Load runs while memory holds the mark and the file holds only the blank text, so the mark
    // can survive only if Load leaves the tree alone.
    R().Load();
    EXPECT_TRUE(R().GetTowerIntr("MuChui")) << "'" << blank << "'";
  }
}

// Files that hold no usable record are kept aside whole; the record starts from its defaults and
// the next save leaves the kept copy alone.
TEST_F(RecordTest, DamagedFileIsKeptAsideAndDefaultsUsed) {
  // The kept file is named after the clock's current second. The test clock does not move here, so
  // the name can be worked out beforehand.
  const std::string bad = "bad-" + std::to_string(kRecordNow);
  // Each text breaks one rule. The NUL case gives its length, 15 characters of JSON, the NUL and 4
  // of junk, 20 in all, because a plain C string would end at the NUL. The list of 70000 zeros is
  // only about 140 KB, far under the byte bound, so it is the number of values that refuses it.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"not JSON", "{\"m_Chapters\": {"},
      {"not an object", "[1, 2, 3]"},
      {"a number", "42"},
      {"too deep", std::string(200, '[') + std::string(200, ']')},
      {"bytes after the JSON text", "{\"m_EggsNum\": 3} x"},
      {"a NUL byte then junk", std::string("{\"m_EggsNum\":3}\0junk", 20)},
      {"larger than a record can be",
       "{\"m_DropRecord\": [\"" + std::string(Record::kMaxRecordBytes, 'k') + "\"]}"},
      {"more values than a record can hold", "{\"m_DropRecord\": " + ListOf(70000, "0") + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty store removes the kept file of the case before, which would have the same name, and
    // any previous copy that Load could fall back to instead of the defaults.
    store::ClearMemoryStore();
    ASSERT_TRUE(store::SaveContentToFile(R().GetKey(), Record::kFileName, c.text));
    // The raw bytes as stored, not the decoded text: the kept file must be the same file byte for
    // byte, not one sealed again.
    const std::string raw = *store::ReadFile(Record::kFileName);
    R().Init();
    // With 9 in memory, a result of 0 after Load shows that the defaults were put back and that
    // memory was not simply left alone.
    R().m_Data["m_EggsNum"] = 9;  // not the defaults
    R().Load();
    EXPECT_EQ(R().GetEggsNum(), 0);
    EXPECT_TRUE(R().m_Data.contains("m_Tili"));
    // The damaged file is moved, not copied. If it stayed under the record's name, the next save
    // would treat it as the previous good copy.
    EXPECT_FALSE(store::FileExists(Record::kFileName));
    const std::string kept = std::string(Record::kFileName) + "." + bad;
    ASSERT_TRUE(store::FileExists(kept));
    EXPECT_EQ(*store::ReadFile(kept), raw);
    // The first save after the damage must create a new record file beside the kept one and leave
    // the kept bytes unchanged.
    R().SetFirstSkill();  // a change, written
    R().Flush();
    EXPECT_EQ(*store::ReadFile(kept), raw);
    EXPECT_TRUE(store::FileExists(Record::kFileName));
  }
}

// When the main file opens but holds no record, Load goes to the ".bak" copy before it thinks of
// the defaults.
TEST_F(RecordTest, ANonRecordFileFallsBackToThePreviousCopy) {
  R().SetEggsID(3);  // the good copy
  R().Flush();
  // This second write turns the good file into the ".bak" copy. The new text is sealed with the
  // right key and is valid JSON, so only its shape, an array where an object is needed,
  // disqualifies it.
  ASSERT_TRUE(store::SaveContentToFile(R().GetKey(), Record::kFileName, "[\"not a record\"]"));
  ASSERT_TRUE(store::FileExists(std::string(Record::kFileName) + ".bak"));
  Reload();
  EXPECT_TRUE(R().GetEggsID(3));
  EXPECT_TRUE(engine::LogContains("Record:Load read from the previous copy"));
}

TEST_F(RecordTest, AFileUnderAnotherKeyReadsAsNothingAndIsKept) {
  // The device id is the file key, so changing it between the two halves of the test stands for
  // the same file on another device.
  g_DeviceId = "phone-a";
  R().SetEggsID(5);
  R().Flush();
  const std::string raw = *store::ReadFile(Record::kFileName);
  // Clearing the store and writing back only the main file leaves no previous copy, so Load has to
  // decide on this file alone.
  store::ClearMemoryStore();
  ASSERT_TRUE(store::WriteFile(Record::kFileName, raw, false));

  g_DeviceId = "phone-b";
  Reload();
  // The defaults are in use now: neither the egg mark nor its count came across from the file
  // under the other key.
  EXPECT_FALSE(R().GetEggsID(5));
  EXPECT_EQ(R().GetEggsNum(), 0);
  const std::string kept = std::string(Record::kFileName) + ".bad-" + std::to_string(kRecordNow);
  ASSERT_TRUE(store::FileExists(kept));
  EXPECT_EQ(*store::ReadFile(kept), raw);
  R().SetFirstSkill();
  R().Flush();
  EXPECT_EQ(*store::ReadFile(kept), raw);
  // The kept file still opens with its own key.
  EXPECT_NE(native::OpenStoredText("phone-a", Record::kFileName, raw), std::nullopt);
  // Both ids served as file keys during the test, so neither may show up in a log line, not even
  // in the message about a file that could not be opened.
  for (const auto& line : engine::CapturedLog()) {
    EXPECT_EQ(line.find("phone-a"), std::string::npos) << line;
    EXPECT_EQ(line.find("phone-b"), std::string::npos) << line;
  }
}

// A save writes the whole record to a ".tmp" file and then renames it over the real one. Death
// between the two steps leaves both files, and the real one must still count.
TEST_F(RecordTest, CrashBetweenWriteAndRenameLeavesTheOldFile) {
  R().SetEggsID(1);
  R().Flush();
  const std::string old = Stored();
  // A newer record was written in full to the temporary file, then the app died.
  json newer = R().m_Data;
  // The count differs from the stored 1, so a load that wrongly picked up the temporary file would
  // show 2.
  newer["m_EggsNum"] = 2;
  ASSERT_TRUE(store::WriteFile(
      std::string(Record::kFileName) + ".tmp",
      native::SealStoredText(R().GetKey(), Record::kFileName, newer.dump()), false));
  Reload();
  // The complete temporary file is ignored: until the rename has happened the write does not
  // count, even though its content is whole.
  EXPECT_EQ(R().GetEggsNum(), 1);
  EXPECT_EQ(Stored(), old);
  // The next save replaces the stray temporary file.
  R().SetEggsID(2);
  R().Flush();
  // The rename at the end of the save takes the temporary name away, so a stray file cannot
  // outlive the next save.
  EXPECT_FALSE(store::FileExists(std::string(Record::kFileName) + ".tmp"));
  Reload();
  EXPECT_EQ(R().GetEggsNum(), 2);
}

// A process killed at any moment while it writes the record, on a real disk: the file read
// afterwards is the record of the last write that ended or of the one under way, never a
// damaged one. The writer tells each finished write through a pipe.
TEST_F(RecordTest, AKillAtAnyPointLeavesThePreviousOrTheNewRecord) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  const fs::path dir = fs::temp_directory_path() / ("pw_record_kill_" + std::to_string(getpid()));
  // Cleared first, since an earlier process may have had the same id, and the other kill test
  // below uses the same folder name.
  fs::remove_all(dir);
  fs::create_directories(dir);
  engine::FileUtils::GetInstance().SetWritablePath(dir.string());
  // The memory store would vanish with the child process, so the kill has to be tried on the real
  // file system. This switch and the writable path are global and are put back at the end.
  store::UseMemoryStore(false);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The writes go on from the number the file holds.
    const std::string before = store::LoadContentFromFile(R().GetKey(), Record::kFileName);
    // Rounds share one folder, so numbering goes on from the last stored number. In the first
    // round nothing is stored and the count starts at 0.
    const int start = before.empty() ? 0 : json::parse(before)["n"].get<int>();
    // The pipe has to exist before the fork, so that parent and child share the same two ends.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Each process closes the end it does not use; the child only reports and never reads.
      close(pipeFds[0]);
      for (int n = start + 1;; ++n) {
        R().m_Data["n"] = n;
        // The padding runs from 0 to 6 * 4000 = 24000 characters, so writes take different times
        // and the kill can fall in different stages of one.
        R().m_Data["pad"] = std::string(static_cast<size_t>(n % 7) * 4000, 'x');
        // _exit ends the child at once; a normal exit would run the exit handlers and flush the
        // buffers it inherited from the test process.
        if (!R().Save()) _exit(2);
        // The number goes into the pipe only after Save has returned true, so a number read by the
        // parent is a write that ended.
        if (write(pipeFds[1], &n, sizeof n) != sizeof n) _exit(3);
      }
    }
    // The parent has to give up its own write end. While any process holds one open, the read loop
    // below would block instead of reaching the end of the pipe.
    close(pipeFds[1]);
    // The wait grows from 3000 microseconds in round 0 to 3000 + 11 * 1700 = 21700 in round 11, to
    // catch the child at different points.
    std::this_thread::sleep_for(std::chrono::microseconds(3000 + round * 1700));
    kill(child, SIGKILL);
    int status = 0;
    // After this the child is gone, so the file and the pipe can no longer change while they are
    // examined.
    waitpid(child, &status, 0);
    // If the kill came before the first report, the last write known to have ended is the one the
    // round started from.
    int last = start, n = 0;
    while (read(pipeFds[0], &n, sizeof n) == sizeof n) last = n;
    close(pipeFds[0]);
    const store::LoadResult stored = store::LoadContentFromFileEx(R().GetKey(), Record::kFileName);
    // FromBackup is a fair outcome, since the kill may fall while one file takes the other's
    // place. A missing record is accepted only while none had been written before this round.
    ASSERT_TRUE(stored.status == store::LoadStatus::Ok ||
                stored.status == store::LoadStatus::FromBackup ||
                (start == 0 && stored.status == store::LoadStatus::Missing))
        << static_cast<int>(stored.status);
    EXPECT_FALSE(stored.mainDamaged);
    // Killed before the very first write ended: there is no record to compare, and the next round
    // starts from 0 again.
    if (stored.text.empty()) continue;
    const json got = json::parse(stored.text);
    const int found = got["n"].get<int>();
    // The child can die after the file was replaced but before the number reached the pipe. With 3
    // as the last number reported, the file may hold 3 or 4; 2 would be a lost write and 5 is
    // impossible.
    EXPECT_TRUE(found == last || found == last + 1) << found << " after " << last << " writes";
  }
  store::UseMemoryStore(true);
  engine::FileUtils::GetInstance().SetWritablePath("");
  fs::remove_all(dir);
}

// ---- wrong types ----

// Every key holding a value of the wrong type reads as absent; no accessor throws.
TEST_F(RecordTest, WrongJsonTypesReadAsAbsent) {
  // The values cover each JSON type, and also a fraction, a negative number and 1e300, which no
  // 64-bit integer can hold.
  const json garbage[] = {
      5, "x", json::array({1, "y"}), json::object({{"z", 1}}), nullptr, true, 1.5, -3, 1e300};
  for (const json& g : garbage) {
    SCOPED_TRACE(g.dump());
    json d = json::object();
    for (const char* k : {"m_Chapters",     "m_FirstSkill",
                          "m_SetTowerIntr", "m_Eggs",
                          "m_EggsNum",      "m_ShiPing",
                          "m_NumData",      "m_Hero",
                          "m_SkillData",    "m_Equip",
                          "m_Tree",         "m_Tili",
                          "m_IsDelTili",    "m_AuthorityRestart",
                          "m_Register",     "m_WeekGift",
                          "m_IsMonthGift",  "m_MonthGiftTime",
                          "m_Tutorial",     "m_GlobalTutorial",
                          "m_DropRecord",   "m_isEnableMusic"})
      d[k] = g;
    // These four tables get a valid outer shape again, with the bad value one or more levels
    // further in. Otherwise accessors would stop at the outer table and never meet the bad entry.
    d["m_Chapters"] = {{"1", g}, {"2", {{"7", g}, {"8", {{"Star", g}, {"Stars", g}}}}}};
    d["m_NumData"] = {{"data3", g}, {"data4", g}};
    d["m_Hero"] = {{"Bear1", g}};
    d["m_Equip"] = {{"Equip1", g}};
    ASSERT_TRUE(store::SaveContentToFile(R().GetKey(), Record::kFileName, d.dump()));
    Reload();
    Record& r = R();
    // Some of the bad values, such as 5, are readable numbers in this place, so the expected
    // results below are built from what the record answers before the writers run.
    const int64_t cookiesBefore = r.GetData(ESaveNumType::Diamond);
    const int starBefore = r.GetLevelStar(2, 8);
    // The reads come first so that they meet the stored values, and the writers follow. An
    // exception would skip the rest of the block, so the checks after it depend on all calls
    // having run.
    EXPECT_NO_THROW({
      for (int kind = ESaveNumType::Diamond; kind <= ESaveNumType::RestartNumber; ++kind)
        r.GetData(kind);
      r.GetLevelStar(1, 1);
      r.GetLevelStar(2, 8);
      r.IsFullLife(2, 8, 2);
      r.IsChapterPass(2);
      r.GetTotalStars();
      r.GetNextLevel(1, 107);
      r.GetOpenStateOfChapter(1);
      r.TutorialHasFinished("a", true);
      r.GetTowerIntr("t");
      r.IsFirstSkill();
      r.HasDropRecord("k");
      r.GetEggsID(1);
      r.GetEggsNum();
      r.IsNoDelTili();
      r.GetNoDelLeftTime();
      r.GetTiliChangeTime();
      r.GetDelTiliFlag();
      r.IsBuyHero("Bear1");
      r.GetSkillLvl("Bear1");
      r.IsUseEquip("Equip1");
      r.GetEquipLvl("Equip1");
      r.getTree();
      r.GetAuthorityRestart();
      r.getRigster();
      r.GetNumberData();
      r.IsGetDayAward();
      r.IsMonthGift();
      r.GetMonthGiftMonth();
      r.IsClickOutPass();
      r.GetEnableMusic();
      // Writers replace what they cannot use.
      r.OnLevelWin(2, 8, 1);
      r.AddFullLife(2, 8, 3);
      r.AddClearBuild(1, 1);
      r.SetOpenStateOfChapter(1, 1);
      r.TutorialOnFinish("a", true);
      r.AddDropRecord("k");
      r.SetTowerIntr("t");
      r.SetEggsID(1);
      r.AddData(ESaveNumType::Diamond, 3, EDataGetType::Free);
      r.GetTili();
      r.AddNoDelTili(1);
      r.AddSkillLvl("Bear1", 1);
      r.AddEquipLvl("Equip1", 1);
      r.GetUseTower();
      r.GetUseEquip();
      r.AddNumberData();
      r.SetAuthorityRestart(1, kRecordNow, kDaySeconds);
      r.Save();
    });
    // A win at goal 1 never lowers the best star: a readable higher star stays, an unreadable one
    // counts as 0 and becomes 1.
    EXPECT_EQ(r.GetLevelStar(2, 8), std::max(starBefore, 1));
    EXPECT_TRUE(r.IsFullLife(2, 8, 3));
    EXPECT_TRUE(r.GetEggsID(1));
    // A balance that reads -1, never stored, counts as 0 for the gain: with "x" in both parts the
    // 3 cookies give 3, not 2.
    EXPECT_EQ(r.GetData(ESaveNumType::Diamond), std::max<int64_t>(cookiesBefore, 0) + 3);
    // The currency table above has no stamina parts, so stamina counts as never stored and GetTili
    // fills it to the cap of 5.
    EXPECT_EQ(r.GetData(ESaveNumType::Tili), 5);
    EXPECT_TRUE(r.IsNoDelTili());
    EXPECT_EQ(r.GetUseTower(), "Bear1");
    // None of the bad values is a table holding both numbers, so the tree falls back to its
    // default pair as a whole.
    EXPECT_EQ(r.getTree(), (Record::Tree{1, 5}));
    EXPECT_TRUE(r.TutorialHasFinished("a", true));
  }
}

// ---- level progress ----

TEST_F(RecordTest, OnLevelWinBooksWinsAndDoesNotSave) {
  // In the result the first flag is set only when the level had no entry, and the second when the
  // best was already 3. An entry with star 0 is still an entry, so it is no first win. The star
  // kept is the higher of the two: best 2 with goal 1 stays 2, best 2 with goal 3 becomes 3.
  const struct {
    int best;  // -1: no record yet
    int goal;
    Record::WinResult result;
    int star;
  } cases[] = {
      {-1, 1, {true, false}, 1}, {-1, 3, {true, false}, 3}, {3, 2, {false, true}, 3},
      {3, 3, {false, true}, 3},  {2, 1, {false, false}, 2}, {2, 3, {false, false}, 3},
      {0, 2, {false, false}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("best " + std::to_string(c.best) + " goal " + std::to_string(c.goal));
    R().Init();
    // The seeded entry starts with 2 wins and without the other counters, so the count must go to
    // 3; a level without an entry goes to 1.
    if (c.best >= 0) R().m_Data["m_Chapters"]["1"]["4"] = {{"Star", c.best}, {"WinCount", 2}};
    EXPECT_EQ(R().OnLevelWin(1, 4, c.goal), c.result);
    EXPECT_EQ(R().GetLevelStar(1, 4), c.star);
    const json& level = R().m_Data["m_Chapters"]["1"]["4"];
    EXPECT_EQ(level["WinCount"], c.best >= 0 ? 3 : 1);
    // A new entry is created with all its counters at 0, so that later code can add to them.
    if (c.best < 0) {
      for (const char* k : {"ClearBuild", "FullLife", "LoseCount"}) EXPECT_EQ(level[k], 0) << k;
    }
  }
  // All these wins changed only the tree in memory. Whoever books a win has to ask for the save as
  // well.
  EXPECT_EQ(Stored(), "");
  // Goals run from 1 to 3. Anything else is refused with an empty result, and the level gets no
  // star.
  EXPECT_EQ(R().OnLevelWin(1, 5, 4), (Record::WinResult{}));
  EXPECT_EQ(R().OnLevelWin(1, 5, 0), (Record::WinResult{}));
  EXPECT_EQ(R().GetLevelStar(1, 5), 0);
}

TEST_F(RecordTest, PassCountsStopAtTheFirstGap) {
  const struct {
    // Level 107 is the seventh and last of chapter 1. Wins at 1 and 3 stop at the gap, so the
    // count is 1 + 1 = 2 although the stars add up to 2 * 2 = 4. All seven won give 1 + 7 = 8,
    // which is what makes the chapter passed, and 14 stars.
    std::vector<int> won;  // level ids of chapter 1 won at goal 2
    int passCount;
    bool passed;
    int stars;
  } cases[] = {
      {{}, 1, false, 0},
      {{1, 3}, 2, false, 4},
      {{1, 2, 3, 4, 5, 6}, 7, false, 12},
      {{2, 3, 4, 5, 6, 107}, 1, false, 12},
      {{1, 2, 3, 4, 5, 6, 107}, 8, true, 14},
  };
  for (const auto& c : cases) {
    R().Init();
    for (int id : c.won) R().OnLevelWin(1, id, 2);
    EXPECT_EQ(R().GetPassLevelCount(1), c.passCount);
    EXPECT_EQ(R().IsChapterPass(1), c.passed);
    EXPECT_EQ(R().GetStarOfChapter(1), c.stars);
  }
  // Seven levels with three stars each; this total comes from the chapter table and does not
  // depend on what was won.
  EXPECT_EQ(R().GetTotalStarOfChapter(1), 21);
  EXPECT_EQ(R().GetLevelStarConfig(1, 107), 3);
  EXPECT_EQ(R().GetLevelStarConfig(1, 7), 0);  // level 7 is chapter 2's
  // The tree still holds the last case, 14 stars in chapter 1, so this win brings the total over
  // all chapters to 14 + 3 = 17.
  R().OnLevelWin(3, 301, 3);
  EXPECT_EQ(R().GetTotalStars(), 17);
  EXPECT_TRUE(engine::LogContains("Record:GetTotalStars 17"));
  // Chapters outside the table.
  for (int c : {0, 9, -1}) {
    // An unknown chapter answers like one with no wins and no levels, so callers need no check of
    // their own before asking.
    EXPECT_EQ(R().GetPassLevelCount(c), 1);
    EXPECT_FALSE(R().IsChapterPass(c));
    EXPECT_EQ(R().GetStarOfChapter(c), 0);
    EXPECT_EQ(R().GetTotalStarOfChapter(c), 0);
  }
}

TEST_F(RecordTest, GetNextLevelAnswersPositions) {
  using NL = Record::NextLevel;
  // Answers are positions in the chapter, not level ids: after level 6 comes position 7, which has
  // the id 107. The flag is set only when a next level exists in the same chapter. After the last
  // level the answer is the next chapter's position 1 if that chapter has an open mark, else the
  // last position again. An unknown level id falls back to position 1.
  const struct {
    int chapter, level;
    int openMarkOfNext;  // open mark recorded for the following chapter
    NL next;
  } cases[] = {
      {1, 3, 0, {1, 4, true}},    {1, 6, 0, {1, 7, true}},    {2, 207, 0, {2, 7, false}},
      {1, 107, 0, {1, 7, false}}, {1, 107, 1, {2, 1, false}}, {8, 807, 0, {8, 7, false}},
      {1, 999, 0, {1, 1, false}}, {1, 999, 2, {2, 1, false}},
  };
  for (const auto& c : cases) {
    R().Init();
    // The mark goes to the chapter after the one asked about, since only that one decides whether
    // the answer may cross the chapter border.
    if (c.openMarkOfNext) R().SetOpenStateOfChapter(c.chapter + 1, c.openMarkOfNext);
    EXPECT_EQ(R().GetNextLevel(c.chapter, c.level), c.next) << c.chapter << "/" << c.level;
  }
  // Unlike an unknown level, an unknown chapter has no position to fall back to, so the answer is
  // empty and the reason is logged.
  EXPECT_EQ(R().GetNextLevel(9, 901), std::nullopt);
  EXPECT_TRUE(engine::LogContains("Record:GetNextLevel chapter 9 is not in the chapter table"));
}

TEST_F(RecordTest, FullLifePerGoalSurvivesSaveAndLoad) {
  // One booking raises two counters: the level's own, read when no goal is given, and the one
  // under "Stars" for goal 2.
  R().AddFullLife(1, 2, 2);
  Reload();
  EXPECT_TRUE(R().IsFullLife(1, 2));
  EXPECT_TRUE(R().IsFullLife(1, 2, 2));
  EXPECT_FALSE(R().IsFullLife(1, 2, 1));
  EXPECT_FALSE(R().IsFullLife(1, 2, 3));
  EXPECT_FALSE(R().IsFullLife(1, 3));
  EXPECT_EQ(R().m_Data["m_Chapters"]["1"]["2"]["Stars"], json::parse(R"({"2":{"FullLife":1}})"));

  // Per-goal entries written as an array by goal position, with nulls where a goal has none.
  const struct {
    const char* stars;
    bool goal1, goal2, goal3;
  } forms[] = {
      {R"([null, {"FullLife": 1}])", false, true, false},
      {R"([{"FullLife": 1}, null, {"FullLife": 2}])", true, false, true},
      {R"([{"FullLife": 0}])", false, false, false},
      {R"({"3": {"FullLife": 1}, "1": null})", false, false, true},
      {R"(null)", false, false, false},
  };
  // In the array form, index i stands for goal i + 1, so [null, {"FullLife": 1}] means goal 2. A
  // null entry, a null table or a counter of 0 means no full life for that goal; any count above 0
  // is enough.
  for (const auto& f : forms) {
    SCOPED_TRACE(f.stars);
    R().Init();
    R().m_Data["m_Chapters"]["1"]["2"] = {
        {"Star", 1}, {"FullLife", 1}, {"Stars", json::parse(f.stars)}};
    // Saved and loaded again, so that each form is read the way it would come out of a file and
    // not just from the tree just built.
    R().Save();
    Reload();
    EXPECT_EQ(R().IsFullLife(1, 2, 1), f.goal1);
    EXPECT_EQ(R().IsFullLife(1, 2, 2), f.goal2);
    EXPECT_EQ(R().IsFullLife(1, 2, 3), f.goal3);
  }
  // Booking into the array form keeps its entries and writes the object form.
  R().m_Data["m_Chapters"]["1"]["2"]["Stars"] = json::parse(R"([null, {"FullLife": 1}])");
  // The entry at index 1 has to move to the key "2" when the table turns into an object; otherwise
  // the earlier full life at goal 2 would be lost by booking goal 3.
  R().AddFullLife(1, 2, 3);
  Reload();
  EXPECT_TRUE(R().IsFullLife(1, 2, 2));
  EXPECT_TRUE(R().IsFullLife(1, 2, 3));
  EXPECT_TRUE(R().m_Data["m_Chapters"]["1"]["2"]["Stars"].is_object());
  // The level's own counter was 1 in the entry seeded by the loop above, and the booking raises it
  // to 2.
  EXPECT_EQ(R().m_Data["m_Chapters"]["1"]["2"]["FullLife"], 2);

  // The booking creates the entry for a level that was never won, so the level exists in the
  // record while its star is still 0.
  R().AddClearBuild(2, 9);
  Reload();
  EXPECT_TRUE(R().IsClearBuild(2, 9));
  EXPECT_FALSE(R().IsClearBuild(2, 10));
  EXPECT_EQ(R().GetLevelStar(2, 9), 0);  // a bonus booking is no win
}

// Fills in something from each part of the record, then clears the chapters and checks that the
// rest is equal to the copy taken before.
TEST_F(RecordTest, ResetChaptersKeepsEverythingElse) {
  R().OnLevelWin(1, 1, 3);
  R().SetOpenStateOfChapter(2, 2);
  R().AddData(ESaveNumType::Honey, 4, EDataGetType::Buy);
  R().AddHero("Bear3");
  R().AddEquipLvl("Equip2", 3);
  R().AddTreeLvl(4, 8);
  R().SetTowerIntr("YuSan");
  R().SetEggsID(7);
  R().TutorialOnFinish("PlayPreRound", true);
  R().AddDropRecord("Gift_1");
  // The current progress points at the chapter and level being played. ResetChapters has to clear
  // it as well, or it would go on naming a level whose record is gone.
  g_Progress = {g_Chapters.Get(1), &g_Chapters.Get(1)->Levels[0], 3};
  json others = R().m_Data;
  others.erase("m_Chapters");

  R().ResetChapters();
  EXPECT_EQ(R().m_Data["m_Chapters"], json::object());
  EXPECT_EQ(g_Progress.Chapter, nullptr);
  EXPECT_EQ(g_Progress.Level, nullptr);
  EXPECT_EQ(g_Progress.Star, std::nullopt);
  Reload();
  EXPECT_EQ(R().GetLevelStar(1, 1), 0);
  // The open marks live inside the chapter table, so opened chapters are closed again by the
  // reset.
  EXPECT_EQ(R().GetOpenStateOfChapter(2), 0);
  json after = R().m_Data;
  after.erase("m_Chapters");
  EXPECT_EQ(after, others);
}

// ---- marks ----

TEST_F(RecordTest, MarksAndTheirAbsentKeyRules) {
  // Finished tutorials are a plain list and the same name may stand in it twice; a reader only
  // asks whether it occurs. The bool picks the list: false the one in m_Tutorial, true the one in
  // m_GlobalTutorial.
  R().TutorialOnFinish("Build", false);
  R().TutorialOnFinish("Build", false);
  EXPECT_TRUE(R().TutorialHasFinished("Build", false));
  EXPECT_FALSE(R().TutorialHasFinished("Build", true));
  EXPECT_EQ(R().m_Data["m_Tutorial"], json::array({"Build", "Build"}));
  EXPECT_TRUE(R().m_Data["m_GlobalTutorial"].is_array());  // created by the question
  EXPECT_TRUE(engine::LogContains("Record:TutorialOnFinish Build"));
  R().TutorialClear(false);
  EXPECT_FALSE(R().TutorialHasFinished("Build", false));

  EXPECT_FALSE(R().GetTowerIntr("HuoGuo"));
  R().SetTowerIntr("HuoGuo");
  EXPECT_TRUE(R().GetTowerIntr("HuoGuo"));

  // The stored value runs opposite to the question: 0 means the first skill is still to come, and
  // SetFirstSkill ends that.
  EXPECT_TRUE(R().IsFirstSkill());
  R().SetFirstSkill();
  EXPECT_FALSE(R().IsFirstSkill());
  R().m_Data.erase("m_FirstSkill");
  EXPECT_FALSE(R().IsFirstSkill());  // absent: false

  EXPECT_FALSE(R().HasDropRecord("Gift_301"));
  R().AddDropRecord("Gift_301");
  EXPECT_TRUE(R().HasDropRecord("Gift_301"));

  // An egg found twice counts once.
  R().SetEggsID(12);
  R().SetEggsID(12);
  R().SetEggsID(4);
  EXPECT_TRUE(R().GetEggsID(12));
  EXPECT_FALSE(R().GetEggsID(5));
  // Eggs 12 and 4 make two; the second find of 12 did not raise the count.
  EXPECT_EQ(R().GetEggsNum(), 2);
  // The count is a key of its own and is not worked out from the marks: without it the answer is
  // 0, although both eggs are still marked.
  R().m_Data.erase("m_EggsNum");
  EXPECT_EQ(R().GetEggsNum(), 0);

  // Exchange marks need the tower type in the battle layer's configuration.
  R().m_Data["m_ShiPing"]["m_ExchangeShiPing"]["HuoGuo"] = 1;
  // A mark alone is not enough. Until a lookup that knows the tower type is set, the answer is
  // false; after that, both the type and its mark are needed, so "YuSan" is known but not
  // exchanged.
  EXPECT_FALSE(R().IsExChange("HuoGuo"));
  Record_SetTowerConfigLookup([](const std::string& t) { return t == "HuoGuo" || t == "YuSan"; });
  EXPECT_TRUE(R().IsExChange("HuoGuo"));
  EXPECT_FALSE(R().IsExChange("YuSan"));
  EXPECT_FALSE(R().IsExChange("Unknown"));
}

// How soon each writer's change is written: Now (a grant, a purchase, a battle result, a spend)
// at the end of its frame; Soon (anything else) 2 s later; some writers ask for no write.
// Reads never ask for one, repairs included.
TEST_F(RecordTest, WritersAskForTheirWriteAndReadsForNone) {
  // WithScene has no time limit: such a change waits for a scene change or for whichever write
  // comes first. Never means that even a scene change brings no write.
  enum When { Never, WithScene, Soon, Now };
  const struct {
    const char* name;
    std::function<void(Record&)> write;
    When when;
  } cases[] = {
      {"OnLevelWin", [](Record& r) { r.OnLevelWin(1, 1, 1); }, Never},
      {"setBuyRegister", [](Record& r) { r.setBuyRegister(1); }, Never},
      {"SetUseHero of a hero not owned", [](Record& r) { r.SetUseHero("Bear4"); }, Never},
      {"a flag set to what it is",
       [](Record& r) {
         // The flag already has the value the setter would give it, and a setter that changes
         // nothing must not ask for a write.
         r.m_Data["m_FirstSkill"] = 1;
         r.SetFirstSkill();
       },
       Never},
      {"TutorialClear of an empty list", [](Record& r) { r.TutorialClear(false); }, Never},
      {"SetTowerIntr", [](Record& r) { r.SetTowerIntr("a"); }, Soon},
      {"SetFirstSkill", [](Record& r) { r.SetFirstSkill(); }, Soon},
      {"SetRecordDelTiliFlag", [](Record& r) { r.SetRecordDelTiliFlag(1); }, Soon},
      {"SetAlreadyLogin", [](Record& r) { r.SetAlreadyLogin(); }, Soon},
      {"setClickOutPass", [](Record& r) { r.setClickOutPass(1); }, Soon},
      {"SetDropGift", [](Record& r) { r.SetDropGift(0); }, Soon},
      {"SetEnableMusic", [](Record& r) { r.SetEnableMusic(0); }, Soon},
      {"SetEnableSoundEffect", [](Record& r) { r.SetEnableSoundEffect(0); }, Soon},
      {"TutorialOnFinish", [](Record& r) { r.TutorialOnFinish("x", true); }, WithScene},
      {"TutorialClear",
       [](Record& r) {
         r.m_Data["m_Tutorial"] = {"x"};
         r.TutorialClear(false);
       },
       WithScene},
      {"AddDropRecord", [](Record& r) { r.AddDropRecord("Gift_1"); }, WithScene},
      {"SetEggsID", [](Record& r) { r.SetEggsID(3); }, Soon},
      {"SetUseHero",
       [](Record& r) {
         // The hero has to be owned first, because SetUseHero ignores one that is not, as the case
         // near the top of the table shows.
         r.m_Data["m_Hero"]["Bear2"] = {{"isUse", 0}}, r.SetUseHero("Bear2");
       },
       Soon},
      {"SetGetGift", [](Record& r) { r.SetGetGift(); }, Now},
      {"SetOpenStateOfChapter", [](Record& r) { r.SetOpenStateOfChapter(3, 1); }, Now},
      {"SetBuyFirstGift", [](Record& r) { r.SetBuyFirstGift(); }, Now},
      {"SetOnLineGift", [](Record& r) { r.SetOnLineGift(); }, Now},
      {"SetLevelGift", [](Record& r) { r.SetLevelGift(); }, Now},
      {"SetFirstGift", [](Record& r) { r.SetFirstGift(); }, Now},
      {"SetMonthGift", [](Record& r) { r.SetMonthGift(true); }, Now},
      {"SetMonthGiftMonth", [](Record& r) { r.SetMonthGiftMonth(); }, Now},
      {"setRegister", [](Record& r) { r.setRegister(); }, Now},
      {"AddNumberData", [](Record& r) { r.AddNumberData(); }, Now},
      {"AddTreeLvl", [](Record& r) { r.AddTreeLvl(2, 6); }, Now},
      {"AddData", [](Record& r) { r.AddData(ESaveNumType::Honey, 2, EDataGetType::Buy); }, Now},
      {"DelData",
       [](Record& r) {
         // The balance of 3 is put straight into the tree. Had AddData granted it, its own urgent
         // request would hide whether DelData asks for one.
         r.m_Data["m_NumData"] = {{"data7", 0}, {"data8", 3 * g_MoneyScale}},
         r.DelData(ESaveNumType::Honey, 1);
       },
       Now},
      {"AddTili", [](Record& r) { r.AddTili(1, EDataGetType::Free); }, Now},
      {"AddNoDelTili", [](Record& r) { r.AddNoDelTili(1); }, Now},
      {"SetAuthorityRestart", [](Record& r) { r.SetAuthorityRestart(1, 0, 60); }, Now},
      {"AddHero", [](Record& r) { r.AddHero("Bear3"); }, Now},
      {"AddEquipLvl", [](Record& r) { r.AddEquipLvl("Equip1", 1); }, Now},
      {"AddFullLife", [](Record& r) { r.AddFullLife(1, 1, 1); }, Now},
      {"reading accessors",
       [](Record& r) {
         r.IsMonthGift();
         r.GetMonthGiftMonth();
         r.IsClickOutPass();
         r.GetEnableMusic();
         r.getRigster();
         r.GetNumberData();
         r.getTree();
         r.TutorialHasFinished("x", false);
       },
       Never},
      {"reads that repair",
       [](Record& r) {
         r.GetTili();      // never stored: filled to the cap
         r.GetUseTower();  // no hero in use: Bear1
         r.GetUseEquip();
         r.m_Data["m_AuthorityRestart"] = {{"endDate", kRecordNow - 1}, {"isBuyRestart", 1}};
         r.GetAuthorityRestart();  // ended: cleared
       },
       Never},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both the store and the record start fresh for each case, so any stored text can only come
    // from the writer under test.
    store::ClearMemoryStore();
    R().Init();
    c.write(R());
    // Counted after the call: a writer that saved at once, inside the call, would fall outside the
    // count and fail the "one write" check below.
    const uint64_t writes = R().GetWriteCount();
    app.StepFrames(1);
    EXPECT_EQ(!Stored().empty(), c.when == Now) << "at the end of the frame";
    // Four looks at the file: after one frame, at about 1.92 s, at about 2.12 s, and after a scene
    // change. The two in the middle lie just before and just after the 2 s limit, so a wait that
    // is clearly shorter or longer is noticed.
    app.Advance(1.9f);
    EXPECT_EQ(!Stored().empty(), c.when == Now) << "before 2 s";
    app.Advance(0.2f);
    EXPECT_EQ(!Stored().empty(), c.when == Soon || c.when == Now) << "after 2 s";
    // The new scene is taken over in the next step, and the write belongs to the end of that same
    // frame.
    engine::Director::GetInstance().ReplaceScene(engine::Scene::Create());
    app.StepFrames(1);
    EXPECT_EQ(!Stored().empty(), c.when != Never) << "at the scene change";
    // A change that was already written must not be written again when the 2 s are over or when
    // the scene changes.
    EXPECT_EQ(R().GetWriteCount(), writes + (c.when != Never)) << "one write";
    EXPECT_FALSE(R().IsDirty() && c.when != Never);
  }
  // What a repair changed goes with the next write that a change asks for.
  store::ClearMemoryStore();
  R().Init();
  R().m_Data["m_Hero"] = json::object();
  EXPECT_EQ(R().GetUseTower(), "Bear1");
  // A repair marks the record as changed but sets no time for a write, so 3 s later the file is
  // still empty.
  EXPECT_TRUE(R().IsDirty());
  app.Advance(3);
  EXPECT_EQ(Stored(), "");
  // An unrelated change that does ask for a write takes the repair along, since a write covers the
  // whole tree.
  R().SetEnableMusic(0);
  app.Advance(2.1f);
  EXPECT_TRUE(json::parse(Stored())["m_Hero"].contains("Bear1"));
}

// Changes of one frame make one write; a change that may wait goes with an urgent one, with a
// scene change at the end of that frame, with Flush, and is dropped with the data by Init.
TEST_F(RecordTest, WritesAreCoalesced) {
  const uint64_t start = R().GetWriteCount();
  // Five gains, a mark that may wait and a spend, all in one frame: the urgent ones set the time,
  // and the single write holds the mark as well.
  for (int i = 0; i < 5; ++i) R().AddData(ESaveNumType::Honey, 1, EDataGetType::Buy);
  R().SetTowerIntr("YuSan");
  R().DelTili(1);
  app.StepFrames(1);
  EXPECT_EQ(R().GetWriteCount(), start + 1);
  EXPECT_EQ(json::parse(Stored())["m_SetTowerIntr"]["YuSan"], 1);
  app.Advance(3);
  EXPECT_EQ(R().GetWriteCount(), start + 1) << "nothing left to write";

  // A scene change.
  app.Boot();
  R().SetTowerIntr("HuoGuo");
  app.StepFrames(1);
  // One frame is not enough for a mark that may wait 2 s, so the write that follows is due to the
  // scene change alone.
  EXPECT_EQ(R().GetWriteCount(), start + 1);
  engine::Director::GetInstance().ReplaceScene(engine::Scene::Create());
  app.StepFrames(1);
  EXPECT_EQ(R().GetWriteCount(), start + 2);
  EXPECT_EQ(json::parse(Stored())["m_SetTowerIntr"]["HuoGuo"], 1);

  // Flush, and Init.
  R().SetTowerIntr("LengDong");
  EXPECT_TRUE(R().Flush());
  EXPECT_EQ(R().GetWriteCount(), start + 3);
  // Flush with nothing changed is a success, not a failure, and leaves the file alone.
  EXPECT_TRUE(R().Flush());
  EXPECT_EQ(R().GetWriteCount(), start + 3) << "nothing to write";
  R().SetTowerIntr("MuChui");
  // Init drops the change and also the write that was due for it; otherwise the fresh defaults
  // would overwrite the stored record 2 s later.
  R().Init();
  EXPECT_FALSE(R().IsDirty());
  app.Advance(3);
  EXPECT_EQ(R().GetWriteCount(), start + 3);
}

// Whatever the moment the app ends (a frame's end, the middle of the wait of a change that may
// wait, a scene change, a focus loss), the file holds every urgent change made before the last
// frame's end, every change that waits 2 s made 2 s before, every change that waits for the scene
// made before the last write, and the exit's flush the rest: nothing the rule keeps is lost.
TEST_F(RecordTest, NothingTheRuleKeepsIsLost) {
  app.Boot();
  // Each purchase adds one honey, so this count is also the balance the file must show after each
  // frame.
  int urgent = 0;
  // The rhythm of the urgent changes: often, then none for long stretches (a battle without a
  // purchase), so that the changes that wait for the scene wait for a scene change.
  const auto buysAt = [](int frame) { return frame % 7 == 0 && (frame < 150 || frame > 330); };
  int lastWrite = 0;  // the last frame whose end wrote what waits for the scene
  for (int frame = 1; frame <= 400; ++frame) {
    // A purchase, every 5th frame a mark that may wait 2 s, every 3rd one that waits for the
    // scene, and now and then a scene change.
    if (buysAt(frame)) {
      R().AddData(ESaveNumType::Honey, 1, EDataGetType::Buy);
      ++urgent;
    }
    // Marks are named after the frame that made them, so the checks below can tell from the name
    // alone how old each one is.
    if (frame % 5 == 0) R().SetEggsID(frame);
    if (frame % 3 == 0) R().TutorialOnFinish("t" + std::to_string(frame), true);
    const bool sceneChange = frame % 97 == 0;
    if (sceneChange) engine::Director::GetInstance().ReplaceScene(engine::Scene::Create());
    const uint64_t writes = R().GetWriteCount();
    app.StepFrames(1);
    if (R().GetWriteCount() > writes) lastWrite = frame;
    // A purchase or a scene change has to be written in its own frame, not in the one after.
    if (buysAt(frame) || sceneChange) {
      EXPECT_EQ(lastWrite, frame) << "frame " << frame;
    }
    // A kill now: the file has every purchase so far ...
    const std::string text = Stored();
    // Before the first purchase, in frame 7, nothing has been written, so an empty file stands for
    // an empty record.
    const json file = text.empty() ? json::object() : json::parse(text);
    if (urgent > 0) {
      const json& parts = file["m_NumData"];
      // The balance is worked out from the two stored parts here, without the record's own
      // accessor, as the file is what would be left after a kill.
      const int64_t honey =
          (parts["data7"].get<int64_t>() + parts["data8"].get<int64_t>()) / g_MoneyScale;
      ASSERT_EQ(honey, urgent) << "frame " << frame;
    }
    // ... every mark that may wait 2 s made 2 s (120 frames) and more before ...
    for (int f = 5; f + 121 <= frame; f += 5)
      ASSERT_TRUE(file.contains("m_Eggs") && file["m_Eggs"].contains(std::to_string(f)))
          << "mark of frame " << f << " at frame " << frame;
    // ... and every mark that waits for the scene made up to the last write.
    const json& marks =
        file.contains("m_GlobalTutorial") ? file["m_GlobalTutorial"] : json::array();
    for (int f = 3; f <= lastWrite; f += 3)
      ASSERT_NE(std::find(marks.begin(), marks.end(), json("t" + std::to_string(f))), marks.end())
          << "mark of frame " << f << " at frame " << frame;
  }
  // The exit writes the rest.
  ASSERT_TRUE(R().Flush());
  // After the last flush the lists in the file equal those in memory, so even marks made in the
  // final frames are there.
  EXPECT_EQ(json::parse(Stored())["m_GlobalTutorial"], R().m_Data["m_GlobalTutorial"]);
  EXPECT_EQ(json::parse(Stored())["m_Eggs"], R().m_Data["m_Eggs"]);
}

// A finished tutorial waits for the scene's end, not for 2 s: the lessons of a battle make no
// write of their own while it lasts.
TEST_F(RecordTest, FinishedTutorialsWaitForTheScene) {
  app.Boot();
  const uint64_t start = R().GetWriteCount();
  // Three lessons with 30 s after each make 90 s, far beyond the 2 s limit, and still without a
  // write.
  for (const char* name : {"Build", "LvUp", "SpeedUp"}) {
    R().TutorialOnFinish(name, false);
    app.Advance(30);
  }
  EXPECT_EQ(R().GetWriteCount(), start);
  EXPECT_TRUE(R().IsDirty());
  engine::Director::GetInstance().ReplaceScene(engine::Scene::Create());
  app.StepFrames(1);
  // All three names go into the single write that the scene change brings.
  EXPECT_EQ(R().GetWriteCount(), start + 1);
  EXPECT_EQ(json::parse(Stored())["m_Tutorial"], R().m_Data["m_Tutorial"]);
}

TEST_F(RecordTest, FlagsAndSettings) {
  R().m_Data = json::object();  // an old file with none of the flags
  EXPECT_FALSE(R().IsAlreadyLogin());
  EXPECT_FALSE(R().IsClickOutPass());
  // Asking about an absent flag puts its default into the tree. The lines below show the same for
  // the month gift, its time and the music switch.
  EXPECT_EQ(R().m_Data["m_IsClickOutPass"], 0);
  EXPECT_FALSE(R().HasGetGift());
  // Not every absent flag means no: drop gifts count as on, and so do music, sound and the
  // register purchase further down.
  EXPECT_TRUE(R().IsDropGift());
  EXPECT_FALSE(R().IsMoreHoney());
  EXPECT_FALSE(R().IsMonthGift());
  EXPECT_EQ(R().m_Data["m_IsMonthGift"], false);
  EXPECT_EQ(R().GetMonthGiftMonth(), std::nullopt);
  EXPECT_EQ(R().m_Data["m_MonthGiftTime"], 0);
  EXPECT_EQ(R().GetEnableMusic(), 1);
  EXPECT_EQ(R().GetEnableSoundEffect(), 1);
  EXPECT_EQ(R().m_Data["m_isEnableMusic"], 1);
  EXPECT_TRUE(R().IsBuyRegister());

  R().setClickOutPass(2);
  EXPECT_TRUE(R().IsClickOutPass());
  R().SetDropGift(0);
  EXPECT_FALSE(R().IsDropGift());
  R().SetEnableSoundEffect(0);
  EXPECT_EQ(R().GetEnableSoundEffect(), 0);
  R().SetGetGift();
  EXPECT_TRUE(R().HasGetGift());
  R().setBuyRegister(1);
  EXPECT_EQ(R().m_Data["m_IsBuyRegister"], 1);
  clock->Set(1689000000);  // July 2023
  R().SetMonthGiftMonth();
  EXPECT_EQ(R().GetMonthGiftMonth(), "07");

  // Flags that start out unset and turn true with their setter, which takes no value; each must
  // change its own flag, since the question before it expects false.
  const struct {
    std::function<bool()> is;
    std::function<void()> set;
  } once[] = {
      {[] { return R().IsAlreadyLogin(); }, [] { R().SetAlreadyLogin(); }},
      {[] { return R().IsBuyFirstGift(); }, [] { R().SetBuyFirstGift(); }},
      {[] { return R().IsBuyOnLineGift(); }, [] { R().SetOnLineGift(); }},
      {[] { return R().IsBuyLevelGift(); }, [] { R().SetLevelGift(); }},
      {[] { return R().IsFirstGift(); }, [] { R().SetFirstGift(); }},
  };
  for (const auto& f : once) {
    EXPECT_FALSE(f.is());
    f.set();
    EXPECT_TRUE(f.is());
  }
}

// ---- currencies ----

TEST_F(RecordTest, CurrencyNeverStoredReadsMinusOneAndAGainOfZeroCreatesIt) {
  for (int kind : {ESaveNumType::Normal, ESaveNumType::Diamond, ESaveNumType::Tili,
                   ESaveNumType::Honey, ESaveNumType::RestartNumber, ESaveNumType::AddTime})
    EXPECT_EQ(R().GetData(kind), -1) << kind;
  // A gain of 0 is the way to turn "never stored" into a real balance of 0: both parts appear, but
  // no event is reported since nothing was gained.
  R().AddData(ESaveNumType::Diamond, 0, EDataGetType::Free);
  EXPECT_EQ(R().GetData(ESaveNumType::Diamond), 0);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(R().m_Data["m_NumData"], json::parse(R"({"data3": 0, "data4": 0})"));
  app.StepFrames(1);
  EXPECT_FALSE(Stored().empty()) << "a grant is written at the end of its frame";
  // Either part alone is not a balance.
  R().m_Data["m_NumData"] = {{"data7", 14}};
  // With its second part absent the currency reads as never stored, although 14 would be 2 pieces
  // of honey at a scale of 7.
  EXPECT_EQ(R().GetData(ESaveNumType::Honey), -1);
  // Kinds that are never saved are refused.
  R().AddData(ESaveNumType::Normal, 5, EDataGetType::Free);
  EXPECT_TRUE(engine::LogContains("Record:AddData 1 is not a saved currency"));
  EXPECT_FALSE(R().DelData(ESaveNumType::AddTime, 1));
}

TEST_F(RecordTest, SplitHoldsOverTheWholePercentageRange) {
  // Tries each percentage the split may use, with small, odd and the largest allowed gains, to
  // find any rounding that loses or adds a piece.
  for (int p = Record::kSplitMin; p <= Record::kSplitMax; ++p) {
    random->percent = p;
    for (int64_t count : {int64_t{1}, int64_t{5}, int64_t{37}, Record::kMaxGain}) {
      // The split is drawn only when a currency starts from nothing, so the record is reset before
      // each gain.
      R().Init();
      R().AddData(ESaveNumType::Honey, count, EDataGetType::Free);
      ASSERT_EQ(R().GetData(ESaveNumType::Honey), count) << "p " << p;
      const int64_t first = R().m_Data["m_NumData"]["data7"];
      const int64_t second = R().m_Data["m_NumData"]["data8"];
      // The first part is p percent of the count, rounded to a whole piece and then scaled; the
      // second is the rest. With 10 pieces and 30 percent: (300 + 50) / 100 = 3 pieces, and 7
      // remain. With 1 piece and 30 percent the first part is 0.
      EXPECT_EQ(first, (count * p + 50) / 100 * g_MoneyScale);
      EXPECT_EQ(first % g_MoneyScale, 0);
      EXPECT_EQ(second % g_MoneyScale, 0);
      EXPECT_EQ(first + second, count * g_MoneyScale);
    }
  }
  // The range is asked of the random source itself, so the loop above covers exactly what play can
  // draw.
  EXPECT_EQ(random->lastLo, Record::kSplitMin);
  EXPECT_EQ(random->lastHi, Record::kSplitMax);
}

TEST_F(RecordTest, GainsAndSpendsChangeTheSecondPartUntilTheBalanceIsZero) {
  random->percent = 30;
  R().AddData(ESaveNumType::Diamond, 10, EDataGetType::Quest);
  // The scale is 7: 3 pieces are stored as 21 and 7 pieces as 49, which together make 70, or 10
  // cookies.
  EXPECT_EQ(R().m_Data["m_NumData"], json::parse(R"({"data3": 21, "data4": 49})"));
  R().AddData(ESaveNumType::Diamond, 5, EDataGetType::Quest);
  // The first part stays at 21, and the gain of 5 goes into the second: 49 + 5 * 7 = 84.
  EXPECT_EQ(R().m_Data["m_NumData"], json::parse(R"({"data3": 21, "data4": 84})"));
  // The second part becomes 84 - 15 * 7 = -21, which cancels the 21 of the first. Only the sum is
  // checked against 0, never a part by itself.
  EXPECT_TRUE(R().DelData(ESaveNumType::Diamond, 15));
  EXPECT_EQ(R().GetData(ESaveNumType::Diamond), 0);
  EXPECT_EQ(R().m_Data["m_NumData"]["data4"], -21);  // the second part may be negative
  EXPECT_EQ(random->draws, 1);
  random->percent = 70;
  R().AddData(ESaveNumType::Diamond, 5, EDataGetType::Quest);  // a new split
  EXPECT_EQ(random->draws, 2);
  // From a balance of 0 a new split is drawn: (5 * 70 + 50) / 100 = 4 pieces give 28, and the last
  // piece gives 7.
  EXPECT_EQ(R().m_Data["m_NumData"], json::parse(R"({"data3": 28, "data4": 7})"));
  EXPECT_EQ(R().GetData(ESaveNumType::Diamond), 5);
}

// A refused spend or gain must leave no trace: not in the tree, in the use counters, in the events
// or in the file.
TEST_F(RecordTest, RefusedSpendsAndGainsChangeNothing) {
  R().AddData(ESaveNumType::Diamond, 2, EDataGetType::Free);
  R().AddData(ESaveNumType::Honey, 1, EDataGetType::Free);
  R().AddData(ESaveNumType::RestartNumber, 1, EDataGetType::Free);
  // The three grants above reported events of their own, which would otherwise be taken for those
  // of the refused calls.
  host::GetAnalytics().Clear();
  const json data = R().m_Data;
  store::ClearMemoryStore();  // any save would show

  EXPECT_FALSE(R().DelData(ESaveNumType::Diamond, 3));
  EXPECT_FALSE(R().DelData(ESaveNumType::Honey, 2));
  EXPECT_FALSE(R().DelData(ESaveNumType::RestartNumber, 5));
  EXPECT_FALSE(R().DelData(ESaveNumType::Tili, 1));  // never stored
  EXPECT_FALSE(R().DelData(ESaveNumType::Diamond, -1));
  EXPECT_TRUE(engine::LogContains("Record:DelData count < 0"));
  R().AddData(ESaveNumType::Diamond, -5, EDataGetType::Free);
  EXPECT_TRUE(engine::LogContains("Record:AddData count < 0"));
  R().AddData(ESaveNumType::Diamond, Record::kMaxGain + 1, EDataGetType::Active);
  EXPECT_TRUE(engine::LogContains("is out of range"));

  EXPECT_EQ(R().m_Data, data);
  EXPECT_EQ(R().GetData(ESaveNumType::Diamond), 2);
  EXPECT_EQ(g_useHoney, 0);
  EXPECT_EQ(g_restartNumber, 0);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(Stored(), "");

  // A balance is kept below its bound.
  SetBalance(ESaveNumType::Diamond, Record::kMaxBalance - 1);
  // A gain that would pass the bound is refused as a whole, not cut down to fit: 2 on top of bound
  // - 1 adds nothing, while 1 reaches the bound exactly.
  R().AddData(ESaveNumType::Diamond, 2, EDataGetType::Buy);
  EXPECT_EQ(R().GetData(ESaveNumType::Diamond), Record::kMaxBalance - 1);
  R().AddData(ESaveNumType::Diamond, 1, EDataGetType::Buy);
  EXPECT_EQ(R().GetData(ESaveNumType::Diamond), Record::kMaxBalance);
}

TEST_F(RecordTest, SpendsThatHappenAreCountedAndReported) {
  g_MacAddress = "a4:5e:60:c2:11:09";
  R().AddData(ESaveNumType::Honey, 3, EDataGetType::Buy);
  R().AddData(ESaveNumType::RestartNumber, 2, EDataGetType::Gift);
  ASSERT_EQ(Events().size(), 2u);
  // The event name holds the currency kind and the way it was gained, the label the amount: 3
  // honey, kind 4, by Buy, way 2, give "getMoneyType4_2" and "3".
  EXPECT_EQ(Events()[0], (host::Analytics::Event{"getMoneyType4_2", "3"}));
  EXPECT_EQ(Events()[1], (host::Analytics::Event{"getMoneyType5_4", "2"}));

  EXPECT_TRUE(R().DelData(ESaveNumType::Honey, 2));
  EXPECT_TRUE(R().DelData(ESaveNumType::RestartNumber, 2));
  // A spend of 0 succeeds, so a price of 0 needs no special treatment by callers, but it adds
  // neither to the counters nor to the events.
  EXPECT_TRUE(R().DelData(ESaveNumType::Honey, 0));  // nothing spent: no event
  EXPECT_EQ(g_useHoney, 2);
  EXPECT_EQ(g_restartNumber, 2);
  ASSERT_EQ(Events().size(), 4u);
  // Spends are labelled with a digest of the MAC and the amount, here "_2". The address itself
  // must not leave the game in any event, which the loop below checks on each label.
  const std::string label = Util::KeyDigest(g_MacAddress) + "_2";
  EXPECT_EQ(Events()[2], (host::Analytics::Event{"useMoneyType4", label}));
  EXPECT_EQ(Events()[3], (host::Analytics::Event{"useMoneyType5", label}));
  for (const auto& e : Events()) EXPECT_EQ(e.label.find("a4:5e"), std::string::npos);
  Reload();
  EXPECT_EQ(R().GetData(ESaveNumType::Honey), 1);
  EXPECT_EQ(R().GetData(ESaveNumType::RestartNumber), 0);
  EXPECT_EQ(R().GetBuyDiamond(), 0);
  EXPECT_EQ(R().GetFreeDiamond(), 0);
  EXPECT_EQ(R().GetUseMoneyType(4), 0);
}

TEST_F(RecordTest, FirstEnterGameGrantsTheStartingBalances) {
  FirstEnterGame();
  EXPECT_EQ(R().GetData(ESaveNumType::Tili), 5);
  // Cookies are granted with an amount of 0, so they read 0 and not -1, and only the other three
  // grants appear as events.
  EXPECT_EQ(R().GetData(ESaveNumType::Diamond), 0);
  EXPECT_EQ(R().GetData(ESaveNumType::Honey), 1);
  EXPECT_EQ(R().GetData(ESaveNumType::RestartNumber), 1);
  const std::vector<host::Analytics::Event> expected = {
      {"getMoneyType3_1", "5"}, {"getMoneyType4_1", "1"}, {"getMoneyType5_1", "1"}};
  EXPECT_EQ(Events(), expected);
  EXPECT_TRUE(g_ChangeTili);
}

// ---- stamina ----

TEST_F(RecordTest, StaminaCapPeriodsStampingAndTheOwedFlag) {
  const int64_t kLater = kRecordNow + 600;
  // The time is stamped, and the change flag set, exactly when the balance changes: a gain at the
  // cap does neither. The owed flag is cleared by a spend and by a trim, but a gain leaves it as
  // it was. During an unlimited period a spend takes nothing, and a balance above the cap stays.
  const struct {
    const char* name;
    int64_t start;  // -1: never stored
    bool period;
    int owed;
    std::function<void()> op;
    int64_t balance;
    bool stamped;
    int owedAfter;
  } cases[] = {
      {"AddTili 3 at 4 adds 1", 4, false, 1, [] { R().AddTili(3, EDataGetType::Free); }, 5, true,
       1},
      {"AddTili at the cap", 5, false, 0, [] { R().AddTili(3, EDataGetType::Free); }, 5, false, 0},
      {"AddTili 2 at 1", 1, false, 0, [] { R().AddTili(2, EDataGetType::Free); }, 3, true, 0},
      {"AddTili never stored", -1, false, 0, [] { R().AddTili(9, EDataGetType::Free); }, 5, true,
       0},
      {"DelTili 2 at 1", 1, false, 1, [] { R().DelTili(2); }, 0, true, 0},
      {"DelTili 1 at 5", 5, false, 1, [] { R().DelTili(1); }, 4, true, 0},
      {"DelTili during a period", 3, true, 1, [] { R().DelTili(1); }, 3, false, 1},
      {"GetTili never stored", -1, false, 0, [] { R().GetTili(); }, 5, true, 0},
      {"GetTili above the cap trims", 7, false, 1, [] { R().GetTili(); }, 5, true, 0},
      {"GetTili above the cap in a period", 7, true, 1, [] { R().GetTili(); }, 7, false, 1},
      {"GetTili within the cap", 2, false, 1, [] { R().GetTili(); }, 2, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clock->Set(static_cast<double>(kRecordNow));
    R().Init();
    if (c.start >= 0) SetBalance(ESaveNumType::Tili, c.start);
    // The period ends 1000 s after the moment of the operation, so it is still running when the
    // operation is called.
    if (c.period) R().m_Data["m_Tili"]["m_NoDelTili"] = kLater + 1000;
    R().m_Data["m_IsDelTili"] = c.owed;
    g_ChangeTili = false;
    // The clock moves on 600 s between the setup and the operation, so a fresh stamp can be told
    // from the one made by Init.
    clock->Set(static_cast<double>(kLater));
    c.op();
    EXPECT_EQ(R().GetData(ESaveNumType::Tili), c.balance);
    EXPECT_EQ(R().GetTiliChangeTime(), c.stamped ? kLater : kRecordNow);
    EXPECT_EQ(g_ChangeTili, c.stamped);
    EXPECT_EQ(R().GetDelTiliFlag(), c.owedAfter);
  }
}

TEST_F(RecordTest, StampingCreatesAMissingStaminaTable) {
  R().m_Data.erase("m_Tili");
  // Without the table the last change reads as 0 and no period is running; the first stamp then
  // builds the table again.
  EXPECT_EQ(R().GetTiliChangeTime(), 0);
  EXPECT_FALSE(R().IsNoDelTili());
  R().SetTiliChangeTime(kRecordNow + 5);
  EXPECT_EQ(R().GetTiliChangeTime(), kRecordNow + 5);
  Reload();
  EXPECT_EQ(R().GetTiliChangeTime(), kRecordNow + 5);
  R().SetRecordDelTiliFlag(1);
  Reload();
  EXPECT_EQ(R().GetDelTiliFlag(), 1);
}

TEST_F(RecordTest, StaminaPeriodsStackAndExpire) {
  const int64_t month = 30 * kDaySeconds;
  // A grant without a number of days is worth 30 days.
  R().AddNoDelTili();
  R().AddNoDelTili();
  // The second grant is added to the end of the first, not to the present moment, so no paid day
  // is lost: two grants make 60 days.
  EXPECT_EQ(R().m_Data["m_Tili"]["m_NoDelTili"], kRecordNow + 2 * month);
  EXPECT_EQ(R().GetData(ESaveNumType::Tili), 5);
  EXPECT_TRUE(R().IsNoDelTili());
  // The time left is one second less than the distance to the end, and it stops at 0, which is
  // what the last second of the period shows below.
  EXPECT_EQ(R().GetNoDelLeftTime(), 2 * month - 1);

  const int64_t end = kRecordNow + 2 * month;
  clock->Set(static_cast<double>(end));
  EXPECT_TRUE(R().IsNoDelTili());  // the end second counts
  EXPECT_EQ(R().GetNoDelLeftTime(), 0);
  clock->Set(static_cast<double>(end + 1));
  EXPECT_FALSE(R().IsNoDelTili());

  const int64_t later = end + 10 * kDaySeconds;
  clock->Set(static_cast<double>(later));
  R().AddNoDelTili(3);
  // Once a period is over, a new one counts from now; adding to the old end, 10 days ago, would
  // give 3 days that have already passed.
  EXPECT_EQ(R().m_Data["m_Tili"]["m_NoDelTili"], later + 3 * kDaySeconds);
  Reload();
  EXPECT_TRUE(R().IsNoDelTili());

  // Days below 0 or above the limit are refused, and the running period keeps its end.
  R().AddNoDelTili(-1);
  R().AddNoDelTili(Record::kMaxPeriodDays + 1);
  EXPECT_EQ(R().m_Data["m_Tili"]["m_NoDelTili"], later + 3 * kDaySeconds);
}

TEST_F(RecordTest, RestartPeriodsStackAndEndedOnesAreCleared) {
  const int64_t month = 30 * kDaySeconds;
  R().SetAuthorityRestart(1, kRecordNow, month);
  clock->Advance(3600);
  R().SetAuthorityRestart(1, Now(), month);
  // The second grant comes an hour after the first. The start moves to the new moment, while the
  // end becomes the old end plus another 30 days, so the hour already used is not given back.
  EXPECT_EQ(R().GetAuthorityRestart(),
            (Record::AuthorityRestart{1, kRecordNow + 3600, kRecordNow + 2 * month}));

  ASSERT_TRUE(R().Flush());
  // A restart period is over in its end second itself, while the stamina period above still counts
  // that second.
  clock->Set(static_cast<double>(kRecordNow + 2 * month));
  store::ClearMemoryStore();
  EXPECT_EQ(R().GetAuthorityRestart(), (Record::AuthorityRestart{}));
  EXPECT_EQ(R().m_Data["m_AuthorityRestart"],
            json::parse(R"({"endDate":0,"isBuyRestart":0,"startDate":0})"));
  app.Advance(3);
  EXPECT_EQ(Stored(), "") << "the read wrote nothing";
  // The read cleared the ended period in memory and left the record marked as changed, so this
  // flush has something to write.
  ASSERT_TRUE(R().Flush());
  EXPECT_EQ(json::parse(Stored())["m_AuthorityRestart"],
            json::parse(R"({"endDate":0,"isBuyRestart":0,"startDate":0})"));

  // A grant after the end counts from now; (0) ends a period.
  R().SetAuthorityRestart(1, Now(), 10);
  // The old end was cleared, so the 10 seconds are added to the present moment.
  EXPECT_EQ(R().GetAuthorityRestart().endDate, Now() + 10);
  R().SetAuthorityRestart(0);
  EXPECT_EQ(R().GetAuthorityRestart(), (Record::AuthorityRestart{}));

  // Absent or text-valued tables.
  R().m_Data.erase("m_AuthorityRestart");
  EXPECT_EQ(R().GetAuthorityRestart(), (Record::AuthorityRestart{}));
  EXPECT_TRUE(R().m_Data.contains("m_AuthorityRestart"));
  // Text in place of the dates reads as 0. An end of 0 is not taken for a period that has run out,
  // so the mark for the purchase stays 1.
  R().m_Data["m_AuthorityRestart"] = {{"endDate", ""}, {"isBuyRestart", 1}, {"startDate", ""}};
  EXPECT_EQ(R().GetAuthorityRestart(), (Record::AuthorityRestart{1, 0, 0}));
  R().SetAuthorityRestart(1, Now(), -5);
  EXPECT_TRUE(engine::LogContains("Record:SetAuthorityRestart -5 seconds is out of range"));
}

// ---- sign-in and awards ----

TEST_F(RecordTest, DayAwardTimeRunsToOneSecondAfterMidnight) {
  // The answer is the distance to the next local midnight plus one second: at 23:59:59 it is 1 + 1
  // = 2, at 00:00:00 it is 86400 + 1 = 86401. In the zone "CST-8" local time runs 8 hours ahead of
  // UTC, so its midnight comes 8 * 3600 seconds earlier in Unix time.
  const struct {
    const char* zone;
    const char* localTime;  // seconds after midnight in that zone
    int64_t unix;
    int64_t left;
  } cases[] = {
      {"UTC", "23:59:59", 1700006399, 2},
      {"UTC", "00:00:00", 1700006400, 86401},
      {"UTC", "00:00:01", 1700006401, 86400},
      {"UTC", "12/31 23:59:59", 1704067199, 2},  // over the year's end
      {"CST-8", "23:59:59", 1700006399 - 8 * 3600, 2},
  };
  for (const auto& c : cases) {
    engine::SetTimeZone(c.zone);
    clock->Set(static_cast<double>(c.unix));
    EXPECT_EQ(R().GetDayAwardLeftTime(), c.left) << c.zone << " " << c.localTime;
  }
}

TEST_F(RecordTest, WeekGiftAndSignIn) {
  EXPECT_FALSE(R().IsGetDayAward());
  EXPECT_EQ(R().GetNumberData(), 0);
  // Taking the award raises the count and notes the day. A day later the award is open again.
  R().AddNumberData();
  EXPECT_EQ(R().GetNumberData(), 1);
  EXPECT_TRUE(R().IsGetDayAward());
  clock->Advance(kDaySeconds);
  EXPECT_FALSE(R().IsGetDayAward());
  R().m_Data.erase("m_WeekGift");
  EXPECT_EQ(R().GetNumberData(), 0);

  EXPECT_EQ(R().getRigster(), (Record::RegisterState{1, 0, std::string("11/14/23")}));
  // The arguments come as loop, day text, number of days, while the state lists the number before
  // the text; mind the order when changing either.
  R().setRegister(2, std::string("11/10/23"), 4);
  EXPECT_EQ(R().getRigster(), (Record::RegisterState{2, 4, std::string("11/10/23")}));
  // Without arguments the sign-in starts over: loop 1, 0 days, and today's date, which is the 15th
  // because the clock moved on a day above.
  R().setRegister();
  EXPECT_EQ(R().getRigster(), (Record::RegisterState{1, 0, std::string("11/15/23")}));
  R().m_Data.erase("m_Register");
  EXPECT_EQ(R().getRigster().registerDay, "11/15/23");
}

// ---- heroes, equipment, tree ----

TEST_F(RecordTest, HeroesAndEquipmentDefaultsAndSwaps) {
  // With no hero stored, asking for the one in use gives the player Bear1, owned and in use, and
  // not just a name. Equipment works the same way with Equip1 at level 1.
  EXPECT_EQ(R().GetUseTower(), "Bear1");
  EXPECT_TRUE(R().IsBuyHero("Bear1"));
  EXPECT_TRUE(R().IsUseHero("Bear1"));
  EXPECT_EQ(R().GetUseEquip(), (std::pair<std::string, int>{"Equip1", 1}));
  EXPECT_TRUE(R().IsUseEquip("Equip1"));

  // A hero not owned cannot be put in use.
  R().SetUseHero("Bear3");
  EXPECT_FALSE(R().IsBuyHero("Bear3"));
  EXPECT_EQ(R().GetUseTower(), "Bear1");
  // An added hero is the one in use; adding an owned hero again makes it the one in use.
  R().AddHero("Bear3");
  EXPECT_EQ(R().GetUseTower(), "Bear3");
  EXPECT_FALSE(R().IsUseHero("Bear1"));
  R().AddHero("Bear1");
  EXPECT_EQ(R().GetUseTower(), "Bear1");
  EXPECT_TRUE(R().IsBuyHero("Bear3"));

  // A skill with no entry is at level 1, and the gain counts from there: 1 + 2 = 3.
  EXPECT_EQ(R().GetSkillLvl("Bear2"), 1);
  R().AddSkillLvl("Bear2", 2);
  EXPECT_EQ(R().GetSkillLvl("Bear2"), 3);

  // An equipment level-up of an absent entry makes it owned, not in use.
  R().AddEquipLvl("Equip3", 4);
  EXPECT_TRUE(R().IsBuyEquip("Equip3"));
  EXPECT_FALSE(R().IsUseEquip("Equip3"));
  EXPECT_EQ(R().GetEquipLvl("Equip3"), 4);
  R().AddEquipLvl("Equip3", 1);
  EXPECT_EQ(R().GetEquipLvl("Equip3"), 5);
  R().m_Data["m_Equip"]["Equip4"] = {{"isUse", 0}};
  // An owned entry without a level reads 1, yet a level-up of 2 brings it to 2 and not 3: for
  // equipment an absent level counts as 0 when adding, unlike the skill levels above.
  EXPECT_EQ(R().GetEquipLvl("Equip4"), 1);
  R().AddEquipLvl("Equip4", 2);
  EXPECT_EQ(R().GetEquipLvl("Equip4"), 2);
  R().SetUseEquip("Equip3");
  // Putting one piece in use takes the other out of use, so that a single piece is in use at a
  // time.
  EXPECT_EQ(R().GetUseEquip(), (std::pair<std::string, int>{"Equip3", 5}));
  EXPECT_FALSE(R().IsUseEquip("Equip1"));
  R().SetUseEquip("Equip5");  // not owned
  EXPECT_TRUE(R().IsUseEquip("Equip3"));
  EXPECT_EQ(R().GetEquipLvl("Equip5"), 1);

  Reload();
  EXPECT_EQ(R().GetUseTower(), "Bear1");
  EXPECT_EQ(R().GetUseEquip().first, "Equip3");
}

TEST_F(RecordTest, LifeTreeIsRepairedWhenIncomplete) {
  R().AddTreeLvl(3, 7);
  EXPECT_EQ(R().getTree(), (Record::Tree{3, 7}));
  // If either number is absent or is text, both go back to the defaults. The readable 3 or 7 is
  // not kept, since the two values belong together.
  for (const char* broken : {R"({"lvl": 3})", R"({"life": 7})", R"({"lvl": "3", "life": 7})"}) {
    R().m_Data["m_Tree"] = json::parse(broken);
    EXPECT_EQ(R().getTree(), (Record::Tree{1, 5})) << broken;
    EXPECT_EQ(R().m_Data["m_Tree"], json::parse(R"({"life": 5, "lvl": 1})"));
  }
  R().m_Data.erase("m_Tree");
  EXPECT_EQ(R().getTree(), (Record::Tree{1, 5}));
}

// ---- size, shape and ranges of a stored record ----

// A record of many keys loads in O(n log n): one of 60,000 keys (878 KB, within the bounds of a
// record) is read whole; one of 500,000 keys (6 MB) is no record and is kept aside unread.
TEST_F(RecordTest, ManyKeysLoadOrAreRefusedWithoutASlowLoad) {
  // Builds a record with an egg count in front and n tower marks after it. The names start at
  // 1000000, so they all have seven digits and none repeats.
  auto keys = [](int n) {
    std::string text = "{\"m_EggsNum\":4,\"m_SetTowerIntr\":{";
    for (int i = 0; i < n; ++i) text += (i ? ",\"" : "\"") + std::to_string(1000000 + i) + "\":1";
    return text + "}}";
  };
  const std::string sixty = keys(60000);
  // Makes sure the text lies under the byte bound, and the later one far over it, should the bound
  // ever be changed.
  ASSERT_LT(sixty.size(), Record::kMaxRecordBytes);
  ASSERT_TRUE(store::SaveContentToFile(R().GetKey(), Record::kFileName, sixty));
  Reload();
  EXPECT_EQ(R().GetEggsNum(), 4);
  // The last of the 60000 keys, 1000000 + 59999: finding it shows that the whole table was read.
  EXPECT_TRUE(R().GetTowerIntr("1059999"));

  const std::string many = keys(500000);
  ASSERT_GT(many.size(), 5 * Record::kMaxRecordBytes);
  ASSERT_TRUE(store::SaveContentToFile(R().GetKey(), Record::kFileName, many));
  Reload();
  EXPECT_TRUE(engine::LogContains("larger than a save record can be"));
  EXPECT_TRUE(
      store::FileExists(std::string(Record::kFileName) + ".bad-" + std::to_string(kRecordNow)));
  // The copy before it is what the player had.
  EXPECT_TRUE(engine::LogContains("Record:Load read from the previous copy"));
  // The count of 4 comes from the record with 60000 keys, which became the previous copy when the
  // larger one was written over it.
  EXPECT_EQ(R().GetEggsNum(), 4);
}

// Whatever a file holds, the accessors answer within what play can produce, and the numbers the
// screens build from stay small.
TEST_F(RecordTest, StoredNumbersAreBroughtIntoTheGamesRanges) {
  // Each stored value is far outside what play can reach, and the reading accessor brings it back:
  // levels to 1 at least and their maximum at most, marks and switches to their nearest valid
  // value. Stamina parts of 35 and -70 add up to less than nothing and read as the full 5, not 0.
  const struct {
    const char* what;
    const char* stored;  // merged into a fresh record
    std::function<int64_t()> read;
    int64_t expected;
  } cases[] = {
      {"stamina far above the cap", R"({"m_NumData": {"data5": 0, "data6": 98000000000}})",
       [] { return R().GetTili(); }, 5},
      {"negative stamina parts", R"({"m_NumData": {"data5": 35, "data6": -70}})",
       [] { return R().GetTili(); }, 5},
      {"cookies beyond the balance bound",
       R"({"m_NumData": {"data3": 0, "data4": 7000000000000000000}})",
       [] { return R().GetData(ESaveNumType::Diamond); }, Record::kMaxBalance},
      {"a huge skill level", R"({"m_SkillData": {"Bear1": 1e15}})",
       [] { return R().GetSkillLvl("Bear1"); }, Record::kMaxLevel},
      {"a negative equipment level", R"({"m_Equip": {"Equip1": {"curLvl": -7, "isUse": 1}}})",
       [] { return R().GetEquipLvl("Equip1"); }, 1},
      {"a huge tree level", R"({"m_Tree": {"lvl": 4000000000, "life": 5}})",
       [] { return R().getTree().lvl; }, Record::kMaxLevel},
      {"a huge home life", R"({"m_Tree": {"lvl": 2, "life": 2000000000}})",
       [] { return R().getTree().life; }, Record::kMaxTreeLife},
      {"no home life", R"({"m_Tree": {"lvl": 2, "life": -3}})", [] { return R().getTree().life; },
       1},
      {"a huge egg count", R"({"m_EggsNum": 9000000000000})", [] { return R().GetEggsNum(); },
       Record::kMaxCount},
      {"an open mark of no kind", R"({"m_Chapters": {"2": {"m_OpenedByPay": 77}}})",
       [] { return R().GetOpenStateOfChapter(2); }, 2},
      {"an owed flag of 5", R"({"m_IsDelTili": 5})", [] { return R().GetDelTiliFlag(); }, 1},
      {"a music switch of -9", R"({"m_isEnableMusic": -9})", [] { return R().GetEnableMusic(); },
       0},
      {"a sign-in loop of -4", R"({"m_Register": {"loop": -4, "numberDay": 1e12}})",
       [] { return R().getRigster().loop; }, 1},
      {"sign-in days without end", R"({"m_Register": {"loop": 2, "numberDay": 1e12}})",
       [] { return R().getRigster().numberDay; }, Record::kMaxCount},
      {"a week gift count without end", R"({"m_WeekGift": {"numberDay": 1e12, "getTime": 0}})",
       [] { return R().GetNumberData(); }, Record::kMaxCount},
      {"a star of 9", R"({"m_Chapters": {"1": {"1": {"Star": 9}}}})",
       [] { return R().GetLevelStar(1, 1); }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    R().Init();
    json d = R().m_Data;
    // The patch replaces only the members it names, so the rest of the record keeps its defaults
    // and only one value is out of range.
    d.merge_patch(json::parse(c.stored));
    ASSERT_TRUE(store::SaveContentToFile(R().GetKey(), Record::kFileName, d.dump()));
    Reload();
    EXPECT_EQ(c.read(), c.expected);
  }
}

// The probe's record: a stamina balance above 5 + 1e9 is cut back to the cap by the first read,
// in one step, and is never shown beyond it, even during an unlimited period that keeps it.
TEST_F(RecordTest, AnOversizedStaminaBalanceIsTrimmedToTheCap) {
  SetBalance(ESaveNumType::Tili, 14'000'000'000);
  // With the owed flag set, its return to 0 below shows that the trim went the regular way and did
  // not only change the number.
  R().m_Data["m_IsDelTili"] = 1;
  ASSERT_TRUE(R().Save());
  Reload();
  EXPECT_EQ(R().GetTili(), 5);
  EXPECT_EQ(R().GetData(ESaveNumType::Tili), 5);
  EXPECT_EQ(R().GetDelTiliFlag(), 0);
  Reload();
  EXPECT_EQ(R().GetData(ESaveNumType::Tili), 5) << "the trim was saved";

  SetBalance(ESaveNumType::Tili, 14'000'000'000);
  R().m_Data["m_Tili"]["m_NoDelTili"] = kRecordNow + kDaySeconds;
  // During the period the answer is limited to 5, but the stored balance is left as it is, so the
  // screens never get the large number.
  EXPECT_EQ(R().GetTili(), 5);
  EXPECT_EQ(R().GetData(ESaveNumType::Tili), 14'000'000'000);
}

// A save that cannot be written (here the temporary file cannot be made) tells the player once,
// on the running screen; the game goes on, and the next failure after a good save tells again.
TEST_F(RecordTest, AFailedSaveIsToldOnceOnScreen) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("pw_record_fail_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  engine::FileUtils::GetInstance().SetWritablePath(dir.string());
  store::UseMemoryStore(false);
  // A folder under the temporary file's name makes it impossible to create the file there.
  // Creating it also creates the record's own folder.
  const fs::path blocker = dir / (std::string(Record::kFileName) + ".tmp");
  fs::create_directories(blocker);
  app.Boot();
  // Counts the log line that goes with the message to the player, since the message itself fades
  // from the screen.
  auto tips = [] {
    int n = 0;
    for (const auto& l : engine::CapturedLog())
      n += l.find("the player is told that progress cannot be saved") != std::string::npos;
    return n;
  };
  // The first failure tells the player. The marks that follow change a record that still cannot be
  // written, and the count has to stay at 1.
  EXPECT_FALSE(R().Save());
  R().SetEggsID(2);
  R().SetFirstSkill();
  EXPECT_EQ(tips(), 1);
  const engine::Vec2 centre = engine::Director::GetInstance().GetVisibleCenter();
  auto pool = app.Scene()->GetChildByTag(GsMgr_TipPoolTag(centre.x));
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->GetChildren().size(), 1u) << "one tip on the screen";
  EXPECT_TRUE(engine::LogContains("Record:Save record.dat was not written"));
  EXPECT_TRUE(engine::LogContains("KeyedFileStore: cannot create record.dat.tmp"));
  EXPECT_TRUE(R().GetEggsID(2)) << "the game goes on with what it holds";

  fs::remove(blocker);
  // A save that succeeds ends the silence, so the next failure is news again and brings a second
  // message.
  EXPECT_TRUE(R().Save());
  fs::create_directories(blocker);
  R().SetEggsID(3);  // something to write: a save of what the file holds writes nothing
  EXPECT_FALSE(R().Save());
  EXPECT_EQ(tips(), 2);

  store::UseMemoryStore(true);
  engine::FileUtils::GetInstance().SetWritablePath("");
  fs::remove_all(dir);
}

// A child process books wins and saves each one, telling the parent after every save that
// returned; the parent kills it (SIGKILL) at a random moment, 100 times over the same folder.
// After every kill the record loads, and no win that a save had returned for is lost.
TEST_F(RecordTest, KilledAtRandomDuringSavesTheRecordAlwaysLoadsWithEveryWin) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("pw_record_kill_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  engine::FileUtils::GetInstance().SetWritablePath(dir.string());
  store::UseMemoryStore(false);
  // A fixed seed gives the same series of delays on each run of the test, though the kill can
  // still hit a different instruction.
  engine::Random jitter(20240611);
  // Kept over all 100 runs, as the same record goes on growing from one child to the next.
  int64_t acknowledged = 0;
  for (int run = 0; run < 100; ++run) {
    SCOPED_TRACE(run);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      // The child starts from the file and not from the parent's memory, so it adds to the wins
      // that survived the last kill.
      Reload();
      for (;;) {
        R().OnLevelWin(1, 1, 1);
        // Different exit codes tell a failed save from a failed report when the child stops by
        // itself.
        if (!R().Save()) ::_exit(3);
        const json* level = &R().m_Data["m_Chapters"]["1"]["1"];
        // The record's own win count is what gets reported, so the parent can compare it directly
        // with what it loads.
        const int64_t wins = (*level)["WinCount"].get<int64_t>();
        if (::write(pipeFds[1], &wins, sizeof wins) != sizeof wins) ::_exit(4);
      }
    }
    ::close(pipeFds[1]);
    ::usleep(static_cast<useconds_t>(jitter.Int(0, 30000)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Only an end by signal makes the run count; a child that stopped by itself would mean that a
    // save or a report had failed.
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
    // The pipe is read after the child is dead: numbers already sent stay readable, and the loop
    // stops at the end of the pipe since both write ends are closed.
    int64_t wins = 0;
    while (::read(pipeFds[0], &wins, sizeof wins) == sizeof wins) acknowledged = wins;
    ::close(pipeFds[0]);

    // The log is emptied so that the search below sees only the messages of this load and not
    // those of an earlier run.
    engine::ClearCapturedLog();
    Reload();
    EXPECT_FALSE(engine::LogContains("starting from the defaults"));
    const json* level = nullptr;
    // Asked with contains first, since a kill before the very first save leaves no chapters, and
    // then 0 wins is the right answer.
    if (R().m_Data.contains("m_Chapters")) level = &R().m_Data["m_Chapters"]["1"]["1"];
    const int64_t loaded =
        level && level->contains("WinCount") ? (*level)["WinCount"].get<int64_t>() : 0;
    // The file may be one win ahead when the child died between the save and the report: after 5
    // reported wins it holds 5 or 6.
    ASSERT_GE(loaded, acknowledged) << "a win that was saved is lost";
    ASSERT_LE(loaded, acknowledged + 1);
    // The next child goes on from the loaded number, so that is what its results have to be
    // measured against, even if it was never reported.
    acknowledged = loaded;
  }
  // If each child had died before its first save, all the checks above would have passed without
  // testing anything.
  EXPECT_GT(acknowledged, 0) << "the child got to save";
  // A ".bad-" file would mean that some load had met a record it could not read and had put it
  // aside.
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".bad-"), std::string::npos)
        << "nothing was ever damaged: " << e.path();
  // The store switch and the writable path are shared by the whole test process, so they go back
  // before the folder is removed.
  store::UseMemoryStore(true);
  engine::FileUtils::GetInstance().SetWritablePath("");
  fs::remove_all(dir);
}

}  // namespace
