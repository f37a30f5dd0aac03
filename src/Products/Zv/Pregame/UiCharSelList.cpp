/*
 * Builds and orders the card list of the selection screen and translates between list order and
 * the stored slot string. UiCharSelListBuild leaves the entries in name order, and the slot string
 * is indexed by that order, so reading and writing it must happen before the list is sorted any
 * other way. UiCharSelListSort keeps to this, and UiCharSelSlotOrderForget rebuilds the name order
 * for a character that has gone.
 */
#include "Products/Zv/Pregame/UiCharSelList.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Products/Zv/Ui/UiChSummary.h"

namespace {

// An empty name is what marks an empty slot.
bool pHasName(const CharListEntry& e) { return e.info.name[0] != 0; }

int pNameCompare(const CharListEntry& a, const CharListEntry& b) {
    return StrCmpW(a.info.name, b.info.name, GC_CHAR_NAME_CHARS);
}

// 1 and the PvP-only flag when the entry's summary reads.
uint32_t pPvpOnly(const CharListEntry& e, uint32_t* pvp) {
    UiChSummary s;
    UiChSummaryInit(&s);
    // An oversized record counts as size 0 and is not parsed.
    const uint32_t size = e.info.dataSize <= GC_CHAR_DATA_BYTES ? e.info.dataSize : 0;
    const uint32_t ok = size != 0 && UiChSummaryParse(&s, size, e.info.data, nullptr);
    *pvp = ok ? s.pvpOnly : 0;
    UiChSummaryShutdown(&s);
    return ok;
}

bool pAfterByName(const CharListEntry& a, const CharListEntry& b) { return pNameCompare(a, b) > 0; }

// Empty slots last; then PvP-only characters first; then by name. A
// character whose summary does not read goes after the other.
bool pAfterByType(const CharListEntry& a, const CharListEntry& b) {
    if (!pHasName(a)) return pHasName(b);
    if (!pHasName(b)) return false;
    uint32_t pa = 0, pb = 0;
    const uint32_t readA = pPvpOnly(a, &pa);
    pPvpOnly(b, &pb);
    if (!readA) return true;
    // When just one of the two is PvP-only, a goes after b if a is the one that is not.
    if ((pa != 0) != (pb != 0)) return pa == 0;
    return pNameCompare(a, b) > 0;
}

bool pAfterByOrder(const CharListEntry& a, const CharListEntry& b) { return b.order < a.order; }

// Insertion sort: the lists hold a few dozen entries, and it stays sound
// whatever the comparison says about unreadable summaries.
void pSort(Array<CharListEntry>* list, bool (*after)(const CharListEntry&, const CharListEntry&)) {
    // Neighbours are swapped only when the left one strictly belongs after the right, so entries
    // that compare equal keep their order.
    for (uint32_t i = 1; i < list->Count(); ++i) {
        for (uint32_t j = i; j > 0 && after((*list)[j - 1], (*list)[j]); --j) {
            const CharListEntry t = (*list)[j - 1];
            (*list)[j - 1] = (*list)[j];
            (*list)[j] = t;
        }
    }
}

// Appends without clearing; UiCharSelSlotOrderForget relies on this to keep the entry it added
// first.
void pCollect(Array<CharListEntry>* list) {
    for (uint32_t i = 0;; ++i) {
        CharListEntry e;
        e.order = UI_CHSEL_NO_ORDER;
        if (!GcGetCharacterInfoAt(i, &e.info)) break;
        if (e.info.deleteTimer == 0) list->Append(e);
    }
}

// A list that already has slotCount entries or more is left as it is.
void pPad(Array<CharListEntry>* list, uint32_t slotCount) {
    while (list->Count() < slotCount) {
        CharListEntry e;
        MemZero(&e, sizeof(e));
        e.order = UI_CHSEL_NO_ORDER;
        list->Append(e);
    }
}

}  // namespace

uint32_t UiCharSelSlotCount() { return GcGetAccountEntitlement(UI_CHSEL_SLOT_ENTITLEMENT) + 2; }

uint32_t UiCharSelListBuild(Array<CharListEntry>* list, uint32_t slotCount) {
    list->Clear();
    pCollect(list);
    const uint32_t characters = list->Count();
    // Sorted before padding, because empty names would compare lowest and come out in front of the
    // characters.
    pSort(list, pAfterByName);
    pPad(list, slotCount);
    return characters;
}

