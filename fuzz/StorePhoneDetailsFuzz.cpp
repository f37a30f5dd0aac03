// Feeds arbitrary bytes as the phone method details answer (92 bytes, or any
// length): a taken answer has status 0 and word 1 below 4, and its three
// strings end inside their fields.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Products/Zv/Store/StorePhone.h"

#include "FuzzNoThreads.h"

namespace {

void pPhoneCheck(bool ok) {
    if (!ok) __builtin_trap();
}

template <size_t N>
bool pEnds(const char16_t (&s)[N]) {
    for (char16_t c : s)
        if (!c) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The answer in a buffer of its own size, so that reads past it are caught.
    uint8_t* copy = new uint8_t[size ? size : 1];
    if (size) std::memcpy(copy, data, size);
    StorePhoneDetails d{};
    const uint32_t taken = StorePhoneReadDetails(copy, uint32_t(size), &d);
    uint32_t words[2] = {};
    if (size >= 8) std::memcpy(words, data, 8);
    pPhoneCheck(taken == (size >= 92 && words[0] == 0 && words[1] < 4 ? 1u : 0u));
    if (taken) {
        pPhoneCheck(pEnds(d.countryCode) && pEnds(d.details1) && pEnds(d.details0));
        pPhoneCheck(d.country >= -1 && d.country <= 1);
    } else {
        pPhoneCheck(d.status != 0);
    }
    delete[] copy;
    return 0;
}
