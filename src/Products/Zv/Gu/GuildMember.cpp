/*
 * Implements one row of the guild member list, with name, status, action menu and confirm box,
 * plus the tip that describes the member. A row keeps its own copy of the member record; updates
 * replace the copy and redraw from it, while ticks only advance the offline time. Opening the menu
 * fills it from the current ranks, and a choice either whispers or becomes the pending operation,
 * which starts a guild transaction once confirmed. The tip holds just the member id and looks the
 * record up again at each refresh.
 */
#include "Products/Zv/Gu/GuildMember.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlSelection.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Gu/GuildContext.h"
#include "Products/Zv/Gu/GuildWindow.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/ConstText.h"
#include "client/game/GuCli.h"
#include "platform/OsTime.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kMemberColourNormal = 0xFFFFEAB8, kMemberColourOffline = 0xFFA0A0A0;
constexpr uint32_t kMemberTextOffline = 493;
constexpr float kMemberLine = 22, kMemberMenuWidth = 32, kMemberStatusWidth = 100;
constexpr FileId kMemberImageFile = 151338;

// State of one row, owned by its frame from create to destroy. The shown and status fields
// remember what was last drawn, so that a tick can skip unchanged text; pendingOp is 0 when
// nothing waits for confirmation.
struct MemberRow {
    uint32_t shownUnit = 0, shownCount = 0;
    uint32_t memberId = 0;
    uint32_t menuGroup = 4;
    uint32_t status = 0;
    uint32_t pendingOp = 0;
    GuCliMember record{};
};

MemberRow* pMemberRow(const FrameMsg* msg) { return reinterpret_cast<MemberRow*>(*msg->instance); }

