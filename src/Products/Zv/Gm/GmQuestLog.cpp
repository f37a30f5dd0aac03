// The quest log window: list, page of the selected entry, the active quest
// kept in step with the selection, and the abandon button.
#include <algorithm>
#include <cmath>
#include <map>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmQuest.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliQuest.h"
#include "client/game/MsCli.h"
#include "client/game/ConstText.h"

namespace {

constexpr uint32_t kTextAbandon = 1117, kTextConfirm = 1118, kTextInMission = 1119,
                   kTextCaption = 1120, kTextCaption2 = 1128, kTextKeep = 73947;
constexpr uint32_t kColourCaption = 0xFFFFEAB8;
constexpr uint32_t kFontCaption = 8;
// The same values the list answers when nothing is selected, so an empty selection, an absent page
// and this constant compare equal.
constexpr QuestLogItem kNone{QUEST_ITEM_NONE, 0xFFFFFFFFu};

// The quest the open abandon dialog asks about.
std::map<FrameId, QuestLogItem>& pDialogItems() {
    // Keyed by window. An entry appears when the dialog opens and goes when the dialog or the
    // window is destroyed.
    static std::map<FrameId, QuestLogItem> m;
    return m;
}

// The list is the content of a scroll view, not a direct child of the window, so the view has to
// be asked for it. The result is 0 when either is absent, and callers check for that.
FrameId pList(FrameId f) {
    FrameId content = 0;
    if (const FrameId view = FrGetChild(f, QUEST_LOG_LIST))
        FrSendMsg(view, CTLVIEW_GETCONTENT, 0, reinterpret_cast<FrWord>(&content));
    return content;
}

QuestLogItem pSelection(FrameId f) {
    QuestLogItem item = kNone;
    if (const FrameId list = pList(f))
        FrSendMsg(list, QUEST_LIST_GET_SELECTION, reinterpret_cast<FrWord>(&item), 0);
    return item;
}

// The page itself is asked which item it shows, so no second record has to be kept in step.
// Without a page the answer is kNone.
QuestLogItem pPageItem(FrameId f) {
    QuestLogItem item = kNone;
    const FrameId view = FrGetChild(f, QUEST_LOG_PAGE);
    FrameId page = 0;
    if (view) FrSendMsg(view, CTLVIEW_GETCONTENT, 0, reinterpret_cast<FrWord>(&page));
    if (page) FrSendMsg(page, QUEST_PAGE_GET_ITEM, reinterpret_cast<FrWord>(&item), 0);
    return item;
}

void pSetTip(FrameId button, uint32_t text) {
    if (!text) {
        FrClearTip(button);
        return;
    }
    const EncodedText t = TextEncodeId(text);
    uint32_t n = 0;
    while (t[n]) ++n;
    // The size is in bytes and includes the terminator: a text of 3 units gives (3 + 1) * 2 = 8.
    FrSetTip(button, 0, UiTipText, t, (n + 1) * sizeof(char16_t));
    FrSetTipPlacement(button, 4, 2, FrPoint{0, 0});
}

// The button is hidden without a quest, for the mission entry and for area quests. Otherwise it is
// shown, and either enabled or disabled with a tip that gives the reason. The first reason wins: a
// quest with QUEST_FLAG_KEEP shows that tip inside a mission too.
void pUpdateAbandon(FrameId f) {
    const FrameId button = FrGetChild(f, QUEST_LOG_ABANDON);
    if (!button) return;
    const QuestLogItem sel = pSelection(f);
    const CharCliQuest* q = sel.kind == QUEST_ITEM_QUEST ? CharCliQuestGet(sel.id) : nullptr;
    bool shown = true, enabled = false;
    uint32_t tip = 0;
    if (!q || (q->flags & QUEST_FLAG_AREA))
        shown = false;
    else if (q->flags & QUEST_FLAG_KEEP)
        tip = kTextKeep;
    else if (MsCliGetInstanceType() != 0)
        tip = kTextInMission;
    else
        enabled = true;
    FrShow(button, shown ? 1 : 0);
    FrEnable(button, enabled ? 1 : 0);
    pSetTip(button, tip);
    // A hidden button takes no part in the layout, so a change of its visibility can alter the
    // height left for the page.
    FrInvalidateLayout(f);
}

// The page of the selected entry; with selection the list is told first
// and its notifications come back here.
void pShow(FrameId f, const QuestLogItem& item, bool withSelection) {
    if (withSelection) {
        // Nothing is shown directly on this path. The list selects the entry, its notification
        // arrives in pListNotify, and that calls pShow again without the selection.
        if (const FrameId list = pList(f))
            FrSendMsg(list, QUEST_LIST_SELECT, reinterpret_cast<FrWord>(&item), 0);
        return;
    }
    // A page that already shows this item is kept, which spares rebuilding it when the same item
    // is announced again.
    if (pPageItem(f) == item) return;
    const FrameId view = FrGetChild(f, QUEST_LOG_PAGE);
    if (view) {
        if (item.kind == QUEST_ITEM_NONE) {
            FrameId page = 0;
            FrSendMsg(view, CTLVIEW_GETCONTENT, 0, reinterpret_cast<FrWord>(&page));
            // A page is certain to exist here: without one pPageItem would have returned kNone and
            // the check above would have ended the call.
            FrDestroy(page);
        } else {
            ASSERTMSG(item.kind <= QUEST_ITEM_MISSION, "QuestLog: an item of no kind");
            // The page procedure follows the kind, and the page receives a pointer to the caller's
            // item that is good only during this call.
            const CtlViewContent c{
                0, item.kind == QUEST_ITEM_QUEST ? QuestChallengePage : QuestMissionPage,
                reinterpret_cast<FrWord>(&item)};
            FrSendMsg(view, CTLVIEW_SETCONTENT, reinterpret_cast<FrWord>(&c), 0);
        }
    }
    pUpdateAbandon(f);
}

void pMakeActive(const QuestLogItem& item) {
    if (item.kind == QUEST_ITEM_QUEST) {
        // Setting the quest only when it differs ends the circle in which a quest made active is
        // selected in the list, and the selection makes it active again.
        if (CharCliQuestGetActive() != item.id) CharCliQuestSetActive(item.id);
    } else {
        ASSERTMSG(item.kind == QUEST_ITEM_MISSION, "QuestLog: an item of no kind");
        CharCliQuestClearActive();
    }
}

// Asks for the first objective only; 0xFFFFFFFF marks the end of the enumeration, so getting it at
// once means there are none.
bool pHasObjectives() {
    uint32_t cursor = 0;
    return CharCliObjectiveEnum(&cursor) != 0xFFFFFFFFu;
}

void pAdd(FrameId f, const QuestLogItem& item) {
    if (const FrameId list = pList(f))
        FrSendMsg(list, QUEST_LIST_ADD, reinterpret_cast<FrWord>(&item), 0);
}

void pCreate(FrameId f) {
    const FrameId abandon = FrCreate(f, 0x8100, QUEST_LOG_ABANDON, UiCtlBtn,
                                     reinterpret_cast<FrWord>(TextEncodeId(kTextAbandon)), nullptr);
    FrSetHandlerFlags(abandon, UiCtlBtn, 1, 0);
    const CtlViewContent list{0, QuestList, 0};
    const FrameId listView =
        FrCreate(f, 0x8100, QUEST_LOG_LIST, UiCtlView, reinterpret_cast<FrWord>(&list), nullptr);
    FrPushHandler(listView, UiCtlBorder, 0);
    for (uint32_t child : {QUEST_LOG_CAPTION, QUEST_LOG_CAPTION2}) {
        const FrameId t = FrCreate(f, 0x24100, child, CtlTextProc, 0, nullptr);
        CtlTextSetText(t, TextEncodeId(child == QUEST_LOG_CAPTION ? kTextCaption : kTextCaption2));
        FrSetFont(t, kFontCaption);
        FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kColourCaption), 0);
    }
    FrCreate(f, 0x8100, QUEST_LOG_PAGE, UiCtlView, 0, nullptr);
    uint32_t cursor = 0;
    // All entries go in before anything is selected, because QUEST_LIST_SELECT asserts that the
    // item's group exists.
    for (uint32_t id = CharCliQuestEnum(&cursor); id != 0xFFFFFFFFu; id = CharCliQuestEnum(&cursor))
        pAdd(f, QuestLogItem{QUEST_ITEM_QUEST, id});
    const bool objectives = pHasObjectives();
    if (objectives) pAdd(f, QuestLogItem{QUEST_ITEM_MISSION, 0xFFFFFFFFu});
    uint32_t active = CHAR_QUEST_NONE;
    float marker[4] = {};
    const bool hasActive = CharCliQuestGetActiveMarker(&active, marker, nullptr) != 0;
    // A marker counts as unset when both of its first two coordinates are infinite; one finite
    // value is enough to make it set. With an unset marker and objectives present the mission
    // entry is selected, and without objectives the active quest is selected all the same.
    const bool markerSet = hasActive && !(std::isinf(marker[0]) && std::isinf(marker[1]));
    if (hasActive && (markerSet || !objectives))
        pShow(f, QuestLogItem{QUEST_ITEM_QUEST, active}, true);
    else if (objectives)
        pShow(f, QuestLogItem{QUEST_ITEM_MISSION, 0xFFFFFFFFu}, true);
    // Needed for the case where nothing was selected above: no notification arrives then, and the
    // button would otherwise stay visible in an empty log.
    pUpdateAbandon(f);
    // Subscribed last, so that events raised by the selection above do not reach a window that is
    // still being built.
    for (uint32_t e : {CHAR_EVENT_QUEST, CHAR_EVENT_QUEST_REMOVED, CHAR_EVENT_QUEST_MADE_ACTIVE,
                       CHAR_EVENT_OBJECTIVE})
        FrSubscribe(f, e);
}

