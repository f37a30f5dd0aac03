// Arbitrary bytes as the settings file beside the program: the format's
// parser, then the program applying what it accepted (addresses, the key
// exchange values, the public and update keys, the report mail).
#include <cstddef>
#include <cstdint>

#include "Net/Msg/Msg.h"
#include "Net/Msg/TvkEncrypt.h"
#include "Products/Zv/ZvSettings.h"
#include "client/core/CfgSettings.h"
#include "client/core/EdMail.h"
#include "client/net/DnUpdateSig.h"

#include "FuzzNoThreads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    static const EdMailConfig kMail = EdMailGetConfig();
    uint32_t badLine = 0;
    if (CfgSettingsLoadText(reinterpret_cast<const char*>(data), uint32_t(size), &badLine))
        ZvSettingsApply();
    // Back to the built-in values for the next input.
    CfgSettingsShutdown();
    MsgKeyBlockSet(nullptr);
    TvkSetPublicKey(nullptr);
    EdMailSetConfig(kMail);
    DnUpdateSetKey(nullptr);
    return 0;
}
