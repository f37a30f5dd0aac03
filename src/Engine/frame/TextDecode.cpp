/*
 * Carries a text request from encoded text to callback. A request keeps two buffers: each arriving
 * string record is substituted from the current one into the other, and newly exposed leaf items
 * are requested in turn. A count of outstanding holds decides when nothing is left to wait for;
 * then the fixups run and the callback gets the text. Finished requests go to a spare list for
 * reuse, and a hash by callback and parameter lets a cancel find the live ones.
 */
#include "Engine/frame/TextDecode.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/CptApi.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/TextFixup.h"
#include "Engine/frame/TextParser.h"
#include "Engine/frame/TextService.h"

using namespace IText;

namespace {

// Codes 1 to 31 of packed records.
const char16_t s_codeChars[] =
    u"\0"
    u"0123456strnum()[]<>%#/:-'\" ,.!\n";

const char16_t* pTerm(const Array<char16_t>& a) { return a.Data() + a.Count(); }

// The parse must end exactly behind the terminator, so trailing words are refused as well as
// broken items.
void pValidate(const Array<char16_t>& a) {
    ASSERTMSG(a.Count() && TextParseValidate(a.Data(), pTerm(a), 1) == pTerm(a),
              "TextDecode: invalid request text");
}

void pRelease(CTextService* s, CTextRequest* r) {
    // Completion and cancelling may have unhashed the request already; the flag prevents a second
    // removal.
    if (r->hashed) {
        s->requestHash.Remove(r);
        r->hashed = false;
    }
    r->callback = nullptr;
    r->param = 0;
    s->spareRequests.InsertTail(r);
}

void pLogInvalid(const Array<char16_t>& text) {
    LogPrintfA(kLogError, "Invalid string:");
    char line[8 * 5 + 1];
    uint32_t n = 0;
    // The closing 0 is not logged.
    uint32_t count = text.Count() ? text.Count() - 1 : 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Four digits and a blank advance 5 characters; the sixth is the terminator, which the
        // next code overwrites.
        StrPrintfA(line + n * 5, 6, "%04x ", static_cast<uint32_t>(text[i]));
        if (++n == 8 || i + 1 == count) {
            LogPrintfA(kLogError, "%s", line);
            n = 0;
        }
    }
}

// Drops one hold on the request; at 0 the text is finished and delivered.
void pComplete(CTextService* s, CTextRequest* r) {
    ASSERTMSG(r->outstanding > 0, "TextDecode: request has no outstanding delivery");
    if (--r->outstanding) return;
    Array<char16_t>& in = r->text[r->current];
    Array<char16_t>& out = r->text[1 - r->current];
    out.Clear();
    TextFixupApply(out, in.Data(), r->language, r->sex);
    ASSERTMSG(out.Count() && out.Last() == 0, "TextDecode: fixup result is not terminated");
    for (uint32_t i = 0; i + 1 < out.Count(); ++i) {
        // One control character other than a newline voids the whole text: it is logged and an
        // empty string delivered.
        if (out[i] != 10 && out[i] < 32) {
            pLogInvalid(out);
            out.Clear();
            out.Append(char16_t(0));
            break;
        }
    }
    // Callback and hash entry are detached before the call, so a cancel or an equal request made
    // inside the callback cannot find this one.
    TextDecodeProc callback = r->callback;
    uint32_t param = r->param;
    if (r->hashed) {
        s->requestHash.Remove(r);
        r->hashed = false;
    }
    r->callback = nullptr;
    r->param = 0;
    // A cancelled request gets this far too, but has no callback left.
    if (callback) callback(param, out.Data());
    // Released only after the call: the text lives in the request, and a nested TextRequestDecode
    // could otherwise reuse its buffers.
    pRelease(s, r);
}

// One delivery of a string record to a request.
void pDeliver(CTextService* s, CTextRequest* r, uint32_t stringId, const uint8_t* record,
              uint32_t size) {
    Array<char16_t>& src = r->text[r->current];
    Array<char16_t>& dst = r->text[1 - r->current];
    dst.Clear();
    pValidate(src);
    TextKey key = 0;
    TextParseFindKey(src.Data(), pTerm(src), stringId, key);
    // The result lies in the service's shared buffer, so it must be substituted before another
    // record is unpacked.
    const char16_t* str = TextDecodeRecord(record, size, key);
    s->newLeafIds.Clear();
    TextParseSubstitute(src.Data(), pTerm(src), stringId, str, dst, s->newLeafIds);
    r->current = 1 - r->current;
    pValidate(dst);
    // A copy, because newLeafIds is shared and a nested delivery would clear it during the loop.
    Array<uint32_t> leaves(s->newLeafIds);
    for (uint32_t id : leaves) {
        ++r->outstanding;
        TextCacheRequest(r->language, id, r);
    }
    // Gives back this delivery's hold after the new ones are taken: with 1 outstanding and two new
    // leaves the count goes to 3, then 2.
    pComplete(s, r);
}

}  // namespace

const uint8_t s_emptyRecord[TEXT_RECORD_HEADER] = {6, 0, 0, 0, 16, 0};

