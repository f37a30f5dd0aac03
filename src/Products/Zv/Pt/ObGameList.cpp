// The observable match list: categories in a scrolling selecting list, the
// entries of each category, and the card of the selected match.
#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Pt/ObGame.h"
#include "Products/Zv/Pt/ObMatch.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/core/PrApi.h"
#include "client/game/ConstColor.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstText.h"
#include "client/game/MsCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Builds a tree of frames: the outer list holds category frames, and a category holds its own
// selecting list of match entries. A match travels down by message, and its category is created on
// demand from the first match that needs it. Clicks travel back up as parent notifications, from
// entry to category to list to the window, with the codes translated at the steps between. The
// outer list keeps the id of the selected match and passes it to the card, which looks the match
// up in the mission client and advances its time with its own timer.
constexpr uint32_t kObListTextTitle = 835, kObListTextNoTeam = 834, kObListTextNoTitle = 3,
                   kObListTextVersus = 833, kObListTextTime = 829;
constexpr uint32_t kObListTitleColour = 0xFFF0F0F0u, kObListSelectedColour = 0xFFFFEAB8u;
constexpr uint32_t kObListCardTimer = 0;
// Half a minute between checks, so the card's minute count follows the clock without a tick per
// second.
constexpr float kObListCardInterval = 30.0f;

// Category messages.
enum : uint32_t {
    kObCatLostSelection = 64,
    kObCatAdd = 66,
    kObCatIds = 67,
    kObCatIsEmpty = 68,
    kObCatRemove = 71,
    kObCatSelectFirst = 72,
};
// Category notifications to the list.
enum : uint32_t {
    kObCatNotifyActivate = 8,
    kObCatNotifyExpanded = 9,
    kObCatNotifyResort = 10,
    kObCatNotifySelected = 11,
};

// A server name shown only when it is a well-formed encoded text.
EncodedText pObListName(const char16_t* name) {
    // A null or empty name gives null silently, while malformed text is logged first. The callers
    // put the no-team text in place of a null result.
    if (name && name[0] && TextIsValidEncoded(name)) return name;
    if (name && name[0]) LogPrintfA(kLogError, "ObGameList: a team name is no valid text");
    return nullptr;
}

// Sort callback of the entries: 1 when a belongs after b. It reads the minutes stored as user data
// when the entry was created, so 12 against 5 gives 1, while 5 against 12 and equal values give 0.
uint32_t pObListMinutesAfter(FrameId a, FrameId b) {
    return FrGetUserData(a) > FrGetUserData(b) ? 1 : 0;
}
// Sort callback of the categories. A category's child id is its code, so the rows stand in
// ascending code order whatever order the matches arrive in.
uint32_t pObListCodeAfter(FrameId a, FrameId b) {
    return FrGetChildId(a) > FrGetChildId(b) ? 1 : 0;
}

// A null text leaves the new frame empty, which the card uses for lines it fills in later.
FrameId pObListText(FrameId parent, uint32_t style, uint32_t child, EncodedText text) {
    const FrameId t = FrCreate(parent, style, child, CtlTextProc, 0, nullptr);
    if (text) CtlTextSetText(t, text);
    return t;
}

// ---- An entry ----

