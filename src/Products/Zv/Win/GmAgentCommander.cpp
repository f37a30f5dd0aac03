// The hero command panel and its behaviour and attack buttons.
#include "Products/Zv/Win/GmAgentCommander.h"

#include <algorithm>
#include <string>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrNonclient.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmAgentIcon.h"
#include "Products/Zv/Gm/GmAgentStatus.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Gm/GmHeroCommander.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ItemName.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharAct.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Sk/GmEffect.h"
#include "Products/Zv/Sk/GmSkBar.h"
#include "Products/Zv/Win/GmBundle.h"
#include "client/game/CharCliHero.h"

namespace {

constexpr uint32_t kCmdTextCaptionHero = 50497, kCmdTextCaptionAgent = 44155, kCmdTextLiteral = 8;
constexpr uint32_t kCmdInstanceOutpost = 0, kCmdInstanceExplorable = 1;
// The records of these events carry the agent id in word 0, which the panel compares with its own
// agent before it renews the caption.
constexpr uint32_t kCmdEventsCaption[] = {AV_EVENT_LEVEL, AV_EVENT_PROFESSIONS,
                                          GM_EVENT_AGENT_NAME};
constexpr uint32_t kCmdCommanderNotify = 7, kCmdCommanderNotifyClose = 6;
// The behaviour buttons have child ids 0 to 2, and each id is also the behaviour that the button
// commands.
constexpr uint32_t kCmdChildBehaviours = 3;
constexpr uint32_t kCmdPlaceAttack = MARGINS_BOTTOM | MARGINS_LEFT | MARGINS_CONSUME_WIDTH;  // 133
constexpr uint32_t kCmdPlaceSkills = MARGINS_BOTTOM | MARGINS_FILL_WIDTH;                    // 33
constexpr uint32_t kCmdPlaceDoll = MARGINS_LEFT | MARGINS_TOP | MARGINS_CONSUME_WIDTH;       // 148
constexpr uint32_t kCmdPlaceBehaviour =
    MARGINS_CENTRE | MARGINS_RIGHT | MARGINS_CONSUME_WIDTH;  // 138
// kCmdTextBehaviour is the first of three consecutive ids, one per behaviour, so behaviour 2 uses
// 44158.
constexpr uint32_t kCmdTextBehaviour = 44156, kCmdTextBundle = 57912, kCmdTextNoTarget = 56287,
                   kCmdTextAttack = 56285, kCmdTextStop = 56286, kCmdTextOutpost = 56288;
// Each of these can change whether the attack button is enabled, what its tip says or which image
// it shows.
constexpr uint32_t kCmdAttackEvents[] = {AV_EVENT_CHAR_VIEW_CREATED, AV_EVENT_SELECTION,
                                         GM_BUNDLE_EVENT_TAKEN, GM_BUNDLE_EVENT_DROPPED,
                                         CHAR_EVENT_HERO_TARGET};

constexpr FileId kCmdArtBehaviour = 0x0104125a, kCmdArtAttack = 0x0104125b,
                 kCmdArtHover = 0x0102573b;
constexpr uint32_t kCmdLayerHover = 5;

// One button class's image lists: its cells and the hover frame.
enum : size_t { kCmdCells, kCmdHover };
// Indexed by button class and then by kCmdCells or kCmdHover, so the order here has to match both.
// The cell counts fit the image functions at the end: six cells for three behaviours with two
// states, four for the attack images 0 to 3.
constexpr UiArtListFile kCmdArtFiles[2][2] = {
    // 0 behaviour, 1 attack
    {{2, 7, 18, {32, 32}, {128, 64}, kCmdArtBehaviour, 6},
     {21, 14, 0x100000, {32, 32}, {32, 32}, kCmdArtHover, 1}},
    {{2, 7, 18, {32, 32}, {128, 32}, kCmdArtAttack, 4},
     {21, 14, 0x100000, {32, 32}, {32, 32}, kCmdArtHover, 1}}};
// One set per button class, shared by all its buttons and held from class start to class stop.
UiArtListSet<2>& pCmdArt(uint32_t button) {
    static UiArtListSet<2> art[2];
    return art[button];
}

void pCmdArtStart(uint32_t button) {
    pCmdArt(button).Take(kCmdArtFiles[button], "GmAgentCommander: button art loaded twice");
}

void pCmdArtStop(uint32_t button) { pCmdArt(button).Release(); }

// Paints cell `image` centred in a 32 x 32 square, and the hover frame over it.
void pCmdPaint(FrameId frame, FrWord w, uint32_t button, uint32_t image) {
    const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
    if (!info) return;
    const UiArtListSet<2>& a = pCmdArt(button);
    // A frame of 40 by 36 puts the image at x 4 and y 2. In a frame smaller than 32 the offsets
    // turn negative and the image overhangs evenly.
    const float x = (info->width - 32) / 2, y = (info->height - 32) / 2;
    const float r[4] = {x, y, x + 32, y + 32};
    if ((info->layerMask & 1) && a[kCmdCells])
        FrContentAddImage(frame, r, a[kCmdCells], image, 0, nullptr);
    // The hover frame lives on its own layer and is drawn only if that layer is being painted. The
    // buttons invalidate themselves on mouse-over changes so that it appears and goes.
    if ((info->layerMask & (1u << kCmdLayerHover)) && a[kCmdHover] && FrIsMouseOver(frame))
        FrContentAddImage(frame, r, a[kCmdHover], 0, kCmdLayerHover, nullptr);
}

// Gives the agent the hero is set to attack, or 0. It takes null so that a lookup result can be
// passed straight in; no hero and no target then give the same answer.
uint32_t pCmdTarget(const CharCliActiveHero* hero) { return hero ? hero->words[0] : 0; }

// Allegiance values 2 and 3 count as hostile. Agent 0, meaning nothing is selected, never does.
bool pCmdHostile(uint32_t agent) {
    if (!agent) return false;
    const uint32_t allegiance = CharCliAgentGetAllegiance(agent);
    return allegiance == 2 || allegiance == 3;
}

// The character client keeps plain names: a literal text shows one.
EncodedText pCmdLiteral(const char16_t* name) {
    return TextEncodeFmt(kCmdTextLiteral, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
}

// The size is in bytes and includes the terminator: a text of 9 characters gives (9 + 1) * 2 = 20.
void pCmdTip(FrameId f, EncodedText t) {
    FrSetTip(f, 0, UiTipText, t, (StrLenW(t) + 1) * sizeof(char16_t));
}

// One behaviour button: sends its behaviour for its agent.
class CGmBehaviour final : public UiCtlInstance {
public:
    // The behaviour is still 0 here, so the first tip is that of behaviour 0. The panel sends the
    // real number right after creation; for the button that keeps 0 that message changes nothing,
    // which is why the tip must be set here.
    void OnCreate(FrWord) override {
        pCmdTip(frameId, TextEncodeId(kCmdTextBehaviour + behaviour));
        FrSubscribe(frameId, CHAR_EVENT_HERO_CHANGED);
    }
    void OnMouseDown(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        if (!m || m->button != 0 || !agent) return;
        // The command goes out only while the agent is an active hero. The button does not mark
        // itself as chosen: its image follows the hero's data and is repainted on
        // CHAR_EVENT_HERO_CHANGED.
        if (CharCliHeroFindByAgent(agent)) CharCliCommandBehaviour(agent, behaviour);
    }
    void OnMouseOver(FrWord) override { FrInvalidate(frameId); }
    void OnPaint(FrWord w) override {
        pCmdPaint(frameId, w, 0, GmAgentCommanderBehaviourImage(agent, behaviour));
    }
    uint32_t agent = 0, behaviour = 0;
};

// Class start and stop concern the shared art and are handled before the instance is looked up, as
// they need none. Both still go on to UiCtlInstanceProc. The button's own messages are taken only
// once an instance exists.
uint32_t pBehaviourProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_START) pCmdArtStart(0);
    if (msg->msgId == FR_MSG_CLASS_STOP) pCmdArtStop(0);
    auto* b = msg->instance && *msg->instance ? UiCtlInstanceGet<CGmBehaviour>(msg) : nullptr;
    if (b && msg->msgId == GM_AGENT_COMMANDER_MSG_AGENT) {
        if (b->agent != uint32_t(w)) {
            b->agent = uint32_t(w);
            FrInvalidate(b->frameId);
        }
        return 0;
    }
    if (b && msg->msgId == GM_AGENT_COMMANDER_MSG_BEHAVIOUR) {
        // The number is added to a text id and picks a pair of image cells, so a value above 2
        // would run into a foreign text and past the six cells.
        ASSERTMSG(w < 3, "GmAgentCommander: behaviour out of range");
        if (b->behaviour != uint32_t(w)) {
            b->behaviour = uint32_t(w);
            pCmdTip(b->frameId, TextEncodeId(kCmdTextBehaviour + b->behaviour));
            FrInvalidate(b->frameId);
        }
        return 0;
    }
    // Word 1 of the record is the agent id; changes of other heroes do not repaint this button.
    if (b && msg->msgId == CHAR_EVENT_HERO_CHANGED) {
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        if (r && r[1] == b->agent) FrInvalidate(b->frameId);
        return 0;
    }
    return UiCtlInstanceProc<CGmBehaviour>(msg, w, l);
}

