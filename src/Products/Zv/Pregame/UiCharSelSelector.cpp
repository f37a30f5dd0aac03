/*
 * Keeps a list of entries in step with the cards of a child carousel: entry i belongs to card i,
 * and class messages change both sides together. With render targets available, each update
 * message draws the placed characters into a ring of textures and hands the matching material to
 * the card. A card chosen on the carousel comes back as a notification, is looked up by index and
 * passed to the parent with the character's name. An entry holds its own references to model and
 * background, released when the slot is removed, the list is cleared or the selector is destroyed.
 */
#include "Products/Zv/Pregame/UiCharSelSelector.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Pregame/UiCardPortrait.h"
#include "Products/Zv/Pregame/UiCardRowCtl.h"
#include "Products/Zv/Pregame/UiChModel.h"
#include "Products/Zv/Pregame/UiCharSelRegion.h"
#include "Products/Zv/Pregame/UiPregame.h"
#include "client/net/GcAccount.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kCarousel = 0;
const UiCardSelectParams kParams = {0.4f, 0.4f, 0.0f, 1.0f, 1.0f, 8};
// The device's display setting 18 has this bit when it can render into textures.
constexpr uint32_t kRenderTargetsBit = 0x10000;
// The portraits' camera: above and in front of the head's attachment point.
constexpr float kPortraitRise = 77.07708f, kPortraitForward = 27.72773f;
constexpr float kPortraitFov = 0.21055f, kPortraitFar = 1000.0f;
const Vector3 kNoHead = {0, 0, -120};

// Owns one counted reference to the model and the background handle, so a plain copy of an Entry
// is a move: only one of the copies may be passed to FreeEntry.
struct Entry {
    uint32_t used;  // 0: an empty slot
    GcCharInfo info;
    CUiChModel* model;
    HGrModel background;  // the region picture behind the portrait
};

struct CUiChSelector {
    FrameId frame;
    Array<Entry> entries;
    HGrMaterial empty;
    // The portraits' render targets, used in turn.
    HGrTexture ring[UI_CHSELECTOR_PORTRAITS];
    // Material k shows target k; the pairs are made and released together.
    HGrMaterial ringMaterials[UI_CHSELECTOR_PORTRAITS];
    uint32_t ringNext;
    uint32_t portraits;  // render targets are there
    Array<HGrModel> drawList;

    FrameId Carousel() const { return FrGetChild(frame, kCarousel); }

    ~CUiChSelector() {
        if (FrIsValid(frame)) FrUnsubscribe(frame, FR_MSG_UPDATE);
        FreeEntries();
        entries.Free();
        drawList.Free();
        HandleCloseSafe(empty);
        ReleaseRing();
    }

    // Leaves a blank entry in place rather than taking it out of the list, because the positions
    // must go on matching the carousel's cards.
    void FreeEntry(Entry& e) {
        if (e.model) e.model->Release();
        HandleCloseSafe(e.background);
        e = Entry{};
    }

    void ReleaseRing() {
        for (uint32_t i = 0; i < UI_CHSELECTOR_PORTRAITS; ++i) {
            HandleCloseSafe(ringMaterials[i]);
            HandleCloseSafe(ring[i]);
        }
        portraits = 0;
    }
    // Without every target there are no portraits.
    void CreateRing() {
        const uint32_t side[2] = {UI_CHSELECTOR_PORTRAIT_SIDE, UI_CHSELECTOR_PORTRAIT_SIDE};
        for (uint32_t i = 0; i < UI_CHSELECTOR_PORTRAITS; ++i) {
            ring[i] = GrTextureCreateRenderTarget(side, 0);
            if (ring[i]) ringMaterials[i] = UiCardSelectMaterialFromTexture(ring[i], 0);
            // One failure gives up the whole ring, so UpdatePortraits never meets a target without
            // its material.
            if (!ring[i] || !ringMaterials[i]) {
                LogPrintfA(kLogError, "UiChSelector: no render target for the portraits");
                ReleaseRing();
                return;
            }
        }
        portraits = 1;
        ringNext = 0;
    }

    // The character's head from the portrait camera, over its region picture.
    void RenderPortrait(Entry& e, HGrTexture target) {
        // The attachment point over the head, where the scene's marker stands too.
        const UiCardPortraitCamera camera{UI_PREGAME_MARKER_LINK,
                                          kPortraitRise,
                                          kPortraitForward,
                                          0,
                                          kPortraitFov,
                                          kPortraitFar,
                                          1,
                                          0,
                                          0,
                                          kNoHead};
        UiCardPortraitRender(e.model, e.background, target, camera, &drawList);
    }

