/*
 * Lets the player try face, hair, skin colour, size and sex on a doll and sends the result as a
 * character message once a question is confirmed. The window owns the choices: a picker or the
 * slider reports what was picked, and the window brings it into range, stores it, shows it on the
 * preview and sends it back as the control's selection. A picker is a strip of portraits, one doll
 * for each possible value. The limits depend on profession and sex, so they have to be set before
 * the choices and again when the sex changes.
 */
#include "Products/Zv/Win/GmStylistWindow.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"

#include <cstring>
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Win/GmHairStyle.h"
#include "Products/Zv/Win/GmTimerBlend.h"
#include "client/game/AcctCli.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharData.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstChar.h"
#include "client/game/ItCli.h"
#include "client/game/ConstText.h"

namespace {

constexpr uint32_t kTextGender = 84439, kTextHelm = 84440, kTextApply = 87740, kTextRandom = 34,
                   kTextCost = 87541, kTextCostSex = 87542, kTextInfo = 87540,
                   kTextInfoNone = 87739, kTextNoCredit = 87741, kTextAskMakeover = 87543,
                   kTextAskSexChange = 87544;
constexpr uint32_t kSoundApply = 0x1023876;
constexpr uint32_t kColourSelected = 0xFFF0D050u, kColourPlain = 0xFF100060u;
constexpr uint32_t kSets = 3, kProfessions = 11;
// Sent by a picker to its portraits: an appearance word, a selected flag, and an opacity as float
// bits.
constexpr uint32_t kPortraitShow = 64, kPortraitMark = 65,
                   kPortraitBlend = 66;  // portrait class messages
// A portrait's frame art: around the doll, or 4 units larger on every side
// when it is the chosen one. Each file is one picture stretched over its
// rectangle; its middle is clear.
constexpr uint32_t kFileFrame = 0x102378b, kFileFrameChosen = 0x103f08a;
constexpr float kFrameGrowth = 4;
constexpr uint32_t kArtMark = 64, kArtLayer = 4;  // the art's class message and layer
constexpr uint32_t kPortraitSide = 84, kPortraitGap = 4;
constexpr float kBlendStep = 0.015f;

// A float in a message word's bits.
FrWord pFloatWord(float v) {
    // Copies the bits instead of converting the value: 1.0f becomes 0x3F800000, not 1.
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// For one profession, sex and hair style, the style that the hair colour portraits show in its
// place.
struct ThumbRow {
    uint32_t profession, sex, style, replacement;
};
constexpr ThumbRow kThumbRows[] = {
    {4, 0, 19, 15}, {3, 0, 0, 3},  {3, 0, 4, 3},   {3, 0, 5, 3},  {3, 0, 6, 3},  {3, 0, 7, 3},
    {3, 0, 8, 3},   {3, 0, 17, 3}, {3, 0, 18, 3},  {3, 0, 19, 3}, {3, 1, 4, 3},  {1, 0, 0, 3},
    {1, 0, 1, 3},   {1, 0, 21, 3}, {1, 1, 20, 10}, {2, 0, 17, 4}, {2, 0, 20, 4}, {2, 1, 22, 2},
    {10, 0, 1, 0},  {10, 1, 6, 3}, {8, 0, 2, 3},   {9, 0, 3, 2},
};

uint32_t pField(uint32_t field, uint32_t word) { return CharDataAppearanceGet(field, word); }

// The local player's appearance: its composite's word, else its player record's.
uint32_t pCurrentAppearance() {
    // Read afresh on each call, so nothing here holds on to a word that has since changed.
    const uint32_t agent = CharCliGetControlledAgentId();
    const CharCliComposite* c = CharCliAgentGetComposite(agent);
    return c ? c->appearance : CharCliAgentGetAppearance(agent);
}

uint32_t pScaleOf(uint32_t word) {
    return GmHairStyleScaleFromField(pField(CHAR_APPEAR_BODY_SCALE, word));
}

// The word with its sex field set.
uint32_t pWithSex(uint32_t word, uint32_t sex) {
    // Packing all ones yields the field's mask, which relies on CharDataAppearancePack cutting the
    // value to the field's width. The other fields keep their bits.
    const uint32_t mask = CharDataAppearancePack(CHAR_APPEAR_SEX, 0xFFFFFFFFu);
    return (word & ~mask) | CharDataAppearancePack(CHAR_APPEAR_SEX, sex);
}

// Choices of an appearance part summed over the three appearance sets.
uint32_t pPartCount(uint32_t part, uint32_t profession, uint32_t sex) {
    // Professions 0 to 10 are looked up; a larger number counts as having no choices.
    if (profession >= kProfessions) return 0;
    uint32_t n = 0;
    for (uint32_t s = 0; s < kSets; ++s) n += ConstCharGetAppearanceCount(part, s, profession, sex);
    return n;
}

// The highest index among count choices (0 when there is none).
uint32_t pHighest(uint32_t count) { return count ? count - 1 : 0; }

uint32_t pRemaining(uint32_t feature) { return AcctCliGetFeatureRemaining(feature); }

// ---- Portrait -------------------------------------------------------------------------------

UiArtListSet<2>& pFrameArt() {
    // One set shared by all portraits: index 0 is the plain frame and index 1 the chosen one.
    // CPortraitArt turns its flag into this index, so the order of kFrameArtFiles matters.
    static UiArtListSet<2> art;
    return art;
}
constexpr UiArtListFile kFrameArtFiles[2] = {
    {0, UI_SKIN_BLEND_DEFAULT, 0, {64, 64}, {64, 64}, kFileFrame, 1},
    {0, UI_SKIN_BLEND_DEFAULT, 0, {64, 64}, {64, 64}, kFileFrameChosen, 1},
};

// The frame art over a portrait (its child 1, above the doll, passing the
// mouse on): the plain frame over the doll's rectangle, or the chosen one
// over the whole portrait, 4 units larger on every side.
struct CPortraitArt {
    FrameId frame;
    bool chosen = false;

    static void ClassStart() { pFrameArt().Take(kFrameArtFiles); }
    static void ClassStop() { pFrameArt().Release(); }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_PAINT) return;
        const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
        if (!info || !(info->layerMask & (1u << kArtLayer))) return;
        const HFrameImageList list = pFrameArt()[chosen ? 1 : 0];
        if (!list) return;
        // In a portrait of 84 units the plain frame runs from 4 to 80, where the doll lies, and
        // the chosen one from 0 to 84.
        const float in = chosen ? 0 : kFrameGrowth;
        const float r[4] = {in, in, info->width - in, info->height - in};
        FrContentAddImage(frame, r, list, 0, kArtLayer, nullptr);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        // A picker's rebuild marks all its portraits, so a flag that has not changed returns
        // without a repaint.
        if (msg->msgId != kArtMark || chosen == (w != 0)) return;
        chosen = w != 0;
        FrInvalidate(frame);
    }
};

