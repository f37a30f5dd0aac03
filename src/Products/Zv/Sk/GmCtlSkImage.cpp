// The skill pictures' shared texture cache and its users.
#include "Products/Zv/Sk/GmCtlSkImage.h"

#include <cstring>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Sk/GmCtlSkCapture.h"
#include "Products/Zv/Sk/GmCtlSkImageEffect.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharAct.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"

namespace {

// Process-wide cache and its user count. The pointer is non-null from the first user until the
// last one leaves, so the accessors below test it to learn whether a cache exists.
struct State {
    TextureCache* cache;
    uint32_t users;
};
// The function-local static starts zeroed on first use, so there is no dependence on the order in
// which other globals are initialised.
State& pState() {
    static State s{};
    return s;
}

}  // namespace

void GmCtlSkImageCacheAddRef() {
    State& s = pState();
    // The post-increment tests the old count: the step from 0 to 1 creates the cache, later users
    // share it.
    if (s.users++ == 0) s.cache = TextureCacheCreate();
}

void GmCtlSkImageCacheRelease() {
    State& s = pState();
    ASSERTMSG(s.users, "GmCtlSkImage: the cache has no users");
    // While users remain the cache must survive; when the count reaches 0 it is destroyed and the
    // pointer cleared, so a later first user creates a new one.
    if (--s.users) return;
    TextureCacheDestroy(s.cache);
    s.cache = nullptr;
}

void GmCtlSkImageCachePreload(uint32_t count, const uint32_t* fileIds) {
    ASSERTMSG(pState().cache, "GmCtlSkImage: no cache");
    // A null array is accepted with a count of zero, where the loop does not run.
    ASSERTMSG(count == 0 || fileIds, "GmCtlSkImage: no file ids");
    for (uint32_t i = 0; i < count; ++i) TextureCacheFindOrCreate(pState().cache, fileIds[i]);
}

void GmCtlSkImageCacheTrim() { GmCtlSkImageCacheTrimTo(100); }

void GmCtlSkImageCacheTrimTo(uint32_t entries) {
    // Without users there is nothing to trim and the call does nothing, unlike the preload, which
    // asserts that a cache exists.
    if (pState().cache) TextureCacheTrim(pState().cache, entries);
}

TextureCache* GmCtlSkImageCacheGet() { return pState().cache; }

// ---- The picture's look ----------------------------------------------------------------

namespace {

// Border for no skill and for the look without kinds. An elite skill in that look gets 9, the odd
// partner of this even number.
constexpr uint32_t kBorderNone = 8;

struct Kind {
    // Always even, so that adding 1 for elite cannot run into another kind's border: the kinds
    // take 0, 2, 4, 6 and 10, and 8 is kBorderNone.
    uint32_t border;    // elite: border + 1
    uint8_t colour[4];  // B, G, R, A
};

// The skill's kind by type and profession byte: 4, 6 (profession not 10),
// 6 with profession 10, 8, any other.
Kind pKind(uint32_t type, uint32_t profession) {
    if (type == 4) return {4, {181, 61, 233, 255}};
    if (type == 6 && profession != 10) return {2, {56, 212, 168, 255}};
    // Reached with type 6 only when the profession is 10, since the line above has taken the other
    // professions; the order of these two tests matters.
    if (type == 6) return {10, {73, 159, 190, 255}};
    if (type == 8) return {0, {62, 177, 223, 255}};
    return {6, {73, 156, 78, 255}};
}

}  // namespace

// Adds the elite bit to the kind's even border number. For an elite skill of type 4 the result is
// 5 with GM_SK_IMAGE_KIND_LOOK and 9 without it; skill 0 gives 8 in either style.
uint32_t GmCtlSkImageBorderIndex(uint32_t skillId, uint32_t style) {
    if (skillId == 0) return kBorderNone;
    ASSERTMSG(skillId < CONST_SKILL_COUNT, "GmCtlSkImage: skill id out of range");
    const ConstSkillRow* row = ConstSkillGet(skillId);
    const uint32_t elite = (row[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_ELITE) ? 1 : 0;
    if (!(style & GM_SK_IMAGE_KIND_LOOK)) return kBorderNone + elite;
    return pKind(row[CONST_SKILL_WORD_TYPE], ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION))
               .border +
           elite;
}

uint32_t GmCtlSkImageBorderCell(uint32_t border) {
    // The sheet does not hold the borders in numeric order. Border 0 is cell 4, the start of the
    // second row, while border 8 is cell 0, the sheet's first cell. Each cell from 0 to 11 is used
    // once.
    static const uint32_t kCells[12] = {4, 5, 6, 7, 8, 9, 2, 3, 0, 1, 10, 11};
    ASSERTMSG(border < 12, "GmCtlSkImage: border out of range");
    return kCells[border];
}

// Picks one of three sources: white for no skill, a neutral grey when the style lacks the kind
// look, else the kind's colour. Unlike the border, the colour takes no account of elite.
void GmCtlSkImageKindColour(uint32_t skillId, uint32_t style, uint8_t out[4]) {
    static const uint8_t kWhite[4] = {255, 255, 255, 255}, kNeutral[4] = {187, 193, 195, 255};
    const uint8_t* c = kWhite;
    // Declared outside the branches because c may point into it until the copy at the end.
    Kind k{};
    if (skillId != 0 && !(style & GM_SK_IMAGE_KIND_LOOK)) {
        c = kNeutral;
    } else if (skillId != 0) {
        ASSERTMSG(skillId < CONST_SKILL_COUNT, "GmCtlSkImage: skill id out of range");
        const ConstSkillRow* row = ConstSkillGet(skillId);
        k = pKind(row[CONST_SKILL_WORD_TYPE], ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION));
        c = k.colour;
    }
    for (int i = 0; i < 4; ++i) out[i] = c[i];
}

