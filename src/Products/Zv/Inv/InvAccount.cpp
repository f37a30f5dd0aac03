// The account storage window and its tabs.
#include "Products/Zv/Inv/InvAccount.h"

#include <algorithm>
#include <bit>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Gm/GmSplitDlg.h"
#include "Products/Zv/Inv/InvBag.h"
#include "Products/Zv/Inv/InvElementBag.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/core/PrApi.h"
#include "client/game/AcctCli.h"
#include "client/game/ItCli.h"
#include "client/game/ItemText.h"
#include "client/game/MsCli.h"

namespace {

// kNoExtra is the largest 32-bit value, so no tab position can equal it.
constexpr uint32_t kNoExtra = 0xFFFFFFFFu, kMaterialBag = 5;
constexpr uint32_t kTextDeposit = 796, kTextDepositOk = 797, kTextDepositPrompt = 798;
constexpr uint32_t kTextWithdraw = 799, kTextWithdrawOk = 800, kTextWithdrawPrompt = 801;
constexpr uint32_t kTextSinglePage = 18434;
constexpr uint32_t kPagesStyle = 0x8b00, kTabsShown = 0x400, kGoldStyle = 0x4300;
constexpr uint32_t kButtonStyle = 0x8300, kDepositDlgStyle = 0x400, kWithdrawDlgStyle = 0x800;
constexpr uint32_t kDragCarriedGold = 3, kDragItem = 5, kAnswerTaken = 5;
constexpr uint32_t kDropSplit = 4;  // the drop's modifier bit that asks for a split
constexpr uint32_t kFileTabIcons = 277149, kTabIconCells = 10, kTabLayer = 5;
// kHoverSeconds is how long a drag must rest on a tab before its page is brought up.
constexpr float kTabWidth = 43, kTabHeight = 32, kHoverSeconds = 0.5f;

// The window's class message the tabs ask: {tab position} in, {tip, cell, locked} out.
constexpr uint32_t kMsgTabInfo = 64;
// The asking tab fills in position and the window fills in the rest. The record lives on the
// asker's stack and is read as soon as the send returns.
struct TabInfo {
    uint32_t position, tipText, cell, locked;
};

// The tab icons, loaded while any tab lives: 32 x 32 cells on a 128 x 128 texture.
constexpr UiArtListFile kTabIconFiles[1] = {
    {17, 7, 18, {32, 32}, {128, 128}, kFileTabIcons, kTabIconCells}};
// One set shared by all tabs. Each tab takes it when created and releases it when destroyed, and
// the two calls must stay paired.
UiArtListSet<1>& pIcons() {
    static UiArtListSet<1> icons;
    return icons;
}

FrameId pButton(FrameId parent, uint32_t id, uint32_t text, const char16_t* name) {
    const FrameId b = FrCreate(parent, kButtonStyle, id, UiCtlBtn, 0, name);
    CtlBtnSetText(b, TextEncodeId(text));
    return b;
}

// The page of a locked slot that the account does not have.
uint32_t pLockedPage(FrameMsg* msg, FrWord w, FrWord l) { return FrDefProc(msg, w, l); }

// Pushed on the page control: its tabs are the window's tabs.
uint32_t pPagesHooks(FrameMsg* msg, FrWord w, FrWord l) {
    // The default handling runs first so that the control's own metrics are filled in; the three
    // fields written afterwards then win and the others keep their values.
    if (msg->msgId == CTLPAGE_GETMETRICS) {
        const uint32_t r = FrDefProc(msg, w, l);
        auto* m = reinterpret_cast<CtlPageMetrics*>(l);
        if (w == 0) {
            m->tabProc = InvAccountTab;
            m->tabHeight = kTabHeight;
            m->minTabWidth = kTabWidth;
        }
        return r;
    }
    return FrDefProc(msg, w, l);
}

// The window's instance. What the account has is read once at creation and kept in the fields,
// while the gold balances are not kept: the buttons, the dialogs and the drops read them afresh,
// because they can change while the window is open.
class CInvAccount final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        // The message argument points at the create parameter, which is itself the address of the
        // record, hence the double step. A record is required.
        const auto* p =
            arg ? reinterpret_cast<const InvAccountParam*>(*reinterpret_cast<const FrWord*>(arg))
                : nullptr;
        ASSERTMSG(p != nullptr, "InvAccount: no creation record");
        // The fields must be set before AddPages, because a tab asks the window for its look
        // through kMsgTabInfo while it is being created.
        extra = p->extraPane != 0;
        materials = p->materials != 0;
        panes = ItCliGetStoragePaneCount();
        unlocked = InvAccountUnlockedPanes(
            MsCliGetChapterMask3(), AcctCliGetFeatureTotal(INV_ACCOUNT_FEATURE_PANES), extra);
        const FrameId pages =
            FrCreate(frameId, kPagesStyle, INV_ACCOUNT_PAGES_CHILD, CtlPageProc, extra, u"Pages");
        FrPushHandler(pages, UiCtlPageSkin, 0);
        // The hook supplies the tab procedure, so it goes on before any page is added.
        FrPushHandler(pages, pPagesHooks, 0);
        // Without panes no page is added, not even the material page, but the gold display and the
        // buttons are still made.
        if (panes == 0)
            LogPrintfA(kLogError, "InvAccount: the account has no storage panes");
        else
            AddPages(pages);
        FrCreate(frameId, kGoldStyle, INV_ACCOUNT_GOLD, GmGold, 0, u"Gold");
        pButton(frameId, INV_ACCOUNT_DEPOSIT, kTextDeposit, u"BtnDeposit");
        pButton(frameId, INV_ACCOUNT_WITHDRAW, kTextWithdraw, u"BtnWithdraw");
        FrSetMouseFlags(frameId, FR_MOUSE_DROP_TARGET, 0);
        FrSubscribe(frameId, ITEM_EVENT_GOLD_CARRIED);
        FrSubscribe(frameId, ITEM_EVENT_GOLD_STORED);
        // Sets the first state of the buttons, which afterwards follow the two gold events.
        RenewButtons();
    }

    // Gives each pane a page showing its bag, and each remaining slot a disabled placeholder. With
    // 5 panes of which 3 are unlocked, pages 0 to 2 can be used, 3 and 4 have bags behind disabled
    // tabs, and page 5 onward are placeholders.
    void AddPages(FrameId pages) {
        // A lone pane without materials needs no tabs to tell pages apart, so its page gets a text
        // caption; otherwise the tabs show icons and the caption is null.
        const bool tabs = materials || panes > 1;
        const EncodedText caption = tabs ? nullptr : TextEncodeId(kTextSinglePage);
        for (uint32_t page = 0; page < INV_ACCOUNT_PAGES; ++page) {
            const uint32_t bag = INV_ACCOUNT_FIRST_BAG + page;
            if (page < panes) {
                // A pane whose bag has no slots gets no page at all. Page numbers can therefore
                // have gaps, and a tab's place in the row need not be its page number.
                if (!ItCliBagGetSlotCount(bag)) continue;
                CtlQuery64Args5(pages, caption, kTabsShown, page, InvBag, bag);
                if (page >= unlocked) FrSendMsg(pages, CTLPAGE_DISABLETAB, page, 0);
            } else {
                CtlQuery64Args5(pages, caption, 0, page, pLockedPage, 0);
                FrSendMsg(pages, CTLPAGE_DISABLETAB, page, 0);
            }
        }
        if (materials)
            CtlQuery64Args5(pages, caption, kTabsShown, INV_ACCOUNT_MATERIAL_PAGE, InvElementBag,
                            kMaterialBag);
        // The saved number may name a page this window lacks, for example the material page when
        // materials are not shown, so the control is queried before the page is selected.
        const uint32_t last = PrGetNumber(INV_ACCOUNT_PREF_PAGE);
        if (CtlQuery68W(pages, last) && CtlQuery70W(pages, last)) CtlSend71W(pages, last);
    }

    // Each button needs gold on the giving side and room on the receiving side. With nothing
    // carried Deposit is disabled, and with storage at its limit it is disabled too.
    void RenewButtons() {
        const uint32_t carried = ItCliGetGoldCharacter(), stored = ItCliGetGoldStorage();
        FrEnable(FrGetChild(frameId, INV_ACCOUNT_DEPOSIT),
                 carried != 0 && stored < GM_GOLD_STORAGE_LIMIT);
        FrEnable(FrGetChild(frameId, INV_ACCOUNT_WITHDRAW),
                 stored != 0 && carried < GM_GOLD_CARRY_LIMIT);
    }

    // A button press: one coin moves at once, more asks for the amount.
    void Press(bool deposit) {
        const uint32_t carried = ItCliGetGoldCharacter(), stored = ItCliGetGoldStorage();
        const uint32_t may =
            deposit ? GmGoldDepositable(carried, stored) : GmGoldWithdrawable(carried, stored);
        if (may == 0) {
            // A drop answered before the balances changed can press a button
            // that has nothing left to move.
            LogPrintfA(kLogError, "InvAccount: no gold to %s", deposit ? "deposit" : "withdraw");
            return;
        }
        if (may == 1) {
            Move(deposit, 1);
            return;
        }
        // The two dialogs have separate child ids, so a second press replaces a dialog of the same
        // kind and leaves the other alone.
        const uint32_t id = deposit ? INV_ACCOUNT_DEPOSIT_DLG : INV_ACCOUNT_WITHDRAW_DLG;
        if (const FrameId old = FrGetChild(frameId, id)) FrDestroy(old);
        // The texts record is a local whose address is the create parameter, so that address is
        // valid only until Press returns.
        const GmGoldSplitParam texts{
            TextEncodeId(deposit ? kTextDepositPrompt : kTextWithdrawPrompt),
            TextEncodeId(deposit ? kTextDepositOk : kTextWithdrawOk)};
        const FrameId d = FrCreate(frameId, deposit ? kDepositDlgStyle : kWithdrawDlgStyle, id,
                                   GmGoldSplit, reinterpret_cast<FrWord>(&texts), nullptr);
        FrPushHandler(d, UiCtlDlg, 0);
    }

    // The amount is applied to the balances as they are now.
    void Move(bool deposit, uint32_t amount) {
        // InvAccountGoldMove leaves these unwritten when nothing can move, so they are passed on
        // only after a nonzero result. ItCliGoldMove takes the two new balances, not the amount.
        uint32_t carried = 0, stored = 0;
        if (InvAccountGoldMove(deposit, amount, ItCliGetGoldCharacter(), ItCliGetGoldStorage(),
                               &carried, &stored))
            ItCliGoldMove(carried, stored);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        switch (n->childId) {
            case INV_ACCOUNT_DEPOSIT:
            case INV_ACCOUNT_WITHDRAW:
                if (n->code == FR_NOTIFY_ACTIVATED) Press(n->childId == INV_ACCOUNT_DEPOSIT);
                return;
            case INV_ACCOUNT_DEPOSIT_DLG:
            case INV_ACCOUNT_WITHDRAW_DLG:
                // Word 1 is the amount chosen in the dialog. The balances may have changed while
                // it was open, which is why Move limits the amount again.
                if (n->code == FR_NOTIFY_ACTIVATED)
                    Move(n->childId == INV_ACCOUNT_DEPOSIT_DLG, uint32_t(n->word1));
                return;
            case INV_ACCOUNT_GOLD: {
                // Stored gold dragged out and taken by its target is withdrawn.
                const auto* d = reinterpret_cast<const FrameDragMsg*>(n->word1);
                // A nonzero result means that a target accepted the drag. Pressing the Withdraw
                // button sends it through Press, so one coin moves at once and more asks for the
                // amount, as with a click.
                if (n->code == FR_NOTIFY_ACTIVATED && d && d->result)
                    CtlSend64(FrGetChild(frameId, INV_ACCOUNT_WITHDRAW));
                return;
            }
            case INV_ACCOUNT_PAGES_CHILD:
                if (n->code == CTLPAGE_NOTIFY_SELECTED)
                    PrSetNumber(INV_ACCOUNT_PREF_PAGE, uint32_t(n->word1));
                return;
            default:
                return;
        }
    }

    // Places gold, Deposit, Withdraw and pages from the top. Each placement takes its height out
    // of r, so the order of the calls is the order on screen and the pages get what is left.
    void Layout(float width, float height) {
        FrameRect r{0, 0, width, height};
        const float font = FrGetFontHeight(frameId);
        constexpr uint32_t kFlags = MARGINS_CONSUME_HEIGHT | MARGINS_TOP | MARGINS_CENTRE;
        MarginsConstraint gold{MARGINS_FIXED_HEIGHT, 0, 24, 0, 0, 0, 0};
        if (const FrameId g = FrGetChild(frameId, INV_ACCOUNT_GOLD))
            MarginsPlace(g, kFlags, &r, &gold);
        MarginsInset(MARGINS_TOP, &r, font / 2);
        for (uint32_t id : {INV_ACCOUNT_DEPOSIT, INV_ACCOUNT_WITHDRAW}) {
            MarginsConstraint c{MARGINS_MIN_WIDTH, 120, 0, 0, 0, 0, 0};
            if (const FrameId b = FrGetChild(frameId, id)) MarginsPlace(b, kFlags, &r, &c);
        }
        MarginsInset(MARGINS_TOP, &r, font);
        if (const FrameId pages = FrGetChild(frameId, INV_ACCOUNT_PAGES_CHILD))
            MarginsPlace(pages, kFlags, &r, nullptr);
    }

    // Repeats the steps of Layout while adding up the extent. Order, gaps and constraints must
    // stay the same in both, or the window is sized for another arrangement than the one placed.
    // With a font height of 16 the gaps are 8 above the buttons and 16 below them.
    void Measure(FrameMeasureMsg* m) {
        FrameRect r{0, 0, m->maxWidth, m->maxHeight};
        FrSize extent{0, 0};
        const float font = FrGetFontHeight(frameId);
        constexpr uint32_t kFlags = MARGINS_CONSUME_HEIGHT | MARGINS_TOP | MARGINS_CENTRE;
        MarginsConstraint gold{MARGINS_FIXED_HEIGHT, 0, 24, 0, 0, 0, 0};
        if (const FrameId g = FrGetChild(frameId, INV_ACCOUNT_GOLD))
            MarginsMeasure(g, kFlags, &r, &extent, &gold);
        MarginsInsetAccumulate(MARGINS_TOP, &r, font / 2, &extent);
        for (uint32_t id : {INV_ACCOUNT_DEPOSIT, INV_ACCOUNT_WITHDRAW}) {
            MarginsConstraint c{MARGINS_MIN_WIDTH, 120, 0, 0, 0, 0, 0};
            if (const FrameId b = FrGetChild(frameId, id))
                MarginsMeasure(b, kFlags, &r, &extent, &c);
        }
        MarginsInsetAccumulate(MARGINS_TOP, &r, font, &extent);
        if (const FrameId pages = FrGetChild(frameId, INV_ACCOUNT_PAGES_CHILD))
            MarginsMeasure(pages, kFlags, &r, &extent, nullptr);
        m->size[0] = extent.width;
        m->size[1] = extent.height;
    }

    void OnLayout(FrWord w) override {
        if (const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w))
            Layout(m->clientWidth, m->clientHeight);
    }
    void OnMeasure(FrWord w) override {
        if (auto* m = reinterpret_cast<FrameMeasureMsg*>(w); m && m->size) Measure(m);
    }

    void Tab(TabInfo* t) const {
        // The extra pane takes the last unlocked position: with 5 unlocked it is position 4. The
        // subtraction cannot wrap, since an account with the extra pane has at least 2 unlocked.
        const uint32_t e = extra ? unlocked - 1 : kNoExtra;
        InvAccountTabLook(t->position, e, &t->tipText, &t->cell);
        // The material page is exempt from the position test, as it does not belong to the
        // unlockable panes.
        t->locked = t->position >= unlocked && t->cell != INV_ACCOUNT_MATERIAL_PAGE;
    }

    bool extra = false, materials = false;
    // panes counts the storage panes that exist and unlocked those that may be used. The first
    // decides whether a page gets a bag, the second whether its tab is enabled and drawn at full
    // strength.
    uint32_t panes = 0, unlocked = 0;
};

