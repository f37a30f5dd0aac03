// Feeds arbitrary bytes as a text file of 16 strings to the text cache and
// decodes every string of it, then unpacks the bytes as one record.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Prop.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/TextCache.h"
#include "Engine/frame/TextDecode.h"

namespace {

// The current input, borrowed for one run. pRead gets no context argument, so the bytes reach it
// through these two statics, which must be set before any decode is requested.
const uint8_t* s_data;
uint32_t s_size;

uint32_t pRead(const char16_t*, Array<uint8_t>& data) {
    data.Append(s_data, s_size);
    return 1;
}
uint32_t pNameToId(const char16_t*) { return 0; }
// Decoded text may hold line feeds (10) but no other unit below 32; one such unit traps.
void pOnText(uint32_t, const char16_t* text) {
    for (const char16_t* p = text; *p; ++p)
        if (*p < 32 && *p != 10) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    TextServiceRegister();
    PropContext* context = PropCreate(PROP_FLAG_INTERACTIVE);
    PropSetCurrent(context);
    static const TextFileAccess access = {pNameToId, pRead};
    s_data = data;
    s_size = static_cast<uint32_t>(size);
    TextSetFileSource(nullptr, 16);
    TextSetFileAccess(&access);
    static const char16_t* const names[1] = {u"text"};
    TextSetLanguageFiles(0, 1, names);
    // Ids 0 to 15 lie in the file; id 16 is one past its 16 strings.
    for (uint32_t id = 0; id < 17; ++id)
        TextRequestDecode(TextEncodeFmt(id, TEXT_PARAM_NUM1, id, 0), pOnText, id);
    TextPump(1000);
    TextReleaseTempBuffers();
    // The ninth byte doubles as the last argument; inputs of 6 to 8 bytes lack it and pass 0.
    if (size >= 6) TextDecodeRecord(data, static_cast<uint32_t>(size), size > 8 ? data[8] : 0);
    PropSetCurrent(nullptr);
    PropDestroy(context);
    return 0;
}