struct ObEntryInst final : UiCtlInstance {
    void OnCreate(FrWord arg) override {
        // The argument points at the word given at creation, and that word is the match pointer,
        // hence the second read.
        const auto* r = arg ? *reinterpret_cast<const ObserveMatch* const*>(arg) : nullptr;
        ASSERTMSG(r != nullptr, "ObGameEntry: an entry without its match");
        // pObListMinutesAfter sorts by this value. It is a copy, so it does not follow later
        // changes of the match.
        FrSetUserData(frameId, r->minutes);
        // Only a special match gets child 2, the event line; the other methods therefore test
        // whether that child exists.
        const bool special = ObMatchIsSpecial(r) != 0;
        if (special) {
            const FrameId e =
                pObListText(frameId, 0x28000, 2, TextEncodeId(ConstObserveGetEventText(r->event)));
            FrSetFont(e, 7);
        }
        // The fallback title stays when the team count is neither 1 nor 2. With one team the
        // second name is null, so the title pairs the first name with the no-team text; an invalid
        // name is replaced in the same way.
        EncodedText title = TextEncodeId(kObListTextNoTitle);
        const EncodedText first = r->teamCount >= 1 ? pObListName(r->teams[0].name) : nullptr;
        const EncodedText second = r->teamCount == 2 ? pObListName(r->teams[1].name) : nullptr;
        const EncodedText none = TextEncodeId(kObListTextNoTeam);
        if (r->teamCount == 1 || r->teamCount == 2)
            title = TextEncodeFmt(kObListTextTitle, TEXT_PARAM_TEXT1, first ? first : none,
                                  TEXT_PARAM_TEXT2, second ? second : none, TEXT_PARAM_END);
        const FrameId t = pObListText(frameId, special ? 0x28000 : 0x8000, 3, title);
        FrSendMsg(t, CTLTEXT_SETSTYLE, 64, 0);
        SetColour(kObListTitleColour);
        // The selection frame spans the whole entry, texts included, so it gets a z-order of its
        // own instead of the one creation order would give.
        const FrameId sel = FrCreate(frameId, 0, 1, GmCtlSelectionProc, 0, nullptr);
        FrSetZOrder(sel, -2);
    }
    // Sends the address of the parameter, which works because the message is handled before
    // FrSendMsg returns; the receiver must not keep the pointer.
    void SetColour(uint32_t colour) {
        if (const FrameId t = FrGetChild(frameId, 3))
            FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    }
    // Reached through ObGameEntry when the surrounding list selects or unselects this item.
    // Selection drives state B of the selection frame and the mouse drives state A, so the two
    // don't overwrite each other.
    void Selected(uint32_t on) {
        SetColour(on ? kObListSelectedColour : kObListTitleColour);
        if (const FrameId s = FrGetChild(frameId, 1)) FrSendMsg(s, GM_SELECTION_SET_B, on, 0);
    }
    void OnMouseOver(FrWord w) override {
        if (const FrameId s = FrGetChild(frameId, 1)) FrSendMsg(s, GM_SELECTION_SET_A, w, 0);
    }
    void OnMouseDown(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        // Reports a press of button 0 over the entry: 7 for a single click, 8 for a double click.
        // The category turns the 8 into an activation.
        if (m && m->button == 0 && m->over) FrNotifyParent(frameId, m->dbl ? 8 : 7, 0, 0);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // The texts eat into this rectangle from the top, so the title moves up when there is no
        // event line. The selection frame ignores it and takes the full client area.
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        if (const FrameId e = FrGetChild(frameId, 2))
            MarginsPlace(e, MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r, nullptr);
        if (const FrameId t = FrGetChild(frameId, 3))
            MarginsPlace(t, MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r, nullptr);
        if (const FrameId s = FrGetChild(frameId, 1))
            FrSetPosition(s, FrPoint{0, 0}, FrSize{m->clientWidth, m->clientHeight});
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        float h = 0;
        // Adds up the same two children that OnLayout stacks; a text added to one method must be
        // added to the other or the entry gets the wrong height.
        for (uint32_t c : {2u, 3u})
            if (const FrameId t = FrGetChild(frameId, c))
                h += FrMeasure(t, FrSize{m->maxWidth, m->maxHeight}).height;
        m->size[0] = m->maxWidth;
        m->size[1] = h;
    }
};

// ---- A category ----

struct ObCategoryInst final : UiCtlInstance {
    // Set once from the first match. Add routes later matches by the same category code, so it
    // holds for all entries in here and names the preference to use.
    uint32_t code = OB_CATEGORY_NONE;
    FrameId Entries() const { return FrGetChild(frameId, 1); }