// The attack button: attacks the player's target, stops the attack, or drops a bundle.
class CGmAttack final : public UiCtlInstance {
public:
    // With agent still 0 this first refresh leaves the button disabled and without a tip, until
    // the panel sends an agent.
    void OnCreate(FrWord) override {
        for (uint32_t e : kCmdAttackEvents) FrSubscribe(frameId, e);
        Refresh();
    }
    // Enabled state, tip and image all derive from the same game state, so they are renewed
    // together. Whatever changes that state has to end up here, or the three drift apart.
    void Refresh() {
        FrEnable(frameId, GmAgentCommanderAttackEnabled(agent) ? 1 : 0);
        Tip();
        FrInvalidate(frameId);
    }
    // What a click does: drop the bundle, stop, attack the player's target, or
    // nothing (outposts, no hostile target).
    void Tip() {
        // The cases are tested in the order a click uses: a carried bundle first, then an existing
        // target, then the player's target. If the hero already attacks something, the tip offers
        // to stop and names that target, even while the player has another enemy selected.
        const CharCliActiveHero* hero = agent ? CharCliHeroFindByAgent(agent) : nullptr;
        if (!hero) {
            FrClearTip(frameId);
            return;
        }
        const char16_t* agentName = CharCliAgentGetName(agent);
        const EncodedText name = agentName ? pCmdLiteral(agentName) : u"";
        uint32_t text = kCmdTextOutpost;
        uint32_t named = 0;
        // Parameter 11: the bundle's name, or the agent the click is about.
        std::u16string other;
        // A bundle leaves named at 0, so the item's name put into other here is not replaced by an
        // agent's name below.
        if (const uint32_t bundle = CharCliAgentGetBundle(agent)) {
            text = kCmdTextBundle;
            if (const ConstEncodedText item = ItCliItemGetName(bundle, 0, 0)) other = item;
        } else if (CharCliGetInstanceType() != kCmdInstanceOutpost) {
            const uint32_t player = AvGetTarget();
            if (pCmdTarget(hero)) {
                text = kCmdTextStop;
                named = pCmdTarget(hero);
            } else if (pCmdHostile(player)) {
                text = kCmdTextAttack;
                named = player;
            } else {
                text = kCmdTextNoTarget;
            }
        }
        // If no agent is concerned or its name is not known, other keeps what it had: the bundle's
        // name or an empty string.
        if (const char16_t* n = named ? CharCliAgentGetName(named) : nullptr)
            other = pCmdLiteral(n);
        pCmdTip(frameId, TextEncodeFmt(text, TEXT_PARAM_TEXT1, name, TEXT_PARAM_TEXT2,
                                       other.c_str(), TEXT_PARAM_END));
    }
    void OnMouseDown(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        if (!m || m->button != 0 || !agent) return;
        // A bundle takes priority over the target: the click drops it and leaves the hero's target
        // alone, so stopping an attack takes another click.
        if (CharCliAgentGetBundle(agent)) {
            // The agent the player controls drops its bundle directly; for another agent the drop
            // is sent as a command.
            if (agent != CharCliGetControlledAgentId())
                CharCliCommandDropBundle(agent);
            else
                CharCliBundleDrop();
        } else {
            const CharCliActiveHero* hero = CharCliHeroFindByAgent(agent);
            if (!hero) {
                LogPrintfA(kLogError, "GmAgentCommander: agent %u is no active hero", agent);
                return;
            }
            // Target 0 ends the attack. The same button thus toggles: a hero with a target is
            // stopped, one without gets the player's current target.
            CharCliCommandTarget(agent, pCmdTarget(hero) ? 0 : AvGetTarget());
        }
        FrInvalidate(frameId);
    }
    void OnMouseOver(FrWord) override { FrInvalidate(frameId); }
    void OnPaint(FrWord w) override {
        pCmdPaint(frameId, w, 1, GmAgentCommanderAttackImage(agent, FrIsEnabled(frameId) != 0));
    }
    uint32_t agent = 0;
};

