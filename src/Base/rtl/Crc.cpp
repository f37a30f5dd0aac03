#include "Base/rtl/Crc.h"

#include "Base/rtl/EdAssert.h"

namespace ICrc {

struct Table {
    uint32_t words[256];
    constexpr Table() : words() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            words[i] = c;
        }
    }
};

constexpr Table s_table;

inline uint32_t pStep(uint32_t c, uint8_t b) {
    return s_table.words[(c ^ b) & 0xFF] ^ (c >> 8);
}

}  // namespace ICrc

uint32_t CrcCompute(uint32_t previous, const uint8_t* data, uint32_t size) {
    ASSERT(data != nullptr || size == 0);
    uint32_t c = ~previous;
    // Eight bytes per pass, then the rest.
    while (size >= 8) {
        c = ICrc::pStep(c, data[0]);
        c = ICrc::pStep(c, data[1]);
        c = ICrc::pStep(c, data[2]);
        c = ICrc::pStep(c, data[3]);
        c = ICrc::pStep(c, data[4]);
        c = ICrc::pStep(c, data[5]);
        c = ICrc::pStep(c, data[6]);
        c = ICrc::pStep(c, data[7]);
        data += 8;
        size -= 8;
    }
    while (size--)
        c = ICrc::pStep(c, *data++);
    return ~c;
}
