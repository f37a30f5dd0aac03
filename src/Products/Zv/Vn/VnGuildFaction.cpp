// The guild faction donation pane and its name confirmation panel.
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnGuild.h"
#include "Products/Zv/Vn/VnGuildPane.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliTrade.h"
#include "client/game/GuCli.h"
#include "client/game/MsCli.h"

namespace {

// Lets a player give a fixed amount of faction points to the guild after typing their own
// character name. The pane keeps the real name, the match flag and the pending flag; the panel
// inside it compares the typed text and reports changes of the result to the pane. A click on
// donate and Enter in the panel both end in Donate, which sends one request and waits for the
// vendor answer. Guild and points events rebuild the texts and visibility from a fresh Standing.
constexpr uint32_t kVnFacTextDonate = 1010, kVnFacTextLeave = 967, kVnFacTextHint = 1009;
// Clicked and match share the value 6, so the pane has to look at the child id before the code.
constexpr uint32_t kVnFacNotifyClicked = 6, kVnFacNotifyMatch = 6, kVnFacNotifyConfirm = 7;
constexpr uint32_t kVnFacNotifyAskName = 8, kVnFacCounterEvent = CHAR_EVENT_POINTS;
constexpr float kVnFacButtonWidth = 120, kVnFacMeasureWidth = 272;
constexpr uint32_t kVnFacEvents[] = {kVnFacCounterEvent,   CH_EVENT_VENDOR_FAILED,
                                     CH_EVENT_VENDOR_DONE, GU_EVENT_JOINED,
                                     GU_EVENT_LEFT,        GU_EVENT_FACTION};

// Gives an empty string both without a leading guild and when that guild has no name, so the text
// formatting is never handed a null parameter.
const char16_t* pVnFacLeadingName() {
    const uint32_t g = GuCliGetLeadingGuild();
    const char16_t* name = g ? GuCliGetGuildName(g) : nullptr;
    return name ? name : u"";
}

// The name check. The frame's user data holds the last match result (0 or 1), so the parent hears
// only about changes and can query the flag without a new comparison.
class CVnGuildFactionConfirm final : public UiCtlInstance {
public:
    uint32_t faction = VN_FACTION_NO_SIDE;
    char16_t expected[VN_FAC_NAME_CHARS + 1] = {};
    // Stays false until a name has been supplied; without it an empty entry would be compared with
    // the initial empty buffer.
    bool haveName = false;

    void OnCreate(FrWord arg) override {
        // The create argument points to the caller's pointer, hence the two steps. The value is
        // copied here, so the caller's variable need not outlive the creation.
        faction = static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(arg));
        const uint32_t* row = VnGuildFactionRow(faction);
        const FrameId label = FrCreate(frameId, 0, VN_FAC_CONFIRM_LABEL, CtlTextMlProc, 0, nullptr);
        FrSetFont(label, 8);
        CtlTextMlSetText(label, TextEncodeId(row[10]));
        FrCreate(frameId, 0, VN_FAC_CONFIRM_PROMPT, CtlTextMlProc, 0, nullptr);
        const FrameId entry =
            FrCreate(frameId, 0x24BB00, VN_FAC_CONFIRM_ENTRY, UiCtlEdit, 0, nullptr);
        // The length given is 21: 20 name characters and the terminator, the size of the buffer
        // Typed reads into.
        FrSendMsg(entry, CTLEDIT_SETMAXLENGTH, VN_FAC_NAME_CHARS + 1, 0);
        FrSendMsg(entry, CTLEDIT_SETHINT, reinterpret_cast<FrWord>(TextEncodeId(kVnFacTextHint)),
                  0);
        // Starts as no match, the state Compare measures the first change against.
        FrSetUserData(frameId, 0);
    }

    // Reads the entry afresh on each call. Both buffers are zeroed to 21 units and the comparison
    // covers at most 20.
    bool Typed() const {
        char16_t typed[VN_FAC_NAME_CHARS + 1] = {};
        FrSendMsg(FrGetChild(frameId, VN_FAC_CONFIRM_ENTRY), CTLEDIT_GETTEXT, VN_FAC_NAME_CHARS + 1,
                  reinterpret_cast<FrWord>(typed));
        return haveName && VnAcctNameEqual(typed, expected, VN_FAC_NAME_CHARS);
    }