uint32_t pPortraitArtProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CPortraitArt>::Proc(msg, w, l);
}

struct CPortrait {
    FrameId frame;

    FrameId Doll() const { return FrGetChild(frame, 0); }
    FrameId Art() const { return FrGetChild(frame, 1); }

    void OnCreate(FrWord) {
        // Doll and Art find these two children by their ids, 0 and 1.
        const FrameId doll =
            FrCreate(frame, uint32_t{GM_DOLL_STYLE_BACKDROP}, 0, GmDoll, 0, nullptr);
        const uint32_t mouse[3] = {0, 0, GM_DOLL_FOCUS_ROWS};
        FrSendMsg(doll, GM_DOLL_MOUSE, reinterpret_cast<FrWord>(mouse), 0);
        const FrameId art =
            FrCreate(frame, FRAME_STYLE_FILL_PARENT, 1, pPortraitArtProc, 0, nullptr);
        // The art must lie above the doll yet leave the mouse alone, or it would take the presses
        // by which the portrait is chosen.
        FrSetZOrder(art, 1);
        FrSetMouseFlags(art, 0, FR_MOUSE_DEFAULT | FR_MOUSE_WHEEL);
        FrSetMouseFlags(frame, 9, 0);
    }

    // The doll inside the chosen frame's 4 units, the art over the whole portrait.
    void Layout(const FrameLayoutMsg* m) {
        if (!m) return;
        // A portrait of 84 leaves the doll 84 - 8 = 76. In a very small frame the size is held at
        // 0 instead of going negative.
        const float w = m->clientWidth - 2 * kFrameGrowth, h = m->clientHeight - 2 * kFrameGrowth;
        FrSetPosition(Doll(), FrPoint{kFrameGrowth, kFrameGrowth},
                      FrSize{w > 0 ? w : 0, h > 0 ? h : 0});
    }

    void Show(uint32_t word) {
        // Leaves the doll at opacity 0; the picker's blend then raises it through kPortraitBlend.
        // Whoever sends kPortraitShow therefore has to start the blend afterwards, as
        // COptions::Rebuild does.
        FrSendMsg(Doll(), GM_DOLL_APPEARANCE, word, 0);
        const uint32_t focus[2] = {3, 1};
        FrSendMsg(Doll(), GM_DOLL_FOCUS, reinterpret_cast<FrWord>(focus), 0);
        FrSendMsg(Doll(), GM_DOLL_ALPHA, 0, 0);
    }

