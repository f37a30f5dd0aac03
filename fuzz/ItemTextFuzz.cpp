// Builds the texts of an item tooltip for an item whose record comes from the
// input, as the server reports it: its quantity, its modifier words (any
// count, any ids and values) and a name and a description at and past their
// limits. Every text built must be a valid encoded text and the kept name
// and description stay within their limits.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzNoThreads.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/TextCache.h"
#include "client/game/ConstText.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/ItemText.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

std::u16string g_fuzzLiteral;

ConstEncodedText pFuzzEncode(uint32_t textId, const ConstTextParam* p, uint32_t count) {
    if (count == 1 && p[0].tag == TEXT_PARAM_STR1 && p[0].string) {
        g_fuzzLiteral = p[0].string;
        return TextEncodeFmt(textId, TEXT_PARAM_STR1, p[0].string, TEXT_PARAM_END);
    }
    return TextEncodeId(textId);
}

uint32_t pWord(const uint8_t*& data, size_t& size) {
    uint32_t v = 0;
    const size_t n = size < 4 ? size : 4;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

std::u16string pText(const uint8_t*& data, size_t& size, uint32_t length) {
    std::u16string s;
    for (uint32_t i = 0; i < length && size >= 2; ++i) {
        char16_t c = char16_t(data[0] | (data[1] << 8));
        data += 2;
        size -= 2;
        s.push_back(c ? c : u'.');
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 16 || size > 16384) return 0;
    TextServiceRegister();
    PropContext* context = PropCreate(PROP_FLAG_INTERACTIVE);
    PropSetCurrent(context);
    TextSetFileSource(nullptr, 1024);
    TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
    static const ConstTextServices services{pFuzzEncode, nullptr};
    ConstTextSetServices(&services);

    const uint32_t head = pWord(data, size), quantity = pWord(data, size);
    const uint32_t flags = pWord(data, size), level = pWord(data, size);
    // Modifier words: up to 64 pairs of any id and value.
    const uint32_t modifiers = (head & 0x3F);
    std::vector<ItCliModifier> mods;
    for (uint32_t i = 0; i < modifiers && size >= 8; ++i) {
        const uint32_t id = pWord(data, size);
        mods.push_back({id, int32_t(pWord(data, size))});
    }
    ItCliItemInfo info{};
    info.id = 1 + ((head >> 8) & 0xFF);
    info.quantity = quantity;
    info.complete = (head >> 16) & 1;
    info.material = (head >> 17) & 0x3F;
    info.constIndex = ITEM_CONST_NONE;
    info.modifierCount = uint32_t(mods.size());
    info.modifiers = mods.data();
    ItCliItemSet(&info);
    // A name and a description up to past their limits.
    const uint32_t nameLength = (head >> 24) * 2, descLength = (quantity >> 20) & 0x7FF;
    const std::u16string name = pText(data, size, nameLength);
    const std::u16string description = pText(data, size, descLength);
    ItemNameSet(info.id, name.c_str());
    ItemTextSetDescription(info.id, description.c_str());

    // The name: the kept name after the quantity digits and a space.
    ConstEncodedText n = ItCliItemGetName(info.id, flags, quantity & 0xFF);
    pCheck(n && TextIsValidEncoded(n));
    pCheck(g_fuzzLiteral.size() <= ITEM_NAME_CHARS + 4);
    ConstEncodedText d = nullptr;
    pCheck(ItCliItemGetTexts(info.id, flags, quantity & 0xFF, level, &n, &d) == 1);
    pCheck(n && TextIsValidEncoded(n));
    if (d) {
        pCheck(TextIsValidEncoded(d));
        pCheck(g_fuzzLiteral.size() <= ITEM_DESCRIPTION_CHARS);
    } else {
        pCheck(ItemNameCleanText(description.c_str(), ITEM_DESCRIPTION_CHARS).empty());
    }
    // An item the client does not hold gives nothing.
    pCheck(ItCliItemGetTexts(info.id + 300, flags, 0, 0, &n, &d) == 0 && !n && !d);

    ItemTextShutdown();
    ItemNameShutdown();
    ItCliShutdown();
    ConstTextSetServices(nullptr);
    TextReleaseTempBuffers();
    PropSetCurrent(nullptr);
    PropDestroy(context);
    return 0;
}
