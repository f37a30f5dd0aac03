// The text services' document: text, selection, composition and the lock.

#include "platform/TsfStore.h"

#include <cstring>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "platform/ImeBlock.h"
#include "platform/ImeInput.h"
#include "platform/OsInput.h"

namespace {

// Keeps one edit control's text, selection and open composition for the text services, and refuses
// most text access unless the document lock is held. TsfStoreRequestLock grants the lock for the
// length of one sink callback; pRelease then serves a deferred write request and a deferred layout
// notice. Edits from the text services end in TsfStoreInsertAtSelection and pReplace, while the
// edit control pushes its own state through TsfStoreSetDocument and TsfStoreSetEditSelection,
// which take the lock themselves. The composition calls collect a text copy and attributes, which
// TsfStorePostComposition turns into a block for the input queue. The candidate, reading and mode
// functions at the end work without a store.
bool pReadLock(const TsfStore* s) { return (s->lock & TSF_LF_READ) != 0; }

uint32_t pClamp(int32_t pos, uint32_t length) {
    if (pos < 0) return 0;
    return static_cast<uint32_t>(pos) > length ? length : static_cast<uint32_t>(pos);
}

// The lock is cleared first because TsfStoreRequestLock grants only when it is 0. Each pending
// flag is cleared before its call, so a request made inside the callback is kept for the next
// release. A granted write ends in its own pRelease, which already sends the layout notice, so the
// outer call then finds nothing left to send.
void pRelease(TsfStore* s) {
    s->lock = 0;
    if (s->pendingWrite) {
        s->pendingWrite = false;
        int32_t result = 0;
        TsfStoreRequestLock(s, TSF_LF_READWRITE, &result);
    }
    if (s->pendingLayout) {
        s->pendingLayout = false;
        if (s->sink.onLayoutChange) s->sink.onLayoutChange(s->sink.context);
    }
}

// Takes over data in both branches: it goes to the sink with the message, or is freed here when no
// post function is set. Callers must not touch the block afterwards.
void pPost(TsfStore* s, uint32_t message, void* data) {
    if (s->sink.post)
        s->sink.post(s->sink.context, message, data);
    else
        MemFree(data);
}

// Replaces [from, to) of the document.
void pReplace(TsfStore* s, uint32_t from, uint32_t to, const char16_t* chars, uint32_t n) {
    uint32_t length = TsfStoreLength(s);
    // The tail includes the terminator, so the terminator moves along with the text. Replacing [2,
    // 4) of "abcdef" with three characters gives a tail of 3 and a count of 2 + 3 + 3 = 8, which
    // is seven characters and the terminator. The caller must ensure from <= to <= length, or the
    // unsigned subtraction wraps.
    uint32_t tail = length + 1 - to;
    uint32_t count = from + n + tail;
    if (count > s->text.Count()) s->text.GrowCount(count);
    // Fetched only after growing, since growth may move the storage.
    char16_t* d = s->text.Data();
    // The tail moves before the new characters are copied, or a longer replacement would overwrite
    // it. Source and target can overlap, hence memmove.
    std::memmove(d + from + n, d + to, 2 * tail);
    if (n != 0) std::memcpy(d + from, chars, 2 * n);
    s->text.SetCount(count);
}

}  // namespace

void TsfStoreInit(TsfStore* store, const TsfStoreSink& sink) {
    // Starting from a full reset means a second initialisation keeps nothing of the earlier
    // document, composition or pending flags.
    TsfStoreShutdown(store);
    store->sink = sink;
    store->sinkAdvised = true;
}

void TsfStoreShutdown(TsfStore* store) {
    // Destroying and rebuilding in place puts every field back to its initialiser, so the store
    // must already be a constructed object. The terminator is then added again, because an empty
    // document still holds one element.
    store->~TsfStore();
    new (store) TsfStore;
    store->text.Append(u'\0');
}

uint32_t TsfStoreLength(const TsfStore* store) {
    // The terminator is not part of the length; an array without any element also counts as an
    // empty document.
    return store->text.Count() ? store->text.Count() - 1 : 0;
}

