// Feeds outside bytes as the parts of a host name: number, sub-number,
// buffer size, the fully-qualified flag and a 16-bit prefix text. The name
// must be terminated inside the buffer and nothing written beyond it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Base/rtl/DnsName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(data[at]) | (static_cast<uint32_t>(data[at + 1]) << 8) |
               (static_cast<uint32_t>(data[at + 2]) << 16) |
               (static_cast<uint32_t>(data[at + 3]) << 24);
    };
    uint32_t number = u32(0);
    uint32_t sub = u32(4);
    uint32_t n = data[8] % (DNS_HOST_NAME_CHARS + 1);
    uint32_t fqdn = data[9] & 1;

    // Prefix: the remaining bytes as little-endian 16-bit characters, cut at
    // 512 characters and terminated.
    char16_t prefix[513];
    uint32_t len = 0;
    for (size_t at = 10; at + 1 < size && len < 512; at += 2)
        prefix[len++] = static_cast<char16_t>(data[at] | (data[at + 1] << 8));
    prefix[len] = 0;

    constexpr uint32_t kGuard = 8;
    char16_t buffer[DNS_HOST_NAME_CHARS + kGuard];
    for (char16_t& c : buffer) c = 0xBEEF;
    uint32_t written = DnsMakeHostName(0, prefix, number, sub, n, buffer, fqdn);
    for (uint32_t i = n; i < DNS_HOST_NAME_CHARS + kGuard; ++i) {
        if (buffer[i] != 0xBEEF) std::abort();
    }
    if (n == 0) return written == 0 ? 0 : (std::abort(), 0);
    if (written >= n || buffer[written] != 0) std::abort();
    return 0;
}
