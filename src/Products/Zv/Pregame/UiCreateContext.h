#pragma once
// The data model of character creation: every choice the player makes on the
// creation pages, one packed appearance word per chapter set, sex and
// profession (so that switching back restores what was chosen), the items
// the game server equipped for the chosen profession and the dye picked for
// each visible slot. Every change is broadcast as a creation event
// (CR_EVENT_*) to subscribed frames. Profession requests go out at least
// 50 ms apart and dye requests at least 500 ms apart; requests made in
// between wait and are sent from CrContextUpdate.
//
//   CrContext* cx = CrContextCreate(pregameFrame);
//   CrContextSetPvp(cx, 0);              // state 0, flag preference 14
//   CrContextSetChapter(cx, 1);          // requests a profession
//   each frame: CrContextUpdate(cx);
//   CrContextDestroy(cx);

#include <cstdint>

#include "Engine/frame/FrFrame.h"

// Creation states.
enum : uint32_t {
    CR_STATE_CHAPTER = 0,
    CR_STATE_PROFESSION = 1,
    CR_STATE_SEX = 2,
    CR_STATE_APPEARANCE = 3,
    CR_STATE_BODY = 4,
    CR_STATE_NAME = 5,
    CR_STATES = 6,
};

// Events the context broadcasts.
enum : uint32_t {
    CR_EVENT_APPEARANCE = 0x20000000,  // {field}
    CR_EVENT_SEX = 0x20000001,
    CR_EVENT_CHAPTER = 0x20000002,  // {chapter}
    CR_EVENT_READY = 0x20000003,
    CR_EVENT_SLOT_ITEM = 0x20000004,  // {creation slot}
    CR_EVENT_OPTIONS = 0x20000005,
    CR_EVENT_PROFESSION = 0x20000006,
    CR_EVENT_STATE = 0x20000008,
};

constexpr uint32_t CR_SLOTS = 9;
constexpr uint32_t CR_EQUIP_NONE = 9;
constexpr uint32_t CR_PROFESSION_NONE = 11;
constexpr uint32_t CR_OPTION_SHOW_HEAD = 1;
constexpr uint32_t CR_OPTION_PVP = 2;
constexpr uint32_t CR_PROFESSION_SPACING_MS = 50;
constexpr uint32_t CR_DYE_SPACING_MS = 500;

struct CrContext;

// What the context reaches outside itself; null members use the game's own
// calls (the clock, the random numbers, game messages 102 and 138, the frame
// system's broadcast, the item client's inventory).
struct CrContextServices {
    uint32_t (*nowMs)();
    uint32_t (*random)();
    void (*sendProfession)(uint32_t chapter, uint32_t profession);
    void (*sendDye)(uint32_t equipSlot, uint32_t dye);
    void (*broadcast)(uint32_t event, FrWord w, FrWord l);
    // The item in an equipment slot of the player's equipped bag (0 none).
    uint32_t (*equippedItem)(uint32_t equipSlot);
    // Counts of the composite data's part kinds (faces 10/11, hair styles
    // 12/13) for a chapter set and profession.
    uint32_t (*partCount)(uint32_t kind, uint32_t set, uint32_t profession);
};

// The equipment slot of a creation slot (CR_EQUIP_NONE for slots 7 and 8);
// the creation slot of an equipment slot (CR_SLOTS when none).
uint32_t CrSlotToEquip(uint32_t slot);
uint32_t CrEquipToSlot(uint32_t equipSlot);
// The dye palette by index 0-7; 0 past its end.
uint32_t CrDyePaletteGet(uint32_t index);
uint32_t CrDyePaletteCount();
// The profession music value of professions 1-10 (0 for others).
uint32_t CrProfessionMusic(uint32_t profession);

CrContext* CrContextCreate(FrameId previewFrame);
void CrContextDestroy(CrContext* cx);

// Queries.
uint32_t CrContextGetAppearance(const CrContext* cx);
uint32_t CrContextGetAppearanceForSex(const CrContext* cx, uint32_t sex);
uint32_t CrContextGetField(const CrContext* cx, uint32_t field);
uint32_t CrContextGetSex(const CrContext* cx);
uint32_t CrContextGetChapterSet(const CrContext* cx);
uint32_t CrContextGetChapter(const CrContext* cx);
uint32_t CrContextGetProfession(const CrContext* cx);
uint32_t CrContextGetState(const CrContext* cx);
uint32_t CrContextGetOptions(const CrContext* cx, uint32_t mask);
uint32_t CrContextIsPvp(const CrContext* cx);
uint32_t CrContextIsReady(const CrContext* cx);
uint32_t CrContextIsCreating(const CrContext* cx);
FrameId CrContextGetPreviewFrame(const CrContext* cx);
uint32_t CrContextGetSlotItem(const CrContext* cx, uint32_t slot);
uint32_t CrContextGetSlotDye(const CrContext* cx, uint32_t slot);
uint32_t CrContextIsSlotBusy(const CrContext* cx, uint32_t slot);
uint32_t CrContextProfessionAvailable(const CrContext* cx, uint32_t profession);
// The option count of an appearance field for the current chapter set, sex
// and profession.
uint32_t CrContextGetOptionCount(const CrContext* cx, uint32_t field);

// Option lists: the stored value of option i, and back.
uint32_t CrContextOptionToValue(const CrContext* cx, uint32_t field, uint32_t option);
uint32_t CrContextValueToOption(const CrContext* cx, uint32_t field, uint32_t value);

// Changes; each broadcasts only on an actual change.
void CrContextSetState(CrContext* cx, uint32_t state);
void CrContextSetSex(CrContext* cx, uint32_t sex);
void CrContextSetField(CrContext* cx, uint32_t field, uint32_t option);
void CrContextSetChapter(CrContext* cx, uint32_t chapter);
void CrContextSetPvp(CrContext* cx, uint32_t pvp);
void CrContextSetOptions(CrContext* cx, uint32_t mask, uint32_t on);
void CrContextSetNameValid(CrContext* cx, uint32_t valid);
void CrContextMarkCreating(CrContext* cx);
void CrContextRequestProfession(CrContext* cx, uint32_t profession);
void CrContextRequestDye(CrContext* cx, uint32_t slot, uint32_t dye);

// Server answers.
void CrContextOnProfession(CrContext* cx, uint32_t profession);
void CrContextOnItemEntered(CrContext* cx, uint32_t itemId, uint32_t equipSlot);
void CrContextOnItemLeft(CrContext* cx, uint32_t itemId);

// Once per frame: the throttled requests.
void CrContextUpdate(CrContext* cx);

// The equipped item of a creation slot as the client sees it (0 none).
uint32_t CrContextGetEquipped(const CrContext* cx, uint32_t slot);
