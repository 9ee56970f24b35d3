// The goods grants: every obtainable item (goods ids 1001 to 1017, and the month pack) and the two
// entries that grant one at once. A screen that offers a goods sets the context global it needs,
// then calls BuyGoods in the same touch handler.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Record.h"
#include "engine/Node.h"

struct ChapterRow;
struct PackageConfigRow;

// The popup options record: callbacks that run when a popup closes (and after a grant, through
// g_buybackFun). Every field may be empty. firstCloseFun, when set, runs in place of closeFun.
struct PopupOptions {
  std::function<void(const std::string& arg, const std::string& arg2)> closeFun;
  std::string closeFunArg;
  std::string closeFunArg2;
  std::function<void()> firstCloseFun;
};

// ---- context globals: set by the calling screen right before BuyGoods ----

// The options of the big-gift and month popups; every BuyGoods runs its closeFun and clears it.
extern std::optional<PopupOptions>& g_buybackFun;
// g_UnLockChapter, the chapter a goods purchase unlocks, lives with the chapter preview
// (ChapterPreViewUI.h).
// The shop asks (true) for goods 1010, 1009 and 1008; each grant clears its own flag.
extern bool& g_ShopUIBuyTili;
extern bool& g_ShopUIBuyRestart;
extern bool& g_ShopUIRestartCount;
// The sign-in state and the sign-in panel for goods 1007; cleared by that grant.
extern std::optional<Record::RegisterState>& g_RegisterUseData;
extern std::weak_ptr<engine::Node>& g_Root;

// True for the ids of the goods catalogue (1001 to 1017).
bool PayProcess_IsGoods(int goodsId);
// Grants the goods at once, then runs the post-grant steps. An id outside the catalogue does
// nothing at all.
void BuyGoods(int goodsId);
// Grants the month pack (at most once per calendar month number), without the post-grant steps.
void BuyMonthGoods();

// The grant routines, one per goods; reached only through BuyGoods and BuyMonthGoods.
namespace Pay {
void BuyDiamond();
void BuyNewPlayerGift();
void BuyHoney();
void BuyHoneyGift();
void BuyXingGuangGift();
void BuyGift();
void BuyRegister();
void BuyReStartCount();
void BuyReStart();
void BuyNoDelTili();
void BuyEquip();
void BuyHero();
void BuyUnLockChapter();
void BuyOnLineGift();
void BuyLevelGift();
void BuyXingGuangGift2();
void BuyXingGuangGift3();
void BuyMonthItem();
// The shared grant of the one-time packs (EGiftType NewPlayer, OnlineGift, LevelGift).
void BuyBack(int giftType);
}  // namespace Pay

// The overlay text of a pack payout (honey, restart cards, cookies above 0, each followed by
// `lineEnd`), exposed for the shop screens that describe a pack.
struct MallGiftRow;
std::string PayProcess_PackText(const MallGiftRow& row, const std::string& lineEnd);

inline constexpr const char* kGiftAnimFile = "res/anim/gift/gift.ExportJson";
inline constexpr const char* kGiftAnimArmature = "gift";
inline constexpr int64_t kThirtyDays = 2592000;

// Clears the context globals (load, tests).
void PayProcess_OnLoad();
// Back to the module's first state (the game's one reset calls it).
void PayProcess_Reset();
