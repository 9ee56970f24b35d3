#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace fs = std::filesystem;
using engine::FileUtils;

namespace {

const std::string kRoot = PW_TEST_DATA "/files";

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fu().Reset();
    engine::SetLogCapture(true);
    engine::ClearCapturedLog();
    fu().SetResourceRoot(kRoot);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    tmp_ =
        fs::temp_directory_path() / ("pw_files_" + std::to_string(getpid()) + "_" + info->name());
    fs::remove_all(tmp_);
    fs::create_directories(tmp_);
  }
  void TearDown() override {
    fu().Reset();
    engine::SetLogCapture(false);
    engine::ClearCapturedLog();
    std::error_code ec;
    fs::remove_all(tmp_, ec);
  }
  static FileUtils& fu() { return FileUtils::GetInstance(); }
  void AddGamePaths() {
    fu().AddSearchPath("src");
    fu().AddSearchPath("res");
    fu().AddSearchPath("src/Ui");
  }
  std::string Tmp(const std::string& name) const { return (tmp_ / name).string(); }

  fs::path tmp_;
};

TEST_F(FileUtilsTest, RootThenSearchPathsInOrder) {
  AddGamePaths();
  fu().AddSearchPath("res/");  // same as "res"
  fu().AddSearchPath("res");
  EXPECT_EQ(fu().GetSearchPaths(), (std::vector<std::string>{"src", "res", "src/Ui"}));

  struct Case {
    const char* name;
    const char* path;  // under kRoot
    const char* text;
  } cases[] = {
      {"both.txt", "/src/both.txt", "from src\n"},         // src before res
      {"shadow.txt", "/shadow.txt", "from root\n"},        // root before every search path
      {"ui/x.json", "/res/ui/x.json", nullptr},            // through "res"
      {"res/ui/x.json", "/res/ui/x.json", nullptr},        // straight from the root
      {"panel.txt", "/src/Ui/panel.txt", "from src/Ui\n"}  // the last search path
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fu().FullPathForFilename(c.name), kRoot + c.path);
    EXPECT_TRUE(fu().IsFileExist(c.name));
    if (c.text) {
      EXPECT_EQ(fu().ReadText(c.name), c.text);
    }
  }

  // A new order takes effect at once, cached answers notwithstanding.
  fu().ClearSearchPaths();
  EXPECT_TRUE(fu().GetSearchPaths().empty());
  EXPECT_EQ(fu().FullPathForFilename("both.txt"), "");
  fu().AddSearchPath("res");
  fu().AddSearchPath("src");
  EXPECT_EQ(fu().ReadText("both.txt"), "from res\n");
  // So does a new root.
  fu().SetResourceRoot(kRoot + "/src");
  EXPECT_EQ(fu().FullPathForFilename("panel.txt"), "");
  EXPECT_EQ(fu().FullPathForFilename("Ui/panel.txt"), kRoot + "/src/Ui/panel.txt");
}

TEST_F(FileUtilsTest, AbsoluteNamesAndSearchPaths) {
  const std::string abs = kRoot + "/res/both.txt";
  EXPECT_EQ(fu().FullPathForFilename(abs), abs);
  EXPECT_EQ(fu().FullPathForFilename(kRoot + "/res/none.txt"), "");
  // Folders are not files.
  EXPECT_EQ(fu().FullPathForFilename(kRoot + "/res"), "");
  EXPECT_EQ(fu().FullPathForFilename("res"), "");
  EXPECT_EQ(fu().FullPathForFilename(""), "");

  // An absolute search path does not depend on the root.
  ASSERT_TRUE(fu().WriteFile(Tmp("outside.txt"), "outside"));
  fu().AddSearchPath(tmp_.string());
  EXPECT_EQ(fu().FullPathForFilename("outside.txt"), Tmp("outside.txt"));
  EXPECT_EQ(fu().ReadText("outside.txt"), "outside");
  EXPECT_EQ(fu().FullPathForFilename(Tmp("outside.txt")), Tmp("outside.txt"));
}

