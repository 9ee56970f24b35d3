/*
 * Stores small texts in the data folder under a header with a keyed digest, so that a damaged
 * file, a wrong key or a file under another name is noticed at load. A save seals the text, writes
 * it to a ".tmp" file, turns the old file into ".bak" (or moves it aside as ".bad-..." when it
 * does not open) and renames the new one into place. A load tries the main file, then the backup.
 * The helpers below switch between disk and an in-memory map on one shared flag, so both modes
 * follow the same steps.
 */
#include "native/KeyedFileStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace native {
namespace {

constexpr char kMagic[] = "PWK1 ";
constexpr size_t kMagicSize = sizeof(kMagic) - 1;
constexpr size_t kDigestSize = 32;
// 5 + 64 + 1 = 70 bytes, so the text starts at offset 70.
constexpr size_t kHeaderSize = kMagicSize + 2 * kDigestSize + 1;  // magic, hex, '\n'
// Part of the key derivation: with another label, files already stored would no longer open.
constexpr char kKeyLabel[] = "pinewold.keyed-store.v1";
// Stored files are small records; anything bigger than this is treated as damaged, not read.
constexpr long long kMaxStoredBytes = 16ll * 1024 * 1024;
// Leaves room for tails such as ".bad-<seconds>-<n>" under the 255-byte name limit usual on file
// systems.
constexpr size_t kMaxNameSize = 200;

using Digest = unsigned char[kDigestSize];

// HMAC-SHA256 of `msg` under `key`. OpenSSL is never handed a null pointer, even for empty input.
bool Hmac(const void* key, size_t keySize, const std::string& msg, Digest out) {
  static const unsigned char kNothing = 0;
  // HMAC takes the key length as an int, so a longer key is refused rather than cut by the cast.
  if (keySize > static_cast<size_t>(INT_MAX)) return false;
  unsigned int outSize = 0;
  const unsigned char* k = keySize ? static_cast<const unsigned char*>(key) : &kNothing;
  const unsigned char* m =
      msg.empty() ? &kNothing : reinterpret_cast<const unsigned char*>(msg.data());
  if (!HMAC(EVP_sha256(), k, static_cast<int>(keySize), m, msg.size(), out, &outSize)) return false;
  return outSize == kDigestSize;
}

// Works in two steps: the caller's key is hashed under the label into a derived key, which then
// signs the name, a newline and the text. With the name included, a stored file copied to another
// name does not open. Names accepted by PlainNameProblem hold no newline, so the border between
// name and text is unambiguous.
bool ContentDigest(const std::string& key, const std::string& fileName, const std::string& text,
                   Digest out) {
  Digest derived;
  bool ok = Hmac(kKeyLabel, sizeof(kKeyLabel) - 1, key, derived);
  std::string msg;
  if (ok) {
    msg.reserve(fileName.size() + 1 + text.size());
    msg.append(fileName).append(1, '\n').append(text);
    ok = Hmac(derived, kDigestSize, msg, out);
  }
  // A plain memset could be optimised away here, since the derived key is not read again.
  OPENSSL_cleanse(derived, sizeof(derived));
  return ok;
}

std::string Hex(const unsigned char* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0xf]);
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // only the lower-case form is ever written
}

