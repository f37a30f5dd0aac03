// Builds the full skill text of one skill whose constant row, levels and
// preferences come from the input: the row's type, flags, attribute, title,
// scaled values and text ids may take any value, and the levels pass 15.
// Every text built must be a valid encoded text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/TextCache.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "client/core/PrApi.h"
#include "client/game/ConstTable.h"
#include "FuzzNoThreads.h"

namespace {

void pPut(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// A table file (type 8, version chunk, then the chunks) of the skill table
// (3410 rows of 40 words) with the given row at the skill, and an empty
// attribute table that the texts name.
std::vector<uint8_t> pTable(uint32_t skill, const uint32_t row[40]) {
    struct Chunk {
        const char* id;
        uint32_t words, rows;
    };
    const Chunk chunks[] = {{"SKIL", 40, 3410}, {"ATTR", 3, 51}};
    std::vector<uint8_t> out = {'f', 'f', 'v', 'h', 8, 'C', 'T', 'V', 'R'};
    pPut(out, 8);
    pPut(out, 1);
    pPut(out, 5);
    for (const Chunk& c : chunks) {
        out.insert(out.end(), c.id, c.id + 4);
        pPut(out, 8 + c.words * c.rows * 4);
        pPut(out, c.words);
        pPut(out, c.rows);
        for (uint32_t r = 0; r < c.rows; ++r)
            for (uint32_t w = 0; w < c.words; ++w)
                pPut(out, std::strcmp(c.id, "SKIL") == 0 && r == skill ? row[w] : 0);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // {skill id, level a, level b, flags of the call, 40 row words}.
    if (size < 4 * 44) return 0;
    uint32_t words[44];
    std::memcpy(words, data, sizeof(words));
    const uint32_t skill = words[0] % 3410;
    uint32_t row[40];
    std::memcpy(row, words + 4, sizeof(row));
    row[0] = skill;
    // No title table is loaded: the title byte stays at none (48).
    reinterpret_cast<uint8_t*>(row)[42] = 48;
    const std::vector<uint8_t> file = pTable(skill, row);
    if (ConstTableLoad(file.data(), uint32_t(file.size())) != 1) return 0;
    TextServiceRegister();
    PropContext* context = PropCreate(PROP_FLAG_INTERACTIVE);
    PropSetCurrent(context);
    TextSetFileSource(nullptr, 1024);
    TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
    PrLoad();
    PrSetFlag(50, words[3] & 1);
    const EncodedText texts[] = {
        GmSkBuildDescription(skill, words[1], words[2], words[3] & 2),
        GmSkGetDescriptionRange(skill, words[3] & 4),
        GmSkGetTypeText(skill),
        GmSkFormatQuarters(float(words[1] & 0xFFFFFF) / 256.0f),
    };
    for (EncodedText t : texts)
        if (!TextIsValidEncoded(t)) __builtin_trap();
    TextReleaseTempBuffers();
    PrUnload();
    PropSetCurrent(nullptr);
    PropDestroy(context);
    ConstTableReset();
    return 0;
}