// Names come from data ("Bg" of a level, an image of a layout): they never leave the resource
// folders, whatever file they name.
TEST_F(FileUtilsTest, NamesThatLeaveTheResourceFoldersAreRefused) {
  ASSERT_TRUE(fu().WriteFile(Tmp("secret.txt"), "secret"));
  fu().AddSearchPath("res");
  const std::string outside = Tmp("secret.txt");
  const std::string refused[] = {
      "/etc/passwd",
      outside,
      "../files/res/both.txt",
      "res/../res/both.txt",
      "ui/../../files/res/both.txt",
      "..",
      kRoot + "/../files/res/both.txt",
      kRoot + "x/res/both.txt",  // a sibling folder whose name starts like the root
  };
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    engine::ClearCapturedLog();
    EXPECT_EQ(fu().FullPathForFilename(name), "");
    EXPECT_EQ(fu().ReadText(name), std::nullopt);
    EXPECT_TRUE(engine::LogContains("resource name \"" + name + "\" refused"));
  }
  // Dots that are no ".." segment are plain names.
  EXPECT_EQ(fu().FullPathForFilename("both.txt"), kRoot + "/res/both.txt");
  EXPECT_EQ(fu().FullPathForFilename("..both.txt"), "");
  EXPECT_FALSE(engine::LogContains("\"..both.txt\" refused"));
}

TEST_F(FileUtilsTest, MissingFilesGiveNothingAndAreLookedUpAgain) {
  fu().SetResourceRoot(tmp_.string());
  EXPECT_EQ(fu().FullPathForFilename("later.txt"), "");
  EXPECT_FALSE(fu().IsFileExist("later.txt"));
  EXPECT_EQ(fu().ReadText("later.txt"), std::nullopt);
  EXPECT_TRUE(engine::LogContains("later.txt"));
  engine::ClearCapturedLog();
  EXPECT_EQ(fu().ReadBytes("later.txt"), std::nullopt);
  EXPECT_EQ(fu().ReadJson("later.txt"), std::nullopt);
  EXPECT_TRUE(engine::LogContains("later.txt"));

  // A miss is kept until a file is written through FileUtils: then the file is found ...
  ASSERT_TRUE(fu().WriteFile(Tmp("later.txt"), "now"));
  EXPECT_EQ(fu().FullPathForFilename("later.txt"), Tmp("later.txt"));
  // ... and a kept hit whose file went away is looked up again by the read that misses it.
  fs::remove(Tmp("later.txt"));
  engine::ClearCapturedLog();
  EXPECT_EQ(fu().ReadText("later.txt"), std::nullopt);
  EXPECT_TRUE(engine::LogContains("file not found: later.txt"));
  EXPECT_EQ(fu().FullPathForFilename("later.txt"), "");
  // A file made behind its back is found once the cache is purged.
  { std::ofstream(Tmp("behind.txt")) << "x"; }
  EXPECT_EQ(fu().FullPathForFilename("behind.txt"), Tmp("behind.txt")) << "not asked before";
  fs::remove(Tmp("behind.txt"));
  EXPECT_EQ(fu().FullPathForFilename("behind.txt"), Tmp("behind.txt")) << "kept";
  fu().PurgeCache();
  EXPECT_EQ(fu().FullPathForFilename("behind.txt"), "");
}