    void Mark(bool selected) {
        // The selection shows in two places, the backdrop colour behind the doll and the frame art
        // above it, and both have to change together.
        const uint32_t rec[2] = {selected ? kColourSelected : kColourPlain, 1};
        FrSendMsg(Doll(), GM_DOLL_BACKDROP, reinterpret_cast<FrWord>(rec), 0);
        FrSendMsg(Art(), kArtMark, selected, 0);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT) Layout(reinterpret_cast<const FrameLayoutMsg*>(w));
        if (msg->msgId != FR_MSG_MOUSE_DOWN) return;
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        // Sends no index, because the strip takes it from the portrait's child id.
        if (m->button == 0) FrNotifyParent(frame, GM_HAIR_PICKER_NOTIFY_CHOSEN, 0, 0);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == kPortraitShow) Show(static_cast<uint32_t>(w));
        if (msg->msgId == kPortraitMark) Mark(w != 0);
        // The word already holds float bits from pFloatWord and is handed on unchanged.
        if (msg->msgId == kPortraitBlend) FrSendMsg(Doll(), GM_DOLL_ALPHA, w, 0);
    }
};

uint32_t pPortraitProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CPortrait>::Proc(msg, w, l);
}

// The strip of portraits passes a chosen portrait's index on to its picker.
struct CStrip {
    FrameId frame;

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // COptions::Recreate numbers the portraits from 0, so the child id is the index.
        if (n->code == GM_HAIR_PICKER_NOTIFY_CHOSEN)
            FrNotifyParent(frame, GM_HAIR_PICKER_NOTIFY_CHOSEN, n->childId, 0);
    }
};

uint32_t pStripProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CStrip>::Proc(msg, w, l);
}

// ---- Option picker --------------------------------------------------------------------------

struct COptions {
    FrameId frame;
    uint32_t selected = GM_HAIR_NO_CHOICE;
    // base is the appearance word the portraits start from, field the part they vary, and highest
    // the last index, inclusive: a highest of 0 still means one portrait.
    uint32_t base = 0, field = CHAR_APPEAR_FACE, highest = 0;
    float scroll = 0;  // how far the row of portraits is moved left in the strip
    float width = 0;   // the picker's width at its last layout
    // Set when a scroll is asked for before the picker has a width; the next layout then carries
    // it out.
    bool pending = false;
    GmTimerBlend blend{kBlendStep};

    FrameId Strip() const { return FrGetChild(frame, 0); }

    void OnCreate(FrWord) {
        // The strip clips the portraits scrolled out of it.
        FrCreate(frame, FRAME_STYLE_VIEWPORT, 0, pStripProc, 0, u"Icons");
        FrSetForm(frame, u"GmView-StylistOptions");
    }

    static float Left(uint32_t index) {
        // Index 0 starts at 4 and index 3 at 4 + 3 * 88 = 268.
        return kPortraitGap + float(kPortraitSide + kPortraitGap) * static_cast<float>(index);
    }

    // Portraits of 84 x 84 units in a row, 4 apart, moved left by the scroll.
    void Place() {
        // Positions depend on scroll, so this has to run after each change to it.
        for (uint32_t i = 0; i <= highest; ++i)
            if (const FrameId p = FrGetChild(Strip(), i))
                FrSetPosition(p, FrPoint{Left(i) - scroll, 2},
                              FrSize{kPortraitSide, kPortraitSide});
    }

    // Scrolls the least that brings the selected portrait (and its gaps) into
    // the strip, which fills the picker; before the picker has a width, at
    // its first layout.
    void ScrollToSelected() {
        pending = width <= 0;
        if (pending || selected > highest) return;
        // Both edges take in the gap beside the portrait. With a width of 300 and scroll 0, index
        // 5 spans 440 to 532 and scroll becomes 232. Going from there to index 2, which starts at
        // 176, sets it to 176. A portrait already in full view leaves it alone.
        const float left = Left(selected) - kPortraitGap,
                    right = Left(selected) + kPortraitSide + kPortraitGap;
        if (left < scroll)
            scroll = left;
        else if (right > scroll + width)
            scroll = right - width;
        if (scroll < 0) scroll = 0;
        Place();
    }

    // The appearance a portrait shows: the base with its index in the field.
    uint32_t Word(uint32_t index) const {
        // GmHairStyleApply takes style, hair colour, skin, face and scale in this order, which is
        // not the order of enum Choice; none leaves a part as the base has it.
        const uint32_t none = GM_HAIR_NO_CHOICE;
        switch (field) {
            case CHAR_APPEAR_FACE:
                return GmHairStyleApply(base, none, none, none, index, none, false);
            case CHAR_APPEAR_HAIR_COLOR: {
                // The colours are shown on the style in the base word, or on its replacement from
                // kThumbRows, and not on a style just picked in the window.
                const uint32_t style = GmHairStyleThumbnailStyle(
                    pField(CHAR_APPEAR_PROFESSION, base), pField(CHAR_APPEAR_SEX, base),
                    pField(CHAR_APPEAR_HAIR_STYLE, base));
                return GmHairStyleApply(base, style, index, none, none, none, false);
            }
            case CHAR_APPEAR_HAIR_STYLE:
                return GmHairStyleApply(base, index, none, none, none, none, false);
            default:
                return GmHairStyleApply(base, none, none, index, none, none, false);
        }
    }

