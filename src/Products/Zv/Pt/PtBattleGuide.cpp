/*
 * Shows the battles a player can enter from a guide map as a list of described rows, with a
 * caption-changing action button, a cancel button, a tournament button and a text field.
 * PtBattleGuideMode decides from the map whether there is a guide at all, and its result picks
 * text ids and the saved text. Fill turns the client's battle records into PtBattleGuideEntry
 * rows, and Update derives the buttons and text field from the selected record. Clicks, Enter and
 * double clicks arrive in OnNotify and end in Act, which sends the entry request or first asks for
 * confirmation. Records are looked up again by id or progress key whenever they are needed,
 * because the record event can change them while the guide is open.
 */
#include "Products/Zv/Pt/PtBattleGuide.h"

#include <algorithm>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/game/ConstText.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kBgTypeNone = GM_BATTLE_GUIDE_NONE;
constexpr uint32_t kBgTextTournament = 63141, kBgTextNoPrompt = 3;
// Indexes of 32-bit words within a progress entry, not byte offsets.
constexpr uint32_t kBgProgressName = 2, kBgProgressNumber = 18, kBgProgressTourn = 19;
constexpr uint32_t kBgCloseTimer = 1;
// The least width of a bottom button, the vertical gap between the button line, edit line and
// list, and the horizontal gap between prompt and edit field.
constexpr float kBgButtonMin = 100, kBgGap = 3, kBgPromptGap = 5;

// The entry can be missing, so callers test for null before reading its words. The record itself
// must not be null.
const uint32_t* pBgProgress(const PyCliBattleRecord* r) {
    return MsCliGetProgressEntry(r->progressKey);
}

// The record's name as a terminated string (the server's field may be full).
struct CBgName {
    // One element more than the 32 the loop can copy. A name that fills its field occupies text[0]
    // to text[31], and text[32] keeps its initial zero as the terminator.
    char16_t text[33] = {};
    explicit CBgName(const PyCliBattleRecord* r) {
        for (uint32_t i = 0; i < 32 && r->name[i]; ++i) text[i] = r->name[i];
    }
};

// Mode 4 and mode 15 keep separate typed texts, so what was entered in one guide does not appear
// in the other.
Array<char16_t>& pBgSavedText(GmContext* c, uint32_t mode) {
    return mode == 4 ? c->battleGuideTextB : c->battleGuideTextA;
}

// Title and body of an entry; false for a type the mode does not describe.
bool pBgEntryTexts(const PyCliBattleRecord* r, uint32_t mode, EncodedText* title, EncodedText* body,
                   uint32_t* icon) {
    // The mode is compared with 4 alone, and any other value gets the second id of each pair. A
    // type 2 record uses title 59807 in mode 4 and 59811 in mode 15. On a false return the out
    // parameters are left unwritten, so callers set them beforehand.
    const bool m4 = mode == 4;
    const CBgName name(r);
    const uint32_t* p = pBgProgress(r);
    switch (r->type) {
        case 0:
            *title = TextEncodeId(m4 ? 59785 : 59787);
            *body = TextEncodeId(m4 ? 59786 : 59788);
            *icon = 1;
            return true;
        case 1:
            if (m4) return false;
            *title = TextEncodeId(59892);
            *body = TextEncodeId(59893);
            *icon = 0;
            return true;
        case 2:
            *title = TextEncodeFmt(m4 ? 59807 : 59811, TEXT_PARAM_STR1, name.text, TEXT_PARAM_END);
            *body = TextEncodeFmt(m4 ? 59808 : 59812, TEXT_PARAM_STR1, name.text, TEXT_PARAM_END);
            *icon = 0;
            return true;
        case 3:
            *title = TextEncodeId(m4 ? 59805 : 59809);
            *body = TextEncodeId(m4 ? 59806 : 59810);
            *icon = 0;
            return true;
        case 4:
            *title = TextEncodeFmt(m4 ? 59791 : 59874, TEXT_PARAM_STR1, name.text, TEXT_PARAM_END);
            *body = TextEncodeFmt(m4 ? 59792 : 59875, TEXT_PARAM_STR1, name.text, TEXT_PARAM_NUM1,
                                  r->number, TEXT_PARAM_END);
            *icon = 0;
            return true;
        case 5:
            *title = TextEncodeId(m4 ? 59789 : 59872);
            *body = TextEncodeId(m4 ? 59790 : 59873);
            *icon = 0;
            return true;
        case 6:
            // Title and body both read words of the progress entry, so without one the record
            // counts as not describable and Fill leaves it out.
            if (!p) return false;
            *title = TextEncodeFmt(m4 ? 59795 : 59801, TEXT_PARAM_TEXT1,
                                   TextEncodeId(p[kBgProgressName]), TEXT_PARAM_END);
            *body = TextEncodeFmt(
                m4 ? 59796 : 59802, TEXT_PARAM_NUM1, p[kBgProgressNumber], TEXT_PARAM_TEXT1,
                TextEncodeId(ConstTournamentGetNameText(p[kBgProgressTourn])), TEXT_PARAM_END);
            *icon = 2;
            return true;
        case 7:
            if (!p) return false;
            *title = TextEncodeFmt(m4 ? 59797 : 59803, TEXT_PARAM_TEXT1,
                                   TextEncodeId(p[kBgProgressName]), TEXT_PARAM_END);
            *body = TextEncodeId(m4 ? 59798 : 59804);
            *icon = 3;
            return true;
        case 10:
            *title = TextEncodeId(m4 ? 63135 : 63137);
            *body = TextEncodeId(m4 ? 63136 : 63138);
            *icon = 2;
            return true;
    }
    return false;
}