    // Every card on the row now gets a fresh portrait in the next target.
    void UpdatePortraits() {
        if (!portraits || !FrIsShown(frame) || !GrDevExists()) return;
        for (uint32_t i = 0; i < entries.Count(); ++i) {
            Entry& e = entries[i];
            if (!e.used || !e.model) continue;
            // Stays 0 when the carousel does not answer, and the card is then skipped.
            uint32_t placed = 0;
            FrSendMsg(Carousel(), UI_CARDSEL_MSG_IS_PLACED, i, reinterpret_cast<FrWord>(&placed));
            if (!placed) continue;
            // Each placed card takes the next target. With ringNext 6 and three placed cards,
            // targets 6, 7 and 0 are drawn and the next update starts at 1. A ninth placed card in
            // one update would draw over the first one's target, so at most
            // UI_CHSELECTOR_PORTRAITS cards can show their own portrait.
            const uint32_t k = ringNext;
            ringNext = (ringNext + 1) % UI_CHSELECTOR_PORTRAITS;
            RenderPortrait(e, ring[k]);
            const UiCardSelectMaterial m{i, ringMaterials[k]};
            FrSendMsg(Carousel(), UI_CARDSEL_MSG_SET_MATERIAL, reinterpret_cast<FrWord>(&m), 0);
        }
    }
    void FreeEntries() {
        for (Entry& e : entries) FreeEntry(e);
        entries.Clear();
    }

    // Gives the first used entry with that name, or UI_CARD_NONE for a null or empty name and for
    // no match. Freed slots are passed over by their used word.
    uint32_t Find(const char16_t* name) const {
        if (!name || !name[0]) return UI_CARD_NONE;
        for (uint32_t i = 0; i < entries.Count(); ++i)
            if (entries[i].used && StrCmpW(entries[i].info.name, name, GC_CHAR_NAME_CHARS) == 0)
                return i;
        return UI_CARD_NONE;
    }

    void OnCreate(FrWord) {
        // Made before any card can be added: Add and the remove message both use this material for
        // a free slot.
        empty = UiCardSelectMaterialFromFile(UI_CHSELECTOR_EMPTY_FILE, 32, 0);
        FrCreate(frame, FRAME_STYLE_FILL_PARENT, kCarousel, UiCardSelectProc,
                 reinterpret_cast<FrWord>(&kParams), u"Carousel");
        FrSubscribe(frame, FR_MSG_UPDATE);
        if (GrDevExists() && (GrDevGetSetting(nullptr, GR_SET_DEVICE_FLAGS) & kRenderTargetsBit))
            CreateRing();
    }

    // A null pair, or a null first word, adds a free slot: the entry stays zeroed and the card
    // gets the empty picture. For a character the record is copied, so the caller's may go away
    // afterwards; the model gets a reference of its own, which FreeEntry gives back.
    void Add(const FrWord* pair) {
        Entry e{};
        const auto* info = pair ? reinterpret_cast<const GcCharInfo*>(pair[0]) : nullptr;
        HGrMaterial face = empty;
        HGrMaterial region = nullptr;
        if (info) {
            e.used = 1;
            e.info = *info;
            e.model = reinterpret_cast<CUiChModel*>(pair[1]);
            if (e.model) e.model->AddRef();
            region = UiCardSelectMaterialFromFile(
                UiChSelectorGetRegionFile(UiChSelectorGetRegion(info)), 0, 0);
            if (region) face = region;
            // The portraits' background: the picture over the whole target.
            if (region) {
                const float whole[4] = {-1, 1, 1, -1};
                e.background = GrBuildRectModel(whole, 1, 0.5f, region);
            }
        }
        // Entry and card are appended in the same call, which gives both the same index.
        entries.Append(e);
        const UiCardSelectAdd card{1, face, 0, 0, 1, 1};
        FrSendMsg(Carousel(), UI_CARDSEL_MSG_ADD, reinterpret_cast<FrWord>(&card), 0);
        HandleCloseSafe(region);
    }