void pOpenDialog(FrameId f) {
    // Holds because pUpdateAbandon disables the button whenever the instance type is not 0.
    ASSERTMSG(MsCliGetInstanceType() == 0, "QuestLog: abandoning inside a mission");
    // An earlier dialog goes first. Its destroyed notification erases the stored item, so the new
    // item must be stored after this, at the end.
    FrDestroy(FrGetChild(f, QUEST_LOG_DIALOG));
    const FrameId d = FrCreate(f, 0x22400, QUEST_LOG_DIALOG, DlgMsgProc,
                               reinterpret_cast<FrWord>(TextEncodeId(kTextConfirm)), nullptr);
    FrPushHandler(d, UiCtlDlg, 0);
    FrSendMsg(d, DLGMSG_SETBUTTON5, reinterpret_cast<FrWord>(TextEncodeId(TEXT_OK)), 0);
    FrSendMsg(d, DLGMSG_SETBUTTON2, reinterpret_cast<FrWord>(TextEncodeId(TEXT_CANCEL)), 0);
    // The selection is remembered at this moment. If it changes while the dialog is open, the
    // answer still applies to the quest that was asked about.
    pDialogItems()[f] = pSelection(f);
}

void pListNotify(FrameId f, uint32_t code, FrWord word) {
    const auto* item = reinterpret_cast<const QuestLogItem*>(word);
    if (code == QUEST_LIST_NOTIFY_DESELECTED) {
        // Losing the selection empties the page but leaves the active quest as it is.
        pShow(f, kNone, false);
    } else if (code == QUEST_LIST_NOTIFY_SELECTED && item) {
        // The pointer belongs to the group that sent the notification. Both steps work on a copy,
        // whatever they set off in the frames below.
        const QuestLogItem copy = *item;
        pShow(f, copy, false);
        pMakeActive(copy);
    }
}

