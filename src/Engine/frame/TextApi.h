#pragma once
// The text service of an event context (Prop slot 6): builders of encoded
// texts, the check of untrusted encoded texts and the settings of decoding.
// Results of the Text* builders live in temporary buffers valid until the
// next TextReleaseTempBuffers; the TextBuf* builders write a caller's array.
// Parameter lists are (tag, value) pairs ending with tag 0 (TextParamTag).

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"

// Registers the service's create and destroy functions for Prop slot 6; runs
// at static initialisation and may be called again before contexts exist.
void TextServiceRegister();

EncodedText TextEncodeId(uint32_t textId);
EncodedText TextEncodeFmt(uint32_t textId, uint32_t firstTag, ...);
EncodedText TextEncodeRawFmt(const char16_t* encodedId, uint32_t firstTag, ...);
EncodedText TextAppendId(EncodedText text, uint32_t textId);
EncodedText TextAppendFmt(EncodedText text, uint32_t textId, uint32_t firstTag, ...);
EncodedText TextConcat(EncodedText a, EncodedText b);
// Numeric parameters with tags firstTag..lastTag become nested texts (the
// callback's result) or empty literals; an invalid result is text id 0.
EncodedText TextEncodeFromServer(EncodedText text, uint32_t firstTag, uint32_t lastTag,
                                 EncodedText (*callback)(uint32_t value));

const char16_t* TextBufSetId(Array<char16_t>& buffer, uint32_t textId);
const char16_t* TextBufSetFmt(Array<char16_t>& buffer, uint32_t textId, uint32_t firstTag, ...);
const char16_t* TextBufAppendId(Array<char16_t>& buffer, uint32_t textId);
const char16_t* TextBufAppendFmt(Array<char16_t>& buffer, uint32_t textId, uint32_t firstTag, ...);
const char16_t* TextBufAppend(Array<char16_t>& buffer, EncodedText text);

// 1 when text is a valid encoded text beginning with a text item; never fatal.
uint32_t TextIsValidEncoded(const char16_t* text);

void TextSetLanguage(uint32_t language);
uint32_t TextGetLanguage();
void TextSetPlayerSex(uint32_t sex);
// Installs the caller's bit table of secured ids (bit n of word n / 32).
void TextSetSecuredIds(uint32_t count, const uint32_t* bits);
// The built-in strings of one text id, one per text language (null: none;
// a language without one uses language 0's), consulted before the files.
// A second call with another id is fatal.
void TextSetBuiltinTable(uint32_t textId, const char16_t* const* table);

// Makes every temporary buffer handed out since the last call spare again;
// once per frame tick, after TextPump.
void TextReleaseTempBuffers();