// The entries' four 64 x 64 icons, loaded while the entry class is in use.
constexpr FileId kBgIconFile = 283989;
// A function-local static shared by every row. It holds images only between pBgIconsStart and
// pBgIconsStop, which PtBattleGuideEntry calls on the class start and stop messages.
UiArtListSet<1>& pBgIconSet() {
    static UiArtListSet<1> set;
    return set;
}
HFrameImageList pBgIcons() { return pBgIconSet()[0]; }

// The last value is the number of images. The icon indexes written by pBgEntryTexts run from 0 to
// 3 and have to stay below it.
void pBgIconsStart() {
    pBgIconSet().Take({{19, 7, 18, {64, 64}, {128, 128}, kBgIconFile, 4}},
                      "PtBattleGuide: entry icons loaded twice");
}

void pBgIconsStop() { pBgIconSet().Release(); }

// Without an image list or a material the row simply keeps no picture; neither case is logged.
void pBgSetIcon(FrameId img, uint32_t icon) {
    if (!pBgIcons()) return;
    CtlImgImage image{};
    image.material = FrImageListGetImage(pBgIcons(), icon, image.texSize, image.texOrigin);
    image.imageSize[0] = image.imageSize[1] = 64;
    if (!image.material) return;
    FrSendMsg(img, CTLIMG_SETIMAGE, reinterpret_cast<FrWord>(&image), 0);
    // The material handle obtained above belongs to this function, so it is closed once the image
    // control has been sent the message. Returning between the two would leak it.
    HandleClose(image.material);
}

// Order callback for the frame list. Rows are added with the record id as their child id, which is
// how a frame leads back to its record. A type 3 row (code 4) against a type 6 row (code 0) gives
// 1, the reverse gives 0, and equal codes give 1 in either order. A record that has gone counts as
// code 0. Logging is off here because Fill already reports unknown types.
uint32_t pBgCompare(FrameId a, FrameId b) {
    const PyCliBattleRecord* ra = PyCliGetRecord(FrGetChildId(a));
    const PyCliBattleRecord* rb = PyCliGetRecord(FrGetChildId(b));
    const uint32_t ca = ra ? PtBattleGuideSortCode(ra->type, 0) : 0;
    const uint32_t cb = rb ? PtBattleGuideSortCode(rb->type, 0) : 0;
    return ca >= cb ? 1u : 0u;
}

