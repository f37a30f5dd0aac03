// Input-method logic shared by both engines: the composition of the focused
// edit control, candidate pages, input modes and the translation of the
// input-method messages into input records.

#include "platform/ImeInput.h"

#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "platform/ImeApi.h"
#include "platform/ImeBlock.h"
#include "platform/ImeChinese.h"
#include "platform/OsInput.h"

namespace {

// Standard Win32 message, notification and key values, declared here under their own names because
// the file does not include the Windows headers. The last two entries are limits of this file, not
// system values.
enum : uint32_t {
    WM_INPUTLANGCHANGE_ = 0x0051,
    WM_SETFOCUS_ = 0x0007,
    WM_KEYDOWN_ = 0x0100,
    WM_CHAR_ = 0x0102,
    WM_SYSKEYDOWN_ = 0x0104,
    WM_IME_STARTCOMPOSITION_ = 0x010D,
    WM_IME_ENDCOMPOSITION_ = 0x010E,
    WM_IME_COMPOSITION_ = 0x010F,
    WM_IME_SETCONTEXT_ = 0x0281,
    WM_IME_NOTIFY_ = 0x0282,
    IMN_CLOSESTATUSWINDOW_ = 1,
    IMN_OPENSTATUSWINDOW_ = 2,
    IMN_OPENCANDIDATE_ = 3,
    IMN_CLOSECANDIDATE_ = 4,
    IMN_CHANGECANDIDATE_ = 5,
    IMN_SETCONVERSIONMODE_ = 6,
    IMN_SETOPENSTATUS_ = 8,
    IMN_PRIVATE_ = 14,
    WS_POPUP_ = 0x80000000u,
    VK_PROCESSKEY_ = 0xE5,
    VK_SHIFT_ = 0x10,
    VK_CONTROL_ = 0x11,
    // MAX_STRING caps a result or composition string in characters. MAX_PAGE caps the candidates
    // handed out at once and sizes the stack arrays in pCandidateBlock, so raising it also costs
    // stack: each entry takes 256 characters there.
    MAX_STRING = 255,
    MAX_PAGE = 10,
};

// Everything the IMM32 path remembers between messages. ImeWindowMessage changes it while the
// window procedure runs, and pTranslate reads it later when the queued record is translated, so a
// block shows the state at translation time.
struct ImeInputState {
    const ImeImmApi* api = nullptr;
    bool useTsf = false;
    bool tsfReady = false;
    bool enabled = false;
    // Follows the open, change and close notifications of the first candidate list; ImeOnPrivate
    // is given it as an argument.
    bool candidateOpen = false;

    // Tells "no layout seen yet" from a layout whose value happens to be 0, so that the first call
    // of ImeUpdateLanguage does its work.
    bool layoutValid = false;
    uint32_t layout = 0;
    uint32_t languageClass = IME_LANG_NONE;
    uint32_t codePage = 0;
    // Answers of the system for each byte value under codePage. All false matches the initial code
    // page 0, so the table is only refilled when the code page changes.
    bool leadBytes[256] = {};
    uint32_t flagA = 1;
    uint32_t flagB = 1;

