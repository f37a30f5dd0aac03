// The core actions on a target agent: the offered list, the default and
// performing one.
#include "Products/Zv/Gm/GmCoreAction.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/Agent/Agent.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmChat.h"
#include "Products/Zv/Gm/GmWalk.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliMove.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

// In this file the flag is tested only on the player's own agent or on an agent already known to
// be a character, so keep the type check ahead of any new test.
constexpr uint32_t kDeadFlag = 0x10;
constexpr uint32_t kArmedBit = 1u << 25;

// GmCoreActionDefaultFor and GmCoreActionListFor both ask this, so a change here moves the default
// and the offered list together. Allegiances 2 and 3 follow the attack rule and 6 always talks.
bool pTalkAllegiance(uint32_t a) { return a == 1 || a == 4 || a == 5; }

// The player wields an item that fights, and carries no bundle.
uint32_t pArmed() {
    uint32_t shown = 0;
    const uint32_t item = ItCliInventoryGetEquipped(ItCliGetInventoryId(), 0, &shown);
    if (!item) return 0;
    const uint32_t own = CharCliGetControlledAgentId();
    // A carried bundle wins over the equipped item: the player counts as unarmed even though slot
    // 0 still holds a weapon.
    if (own && CharCliAgentGetBundle(own)) return 0;
    const ItCliItemData* d = ItCliItemGetData(item);
    return d && (d->flags & kArmedBit) ? 1u : 0u;
}

}  // namespace

// Takes one snapshot of the game state, so that the default, list and text rules below need
// nothing but this record.
GmCoreActionFacts GmCoreActionFactsOf(uint32_t agentId) {
    GmCoreActionFacts f{};
    f.valid = agentId && AvIsAgentValid(agentId) ? 1u : 0u;
    f.observing = MsCliIsObserving();
    f.instanceType = MsCliGetInstanceType();
    const uint32_t own = CharCliGetControlledAgentId();
    f.own = agentId != 0 && agentId == own;
    f.playerDead = own && (AvCharDataGetFlags(own) & kDeadFlag) ? 1u : 0u;
    // An invalid agent keeps zeros in every field below, while the player and instance fields
    // above are already filled. GmCoreActionListFor relies on valid alone to reject it.
    if (!f.valid) return f;
    f.type = AvGetType(agentId);
    // 7 lies outside the 1-6 that the rules test, so a gadget or item can never match a talk or
    // attack allegiance.
    f.allegiance = 7;
    if (f.type == GM_CORE_TYPE_CHARACTER) {
        f.dead = (AvCharDataGetFlags(agentId) & kDeadFlag) ? 1u : 0u;
        f.allegiance = CharCliAgentGetAllegiance(agentId);
        f.playerNumber = AvGetPlayerNumber(agentId);
        // A character talks when bit 4 of its record's flags word is set.
        const uint32_t* record = CharCliGetAgentModelRecord(agentId);
        f.talks = record && (record[CHAR_RECORD_FLAGS] & 0x10) ? 1u : 0u;
    }
    f.armed = pArmed();
    return f;
}

// Returns an index, not an id; add 24 for the id. It checks neither valid, own, playerDead nor
// observing, so the caller has to. Example: a living character of allegiance 1 that talks gives 2
// (id 26) when instanceType is 0, and 1 (id 25) in any other instance.
uint32_t GmCoreActionDefaultFor(const GmCoreActionFacts& f) {
    switch (f.type) {
        case GM_CORE_TYPE_CHARACTER:
            // Death is tested before allegiance, so a dead character of any side defaults to going
            // there.
            if (f.dead) return 1;
            // The conditional binds looser than ||, so talking needs both instanceType 0 and a
            // character that talks; either one missing gives go to.
            if (pTalkAllegiance(f.allegiance)) return f.instanceType != 0 || !f.talks ? 1 : 2;
            if (f.allegiance == 2 || f.allegiance == 3) return f.armed ? 0 : 1;
            if (f.allegiance == 6) return 2;
            return GM_CORE_INDEX_NONE;
        case GM_CORE_TYPE_GADGET:
            return 5;
        case GM_CORE_TYPE_ITEM:
            return 3;
        default:
            return GM_CORE_INDEX_NONE;
    }
}