// Handles the messages this window adds and passes the rest to the instance. The drag cases only
// break, so the instance procedure sees them too.
uint32_t pWindowProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case kMsgTabInfo:
            if (auto* a = UiCtlInstanceGet<CInvAccount>(msg); a && w)
                a->Tab(reinterpret_cast<TabInfo*>(w));
            return 0;
        case ITEM_EVENT_GOLD_CARRIED:
        case ITEM_EVENT_GOLD_STORED:
            if (auto* a = UiCtlInstanceGet<CInvAccount>(msg)) a->RenewButtons();
            return 0;
        case FR_MSG_DRAG_QUERY: {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            // The drag is accepted only while some carried gold can be deposited; otherwise the
            // result is left as it was.
            if (d && d->kind == kDragCarriedGold &&
                GmGoldDepositable(ItCliGetGoldCharacter(), ItCliGetGoldStorage()))
                *reinterpret_cast<uint32_t*>(d->result) = kAnswerTaken;
            break;
        }
        case FR_MSG_DROP: {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            // The drop presses the Deposit button instead of moving gold itself, so the amount is
            // asked for in the same way as after a click.
            if (d && d->kind == kDragCarriedGold)
                CtlSend64(FrGetChild(msg->frameId, INV_ACCOUNT_DEPOSIT));
            break;
        }
        default:
            break;
    }
    return UiCtlInstanceProc<CInvAccount>(msg, w, l);
}