// Compares at most GU_PLAYER_CHARS characters, so fields filled to the end without a terminator
// are fine. A null name matches nothing, so no row counts as the player's own while the own name
// is null.
bool pMemberSame(const char16_t* a, const char16_t* b) {
    if (!a || !b) return false;
    for (uint32_t i = 0; i < GU_PLAYER_CHARS; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

bool pMemberIsOwn(const GuCliMember& m) {
    return pMemberSame(GuCliGetOwnMemberName(), m.characterName);
}

// Does nothing when the row lacks that child; guest rows are created without a status line.
void pMemberColour(FrameId f, uint32_t id, uint32_t colour) {
    if (const FrameId t = FrGetChild(f, id))
        FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
}

// Draws the status or offline time when it changed (always when forced).
void pMemberRefreshStatus(FrameId f, MemberRow& s, uint32_t nowMs, bool forced) {
    const GuCliMember& m = s.record;
    // Compare before the next line overwrites the drawn status.
    bool changed = forced || m.status != s.status;
    s.status = m.status;
    uint32_t unit = 1, count = 0;
    // The record holds the minutes offline as of its receipt, so the time since then is added: 5
    // minutes received 90 seconds ago give 90 + 300 = 390 seconds. With 0 minutes the count stays
    // 0, which shows the plain offline text.
    if (m.minutesOffline != 0)
        TimeSplitInterval((nowMs - m.receiptMs) / 1000 + m.minutesOffline * 60, &unit, &count);
    if (forced || unit != s.shownUnit || count != s.shownCount) {
        s.shownUnit = unit;
        s.shownCount = count;
        // A new unit or count matters only while the time is on display, that is at status 0; for
        // other statuses it causes no redraw.
        if (s.status == 0) changed = true;
    }
    if (!changed) return;
    const FrameId t = FrGetChild(f, GUILD_MEMBER_STATUS);
    EncodedText text = nullptr;
    if (s.status != 0) {
        text = TextEncodeId(GuildMemberStatusText(s.status));
    } else if (s.shownCount == 0) {
        text = TextEncodeId(kMemberTextOffline);
    } else {
        const ConstTimeCountUnit v{s.shownUnit, s.shownCount};
        text = ConstTimeFormatCountUnit(&v);
        if (!text) text = TextEncodeId(kMemberTextOffline);
    }
    if (t) CtlTextSetText(t, text);
    const uint32_t colour = s.status ? kMemberColourNormal : kMemberColourOffline;
    pMemberColour(f, GUILD_MEMBER_STATUS, colour);
    // A guest's name keeps its own colour; other names are dimmed and restored together with the
    // status.
    if (m.rank != GU_RANK_GUEST) pMemberColour(f, GUILD_MEMBER_NAME, colour);
}

// The result depends on the player's own rank as well as on the record, so this also runs on
// GU_EVENT_RANK.
void pMemberRefreshMenuButton(FrameId f, const MemberRow& s) {
    if (const FrameId b = FrGetChild(f, GUILD_MEMBER_MENU))
        FrEnable(b, GuildMemberMenuEnabled(&s.record, GuCliGetOwnRank(), pMemberIsOwn(s.record)));
}

// The record is copied first because both refreshes read it from the row. The status is forced,
// since the new record may differ in ways the remembered values don't show.
void pMemberUpdate(FrameId f, MemberRow& s, const GuCliMember* m) {
    s.record = *m;
    s.memberId = m->id;
    if (const FrameId t = FrGetChild(f, GUILD_MEMBER_NAME))
        CtlTextSetText(t,
                       TextEncodeFmt(8, TEXT_PARAM_STR1, s.record.characterName, TEXT_PARAM_END));
    pMemberRefreshMenuButton(f, s);
    pMemberRefreshStatus(f, s, TimeGetMs(), true);
}

// Stops at once unless the player's guild leads the alliance. One guild alone doesn't count as
// several.
bool pMemberLeadsAllianceOfSeveral() {
    if (!GuCliIsAllianceLeader()) return false;
    uint32_t cursor = 0, guilds = 0;
    while (GuCliAllianceEnumGuilds(&cursor)) ++guilds;
    return guilds > 1;
}

// Runs each time the menu opens, so the entries follow the ranks, status and member count of that
// moment.
void pMemberFillMenu(FrameId f, MemberRow& s) {
    const FrameId menu = FrGetChild(f, GUILD_MEMBER_MENU);
    const GuildMemberMenuContext c{GuCliGetOwnRank(), pMemberIsOwn(s.record),
                                   pMemberLeadsAllianceOfSeveral(), GuCliGetMemberCount()};
    GuildMemberMenuItem items[GUILD_MEMBER_MENU_MAX];
    const uint32_t n = GuildMemberMenu(&s.record, c, items);
    // The groups in use are 0, 2, 3 and 1 for guests, so 4 means that no entry was added yet and
    // suppresses a separator at the top. Entries 0, 2, 2 get one separator, before the first 2.
    s.menuGroup = 4;
    const char16_t* guild = GuCliGetGuildName(0);
    for (uint32_t i = 0; i < n; ++i) {
        const GuildMemberMenuItem& it = items[i];
        if (it.group != s.menuGroup && s.menuGroup != 4)
            FrSendMsg(menu, UI_DROPMENU_ADD_SEPARATOR, 0, 0);
        s.menuGroup = it.group;
        // Group 3 holds the leave and disband entries, whose text names the guild instead of the
        // member.
        const char16_t* param = it.group == 3 ? (guild ? guild : u"") : s.record.characterName;
        const UiCtlDropMenuEntryRec rec{
            it.op,
            {nullptr, nullptr, 0, TextEncodeFmt(it.text, TEXT_PARAM_STR1, param, TEXT_PARAM_END)}};
        FrSendMsg(menu, it.enabled ? UI_DROPMENU_ADD : UI_DROPMENU_ADD_DISABLED,
                  reinterpret_cast<FrWord>(&rec), 0);
    }
}

// Clears pendingOp before starting, so a second OK finds nothing to start. Requests identify the
// member by record.name, while the menu and prompts show characterName; the two can differ.
void pMemberStart(MemberRow& s) {
    const uint32_t op = s.pendingOp;
    s.pendingOp = 0;
    // GuildTransactionStart asserts a zero argument for these two, so the guild name goes along
    // only for the result text.
    if (op == GUILD_OP_DISBAND || op == GUILD_OP_LEAVE_GUILD) {
        const char16_t* guild = GuCliGetGuildName(0);
        GuildTransactionStart(op, 0, guild ? guild : u"");
    } else {
        GuildTransactionStart(op, reinterpret_cast<uintptr_t>(s.record.name), s.record.name);
    }
}

// Reached from the menu and from a double click; the status test matters for the click, which also
// works on offline members.
void pMemberWhisper(const MemberRow& s) {
    if (s.record.status != 0)
        FrBroadcast(GM_EVENT_WHISPER, reinterpret_cast<FrWord>(s.record.characterName), 0);
}

// Whispering is no guild transaction and leaves pendingOp alone. Other operations are stored
// first, because the confirm box answers later through a child notification.
void pMemberChoose(FrameId f, MemberRow& s, uint32_t op) {
    if (op == GUILD_OP_WHISPER) {
        pMemberWhisper(s);
        return;
    }
    s.pendingOp = op;
    const uint32_t text = GuildMemberConfirmText(op);
    if (!text) {
        pMemberStart(s);
        return;
    }
    // The box has a fixed child id, so one left from an earlier choice goes before the new one is
    // created.
    if (const FrameId old = FrGetChild(f, GUILD_MEMBER_CONFIRM)) FrDestroy(old);
    const bool named = op != GUILD_OP_DISBAND && op != GUILD_OP_LEAVE_GUILD;
    const EncodedText prompt =
        named ? TextEncodeFmt(text, TEXT_PARAM_STR1, s.record.characterName, TEXT_PARAM_END)
              : TextEncodeId(text);
    const FrameId box = FrCreate(f, 0xA5030, GUILD_MEMBER_CONFIRM, GuildConfirmBox,
                                 reinterpret_cast<FrWord>(prompt), u"Confirm");
    FrPushHandler(box, UiCtlDlg, 1);
}

// The member image list: loaded while any menu button face lives.
constexpr UiArtListFile kMemberImageFiles[1] = {
    {19, 7, 18, {32, 16}, {64, 32}, kMemberImageFile, 3}};
// One set shared by all rows; the face's class start and class stop messages load and release it.
UiArtListSet<1>& pMemberImageSet() {
    static UiArtListSet<1> l;
    return l;
}
HFrameImageList pMemberImages() { return pMemberImageSet()[0]; }

// The menu button face: a toggle button that shows image 0 of the member
// image list when enabled and image 2 when disabled, on its content and
// highlight passes; its background pass draws nothing.
uint32_t pMemberFace(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            UiCtlToggleBtnInherit(reinterpret_cast<FrameClassInfo*>(w));
            return 0;
        case FR_MSG_CLASS_START:
            pMemberImageSet().Take(kMemberImageFiles, "GuildMember: member images loaded twice");
            return 0;
        case FR_MSG_CLASS_STOP:
            pMemberImageSet().Release();
            return 0;
        case FR_MSG_PAINT_RECT: {
            const auto* p = reinterpret_cast<const FramePaintRectMsg*>(w);
            // Returning 1 here, as for the other parts, ends the handling without reaching
            // FrDefProc.
            if (p->partCode == UI_TOGGLE_PART_BACK_ON || p->partCode == UI_TOGGLE_PART_BACK_OFF)
                return 1;
            if (const HFrameImageList images = pMemberImages())
                FrContentAddImage(msg->frameId, p->rect, images, FrIsEnabled(msg->frameId) ? 0 : 2,
                                  p->layer, p->outItem);
            return 1;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            // The same 32 by 16 that the row's layout gives the button.
            m->size[0] = kMemberMenuWidth;
            m->size[1] = 16;
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

// ---- Member tip -------------------------------------------------------------------

enum : uint32_t {
    // The ids are also the order of the lines from top to bottom, since Stack walks them in
    // sequence.
    kTipName = 0,
    kTipMemberName = 1,
    kTipJoined = 2,
    kTipText = 3,
    kTipNote = 4,
    kTipStatus = 5
};
constexpr float kTipRefresh = 30;

// With a null text the line is created empty; Refresh fills it later.
FrameId pTipLine(FrameId parent, uint32_t id, EncodedText text) {
    const FrameId t = FrCreate(parent, FRAME_STYLE_LAYOUT_PARENT, id, CtlTextProc, 0, nullptr);
    if (text) CtlTextSetText(t, text);
    return t;
}

EncodedText pTipDate(uint32_t packed) {
    // The file time is 64 bits wide and is passed on as its low and high halves. A date that can't
    // be formatted falls back to text 100267.
    const uint64_t t = OsTimePackedToFileTime(packed);
    const EncodedText d = ConstTimeFormatDateText(uint32_t(t), uint32_t(t >> 32));
    return d ? d : TextEncodeId(100267);
}

// A null member at creation leaves the tip without lines, subscription or timer. Otherwise the
// lines that can't change are written once and Refresh rewrites the rest.
class CGuildMemberTip final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        // The argument is the address of a word that in turn holds the address of the id given to
        // FrSetTip, hence the two steps.
        memberId = arg ? uint32_t(*reinterpret_cast<const uint32_t*>(
                             *reinterpret_cast<const FrWord*>(arg)))
                       : 0;
        const GuCliMember* m = GuCliGetMember(memberId);
        if (!m) return;  // the member left: the tip stays empty
        pTipLine(frameId, kTipName, nullptr);
        pTipLine(frameId, kTipMemberName,
                 TextEncodeFmt(559, TEXT_PARAM_STR1, m->name, TEXT_PARAM_END));
        // Guests and invitees get text 553 with their date instead of 554, and no note or status
        // line; Refresh recognises that by the absent children.
        const bool joining = m->rank == GU_RANK_GUEST || m->rank == GU_RANK_INVITEE;
        pTipLine(frameId, kTipJoined,
                 TextEncodeFmt(joining ? 553 : 554, TEXT_PARAM_TEXT1, pTipDate(m->joinDate),
                               TEXT_PARAM_END));
        // The further text comes from the server: shown only up to its field's end.
        char16_t further[GU_PLAYER_CHARS + 1] = {};
        for (uint32_t i = 0; i < GU_PLAYER_CHARS && m->text[i]; ++i) further[i] = m->text[i];
        pTipLine(frameId, kTipText, TextEncodeFmt(555, TEXT_PARAM_STR1, further, TEXT_PARAM_END));
        if (!joining) {
            pTipLine(frameId, kTipNote, nullptr);
            pTipLine(frameId, kTipStatus, nullptr);
        }
        FrSetMouseFlags(frameId, ~0u, 0);
        FrSubscribe(frameId, GU_EVENT_MEMBER_CHANGED);
        FrSetTimer(frameId, 0, kTipRefresh);
        Refresh(TimeGetMs());
    }
    // Looks the member up by id each time instead of keeping a pointer. If the member is gone, the
    // last texts stay. The timer calls this too, so the offline time moves on without an event.
    void Refresh(uint32_t now) {
        const GuCliMember* m = GuCliGetMember(memberId);
        if (!m) return;
        CtlTextSetText(FrGetChild(frameId, kTipName),
                       TextEncodeFmt(8, TEXT_PARAM_STR1, m->characterName, TEXT_PARAM_END));
        // The second name line appears only when it would say something other than the first.
        FrShow(FrGetChild(frameId, kTipMemberName), !pMemberSame(m->name, m->characterName));
        if (const FrameId note = FrGetChild(frameId, kTipNote)) {
            FrShow(note, m->note[0] != 0);
            if (m->note[0]) {
                // The note may fill its field without a terminator; the zeroed extra character
                // ends the copy.
                char16_t text[GU_NOTE_CHARS + 1] = {};
                for (uint32_t i = 0; i < GU_NOTE_CHARS && m->note[i]; ++i) text[i] = m->note[i];
                CtlTextSetPlain(note, text);
            }
        }
        if (const FrameId st = FrGetChild(frameId, kTipStatus)) {
            const EncodedText status = TextEncodeId(GuildMemberStatusText(m->status));
            if (m->minutesOffline != 0) {
                // Counts on from the receipt as the row does, but shows the whole duration next to
                // the status.
                const EncodedText d =
                    ConstTimeFormatDuration((now - m->receiptMs) / 1000 + m->minutesOffline * 60);
                CtlTextSetText(st, TextEncodeFmt(38395, TEXT_PARAM_TEXT1, status, TEXT_PARAM_TEXT2,
                                                 d ? d : TextEncodeId(100267), TEXT_PARAM_END));
            } else {
                CtlTextSetText(st, TextEncodeFmt(557, TEXT_PARAM_TEXT1, status, TEXT_PARAM_END));
            }
        }
        // Lines may have appeared, vanished or changed height, so the tip has to be measured and
        // stacked again.
        FrInvalidateLayout(frameId);
    }
    void OnTimer(FrWord) override { Refresh(TimeGetMs()); }
    // Measures the visible lines and, with apply, also places them, so measuring and layout can't
    // disagree. Positions count upward from the bottom, and one blank font line follows the member
    // name. Heights 20, 16 and 12 with font height 14 total 62: the lines land at 42, 26 and 0.
    FrSize Stack(float width, bool apply) const {
        float y = 0, wMax = 0;
        std::vector<std::pair<FrameId, FrSize>> shown;
        for (uint32_t id = kTipName; id <= kTipStatus; ++id) {
            const FrameId c = FrGetChild(frameId, id);
            if (!c || !FrIsVisible(c)) continue;
            const FrSize s = FrMeasure(c, FrSize{width, 1000});
            shown.emplace_back(c, s);
            y += s.height + (id == kTipMemberName ? FrGetFontHeight(frameId) : 0);
            wMax = std::max(wMax, s.width);
        }
        if (apply) {
            float top = y;
            for (const auto& [c, s] : shown) {
                top -= s.height;
                FrSetPosition(c, FrPoint{0, top}, FrSize{width, s.height});
                if (FrGetChildId(c) == kTipMemberName) top -= FrGetFontHeight(frameId);
            }
        }
        return FrSize{wMax, y};
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const FrSize s = Stack(m->maxWidth, false);
        // Only ever enlarges the size already in the message.
        m->size[0] = std::max(m->size[0], s.width);
        m->size[1] = std::max(m->size[1], s.height);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (m) Stack(m->clientWidth, true);
    }
    uint32_t memberId = 0;
};

// Adds two things to the instance class: the inherited tip look and the member event. An event for
// another member, or one arriving without an instance, is ignored.
uint32_t pMemberTipProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            UiCtlTipInherit(reinterpret_cast<FrameClassInfo*>(w));
            break;
        case GU_EVENT_MEMBER_CHANGED: {
            const auto* c = reinterpret_cast<const GuCliMemberChange*>(w);
            auto* t =
                msg->instance && *msg->instance ? UiCtlInstanceGet<CGuildMemberTip>(msg) : nullptr;
            if (t && c && c->member && c->member->id == t->memberId) {
                t->Refresh(TimeGetMs());
                FrSetTimer(msg->frameId, 0, kTipRefresh);
            }
            return 0;
        }
        default:
            break;
    }
    return UiCtlInstanceProc<CGuildMemberTip>(msg, w, l);
}

}  // namespace

