// The guild services pane and its service tiles.
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiTip.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnGuild.h"
#include "Products/Zv/Vn/VnGuildPane.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCliTrade.h"
#include "client/game/CommCli.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

constexpr uint32_t kVnSvcTextHelp = 985, kVnSvcTextBuy = 982, kVnSvcTextLeave = 967;
constexpr uint32_t kVnSvcTextOwned = 981, kVnSvcTextBought = 1834, kVnSvcChatChannel = 10;
constexpr uint32_t kVnSvcColourSelected = 0xFFFFEAB8, kVnSvcColourPlain = 0xFFF0F0F0;
// A tile sends kVnSvcTileDouble - 1, which is 7, on mouse down; the pane buys on 8, so a plain
// press does not start a purchase.
constexpr uint32_t kVnSvcNotifyClicked = 6, kVnSvcTileDouble = 8;
constexpr float kVnSvcButtonWidth = 120, kVnSvcDetailHeight = 150, kVnSvcImage = 64;

// Start values for a tile in the list. The pane builds it on its own stack, so the tile copies
// both numbers out during OnCreate and keeps no pointer to it.
struct VnSvcTileArg {
    uint32_t service, owned;
};

// One tile class serves both as a row of the list and as the larger detail tile below it;
// VN_TILE_STYLE_DETAIL tells them apart. A row gets its service at creation, while the detail tile
// is created without one and is filled later through VN_TILE_SET_SERVICE and VN_TILE_SET_OWNED.
// The tile holds no rules about buying, it just shows what it is told.
class CVnGuildServiceTile final : public UiCtlInstance {
public:
    // Starting at VN_SERVICE_NONE matters to SetService, which returns early on an unchanged
    // value: the first real service differs and so fills in the texts.
    uint32_t service = VN_SERVICE_NONE;
    bool owned = false;

    bool Detail() const { return FrTestStyle(frameId, VN_TILE_STYLE_DETAIL) != 0; }

    void OnCreate(FrWord arg) override {
        const FrameId name = FrCreate(frameId, 0x8000, VN_TILE_NAME, CtlTextProc, 0, nullptr);
        if (Detail()) FrSetFont(name, 7);
        const FrameId mark =
            FrCreate(frameId, 0x28100, VN_TILE_OWNED, CtlTextProc,
                     reinterpret_cast<FrWord>(TextEncodeId(kVnSvcTextOwned)), nullptr);
        FrSetFont(mark, 4);
        FrShow(mark, 0);
        FrCreate(frameId, 0x8100, VN_TILE_GOLD, GmGold, 0, nullptr);
        // Rows have no description child. SetService and OnLayout look the child up and skip it
        // when it is missing, so they need no style test for it.
        if (Detail()) FrCreate(frameId, 0, VN_TILE_DESCRIPTION, CtlTextProc, 0, nullptr);
        Select(false);
        // The argument points at a word that holds the creation parameter, hence the double
        // indirection. The detail tile passes 0 there, giving a null pointer and a tile that stays
        // without a service for now.
        const auto* a = *reinterpret_cast<const VnSvcTileArg* const*>(arg);
        if (a) {
            SetService(a->service);
            SetOwned(a->owned != 0);
        }
    }

    void SetService(uint32_t s) {
        if (s == service) return;
        service = s;
        const VnServiceInfo info = VnGuildServiceInfo(s);
        CtlTextSetText(FrGetChild(frameId, VN_TILE_NAME), TextEncodeId(info.name));
        // VN_SERVICE_NONE has no price to ask for, so in that case the gold child keeps the amount
        // it had.
        if (s < VN_SERVICE_NONE)
            FrSendMsg(FrGetChild(frameId, VN_TILE_GOLD), GM_GOLD_MSG_SET, VnGuildServicePrice(s),
                      0);
        if (const FrameId d = FrGetChild(frameId, VN_TILE_DESCRIPTION))
            CtlTextSetText(d, TextEncodeId(info.description));
    }