    // The focused edit control's text with the composition applied.
    bool composition = false;
    // Offsets count 16-bit characters from the start of the text, not from the start of the
    // composition. The range is [start, end), and only the first runCount entries of runs are
    // meaningful.
    uint32_t start = 0, end = 0, cursor = 0, composing = 0, blockCursor = 0, runCount = 0;
    Array<char16_t> text{ArrayStep{256}};  // always ends with a terminator
    ImeRun runs[IME_MAX_RUNS] = {};
};

// Null before ImeStateInit and after ImeStateShutdown. Most public functions test for that and do
// nothing; the helpers in this namespace dereference it untested, so their callers must have
// tested it first.
ImeInputState* g_ime = nullptr;

// For the entry points that require an initialised module: they assert instead of quietly doing
// nothing.
ImeInputState& pState() {
    ASSERTMSG(g_ime != nullptr, "ImeInput: not initialised");
    return *g_ime;
}

// The length without the terminator. The array must hold at least that terminator, since a count
// of 0 would wrap around to 4294967295.
uint32_t pTextLength() { return g_ime->text.Count() - 1; }

// Keeps the composition range inside the text.
void pClampRange() {
    ImeInputState& s = *g_ime;
    uint32_t length = pTextLength();
    // ImeSetText replaces the text without touching the range, so stored offsets can lie past a
    // shorter text. For a text of 3 characters, a range of 5 to 8 becomes the empty range 3 to 3.
    if (s.start > length) s.start = length;
    if (s.end > length) s.end = length;
    if (s.end < s.start) s.end = s.start;
}

// Replaces [start, end) of the text with the given characters.
void pReplace(uint32_t start, uint32_t end, const char16_t* chars, uint32_t n) {
    ImeInputState& s = *g_ime;
    uint32_t length = pTextLength();
    // Out-of-range positions are pulled in and a reversed range becomes an insertion at start, so
    // the tail length below cannot wrap around.
    if (start > length) start = length;
    if (end > length) end = length;
    if (end < start) end = start;
    // Replacing [1, 3) of "abcd" with three characters gives a tail of 4 + 1 - 3 = 2 (the "d" and
    // the terminator) and a new count of 1 + 3 + 2 = 6.
    uint32_t tail = length + 1 - end;  // with the terminator
    uint32_t newCount = start + n + tail;
    if (newCount > s.text.Count()) s.text.GrowCount(newCount);
    // Fetched only after growing, because growing may move the storage.
    char16_t* d = s.text.Data();
    // The tail has to move before the new characters are written, or a longer replacement would
    // overwrite it. Source and destination can overlap, hence memmove.
    std::memmove(d + start + n, d + end, 2 * tail);
    if (n != 0) std::memcpy(d + start, chars, 2 * n);
    // Set last: when the text shrinks, the tail still lies beyond the new count until it has been
    // moved.
    s.text.SetCount(newCount);
}

// One string value of the window's context (16-bit), at most `limit` characters.
uint32_t pReadString(uintptr_t window, uint32_t index, Array<char16_t>* out, uint32_t limit) {
    const ImeImmApi* api = g_ime->api;
    // Emptied before anything can fail, so a caller that gets 0 back also holds an empty array and
    // no characters of an earlier read.
    out->SetCount(0);
    if (!api->compositionString) return 0;
    // The first call passes no buffer and only asks for the size in bytes. An empty string gives 0
    // and an error gives a negative value; both end here.
    int32_t bytes = api->compositionString(window, index, nullptr, 0);
    if (bytes <= 0) return 0;
    // Room for one character more than reported: 10 bytes give 5 + 1 = 6 entries, and the second
    // call may fill up to 12 bytes.
    uint32_t room = static_cast<uint32_t>(bytes) / 2 + 1;
    out->GrowCount(room, true);
    int32_t got = api->compositionString(window, index, out->Data(), 2 * room);
    // The input method's count never reaches past the buffer that was handed over.
    if (got <= 0) got = 0;
    // The second call can give a different size than the first, so the count comes from its own
    // answer, bounded first by the buffer and then by the caller's limit.
    uint32_t n = static_cast<uint32_t>(got) / 2;
    if (n > room) n = room;
    if (n > limit) n = limit;
    out->SetCount(n);
    return n;
}

// Raw bytes of a value (clauses, attributes), at most `limit` bytes.
uint32_t pReadBytes(uintptr_t window, uint32_t index, Array<uint8_t>* out, uint32_t limit) {
    const ImeImmApi* api = g_ime->api;
    out->SetCount(0);
    int32_t bytes = api->compositionString ? api->compositionString(window, index, nullptr, 0) : 0;
    if (bytes <= 0) return 0;
    out->GrowCount(static_cast<uint32_t>(bytes), true);
    int32_t got = api->compositionString(window, index, out->Data(), static_cast<uint32_t>(bytes));
    uint32_t n = got <= 0 ? 0 : static_cast<uint32_t>(got);
    // Same two bounds as in pReadString, but counted in bytes, since clause offsets take four
    // bytes each and attributes one byte per character.
    if (n > static_cast<uint32_t>(bytes)) n = static_cast<uint32_t>(bytes);
    if (n > limit) n = limit;
    out->SetCount(n);
    return n;
}

// Values 0 to 5 pass through unchanged; 6 and above collapse into IME_ATTR_OTHER, so a block never
// carries an attribute outside the known set.
uint32_t pAttribute(uint8_t a) { return a <= 5 ? a : IME_ATTR_OTHER; }

// Runs of a Japanese composition of `length` characters: one per clause.
void pBuildRuns(uintptr_t window, uint32_t length) {
    ImeInputState& s = *g_ime;
    Array<uint8_t> clauseBytes, attrs;
    // The division drops an incomplete last offset: 10 bytes count as 2 clauses.
    uint32_t clauseCount =
        pReadBytes(window, IME_GCS_COMPCLAUSE, &clauseBytes, 4 * IME_MAX_RUNS) / 4;
    if (clauseCount == 0) return;
    pReadBytes(window, IME_GCS_COMPATTR, &attrs, IME_MAX_RUNS);
    // The clause array holds start offsets, and each clause ends where the next one starts. For 5
    // characters with offsets 0, 2, 5 and five attribute bytes, the loop makes the runs [0, 2) and
    // [2, 5) and then stops, because the attributes are used up.
    uint32_t runs = 0, previous = 0;
    for (uint32_t i = 0; i < clauseCount && runs < IME_MAX_RUNS; ++i) {
        // Offsets come from the input method: kept inside the string and in order.
        uint32_t from = ByteLoad32(clauseBytes.Data() + 4 * i);
        if (from > length) from = length;
        if (from < previous) from = previous;
        // An offset at the end of the string closes the list and starts no clause of its own.
        if (from == length) break;
        ImeRun& r = s.runs[runs];
        if (i + 1 < clauseCount) {
            uint32_t to = ByteLoad32(clauseBytes.Data() + 4 * (i + 1));
            if (to > length) to = length;
            if (to < from) to = from;
            if (to == from) {  // an empty clause gives no run
                previous = from;
                continue;
            }
            // The attribute of the clause's first character stands for the whole clause.
            r = {from, to, from < attrs.Count() ? pAttribute(attrs[from]) : 0u};
        } else {
            // The last offset has no successor, so its run extends to the end of the string and
            // takes attribute 0.
            r = {from, length, 0};
        }
        ++runs;
        previous = r.end;
        if (r.end >= attrs.Count()) break;
    }
    // The offsets so far are relative to the composition string; adding s.start makes them
    // positions in the whole text. The caller must therefore have settled s.start before calling.
    for (uint32_t i = 0; i < runs; ++i) {
        s.runs[i].start += s.start;
        s.runs[i].end += s.start;
    }
    s.runCount = runs;
}

// Applies one composition message to the stored text. The text is only changed here; the block for
// the program is built later, when pTranslate meets the queued record.
void pUpdateComposition(const OsInputMsg& record) {
    ImeInputState& s = *g_ime;
    uint32_t flags = static_cast<uint32_t>(record.lParam);
    // The low bits of lParam name the values that changed. A message with neither a result nor a
    // composition string leaves the state alone.
    if (!(flags & (IME_GCS_RESULTSTR | IME_GCS_COMPSTR))) return;
    Array<char16_t> chars;
    // One message can carry both strings, and the result must go first: it replaces the old
    // composition, and the new composition then starts behind it. With the range 2 to 4 and a
    // result of 3 characters, start and end both become 5, and a new composition of 2 characters
    // takes 5 to 7.
    if (flags & IME_GCS_RESULTSTR) {
        uint32_t n = pReadString(record.window, IME_GCS_RESULTSTR, &chars, MAX_STRING);
        pClampRange();
        pReplace(s.start, s.end, chars.Data(), n);
        s.start = s.end = s.start + n;
        s.composing = 0;
    }
    if (flags & IME_GCS_COMPSTR) {
        ImeId id;
        if (s.languageClass == IME_LANG_CHT && !ImeGetImeId(&id)) {
            // Unknown Traditional Chinese input methods spell in the composition:
            // it is shown as the reading string instead.
            uint32_t n = pReadString(record.window, IME_GCS_COMPSTR, &chars, MAX_STRING);
            // The block travels in the record's data and belongs to the receiver once posted.
            // ImeTranslate passes it on with the event or frees it. Without a post function nobody
            // would receive it, so it is freed at once.
            OsInputMsg post{record.window, IME_MSG_READING, 0, 0,
                            reinterpret_cast<uintptr_t>(
                                ImeReadingBlockBuild(true, chars.Data(), n, IME_NO_INDEX))};
            if (s.api->post)
                s.api->post(&post);
            else
                MemFree(reinterpret_cast<void*>(post.data));
            return;
        }
        uint32_t n = pReadString(record.window, IME_GCS_COMPSTR, &chars, MAX_STRING);
        pClampRange();
        pReplace(s.start, s.end, chars.Data(), n);
        int32_t caret = s.api->compositionString
                            ? s.api->compositionString(record.window, IME_GCS_CURSORPOS, nullptr, 0)
                            : 0;
        // A negative answer is an error and counts as position 0; a position past the string is
        // pulled back to its end.
        uint32_t c = caret < 0 ? 0u : static_cast<uint32_t>(caret);
        if (c > n) c = n;
        s.cursor = s.start + c;
        // The range now covers exactly the characters just inserted, so the next update replaces
        // them instead of adding to them.
        s.end = s.start + n;
        s.composing = 1;
        s.blockCursor = s.languageClass == IME_LANG_KOREAN ? 1 : 0;
        if (s.languageClass == IME_LANG_JAPANESE) pBuildRuns(record.window, n);
    }
}

void* pCompositionBlock() {
    ImeInputState& s = *g_ime;
    uint32_t length = pTextLength();
    ImeCompositionBlock head{s.start,       s.end,      s.cursor, s.composing,
                             s.blockCursor, s.runCount, 0,        0};
    // The runs are clamped in a copy, because ImeSetText may have shortened the text since they
    // were built. The stored runs stay as they are.
    ImeRun runs[IME_MAX_RUNS];
    for (uint32_t i = 0; i < s.runCount; ++i) {
        runs[i] = s.runs[i];
        if (runs[i].start > length) runs[i].start = length;
        if (runs[i].end > length) runs[i].end = length;
    }
    return ImeCompositionBlockBuild(head, s.text.Data(), length, runs);
}

// A parsed candidate list. The strings point into the raw bytes it was parsed from and are not
// copied, so those bytes must outlive it and must not be resized.
struct Candidates {
    uint32_t count = 0, selection = 0, pageStart = 0, pageSize = 0;
    Array<const char16_t*> strings;
    Array<uint32_t> lengths;
};

// Parses a CANDIDATELIST; strings whose offset lies outside it are empty.
bool pParseCandidates(const Array<uint8_t>& raw, Candidates* c) {
    ByteReader r(raw.Data(), raw.Count());
    uint32_t size = r.U32();
    r.U32();  // style
    uint32_t count = r.U32();
    c->selection = r.U32();
    c->pageStart = r.U32();
    c->pageSize = r.U32();
    // Checked once after the six header words: a list shorter than 24 bytes is refused as a whole.
    if (!r.Ok()) return false;
    // Neither the stated size nor the stated count is taken at face value. With 40 bytes present,
    // 16 remain after the header, so at most 4 offsets are read, whatever the count says.
    if (size > raw.Count()) size = raw.Count();
    uint32_t fit = static_cast<uint32_t>(r.Left() / 4);
    if (count > fit) count = fit;
    c->count = count;
    static const char16_t kEmpty[1] = {0};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = r.U32();
        const char16_t* s = kEmpty;
        uint32_t n = 0;
        // A string must start behind the 24-byte header, inside the list and at an even offset, as
        // it is read as 16-bit characters.
        if (offset >= 24 && offset < size && (offset & 1) == 0) {
            const uint8_t* p = raw.Data() + offset;
            // Limits the search for the terminator. In a list of 40 bytes a string at offset 32
            // has at most 4 characters, even if no terminator follows.
            uint32_t maxChars = (size - offset) / 2;
            while (n < maxChars && ByteLoad16(p + 2 * n) != 0) ++n;
            s = reinterpret_cast<const char16_t*>(p);
        }
        c->strings.Append(s);
        c->lengths.Append(n);
    }
    return true;
}

