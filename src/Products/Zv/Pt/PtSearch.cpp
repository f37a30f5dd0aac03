/*
 * Runs the party search window: a status line, two check boxes, a description pane, action buttons
 * and three pages for parties, heroes and henchmen. The window keeps the selected id of each page,
 * and the front page's selection together with the clients' state decides which buttons are shown
 * and enabled. Button presses go out as requests to the party or character client; client events
 * later refresh tabs, buttons and status. Publishing reads text and category back from the
 * description pane. The free functions at the end hold the rules for entry buttons, filtering and
 * sorting.
 */
#include "Products/Zv/Pt/PtSearch.h"

#include <algorithm>
#include <string_view>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/core/PrApi.h"
#include "client/game/CharCliHero.h"
#include "client/game/ConstMission.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kSrMapType = 3, kSrMapFlags = 4, kSrMapPartyLimit = 7, kSrMapPlayerLimit = 9;
constexpr uint32_t kSrPages = 3;
constexpr float kSrButtonMin = 100, kSrDescMin = 400;

// Reads one word of the current map's row. An unknown map gives 0, which the callers take as no
// restriction: PtSearchMapAllowsParties then answers yes.
uint32_t pSrMapWord(uint32_t word) {
    const uint32_t map = MsCliGetMapId();
    const ConstMapRow* row = map < CONST_MAP_COUNT ? ConstMissionGetMap(map) : nullptr;
    return row ? row[word] : 0;
}

// Mask bit -> button child.
constexpr uint32_t kSrMaskChild[8] = {PT_SEARCH_CHILD_ADD_HERO, PT_SEARCH_CHILD_ADD_HENCHMAN,
                                      PT_SEARCH_CHILD_ASK,      PT_SEARCH_CHILD_DECLINE,
                                      PT_SEARCH_CHILD_INVITE,   PT_SEARCH_CHILD_REMOVE,
                                      PT_SEARCH_CHILD_CANCEL,   PT_SEARCH_CHILD_WHISPER};

// The inverse of kSrMaskChild: PT_SEARCH_CHILD_ASK is at index 2 and gives 0x04. A result of 0
// means the child is not governed by the mask, as with the close button.
uint32_t pSrMaskBitOf(uint32_t child) {
    for (uint32_t b = 0; b < 8; ++b)
        if (kSrMaskChild[b] == child) return 1u << b;
    return 0;
}

// Searches the pool from the start each time. Word 0 of a record is the hero id; UpdateButtons
// reads word 1 to choose between adding and removing.
const uint32_t* pSrPoolRecord(uint32_t heroId) {
    uint32_t cursor = 0;
    while (const uint32_t* r = CharCliHeroEnumPool(&cursor))
        if (r[0] == heroId) return r;
    return nullptr;
}

// A fresh cursor makes the first enumeration step answer whether there is anything in the pool.
bool pSrHasPool() {
    uint32_t cursor = 0;
    return CharCliHeroEnumPool(&cursor) != nullptr;
}

bool pSrHasHenchmen() {
    uint32_t cursor = 0;
    return CharCliHenchmanEnumAvailable(&cursor) != 0;
}

// The description pane: the text entry and the category list.
struct CSrDescription {
    FrameId frame;

    FrameId Edit() const { return FrGetChild(frame, 0); }
    FrameId List() const { return FrGetChild(frame, 1); }

    void OnCreate(FrWord) {
        const FrameId edit = FrCreate(frame, 0x8000, 0, UiCtlEdit, 0, nullptr);
        CtlSend68W(edit, PT_SEARCH_DESC_CHARS + 1);
        FrSendMsg(edit, CTLEDIT_SETHINT, reinterpret_cast<FrWord>(TextEncodeId(57316)), 0);
        const FrameId list = FrCreate(frame, 0xb00, 1, UiCtlDropListSkin, 0, nullptr);
        for (uint32_t at = 0; at < PT_SEARCH_CATEGORY_END; ++at) {
            // Items are listed in display order and carry the category as their value, so a list
            // position must not be used as a category. SelectCategory and Category translate
            // between the two.
            const uint32_t c = PtSearchCategoryAt(at);
            CtlDropListAddItem(list, TextEncodeId(PtSearchCategoryGetText(c)), c);
        }
        Load(false);
    }

    // Looks for the item that carries the category; if none does, the selection stays as it was.
    void SelectCategory(uint32_t category) {
        const FrameId list = List();
        for (uint32_t i = 0; i < CtlQuery68P(list); ++i)
            if (CtlQuery72Args(list, i) == category) FrSendMsg(list, CTLDROPLIST_SELECT, i, 0);
    }

