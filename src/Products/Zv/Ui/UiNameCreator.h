#pragma once
// The name creator: the control in which a player types a new character
// name, guild name or guild tag and sees, while typing, which naming rules
// the name meets. It holds a drop list of the territory's naming rules, the
// edit box, a characters-left line, the chosen rule's description and one
// check line (tick or cross and a text) per applicable check. It never talks
// to a server: after every change of rule or text it tells its parent with
// code 6, and the parent reads the verdict (message 66) and the name (64).
//
//   FrameId n = FrCreate(dialog, FRAME_STYLE_LAYOUT_PARENT, 4, UiNameCreator, UI_NAME_CHARACTER,
//   u"Name"); uint32_t valid = 0; FrSendMsg(n, UI_NAMECR_MSG_GET_VALID, 0,
//   reinterpret_cast<FrWord>(&valid));

#include <cstdint>

#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMsg.h"

// The kinds of name (the create argument).
enum : uint32_t {
    UI_NAME_CHARACTER = 0,
    UI_NAME_GUILD = 1,
    UI_NAME_TAG = 2,
    UI_NAME_KINDS = 3,
};

enum : uint32_t {
    UI_NAMECR_CHILD_RULES = 0,
    UI_NAMECR_CHILD_EDIT = 1,
    UI_NAMECR_CHILD_RULE_TEXT = 2,
    UI_NAMECR_CHILD_RULES_LABEL = 3,
    UI_NAMECR_CHILD_LEFT = 4,
    UI_NAMECR_CHILD_CHECK0 = 5,  // 5 + check number, checks 0-5
};

// Class messages of the control.
enum : uint32_t {
    UI_NAMECR_MSG_GET_NAME = 64,    // w buffer size in characters, l buffer
    UI_NAMECR_MSG_GET_LENGTH = 65,  // l u32* out
    UI_NAMECR_MSG_GET_VALID = 66,   // l u32* out: 1 when the name passes
};

// Class messages of a check line.
enum : uint32_t {
    UI_NAMECHECK_MSG_SET_RULE = 64,
    UI_NAMECHECK_MSG_SET_PASSED = 65,
};

// Cells of the shared tick and cross image list.
enum : uint32_t {
    UI_NAME_CELL_PASSED = 1,
    UI_NAME_CELL_FAILED = 3,
};
constexpr uint32_t UI_NAME_CHECK_IMAGE_FILE = 157942;
constexpr uint32_t UI_NAME_NO_RULE = 5;
constexpr uint32_t UI_NAME_NO_CHECK = 6;

uint32_t UiNameCreator(FrameMsg* msg, FrWord w, FrWord l);
// Create argument: pointer to {u32 check, u32 kind}.
uint32_t UiNameCheckLine(FrameMsg* msg, FrWord w, FrWord l);

// Description text of a rule 0-4 (100267 for anything else).
uint32_t UiNameRuleTextId(uint32_t rule);
// The error bits of the checks that apply to a kind under a rule.
uint32_t UiNameCreatorChecks(uint32_t kind, uint32_t rule);
// The first check whose error bits meet mask: its number and those of its
// bits that are in mask; check 6 and bits 0 when none does.
void UiNameCheckFromBits(uint32_t mask, uint32_t* check, uint32_t* bits);
// The text id a check line shows and the number it formats (rule 5: id 3,
// number -1).
void UiNameCheckLineText(uint32_t kind, uint32_t check, uint32_t rule, uint32_t passed,
                         uint32_t* textId, int32_t* number);

// The tick and cross images the check lines share with other dialogs that
// show the same marks; each user acquires and releases it (0 while the
// archive lacks the file). The first take loads the list and returns true;
// Acquire also logs a missing file then.
bool UiNameCheckImagesTake();
void UiNameCheckImagesAcquire();
void UiNameCheckImagesRelease();
HFrameImageList UiNameCheckImages();