// Walks the overlays in priority order and collects what is showing in a bit mask: 1 fill, 2
// cover, 4 pulse, 8 clock, 16 unmet. Later tests read the bits set by earlier ones, so the blocks
// cannot be reordered. With clock, pulse and fill all present, the clock sets 8, the pulse is
// refused, and the fill is added for a mask of 9.
GmSkImageShown GmCtlSkImageArbitrate(const GmSkImageOverlays& p) {
    GmSkImageShown s{};
    uint32_t shown = 0;
    if (p.cover) {
        s.cover = true;
        shown = 2;
    }
    if (p.clock && !p.cover) {
        s.clock = true;
        shown = 8;
    }
    if (p.pulse && shown == 0) {
        s.pulse = true;
        shown = 4;
    }
    // The fill shares the picture with the clock but with no other overlay, hence the explicit
    // test for 8.
    if (p.fill && (shown == 0 || shown == 8)) {
        s.fill = true;
        shown |= 1;
    }
    // Added last, since unmet requirements hide none of the overlays; they only keep the ready
    // mark away.
    if (p.unmet) shown |= 16;
    s.ready = p.idle && shown == 0;
    return s;
}

// ---- Requirement icons -----------------------------------------------------------------

namespace {

// Fields of the constant skill row the requirements read.
constexpr uint32_t kWordTargetBits = 5;  // bits 0-4
constexpr uint32_t kWordWeaponBits = 9;
// A byte position for ConstRowByte, whereas the two constants above index the row by whole words.
constexpr uint32_t kByteSpecialKind = 48;
// One past the largest index in use for the weapons, which run from 0 to 8; kinds run from 0 to 5.
// pRequirements compares against these same values as literals.
constexpr uint32_t kNoKind = 6, kNoTarget = 6, kNoWeapon = 9;

// The weapon bit an equipped item type satisfies (0 none).
uint32_t pWeaponBitOfType(uint32_t type) {
    switch (type) {
        case 2:
            return 0x01;
        case 5:
            return 0x02;
        case 15:
            return 0x10;
        case 22:
        case 26:
            return 0x04;
        case 27:
            return 0x80;
        case 32:
            return 0x08;
        case 35:
            return 0x20;
        case 36:
            return 0x40;
        default:
            return 0;
    }
}

// Chooses one icon index for a mask of accepted weapons. The two group masks come first because a
// single bit would otherwise win: 0xB9 contains 0x01 and would give 0 instead of 4. The groups do
// not overlap, and a mask with all eight bits gives 4 because that test runs first. The caller
// passes a non-zero mask.
uint32_t pWeaponIndex(uint32_t w) {
    if ((w & 0xB9) == 0xB9) return 4;
    if ((w & 0x46) == 0x46) return 5;
    static const uint32_t kBits[][2] = {{0x01, 0}, {0x02, 1}, {0x08, 2}, {0x10, 3},
                                        {0x20, 6}, {0x40, 7}, {0x80, 8}};
    // The lowest listed bit wins in a partial group, so 0x18 gives 2 for its 0x08 bit.
    for (const auto& b : kBits)
        if (w & b[0]) return b[1];
    return kNoWeapon;
}

// Reduces several target bits to one icon, in the priority 2, 4, 1, 8, 16; a value of 9 therefore
// gives 0 for bit 1. It must be called with a non-zero value, because zero would fall through to
// 4.
uint32_t pTargetIndex(uint32_t t) {
    if (t & 2) return 1;
    if (t & 4) return 2;
    if (t & 1) return 0;
    if (t & 8) return 3;
    return 4;  // bit 16
}

}  // namespace

// The special-kind byte of the row takes precedence, and its value 3 maps to index 0. The skill's
// type is looked at only when that byte is none of 1, 2 and 3.
uint32_t GmCtlSkImageKindIndex(uint32_t skillId) {
    if (skillId == 0) return kNoKind;
    ASSERTMSG(skillId < CONST_SKILL_COUNT, "GmCtlSkImage: skill id out of range");
    const ConstSkillRow* row = ConstSkillGet(skillId);
    switch (ConstRowByte(row, kByteSpecialKind)) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
            return 0;
        default:
            break;
    }
    switch (row[CONST_SKILL_WORD_TYPE]) {
        case 4:
            return 4;
        case 6:
            return 3;
        case 25:
            return 5;
        default:
            return kNoKind;
    }
}

