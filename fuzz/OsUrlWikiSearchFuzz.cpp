// Feeds arbitrary 16-bit queries (as typed after "/wiki") to the wiki search
// address builder: the size it answers is what it writes, the address is
// the wiki's search page with only URL-safe characters after it, and a
// buffer one byte short gets an empty text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "client/core/WebPage.h"

namespace {
void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char16_t> query(size / 2 + 1, 0);
    std::memcpy(query.data(), data, size / 2 * 2);
    if (query[0] == 0) return 0;
    const uint32_t need = OsUrlBuildWikiSearch(query.data(), 0, nullptr);
    std::vector<char> out(need + 8, '\x7f');
    pCheck(OsUrlBuildWikiSearch(query.data(), need, out.data()) == need);
    pCheck(std::strlen(out.data()) + 1 == need);
    const std::string address(out.data());
    const std::string head = "/wiki/?search=";
    const size_t at = address.find(head);
    pCheck(at != std::string::npos);
    for (size_t i = at + head.size(); i < address.size(); ++i) {
        const char c = address[i];
        const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '+' || c == '%';
        pCheck(safe);
    }
    pCheck(out[need] == '\x7f');
    std::vector<char> shorter(need - 1, '\x7f');
    OsUrlBuildWikiSearch(query.data(), need - 1, shorter.data());
    pCheck(shorter[0] == 0);
    return 0;
}