void* pCandidateBlock(uintptr_t window) {
    ImeInputState& s = *g_ime;
    const ImeImmApi* api = s.api;
    if (!api->candidateList) return nullptr;
    // Asks for the size of list 0. ImeWindowMessage only gets here when lParam is 1, the bit of
    // that same list.
    uint32_t size = api->candidateList(window, 0, nullptr, 0);
    if (size == 0) return nullptr;
    // Even-sized so the 16-bit strings stay aligned; zero-filled past the list.
    Array<uint8_t> raw;
    raw.GrowCount(size + 2, true);
    uint32_t got = api->candidateList(window, 0, raw.Data(), size);
    if (got == 0) return nullptr;
    if (got < size)
        raw.SetCount(got);
    else
        raw.SetCount(size);
    Candidates c;
    if (!pParseCandidates(raw, &c)) return nullptr;
    ImeId id;
    // The identity words may be filled even when this gives false, which is why the device is
    // still looked at below.
    bool known = ImeGetImeId(&id);
    // Paging needs an index inside the list, so a selection past the end counts as the last
    // candidate, and as 0 in an empty list.
    uint32_t selection = c.selection < c.count ? c.selection : (c.count ? c.count - 1 : 0);
    uint32_t pageStart = 0, pageSize = 0;
    if (s.languageClass == IME_LANG_CHS && (known || id.device == 4)) {
        // Pages by string length: a page holds at most 9 characters.
        uint32_t sum = 0, start = 0;
        // Finds the start of the page that holds the selection. With lengths 4, 4, 3, 2 and
        // selection 2, the sum reaches 11 at index 2, so a new page starts there. The test i >
        // start lets a single candidate of more than 9 characters have a page to itself.
        for (uint32_t i = 0; i < c.count; ++i) {
            sum += c.lengths[i];
            if (sum > 9 && i > start) {
                if (selection < i) break;
                start = i;
                sum = c.lengths[i];
            }
        }
        // Measures that page from its start by the same rule. In the example above 3 + 2 = 5 fits,
        // so the page starts at 2 and holds 2 candidates.
        uint32_t next = start, total = 0;
        while (next < c.count) {
            total += c.lengths[next];
            if (total > 9 && next > start) break;
            ++next;
        }
        pageStart = start;
        pageSize = next - start;
    } else {
        // A page size of 0 would divide by zero: it counts as the largest page.
        pageSize = c.pageSize == 0 || c.pageSize > MAX_PAGE ? MAX_PAGE : c.pageSize;
        // For Japanese the page is derived from the selection unless the selection is already the
        // page's first entry: selection 13 with a page size of 9 gives 13 / 9 * 9 = 9. The other
        // languages use the page start that the input method reports.
        pageStart = s.languageClass == IME_LANG_JAPANESE && c.selection != c.pageStart
                        ? (selection / pageSize) * pageSize
                        : c.pageStart;
        if (pageStart > c.count) pageStart = c.count;
    }
    uint32_t n = 0;
    const char16_t* strings[MAX_PAGE];
    uint32_t lengths[MAX_PAGE];
    char16_t copies[MAX_PAGE][256];
    // Stops at the end of the list, the page or the arrays, whichever comes first; n then counts
    // the strings really present, which can be fewer than pageSize on a last page.
    for (uint32_t i = pageStart; i < c.count && n < pageSize && n < MAX_PAGE; ++i, ++n) {
        lengths[n] = ImeCandidateCopy(c.strings[i], c.lengths[i], copies[n]);
        strings[n] = copies[n];
    }
    bool hide = s.languageClass == IME_LANG_KOREAN ||
                ((s.languageClass == IME_LANG_CHT || s.languageClass == IME_LANG_CHS) && !known);
    ImeCandidateBlock head{s.flagA,   c.count,  s.flagB, hide ? IME_NO_INDEX : c.selection,
                           pageStart, pageSize, n,       0};
    return ImeCandidateBlockBuild(head, strings, lengths);
}