// The return value tells whether the request was handled, and result tells what became of the
// lock. TSF_S_OK can therefore come back together with a result of TSF_E_SYNCHRONOUS or
// TSF_S_ASYNC.
int32_t TsfStoreRequestLock(TsfStore* s, uint32_t flags, int32_t* result) {
    if (!s->sinkAdvised) return TSF_E_UNEXPECTED;
    if (result == nullptr) return TSF_E_INVALIDARG;
    if (s->lock == 0) {
        // Both bits of TSF_LF_READWRITE must be set for a write lock: flags 7 store 6, while flags
        // 3 store 2. The lock is set before the callback because the callback's calls into the
        // store check it.
        s->lock = (flags & TSF_LF_READWRITE) == TSF_LF_READWRITE ? TSF_LF_READWRITE : TSF_LF_READ;
        *result = s->sink.onLockGranted ? s->sink.onLockGranted(s->sink.context, flags) : TSF_S_OK;
        pRelease(s);
        return TSF_S_OK;
    }
    if (flags & TSF_LF_SYNC) {
        *result = TSF_E_SYNCHRONOUS;
        return TSF_S_OK;
    }
    // Only a step up from read to write can wait. One flag holds the request, so several such
    // requests during a read lock lead to a single later grant from pRelease.
    if ((flags & TSF_LF_READWRITE) == TSF_LF_READWRITE && s->lock == TSF_LF_READ) {
        *result = TSF_S_ASYNC;
        s->pendingWrite = true;
        return TSF_S_OK;
    }
    return TSF_E_FAIL;
}

int32_t TsfStoreQueryInsert(const TsfStore* s, int32_t start, int32_t end, int32_t* outStart,
                            int32_t* outEnd) {
    int32_t length = static_cast<int32_t>(TsfStoreLength(s));
    // Accepts an ordered range inside the document and returns it unchanged; no lock is needed for
    // this question.
    if (start < 0 || start > end || end > length) return TSF_E_INVALIDARG;
    *outStart = start;
    *outEnd = end;
    return TSF_S_OK;
}

int32_t TsfStoreGetSelection(const TsfStore* s, uint32_t index, uint32_t count, TsfSelection* out,
                             uint32_t* fetched) {
    if (!pReadLock(s)) return TSF_E_NOLOCK;
    if (index != TSF_DEFAULT_SELECTION && index > 1) return TSF_E_INVALIDARG;
    *fetched = 0;
    if (count == 0) return TSF_S_OK;
    out->start = s->selStart;
    out->end = s->selEnd;
    // The active end is stored as a position and turned back into a side here. For an empty
    // selection both sides match, and the first test makes it TSF_AE_START.
    out->activeEnd = s->interim                    ? TSF_AE_NONE
                     : s->activeEnd == s->selStart ? TSF_AE_START
                                                   : TSF_AE_END;
    out->interim = s->interim;
    *fetched = 1;
    return TSF_S_OK;
}

int32_t TsfStoreSetSelection(TsfStore* s, uint32_t count, const TsfSelection* selection) {
    if (count > 1) return TSF_E_INVALIDARG;
    if (s->lock == 0) return TSF_E_NOLOCK;
    if (count == 0) return TSF_S_OK;
    uint32_t length = TsfStoreLength(s);
    s->selStart = selection->start > length ? length : selection->start;
    s->selEnd = selection->end > length ? length : selection->end;
    // A reversed range collapses at its start: start 8 and end 3 become 8 and 8. Other code relies
    // on selStart <= selEnd.
    if (s->selEnd < s->selStart) s->selEnd = s->selStart;
    s->interim = selection->interim;
    s->activeEnd =
        !selection->interim && selection->activeEnd == TSF_AE_START ? s->selStart : s->selEnd;
    // No selection event goes out during a composition; the block from TsfStorePostComposition
    // carries the same three positions.
    if (!s->composing) {
        auto* e = static_cast<OsInputEvent*>(ALLOCZERO(sizeof(OsInputEvent)));
        e->kind = OS_INPUT_IME_WORDS_B;
        e->x = static_cast<int32_t>(s->activeEnd);
        e->code = s->selStart;
        e->flag = s->selEnd;
        pPost(s, IME_MSG_EVENT, e);
    }
    return TSF_S_OK;
}