uint32_t GuildMemberTip(FrameMsg* msg, FrWord w, FrWord l) { return pMemberTipProc(msg, w, l); }

// Statuses 0 to 3 index the table, so 2 gives 492; larger values give 100267.
uint32_t GuildMemberStatusText(uint32_t status) {
    static constexpr uint32_t kTexts[] = {493, 494, 492, 491};
    return status < 4 ? kTexts[status] : 100267;
}

// 0 means that the operation starts unasked. Each guild operation GuildMemberMenu can offer has a
// text here, so those go through the box.
uint32_t GuildMemberConfirmText(uint32_t op) {
    switch (op) {
        case GUILD_OP_DEMOTE_OFFICER:
            return 608;
        case GUILD_OP_TRANSFER_LEADERSHIP:
            return 609;
        case GUILD_OP_DISBAND:
            return 640;
        case GUILD_OP_CANCEL_MEMBER_INVITE:
            return 611;
        case GUILD_OP_KICK_MEMBER:
            return 613;
        case GUILD_OP_LEAVE_GUILD:
            return 614;
        case GUILD_OP_PROMOTE_TO_OFFICER:
            return 615;
        case GUILD_OP_REMOVE_GUEST:
            return 616;
        default:
            return 0;
    }
}

// Someone else's offline row needs a player who is at least an officer and outranks the member.
// The comparison relies on rank values rising from member to officer to leader.
bool GuildMemberMenuEnabled(const GuCliMember* m, uint32_t playerRank, bool ownRow) {
    if (m->status != 0 || ownRow) return true;
    return playerRank >= GU_RANK_OFFICER && playerRank > m->rank;
}

