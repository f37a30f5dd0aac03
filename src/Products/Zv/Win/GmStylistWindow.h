#pragma once
// The stylist window ("HairStyle", window row 15): face, hair style, hair
// colour, skin colour and body scale of the character, and with the larger
// makeover its sex, chosen on rows of portraits and shown on a full-body
// preview. Apply spends a makeover credit and sends the new appearance word
// (game message 91).
//
//   GmViewWindowSet(view, GM_HAIR_STYLE_WINDOW_ROW, true, 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

enum : uint32_t {
    GM_HAIR_CHILD_APPLY = 0,
    GM_HAIR_CHILD_CANCEL = 1,
    GM_HAIR_CHILD_RANDOM = 3,
    GM_HAIR_CHILD_PREVIEW = 4,
    GM_HAIR_CHILD_INFO = 10,
    GM_HAIR_CHILD_COST = 11,
    GM_HAIR_CHILD_GENDER = 12,
    GM_HAIR_CHILD_HELM = 13,
    GM_HAIR_CHILD_STYLE_PICKER = 14,
    GM_HAIR_CHILD_COLOR_PICKER = 15,
    GM_HAIR_CHILD_FACE_PICKER = 16,
    GM_HAIR_CHILD_SKIN_PICKER = 17,
    GM_HAIR_CHILD_SIZE = 18,
    GM_HAIR_CHILD_DIALOG = 19,
};
// Option picker class messages and its notification.
enum : uint32_t {
    GM_HAIR_PICKER_BASE = 78,     // base appearance word
    GM_HAIR_PICKER_SELECT = 79,   // index
    GM_HAIR_PICKER_HIGHEST = 80,  // highest index
    GM_HAIR_PICKER_FIELD = 81,    // appearance field it varies
    GM_HAIR_PICKER_REBUILD = 82,
    GM_HAIR_PICKER_NOTIFY_CHOSEN = 8,  // word: the index
};
// Preview class messages.
enum : uint32_t {
    GM_HAIR_PREVIEW_FACE = 79,
    GM_HAIR_PREVIEW_SEX_CHANGE = 80,
    GM_HAIR_PREVIEW_HAIR_COLOR = 81,
    GM_HAIR_PREVIEW_STYLE = 82,
    GM_HAIR_PREVIEW_SCALE = 83,
    GM_HAIR_PREVIEW_SKIN = 84,
    GM_HAIR_PREVIEW_HEADGEAR = 85,
};
constexpr uint32_t GM_HAIR_STYLE_WINDOW_ROW = GM_ROW_HAIR_STYLE;
constexpr uint32_t GM_HAIR_MSG_APPEARANCE = 91;  // game message {appearance word}
constexpr uint32_t GM_HAIR_FEATURE_MAKEOVER = 101, GM_HAIR_FEATURE_SEX_CHANGE = 102;

// The style the hair-colour portraits show for a profession, sex and style.
uint32_t GmHairStyleThumbnailStyle(uint32_t profession, uint32_t sex, uint32_t style);

uint32_t GmHairStyle(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmHairStyleOptions(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmHairStylePreview(FrameMsg* msg, FrWord w, FrWord l);