int32_t TsfStoreGetText(const TsfStore* s, int32_t start, int32_t end, char16_t* buffer,
                        uint32_t bufferSize, uint32_t* length, bool wantRun, uint32_t* runLength,
                        int32_t* next) {
    if (!pReadLock(s)) return TSF_E_NOLOCK;
    *length = 0;
    *runLength = 0;
    *next = start;
    int32_t docLength = static_cast<int32_t>(TsfStoreLength(s));
    if (start < 0 || start > docLength) return TSF_E_INVALIDPOS;
    if (start == docLength) return TSF_S_OK;
    // An end past the document reads to its end, never beyond it.
    int32_t stop = end < start || end > docLength ? docLength : end;
    // With ten characters, start 2, end -1 and a buffer of 5, stop is 10, n drops from 8 to 5 and
    // next becomes 7, where the caller continues. With a buffer size of 0, n keeps the full range,
    // so the run length and next cover it although length stays 0.
    uint32_t n = static_cast<uint32_t>(stop - start);
    if (bufferSize > 0) {
        if (n > bufferSize) n = bufferSize;
        if (buffer != nullptr && n != 0) std::memcpy(buffer, s->text.Data() + start, 2 * n);
        *length = n;
    }
    if (wantRun) *runLength = n;
    *next = start + static_cast<int32_t>(n);
    return TSF_S_OK;
}

int32_t TsfStoreInsertAtSelection(TsfStore* s, uint32_t flags, const char16_t* text, uint32_t count,
                                  int32_t* outStart, int32_t* outEnd, TsfChange* change) {
    if (((flags & TSF_IAS_NOQUERY) && text == nullptr) ||
        ((flags & TSF_IAS_NOQUERY) && (flags & TSF_IAS_QUERYONLY)))
        return TSF_E_INVALIDARG;
    if (s->lock == 0) return TSF_E_NOLOCK;
    // A pure query reports the range an insertion would replace and leaves the document alone.
    if (flags & TSF_IAS_QUERYONLY) {
        if (outStart) *outStart = static_cast<int32_t>(s->selStart);
        if (outEnd) *outEnd = static_cast<int32_t>(s->selEnd);
        return TSF_S_OK;
    }
    if (text == nullptr) count = 0;
    uint32_t length = TsfStoreLength(s);
    // The selection is clamped again because pReplace subtracts these positions from the length
    // without checking them. A null text counts as zero characters and so deletes the selection.
    uint32_t from = s->selStart > length ? length : s->selStart;
    uint32_t to = s->selEnd > length ? length : s->selEnd;
    if (to < from) to = from;
    pReplace(s, from, to, text, count);
    uint32_t newEnd = from + count;
    if (!(flags & TSF_IAS_NOQUERY)) {
        if (outStart) *outStart = static_cast<int32_t>(from);
        if (outEnd) *outEnd = static_cast<int32_t>(newEnd);
    }
    // Replacing [2, 5) with one character reports start 2, old end 5 and new end 3.
    if (change) *change = TsfChange{from, to, newEnd};
    s->selStart = from;
    s->selEnd = newEnd;
    // The layout notice waits for pRelease, so the sink is not called in the middle of the edit.
    s->pendingLayout = true;
    return TSF_S_OK;
}

int32_t TsfStoreSetText(TsfStore* s, int32_t start, int32_t end, const char16_t* text,
                        uint32_t count, TsfChange* change) {
    if (s->lock == 0) return TSF_E_NOLOCK;
    uint32_t length = TsfStoreLength(s);
    TsfSelection sel{pClamp(start, length), pClamp(end, length), TSF_AE_END, false};
    // The selection is set without a selection notice: the edit follows at once.
    s->selStart = sel.start;
    // An end before the start turns the call into an insertion: start 4 and end 2 insert at 4 and
    // replace nothing.
    s->selEnd = sel.end < sel.start ? sel.start : sel.end;
    s->interim = false;
    int32_t a, b;
    return TsfStoreInsertAtSelection(s, 0, text, count, &a, &b, change);
}

