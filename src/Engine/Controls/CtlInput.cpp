/*
 * Forwards focus, action-binding and mouse-flag calls to a table of function pointers that
 * CtlSetInput installs; a call whose entry is null does nothing.
 */
#include "Engine/Controls/CtlInput.h"

namespace {

CtlInput& pTable() {
    static CtlInput table{};
    return table;
}

}  // namespace

// The table is copied, and null empties it, after which CtlInputGetFocus returns 0.
void CtlSetInput(const CtlInput* input) { pTable() = input ? *input : CtlInput{}; }

void CtlInputSetFocus(FrameId frame) {
    if (pTable().setFocus) pTable().setFocus(frame);
}

FrameId CtlInputGetFocus() { return pTable().getFocus ? pTable().getFocus() : 0; }

void CtlInputBind(FrameId frame, uint32_t action, uint32_t flags) {
    if (pTable().bindAction) pTable().bindAction(frame, action, flags);
}

void CtlInputUnbind(FrameId frame, uint32_t action, uint32_t flags) {
    if (pTable().unbindAction) pTable().unbindAction(frame, action, flags);
}

void CtlInputSetMouseFlags(FrameId frame, uint32_t set, uint32_t clear) {
    if (pTable().setMouseFlags) pTable().setMouseFlags(frame, set, clear);
}
