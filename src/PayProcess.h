// The goods grants: every obtainable item (goods ids 1001 to 1017) and the one entry that grants
// one.
#pragma once

#include <functional>

// A buy-back callback that a caller sets before asking for goods; the grant runs it once and
// clears it. It captures what it needs by value (ids, never pointers).
struct BuybackFun {
  std::function<void()> closeFun;
};
extern BuybackFun g_buybackFun;

// Grants the goods at once, then runs the common post-grant steps (the buy-back callback last).
void BuyGoods(int goodsId);

void PayProcess_OnLoad();
