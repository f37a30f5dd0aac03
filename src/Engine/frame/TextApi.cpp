/*
 * Builds encoded texts from ids, parameters and other texts, and holds the per-context settings
 * that decoding and the cache read. The builders take a temporary buffer or the caller's array,
 * encode into it and validate the finished result before handing out its pointer. Text from other
 * modules must be valid and is asserted; text from a server is tested and replaced when bad. The
 * service object is created and destroyed through Prop, with the functions registered at static
 * initialisation.
 */
#include "Engine/frame/TextApi.h"

#include <cstdarg>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/TextParser.h"
#include "Engine/frame/TextService.h"

using namespace IText;

namespace IText {

CTextService::CTextService() {
    // Both hash tables need the offset of their link inside the element before the first insert.
    entries.Init(LIST_OFFSET(CTextEntry, hashNode));
    requestHash.Init(LIST_OFFSET(CTextRequest, hashNode));
}

// The service owns everything in its lists. Each loop deletes the head until the list is empty, so
// it relies on the destructors taking the element out of its list.
CTextService::~CTextService() {
    while (CTextBuffer* b = buffersInUse.Head()) delete b;
    while (CTextBuffer* b = buffersSpare.Head()) delete b;
    while (CTextRequest* r = requests.Head()) delete r;
    while (CTextRequest* r = spareRequests.Head()) delete r;
    while (CTextEntry* e = entries.Head()) delete e;
    for (Array<CTextFile*>& list : files) {
        for (CTextFile* f : list) {
            // The name was duplicated when the file was registered, so it is released apart from
            // the file object.
            MemFree(f->name);
            delete f;
        }
        list.Free();
    }
}

// The service belongs to the current context: settings made in one context do not reach another,
// and a call without a service asserts.
CTextService* pTextService() {
    auto* s = static_cast<CTextService*>(PropGet(PROP_SLOT_TEXT));
    ASSERTMSG(s != nullptr, "TextApi: no text service in this context");
    return s;
}

}  // namespace IText

namespace ITextApi {

void* pCreate() { return new CTextService; }

void pDestroy(void* value) { delete static_cast<CTextService*>(value); }

// Exists only for its constructor, which registers the service functions before main runs.
struct CRegister {
    CRegister() { TextServiceRegister(); }
};
CRegister s_register;

// Points past the terminator, the position the validator has to reach for the text to count as
// valid.
const char16_t* pEnd(const char16_t* text) { return text + StrLenW(text) + 1; }

// Strict check of a text handed in by another module.
void pCheckText(const char16_t* text) {
    ASSERTMSG(TextParseValidate(text, pEnd(text), 1) == pEnd(text),
              "TextApi: invalid encoded text");
}

void pCheckBuffer(Array<char16_t>& buffer) {
    // The count includes the terminator, so this is the same end position that pEnd gives for a
    // plain pointer.
    const char16_t* term = buffer.Data() + buffer.Count();
    ASSERTMSG(buffer.Count() && buffer.Last() == TERM_FINAL,
              "TextApi: buffer holds no finished text");
    ASSERTMSG(TextParseValidate(buffer.Data(), term, 1) == term, "TextApi: invalid encoded text");
}

void pCopyIn(Array<char16_t>& buffer, EncodedText text) {
    ASSERTMSG(text != nullptr, "TextApi: null text");
    // The buffer is cleared before text is read, so text must not point into this same buffer.
    buffer.Clear();
    if (text[0] != TERM_FINAL) {
        pCheckText(text);
        buffer.Append(text, StrLenW(text) + 1);
    } else {
        // An empty text becomes a lone terminator, so the buffer holds a finished text in both
        // cases and the caller can append to it.
        buffer.Append(char16_t(TERM_FINAL));
    }
}

}  // namespace ITextApi

using namespace ITextApi;

void TextServiceRegister() {
    PropRegisterCreate(PROP_SLOT_TEXT, pCreate);
    PropRegisterDestroy(PROP_SLOT_TEXT, pDestroy);
}

// ---- Builders into temporary buffers ---------------------------------------------

EncodedText TextEncodeId(uint32_t textId) { return TextEncodeFmt(textId, 0); }

EncodedText TextEncodeFmt(uint32_t textId, uint32_t firstTag, ...) {
    Array<char16_t>& b = pTextBufferGet();
    // A spare buffer may still hold an earlier text.
    b.Clear();
    va_list args;
    va_start(args, firstTag);
    pTextEncodeIdParams(b, textId, firstTag, args);
    va_end(args);
    pCheckBuffer(b);
    return b.Data();
}

// Differs from TextEncodeFmt only in taking the id in its encoded form.
EncodedText TextEncodeRawFmt(const char16_t* encodedId, uint32_t firstTag, ...) {
    Array<char16_t>& b = pTextBufferGet();
    b.Clear();
    va_list args;
    va_start(args, firstTag);
    pTextEncodeRawIdParams(b, encodedId, firstTag, args);
    va_end(args);
    pCheckBuffer(b);
    return b.Data();
}

EncodedText TextAppendId(EncodedText text, uint32_t textId) {
    return TextAppendFmt(text, textId, 0);
}

EncodedText TextAppendFmt(EncodedText text, uint32_t textId, uint32_t firstTag, ...) {
    Array<char16_t>& b = pTextBufferGet();
    // The first text is copied, so the one passed in stays unchanged and the result has a buffer
    // of its own.
    pCopyIn(b, text);
    va_list args;
    va_start(args, firstTag);
    pTextEncodeIdParams(b, textId, firstTag, args);
    va_end(args);
    pCheckBuffer(b);
    return b.Data();
}

