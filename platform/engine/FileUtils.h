// Files of the game: resolving resource names through a root and search paths, reading text,
// bytes and JSON, and writing into the per-user data folder. Main thread only.
//
// A name resolves in this order: an absolute name as it is; then <root>/<name>; then
// <search path>/<name> for each search path in the order they were added. Only existing
// regular files resolve. Names stay inside the resource folders: a name with a ".." segment, or
// an absolute name outside the root and the absolute search paths, is refused with a log line.
// The answer for a name is kept, found or not, and given again without asking the file system,
// until the root or the search paths change, a file inside the root or an absolute search path is
// written through WriteFile or AppendFile, or PurgeCache is called; a kept file that cannot be
// opened any more is looked up again by the read that finds it gone. Refused names are looked at
// (and logged) every time. ReadBytes (and so ReadText and ReadJson) keeps the bytes of the
// resource files it read, outside the data folder, that were last changed more than
// kSettledSeconds before, and answers from them while the file's identity, size and change times
// stay the same.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
 public:
  static FileUtils& GetInstance();

  // The base of relative names and relative search paths. "" restores the default: the
  // source root (PW_SOURCE_ROOT) when it is a folder, else the current directory.
  void SetResourceRoot(const std::string& dir);
  const std::string& GetResourceRoot() const { return root_; }

  // A search path is relative to the root or absolute. Added paths keep their order; a path
  // already present (trailing slashes aside) is ignored, and so is "".
  void AddSearchPath(const std::string& path);
  void ClearSearchPaths();
  const std::vector<std::string>& GetSearchPaths() const { return searchPaths_; }

  // The path of an existing regular file for `name`, or "" when there is none (see the top).
  std::string FullPathForFilename(const std::string& name) const;
  bool IsFileExist(const std::string& name) const;
  void PurgeCache();

  // How long ago a resource file (its content or its entry) must have been changed for ReadBytes
  // to keep its bytes: a change within the file system's clock tick after a read would leave the
  // change times as they are.
  static constexpr double kSettledSeconds = 2;
  void SetSettledSeconds(double seconds) { settledSeconds_ = seconds; }
  // The files whose bytes are kept.
  size_t KeptFileCount() const { return kept_.size(); }
  // The whole file, or nothing (with a log line) when it is missing or cannot be read.
  std::optional<std::string> ReadText(const std::string& name);
  std::optional<std::vector<uint8_t>> ReadBytes(const std::string& name);
  // ReadText + DecodeJson.
  std::optional<nlohmann::json> ReadJson(const std::string& name);

  // Decode JSON text without throwing. Broken text (bytes after the value, a NUL byte
  // anywhere), or nesting deeper than kMaxJsonDepth, gives a log line (naming `nameForLog` when
  // given) and nothing.
  static constexpr int kMaxJsonDepth = 512;
  static std::optional<nlohmann::json> DecodeJson(std::string_view text,
                                                  const std::string& nameForLog = "");
  static std::optional<nlohmann::ordered_json> DecodeOrderedJson(
      std::string_view text, const std::string& nameForLog = "");
  // Compact text. Strings that are not valid UTF-8 are written with U+FFFD in place of the bad
  // bytes instead of failing.
  static std::string EncodeJson(const nlohmann::ordered_json& value);
  static std::string EncodeJson(const nlohmann::json& value);

  // The per-user data folder, created on first use; always ends with '/'. By default
  // $XDG_DATA_HOME/pinewold/, else $HOME/.local/share/pinewold/, else /tmp/pinewold-<uid>/.
  std::string GetWritablePath();
  // Overrides the data folder (a --save-dir flag, a test's temporary folder) and creates it.
  // "" drops the override.
  void SetWritablePath(const std::string& dir);
  // Tests: `check` sees every data folder GetWritablePath answers and every path WriteFile and
  // AppendFile write (a guard against the player's own folder). Kept by Reset; nullptr removes
  // it.
  using WritablePathCheck = std::function<void(const std::string& dir)>;
  static void SetWritablePathCheck(WritablePathCheck check);

  // Replace (WriteFile) or extend (AppendFile) the file at `fullPath`. The folder must exist.
  // Both log and return false on failure.
  bool WriteFile(const std::string& fullPath, std::string_view data);
  bool AppendFile(const std::string& fullPath, std::string_view data);

  // Back to the start state: default root, no search paths, empty cache, no writable override.
  void Reset();

 private:
  FileUtils();
  std::string Resolve(const std::string& name) const;
  // `path` (absolute) lies under the root or an absolute search path.
  bool InResourceFolders(const std::string& path) const;
  void PurgeCacheForWrite(const std::string& fullPath);
  std::string ResolveWritablePath();

  std::string root_;
  std::vector<std::string> searchPaths_;
  bool MayKeepContents(const std::string& path) const;
  // Name -> its path, "" for a name that resolves to nothing.
  mutable std::unordered_map<std::string, std::string> cache_;
  // Path -> the bytes read from it, with what identified the file then.
  struct KeptFile {
    std::vector<uint8_t> bytes;
    uint64_t dev = 0;
    uint64_t ino = 0;
    int64_t size = 0;
    int64_t mtimeSec = 0;
    int64_t mtimeNsec = 0;
    int64_t ctimeSec = 0;
    int64_t ctimeNsec = 0;
  };
  double settledSeconds_ = kSettledSeconds;
  static constexpr size_t kMaxKeptFile = 4u << 20;
  static constexpr size_t kMaxKeptBytes = 32u << 20;
  std::unordered_map<std::string, KeptFile> kept_;
  size_t keptBytes_ = 0;
  std::string writableOverride_;
  std::string writableDefault_;
};

}  // namespace engine