// Collects the possible actions as a bit mask, bit i standing for index i and id i + 24, then
// writes them out in menu order. Example: a living character of allegiance 3 with the player armed
// sets bits 0 and 1; the default is 0, so out becomes 24, 25, 3.
uint32_t GmCoreActionListFor(const GmCoreActionFacts& f, uint32_t out[8]) {
    if (!f.valid || f.observing) return 0;
    uint32_t n = 0;
    // The player's own character, or any target while the player is dead, can only be called out.
    if (f.own || f.playerDead) {
        out[n++] = GM_CORE_CALL_OUT;
        return n;
    }
    // Going there is possible for every target that gets this far, so the mask is never empty.
    uint32_t mask = 1u << 1;
    if (f.type == GM_CORE_TYPE_CHARACTER) {
        // Allegiance 7 or a dead character adds nothing here and keeps only go to, plus trade if
        // the test further down allows it.
        if (!f.dead && f.allegiance >= 1 && f.allegiance <= 6) {
            if (pTalkAllegiance(f.allegiance) && f.instanceType == 0 && f.talks)
                mask |= 1u << 2;
            else if ((f.allegiance == 2 || f.allegiance == 3) && f.armed)
                mask |= 1u << 0;
            else if (f.allegiance == 6)
                mask |= 1u << 2;
        }
    } else if (f.type == GM_CORE_TYPE_GADGET) {
        mask |= 1u << 5;
    } else if (f.type == GM_CORE_TYPE_ITEM) {
        mask |= 1u << 3;
    }
    // playerNumber is filled only for characters, so gadgets and items never offer trade. The test
    // stands outside the living branch, so a dead player character still offers it.
    if (f.playerNumber && f.allegiance != 3) mask |= 1u << 4;
    const uint32_t def = GmCoreActionDefaultFor(f);
    // The range test keeps GM_CORE_INDEX_NONE from producing id 30, and the mask test drops a
    // default that is not on offer. Clearing the bit afterwards stops the loop below from listing
    // the default twice.
    if (def < GM_CORE_INDEX_NONE && (mask & (1u << def))) {
        out[n++] = def + 24;
        mask &= ~(1u << def);
    }
    // After the default the order is fixed: attack, pick up, use, go to, talk, trade.
    for (uint32_t i : {0u, 3u, 5u, 1u, 2u, 4u})
        if (mask & (1u << i)) out[n++] = i + 24;
    out[n++] = GM_CORE_CALL_OUT;
    return n;
}

uint32_t GmCoreActionText(uint32_t id, const GmCoreActionFacts& f) {
    switch (id) {
        case GM_CORE_CALL_OUT:
            return 38888;
        case GM_CORE_ATTACK:
            return 38887;
        case GM_CORE_GO_TO:
            // Go to has two wordings, split the same way as GmCoreActionPerform splits the action:
            // approaching a living character, or walking to the place of anything else.
            return f.valid && f.type == GM_CORE_TYPE_CHARACTER && !f.dead ? 38890 : 38891;
        case GM_CORE_TALK:
            return 38892;
        case GM_CORE_PICK_UP:
            return 38893;
        case GM_CORE_TRADE:
            return 38894;
        case GM_CORE_USE:
            return 38895;
        case GM_CORE_NONE_ENTRY:
            return 38889;
        default:
            // pFillMenu leaves out an entry whose text is 0.
            return 0;
    }
}

uint32_t GmCoreActionGetDefault(uint32_t agentId) {
    // Validity has to be checked here because GmCoreActionDefaultFor looks only at the type and
    // the fields that depend on it.
    const GmCoreActionFacts f = GmCoreActionFactsOf(agentId);
    return f.valid ? GmCoreActionDefaultFor(f) : GM_CORE_INDEX_NONE;
}

uint32_t GmCoreActionList(uint32_t agentId, uint32_t out[8]) {
    return GmCoreActionListFor(GmCoreActionFactsOf(agentId), out);
}