    void OnCreate(FrWord arg) override {
        const auto* match = arg ? *reinterpret_cast<const ObserveMatch* const*>(arg) : nullptr;
        // The match supplies just the code and the header name here; its entry is made by the
        // kObCatAdd message that follows.
        ASSERTMSG(match != nullptr, "ObGameCategory: a category without its first match");
        code = ObMatchGetCategory(match);
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, 0, UiCtlGroupHeader,
                 reinterpret_cast<FrWord>(ObMatchGetCategoryName(match)), nullptr);
        const FrameId list =
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, 1, CtlFrameListSelectProc, 0, nullptr);
        CtlSend78W(list, reinterpret_cast<FrWord>(pObListMinutesAfter));
        FrSetMouseFlags(list, 0, FR_MOUSE_DEFAULT);
        FrSetMouseFlags(frameId, 0, FR_MOUSE_DEFAULT);
        // The preference stores "collapsed", the reverse of what Apply takes: a set flag gives 0
        // and hides the entries. A category without a preference starts expanded. The list is not
        // notified, since nothing was toggled by the user.
        const uint32_t pref = ObCategoryGetPref(code);
        Apply(pref ? !PrGetFlag(pref) : 1, false);
    }
    // Makes the header and the entry list agree on the open state. No separate flag is kept: the
    // visibility of the entry list is the state that Ids, OnLayout and OnMeasure read. The size
    // update is needed because the height changes with it.
    void Apply(uint32_t expanded, bool notify) {
        if (const FrameId h = FrGetChild(frameId, 0)) FrSendMsg(h, UI_GROUP_SET_OPEN, expanded, 0);
        FrShow(Entries(), expanded);
        FrInvalidateLayout(frameId);
        FrUpdateSize(frameId);
        if (notify) FrNotifyParent(frameId, kObCatNotifyExpanded, expanded, 0);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        if (n->childId == 0 && n->code == 6) {
            // The header was toggled. The inverse is saved, so opening writes 0, and the
            // notification lets the window rebuild the automatic pick's collapsed pool.
            const uint32_t open = n->word1 ? 1 : 0;
            if (const uint32_t pref = ObCategoryGetPref(code)) PrSetFlag(pref, !open);
            Apply(open, true);
        } else if (n->childId == 0 && n->code == 7 && n->word1 == 0) {
            FrNotifyParent(frameId, kObCatNotifyResort, 0, 0);
        } else if (n->childId == 1 && n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1) {
            const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
            // Code 8 is an entry's double click; single clicks arrive as a selection below
            // instead.
            if (item->code == 8) FrNotifyParent(frameId, kObCatNotifyActivate, 0, 0);
        } else if (n->childId == 1 && n->code == CTLFRAMELIST_NOTIFY_SELECTED) {
            // The first notification is the same code 7 an entry sends when clicked, so the
            // category presents itself to the outer list as a clicked item. A handler may destroy
            // this frame, so the id is kept in a local and checked before the match id is sent on.
            const FrameId self = frameId;
            FrNotifyParent(self, 7, 0, 0);
            if (FrIsValid(self)) FrNotifyParent(self, kObCatNotifySelected, n->word1, 0);
        }
    }
    // Appends without clearing, since the list passes one array through all its categories. A
    // collapsed category answers kinds 1 and 3, an expanded one kinds 2 and 3.
    void Ids(uint32_t kind, Array<uint32_t>* out) {
        ASSERTMSG(out != nullptr, "ObGameCategory: no array for the ids");
        const bool shown = FrIsVisible(Entries()) != 0;
        if ((kind == OB_IDS_COLLAPSED && shown) || (kind == OB_IDS_EXPANDED && !shown)) return;
        uint32_t id = 0;
        FrameId item = 0;
        // Walks by id: the current id goes in by value and the next one comes back through the
        // pointer, so one variable serves both. A zero frame ends the walk.
        CtlSend67Args4(Entries(), CTLFRAMELIST_WALK_FIRST, 0, &item, &id);
        while (item) {
            out->Append(id);
            FrameId next = 0;
            CtlSend67Args4(Entries(), CTLFRAMELIST_WALK_NEXT, id, &next, &id);
            item = next;
        }
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        const uint32_t flags = MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT;
        MarginsPlace(FrGetChild(frameId, 0), flags, &r, nullptr);
        // A collapsed entry list gets no place, and OnMeasure leaves it out as well: a header of
        // 20 over entries of 60 measures 80 open and 20 collapsed.
        if (FrIsVisible(Entries())) MarginsPlace(Entries(), flags, &r, nullptr);
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        float h = FrMeasure(FrGetChild(frameId, 0), FrSize{m->maxWidth, m->maxHeight}).height;
        if (FrIsVisible(Entries()))
            h += FrMeasure(Entries(), FrSize{m->maxWidth, m->maxHeight}).height;
        m->size[0] = m->maxWidth;
        m->size[1] = h;
    }
};

// ---- The card ----

struct ObCardInst final : UiCtlInstance {
    // The match's minutes as they stood at the millisecond reading in reference; the two must be
    // updated together.
    uint32_t minutes = 0, reference = 0;

