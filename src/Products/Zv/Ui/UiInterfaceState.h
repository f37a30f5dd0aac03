#pragma once
// The page history of a multi-page screen: which state is current and, for
// every state, a link back (prev) and a link forward (next). States are
// plain indices that the owner gives meaning to; -1 is "none" and is never
// a valid state. Misuse (an invalid index, a link to itself, a move along a
// missing link) is a fatal assertion; owners look at the links first.
//
//   UiInterfaceState pages(10, 2);             // 10 states, current 2
//   UiInterfaceStateSwitchTo(&pages, 3);       // 3 takes over 2's forward link
//   UiInterfaceStateSetPrev(&pages, 2);        // and may go back to 2
//   if (UiInterfaceStateIsValid(&pages, UiInterfaceStateGetPrev(&pages)))
//       UiInterfaceStateGoBack(&pages);        // 2 again; its next is now 3

#include <cstdint>

#include "Base/rtl/Array.h"

struct UiInterfaceStateEntry {
    uint32_t prev;
    uint32_t next;
};

struct UiInterfaceState {
    // No current state; count entries with no links.
    explicit UiInterfaceState(uint32_t count);
    // The same, then the initial state becomes current.
    UiInterfaceState(uint32_t count, uint32_t initial);

    uint32_t current = 0xFFFFFFFF;
    Array<UiInterfaceStateEntry> entries;
};

constexpr uint32_t UI_INTERFACE_STATE_NONE = 0xFFFFFFFF;

// Clears every link; the current state stays.
void UiInterfaceStateReset(UiInterfaceState* history);
// 1 when state is below the entry count (so -1 never is).
uint32_t UiInterfaceStateIsValid(const UiInterfaceState* history, uint32_t state);
int32_t UiInterfaceStateGetPrevOf(const UiInterfaceState* history, uint32_t state);
int32_t UiInterfaceStateGetPrev(const UiInterfaceState* history);
int32_t UiInterfaceStateGetNextOf(const UiInterfaceState* history, uint32_t state);
int32_t UiInterfaceStateGetNext(const UiInterfaceState* history);
// Links may be -1; a link from a state to itself is refused.
void UiInterfaceStateSetPrevOf(UiInterfaceState* history, uint32_t state, uint32_t prev);
void UiInterfaceStateSetPrev(UiInterfaceState* history, uint32_t prev);
void UiInterfaceStateSetNextOf(UiInterfaceState* history, uint32_t state, uint32_t next);
void UiInterfaceStateSetCurrent(UiInterfaceState* history, uint32_t state);
// Jumps to state and hands it the forward link of the state it replaces:
// 0 when state already is current (nothing changes), else 1.
uint32_t UiInterfaceStateSwitchTo(UiInterfaceState* history, uint32_t state);
// Follows the current state's next link; returns the new current state.
int32_t UiInterfaceStateGoNext(UiInterfaceState* history);
// Follows the current state's prev link and points the target's next link
// back here; returns the new current state.
int32_t UiInterfaceStateGoBack(UiInterfaceState* history);