int32_t TsfStoreGetEnd(const TsfStore* s, int32_t* end) {
    if (s->lock == 0) return TSF_E_NOLOCK;
    *end = static_cast<int32_t>(TsfStoreLength(s));
    return TSF_S_OK;
}

void TsfStoreSetDocument(TsfStore* s, const char16_t* text, uint32_t count) {
    // A document held by a text service is left unchanged, and the caller is not told that the new
    // text was dropped.
    if (s->lock != 0) return;
    s->lock = TSF_LF_READWRITE;
    s->text.SetCount(0);
    if (count != 0) s->text.Append(text, count);
    s->text.Append(u'\0');
    uint32_t length = TsfStoreLength(s);
    // A shorter text pulls the old positions in: a selection of 8 to 12 becomes 5 to 5 when five
    // characters remain.
    if (s->selStart > length) s->selStart = length;
    if (s->selEnd > length) s->selEnd = length;
    if (s->activeEnd > length) s->activeEnd = length;
    pRelease(s);
}

void TsfStoreSetEditSelection(TsfStore* s, uint32_t activeEnd, uint32_t a, uint32_t b) {
    if (s->lock != 0) return;
    s->lock = TSF_LF_READWRITE;
    uint32_t length = TsfStoreLength(s);
    if (a > length) a = length;
    if (b > length) b = length;
    // The two ends may come in either order. Unlike TsfStoreSetSelection, this posts no event.
    s->selStart = a < b ? a : b;
    s->selEnd = a < b ? b : a;
    s->activeEnd = activeEnd > length ? length : activeEnd;
    pRelease(s);
}

void TsfStoreCompositionStart(TsfStore* s) {
    // A repeated start is ignored, so the running composition keeps its attributes.
    if (s->composing) return;
    s->composing = true;
    s->attributesRead = false;
    s->interim = false;
}

void TsfStoreCompositionUpdate(TsfStore* s, int32_t compStart, int32_t compEnd, int32_t newStart,
                               int32_t newEnd) {
    uint32_t length = TsfStoreLength(s);
    uint32_t from = pClamp(newStart, length), to = pClamp(newEnd, length);
    if (to < from) to = from;
    // When the range shrinks from the left, an active end left in front of it moves to the new
    // start. Going from [2, 8) to [5, 8) moves an active end of 3 to 5.
    if (compStart < newStart && compEnd - compStart > newEnd - newStart && s->activeEnd < from)
        s->activeEnd = from;
    uint32_t n = to - from;
    // One of the 256 elements of compText is reserved for the terminator.
    if (n > 255) n = 255;
    if (n == s->compLength && std::memcmp(s->compText, s->text.Data() + from, 2 * n) == 0) return;
    std::memcpy(s->compText, s->text.Data() + from, 2 * n);
    s->compText[n] = 0;
    s->compLength = n;
    s->compStart = from;
    s->compEnd = from + n;
}

void TsfStoreCompositionEnd(TsfStore* s, bool rangeRead, int32_t position) {
    if (rangeRead) s->activeEnd = s->selEnd;
    s->composing = false;
    s->compLength = 0;
    s->compText[0] = 0;
    s->compStart = s->compEnd = pClamp(position, TsfStoreLength(s));
    s->attributesRead = false;
    s->interim = false;
}

void TsfStoreSetAttribute(TsfStore* s, int32_t start, int32_t end, uint32_t attribute) {
    // A negative end becomes a huge unsigned value and is rejected by the same comparison that
    // rejects ends past the composition.
    if (end < start || static_cast<uint32_t>(end) > s->compEnd) return;
    s->attributesRead = true;
    uint32_t value = attribute <= 5 ? attribute : IME_ATTR_OTHER;
    // One attribute per position of the first 256 positions.
    for (uint32_t p = pClamp(start, 256); p < pClamp(end, 256); ++p) s->attributes[p] = value;
}