// Builds the input mode record. The language is updated first because the class decides both how
// the mode is read and which index goes into the code.
void pModeEvent(uintptr_t window, uint32_t layout, OsInputEvent* e) {
    ImeInputState& s = *g_ime;
    ImeUpdateLanguage(layout);
    const ImeImmApi* api = s.api;
    bool on = api->openStatus && api->openStatus(window);
    if (on && (s.languageClass == IME_LANG_KOREAN || s.languageClass == IME_LANG_CHT ||
               s.languageClass == IME_LANG_CHS)) {
        uint32_t mode = api->conversionMode ? api->conversionMode(window) : 0;
        // For Korean and Chinese an open input method is not enough: bit 0 of the conversion mode
        // must be set too, otherwise it is in alphanumeric mode and counts as off.
        if (!(mode & 1)) on = false;
    }
    uint32_t code = 0;
    if (on) {
        uint32_t index = 0;
        if (s.languageClass == IME_LANG_CHT) index = ImeGetChtIndex(s.languageClass);
        if (s.languageClass == IME_LANG_CHS) index = ImeGetChsIndex(s.languageClass);
        // The low half is 1 for "on" and the high half is the index, so index 3 gives 0x30001. Off
        // is plain 0, with no index.
        code = 1 + index * 0x10000u;
    }
    *e = OsInputEvent{};
    e->kind = OS_INPUT_IME_WORDS;
    e->x = 0;
    e->code = code;
    e->flag = s.languageClass;
}

