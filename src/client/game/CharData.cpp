/*
 * Packs and unpacks the appearance word through one table of bit fields, and looks up attribute
 * and skill costs in fixed tables with a set answer past their ends.
 */
#include "client/game/CharData.h"

#include "Base/rtl/EdAssert.h"

namespace {

struct Field {
    uint32_t shift, width;
};
// Indexed by the CHAR_APPEAR values. Together the eight fields cover all 32 bits without overlap,
// so packed fields can be joined with OR.
constexpr Field kFields[CHAR_APPEAR_FIELDS] = {{15, 5}, {10, 5}, {24, 6}, {20, 4},
                                               {30, 2}, {1, 4},  {0, 1},  {5, 5}};

constexpr uint32_t kAttributeCost[13] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20};
constexpr uint32_t kSkillPrice[21] = {50,  60,  70,  80,  90,  100, 125, 150, 175, 200, 250,
                                      300, 350, 400, 475, 550, 625, 700, 800, 900, 1000};

}  // namespace

uint32_t CharDataAppearanceGet(uint32_t field, uint32_t word) {
    ASSERTMSG(field < CHAR_APPEAR_FIELDS, "CharData: appearance field out of range");
    const Field f = kFields[field];
    const uint32_t mask = (1u << f.width) - 1;
    uint32_t v = (word >> f.shift) & mask;
    // The 4 bits 1111 become 0xFFFFFFFF, that is -1, and 0111 stays 7, so the range is -8 to 7.
    if (field == CHAR_APPEAR_BODY_SCALE && (v & (1u << (f.width - 1)))) v |= ~mask;
    return v;
}

uint32_t CharDataAppearancePack(uint32_t field, uint32_t value) {
    ASSERTMSG(field < CHAR_APPEAR_FIELDS, "CharData: appearance field out of range");
    const Field f = kFields[field];
    return (value & ((1u << f.width) - 1)) << f.shift;
}

uint32_t CharDataAttributeCost(uint32_t level) {
    return level < 13 ? kAttributeCost[level] : 0xFFFFFFFFu;
}

uint32_t CharDataGetSkillPrice(uint32_t spent) { return spent < 21 ? kSkillPrice[spent] : 1000; }
