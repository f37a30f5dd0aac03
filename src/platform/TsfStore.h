#pragma once
// The document that the program offers the text services: the focused edit
// control's text, its selection and the open composition, with the document
// lock that every text store method checks. The COM text store of the
// Windows binding forwards its methods here; positions are characters.
// The lock is the document lock of the text services, not a thread lock.
//
// Also what the UI-element handling does without COM: paging a
// candidate list and building the candidate and reading blocks.

#include <cstdint>

#include "Base/rtl/Array.h"

// Result codes of the text store methods (HRESULT values).
enum : int32_t {
    TSF_S_OK = 0,
    TSF_S_ASYNC = 0x00040300,
    TSF_E_FAIL = static_cast<int32_t>(0x80004005u),
    TSF_E_INVALIDARG = static_cast<int32_t>(0x80070057u),
    TSF_E_UNEXPECTED = static_cast<int32_t>(0x8000FFFFu),
    TSF_E_NOLOCK = static_cast<int32_t>(0x80040201u),
    TSF_E_INVALIDPOS = static_cast<int32_t>(0x80040200u),
    TSF_E_SYNCHRONOUS = static_cast<int32_t>(0x80040208u),
};

// Lock flags and selection ends as the text services pass them.
enum : uint32_t {
    TSF_LF_SYNC = 1,
    TSF_LF_READ = 2,
    TSF_LF_READWRITE = 6,
    TSF_AE_NONE = 0,
    TSF_AE_START = 1,
    TSF_AE_END = 2,
    TSF_IAS_NOQUERY = 1,
    TSF_IAS_QUERYONLY = 2,
    TSF_DEFAULT_SELECTION = 0xFFFFFFFFu,
};

struct TsfSelection {
    uint32_t start;
    uint32_t end;
    uint32_t activeEnd;  // TSF_AE_*
    bool interim;
};

struct TsfChange {
    uint32_t start;
    uint32_t oldEnd;
    uint32_t newEnd;
};

// What the store calls back: the advised sink, and the input queue.
struct TsfStoreSink {
    void* context;
    int32_t (*onLockGranted)(void* context, uint32_t flags);
    void (*onLayoutChange)(void* context);
    // Posts a message into the input queue (the data block passes with it).
    void (*post)(void* context, uint32_t message, void* data);
};

struct TsfStore {
    TsfStoreSink sink{};
    bool sinkAdvised = false;
    // Document lock.
    uint32_t lock = 0;  // 0 none, else TSF_LF_READ or TSF_LF_READWRITE
    bool pendingWrite = false;
    bool pendingLayout = false;
    // The document (always ends with a terminator) and its selection.
    Array<char16_t> text{ArrayStep{256}};
    uint32_t selStart = 0, selEnd = 0, activeEnd = 0;
    bool interim = false;
    // The open composition.
    bool composing = false;
    char16_t compText[256] = {};
    uint32_t compLength = 0, compStart = 0, compEnd = 0;
    bool attributesRead = false;
    uint32_t attributes[256] = {};
    bool closing = false;
    int32_t rect[4] = {};
};

void TsfStoreInit(TsfStore* store, const TsfStoreSink& sink);
void TsfStoreShutdown(TsfStore* store);
uint32_t TsfStoreLength(const TsfStore* store);

int32_t TsfStoreRequestLock(TsfStore* store, uint32_t flags, int32_t* result);
int32_t TsfStoreQueryInsert(const TsfStore* store, int32_t start, int32_t end, int32_t* outStart,
                            int32_t* outEnd);
int32_t TsfStoreGetSelection(const TsfStore* store, uint32_t index, uint32_t count,
                             TsfSelection* out, uint32_t* fetched);
int32_t TsfStoreSetSelection(TsfStore* store, uint32_t count, const TsfSelection* selection);
// runLength: the one plain-text run (0 when no run is wanted).
int32_t TsfStoreGetText(const TsfStore* store, int32_t start, int32_t end, char16_t* buffer,
                        uint32_t bufferSize, uint32_t* length, bool wantRun, uint32_t* runLength,
                        int32_t* next);
int32_t TsfStoreInsertAtSelection(TsfStore* store, uint32_t flags, const char16_t* text,
                                  uint32_t count, int32_t* outStart, int32_t* outEnd,
                                  TsfChange* change);
int32_t TsfStoreSetText(TsfStore* store, int32_t start, int32_t end, const char16_t* text,
                        uint32_t count, TsfChange* change);
int32_t TsfStoreGetEnd(const TsfStore* store, int32_t* end);

// The edit control's state (each takes a read-write lock itself; nothing while locked).
void TsfStoreSetDocument(TsfStore* store, const char16_t* text, uint32_t count);
void TsfStoreSetEditSelection(TsfStore* store, uint32_t activeEnd, uint32_t a, uint32_t b);

// Compositions reported by the context.
void TsfStoreCompositionStart(TsfStore* store);
void TsfStoreCompositionUpdate(TsfStore* store, int32_t compStart, int32_t compEnd,
                               int32_t newStart, int32_t newEnd);
void TsfStoreCompositionEnd(TsfStore* store, bool rangeRead, int32_t position);
// Writes the display attribute of [start, end) where the range ends within the composition.
void TsfStoreSetAttribute(TsfStore* store, int32_t start, int32_t end, uint32_t attribute);
// After an edit: posts the composition block (unless closing).
void TsfStorePostComposition(TsfStore* store);

// Page starts of a candidate list whose strings changed: 10 when any existing
// page holds more than 9 entries, else 9. Returns the page size.
uint32_t TsfPageCandidates(const uint32_t* oldPageStarts, uint32_t oldPages, uint32_t count,
                           Array<uint32_t>* pageStarts);
// The shown page of a candidate list: its first entry and entry count (at
// most 10), kept inside the list whatever the text service reports.
void TsfCandidatePage(uint32_t count, uint32_t currentPage, const uint32_t* pageStarts,
                      uint32_t pages, uint32_t* start, uint32_t* entries);
// The shown page as an ImeCandidateBlock (strings copied as the program shows them).
void* TsfCandidateBlock(uint32_t layoutFlag, uint32_t flagB, uint32_t count, uint32_t selection,
                        uint32_t pageStart, const char16_t* const* strings, const uint32_t* lengths,
                        uint32_t entries);
// A reading information element as an ImeReadingBlock.
void* TsfReadingBlock(const char16_t* text, uint32_t length, uint32_t errorIndex, bool vertical);
// A prepared mode record (kind 8 from the text services) for a language.
void* TsfModeEventBlock(uint32_t language, bool on);