uint32_t pCurrentLayout() {
    const ImeImmApi* api = g_ime->api;
    return api->keyboardLayout ? api->keyboardLayout() : 0;
}

// Moves the record's block into the event. The event's data then equals the record's, which is how
// ImeTranslate knows that the block has found its new owner.
bool pDataEvent(const OsInputMsg& record, uint32_t kind, OsInputEvent* e) {
    if (record.data == 0) return false;
    *e = OsInputEvent{};
    e->kind = kind;
    e->data = record.data;
    return true;
}

bool pPlainEvent(uint32_t kind, OsInputEvent* e) {
    *e = OsInputEvent{};
    e->kind = kind;
    return true;
}

bool pTranslate(const OsInputMsg& record, OsInputEvent* e) {
    ImeInputState& s = *g_ime;
    // These posted messages are handled before the engine is looked at, so they give events
    // whether or not the Text Services Framework is in use.
    switch (record.message) {
        case IME_MSG_EVENT:
            if (record.data == 0) return false;
            // The data is a complete event. It is copied out and its memory freed here, which is
            // why ImeTranslate leaves this message out of its own freeing.
            std::memcpy(e, reinterpret_cast<const void*>(record.data), sizeof(*e));
            MemFree(reinterpret_cast<void*>(record.data));
            return true;
        case IME_MSG_COMPOSITION:
            return pDataEvent(record, OS_INPUT_IME_COMPOSITION, e);
        case IME_MSG_CANDIDATES_FIRST:
            return pDataEvent(record, OS_INPUT_IME_CANDIDATES_B, e);
        case IME_MSG_CANDIDATES:
            return pDataEvent(record, OS_INPUT_IME_CANDIDATES, e);
        case IME_MSG_TSF_READING:
            return pDataEvent(record, OS_INPUT_IME_READING, e);
        case IME_MSG_CANDIDATES_CLOSED:
            return pPlainEvent(OS_INPUT_IME_NOTICE_A, e);
        case IME_MSG_TSF_READING_CLOSED:
            return pPlainEvent(OS_INPUT_IME_NOTICE_B, e);
        default:
            break;
    }
    if (s.tsfReady && record.message == WM_INPUTLANGCHANGE_) {
        uint32_t layout = static_cast<uint32_t>(record.lParam);
        // The top three bits are all set in the layout of an IMM32 input method: 0xE0040404 >> 29
        // is 7, while 0x04040404 gives 0. Such a layout switches to IMM32, any other to the text
        // services.
        bool tsf = (layout >> 29) != 7;
        s.useTsf = tsf;
        if (s.api->useEngine) s.api->useEngine(record.window, tsf, s.enabled);
        // With IMM32 chosen, the same message carries on to its own case below and also reports
        // the new mode.
        if (tsf) return false;
    }
    if (s.useTsf || !s.composition) return false;
    switch (record.message) {
        case WM_IME_NOTIFY_:
            switch (record.wParam) {
                case IMN_OPENCANDIDATE_:
                    return pDataEvent(record, OS_INPUT_IME_CANDIDATES, e);
                case IMN_CHANGECANDIDATE_:
                    return pDataEvent(record, OS_INPUT_IME_CANDIDATES_B, e);
                case IMN_CLOSECANDIDATE_:
                    return pPlainEvent(OS_INPUT_IME_NOTICE_A, e);
                case IMN_SETCONVERSIONMODE_:
                case IMN_SETOPENSTATUS_:
                    pModeEvent(record.window, pCurrentLayout(), e);
                    return true;
                case IMN_PRIVATE_:
                    return pDataEvent(record, OS_INPUT_IME_READING, e);
                default:
                    return false;
            }
        case IME_MSG_READING:
            return pDataEvent(record, OS_INPUT_IME_READING, e);
        case WM_INPUTLANGCHANGE_: {
            uint32_t layout = static_cast<uint32_t>(record.lParam);
            // The reading functions and the cached identity belong to the previous input method.
            // Both are replaced before pModeEvent, which may ask for the identity while it updates
            // the language.
            ImeLoadReadingFunctions(layout);
            ImeChineseForget();
            if (s.api->showReadingWindow) s.api->showReadingWindow(record.window, false);
            pModeEvent(record.window, layout, e);
            return true;
        }
        case WM_IME_SETCONTEXT_:
            // A wParam of 0 means the window is losing its context, so there is no mode to report.
            if (record.wParam == 0) return false;
            pModeEvent(record.window, pCurrentLayout(), e);
            return true;
        case WM_IME_ENDCOMPOSITION_:
            // Empties the range and drops the composing state and the runs, then shares the block
            // building with an update, so the program learns of the end through an ordinary
            // composition event.
            s.end = s.start;
            s.cursor = s.composing = s.blockCursor = s.runCount = 0;
            [[fallthrough]];
        case WM_IME_COMPOSITION_:
            *e = OsInputEvent{};
            e->kind = OS_INPUT_IME_COMPOSITION;
            e->data = reinterpret_cast<uintptr_t>(pCompositionBlock());
            return true;
        default:
            return false;
    }
}