// One row of the list: icon (child 0), highlight (1), body text (2) and title (3). It keeps the
// record id rather than a record pointer.
struct CBattleEntry {
    FrameId frame;
    uint32_t recordId;

    void OnCreate(FrWord w) {
        // The creation parameter is the address of a word holding the record id, not the id
        // itself. Zero means no record throughout this code, hence the assertion.
        recordId = w ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w)) : 0;
        ASSERTMSG(recordId != 0, "PtBattleGuide: entry without a record");
        const FrameId img = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 0, CtlImgProc, 0, nullptr);
        const FrameId hl = FrCreate(frame, 0, 1, GmCtlSelectionProc, 0, nullptr);
        FrSetZOrder(hl, -1);
        const FrameId body =
            FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 2, CtlTextMlProc, 0, nullptr);
        const FrameId title = FrCreate(frame, 0x20300, 3, CtlTextMlProc, 0, nullptr);
        FrSetFont(title, 8);
        // The row answers presses and hovering itself in OnSystem, so its children get different
        // mouse flags from the row frame.
        for (const FrameId c : {img, hl, body, title}) FrSetMouseFlags(c, 0, ~0u);
        FrSetMouseFlags(frame, 17, 0);
        const PyCliBattleRecord* r = PyCliGetRecord(recordId);
        EncodedText t = nullptr, b = nullptr;
        uint32_t icon = 0;
        // The children already exist at this point, so a row whose record is gone or not
        // describable stays without texts and icon but can still be measured and laid out.
        if (!r || !pBgEntryTexts(r, PtBattleGuideMode(), &t, &b, &icon)) {
            LogPrintfA(kLogError, "PtBattleGuide: record %u cannot be described", recordId);
            return;
        }
        CtlTextMlSetText(title, t);
        CtlTextMlSetText(body, b);
        pBgSetIcon(img, icon);
    }

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    // Message 65 switches the highlight's B state on and 64 switches it off. The A state is
    // separate and follows the mouse in OnSystem.
    void OnClassMsg(FrameMsg* msg, FrWord, FrWord) {
        if (msg->msgId == 64 || msg->msgId == 65)
            if (const FrameId hl = Child(1)) FrSendMsg(hl, GM_SELECTION_SET_B, msg->msgId == 65, 0);
    }

    // Half the font height, rounded up so that positions stay on whole units: a height of 15 gives
    // 7.5 and so 8. Measuring and layout both use it and must agree.
    float Pad() const { return std::ceil(FrGetFontHeight(frame) * 0.5f); }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_MOUSE_DOWN: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                if (m->button != 0) return;
                // A double click sends 7 and then 8. The guide receives the 8 inside a list item
                // notification and answers it by pressing the action button.
                FrNotifyParent(frame, 7, 0, 0);
                if (m->dbl) FrNotifyParent(frame, 8, 0, 0);
                return;
            }
            case FR_MSG_MOUSE_OVER: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                if (const FrameId hl = Child(1)) FrSendMsg(hl, GM_SELECTION_SET_A, m->button, 0);
                return;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                const float pad = Pad();
                // Three pads: left of the icon, between icon and text, and right of the text. With
                // a width of 400 and a pad of 8 the text gets 400 - 24 - 64 = 312. The maximum
                // with 0 covers rows too narrow for the icon.
                const float iconW = 64, textW = std::max(0.0f, m->maxWidth - 3 * pad - iconW);
                const float th = FrMeasure(Child(3), FrSize{textW, m->maxHeight}).height;
                const float bh = FrMeasure(Child(2), FrSize{textW, m->maxHeight}).height;
                m->size[0] = m->maxWidth;
                // The icon's 64 is the least inner height. A title of 16 and a body of 30 with a
                // pad of 8 need 54, so the row is 64 + 16 = 80 high; a body of 60 needs 84 and
                // makes it 100.
                m->size[1] = std::max(64.0f, th + pad + bh) + 2 * pad;
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                FrSetPosition(Child(1), FrPoint{0, 0}, size);
                const float pad = Pad();
                // Coordinates grow upward, so content is placed downward from the top edge. In a
                // row 80 high with a pad of 8, top is 72: the icon sits at 8, a title of 16 at 56
                // and a body of 30 at 18.
                const float top = size.height - pad;
                FrSetPosition(Child(0), FrPoint{pad, top - 64}, FrSize{64, 64});
                // This has to give the same text width as the measure step, since the texts'
                // heights are measured for that width. For 400 and a pad of 8, x is 80 and the
                // width again 312.
                const float x = pad + 64 + pad, textW = std::max(0.0f, size.width - x - pad);
                const float th = FrMeasure(Child(3), FrSize{textW, size.height}).height;
                FrSetPosition(Child(3), FrPoint{x, top - th}, FrSize{textW, th});
                const float bh = FrMeasure(Child(2), FrSize{textW, size.height}).height;
                FrSetPosition(Child(2), FrPoint{x, top - th - pad - bh}, FrSize{textW, bh});
                return;
            }
        }
    }
};