// ---- Tabs ------------------------------------------------------------------------------------

FrameId pTabWindow(FrameId tab) { return FrGetParent(FrGetParent(tab)); }

// Asks the window anew on each call, so a tab keeps no state of its own. The page control first
// turns the tab's child id into a page number, because the two can differ. If the window does not
// answer, the zeros remain: no tip, cell 0, not locked.
TabInfo pTabInfo(FrameId tab) {
    TabInfo t{CtlPageGetPageOfTab(FrGetParent(tab), FrGetChildId(tab)), 0, 0, 0};
    FrSendMsg(pTabWindow(tab), kMsgTabInfo, reinterpret_cast<FrWord>(&t), 0);
    return t;
}

void pTabCreate(FrameId tab) {
    pIcons().Take(kTabIconFiles);
    // Without this flag the tab would not take part in drags, and both dropping on it and opening
    // its page by hovering depend on that.
    FrSetMouseFlags(tab, FR_MOUSE_DROP_TARGET, 0);
    const TabInfo t = pTabInfo(tab);
    if (t.tipText) {
        const EncodedText tip = TextEncodeId(t.tipText);
        // The tip data is sized in bytes and includes the terminator: an encoded text of 5 units
        // takes 12 bytes.
        FrSetTip(tab, 0, UiTipText, tip, (StrLenW(tip) + 1) * sizeof(char16_t));
        FrSetTipPlacement(tab, FR_TIP_LEFT | FR_TIP_TOP, FR_TIP_BOTTOM | FR_TIP_RIGHT, {0, 0});
    }
}