// Works out which requirements the skill has, then which of them the world fails to meet, and lets
// the style decide what to report. It reads the world only through its parameter, which pReqWorld
// fills for the control.
GmSkImageReq GmCtlSkImageRequirements(uint32_t skillId, uint32_t agentId, uint32_t style,
                                      const GmSkImageReqWorld& world) {
    GmSkImageReq r{GmCtlSkImageKindIndex(skillId), kNoTarget, kNoWeapon, 0};
    // Without an agent only the kind icon can be given; target and weapon stay at their none
    // values and nothing is unmet. For skill 0 the kind is none as well.
    if (skillId == 0 || agentId == 0) return r;
    const ConstSkillRow* row = ConstSkillGet(skillId);
    uint32_t targetUnmet = 0, weaponUnmet = 0;
    const uint32_t t = row[kWordTargetBits] & 0x1F;
    // Target requirements are judged just for the agent this client controls. For another agent
    // the target index stays at none.
    if (world.controlled && t) {
        uint32_t satisfied = 0;
        // Without a hostile character target nothing is satisfied, so any target bit counts as
        // unmet.
        if (world.targetHostile) {
            // Pairs of requirement bit and the class byte that satisfies it. Bit 1 needs class 3,
            // bit 2 class 1 and bit 4 class 2.
            static const uint32_t kClassBits[][2] = {{1, 3}, {2, 1}, {4, 2}};
            for (const auto& c : kClassBits)
                if ((t & c[0]) && world.targetClass == c[1]) satisfied |= c[0];
            if ((t & 8) && (world.targetFlags & 0x80)) satisfied |= 8;
            if ((t & 16) && (world.targetFlags & 0x800)) satisfied |= 16;
        }
        r.target = pTargetIndex(t);
        // Every requested bit has to be satisfied. For t = 9 and a target of class 3, flag 0x80
        // makes satisfied 9 and the requirement is met; without the flag satisfied is 1, bit 8 is
        // left over and it is unmet.
        targetUnmet = (t & ~satisfied) != 0;
    }
    const uint32_t w = row[kWordWeaponBits];
    if (w) {
        r.weapon = pWeaponIndex(w);
        // For weapons one matching bit is enough, in contrast to the target test. An empty hand
        // has type 0, which maps to no bit and so counts as unmet. While observing, the weapon is
        // not tested.
        if (r.weapon != kNoWeapon && !world.observing)
            weaponUnmet = (w & pWeaponBitOfType(world.weaponType)) == 0;
    }
    // A tracking picture reports just what is missing, so met requirements are turned back into
    // none. The kind index is kept either way.
    if (style & GM_SK_IMAGE_TRACK_REQUIREMENTS) {
        if (!targetUnmet) r.target = kNoTarget;
        if (!weaponUnmet) r.weapon = kNoWeapon;
        r.unmet = targetUnmet || weaponUnmet;
    } else {
        // A picture that does not track shows no weapon icon and reports nothing unmet, but keeps
        // the target index worked out above.
        r.weapon = kNoWeapon;
        r.unmet = 0;
    }
    return r;
}

// ---- The control ---------------------------------------------------------------------

