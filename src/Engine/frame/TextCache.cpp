/*
 * Caches string records by language and id and loads them from files that each hold a fixed run of
 * ids. A request joins its entry's waiting list; the entry goes to the ready list if its record is
 * known, otherwise its file goes to the loading list. TextPump drives the rest: it evicts old
 * entries, polls the loading files, stores what they hold and delivers the waiting strings. All
 * state sits in the context's text service, and the file size must be set before the files are
 * registered.
 */
#include "Engine/frame/TextCache.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/TextDecode.h"
#include "Engine/frame/TextService.h"

using namespace IText;

namespace {

CTextEntry* pFind(CTextService* s, uint32_t language, uint32_t id) {
    return s->entries.Find(TextEntryKey{id, language});
}

CTextEntry* pFindOrCreate(CTextService* s, uint32_t language, uint32_t id) {
    CTextEntry* e = pFind(s, language, id);
    if (!e) {
        e = new CTextEntry;
        e->id = id;
        e->language = language;
        s->entries.InsertKey(e, TextEntryKey{id, language});
    }
    return e;
}

void pTouch(CTextService* s, CTextEntry* e) {
    // Stamping the clock and moving to the tail together keep useOrder sorted by last use, which
    // lets eviction look only at the head.
    e->lastUse = s->clock;
    s->useOrder.InsertTail(e);
}

void pSetRecord(CTextEntry* e, const uint8_t* record, uint32_t size) {
    e->record.Clear();
    e->record.Append(record, size);
    e->hasRecord = true;
}

// A plain UTF-16 record of a built-in string.
void pSetBuiltinRecord(CTextEntry* e, const char16_t* str) {
    uint32_t len = StrLenW(str);
    // The record size is stored in 16 bits, so longer strings are cut. With the 6-byte header at
    // most 32764 units fit, 65534 bytes in all; a string of 3 units takes 12.
    uint32_t maxLen = (0xFFFFu - TEXT_RECORD_HEADER) / 2;
    if (len > maxLen) len = maxLen;
    uint32_t size = TEXT_RECORD_HEADER + 2 * len;
    e->record.Clear();
    e->record.GrowCount(size, true);
    uint8_t* p = e->record.Data();
    ByteStore16(p, size);
    p[4] = 16;
    for (uint32_t i = 0; i < len; ++i) ByteStore16(p + TEXT_RECORD_HEADER + 2 * i, str[i]);
    e->hasRecord = true;
}

// Walks a file's records into the cache; false when the data is damaged.
bool pStoreFile(CTextFile* f, const Array<uint8_t>& data) {
    ByteReader in(data.Data(), data.Count());
    // Records carry no id; their position gives it. The file must therefore hold one for each id
    // of its range, and running out early counts as damage.
    for (uint32_t id = f->first; id < f->end; ++id) {
        // A record starts with its u16 size (header included); byte 4 is the code width.
        ByteReader head(in.Cursor(), in.Left());
        uint32_t rs = head.U16();
        head.Skip(2);
        uint32_t width = head.U8();
        const uint8_t* record = nullptr;
        if (head.Ok() && rs >= TEXT_RECORD_HEADER && width >= 1 && width <= 16)
            record = in.Take(rs);
        if (record == nullptr) {
            LogPrintfA(kLogError, "Invalid text string file data at language %u string %u",
                       f->language, id);
            // Records stored before the damage stay in the cache.
            return false;
        }
        TextCacheStore(f->language, id, record, rs);
    }
    return true;
}

void pLoadStep(CTextService* s, CTextFile* f, uint32_t ms) {
    uint32_t old = f->elapsed;
    f->elapsed += ms;
    if (f->stepped) {
        // The first call after queueing always tries. After that a try is made when the total
        // crosses a multiple of 32 ms, or of 128 ms once past 256 ms. Going from 40 to 56 ms does
        // nothing, from 56 to 72 ms crosses 64 and tries again.
        uint32_t step = old <= 256 ? 32 : 128;
        if (f->elapsed / step == old / step) return;
    }
    f->stepped = true;
    const TextFileAccess* access = s->fileAccess;
    uint32_t fileId = access && access->nameToId ? access->nameToId(f->name) : 0;
    // The file is asked for once, however often the read is tried.
    if (fileId && !f->requested) {
        f->requested = 1;
        if (s->fileRequest) s->fileRequest(fileId);
    }
    Array<uint8_t> data;
    // A failed read leaves the file in the loading list, and a later step tries again.
    if (!access || !access->read || !access->read(f->name, data)) return;
    pStoreFile(f, data);
    data.Free();
    f->elapsed = 0;
    f->stepped = false;
    // Unlinked before the deliveries, so that a request for this file made during one of them
    // would queue it anew and not be lost.
    s->loading.Unlink(f);
    // Waiting strings are delivered, those past damage as empty text.
    for (uint32_t id = f->first; id < f->end; ++id) {
        CTextEntry* e = pFind(s, f->language, id);
        if (e && e->waiting.Count()) pTextDeliverEntry(e);
    }
}

}  // namespace

// Does not look at waiting requests or at busy; the caller has to have checked both.
void IText::pTextEntryFree(CTextEntry* e) {
    CTextService* s = pTextService();
    s->entries.Remove(e);
    delete e;
}