void pTabDestroy() { pIcons().Release(); }

void pTabPaint(FrameId tab, const FramePaintInfo* info) {
    const TabInfo t = pTabInfo(tab);
    // The alpha is set before the layer test, so a locked tab is faded even in a paint pass that
    // skips the icon.
    FrSetAlpha(tab, t.locked ? 0.5f : 1.0f);
    if (!(info->layerMask & (1u << kTabLayer)) || !pIcons()[0]) return;
    // The icon is a square of the shorter side, shifted by 10 and -4. For a 43 by 32 tab at the
    // origin it covers x 10 to 42 and y -4 to 28.
    const float side = std::min(info->width, info->height);
    const float x = info->frameRect[0] + 10, y = info->frameRect[1] - 4;
    const float r[4] = {x, y, x + side, y + side};
    FrContentAddImage(tab, r, pIcons()[0], t.cell, kTabLayer, nullptr);
}

// Shared by the drag query and the drop, so both decide by the same rule: only items are taken,
// and the material page takes only items that have a material. 0 means refused.
uint32_t pTabDropAnswer(FrameId tab, const FrameDragMsg* d) {
    if (d->kind != kDragItem) return 0;
    const uint32_t item = d->data ? *static_cast<const uint32_t*>(d->data) : 0;
    if (pTabInfo(tab).position == INV_ACCOUNT_MATERIAL_PAGE &&
        ItCliItemGetMaterial(item) == ITEM_MATERIAL_NONE)
        return 0;
    return kAnswerTaken;
}