// Returns the number of items written. The longest lists have 4: whisper, kick, transfer, and
// promote or demote, so out needs room for that many. Items of one group must be added together,
// because the caller puts a separator at each change of group.
uint32_t GuildMemberMenu(const GuCliMember* m, const GuildMemberMenuContext& c,
                         GuildMemberMenuItem* out) {
    uint32_t n = 0;
    const auto add = [&](uint32_t group, uint32_t op, uint32_t text, bool enabled = true) {
        out[n++] = GuildMemberMenuItem{group, op, text, enabled};
    };
    const uint32_t r = c.playerRank;
    if (c.ownRow) {
        if (r == GU_RANK_MEMBER || r == GU_RANK_OFFICER) {
            add(3, GUILD_OP_LEAVE_GUILD, 564);
        } else if (r == GU_RANK_LEADER) {
            // Disbanding stays visible but disabled while it can't be done, and its text gives the
            // reason: 1852 while leading an alliance of several guilds, 641 while other full
            // members remain. These are the texts a refused disband reports as well.
            if (c.leadsAllianceOfSeveral)
                add(3, GUILD_OP_DISBAND, 1852, false);
            else if (c.fullMembers > 1)
                add(3, GUILD_OP_DISBAND, 641, false);
            else
                add(3, GUILD_OP_DISBAND, 567);
        }
        return n;
    }
    if (m->status != 0) add(0, GUILD_OP_WHISPER, 443);
    // Guests are settled here, so the rank tests further down never see one.
    if (m->rank == GU_RANK_GUEST) {
        if (r > GU_RANK_MEMBER) add(1, GUILD_OP_REMOVE_GUEST, 548);
        return n;
    }
    if (r <= GU_RANK_MEMBER) return n;
    if (m->rank == GU_RANK_MEMBER) add(2, GUILD_OP_PROMOTE_TO_OFFICER, 568);
    // Only lower ranks can be removed. An invitee's invitation is cancelled, which is a different
    // request from a kick.
    if (m->rank < r) {
        if (m->rank == GU_RANK_INVITEE)
            add(2, GUILD_OP_CANCEL_MEMBER_INVITE, 563);
        else if (m->rank == GU_RANK_MEMBER || m->rank == GU_RANK_OFFICER)
            add(2, GUILD_OP_KICK_MEMBER, 562);
    }
    // Leadership can go to a member or officer, not to an invitee, whose rank lies below member.
    if (r == GU_RANK_LEADER && m->rank >= GU_RANK_MEMBER) {
        add(2, GUILD_OP_TRANSFER_LEADERSHIP, 561);
        if (m->rank == GU_RANK_OFFICER) add(2, GUILD_OP_DEMOTE_OFFICER, 560);
    }
    return n;
}

