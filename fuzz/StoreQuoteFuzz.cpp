// Feeds arbitrary bytes as the store's quote answer (168 bytes): the answer's
// limits decide whether the checkout takes it, and every amount of a taken
// answer prints as the price summary prints it, within its buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Products/Zv/Store/StoreCtl.h"
#include "Products/Zv/Store/StoreOrder.h"

#include "FuzzNoThreads.h"

namespace {

void pQuoteCheck(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StoreQuoteAnswer answer{};
    std::memcpy(&answer, data, size < sizeof(answer) ? size : sizeof(answer));
    const uint32_t valid = StoreQuoteIsValid(&answer);
    pQuoteCheck(valid == (answer.words[2] < 4 && answer.words[9] < 14 ? 1u : 0u));
    if (!valid) return 0;
    for (uint32_t word = 4; word <= 8; ++word) {
        float amount;
        std::memcpy(&amount, &answer.words[word], 4);
        char text[128];
        std::memset(text, 'x', sizeof(text));
        StorePriceNumber(answer.words[2], amount, text, sizeof(text));
        pQuoteCheck(std::memchr(text, 0, sizeof(text)) != nullptr);
    }
    return 0;
}
