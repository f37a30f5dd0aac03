// The speech bubble's text rules: what another player said, cleaned for the
// bubble, and where the bubble's tail points.
#include <algorithm>
#include <string>

#include "Products/Zv/Gm/AtText.h"
#include "client/game/CtFilter.h"

namespace {

// Cleans a speaker's text in place for a speech bubble and works out where the bubble's tail
// starts. AtMonologProcess copies the array into a string, takes out link codes and then paragraph
// marks, filters the result, shortens it on request and stores it back with a fresh terminator.
// AtMonologTail shares no state with it.
constexpr uint32_t kShortenOver = 31, kShortenKeep = 28;

// The text up to its first 0 (or the whole array when it has none).
std::u16string pPlain(const Array<char16_t>& a) {
    std::u16string s;
    for (uint32_t i = 0; i < a.Count() && a[i] != 0; ++i) s.push_back(a[i]);
    return s;
}

void pStore(Array<char16_t>* a, const std::u16string& s) {
    a->SetCount(0);
    a->Append(s.data(), static_cast<uint32_t>(s.size()));
    a->Append(u'\0');
}

// "[Sword;abc]" becomes "[Sword]": the erase runs from the semicolon up to the bracket, and the
// search resumes just past that bracket.
void pStripLinks(std::u16string& s) {
    size_t from = 0;
    for (;;) {
        const size_t open = s.find(u'[', from);
        if (open == std::u16string::npos) return;
        const size_t semi = s.find(u';', open + 1);
        if (semi == std::u16string::npos || semi == open + 1) return;
        const size_t close = s.find(u']', semi + 1);
        if (close == std::u16string::npos || close == semi + 1) return;
        s.erase(semi, close - semi);
        from = semi + 1;
    }
}

void pStripParagraphs(std::u16string& s) {
    size_t from = 0;
    for (;;) {
        const size_t lt = s.find(u'<', from);
        if (lt == std::u16string::npos) return;
        if (s.compare(lt, 3, u"<p>") != 0) return;
        s.erase(lt, 3);
        from = lt;
    }
}

}  // namespace

void AtMonologProcess(Array<char16_t>* text, uint32_t level, bool shorten) {
    std::u16string s = pPlain(*text);
    pStripLinks(s);
    pStripParagraphs(s);
    // The filter edits a raw buffer, so the string carries its own 0 until the resize below drops
    // it.
    s.push_back(u'\0');
    CtFilterApply(s.data(), level);
    s.resize(std::char_traits<char16_t>::length(s.data()));
    // 31 characters stay whole, while 32 become 28 plus three dots.
    if (shorten && s.size() > kShortenOver) {
        s.resize(kShortenKeep);
        s += u"...";
    }
    pStore(text, s);
}

float AtMonologTail(float a, float rectWidth, float w) {
    a = std::max(std::min(a, rectWidth), 0.0f);
    // The lower bound is applied last, so a bubble narrower than 16 still gets 4.
    return std::max(std::min(a - 4, w - 4 - 8), 4.0f);
}