    void OnCreate(FrWord) override {
        // The texts are created once and reused for whichever match is selected. They stay hidden
        // until Show gets a match id.
        for (uint32_t c : {OB_CARD_TEAM1, OB_CARD_TEAM2})
            FrSetFont(pObListText(frameId, 0x28000, c, nullptr), 8);
        const FrameId vs =
            pObListText(frameId, 0x29000, OB_CARD_VERSUS, TextEncodeId(kObListTextVersus));
        FrSendMsg(vs, CTLTEXT_SETSTYLE, 64, 0);
        FrSetFont(pObListText(frameId, 0x28000, OB_CARD_MISSION, nullptr), 7);
        pObListText(frameId, 0x28000, OB_CARD_TIME, nullptr);
        ShowAll(false);
    }
    void ShowAll(bool show) {
        // Counts through the child ids, so the card's ids must stay consecutive from the first
        // team to the time.
        for (uint32_t c = OB_CARD_TEAM1; c <= OB_CARD_TIME; ++c)
            if (const FrameId f = FrGetChild(frameId, c)) FrShow(f, show);
    }
    void ShowTime() {
        // The formatter takes seconds, so 12 minutes go in as 720. Without a formatted text the
        // line keeps what it showed before.
        const ConstEncodedText d = ConstTimeFormatDuration(minutes * 60);
        if (!d) return;
        CtlTextSetText(FrGetChild(frameId, OB_CARD_TIME),
                       TextEncodeFmt(kObListTextTime, TEXT_PARAM_TEXT1, d, TEXT_PARAM_END));
    }
    // A null team gives the no-team text in the default colour. The team's own colour needs both a
    // usable name and a nonzero colour value. The colour is sent in either case, because the frame
    // may still carry that of the match shown before.
    void Team(uint32_t child, const ObserveTeam* team) {
        const FrameId t = FrGetChild(frameId, child);
        const EncodedText name = team ? pObListName(team->name) : nullptr;
        uint32_t colour = kObListTitleColour;
        if (name && team->colour) colour = ConstColorGetTeamColorLight(team->colour);
        CtlTextSetText(t, name ? name : TextEncodeId(kObListTextNoTeam));
        FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    }
    void Show(uint32_t matchId) {
        // Id 0 means no selection: the texts are hidden and the timer stops, so a card without a
        // match does no work.
        if (matchId == 0) {
            ShowAll(false);
            FrKillTimer(frameId, kObListCardTimer);
            return;
        }
        // The match must still be held by the mission client. The list therefore switches the card
        // to 0 when the selected match is removed.
        const ObserveMatch* m = MsCliObserveGetMatch(matchId);
        ASSERTMSG(m != nullptr, "ObGameCard: a match the mission client does not hold");
        ShowAll(true);
        // Copying the minutes lets OnTimer carry on without looking up the match again.
        minutes = m->minutes;
        reference = TimeGetMs();
        ShowTime();
        // Stopping the timer first gives the newly shown match a full interval instead of the
        // remainder of the last one.
        FrKillTimer(frameId, kObListCardTimer);
        FrSetTimer(frameId, kObListCardTimer, kObListCardInterval);
        if (m->teamCount == 2) {
            Team(OB_CARD_TEAM1, &m->teams[0]);
            Team(OB_CARD_TEAM2, &m->teams[1]);
        } else if (m->teamCount == 1) {
            Team(OB_CARD_TEAM1, &m->teams[0]);
            Team(OB_CARD_TEAM2, nullptr);
        }
        if (const ConstMapRow* row = ConstMissionGetMap(m->mapId))
            CtlTextSetText(FrGetChild(frameId, OB_CARD_MISSION), TextEncodeId(row[29]));
        // The new texts can differ in height from the old ones, so the stacked lines have to be
        // placed again.
        FrInvalidateLayout(frameId);
    }
    void OnTimer(FrWord w) override {
        const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
        if (!t || t->timerId != kObListCardTimer) return;
        const uint32_t now = TimeGetMs();
        // The unsigned difference stays right when the millisecond counter wraps once. The
        // division catches up after a late tick: 125000 ms add 2 minutes, while 30000 ms add
        // nothing and leave reference alone.
        if (now - reference >= 60000) {
            minutes += (now - reference) / 60000;
            reference = now;
            ShowTime();
        }
        // The handler arms the timer again for the next round; without this the time would stop
        // advancing.
        FrSetTimer(frameId, kObListCardTimer, kObListCardInterval);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        // Placing order, not id order: the versus line goes between the teams although its id
        // follows both. OnMeasure can use id order because a sum doesn't depend on it.
        for (uint32_t c :
             {OB_CARD_TEAM1, OB_CARD_VERSUS, OB_CARD_TEAM2, OB_CARD_MISSION, OB_CARD_TIME})
            MarginsPlace(FrGetChild(frameId, c),
                         MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r, nullptr);
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        float h = 0;
        for (uint32_t c = OB_CARD_TEAM1; c <= OB_CARD_TIME; ++c)
            h += FrMeasure(FrGetChild(frameId, c), FrSize{m->maxWidth, m->maxHeight}).height;
        m->size[0] = m->maxWidth;
        m->size[1] = h;
    }
};

