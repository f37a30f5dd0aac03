#pragma once
// Per-context service table. Every event context owns 24 slots, one per
// module that keeps per-context state; modules register a create and a
// destroy function for their slot before any context exists. Code finds its
// state through the calling thread's current context, or through the static
// default context when none is current.

#include <cstdint>

constexpr uint32_t PROP_SLOTS = 24;

// Slots of the modules that use the table.
enum : uint32_t {
    PROP_SLOT_RANDOM = 0,
    PROP_SLOT_TIME = 1,
    PROP_SLOT_AGENT = 2,
    PROP_SLOT_EVENT = 3,
    PROP_SLOT_MAP = 5,
    PROP_SLOT_TEXT = 6,
    PROP_SLOT_FILE_REQUESTS = 8,
    PROP_SLOT_MSG = 9,
    PROP_SLOT_ACCOUNT = 10,
    PROP_SLOT_CHARACTER = 11,
    PROP_SLOT_CINEMATIC = 12,
    PROP_SLOT_GADGET = 14,
    PROP_SLOT_GUILD = 15,
    PROP_SLOT_ITEM = 16,
    PROP_SLOT_MISSION = 17,
    PROP_SLOT_PARTY = 19,
    PROP_SLOT_TRADE = 22,
};

// PropCreate flags.
enum : uint32_t {
    PROP_FLAG_INTERACTIVE = 1,  // the context serves the user interface
    PROP_FLAG_EMPTY = 2,        // call no create function
};

struct PropContext {
    void* slots[PROP_SLOTS];
    uint32_t flags;  // 0 interactive, 1 otherwise
};

using PropCreateProc = void* (*)();
using PropDestroyProc = void (*)(void* value);

// The current-context value that forbids context access on a thread.
inline PropContext* PropForbidden() { return reinterpret_cast<PropContext*>(~uintptr_t(0)); }

// Registration, from dynamic initializers before any context exists.
void PropRegisterCreate(uint32_t slot, PropCreateProc proc);
void PropRegisterDestroy(uint32_t slot, PropDestroyProc proc);

PropContext* PropCreate(uint32_t flags);
void PropDestroy(PropContext* context);

PropContext* PropGetCurrent();
void PropSetCurrent(PropContext* context);

// The slot of the current context, or of the default context when none is
// current; 0 when context access is forbidden on this thread.
void* PropGet(uint32_t slot);
void PropSet(uint32_t slot, void* value);

// 1 when the context in effect was created interactive.
uint32_t PropIsInteractive();

// The static default context (process-wide code, tools, start-up).
PropContext* PropGetDefault();

// A slot holding one T per context: created with each context (or on first
// use in a context created before the slot was registered) and deleted with it.
template <class T, uint32_t Slot>
T& PropSlotValue() {
    static const bool registered = [] {
        PropRegisterCreate(Slot, [] { return static_cast<void*>(new T); });
        PropRegisterDestroy(Slot, [](void* value) { delete static_cast<T*>(value); });
        return true;
    }();
    (void)registered;
    auto* value = static_cast<T*>(PropGet(Slot));
    if (value == nullptr) {
        value = new T;
        PropSet(Slot, value);
    }
    return *value;
}

// Deletes the current context's T of the slot (a later use creates it anew).
template <class T, uint32_t Slot>
void PropSlotDelete() {
    auto* value = static_cast<T*>(PropGet(Slot));
    if (value == nullptr) return;
    PropSet(Slot, nullptr);
    delete value;
}
