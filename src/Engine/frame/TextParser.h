#pragma once
// Walkers, builder and temporary buffers of encoded texts. Walks take the
// first word and the end (just past the final 0); strict walks treat any
// format violation as a fatal assertion after a diagnostic dump, other walks
// return null. Walks do not nest.

#include <cstdarg>
#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"

// Deepest nesting of nested texts a walk accepts; deeper texts are invalid.
constexpr uint32_t TEXT_MAX_DEPTH = 64;

// Address just past the text's final 0 (or past the 1 that ends a nested
// text), null when not strict and a rule is broken.
const char16_t* TextParseValidate(const char16_t* data, const char16_t* term, uint32_t strict);

// Appends the id of every leaf item (no text item in its nested texts),
// nested leaves before their item, duplicates kept.
void TextParseLeafIds(const char16_t* data, const char16_t* term, Array<uint32_t>& ids);

// Stores in key the key of every item with that id, in walk order (0 for an
// item without a key); the caller sets key to 0 first.
void TextParseFindKey(const char16_t* data, const char16_t* term, uint32_t textId, TextKey& key);

// Copies the text into out, replacing every leaf item with that id by a
// literal segment holding the expansion of languageString with its
// parameters; appends the ids of items that became leaves to newLeafIds.
void TextParseSubstitute(const char16_t* data, const char16_t* term, uint32_t textId,
                         const char16_t* languageString, Array<char16_t>& out,
                         Array<uint32_t>& newLeafIds);

// Lookup of the tag conversion: a value to an encoded text, or null.
using TextConvertProc = EncodedText (*)(uint32_t value);

// Copies the text into out, turning numeric parameters with a tag in
// firstTag..lastTag (at most three) into nested texts through the callback,
// or empty literals when it returns null. Returns false (out unspecified)
// when the text is not a valid encoded text.
bool TextParseConvertTags(const char16_t* data, const char16_t* term, uint32_t firstTag,
                          uint32_t lastTag, TextConvertProc callback, Array<char16_t>& out);

// Value of the digit words at data (u64, wrapping); advances data past them.
uint64_t TextReadValue(const char16_t*& data, const char16_t* term);

// Writes a value as digit words.
void TextWriteValue(Array<char16_t>& out, uint64_t value);

// Number words of a numeric parameter: 1234567 -> 1[sep]234[sep]567[plur].
void TextWriteNumber(Array<char16_t>& out, uint32_t value);

// Builders into a buffer that is empty or holds a finished text. The
// parameters are (tag, value) pairs ending with tag 0: u32 for numeric tags,
// a plain const char16_t* for 7-9, an EncodedText for 10-12.
void pTextEncodeIdParams(Array<char16_t>& buffer, uint32_t textId, uint32_t firstTag, va_list rest);
void pTextEncodeRawIdParams(Array<char16_t>& buffer, const char16_t* encodedId, uint32_t firstTag,
                            va_list rest);
void pTextEncodeAppend(Array<char16_t>& buffer, EncodedText text);

// A temporary word array, valid until the next TextReleaseTempBuffers.
Array<char16_t>& pTextBufferGet();
void TextReleaseTempBuffers();
// Buffers kept spare (tests).
uint32_t TextSpareBufferCount();
