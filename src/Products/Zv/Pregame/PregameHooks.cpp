// The pregame screens' one table of what they reach outside themselves.
#include "Products/Zv/Pregame/PregameHooks.h"

namespace {

PregameHooks g_hooks{};

}  // namespace

void PregameSetHooks(const PregameHooks* hooks) { g_hooks = hooks ? *hooks : PregameHooks{}; }

const PregameHooks& PregameGetHooks() { return g_hooks; }