    // Shows either the owned mark or the price, not both. OnLayout gives the name the width that
    // the visible one leaves, so the size update has to come after the two FrShow calls.
    void SetOwned(bool o) {
        owned = o;
        FrShow(FrGetChild(frameId, VN_TILE_OWNED), o ? 1 : 0);
        FrShow(FrGetChild(frameId, VN_TILE_GOLD), o ? 0 : 1);
        FrUpdateSize(frameId);
    }

    // The colour travels as the address of a local, so it can be read only while the message is
    // being handled.
    void Select(bool on) {
        const uint32_t colour = on ? kVnSvcColourSelected : kVnSvcColourPlain;
        FrSendMsg(FrGetChild(frameId, VN_TILE_NAME), CTLTEXT_SETCOLOR,
                  reinterpret_cast<FrWord>(&colour), 0);
    }

    // The image room at the left, the price or the owned mark at the right,
    // the name between; the description below in detail style.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float strip = Detail() ? kVnSvcImage : m->clientHeight;
        // Positions count up from the bottom edge. In detail style the strip is the top 64 units:
        // with a height of 150, y is 86. A row uses its whole height as the strip and y is 0.
        const float y = m->clientHeight - strip;
        float left = (Detail() ? kVnSvcImage : 24) + 4, right = m->clientWidth - 10;
        for (uint32_t child : {VN_TILE_GOLD, VN_TILE_OWNED}) {
            const FrameId c = FrGetChild(frameId, child);
            // Hidden children take no width. In a detail tile 300 wide, left is 68 and right 290;
            // a price 50 wide is put at 240, right ends at 236 and the name gets 168.
            if (!c || (FrGetState(c) & FRAME_STATE_HIDDEN)) continue;
            const FrSize s = FrMeasure(c, FrSize{m->clientWidth, 0});
            right -= s.width;
            FrSetPosition(c, FrPoint{right, y + (strip - s.height) / 2}, s);
            right -= 4;
        }
        FrSetPosition(FrGetChild(frameId, VN_TILE_NAME), FrPoint{left, y},
                      FrSize{right > left ? right - left : 0, strip});
        if (const FrameId d = FrGetChild(frameId, VN_TILE_DESCRIPTION)) {
            const float line = FrGetFontHeight(frameId);
            // One text line is left free between the strip and the description. With y at 86 and a
            // line of 16 the description gets 70; in a very low tile it gets 0 instead of a
            // negative height.
            const float h = y - line > 0 ? y - line : 0;
            FrSetPosition(d, FrPoint{0, 0}, FrSize{m->clientWidth, h});
        }
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const float line = FrGetFontHeight(frameId);
        m->size[0] = m->maxWidth;
        // A row is two text lines high but at least 24, plus 4: a line of 10 gives 28, a line of
        // 16 gives 36. The detail height is fixed, which lets the pane decide whether the tile
        // fits before it has any text.
        m->size[1] = Detail() ? kVnSvcDetailHeight : (2 * line > 24 ? 2 * line : 24) + 4;
    }
    void OnMouseDown(FrWord) override { FrNotifyParent(frameId, kVnSvcTileDouble - 1, service, 0); }
};

// The pane ties the list, the detail tile and the buy button to one selection, which it reads from
// the list each time and does not store. A purchase runs from Buy, which sets pending and sends
// the request, to Answer, which clears pending and either marks the service owned or shows the
// reason for the failure. The button state, its tip and the check in Buy come from the same
// function, VnGuildServiceBuyState.
class CVnGuildAddService final : public UiCtlInstance {
public:
    // A bit set in which bit s stands for service s: the value 5 means that services 0 and 2 are
    // owned. It is filled from the offer and extended by Answer after a purchase.
    uint32_t owned = 0;
    // The service whose purchase awaits an answer, or VN_SERVICE_NONE. While it is set, Buy
    // refuses another request.
    uint32_t pending = VN_SERVICE_NONE;
    EncodedText tip = nullptr;
    // The last tip text and missing amount worked out by UpdateButton, kept so that VN_SVC_GET_TIP
    // can report them.
    uint32_t tipText = 0, missing = 0;

