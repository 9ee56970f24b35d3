/*
 * Finds resource files by name, reads them with a cache of their contents, converts JSON to and
 * from text, and writes files, with a data folder chosen on demand. A read runs from ReadJson
 * through ReadText and ReadBytes to FullPathForFilename, which asks Resolve when cache_ has no
 * answer. Two caches work together: cache_ maps names to paths, misses included, and kept_ maps
 * paths to contents. Changing the root or the search paths empties both, and so does a write that
 * could land in a resource folder. Failures are logged and reported as an empty path, nullopt or
 * false.
 */
#include "engine/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// A lone "/" is left as it is, while "/a//" becomes "/a". IsUnder needs folders in this form.
std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

std::string JoinPath(const std::string& base, const std::string& name) {
  if (base.empty()) return name;
  if (base.back() == '/') return base + name;
  return base + '/' + name;
}

bool IsRegularFile(const std::string& path) {
  // With an error code, a missing or unreachable path answers false instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// Makes the path absolute but leaves ".." segments in it, so callers that care must still check
// for them. If the current folder cannot be read, the path comes back as given.
std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  if (ec) return path;
  return StripTrailingSlashes(abs.string());
}

// The folder built into the program wins when it exists on this machine; otherwise the current
// folder is the root, and "." when even that cannot be read.
std::string DefaultRoot() {
  if (IsFolder(PW_SOURCE_ROOT)) return StripTrailingSlashes(PW_SOURCE_ROOT);
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  if (ec) return ".";
  return StripTrailingSlashes(cwd.string());
}

// Creates `dir` and its parents; true when it is a folder afterwards.
bool MakeFolder(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // create_directories also returns false for a folder that was already there, so the disk is
  // asked instead.
  return IsFolder(dir);
}

// True when the brackets of `text` nest deeper than `limit`. Brackets inside strings do not
// count. For valid JSON this is the document's depth; broken text is rejected by the parser.
bool NestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so an escaped quote does not end the string and a bracket
        // after it is still text.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // "[[1]]" reaches depth 2: it passes a limit of 2 and fails a limit of 1.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      // Stray closing brackets cannot push the depth below 0 and so hide later nesting: "]][["
      // still counts as 2.
      if (depth > 0) --depth;
    }
  }
  return false;
}

template <typename Json>
std::optional<Json> Decode(std::string_view text, const std::string& nameForLog) {
  const char* name = nameForLog.empty() ? "<text>" : nameForLog.c_str();
  // No JSON text holds a NUL byte; the parser would take one for the end and ignore the rest.
  if (text.find('\0') != std::string_view::npos) {
    Log("FileUtils: broken JSON in %s (a NUL byte)", name);
    return std::nullopt;
  }
  if (NestsDeeperThan(text, FileUtils::kMaxJsonDepth)) {
    Log("FileUtils: JSON in %s nests deeper than %d levels", name, FileUtils::kMaxJsonDepth);
    return std::nullopt;
  }
  // Syntax errors come back as a discarded value; the catch is for what can still be thrown, such
  // as running out of memory.
  try {
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
      Log("FileUtils: broken JSON in %s", name);
      return std::nullopt;
    }
    return value;
  } catch (const std::exception& e) {
    Log("FileUtils: cannot decode JSON in %s: %s", name, e.what());
    return std::nullopt;
  }
}

template <typename Json>
std::string Encode(const Json& value) {
  try {
    // Compact output with non-ASCII text left as UTF-8. Invalid UTF-8 is replaced by U+FFFD, where
    // the default handler would throw. An empty result can only mean failure, since no JSON value
    // encodes to nothing.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (const std::exception& e) {
    Log("FileUtils: cannot encode JSON: %s", e.what());
    return std::string();
  }
}

bool WriteWithMode(const std::string& fullPath, std::string_view data, const char* mode,
                   const char* what) {
  std::FILE* f = std::fopen(fullPath.c_str(), mode);
  if (!f) {
    Log("FileUtils: cannot open %s to %s", fullPath.c_str(), what);
    return false;
  }
  // Empty data may have a null pointer, so fwrite is skipped; opening the file has still created
  // it, or emptied it in "wb" mode.
  size_t written = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), f);
  bool ok = written == data.size();
  // Buffered bytes may reach the disk only at the close, so a full disk can first show up here.
  if (std::fclose(f) != 0) ok = false;
  if (!ok) Log("FileUtils: cannot %s %s (%zu bytes)", what, fullPath.c_str(), data.size());
  return ok;
}

}  // namespace