// The text of `stored`, or nothing with `reason` set.
std::optional<std::string> Open(const std::string& key, const std::string& fileName,
                                const std::string& stored, const char** reason) {
  // The size test must come first, because the indexing below relies on it. An empty text gives
  // exactly 70 bytes and passes.
  if (stored.size() < kHeaderSize || stored.compare(0, kMagicSize, kMagic) != 0 ||
      stored[kHeaderSize - 1] != '\n') {
    *reason = "no envelope header";
    return std::nullopt;
  }
  Digest claimed;
  for (size_t i = 0; i < kDigestSize; ++i) {
    int hi = HexValue(stored[kMagicSize + 2 * i]);
    int lo = HexValue(stored[kMagicSize + 2 * i + 1]);
    if (hi < 0 || lo < 0) {
      *reason = "no envelope header";
      return std::nullopt;
    }
    // The digits 'a' and 'f' give 10 << 4 | 15 = 175.
    claimed[i] = static_cast<unsigned char>(hi << 4 | lo);
  }
  std::string text = stored.substr(kHeaderSize);
  Digest expected;
  if (!ContentDigest(key, fileName, text, expected)) {
    *reason = "digest could not be computed";
    return std::nullopt;
  }
  // Takes the same time wherever the first difference lies, unlike memcmp.
  if (CRYPTO_memcmp(claimed, expected, kDigestSize) != 0) {
    *reason = "digest does not match";
    return std::nullopt;
  }
  return text;
}

// A name safe to print: control bytes shown as '?', long names cut.
std::string Printable(const std::string& name) {
  std::string out;
  for (char c : name.substr(0, 64)) {
    // Unsigned, so that bytes from 0x80 up (UTF-8 text) do not count as negative and turn into
    // '?'.
    unsigned char u = static_cast<unsigned char>(c);
    out.push_back(u < 0x20 || u == 0x7f ? '?' : c);
  }
  if (name.size() > 64) out += "...";
  return out;
}

bool EndsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Why `name` cannot be a file of the data folder, or nullptr when it can.
const char* PlainNameProblem(const std::string& name) {
  if (name.empty()) return "empty";
  if (name.size() > kMaxNameSize) return "too long";
  // Refuses ".." anywhere in the name, so "a..b" is turned down too.
  if (name == "." || name.find("..") != std::string::npos) return "contains \"..\" or is \".\"";
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\') return "contains a path separator";
    if (u < 0x20 || u == 0x7f) return "contains a control character";
  }
  return nullptr;
}

bool CheckPlainName(const std::string& name, const char* what) {
  const char* problem = PlainNameProblem(name);
  if (!problem) return true;
  engine::Log("KeyedFileStore: %s refused file name \"%s\" (%s)", what, Printable(name).c_str(),
              problem);
  return false;
}

// Used for sealed files only. Without the reserved endings, saving a file called "x.bak" would
// overwrite the backup of "x". MoveAside, WriteFile and ReadFile use the plain check and can
// therefore reach the store's own files.
bool CheckKeyedName(const std::string& name, const char* what) {
  if (!CheckPlainName(name, what)) return false;
  if (EndsWith(name, ".tmp") || EndsWith(name, ".bak") || name.find(".bad-") != std::string::npos) {
    engine::Log("KeyedFileStore: %s refused file name \"%s\" (reserved for the store's own files)",
                what, Printable(name).c_str());
    return false;
  }
  return true;
}

// ---- Where the bytes live: the data folder, or a map in memory mode. ----

bool g_memoryMode = false;
// AsideCopies relies on the sorted order of this map.
std::map<std::string, std::string>& MemoryFiles() {
  static std::map<std::string, std::string> files;
  return files;
}

// Joined without a separator, so the writable path has to end in one.
std::string PathOf(const std::string& name) {
  return engine::FileUtils::GetInstance().GetWritablePath() + name;
}

// Has three outcomes: nothing there, something there that cannot be read, or read in full. `bytes`
// counts only when `readable` is set.
struct ReadOutcome {
  bool exists = false;
  bool readable = false;
  std::string bytes;
};

