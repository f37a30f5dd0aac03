// Feeds arbitrary words as an encoded text from a server: the check must
// never fail fatally, and a text it accepts must convert and decode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/TextDecode.h"

namespace {

void pOnText(uint32_t, const char16_t*) {}
EncodedText pName(uint32_t) { return nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    std::vector<char16_t> words;
    for (size_t i = 0; i + 1 < size; i += 2) {
        char16_t w = char16_t(data[i] | (data[i + 1] << 8));
        if (!w) break;
        words.push_back(w);
    }
    words.push_back(0);
    TextServiceRegister();
    PropContext* context = PropCreate(PROP_FLAG_INTERACTIVE);
    PropSetCurrent(context);
    TextSetFileSource(nullptr, 1024);
    EncodedText converted = TextEncodeFromServer(words.data(), 13, 15, pName);
    if (TextIsValidEncoded(words.data())) {
        if (!TextIsValidEncoded(converted)) __builtin_trap();
        TextRequestDecode(words.data(), pOnText, 1);
        TextPump(0);
    }
    TextReleaseTempBuffers();
    PropSetCurrent(nullptr);
    PropDestroy(context);
    return 0;
}
