// The difficulty mode pair, its mode toggles and the invite button: frame
// classes that draw cells of image lists loaded while the class is in use.
#include "Products/Zv/Pt/PtButtons.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/ConstText.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

// Draws the party window's small picture controls and turns mouse presses into party client calls
// or notifications to the parent. The procedures at the end pass messages to a per-frame struct;
// painting asks one of the plain image functions for a cell number and adds that cell from a list
// shared by the whole class. The class start must have taken the lists before a picture can
// appear, and painting skips a null list. Party state is read anew at paint time, so handlers
// mostly just invalidate the frame. The commander, row menu and assist buttons sit on a base
// button, and their procedures catch the base's part painting first.
constexpr uint32_t kModeFile = 293027, kInviteFile = 301079, kHoverFile = 152636;
constexpr uint32_t kLayerImage = 0, kLayerHover = 5;

// Each class takes its image lists at class start and releases them at class
// stop; a second start or a stray stop is caught. The mode toggles' and the
// invite button's lists: the picture sheet and the hover.
enum : uint32_t { kListImage, kListHover };
using PtList = UiArtListSet<2>;

// The entries must stand in the order of kListImage and kListHover, because pDraw picks the lists
// by these indexes. The sheet width follows the cell count: 128 x 64 holds 5 x 2 cells of 22,
// enough for the toggles' 6, and 256 x 64 holds 11 x 2 = 22, enough for the invite sheet's 21.
void pStart(PtList& l, uint32_t file, uint32_t texW, uint32_t count, const char* who) {
    l.Take({{2, 7, 18, {22, 22}, {texW, 64}, file, count},
            {21, 14, 0x100000, {32, 32}, {32, 32}, kHoverFile, 1}},
           who);
}

// Each picture is added just when the paint message asks for its layer: bit 0 (value 1) for the
// image, bit 5 (value 32) for the hover, so a mask of 33 can add both. The hover list has a single
// cell, hence its fixed cell 0.
void pDraw(FrameId frame, const FramePaintInfo* info, const PtList& l, uint32_t cell, bool hover) {
    const float r[4] = {0, 0, info->width, info->height};
    if ((info->layerMask & (1u << kLayerImage)) && l.at[kListImage])
        FrContentAddImage(frame, r, l.at[kListImage], cell, kLayerImage, nullptr);
    if (hover && (info->layerMask & (1u << kLayerHover)) && l.at[kListHover])
        FrContentAddImage(frame, r, l.at[kListHover], 0, kLayerHover, nullptr);
}

void pTip(FrameId frame, uint32_t textId) {
    const EncodedText t = TextEncodeId(textId);
    // The size is in bytes and counts the terminator: a text of 5 characters gives (5 + 1) * 2 =
    // 12. Without the + 1 the tip would be handed a text with no end mark.
    FrSetTip(frame, 0, UiTipText, t, (StrLenW(t) + 1) * sizeof(char16_t));
}

bool pMayChoose() { return PyCliIsFlag7() != 0 && PyCliIsSessionActive() == 0; }

// ---- Mode toggle -----------------------------------------------------------------------

PtList& pModeList() {
    static PtList l;
    return l;
}

// A toggle knows just its own mode. Which mode the party uses is asked from the party client at
// each paint, so nothing here can go stale, but a change becomes visible only after something
// invalidates the frame: the session event, the mouse, or the pair's Refresh.
struct CModeToggle {
    FrameId frame;
    uint32_t mode;

    static void ClassStart() {
        // Six cells are two modes times the three states that PtModeToggleImage tells apart.
        pStart(pModeList(), kModeFile, 128, 6, "PtModeToggle: images loaded twice");
    }
    static void ClassStop() { pModeList().Release("PtModeToggle: images not loaded"); }