// One key with the exact modifier state it needs. The table lists 0x79 twice, since it counts with
// Control both with and without Shift.
struct HotKey {
    uint8_t vk, ctrl, shift;
};
const HotKey kHotKeys[] = {
    {0x08, 1, 0}, {0x38, 1, 0}, {0x59, 1, 0}, {0x20, 1, 0}, {0x2E, 1, 0},
    {0x5D, 0, 0}, {0x71, 0, 0}, {0x72, 0, 0}, {0x73, 0, 0}, {0x74, 0, 0},
    {0x75, 0, 1}, {0x76, 1, 0}, {0x76, 0, 1}, {0x77, 0, 1}, {0x78, 1, 0},
    {0x79, 1, 0}, {0x79, 1, 1}, {0x7A, 1, 0}, {0x7B, 1, 0},
};

}  // namespace

void ImeStateInit(const ImeImmApi* api, bool tsfReady, bool useTsf) {
    ASSERT(api != nullptr);
    // Makes a repeated call start from fresh state instead of leaking the previous one.
    ImeStateShutdown();
    g_ime = new ImeInputState;
    g_ime->api = api;
    g_ime->tsfReady = tsfReady;
    g_ime->useTsf = useTsf;
    g_ime->composition = true;
    // The terminator must exist before any other call, since pTextLength subtracts it.
    g_ime->text.Append(u'\0');
    ImeChineseInit(api);
}

void ImeStateShutdown() {
    delete g_ime;
    g_ime = nullptr;
    // Runs even when nothing was initialised, because ImeStateInit comes through here on the very
    // first call too.
    ImeChineseShutdown();
}

bool ImeUseTsf() { return g_ime != nullptr && g_ime->useTsf; }

void ImeSetUseTsf(bool useTsf) { pState().useTsf = useTsf; }

uint32_t ImeCurrentClass() { return g_ime ? g_ime->languageClass : IME_LANG_NONE; }

uint32_t ImeCodePage() { return g_ime ? g_ime->codePage : 0; }

bool ImeIsLeadByte(uint8_t byte) { return g_ime != nullptr && g_ime->leadBytes[byte]; }

void ImeLoadReadingFunctions(uint32_t layout) {
    ImeInputState& s = pState();
    if (s.api && s.api->loadReadingFunctions) s.api->loadReadingFunctions(layout);
}

uint32_t ImeGetLanguageClass(uint32_t layout) {
    // The low 10 bits are the primary language and the next 6 the sublanguage: 0x0404 gives 4 and
    // 1 (Traditional), 0x0804 gives 4 and 2 (Simplified), 0x0411 gives 0x11 (Japanese). Other
    // Chinese sublanguages give no class.
    uint32_t primary = layout & 0x3FFu, sub = (layout & 0xFFFFu) >> 10;
    switch (primary) {
        case 0x12:
            return IME_LANG_KOREAN;
        case 0x11:
            return IME_LANG_JAPANESE;
        case 0x04:
            return sub == 1 ? IME_LANG_CHT : sub == 2 ? IME_LANG_CHS : IME_LANG_NONE;
        default:
            return IME_LANG_NONE;
    }
}

