// Feeds fuzzed packed forms of the item client's incoming messages (sound,
// item word, book page) to their readers. Each step is one selector byte and
// the message's packed bytes (zero-padded, texts possibly unterminated). A
// stored page must keep each text within its field and be found only for a
// book below 33 and a page below 18.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzNoThreads.h"
#include "Base/rtl/Str.h"
#include "client/game/ItCli.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

void pNoBroadcast(uint32_t, uintptr_t, uintptr_t) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    GameSetBroadcast(pNoBroadcast);
    // One book item per book index (and one past the range).
    for (uint32_t b = 0; b <= ITEM_BOOKS; ++b) {
        const ItCliModifier mod = {ITEM_MOD_BOOK, int32_t(b)};
        ItCliItemInfo info{};
        info.id = 100 + b;
        info.complete = 1;
        info.modifiers = &mod;
        info.modifierCount = 1;
        ItCliItemSet(&info);
    }
    const uint32_t sizes[3] = {ITEM_MSG_SOUND_SIZE, ITEM_MSG_ITEM_WORD_SIZE,
                               ITEM_MSG_BOOK_PAGE_SIZE};
    std::vector<uint32_t> packed(ITEM_MSG_BOOK_PAGE_SIZE / 4);
    size_t at = 0;
    while (at < size) {
        const uint32_t kind = data[at++] % 3;
        const size_t n = std::min<size_t>(sizes[kind] - 4, size - at);
        std::fill(packed.begin(), packed.end(), 0);
        packed[0] = 0x13A + kind;
        std::memcpy(reinterpret_cast<uint8_t*>(packed.data()) + 4, data + at, n);
        at += n;
        const uint32_t go = kind == 0   ? ItCliOnSound(packed.data(), nullptr)
                            : kind == 1 ? ItCliOnItemWord(packed.data(), nullptr)
                                        : ItCliOnBookPage(packed.data(), nullptr);
        pCheck(go == 1);
    }
    for (uint32_t b = 0; b <= ITEM_BOOKS; ++b) {
        for (uint32_t page = 0; page <= ITEM_BOOK_PAGES; ++page) {
            ItCliPageRecord rec;
            const uint32_t found = ItCliBookGetPageRecord(100 + b, page, &rec);
            pCheck(!found || (b < ITEM_BOOKS && page < ITEM_BOOK_PAGES));
            for (uint32_t i = 0; found && i < 4; ++i)
                pCheck(StrLenW(rec.text[i]) <= ITEM_PAGE_TEXT_CHARS);
        }
    }
    ItCliShutdown();
    return 0;
}