void IText::pTextDeliverEntry(CTextEntry* e) {
    CTextService* s = pTextService();
    // The waiting array is taken first: callbacks may queue new requests here.
    Array<CTextRequest*> waiting(std::move(e->waiting));
    e->waiting.SetStep(64);
    s->ready.Unlink(e);
    // Keeps a nested delivery of the same entry from freeing it while this loop still reads it.
    ++e->busy;
    for (uint32_t i = waiting.Count(); i-- > 0;) {
        if (e->hasRecord)
            pDeliver(s, waiting[i], e->id, e->record.Data(), e->record.Count());
        else
            pDeliver(s, waiting[i], e->id, s_emptyRecord, TEXT_RECORD_HEADER);
    }
    --e->busy;
    if (!e->hasRecord && e->waiting.Count() == 0 && !e->busy) pTextEntryFree(e);
}

HTextRequest TextRequestDecode(EncodedText text, TextDecodeProc callback, uint32_t param) {
    ASSERTMSG(text != nullptr && callback != nullptr, "TextApi: null text or callback");
    ASSERTMSG(TextIsValueWord(text[0]), "TextApi: text does not begin with a text item");
    CTextService* s = pTextService();
    CTextRequest* r = s->spareRequests.Head();
    if (!r) r = new CTextRequest;
    s->requests.InsertTail(r);
    r->callback = callback;
    r->param = param;
    s->requestHash.InsertKey(r, TextRequestKey{callback, param});
    r->hashed = true;

    ASSERTMSG(r->outstanding == 0, "TextDecode: request still in use");
    r->text[0].Clear();
    r->text[0].Append(text, StrLenW(text) + 1);
    r->current = 0;
    r->language = s->language;
    r->sex = s->playerSex;
    pValidate(r->text[0]);
    // A hold of its own keeps early deliveries from finishing the request before all leaves are
    // asked for.
    r->outstanding = 1;
    Array<uint32_t> leaves;
    TextParseLeafIds(r->text[0].Data(), pTerm(r->text[0]), leaves);
    ASSERTMSG(leaves.Count() != 0, "TextDecode: text without a text item");
    for (uint32_t id : leaves) {
        ++r->outstanding;
        TextCacheRequest(r->language, id, r);
    }
    TextPump(0);
    // If no leaf is pending now, the callback runs here and the returned request is already in the
    // spare list.
    pComplete(s, r);
    return r;
}

void TextCancelDecode(TextDecodeProc callback, uint32_t param) {
    CTextService* s = pTextService();
    TextRequestKey key{callback, param};
    // Several requests may share the key. Those with deliveries pending only lose their callback
    // and are released by pComplete.
    while (CTextRequest* r = s->requestHash.Find(key)) {
        s->requestHash.Remove(r);
        r->hashed = false;
        r->callback = nullptr;
        r->param = 0;
        if (r->outstanding == 0) pRelease(s, r);
    }
}

const char16_t* TextDecodeRecord(const uint8_t* record, uint32_t size, TextKey key) {
    ASSERTMSG(record != nullptr && size >= TEXT_RECORD_HEADER,
              "TextDecode: record shorter than its header");
    CTextService* s = pTextService();
    ByteReader head(record, size);
    head.Skip(2);  // the record size
    uint32_t base = head.U16();
    uint32_t width = head.U8();
    uint32_t n = size - TEXT_RECORD_HEADER;
    const uint8_t* in = record + TEXT_RECORD_HEADER;
    s->payload.Clear();
    if (n && key) {
        uint8_t keyBytes[8];
        ByteStore64(keyBytes, key);
        Array<uint8_t> derived;
        CptKeyDerive(CPT_KEY_RC4, 8, keyBytes, derived);
        HHandle h = CptKeyCreate(CPT_KEY_RC4, derived.Count(), derived.Data());
        CptKeyCrypt(h, s->payload, n, in);
        HandleClose(h);
    } else {
        s->payload.Append(in, n);
    }
    Array<char16_t>& out = s->decoded;
    out.Clear();
    const uint8_t* p = s->payload.Data();
    if (width == 0 || width > 16) {
        // A damaged record: no codes can be read from it.
    } else if (base == 0 && width == 16 && (n & 1) == 0) {
        // Plain UTF-16 up to a 0; past the end the reader gives 0 too.
        ByteReader in(p, n);
        for (char16_t c; (c = char16_t(in.U16())) != 0;) out.Append(c);
    } else {
        // One code more than fits whole: 3 bytes at width 5 give 24 / 5 + 1 = 5 codes, the last
        // one padded with 0 bits.
        uint32_t codes = n * 8 / width + 1;
        uint32_t bit = 0;
        for (uint32_t k = 0; k < codes; ++k) {
            uint32_t code = 0;
            for (uint32_t b = 0; b < width; ++b, ++bit) {
                uint32_t byte = bit >> 3;
                if (byte < n && (p[byte] >> (bit & 7)) & 1) code |= 1u << b;
            }
            if (code == 0) break;
            // Codes from 32 up count from the base: with base 65, code 34 gives 67, 'C'.
            out.Append(code < 32 ? s_codeChars[code] : char16_t(base + code - 32));
        }
    }
    out.Append(char16_t(0));
    return out.Data();
}