uint32_t UiCharSelListSort(Array<CharListEntry>* list, uint32_t sortOrder, const char16_t* stored,
                           char16_t* rewrite, uint32_t size) {
    // UiCharSelListBuild already left the list in name order.
    if (sortOrder == UI_CHSEL_SORT_NAME) return 0;
    if (sortOrder == UI_CHSEL_SORT_TYPE) {
        pSort(list, pAfterByType);
        return 0;
    }
    const uint32_t valid = UiCharSelSlotOrderRead(list, stored);
    // Written while entry k is still the k-th by name; after the sort below, the units would
    // belong to the wrong characters.
    if (!valid) UiCharSelSlotOrderWrite(*list, rewrite, size);
    pSort(list, pAfterByOrder);
    return valid ? 0 : 1;
}

// Expects a list in name order with every order still UI_CHSEL_NO_ORDER. Entries without a usable
// unit get the lowest free positions. With four entries and units 2, 2, 9, the first gets position
// 1, the repeated 2 and the 9 are rejected, and the other three get 0, 2 and 3; the result is 0. A
// null or short string is still valid, and units past the list are ignored.
uint32_t UiCharSelSlotOrderRead(Array<CharListEntry>* list, const char16_t* text) {
    const uint32_t count = list->Count();
    Array<uint8_t> used;
    used.GrowCount(count, true);
    uint32_t valid = 1;
    const uint32_t length = text ? StrLenW(text) : 0;
    const uint32_t n = length < count ? length : count;
    for (uint32_t k = 0; k < n; ++k) {
        // The stored units are signed bytes: 128 and above lie beyond the list.
        const uint32_t p = text[k] < 128 ? uint32_t(text[k]) - 1 : count;
        if (p < count && !used[p]) {
            (*list)[k].order = p;
            used[p] = 1;
        } else {
            valid = 0;
        }
    }
    uint32_t free = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if ((*list)[k].order != UI_CHSEL_NO_ORDER) continue;
        while (free < count && used[free]) ++free;
        ASSERT(free < count);
        (*list)[k].order = free;
        used[free] = 1;
    }
    return valid;
}

// Needs orders already given by UiCharSelSlotOrderRead; UI_CHSEL_NO_ORDER fails the assert. Output
// that does not fit in size is cut short, with room kept for the terminator.
void UiCharSelSlotOrderWrite(const Array<CharListEntry>& list, char16_t* out, uint32_t size) {
    ASSERT(out != nullptr && size != 0);
    uint32_t k = 0;
    for (; k < list.Count() && k + 1 < size && pHasName(list[k]); ++k) {
        ASSERT(list[k].order <= list.Count());
        out[k] = char16_t(list[k].order + 1);
    }
    out[k] = 0;
}

// The gone character is put back temporarily so that the stored units line up with the names they
// were written for. With A, B, C stored as 3, 1, 2, deleting B writes 3, 2: position 0 stays free
// and goes to an empty slot at the next read.
void UiCharSelSlotOrderForget(const char16_t* name, const char16_t* stored, uint32_t slotCount,
                              char16_t* out, uint32_t size) {
    Array<CharListEntry> list;
    CharListEntry gone;
    MemZero(&gone, sizeof(gone));
    gone.order = UI_CHSEL_NO_ORDER;
    StrCopyW(gone.info.name, name, GC_CHAR_NAME_CHARS);
    list.Append(gone);
    pCollect(&list);
    pSort(&list, pAfterByName);
    pPad(&list, slotCount);
    UiCharSelSlotOrderRead(&list, stored);
    for (uint32_t k = 0; k < list.Count(); ++k) {
        if (StrCmpW(list[k].info.name, name, GC_CHAR_NAME_CHARS) != 0) continue;
        // Closes the gap but leaves the other orders unchanged, which keeps the freed position
        // open.
        for (uint32_t j = k + 1; j < list.Count(); ++j) list[j - 1] = list[j];
        list.SetCount(list.Count() - 1);
        break;
    }
    UiCharSelSlotOrderWrite(list, out, size);
}