    void OnCreate(FrWord w) {
        // The create argument arrives as a pointer to a word, not as the word itself; a null
        // pointer means mode 0. CModePair passes 1 for the hard toggle and 0 for the normal one.
        mode = w ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w)) : 0;
        ASSERTMSG(mode < 2, "PtModeToggle: mode out of range");
        FrSetMouseFlags(frame, FR_MOUSE_DEFAULT, 0);
        pTip(frame, mode ? 61769 : 64897);
        // The session state is one half of pMayChoose, so this event can move an unchosen toggle
        // between its cells 0 and 2.
        FrSubscribe(frame, PY_EVENT_SESSION);
        FrInvalidate(frame);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_PAINT:
                pDraw(frame, reinterpret_cast<const FramePaintInfo*>(w), pModeList(),
                      PtModeToggleImage(mode, PyCliIsFlag4() ? 1 : 0, pMayChoose()),
                      FrIsMouseOver(frame));
                return;
            case FR_MSG_MOUSE_DOWN:
                // The request goes out on the press, not on the release, and nothing is changed
                // locally. The new choice shows once the party client reports it and the pair is
                // refreshed.
                if (reinterpret_cast<const FrameMouseMsg*>(w)->button == 0) PyCliSetMode(mode);
                return;
            case FR_MSG_MOUSE_OVER:
                FrInvalidate(frame);
                return;
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                m->size[0] = m->size[1] = 24;
                return;
            }
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord, FrWord) {
        if (msg->msgId == PY_EVENT_SESSION) FrInvalidate(frame);
    }
};

// ---- Mode pair -------------------------------------------------------------------------

struct CModePair {
    FrameId frame;

    FrameId Child(uint32_t c) const { return FrGetChild(frame, c); }

    // All three children must exist before Refresh runs, since it sets the caption's text and
    // repaints both toggles. The child ids, not the order of creation, decide the places in the
    // row.
    void OnCreate(FrWord) {
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, PT_MODES_CHILD_HARD, PtModeToggleProc, 1,
                 nullptr);
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, PT_MODES_CHILD_NORMAL, PtModeToggleProc, 0,
                 nullptr);
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, PT_MODES_CHILD_TEXT, CtlTextProc, 0, nullptr);
        Refresh();
    }

    // A new caption can have another width, so besides repainting the toggles this renews the
    // pair's own layout and its size within the parent. The caption uses the same two text ids as
    // the toggles' tips.
    void Refresh() {
        CtlTextSetText(Child(PT_MODES_CHILD_TEXT), TextEncodeId(PyCliIsFlag4() ? 61769 : 64897));
        FrInvalidate(Child(PT_MODES_CHILD_HARD));
        FrInvalidate(Child(PT_MODES_CHILD_NORMAL));
        FrInvalidateLayout(frame);
        FrUpdateSize(frame);
    }

    void OnClassMsg(FrameMsg* msg, FrWord, FrWord) {
        if (msg->msgId == PT_MODES_REFRESH) Refresh();
    }

    // The normal toggle, the hard toggle and the caption side by side.
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                const FrSize limit{m->maxWidth, m->maxHeight};
                float width = 0, height = 0;
                // Measuring and layout walk the children in the same order and sum the same
                // widths. Two toggles of 24 and a caption of 100 ask for 148, cut to the width on
                // offer; the height is that of the tallest child.
                for (const uint32_t c :
                     {PT_MODES_CHILD_NORMAL, PT_MODES_CHILD_HARD, PT_MODES_CHILD_TEXT}) {
                    const FrSize s = FrMeasure(Child(c), limit);
                    width += s.width;
                    height = std::max(height, s.height);
                }
                m->size[0] = std::min(m->maxWidth, width);
                m->size[1] = height;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                float x = 0;
                for (const uint32_t c :
                     {PT_MODES_CHILD_NORMAL, PT_MODES_CHILD_HARD, PT_MODES_CHILD_TEXT}) {
                    FrSize s = FrMeasure(Child(c), size);
                    // The caption gets what the toggles leave: in a frame 120 wide it is 120 - 48
                    // = 72. The lower bound keeps the width from going negative in a frame
                    // narrower than the two toggles.
                    if (c == PT_MODES_CHILD_TEXT) s.width = std::max(0.0f, size.width - x);
                    FrSetPosition(Child(c), FrPoint{x, (size.height - s.height) / 2}, s);
                    x += s.width;
                }
                return;
            }
        }
    }
};

// ---- Invite button ---------------------------------------------------------------------

PtList& pInviteList() {
    static PtList l;
    return l;
}

struct CInviteButton {
    FrameId frame;
    // Nonzero between a left press and the left release. The click is notified on the release, and
    // a release without an earlier press on this button is ignored.
    uint32_t pressed;
    uint32_t tip;