void GmCoreActionPerform(uint32_t index, uint32_t agentId, uint32_t noCallOut) {
    // The agent is checked again at this point because it can vanish between the menu being filled
    // and an entry being chosen.
    if (index > 5 || !agentId || !AvIsAgentValid(agentId)) {
        LogPrintfA(kLogError, "GmCoreAction: action %u on agent %u is not possible", index,
                   agentId);
        return;
    }
    // The modifier is read once, when the action is performed, not when the menu opened.
    const uint32_t callOut = !noCallOut && GmReportModifierHeld() ? 1u : 0u;
    switch (index) {
        case 0:
            CharCliAttackAgent(agentId, callOut);
            // The selection follows the attack only when the target was the automatic one;
            // otherwise it is left as it is.
            if (agentId == AvGetAutoTarget()) AvSetSelection(agentId);
            break;
        case 1:
            // A living character is approached as an agent. Everything else, corpses included, is
            // reached by walking to the point where it stands now.
            if (AvGetType(agentId) == GM_CORE_TYPE_CHARACTER &&
                !(AvCharDataGetFlags(agentId) & kDeadFlag)) {
                CharCliApproachAgent(agentId);
            } else {
                AgPosition p{};
                AgAgentGetPosition(&p, agentId);
                const CharCliMapPoint point{p.x, p.y, p.plane};
                GmWalkGoTo(&point);
            }
            // Neither way of moving takes the call-out flag, unlike attack, talk, pick up and use,
            // so the call is sent separately.
            if (callOut) CharCliCallTarget(3, agentId);
            break;
        case 2:
            CharCliInteractAgent(agentId, callOut);
            break;
        case 3:
            CharCliPickUpItem(agentId, callOut);
            break;
        case 4:
            // Trade only broadcasts the event; callOut has no effect here.
            FrBroadcast(GM_EVENT_TRADE_WITH, agentId, 0);
            break;
        case 5:
            CharCliUseGadget(agentId, callOut);
            break;
        default:
            break;
    }
}

void GmCoreActionDo(uint32_t agentId, uint32_t id) {
    // Turns ids 24-29 back into indexes 0-5, e.g. 27 becomes 3. The call-out id 3 is below this
    // range and is handled next.
    if (id >= GM_CORE_ATTACK && id <= GM_CORE_USE) {
        GmCoreActionPerform(id - GM_CORE_ATTACK, agentId, 0);
        return;
    }
    if (id == GM_CORE_CALL_OUT) {
        // Unlike GmCoreActionPerform, a call-out on an agent that is gone ends without a log line.
        if (!agentId || !AvIsAgentValid(agentId)) return;
        const bool deadChar = AvGetType(agentId) == GM_CORE_TYPE_CHARACTER &&
                              (AvCharDataGetFlags(agentId) & kDeadFlag);
        CharCliCallTarget(deadChar ? 0 : 10, agentId);
        return;
    }
    LogPrintfA(kLogError, "GmCoreAction: menu entry %u is not an action", id);
}

// ---- The core-action drop-down ------------------------------------------------

uint32_t GmCoreActionList(const GmCoreActionCtl& ctl, uint32_t out[8]) {
    return GmCoreActionList(ctl.agentId, out);
}

void GmCoreActionDo(const GmCoreActionCtl& ctl, uint32_t id) { GmCoreActionDo(ctl.agentId, id); }

bool GmCoreActionStateColour(uint32_t state, uint8_t out[4]) {
    static const uint8_t kColours[5][4] = {{64, 64, 64, 255},
                                           {128, 128, 128, 255},
                                           {255, 255, 255, 128},
                                           {255, 128, 128, 128},
                                           {128, 255, 128, 128}};
    // States count from 1 and the table from 0, hence state - 1 below. A rejected state leaves out
    // untouched.
    if (state < 1 || state > 5) return false;
    for (int i = 0; i < 4; ++i) out[i] = kColours[state - 1][i];
    return true;
}

