#pragma once
// The decisions of the character rename and delete dialogs: when Rename may
// be pressed, and whether the typed name confirms a deletion.

#include <cstdint>

// Rename is possible while the dialog is enabled, the typed name passes the
// name rules and differs from the current name (case counts).
uint32_t UiChRenameCanSend(const char16_t* typed, const char16_t* current, uint32_t passesRules,
                           uint32_t enabled);
// Delete is enabled when the typed name and the stored name agree once both
// are normalised (blanks and the letter case of each word), so a stored name
// with a capital inside a word can be confirmed too. Over-long input never
// matches.
uint32_t UiChDeleteNameMatches(const char16_t* typed, const char16_t* stored);

#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrMsg.h"

// The delete dialog (child 15 of the selection screen, style 48, the dialog
// frame pushed): create parameter the character's name. Delete stays
// disabled until the typed name matches (UiChDeleteNameMatches); Delete
// notifies code 6 with the stored name, Cancel code 7, and the dialog then
// closes itself. The deletion request is the screen's.
enum : uint32_t {
    UI_CHDEL_CHILD_PROMPT = 0,
    UI_CHDEL_CHILD_EDIT = 1,
    UI_CHDEL_CHILD_DELETE = 2,
    UI_CHDEL_CHILD_CANCEL = 3,
};
uint32_t UiChDeleteProc(FrameMsg* msg, FrWord w, FrWord l);

// The rename dialog (child 20 of the selection screen, style 48, the dialog
// frame pushed): create parameter the character's name. The new name is
// typed into an edit box and checked with the name rules; Rename asks the
// auth server (GcRenameCharacter) and its answer, platform event 37 {result,
// new name[20], old name[20]}, closes the dialog with code 6 {old name[20],
// new name[20]} on success or opens the error dialog (child 3); Cancel
// notifies code 7 and closes.
enum : uint32_t {
    UI_CHREN_CHILD_CANCEL = 0,
    UI_CHREN_CHILD_RENAME = 1,
    UI_CHREN_CHILD_WAIT = 2,
    UI_CHREN_CHILD_ERROR = 3,
    UI_CHREN_CHILD_NAME = 4,
    UI_CHREN_CHILD_PROMPT = 5,
};
constexpr uint32_t UI_CHREN_EVENT_RENAMED = 37;
constexpr uint32_t UI_CHREN_EVENT_RENAMED_PAID = 203;
// Reads a rename answer {u32 result, wchar new name[20], wchar old name[20]}
// of the given event into result and two buffers of 21 characters; 0 for
// another event or, with a log line, a short record.
uint32_t UiChRenameReadAnswer(const FrPlatformEventMsg* e, uint32_t event, uint32_t* result,
                              char16_t* newName, char16_t* oldName);
// A rename dialog's answer (either dialog: wait dialog child 2, error child
// 3): for the dialog's character, the wait ends and the dialog is enabled
// again; 1 on success with {old name[20], new name[20]} in names; a refusal
// opens the error dialog, a cancel (result 1) does nothing more.
uint32_t UiChRenameComplete(FrameId dialog, const FrPlatformEventMsg* e, uint32_t event,
                            const char16_t* current, char16_t* names);
uint32_t UiChRenameProc(FrameMsg* msg, FrWord w, FrWord l);
