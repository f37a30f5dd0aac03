#pragma once
// Decoding of encoded texts: a request fetches the language strings of the
// leaf text items, substitutes them with their parameters until only
// literals remain, applies the language fixups and calls the requester back.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/TextCache.h"

namespace IText {
struct CTextRequest;
}
using HTextRequest = IText::CTextRequest*;

// Starts decoding a valid encoded text; callback (param, text) runs once, at
// the latest from a later TextPump, possibly before this returns.
HTextRequest TextRequestDecode(EncodedText text, TextDecodeProc callback, uint32_t param);
// Cancels every request made with this callback and parameter.
void TextCancelDecode(TextDecodeProc callback, uint32_t param);

// Unpacks one string record (deciphering its payload first when key is
// nonzero). The result stays valid until the next record is unpacked. A
// record whose code width is 0 or above 16 decodes to the empty string.
const char16_t* TextDecodeRecord(const uint8_t* record, uint32_t size, TextKey key);
