// The shop-family popups and the host's activity rewards.
#pragma once

#include <string>

// Host-callable: an activity reward "type^value" (type an ESaveNumType number 2..5). Queued and
// granted 0.1 s later.
void ActiveCallBack(const std::string& text);
// Rewards waiting for the one-shot grant (tests).
size_t BuyUI_PendingActiveRewards();
void BuyUI_Reset();

// The stamina popup. Until the shop popups exist it only writes its log line.
void BuyUI_BuyTili();