    static void ClassStart() {
        // The sheet holds 21 cells, of which this button draws 6 to 8. The row menu loads the same
        // file into a list of its own and draws cells 19 and 20.
        pStart(pInviteList(), kInviteFile, 256, 21, "PtInviteButton: images loaded twice");
    }
    static void ClassStop() { pInviteList().Release("PtInviteButton: images not loaded"); }

    void OnCreate(FrWord) {
        FrSetMouseFlags(frame, FR_MOUSE_DEFAULT, 0);
        tip = 68602;
        pTip(frame, tip);
        FrInvalidate(frame);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_PAINT: {
                const bool enabled = FrIsEnabled(frame) != 0;
                // The enabled state is read at paint time and governs both pictures: a disabled
                // button draws its disabled cell even while pressed, and no hover. That is why a
                // change of the enabled state has to repaint the frame below.
                pDraw(frame, reinterpret_cast<const FramePaintInfo*>(w), pInviteList(),
                      PtInviteButtonImage(enabled, pressed != 0), enabled && FrIsMouseOver(frame));
                return;
            }
            case FR_MSG_MOUSE_DOWN:
                if (reinterpret_cast<const FrameMouseMsg*>(w)->button == 0) {
                    pressed = 1;
                    FrInvalidate(frame);
                }
                return;
            case FR_MSG_MOUSE_UP:
                if (pressed && reinterpret_cast<const FrameMouseMsg*>(w)->button == 0) {
                    // The press is cleared before the parent hears of the click, so a handler that
                    // repaints or queries the button finds it released.
                    pressed = 0;
                    FrInvalidate(frame);
                    FrNotifyParent(frame, PT_INVITE_BUTTON_NOTIFY_CLICK, 0, 0);
                }
                return;
            case FR_MSG_MOUSE_OVER:
            case FR_MSG_ENABLE_CHANGED:
                FrInvalidate(frame);
                return;
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                m->size[0] = m->size[1] = 22;
                return;
            }
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord, FrWord) {
        // This lets another control trigger the button: the invite panel sends it when Enter is
        // pressed in the name box. Both ways end in the same notification, so the parent needs one
        // handler.
        if (msg->msgId == PT_INVITE_BUTTON_CLICK)
            FrNotifyParent(frame, PT_INVITE_BUTTON_NOTIFY_CLICK, 0, 0);
    }
};

// ---- Commander button ------------------------------------------------------------------

// The two states of the button and the hover.
enum : uint32_t { kCommanderStates, kCommanderHover };
using CommanderLists = UiArtListSet<2>;
CommanderLists& pCommanderLists() {
    static CommanderLists l;
    return l;
}

// The base button keeps the checked state and this struct only paints it. There is no field to
// hold in step; the paint asks the base each time.
struct CCommanderBtn {
    FrameId frame;

    static void ClassQuery(FrameClassInfo* info) {
        *info->baseProc = CtlBtnProc;
        *info->style |= CTLBTN_STYLE_TOGGLE;
    }
    static void ClassStart() {
        pCommanderLists().Take({{17, 7, 18, {20, 20}, {64, 32}, 229442, 2},
                                {21, 14, 0x100000, {32, 32}, {32, 32}, 134700, 1}},
                               "PtAgentCommanderBtn: images loaded twice");
    }
    static void ClassStop() { pCommanderLists().Release("PtAgentCommanderBtn: images not loaded"); }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_PAINT: {
                const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
                const CommanderLists& l = pCommanderLists();
                // Both pictures lie on layer 0, so one mask test covers them, and the hover is
                // added second to come over the state picture. Cell 1 is the checked state, cell 0
                // the unchecked one.
                if (!(info->layerMask & (1u << kLayerImage))) return;
                const float r[4] = {0, 0, info->width, info->height};
                if (const HFrameImageList states = l.at[kCommanderStates])
                    FrContentAddImage(frame, r, states, CtlQuery66(frame) ? 1 : 0, kLayerImage,
                                      nullptr);
                if (l.at[kCommanderHover] && FrIsMouseOver(frame))
                    FrContentAddImage(frame, r, l.at[kCommanderHover], 0, kLayerImage, nullptr);
                return;
            }
            case FR_MSG_MOUSE_OVER:
                FrInvalidate(frame);
                return;
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                m->size[0] = m->size[1] = 20;
                return;
            }
        }
    }
};