// The guide window. mode is set once in OnCreate and stays 0 when the map has no guide; such a
// window is never filled and does not subscribe to record changes.
struct CBattleGuide {
    FrameId frame;
    uint32_t mode;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }
    // The list is the content of the scrolling view, so it is reached through the view. Returns 0
    // while the view does not exist.
    FrameId List() const {
        const FrameId view = Child(PT_BATTLE_CHILD_LIST);
        return view ? CtlQuery7FFFFFFC(view) : 0;
    }
    // Null when there is no list, no selection, or an id of 0. Callers fetch the record afresh
    // instead of storing the pointer, as a record event may remove it.
    const PyCliBattleRecord* Selected() const {
        uint32_t id = 0;
        const FrameId list = List();
        if (!list || !CtlFrameListGetSelection(list, &id) || !id) return nullptr;
        return PyCliGetRecord(id);
    }

    void OnCreate(FrWord) {
        mode = PtBattleGuideMode();
        FrCreate(frame, 0x8100, PT_BATTLE_CHILD_ACTION, UiCtlBtn, 0, nullptr);
        FrCreate(frame, 0x8100, PT_BATTLE_CHILD_CANCEL, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(TEXT_CANCEL)), nullptr);
        FrCreate(frame, 0x8100, PT_BATTLE_CHILD_TOURNAMENT, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(kBgTextTournament)), nullptr);
        const FrameId edit = FrCreate(frame, 0xB100, PT_BATTLE_CHILD_EDIT, UiCtlEdit, 0, nullptr);
        CtlSend68W(edit, mode == 4 ? 32 : 20);
        CtlViewContent content{0, CtlFrameListProc, 0};
        const FrameId view = FrCreate(frame, 0x8000, PT_BATTLE_CHILD_LIST, UiCtlView,
                                      reinterpret_cast<FrWord>(&content), nullptr);
        if (const FrameId list = CtlQuery7FFFFFFC(view)) {
            // Handlers are pushed onto the list itself, not onto the view around it. The order
            // function is set before Fill adds the first rows.
            FrPushHandler(list, CtlFrameListSelectProc, 0);
            FrPushHandler(list, UiCtlFrameSkin, 0);
            CtlSend78W(list, reinterpret_cast<FrWord>(pBgCompare));
        }
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, PT_BATTLE_CHILD_PROMPT, CtlTextProc, 0,
                 nullptr);
        if (!mode) {
            // Map data the server sent does not fit the guide.
            LogPrintfA(kLogError, "PtBattleGuide: map type %u of instance type %u has no guide",
                       MsCliGetMapType(), MsCliGetInstanceType());
            // It closes on the next frame tick (not while being created).
            FrSetCaption(frame, TextEncodeId(61770));
            FrSetTimer(frame, kBgCloseTimer, 0);
            return;
        }
        Fill();
        GmContext* c = GmContextGet();
        // The saved text and selection go back in before Update runs, because Update reads both: a
        // restored type 3 record with restored text enables the action button straight away.
        Array<char16_t>& saved = pBgSavedText(c, mode);
        if (saved.Count() && saved.Data()) CtlEditSetText(edit, saved.Data());
        RestoreSelection(c->battleGuideSelection);
        FrSetCaption(frame, TextEncodeId(mode == 4 ? 61770 : 61771));
        Update();
        FrSubscribe(frame, PY_EVENT_BATTLE_RECORDS);
    }

    // The type is remembered rather than the record id, so the first row of the same type is
    // selected. If no row has that type, the selection is left as it is.
    void RestoreSelection(uint32_t type) {
        const FrameId list = List();
        FrameId row = 0;
        uint32_t key = 0;
        CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &row, &key);
        while (row) {
            const PyCliBattleRecord* r = PyCliGetRecord(key);
            if (r && r->type == type) {
                CtlSend82W(list, key);
                return;
            }
            // The walk writes its results into row and key, so the current key is copied first.
            // Clearing row ends the loop when the step delivers no further row.
            const uint32_t at = key;
            row = 0;
            CtlSend67Args4(list, CTLFRAMELIST_WALK_NEXT, at, &row, &key);
        }
    }

    // Rebuilds the list from the client's records, at creation and on each record event, and keeps
    // the selection if its record is still listed. It does not refresh the buttons, so callers run
    // Update afterwards.
    void Fill() {
        const FrameId list = List();
        uint32_t keep = 0;
        if (!CtlFrameListGetSelection(list, &keep)) keep = 0;
        // The previous rows must be gone before the loop, which rejects an id the list already
        // holds.
        CtlSend64(list);
        uint32_t cursor = 0;
        // Indexed by battle type, with types of 31 and above sharing the last slot. It is local,
        // so each rebuild logs afresh.
        bool logged[32] = {};
        while (const PyCliBattleRecord* r = PyCliEnumRecords(&cursor)) {
            // Types 8 and 9 are left out silently, unlike other types that cannot be described.
            if (r->type == 8 || r->type == 9) continue;
            // An id of 0 would read as "no selection" in Selected and trip the assertion in the
            // row, so such a record is refused together with duplicates.
            if (!r->id || CtlQuery69W(list, r->id)) {
                LogPrintfA(kLogError, "PtBattleGuide: record %u listed twice or unnamed", r->id);
                continue;
            }
            // A record the guide cannot describe (a type outside the table,
            // type 1 in mode 4, a tournament without its progress entry) is
            // logged once per type and rebuild and left out.
            EncodedText title = nullptr, body = nullptr;
            uint32_t icon = 0;
            const uint32_t t = std::min<uint32_t>(r->type, 31);
            if (!pBgEntryTexts(r, mode, &title, &body, &icon)) {
                if (!logged[t])
                    LogPrintfA(kLogError, "PtBattleGuide: battle type %u of record %u not listed",
                               r->type, r->id);
                logged[t] = true;
                continue;
            }
            // Called for its log line alone; the returned code is not used. The row is added even
            // if its type has no sort code.
            PtBattleGuideSortCode(r->type, !logged[t]);
            logged[t] = true;
            // The first id becomes the row's child id, which pBgCompare and Selected read; the
            // last is the row's creation parameter.
            CtlQuery65Args4(list, 0, r->id, PtBattleGuideEntry, r->id);
        }
        CtlSend74(list);
        if (keep && CtlQuery69W(list, keep)) CtlSend82W(list, keep);
    }

    // Brings caption, enabled state and visibility in line with the selected record and the edit
    // text. Whatever changes one of those has to call it.
    void Update() {
        const PyCliBattleRecord* r = Selected();
        const FrameId edit = Child(PT_BATTLE_CHILD_EDIT);
        uint32_t caption = 59780, enabled = 0;
        PtBattleGuideAction(r, CtlQuery66Zero(edit) != 0, &caption, &enabled);
        const FrameId action = Child(PT_BATTLE_CHILD_ACTION);
        CtlBtnSetText(action, TextEncodeId(caption));
        FrEnable(action, enabled);
        // Since Fill drops types 8 and 9, the listed types in this range are 6, 7 and 10.
        FrShow(Child(PT_BATTLE_CHILD_TOURNAMENT), r && r->type >= 6 && r->type <= 10);
        const bool typed = r && r->type == 3;
        CtlTextSetText(Child(PT_BATTLE_CHILD_PROMPT),
                       TextEncodeId(typed ? (mode == 4 ? 59813 : 59814) : kBgTextNoPrompt));
        FrShow(Child(PT_BATTLE_CHILD_PROMPT), typed);
        FrShow(edit, typed);
        // Layout gives hidden controls no room, so showing or hiding one calls for a new layout.
        FrInvalidateLayout(frame);
    }

    // Carries out the action button. Type 7 opens a question and leaves the guide open; other
    // types send the request and close it.
    void Act() {
        const PyCliBattleRecord* r = Selected();
        if (!r) return;
        if (r->type == 7) {
            const uint32_t* p = pBgProgress(r);
            if (!p) {
                LogPrintfA(kLogError, "PtBattleGuide: record %u has no progress entry", r->id);
                return;
            }
            // A question still open from an earlier press is removed first, so there is at most
            // one child with this id.
            if (const FrameId old = Child(PT_BATTLE_CHILD_CONFIRM)) FrDestroy(old);
            const EncodedText text =
                TextEncodeFmt(mode == 4 ? 63142 : 63143, TEXT_PARAM_TEXT1,
                              TextEncodeId(p[kBgProgressName]), TEXT_PARAM_END);
            const FrameId d = FrCreate(frame, 0x25000, PT_BATTLE_CHILD_CONFIRM, UiCtlMsgDlgSkin,
                                       reinterpret_cast<FrWord>(text), nullptr);
            FrPushHandler(d, UiCtlDlg, 0);
            // The dialog carries the progress key, so the answer and the record event can find the
            // record again with RecordOfKey even if the selection has changed meanwhile.
            FrSetUserData(d, r->progressKey);
            FrSendMsg(d, DLGMSG_SETBUTTON6, reinterpret_cast<FrWord>(TextEncodeId(TEXT_YES)), 0);
            FrSendMsg(d, DLGMSG_SETBUTTON4, reinterpret_cast<FrWord>(TextEncodeId(TEXT_NO)), 0);
            return;
        }
        char16_t text[33] = {};
        // The typed text goes along for type 3 alone; other types send an empty string even if the
        // hidden field still holds text.
        if (r->type == 3) CtlEditGetText(Child(PT_BATTLE_CHILD_EDIT), 33, text);
        PyCliRequestEntry(r->id, text);
        FrDestroy(frame);
    }

    const PyCliBattleRecord* RecordOfKey(uint32_t key) const {
        uint32_t cursor = 0;
        while (const PyCliBattleRecord* r = PyCliEnumRecords(&cursor))
            if (r->progressKey == key) return r;
        return nullptr;
    }

    // The list is refilled first, then a question whose record has gone is closed, and Update
    // comes last because it depends on the selection Fill has restored.
    void OnClassMsg(FrameMsg* msg, FrWord, FrWord) {
        if (msg->msgId != PY_EVENT_BATTLE_RECORDS) return;
        Fill();
        if (const FrameId d = Child(PT_BATTLE_CHILD_CONFIRM))
            if (!RecordOfKey(FrGetUserData(d))) FrDestroy(d);
        Update();
    }

    // Does nothing for a window without a guide or once the game context is gone.
    void SaveText() {
        if (!mode || !GmContextExists()) return;
        char16_t text[33] = {};
        CtlEditGetText(Child(PT_BATTLE_CHILD_EDIT), 33, text);
        Array<char16_t>& saved = pBgSavedText(GmContextGet(), mode);
        saved.Clear();
        for (const char16_t* c = text; *c; ++c) saved.Append(*c);
        // The terminator is stored too, so that OnCreate can hand the array's data to the edit
        // control as a string. An empty text is therefore saved as one zero element.
        saved.Append(0);
    }

    void OnNotify(const FrameNotify* n) {
        switch (n->childId) {
            case PT_BATTLE_CHILD_ACTION:
                if (n->code == 6) Act();
                return;
            case PT_BATTLE_CHILD_CANCEL:
                if (n->code == 6) {
                    PyCliRequestStartCancel();
                    FrDestroy(frame);
                }
                return;
            case PT_BATTLE_CHILD_TOURNAMENT:
                if (n->code == 6)
                    if (const PyCliBattleRecord* r = Selected())
                        FrBroadcast(PT_EVENT_OPEN_AUTO_TOURNAMENT, r->progressKey, 0);
                return;
            case PT_BATTLE_CHILD_CONFIRM:
                if (n->code == DLGMSG_NOTIFY_BTN6) {
                    // Looked up by key at the moment of the answer, since the list may have been
                    // refilled while the question was open.
                    if (const PyCliBattleRecord* r = RecordOfKey(FrGetUserData(n->frame))) {
                        PyCliRequestEntry(r->id, u"");
                        FrDestroy(frame);
                    } else {
                        // The record left between the question and the answer.
                        LogPrintfA(kLogError, "PtBattleGuide: confirmed battle is gone");
                        FrDestroy(n->frame);
                    }
                }
                return;
            case PT_BATTLE_CHILD_EDIT:
                if (n->code == 3) SaveText();
                if (n->code == CTLEDIT_NOTIFY_CHANGED) Update();
                // Enter, like a double click on a row, goes through the action button instead of
                // calling Act, so the battle is entered by one path.
                if (n->code == CTLEDIT_NOTIFY_ENTER) CtlSend64(Child(PT_BATTLE_CHILD_ACTION));
                return;
            case PT_BATTLE_CHILD_LIST:
                if (n->code == 3 && GmContextExists()) {
                    const PyCliBattleRecord* r = Selected();
                    // Stores the type for RestoreSelection in the next guide window, or
                    // kBgTypeNone if nothing is selected.
                    GmContextGet()->battleGuideSelection = r ? r->type : kBgTypeNone;
                }
                if (n->code == CTLFRAMELIST_NOTIFY_ITEM) {
                    const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                    if (item && item->code == 8) CtlSend64(Child(PT_BATTLE_CHILD_ACTION));
                }
                if (n->code == CTLFRAMELIST_NOTIFY_DESELECTED ||
                    n->code == CTLFRAMELIST_NOTIFY_SELECTED)
                    Update();
                return;
        }
    }

    // Builds from the bottom up: buttons, then the edit line if shown, then the list in the
    // remaining height. With buttons 24 high and an edit line of 20, the edit starts at 27 and the
    // list at 50.
    void Layout() {
        FrSize size{};
        FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
        float right = size.width, bottom = 0, tallest = 0;
        for (const uint32_t id :
             {PT_BATTLE_CHILD_CANCEL, PT_BATTLE_CHILD_ACTION, PT_BATTLE_CHILD_TOURNAMENT}) {
            const FrameId b = Child(id);
            if (!b || !FrIsVisible(b)) continue;
            FrSize s = FrMeasure(b, FrSize{size.width, size.height});
            s.width = std::max(s.width, kBgButtonMin);
            // Buttons are placed from the right edge leftward in the order of the loop. In a width
            // of 400 with three buttons of 100, cancel is at 300, action at 200 and tournament at
            // 100; a hidden one leaves no hole.
            right -= s.width;
            FrSetPosition(b, FrPoint{right, 0}, s);
            tallest = std::max(tallest, s.height);
        }
        bottom += tallest + kBgGap;
        const FrameId edit = Child(PT_BATTLE_CHILD_EDIT);
        if (edit && FrIsVisible(edit)) {
            const FrameId prompt = Child(PT_BATTLE_CHILD_PROMPT);
            const FrSize ps = FrMeasure(prompt, FrSize{size.width, size.height});
            const float ew = std::max(0.0f, size.width - ps.width - kBgPromptGap);
            const FrSize es = FrMeasure(edit, FrSize{ew, size.height});
            const float line = std::max(ps.height, es.height);
            // The line is as high as the taller of prompt and edit, and the prompt is centred in
            // it. Update shows and hides the two together, so testing the edit covers both.
            FrSetPosition(prompt, FrPoint{0, bottom + (line - ps.height) / 2}, ps);
            FrSetPosition(edit, FrPoint{ps.width + kBgPromptGap, bottom}, FrSize{ew, line});
            bottom += line + kBgGap;
        }
        if (const FrameId view = Child(PT_BATTLE_CHILD_LIST))
            FrSetPosition(view, FrPoint{0, bottom},
                          FrSize{size.width, std::max(0.0f, size.height - bottom)});
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            // Answers the query with 0 and requests the cancel. Unlike the cancel button, it does
            // not destroy the frame here.
            case FR_MSG_CLOSE_QUERY:
                if (w) *reinterpret_cast<uint32_t*>(w) = 0;
                PyCliRequestStartCancel();
                return;
            case FR_MSG_CHILD_NOTIFY:
                OnNotify(reinterpret_cast<const FrameNotify*>(w));
                return;
            case FR_MSG_LAYOUT:
                Layout();
                return;
            case FR_MSG_TIMER:
                if (reinterpret_cast<const FrTimerMsg*>(w)->timerId == kBgCloseTimer)
                    FrDestroy(frame);
                return;
        }
    }
};

}  // namespace

