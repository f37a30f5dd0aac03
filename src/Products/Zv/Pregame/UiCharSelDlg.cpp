#include "Products/Zv/Pregame/UiCharSelDlg.h"

#include "Base/rtl/Str.h"
#include "Products/Zv/Ui/GmName.h"
#include "client/net/GcAccount.h"

namespace {

// Room for a typed name: the edit box holds more than a character name, and
// anything longer than this cannot be a character's name.
constexpr uint32_t kTypedChars = 64;

// Copies and normalises; false when the text does not fit.
bool pNormalised(const char16_t* text, char16_t (&out)[kTypedChars]) {
    if (text == nullptr || StrLenW(text) >= kTypedChars) return false;
    StrCopyW(out, text, kTypedChars);
    GmNameNormalize(out);
    return true;
}

}  // namespace

uint32_t UiChRenameCanSend(const char16_t* typed, const char16_t* current, uint32_t passesRules,
                           uint32_t enabled) {
    if (!enabled || !passesRules || typed == nullptr || current == nullptr) return 0;
    return StrCmpW(typed, current, GC_CHAR_NAME_CHARS) != 0 ? 1 : 0;
}

uint32_t UiChDeleteNameMatches(const char16_t* typed, const char16_t* stored) {
    char16_t a[kTypedChars], b[kTypedChars];
    if (!pNormalised(typed, a) || !pNormalised(stored, b)) return 0;
    if (a[0] == 0) return 0;
    return StrCmpW(a, b, kTypedChars) == 0 ? 1 : 0;
}