// ---- The list ----

struct ObListInst final : UiCtlInstance {
    // Match id of the selection across all categories, 0 for none.
    uint32_t selected = 0;
    // Set while Default selects an entry, so that the resulting notification is not taken for the
    // user's choice.
    bool quiet = false;

    // The outer selecting list is the content of the scrolling view, so it must be asked for; it
    // is not a direct child of this frame.
    FrameId Rows() const {
        FrameId content = 0;
        FrSendMsg(FrGetChild(frameId, OB_LIST_VIEW), CTLVIEW_GETCONTENT, 0,
                  reinterpret_cast<FrWord>(&content));
        return content;
    }
    void OnCreate(FrWord) override {
        static const CtlViewContent kRows{0, CtlFrameListSelectProc, 0};
        const FrameId view = FrCreate(frameId, 0x8000, OB_LIST_VIEW, UiCtlView,
                                      reinterpret_cast<FrWord>(&kRows), nullptr);
        FrPushHandler(view, UiCtlFrameSkin, 0);
        CtlSend78W(Rows(), reinterpret_cast<FrWord>(pObListCodeAfter));
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, OB_LIST_CARD, ObGameCard, 0, nullptr);
    }
    // Each category in list order.
    template <class F>
    void EachCategory(F f) {
        const FrameId rows = Rows();
        FrameId item = 0;
        uint32_t id = 0;
        CtlSend67Args4(rows, CTLFRAMELIST_WALK_FIRST, 0, &item, &id);
        while (item) {
            // The successor is fetched before f runs, so whatever f does to the current item can't
            // break the walk. Removing the successor still would, which is why Remove waits until
            // the walk is over.
            FrameId next = 0;
            uint32_t nextId = 0;
            CtlSend67Args4(rows, CTLFRAMELIST_WALK_NEXT, id, &next, &nextId);
            f(item, id);
            item = next;
            id = nextId;
        }
    }
    // The one place that changes the selection, keeping the outer list and the card in step. With
    // match id 0 the category is ignored and the rows lose their selection. Callers that hand the
    // id back themselves pass notify as false.
    void Select(uint32_t category, uint32_t matchId, bool notify) {
        selected = matchId;
        if (matchId)
            CtlSend82W(Rows(), category);
        else
            CtlSend80(Rows());
        FrSendMsg(FrGetChild(frameId, OB_LIST_CARD), 65, matchId, 0);
        if (notify) FrNotifyParent(frameId, 8, matchId, 0);
    }
    void Add(const ObserveMatch* m) {
        const uint32_t code = ObMatchGetCategory(m);
        // Creating a category does not add its first match, so the add message below is sent for
        // new and existing categories alike.
        FrameId cat = CtlQuery69W(Rows(), code);
        if (!cat)
            cat = CtlQuery65Args4(Rows(), 0, code, ObGameCategory, reinterpret_cast<FrWord>(m));
        FrSendMsg(cat, kObCatAdd, reinterpret_cast<FrWord>(m), 0);
    }
    void Remove(uint32_t matchId) {
        Array<uint32_t> empty;
        // The message carries no category, so it goes to them all, and one that doesn't hold the
        // match ignores it. Emptied categories are noted here and removed after the walk.
        EachCategory([&](FrameId cat, uint32_t code) {
            FrSendMsg(cat, kObCatRemove, matchId, 0);
            uint32_t isEmpty = 0;
            FrSendMsg(cat, kObCatIsEmpty, reinterpret_cast<FrWord>(&isEmpty), 0);
            if (isEmpty) empty.Append(code);
        });
        for (uint32_t code : empty) FrSendMsg(Rows(), CTLFRAMELIST_REMOVEITEM, code, 0);
        // Telling the parent matters: the window sees its selection fall to 0 and then asks for a
        // default.
        if (matchId == selected) Select(0, 0, true);
    }
    // Selects the first entry of the first visible category and returns its id, or 0 when there is
    // none. A collapsed category still counts, since the test is on the category frame and not on
    // its entries.
    uint32_t Default() {
        uint32_t found = 0, category = 0;
        // Selecting inside the category sends kObCatNotifySelected back here; unless silenced,
        // that would notify the parent in the middle of the walk. The final Select does the job
        // once, without notifying.
        quiet = true;
        EachCategory([&](FrameId cat, uint32_t code) {
            if (found || category || !FrIsVisible(cat)) return;
            category = code;
            FrSendMsg(cat, kObCatSelectFirst, reinterpret_cast<FrWord>(&found), 0);
        });
        quiet = false;
        Select(category, found, false);
        return found;
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n || n->childId != OB_LIST_VIEW || n->code != CTLFRAMELIST_NOTIFY_ITEM || !n->word1)
            return;
        const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
        // Translates category codes into those the window knows: 8 becomes 7 (activate) and 9
        // becomes 6 (expanded or collapsed). The item's child id is the category code, and its
        // word 1 is the match id.
        switch (item->code) {
            case kObCatNotifyActivate:
                FrNotifyParent(frameId, 7, 0, 0);
                break;
            case kObCatNotifyExpanded:
                FrNotifyParent(frameId, 6, 0, 0);
                break;
            case kObCatNotifyResort:
                CtlSend75W(Rows(), item->childId);
                break;
            case kObCatNotifySelected:
                if (!quiet) Select(item->childId, static_cast<uint32_t>(item->word1), true);
                break;
        }
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        const FrameId card = FrGetChild(frameId, OB_LIST_CARD);
        const FrSize s = FrMeasure(card, FrSize{m->clientWidth, 0});
        // The card may take at most half of the height. With a card of 180, a height of 400 leaves
        // room (200), while 300 does not (150), and the card is then hidden so the rows get
        // everything.
        const bool fits = m->clientHeight / 2 >= s.height;
        FrShow(card, fits);
        if (fits) {
            MarginsConstraint c{MARGINS_FIXED_HEIGHT, 0, s.height, 0, 0, 0, 0};
            MarginsPlace(card, MARGINS_BOTTOM | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r,
                         &c);
        }
        // Comes after the card, which has already taken its strip off the bottom of the rectangle.
        MarginsPlace(FrGetChild(frameId, OB_LIST_VIEW), MARGINS_FILL_WIDTH | MARGINS_FILL_HEIGHT,
                     &r, nullptr);
    }
};

}  // namespace