// Returns the map type itself, 4 or 15, when the instance type is 0, and 0 for everything else.
// Callers thus use 0 as "no guide".
uint32_t PtBattleGuideMode() {
    if (MsCliGetInstanceType() != 0) return 0;
    const uint32_t type = MsCliGetMapType();
    return type == 4 || type == 15 ? type : 0;
}

uint32_t PtBattleGuideSortCode(uint32_t battleType, uint32_t log) {
    // Indexed by battle type; the values are sort codes. In ascending code the types run 6, 7, 0,
    // 1, 3, 2, 5, 4. Types of 8 and above get 0, the same code as type 6.
    static const uint32_t kLut[8] = {2, 3, 5, 4, 7, 6, 0, 1};
    if (battleType < 8) return kLut[battleType];
    if (log)
        LogPrintfA(kLogError,
                   "Battle type %u is not being handled by "
                   "CBattleGuideFrame::BattleTypeToSortCodeLut()!",
                   battleType);
    return 0;
}

// Chooses the action button's caption and enabled state. Both are set before any return, so a null
// record, an id of 0 or an unknown type yields a disabled button with the default caption. The
// result is 0 just for a type without a case.
uint32_t PtBattleGuideAction(const PyCliBattleRecord* r, uint32_t hasText, uint32_t* caption,
                             uint32_t* enabled) {
    *caption = 59780;
    *enabled = 0;
    if (!r || !r->id) return 1;
    switch (r->type) {
        case 0:
        case 1:
        case 2:
        case 4:
            *caption = 59871;
            *enabled = 1;
            return 1;
        // The one type that needs typed text: the button stays disabled until the edit field holds
        // some.
        case 3:
            *caption = 63140;
            *enabled = hasText != 0;
            return 1;
        case 5:
            *caption = 63140;
            *enabled = 1;
            return 1;
        case 6:
            *caption = 59783;
            *enabled = 1;
            return 1;
        case 7: {
            const uint32_t* p = MsCliGetProgressEntry(r->progressKey);
            *caption = 59784;
            *enabled = p && p[kBgProgressTourn] != 1;
            return 1;
        }
        // The caption alone is set here, so the button stays disabled.
        case 10:
            *caption = 59783;
            return 1;
    }
    return 0;
}

uint32_t PtBattleGuide(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBattleGuide>::Proc(msg, w, l);
}

uint32_t PtBattleGuideEntry(FrameMsg* msg, FrWord w, FrWord l) {
    // The icons are tied to the row class and not to single rows: they are loaded before the start
    // message is passed on, and the rows then share them.
    if (msg->msgId == FR_MSG_CLASS_START) pBgIconsStart();
    if (msg->msgId == FR_MSG_CLASS_STOP) pBgIconsStop();
    return CtlInstance<CBattleEntry>::Proc(msg, w, l);
}