    void Mark(uint32_t index, bool on) const {
        // An index without a portrait is passed over, which covers a selection left from a longer
        // row.
        if (const FrameId p = FrGetChild(Strip(), index)) FrSendMsg(p, kPortraitMark, on, 0);
    }

    void Rebuild() {
        // Refreshes the portraits that exist and creates none. Showing a word drops its doll to
        // opacity 0, so the blend is started again after the loop; without that the row would stay
        // invisible.
        for (uint32_t i = 0; i <= highest; ++i)
            if (const FrameId p = FrGetChild(Strip(), i)) {
                FrSendMsg(p, kPortraitShow, Word(i), 0);
                FrSendMsg(p, kPortraitMark, i == selected, 0);
            }
        blend.Start(frame);
    }

    void Recreate() {
        // The new portraits take the same ids as the old ones, so the old ones go first. Base and
        // field are used as they stand, which is why the field has to be set earlier.
        FrDestroyChildren(Strip());
        for (uint32_t i = 0; i <= highest; ++i) FrCreate(Strip(), 0, i, pPortraitProc, 0, nullptr);
        scroll = 0;
        Place();
        Rebuild();
    }

    void Select(uint32_t index) {
        // Unmarks first, so that selecting the current index again leaves it marked. The scroll is
        // not touched here.
        Mark(selected, false);
        selected = index;
        Mark(selected, true);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT) {
            if (const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w)) width = m->clientWidth;
            // The width was just stored, so a scroll put off earlier can now be worked out.
            if (pending) ScrollToSelected();
            return;
        }
        // A negative result means the message is no tick of a blend and is looked at further
        // below.
        if (const float t = GmTimerBlendSeconds(msg, w); t >= 0) {
            const FrWord value = pFloatWord(blend.Advance(frame, t));
            for (uint32_t i = 0; i <= highest; ++i)
                if (const FrameId p = FrGetChild(Strip(), i))
                    FrSendMsg(p, kPortraitBlend, value, 0);
            return;
        }
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code != GM_HAIR_PICKER_NOTIFY_CHOSEN) return;
        const uint32_t index = static_cast<uint32_t>(n->word1);
        ASSERTMSG(index <= highest, "GmHairStyleOptions: portrait index beyond the highest");
        // The picker does not mark the portrait itself. It reports the index and waits for
        // GM_HAIR_PICKER_SELECT, so the mark follows the choice the window has stored.
        FrNotifyParent(frame, GM_HAIR_PICKER_NOTIFY_CHOSEN, index, 0);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        const uint32_t v = static_cast<uint32_t>(w);
        switch (msg->msgId) {
            // A new base redraws the portraits, a new highest replaces them, and a new field is
            // merely stored until one of the others makes it visible.
            case GM_HAIR_PICKER_BASE:
                base = v;
                Rebuild();
                break;
            case GM_HAIR_PICKER_SELECT:
                Select(v);
                break;
            case GM_HAIR_PICKER_HIGHEST:
                highest = v;
                Recreate();
                break;
            case GM_HAIR_PICKER_FIELD:
                field = v;
                break;
            case GM_HAIR_PICKER_REBUILD:
                Rebuild();
                ScrollToSelected();
                break;
            default:
                break;
        }
    }
};

// ---- Preview --------------------------------------------------------------------------------

struct CPreview {
    FrameId frame;
    // A part without a choice is taken from the player's current appearance.
    uint32_t style = GM_HAIR_NO_CHOICE, hairColour = GM_HAIR_NO_CHOICE, scale = GM_HAIR_NO_CHOICE,
             skin = GM_HAIR_NO_CHOICE, face = GM_HAIR_NO_CHOICE;
    bool headgear = false, sexChange = false;
    GmTimerBlend blend{kBlendStep};

    FrameId Doll() const { return FrGetChild(frame, 0); }

    void OnCreate(FrWord) {
        FrCreate(frame,
                 uint32_t{GM_DOLL_STYLE_BACKDROP | GM_DOLL_STYLE_SCALED} | FRAME_STYLE_FILL_PARENT,
                 0, GmDoll, 0, nullptr);
        // The equipment events arrive in OnClassMsg and redraw the doll, so a change of armour
        // shows while the window is open.
        FrSubscribe(frame, ITEM_EVENT_EQUIPPED);
        FrSubscribe(frame, ITEM_EVENT_UNEQUIPPED);
        Redraw(true);
    }