uint32_t pAttackProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_START) pCmdArtStart(1);
    if (msg->msgId == FR_MSG_CLASS_STOP) pCmdArtStop(1);
    auto* a = msg->instance && *msg->instance ? UiCtlInstanceGet<CGmAttack>(msg) : nullptr;
    if (a) {
        // Used only in the cases where w points to a record. For a new agent and for
        // AV_EVENT_CHAR_VIEW_CREATED w is the agent id itself and must not be read through r.
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        switch (msg->msgId) {
            case GM_AGENT_COMMANDER_MSG_AGENT:
                if (a->agent != uint32_t(w)) {
                    a->agent = uint32_t(w);
                    a->Refresh();
                }
                return 0;
            // Not filtered by agent, because the player's selection decides what a click would
            // attack for any hero.
            case AV_EVENT_SELECTION:
                a->Refresh();
                return 0;
            case GM_BUNDLE_EVENT_TAKEN:
            case GM_BUNDLE_EVENT_DROPPED:
                if (r && r[0] == a->agent) a->Refresh();
                return 0;
            // Here the agent id is in word 1, while the bundle events above carry it in word 0.
            case CHAR_EVENT_HERO_TARGET:
                if (r && r[1] == a->agent) a->Refresh();
                return 0;
            // The character that has just appeared may be the one this hero is attacking; the tip,
            // which names it, is then built again.
            case AV_EVENT_CHAR_VIEW_CREATED:
                if (pCmdTarget(CharCliHeroFindByAgent(a->agent)) == uint32_t(w)) a->Refresh();
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CGmAttack>(msg, w, l);
}

// The panel.
class CGmCommander final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        static const char16_t* const kNames[] = {u"Behaviour0", u"Behaviour1", u"Behaviour2"};
        // The child id, the behaviour number and the entry in kNames are all the same index.
        // Layout and SetAgent find the buttons by these ids.
        for (uint32_t i = 0; i < kCmdChildBehaviours; ++i) {
            const FrameId b = FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, i,
                                       GmAgentCommanderBehaviour, 0, kNames[i]);
            FrSendMsg(b, GM_AGENT_COMMANDER_MSG_BEHAVIOUR, i, 0);
        }
        const FrameId doll =
            FrCreate(frameId, 0x800, GM_AGENT_COMMANDER_CHILD_DOLL, GmAgentDoll, 0, u"Doll");
        const uint32_t dollArgs[3] = {0, 0, 14};
        FrSendMsg(doll, 82, reinterpret_cast<FrWord>(dollArgs), 0);
        FrCreate(frameId, 0x1100, GM_AGENT_COMMANDER_CHILD_EFFECTS, GmEffectProc, 0, u"Effects");
        // The two styles differ in the single bit 0x800, set in outposts. The choice is made once,
        // when the panel is created.
        const uint32_t style = CharCliGetInstanceType() == kCmdInstanceOutpost ? 0x5900u : 0x5100u;
        FrCreate(frameId, style, GM_AGENT_COMMANDER_CHILD_SKILLS, GmSkBarProc, 0, u"Skills");
        FrCreate(frameId, 0x24100, GM_AGENT_COMMANDER_CHILD_STATUS_LOW, GmAgentStatus, 0,
                 u"Status0");
        FrCreate(frameId, 0x28100, GM_AGENT_COMMANDER_CHILD_STATUS_HIGH, GmAgentStatus, 0,
                 u"Status1");
        FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, GM_AGENT_COMMANDER_CHILD_ATTACK,
                 GmAgentCommanderAttack, 0, u"Attack");
        FrCreate(frameId, 0x1900, GM_AGENT_COMMANDER_CHILD_UPKEEP, GmEffectProc, 0, u"Upkeep");
        for (uint32_t e : kCmdEventsCaption) FrSubscribe(frameId, e);
        FrSubscribe(frameId, GM_EVENT_COMMANDER_IS_OPEN);
        FrSubscribe(frameId, GM_EVENT_COMMANDER_POSITION);
        // Sent last, so that the children and subscriptions exist when the parent hears of the
        // panel.
        FrNotifyParent(frameId, kCmdCommanderNotify, 0, 0);
    }
    // Hands a new agent to the caption and to each child that shows it. Setting the same agent
    // again does nothing, so the opened event is not broadcast twice in a row for it. The field
    // must be set before Caption, which reads it.
    void SetAgent(uint32_t id) {
        if (id == agent) return;
        agent = id;
        Caption();
        // These children all understand the same agent message; the last three entries are the ids
        // of the behaviour buttons. The skill bar and the doll take the agent through message
        // numbers of their own and follow separately.
        static const uint32_t kAgentChildren[] = {GM_AGENT_COMMANDER_CHILD_EFFECTS,
                                                  GM_AGENT_COMMANDER_CHILD_STATUS_LOW,
                                                  GM_AGENT_COMMANDER_CHILD_STATUS_HIGH,
                                                  GM_AGENT_COMMANDER_CHILD_UPKEEP,
                                                  GM_AGENT_COMMANDER_CHILD_ATTACK,
                                                  0,
                                                  1,
                                                  2};
        for (uint32_t c : kAgentChildren)
            if (const FrameId f = FrGetChild(frameId, c))
                FrSendMsg(f, GM_AGENT_COMMANDER_MSG_AGENT, agent, 0);
        if (const FrameId s = FrGetChild(frameId, GM_AGENT_COMMANDER_CHILD_SKILLS))
            FrSendMsg(s, 65, agent, 0);
        if (const FrameId d = FrGetChild(frameId, GM_AGENT_COMMANDER_CHILD_DOLL)) {
            FrSendMsg(d, 78, agent, 0);
            const uint32_t focus[2] = {3, 1};
            FrSendMsg(d, 84, reinterpret_cast<FrWord>(focus), 0);
        }
        // Comes after the children have been told, so listeners find the panel already showing the
        // new agent.
        FrBroadcast(GM_EVENT_COMMANDER_OPENED, agent, 0);
    }
    void Caption() {
        const char16_t* name = agent ? CharCliAgentGetName(agent) : nullptr;
        const EncodedText nameText = name ? pCmdLiteral(name) : TextEncodeId(kCmdTextCaptionAgent);
        const CharCliActiveHero* hero = agent ? CharCliHeroFindByAgent(agent) : nullptr;
        // Declared outside the call because tag may point into this buffer, which then has to live
        // until the caption is encoded.
        Array<char16_t> tagBuffer;
        const char16_t* tag = agent ? GmAgentIconTag(agent, tagBuffer) : u"";
        if (hero) {
            // An active hero needs a commander record, as its position supplies the number in the
            // caption. Positions count from 0 and the caption from 1, so position 0 shows as 1.
            const GmCommanderRecord* r = GmHeroCommanderFind(hero->heroId);
            ASSERTMSG(r != nullptr, "GmAgentCommander: hero without a commander record");
            FrSetCaption(frameId, TextEncodeFmt(kCmdTextCaptionHero, TEXT_PARAM_NUM1,
                                                uint32_t(r->partyPosition + 1), TEXT_PARAM_TEXT1,
                                                tag, TEXT_PARAM_TEXT2, nameText, TEXT_PARAM_END));
        } else {
            FrSetCaption(frameId, TextEncodeFmt(kCmdTextCaptionAgent, TEXT_PARAM_TEXT1, tag,
                                                TEXT_PARAM_TEXT2, nameText, TEXT_PARAM_END));
        }
    }
    // The bottom row (attack button and skill bar), the doll at the left, the
    // behaviour buttons at the right, the two status bars in what remains, and the
    // upkeep and effect monitors below the panel.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const FrameRect whole{0, 0, m->clientWidth, m->clientHeight};
        FrameRect r = whole;
        float rowHeight = 0, skillHeight = 0;
        // The attack button goes first because it takes its width out of r, and the skill bar then
        // fills the rest of the bottom row. If a child is missing, its height stays 0 and the
        // others still find their place.
        if (const FrameId attack = FrGetChild(frameId, GM_AGENT_COMMANDER_CHILD_ATTACK)) {
            MarginsConstraint c{MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, 32, 32, 0, 0, 0, 0};
            MarginsPlace(attack, kCmdPlaceAttack, &r, &c);
            rowHeight = c.outHeight;
        }
        MarginsInset(MARGINS_LEFT, &r, 2);
        if (const FrameId skills = FrGetChild(frameId, GM_AGENT_COMMANDER_CHILD_SKILLS)) {
            MarginsConstraint c{};
            MarginsPlace(skills, kCmdPlaceSkills, &r, &c);
            skillHeight = c.outHeight;
            // The row is as high as its taller part: a button of 32 beside a skill bar of 40 gives
            // 40.
            rowHeight = std::max(rowHeight, skillHeight);
        }
        // The bottom row used up width that the area above it still has, so the upper part starts
        // again from the whole panel. With a row of 40 it begins at height 43.
        r = whole;
        MarginsInset(MARGINS_BOTTOM, &r, rowHeight + 3);
        MarginsInset(MARGINS_LEFT, &r, 3);
        if (const FrameId doll = FrGetChild(frameId, GM_AGENT_COMMANDER_CHILD_DOLL)) {
            const float side = std::max(0.0f, r.right - r.left);
            MarginsConstraint c{MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, side, side, 0, 0, 0, 0};
            MarginsPlace(doll, kCmdPlaceDoll, &r, &c);
        }
        MarginsInset(MARGINS_BOTTOM, &r, 2);
        MarginsInset(MARGINS_TOP, &r, 2);
        const float button = std::max(0.0f, r.right - r.left - 4);
        // Each button is placed at the right edge and takes its width out of r, so going from 2
        // down to 0 puts behaviour 0 leftmost. The decrement inside the test ends the unsigned
        // count without a wrap.
        for (uint32_t i = kCmdChildBehaviours; i-- > 0;) {
            MarginsConstraint c{
                MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, button, button, 0, 0, 0, 0};
            if (const FrameId b = FrGetChild(frameId, i))
                MarginsPlace(b, kCmdPlaceBehaviour, &r, &c);
        }
        MarginsInset(MARGINS_LEFT, &r, 4);
        MarginsInset(MARGINS_RIGHT, &r, 2);
        const float width = std::max(0.0f, r.right - r.left);
        // Each status bar gets half of the remaining height: with 40 left, the low one covers the
        // lower 20 and the high one the upper 20. A panel too small for them gives 0, not a
        // negative size.
        const float half = std::max(0.0f, r.top - r.bottom) / 2;
        if (const FrameId high = FrGetChild(frameId, GM_AGENT_COMMANDER_CHILD_STATUS_HIGH))
            FrSetPosition(high, FrPoint{r.left, r.bottom + half}, FrSize{width, half});
        if (const FrameId low = FrGetChild(frameId, GM_AGENT_COMMANDER_CHILD_STATUS_LOW))
            FrSetPosition(low, FrPoint{r.left, r.bottom}, FrSize{width, half});
        float below = 0;
        // The monitors read their cell size from the address of an f32.
        const float upkeepCell = std::min(26.0f, skillHeight), effectsCell = skillHeight;
        // The cell size has to be sent before the measurement that depends on it. A skill bar of
        // 40 gives upkeep cells of 26, the upper limit, and effect cells of 40.
        if (const FrameId upkeep = FrGetChild(frameId, GM_AGENT_COMMANDER_CHILD_UPKEEP)) {
            FrSendMsg(upkeep, GM_EFFECT_MSG_CELL, reinterpret_cast<FrWord>(&upkeepCell), 0);
            const FrSize s = FrMeasure(upkeep, FrSize{m->clientWidth, m->clientHeight});
            // Negative heights lie below the panel. An upkeep monitor 26 high gives below = 35 and
            // covers -35 to -9; an effect monitor 40 high then goes to -(35 + 3 + 40) = -78 and
            // ends at -38, 3 units under it.
            below = 9 + s.height;
            FrSetPosition(upkeep, FrPoint{0, -below}, s);
        }
        if (const FrameId effects = FrGetChild(frameId, GM_AGENT_COMMANDER_CHILD_EFFECTS)) {
            FrSendMsg(effects, GM_EFFECT_MSG_CELL, reinterpret_cast<FrWord>(&effectsCell), 0);
            const FrSize s = FrMeasure(effects, FrSize{m->clientWidth, m->clientHeight});
            FrSetPosition(effects, FrPoint{0, -(below + 3 + s.height)}, s);
        }
    }
    // Announces the closing to listeners and then asks the parent to act on it; the panel neither
    // destroys itself nor forgets its agent here.
    void OnCloseQuery(FrWord) override {
        FrBroadcast(GM_EVENT_COMMANDER_CLOSED, agent, 0);
        FrNotifyParent(frameId, kCmdCommanderNotifyClose, 0, 0);
    }
    uint32_t agent = 0;
};