namespace {

constexpr uint32_t kCoreMaterialFlags = 992;

// The frame's instance word holds the address of the control's record. It gives null before
// FR_MSG_CREATE has stored one and after FR_MSG_DESTROY, so handlers test the result.
GmCoreActionCtl* pCtl(FrameMsg* msg) {
    return msg->instance ? reinterpret_cast<GmCoreActionCtl*>(*msg->instance) : nullptr;
}

// A highlight state (1-5) as a quad of one solid colour on the named layer.
uint32_t pPaintState(FrameId frame, const FramePaintRectMsg* m) {
    uint8_t colour[4];
    // The part code of the paint message is the highlight state; a part outside 1-5 is reported as
    // not painted by returning 0.
    if (!m || !GmCoreActionStateColour(m->partCode, colour)) return 0;
    const HFrMaterial material = GrMatCreateSolidColor(colour, kCoreMaterialFlags, 0);
    if (!material) return 0;
    const float uvSize[2] = {1, 1}, uvOrigin[2] = {0, 0};
    FrContentAddQuad(frame, m->rect, material, uvSize, uvOrigin, m->layer, m->outItem);
    // The material is created anew for each paint, so this handle must be closed each time or it
    // leaks.
    HandleClose(material);
    return 1;
}

// The menu's button: a toggle button whose parts are the state highlights.
uint32_t pCoreButton(FrameMsg* msg, FrWord w, FrWord l) {
    // Only the painting of parts is replaced; every other message, state handling included, goes
    // to the toggle button.
    if (msg->msgId == FR_MSG_PAINT_RECT)
        return pPaintState(msg->frameId, reinterpret_cast<const FramePaintRectMsg*>(w));
    return UiCtlToggleBtn(msg, w, l);
}

// The setters call this before storing a new target, which keeps at most one set. The frame id is
// kept, and the menu is not refilled here.
void pClearTargets(GmCoreActionCtl& c) {
    c.agentId = 0;
    c.name[0] = 0;
    c.id1 = 0;
    c.id2 = 0;
}

void pRefresh(const GmCoreActionCtl& c) {
    FrSendMsg(FrGetChild(c.frame, GM_CORE_CTL_CHILD_MENU), UI_DROPMENU_REFILL, 0, 0);
}

bool pSameName(const char16_t* a, const char16_t* b) {
    uint32_t i = 0;
    while (a[i] && a[i] == b[i]) ++i;
    // The loop stops at the first difference or at the end of a, so the names match only if both
    // end here. "Ann" and "Anna" stop at 3 with 0 against 'a' and differ.
    return a[i] == b[i];
}

void pSetName(GmCoreActionCtl& c, const char16_t* name) {
    if (!name) name = u"";
    if (pSameName(c.name, name)) return;
    if (!name[0]) {
        pClearTargets(c);
        return;
    }
    uint32_t n = 0;
    while (name[n]) ++n;
    // The terminator needs a place in the array, so 19 characters is the longest name taken. A
    // longer one is refused before anything is cleared, and the earlier target stays.
    if (n >= GM_CORE_CTL_NAME_CHARS) {
        LogPrintfA(kLogError, "GmCoreAction: a player name of %u characters is too long", n);
        return;
    }
    pClearTargets(c);
    // The bound is inclusive so that the terminator is copied too.
    for (uint32_t i = 0; i <= n; ++i) c.name[i] = name[i];
    pRefresh(c);
}

void pSetId(GmCoreActionCtl& c, uint32_t which, uint32_t id) {
    uint32_t& slot = which == 1 ? c.id1 : c.id2;
    if (slot == id) return;
    // Clearing zeroes id1 and id2 as well, so it has to come before the slot is written.
    pClearTargets(c);
    if (!id) return;
    slot = id;
    pRefresh(c);
}

// The list opened (or was emptied): one entry per offered action, or the
// disabled entry when nothing can be done.
void pFillMenu(const GmCoreActionCtl& c, FrameId menu) {
    uint32_t ids[8] = {};
    const uint32_t n = GmCoreActionList(c, ids);
    if (n == 0) {
        // The record is a local passed by address, so the menu can read it only during the send.
        const UiCtlDropMenuEntryRec e{GM_CORE_NONE_ENTRY,
                                      {nullptr, nullptr, 0, TextEncodeId(38889)}};
        FrSendMsg(menu, UI_DROPMENU_ADD_DISABLED, reinterpret_cast<FrWord>(&e), 0);
        return;
    }
    const GmCoreActionFacts f = GmCoreActionFactsOf(c.agentId);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t text = GmCoreActionText(ids[i], f);
        if (!text) continue;
        const UiCtlDropMenuEntryRec e{ids[i], {nullptr, nullptr, 0, TextEncodeId(text)}};
        FrSendMsg(menu, UI_DROPMENU_ADD, reinterpret_cast<FrWord>(&e), 0);
    }
}

}  // namespace

