/*
 * Masks listed words in a text by cutting it into runs of word characters and comparing each run
 * with the list. CtFilterSetWords stores the words in lower case, and CtFilterApply lowers the
 * text the same way while comparing, so both sides must keep using CharLowerLatin1. The list lives
 * in a state created on first use and dropped by CtFilterShutdown.
 */
#include "client/game/CtFilter.h"

#include <string>
#include <vector>

#include "Base/rtl/Str.h"

namespace {

struct State {
    std::vector<std::u16string> words;  // lower case
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}
State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

// Letters and digits make words; everything else separates them.
bool pIsWordChar(char16_t c) {
    // The apostrophe counts, so "don't" is one run of five characters.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           c == u'\'' || c >= 0xC0;
}

}  // namespace

void CtFilterSetWords(const char16_t* const* words, uint32_t count) {
    State& s = pS();
    s.words.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (!words[i] || !words[i][0]) continue;
        std::u16string w;
        for (const char16_t* p = words[i]; *p; ++p) w.push_back(CharLowerLatin1(*p));
        s.words.push_back(std::move(w));
    }
}

void CtFilterShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}

void CtFilterApply(char16_t* text, uint32_t level) {
    if (!text || level == 0 || pS().words.empty()) return;
    uint32_t i = 0;
    while (text[i]) {
        if (!pIsWordChar(text[i])) {
            ++i;
            continue;
        }
        uint32_t end = i;
        while (text[end] && pIsWordChar(text[end])) ++end;
        for (const std::u16string& w : pS().words) {
            // Equal length is what makes this a whole-word match: a listed "bad" masks "Bad" but
            // leaves "badly" alone.
            if (w.size() != end - i) continue;
            uint32_t k = 0;
            while (k < w.size() && CharLowerLatin1(text[i + k]) == w[k]) ++k;
            if (k == w.size()) {
                for (uint32_t j = i; j < end; ++j) text[j] = u'*';
                break;
            }
        }
        i = end;
    }
}
