#pragma once
// The skill picture: the shared texture cache of the pictures, and the
// picture's look (border, kind colour, which overlays show). The cache exists
// while it has users: the game shell and the game UI API each take one, so
// pictures stay loaded between windows; the owner trims it when the player
// leaves a map.

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrModel.h"
#include "Products/Zv/Sk/GmCtlTextureCache.h"

void GmCtlSkImageCacheAddRef();
void GmCtlSkImageCacheRelease();
// Makes sure each file has an entry (loading in the background) without a user.
void GmCtlSkImageCachePreload(uint32_t count, const uint32_t* fileIds);
// Trims the cache to 100 entries.
void GmCtlSkImageCacheTrim();
// The shell's trim to a count of entries.
void GmCtlSkImageCacheTrimTo(uint32_t entries);
// The cache while it has users, else null.
TextureCache* GmCtlSkImageCacheGet();

// ---- The picture's look ----------------------------------------------------------------

// Style bit of the class: the border and colour by the skill's kind.
constexpr uint32_t GM_SK_IMAGE_KIND_LOOK = 1024;
// The border (0-11) of a skill (0 none) in a frame of the style.
uint32_t GmCtlSkImageBorderIndex(uint32_t skillId, uint32_t style);
// The border sheet's cell (0-15, 4 to a row of 56-texel cells) of a border.
uint32_t GmCtlSkImageBorderCell(uint32_t border);
// The kind colour of a skill for its duration bar: bytes B, G, R, A.
void GmCtlSkImageKindColour(uint32_t skillId, uint32_t style, uint8_t out[4]);

// Which overlays show, from the ones present: the not-allowed cover (4)
// hides the recharge clock (12), the active pulse (9) and the adrenaline fill
// (1); the clock hides the pulse; the pulse hides the fill; the ready mark
// (11) shows only when nothing covers the picture and nothing is unmet.
struct GmSkImageOverlays {
    bool cover, clock, pulse, fill, unmet, idle;
};
struct GmSkImageShown {
    bool cover, clock, pulse, fill, ready;
};
GmSkImageShown GmCtlSkImageArbitrate(const GmSkImageOverlays& present);

// ---- Requirement icons -----------------------------------------------------------------

// Style bit of the class: the requirements follow the target and the
// equipment, and their icons show only when unmet.
constexpr uint32_t GM_SK_IMAGE_TRACK_REQUIREMENTS = 2048;

// What the requirements read of the world for one picture.
struct GmSkImageReqWorld {
    bool controlled;       // the picture's agent is the one this client controls
    bool targetHostile;    // the effective target is a valid agent of allegiance 2 or 3
    uint32_t targetClass;  // its class byte
    uint32_t targetFlags;  // its character state flags
    bool observing;        // this client observes a match
    uint32_t weaponType;   // the item type of equip slot 0 of the agent's inventory, 0 none
};
// Kind 0-6 (6 none), target 0-6 (6 none), weapon 0-9 (9 none), unmet 0/1.
struct GmSkImageReq {
    uint32_t kind, target, weapon, unmet;
};
// The kind icon of a skill (0 none: 6).
uint32_t GmCtlSkImageKindIndex(uint32_t skillId);
// The requirement state of a picture of the skill for an agent (0 none).
GmSkImageReq GmCtlSkImageRequirements(uint32_t skillId, uint32_t agentId, uint32_t style,
                                      const GmSkImageReqWorld& world);

// ---- The control ---------------------------------------------------------------------

// Class messages of the control.
enum : uint32_t {
    GM_SK_IMAGE_CAPTURE = 64,
    GM_SK_IMAGE_GET_MODEL = 65,  // out: {model, 0, 0, 1.0, 1.0}; the caller owns the model
    GM_SK_IMAGE_AGENT = 66,
    GM_SK_IMAGE_ADRENALINE = 67,  // address of {u32 value, u32 full} or null
    GM_SK_IMAGE_ADRENALINE_GAIN = 68,
    GM_SK_IMAGE_DISABLED = 69,
    GM_SK_IMAGE_GREYED = 70,
    GM_SK_IMAGE_DURATION = 71,
    GM_SK_IMAGE_NOT_ALLOWED = 72,
    GM_SK_IMAGE_MARK = 73,
    GM_SK_IMAGE_KEY = 74,
    GM_SK_IMAGE_HIGHLIGHT = 75,
    GM_SK_IMAGE_ACTIVE = 76,
    GM_SK_IMAGE_CASTING = 77,
    GM_SK_IMAGE_RECHARGE = 78,  // address of {f32 remaining, f32 total} or null
    GM_SK_IMAGE_DROP = 79,
    GM_SK_IMAGE_USABLE = 80,
    GM_SK_IMAGE_SKILL = 81,
    GM_SK_IMAGE_GET_SKILL = 82,  // returns the skill shown (0 none)
};
// The picture shown without a skill, and the border sheet.
constexpr uint32_t GM_SK_IMAGE_DEFAULT_FILE = 265559;
constexpr uint32_t GM_SK_IMAGE_BORDER_FILE = 265556;

uint32_t GmCtlSkImageProc(FrameMsg* msg, FrWord w, FrWord l);
// A new model of one quad over the position rectangle {left, bottom, right,
// top} with texture coordinates from origin to origin + size; layer 6.
HGrModel GmCtlSkImageCreateQuad(const float rect[4], const HGrMaterial* material,
                                const float origin[2], const float size[2]);