uint32_t ObGameEntry(FrameMsg* msg, FrWord w, FrWord l) {
    // Selection messages of the surrounding list are taken here; creation, mouse and layout go on
    // to the instance's handlers.
    if (msg->msgId == CTLFRAMELIST_ITEM_UNSELECTED || msg->msgId == CTLFRAMELIST_ITEM_SELECTED) {
        UiCtlInstanceGet<ObEntryInst>(msg)->Selected(msg->msgId == CTLFRAMELIST_ITEM_SELECTED);
        return 0;
    }
    return UiCtlInstanceProc<ObEntryInst>(msg, w, l);
}

uint32_t ObGameCategory(FrameMsg* msg, FrWord w, FrWord l) {
    // Class messages need a living instance; without one they fall through to the general
    // procedure.
    if (msg->msgId >= FR_MSG_CLASS_FIRST && msg->instance && *msg->instance) {
        auto* c = UiCtlInstanceGet<ObCategoryInst>(msg);
        switch (msg->msgId) {
            case kObCatLostSelection:
                CtlSend80(c->Entries());
                return 0;
            case kObCatAdd:
                // The match id becomes the entry's child id, which is what the walks return and
                // the remove message looks for. The match pointer travels on as the creation
                // argument.
                CtlQuery65Args4(c->Entries(), 0, reinterpret_cast<const ObserveMatch*>(w)->id,
                                ObGameEntry, w);
                FrUpdateSize(c->frameId);
                return 0;
            case kObCatIds:
                c->Ids(static_cast<uint32_t>(w), reinterpret_cast<Array<uint32_t>*>(l));
                return 0;
            case kObCatIsEmpty: {
                auto* out = reinterpret_cast<uint32_t*>(w);
                ASSERTMSG(out != nullptr, "ObGameCategory: no word for the answer");
                *out = CtlQuery71(c->Entries());
                return 0;
            }
            case kObCatRemove:
                // Removal is broadcast by the list, so an unknown id is normal and must not reach
                // the entry list.
                if (CtlQuery69W(c->Entries(), static_cast<uint32_t>(w))) {
                    FrSendMsg(c->Entries(), CTLFRAMELIST_REMOVEITEM, w, 0);
                    FrUpdateSize(c->frameId);
                }
                return 0;
            // "First" follows the sorted order, so it is the entry with the fewest minutes at
            // creation. An empty category answers 0.
            case kObCatSelectFirst: {
                auto* out = reinterpret_cast<uint32_t*>(w);
                uint32_t id = 0;
                FrameId first = 0;
                CtlSend67Args4(c->Entries(), CTLFRAMELIST_WALK_FIRST, 0, &first, &id);
                if (first) CtlSend82W(c->Entries(), id);
                if (out) *out = first ? id : 0;
                return 0;
            }
        }
    }
    return UiCtlInstanceProc<ObCategoryInst>(msg, w, l);
}