void pChildNotify(FrameId f, const FrameNotify* n) {
    switch (n->childId) {
        case QUEST_LOG_ABANDON:
            if (n->code == FR_NOTIFY_ACTIVATED) pOpenDialog(f);
            return;
        case QUEST_LOG_DIALOG:
            // Button 5 is the one pOpenDialog labels OK; cancelling needs no action here. The
            // entry leaves the list later, when CHAR_EVENT_QUEST_REMOVED arrives.
            if (n->code == DLGMSG_NOTIFY_BTN5) {
                const QuestLogItem item = pDialogItems()[f];
                ASSERTMSG(item.kind == QUEST_ITEM_QUEST, "QuestLog: abandoning no quest");
                CharCliQuestAbandon(item.id);
            }
            if (n->code == FR_NOTIFY_DESTROYED) pDialogItems().erase(f);
            return;
        case QUEST_LOG_LIST:
            // The list's notifications reach the window through its view.
            pListNotify(f, n->code, n->word1);
            return;
        default:
            return;
    }
}

// Places the parts from top to bottom, with r as the space still free: caption, list, then the row
// of button and second caption, and the page in what remains. The order of the calls is therefore
// the order on screen.
void pLayout(FrameId f, float w, float h) {
    FrameRect r{0, 0, w, h};
    MarginsPlace(FrGetChild(f, QUEST_LOG_CAPTION), 0x130, &r, nullptr);
    MarginsInset(16, &r, 4.0f);
    const FrameRect r2 = r;
    MarginsInset(4 | 8, &r, 2.0f);
    // Vertical values grow upwards, and the list gets the upper 40 percent: with top 500 and
    // bottom 0 the new bottom is 500 - 0.4 * 500 = 300. The constraint asks for at least 80.
    r.bottom = r.top - 0.4f * (r.top - r.bottom);
    MarginsConstraint c{MARGINS_MIN_HEIGHT, 0, 80.0f, 0, 0, 0, 0};
    MarginsPlace(FrGetChild(f, QUEST_LOG_LIST), 0x130, &r, &c);
    // Brings back the sides and the bottom from before the list was narrowed and shortened. The
    // top is deliberately left alone, since the next row starts below the list.
    r.left = r2.left;
    r.bottom = r2.bottom;
    r.right = r2.right;
    MarginsInset(16, &r, 4.0f);
    float strip = 0;
    const float left = r.left;
    const FrameId abandon = FrGetChild(f, QUEST_LOG_ABANDON);
    if (abandon && FrIsVisible(abandon)) {
        MarginsConstraint b{MARGINS_MIN_WIDTH, 100.0f, 0, 0, 0, 0, 0};
        MarginsPlace(abandon, 0x98, &r, &b);
        strip = b.outHeight;
    }
    MarginsConstraint t{0, 0, 0, 0, 0, 0, 0};
    MarginsPlace(FrGetChild(f, QUEST_LOG_CAPTION2), 0x94, &r, &t);
    // Button and caption share a row that is as high as the taller of them: 24 and 18 reserve 24,
    // with a gap of 5 added below. A hidden button contributes 0.
    strip = std::max(strip, t.outHeight);
    // The left edge is restored so that the page spans the full width again after the row has been
    // placed.
    r.left = left;
    MarginsInset(16, &r, strip);
    MarginsInset(16, &r, 5.0f);
    MarginsPlace(FrGetChild(f, QUEST_LOG_PAGE), 96, &r, nullptr);
}

}  // namespace

