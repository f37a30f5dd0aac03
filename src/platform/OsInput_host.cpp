// The host build's stand-ins for the Windows input functions.

#include "Base/rtl/EdAssert.h"
#include "platform/OsInput.h"

// The host build has no window system: no messages arrive and the mouse
// cannot be captured; the key queries report keys up.

uint32_t OsInputWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam,
                              uintptr_t lParam) {
    OsInputMsg msg{window, message, wParam, lParam, 0};
    OsInputQueueAppend(&msg, sizeof(msg), message == 0x10);
    return 0;
}
uint32_t OsInputPostMessage(const OsInputMsg* msg) {
    OsInputQueueAppend(msg, sizeof(*msg), false);
    return 1;
}
bool OsInputPumpMessage(uint32_t* quit) {
    *quit = 0;
    return false;
}
bool OsInputGetEvent(OsInputEvent* event) {
    ASSERT(event != nullptr);
    return false;
}
bool OsInputTranslate(const OsInputMsg*, OsInputEvent*) { return false; }
void OsInputFrameEnd(uintptr_t) { OsInputQueueFrameEnd(); }
bool OsInputCaptureMouse() { return false; }
void OsInputReleaseMouse() {}
bool OsIsKeyDown(uint32_t key) {
    ASSERT(key == 0 || key == 1 || key == 2 || key == 21 || key == 30);
    return false;
}
bool OsIsShiftDown(uint32_t key) {
    ASSERT(key == 2);
    return false;
}
bool OsIsCapsLockOn(uint32_t key) {
    ASSERT(key == 5);
    return false;
}
uint32_t OsKeyGetChar(uint32_t) { return 0; }