void pTabDrop(FrameId tab, const FrameDragMsg* d) {
    if (!pTabDropAnswer(tab, d)) return;
    const uint32_t split = (d->modifiers & kDropSplit) ? 1u : 0u;
    // For a split the tab is pressed first, so that its page is brought up before it receives the
    // drop.
    if (split) CtlSend64(tab);
    // The record is the item followed by the split flag. It is handed to the page itself, which
    // then deals with the item.
    const uint32_t record[2] = {*static_cast<const uint32_t*>(d->data), split};
    const FrameId pages = FrGetParent(tab);
    if (const FrameId page = CtlQuery68W(pages, pTabInfo(tab).position))
        FrSendMsg(page, INV_BAG_MSG_DROP, reinterpret_cast<FrWord>(record), 0);
}

}  // namespace

// Adds up to 4 panes for chapters, up to 4 bought ones and the extra one, so the result lies
// between 1 and 9.
uint32_t InvAccountUnlockedPanes(uint32_t chapterMask3, uint32_t boughtPanes, uint32_t extraPane) {
    // Bit 0 is masked out and one is added back, so the first chapter counts whether or not its
    // bit is set. Masks 6 and 7 both give 3 chapters; with 2 bought panes and the extra one that
    // makes 6.
    const uint32_t chapters = uint32_t(std::popcount(chapterMask3 & ~1u)) + 1;
    return std::min(chapters, 4u) + std::min(boughtPanes, 4u) + (extraPane ? 1u : 0u);
}

