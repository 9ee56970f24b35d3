// The utilities module: the shared toolbox of the game. Value routines (truncation, random
// integers, angles, splitting of separated strings, digit counts), day stamps, the test for the
// telecom carrier's editions, key digests for logs and debug dumps. Routines are members of the
// namespace Util or plain globals named Util_...; a few keep other names (CenterPos).
//
// The battle layer's own Util operations (the keyed file store, the append write, graying) live
// with the battle layer; this namespace is the script side of the same toolbox.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Node.h"

namespace Util {

// x truncated toward zero. Non-finite values give 0; values beyond the int64 range are clamped.
int64_t ToInt(double x);

// lo + (k mod (hi - lo)) with k = ToInt(r * 10000), r uniform in [0, 1) from the shared random
// generator: an integer in lo .. hi-1 for whole bounds, a value in [lo, hi) for fractional ones.
// An empty or reversed range (hi <= lo) or a non-finite bound answers lo.
double GetRandomInt(double lo, double hi);

// The direction from p1 to p2 in radians, in [0, 2*PI), counter-clockwise from +x; 0 for equal
// points.
double GetAngle(engine::Vec2 p1, engine::Vec2 p2);

// The non-empty pieces of `text` between separator bytes. The separator is the first byte of
// `sep` (a space when `sep` is empty). Leading, trailing and repeated separators give no piece, so
// "a^^b" gives a and b. Element 0 is the first piece.
std::vector<std::string> SplitString(std::string_view text, std::string_view sep = " ");

// Writes a JSON value to the log, nested values indented two more spaces per level.
void PrintTable(const nlohmann::json& table, const std::string& indent = "");

// A short non-reversible digest of key material (device id, MAC) for logs and labels: the first
// 8 hex digits of its SHA-256. "" for an empty text.
std::string KeyDigest(std::string_view text);

// The node tree under `node` as JSON: per node its kind, tag (null when it has none), name, z,
// position, visible, opacity and children in insertion order.
nlohmann::ordered_json DumpNodeTree(const engine::Node* node);

}  // namespace Util

// The count of decimal digits of the integer part of n; 1 for 0 < n < 1; 0 for n <= 0 or a
// non-finite n. A text is read as a number first; a text that is not a number gives 0.
int Util_GetNumberBit(double n);
int Util_GetNumberBit(std::string_view text);
inline int Util_GetNumberBit(std::nullopt_t) { return 0; }

// The centre of the node's content size plus (dx, dy); (dx, dy) for a missing node.
engine::Vec2 CenterPos(const engine::Node* node, float dx = 0, float dy = 0);

// Day stamps are "%m/%d/%y" local dates (always that form, never the locale's).
std::string Util_GetDateStamp(int64_t unixSeconds);
// -1 when either stamp is missing; 0 for equal texts; 1 when date1 is earlier; 2 otherwise.
// Years, then months, then days are compared as text, which orders dates within one century.
int Util_ComperDate(const std::optional<std::string>& date1,
                    const std::optional<std::string>& date2);
// The length of `days` days in seconds.
int64_t Util_CurrDateLaterDate(int64_t days);

// True when g_MediaCode is one of the telecom carrier's store-edition codes.
bool Util_IsKorvel();
// The telecom carrier's store-edition codes (edition data).
const std::vector<std::string>& Util_KorvelCodes();

// The back key: a key-release listener on `node` that lives as long as the node and acts only
// while it is in the running scene. Every release is logged and reported to the host
// ("useract", "keyboard", key code); only the back key (KeyCode::Escape) goes on: nothing while a
// tutorial is current; with `inBattle`, nothing while a popup is open, else onBack; otherwise an
// open popup is closed (with the running scene's child tag 9999 and the item-gain overlay), else
// onBack runs. `onBack` must hold ids or weak handles, not raw pointers.
void Util_RegBackAction(const engine::NodePtr& node, std::function<void()> onBack,
                        bool inBattle = false);
// The tag of the level preview's map backdrop, removed with a popup by the back key.
inline constexpr int kLevelPreviewBackdropTag = 9999;

// Music and sound-effect switches (the sound routines of the module).
void SetEnableMusic(bool on);
void SetEnableSoundEffect(bool on);

// Rewrites the battle HUD's restart-card count. Nothing to rewrite until the HUD has its label.
void Util_UpdateUIReplayNumber(int64_t count);

// The module's top level.
void Util_OnLoad();
