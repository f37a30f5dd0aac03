/*
 * Runs a list of actions forward through Do and, when a required one fails, backward through Undo.
 * InRunActions adds the scope bits of succeeding actions to the scope, and InActionSkipped then
 * passes over actions of the opposite scope, on the way back too. Undoing later needs the scope
 * that InRunActions gave.
 */
#include "platform/InAction.h"

#include "Base/rtl/EdAssert.h"

CInActionList::~CInActionList() {
    for (uint32_t i = 0; i < m_actions.Count(); ++i) delete m_actions[i];
}

void CInActionList::Add(CInAction* action) {
    ASSERT(action);
    m_actions.Append(action);
}

bool InActionSkipped(uint32_t scope, uint32_t flags) {
    return ((scope & IN_SCOPE_MACHINE) && (flags & IN_ACTION_USER)) ||
           ((scope & IN_SCOPE_USER) && (flags & IN_ACTION_MACHINE));
}

namespace {

void pUndoFrom(CInActionList* list, uint32_t last, uint32_t scope) {
    // Testing before decrementing lets the unsigned index reach 0 and stop: last 2 visits 2, 1, 0.
    for (uint32_t i = last + 1; i-- > 0;) {
        CInAction* a = list->At(i);
        if (!InActionSkipped(scope, a->Flags())) a->Undo();
    }
}

}  // namespace

bool InRunActions(CInActionList* list, uint32_t* scope) {
    ASSERT(list && scope);
    *scope = 0;
    for (uint32_t i = 0; i < list->Count(); ++i) {
        CInAction* a = list->At(i);
        const uint32_t flags = a->Flags();
        if (InActionSkipped(*scope, flags)) continue;
        // The flag and scope bits share their values, so flags can be masked into scope.
        if (a->Do()) {
            *scope |= flags & (IN_SCOPE_MACHINE | IN_SCOPE_USER);
            continue;
        }
        if ((flags & (IN_ACTION_MACHINE | IN_ACTION_USER)) && *scope == 0) {
            // The first scoped step that fails selects the other scope.
            *scope = (flags & IN_ACTION_MACHINE) ? IN_SCOPE_USER : IN_SCOPE_MACHINE;
            continue;
        }
        if (flags & IN_ACTION_OPTIONAL) continue;
        pUndoFrom(list, i, *scope);
        return false;
    }
    return true;
}

void InUndoActions(CInActionList* list, uint32_t scope) {
    ASSERT(list);
    if (list->Count() != 0) pUndoFrom(list, list->Count() - 1, scope);
}
