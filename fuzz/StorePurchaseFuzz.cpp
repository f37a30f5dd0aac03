// Feeds arbitrary bytes as the store's purchase answer (36 bytes): the
// answer's limit decides whether it is taken, and a taken answer marks the
// cart purchased exactly when its amount is positive.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Products/Zv/Store/StoreCart.h"

#include "FuzzNoThreads.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static_assert(sizeof(GcStoreWordsRecord) == 36, "the purchase answer is 36 bytes");
    GcStoreWordsRecord answer{};
    std::memcpy(&answer, data, size < sizeof(answer) ? size : sizeof(answer));
    const uint32_t valid = StorePurchaseIsValid(&answer);
    pCheck(valid == (answer.words[1] < 4 ? 1u : 0u));
    if (!valid) return 0;
    StoreCart cart;
    StoreCartSetPurchased(&cart, &answer);
    float amount;
    std::memcpy(&amount, &answer.words[5], 4);
    pCheck(cart.purchased == (amount > 0 ? 1u : 0u));
    return 0;
}