// Found and missing names are answered from the cache: the file system is asked once per name
// until the search paths change.
TEST_F(FileUtilsTest, LookupsAreAnsweredFromTheCacheUntilTheSearchPathsChange) {
  fu().SetResourceRoot(tmp_.string());
  ASSERT_TRUE(fu().WriteFile(Tmp("a.txt"), "a"));
  fs::create_directories(tmp_ / "more");
  { std::ofstream(tmp_ / "more" / "b.txt") << "b"; }
  EXPECT_EQ(fu().FullPathForFilename("a.txt"), Tmp("a.txt"));
  EXPECT_EQ(fu().FullPathForFilename("b.txt"), "");
  // Moved behind its back: the kept answers stand.
  fs::rename(Tmp("a.txt"), tmp_ / "more" / "a.txt");
  EXPECT_EQ(fu().FullPathForFilename("a.txt"), Tmp("a.txt"));
  EXPECT_EQ(fu().FullPathForFilename("b.txt"), "");
  // A new search path asks again.
  fu().AddSearchPath("more");
  EXPECT_EQ(fu().FullPathForFilename("a.txt"), Tmp("more/a.txt"));
  EXPECT_EQ(fu().FullPathForFilename("b.txt"), Tmp("more/b.txt"));
  EXPECT_EQ(fu().ReadText("a.txt"), "a");
}

// Answers and kept bytes go when a write may change them: a write inside the resource folders,
// not one into another folder (the data folder's saves and logs).
TEST_F(FileUtilsTest, OnlyWritesInsideTheResourceFoldersDropTheKeptAnswers) {
  fu().SetResourceRoot(tmp_.string());
  const fs::path data = fs::temp_directory_path() / ("pw_files_data_" + std::to_string(getpid()));
  fs::create_directories(data);
  EXPECT_EQ(fu().FullPathForFilename("a.txt"), "");
  { std::ofstream(Tmp("a.txt")) << "a"; }
  ASSERT_TRUE(fu().AppendFile((data / "log.txt").string(), "x"));
  EXPECT_EQ(fu().FullPathForFilename("a.txt"), "") << "a write elsewhere keeps the answer";
  ASSERT_TRUE(fu().AppendFile(Tmp("b.txt"), "x"));
  EXPECT_EQ(fu().FullPathForFilename("a.txt"), Tmp("a.txt")) << "a write inside drops it";
  fs::remove_all(data);
}

// The kept bytes of a file always equal a fresh read of it: a change of content, size or file
// is read again, and so is a file changed too lately for its change times to tell a later change.
TEST_F(FileUtilsTest, KeptBytesAgreeWithAFreshRead) {
  fu().SetResourceRoot(tmp_.string());
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const auto put = [&](const std::string& text, std::optional<fs::file_time_type> when) {
    { std::ofstream(Tmp("f.txt"), std::ios::binary | std::ios::trunc) << text; }
    if (when) fs::last_write_time(Tmp("f.txt"), *when);
  };
  // Past the file system's clock tick, so that a change shows in the change times.
  const auto nextTick = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string expect;
  } cases[] = {
      {"same size, another change time", [&] { put("bbbb", old + std::chrono::seconds(1)); },
       "bbbb"},
      {"another size, the same change time", [&] { put("cc", old); }, "cc"},
      {"another file, same size and change time",
       [&] {
         fs::remove(Tmp("f.txt"));
         put("dddd", old);
       },
       "dddd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fu().SetSettledSeconds(0);
    put("aaaa", old);
    fu().PurgeCache();
    ASSERT_EQ(fu().ReadText("f.txt"), "aaaa");
    EXPECT_EQ(fu().KeptFileCount(), 1u);
    nextTick();
    c.change();
    EXPECT_EQ(fu().ReadText("f.txt"), c.expect);
    EXPECT_EQ(fu().ReadText("f.txt"), c.expect);
  }
  // Changed just now and again within the same tick, with the same size and times: not kept.
  fu().SetSettledSeconds(FileUtils::kSettledSeconds);
  fu().PurgeCache();
  put("eeee", std::nullopt);
  ASSERT_EQ(fu().ReadText("f.txt"), "eeee");
  EXPECT_EQ(fu().KeptFileCount(), 0u);
  const auto when = fs::last_write_time(Tmp("f.txt"));
  put("ffff", when);
  EXPECT_EQ(fu().ReadText("f.txt"), "ffff");
  // Files of the data folder are never kept.
  fu().SetSettledSeconds(0);
  fu().SetWritablePath(tmp_.string());
  EXPECT_EQ(fu().ReadText("f.txt"), "ffff");
  EXPECT_EQ(fu().KeptFileCount(), 0u);
}