FileUtils& FileUtils::GetInstance() {
  static FileUtils instance;
  return instance;
}

FileUtils::FileUtils() : root_(DefaultRoot()) {}

void FileUtils::SetResourceRoot(const std::string& dir) {
  root_ = dir.empty() ? DefaultRoot() : AbsolutePath(dir);
  if (!IsFolder(root_)) Log("FileUtils: resource root %s is not a folder", root_.c_str());
  // Cached paths and misses were worked out against the old root.
  PurgeCache();
}

void FileUtils::AddSearchPath(const std::string& path) {
  if (path.empty()) return;
  // Stripping keeps at least one character, so a stored search path is not empty and front() is
  // valid on it. A duplicate keeps its earlier place, which matters because Resolve takes the
  // first match.
  std::string clean = StripTrailingSlashes(path);
  for (const auto& p : searchPaths_)
    if (p == clean) return;
  searchPaths_.push_back(clean);
  PurgeCache();
}

void FileUtils::ClearSearchPaths() {
  searchPaths_.clear();
  PurgeCache();
}

void FileUtils::PurgeCache() {
  cache_.clear();
  kept_.clear();
  // Must go to zero together with kept_, or the size limit would count bytes that are gone.
  keptBytes_ = 0;
}

namespace {

// True when a "/"-separated segment of `name` is "..".
bool HasParentSegment(const std::string& name) {
  // Compares whole segments: "a/../b" and "a/.." match, "a..b" and "..." do not.
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (end - start == 2 && name.compare(start, 2, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// A comparison of text alone; links and ".." are not followed. The slash after the prefix is
// required, so "/data/res2/x" is not under "/data/res", and a folder is not under itself.
bool IsUnder(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  if (folder == "/") return true;
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

}  // namespace

bool FileUtils::InResourceFolders(const std::string& path) const {
  // Relative search paths are joined to root_, so this test covers them and the loop needs only
  // the absolute ones.
  if (IsUnder(path, root_)) return true;
  for (const auto& sp : searchPaths_)
    if (sp.front() == '/' && IsUnder(path, sp)) return true;
  return false;
}

// The name must not be empty, which FullPathForFilename ensures. The root is tried before the
// search paths, and these in the order they were added.
std::string FileUtils::Resolve(const std::string& name) const {
  // Names come from data (layouts, levels, tables): they stay inside the resource folders.
  if (HasParentSegment(name)) {
    Log("FileUtils: resource name \"%s\" refused: it climbs out with \"..\"", name.c_str());
    return std::string();
  }
  if (name.front() == '/') {
    if (!InResourceFolders(name)) {
      Log("FileUtils: resource name \"%s\" refused: an absolute path outside the resource "
          "folders",
          name.c_str());
      return std::string();
    }
    return IsRegularFile(name) ? name : std::string();
  }
  std::string direct = JoinPath(root_, name);
  if (IsRegularFile(direct)) return direct;
  for (const auto& sp : searchPaths_) {
    // With root "/game" and search path "ui", the name "a.png" is looked for as "/game/a.png" and
    // then "/game/ui/a.png".
    std::string base = sp.front() == '/' ? sp : JoinPath(root_, sp);
    std::string candidate = JoinPath(base, name);
    if (IsRegularFile(candidate)) return candidate;
  }
  return std::string();
}

std::string FileUtils::FullPathForFilename(const std::string& name) const {
  if (name.empty()) return std::string();
  // Refused names are logged every time.
  if (HasParentSegment(name) || (name.front() == '/' && !InResourceFolders(name)))
    return Resolve(name);
  auto it = cache_.find(name);
  if (it != cache_.end()) return it->second;
  std::string found = Resolve(name);
  // Misses are stored too, as an empty path, so asking again for a missing file does not touch the
  // disk. Such an answer stands until a purge, which is why writes go through PurgeCacheForWrite.
  cache_.emplace(name, found);
  return found;
}

bool FileUtils::IsFileExist(const std::string& name) const {
  return !FullPathForFilename(name).empty();
}

// Contents below the data folder are not kept, even when that folder lies inside a resource
// folder. The override comes before the default, as in ResolveWritablePath; while neither is
// known, there is nothing to exclude.
bool FileUtils::MayKeepContents(const std::string& path) const {
  if (!InResourceFolders(path)) return false;
  const std::string& data = !writableOverride_.empty() ? writableOverride_ : writableDefault_;
  return data.empty() || !IsUnder(path, StripTrailingSlashes(data));
}

std::optional<std::vector<uint8_t>> FileUtils::ReadBytes(const std::string& name) {
  std::string path = FullPathForFilename(name);
  if (path.empty()) {
    Log("FileUtils: file not found: %s", name.c_str());
    return std::nullopt;
  }
  // A kept copy stands while the file's identity, size and change time are those it was read
  // with; taken before the read, so that a file changed while it is read is read again next time.
  struct stat st;
  const bool stated = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  auto same = [&](const KeptFile& k) {
    return k.dev == st.st_dev && k.ino == st.st_ino && k.size == st.st_size &&
           k.mtimeSec == st.st_mtim.tv_sec && k.mtimeNsec == st.st_mtim.tv_nsec &&
           k.ctimeSec == st.st_ctim.tv_sec && k.ctimeNsec == st.st_ctim.tv_nsec;
  };
  if (stated) {
    auto kept = kept_.find(path);
    if (kept != kept_.end()) {
      // The caller gets its own copy and may change it without touching the kept one.
      if (same(kept->second)) return kept->second.bytes;
      // The size must be taken off before the erase destroys the entry.
      keptBytes_ -= kept->second.bytes.size();
      kept_.erase(kept);
    }
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    // The kept answer is out of date (the file went away behind our back): look again.
    cache_.erase(name);
    // With the name out of cache_, this is a fresh search, which may find the file under another
    // search path.
    path = FullPathForFilename(name);
    if (path.empty()) {
      Log("FileUtils: file not found: %s", name.c_str());
      return std::nullopt;
    }
    f = std::fopen(path.c_str(), "rb");
  }
  if (!f) {
    Log("FileUtils: cannot open %s", path.c_str());
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  // Only a hint to avoid regrowth: the loop reads to the end of the file, so one that has grown
  // since the stat still arrives whole.
  if (stated && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[16384];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  // fread returns 0 both at the end and on an error. After an error the partial bytes are dropped,
  // not returned.
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    Log("FileUtils: cannot read %s", path.c_str());
    return std::nullopt;
  }
  // A file changed in the last seconds is not kept: a change within the file system's clock tick
  // after this read would leave its change times as they are.
  auto seconds = [](const timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9; };
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The later of the two times counts: a program can set a file's modification time back, but
  // doing so moves its change time forward. If settledSeconds_ were 2, a file changed at 100 could
  // be kept by a read after 102.
  const double changed = std::max(seconds(st.st_mtim), seconds(st.st_ctim));
  // A size that differs from the stat means the file changed during the read. Nothing is evicted
  // to make room: a file that would pass the total limit is returned but not kept, and is read
  // from disk again next time.
  if (stated && changed + settledSeconds_ < now &&
      bytes.size() == static_cast<size_t>(st.st_size) && bytes.size() <= kMaxKeptFile &&
      keptBytes_ + bytes.size() <= kMaxKeptBytes && MayKeepContents(path)) {
    KeptFile& k = kept_[path];
    k = KeptFile{bytes,
                 st.st_dev,
                 st.st_ino,
                 st.st_size,
                 st.st_mtim.tv_sec,
                 st.st_mtim.tv_nsec,
                 st.st_ctim.tv_sec,
                 st.st_ctim.tv_nsec};
    keptBytes_ += bytes.size();
  }
  return bytes;
}

std::optional<std::string> FileUtils::ReadText(const std::string& name) {
  auto bytes = ReadBytes(name);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::optional<nlohmann::json> FileUtils::ReadJson(const std::string& name) {
  auto text = ReadText(name);
  if (!text) return std::nullopt;
  // A missing file and a broken one both end as nullopt; the log tells them apart.
  return DecodeJson(*text, name);
}

std::optional<nlohmann::json> FileUtils::DecodeJson(std::string_view text,
                                                    const std::string& nameForLog) {
  return Decode<nlohmann::json>(text, nameForLog);
}

// Keeps object keys in the order of the text, where DecodeJson sorts them by name.
std::optional<nlohmann::ordered_json> FileUtils::DecodeOrderedJson(std::string_view text,
                                                                   const std::string& nameForLog) {
  return Decode<nlohmann::ordered_json>(text, nameForLog);
}

std::string FileUtils::EncodeJson(const nlohmann::ordered_json& value) { return Encode(value); }
std::string FileUtils::EncodeJson(const nlohmann::json& value) { return Encode(value); }

namespace {
FileUtils::WritablePathCheck& PathCheck() {
  // Created on first use and held outside the instance, so Reset leaves an installed check in
  // place.
  static FileUtils::WritablePathCheck check;
  return check;
}
}  // namespace

void FileUtils::SetWritablePathCheck(WritablePathCheck check) { PathCheck() = std::move(check); }

std::string FileUtils::GetWritablePath() {
  std::string dir = ResolveWritablePath();
  // Runs on every call, also when the folder was settled earlier. An empty function turns the
  // check off.
  if (PathCheck()) PathCheck()(dir);
  return dir;
}

// The override wins, then the default found earlier; otherwise the first candidate that exists or
// can be created is taken.
std::string FileUtils::ResolveWritablePath() {
  if (!writableOverride_.empty()) return writableOverride_;
  if (!writableDefault_.empty()) return writableDefault_;

  std::vector<std::string> candidates;
  // XDG asks that a relative XDG_DATA_HOME be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') candidates.push_back(JoinPath(xdg, "pinewold/"));
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') candidates.push_back(JoinPath(home, ".local/share/pinewold/"));
  // The user id keeps the folders of several users apart in the shared /tmp.
  std::string tmp = "/tmp/pinewold-" + std::to_string(static_cast<unsigned long>(getuid())) + "/";
  candidates.push_back(tmp);

  for (const auto& dir : candidates) {
    if (MakeFolder(dir)) {
      // Remembered only on success, so when all candidates fail the next call tries them again.
      writableDefault_ = dir;
      return writableDefault_;
    }
    Log("FileUtils: cannot create data folder %s", dir.c_str());
  }
  return tmp;  // nothing could be created; writes there fail and log
}

void FileUtils::SetWritablePath(const std::string& dir) {
  if (dir.empty()) {
    writableOverride_.clear();
    return;
  }
  // Stored as an absolute path, so a later change of the current folder does not move it. The
  // override stays in force even if the folder cannot be created.
  writableOverride_ = WithTrailingSlash(AbsolutePath(dir));
  if (!MakeFolder(writableOverride_))
    Log("FileUtils: cannot create data folder %s", writableOverride_.c_str());
}

void FileUtils::PurgeCacheForWrite(const std::string& fullPath) {
  // A name that resolved to nothing may resolve to this file now. A file outside the resource
  // folders (the data folder's) is no answer of any name.
  const std::string abs =
      fullPath.empty() || fullPath.front() != '/' ? AbsolutePath(fullPath) : fullPath;
  // When the text cannot show where the file lies, because the path is still relative or holds
  // "..", the caches are emptied to be sure. A plain save in a data folder outside the resource
  // folders leaves them filled.
  if (abs.empty() || abs.front() != '/' || HasParentSegment(abs) || InResourceFolders(abs))
    PurgeCache();
}

bool FileUtils::WriteFile(const std::string& fullPath, std::string_view data) {
  if (PathCheck()) PathCheck()(fullPath);
  // Done before the file is opened, so the caches are emptied even if the write then fails.
  PurgeCacheForWrite(fullPath);
  // "wb" cuts an existing file to nothing on opening, before the new data goes in.
  return WriteWithMode(fullPath, data, "wb", "write");
}

bool FileUtils::AppendFile(const std::string& fullPath, std::string_view data) {
  if (PathCheck()) PathCheck()(fullPath);
  PurgeCacheForWrite(fullPath);
  // "ab" creates a missing file and otherwise adds at its end.
  return WriteWithMode(fullPath, data, "ab", "append to");
}

void FileUtils::Reset() {
  root_ = DefaultRoot();
  searchPaths_.clear();
  PurgeCache();
  settledSeconds_ = kSettledSeconds;
  writableOverride_.clear();
  // Forgetting the default makes the next GetWritablePath read the environment and try the
  // candidates afresh.
  writableDefault_.clear();
}

}  // namespace engine