// ---- Row menu --------------------------------------------------------------------------

// The items (3 cells: disabled, off, on), the faces (21 cells, the face at
// 19 and 20) and the hover.
enum : uint32_t { kRowItems, kRowFace, kRowHover };
using RowMenuLists = UiArtListSet<3>;
RowMenuLists& pRowMenuLists() {
    static RowMenuLists l;
    return l;
}

// Whether the controlled player has set its choice flag (unset while the
// player is not listed in the own party).
bool pChoiceSet() {
    const uint32_t me = MsCliGetPlayerId();
    uint32_t index = 0;
    // The order matters: without a controlled player (id 0), or with one the party does not list,
    // the test ends before the flag is asked for. The index is needed just for the call and is not
    // used.
    return me && PyCliFindPlayer(0, me, &index) && PyCliIsPlayerChoiceSet(0, me);
}

// One class serves the menu's face and its items; the record's word tells them apart at paint
// time, with 0 for the face and 1 or 2 for an item. The lists are therefore shared by both.
struct CRowMenuItem {
    FrameId frame;
    uint32_t tip;

    static void ClassQuery(FrameClassInfo* info) { *info->baseProc = UiCtlToggleBtn; }
    static void ClassStart() {
        pRowMenuLists().Take({{19, 7, 18, {24, 24}, {64, 64}, 293022, 3},
                              {2, 7, 18, {22, 22}, {256, 64}, kInviteFile, 21},
                              {21, 14, 0x100000, {32, 32}, {32, 32}, kHoverFile, 1}},
                             "PtRowMenuItem: images loaded twice");
    }
    static void ClassStop() { pRowMenuLists().Release("PtRowMenuItem: images not loaded"); }

    void OnCreate(FrWord) {
        // No text has been set yet. Since 0 differs from both texts Paint can want, the first
        // paint of the face sets the tip.
        tip = 0;
        FrSubscribe(frame, PY_EVENT_PLAYER_CHOICE);
    }

    // Runs for each part the base toggle wants painted, with the rectangle, layer and output item
    // taken from the message. The highlight part needs no state and is done first; for the others
    // PtRowMenuItemImage names the cell, or ~0u for a part that stays empty.
    void Paint(const FramePaintRectMsg* p) {
        const RowMenuLists& l = pRowMenuLists();
        if (p->partCode == UI_TOGGLE_PART_HIGHLIGHT) {
            if (const HFrameImageList hover = l.at[kRowHover])
                FrContentAddImage(frame, p->rect, hover, 0, p->layer, p->outItem);
            return;
        }
        const bool choice = pChoiceSet();
        const uint32_t cell = PtRowMenuItemImage(p->partCode, p->word, FrIsEnabled(frame), choice);
        if (cell == ~0u) return;
        const bool face =
            p->partCode == UI_TOGGLE_PART_CONTENT_ON || p->partCode == UI_TOGGLE_PART_CONTENT_OFF;
        if (face && p->word == 0) {
            // The face tells what choosing does next.
            const uint32_t want = choice ? 65933 : 68603;
            // Painting repeats often, so the tip is set only when the wanted text differs from the
            // last one. The assignment inside the call records the new text at the same time.
            if (tip != want) pTip(frame, tip = want);
        }
        if (const HFrameImageList list = l.at[face ? kRowFace : kRowItems])
            FrContentAddImage(frame, p->rect, list, cell, p->layer, p->outItem);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_MEASURE) {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            m->size[0] = m->size[1] = 23;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord, FrWord l) {
        if (msg->msgId != PY_EVENT_PLAYER_CHOICE || !l) return;
        const auto* e = reinterpret_cast<const PartyClient::Player*>(l);
        // The event carries a player's record and is sent for other players too. Only the
        // controlled player's flag shows in this menu, so other records, like a null one, cause no
        // repaint.
        if (e->playerId == MsCliGetPlayerId()) FrInvalidate(frame);
    }
};

// ---- Assist button -----------------------------------------------------------------------