    // Fills the pane from the own entry if there is one; reset then blanks the text but still
    // takes the entry's category. Without an entry, typed text and a chosen category survive
    // unless reset is set, so a refused publication does not cost the user the text.
    void Load(bool reset) {
        const PyCliSearchEntry* own = PyCliSearchGetEntry(PyCliSearchGetOwnEntryId());
        if (own && PyCliSearchGetOwnEntryId()) {
            char16_t text[PT_SEARCH_DESC_CHARS + 1] = {};
            // The buffer starts zeroed and is one character longer than the copy can get, so the
            // text is terminated even when the description fills the limit.
            if (!reset)
                for (uint32_t i = 0; i < PT_SEARCH_DESC_CHARS && own->description[i]; ++i)
                    text[i] = own->description[i];
            CtlEditSetText(Edit(), text);
            SelectCategory(own->category);
            return;
        }
        if (reset) CtlEditSetText(Edit(), u"");
        // ~0 means that nothing is selected in the list; category 1 is the default here and in
        // Category.
        if (reset || CtlQuery70P(List()) == ~0u) SelectCategory(1);
    }

    uint32_t Category() const {
        const uint32_t at = CtlQuery70P(List());
        return at == ~0u ? 1 : CtlQuery72Args(List(), at);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case PT_SEARCH_DESC_GET_TEXT:
                ASSERTMSG(w != 0, "PtSearchDescription: no buffer");
                // l is the buffer's size in characters, including the terminator: PtSearchPublish
                // passes PT_SEARCH_DESC_CHARS + 1.
                CtlEditGetText(Edit(), static_cast<uint32_t>(l), reinterpret_cast<char16_t*>(w));
                return;
            case PT_SEARCH_DESC_GET_LENGTH:
            case PT_SEARCH_DESC_GET_CATEGORY:
                // These two answer through the return value, which this method does not have;
                // pSrDescProc handles them before the message gets here.
                return;
            case PT_SEARCH_DESC_LOAD:
                Load(w != 0);
                return;
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // Enter goes up as notification 6 and a changed category as 7; the pane itself
                // publishes nothing and leaves that to the window.
                if (n->childId == 0 && n->code == CTLEDIT_NOTIFY_ENTER)
                    FrNotifyParent(frame, 6, 0, 0);
                if (n->childId == 1 && n->code == CTLDROPLIST_NOTIFY_SELECTED)
                    FrNotifyParent(frame, 7, Category(), 0);
                return;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                const FrSize ls = FrMeasure(List(), FrSize{m->maxWidth, m->maxHeight});
                const FrSize es = FrMeasure(Edit(), FrSize{m->maxWidth, m->maxHeight});
                m->size[0] = ls.width + es.width;
                m->size[1] = std::max(ls.height, es.height);
                return;
            }
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                const FrSize ls = FrMeasure(List(), size);
                // The list keeps its own width at the right and the edit takes the rest: with a
                // width of 500 and a list of 150, the edit gets 350.
                FrSetPosition(List(), FrPoint{size.width - ls.width, 0},
                              FrSize{ls.width, size.height});
                FrSetPosition(Edit(), FrPoint{0, 0},
                              FrSize{std::max(0.0f, size.width - ls.width), size.height});
                return;
            }
        }
    }
};