void ImeUpdateLanguage(uint32_t layout) {
    ImeInputState& s = pState();
    // An unchanged layout keeps its class, flags and code page, so mode events can call this each
    // time at little cost.
    if (s.layoutValid && s.layout == layout) return;
    s.layoutValid = true;
    s.layout = layout;
    s.flagB = 1;
    s.languageClass = ImeGetLanguageClass(layout);
    uint32_t primary = layout & 0x3FFu;
    if (primary == 0x11)
        s.flagA = 1;
    else if (primary == 0x12)
        s.flagA = 0;
    else if (primary == 0x04) {
        // The flags end up in the candidate block. Simplified Chinese clears flagA only when the
        // input method is identified; Traditional Chinese clears flagB only when bits 16 to 28 of
        // the layout equal 6. A primary language not tested here leaves flagA as it was.
        s.flagA = 1;
        if (s.languageClass == IME_LANG_CHT && ((layout >> 16) & 0x1FFFu) == 6) s.flagB = 0;
        ImeId id;
        if (s.languageClass == IME_LANG_CHS && ImeGetImeId(&id)) s.flagA = 0;
    }
    uint32_t codePage = s.api->codePage ? s.api->codePage(layout) : 0;
    if (codePage != s.codePage) {
        s.codePage = codePage;
        // Asks for all 256 values once, so that ImeIsLeadByte is a plain table lookup.
        for (uint32_t b = 0; b < 256; ++b)
            s.leadBytes[b] =
                s.api->isLeadByte && s.api->isLeadByte(codePage, static_cast<uint8_t>(b));
    }
}

// Runs inside the window procedure, before the record is queued. It updates the stored state and
// may put a block into the record's data, which ImeTranslate later hands over or frees.
bool ImeWindowMessage(OsInputMsg* record) {
    if (g_ime == nullptr || g_ime->useTsf) return false;
    ImeInputState& s = *g_ime;
    const ImeImmApi* api = s.api;
    auto popup = [&] {
        return api->windowStyle && (api->windowStyle(record->window) & WS_POPUP_) != 0;
    };
    switch (record->message) {
        case WM_IME_SETCONTEXT_:
            return popup();
        case WM_IME_NOTIFY_:
            switch (record->wParam) {
                case IMN_CLOSESTATUSWINDOW_:
                case IMN_OPENSTATUSWINDOW_:
                case IMN_SETCONVERSIONMODE_:
                case IMN_SETOPENSTATUS_:
                    return popup();
                case IMN_OPENCANDIDATE_:
                case IMN_CHANGECANDIDATE_:
                    // lParam is a bit mask of candidate lists, and only a change to list 0 alone
                    // is handled.
                    if (record->lParam != 1) return false;
                    s.candidateOpen = true;
                    record->data = reinterpret_cast<uintptr_t>(pCandidateBlock(record->window));
                    return record->data != 0;
                case IMN_CLOSECANDIDATE_:
                    if (record->lParam != 1) return false;
                    s.candidateOpen = false;
                    return ImeOnCloseCandidate(s.languageClass);
                case IMN_PRIVATE_:
                    return ImeOnPrivate(record, s.candidateOpen);
                case 0:
                    return false;
                default:
                    return true;
            }
        case WM_IME_COMPOSITION_:
            pUpdateComposition(*record);
            return true;
        case WM_IME_STARTCOMPOSITION_:
        case WM_IME_ENDCOMPOSITION_:
        case WM_INPUTLANGCHANGE_:
            return true;
        case WM_CHAR_:
            if (s.languageClass == IME_LANG_CHS &&
                ImeIsChsCharEvent(s.languageClass, record->window,
                                  static_cast<uint32_t>(record->wParam))) {
                // Posts a second record with the same character and lParam; the original WM_CHAR
                // is still answered with false, like any other character.
                OsInputMsg post{record->window, IME_MSG_CHAR, record->wParam, record->lParam, 0};
                if (api->post) api->post(&post);
            }
            return false;
        default:
            return false;
    }
}

bool ImeTranslate(const OsInputMsg* record, OsInputEvent* event) {
    ASSERTMSG(event != nullptr, "ImeInput: no input record");
    // After shutdown, records can still be waiting in the queue; their blocks are freed here so
    // that they do not leak.
    if (g_ime == nullptr) {
        if (record->data != 0) MemFree(reinterpret_cast<void*>(record->data));
        return false;
    }
    bool made = pTranslate(*record, event);
    // A block that gave no record would be lost: it is freed here.
    if (record->data != 0 && (!made || event->data != record->data) &&
        record->message != IME_MSG_EVENT)
        MemFree(reinterpret_cast<void*>(record->data));
    return made;
}

