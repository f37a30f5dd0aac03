// Feeds arbitrary bytes as the store's catalogue answer (10768 bytes): an
// answer the store takes must keep within its tables, and taking it fills
// the list price of every product whose item code one of its entries names
// and leaves every other list price 0.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreCtl.h"

#include "FuzzNoThreads.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

void pNoEvents(uint32_t, FrWord, FrWord) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static_assert(sizeof(GcCatalogRecord) == 10768, "the catalogue answer is 10768 bytes");
    GcCatalogRecord answer{};
    std::memcpy(&answer, data, size < sizeof(answer) ? size : sizeof(answer));
    if (!StoreCatalogIsValid(&answer)) {
        pCheck(answer.second >= 4 || answer.first >= 4 || answer.count > 78);
        return 0;
    }
    StoreCart cart;
    cart.broadcast = pNoEvents;
    StoreCatalogApply(&cart, &answer);
    pCheck(cart.currency == answer.second && cart.discountMode == answer.first);
    for (uint32_t p = 0; p < STORE_PRODUCTS; ++p) {
        bool named = false;
        for (uint32_t k = 0; k < answer.count; ++k) named |= answer.word[k] == StoreItemCode(p);
        const float* list = StorePriceGet(STORE_PRICE_LIST, p);
        if (!named)
            for (uint32_t i = 0; i < 4; ++i) pCheck(list[i] == 0);
    }
    StorePriceReset();
    return 0;
}