ReadOutcome ReadRaw(const std::string& name) {
  ReadOutcome r;
  if (g_memoryMode) {
    auto it = MemoryFiles().find(name);
    if (it == MemoryFiles().end()) return r;
    r.exists = r.readable = true;
    r.bytes = it->second;
    return r;
  }
  const std::string path = PathOf(name);
  struct stat st;
  // A link is not followed: what the store reads lies in the data folder.
  if (::lstat(path.c_str(), &st) != 0) {
    // Errors other than "no such file" count as existing, so that a save does not take the name
    // for free and rename over what may be there.
    r.exists = errno != ENOENT && errno != ENOTDIR;
    if (r.exists) engine::Log("KeyedFileStore: cannot inspect %s", name.c_str());
    return r;
  }
  r.exists = true;
  if (!S_ISREG(st.st_mode) || st.st_size > kMaxStoredBytes) {
    engine::Log("KeyedFileStore: %s is not a regular file of a readable size", name.c_str());
    return r;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    engine::Log("KeyedFileStore: cannot open %s (%s)", name.c_str(), std::strerror(errno));
    return r;
  }
  char buf[16384];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) {
    r.bytes.append(buf, n);
    // Checked again while reading, since the file may have grown after lstat.
    if (static_cast<long long>(r.bytes.size()) > kMaxStoredBytes) {
      ok = false;
      break;
    }
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  if (!ok) {
    engine::Log("KeyedFileStore: cannot read %s", name.c_str());
    r.bytes.clear();
    return r;
  }
  r.readable = true;
  return r;
}

bool Exists(const std::string& name) {
  if (g_memoryMode) return MemoryFiles().count(name) != 0;
  struct stat st;
  // lstat looks at the name itself, so a link whose target is gone still counts as existing.
  return ::lstat(PathOf(name).c_str(), &st) == 0;
}

void Remove(const std::string& name) {
  if (g_memoryMode) {
    MemoryFiles().erase(name);
    return;
  }
  ::unlink(PathOf(name).c_str());
}

// Removes a file, or a folder with what it holds (a kept-aside copy may be either).
void RemoveAny(const std::string& name) {
  if (g_memoryMode) {
    MemoryFiles().erase(name);
    return;
  }
  std::error_code ec;
  // The error_code form reports a failure instead of throwing, and remove_all deletes a link
  // rather than its target.
  std::filesystem::remove_all(PathOf(name), ec);
  if (ec) engine::Log("KeyedFileStore: cannot remove %s (%s)", name.c_str(), ec.message().c_str());
}

// Writes the whole file and waits until it is on the storage device.
bool WriteDurable(const std::string& name, const std::string& bytes) {
  if (g_memoryMode) {
    MemoryFiles()[name] = bytes;
    return true;
  }
  const std::string path = PathOf(name);
  // Whatever stands at the name goes first: a link would take the bytes out of the data folder,
  // and a pipe would block the open.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    engine::Log("KeyedFileStore: cannot clear %s (%s)", name.c_str(), std::strerror(errno));
  // O_EXCL makes the open fail if anything still stands at the name, for example a folder that
  // unlink could not clear. Mode 0600 limits the file to its owner.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    engine::Log("KeyedFileStore: cannot create %s (%s)", name.c_str(), std::strerror(errno));
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    // write may take only part of the bytes, so the loop goes on from `done`; a call interrupted
    // by a signal is simply repeated.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Must succeed before the caller renames the file; otherwise a power loss could leave the final
  // name on incomplete contents.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) engine::Log("KeyedFileStore: cannot write %s (%s)", name.c_str(), std::strerror(errno));
  return ok;
}

// Replaces `to` by `from` in one step.
bool RenameOver(const std::string& from, const std::string& to) {
  if (g_memoryMode) {
    auto& files = MemoryFiles();
    auto it = files.find(from);
    if (it == files.end()) return false;
    // Taken out before the erase, which destroys the map entry.
    std::string bytes = std::move(it->second);
    files.erase(it);
    files[to] = std::move(bytes);
    return true;
  }
  if (std::rename(PathOf(from).c_str(), PathOf(to).c_str()) != 0) {
    engine::Log("KeyedFileStore: cannot rename %s to %s (%s)", from.c_str(), to.c_str(),
                std::strerror(errno));
    return false;
  }
  return true;
}