struct CSrWindow {
    FrameId frame;
    // One id per page, 0 for none: a search entry, a hero or a henchman, depending on the page.
    // Keeping all three lets the buttons be right at once when the user switches tabs.
    uint32_t selected[kSrPages];
    uint32_t page;
    // The own party without henchmen, as used in the test whether two parties fit together. The
    // pages hold a copy and are told whenever it changes.
    uint32_t ownSize;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }
    FrameId Pages() const { return Child(PT_SEARCH_CHILD_PAGES); }
    FrameId Page(uint32_t p) const { return CtlQuery68W(Pages(), p); }

    // Children come first, because all the update methods look them up. Subscriptions follow once
    // the window shows the current state, and the creation is announced at the very end, when the
    // window can already answer PT_EVENT_SEARCH_QUERY.
    void OnCreate(FrWord) {
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, PT_SEARCH_CHILD_STATUS, CtlTextProc, 0,
                 nullptr);
        const uint32_t checks[2][2] = {{PT_SEARCH_CHILD_ALL_REGIONS, 57829},
                                       {PT_SEARCH_CHILD_PUBLISH, 53637}};
        for (const auto& c : checks)
            FrCreate(frame, 0x2100, c[0], UiCtlBtn, reinterpret_cast<FrWord>(TextEncodeId(c[1])),
                     nullptr);
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, PT_SEARCH_CHILD_DESCRIPTION,
                 PtSearchDescription, 0, nullptr);
        const uint32_t buttons[9][2] = {
            {PT_SEARCH_CHILD_ASK, 1219},       {PT_SEARCH_CHILD_ADD_HENCHMAN, 57765},
            {PT_SEARCH_CHILD_ADD_HERO, 57768}, {PT_SEARCH_CHILD_DECLINE, 1220},
            {PT_SEARCH_CHILD_CLOSE, 40},       {PT_SEARCH_CHILD_INVITE, 1210},
            {PT_SEARCH_CHILD_REMOVE, 1209},    {PT_SEARCH_CHILD_CANCEL, 1211},
            {PT_SEARCH_CHILD_WHISPER, 39926}};
        for (const auto& b : buttons)
            FrCreate(frame, 0x8100, b[0], UiCtlBtn, reinterpret_cast<FrWord>(TextEncodeId(b[1])),
                     nullptr);
        const FrameId pages = FrCreate(frame, 0, PT_SEARCH_CHILD_PAGES, UiCtlPageSkin, 0, nullptr);
        const bool parties = PtSearchMapAllowsParties() != 0;
        CtlQuery64Args5(pages, TextEncodeId(52140), 0, PT_SEARCH_PAGE_PARTIES,
                        parties ? PtSearchPartyList : CtlDefProc, 0);
        CtlQuery64Args5(pages, TextEncodeId(52139), 0, PT_SEARCH_PAGE_HEROES, PtSearchHeroList, 0);
        CtlQuery64Args5(pages, TextEncodeId(52138), 0, PT_SEARCH_PAGE_HENCHMEN,
                        PtSearchHenchmanList, 0);
        ownSize = PtPartyGetSizeNoHenchmen(0);
        for (uint32_t p = 0; p < kSrPages; ++p) {
            selected[p] = 0;
            FrSendMsg(Page(p), PT_SEARCH_PAGE_SET_SIZE, ownSize, 0);
        }
        // The tab is remembered in the game context across windows; without a context the window
        // starts on the first page.
        page = GmContextExists() ? GmContextGet()->partySearchTab : 0;
        ASSERTMSG(page < kSrPages, "PtSearch: remembered page out of range");
        UpdateTabs(true);
        // UpdateTabs has already refreshed the buttons, but with empty selections, so they are
        // refreshed again below once the pages have been asked.
        for (uint32_t p = 0; p < kSrPages; ++p) AskSelection(p);
        UpdateChecks();
        UpdateButtons();
        UpdateStatus();
        PtSubscribePartyEvents(frame);
        for (const uint32_t e :
             {uint32_t{CHAR_EVENT_HERO_POOL_ADDED}, uint32_t{CHAR_EVENT_HENCHMAN_AVAILABLE},
              uint32_t{CHAR_EVENT_HENCHMAN_GONE}, uint32_t{PY_EVENT_OWN_PARTY},
              uint32_t{PY_EVENT_FLAG7}, uint32_t{PY_EVENT_SEARCH_RESTART},
              uint32_t{PY_EVENT_SEARCH_CHANGED}, uint32_t{PY_EVENT_SEARCH_ASKED_US},
              uint32_t{PY_EVENT_SEARCH_ENDED}, uint32_t{PY_EVENT_SEARCH_WE_ASKED},
              uint32_t{PY_EVENT_REFUSED}, PR_EVENT_FLAG, uint32_t{PT_EVENT_SEARCH_QUERY}})
            FrSubscribe(frame, e);
        FrBroadcast(PT_EVENT_SEARCH_CREATED, 0, 0);
    }

    // Whether a page has anything to offer: parties depend on the map, heroes on the map and a
    // filled pool, henchmen on at least one being available.
    bool TabEnabled(uint32_t p) const {
        switch (p) {
            case PT_SEARCH_PAGE_PARTIES:
                return PtSearchMapAllowsParties() != 0;
            case PT_SEARCH_PAGE_HEROES:
                return !(pSrMapWord(kSrMapFlags) & (1u << 26)) && pSrHasPool();
            default:
                return pSrHasHenchmen();
        }
    }

    // Enables the tabs by the map and the client's lists; a shown page that
    // became disabled gives way to the next enabled one.
    void UpdateTabs(bool select) {
        for (uint32_t p = 0; p < kSrPages; ++p)
            FrSendMsg(Pages(), TabEnabled(p) ? CTLPAGE_ENABLETAB : CTLPAGE_DISABLETAB, p, 0);
        uint32_t next = page;
        // Tries each page at most once, wrapping round: from page 0 with 0 and 1 disabled it ends
        // on 2. With all three disabled, three steps lead back to the starting page and nothing
        // changes.
        for (uint32_t i = 0; i < kSrPages && !TabEnabled(next); ++i) next = (next + 1) % kSrPages;
        // Creation passes select so that the remembered page is brought to the front even when it
        // did not have to change.
        if (next != page || select) {
            page = next;
            if (GmContextExists()) GmContextGet()->partySearchTab = page;
            FrSendMsg(Pages(), CTLPAGE_SELECT, page, 0);
            UpdateButtons();
            UpdateStatus();
        }
    }

    void AskSelection(uint32_t p) {
        // Stays 0 if the page does not answer, as with the plain page used where the map allows no
        // parties.
        uint32_t id = 0;
        if (const FrameId pg = Page(p))
            FrSendMsg(pg, PT_SEARCH_PAGE_GET_SELECTION, reinterpret_cast<FrWord>(&id), 0);
        selected[p] = id;
    }

    // Bit b of both masks stands for kSrMaskChild[b]. A bit in disabled counts only if it is also
    // in shown: shown 0x21 with disabled 0x20 shows adding and removing a hero, with only adding
    // enabled.
    void SetMask(uint32_t shown, uint32_t disabled) {
        for (uint32_t b = 0; b < 8; ++b) {
            const FrameId c = Child(kSrMaskChild[b]);
            FrShow(c, (shown >> b) & 1);
            FrEnable(c, ((shown & ~disabled) >> b) & 1);
        }
        // The layout leaves out hidden buttons, so each new mask needs a new layout.
        FrInvalidateLayout(frame);
    }

    // Works from the front page's selection; with nothing selected no button of the mask is shown.
    void UpdateButtons() {
        uint32_t shown = 0, disabled = 0;
        const uint32_t id = selected[page];
        switch (page) {
            case PT_SEARCH_PAGE_PARTIES:
                PtSearchPartyButtons(id, ownSize, &shown, &disabled);
                break;
            case PT_SEARCH_PAGE_HEROES:
                if (id) {
                    const uint32_t* r = pSrPoolRecord(id);
                    ASSERTMSG(r != nullptr, "PtSearch: hero without pool record");
                    // 0x21 is add hero and remove. Exactly one of them is enabled: a nonzero word
                    // 1 in the pool record leaves removing, zero leaves adding.
                    shown = 0x21;
                    disabled = r[1] ? 0x01 : 0x20;
                }
                break;
            default:
                if (id && PyCliIsFlag7()) {
                    // 0x22 is add henchman and remove. A henchman already in the own party can
                    // only be removed, any other only added.
                    shown = 0x22;
                    disabled = PyCliFindHenchman(0, id, nullptr) ? 0x02 : 0x20;
                }
                break;
        }
        SetMask(shown, disabled);
    }

    // Builds the line above the pages from the front page, the flag7 state and, on the party page,
    // the own entry.
    void UpdateStatus() {
        EncodedText text = nullptr;
        const bool flag7 = PyCliIsFlag7() != 0;
        // The leader's name is already an encoded text (a literal of the name).
        const char16_t* leaderName = PtPartyGetLeaderName(0);
        const EncodedText leader =
            leaderName[0] ? leaderName : TextEncodeFmt(8, TEXT_PARAM_STR1, u"", TEXT_PARAM_END);
        switch (page) {
            case PT_SEARCH_PAGE_PARTIES: {
                const uint32_t ownId = PyCliSearchGetOwnEntryId();
                // The server may name an own entry it has not listed: the
                // line then reads as without one.
                const PyCliSearchEntry* e = ownId ? PyCliSearchGetEntry(ownId) : nullptr;
                if (ownId && !e)
                    LogPrintfA(kLogError, "PtSearch: own entry %u is not listed", ownId);
                if (flag7) {
                    text = TextEncodeId(52135);
                } else if (!e) {
                    text = TextEncodeFmt(57318, TEXT_PARAM_TEXT1, leader, TEXT_PARAM_END);
                } else {
                    char16_t name[PY_NAME_CHARS + 1] = {}, desc[PY_SEARCH_TEXT_CHARS + 1] = {};
                    // The entry's fields are fixed arrays that may be filled to the last
                    // character, so they are copied into zeroed buffers with room for a
                    // terminator.
                    std::copy_n(e->leader, PY_NAME_CHARS, name);
                    std::copy_n(e->description, PY_SEARCH_TEXT_CHARS, desc);
                    // An empty description selects a text of its own.
                    text = TextEncodeFmt(desc[0] ? 57317 : 57764, TEXT_PARAM_STR1, name,
                                         TEXT_PARAM_STR2, desc, TEXT_PARAM_END);
                }
                break;
            }
            case PT_SEARCH_PAGE_HEROES:
                text = TextEncodeId(57769);
                break;
            default:
                text = flag7 ? TextEncodeId(57766)
                             : TextEncodeFmt(57767, TEXT_PARAM_TEXT1, leader, TEXT_PARAM_END);
                break;
        }
        CtlTextSetText(Child(PT_SEARCH_CHILD_STATUS), text);
    }

    // Sets the boxes from the stored preference and the own entry, not from the last click.
    // Publishing and its description pane appear and vanish together, since the layout looks only
    // at the box to place both.
    void UpdateChecks() {
        const FrameId regions = Child(PT_SEARCH_CHILD_ALL_REGIONS);
        FrShow(regions, PtTerritoryIsTwo());
        CtlSend65W(regions, PrGetFlag(PT_SEARCH_PREF_ALL_REGIONS) != 0);
        const bool publish = PtSearchMapAllowsParties() && PyCliIsFlag7();
        CtlSend65W(Child(PT_SEARCH_CHILD_PUBLISH), PyCliSearchGetOwnEntryId() != 0);
        FrShow(Child(PT_SEARCH_CHILD_PUBLISH), publish);
        FrShow(Child(PT_SEARCH_CHILD_DESCRIPTION), publish);
        FrInvalidateLayout(frame);
    }

    // Carries out a button for the front page's selection. The asserts repeat what UpdateButtons
    // guarantees by its masks, so a new button needs its case here and its bit there to agree.
    void Press(uint32_t child) {
        const uint32_t id = selected[page];
        switch (child) {
            case PT_SEARCH_CHILD_ASK:
                ASSERTMSG(page == 0 && id, "PtSearch: ask without an entry");
                PyCliSearchAsk(id);
                return;
            case PT_SEARCH_CHILD_ADD_HERO:
                ASSERTMSG(page == 1 && id, "PtSearch: add without a hero");
                CharCliHeroAddToParty(id);
                return;
            case PT_SEARCH_CHILD_ADD_HENCHMAN:
                ASSERTMSG(page == 2 && id, "PtSearch: add without a henchman");
                PyCliInviteHenchman(id);
                return;
            case PT_SEARCH_CHILD_DECLINE:
            case PT_SEARCH_CHILD_CANCEL:
                if (page == 0 && id) PyCliSearchDecline(id);
                return;
            case PT_SEARCH_CHILD_CLOSE:
                FrClose(frame);
                return;
            case PT_SEARCH_CHILD_INVITE:
                ASSERTMSG(page == 0 && id, "PtSearch: invite without an entry");
                // Without an own entry, one is published with the invited entry as its target;
                // with one, the request goes out directly.
                if (!PyCliSearchGetOwnEntryId())
                    PtSearchPublish(frame, id);
                else
                    PyCliSearchAsk(id);
                return;
            case PT_SEARCH_CHILD_REMOVE:
                ASSERTMSG(page != 0 && id, "PtSearch: remove on the party page");
                // One button serves two pages: the id is a hero's on page 1 and a henchman's on
                // page 2.
                if (page == 1)
                    CharCliHeroKickFromParty(id);
                else
                    PyCliKickHenchman(id);
                return;
            case PT_SEARCH_CHILD_WHISPER:
                if (page == 0 && id)
                    if (const PyCliSearchEntry* e = PyCliSearchGetEntry(id)) {
                        char16_t name[PY_NAME_CHARS + 1] = {};
                        std::copy_n(e->leader, PY_NAME_CHARS, name);
                        // The name is on this stack frame and its address is valid only during the
                        // broadcast; a receiver that needs it longer must copy it.
                        FrBroadcast(PT_EVENT_WHISPER_TO, reinterpret_cast<FrWord>(name), 0);
                    }
                return;
        }
    }

    // Both conditions matter: the mask can show a button and still keep it disabled.
    bool Usable(uint32_t child) const {
        const FrameId c = Child(child);
        return c && FrIsVisible(c) && FrIsEnabled(c);
    }

    // What notification 6 from a page triggers. On the party page inviting goes before asking; on
    // the other two adding goes before removing, so the action removes a member that is already in
    // the party. If neither button is usable, nothing happens.
    void DefaultAction() {
        if (page == 0) {
            const uint32_t c =
                Usable(PT_SEARCH_CHILD_INVITE) ? PT_SEARCH_CHILD_INVITE : PT_SEARCH_CHILD_ASK;
            if (Usable(c)) Press(c);
            return;
        }
        const uint32_t add = page == 1 ? PT_SEARCH_CHILD_ADD_HERO : PT_SEARCH_CHILD_ADD_HENCHMAN;
        const uint32_t c = Usable(add) ? add : PT_SEARCH_CHILD_REMOVE;
        if (Usable(c)) Press(c);
    }

    void OnPageNotify(const CtlPageNotify* p) {
        if (!p || p->pageId >= kSrPages) return;
        if (p->code == 6) DefaultAction();
        if (p->code == 7) {
            // Recorded for background pages too, but the buttons change only if the page is in
            // front.
            selected[p->pageId] = static_cast<uint32_t>(p->word1);
            if (p->pageId == page) UpdateButtons();
        }
    }

    void OnNotify(const FrameNotify* n) {
        if (n->childId == PT_SEARCH_CHILD_PAGES) {
            if (n->code == CTLPAGE_NOTIFY_SELECTED && n->word1 < kSrPages) {
                // The page is asked for its selection before the buttons are worked out, so they
                // do not follow an outdated id.
                AskSelection(static_cast<uint32_t>(n->word1));
                page = static_cast<uint32_t>(n->word1);
                if (GmContextExists()) GmContextGet()->partySearchTab = page;
                UpdateButtons();
                UpdateStatus();
            }
            if (n->code == CTLPAGE_NOTIFY_PAGE)
                OnPageNotify(reinterpret_cast<const CtlPageNotify*>(n->word1));
            return;
        }
        if (n->childId == PT_SEARCH_CHILD_ALL_REGIONS) {
            // Only the preference is written here; refreshing the boxes and filtering the party
            // list again belong to PR_EVENT_FLAG.
            if (n->code == CTLBTN_NOTIFY_CHECKED) PrSetFlag(PT_SEARCH_PREF_ALL_REGIONS, 1);
            if (n->code == CTLBTN_NOTIFY_UNCHECKED) PrSetFlag(PT_SEARCH_PREF_ALL_REGIONS, 0);
            return;
        }
        if (n->childId == PT_SEARCH_CHILD_PUBLISH) {
            if (n->code == CTLBTN_NOTIFY_CHECKED) PtSearchPublish(frame, 0);
            if (n->code == CTLBTN_NOTIFY_UNCHECKED) PyCliSearchWithdraw();
            return;
        }
        if (n->childId == PT_SEARCH_CHILD_DESCRIPTION) {
            if (n->code == 6) {
                // Enter in the text publishes, so the box is checked to match; a refusal sets it
                // back in PY_EVENT_REFUSED.
                CtlSend65W(Child(PT_SEARCH_CHILD_PUBLISH), 1);
                PtSearchPublish(frame, 0);
            }
            if (n->code == 7) {
                const uint32_t length =
                    FrSendMsg(Child(PT_SEARCH_CHILD_DESCRIPTION), PT_SEARCH_DESC_GET_LENGTH, 0, 0);
                // Choosing a category publishes only if an entry exists or some text was typed;
                // picking one beside an empty pane sends nothing.
                if (PyCliSearchGetOwnEntryId() || length) PtSearchPublish(frame, 0);
            }
            return;
        }
        // The mask lookup serves as the list of action buttons. Close has no mask bit, because it
        // is not hidden or disabled by the selection, and therefore gets a line of its own.
        if (n->code == 6 && pSrMaskBitOf(n->childId)) Press(n->childId);
        if (n->code == 6 && n->childId == PT_SEARCH_CHILD_CLOSE) Press(n->childId);
    }

    // False on the hero and henchman pages even if the entry is selected in the background; those
    // buttons are worked out when the tab changes.
    uint32_t SelectedEntryIs(FrWord w) const {
        return page == 0 && selected[0] && selected[0] == static_cast<uint32_t>(w);
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        const uint32_t id = msg->msgId;
        if (PtIsPartyEvent(id)) {
            // Party events name their party in w, and 0 is the own one; other parties do not
            // affect the size kept here.
            if (w != 0) return;
            ownSize = PtPartyGetSizeNoHenchmen(0);
            for (uint32_t p = 0; p < kSrPages; ++p)
                if (const FrameId pg = Page(p)) FrSendMsg(pg, PT_SEARCH_PAGE_SET_SIZE, ownSize, 0);
            UpdateButtons();
            return;
        }
        switch (id) {
            case PT_EVENT_SEARCH_QUERY:
                // The answer 1 tells the asker that a search window exists.
                if (l) *reinterpret_cast<uint32_t*>(l) = 1;
                return;
            case CHAR_EVENT_HERO_POOL_ADDED:
            case CHAR_EVENT_HENCHMAN_AVAILABLE:
            case CHAR_EVENT_HENCHMAN_GONE:
                // A list that has run empty can disable the front tab, in which case UpdateTabs
                // moves on to another.
                UpdateTabs(false);
                return;
            case PY_EVENT_OWN_PARTY:
                UpdateButtons();
                return;
            case PY_EVENT_FLAG7:
            case PY_EVENT_SEARCH_RESTART:
                UpdateChecks();
                UpdateButtons();
                UpdateStatus();
                return;
            case PY_EVENT_SEARCH_CHANGED: {
                const auto* e = reinterpret_cast<const PyCliSearchEntry*>(w);
                // Here w is the address of the entry, whereas the three events below carry the
                // entry id itself.
                if (e && SelectedEntryIs(e->id)) UpdateButtons();
                if (e && e->id == PyCliSearchGetOwnEntryId()) UpdateStatus();
                return;
            }
            case PY_EVENT_SEARCH_ASKED_US:
            case PY_EVENT_SEARCH_ENDED:
            case PY_EVENT_SEARCH_WE_ASKED:
                if (SelectedEntryIs(w)) UpdateButtons();
                return;
            case PY_EVENT_REFUSED:
                // A refused publication: the check box and the pane follow
                // the own entry again.
                if (w == 62 || w == 72) {
                    CtlSend65W(Child(PT_SEARCH_CHILD_PUBLISH), PyCliSearchGetOwnEntryId() != 0);
                    // Loading with 0 keeps the typed text if there is no own entry.
                    FrSendMsg(Child(PT_SEARCH_CHILD_DESCRIPTION), PT_SEARCH_DESC_LOAD, 0, 0);
                }
                return;
            case PR_EVENT_FLAG:
                UpdateChecks();
                if (const FrameId pg = Page(PT_SEARCH_PAGE_PARTIES))
                    FrSendMsg(pg, PT_SEARCH_PAGE_REFILTER, 0, 0);
                return;
        }
    }

    // Works inward from both edges: y grows upward, so top falls as the lines are placed, bottom
    // is the height of the button row, and the pages get what lies between.
    void Layout() {
        FrSize size{};
        FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
        const float line = FrGetFontHeight(frame);
        float top = size.height;
        const FrameId status = Child(PT_SEARCH_CHILD_STATUS);
        const FrSize ss = FrMeasure(status, FrSize{size.width, size.height});
        top -= ss.height;
        FrSetPosition(status, FrPoint{0, top}, FrSize{size.width, ss.height});
        top -= line;
        const FrameId publish = Child(PT_SEARCH_CHILD_PUBLISH);
        // The box stands for the pane as well, since UpdateChecks shows and hides them together.
        if (FrIsVisible(publish)) {
            const FrameId desc = Child(PT_SEARCH_CHILD_DESCRIPTION);
            const FrSize ps = FrMeasure(publish, FrSize{size.width, size.height});
            const float dw = std::max(kSrDescMin, size.width - ps.width);
            const FrSize ds = FrMeasure(desc, FrSize{dw, size.height});
            const float h = std::max(ps.height, ds.height);
            top -= h;
            FrSetPosition(publish, FrPoint{0, top}, FrSize{ps.width, h});
            FrSetPosition(desc, FrPoint{size.width - dw, top}, FrSize{dw, h});
        }
        const FrameId regions = Child(PT_SEARCH_CHILD_ALL_REGIONS);
        if (FrIsVisible(regions)) {
            const FrSize rs = FrMeasure(regions, FrSize{size.width, size.height});
            top -= rs.height;
            FrSetPosition(regions, FrPoint{0, top}, rs);
        }
        top -= line;
        // The buttons along the lower edge: 8 at the left, the others from
        // the right.
        float left = 0, right = size.width, bottom = 0;
        // Placed from the right edge inward, so the first one shown ends up outermost. In a width
        // of 800 with buttons of 100, close is at 700 and remove at 600; a hidden button leaves no
        // gap.
        const uint32_t order[] = {PT_SEARCH_CHILD_CLOSE,        PT_SEARCH_CHILD_REMOVE,
                                  PT_SEARCH_CHILD_ADD_HENCHMAN, PT_SEARCH_CHILD_ADD_HERO,
                                  PT_SEARCH_CHILD_INVITE,       PT_SEARCH_CHILD_CANCEL,
                                  PT_SEARCH_CHILD_DECLINE,      PT_SEARCH_CHILD_ASK};
        const FrameId whisper = Child(PT_SEARCH_CHILD_WHISPER);
        if (FrIsVisible(whisper)) {
            FrSize s = FrMeasure(whisper, FrSize{size.width, size.height});
            s.width = std::max(s.width, kSrButtonMin);
            FrSetPosition(whisper, FrPoint{left, 0}, s);
            left += s.width;
            bottom = std::max(bottom, s.height);
        }
        for (const uint32_t id : order) {
            const FrameId b = Child(id);
            if (!b || !FrIsVisible(b)) continue;
            FrSize s = FrMeasure(b, FrSize{size.width, size.height});
            s.width = std::max(s.width, kSrButtonMin);
            right -= s.width;
            FrSetPosition(b, FrPoint{right, 0}, s);
            bottom = std::max(bottom, s.height);
        }
        // In a window too low for everything, the pages shrink to height 0 and do not go negative.
        FrSetPosition(Pages(), FrPoint{0, bottom},
                      FrSize{size.width, std::max(0.0f, top - bottom)});
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY:
                OnNotify(reinterpret_cast<const FrameNotify*>(w));
                return;
            case FR_MSG_LAYOUT:
                Layout();
                return;
        }
    }
};

