#pragma once
// Character creation: the creation root (`CharCreate`, child 3 of the game
// root) walks the player through six states (chapter, profession, sex,
// appearance, body, name) over fifteen child frames from one table, owns the
// creation context that the pages edit, sends the new-character request to
// the game server, confirms the new character with the auth server and
// hands the created character's record up (code 8). Code 7: cancelled in
// the first state; code 6: over without a character to enter. The state bar
// (`CrState`, child 9) shows the six states as tabs.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Pregame/UiGame.h"
#include "client/net/GcAccount.h"

// Children of the creation root by id (the table rows, then the transient dialogs).
enum : uint32_t {
    CR_CHILD_APPEARANCE = 0,
    CR_CHILD_BODY_SCALE = 1,
    CR_CHILD_CAMERA_HELP = 2,
    CR_CHILD_CHAPTER = 3,
    CR_CHILD_DOLL = 4,
    CR_CHILD_ITEM_COLOR = 5,
    CR_CHILD_NAME = 6,
    CR_CHILD_PROFESSION = 7,
    CR_CHILD_SEX = 8,
    CR_CHILD_STATE = 9,
    CR_CHILD_CANCEL = 10,
    CR_CHILD_CREATE = 11,
    CR_CHILD_NEXT = 12,
    CR_CHILD_PREV = 13,
    CR_CHILD_TITLE = 14,
    CR_CHILD_ROWS = 15,
    CR_CHILD_WAIT = 16,
    CR_CHILD_REFUSED = 17,
    CR_CHILD_CONFIRM_ERROR = 18,
};

// Queries the root answers (word 1: the address of the out word).
enum : uint32_t {
    CR_QUERY_CANCELLED = 0x10000165,
    CR_QUERY_CONFIRMING = 0x10000166,
};

// Class messages of the pregame frame that creation sends.
enum : uint32_t {
    CR_PREVIEW_MSG_EXTENT = 67,      // {out float[2]}
    CR_PREVIEW_MSG_APPEARANCE = 68,  // {appearance word}
    CR_PREVIEW_MSG_EQUIP = 69,       // {item or 0, equipment slot}
    CR_PREVIEW_MSG_SHOWN = 70,       // {shown}
    CR_PREVIEW_MSG_SLOT = 71,        // {out u32}: the new character's slot index
    CR_PREVIEW_MSG_CAMERA = 75,      // {camera}
};

// The click sound of the state buttons and the tabs.
constexpr uint32_t CR_FILE_CLICK = 175328;
// The request kind of a failed confirmation's error text.
constexpr uint32_t CR_REQUEST_CONFIRM = 35;
// The created character's byte string the record holds at most.
constexpr uint32_t CR_RECORD_DATA_BYTES = 64;

uint32_t CharCreate(FrameMsg* msg, FrWord w, FrWord l);

// The auth server calls of a created character: its record stored in the
// account's list and the confirmation (platform event 35). Null members use
// GcCreateCharacter and GcPlayCharacter.
struct CharCreateAuthCalls {
    void (*store)(const char16_t* name, const uint8_t* key, uint32_t size, const uint8_t* data);
    void (*play)(const char16_t* name);
};
uint32_t CrState(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CrCameraHelp(FrameMsg* msg, FrWord w, FrWord l);

// The new "SlotOrder" string: the listed characters (deletion timer 0) of
// list in name order; the position of the first whose name is greater than
// name; the old units before it, the unit slotIndex + 1, the rest. Writes
// at most size - 1 units and a 0 into out.
void CharCreateSlotOrder(const GcCharInfo* list, uint32_t count, const char16_t* name,
                         uint32_t slotIndex, const char16_t* old, char16_t* out, uint32_t size);

// Copies the game server's created-character answer into the record handed
// up; 0 (record untouched) when its byte string is longer than the record holds.
uint32_t CharCreateCopyRecord(const uint8_t key[16], const char16_t* name, uint32_t word4,
                              uint32_t length, const uint8_t* data, UiNewCharacterRecord* out);

// The camera of the pregame frame for a state; reached3 is set once state 3
// or later was shown and stays set.
uint32_t CrStateCamera(uint32_t state, uint32_t* reached3);