constexpr uint32_t kAssistFile = 93156, kAssistAction = 159;
// The two values are separate bits of CAssistButton::bits. PtAssistButtonImage multiplies the
// masked mark by 2 and so depends on the mark being bit value 1.
constexpr uint32_t kAssistMark = 1, kAssistMirrored = 2;

using AssistList = UiArtListSet<1>;
AssistList& pAssistList() {
    static AssistList l;
    return l;
}

struct CAssistButton {
    FrameId frame;
    uint32_t bits;

    static void ClassQuery(FrameClassInfo* info) { *info->baseProc = CtlBtnProc; }
    static void ClassStart() {
        pAssistList().Take({{2, 7, 18, {32, 16}, {64, 32}, kAssistFile, 4}},
                           "PtAssistButton: images loaded twice");
    }
    static void ClassStop() { pAssistList().Release("PtAssistButton: images not loaded"); }

    void OnCreate(FrWord) {
        // The text must be set once here, because later calls of KeyText come only with a change
        // of the key map. The blink value is passed by address of a local, so it has to be read
        // during the call.
        KeyText();
        const float blink = 0.5f;
        FrSendMsg(frame, CTLBTN_SETBLINK, reinterpret_cast<FrWord>(&blink), 0);
    }

    // The first key bound to the assist action, text 1 without one.
    void KeyText() {
        // The search starts from a zeroed iterator and is called once, which yields the first
        // binding; further keys for the same action are not shown.
        uint32_t it = 0, key = 0;
        EncodedText name = nullptr;
        if (FrFindActionKey(kAssistAction, &it, &key)) name = ConstKeyGetName(key);
        CtlBtnSetText(frame, name ? name : TextEncodeId(1));
    }

    // Repaints only on a real change. With bits 1, setting the mirrored bit gives 3 and a repaint;
    // setting it again leaves 3 and does nothing.
    void SetBit(uint32_t bit, bool on) {
        const uint32_t before = bits;
        bits = on ? bits | bit : bits & ~bit;
        if (bits != before) FrInvalidate(frame);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_PAINT: {
                const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
                const AssistList& l = pAssistList();
                if (!(info->layerMask & (1u << kLayerImage)) || !l.at[0]) return;
                float r[4] = {0, 0, info->width, info->height};
                // Under the mouse the picture grows by a tenth on each side: at 32 x 16 the
                // rectangle runs from (-3.2, -1.6) to (35.2, 17.6). The measured size stays the
                // same, so the row's layout does not move.
                if (FrIsMouseOver(frame)) {
                    const float dx = info->width / 10, dy = info->height / 10;
                    r[0] -= dx, r[1] -= dy, r[2] += dx, r[3] += dy;
                }
                FrContentAddImage(frame, r, l.at[0], PtAssistButtonImage(bits), kLayerImage,
                                  nullptr);
                return;
            }
            case FR_MSG_MOUSE_OVER:
                // The first word is nonzero when the mouse enters, so the frame is activated on
                // entering only, while the repaint is needed on leaving too, to shrink the picture
                // again.
                if (w) FrActivate(frame);
                FrInvalidate(frame);
                return;
            case FR_MSG_KEY_MAP_CHANGED:
                KeyText();
                return;
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                m->size[0] = 32;
                m->size[1] = 16;
                return;
            }
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case PT_ASSIST_GET_MIRRORED:
                if (l) *reinterpret_cast<uint32_t*>(l) = (bits & kAssistMirrored) ? 1 : 0;
                return;
            case PT_ASSIST_SET_MIRRORED:
                SetBit(kAssistMirrored, w != 0);
                return;
            case PT_ASSIST_SET_MARK:
                SetBit(kAssistMark, w != 0);
                return;
        }
    }

    // The key name shows only while marked and only when it is one or two
    // characters long, in white, on the side away from the party window.
    void DrawText(const CtlDrawTextMsg* d) const {
        if (!(bits & kAssistMark) || (d->flags & 1) || !d->text) return;
        // Counting stops at 3, which is enough to know that a name is too long, so a long text is
        // never walked to its end.
        uint32_t n = 0;
        while (d->text[n] && n < 3) ++n;
        if (n < 1 || n > 2) return;
        const float mirrored[4] = {12, 0, 32, 13}, plain[4] = {0, 0, 18, 13};
        FrContentAddText(frame, d->text, n, (bits & kAssistMirrored) ? mirrored : plain,
                         d->layoutOptions, FR_TEXT_FRAME_STYLE, d->styleFlags, 0xFFFFFFFFu,
                         d->record, d->items, 6);
    }
};

}  // namespace