TEST_F(FileUtilsTest, ReadBytesKeepsEveryByte) {
  fu().AddSearchPath(tmp_.string());  // reads stay inside the resource folders
  const std::string data("a\0b\xff\r\n", 6);
  ASSERT_TRUE(fu().WriteFile(Tmp("bin"), data));
  auto bytes = fu().ReadBytes(Tmp("bin"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), data);
  ASSERT_TRUE(fu().WriteFile(Tmp("empty"), ""));
  EXPECT_EQ(fu().ReadText(Tmp("empty")), "");
}

TEST_F(FileUtilsTest, JsonReadsAndBrokenTextGivesNothing) {
  fu().AddSearchPath("res");
  auto x = fu().ReadJson("ui/x.json");
  ASSERT_TRUE(x);
  EXPECT_EQ((*x)["name"], "x");
  EXPECT_EQ((*x)["size"][1], 4);

  EXPECT_EQ(fu().ReadJson("ui/broken.json"), std::nullopt);
  EXPECT_TRUE(engine::LogContains("ui/broken.json"));

  const std::string deep = std::string(FileUtils::kMaxJsonDepth + 1, '[') +
                           std::string(FileUtils::kMaxJsonDepth + 1, ']');
  const std::string broken[] = {"",
                                "   ",
                                "{",
                                "[1,]",
                                "{\"a\":}",
                                "nul",
                                "1 2",
                                "{'a':1}",
                                "\"\xff\"",
                                "[1e999]",
                                "\"a\\u12",
                                "{\"a\":1}}",
                                deep,
                                std::string("{\"a\":1}\0junk", 12),
                                std::string("{\"a\":\"b\0\"}", 10)};
  for (const auto& text : broken) {
    SCOPED_TRACE(text.substr(0, 20));
    engine::ClearCapturedLog();
    EXPECT_EQ(FileUtils::DecodeJson(text, "sample.json"), std::nullopt);
    EXPECT_TRUE(engine::LogContains("sample.json"));
    EXPECT_EQ(FileUtils::DecodeOrderedJson(text), std::nullopt);
  }

  // Brackets inside strings do not count towards the depth; real nesting up to the limit works.
  const std::string inString = "\"" + std::string(2000, '[') + "\\\"\"";
  EXPECT_TRUE(FileUtils::DecodeJson(inString));
  const std::string atLimit =
      std::string(FileUtils::kMaxJsonDepth, '[') + std::string(FileUtils::kMaxJsonDepth, ']');
  EXPECT_TRUE(FileUtils::DecodeJson(atLimit));
}

TEST_F(FileUtilsTest, EncodeKeepsOrderAndSurvivesBadUtf8) {
  auto ordered = FileUtils::DecodeOrderedJson(R"({"b": 1, "a": [true, null, 2.5], "c": "x"})");
  ASSERT_TRUE(ordered);
  EXPECT_EQ(FileUtils::EncodeJson(*ordered), R"({"b":1,"a":[true,null,2.5],"c":"x"})");

  nlohmann::ordered_json bad = {{"name", std::string("a\xff"
                                                     "b")}};
  std::string text;
  EXPECT_NO_THROW(text = FileUtils::EncodeJson(bad));
  EXPECT_EQ(text,
            "{\"name\":\"a\xEF\xBF\xBD"
            "b\"}");
  EXPECT_TRUE(FileUtils::DecodeJson(text));

  nlohmann::json plain = {{"k", 1}};
  EXPECT_EQ(FileUtils::EncodeJson(plain), R"({"k":1})");
}

