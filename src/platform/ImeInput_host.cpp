// Host build: there is no input method and no window; the lifecycle and the
// pump's calls do nothing.

#include "platform/ImeInput.h"

void ImeInit() {}
void ImeSetWindow(uintptr_t) {}
void ImeShutdown(uintptr_t) { ImeStateShutdown(); }
bool ImePeekMessage(void*) { return false; }
int32_t ImeGetMessage(void*, bool* consumed) {
    *consumed = false;
    return 0;
}
void ImeOnSetFocus() {}
void ImeOnKillFocus() {}
void ImeSetOwnUi(bool) {}
void ImeSendPageDownKey() {}
void ImeSendPageUpKey() {}
void ImeInputSetFullScreen(bool) {}