    // The local player's equipment and the chosen appearance.
    void Redraw(bool restart) {
        const uint32_t inventory = ItCliGetInventoryId();
        const uint32_t flags8 = CharCliGetFlags8();
        // Empty slots are sent too, as item 0, so an item taken off since the last redraw leaves
        // the doll. Without an inventory all slots go out empty.
        for (uint32_t s = 0; s < ITEM_EQUIP_SLOTS; ++s) {
            uint32_t shown = 0;
            uint32_t item = inventory ? ItCliInventoryGetEquipped(inventory, s, &shown) : 0;
            // Slots 7 and 8 depend on a bit of their own, 0x20 and 0x80. With the bit clear the
            // slot is sent as empty even when an item is equipped there.
            if ((s == 7 && !(flags8 & 0x20)) || (s == 8 && !(flags8 & 0x80))) item = 0;
            const ItCliItemData* d = item ? ItCliItemGetData(item) : nullptr;
            const uint32_t rec[3] = {item, s, d ? d->colour : 0u};
            FrSendMsg(Doll(), GM_DOLL_EQUIP, reinterpret_cast<FrWord>(rec), 0);
        }
        // A mask followed by the value for it: the hide bit is set while headgear is off and
        // cleared while it is on.
        const uint32_t helm[2] = {GM_DOLL_FLAG_HIDE_HELM, headgear ? 0u : GM_DOLL_FLAG_HIDE_HELM};
        FrSendMsg(Doll(), GM_DOLL_FLAGS, reinterpret_cast<FrWord>(helm), 0);
        FrSendMsg(
            Doll(), GM_DOLL_APPEARANCE,
            GmHairStyleApply(pCurrentAppearance(), style, hairColour, skin, face, scale, sexChange),
            0);
        // What follows is the fade. The opacity goes back to its start at once, so the changed
        // doll is not seen at full strength before the first tick.
        if (!restart) return;
        FrSendMsg(Doll(), GM_DOLL_ALPHA, pFloatWord(blend.from), 0);
        blend.Start(frame);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (const float t = GmTimerBlendSeconds(msg, w); t >= 0)
            FrSendMsg(Doll(), GM_DOLL_ALPHA, pFloatWord(blend.Advance(frame, t)), 0);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        const uint32_t v = static_cast<uint32_t>(w);
        switch (msg->msgId) {
            case GM_HAIR_PREVIEW_FACE:
                face = v;
                break;
            case GM_HAIR_PREVIEW_SEX_CHANGE:
                sexChange = v != 0;
                break;
            case GM_HAIR_PREVIEW_HAIR_COLOR:
                hairColour = v;
                break;
            case GM_HAIR_PREVIEW_STYLE:
                style = v;
                break;
            case GM_HAIR_PREVIEW_SKIN:
                skin = v;
                break;
            case GM_HAIR_PREVIEW_HEADGEAR:
                headgear = v != 0;
                break;
            case GM_HAIR_PREVIEW_SCALE:
                // The slider can send many values in a row. Redrawing without the fade keeps the
                // doll from dropping back to its starting opacity at each step.
                scale = v;
                Redraw(false);
                return;
            case ITEM_EVENT_EQUIPPED:
            case ITEM_EVENT_UNEQUIPPED:
                // There is nothing to store, but the break leads to the redraw below, while an
                // unknown message returns before it.
                break;
            default:
                return;
        }
        Redraw(true);
    }
};

// ---- Window ---------------------------------------------------------------------------------

enum Choice : uint32_t { kFace, kHairColour, kStyle, kSkin, kScale, kChoices };
// These tables are indexed by Choice and have to keep its order. kScale comes last because loops
// that stop before it mean the four portrait pickers; kPart therefore has no element for it.
constexpr uint32_t kPreviewMsg[kChoices] = {GM_HAIR_PREVIEW_FACE, GM_HAIR_PREVIEW_HAIR_COLOR,
                                            GM_HAIR_PREVIEW_STYLE, GM_HAIR_PREVIEW_SKIN,
                                            GM_HAIR_PREVIEW_SCALE};
constexpr uint32_t kPicker[kChoices] = {GM_HAIR_CHILD_FACE_PICKER, GM_HAIR_CHILD_COLOR_PICKER,
                                        GM_HAIR_CHILD_STYLE_PICKER, GM_HAIR_CHILD_SKIN_PICKER,
                                        GM_HAIR_CHILD_SIZE};
constexpr uint32_t kPart[kChoices - 1] = {CHAR_APPEAR_FACE, CHAR_APPEAR_HAIR_COLOR,
                                          CHAR_APPEAR_HAIR_STYLE, CHAR_APPEAR_SKIN};

struct CWindow {
    FrameId frame;
    // The chosen value for each Choice, brought into range by Set against the inclusive limits in
    // highest.
    uint32_t choice[kChoices] = {};
    uint32_t highest[kChoices] = {};
    bool sexChange = false;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    uint32_t Sex(uint32_t word) const {
        // The exclusive or turns the stored sex over while a change is chosen: 0 becomes 1 and 1
        // becomes 0.
        return pField(CHAR_APPEAR_SEX, word) ^ (sexChange ? 1 : 0);
    }

    void Button(uint32_t style, uint32_t id, const char16_t* name, uint32_t text) {
        CtlBtnSetText(FrCreate(frame, style, id, UiCtlBtn, 0, name), TextEncodeId(text));
    }

    void Label(const char16_t* name, uint32_t text) {
        CtlTextSetText(FrCreate(frame, 0, 0, CtlTextProc, 0, name), TextEncodeId(text));
    }

