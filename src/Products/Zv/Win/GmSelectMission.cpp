/*
 * Lets the player pick a mission and an option, then hands the pair to the window's parent. Three
 * frame classes share the work, each a struct driven through CtlInstance: the window, the entries
 * of its list and the option chooser. The window builds the others from the caller's request. A
 * list selection comes back to it as a notification, which it passes to the chooser so that the
 * mission name shown there follows. On confirmation it reads the selected entry, asks the chooser
 * for its option and notifies the parent before it destroys itself. Random choices are drawn only
 * at that point.
 */
#include "Products/Zv/Win/GmSelectMission.h"

#include <cmath>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "Products/Zv/Ui/UiCtlMapImage.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kSmTextConfirm = 31436, kSmTextLabel = 837, kSmTextRandomOption = 838,
                   kSmTextRandomOptionDesc = 839, kSmTextRandomMapDesc = 840,
                   kSmTextRandomMapName = 841;
// Positions in a map's record of the text ids for its name and description; they must follow the
// layout of that record.
constexpr uint32_t kSmMapNameWord = 29, kSmMapDescWord = 30;
constexpr uint32_t kSmNameFont = 8;
constexpr float kSmEntryHeight = 100, kSmChooserHeight = 160, kSmButtonMinWidth = 100;

// The map's name or description text; map 0 is the random mission.
EncodedText pSmMapText(uint32_t map, bool name) {
    // Map 0 has fixed texts and is not looked up in the mission table.
    if (map == 0) return TextEncodeId(name ? kSmTextRandomMapName : kSmTextRandomMapDesc);
    // Ids from CONST_MAP_COUNT upwards would index past the table, so they get a fixed text
    // instead.
    if (map >= CONST_MAP_COUNT) return TextEncodeId(3);
    return TextEncodeId(ConstMissionGetMap(map)[name ? kSmMapNameWord : kSmMapDescWord]);
}

// Half the font's line height rounded up: the gap of the layouts.
float pSmGap(FrameId frame) { return std::ceil(FrGetFontHeight(frame) / 2); }

// The frame's own area with its origin at 0. y grows upwards, so bottom is 0 and top is the
// height, and the layouts compute free height as top - bottom.
FrameRect pSmClient(FrameId frame) {
    FrSize size{};
    FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
    return FrameRect{0, 0, size.width, size.height};
}

// ---- Mission entry --------------------------------------------------------------------------

struct CSmEntry {
    FrameId frame;

    // w points to the create parameter, which here is the map id itself and not a pointer to a
    // record. The same id selects the name, the description and the picture.
    void OnCreate(FrWord w) {
        const uint32_t map = w ? *reinterpret_cast<const uint32_t*>(w) : 0;
        const FrameId highlight =
            FrCreate(frame, 0, GM_SELECT_MISSION_ENTRY_HIGHLIGHT, GmCtlSelectionProc, 0, nullptr);
        FrSetZOrder(highlight, -1);
        // Static because its address is handed to the view, so it stays valid after this call
        // returns.
        static const CtlViewContent kDesc{0, CtlTextMlProc, 0};
        const FrameId desc = FrCreate(frame, 0x8100, GM_SELECT_MISSION_ENTRY_DESCRIPTION, UiCtlView,
                                      reinterpret_cast<FrWord>(&kDesc), nullptr);
        // The description frame is a view around a text control. The text has to go to that inner
        // control, which the query returns, and not to the view.
        CtlTextMlSetText(CtlQuery7FFFFFFC(desc), pSmMapText(map, false));
        const FrameId name =
            FrCreate(frame, 0x20100, GM_SELECT_MISSION_ENTRY_NAME, CtlTextProc, 0, nullptr);
        FrSetFont(name, kSmNameFont);
        CtlTextSetText(name, pSmMapText(map, true));
        const FrameId picture = FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT,
                                         GM_SELECT_MISSION_ENTRY_MAP, UiCtlMapImage, map, nullptr);
        for (const FrameId f : {highlight, desc, name, picture}) CtlClearMouse(&f);
    }

    FrameId Highlight() const { return FrGetChild(frame, GM_SELECT_MISSION_ENTRY_HIGHLIGHT); }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_MOUSE_DOWN: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                // Only button 0 selects; other buttons are ignored.
                if (!m || m->button != 0) return;
                FrNotifyParent(frame, 7, 0, 0);
                // Handling notification 7 may destroy this entry, so the frame is checked before
                // the double click is reported as 8. A double click therefore selects first and
                // confirms afterwards.
                if (FrIsValid(frame) && (m->dbl & 1)) FrNotifyParent(frame, 8, 0, 0);
                return;
            }
            case FR_MSG_MOUSE_OVER: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                // Hover drives state A of the highlight and selection drives state B in
                // OnClassMsg, so moving the mouse away doesn't clear the mark of the selected
                // entry.
                FrSendMsg(Highlight(), GM_SELECTION_SET_A, m && m->over ? 1 : 0, 0);
                return;
            }
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                if (m && m->size) {
                    // Takes the whole width offered and a fixed height, whatever the length of the
                    // description.
                    m->size[0] = m->maxWidth;
                    m->size[1] = kSmEntryHeight;
                }
                return;
            }
            case FR_MSG_LAYOUT:
                Layout();
                return;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord, FrWord) {
        if (msg->msgId == CTLFRAMELIST_ITEM_UNSELECTED)
            FrSendMsg(Highlight(), GM_SELECTION_SET_B, 0, 0);
        if (msg->msgId == CTLFRAMELIST_ITEM_SELECTED)
            FrSendMsg(Highlight(), GM_SELECTION_SET_B, 1, 0);
    }

    // All steps work on the same rectangle, so their order matters.
    void Layout() {
        FrameRect r = pSmClient(frame);
        const float gap = pSmGap(frame), line = FrGetFontHeight(frame);
        MarginsPlace(Highlight(), 96, &r, nullptr);
        MarginsPlace(FrGetChild(frame, GM_SELECT_MISSION_ENTRY_MAP), 196, &r, nullptr);
        MarginsInset(MARGINS_LEFT, &r, gap);
        MarginsInset(MARGINS_TOP, &r, gap);
        MarginsInset(MARGINS_BOTTOM, &r, line);
        MarginsPlace(FrGetChild(frame, GM_SELECT_MISSION_ENTRY_NAME), 276, &r, nullptr);
        // This inset follows the placing of the name and so lowers only the description, by one
        // line.
        MarginsInset(MARGINS_TOP, &r, line);
        MarginsPlace(FrGetChild(frame, GM_SELECT_MISSION_ENTRY_DESCRIPTION), 304, &r, nullptr);
    }
};

