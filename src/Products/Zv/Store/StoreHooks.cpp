// The store's one table of what it calls outside itself.
#include "Products/Zv/Store/StoreHooks.h"

namespace {

StoreHooks g_hooks{};

}  // namespace

void StoreSetHooks(const StoreHooks* hooks) { g_hooks = hooks ? *hooks : StoreHooks{}; }

const StoreHooks& StoreGetHooks() { return g_hooks; }
