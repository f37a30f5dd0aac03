// Feeds arbitrary text to the edit control's paste and typing paths, under
// arbitrary style bits, maximum lengths and selections: the text must stay
// terminated, free of inner zeros and control characters, within the maximum
// length, and caret and anchor must stay inside it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlEditModel.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

void pCheckModel(const CtlEditModel& m) {
    pCheck(m.text.Count() >= 1);
    pCheck(m.text[m.Length()] == 0);
    pCheck(m.text.Count() <= m.maxLength);
    pCheck(m.caret <= m.Length() && m.anchor <= m.Length());
    for (uint32_t i = 0; i < m.Length(); ++i) {
        const char16_t c = m.text[i];
        pCheck(c != 0 && c != 127);
        pCheck(c >= 32 || (c == u'\n' && (m.style & CTLEDIT_STYLE_MULTILINE)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || size > 0x10000) return 0;
    uint32_t style = 0;
    uint16_t maxLength = 0;
    std::memcpy(&style, data, 4);
    std::memcpy(&maxLength, data + 4, 2);
    CtlEditModel m;
    m.style = style & 0xFFF800u & ~CTLEDIT_STYLE_IME;
    if (m.style & CTLEDIT_STYLE_SINGLESPACE) {
        m.style &= ~CTLEDIT_STYLE_NOSPACE;
        if (!(m.style & (CTLEDIT_STYLE_LETTERS | CTLEDIT_STYLE_DIGITS)))
            m.style |= CTLEDIT_STYLE_LETTERS;
    }
    m.maxLength = maxLength ? maxLength : 1;
    const uint32_t n = uint32_t(size - 8) / 2;
    const auto* units = reinterpret_cast<const char16_t*>(data + 8);
    char16_t* text = new char16_t[n + 1];
    std::memcpy(text, units, n * 2);
    text[n] = 0;

    // A pasted text over a selection of a set text, then the same typed.
    CtlEditModelSetText(&m, u"ab cd");
    CtlEditNormalize(&m, false, true);
    pCheckModel(m);
    m.caret = data[6] % (m.Length() + 1);
    m.anchor = data[7] % (m.Length() + 1);
    CtlEditInsertText(&m, text, n);
    pCheckModel(m);
    for (uint32_t i = 0; i < n && i < 256; ++i) {
        CtlEditTypeChar(&m, text[i]);
        pCheckModel(m);
    }
    if (m.Length()) {
        m.anchor = 0;
        CtlEditDeleteSelection(&m);
        pCheckModel(m);
    }
    delete[] text;
    return 0;
}