uint32_t pSrDescProc(FrameMsg* msg, FrWord w, FrWord l) {
    // The length and the category are returned as the message's result, so they are answered here
    // from the instance; all other messages take the ordinary way.
    if (msg->msgId == PT_SEARCH_DESC_GET_LENGTH || msg->msgId == PT_SEARCH_DESC_GET_CATEGORY) {
        auto* d = CtlInstanceGet<CSrDescription>(msg);
        return msg->msgId == PT_SEARCH_DESC_GET_LENGTH ? CtlQuery66Zero(d->Edit()) : d->Category();
    }
    return CtlInstance<CSrDescription>::Proc(msg, w, l);
}

}  // namespace

uint32_t PtSearch(FrameMsg* msg, FrWord w, FrWord l) {
    // Announced before the instance handles its own destruction.
    if (msg->msgId == FR_MSG_DESTROY) FrBroadcast(PT_EVENT_SEARCH_DESTROYED, 0, 0);
    return CtlInstance<CSrWindow>::Proc(msg, w, l);
}

uint32_t PtSearchDescription(FrameMsg* msg, FrWord w, FrWord l) { return pSrDescProc(msg, w, l); }

uint32_t PtSearchMapAllowsParties() {
    return pSrMapWord(kSrMapType) != 4 && pSrMapWord(kSrMapPartyLimit) != 1 &&
           pSrMapWord(kSrMapPlayerLimit) != 1;
}