// Makes finished renames durable. Folders that cannot be synced are left as they are.
void SyncFolder() {
  if (g_memoryMode) return;
  // A rename changes the folder's entries, which fsync on the file itself need not cover.
  int fd = ::open(engine::FileUtils::GetInstance().GetWritablePath().c_str(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The order of a kept-aside name's tail "<unix seconds>[-<n>]": by seconds, then by n.
std::pair<long long, long long> AsideOrder(const std::string& tail) {
  long long seconds = 0, n = 0;
  size_t i = 0;
  for (; i < tail.size() && tail[i] >= '0' && tail[i] <= '9' && seconds < LLONG_MAX / 10; ++i)
    seconds = seconds * 10 + (tail[i] - '0');
  if (i < tail.size() && tail[i] == '-')
    for (++i; i < tail.size() && tail[i] >= '0' && tail[i] <= '9' && n < LLONG_MAX / 10; ++i)
      n = n * 10 + (tail[i] - '0');
  return {seconds, n};
}

// The copies of `fileName` kept aside so far ("<name>.bad-..."), oldest first.
std::vector<std::string> AsideCopies(const std::string& fileName) {
  const std::string prefix = fileName + ".bad-";
  std::vector<std::string> names;
  if (g_memoryMode) {
    // Names with the same prefix stand together in the sorted map, so the walk ends at the first
    // one that differs.
    for (auto it = MemoryFiles().lower_bound(prefix);
         it != MemoryFiles().end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
      names.push_back(it->first);
  } else if (DIR* dir = ::opendir(engine::FileUtils::GetInstance().GetWritablePath().c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
        names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return AsideOrder(a.substr(prefix.size())) < AsideOrder(b.substr(prefix.size()));
  });
  return names;
}

// Returns the new name, or "" when nothing was moved. The name may be a backup: "x.bak" becomes
// "x.bak.bad-<seconds>", and its copies are counted apart from those of "x".
std::string MoveAsideChecked(const std::string& fileName) {
  if (!Exists(fileName)) {
    engine::Log("KeyedFileStore: nothing to move aside for %s", fileName.c_str());
    return "";
  }
  // A lasting fault would otherwise add a copy at every save. The oldest copies are the likeliest
  // to hold the player's progress, so the newest one makes room.
  const std::vector<std::string> kept = AsideCopies(fileName);
  if (kept.size() >= static_cast<size_t>(Util::kMaxAsideCopies)) {
    engine::Log(
        "KeyedFileStore: %zu copies of %s are kept aside already; the newest, %s, is "
        "dropped for this one",
        kept.size(), fileName.c_str(), kept.back().c_str());
    // Leaves one place free below the limit. With a limit of 3 and three copies, index 2 goes and
    // the two oldest stay.
    for (size_t i = Util::kMaxAsideCopies - 1; i < kept.size(); ++i) RemoveAny(kept[i]);
  }
  const std::string base = fileName + ".bad-" + std::to_string(engine::GetClock().UnixSeconds());
  // A second copy within the same second gets "-1", the next "-2". The Exists test matters because
  // a rename would silently replace an earlier copy. A failed rename ends the search at once.
  for (int i = 0; i < 1000; ++i) {
    std::string target = i == 0 ? base : base + "-" + std::to_string(i);
    if (Exists(target)) continue;
    if (!RenameOver(fileName, target)) break;
    SyncFolder();
    engine::Log("KeyedFileStore: kept %s aside as %s", fileName.c_str(), target.c_str());
    return target;
  }
  engine::Log("KeyedFileStore: cannot move %s aside", fileName.c_str());
  return "";
}

}  // namespace

// Returns "" only when the digest fails; even an empty text seals to 70 bytes, so callers can take
// an empty result as failure.
std::string SealStoredText(const std::string& key, const std::string& fileName,
                           const std::string& text) {
  Digest digest;
  if (!ContentDigest(key, fileName, text, digest)) return "";
  std::string out;
  out.reserve(kHeaderSize + text.size());
  out.append(kMagic).append(Hex(digest, kDigestSize)).append(1, '\n').append(text);
  return out;
}

// `fileName` must be the name used for sealing, even when the bytes come from a backup.
std::optional<std::string> OpenStoredText(const std::string& key, const std::string& fileName,
                                          const std::string& stored) {
  const char* reason = nullptr;
  return Open(key, fileName, stored, &reason);
}

namespace Util {

// The order of steps keeps a good copy on disk throughout: the new file is complete before the old
// one moves, and between the two renames the old text can still be loaded from ".bak".
bool SaveContentToFile(const std::string& key, const std::string& fileName,
                       const std::string& text) {
  if (!CheckKeyedName(fileName, "save")) return false;
  // The header counts towards the limit ReadRaw applies, so the longest text is 16777216 - 70 =
  // 16777146 bytes. A longer one could be written but not read back.
  if (static_cast<long long>(text.size()) > kMaxStoredBytes - static_cast<long long>(kHeaderSize)) {
    engine::Log("KeyedFileStore: %s not saved: %zu bytes is more than a stored file may hold",
                fileName.c_str(), text.size());
    return false;
  }
  const std::string sealed = SealStoredText(key, fileName, text);
  if (sealed.empty()) {
    engine::Log("KeyedFileStore: cannot seal %s", fileName.c_str());
    return false;
  }
  // A file that holds these very bytes already is left as it is: it is valid, and a write would
  // change nothing but its backup.
  ReadOutcome current = ReadRaw(fileName);
  // Sealing has no random part, so the same key, name and text give the same bytes. Without this
  // test, saving twice unchanged would replace an older backup with a copy of the current text.
  if (current.readable && current.bytes == sealed) return true;

  const std::string tmp = fileName + ".tmp";
  if (!WriteDurable(tmp, sealed)) {
    Remove(tmp);
    engine::Log("KeyedFileStore: %s not saved; the stored file is unchanged", fileName.c_str());
    return false;
  }

  // The file being replaced becomes the backup when it is good; a bad one is kept aside so that
  // no copy of the player's data is ever overwritten unseen.
  if (current.exists) {
    const char* reason = "unreadable";
    // When the file could not be read, Open is skipped and `reason` keeps its first value for the
    // log.
    bool good = current.readable && Open(key, fileName, current.bytes, &reason).has_value();
    if (good) {
      // The backup about to be replaced is kept aside first when it is not valid: it may be the
      // one copy of a player's progress that a fault made unreadable for now.
      const std::string bakName = fileName + ".bak";
      ReadOutcome bak = ReadRaw(bakName);
      const char* bakReason = "unreadable";
      bool keepCurrent = true;
      // Checked under `fileName`, not `bakName`: the backup is the renamed main file, and its
      // digest was made with the main name.
      if (bak.exists && !(bak.readable && Open(key, fileName, bak.bytes, &bakReason))) {
        engine::Log("KeyedFileStore: backup %s about to be replaced is not valid for this key (%s)",
                    bakName.c_str(), bakReason);
        if (MoveAsideChecked(bakName).empty()) {
          engine::Log("KeyedFileStore: %s stays as it is; the previous copy of %s is not kept",
                      bakName.c_str(), fileName.c_str());
          // The old backup wins here: the current file is not renamed, and the last rename below
          // replaces it. The save itself still goes on.
          keepCurrent = false;
        }
      }
      if (keepCurrent && !RenameOver(fileName, bakName))
        engine::Log("KeyedFileStore: the previous copy of %s is not kept", fileName.c_str());
    } else {
      engine::Log("KeyedFileStore: %s about to be replaced is not valid for this key (%s)",
                  fileName.c_str(), reason);
      // Unlike a failed backup above, a failure here ends the save, because the last rename would
      // destroy the only copy of the unread data.
      if (MoveAsideChecked(fileName).empty()) {
        Remove(tmp);
        engine::Log("KeyedFileStore: %s not saved; the stored file is unchanged", fileName.c_str());
        return false;
      }
    }
  }

  if (!RenameOver(tmp, fileName)) {
    Remove(tmp);
    engine::Log("KeyedFileStore: %s not saved", fileName.c_str());
    return false;
  }
  // One sync at the end covers both the backup rename and the final one.
  SyncFolder();
  return true;
}

// Changes nothing on disk: a damaged main file stays until the next save or MoveAside.
// `mainDamaged` stays set when the backup supplies the text, so a caller can tell that case from a
// main file that is simply absent.
LoadResult LoadContentFromFileEx(const std::string& key, const std::string& fileName) {
  LoadResult result;
  if (!CheckKeyedName(fileName, "load")) return result;

  ReadOutcome main = ReadRaw(fileName);
  const char* reason = "unreadable";
  if (main.exists && main.readable) {
    if (auto text = Open(key, fileName, main.bytes, &reason)) {
      result.text = std::move(*text);
      result.status = LoadStatus::Ok;
      return result;
    }
  }
  if (main.exists) {
    result.mainDamaged = true;
    engine::Log("KeyedFileStore: %s is not valid for this key (%s)", fileName.c_str(), reason);
  }

  const std::string bakName = fileName + ".bak";
  ReadOutcome bak = ReadRaw(bakName);
  // Reset, so that the main file's reason is not logged for the backup.
  reason = "unreadable";
  if (bak.exists && bak.readable) {
    // Opened under the main name, with which the backup was sealed.
    if (auto text = Open(key, fileName, bak.bytes, &reason)) {
      engine::Log("KeyedFileStore: %s read from its backup %s", fileName.c_str(), bakName.c_str());
      result.text = std::move(*text);
      result.status = LoadStatus::FromBackup;
      return result;
    }
  }
  if (bak.exists)
    engine::Log("KeyedFileStore: backup %s is not valid for this key (%s)", bakName.c_str(),
                reason);
  // Depends on the main file alone: a bad backup without a main file counts as Missing.
  result.status = result.mainDamaged ? LoadStatus::Damaged : LoadStatus::Missing;
  return result;
}

// Drops the status, so a caller who must tell a stored empty text from a failed load needs
// LoadContentFromFileEx.
std::string LoadContentFromFile(const std::string& key, const std::string& fileName) {
  return LoadContentFromFileEx(key, fileName).text;
}

std::string MoveAside(const std::string& fileName) {
  if (!CheckPlainName(fileName, "move aside")) return "";
  return MoveAsideChecked(fileName);
}

// Writes the text as given, without header, temporary file or backup. Plain text written this way
// is refused by LoadContentFromFile; ReadFile is its counterpart.
bool WriteFile(const std::string& fileName, const std::string& text, bool append) {
  if (!CheckPlainName(fileName, "write")) return false;
  if (g_memoryMode) {
    std::string& bytes = MemoryFiles()[fileName];
    if (append)
      bytes += text;
    else
      bytes = text;
    return true;
  }
  auto& fu = engine::FileUtils::GetInstance();
  const std::string path = PathOf(fileName);
  return append ? fu.AppendFile(path, text) : fu.WriteFile(path, text);
}

// Returns the raw bytes, header included for a sealed file, and does not turn to the backup. An
// empty file gives an empty string, not nullopt.
std::optional<std::string> ReadFile(const std::string& fileName) {
  if (!CheckPlainName(fileName, "read")) return std::nullopt;
  ReadOutcome r = ReadRaw(fileName);
  if (!r.readable) return std::nullopt;
  return std::move(r.bytes);
}

// A name that is not allowed gives false without a log line.
bool FileExists(const std::string& fileName) {
  return PlainNameProblem(fileName) == nullptr && Exists(fileName);
}

// Flips only the flag: files already in the map stay there until ClearMemoryStore and are seen
// again when memory mode returns.
void UseMemoryStore(bool on) { g_memoryMode = on; }
bool IsUsingMemoryStore() { return g_memoryMode; }
void ClearMemoryStore() { MemoryFiles().clear(); }

}  // namespace Util
}  // namespace native