    // Acts only when the result flips. Typing towards a 5 letter name sends nothing for the first
    // four letters, 1 at the fifth and 0 when a sixth is added.
    void Compare(bool notify) {
        const uint32_t match = Typed() ? 1 : 0;
        if (match == FrGetUserData(frameId)) return;
        FrSetUserData(frameId, match);
        if (notify) FrNotifyParent(frameId, kVnFacNotifyMatch, match, 0);
    }

    // Copies at most 20 units and writes the terminator after each one, so the text is ended
    // wherever the loop stops; the last possible terminator lands in expected[20]. A null name
    // empties the buffer and makes Typed fail.
    void Expect(const char16_t* name) {
        haveName = name != nullptr;
        expected[0] = 0;
        for (uint32_t i = 0; name && i < VN_FAC_NAME_CHARS && name[i]; ++i) {
            expected[i] = name[i];
            expected[i + 1] = 0;
        }
    }

    // Called through VN_FAC_CONFIRM_SET_NAME. The expected name must be stored first, because the
    // prompt and the comparison both use it.
    void SetName(const char16_t* name) {
        Expect(name);
        CtlTextMlSetText(FrGetChild(frameId, VN_FAC_CONFIRM_PROMPT),
                         TextEncodeFmt(VnGuildFactionRow(faction)[11], TEXT_PARAM_STR1, expected,
                                       TEXT_PARAM_STR2, pVnFacLeadingName(), TEXT_PARAM_END));
        // No notification here: the caller that sets the name asks for the flag afterwards with
        // VN_FAC_CONFIRM_GET_MATCH.
        Compare(false);
    }

    // Carries the panel's own state over to the entry, so the pane can stop typing during a
    // pending donation by disabling just the panel.
    void OnEnableChanged(FrWord) override {
        FrEnable(FrGetChild(frameId, VN_FAC_CONFIRM_ENTRY),
                 (FrGetState(frameId) & FRAME_STATE_DISABLED) ? 0 : 1);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId != VN_FAC_CONFIRM_ENTRY) return;
        if (n->code == CTLEDIT_NOTIFY_CHANGED) {
            const char16_t* name = nullptr;
            // The parent writes its name pointer into this local through word 2 before the call
            // returns. If it leaves the pointer null, the previous match result stays in force.
            FrNotifyParent(frameId, kVnFacNotifyAskName, 0, reinterpret_cast<FrWord>(&name));
            if (name) {
                Expect(name);
                Compare(true);
            }
        } else if (n->code == CTLEDIT_NOTIFY_ENTER && Typed()) {
            FrNotifyParent(frameId, kVnFacNotifyConfirm, 0, 0);
        }
    }

    // Walks down from top, since y grows upwards, and takes each gap before its child. The loop
    // relies on the child ids 0, 1, 2 being label, prompt and entry in that order. With a line of
    // 12 and heights 14, 28 and 20 the result is 12+14+12+28+6+20 = 92.
    float Stack(float width, float top, bool place) const {
        const float line = FrGetFontHeight(frameId);
        const float gaps[] = {line, line, line / 2};
        float y = top;
        for (uint32_t child = 0; child < 3; ++child) {
            y -= gaps[child];
            const FrameId c = FrGetChild(frameId, child);
            const float h = FrMeasure(c, FrSize{width, 0}).height;
            if (place) FrSetPosition(c, FrPoint{0, y - h}, FrSize{width, h});
            y -= h;
        }
        return top - y;
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (m) Stack(m->clientWidth, m->clientHeight, true);
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        m->size[0] = m->maxWidth;
        // The same walk without placing; starting at 0 makes y negative, but the difference
        // returned is the height, so measuring and layout agree.
        m->size[1] = Stack(m->maxWidth, 0, false);
    }
};

// The pane itself. It owns the player's name and the state of the request, while standing and
// points are read from the client each time and not cached.
class CVnGuildAdjustFaction final : public UiCtlInstance {
public:
    char16_t playerName[VN_FAC_NAME_CHARS + 1] = {};
    uint32_t faction = 0;
    // match mirrors the panel's flag and pending covers the time from the request to its answer;
    // the donate button depends on both.
    bool match = false, pending = false;