uint32_t PtAgentCommanderBtn(FrameMsg* msg, FrWord w, FrWord l) {
    // The button draws its own face: the base's background parts are not painted.
    if (msg->msgId == FR_MSG_PAINT_RECT) return 0;
    return CtlInstance<CCommanderBtn>::Proc(msg, w, l);
}

uint32_t PtRowMenuItemProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT_RECT) {
        // A part can be painted only through an existing instance, so a message without a record
        // or without an instance draws nothing. The result is 1 either way.
        if (w && msg->instance && *msg->instance)
            CtlInstanceGet<CRowMenuItem>(msg)->Paint(reinterpret_cast<const FramePaintRectMsg*>(w));
        return 1;
    }
    return CtlInstance<CRowMenuItem>::Proc(msg, w, l);
}

// For a background with word 0: disabled gives cell 0, otherwise on gives 2 and off gives 1; a
// nonzero word has no background. For content, item 1 gives 18 + 1 = 19 and item 2 gives 20, while
// the face (word 0) takes 19 with the choice set and 20 without it.
uint32_t PtRowMenuItemImage(uint32_t part, uint32_t stateWord, bool enabled, bool choiceSet) {
    switch (part) {
        case UI_TOGGLE_PART_BACK_ON:
        case UI_TOGGLE_PART_BACK_OFF:
            if (stateWord) return ~0u;
            return !enabled ? 0 : part == UI_TOGGLE_PART_BACK_ON ? 2 : 1;
        case UI_TOGGLE_PART_CONTENT_ON:
        case UI_TOGGLE_PART_CONTENT_OFF:
            ASSERTMSG(stateWord <= 2, "PtRowMenuItem: state word out of range");
            return 18 + (stateWord ? stateWord : choiceSet ? 1 : 2);
        default:
            return ~0u;
    }
}

uint32_t PtAssistButton(FrameMsg* msg, FrWord w, FrWord l) {
    // The button draws its own face and its text only as its state allows.
    if (msg->msgId == FR_MSG_PAINT_RECT) return 0;
    // The base asks for its text through this message. DrawText decides whether the name appears
    // at all, and the message ends here so that it does not reach the struct's other handlers.
    if (msg->msgId == CTLBTN_DRAWTEXT) {
        if (w && msg->instance && *msg->instance)
            CtlInstanceGet<CAssistButton>(msg)->DrawText(
                reinterpret_cast<const CtlDrawTextMsg*>(w));
        return 0;
    }
    return CtlInstance<CAssistButton>::Proc(msg, w, l);
}

uint32_t PtAssistButtonImage(uint32_t stateBits) {
    // Bits 1 (mark alone) give cell 2, bits 2 (mirrored alone) give cell 1, and bits 3 give 2 + 1
    // = 3. The cell number is thus not the same as the bits.
    return (stateBits & kAssistMark) * 2 + ((stateBits & kAssistMirrored) ? 1 : 0);
}

uint32_t PtModeToggleImage(uint32_t mode, uint32_t partyMode, bool mayChoose) {
    // The party's own mode is tested first, so it keeps its chosen picture even while no choice
    // may be made. Example: the hard toggle with party mode 1 gives 1 + 3 = 4; with party mode 0
    // and choosing barred it gives 2 + 3 = 5.
    const uint32_t state = mode == partyMode ? 1 : !mayChoose ? 2 : 0;
    return mode == 1 ? state + 3 : state;
}

uint32_t PtInviteButtonImage(bool enabled, bool pressed) { return !enabled ? 8 : pressed ? 7 : 6; }

uint32_t PtModeToggleProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CModeToggle>::Proc(msg, w, l);
}
uint32_t PtModePairProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CModePair>::Proc(msg, w, l);
}
uint32_t PtInviteButtonProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CInviteButton>::Proc(msg, w, l);
}
