#pragma once
// The small readers the character client's receive handlers share: the log
// line of a report that is ignored, a float from the bit pattern a word
// carries, and a fixed-length UTF-16 field read up to its terminator.
//
//   ByteReader in = MsgPackedGetReader(m, kDef);
//   const float x = CharCliMsgFloat(in.U32());
//   std::u16string text;
//   const bool ended = CharCliMsgReadText(in, kChars, &text);
//   if (!in.Ok()) return 0;
//   if (!std::isfinite(x)) return CharCliMsgRefuse(m[0], "x of agent", agent);

#include <cstdint>
#include <string>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"

// Logs a report ignored for its field `what` (of value) out of range; the
// connection goes on. Returns 1, the receive handler's answer.
inline uint32_t CharCliMsgRefuse(uint32_t code, const char* what, uint32_t value) {
    LogPrintfA(kLogError, "CharCli: message %#x ignored: %s %u out of range", code, what, value);
    return 1;
}

// Logs a report ignored for the reason `why` names in full (of value).
inline uint32_t CharCliMsgIgnore(uint32_t code, const char* why, uint32_t value) {
    LogPrintfA(kLogError, "CharCli: message %#x ignored: %s %u", code, why, value);
    return 1;
}

// The float whose bit pattern a word carries.
inline float CharCliMsgFloat(uint32_t bits) {
    float f;
    MemCopy(&f, &bits, sizeof(f));
    return f;
}

// A field of `chars` UTF-16 units: what stands before its terminator goes to
// out (zeros fill a buffer after it); false when the field has no terminator.
inline bool CharCliMsgReadText(ByteReader& in, uint32_t chars, char16_t* out) {
    bool ended = false;
    for (uint32_t i = 0; i < chars; ++i) {
        const char16_t c = char16_t(in.U16());
        ended = ended || c == 0;
        out[i] = ended ? u'\0' : c;
    }
    return ended;
}
inline bool CharCliMsgReadText(ByteReader& in, uint32_t chars, std::u16string* out) {
    bool ended = false;
    for (uint32_t i = 0; i < chars; ++i) {
        const char16_t c = char16_t(in.U16());
        ended = ended || c == 0;
        if (!ended) out->push_back(c);
    }
    return ended;
}
