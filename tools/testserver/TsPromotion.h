#pragma once
// The local world's store offer for one play connection (message 0x2e0 of
// docs/game-protocol.md, written here apart from the client): a few seconds
// into an outpost, once the game view stands, the promotion panel's
// countdown for the account's offer row, whose link opens the store.
//
//   CTsPromotion promotion;          // settings below, before Enter
//   world.AddService(&promotion);    // OnEnter, OnTick via CTsWorld

#include <cstdint>
#include <vector>

#include "TsMsgTable.h"
#include "TsWorld.h"

// The definitions the peer uses to send these messages (to the client).
const std::vector<TsMessageDef>& TsPromotionToClient();

class CTsPromotion : public ITsWorldService {
public:
    uint32_t mode = 2;              // 0 plain, 1 offer with an end date, 2 countdown
    uint32_t row = 0;               // the account constant row of the offer
    uint32_t remaining = 2 * 3600;  // seconds
    uint32_t flag = 0;              // mode 2's countdown flag
    uint32_t endTime = 0;           // mode 1: seconds since 2001-01-01
    uint32_t delayMs = 3000;        // after entering
    bool outpostsOnly = true;

    void OnEnter(CTsWorld& world) override;
    void OnTick(CTsWorld& world, uint32_t ms) override;

private:
    uint32_t m_entered = 0;
    bool m_pending = false;
};
