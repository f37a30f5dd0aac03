#pragma once
// The card carousel control "UiCardSelect": the card row of UiCardRow drawn
// as textured cards in front of the row's own perspective camera. Each card
// is a picture quad on a card back, with a glowing back plate while it is
// selected; cards flip up, scroll, grow under the pointer and are chosen by
// click, double click or arrow key, which the parent hears as codes 6, 7
// and 8 (see UiCardRow.h). Created with frame style 128 and a pointer to
// UiCardSelectParams as create parameter.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Pregame/UiCardRow.h"

// Class messages.
enum : uint32_t {
    UI_CARDSEL_MSG_ADD = 64,           // w UiCardSelectAdd*
    UI_CARDSEL_MSG_CLEAR = 65,         // every card goes
    UI_CARDSEL_MSG_DISABLE = 66,       // w card index
    UI_CARDSEL_MSG_ENABLE = 67,        // w card index
    UI_CARDSEL_MSG_GET_SELECTED = 68,  // l u32* out
    UI_CARDSEL_MSG_IS_PLACED = 69,     // w card index, l u32* out
    UI_CARDSEL_MSG_RESTART = 70,       // the intro again
    UI_CARDSEL_MSG_SELECT = 71,        // w card index or UI_CARD_NONE
    UI_CARDSEL_MSG_SET_MATERIAL = 72,  // w UiCardSelectMaterial*
    UI_CARDSEL_MSG_SET_CAPTION = 73,   // w UiCardSelectCaption*
};

struct UiCardSelectAdd {
    uint32_t enabled;
    HGrMaterial face;  // the card takes its own reference
    float uMin, vMin, uMax, vMax;
};
struct UiCardSelectMaterial {
    uint32_t index;
    HGrMaterial face;
};

struct UiCardSelectCaption {
    uint32_t index;
    uint32_t flags;  // bit 0: a vertical caption
    uint32_t unused;
    EncodedText text;  // copied
};

// The card back and glow textures.
constexpr uint32_t UI_CARDSEL_FRAME_FILE = 164307;
constexpr uint32_t UI_CARDSEL_GLOW_FILE = 164397;

uint32_t UiCardSelectProc(FrameMsg* msg, FrWord w, FrWord l);
// A one-layer card picture from an archive texture (null, with a log line,
// when the file is missing); the caller owns it.
HGrMaterial UiCardSelectMaterialFromFile(uint32_t file, uint32_t textureFlags, uint32_t blend);
// The same over a texture (a portrait's render target); the material takes its own reference.
HGrMaterial UiCardSelectMaterialFromTexture(HGrTexture texture, uint32_t blend);