    VnFactionStanding Standing() const {
        VnFactionStanding s{};
        s.playerSide = CharCliGetFactionSide();
        s.hasGuild = GuCliGetOwnGuildId() != 0;
        // The guild's points are fetched only because the call returns them with the side;
        // s.points is the player's own total, read with the first word of the faction row.
        uint32_t points = 0;
        GuCliGetGuildFaction(&s.guildSide, &points);
        s.points = CharCliPointsGet(VnGuildFactionRow(faction)[0]);
        return s;
    }

    void OnCreate(FrWord arg) override {
        const auto* record = *reinterpret_cast<const VnOpenRecord* const*>(arg);
        ASSERTMSG(record && record->kind == VN_KIND_GUILD_FACTION,
                  "VnGuildAdjustFaction: not a faction donation offer");
        // The faction is limited to 0 or 1 before it is stored. An offer with 3 is logged once by
        // the lookup below and then handled as 1, so later lookups with the member do not log
        // again.
        faction = uint32_t(record->words[0]) <= 1 ? uint32_t(record->words[0]) : 1;
        if (uint32_t(record->words[0]) > 1)
            VnGuildFactionRow(uint32_t(record->words[0]));  // logs the bad faction
        const uint32_t* row = VnGuildFactionRow(faction);
        const FrameId status = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, VN_FAC_TXT_STATUS,
                                        CtlTextMlProc, 0, nullptr);
        FrSetMouseFlags(status, 0, 0xFFFFFFFFu);
        const FrameId info = FrCreate(frameId, 0x2300, VN_FAC_TXT_INFO, CtlTextProc,
                                      reinterpret_cast<FrWord>(TextEncodeFmt(
                                          row[3], TEXT_PARAM_NUM1, VN_FACTION_DONATION,
                                          TEXT_PARAM_NUM2, VN_FACTION_DONATION, TEXT_PARAM_END)),
                                      nullptr);
        FrSetFont(info, 3);
        const FrameId donate = FrCreate(frameId, 0x8300, VN_FAC_BTN_DONATE, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(donate, TextEncodeId(kVnFacTextDonate));
        FrEnable(donate, 0);
        const FrameId leave = FrCreate(frameId, 0x8300, VN_FAC_BTN_LEAVE, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(leave, TextEncodeId(kVnFacTextLeave));
        // The panel reads its argument through an FrWord pointer, so the uint32_t member is copied
        // into an FrWord instead of passing its own address.
        const FrWord f = faction;
        const FrameId panel = FrCreate(frameId, 0, VN_FAC_CONFIRM, VnGuildFactionConfirm,
                                       reinterpret_cast<FrWord>(&f), nullptr);
        FrPushHandler(panel, UiCtlFrameSkin, 4);
        const char16_t* name = CharCliPlayerGetNameString(MsCliGetPlayerId());
        ASSERTMSG(name, "VnGuildAdjustFaction: the player has no name");
        // Must run before the panel gets the name and before UpdateAll, which puts it in the
        // status text. Longer names are cut to 20 units, the same limit the panel uses.
        for (uint32_t i = 0; name && i < VN_FAC_NAME_CHARS && name[i]; ++i) {
            playerName[i] = name[i];
            playerName[i + 1] = 0;
        }
        FrSendMsg(panel, VN_FAC_CONFIRM_SET_NAME, reinterpret_cast<FrWord>(playerName), 0);
        // Setting the name raises no notification, so the starting flag has to be fetched here.
        uint32_t m = 0;
        FrSendMsg(panel, VN_FAC_CONFIRM_GET_MATCH, 0, reinterpret_cast<FrWord>(&m));
        match = m != 0;
        UpdateAll();
        // Comes last, when the children that the event handlers update all exist.
        for (uint32_t e : kVnFacEvents) FrSubscribe(frameId, e);
    }

    uint32_t Status() const {
        const VnFactionStanding s = Standing();
        return VnGuildFactionStatus(faction, &s);
    }

    // Recomputes everything shown from the current standing. It leaves match and pending alone, so
    // an event during a request does not release the controls.
    void UpdateAll() {
        const VnFactionStanding s = Standing();
        uint32_t points = 0, side = VN_FACTION_NO_SIDE;
        GuCliGetGuildFaction(&side, &points);
        // The info text ignores the player's points, while the panel and the button require them.
        // A player who is short of points but otherwise eligible sees the explanation without the
        // controls.
        FrShow(FrGetChild(frameId, VN_FAC_TXT_INFO),
               VnGuildFactionEligible(faction, &s, false) ? 1 : 0);
        CtlTextMlSetText(FrGetChild(frameId, VN_FAC_TXT_STATUS),
                         TextEncodeFmt(VnGuildFactionStatus(faction, &s), TEXT_PARAM_NUM1, points,
                                       TEXT_PARAM_NUM2, s.points, TEXT_PARAM_NUM3,
                                       VN_FACTION_DONATION, TEXT_PARAM_STR1, playerName,
                                       TEXT_PARAM_STR2, pVnFacLeadingName(), TEXT_PARAM_END));
        UpdatePanel();
        UpdateButton();
    }

    // Shown when the player may donate, usable only when no request is pending.
    void UpdatePanel() {
        const VnFactionStanding s = Standing();
        const bool eligible = VnGuildFactionEligible(faction, &s, true);
        const FrameId panel = FrGetChild(frameId, VN_FAC_CONFIRM);
        const bool wasShown = (FrGetState(panel) & FRAME_STATE_HIDDEN) == 0;
        FrShow(panel, eligible ? 1 : 0);
        FrEnable(panel, eligible && !pending ? 1 : 0);
        // Place leaves hidden children out, so the pane's height changes exactly when the panel
        // appears or disappears; a change of the enabled state needs no new size.
        if (wasShown != eligible) FrUpdateSize(frameId);
    }

    // Three conditions enable the button: eligibility with points, a matching name and no request
    // under way. Only the first decides whether it is visible.
    void UpdateButton() {
        const VnFactionStanding s = Standing();
        const bool eligible = VnGuildFactionEligible(faction, &s, true);
        const FrameId b = FrGetChild(frameId, VN_FAC_BTN_DONATE);
        FrShow(b, eligible ? 1 : 0);
        FrEnable(b, eligible && match && !pending ? 1 : 0);
    }

    void Donate() {
        const FrameId b = FrGetChild(frameId, VN_FAC_BTN_DONATE);
        // The button's state is the common gate for both ways in, so Enter in the panel cannot
        // pass the eligibility and name tests that UpdateButton applied.
        if (pending || (FrGetState(b) & FRAME_STATE_DISABLED)) return;
        // Set before the request, because Answer drops any result that arrives while nothing is
        // pending, and before the updates, which disable the controls through it.
        pending = true;
        UpdatePanel();
        UpdateButton();
        CharCliFactionDonate(0, faction, VN_FACTION_DONATION);
    }

    // r[0] is the vendor kind and r[1] the result code. Results of other kinds, or without a
    // request from this pane, are ignored. Success only frees the controls; new totals arrive
    // through the subscribed events and UpdateAll.
    void Answer(uint32_t event, const uintptr_t* r) {
        if (!r || !pending || r[0] != VN_KIND_GUILD_FACTION) return;
        pending = false;
        UpdatePanel();
        UpdateButton();
        if (event != CH_EVENT_VENDOR_FAILED) return;
        // The box has a fixed child id, so one left from an earlier failure is removed before the
        // next is created.
        if (const FrameId old = FrGetChild(frameId, VN_FAC_MSG_BOX)) FrDestroy(old);
        UiErrorMsgBoxCreate(
            frameId, VN_FAC_MSG_BOX,
            TextEncodeId(VnItemResultText(VN_KIND_GUILD_FACTION, static_cast<uint32_t>(r[1]))), 0,
            0);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case VN_FAC_BTN_DONATE:
                if (n->code == kVnFacNotifyClicked) Donate();
                return;
            case VN_FAC_BTN_LEAVE:
                if (n->code == kVnFacNotifyClicked) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
                return;
            case VN_FAC_CONFIRM:
                if (n->code == kVnFacNotifyMatch) {
                    match = n->word1 != 0;
                    UpdateButton();
                } else if (n->code == kVnFacNotifyConfirm) {
                    Donate();
                } else if (n->code == kVnFacNotifyAskName && n->word2) {
                    *reinterpret_cast<const char16_t**>(n->word2) = playerName;
                }
                return;
            default:
                return;
        }
    }

