// Linked into every test program: no test may touch the player's own save folder.
//
// Before any test runs, XDG_DATA_HOME and HOME point at a temporary folder of this process, so a
// fixture that never sets a data folder gets one of its own; the folder goes when the program
// ends. Every file the game writes or reads in its data folder goes through
// FileUtils::GetWritablePath, so the guard sees each folder the tests resolve: one inside the
// player's real folders (from the user's home directory and from the variables the program
// started with) fails the test on the spot. At the end of the run the real folders are compared
// with what they held at its start; a change is reported (other programs of the same user, a game
// being played, may write there meanwhile, so the report names it rather than failing on it).
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "engine/FileUtils.h"

namespace {

namespace fs = std::filesystem;

// What a folder holds: name -> (size, modification time); empty when it does not exist.
using Listing = std::map<std::string, std::pair<uintmax_t, long long>>;

Listing ListFolder(const std::string& dir) {
  Listing out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st;
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    out[it->path().filename().string()] = {
        static_cast<uintmax_t>(st.st_size),
        static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
  }
  return out;
}

bool IsInside(const std::string& path, const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return path.compare(0, f.size(), f) == 0 && (path.size() == f.size() || path[f.size()] == '/');
}

struct Guard {
  std::vector<std::string> realFolders;
  std::vector<Listing> before;
  std::string temp;

  Guard() {
    auto add = [this](const char* base, const char* tail) {
      if (!base || base[0] != '/') return;
      std::string dir = std::string(base) + tail;
      for (const auto& d : realFolders)
        if (d == dir) return;
      realFolders.push_back(dir);
    };
    if (const passwd* pw = ::getpwuid(::getuid())) add(pw->pw_dir, "/.local/share/pinewold");
    add(std::getenv("HOME"), "/.local/share/pinewold");
    add(std::getenv("XDG_DATA_HOME"), "/pinewold");
    for (const auto& d : realFolders) before.push_back(ListFolder(d));

    char pattern[] = "/tmp/pinewold-tests-XXXXXX";
    if (::mkdtemp(pattern)) {
      temp = pattern;
      std::error_code ec;
      fs::create_directories(temp + "/xdg", ec);
      fs::create_directories(temp + "/home", ec);
      ::setenv("XDG_DATA_HOME", (temp + "/xdg").c_str(), 1);
      ::setenv("HOME", (temp + "/home").c_str(), 1);
    } else {
      std::fprintf(stderr, "DataFolderGuard: no temporary folder; tests cannot run safely\n");
      std::abort();
    }

    engine::FileUtils::SetWritablePathCheck([this](const std::string& dir) {
      for (const auto& real : realFolders)
        if (IsInside(dir, real)) {
          std::fprintf(stderr, "DataFolderGuard: a test uses the player's save folder %s\n",
                       dir.c_str());
          ADD_FAILURE() << "a test reached the player's own save folder: " << dir
                        << "; a test must use a data folder of its own";
        }
    });
  }

  ~Guard() {
    engine::FileUtils::SetWritablePathCheck(nullptr);
    if (!temp.empty()) {
      std::error_code ec;
      fs::remove_all(temp, ec);
    }
  }

  // After the last test: the player's folders hold what they held before the run.
  void Check() const {
    for (size_t i = 0; i < realFolders.size(); ++i)
      if (ListFolder(realFolders[i]) != before[i])
        std::fprintf(stderr,
                     "DataFolderGuard: %s changed during the run; no test of this program "
                     "resolved it (another program may have written there)\n",
                     realFolders[i].c_str());
  }
};

Guard& TheGuard() {
  static Guard guard;
  return guard;
}

class GuardEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { TheGuard().Check(); }
};

// Runs before main, so the variables are set before any test or fixture reads them.
const bool kInstalled = [] {
  TheGuard();
  ::testing::AddGlobalTestEnvironment(new GuardEnvironment);
  return true;
}();

}  // namespace
