/*
 * Sends at most one promotion message per map entry: OnEnter notes the clock and arms it, and
 * OnTick sends it after the delay.
 */
#include "TsPromotion.h"

#include <string>

#include "TsAuthPeer.h"

const std::vector<TsMessageDef>& TsPromotionToClient() {
    static const std::vector<TsMessageDef> defs = {
        // The promotion: mode, account row, remaining seconds, countdown flag, end time.
        {0x2e0,
         {{TsField::Value},
          {TsField::Value},
          {TsField::Value},
          {TsField::Value},
          {TsField::Value}}},
    };
    return defs;
}

void CTsPromotion::OnEnter(CTsWorld& world) {
    m_entered = world.Clock();
    m_pending = !outpostsOnly || world.map.instanceType == 0;
}

void CTsPromotion::OnTick(CTsWorld& world, uint32_t) {
    // Entered at clock 5000 with delayMs 3000, it goes out on the first tick at 8000 or later.
    if (!m_pending || world.Clock() - m_entered < delayMs) return;
    m_pending = false;
    TsPack m(0x2e0);
    // The values must keep the field order of the 0x2e0 definition.
    m.Value(mode).Value(row).Value(remaining).Value(flag).Value(endTime);
    world.Send(m, "0x2e0 promotion mode " + std::to_string(mode) + ", row " + std::to_string(row) +
                      ", " + std::to_string(remaining) + " s");
}