void TsfStorePostComposition(TsfStore* s) {
    if (s->closing) return;
    ImeRun runs[IME_MAX_RUNS];
    uint32_t runCount = 0;
    if (s->attributesRead) {
        uint32_t end = s->compEnd < 256 ? s->compEnd : 256;
        // Merges neighbouring positions with equal attributes into half-open runs. Positions 3 to
        // 6 with attributes 1, 1, 2, 2 give {3, 5, 1} and {5, 7, 2}. Once the run array is full,
        // the remaining positions get no run.
        for (uint32_t p = s->compStart; p < end && runCount < IME_MAX_RUNS;) {
            uint32_t q = p + 1;
            while (q < end && s->attributes[q] == s->attributes[p]) ++q;
            runs[runCount++] = ImeRun{p, q, s->attributes[p]};
            p = q;
        }
    }
    ImeCompositionBlock head{s->selStart,
                             s->selEnd,
                             s->activeEnd,
                             s->composing ? 1u : 0u,
                             s->interim ? 1u : 0u,
                             runCount,
                             0,
                             0};
    pPost(s, IME_MSG_COMPOSITION,
          ImeCompositionBlockBuild(head, s->text.Data(), TsfStoreLength(s), runs));
}

uint32_t TsfPageCandidates(const uint32_t* oldStarts, uint32_t oldPages, uint32_t count,
                           Array<uint32_t>* starts) {
    uint32_t size = 9;
    for (uint32_t i = 0; i < oldPages; ++i) {
        uint32_t from = oldStarts[i] < count ? oldStarts[i] : count;
        // The last page, or one whose successor starts past the list, is measured up to count. Old
        // starts 0 and 10 with 12 entries give a first page of 10, so the size becomes 10 and the
        // new starts are 0 and 10.
        uint32_t to = i + 1 < oldPages && oldStarts[i + 1] < count ? oldStarts[i + 1] : count;
        if (to > from && to - from > 9) size = 10;
        if (to >= count) break;
    }
    starts->SetCount(0);
    for (uint32_t s = 0; s < count; s += size) starts->Append(s);
    return size;
}

void TsfCandidatePage(uint32_t count, uint32_t currentPage, const uint32_t* pageStarts,
                      uint32_t pages, uint32_t* start, uint32_t* entries) {
    *start = 0;
    *entries = count < 10 ? count : 10;
    if (pages == 0) return;
    // A page number past the end selects the last page. With 25 entries, starts 0, 9, 18 and page
    // 7, the result is start 18 with 7 entries.
    if (currentPage >= pages) currentPage = pages - 1;
    uint32_t from = pageStarts[currentPage] < count ? pageStarts[currentPage] : count;
    uint32_t to = currentPage + 1 < pages ? pageStarts[currentPage + 1] : count;
    if (to > count) to = count;
    if (to < from) to = from;
    *start = from;
    *entries = to - from < 10 ? to - from : 10;
}

void* TsfCandidateBlock(uint32_t layoutFlag, uint32_t flagB, uint32_t count, uint32_t selection,
                        uint32_t pageStart, const char16_t* const* strings, const uint32_t* lengths,
                        uint32_t entries) {
    // The local arrays hold ten strings, so a larger entry count must be cut before the loop.
    if (entries > 10) entries = 10;
    char16_t copies[10][256];
    const char16_t* kept[10];
    uint32_t keptLengths[10];
    for (uint32_t i = 0; i < entries; ++i) {
        keptLengths[i] = ImeCandidateCopy(strings[i], lengths[i], copies[i]);
        kept[i] = copies[i];
    }
    // The field before the entry count never falls below 9: four entries give 9 and 4, ten give 10
    // and 10.
    ImeCandidateBlock head{
        layoutFlag, count, flagB, selection, pageStart, entries < 9 ? 9u : entries, entries, 0};
    return ImeCandidateBlockBuild(head, kept, keptLengths);
}

void* TsfReadingBlock(const char16_t* text, uint32_t length, uint32_t errorIndex, bool vertical) {
    if (length > 255) length = 255;
    return ImeReadingBlockBuild(!vertical, text, length, errorIndex);
}

void* TsfModeEventBlock(uint32_t language, bool on) {
    auto* e = static_cast<OsInputEvent*>(ALLOCZERO(sizeof(OsInputEvent)));
    e->kind = OS_INPUT_IME_WORDS;
    e->x = 1;
    e->code = on ? 1u : 0u;
    e->flag = ImeGetLanguageClass(language);
    return e;
}
