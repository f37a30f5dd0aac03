#pragma once
// Guild tabards: one shared registry of tabard descriptions, each distinct
// description with a small reference-counted id and a material built once,
// and UiCtlTabard, the control that shows a tabard as a 1:2 picture.
//
//   const uint32_t* cape = GuCliGetGuildCape(guild);
//   UiTabardArg arg{0, cape};
//   FrameId t = FrCreate(window, 0, 4, UiCtlTabard, reinterpret_cast<FrWord>(&arg), nullptr);
//   FrameId own = FrCreate(window, UI_TABARD_STYLE_OWN_GUILD, 5, UiCtlTabard, 0, nullptr);
//
// The picture of a tabard is painted by the composite module, which sits
// above the UI shell: the program gives its painter in the UI shell's table (UiHooks.h).

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Engine/frame/FrMsg.h"

constexpr uint32_t UI_TABARD_CAPE_WORDS = 7;

// The description of a tabard; compared word by word.
struct TabardKey {
    uint32_t base;   // the emblem base word
    uint32_t flags;  // UI_TABARD_KEY_*
    uint32_t cape[UI_TABARD_CAPE_WORDS];
};

enum : uint32_t {
    UI_TABARD_KEY_NO_CAPE = 0x1,
    UI_TABARD_KEY_STYLE_800 = 0x2,
    UI_TABARD_KEY_SHADED = 0x4,
};

// Frame styles of UiCtlTabard.
enum : uint32_t {
    UI_TABARD_STYLE_OWN_GUILD = 0x400,  // shows the player's guild and follows its changes
    UI_TABARD_STYLE_800 = 0x800,        // the picture without its full backing
    UI_TABARD_STYLE_SHADED = 0x1000,    // shaded with texture 107270
};

// The own guild's cape changed (the guild client broadcasts it).
constexpr uint32_t UI_EVENT_GUILD_CAPE = 0x100000dd;
constexpr uint32_t UI_FILE_TABARD_SHADING = 107270;
// Class message of UiCtlTabard: word 1 the address of a UiTabardArg.
constexpr uint32_t UI_TABARD_SET = 64;

// Create argument and message 64 record: the base word and the 7-word cape (null: none).
struct UiTabardArg {
    uint32_t base;
    const uint32_t* cape;
};

// What the tabards need of the modules above the UI shell (the program
// fills them): the composite module's painter, which returns the picture of
// a tabard from the base word, the cape (null when none) and the full flag,
// with the upper half of its packed alpha already unpacked (0 when it
// cannot); the device's preparation of a two-pass material (false: the
// device cannot draw it); the own guild's cape words (null while there is
// none; no slot: GuCliGetGuildCape(0)).
struct UiTabardHooks {
    HHandle (*emblemTexture)(uint32_t base, const uint32_t* cape, uint32_t full);
    uint32_t (*precacheMaterial)(HHandle material);
    const uint32_t* (*ownCape)();
};

uint32_t UiTabardRegister(const TabardKey* key);
void UiTabardRelease(uint32_t id);
// The live entry's description.
const TabardKey* UiTabardGetEntry(uint32_t id);
// A new reference to the entry's material; 0 while it has none.
HHandle UiTabardGetMaterial(uint32_t id);
// The entry keeps a new reference of material and drops its old one.
void UiTabardSetMaterial(uint32_t id, HHandle material);
// Descriptions registered now.
uint32_t UiTabardCount();

uint32_t UiCtlTabard(FrameMsg* msg, FrWord w, FrWord l);
