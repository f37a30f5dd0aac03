/*
 * Works out which buttons a selection screen allows and packs a chosen character into a fixed-size
 * record, as two independent functions that keep no state.
 */
#include "Products/Zv/Pregame/UiCharSelPlay.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"

UiChSelectButtons UiChSelectGetButtons(uint32_t enabled, uint32_t named, uint32_t characterCount,
                                       uint32_t slotCount, uint32_t restricted) {
    const bool e = enabled != 0, n = named != 0, r = restricted == 0;
    UiChSelectButtons b;
    b.showWithCharacter = n;
    // With 2 characters in 2 slots the test 2 < 2 fails and create is off. The restriction blocks
    // creating and playing, but not deleting.
    b.createEnabled = r && e && characterCount < slotCount;
    b.deleteEnabled = e && characterCount > 0 && n;
    b.accountEnabled = e;
    b.playEnabled = r && e && n;
    return b;
}

uint32_t UiChSelectFillPlayRecord(const GcCharInfo* info, uint32_t status, CharPlayRecord* out) {
    ASSERT(info != nullptr && out != nullptr);
    // Zeroed before the status check, so a refused call leaves no old data.
    MemZero(out, sizeof(*out));
    if (status >= UI_CHSEL_STATUS_CHOICES) return 0;
    MemCopy(out->id, info->description, sizeof(out->id));
    StrCopyW(out->name, info->name, GC_CHAR_NAME_CHARS);
    // A summary longer than the record holds is cut to what it holds.
    out->summarySize = info->dataSize <= GC_CHAR_DATA_BYTES ? info->dataSize : GC_CHAR_DATA_BYTES;
    MemCopy(out->summary, info->data, out->summarySize);
    out->statusOverride = status;
    return 1;
}