    void OnCreate(FrWord) {
        Button(0x2100, GM_HAIR_CHILD_GENDER, u"CheckboxGender", kTextGender);
        Button(0x2100, GM_HAIR_CHILD_HELM, u"CheckboxHelm", kTextHelm);
        Button(0x8000, GM_HAIR_CHILD_APPLY, u"Apply", kTextApply);
        Button(0, GM_HAIR_CHILD_CANCEL, u"Cancel", TEXT_CANCEL);
        Button(0, GM_HAIR_CHILD_RANDOM, u"Random", kTextRandom);
        FrCreate(frame, 0x440, GM_HAIR_CHILD_PREVIEW, GmHairStylePreview, 0, u"Preview");
        Label(u"FaceLabel", 84436);
        Label(u"StyleLabel", 84434);
        Label(u"ColorLabel", 84435);
        Label(u"ScaleLabel", 84438);
        Label(u"SkinColorLabel", 84437);
        FrCreate(frame, 0, GM_HAIR_CHILD_INFO, CtlTextProc, 0, u"InfoText");
        const FrameId cost = FrCreate(frame, 0, GM_HAIR_CHILD_COST, CtlTextProc, 0, u"CostText");
        CtlTextSetText(cost, TextEncodeId(kTextCost));
        FrShow(cost, false);
        const char16_t* names[4] = {u"FacePicker", u"HairColorPicker", u"HairStylePicker",
                                    u"SkinColorPicker"};
        // names runs in the same order as kPicker and kPart. The field goes out before Limits has
        // the portraits created, as they show that part.
        for (uint32_t c = 0; c < kScale; ++c) {
            const FrameId p = FrCreate(frame, 0, kPicker[c], GmHairStyleOptions, 0, names[c]);
            FrSendMsg(p, GM_HAIR_PICKER_FIELD, kPart[c], 0);
        }
        CtlSliderSetRange(FrCreate(frame, 0, GM_HAIR_CHILD_SIZE, UiCtlSliderSkin, 0, u"SizeSlider"),
                          0, static_cast<int32_t>(GM_HAIR_SCALE_HIGHEST));
        FrSetForm(frame, u"GmView-Hair");

        const uint32_t word = pCurrentAppearance();
        const uint32_t current[kChoices] = {
            pField(CHAR_APPEAR_FACE, word), pField(CHAR_APPEAR_HAIR_COLOR, word),
            pField(CHAR_APPEAR_HAIR_STYLE, word), pField(CHAR_APPEAR_SKIN, word), pScaleOf(word)};
        sexChange = false;
        FrSendMsg(Child(GM_HAIR_CHILD_PREVIEW), GM_HAIR_PREVIEW_SEX_CHANGE, 0, 0);
        // Has to come before the first Set, which wraps its value against highest.
        Limits();
        // Set ignores a scale equal to the stored one. If the initial 0 were left in place, a
        // current scale of 0 would not reach the preview or the slider.
        for (uint32_t c = 0; c < kChoices; ++c) choice[c] = GM_HAIR_NO_CHOICE;
        for (uint32_t c : {kStyle, kHairColour, kFace, kSkin, kScale}) Set(c, current[c]);
        UpdateCost();
        // Comes last because it also scrolls to the selection, which the pickers learn from Set.
        for (uint32_t c = 0; c < kScale; ++c)
            FrSendMsg(Child(kPicker[c]), GM_HAIR_PICKER_REBUILD, 0, 0);
    }

    void Limits() {
        const uint32_t word = pCurrentAppearance();
        // Sex includes a pending change, so sexChange has to be up to date before Limits runs.
        const uint32_t profession = pField(CHAR_APPEAR_PROFESSION, word), sex = Sex(word);
        // For a profession outside 1 to 10 the style, hair colour and skin counts are taken as 0,
        // which leaves a single portrait in each of those pickers.
        const bool known = profession >= 1 && profession <= 10;
        if (!known) LogPrintfA(kLogError, "GmHairStyle: profession %u has no styles", profession);
        highest[kFace] = pHighest(pPartCount(CHAR_APPEAR_FACE, profession, sex));
        highest[kStyle] = pHighest(known ? ConstCharGetHairStyleCount(profession, sex) : 0);
        highest[kHairColour] = pHighest(known ? ConstCharGetHairColorCount(profession) : 0);
        highest[kSkin] = pHighest(known ? ConstCharGetSkinColorCount(profession) : 0);
        highest[kScale] = GM_HAIR_SCALE_HIGHEST;
        for (uint32_t c = 0; c < kScale; ++c) {
            // The highest index creates the portraits from the base the picker still holds; the
            // base sent next redraws them with the sex now in effect.
            FrSendMsg(Child(kPicker[c]), GM_HAIR_PICKER_HIGHEST, highest[c], 0);
            FrSendMsg(Child(kPicker[c]), GM_HAIR_PICKER_BASE, pWithSex(word, sex), 0);
        }
    }

