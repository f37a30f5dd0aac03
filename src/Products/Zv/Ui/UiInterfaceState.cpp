/*
 * Links page indices forwards and backwards in one array, with current naming the entry that the
 * short forms work on. Indexed lookups go through pEntry, whose assertion also stops "none", as
 * 0xFFFFFFFF is not below the count; a history built without an initial state therefore needs
 * UiInterfaceStateSetCurrent before any move. Switching passes on only the forward link, so the
 * owner sets the new page's back link itself.
 */
#include "Products/Zv/Ui/UiInterfaceState.h"

#include "Base/rtl/EdAssert.h"

namespace {

constexpr char kModule[] = "UiInterfaceState";

UiInterfaceStateEntry& pEntry(UiInterfaceState* history, uint32_t state) {
    ASSERTMSG(state < history->entries.Count(), kModule);
    return history->entries[state];
}

const UiInterfaceStateEntry& pEntry(const UiInterfaceState* history, uint32_t state) {
    ASSERTMSG(state < history->entries.Count(), kModule);
    return history->entries[state];
}

}  // namespace

UiInterfaceState::UiInterfaceState(uint32_t count) : entries(count) { UiInterfaceStateReset(this); }

UiInterfaceState::UiInterfaceState(uint32_t count, uint32_t initial) : UiInterfaceState(count) {
    UiInterfaceStateSetCurrent(this, initial);
}

void UiInterfaceStateReset(UiInterfaceState* history) {
    for (UiInterfaceStateEntry& entry : history->entries)
        entry = {UI_INTERFACE_STATE_NONE, UI_INTERFACE_STATE_NONE};
}

uint32_t UiInterfaceStateIsValid(const UiInterfaceState* history, uint32_t state) {
    return state < history->entries.Count() ? 1 : 0;
}

int32_t UiInterfaceStateGetPrevOf(const UiInterfaceState* history, uint32_t state) {
    // The cast turns the stored 0xFFFFFFFF into -1.
    return static_cast<int32_t>(pEntry(history, state).prev);
}

int32_t UiInterfaceStateGetPrev(const UiInterfaceState* history) {
    return UiInterfaceStateGetPrevOf(history, history->current);
}

int32_t UiInterfaceStateGetNextOf(const UiInterfaceState* history, uint32_t state) {
    return static_cast<int32_t>(pEntry(history, state).next);
}

int32_t UiInterfaceStateGetNext(const UiInterfaceState* history) {
    return UiInterfaceStateGetNextOf(history, history->current);
}

void UiInterfaceStateSetPrevOf(UiInterfaceState* history, uint32_t state, uint32_t prev) {
    UiInterfaceStateEntry& entry = pEntry(history, state);
    // Only a link to itself is refused; a target past the count is stored and fails when it is
    // followed.
    ASSERTMSG(prev != state, kModule);
    entry.prev = prev;
}

void UiInterfaceStateSetPrev(UiInterfaceState* history, uint32_t prev) {
    UiInterfaceStateSetPrevOf(history, history->current, prev);
}

void UiInterfaceStateSetNextOf(UiInterfaceState* history, uint32_t state, uint32_t next) {
    UiInterfaceStateEntry& entry = pEntry(history, state);
    ASSERTMSG(next != state, kModule);
    entry.next = next;
}

void UiInterfaceStateSetCurrent(UiInterfaceState* history, uint32_t state) {
    ASSERTMSG(UiInterfaceStateIsValid(history, state), kModule);
    history->current = state;
}

// With current 2 and its next 5, switching to 3 sets 5's prev to 3 and 3's next to 5, while 2
// keeps its links. The state must not be the current one's next link, since it would then be
// linked to itself; UiInterfaceStateGoNext makes that move.
uint32_t UiInterfaceStateSwitchTo(UiInterfaceState* history, uint32_t state) {
    if (state == history->current) return 0;
    const uint32_t next = pEntry(history, history->current).next;
    if (UiInterfaceStateIsValid(history, next)) UiInterfaceStateSetPrevOf(history, next, state);
    UiInterfaceStateSetNextOf(history, state, next);
    history->current = state;
    return 1;
}

int32_t UiInterfaceStateGoNext(UiInterfaceState* history) {
    UiInterfaceStateSetCurrent(history, pEntry(history, history->current).next);
    return static_cast<int32_t>(history->current);
}

// A missing prev link stops at the assertion in UiInterfaceStateSetNextOf, before current has
// changed.
int32_t UiInterfaceStateGoBack(UiInterfaceState* history) {
    const uint32_t here = history->current;
    const uint32_t prev = pEntry(history, here).prev;
    UiInterfaceStateSetNextOf(history, prev, here);
    history->current = prev;
    return static_cast<int32_t>(prev);
}
