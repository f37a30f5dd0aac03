#pragma once
// What every screen that shows a character model outside the game world
// shares: putting one equipment slot's item on the composite, the idle pose
// that fits the weapon held, and one light zone with two lights that lights
// such models alike (held by reference count).
//
//   UiCharModelLightsAddRef();
//   UiCharModelEquip(composite, model, items, dyes, slot, 0);
//   UiCharModelLightsBind(list.Count(), list.Data());
//   UiCharModelLightsRelease();

#include <cstdint>

#include "Base/rtl/Handle.h"

using HComposite = HHandle;

// Equip flags.
enum : uint32_t {
    UI_CHAR_EQUIP_HIDE_SLOT4 = 0x1,
    UI_CHAR_EQUIP_NO_BLEND = 0x2,
    UI_CHAR_EQUIP_HIDE_SLOT7 = 0x4,
    UI_CHAR_EQUIP_HIDE_SLOT8 = 0x8,
};

constexpr uint32_t UI_CHAR_SLOTS = 9;
constexpr uint32_t UI_CHAR_POSE_ROWS = 12;
constexpr uint32_t UI_CHAR_POSE_LETTERS = 12;

void UiCharModelEquip(HComposite composite, HHandle model, const uint32_t items[UI_CHAR_SLOTS],
                      const uint32_t* dyes, uint32_t slot, uint32_t flags);
void UiCharModelSetPose(HHandle model, uint32_t item, uint32_t noBlend);

// The pose row of an item type (type 46 when there is no item).
uint32_t UiCharModelPoseRow(uint32_t itemType);
// The row's letters, zero-padded to 12 bytes.
const char* UiCharModelPoseLetters(uint32_t row);
// The animation id of one byte of a pose row.
uint32_t UiCharModelAnimationId(uint8_t c);
// The first sequence of the first animation of the row that the model has
// (count and first index by animation id), else 0.
uint32_t UiCharModelChooseSequence(uint32_t row,
                                   void (*find)(void* ctx, uint32_t animationId, uint32_t* count,
                                                uint32_t* first),
                                   void* ctx);

void UiCharModelLightsAddRef();
void UiCharModelLightsRelease();
void UiCharModelLightsBind(uint32_t count, const HHandle* models);
// Holders of the shared light zone, and the zone (null while none).
uint32_t UiCharModelLightUsers();
HHandle UiCharModelLightZone();
// The light of index 0 or 1 of the zone (null while none).
HHandle UiCharModelLight(uint32_t index);