uint32_t GmCoreActionCtlProc(FrameMsg* msg, FrWord w, FrWord l) {
    GmCoreActionCtl* c = pCtl(msg);
    switch (msg->msgId) {
        case FR_MSG_PAINT_RECT:
            return pPaintState(msg->frameId, reinterpret_cast<const FramePaintRectMsg*>(w));
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = UiCtlTextShy;
            return 0;
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return 0;
        case FR_MSG_CREATE: {
            // Creating over an existing record would lose the only pointer to it.
            ASSERTMSG(c == nullptr, "GmCoreAction: a second instance for one frame");
            c = static_cast<GmCoreActionCtl*>(
                MemAlloc(sizeof(GmCoreActionCtl), 0, __FILE__, __LINE__));
            *c = GmCoreActionCtl{};
            // The record is complete and stored in the frame before the child is created, so a
            // notification sent during that creation already finds it.
            c->frame = msg->frameId;
            *msg->instance = reinterpret_cast<uintptr_t>(c);
            const UiCtlDropMenuCreate rec{pCoreButton, 0};
            FrCreate(msg->frameId, FRAME_STYLE_FILL_PARENT, GM_CORE_CTL_CHILD_MENU, UiCtlDropMenu,
                     reinterpret_cast<FrWord>(&rec), nullptr);
            return 0;
        }
        case FR_MSG_DESTROY:
            if (c) {
                MemFree(c);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Notifications from other children go on to FrDefProc; those of the menu end here
            // whatever their code.
            if (!c || !n || n->childId != GM_CORE_CTL_CHILD_MENU) break;
            if (n->code == UI_DROPMENU_NOTIFY_OPENED) pFillMenu(*c, n->frame);
            if (n->code == UI_DROPMENU_NOTIFY_CHOSEN) {
                const uint32_t id = static_cast<uint32_t>(n->word1);
                // The disabled entry's id is dropped here, since GmCoreActionDo would log it as an
                // error.
                if (id != GM_CORE_NONE_ENTRY) GmCoreActionDo(*c, id);
            }
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (const FrameId menu = FrGetChild(msg->frameId, GM_CORE_CTL_CHILD_MENU); menu && m)
                FrSetPosition(menu, FrPoint{0, 0}, FrSize{m->clientWidth, m->clientHeight});
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            const FrSize s = FrMeasure(FrGetChild(msg->frameId, GM_CORE_CTL_CHILD_MENU),
                                       FrSize{m->maxWidth, m->maxHeight});
            // The control has no size of its own and reports what its menu needs within the
            // offered maximum.
            m->size[0] = s.width;
            m->size[1] = s.height;
            return 0;
        }
        case GM_CORE_CTL_SET_AGENT: {
            if (!c) return 0;
            const uint32_t agent = static_cast<uint32_t>(w);
            // Setting the same agent again returns early, so a row can repeat the message without
            // refilling the menu.
            if (agent == c->agentId) return 0;
            pClearTargets(*c);
            if (!agent) return 0;
            // Rows pass agents whose views may be gone; such a target lists nothing.
            c->agentId = agent;
            pRefresh(*c);
            return 0;
        }
        case GM_CORE_CTL_SET_NAME:
            if (c) pSetName(*c, reinterpret_cast<const char16_t*>(w));
            return 0;
        case GM_CORE_CTL_SET_ID1:
        case GM_CORE_CTL_SET_ID2:
            if (c) pSetId(*c, msg->msgId == GM_CORE_CTL_SET_ID1 ? 1 : 2, static_cast<uint32_t>(w));
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
