/*
 * Builds host names from a prefix, numbers and the network entry, which DnsSetNetworkName can
 * replace for all later calls.
 */
#include "Base/rtl/DnsName.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"

namespace IDnsName {

constexpr uint32_t kLabelChars = 64;

// The one entry of the network table.
struct Network {
    char name[kLabelChars];
    char16_t topLevel[kLabelChars];
};

Network s_network = {"zarvane", u"net"};

}  // namespace IDnsName

uint32_t DnsMakeHostName(uint32_t networkIndex, const char16_t* prefix, uint32_t number,
                         uint32_t subNumber, uint32_t n, char16_t* buffer,
                         uint32_t fullyQualified) {
    ASSERT(networkIndex == 0);
    ASSERT(prefix != nullptr);
    ASSERT(buffer != nullptr || n == 0);

    char16_t sub[4] = {0};
    // A subNumber of 1 adds nothing, while 2 adds ".2" after the number.
    if (subNumber != 1) StrPrintfW(sub, 4, u".%d", static_cast<int32_t>(subNumber));

    char16_t topLevel[IDnsName::kLabelChars + 1];
    StrPrintfW(topLevel, IDnsName::kLabelChars + 1, u"%s%s", IDnsName::s_network.topLevel,
               fullyQualified ? u"." : u"");

    if (n == 0) return 0;
    // Prefix "eu", number 3 and subNumber 2 give "eu3.2." followed by the network name and top
    // level. The name is narrow text, hence %S.
    return StrPrintfW(buffer, n, u"%s%u%s.%S.%s", prefix, number, sub, IDnsName::s_network.name,
                      topLevel);
}

void DnsSetNetworkName(const char* networkName, const char16_t* topLevel) {
    // A null argument leaves that half of the entry as it was.
    if (networkName) StrPrintfA(IDnsName::s_network.name, IDnsName::kLabelChars, "%s", networkName);
    if (topLevel) StrPrintfW(IDnsName::s_network.topLevel, IDnsName::kLabelChars, u"%s", topLevel);
}