void IText::TextCacheRequest(uint32_t language, uint32_t stringId, CTextRequest* request) {
    ASSERTMSG(language < TEXT_LANGUAGES, "TextCache: language out of range");
    CTextService* s = pTextService();
    CTextEntry* e = pFindOrCreate(s, language, stringId);
    pTouch(s, e);
    e->waiting.Append(request);
    // Built-in strings come before the range check, so their id need not belong to any file.
    if (!e->hasRecord && s->builtinSet && s->builtinTable && stringId == s->builtinId) {
        const char16_t* str = s->builtinTable[language];
        if (!str) str = s->builtinTable[0];
        if (str) pSetBuiltinRecord(e, str);
    }
    if (!e->hasRecord &&
        stringId / (s->stringsPerFile ? s->stringsPerFile : 1) >= s->files[language].Count()) {
        // Ids come from servers too: one beyond the files decodes as empty text.
        LogPrintfA(kLogError, "Text: string %u of language %u is out of range", stringId, language);
        static const uint8_t empty[TEXT_RECORD_HEADER] = {6, 0, 0, 0, 16, 0};
        pSetRecord(e, empty, TEXT_RECORD_HEADER);
    }
    if (e->hasRecord) {
        // Even a cached string is not delivered inside this call but by the next TextPump.
        s->ready.InsertTail(e);
        return;
    }
    CTextFile* f = s->files[language][stringId / s->stringsPerFile];
    // A file not yet queued starts with fresh timing and is tried at once; one already loading
    // keeps its polling rhythm.
    if (!s->loading.IsLinked(f)) {
        f->elapsed = 0;
        f->stepped = false;
    }
    s->loading.InsertTail(f);
}

void TextCacheStore(uint32_t language, uint32_t stringId, const uint8_t* record, uint32_t size) {
    ASSERTMSG(language < TEXT_LANGUAGES && size >= TEXT_RECORD_HEADER, "TextCache: bad record");
    CTextService* s = pTextService();
    CTextEntry* e = pFind(s, language, stringId);
    if (!e) {
        // An empty string nobody has asked for is not worth an entry. If an entry exists it takes
        // the empty record, so its requests can be answered.
        if (size <= TEXT_RECORD_HEADER) return;
        e = pFindOrCreate(s, language, stringId);
    }
    pTouch(s, e);
    // A record already present is kept when its file is read again; only its time of use is
    // renewed.
    if (!e->hasRecord) pSetRecord(e, record, size);
}

void TextSetFileSource(TextFileRequestProc callback, uint32_t stringsPerFile) {
    ASSERTMSG(stringsPerFile != 0, "TextCache: no strings per file");
    CTextService* s = pTextService();
    s->fileRequest = callback;
    // Requests divide by this number while registered files keep the ranges computed from it, so
    // it must not change once files are registered.
    s->stringsPerFile = stringsPerFile;
}

// Only the pointer is kept, so the table must outlive its use. While it is null, files stay in the
// loading list.
void TextSetFileAccess(const TextFileAccess* access) { pTextService()->fileAccess = access; }

void TextSetLanguageFiles(uint32_t language, uint32_t count, const char16_t* const* fileNames) {
    CTextService* s = pTextService();
    ASSERTMSG(language < TEXT_LANGUAGES, "TextCache: language out of range");
    ASSERTMSG(s->stringsPerFile != 0, "TextCache: file source not set");
    ASSERTMSG(!s->languageRegistered[language], "TextCache: language registered twice");
    ASSERTMSG(count == 0 || fileNames != nullptr, "TextCache: null file names");
    s->languageRegistered[language] = true;
    for (uint32_t i = 0; i < count; ++i) {
        auto* f = new CTextFile;
        f->name = StrDupW(fileNames[i]);
        f->language = language;
        // The position in fileNames decides the ids: with 1024 strings per file, entry 2 covers
        // 2048 to 3071.
        f->first = s->stringsPerFile * i;
        f->end = f->first + s->stringsPerFile;
        s->files[language].Append(f);
    }
}

void TextPump(uint32_t elapsedMs) {
    CTextService* s = pTextService();
    s->clock += elapsedMs;
    // Evicts a bounded number per call and stops at the first entry that must stay. Those behind
    // it were used no earlier; one that is waiting, busy or without a record also ends the round.
    for (uint32_t n = 0; n < TEXT_CACHE_MAX_EVICT; ++n) {
        CTextEntry* e = s->useOrder.Head();
        if (!e || !e->hasRecord || e->waiting.Count() || e->busy ||
            s->clock - e->lastUse <= TEXT_CACHE_KEEP_MS)
            break;
        pTextEntryFree(e);
    }
    // Iterates over a copy because pLoadStep unlinks files; the link test skips any that left
    // meanwhile, and files queued during the loop wait for the next call.
    Array<CTextFile*> loading;
    for (CTextFile* f = s->loading.Head(); f; f = s->loading.Next(f)) loading.Append(f);
    for (CTextFile* f : loading)
        if (s->loading.IsLinked(f)) pLoadStep(s, f, elapsedMs);
    while (CTextEntry* e = s->ready.Head()) pTextDeliverEntry(e);
}

TextCacheStats TextCacheGetStats() {
    CTextService* s = pTextService();
    return TextCacheStats{s->entries.Count(), s->loading.CountElements(), s->clock};
}

uint32_t TextCacheHasRecord(uint32_t language, uint32_t stringId) {
    // A plain lookup that neither creates an entry nor renews its use. An out-of-range string that
    // was given the empty record counts as present.
    CTextEntry* e = pFind(pTextService(), language, stringId);
    return e && e->hasRecord ? 1u : 0u;
}