EncodedText TextConcat(EncodedText a, EncodedText b) {
    // Only the second text must hold something; the first may be empty, and the result then
    // consists of the second.
    ASSERTMSG(b != nullptr && b[0] != TERM_FINAL, "TextApi: empty text to append");
    pCheckText(b);
    Array<char16_t>& out = pTextBufferGet();
    pCopyIn(out, a);
    pTextEncodeAppend(out, b);
    pCheckBuffer(out);
    return out.Data();
}

EncodedText TextEncodeFromServer(EncodedText text, uint32_t firstTag, uint32_t lastTag,
                                 EncodedText (*callback)(uint32_t value)) {
    ASSERTMSG(text != nullptr, "TextApi: null text");
    Array<char16_t>& b = pTextBufferGet();
    b.Clear();
    // The input is not asserted, since it comes from outside: a failed conversion is reported by
    // the return value.
    bool ok = TextParseConvertTags(text, pEnd(text), firstTag, lastTag, callback, b);
    if (ok && b.Count()) {
        const char16_t* term = b.Data() + b.Count();
        // The callback supplied parts of this text, so the result is validated as a whole. Passing
        // 0 here, where pCheckText passes 1, goes with handling a mismatch instead of treating it
        // as a program error.
        ok = b.Last() == TERM_FINAL && TextParseValidate(b.Data(), term, 0) == term;
    }
    if (!ok) return TextEncodeId(0);
    return b.Data();
}

// ---- Builders into a caller's array ------------------------------------------------

const char16_t* TextBufSetId(Array<char16_t>& buffer, uint32_t textId) {
    return TextBufSetFmt(buffer, textId, 0);
}

const char16_t* TextBufSetFmt(Array<char16_t>& buffer, uint32_t textId, uint32_t firstTag, ...) {
    // Any earlier content is dropped. The pointer returned is the array's own storage and lasts
    // until the array is changed or freed.
    buffer.Clear();
    va_list args;
    va_start(args, firstTag);
    pTextEncodeIdParams(buffer, textId, firstTag, args);
    va_end(args);
    pCheckBuffer(buffer);
    return buffer.Data();
}

const char16_t* TextBufAppendId(Array<char16_t>& buffer, uint32_t textId) {
    return TextBufAppendFmt(buffer, textId, 0);
}

const char16_t* TextBufAppendFmt(Array<char16_t>& buffer, uint32_t textId, uint32_t firstTag, ...) {
    // An empty array is accepted and starts a new text; one with content must already end in its
    // terminator.
    if (buffer.Count()) pCheckBuffer(buffer);
    va_list args;
    va_start(args, firstTag);
    pTextEncodeIdParams(buffer, textId, firstTag, args);
    va_end(args);
    pCheckBuffer(buffer);
    return buffer.Data();
}

const char16_t* TextBufAppend(Array<char16_t>& buffer, EncodedText text) {
    if (buffer.Count()) pCheckBuffer(buffer);
    // Unlike TextConcat's first argument, the text appended here may not be empty.
    ASSERTMSG(text != nullptr && text[0] != TERM_FINAL, "TextApi: empty text to append");
    pCheckText(text);
    pTextEncodeAppend(buffer, text);
    pCheckBuffer(buffer);
    return buffer.Data();
}

// ---- Checks and settings ---------------------------------------------------------

uint32_t TextIsValidEncoded(const char16_t* text) {
    // Null and a wrong first word are turned away before the length is taken. A text that is valid
    // but begins with another kind of item also gives 0.
    if (!text || !TextIsValueWord(text[0])) return 0;
    const char16_t* term = pEnd(text);
    return TextParseValidate(text, term, 0) == term ? 1u : 0u;
}

void TextSetLanguage(uint32_t language) {
    // The cache indexes its file lists and the built-in table by language, so the range is kept
    // from here on.
    ASSERTMSG(language < TEXT_LANGUAGES, "TextApi: language out of range");
    pTextService()->language = language;
}

uint32_t TextGetLanguage() { return pTextService()->language; }

void TextSetPlayerSex(uint32_t sex) {
    ASSERTMSG(sex <= 1, "TextApi: player sex is 0 or 1");
    pTextService()->playerSex = sex;
}

void TextSetSecuredIds(uint32_t count, const uint32_t* bits) {
    CTextService* s = pTextService();
    ASSERTMSG(count == 0 || bits != nullptr, "TextApi: null secured-id table");
    // Once a table is installed it can be exchanged only for one of the same count. The table is
    // not copied and must stay alive while installed. Id 40, for example, is bit 8 of word 1.
    ASSERTMSG(s->securedBits == nullptr || s->securedCount == count,
              "TextApi: a secured-id table of another size is installed");
    s->securedCount = count;
    s->securedBits = bits;
}

void TextSetBuiltinTable(uint32_t textId, const char16_t* const* table) {
    CTextService* s = pTextService();
    ASSERTMSG(!s->builtinSet || s->builtinId == textId,
              "TextApi: a built-in table for another text id is installed");
    s->builtinSet = true;
    s->builtinId = textId;
    // Only the pointer is kept, and TextCacheRequest indexes it by language, so it needs an entry
    // for every language. A new table for the same id does not alter a record already cached.
    s->builtinTable = table;
}