// Decides the buttons for a search entry from who has asked whom. The bits are those of
// kSrMaskChild: 0x04 ask, 0x08 decline, 0x10 invite, 0x40 cancel, 0x80 whisper.
void PtSearchPartyButtons(uint32_t entryId, uint32_t ownSize, uint32_t* shown, uint32_t* disabled) {
    *shown = *disabled = 0;
    if (!entryId) return;
    const bool flag7 = PyCliIsFlag7() != 0;
    if (entryId == PyCliSearchGetOwnEntryId()) {
        *shown = 0x80;
        *disabled = flag7 ? 0x80 : 0;
        return;
    }
    // Without flag7 the user cannot act for the party, and only the whisper remains.
    if (!flag7) {
        *shown = 0x80;
        return;
    }
    const PyCliSearchEntry* e = PyCliSearchGetEntry(entryId);
    // With a limit of 8, an entry of 5 and an own size of 3 fit, but an own size of 4 does not. An
    // entry that is not listed never fits.
    const bool fits = e && e->partySize + ownSize <= PtMapGetPartyLimit();
    const bool askedUs = PyCliSearchHasAskedUs(entryId) != 0;
    const bool weAsked = PyCliSearchWeAsked(entryId) != 0;
    // The order matters: requests both ways are tested first, since either single test would also
    // be true for them. One request of ours can be cancelled, one of theirs declined or answered
    // by asking back, and with none an invitation is offered.
    if (askedUs && weAsked) {
        *shown = 0x80;
    } else if (weAsked) {
        *shown = 0x80 | 0x40;
    } else if (askedUs) {
        *shown = 0x80 | 0x08 | 0x04;
        *disabled = fits ? 0 : 0x04;
    } else {
        *shown = 0x80 | 0x10;
        *disabled = fits ? 0 : 0x10;
    }
}

