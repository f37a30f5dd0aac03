// Feeds arbitrary bytes as a vendor offer: the offer record's four words, a
// price factor and the goods' item ids and values, as the character client
// and the item client hand them to the vendor window. Kinds without a pane
// must be refused; prices must stay within the rounding's range (it is fatal
// beyond) and every price and limit must follow from the value.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

uint32_t pWord(const uint8_t* p) {
    uint32_t w = 0;
    std::memcpy(&w, p, 4);
    return w;
}

uint32_t g_itemsSeen = 0;
void pBroadcast(uint32_t code, uintptr_t w, uintptr_t) {
    if (code != CH_EVENT_VENDOR_ITEMS || !w) return;
    const auto* r = reinterpret_cast<const uintptr_t*>(w);
    pCheck(r[1] <= CH_VENDOR_LIST_MAX);
    g_itemsSeen = static_cast<uint32_t>(r[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 24 || size > 8192) return 0;
    CharCliSetBroadcast(pBroadcast);
    const VnOpenRecord record{pWord(data), pWord(data + 4), pWord(data + 8), pWord(data + 12)};
    float factor = 0;
    std::memcpy(&factor, data + 16, 4);
    const uint32_t count = pWord(data + 20);

    const bool page = VnKindHasPage(record.kind);
    pCheck(page == (record.kind < VN_KIND_COUNT && record.kind != VN_KIND_NONE));
    pCheck(page || VnPageTabText(record.kind) == 100267);

    // The goods: pairs {item id, value} after the header.
    std::vector<uint32_t> ids, values;
    for (size_t at = 24; at + 8 <= size; at += 8) {
        ids.push_back(pWord(data + at));
        values.push_back(pWord(data + at + 4));
    }
    g_itemsSeen = 0xFFFFFFFF;
    ChCliVendorItems(record.kind, count < ids.size() ? count : static_cast<uint32_t>(ids.size()),
                     ids.data());
    pCheck(g_itemsSeen == 0xFFFFFFFF || g_itemsSeen <= ids.size());

    const uint32_t gold = record.word;
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t price = 0;
        if (VnBuyUnitPrice(values[i], factor, &price)) {
            pCheck(price <= VN_PRICE_MAX);
            const uint32_t limit = VnBuyQuantityLimit(gold, price, (ids[i] & 1) != 0);
            pCheck(limit >= 1 && limit <= 250);
            pCheck(price == 0 || limit == 1 || static_cast<uint64_t>(limit) * price <= gold);
        }
        if (VnSellUnitPrice(values[i], &price)) pCheck(price == values[i]);
        const uint32_t text = VnItemResultText(record.kind, values[i]);
        pCheck(text != 0 && text != 100267);
    }
    CharCliSetBroadcast(nullptr);
    return 0;
}