    // One routine serves measuring and layout. Texts stack from the top, buttons sit at the bottom
    // from the right, and the panel goes below the texts. With a line of 12, texts of 40 and 20, a
    // panel of 90 and buttons of 24 the height is 40+12+20+12+90+24 = 198.
    float Place(float width, float height, bool place) const {
        const float line = FrQueryFontHeight(0);
        float top = height, tallest = 0, right = width;
        for (uint32_t child : {VN_FAC_TXT_STATUS, VN_FAC_TXT_INFO}) {
            const FrameId c = FrGetChild(frameId, child);
            // A hidden text gives up its gap as well: without the info text the example above
            // shrinks by 32 to 166.
            if (FrGetState(c) & FRAME_STATE_HIDDEN) continue;
            const float h = FrMeasure(c, FrSize{width, 0}).height;
            if (place) FrSetPosition(c, FrPoint{0, top - h}, FrSize{width, h});
            top -= h + line;
        }
        // Leave comes first and so keeps the right edge whether donate is visible or not. At a
        // width of 272 with two buttons of 120 they start at 152 and 32.
        for (uint32_t child : {VN_FAC_BTN_LEAVE, VN_FAC_BTN_DONATE}) {
            const FrameId b = FrGetChild(frameId, child);
            if (FrGetState(b) & FRAME_STATE_HIDDEN) continue;
            FrSize s = FrMeasure(b, FrSize{width, 0});
            if (s.width < kVnFacButtonWidth) s.width = kVnFacButtonWidth;
            right -= s.width;
            if (place) FrSetPosition(b, FrPoint{right, 0}, s);
            if (s.height > tallest) tallest = s.height;
        }
        const FrameId panel = FrGetChild(frameId, VN_FAC_CONFIRM);
        if (!(FrGetState(panel) & FRAME_STATE_HIDDEN)) {
            const float h = FrMeasure(panel, FrSize{width, 0}).height;
            if (place) FrSetPosition(panel, FrPoint{0, top - h}, FrSize{width, h});
            top -= h;
        }
        return height - top + tallest;
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (m) Place(m->clientWidth, m->clientHeight, true);
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        // The width is fixed and the offered maximum is ignored; the height must be measured at
        // that same width because the texts wrap.
        m->size[0] = kVnFacMeasureWidth;
        m->size[1] = Place(kVnFacMeasureWidth, 0, false);
    }
};

}  // namespace

