#pragma once
// Which characters a player may type into a chat message, by the territory
// the client plays in. Each territory allows a set of Unicode blocks and, for
// CJK ideographs, a set of per-language ideograph sets (StrCjkCharFlags). The
// check copies the text with every refused character replaced by "#".
//
//   char16_t marked[122];
//   uint32_t flags;
//   if (GmChatTextCheck(marked, text, 122, GcGetTerritory(), 0, &flags) != 0)
//       ...  // flags & GM_CHAT_TEXT_NOT_ALLOWED: the territory refuses a character

#include <cstdint>

// Result flags.
enum : uint32_t {
    GM_CHAT_TEXT_CUT = 1,          // the text was cut to fit the buffer
    GM_CHAT_TEXT_NO_BLOCK = 2,     // a character in no block, or a control character
    GM_CHAT_TEXT_NOT_ALLOWED = 8,  // a character the territory does not allow
};
constexpr uint32_t GM_CHAT_TEXT_REFUSED = 138;  // GmChatTextCheck's answer when any flag is set

// Copies text into out (at most bufferSize characters with the terminator),
// marking refused characters with "#"; flags gets the union of the reasons.
// Unrestricted nonzero allows every block and ideograph set. Territories
// outside 0-7 use territory 0's rules. Returns 138 when a flag is set, else 0.
uint32_t GmChatTextCheck(char16_t* out, const char16_t* text, uint32_t bufferSize,
                         int32_t territory, uint32_t unrestricted, uint32_t* flags);

// Whether c is allowed by the block mask (bit n = block n) and ideograph mask;
// flag gets 0, GM_CHAT_TEXT_NO_BLOCK or GM_CHAT_TEXT_NOT_ALLOWED.
uint32_t GmChatTextCharAllowed(char16_t c, uint32_t blockMask, uint32_t ideographMask,
                               uint32_t* flag);