uint32_t PtSearchEntryHidden(const PyCliSearchEntry* entry) {
    ASSERTMSG(entry != nullptr, "PtSearchEntryHidden: no entry");
    // An entry is hidden only if every condition holds. A request in either direction keeps it
    // visible whatever its region, so it can still be answered or cancelled.
    return PtTerritoryIsTwo() && !PyCliSearchHasAskedUs(entry->id) &&
           !PyCliSearchWeAsked(entry->id) && !PrGetFlag(PT_SEARCH_PREF_ALL_REGIONS) &&
           entry->districtRegion != MsCliGetDistrictRegion();
}

uint32_t PtSearchCategoryPref(uint32_t category) {
    // Indexed by category and not in rising order: category 3 gives 42, category 4 gives 38.
    static const uint32_t kPref[PT_SEARCH_CATEGORY_END] = {39, 40, 41, 42, 38};
    ASSERTMSG(category < PT_SEARCH_CATEGORY_END, "PtSearch: category out of range");
    return kPref[category];
}

// Returns 1 if a belongs after b, otherwise 0. Requests both ways come first, then ours, then
// theirs, then the rest: a in group 3 against b in group 2 gives 1. Within a group the smaller
// sortKey leads; equal keys or an unlisted entry give 0.
uint32_t PtSearchEntryCompareIds(uint32_t a, uint32_t b) {
    auto group = [](uint32_t id) {
        const bool in = PyCliSearchHasAskedUs(id) != 0, out = PyCliSearchWeAsked(id) != 0;
        return in && out ? 0u : out ? 1u : in ? 2u : 3u;
    };
    const uint32_t ga = group(a), gb = group(b);
    if (ga != gb) return ga > gb ? 1u : 0u;
    const PyCliSearchEntry* ea = PyCliSearchGetEntry(a);
    const PyCliSearchEntry* eb = PyCliSearchGetEntry(b);
    return ea && eb && eb->sortKey < ea->sortKey ? 1u : 0u;
}