namespace {

#include "Products/Zv/Sk/GmSkImagePrograms.inc"
#include "Engine/frame/FrFrame.h"

constexpr uint32_t kMaterialFlags = 992;
// Used both as a layer number for adding the model and, shifted into a bit, for testing and
// invalidating the frame's paint layers.
constexpr uint32_t kLayerPicture = 5;
constexpr uint32_t kModelLayer = 6;
constexpr uint32_t kBorderTextureFlags = 16;
constexpr uint32_t kCharacterViewType = 219;

// Child ids of the overlays, with their sibling order.
enum : uint32_t {
    kChildDisabled = 0,
    kChildCapture = 2,
    kChildCover = 4,
    kChildHighlight = 8,
    kChildCasting = 10,
    kChildClock = GM_SK_EFFECT_CLOCK,
    kChildDrop = 14,
};

// Resources shared by all pictures, built by pClassStart and closed by pClassStop. Pictures borrow
// the border geosets and duplicate the default materials.
struct SkImageShared {
    HGrTexture grey;
    HGrTexture borderSheet;
    HGrMaterial defaultPlain;
    HGrMaterial defaultGrey;
    // One quad for each border number, indexed directly by the result of GmCtlSkImageBorderIndex.
    HGrGeoset borders[12];
    bool built;
};
SkImageShared& pShared() {
    static SkImageShared s{};
    return s;
}

// State of one picture. The overlays are not kept here: they are child frames, looked up by id
// when needed, and their existence is itself part of the state.
struct SkImageRec {
    FrameId frameId;
    uint32_t greyed;
    // Material and model are built on demand by pBuildModel; null means they must be built again
    // before the next use.
    HGrMaterial material;
    HGrModel model;
    uint32_t skillId;
    // Non-zero exactly while this picture holds a reference on that file in the cache. It is 0
    // without a skill, when the default materials are used.
    uint32_t imageFileId;
    // Lets the ready mark appear once pArbitrate finds nothing else in the way.
    uint32_t idleMark;
    uint32_t agentId;
};

HGrTexture pLoadTexture(uint32_t fileId, uint32_t flags) {
    char16_t name[8] = {};
    FileMakeName(FileId(fileId), name);
    return GrTextureCreateFromFile(name, flags);
}

// The material over a picture: plain over (picture, border sheet), grey over
// (picture, border sheet, grey texture).
HGrMaterial pMaterial(HGrTexture picture, bool grey) {
    const SkImageShared& sh = pShared();
    // The order is that of the shaders' texture slots. The plain material passes a count of 2, so
    // the grey texture at the end is left out.
    const HHandle textures[3] = {picture, sh.borderSheet, sh.grey};
    if (grey)
        return GrMatCreateShader(sizeof(kSkImageShaderGrey), kSkImageShaderGrey, 3, textures, 0,
                                 nullptr, kMaterialFlags);
    return GrMatCreateShader(sizeof(kSkImageShaderPlain), kSkImageShaderPlain, 2, textures, 0,
                             nullptr, kMaterialFlags);
}

// The layout goes to GrGeosetCreate as raw memory together with a format code, so fields and code
// must change together.
struct BorderVertex {
    float x, y, z;
    float u0, v0;  // the picture, v flipped, its outer sixteenth cut
    float u1, v1;  // one cell of the border sheet
};

// Builds a unit square that pPaint scales to the frame. One set of coordinates covers the picture,
// the other the border's cell in a sheet 256 texels wide and high.
HGrGeoset pBorderGeoset(uint32_t border) {
    const uint32_t cell = GmCtlSkImageBorderCell(border);
    const float x = float(cell % 4) * 56.0f, y = float(cell / 4) * 56.0f;
    // Half a texel is taken off each side so that filtering does not pick up the neighbouring
    // cell. Border 0 is cell 4, at x = 0 and y = 56: s runs from 0.5/256 to 55.5/256 and t from
    // 56.5/256 to 111.5/256.
    const float s0 = x / 256.0f + 0.5f / 256.0f, t0 = y / 256.0f + 0.5f / 256.0f;
    const float s1 = (x + 56.0f) / 256.0f - 0.5f / 256.0f;
    const float t1 = (y + 56.0f) / 256.0f - 0.5f / 256.0f;
    const BorderVertex v[4] = {
        {0, 0, 0, 0.0625f, 0.9375f, s0, t1},
        {1, 0, 0, 0.9375f, 0.9375f, s1, t1},
        {0, 1, 0, 0.0625f, 0.0625f, s0, t0},
        {1, 1, 0, 0.9375f, 0.0625f, s1, t0},
    };
    // Two triangles share the diagonal between vertices 1 and 2.
    static const uint16_t kIndices[6] = {0, 2, 1, 1, 2, 3};
    return GrGeosetCreate(4, GrFvfCode(769), v, 6, kIndices, 0);
}

// Builds the shared resources once for the class. The cache reference comes first because the
// default picture is taken from the cache, and the grey texture and border sheet must exist before
// pMaterial, which reads them from the shared state.
void pClassStart() {
    SkImageShared& sh = pShared();
    ASSERTMSG(!sh.built, "GmCtlSkImage: class resources already built");
    GmCtlSkImageCacheAddRef();
    static const uint8_t kGrey[4] = {64, 64, 64, 192};
    sh.grey = GrTextureCreateSolidColor(kGrey, 0);
    sh.borderSheet = pLoadTexture(GM_SK_IMAGE_BORDER_FILE, kBorderTextureFlags);
    HGrTexture picture = nullptr;
    TextureCacheAddRef(GmCtlSkImageCacheGet(), GM_SK_IMAGE_DEFAULT_FILE, &picture);
    sh.defaultGrey = pMaterial(picture, true);
    sh.defaultPlain = pMaterial(picture, false);
    // Closes the local handle only; the cache reference on the default file is kept until
    // pClassStop gives it back.
    HandleCloseSafe(picture);
    // The test reads i before decrementing it, so the body runs from 11 down to 0 and the unsigned
    // counter never wraps inside the loop.
    for (uint32_t i = 12; i-- > 0;) sh.borders[i] = pBorderGeoset(i);
    sh.built = true;
}

void pClassStop() {
    SkImageShared& sh = pShared();
    ASSERTMSG(sh.built, "GmCtlSkImage: class resources missing");
    HandleCloseSafe(sh.grey);
    // Matches the reference taken in pClassStart and needs the cache to exist, which is why the
    // class gives up its own use of the cache at the very end.
    TextureCacheRelease(GmCtlSkImageCacheGet(), GM_SK_IMAGE_DEFAULT_FILE);
    HandleCloseSafe(sh.defaultGrey);
    HandleCloseSafe(sh.defaultPlain);
    HandleCloseSafe(sh.borderSheet);
    for (HGrGeoset& g : sh.borders) {
        ASSERTMSG(g, "GmCtlSkImage: a border geoset is missing");
        HandleClose(g);
        g = nullptr;
    }
    sh.built = false;
    GmCtlSkImageCacheRelease();
}

void pDropModel(SkImageRec* r) {
    // Forgotten as well as closed, so that the next paint builds them again.
    HandleCloseSafe(r->model);
    r->model = nullptr;
    HandleCloseSafe(r->material);
    r->material = nullptr;
}

// Builds whatever is missing and returns at once when the model exists, so both painting and
// GM_SK_IMAGE_GET_MODEL can call it freely. Changes to the skill or the grey state must go through
// pDropModel to be seen.
void pBuildModel(SkImageRec* r) {
    if (r->model) return;
    const SkImageShared& sh = pShared();
    if (!r->material) {
        if (r->skillId) {
            HGrTexture picture = nullptr;
            // The file was referenced by pSetSkill, which records imageFileId whenever the skill
            // is non-zero.
            TextureCacheGet(GmCtlSkImageCacheGet(), r->imageFileId, &picture);
            r->material = pMaterial(picture, r->greyed != 0);
            HandleCloseSafe(picture);
        } else {
            // The picture gets a handle of its own, so pDropModel can close it without taking the
            // shared default material from the other pictures.
            r->material = HandleDuplicate(r->greyed ? sh.defaultGrey : sh.defaultPlain);
        }
    }
    // The border is read from the frame's style here, at build time, and stays fixed until the
    // model is dropped.
    const uint32_t border = GmCtlSkImageBorderIndex(r->skillId, FrTestStyle(r->frameId, ~0u));
    r->model = GrModelCreate(1, &sh.borders[border], &r->material, nullptr, nullptr);
    if (r->model) GrModelSetLayer(r->model, kModelLayer);
}

// Creates or destroys an overlay child.
FrameId pToggle(FrameId frame, uint32_t childId, bool on, int32_t zOrder, FrameProc proc) {
    FrameId c = FrGetChild(frame, childId);
    // Asking for the state that already holds changes nothing, and an existing child keeps its
    // order. The procedure is used only on creation, so callers that switch a child off may pass
    // null.
    if (on && !c) {
        c = FrCreate(frame, FRAME_STYLE_FILL_PARENT, childId, proc, 0, nullptr);
        FrSetZOrder(c, zOrder);
        FrSetMouseFlags(c, 0, 0xFFFFFFFFu);
    } else if (!on && c) {
        FrDestroy(c);
        c = 0;
    }
    return c;
}

// Which overlays show (the frames stay, hidden): the cover hides the clock,
// the pulse and the fill; the clock hides the pulse; the pulse hides the
// fill; the ready mark shows only over an otherwise bare picture.
void pArbitrate(SkImageRec* r) {
    const FrameId f = r->frameId;
    const FrameId clock = FrGetChild(f, kChildClock), pulse = FrGetChild(f, GM_SK_EFFECT_ACTIVE),
                  fill = FrGetChild(f, GM_SK_EFFECT_ADRENALINE);
    GmSkImageOverlays present{};
    present.cover = FrGetChild(f, kChildCover) != 0;
    present.clock = clock != 0;
    present.pulse = pulse != 0;
    present.fill = fill != 0;
    present.idle = r->idleMark != 0;
    // The requirements child owns the unmet state and is asked for it; without that child nothing
    // counts as unmet.
    if (const FrameId req = FrGetChild(f, GM_SK_EFFECT_REQUIREMENTS)) {
        uint32_t unmet = 0;
        FrSendMsg(req, GM_SK_EFFECT_REQ_GET_UNMET, reinterpret_cast<FrWord>(&unmet), 0);
        present.unmet = unmet != 0;
    }
    const GmSkImageShown shown = GmCtlSkImageArbitrate(present);
    // The clock, pulse and fill keep their frames while hidden, so they can reappear when the
    // overlay above them goes away.
    if (clock) FrShow(clock, shown.clock);
    if (pulse) FrShow(pulse, shown.pulse);
    if (fill) FrShow(fill, shown.fill);
    // The ready mark is created and destroyed instead of hidden. The cover needs no call here,
    // since its frame exists only while it should show.
    pToggle(f, GM_SK_EFFECT_READY, shown.ready, 7, GmSkEffectStaticProc);
}

// What the requirements read of the world for the picture's agent.
GmSkImageReqWorld pReqWorld(uint32_t agentId) {
    // Starts from all zero, so each early exit or failed lookup leaves values that mean no target
    // and no weapon.
    GmSkImageReqWorld w{};
    if (agentId == 0) return w;
    w.controlled = agentId == CharCliGetControlledAgentId();
    const uint32_t target = AvGetTarget();
    // A target that is invalid or not of the character view type is left as not hostile, so its
    // class and flags are never read.
    if (target && AvIsAgentValid(target) && AvGetType(target) == kCharacterViewType) {
        const uint32_t allegiance = CharCliAgentGetAllegiance(target);
        w.targetHostile = allegiance == 2 || allegiance == 3;
        w.targetClass = AvGetCharClassByte(target);
        w.targetFlags = AvCharDataGetFlags(target);
    }
    w.observing = MsCliIsObserving() != 0;
    if (const uint32_t owner = GmItemOwnerOfAgent(agentId)) {
        // Slot 0 is also the slot pReqEventConcerns watches; the two must agree or a weapon change
        // would go unnoticed.
        const uint32_t item = ItCliInventoryGetEquipped(owner, 0, nullptr);
        if (item) ItCliItemGetType(item, &w.weaponType);
    }
    return w;
}

// Recomputes the requirement state; child 13 shows it while there is any.
void pRequirements(SkImageRec* r) {
    const FrameId f = r->frameId;
    const GmSkImageReq q = GmCtlSkImageRequirements(r->skillId, r->agentId, FrTestStyle(f, ~0u),
                                                    pReqWorld(r->agentId));
    FrameId child = FrGetChild(f, GM_SK_EFFECT_REQUIREMENTS);
    // These are the none values of kind, target and weapon. With nothing to show the child is
    // removed, and the overlays are arbitrated afterwards because its unmet state no longer
    // counts.
    if (q.kind == 6 && q.target == 6 && q.weapon == 9) {
        if (child) {
            FrDestroy(child);
            pArbitrate(r);
        }
        return;
    }
    if (!child) child = pToggle(f, GM_SK_EFFECT_REQUIREMENTS, true, 1, GmSkEffectRequirementsProc);
    // Word order of GM_SK_EFFECT_REQ_SET: kind, target, weapon, unmet. The child reports through
    // the second pointer whether anything changed, which spares a new arbitration when nothing
    // did.
    const uint32_t state[4] = {q.kind, q.target, q.weapon, q.unmet};
    uint32_t changed = 0;
    FrSendMsg(child, GM_SK_EFFECT_REQ_SET, reinterpret_cast<FrWord>(state),
              reinterpret_cast<FrWord>(&changed));
    if (changed) pArbitrate(r);
}

// Switches the picture to another skill: the old model and cache reference go, the new reference
// is taken, and the parts that depend on the skill are refreshed. The model itself waits for the
// next paint.
void pSetSkill(SkImageRec* r, uint32_t skillId) {
    ASSERTMSG(skillId < CONST_SKILL_COUNT, "GmCtlSkImage: skill id out of range");
    // Setting the same skill again keeps the model and the cache reference as they are.
    if (skillId == r->skillId) return;
    r->skillId = skillId;
    // The placeholder belongs to the old picture file and would also stop pPaint from creating one
    // for the new file.
    if (const FrameId placeholder = FrGetChild(r->frameId, GM_SK_EFFECT_DOWNLOAD))
        FrDestroy(placeholder);
    pDropModel(r);
    FrInvalidateLayers(r->frameId, 1u << kLayerPicture);
    if (r->imageFileId) {
        // Uses the old file id, so it has to run before the new id is stored; clearing the id
        // leaves the no-skill case without a reference.
        TextureCacheRelease(GmCtlSkImageCacheGet(), r->imageFileId);
        r->imageFileId = 0;
    }
    if (skillId) {
        // A row of the game rules that names no picture shows the picture of no skill.
        r->imageFileId = UiSkillGetImageFile(skillId);
        if (!r->imageFileId) r->imageFileId = GM_SK_IMAGE_DEFAULT_FILE;
        // Takes the reference without asking for the texture, which pBuildModel fetches later.
        TextureCacheAddRef(GmCtlSkImageCacheGet(), r->imageFileId, nullptr);
    }
    // A duration bar already running keeps its time and only takes the new skill's colour.
    if (const FrameId bar = FrGetChild(r->frameId, GM_SK_EFFECT_DURATION)) {
        uint8_t colour[4];
        GmCtlSkImageKindColour(skillId, FrTestStyle(r->frameId, 0xFFFFFFFFu), colour);
        FrSendMsg(bar, GM_SK_EFFECT_DURATION_COLOUR, reinterpret_cast<FrWord>(colour), 0);
    }
    pRequirements(r);
}

// The duration bar shows while time remains; it is made with the kind colour.
void pDuration(SkImageRec* r, FrWord w) {
    const auto* pair = reinterpret_cast<const float*>(w);
    FrameId bar = FrGetChild(r->frameId, GM_SK_EFFECT_DURATION);
    // Written as a negated comparison so that a NaN also removes the bar, along with null, zero
    // and negative times.
    if (!pair || !(pair[0] > 0)) {
        if (bar) FrDestroy(bar);
        return;
    }
    // The colour is sent only on creation; pSetSkill updates it for a bar that already exists.
    if (!bar) {
        bar = pToggle(r->frameId, GM_SK_EFFECT_DURATION, true, 3, GmSkEffectDurationBarProc);
        uint8_t colour[4];
        GmCtlSkImageKindColour(r->skillId, FrTestStyle(r->frameId, 0xFFFFFFFFu), colour);
        FrSendMsg(bar, GM_SK_EFFECT_DURATION_COLOUR, reinterpret_cast<FrWord>(colour), 0);
    }
    FrSendMsg(bar, GM_SK_EFFECT_DURATION_SET, w, 0);
}

void pPaint(SkImageRec* r, const FramePaintInfo* p) {
    // Other layers are painted without this picture, so the model is not built for them.
    if (!p || !(p->layerMask & (1u << kLayerPicture))) return;
    pBuildModel(r);
    if (!r->model) return;
    // The border quad is one unit wide and high, so scaling by the frame's size makes it fill the
    // frame.
    const Vector3 scale = {p->width, p->height, 1}, origin = {0, 0, 0};
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransScaleTranslate(GR_STACK_WORLD, &scale, &origin);
    // Must come while the scaled matrix is on top of the world stack; the pop then restores the
    // matrix that was there before.
    GrModelSetTransform(r->model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    HFrModel m = r->model;
    FrContentAddItems(r->frameId, 1, &m, kLayerPicture);
    // A picture still on its way shows the download placeholder until it arrives.
    if (r->imageFileId && !FrGetChild(r->frameId, GM_SK_EFFECT_DOWNLOAD) &&
        !(FileArchiveHasDefault() && FileStreamExists(nullptr, FileId(r->imageFileId), 0))) {
        // Created directly and not through pToggle because the placeholder needs the file id as
        // its creation parameter, and pToggle passes 0.
        const FrameId d = FrCreate(r->frameId, FRAME_STYLE_FILL_PARENT, GM_SK_EFFECT_DOWNLOAD,
                                   GmSkEffectDownloadProc, r->imageFileId, nullptr);
        FrSetZOrder(d, 0);
        FrSetMouseFlags(d, 0, 0xFFFFFFFFu);
    }
}

// A null address leaves the times at zero and so removes the clock. A positive remaining time
// starts the clock, or restarts one already there.
void pRecharge(SkImageRec* r, FrWord w) {
    float times[2] = {0, 0};
    if (w) std::memcpy(times, reinterpret_cast<const void*>(w), sizeof(times));
    FrameId clock = FrGetChild(r->frameId, kChildClock);
    if (times[0] > 0) {
        if (!clock) clock = pToggle(r->frameId, kChildClock, true, 4, GmSkEffectClockProc);
        // The address is that of a local array, valid only during the call.
        FrSendMsg(clock, GM_SK_EFFECT_CLOCK_START, reinterpret_cast<FrWord>(times), 0);
    } else if (clock) {
        pToggle(r->frameId, kChildClock, false, 0, nullptr);
    }
    pArbitrate(r);
}

// The adrenaline fill shows while the value is below the full amount.
void pAdrenaline(SkImageRec* r, FrWord w) {
    uint32_t state[2] = {0, 0};
    if (w) std::memcpy(state, reinterpret_cast<const void*>(w), sizeof(state));
    const FrameId f = r->frameId;
    FrameId fill = FrGetChild(f, GM_SK_EFFECT_ADRENALINE);
    // Being below the full amount also means the full amount is not 0, so the division cannot be
    // by zero. A value of 30 out of 80 gives 0.375; at 80 the fill is removed.
    if (w && state[0] < state[1]) {
        if (!fill) fill = pToggle(f, GM_SK_EFFECT_ADRENALINE, true, 3, GmSkEffectAdrenalineProc);
        const float fraction = float(state[0]) / float(state[1]);
        FrSendMsg(fill, GM_SK_EFFECT_FILL_FRACTION, reinterpret_cast<FrWord>(&fraction), 0);
    } else if (fill) {
        pToggle(f, GM_SK_EFFECT_ADRENALINE, false, 0, nullptr);
    }
    pArbitrate(r);
}

void pKey(SkImageRec* r, uint32_t key) {
    ASSERTMSG(key <= 117, "GmCtlSkImage: key code out of range");
    const FrameId f = r->frameId;
    FrameId label = FrGetChild(f, GM_SK_EFFECT_KEY);
    // Code 117 stands for no label and removes an existing one; lower codes are passed on to the
    // label.
    if (key == 117) {
        if (label) FrDestroy(label);
        return;
    }
    if (!label) {
        // Not made with pToggle because the label does not fill the picture. The layout message
        // places it, so a layout is requested once it exists.
        label = FrCreate(f, FRAME_STYLE_RELAYOUT_PARENT, GM_SK_EFFECT_KEY, GmSkEffectKeyLabelProc,
                         0, nullptr);
        FrSetZOrder(label, 10);
        FrSetMouseFlags(label, 0, 0xFFFFFFFFu);
        FrInvalidateLayout(f);
    }
    FrSendMsg(label, GM_SK_EFFECT_KEY_SET, key, 0);
}

// The events after which a tracking picture looks at its requirements again.
constexpr uint32_t kReqEvents[] = {AV_EVENT_CHAR_FLAGS, AV_EVENT_MARK_VALUE, AV_EVENT_SELECTION,
                                   ITEM_EVENT_EQUIPPED, ITEM_EVENT_UNEQUIPPED};

// Filters events before the requirements are computed again. Selection and mark events always
// pass, while the others must name the current target or the owner of the picture's agent.
bool pReqEventConcerns(const SkImageRec* r, uint32_t id, FrWord w) {
    const auto* words = reinterpret_cast<const uint32_t*>(w);
    switch (id) {
        case AV_EVENT_CHAR_FLAGS:  // {agent, ...}: only the target's flags matter
            return words && words[0] != 0 && words[0] == AvGetTarget();
        case ITEM_EVENT_EQUIPPED:  // {inventory, item, equip slot, ...}: the main hand
        case ITEM_EVENT_UNEQUIPPED:
            return words && r->agentId && words[0] == GmItemOwnerOfAgent(r->agentId) &&
                   words[2] == 0;
        default:
            return true;
    }
}

// Handles the class messages that return no value. Those that add or remove an overlay taking part
// in pArbitrate call it afterwards; the purely additive marks do not.
void pOnClassMsg(SkImageRec* r, uint32_t id, FrWord w) {
    const FrameId f = r->frameId;
    switch (id) {
        case GM_SK_IMAGE_CAPTURE:
            if (!FrGetChild(f, kChildCapture))
                pToggle(f, kChildCapture, true, 14, GmCtlSkCaptureProc);
            break;
        case GM_SK_IMAGE_GET_MODEL: {
            ASSERTMSG(w, "GmCtlSkImage: no out record for the model");
            // The model may not exist yet if the picture was never painted.
            pBuildModel(r);
            const uint32_t out[5] = {0, 0, 0, 0x3F800000u, 0x3F800000u};
            std::memcpy(reinterpret_cast<void*>(w), out, sizeof(out));
            // A clone is handed out because the picture drops its own model on a change of skill
            // or grey state. If there is no model, the first word stays null.
            HGrModel clone = r->model ? GrModelClone(r->model) : nullptr;
            std::memcpy(reinterpret_cast<void*>(w), &clone, sizeof(clone));
            break;
        }
        case GM_SK_IMAGE_AGENT:
            if (r->agentId != uint32_t(w)) {
                r->agentId = uint32_t(w);
                pRequirements(r);
            }
            break;
        case GM_SK_IMAGE_ADRENALINE:
            pAdrenaline(r, w);
            break;
        case GM_SK_IMAGE_ADRENALINE_GAIN:
            ASSERTMSG(w, "GmCtlSkImage: adrenaline gain without its value");
            // A gain without a visible fill is ignored.
            if (const FrameId fill = FrGetChild(f, GM_SK_EFFECT_ADRENALINE))
                FrSendMsg(fill, GM_SK_EFFECT_FILL_COUNTDOWN, w, 0);
            break;
        case GM_SK_IMAGE_DISABLED:
            pToggle(f, kChildDisabled, w != 0, 8, GmSkEffectStaticProc);
            break;
        case GM_SK_IMAGE_GREYED:
            // Compared as truth values, so a different non-zero word does not rebuild the
            // material.
            if ((w != 0) != (r->greyed != 0)) {
                r->greyed = w != 0;
                pDropModel(r);
                FrInvalidateLayers(f, 1u << kLayerPicture);
            }
            break;
        case GM_SK_IMAGE_NOT_ALLOWED:
            pToggle(f, kChildCover, w != 0, 11, GmSkEffectWhitenProc);
            pArbitrate(r);
            break;
        case GM_SK_IMAGE_MARK:
            pToggle(f, GM_SK_EFFECT_MARK, w != 0, 12, GmSkEffectStaticProc);
            break;
        case GM_SK_IMAGE_KEY:
            pKey(r, uint32_t(w));
            break;
        case GM_SK_IMAGE_HIGHLIGHT:
            pToggle(f, kChildHighlight, w != 0, 13, GmSkEffectStaticProc);
            break;
        case GM_SK_IMAGE_ACTIVE:
            pToggle(f, GM_SK_EFFECT_ACTIVE, w != 0, 6, GmSkEffectPulseProc);
            pArbitrate(r);
            break;
        case GM_SK_IMAGE_CASTING:
            pToggle(f, kChildCasting, w != 0, 9, GmSkEffectStaticProc);
            break;
        case GM_SK_IMAGE_RECHARGE:
            pRecharge(r, w);
            break;
        case GM_SK_IMAGE_DROP:
            pToggle(f, kChildDrop, w != 0, 5, GmSkEffectStaticProc);
            break;
        case GM_SK_IMAGE_USABLE:
            r->idleMark = w != 0;
            pArbitrate(r);
            break;
        case GM_SK_IMAGE_SKILL:
            pSetSkill(r, uint32_t(w));
            break;
        case GM_SK_IMAGE_DURATION:
            pDuration(r, w);
            break;
        default:
            break;
    }
}

}  // namespace

// Window procedure of the picture. Class start and stop manage the shared resources and touch no
// record; create allocates the record into the slot, and the later messages work on it until
// destroy frees it and clears the slot.
uint32_t GmCtlSkImageProc(FrameMsg* msg, FrWord w, FrWord l) {
    auto** slot = reinterpret_cast<SkImageRec**>(msg->instance);
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            pClassStart();
            return 0;
        case FR_MSG_CLASS_STOP:
            pClassStop();
            return 0;
        case FR_MSG_CREATE: {
            ASSERTMSG(slot && !*slot, "GmCtlSkImage: created twice");
            auto* r = new (ALLOCZERO(sizeof(SkImageRec))) SkImageRec{};
            r->frameId = msg->frameId;
            *slot = r;
            pRequirements(r);
            // Only tracking pictures subscribe, so the others recompute when their skill or agent
            // changes, but not on world events.
            if (FrTestStyle(msg->frameId, GM_SK_IMAGE_TRACK_REQUIREMENTS))
                for (uint32_t e : kReqEvents) FrSubscribe(msg->frameId, e);
            return 0;
        }
        case FR_MSG_DESTROY:
            if (slot && *slot) {
                SkImageRec* r = *slot;
                pDropModel(r);
                // Gives back the reference held for the current skill; skipping it would leave the
                // cache entry in use for good.
                if (r->imageFileId) TextureCacheRelease(GmCtlSkImageCacheGet(), r->imageFileId);
                FREE(r);
                *slot = nullptr;
            }
            return 0;
        case FR_MSG_PAINT:
            if (slot && *slot) pPaint(*slot, reinterpret_cast<const FramePaintInfo*>(w));
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // The clock reports its own end. Removing it before arbitrating lets a waiting pulse
            // or the ready mark appear.
            if (n && n->childId == kChildClock && n->code == GM_SK_EFFECT_CLOCK_ENDED && slot &&
                *slot) {
                pToggle(msg->frameId, kChildClock, false, 0, nullptr);
                pArbitrate(*slot);
            }
            return 0;
        }
        case FR_MSG_LAYOUT: {
            // The key label in the bottom right corner (y grows upward).
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            const FrameId label = FrGetChild(msg->frameId, GM_SK_EFFECT_KEY);
            if (m && label) {
                // The whole client area serves as the rectangle, and the margins put the label
                // into its corner.
                FrameRect rect{0, 0, m->clientWidth, m->clientHeight};
                MarginsPlace(label, MARGINS_BOTTOM | MARGINS_RIGHT, &rect, nullptr);
            }
            return 0;
        }
        case AV_EVENT_CHAR_FLAGS:
        case AV_EVENT_MARK_VALUE:
        case AV_EVENT_SELECTION:
        case ITEM_EVENT_EQUIPPED:
        case ITEM_EVENT_UNEQUIPPED:
            if (slot && *slot && pReqEventConcerns(*slot, msg->msgId, w)) pRequirements(*slot);
            return 0;
        // Answered here because it returns a value; it lies above the range tested below and gives
        // 0 when there is no record.
        case GM_SK_IMAGE_GET_SKILL:
            return slot && *slot ? (*slot)->skillId : 0;
        default:
            if (msg->msgId >= FR_MSG_CLASS_FIRST && msg->msgId <= GM_SK_IMAGE_SKILL) {
                // Class messages need the record, so sending one before create is a programming
                // error.
                ASSERTMSG(slot && *slot, "GmCtlSkImage: a message before create");
                pOnClassMsg(*slot, msg->msgId, w);
            }
            return 0;
    }
}

