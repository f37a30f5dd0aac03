/*
 * Puts items on a character's composite, picks an idle pose to suit what the hands hold, and keeps
 * one pair of lights for all such models. A change to slot 0 or 1 runs on from the composite to
 * the pose: the item's type selects a row of letters, each letter becomes an animation id, and the
 * first one the model has is played. The lights sit in a single static state with a user count.
 * The first AddRef builds them, Bind needs them held, and the last Release closes them.
 */
#include "Products/Zv/Av/UiCharModel.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/MdlTex.h"
#include "Products/Zv/Av/CpsApi.h"
#include "client/game/ItCli.h"

namespace {

// UiCharModelPoseRow has no case for this type, so empty hands get row 0.
constexpr uint32_t kNoItemType = 46;
constexpr uint32_t kOneHandBit = 1u << 21;  // a first-hand item that takes both hands
constexpr uint32_t kAnimBase = 0x30000000u, kAnimStep = 0x03E46F23u;
constexpr uint32_t kPlay = 16, kPlayNoBlend = 18;

// Letters stand in order of preference. Each row has seven, and the places after them are zero.
const char kPoseRows[UI_CHAR_POSE_ROWS][UI_CHAR_POSE_LETTERS + 1] = {
    "usthbcr", "stuhbcr", "wstuhcr", "hbwsucr", "bswuhcr", "tsrcubh",
    "phbuscr", "rswcubh", "crswuhb", "dswtuhc", "yhcwsur", "atrswch",
};

struct LightRecord {
    uint8_t colour[3];
    float intensity;
    float direction[3];
    uint8_t second[3];
};
const LightRecord kLights[2] = {
    {{0x86, 0xA4, 0xD1}, 0.347f, {0.2194650f, -0.8458410f, 0.4843080f}, {0x70, 0x62, 0x62}},
    {{0xFF, 0xCD, 0x7D}, 0.323232f, {0.0f, -1.0f, 0.0f}, {0, 0, 0}},
};

struct UiCharModelState {
    uint32_t lightUsers = 0;
    uint32_t halfLight = 0;
    HGrLightZone zone = nullptr;
    HGrLight lights[2] = {};
};

UiCharModelState& pState() {
    static UiCharModelState s;
    return s;
}

// An item the item table does not (yet) hold counts as none.
uint32_t pKnown(uint32_t item) { return item && ItCliItemExists(item) ? item : 0; }

void pFind(void* ctx, uint32_t id, uint32_t* count, uint32_t* first) {
    ModelFindSequence(static_cast<HHandle>(ctx), id, count, first);
}

}  // namespace

uint32_t UiCharModelPoseRow(uint32_t type) {
    switch (type) {
        case 1:
        case 2:
        case 12:
        case 27:
            return 2;
        case 24:
            return 1;
        case 15:
            return 3;
        case 5:
            return 4;
        case 28:
            return 5;
        case 6:
            return 6;
        case 22:
            return 7;
        case 26:
            return 8;
        case 32:
            return 9;
        case 35:
            return 10;
        case 36:
            return 11;
        default:
            return 0;
    }
}

const char* UiCharModelPoseLetters(uint32_t row) {
    ASSERTMSG(row < UI_CHAR_POSE_ROWS, "UiCharModel: pose row out of range");
    return kPoseRows[row < UI_CHAR_POSE_ROWS ? row : 0];
}

uint32_t UiCharModelAnimationId(uint8_t c) {
    // The 23-letter alphabet a-z without k, v and z.
    if (c >= 'a' && c <= 'y' && c != 'k' && c != 'v') {
        // The skipped letters close up: 'j' is 9, 'u' is 20 - 1 = 19, 'w' is 22 - 2 = 20, and 'y'
        // is 22, the last of the 23.
        uint32_t index = uint32_t(c - 'a');
        if (c > 'k') --index;
        if (c > 'v') --index;
        return kAnimBase + 23 * kAnimStep + index;
    }
    return kAnimBase + kAnimStep;
}

uint32_t UiCharModelChooseSequence(uint32_t row,
                                   void (*find)(void*, uint32_t, uint32_t*, uint32_t*), void* ctx) {
    const char* letters = UiCharModelPoseLetters(row);
    // The loop also runs over the zero padding, which UiCharModelAnimationId turns into its
    // fallback id, so that animation is tried once the seven letters have failed.
    for (uint32_t i = 0; i < UI_CHAR_POSE_LETTERS; ++i) {
        uint32_t count = 0, first = 0;
        find(ctx, UiCharModelAnimationId(static_cast<uint8_t>(letters[i])), &count, &first);
        if (count > 0) return first;
    }
    return 0;
}

