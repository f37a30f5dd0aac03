#pragma once
// Install actions: each step of an install (a folder, the executable, a
// registry value, a shortcut) with its Do and Undo. Installing runs every
// Do in order; the first machine-wide step decides the scope (all users when
// it succeeds, else the current user), and any other required step that
// fails undoes what was done, in reverse order. Uninstalling runs every Undo.
//
//   CInActionList list;
//   list.Add(new CInDirAction(0, folder));  // the list owns its actions
//   uint32_t scope = 0;
//   if (!InRunActions(&list, &scope)) report();

#include <cstdint>

#include "Base/rtl/Array.h"

// Action flags.
enum : uint32_t {
    IN_ACTION_MACHINE = 1,   // needs the local-machine scope
    IN_ACTION_USER = 2,      // per-user
    IN_ACTION_OPTIONAL = 4,  // a failed Do is ignored
    IN_ACTION_NOTIFY = 8,    // tell the shell that a folder changed
};

// Scope bits: where the install went.
enum : uint32_t {
    IN_SCOPE_MACHINE = 1,
    IN_SCOPE_USER = 2,
};

class CInAction {
public:
    explicit CInAction(uint32_t flags) : m_flags(flags) {}
    virtual ~CInAction() = default;
    CInAction(const CInAction&) = delete;
    CInAction& operator=(const CInAction&) = delete;
    // Success; a failed Do leaves nothing for Undo to do.
    virtual bool Do() = 0;
    virtual void Undo() = 0;
    uint32_t Flags() const { return m_flags; }

private:
    uint32_t m_flags;
};

class CInActionList {
public:
    CInActionList() = default;
    ~CInActionList();
    CInActionList(const CInActionList&) = delete;
    CInActionList& operator=(const CInActionList&) = delete;
    void Add(CInAction* action);
    uint32_t Count() const { return m_actions.Count(); }
    CInAction* At(uint32_t i) const { return m_actions[i]; }

private:
    Array<CInAction*> m_actions;
};

// Whether an action is passed over in the given scope.
bool InActionSkipped(uint32_t scope, uint32_t flags);
// Runs every Do with the scope rules and rollback; *scope receives the scope
// chosen. True when the install went through.
bool InRunActions(CInActionList* list, uint32_t* scope);
// Runs every Undo from the last action to the first, skipping by scope.
void InUndoActions(CInActionList* list, uint32_t scope);
