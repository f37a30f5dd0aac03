/*
 * Holds the single hook table, copied by value and empty until set.
 */
#include "Products/Zv/Gm/GmHooks.h"

namespace {

GmHooks& pHooks() {
    static GmHooks hooks{};
    return hooks;
}

}  // namespace

void GmSetHooks(const GmHooks* hooks) { pHooks() = hooks ? *hooks : GmHooks{}; }

const GmHooks& GmGetHooks() { return pHooks(); }