void UiCharModelSetPose(HHandle model, uint32_t item, uint32_t noBlend) {
    ASSERTMSG(model != nullptr, "UiCharModel: no model to pose");
    if (!model) return;
    const ItCliItemData* data = item ? ItCliItemGetData(item) : nullptr;
    const uint32_t row = UiCharModelPoseRow(data ? data->type : kNoItemType);
    const uint32_t sequence = UiCharModelChooseSequence(row, pFind, model);
    ModelSetSequence(model, sequence, noBlend ? kPlayNoBlend : kPlay);
}

void UiCharModelEquip(HComposite composite, HHandle model, const uint32_t items[UI_CHAR_SLOTS],
                      const uint32_t* dyes, uint32_t slot, uint32_t flags) {
    if (slot >= UI_CHAR_SLOTS) return;
    if ((flags & UI_CHAR_EQUIP_HIDE_SLOT4 && slot == 4) ||
        (flags & UI_CHAR_EQUIP_HIDE_SLOT7 && slot == 7) ||
        (flags & UI_CHAR_EQUIP_HIDE_SLOT8 && slot == 8)) {
        // Hiding only empties the slot on the composite; items still holds the item, so a later
        // call without the flag shows it again.
        CpsSetSlotItem(composite, slot, 0, 0);
        return;
    }
    auto dye = [dyes](uint32_t s) { return dyes ? dyes[s] : 0u; };
    if (slot != 0 && slot != 1) {
        CpsSetSlotItem(composite, slot, pKnown(items[slot]), dye(slot));
        return;
    }
    // Both hands are read whichever of the two changed, because a two-handed item in slot 0
    // decides what slot 1 may show.
    const uint32_t a = pKnown(items[0]), b = pKnown(items[1]);
    const uint32_t noBlend = flags & UI_CHAR_EQUIP_NO_BLEND ? 1u : 0u;
    const ItCliItemData* aData = a ? ItCliItemGetData(a) : nullptr;
    if (aData && (aData->flags & kOneHandBit)) {
        // The second hand is emptied even if items[1] holds something.
        CpsSetSlotItem(composite, 1, 0, 0);
        CpsSetSlotItem(composite, 0, a, dye(0));
        UiCharModelSetPose(model, a, noBlend);
        return;
    }
    CpsSetSlotItem(composite, 1, b, dye(1));
    CpsSetSlotItem(composite, 0, a, dye(0));
    UiCharModelSetPose(model, slot == 0 ? a : b, noBlend);
    // The first hand's item decides the pose.
    if (slot == 1 && a != 0) UiCharModelSetPose(model, a, noBlend);
}

void UiCharModelLightsAddRef() {
    UiCharModelState& s = pState();
    // The mode is noted on each call, but only the first holder's call builds lights from it;
    // lights already held keep their brightness.
    s.halfLight = MdlTexGetMode();
    if (s.lightUsers++ != 0) return;
    s.zone = GrLightZoneCreate(1);
    // In half mode, the first light's 0.347 becomes 0.1735.
    const float factor = s.halfLight ? 0.5f : 1.0f;
    for (uint32_t i = 0; i < 2; ++i) {
        const LightRecord& r = kLights[i];
        s.lights[i] = GrLightCreateInZone(s.zone, 0, r.colour, r.intensity * factor);
        GrLightSetAmbient(s.lights[i], r.second, factor);
        GrLightSetDirection(s.lights[i], r.direction, 0);
    }
}

void UiCharModelLightsRelease() {
    UiCharModelState& s = pState();
    ASSERTMSG(s.lightUsers > 0, "UiCharModel: lights released more often than held");
    if (s.lightUsers == 0) return;
    if (--s.lightUsers != 0) return;
    for (HGrLight& l : s.lights) {
        HandleCloseSafe(l);
        // Cleared so that the getters return null until the next AddRef builds new lights.
        l = nullptr;
    }
    HandleCloseSafe(s.zone);
    s.zone = nullptr;
}

void UiCharModelLightsBind(uint32_t count, const HHandle* models) {
    const UiCharModelState& s = pState();
    ASSERTMSG(s.lightUsers > 0, "UiCharModel: lights bound while none are held");
    ASSERTMSG(count != 0 && models != nullptr, "UiCharModel: no models to light");
    if (s.lightUsers > 0 && count && models) GrModelListSetLightZone(count, models, s.zone);
}

uint32_t UiCharModelLightUsers() { return pState().lightUsers; }
HHandle UiCharModelLightZone() { return pState().zone; }
HHandle UiCharModelLight(uint32_t index) { return index < 2 ? pState().lights[index] : nullptr; }