TEST_F(FileUtilsTest, WritableFolderWriteAndAppend) {
  fu().AddSearchPath(tmp_.string());  // reads stay inside the resource folders
  fu().SetWritablePath(Tmp("save/deeper"));
  const std::string dir = fu().GetWritablePath();
  EXPECT_EQ(dir, Tmp("save/deeper") + "/");
  EXPECT_TRUE(fs::is_directory(dir));

  const std::string file = dir + "log.txt";
  ASSERT_TRUE(fu().AppendFile(file, "one\n"));  // creates the file
  ASSERT_TRUE(fu().AppendFile(file, "two\n"));
  EXPECT_EQ(fu().ReadText(file), "one\ntwo\n");
  ASSERT_TRUE(fu().WriteFile(file, "fresh"));  // replaces
  EXPECT_EQ(fu().ReadText(file), "fresh");

  engine::ClearCapturedLog();
  EXPECT_FALSE(fu().WriteFile(dir + "no/such/folder.txt", "x"));
  EXPECT_TRUE(engine::LogContains("no/such/folder.txt"));
  EXPECT_FALSE(fu().AppendFile(dir, "x"));  // a folder
  EXPECT_TRUE(engine::LogContains(dir));

  fu().Reset();
  EXPECT_NE(fu().GetWritablePath(), dir);
}

TEST_F(FileUtilsTest, DefaultWritableFolderFollowsTheEnvironment) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", Tmp("xdg").c_str());
    fu().Reset();
    EXPECT_EQ(fu().GetWritablePath(), Tmp("xdg") + "/pinewold/");
    EXPECT_TRUE(fs::is_directory(Tmp("xdg/pinewold")));
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", "relative/is/ignored");
    ScopedEnv home("HOME", Tmp("home").c_str());
    fu().Reset();
    EXPECT_EQ(fu().GetWritablePath(), Tmp("home") + "/.local/share/pinewold/");
    EXPECT_TRUE(fs::is_directory(Tmp("home/.local/share/pinewold")));
  }
  {
    // HOME cannot hold the folder (it is a plain file): the per-uid folder in /tmp is next.
    ASSERT_TRUE(fu().WriteFile(Tmp("file-home"), ""));
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", Tmp("file-home").c_str());
    fu().Reset();
    const std::string expected = "/tmp/pinewold-" + std::to_string(getuid()) + "/";
    const bool existed = fs::exists(expected);
    EXPECT_EQ(fu().GetWritablePath(), expected);
    EXPECT_TRUE(engine::LogContains("file-home"));
    std::error_code ec;
    if (!existed) fs::remove(expected, ec);  // only when still empty
  }
}

TEST_F(FileUtilsTest, DefaultRootIsTheSourceRoot) {
  fu().Reset();
  EXPECT_EQ(fu().GetResourceRoot(), PW_SOURCE_ROOT);
  EXPECT_EQ(fu().FullPathForFilename("CMakeLists.txt"), PW_SOURCE_ROOT "/CMakeLists.txt");
  fu().SetResourceRoot(kRoot);
  fu().SetResourceRoot("");
  EXPECT_EQ(fu().GetResourceRoot(), PW_SOURCE_ROOT);
}

}  // namespace

// The guard every test program links: a test that reaches the player's own save folder fails.
// (The probe writes into a subfolder that does not exist, so nothing is written.)
std::string g_playerProbe;

TEST(DataFolderGuardTest, APathInThePlayersSaveFolderFailsTheTest) {
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_TRUE(pw);
  g_playerProbe = std::string(pw->pw_dir) + "/.local/share/pinewold/pw-guard-probe-missing/x.txt";
  ASSERT_FALSE(fs::exists(fs::path(g_playerProbe).parent_path()));
  EXPECT_NONFATAL_FAILURE(FileUtils::GetInstance().WriteFile(g_playerProbe, "x"),
                          "the player's own save folder");
  // Without the variables set by the test run, the default folder would be the player's.
  EXPECT_EQ(std::string(std::getenv("HOME")).rfind("/tmp/pinewold-tests-", 0), 0u);
  EXPECT_EQ(std::string(std::getenv("XDG_DATA_HOME")).rfind("/tmp/pinewold-tests-", 0), 0u);
}