// The frame procedure of a row. Cases that break also reach FrDefProc; those that return 0 are
// finished here.
uint32_t GuildMember(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            auto* s = new MemberRow;
            *msg->instance = reinterpret_cast<uintptr_t>(s);
            // The parameter is the address of a word that holds the record's address. Without a
            // record the row is built blank, with a status line, and waits for
            // GUILD_MEMBER_UPDATE.
            const auto* m =
                w ? reinterpret_cast<const GuCliMember*>(*reinterpret_cast<const FrWord*>(w))
                  : nullptr;
            const FrameId name =
                FrCreate(f, 0x20300, GUILD_MEMBER_NAME, CtlTextProc, 0, u"TxtName");
            // Guests get no status line; the refresh and layout code check for the child and give
            // the name the space.
            if (!m || m->rank != GU_RANK_GUEST) {
                pMemberColour(f, GUILD_MEMBER_NAME, kMemberColourNormal);
                FrCreate(f, 0x20300, GUILD_MEMBER_STATUS, CtlTextProc, 0, u"TxtStatus");
                pMemberColour(f, GUILD_MEMBER_STATUS, kMemberColourNormal);
            }
            FrSetMouseFlags(name, 0, ~0u);
            FrSetZOrder(FrCreate(f, 0, GUILD_MEMBER_HIGHLIGHT, GmCtlSelectionProc, 0, u"Selection"),
                        -1);
            const UiCtlDropMenuCreate rec{pMemberFace, 0};
            FrCreate(f, FRAME_STYLE_LAYOUT_PARENT, GUILD_MEMBER_MENU, UiCtlDropMenu,
                     reinterpret_cast<FrWord>(&rec), u"Menu");
            if (m) {
                pMemberUpdate(f, *s, m);
                // The tip gets the id and not the record, so that it can find the member's current
                // data when it opens.
                const uint32_t id = m->id;
                FrSetTip(f, 0, GuildMemberTip, &id, sizeof id);
            }
            // The menu button depends on the player's rank, which can change while the row exists.
            FrSubscribe(f, GU_EVENT_RANK);
            return 0;
        }
        case FR_MSG_DESTROY:
            delete pMemberRow(msg);
            *msg->instance = 0;
            break;
        case GU_EVENT_RANK:
            pMemberRefreshMenuButton(f, *pMemberRow(msg));
            return 0;
        case GUILD_MEMBER_GET_STATUS:
            // Answers the status last drawn, which pMemberUpdate brings in line with the record.
            if (w) *reinterpret_cast<uint32_t*>(w) = pMemberRow(msg)->status;
            return 0;
        case GUILD_MEMBER_UPDATE:
            if (w) pMemberUpdate(f, *pMemberRow(msg), reinterpret_cast<const GuCliMember*>(w));
            return 0;
        case GUILD_MEMBER_TICK:
            pMemberRefreshStatus(f, *pMemberRow(msg), uint32_t(w), false);
            return 0;
        case GUILD_MEMBER_DESELECTED:
        case GUILD_MEMBER_SELECTED:
            // Selection and pointer use separate flags of the highlight, B and A, so leaving the
            // row with the pointer doesn't clear its selection.
            FrSendMsg(FrGetChild(f, GUILD_MEMBER_HIGHLIGHT), GM_SELECTION_SET_B,
                      msg->msgId == GUILD_MEMBER_SELECTED, 0);
            return 0;
        case FR_MSG_MOUSE_OVER:  // word 1: the pointer came (1) or left (0)
            FrSendMsg(FrGetChild(f, GUILD_MEMBER_HIGHLIGHT), GM_SELECTION_SET_A, w != 0, 0);
            break;
        case FR_MSG_MOUSE_DOWN: {
            const auto* mm = reinterpret_cast<const FrameMouseMsg*>(w);
            if (!mm || mm->button != 0) break;
            // The row sends the whisper itself; the parent is told of the double click in either
            // case, even when the member is offline.
            if (mm->dbl) pMemberWhisper(*pMemberRow(msg));
            FrNotifyParent(f, mm->dbl ? GUILD_MEMBER_NOTIFY_DOUBLE : GUILD_MEMBER_NOTIFY_PRESS, 0,
                           0);
            break;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            MemberRow& s = *pMemberRow(msg);
            if (n && n->childId == GUILD_MEMBER_MENU) {
                if (n->code == UI_DROPMENU_NOTIFY_OPENED) pMemberFillMenu(f, s);
                if (n->code == UI_DROPMENU_NOTIFY_CHOSEN) pMemberChoose(f, s, uint32_t(n->word1));
                return 0;
            }
            if (n && n->childId == GUILD_MEMBER_CONFIRM) {
                // The confirm box only reports the answer. The operation comes from pendingOp,
                // which pMemberChoose set and a cancel clears.
                if (n->code == GUILD_CONFIRM_NOTIFY_OK && s.pendingOp) pMemberStart(s);
                if (n->code == GUILD_CONFIRM_NOTIFY_CANCEL) s.pendingOp = 0;
                return 0;
            }
            break;
        }
        case FR_MSG_RECT_CHANGED: {
            // The tip opens on the roomier side of the screen.
            FrPoint at{}, rootAt{};
            FrSize size{}, root{};
            FrGetGeometry(f, &at, &size, nullptr, nullptr);
            FrGetGeometry(FrGetRoot(), &rootAt, &root, nullptr, nullptr);
            // A row at x 200 that is 300 wide has its centre at 350; under a root 1000 wide that
            // is less than 500 and takes the first placement.
            const float centre = FrMapPoint(f, FrPoint{size.width / 2, 0}, 0).x;
            if (centre < root.width / 2)
                FrSetTipPlacement(f, 2, 4, FrPoint{0, 0});
            else
                FrSetTipPlacement(f, 4, 2, FrPoint{0, 0});
            break;
        }
        case FR_MSG_MEASURE: {  // one line, as wide as offered
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            m->size[0] = m->maxWidth;
            m->size[1] = kMemberLine;
            return 0;
        }
        // At width 300 the button takes 0 to 32, the name 34 to 192 and the status 200 to 300.
        // Without a status line the name runs on to 300.
        case FR_MSG_LAYOUT: {
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(f, &at, &size, nullptr, nullptr);
            float x = 0;
            if (const FrameId b = FrGetChild(f, GUILD_MEMBER_MENU)) {
                FrSetPosition(b, FrPoint{0, (size.height - 16) / 2}, FrSize{kMemberMenuWidth, 16});
                x = kMemberMenuWidth + 2;
            }
            float right = size.width;
            if (const FrameId t = FrGetChild(f, GUILD_MEMBER_STATUS)) {
                // The lower bound x keeps the status off the button in a narrow row: at width 100
                // it starts at 34 instead of 0, and the name shrinks to zero width instead of a
                // negative one.
                right = std::max(size.width - kMemberStatusWidth, x);
                FrSetPosition(t, FrPoint{right, 0}, FrSize{size.width - right, size.height});
                right = std::max(right - 8, x);
            }
            if (const FrameId t = FrGetChild(f, GUILD_MEMBER_NAME))
                FrSetPosition(t, FrPoint{x, 0}, FrSize{right - x, size.height});
            // The box is three lines high, 66, and hangs directly below the row, outside its own
            // rectangle, since y counts upward.
            if (const FrameId c = FrGetChild(f, GUILD_MEMBER_CONFIRM))
                FrSetPosition(c, FrPoint{0, -3 * kMemberLine}, FrSize{size.width, 3 * kMemberLine});
            if (const FrameId h = FrGetChild(f, GUILD_MEMBER_HIGHLIGHT))
                FrSetPosition(h, FrPoint{0, 0}, size);
            break;
        }
    }
    return FrDefProc(msg, w, l);
}