bool ImeIsHotKey(uint32_t vk, bool ctrl, bool shift) {
    // Both modifiers must match exactly: 0x20 is a hot key with Control alone, but not with
    // Control and Shift together.
    for (const HotKey& k : kHotKeys)
        if (k.vk == vk && (k.ctrl != 0) == ctrl && (k.shift != 0) == shift) return true;
    return false;
}

bool ImeConsumesKey(const OsInputMsg* record) {
    if (g_ime == nullptr || g_ime->useTsf) return false;
    if (record->message != WM_KEYDOWN_ && record->message != WM_SYSKEYDOWN_) return false;
    if (record->wParam != VK_PROCESSKEY_) return false;
    const ImeImmApi* api = g_ime->api;
    uint32_t vk = api->virtualKey ? api->virtualKey(record->window) : 0;
    auto down = [api](uint32_t k) { return api->keyDown && api->keyDown(k); };
    return ImeIsHotKey(vk, down(VK_CONTROL_), down(VK_SHIFT_));
}

void ImeEnable(uintptr_t window) {
    if (g_ime == nullptr) return;
    if (g_ime->api->setEnabled) g_ime->api->setEnabled(window, true, g_ime->useTsf);
    // Remembered so that a later layout change can pass the same setting to the engine it switches
    // to.
    g_ime->enabled = true;
}

void ImeDisable(uintptr_t window) {
    if (g_ime == nullptr) return;
    if (g_ime->api->setEnabled) g_ime->api->setEnabled(window, false, g_ime->useTsf);
    g_ime->enabled = false;
}

void ImeSetText(const char16_t* text, uint32_t length) {
    if (g_ime == nullptr) return;
    ImeInputState& s = *g_ime;
    if (s.useTsf) {
        if (s.api->ctfSetDocumentText) s.api->ctfSetDocumentText(text, length);
        return;
    }
    // Replaces the text but not the composition range; the next update clamps the range, or
    // ImeSetSelection sets a new one.
    s.text.SetCount(0);
    if (length != 0) s.text.Append(text, length);
    s.text.Append(u'\0');
}

void ImeSetSelection(uint32_t cursor, uint32_t start, uint32_t end) {
    if (g_ime == nullptr) return;
    ImeInputState& s = *g_ime;
    if (s.useTsf) {
        if (s.api->ctfSetSelection) s.api->ctfSetSelection(cursor, start, end);
        return;
    }
    // Each position is limited to the text on its own, and an end before the start gives an empty
    // range, so reversed arguments are not swapped.
    uint32_t length = pTextLength();
    s.cursor = cursor < length ? cursor : length;
    s.start = start < length ? start : length;
    s.end = end < length ? end : length;
    if (s.end < s.start) s.end = s.start;
}

void ImeSetCompositionPos(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (g_ime != nullptr && g_ime->useTsf && g_ime->api->ctfSetTextRect)
        g_ime->api->ctfSetTextRect(left, top, right, bottom);
}

void ImeCloseCandidates(uint32_t index) {
    if (g_ime == nullptr) return;
    const ImeImmApi* api = g_ime->api;
    if (g_ime->useTsf) {
        if (api->ctfAbortCandidates) api->ctfAbortCandidates();
    } else if (api->notify) {
        api->notify(IME_NI_CLOSECANDIDATE, index, 0);
    }
}

// The text services take only the candidate; the list index matters to IMM32 alone.
void ImeSelectCandidate(uint32_t index, uint32_t candidate) {
    if (g_ime == nullptr) return;
    const ImeImmApi* api = g_ime->api;
    if (g_ime->useTsf) {
        if (api->ctfSelectCandidate) api->ctfSelectCandidate(candidate);
    } else if (api->notify) {
        api->notify(IME_NI_SELECTCANDIDATESTR, index, candidate);
    }
}

// Does nothing under the text services. With IMM32 the first candidate of the page is selected
// before the page start is moved to it.
void ImeSelectCandidatePage(uint32_t index, uint32_t pageStart) {
    if (g_ime == nullptr || g_ime->useTsf || !g_ime->api->notify) return;
    g_ime->api->notify(IME_NI_SELECTCANDIDATESTR, index, pageStart);
    g_ime->api->notify(IME_NI_SETCANDIDATE_PAGESTART, index, pageStart);
}

void ImeCancelComposition() {
    if (g_ime == nullptr) return;
    const ImeImmApi* api = g_ime->api;
    if (g_ime->useTsf) {
        if (api->ctfTerminateComposition) api->ctfTerminateComposition();
    } else if (api->notify) {
        api->notify(IME_NI_COMPOSITIONSTR, IME_CPS_CANCEL, 0);
    }
}

// Differs from cancelling only under IMM32, where the typed text is kept as the result; the text
// services get the same terminate call for both.
void ImeCompleteComposition() {
    if (g_ime == nullptr) return;
    const ImeImmApi* api = g_ime->api;
    if (g_ime->useTsf) {
        if (api->ctfTerminateComposition) api->ctfTerminateComposition();
    } else if (api->notify) {
        api->notify(IME_NI_COMPOSITIONSTR, IME_CPS_COMPLETE, 0);
    }
}
