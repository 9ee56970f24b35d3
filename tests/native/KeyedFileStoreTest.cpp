/*
 * Exercises saving and loading text files sealed with a key and their own file name: round trips,
 * damage, fallback to the backup, interrupted saves, refused names and copies kept aside. The
 * fixture points the store at a fresh temporary folder and stops the clock, so file names that
 * carry the time can be predicted. Tests save through Util, then use the raw helpers to damage or
 * inspect the stored bytes directly. The main suite runs once on disk and once in memory and
 * expects the same results from both; the last two tests run on disk alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "native/KeyedFileStore.h"

namespace fs = std::filesystem;
namespace Util = native::Util;
using Util::LoadStatus;

namespace {

// The key and the name both feed the digest spelled out in StoredFormIsStable, so changing either
// constant makes that literal wrong.
const std::string kKey = "device-7f3a-secret";
const std::string kName = "record.dat";
// Copies kept aside carry this time in their names, as in record.dat.bad-1700000000.
constexpr int64_t kNow = 1700000000;

// Every case runs against the data folder (false) and the in-memory store (true).
class KeyedFileStoreTest : public ::testing::TestWithParam<bool> {
 protected:
  // Log capture, clock, writable path and store choice are global and outlive a test, so each is
  // set here and undone in TearDown.
  void SetUp() override {
    engine::SetLogCapture(true);
    engine::ClearCapturedLog();
    engine::SetClock(std::make_shared<engine::VirtualClock>(static_cast<double>(kNow)));
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string tag = info->name();
    // The name of a parameterised test holds a slash, as in PlainWriteAndAppend/Disk, which would
    // otherwise become a subfolder of the temp path.
    for (char& c : tag)
      if (c == '/') c = '_';
    // The process id keeps parallel runs apart and the tag keeps tests apart; leftovers of a run
    // with the same id are removed first.
    root_ = fs::temp_directory_path() / ("pw_keyed_" + std::to_string(getpid()) + "_" + tag);
    fs::remove_all(root_);
    // The data folder sits one level below root_, so a name such as ../escape.dat that got through
    // would land in root_, where BadFileNamesAreRefused looks and TearDown cleans up.
    engine::FileUtils::GetInstance().SetWritablePath((root_ / "data").string());
    Util::ClearMemoryStore();
    Util::UseMemoryStore(GetParam());
  }
  void TearDown() override {
    Util::UseMemoryStore(false);
    Util::ClearMemoryStore();
    engine::FileUtils::GetInstance().SetWritablePath("");
    engine::SetClock(nullptr);
    engine::SetLogCapture(false);
    engine::ClearCapturedLog();
    std::error_code ec;
    // The error_code overload does not throw, so a folder that cannot be removed does not fail the
    // test.
    fs::remove_all(root_, ec);
  }

  static std::string Raw(const std::string& name) {
    return Util::ReadFile(name).value_or("<none>");
  }
  // Replaces the whole file with these bytes, unsealed and without a backup. A failed ASSERT
  // returns from this helper only; the calling test carries on.
  static void PutRaw(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(Util::WriteFile(name, bytes, false));
  }
  // The text a raw stored file opens to under kKey and kName, or "<invalid>".
  static std::string Opened(const std::string& name) {
    return native::OpenStoredText(kKey, kName, Raw(name)).value_or("<invalid>");
  }
  static bool AnyLogMentions(const std::string& s) {
    for (const auto& line : engine::CapturedLog())
      if (line.find(s) != std::string::npos) return true;
    return false;
  }

  fs::path root_;
};

TEST_P(KeyedFileStoreTest, RoundTripKeepsThePreviousCopy) {
  EXPECT_EQ(Util::LoadContentFromFileEx(kKey, kName).status, LoadStatus::Missing);
  EXPECT_EQ(Util::LoadContentFromFile(kKey, kName), "");

  const std::string first = "{\"a\":1}";
  // The length is given because the text holds a NUL: 7 + 7 bytes for the two lines, 1 for the NUL
  // and 4 for "tail" make 19. Without it the string would end at the NUL.
  const std::string second = std::string("line 1\nline 2\n\0tail", 19);
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, first));
  auto r = Util::LoadContentFromFileEx(kKey, kName);
  EXPECT_EQ(r.status, LoadStatus::Ok);
  EXPECT_EQ(r.text, first);
  EXPECT_FALSE(r.mainDamaged);
  EXPECT_EQ(Raw(kName).substr(0, 5), "PWK1 ");

  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, second));
  EXPECT_EQ(Util::LoadContentFromFile(kKey, kName), second);
  // The second save turned the first file into the backup, and the temporary file it went through
  // is gone.
  EXPECT_EQ(Opened(kName + ".bak"), first);
  EXPECT_FALSE(Util::FileExists(kName + ".tmp"));

  // Empty text is stored as such and reads back Ok, unlike a missing file.
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, ""));
  r = Util::LoadContentFromFileEx(kKey, kName);
  EXPECT_EQ(r.status, LoadStatus::Ok);
  EXPECT_EQ(r.text, "");
  // Saving empty text rotates like any other save, so the backup moves on from first to second.
  EXPECT_EQ(Opened(kName + ".bak"), second);
}

// The stored form is fixed: files written by one build must open in every later one.
TEST(KeyedEnvelopeTest, StoredFormIsStable) {
  const std::string sealed = native::SealStoredText(kKey, kName, "hello");
  EXPECT_EQ(sealed, "PWK1 822f793b6805b1be8828d021154bb0a9bf07b4abeba5c321393fa54666063c30\nhello");
  EXPECT_EQ(native::OpenStoredText(kKey, kName, sealed).value_or("<invalid>"), "hello");
}

TEST_P(KeyedFileStoreTest, FilesNotValidForTheKeyReadAsNothing) {
  const std::string text = "{\"m_EggsNum\":3}";
  const std::string sealed = native::SealStoredText(kKey, kName, text);
  // The header takes 70 bytes: 5 for "PWK1 ", 64 hex digits and a line feed. The offsets used
  // below and in the other tests rest on this layout.
  ASSERT_EQ(sealed.size(), 70 + text.size());
  std::string editedText = sealed;
  // The last but one character is the 3 before the closing brace, so the text stays well-formed
  // JSON and only the digest can tell.
  editedText[editedText.size() - 2] = '9';
  std::string editedDigest = sealed;
  // Index 10 lies within the digest, and the new character is still a lower-case hex digit, so the
  // header keeps its form but no longer matches.
  editedDigest[10] = editedDigest[10] == 'a' ? 'b' : 'a';
  std::string upperDigest = sealed;
  // The digest spans indexes 5 to 68. The check below makes sure that it has a letter to change;
  // with digits alone this case would test nothing.
  for (size_t i = 5; i < 69; ++i) upperDigest[i] = static_cast<char>(std::toupper(upperDigest[i]));
  ASSERT_NE(upperDigest, sealed);

  struct Case {
    const char* what;
    std::string stored;
  };
  // PutRaw makes no backup, so each case must end as Damaged and not FromBackup. An empty file
  // counts as damaged, unlike a missing one, and text without a header is not accepted as it
  // stands.
  const std::vector<Case> cases = {
      {"another key", native::SealStoredText("other-device", kName, text)},
      {"another file name", native::SealStoredText(kKey, "other.dat", text)},
      {"edited text", editedText},
      {"edited digest", editedDigest},
      {"upper-case digest", upperDigest},
      {"cut in the text", sealed.substr(0, sealed.size() - 1)},
      {"cut in the header", sealed.substr(0, 40)},
      {"empty file", ""},
      {"plain text", text},
      {"text appended", sealed + "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::ClearCapturedLog();
    PutRaw(kName, c.stored);
    auto r = Util::LoadContentFromFileEx(kKey, kName);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.status, LoadStatus::Damaged);
    EXPECT_TRUE(r.mainDamaged);
    EXPECT_TRUE(engine::LogContains("is not valid for this key"));
    // The log line must report the fault without giving away the key itself.
    EXPECT_FALSE(AnyLogMentions(kKey));
  }
  // The untouched bytes still load, so the refusals above come from the edits and not from the way
  // the file was put there.
  PutRaw(kName, sealed);
  EXPECT_EQ(Util::LoadContentFromFile(kKey, kName), text);
}

TEST_P(KeyedFileStoreTest, DamagedMainFallsBackAndIsKeptAsideBySave) {
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "good 1"));
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "good 2"));
  // The stored file has 76 bytes, 70 of header and 6 of text; keeping 75 drops only the final 2 of
  // "good 2".
  const std::string damaged = Raw(kName).substr(0, 75);
  PutRaw(kName, damaged);

  auto r = Util::LoadContentFromFileEx(kKey, kName);
  EXPECT_EQ(r.status, LoadStatus::FromBackup);
  EXPECT_EQ(r.text, "good 1");
  EXPECT_TRUE(r.mainDamaged);
  EXPECT_TRUE(engine::LogContains("read from its backup"));

  // Saving over the damaged file keeps it aside and leaves the good backup alone.
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "good 3"));
  EXPECT_EQ(Raw(kName + ".bad-" + std::to_string(kNow)), damaged);
  // Had the damaged file been rotated like a good one, it would have replaced "good 1", the only
  // copy left that opens.
  EXPECT_EQ(Opened(kName + ".bak"), "good 1");
  EXPECT_EQ(Util::LoadContentFromFileEx(kKey, kName).status, LoadStatus::Ok);

  // A file stored under another key is never overwritten unseen either.
  const std::string foreign = native::SealStoredText("other-device", kName, "theirs");
  PutRaw(kName, foreign);
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "good 4"));
  // The clock has not moved, so the plain .bad- name is taken already and this copy gets "-1"
  // after it.
  EXPECT_EQ(Raw(kName + ".bad-" + std::to_string(kNow) + "-1"), foreign);
  EXPECT_EQ(Util::LoadContentFromFile(kKey, kName), "good 4");

  // Both copies bad: nothing, reported as damaged.
  PutRaw(kName, "junk");
  PutRaw(kName + ".bak", "junk");
  r = Util::LoadContentFromFileEx(kKey, kName);
  EXPECT_EQ(r.status, LoadStatus::Damaged);
  EXPECT_EQ(r.text, "");
}

TEST_P(KeyedFileStoreTest, CrashBeforeTheRenameLeavesTheOldFile) {
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "old"));
  // The new file was written in full but never renamed: it is not read.
  PutRaw(kName + ".tmp", native::SealStoredText(kKey, kName, "new"));
  // The stray .tmp is sealed correctly and would open, so reading "old" shows that loading does
  // not consider it at all.
  auto r = Util::LoadContentFromFileEx(kKey, kName);
  EXPECT_EQ(r.status, LoadStatus::Ok);
  EXPECT_EQ(r.text, "old");
  // A half-written stray is overwritten by the next save.
  PutRaw(kName + ".tmp", "PWK1 0123");
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "newer"));
  EXPECT_EQ(Util::LoadContentFromFile(kKey, kName), "newer");
  EXPECT_FALSE(Util::FileExists(kName + ".tmp"));

  // Crash between keeping the backup and renaming the new file: the backup is read.
  const std::string fresh = "fresh.dat";
  PutRaw(fresh + ".bak", native::SealStoredText(kKey, fresh, "previous"));
  PutRaw(fresh + ".tmp", native::SealStoredText(kKey, fresh, "unfinished"));
  r = Util::LoadContentFromFileEx(kKey, fresh);
  EXPECT_EQ(r.status, LoadStatus::FromBackup);
  EXPECT_EQ(r.text, "previous");
  // No main file exists here, so it counts as missing and not as damaged, although the text came
  // from the backup.
  EXPECT_FALSE(r.mainDamaged);
}

// A save of what the file holds already writes nothing (the backup stays the copy before); a file
// that differs, by a byte or by its key, is replaced as any other save does.
TEST_P(KeyedFileStoreTest, ASaveOfTheStoredBytesWritesNothing) {
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "first"));
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "same"));
  const std::string stored = Raw(kName);
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "same"));
  EXPECT_EQ(Raw(kName), stored);
  // A save that rotated regardless would have left "same" in the backup and lost "first".
  EXPECT_EQ(Opened(kName + ".bak"), "first");

  // The same text under another key has the same size: it is not the stored file.
  PutRaw(kName, native::SealStoredText("another-key-of-its-own", kName, "same"));
  // Both files have 74 bytes, 70 of header and 4 of text, so comparing sizes alone would take the
  // foreign file for the stored one.
  ASSERT_EQ(Raw(kName).size(), stored.size());
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "same"));
  EXPECT_EQ(Raw(kName), stored);
  EXPECT_TRUE(AnyLogMentions("kept record.dat aside as record.dat.bad-"));
  EXPECT_EQ(Opened(kName + ".bak"), "first");
}

TEST_P(KeyedFileStoreTest, BadFileNamesAreRefused) {
  // Covers empty and dot names, separators of both kinds, control characters, a name of 201
  // characters and the suffixes the store uses itself. The NUL case needs its length of 11, or it
  // would shrink to the valid name "record".
  const std::vector<std::string> names = {"",
                                          ".",
                                          "..",
                                          "../escape.dat",
                                          "a..b",
                                          "sub/record.dat",
                                          "/tmp/record.dat",
                                          "sub\\record.dat",
                                          std::string("record\0.dat", 11),
                                          "record\n.dat",
                                          std::string(201, 'r'),
                                          kName + ".tmp",
                                          kName + ".bak",
                                          kName + ".bad-1"};
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    engine::ClearCapturedLog();
    EXPECT_FALSE(Util::SaveContentToFile(kKey, name, "x"));
    EXPECT_TRUE(engine::LogContains("refused file name"));
    // A refused name loads as Missing, so callers see the same status as for a file that was never
    // saved.
    EXPECT_EQ(Util::LoadContentFromFileEx(kKey, name).status, LoadStatus::Missing);
  }
  // The plain file functions refuse paths that leave the folder as well, each with its own failure
  // value: false, no value or an empty name.
  EXPECT_FALSE(Util::WriteFile("../escape.txt", "x", false));
  EXPECT_FALSE(Util::ReadFile("../escape.txt").has_value());
  EXPECT_EQ(Util::MoveAside("sub/x"), "");
  EXPECT_FALSE(fs::exists(root_ / "escape.dat"));
  EXPECT_FALSE(fs::exists(root_ / "escape.txt"));
  // Plain files may use the store's suffixes: they are only bytes.
  EXPECT_TRUE(Util::WriteFile(kName + ".bak", "x", false));
}

TEST_P(KeyedFileStoreTest, MoveAsideNeverReplacesAFile) {
  EXPECT_EQ(Util::MoveAside(kName), "");
  EXPECT_TRUE(engine::LogContains("nothing to move aside"));

  PutRaw(kName, "first");
  const std::string first = Util::MoveAside(kName);
  EXPECT_EQ(first, kName + ".bad-" + std::to_string(kNow));
  EXPECT_FALSE(Util::FileExists(kName));
  PutRaw(kName, "second");
  const std::string second = Util::MoveAside(kName);
  // Both moves happen at the same stopped time, so the second must pick a free name instead of
  // overwriting the first copy.
  EXPECT_EQ(second, first + "-1");
  EXPECT_EQ(Raw(first), "first");
  EXPECT_EQ(Raw(second), "second");
  EXPECT_EQ(Util::LoadContentFromFileEx(kKey, kName).status, LoadStatus::Missing);
}

TEST_P(KeyedFileStoreTest, ADamagedBackupIsKeptAsideBeforeItIsReplaced) {
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "good 1"));
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "good 2"));
  // Cutting at 60 leaves 55 of the 64 digest digits, so the backup breaks within its header while
  // the main file stays good.
  const std::string damaged = Raw(kName + ".bak").substr(0, 60);
  PutRaw(kName + ".bak", damaged);
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "good 3"));
  EXPECT_EQ(Raw(kName + ".bak.bad-" + std::to_string(kNow)), damaged);
  // The good main file still becomes the backup; only the damaged one had to make way, under a
  // name built from .bak.
  EXPECT_EQ(Opened(kName + ".bak"), "good 2");
  EXPECT_EQ(Util::LoadContentFromFile(kKey, kName), "good 3");
  EXPECT_TRUE(engine::LogContains("backup record.dat.bak about to be replaced is not valid"));
}

// A fault that lasts (a file that reads back damaged at every save) keeps a few copies aside, not
// one per save: the oldest ones, likeliest to hold the player's progress, stay.
TEST_P(KeyedFileStoreTest, ALastingFaultKeepsOnlyAFewCopiesAside) {
  const std::string base = kName + ".bad-" + std::to_string(kNow);
  // Saves 0, 1 and 2 fill the three names; each later one reuses the last. So "-2" goes from
  // "damaged 2" to "damaged 3" and ends at "damaged 14", while the first two copies stay.
  for (int i = 0; i < 15; ++i) {
    PutRaw(kName, "damaged " + std::to_string(i));
    ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "save " + std::to_string(i)));
  }
  // The names and numbers checked below hold for a limit of three, so a new limit stops the build
  // here.
  static_assert(Util::kMaxAsideCopies == 3);
  EXPECT_EQ(Raw(base), "damaged 0");
  EXPECT_EQ(Raw(base + "-1"), "damaged 1");
  EXPECT_EQ(Raw(base + "-2"), "damaged 14");
  EXPECT_FALSE(Util::FileExists(base + "-3"));
  EXPECT_EQ(Util::LoadContentFromFile(kKey, kName), "save 14");
  EXPECT_TRUE(engine::LogContains("3 copies of record.dat are kept aside already"));
}

TEST_P(KeyedFileStoreTest, PlainWriteAndAppend) {
  // Appending to a file that does not exist yet creates it; passing false later drops what was
  // there.
  ASSERT_TRUE(Util::WriteFile("FightInfo.txt", "a;", true));
  ASSERT_TRUE(Util::WriteFile("FightInfo.txt", "b;", true));
  EXPECT_EQ(Raw("FightInfo.txt"), "a;b;");
  ASSERT_TRUE(Util::WriteFile("FightInfo.txt", "c", false));
  EXPECT_EQ(Raw("FightInfo.txt"), "c");
  EXPECT_FALSE(Util::ReadFile("missing.txt").has_value());
}

// The lambda supplies the last part of the test name, which SetUp also uses for the folder.
INSTANTIATE_TEST_SUITE_P(Store, KeyedFileStoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Memory" : "Disk"; });

using KeyedFileStoreDiskTest = KeyedFileStoreTest;

TEST_P(KeyedFileStoreDiskTest, FilesLiveInTheDataFolderOnly) {
  const fs::path data = root_ / "data";
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "on disk"));
  EXPECT_TRUE(fs::is_regular_file(data / kName));

  // The two stores share no content: a record saved on disk is missing in memory, and clearing the
  // memory store leaves the disk file alone.
  Util::UseMemoryStore(true);
  EXPECT_EQ(Util::LoadContentFromFileEx(kKey, kName).status, LoadStatus::Missing);
  ASSERT_TRUE(Util::SaveContentToFile(kKey, "mem.dat", "in memory"));
  EXPECT_FALSE(fs::exists(data / "mem.dat"));
  EXPECT_EQ(Util::LoadContentFromFile(kKey, "mem.dat"), "in memory");
  Util::ClearMemoryStore();
  EXPECT_EQ(Util::LoadContentFromFile(kKey, "mem.dat"), "");
  Util::UseMemoryStore(false);
  EXPECT_EQ(Util::LoadContentFromFile(kKey, kName), "on disk");
}

TEST_P(KeyedFileStoreDiskTest, FailedWriteLeavesTheStoredFile) {
  const fs::path data = root_ / "data";
  ASSERT_TRUE(Util::SaveContentToFile(kKey, kName, "kept"));
  // A folder that holds the temporary name makes the save fail before the main file is touched.
  fs::create_directory(data / (kName + ".tmp"));  // the temporary file cannot be created
  EXPECT_FALSE(Util::SaveContentToFile(kKey, kName, "lost"));
  EXPECT_TRUE(engine::LogContains("not saved"));
  EXPECT_EQ(Util::LoadContentFromFile(kKey, kName), "kept");
}

INSTANTIATE_TEST_SUITE_P(Store, KeyedFileStoreDiskTest, ::testing::Values(false),
                         [](const auto&) { return std::string("Disk"); });

}  // namespace