// Builds a separate quad with a single set of texture coordinates. The caller owns the returned
// model, which may be null if creation failed.
HGrModel GmCtlSkImageCreateQuad(const float rect[4], const HGrMaterial* material,
                                const float origin[2], const float size[2]) {
    ASSERTMSG(material, "GmCtlSkImage: no material for the quad");
    struct V {
        float x, y, z, u, v;
    };
    // An origin of {0.25, 0} with a size of {0.5, 1} gives u from 0.25 to 0.75 and v from 0 to 1;
    // v = y1 goes with rect[3] and v = y0 with rect[1].
    const float x0 = origin[0], y0 = origin[1], x1 = origin[0] + size[0], y1 = origin[1] + size[1];
    const V v[4] = {{rect[0], rect[3], 0, x0, y1},
                    {rect[2], rect[3], 0, x1, y1},
                    {rect[0], rect[1], 0, x0, y0},
                    {rect[2], rect[1], 0, x1, y0}};
    static const uint16_t kIndices[6] = {0, 2, 1, 1, 2, 3};
    HGrGeoset g = GrGeosetCreate(4, GrFvfCode(257), v, 6, kIndices, 0);
    HGrModel m = GrModelCreate(1, &g, material, nullptr, nullptr);
    // The local geoset handle is closed whether or not the model was created, so a failure leaks
    // nothing.
    HandleCloseSafe(g);
    if (m) GrModelSetLayer(m, kModelLayer);
    return m;
}