// The panel's own messages are handled only once the instance exists; creation and all else go to
// the shared instance procedure. Numbers 64 and 65 mean something different here than in the
// pane's procedure.
uint32_t VnGuildFactionConfirm(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnGuildFactionConfirm>(msg);
        switch (msg->msgId) {
            case VN_FAC_CONFIRM_GET_MATCH:
                // Returns the stored result of the last Compare; the entry is not read again.
                if (l) *reinterpret_cast<uint32_t*>(l) = FrGetUserData(msg->frameId);
                return 0;
            case VN_FAC_CONFIRM_SET_NAME:
                self->SetName(reinterpret_cast<const char16_t*>(w));
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnGuildFactionConfirm>(msg, w, l);
}

// Routes vendor answers to Answer and every event that can alter the standing to UpdateAll.
// VN_FAC_UPDATE lets another frame ask for the same refresh.
uint32_t VnGuildAdjustFaction(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnGuildAdjustFaction>(msg);
        switch (msg->msgId) {
            case CH_EVENT_VENDOR_FAILED:
            case CH_EVENT_VENDOR_DONE:
                self->Answer(msg->msgId, reinterpret_cast<const uintptr_t*>(w));
                return 0;
            case kVnFacCounterEvent:
            case GU_EVENT_JOINED:
            case GU_EVENT_LEFT:
            case GU_EVENT_FACTION:
            case VN_FAC_UPDATE:
                self->UpdateAll();
                return 0;
            case VN_FAC_GET_STATUS:
                return self->Status();
            case VN_FAC_IS_PENDING:
                return self->pending ? 1 : 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnGuildAdjustFaction>(msg, w, l);
}