    // The band under the cards: a 502-unit end of the picture at each side
    // and its middle stretched between; a narrower selector shows half of
    // each end.
    void PaintBand(float width) {
        // The texture is 1024 texels wide: 502 + 20 + 502. At width 1200 the ends cover 0 to 502
        // and 698 to 1200, and the 20 middle texels stretch over the 196 units between. At width
        // 600 the halves show texels 0 to 300 and 724 to 1024 without stretching.
        char16_t name[8];
        FileMakeName(UI_CHSELECTOR_BAND_FILE, name);
        const uint32_t tex[2] = {1024, 256};
        auto piece = [&](float x0, float x1, uint32_t u, uint32_t texels) {
            const float r[4] = {x0, 0, x1, 256};
            const uint32_t origin[2] = {u, 0}, size[2] = {texels, 256};
            FrContentAddTexture(frame, r, name, tex, origin, size, 7, 18, 0, nullptr);
        };
        if (width >= 1004) {
            piece(0, 502, 0, 502);
            piece(502, width - 502, 502, 20);
            piece(width - 502, width, 522, 502);
        } else if (width > 0) {
            const uint32_t half = uint32_t(width * 0.5f);
            piece(0, width * 0.5f, 0, half);
            piece(width * 0.5f, width, 1024 - half, half);
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (!n || n->childId != kCarousel || n->code != UI_CARD_NOTIFY_CHOSEN) return;
                auto* record = reinterpret_cast<uint32_t*>(n->word1);
                ASSERTMSG(record && record[1] < entries.Count(), "UiChSelector: no such card");
                const Entry& e = entries[record[1]];
                // Lives on this stack, and the name points into the entry, so the parent has to
                // use or copy both before it returns and before it removes or clears the slot.
                UiChSelectorChoice choice{e.used ? e.info.name : nullptr, record[0], record[1]};
                FrNotifyParent(frame, 7, reinterpret_cast<FrWord>(&choice), 0);
                return;
            }
            case FR_MSG_UPDATE:
                UpdatePortraits();
                return;
            case FR_MSG_SHOW_CHANGED:
                if (FrIsShown(frame)) FrSendMsg(Carousel(), UI_CARDSEL_MSG_RESTART, 0, 0);
                return;
            case FR_MSG_PAINT:
                if (w) PaintBand(reinterpret_cast<const FramePaintInfo*>(w)->width);
                return;
            default:
                return;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case UI_CHSELECTOR_MSG_ADD:
                Add(reinterpret_cast<const FrWord*>(w));
                return;
            case UI_CHSELECTOR_MSG_CLEAR:
                FrSendMsg(Carousel(), UI_CARDSEL_MSG_CLEAR, 0, 0);
                FreeEntries();
                return;
            case UI_CHSELECTOR_MSG_SELECT: {
                const auto* name = reinterpret_cast<const char16_t*>(w);
                if (!name) {
                    FrSendMsg(Carousel(), UI_CARDSEL_MSG_SELECT, UI_CARD_NONE, 0);
                    return;
                }
                // A name that is not found, the empty one included, leaves the selection alone;
                // only a null name clears it.
                const uint32_t i = Find(name);
                if (i != UI_CARD_NONE) FrSendMsg(Carousel(), UI_CARDSEL_MSG_SELECT, i, 0);
                return;
            }
            case UI_CHSELECTOR_MSG_INDEX:
                // Preset, so that the caller reads UI_CARD_NONE when the carousel gives no answer.
                if (l) {
                    *reinterpret_cast<uint32_t*>(l) = UI_CARD_NONE;
                    FrSendMsg(Carousel(), UI_CARDSEL_MSG_GET_SELECTED, 0, l);
                }
                return;
            case UI_CHSELECTOR_MSG_REMOVE: {
                const uint32_t i = Find(reinterpret_cast<const char16_t*>(w));
                if (i == UI_CARD_NONE) return;
                // The card stays on the row with the empty picture, so later indexes do not shift:
                // after removing card 1 of three, the last is still 2.
                FreeEntry(entries[i]);
                const UiCardSelectMaterial m{i, empty};
                FrSendMsg(Carousel(), UI_CARDSEL_MSG_SET_MATERIAL, reinterpret_cast<FrWord>(&m), 0);
                return;
            }
            case UI_CHSELECTOR_MSG_RENAME: {
                const auto* names = reinterpret_cast<const char16_t*>(w);
                if (!names) return;
                // Each name field may fill all 20 characters without a terminator; the extra
                // zeroed one ends the copy for Find. The sizes are in bytes, two for each
                // character.
                char16_t old[GC_CHAR_NAME_CHARS + 1] = {};
                MemCopy(old, names, 2 * GC_CHAR_NAME_CHARS);
                const uint32_t i = Find(old);
                if (i == UI_CARD_NONE) return;
                // Only the record's name changes: the carousel knows the card by index and needs
                // no message.
                MemCopy(entries[i].info.name, names + GC_CHAR_NAME_CHARS, 2 * GC_CHAR_NAME_CHARS);
                return;
            }
            default:
                return;
        }
    }
};

}  // namespace

uint32_t UiChSelectorProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CUiChSelector>::Proc(msg, w, l);
}
