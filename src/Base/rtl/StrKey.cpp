/*
 * Keeps a key's text as its own copy or as a borrowed pointer, and frees only its own.
 */
#include "Base/rtl/StrKey.h"

#include "Base/rtl/Hash.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"

CStrKey::~CStrKey() {
    if (!m_borrowed) MemFree(const_cast<char16_t*>(m_text));
}

void CStrKey::SetText(const char16_t* text) {
    // Copied before the old text is freed, so text may point into the key's current text.
    char16_t* copy = text ? StrDupW(text) : nullptr;
    if (!m_borrowed) MemFree(const_cast<char16_t*>(m_text));
    m_text = copy;
    m_borrowed = false;
}

int CStrKey::Equals(const CStrKey& other) const {
    if (!m_text || !other.m_text) return m_text == other.m_text ? 1 : 0;
    return StrCmpIW(m_text, other.m_text) == 0 ? 1 : 0;
}

uint32_t HashKey(const CStrKey& key) { return StrHashIW(key.Text() ? key.Text() : u""); }