// Maps a tab position to its tip text and icon cell. The extra pane stands among the others at a
// changing position, yet keeps its own text and cell 8.
void InvAccountTabLook(uint32_t t, uint32_t extraPosition, uint32_t* tipText, uint32_t* cell) {
    // The texts lie in two ranges: pane 3 has text 47763 and pane 4 has 87534. The cell is simply
    // the pane number.
    auto base = [](uint32_t p, uint32_t* text, uint32_t* c) {
        *text = p < 4 ? 47760 + p : 87530 + p;
        *c = p;
    };
    if (t >= INV_ACCOUNT_MATERIAL_PAGE) {
        *tipText = 18435;
        *cell = 9;
    } else if (t == extraPosition) {
        *tipText = 87538;
        *cell = 8;
    } else if (extraPosition != kNoExtra && t > extraPosition) {
        // Positions after the extra pane are one too high for their pane number. With the extra
        // pane at 4, position 6 is pane 5, text 87535 and cell 5.
        base(t - 1, tipText, cell);
    } else {
        base(t, tipText, cell);
    }
}

// Limits the amount to what may be moved and works out both balances, without changing the
// account. If 300 may be deposited, a request for 500 with 300 carried and 1000 stored gives 0 and
// 1300 and returns 300.
uint32_t InvAccountGoldMove(bool deposit, uint32_t amount, uint32_t carried, uint32_t stored,
                            uint32_t* newCarried, uint32_t* newStored) {
    const uint32_t may =
        deposit ? GmGoldDepositable(carried, stored) : GmGoldWithdrawable(carried, stored);
    const uint32_t x = std::min(amount, may);
    // The outputs stay untouched here, so a caller must check the result before reading them.
    if (x == 0) return 0;
    *newCarried = deposit ? carried - x : carried + x;
    *newStored = deposit ? stored + x : stored - x;
    return x;
}

uint32_t InvAccount(FrameMsg* msg, FrWord w, FrWord l) { return pWindowProc(msg, w, l); }

// The procedure of each tab on the page control. Create, destroy and hover are passed on to the
// default handling after the tab's own work; the other handled messages return directly.
uint32_t InvAccountTab(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pTabCreate(msg->frameId);
            break;
        case FR_MSG_DESTROY:
            pTabDestroy();
            break;
        case FR_MSG_MEASURE: {
            // The default measuring runs first because its size is then replaced by the fixed size
            // of a tab.
            const uint32_t r = FrDefProc(msg, w, l);
            if (auto* m = reinterpret_cast<FrameMeasureMsg*>(w); m && m->size) {
                m->size[0] = kTabWidth;
                m->size[1] = kTabHeight;
            }
            return r;
        }
        case FR_MSG_PAINT:
            if (const auto* info = reinterpret_cast<const FramePaintInfo*>(w))
                pTabPaint(msg->frameId, info);
            // Under the icon, the shell's tab face (plain or selected).
            return UiCtlPageTabSkin(msg, w, l);
        case FR_MSG_PAINT_RECT:
        case CTLBTN_DRAWTEXT:
            return UiCtlPageTabSkin(msg, w, l);
        case FR_MSG_GET_MARGINS:
            // The tabs keep no margins: the icon sits on the face itself.
            if (l) *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 0, 0, 0};
            return 0;
        case FR_MSG_DRAG_QUERY: {
            // A refused item leaves the result unwritten instead of storing 0 in it.
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            if (d && d->result)
                if (const uint32_t a = pTabDropAnswer(msg->frameId, d))
                    *reinterpret_cast<uint32_t*>(d->result) = a;
            return 0;
        }
        case FR_MSG_DRAG_OVER:
            // A nonzero w starts the hover timer and a zero w stops it, so a drag that moves on in
            // less than half a second opens nothing.
            if (w)
                FrSetTimer(msg->frameId, 0, kHoverSeconds);
            else
                FrKillTimer(msg->frameId, 0);
            break;
        case FR_MSG_TIMER:
            // The timer is stopped before the press so that it fires once per hover. The press
            // brings up the page, and the item still being dragged can then be dropped into it.
            FrKillTimer(msg->frameId, 0);
            CtlSend64(msg->frameId);
            return 0;
        case FR_MSG_DROP:
            if (const auto* d = reinterpret_cast<const FrameDragMsg*>(w)) pTabDrop(msg->frameId, d);
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
