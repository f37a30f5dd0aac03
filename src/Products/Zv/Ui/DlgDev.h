#pragma once
// Developer windows of the in-game view: DlgDevSound tunes the sound
// system's 3D settings and shows a volume slider per sound category;
// DlgDevText lists every text style with its font, effects, colour and line
// height, and a sample of each markup colour. Their texts are literal.
//
//   FrameId s = FrCreate(view, 0, 40, DlgDevSound, 0, nullptr);   // one at a time
//   FrameId t = FrCreate(view, 0, 41, DlgDevText, 0, nullptr);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrMsg.h"

constexpr uint32_t DLG_DEV_SOUND_SETTINGS = 4;
constexpr uint32_t DLG_DEV_SOUND_CATEGORIES = 23;
constexpr uint32_t DLG_DEV_SOUND_CHILDREN = 14 + 3 * DLG_DEV_SOUND_CATEGORIES;  // 83

// Child ids of DlgDevSound: a setting s (0-3) has its label, slider and value
// at 3s, 3s + 1, 3s + 2; the read-outs are 12 and 13; category c has 14 + 3c to 16 + 3c.
enum : uint32_t {
    DLG_DEV_FALL_OFF = 0,
    DLG_DEV_MIN_DIST = 1,
    DLG_DEV_MAX_DIST = 2,
    DLG_DEV_DEF_DIST = 3,
    DLG_DEV_CHILD_DEF_MIN = 12,
    DLG_DEV_CHILD_DEF_MAX = 13,
    DLG_DEV_CHILD_FIRST_CATEGORY = 14,
};

// The 3D settings as the sliders hold them (initially 100, 30, 1200, 90).
uint32_t DlgDevSoundGetSetting(uint32_t setting);
// The volume of a sound category (-4000..0).
int32_t DlgDevSoundGetVolume(uint32_t category);
const char* DlgDevSoundCategoryName(uint32_t category);
// The sound system's 3D settings (null: SndSet3dParams).
void DlgDevSoundSetApply(void (*apply)(float falloff, float minScale, float maxScale,
                                       float defaultDistance));

// The description lines of a text style: its style and font names, effects,
// colour and line height, as the text window lists them.
struct DlgDevStyle {
    uint32_t font, effects, red, green, blue;
    float height;
};
void DlgDevTextDescribe(Array<char16_t>& out, uint32_t style, const DlgDevStyle& s);

uint32_t DlgDevSound(FrameMsg* msg, FrWord w, FrWord l);
uint32_t DlgDevText(FrameMsg* msg, FrWord w, FrWord l);