// ---- Option chooser -------------------------------------------------------------------------

struct CSmChooser {
    FrameId frame;
    // A copy of the caller's records, so the request is needed only during creation. It is never
    // empty, which the modulo in Chosen relies on.
    std::vector<GmSelectMissionOption> options;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    void OnCreate(FrWord w) {
        // w points to the create parameter, and that parameter is itself the pointer to the
        // request, hence the double indirection.
        const auto* r = w ? *reinterpret_cast<const GmSelectMissionRequest* const*>(w) : nullptr;
        ASSERTMSG(r && r->options && r->optionCount > 0, "GmSelectMission: no options");
        options.assign(r->options, r->options + r->optionCount);
        const FrameId list =
            FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, GM_SELECT_MISSION_CHOOSER_LIST,
                     UiCtlDropListSkin, 0, nullptr);
        static const CtlViewContent kDesc{0, CtlTextMlProc, 0};
        FrCreate(frame, 0x8100, GM_SELECT_MISSION_CHOOSER_DESCRIPTION, UiCtlView,
                 reinterpret_cast<FrWord>(&kDesc), nullptr);
        CtlTextSetText(
            FrCreate(frame, 0x20100, GM_SELECT_MISSION_CHOOSER_LABEL, CtlTextProc, 0, nullptr),
            TextEncodeId(kSmTextLabel));
        FrSetFont(
            FrCreate(frame, 0x20100, GM_SELECT_MISSION_CHOOSER_MISSION, CtlTextProc, 0, nullptr),
            kSmNameFont);
        // Item 0 is the random option and options[i] is stored under i + 1, so two options give
        // items 0, 1 and 2.
        CtlDropListAddItem(list, TextEncodeId(kSmTextRandomOption), 0);
        for (uint32_t i = 0; i < options.size(); ++i)
            CtlDropListAddItem(list, TextEncodeId(options[i].nameText), i + 1);
        // Selects the random option and then fills the texts by direct calls, so the first display
        // doesn't depend on a notification. The description and mission children must exist by
        // now.
        FrSendMsg(list, CTLDROPLIST_SELECT, 0, 0);
        ShowDescription();
        ShowMap(0);
    }

    // Entry 0 is the random option; entry i describes record i - 1.
    void ShowDescription() {
        const uint32_t entry = CtlQuery70P(Child(GM_SELECT_MISSION_CHOOSER_LIST));
        uint32_t text = kSmTextRandomOptionDesc;
        // ~0u, no selection, is treated like the random option here and in Chosen.
        if (entry != 0 && entry != ~0u) {
            // An entry equal to the size is still valid, because the index is one lower: with
            // three options, entry 3 reads options[2].
            ASSERTMSG(entry <= options.size(), "GmSelectMission: option out of range");
            text = options[entry - 1].descriptionText;
        }
        CtlTextMlSetText(CtlQuery7FFFFFFC(Child(GM_SELECT_MISSION_CHOOSER_DESCRIPTION)),
                         TextEncodeId(text));
    }

    void ShowMap(uint32_t map) {
        CtlTextSetText(Child(GM_SELECT_MISSION_CHOOSER_MISSION), pSmMapText(map, true));
    }

    // Draws anew on every call while the random option is selected, so two calls can give
    // different values. Confirm asks once and keeps the answer.
    uint32_t Chosen() const {
        const uint32_t entry = CtlQuery70P(Child(GM_SELECT_MISSION_CHOOSER_LIST));
        if (entry == 0 || entry == ~0u)
            return options[RandomInt() % static_cast<uint32_t>(options.size())].value;
        ASSERTMSG(entry <= options.size(), "GmSelectMission: option out of range");
        return options[entry - 1].value;
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // Only the description follows the option. The mission name changes through
                // GM_SELECT_MISSION_SHOW_MAP, which the window sends.
                if (n->childId == GM_SELECT_MISSION_CHOOSER_LIST &&
                    n->code == CTLDROPLIST_NOTIFY_SELECTED)
                    ShowDescription();
                return;
            }
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                if (m && m->size) {
                    m->size[0] = m->maxWidth;
                    m->size[1] = kSmChooserHeight;
                }
                return;
            }
            case FR_MSG_LAYOUT:
                Layout();
                return;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == GM_SELECT_MISSION_GET_OPTION) {
            // The value is written before the handler returns, since the window passes the address
            // of a local and uses it right after sending. A null pointer is ignored.
            if (auto* out = reinterpret_cast<uint32_t*>(w)) *out = Chosen();
        } else if (msg->msgId == GM_SELECT_MISSION_SHOW_MAP) {
            ShowMap(static_cast<uint32_t>(w));
        }
    }

    void Layout() {
        FrameRect r = pSmClient(frame);
        const float gap = pSmGap(frame), line = FrGetFontHeight(frame);
        MarginsInset(MARGINS_LEFT, &r, gap);
        MarginsInset(MARGINS_TOP, &r, line);
        MarginsInset(MARGINS_BOTTOM, &r, gap);
        MarginsPlace(Child(GM_SELECT_MISSION_CHOOSER_MISSION), 276, &r, nullptr);
        // The label and, one gap to its right, the drop list form one row.
        FrameRect row = r;
        MarginsConstraint label{};
        // Works on the copy, so r keeps its full width for the description below. The constraint
        // brings back the label's height in outHeight.
        MarginsPlace(Child(GM_SELECT_MISSION_CHOOSER_LABEL), 134, &row, &label);
        MarginsInset(MARGINS_LEFT, &row, gap);
        const FrameId list = Child(GM_SELECT_MISSION_CHOOSER_LIST);
        // Asks how tall the list wants to be in the width left beside the label.
        const FrSize want = FrMeasure(list, FrSize{row.right - row.left, 0});
        const float room = r.top - r.bottom;
        // Caps the list at the height still free: a wish of 180 with 130 free gives 130.
        MarginsConstraint bound{
            MARGINS_MAX_HEIGHT, 0, want.height < room ? want.height : room, 0, 0, 0, 0};
        MarginsPlace(list, 304, &row, &bound);
        // The taller of the two sets the height of the row: a label of 15 beside a list of 24
        // moves the description down by 24 plus one gap.
        const float rowHeight =
            label.outHeight > bound.outHeight ? label.outHeight : bound.outHeight;
        MarginsInset(MARGINS_TOP, &r, rowHeight);
        MarginsInset(MARGINS_LEFT | MARGINS_RIGHT | MARGINS_TOP, &r, gap);
        MarginsPlace(Child(GM_SELECT_MISSION_CHOOSER_DESCRIPTION), 304, &r, nullptr);
    }
};