uint32_t pCommanderProc(FrameMsg* msg, FrWord w, FrWord l) {
    auto* c = msg->instance && *msg->instance ? UiCtlInstanceGet<CGmCommander>(msg) : nullptr;
    if (c) {
        switch (msg->msgId) {
            case GM_AGENT_COMMANDER_MSG_AGENT:
                c->SetAgent(uint32_t(w));
                return 0;
            case AV_EVENT_LEVEL:
            case AV_EVENT_PROFESSIONS:
            case GM_EVENT_AGENT_NAME: {
                const auto* r = reinterpret_cast<const uint32_t*>(w);
                // The test for a nonzero id keeps a panel without an agent, whose field is 0, from
                // reacting to a record that names none.
                if (r && r[0] && r[0] == c->agent) c->Caption();
                return 0;
            }
            case GM_EVENT_COMMANDER_POSITION:
                if (c->agent && uint32_t(w) == c->agent) c->Caption();
                return 0;
            // A question put to all panels: w is the agent and l points to the answer. Only the
            // panel showing that agent writes, and it writes 1, so the asker has to start with 0.
            case GM_EVENT_COMMANDER_IS_OPEN:
                if (c->agent && uint32_t(w) == c->agent && l) *reinterpret_cast<uint32_t*>(l) = 1;
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CGmCommander>(msg, w, l);
}

}  // namespace

// True in explorable instances for an active hero with something to do: a bundle to drop, a target
// to give up, or a hostile target of the player to attack. This must agree with the choices in
// CGmAttack's click and tip.
bool GmAgentCommanderAttackEnabled(uint32_t agentId) {
    if (!agentId || CharCliGetInstanceType() != kCmdInstanceExplorable) return false;
    const CharCliActiveHero* hero = CharCliHeroFindByAgent(agentId);
    if (!hero) return false;
    return CharCliAgentGetBundle(agentId) != 0 || pCmdTarget(hero) != 0 ||
           pCmdHostile(AvGetTarget());
}

// Each behaviour has two neighbouring cells, plain and chosen: behaviour 1 gives 3 while it is the
// hero's current one and 2 otherwise. Without an active hero the plain cell is used.
uint32_t GmAgentCommanderBehaviourImage(uint32_t agentId, uint32_t behaviour) {
    const CharCliActiveHero* hero = agentId ? CharCliHeroFindByAgent(agentId) : nullptr;
    return 2 * behaviour + (hero && hero->behaviour == behaviour ? 1 : 0);
}

// Cells are 0 for attack, 1 for stop, 2 for disabled and 3 for dropping a bundle. Disabled is
// tested first, so it hides a target or bundle; the bundle comes before the target, as in a click.
uint32_t GmAgentCommanderAttackImage(uint32_t agentId, bool enabled) {
    if (!enabled) return 2;
    if (agentId && CharCliAgentGetBundle(agentId)) return 3;
    return pCmdTarget(agentId ? CharCliHeroFindByAgent(agentId) : nullptr) ? 1 : 0;
}

// These entry points keep the classes local to this code. The panel creates its own buttons
// through the two below.
uint32_t GmAgentCommander(FrameMsg* msg, FrWord w, FrWord l) { return pCommanderProc(msg, w, l); }
uint32_t GmAgentCommanderBehaviour(FrameMsg* msg, FrWord w, FrWord l) {
    return pBehaviourProc(msg, w, l);
}
uint32_t GmAgentCommanderAttack(FrameMsg* msg, FrWord w, FrWord l) {
    return pAttackProc(msg, w, l);
}
