// The keyed file store of the native layer: small text files in the per-user data folder, each
// bound to a caller's key so that a file written under another key, edited or cut short reads as
// nothing. Main thread only.
//
// Stored form of a keyed file (the envelope):
//
//   PWK1 <64 lower-case hex digits>\n<text, byte for byte>
//
// The hex digits are HMAC-SHA256 of (fileName + '\n' + text) under a 32-byte key derived from the
// caller's key: HMAC-SHA256 with the fixed label "pinewold.keyed-store.v1" as its key and the
// caller's key as its message. Binding the file name stops a valid file being copied over another.
//
// Saving writes "<name>.tmp" (flushed and synced), keeps the current "<name>" as "<name>.bak"
// when it is valid for the key (a "<name>" that is not valid is moved aside instead, see
// MoveAside; so is a "<name>.bak" that is not valid before it is replaced), then renames
// "<name>.tmp" over "<name>". A "<name>" that holds the very envelope a save would write is left
// as it is (with its backup): nothing is written. A crash at any point leaves either the old
// or the new text readable: a stray "<name>.tmp" is never read and is overwritten by the next save.
//
// Loading reads "<name>"; when it is missing or not valid for the key, "<name>.bak" is tried.
//
// Names are plain file names inside the data folder: empty names, names with '/' or '\\', "..",
// "." or control characters are refused with a log line. Keyed names also may not end in ".tmp"
// or ".bak" or contain ".bad-", so that they cannot land on another file's companions.
//
// Log lines never show a key nor anything derived from it (the key is the device's id).
#pragma once

#include <optional>
#include <string>

namespace native {

// The sealed envelope of `text` for `key` and `fileName` ("" if the digest could not be made).
std::string SealStoredText(const std::string& key, const std::string& fileName,
                           const std::string& text);
// The text of an envelope when it is well formed and its digest matches `key` and `fileName`.
std::optional<std::string> OpenStoredText(const std::string& key, const std::string& fileName,
                                          const std::string& stored);

namespace Util {

enum class LoadStatus {
  Missing,     // neither "<name>" nor a valid "<name>.bak" is there
  Ok,          // "<name>" is valid for the key
  FromBackup,  // "<name>" is missing or not valid; the text comes from "<name>.bak"
  Damaged,     // "<name>" is there but not valid for the key, and no valid backup exists
};

struct LoadResult {
  std::string text;  // "" unless status is Ok or FromBackup
  LoadStatus status = LoadStatus::Missing;
  // "<name>" exists but is not valid for the key (wrong key, edited, cut short, unreadable).
  // The caller may keep it with MoveAside; the next save moves it aside by itself otherwise.
  bool mainDamaged = false;
};

// Stores `text` under `fileName`, bound to `key`. False (with a log line) when the name is
// refused, the text is over 16 MiB or the file cannot be written; the old file is then left as
// it was.
bool SaveContentToFile(const std::string& key, const std::string& fileName,
                       const std::string& text);
// The stored text, or "" when nothing valid for `key` is stored.
std::string LoadContentFromFile(const std::string& key, const std::string& fileName);
LoadResult LoadContentFromFileEx(const std::string& key, const std::string& fileName);

// Copies of one file kept aside at most; a further one takes the place of the newest.
inline constexpr int kMaxAsideCopies = 3;

// Renames "<name>" to "<name>.bad-<unix seconds>" (adding "-1", "-2", ... when that name is
// taken, never replacing a file). When kMaxAsideCopies copies of "<name>" are kept aside already,
// the newest of them is removed first (with a log line), so a lasting fault cannot fill the
// folder while the oldest copies stay. Returns the new name, or "" with a log line when there is
// no "<name>" or it cannot be renamed.
std::string MoveAside(const std::string& fileName);

// Plain, unkeyed files of the data folder (e.g. "FightInfo.txt"): replace or extend the file.
bool WriteFile(const std::string& fileName, const std::string& text, bool append);
// The bytes of a plain file, or nothing when it is missing, unreadable or the name is refused.
std::optional<std::string> ReadFile(const std::string& fileName);
bool FileExists(const std::string& fileName);

// In-memory mode for tests: every call above works on a map of name -> bytes instead of the data
// folder, with the same rules. The map lives until ClearMemoryStore, across mode switches.
void UseMemoryStore(bool on);
bool IsUsingMemoryStore();
void ClearMemoryStore();

}  // namespace Util
}  // namespace native
