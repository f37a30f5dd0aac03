#pragma once
// Case-insensitive 16-bit string key shared by the string-keyed hash tables.
//
// An owning key keeps a private copy of its text (SetText replaces it, the
// destructor frees it). A borrowing key wraps a caller's string for a lookup
// and never frees it. Keys hash with StrHashIW and compare with StrCmpIW:
// only A-Z and a-z are folded.
//
//   struct Rec : CStrKey { HashNode<Rec> node; };
//   Hash<Rec, CStrKey> table;                 // HashKey / HashKeyEquals below
//   Rec* r = HashFindStrI(table, u"name");

#include <cstdint>

class CStrKey {
public:
    // Owning key without text.
    CStrKey() = default;
    // Borrowing key over text (not copied, never freed).
    static CStrKey Borrow(const char16_t* text) { return CStrKey(text, true); }

    CStrKey(const CStrKey&) = delete;
    CStrKey& operator=(const CStrKey&) = delete;
    CStrKey(CStrKey&& other) noexcept : m_text(other.m_text), m_borrowed(other.m_borrowed) {
        other.m_text = nullptr;
    }
    virtual ~CStrKey();

    // Replaces the owned copy with a copy of text; null clears. A borrowing
    // key becomes owning.
    void SetText(const char16_t* text);
    const char16_t* Text() const { return m_text; }
    bool IsBorrowed() const { return m_borrowed; }

    // 1 when both texts are equal ignoring the case of A-Z (two null texts are
    // equal; null and a text are not).
    int Equals(const CStrKey& other) const;
    bool HashKeyEquals(const CStrKey& other) const { return Equals(other) != 0; }

private:
    CStrKey(const char16_t* text, bool borrowed) : m_text(text), m_borrowed(borrowed) {}

    const char16_t* m_text = nullptr;
    bool m_borrowed = false;
};

// StrHashIW of the key's text (of the empty text when null); used by Hash<T, CStrKey>.
uint32_t HashKey(const CStrKey& key);

// The record whose key text equals text ignoring case, or null.
template <class Table>
auto HashFindStrI(const Table& table, const char16_t* text) {
    CStrKey key = CStrKey::Borrow(text);
    return table.Find(key);
}
