/*
 * Holds one shared copy of the table, so the setter's argument need not outlive the call.
 */
#include "Products/Zv/Gm/GmViewSkillCalls.h"

namespace {

GmViewSkillCalls& pCalls() {
    static GmViewSkillCalls calls{};
    return calls;
}

}  // namespace

void GmViewSetSkillCalls(const GmViewSkillCalls* calls) {
    pCalls() = calls ? *calls : GmViewSkillCalls{};
}

const GmViewSkillCalls& GmViewGetSkillCalls() { return pCalls(); }