    FrameId List() const { return FrGetChild(frameId, VN_SVC_LIST); }

    void OnCreate(FrWord arg) override {
        const auto* record = *reinterpret_cast<const VnOpenRecord* const*>(arg);
        // The words of the record are read below as the offer and the owned set, which holds for
        // this kind of record only, so the kind is checked first.
        ASSERTMSG(record && record->kind == VN_KIND_GUILD_SERVICE,
                  "VnGuildAddService: not a guild service offer");
        owned = uint32_t(record->words[1]);
        FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, VN_SVC_TXT_HELP, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kVnSvcTextHelp)), nullptr);
        const FrameId buy = FrCreate(frameId, 0x8100, VN_SVC_BTN_BUY, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(buy, TextEncodeId(kVnSvcTextBuy));
        const FrameId leave = FrCreate(frameId, 0x8100, VN_SVC_BTN_LEAVE, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(leave, TextEncodeId(kVnSvcTextLeave));
        const FrameId list =
            FrCreate(frameId, 0x6000, VN_SVC_LIST, CtlFrameListSelectProc, 0, nullptr);
        FrCreate(frameId, 0x500, VN_SVC_DETAIL, VnGuildServiceTile, 0, nullptr);
        // Service numbers lie below VN_SERVICE_NONE, so this has room for each of them once.
        uint32_t services[VN_SERVICE_NONE];
        const uint32_t n = VnGuildServicesOffered(uint32_t(record->words[0]), services);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t s = services[i];
            // The service number is also the tile's child id in the list. Selected and Answer rely
            // on that to get from a tile to its service and back, so a service may appear just
            // once.
            ASSERTMSG(!CtlQuery69W(list, s), "VnGuildAddService: a service listed twice");
            VnSvcTileArg a{s, (owned >> s) & 1};
            CtlQuery65Args4(list, 0, s, VnGuildServiceTile, reinterpret_cast<FrWord>(&a));
        }
        // This has to follow the creation of the list, the detail tile and the button, since the
        // update looks up all three.
        Update();
        FrSubscribe(frameId, CH_EVENT_VENDOR_FAILED);
        FrSubscribe(frameId, CH_EVENT_VENDOR_DONE);
        FrSubscribe(frameId, ITEM_EVENT_GOLD_CARRIED);
    }

    // Without a selection this gives VN_SERVICE_NONE, so callers test for a real service with s <
    // VN_SERVICE_NONE before they shift by it or buy it.
    uint32_t Selected() const {
        uint32_t child = 0;
        return CtlFrameListGetSelection(List(), &child) ? child : VN_SERVICE_NONE;
    }

    void UpdateButton() {
        const uint32_t s = Selected();
        const VnServiceBuyState st =
            VnGuildServiceBuyState(pending != VN_SERVICE_NONE, s, owned, ItCliGetGoldCharacter());
        const FrameId buy = FrGetChild(frameId, VN_SVC_BTN_BUY);
        FrEnable(buy, st.enabled ? 1 : 0);
        // Stored ahead of the early return, so that a query after the tip has been cleared reports
        // 0 and not the previous tip.
        tipText = st.tipText;
        missing = st.missing;
        if (!st.tipText) {
            FrClearTip(buy);
            return;
        }
        const EncodedText name = TextEncodeId(VnGuildServiceInfo(s).name);
        // The missing amount joins the shortfall text when it could be written.
        const ConstEncodedText money = st.missing ? ItemNameFormatMoney(st.missing, 0) : nullptr;
        // The parameter list ends at TEXT_PARAM_END, so without a money text the second parameter
        // is left out altogether and not passed as null.
        const EncodedText text =
            money ? TextEncodeFmt(st.tipText, TEXT_PARAM_TEXT1, name, TEXT_PARAM_TEXT2, money,
                                  TEXT_PARAM_END)
                  : TextEncodeFmt(st.tipText, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END);
        // The size is in bytes and includes the terminator: a text of 9 units gives (9 + 1) * 2 =
        // 20.
        FrSetTip(buy, 0, UiTipText, text, (StrLenW(text) + 1) * sizeof(char16_t));
    }

    void UpdateDetail() {
        const uint32_t s = Selected();
        const FrameId d = FrGetChild(frameId, VN_SVC_DETAIL);
        // OnLayout shows and hides this tile too, because a selected service is not enough there:
        // the tile must also fit.
        FrShow(d, s < VN_SERVICE_NONE ? 1 : 0);
        if (s >= VN_SERVICE_NONE) return;
        FrSendMsg(d, VN_TILE_SET_SERVICE, s, 0);
        FrSendMsg(d, VN_TILE_SET_OWNED, (owned >> s) & 1, 0);
    }

    void Update() {
        UpdateButton();
        UpdateDetail();
    }

    void Buy() {
        const uint32_t s = Selected();
        if (pending != VN_SERVICE_NONE || s >= VN_SERVICE_NONE) return;
        // Buy is also reached by a double press on a tile, which does not pass through the button,
        // so a disabled button alone would not stop it. The first argument is false because
        // pending was tested just above.
        if (!VnGuildServiceBuyState(false, s, owned, ItCliGetGoldCharacter()).enabled) return;
        // Set before the request goes out, because Answer drops any event that arrives while
        // nothing is pending.
        pending = s;
        UpdateButton();
        CharCliGuildServiceBuy(s, VnGuildServicePrice(s), 0, nullptr);
    }

    void Answer(uint32_t event, const uintptr_t* r) {
        // Vendor events are not specific to this pane. The first word holds the kind of the
        // transaction, and an answer for another kind leaves pending untouched.
        if (!r || pending == VN_SERVICE_NONE || r[0] != VN_KIND_GUILD_SERVICE) return;
        const uint32_t s = pending;
        pending = VN_SERVICE_NONE;
        if (event == CH_EVENT_VENDOR_DONE) {
            if (const FrameId tile = CtlQuery69W(List(), s))
                FrSendMsg(tile, VN_TILE_SET_OWNED, 1, 0);
            else
                LogPrintfA(kLogError, "VnGuildAddService: no tile for service %u", s);
            CommCliPostMessage(
                kVnSvcChatChannel,
                TextEncodeFmt(kVnSvcTextBought, TEXT_PARAM_TEXT1,
                              TextEncodeId(VnGuildServiceInfo(s).name), TEXT_PARAM_END));
            // The bit must be set before Update, which reads owned for both the button and the
            // detail tile. With owned at 1 and service 2 bought, it becomes 5.
            owned |= 1u << s;
            Update();
            return;
        }
        UpdateButton();
        // The message box has a fixed child id, so a box left from an earlier failure is removed
        // before the new one takes that id.
        if (const FrameId old = FrGetChild(frameId, VN_SVC_MSG_BOX)) FrDestroy(old);
        UiErrorMsgBoxCreate(
            frameId, VN_SVC_MSG_BOX,
            TextEncodeId(VnItemResultText(VN_KIND_GUILD_SERVICE, static_cast<uint32_t>(r[1]))), 0,
            0);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case VN_SVC_LIST:
                if (n->code == CTLFRAMELIST_NOTIFY_SELECTED) Update();
                // The list wraps what its tiles send: word1 points at a second record that carries
                // the tile's own code.
                if (n->code == CTLFRAMELIST_NOTIFY_ITEM) {
                    const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                    if (item && item->code == kVnSvcTileDouble) Buy();
                }
                return;
            case VN_SVC_BTN_BUY:
                if (n->code == kVnSvcNotifyClicked) Buy();
                return;
            case VN_SVC_BTN_LEAVE:
                // The pane does not close itself; it asks its parent to do so.
                if (n->code == kVnSvcNotifyClicked) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
                return;
            default:
                return;
        }
    }

    // Help text at the top; leave and buy at the bottom right; the detail
    // tile above them when it takes at most half the rest; the list between.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float width = m->clientWidth, line = FrGetFontHeight(frameId);
        float top = m->clientHeight, bottom = 0, right = width, tallest = 0;
        const FrameId help = FrGetChild(frameId, VN_SVC_TXT_HELP);
        const float hh = FrMeasure(help, FrSize{width, 0}).height;
        FrSetPosition(help, FrPoint{0, top - hh}, FrSize{width, hh});
        top -= hh + line;
        // Leave comes first and so ends up at the far right. In a pane 500 wide with both buttons
        // at the minimum of 120, leave stands at 380 and buy at 260.
        for (uint32_t child : {VN_SVC_BTN_LEAVE, VN_SVC_BTN_BUY}) {
            const FrameId b = FrGetChild(frameId, child);
            FrSize s = FrMeasure(b, FrSize{width, 0});
            if (s.width < kVnSvcButtonWidth) s.width = kVnSvcButtonWidth;
            right -= s.width;
            FrSetPosition(b, FrPoint{right, 0}, s);
            if (s.height > tallest) tallest = s.height;
        }
        bottom += tallest;
        const FrameId detail = FrGetChild(frameId, VN_SVC_DETAIL);
        const float dh = FrMeasure(detail, FrSize{width, 0}).height;
        // With top at 400 and bottom at 30, half the rest is 185, so a detail tile of 150 fits and
        // the list keeps 220. With top at 300 the half is 135, the tile is hidden and the list
        // gets the full 270.
        if (Selected() < VN_SERVICE_NONE && dh <= (top - bottom) / 2) {
            FrShow(detail, 1);
            FrSetPosition(detail, FrPoint{0, bottom}, FrSize{width, dh});
            bottom += dh;
        } else {
            FrShow(detail, 0);
        }
        FrSetPosition(List(), FrPoint{0, bottom}, FrSize{width, top > bottom ? top - bottom : 0});
    }
};

}  // namespace

