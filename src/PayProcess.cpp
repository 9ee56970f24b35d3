#include "PayProcess.h"

#include "Main.h"

BuybackFun g_buybackFun;

void BuyGoods(int goodsId) {
  // No goods table yet: nothing is granted, but the caller's buy-back callback still runs once.
  gamelog("BuyGoods(%d): no goods table, nothing granted", goodsId);
  std::function<void()> fn = std::move(g_buybackFun.closeFun);
  g_buybackFun = {};
  if (fn) fn();
}

void PayProcess_OnLoad() {}