    void Set(uint32_t c, uint32_t requested) {
        // All changes of a choice come through here, so the stored value, the doll and the
        // control's selection stay in step.
        const uint32_t v = GmHairStyleWrapChoice(requested, highest[c]);
        // A slider notification that repeats the current value ends here, without a redraw or
        // another write to the slider.
        if (c == kScale && v == choice[c]) return;
        choice[c] = v;
        FrSendMsg(Child(GM_HAIR_CHILD_PREVIEW), kPreviewMsg[c], v, 0);
        if (c == kScale)
            CtlSliderSetValue(Child(GM_HAIR_CHILD_SIZE), static_cast<int32_t>(v));
        else
            FrSendMsg(Child(kPicker[c]), GM_HAIR_PICKER_SELECT, v, 0);
    }

    bool Gender() const { return CtlQuery66(Child(GM_HAIR_CHILD_GENDER)) != 0; }

    void UpdateCost() {
        const uint32_t word = pCurrentAppearance();
        // Compares with the player's present appearance, not with a record of edits, so picking
        // the old values again hides the cost and disables the button.
        const bool changed = sexChange || choice[kFace] != pField(CHAR_APPEAR_FACE, word) ||
                             choice[kHairColour] != pField(CHAR_APPEAR_HAIR_COLOR, word) ||
                             choice[kStyle] != pField(CHAR_APPEAR_HAIR_STYLE, word) ||
                             choice[kSkin] != pField(CHAR_APPEAR_SKIN, word) ||
                             choice[kScale] != pScaleOf(word);
        const uint32_t makeover = pRemaining(GM_HAIR_FEATURE_MAKEOVER),
                       sexCredits = pRemaining(GM_HAIR_FEATURE_SEX_CHANGE);
        const FrameId cost = Child(GM_HAIR_CHILD_COST);
        FrShow(cost, changed);
        // Matches the kind of credit Apply will ask for: with 0 makeovers and 2 sex changes left,
        // the sex change text appears even while the sex stays the same.
        CtlTextSetText(
            cost, TextEncodeId(sexChange || (!makeover && sexCredits) ? kTextCostSex : kTextCost));
        // Depends on a difference alone. Credits are checked in Apply, which answers with a notice
        // when none are left.
        FrEnable(Child(GM_HAIR_CHILD_APPLY), changed);
        CtlTextSetText(
            Child(GM_HAIR_CHILD_INFO),
            TextEncodeFmt(!makeover && !sexCredits ? kTextInfoNone : kTextInfo, TEXT_PARAM_NUM1,
                          makeover, TEXT_PARAM_NUM2, sexCredits, TEXT_PARAM_END));
    }

    void Dialog(uint32_t style, uint32_t text) {
        // All dialogs share one child id, so the old one has to go before the next is created.
        if (const FrameId old = Child(GM_HAIR_CHILD_DIALOG)) FrDestroy(old);
        const FrameId d = FrCreate(frame, style, GM_HAIR_CHILD_DIALOG, UiCtlMsgDlgSkin,
                                   reinterpret_cast<FrWord>(TextEncodeId(text)), u"Dialog");
        FrPushHandler(d, UiCtlDlg, 0);
        // The question gets button 6 for yes and 4 for no, and OnSystem acts on 6. The notice has
        // button 5 alone and so cannot lead to Accepted.
        if (style == 0x95000) {
            FrSendMsg(d, DLGMSG_SETBUTTON6, reinterpret_cast<FrWord>(TextEncodeId(TEXT_YES)), 0);
            FrSendMsg(d, DLGMSG_SETBUTTON4, reinterpret_cast<FrWord>(TextEncodeId(TEXT_NO)), 0);
        } else {
            FrSendMsg(d, DLGMSG_SETBUTTON5, reinterpret_cast<FrWord>(TextEncodeId(TEXT_OK)), 0);
        }
    }

    void Apply() {
        // A sex change needs a credit of its own kind. Other changes use a makeover, or a sex
        // change credit once makeovers are gone: with 0 and 1 left and the box clear, the sex
        // change question is asked. With 0 and 0 the kind is also sex change, and the notice
        // appears.
        const uint32_t kind = Gender() || !pRemaining(GM_HAIR_FEATURE_MAKEOVER)
                                  ? GM_HAIR_FEATURE_SEX_CHANGE
                                  : GM_HAIR_FEATURE_MAKEOVER;
        if (!pRemaining(kind)) {
            Dialog(0x22000, kTextNoCredit);
            return;
        }
        Dialog(0x95000, kind == GM_HAIR_FEATURE_SEX_CHANGE ? kTextAskSexChange : kTextAskMakeover);
    }