uint32_t QuestLog(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pCreate(f);
            return 0;
        case FR_MSG_DESTROY:
            pDialogItems().erase(f);
            return FrDefProc(msg, w, l);
        case CHAR_EVENT_QUEST: {
            const auto* e = reinterpret_cast<const CharCliQuestEvent*>(w);
            if (!e) return 0;
            const QuestLogItem item{QUEST_ITEM_QUEST, e->id};
            // Adding comes before showing because selecting an item without a group asserts. If
            // the quest is already listed, the add does nothing and it is just selected.
            pAdd(f, item);
            pShow(f, item, true);
            return 0;
        }
        case CHAR_EVENT_QUEST_REMOVED: {
            // For this event w is the quest id itself, not a pointer to an event record.
            const QuestLogItem item{QUEST_ITEM_QUEST, uint32_t(w)};
            if (const FrameId list = pList(f))
                FrSendMsg(list, QUEST_LIST_REMOVE, reinterpret_cast<FrWord>(&item), 0);
            auto it = pDialogItems().find(f);
            // The dialog closes only if it asks about the quest that was removed; a question about
            // another quest stays open.
            if (it != pDialogItems().end() && it->second == item)
                FrDestroy(FrGetChild(f, QUEST_LOG_DIALOG));
            pUpdateAbandon(f);
            return 0;
        }
        case CHAR_EVENT_QUEST_MADE_ACTIVE: {
            const auto* e = reinterpret_cast<const CharCliQuestEvent*>(w);
            if (e) pShow(f, QuestLogItem{QUEST_ITEM_QUEST, e->id}, true);
            return 0;
        }
        case CHAR_EVENT_OBJECTIVE: {
            const QuestLogItem item{QUEST_ITEM_MISSION, 0xFFFFFFFFu};
            pAdd(f, item);
            // New objectives bring up the mission entry only when nothing is selected, so they do
            // not pull the player away from a quest being read.
            if (pSelection(f).kind == QUEST_ITEM_NONE) pShow(f, item, true);
            return 0;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (!n) return 0;
            pChildNotify(f, n);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pLayout(f, m->clientWidth, m->clientHeight);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