uint32_t PtSearchSizeText(uint32_t fit, uint32_t variant) {
    static const uint32_t kText[3][3] = {
        {52271, 57787, 57788}, {52272, 57789, 57790}, {52273, 57791, 57792}};
    // Larger values use the last row or column: fit 5 with variant 1 reads kText[2][1], which is
    // 57791.
    return kText[std::min<uint32_t>(fit, 2)][std::min<uint32_t>(variant, 2)];
}

// Posts the pane's text and category, with target as the entry to invite or 0 for none. If the
// listed own entry already has this text, only a changed category is sent and target is not used;
// Press passes a target only when there is no own entry.
void PtSearchPublish(FrameId window, uint32_t target) {
    const FrameId desc = FrGetChild(window, PT_SEARCH_CHILD_DESCRIPTION);
    ASSERTMSG(desc != 0, "PtSearchPublish: no description pane");
    char16_t text[PT_SEARCH_DESC_CHARS + 1] = {};
    FrSendMsg(desc, PT_SEARCH_DESC_GET_TEXT, reinterpret_cast<FrWord>(text),
              PT_SEARCH_DESC_CHARS + 1);
    const uint32_t category = FrSendMsg(desc, PT_SEARCH_DESC_GET_CATEGORY, 0, 0);
    const uint32_t ownId = PyCliSearchGetOwnEntryId();
    // An own id whose entry is not listed leaves nothing to compare with, so the text is posted in
    // full.
    if (const PyCliSearchEntry* own = ownId ? PyCliSearchGetEntry(ownId) : nullptr) {
        char16_t current[PY_SEARCH_TEXT_CHARS + 1] = {};
        std::copy_n(own->description, PY_SEARCH_TEXT_CHARS, current);
        // Both buffers are zero terminated, so the views end at the text and ignore what fills the
        // rest of the arrays.
        if (std::u16string_view(current) == std::u16string_view(text)) {
            if (own->category != category) PyCliSearchSetCategory(category);
            return;
        }
    }
    PyCliSearchPost(category, text, target);
}

void PtRowClickNotify(FrameId row, const void* mouseMsg) {
    const auto* m = static_cast<const FrameMouseMsg*>(mouseMsg);
    if (!m || m->button != 0) return;
    // A double click sends 8 in place of 7, not in addition to it; other buttons and a null
    // message send nothing.
    FrNotifyParent(row, m->dbl ? 8 : 7, 0, 0);
}