// Tile messages are handled here once an object exists. Creation and whatever is not listed go on
// to UiCtlInstanceProc.
uint32_t VnGuildServiceTile(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnGuildServiceTile>(msg);
        switch (msg->msgId) {
            case VN_TILE_DESELECT:
                self->Select(false);
                return 0;
            case VN_TILE_SELECT:
                self->Select(true);
                return 0;
            case VN_TILE_SET_OWNED:
                self->SetOwned(w != 0);
                return 0;
            case VN_TILE_SET_SERVICE:
                self->SetService(static_cast<uint32_t>(w));
                return 0;
            case VN_TILE_GET_SERVICE:
                // The service sits in the low eight bits and 0x100 marks it as owned, so service 3
                // when owned reads as 0x103.
                return self->service | (self->owned ? 0x100u : 0u);
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnGuildServiceTile>(msg, w, l);
}

uint32_t VnGuildAddService(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnGuildAddService>(msg);
        switch (msg->msgId) {
            case CH_EVENT_VENDOR_FAILED:
            case CH_EVENT_VENDOR_DONE:
                self->Answer(msg->msgId, reinterpret_cast<const uintptr_t*>(w));
                return 0;
            // Carried gold affects what can be bought and the tip, but nothing in the detail tile,
            // so the button update is enough.
            case ITEM_EVENT_GOLD_CARRIED:
                self->UpdateButton();
                return 0;
            case VN_SVC_SELECT:
                CtlSend82W(self->List(), static_cast<uint32_t>(w));
                // Selecting through this message updates the pane directly and does not count on a
                // notification from the list.
                self->Update();
                return 0;
            case VN_SVC_GET_SELECTED:
                return self->Selected();
            case VN_SVC_GET_OWNED:
                return self->owned;
            case VN_SVC_GET_TIP:
                // The missing amount goes out through an optional pointer, while the return value
                // is the tip's text id, 0 when there is no tip.
                if (w) *reinterpret_cast<uint32_t*>(w) = self->missing;
                return self->tipText;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnGuildAddService>(msg, w, l);
}
