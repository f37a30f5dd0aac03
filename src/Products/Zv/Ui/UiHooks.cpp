// The UI shell's one table of what it reaches above itself.
#include "Products/Zv/Ui/UiHooks.h"

namespace {

// Plain function pointers: the table outlives static destruction unharmed.
UiHooks g_hooks{};

}  // namespace

void UiSetHooks(const UiHooks* hooks) { g_hooks = hooks ? *hooks : UiHooks{}; }

const UiHooks& UiGetHooks() { return g_hooks; }
