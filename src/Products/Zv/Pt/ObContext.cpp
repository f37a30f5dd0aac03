// The observer-mode context, held by one module pointer.
#include "Products/Zv/Pt/ObContext.h"

#include "Base/rtl/EdAssert.h"

namespace {
// Keeps one heap-allocated context behind a function-local static pointer: creation asserts that
// the slot is empty, destruction deletes and clears it so that a later create succeeds, and reset
// just checks that a context exists.
ObContext*& pObContextSlot() {
    static ObContext* s = nullptr;
    return s;
}
}  // namespace

ObContext* ObContextCreate() {
    ASSERTMSG(pObContextSlot() == nullptr, "ObContext: a context exists already");
    pObContextSlot() = new ObContext{};
    return pObContextSlot();
}

void ObContextDestroy() {
    delete pObContextSlot();
    pObContextSlot() = nullptr;
}

void ObContextReset() { ASSERTMSG(pObContextSlot() != nullptr, "ObContext: no context to reset"); }

ObContext* ObContextGet() { return pObContextSlot(); }