uint32_t ObGameCard(FrameMsg* msg, FrWord w, FrWord l) {
    // The same number that Select sends with a match id, or with 0 to blank the card.
    if (msg->msgId == 65) {
        UiCtlInstanceGet<ObCardInst>(msg)->Show(static_cast<uint32_t>(w));
        return 0;
    }
    return UiCtlInstanceProc<ObCardInst>(msg, w, l);
}

uint32_t ObGameList(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId >= FR_MSG_CLASS_FIRST && msg->msgId <= OB_LIST_DEFAULT && msg->instance &&
        *msg->instance) {
        auto* list = UiCtlInstanceGet<ObListInst>(msg);
        switch (msg->msgId) {
            case OB_LIST_ADD:
                list->Add(reinterpret_cast<const ObserveMatch*>(w));
                return 0;
            case OB_LIST_CLEAR:
                FrSendMsg(list->Rows(), CTLFRAMELIST_CLEAR, 0, 0);
                return 0;
            case OB_LIST_IDS: {
                auto* out = reinterpret_cast<Array<uint32_t>*>(l);
                ASSERTMSG(out != nullptr, "ObGameList: no array for the ids");
                // Kind and array are handed on untouched, and the categories filter for
                // themselves, so the ids come out grouped by category.
                list->EachCategory([&](FrameId cat, uint32_t) { FrSendMsg(cat, kObCatIds, w, l); });
                return 0;
            }
            case OB_LIST_REMOVE:
                list->Remove(static_cast<uint32_t>(w));
                return 0;
            case OB_LIST_DEFAULT: {
                const uint32_t id = list->Default();
                // The id is both written through the optional pointer and returned, so a caller
                // may use either.
                if (auto* out = reinterpret_cast<uint32_t*>(w)) *out = id;
                return id;
            }
        }
    }
    return UiCtlInstanceProc<ObListInst>(msg, w, l);
}

void ObGameListGetCategories(FrameId list, Array<uint32_t>* codes) {
    // Starts from an empty array, unlike the id messages, which append. It needs just the list's
    // frame id and so walks the rows without the instance.
    codes->Clear();
    FrameId content = 0;
    FrSendMsg(FrGetChild(list, OB_LIST_VIEW), CTLVIEW_GETCONTENT, 0,
              reinterpret_cast<FrWord>(&content));
    FrameId item = 0;
    uint32_t id = 0;
    CtlSend67Args4(content, CTLFRAMELIST_WALK_FIRST, 0, &item, &id);
    while (item) {
        codes->Append(id);
        CtlSend67Args4(content, CTLFRAMELIST_WALK_NEXT, id, &item, &id);
    }
}