// ---- Window ---------------------------------------------------------------------------------

struct CSmWindow {
    FrameId frame;
    // The caller's maps, copied and never empty. The random entry is not among them, so a random
    // draw can't return map 0.
    std::vector<uint32_t> maps;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }
    // The list sits inside a view. Messages for the list go to this inner frame, while its
    // notifications arrive under the view's child id.
    FrameId List() const { return CtlQuery7FFFFFFC(Child(GM_SELECT_MISSION_LIST)); }

    void OnCreate(FrWord w) {
        const auto* r = w ? *reinterpret_cast<const GmSelectMissionRequest* const*>(w) : nullptr;
        ASSERTMSG(r != nullptr && r->maps != nullptr && r->mapCount > 0,
                  "GmSelectMission: no maps");
        maps.assign(r->maps, r->maps + r->mapCount);
        FrCreate(frame, 0x8100, GM_SELECT_MISSION_CONFIRM, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(kSmTextConfirm)), nullptr);
        FrCreate(frame, 0x8100, GM_SELECT_MISSION_CANCEL, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(TEXT_CANCEL)), nullptr);
        static const CtlViewContent kList{0x6000, CtlFrameListSelectProc, 0};
        const FrameId view = FrCreate(frame, 0x8000, GM_SELECT_MISSION_LIST, UiCtlView,
                                      reinterpret_cast<FrWord>(&kList), nullptr);
        FrPushHandler(view, UiCtlTip, 0);
        // The chooser gets the same request and copies its options while it is created. It exists
        // before the entries are added, so a selection reported while the list fills would find
        // it.
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, GM_SELECT_MISSION_CHOOSER,
                 GmSelectMissionChooser, reinterpret_cast<FrWord>(r), nullptr);
        const FrameId list = List();
        // Each entry is added with its map id both as its key and as its create parameter, so the
        // list's selection is directly a map id. Maps 12 and 40 give entries 0, 12 and 40.
        CtlQuery65Args4(list, 0, 0, GmSelectMissionEntry, 0);
        for (const uint32_t map : maps) CtlQuery65Args4(list, 0, map, GmSelectMissionEntry, map);
    }

    void Confirm() {
        uint32_t entry = 0;
        // The result and the entry are separate because entry 0, the random mission, is a valid
        // selection and can't stand for "none".
        const uint32_t has = CtlFrameListGetSelection(List(), &entry);
        ASSERTMSG(has != 0, "GmSelectMission: no selection");
        GmSelectMissionChoice choice{};
        // With maps 12 and 40, a random number of 5 gives 5 % 2 = 1 and so map 40. The parent gets
        // the drawn map, not 0.
        choice.mapId = entry != 0 ? entry : maps[RandomInt() % static_cast<uint32_t>(maps.size())];
        FrSendMsg(Child(GM_SELECT_MISSION_CHOOSER), GM_SELECT_MISSION_GET_OPTION,
                  reinterpret_cast<FrWord>(&choice.option), 0);
        // The parent may destroy the window while it handles the notification, and this object
        // with it, so only locals are used after that call.
        const FrameId self = frame;
        // The game view reads the pair from the second word; both words carry it.
        const FrWord pair = reinterpret_cast<FrWord>(&choice);
        // The pair lives on this stack frame, so the parent must read or copy it before the
        // notification returns.
        FrNotifyParent(self, 6, pair, pair);
        // Skips the destroy if the parent has already done it.
        if (FrIsValid(self)) FrDestroy(self);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT) {
            Layout();
            return;
        }
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case GM_SELECT_MISSION_CONFIRM:
                if (n->code == 6) Confirm();
                break;
            case GM_SELECT_MISSION_CANCEL:
                if (n->code == 6) FrDestroy(frame);
                break;
            case GM_SELECT_MISSION_LIST:
                if (n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1) {
                    const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                    // Code 8 is the double click of an entry. It clicks the confirm button instead
                    // of calling Confirm, so both ways take the same path through notification 6.
                    if (item->code == 8)
                        FrSendMsg(Child(GM_SELECT_MISSION_CONFIRM), CTLBTN_CLICK, 0, 0);
                } else if (n->code == CTLFRAMELIST_NOTIFY_SELECTED) {
                    // word1 is the key of the selected entry, hence the map id, with 0 for the
                    // random mission.
                    FrSendMsg(Child(GM_SELECT_MISSION_CHOOSER), GM_SELECT_MISSION_SHOW_MAP,
                              n->word1, 0);
                }
                break;
        }
    }

    // The buttons form the bottom row, then the chooser, then the list above it.
    void Layout() {
        FrameRect r = pSmClient(frame);
        float tallest = 0;
        for (const uint32_t id : {GM_SELECT_MISSION_CANCEL, GM_SELECT_MISSION_CONFIRM}) {
            // A fresh constraint for each button, since placing writes the button's height into
            // outHeight. The width is at least 100.
            MarginsConstraint c{MARGINS_MIN_WIDTH, kSmButtonMinWidth, 0, 0, 0, 0, 0};
            MarginsPlace(Child(id), 137, &r, &c);
            if (c.outHeight > tallest) tallest = c.outHeight;
        }
        // Removes the height of the taller button, so that the chooser clears both.
        MarginsInset(MARGINS_BOTTOM, &r, tallest);
        MarginsPlace(Child(GM_SELECT_MISSION_CHOOSER), 289, &r, nullptr);
        // Placed last, so the list gets the space that the buttons and the chooser leave.
        MarginsPlace(Child(GM_SELECT_MISSION_LIST), 96, &r, nullptr);
    }
};

}  // namespace

uint32_t GmSelectMission(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CSmWindow>::Proc(msg, w, l);
}

uint32_t GmSelectMissionEntry(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CSmEntry>::Proc(msg, w, l);
}

uint32_t GmSelectMissionChooser(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CSmChooser>::Proc(msg, w, l);
}