    void Accepted() {
        // Built when the question is answered, from the appearance and choices of that moment. The
        // count given to CharMsgSend has to match the two words of the array.
        const uintptr_t msg[2] = {
            GM_HAIR_MSG_APPEARANCE,
            GmHairStyleApply(pCurrentAppearance(), choice[kStyle], choice[kHairColour],
                             choice[kSkin], choice[kFace], choice[kScale], Gender())};
        CharMsgSend(msg, 2);
        char16_t name[16];
        FileMakeName(kSoundApply, name);
        UiSoundPlay(name, 0);
        // Comes last, because Gender reads a child of this frame and the choices belong to its
        // instance.
        FrDestroy(frame);
    }

    void Random() {
        const uint32_t word = pCurrentAppearance();
        const uint32_t profession = pField(CHAR_APPEAR_PROFESSION, word), sex = Sex(word);
        // Stops before kScale, so the size stays as it is. The counts come from pPartCount, while
        // Limits asks other functions for styles and colours; Set wraps the result against highest
        // in either case.
        for (uint32_t c = 0; c < kScale; ++c)
            Set(c, GmHairStyleRandomChoice(RandomInt(), pPartCount(kPart[c], profession, sex),
                                           choice[c]));
        UpdateCost();
    }

    void GenderChanged() {
        // Updated before Limits, which reads it through Sex.
        sexChange = Gender();
        FrSendMsg(Child(GM_HAIR_CHILD_PREVIEW), GM_HAIR_PREVIEW_SEX_CHANGE, sexChange, 0);
        Limits();
        for (uint32_t c = 0; c < kChoices; ++c) {
            // The other sex can have fewer faces or styles, so each stored value goes through Set
            // again, is wrapped if it lies past the new limit, and reaches the doll and its
            // control.
            const uint32_t v = choice[c];
            if (c == kScale) choice[c] = GM_HAIR_NO_CHOICE;  // set again even when unchanged
            Set(c, v);
        }
        UpdateCost();
        const uint32_t word = pCurrentAppearance();
        // Replaces the base that Limits sent: the portraits now have the normal scale whatever the
        // player's own size is.
        const uint32_t base =
            GmHairStyleApply(pWithSex(word, Sex(word)), GM_HAIR_NO_CHOICE, GM_HAIR_NO_CHOICE,
                             GM_HAIR_NO_CHOICE, GM_HAIR_NO_CHOICE, GM_HAIR_SCALE_NORMAL, false);
        for (uint32_t c = 0; c < kScale; ++c)
            FrSendMsg(Child(kPicker[c]), GM_HAIR_PICKER_BASE, base, 0);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // The slider's value or a portrait's index, depending on the child.
        const uint32_t v = static_cast<uint32_t>(n->word1);
        switch (n->childId) {
            case GM_HAIR_CHILD_APPLY:
                if (n->code == 6) Apply();
                return;
            case GM_HAIR_CHILD_DIALOG:
                // Accepted destroys the window, so no member may be used after it; the same holds
                // for Cancel below.
                if (n->code == DLGMSG_NOTIFY_BTN6) Accepted();
                return;
            case GM_HAIR_CHILD_CANCEL:
                if (n->code == 6) FrDestroy(frame);
                return;
            case GM_HAIR_CHILD_RANDOM:
                if (n->code == 6) Random();
                return;
            case GM_HAIR_CHILD_GENDER:
                if (n->code == 6) GenderChanged();
                return;
            case GM_HAIR_CHILD_HELM:
                if (n->code == 6)
                    FrSendMsg(Child(GM_HAIR_CHILD_PREVIEW), GM_HAIR_PREVIEW_HEADGEAR,
                              CtlQuery66(Child(GM_HAIR_CHILD_HELM)) != 0, 0);
                return;
            case GM_HAIR_CHILD_SIZE:
                // Moving and letting go are treated alike; if the release repeats the last value,
                // Set drops it.
                if (n->code == CTLSLIDER_NOTIFY_CHANGED || n->code == CTLSLIDER_NOTIFY_RELEASED) {
                    Set(kScale, v);
                    UpdateCost();
                }
                return;
            default:
                break;
        }
        // Reached for children without a case above; the four pickers are told apart by their ids
        // in kPicker.
        for (uint32_t c = 0; c < kScale; ++c)
            if (n->childId == kPicker[c] && n->code == GM_HAIR_PICKER_NOTIFY_CHOSEN) {
                Set(c, v);
                UpdateCost();
            }
    }
};

}  // namespace

uint32_t GmHairStyleThumbnailStyle(uint32_t profession, uint32_t sex, uint32_t style) {
    // The first matching row decides, and a style without a row comes back unchanged: (3, 0, 5)
    // gives 3, while (3, 1, 5) stays 5.
    for (const ThumbRow& r : kThumbRows)
        if (r.profession == profession && r.sex == sex && r.style == style) return r.replacement;
    return style;
}

// The window's own procedure. It creates its preview and pickers as child frames with the two
// procedures below and talks to them through class messages.
uint32_t GmHairStyle(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CWindow>::Proc(msg, w, l);
}
uint32_t GmHairStyleOptions(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<COptions>::Proc(msg, w, l);
}
uint32_t GmHairStylePreview(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CPreview>::Proc(msg, w, l);
}
