/*
 * Keeps one process-wide table of create and destroy functions by slot and, for each thread, a
 * pointer to its current context, where null stands for the static default context. PropCreate
 * fills a new context in ascending slot order and PropDestroy tears it down in descending order,
 * so a service can rely on lower slots in both. The default context never passes through
 * PropCreate; its services are destroyed at process exit.
 */
#include "Base/rtl/Prop.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

namespace IProp {

// Constant-initialised, so registration from other files' dynamic
// initializers never runs before these exist.
PropCreateProc s_create[PROP_SLOTS];
PropDestroyProc s_destroy[PROP_SLOTS];
PropContext s_default;
thread_local PropContext* t_current;

// Destroys the default context's services at process exit.
struct CDefaultTeardown {
    ~CDefaultTeardown() {
        PropContext* cur = t_current;
        if (cur != nullptr && cur != &s_default && cur != PropForbidden())
            EdAssertFailed("Another context is current at exit", "Prop", 62);
        for (uint32_t i = PROP_SLOTS; i-- > 0;) {
            PropDestroyProc proc = s_destroy[i];
            if (proc != nullptr && s_default.slots[i] != nullptr) {
                // Cleared before the call, so a PropDestroy that runs later skips this slot.
                s_destroy[i] = nullptr;
                proc(s_default.slots[i]);
            }
        }
    }
};
CDefaultTeardown s_teardown;

PropContext* pInEffect() {
    PropContext* cur = t_current;
    return cur != nullptr ? cur : &s_default;
}

}  // namespace IProp

using namespace IProp;

void PropRegisterCreate(uint32_t slot, PropCreateProc proc) { s_create[slot] = proc; }

void PropRegisterDestroy(uint32_t slot, PropDestroyProc proc) { s_destroy[slot] = proc; }

PropContext* PropCreate(uint32_t flags) {
    auto* context =
        static_cast<PropContext*>(MemAlloc(sizeof(PropContext), MEM_FLAG_ZERO, "Prop", 90));
    // Inverts the interactive bit: PROP_FLAG_INTERACTIVE stores 0, its absence 1. The
    // zero-initialised default context therefore counts as interactive.
    context->flags = ~flags & 1u;
    PropContext* previous = t_current;
    // Current while the create functions run, so their PropGet calls reach the new context and not
    // the caller's.
    t_current = context;
    if (!(flags & PROP_FLAG_EMPTY)) {
        for (uint32_t i = 0; i < PROP_SLOTS; ++i) {
            if (s_create[i] != nullptr) context->slots[i] = s_create[i]();
        }
    }
    t_current = previous;
    return context;
}

void PropDestroy(PropContext* context) {
    PropContext* previous = t_current;
    t_current = context;
    for (uint32_t i = PROP_SLOTS; i-- > 0;) {
        if (s_destroy[i] != nullptr && context->slots[i] != nullptr)
            s_destroy[i](context->slots[i]);
    }
    // A thread that was using this context falls back to the default one instead of keeping a
    // freed pointer.
    t_current = previous == context ? nullptr : previous;
    if (pInEffect() == context) EdAssertFailed("Destroying the context in effect", "Prop", 129);
    MemFree(context);
}

PropContext* PropGetCurrent() { return t_current; }

void PropSetCurrent(PropContext* context) { t_current = context; }

void* PropGet(uint32_t slot) {
    PropContext* cur = t_current;
    if (cur == PropForbidden()) return nullptr;
    return (cur != nullptr ? cur : &s_default)->slots[slot];
}

void PropSet(uint32_t slot, void* value) {
    PropContext* cur = t_current;
    if (cur == PropForbidden())
        EdAssertFailed("Context access is forbidden on this thread", "Prop", 177);
    (cur != nullptr ? cur : &s_default)->slots[slot] = value;
}

uint32_t PropIsInteractive() {
    PropContext* cur = t_current;
    if (cur == PropForbidden()) return 0;
    return pInEffect()->flags == 0 ? 1u : 0u;
}

PropContext* PropGetDefault() { return &s_default; }
