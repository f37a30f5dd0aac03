// The pet command panel and its behaviour buttons.
#include "Products/Zv/Win/GmPetCommander.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Sk/GmEffect.h"
#include "Products/Zv/Gm/GmAgentStatus.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Gm/GmHeroCommander.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/UiTip.h"
#include "Products/Zv/Win/GmAgentCommander.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "Products/Zv/Av/AvSelect.h"

namespace {

constexpr uint32_t kPetTextCaption = 63271, kPetTextUnknown = 704, kPetTextAttack = 56285,
                   kPetTextStop = 56286, kPetTextNoTarget = 56287, kPetTextFight = 58774,
                   kPetTextGuard = 58775, kPetTextAvoid = 58776;
// kPetNoBehaviour lies above the button range on purpose: no button's index equals it, so none is
// lit by it, and Click refuses to send it.
constexpr uint32_t kPetButtons = 3, kPetNoBehaviour = ~0u, kPetTextLiteral = 8;
// The panel accepts these codes as one range, from kPetAskPet to kPetSetTarget, so a new question
// must keep the run unbroken and get a case in Answer.
constexpr uint32_t kPetAskPet = 6, kPetAskBehaviour = 7, kPetAskTarget = 8, kPetSetTarget = 9;
constexpr uint32_t kPetPlace = MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_WIDTH;  // 148
constexpr uint32_t kPetPlaceStatus = MARGINS_TOP | MARGINS_FILL_WIDTH;              // 48
constexpr uint32_t kPetMsgCellSize = 65, kPetMsgClick = 64;
constexpr FileId kPetArtButtons = 0x01045a5e, kPetArtHover = 0x0102573b;

// The class's image lists: six button cells (off and on of each) and the hover frame.
enum : size_t { kPetButtonCells, kPetHover };
// The rows must keep the order of the enum above, because OnPaint picks its list by those names.
constexpr UiArtListFile kPetArtFiles[2] = {{2, 7, 18, {32, 32}, {128, 64}, kPetArtButtons, 6},
                                           {21, 14, 0x100000, {32, 32}, {32, 32}, kPetArtHover, 1}};
// One set serves all the buttons. pPetButtonProc fills it at class start and releases it at class
// stop, and OnPaint tests an entry before drawing from it.
UiArtListSet<2>& pPetArt() {
    static UiArtListSet<2> art;
    return art;
}

// A character the pet may be sent against.
bool pPetHostileCharacter(uint32_t agent) {
    // Agent 0 means nothing is targeted and is refused before any lookup.
    if (!agent || !AvIsCharacter(agent)) return false;
    const uint32_t allegiance = CharCliAgentGetAllegiance(agent);
    return allegiance == 2 || allegiance == 3;
}

// The record's name word is a text id, not a string; 0 means there is no name and gives the
// unknown text.
EncodedText pPetName(const uint32_t rec[CHAR_PET_WORDS]) {
    return rec[CHAR_PET_WORD_NAME] ? TextEncodeId(rec[CHAR_PET_WORD_NAME])
                                   : TextEncodeId(kPetTextUnknown);
}

EncodedText pPetAgentName(uint32_t agent) {
    const char16_t* name = AvIsCharacter(agent) ? CharCliAgentGetName(agent) : nullptr;
    // The character client keeps plain names: a literal text shows one.
    return name ? TextEncodeFmt(kPetTextLiteral, TEXT_PARAM_STR1, name, TEXT_PARAM_END)
                : TextEncodeId(kPetTextUnknown);
}

void pPetTip(FrameId f, EncodedText t) {
    // The size is in bytes and includes the terminator: an encoded text of 5 units is passed as (5
    // + 1) * 2 = 12 bytes.
    FrSetTip(f, 0, UiTipText, t, (StrLenW(t) + 1) * sizeof(char16_t));
}

// The parent panel's answer to a button's question.
uint32_t pPetAsk(FrameId button, uint32_t code, uint32_t word = 0) {
    // This 0 stands if the panel does not answer, and callers asking for the pet or the target
    // read it as none.
    uint32_t answer = 0;
    // The panel writes the answer through this address while handling FR_MSG_CHILD_NOTIFY, so the
    // value is ready when the call returns.
    FrNotifyParent(button, code, word, reinterpret_cast<FrWord>(&answer));
    return answer;
}

// One behaviour button.
class CGmPetButton final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        // The argument is the address of the creation word, so index 0 still comes with a non-null
        // pointer. A null argument leaves the out-of-range value for the assertion below.
        index = arg ? uint32_t(*reinterpret_cast<const FrWord*>(arg)) : kPetButtons;
        ASSERTMSG(index < kPetButtons, "GmPetCommander: button index out of range");
        // Only button 0 depends on the player's selection; the other two get a fixed tip once.
        if (index == 0) {
            FrSubscribe(frameId, AV_EVENT_SELECTION);
            // While the panel is being created its pet is still 0, so this first pass leaves the
            // button disabled and without a tip. SetPet later sends AV_EVENT_SELECTION to repeat
            // it with the real pet.
            Refresh();
        } else {
            pPetTip(frameId, TextEncodeId(index == 1 ? kPetTextGuard : kPetTextAvoid));
        }
    }
    // Button 0 follows the player's target: its state and the order its tip names.
    void Refresh() {
        const uint32_t pet = pPetAsk(frameId, kPetAskPet);
        uint32_t rec[CHAR_PET_WORDS] = {};
        const bool known = pet && CharCliPetGet(pet, rec);
        const uint32_t player = AvGetTarget();
        // The button is usable if the pet already holds a target, which can be stopped, or if the
        // player targets a hostile character, which can be attacked.
        FrEnable(frameId, known && (rec[CHAR_PET_WORD_TARGET] || pPetHostileCharacter(player)));
        if (!pet) {
            FrClearTip(frameId);
            return;
        }
        // A pet without a readable record leaves the button disabled and its previous tip in
        // place, since there is no name to build a new one from.
        if (!known) return;
        const uint32_t held = rec[CHAR_PET_WORD_TARGET];
        uint32_t text = kPetTextNoTarget, named = 0;
        // A held target takes precedence in the tip: with 40 held and hostile 57 selected, the
        // text is the stop order naming 40.
        if (held) {
            text = kPetTextStop;
            named = held;
        } else if (pPetHostileCharacter(player)) {
            text = kPetTextAttack;
            named = player;
        }
        const EncodedText t =
            named ? TextEncodeFmt(text, TEXT_PARAM_TEXT1, pPetName(rec), TEXT_PARAM_TEXT2,
                                  pPetAgentName(named), TEXT_PARAM_END)
                  : TextEncodeFmt(text, TEXT_PARAM_TEXT1, pPetName(rec), TEXT_PARAM_END);
        // If formatting yields nothing, the plain fight text is used, so pPetTip does not measure
        // a null text.
        pPetTip(frameId, t ? t : TextEncodeId(kPetTextFight));
    }
    // Both a mouse press and kPetMsgClick end here. Buttons 1 and 2 send their own index as the
    // behaviour with target 0, which also drops a held target.
    void Click() {
        const uint32_t pet = pPetAsk(frameId, kPetAskPet);
        if (!pet) return;
        uint32_t behaviour = index, target = 0;
        if (index == 0) {
            target = AvGetTarget();
            // Button 0 works as a toggle. With 40 held, clicking while 57 is targeted sends
            // behaviour 0 with target 57; clicking while 40 or nothing is targeted sends target 0
            // and the remembered behaviour.
            if (!target || target == pPetAsk(frameId, kPetAskTarget)) {
                // Word 0 asks for the behaviour to resume; word 1, as in OnPaint, would return 0
                // while a target is held.
                behaviour = pPetAsk(frameId, kPetAskBehaviour, 0);
                target = 0;
            }
        }
        if (behaviour >= kPetButtons) {
            // The pet's record has not been read: there is no behaviour to resume.
            LogPrintfA(kLogError, "GmPetCommander: pet %u has no behaviour to resume", pet);
            return;
        }
        // The panel must learn the target before the commands go out. It ignores behaviour events
        // while it holds a target; a behaviour 0 event arriving earlier would overwrite the
        // behaviour to resume.
        pPetAsk(frameId, kPetSetTarget, target);
        CharCliCommandTarget(pet, target);
        CharCliCommandBehaviour(pet, behaviour);
    }
    void OnMouseDown(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        if (m && m->button == 0) Click();
    }
    // The hover frame is drawn only during a paint, so a mouse change has to request one.
    void OnMouseOver(FrWord) override { FrInvalidate(frameId); }
    void OnPaint(FrWord w) override {
        const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
        if (!info) return;
        const UiArtListSet<2>& a = pPetArt();
        const float r[4] = {0, 0, info->width, info->height};
        // Each image is added only when its layer's bit is set in the mask: bit 0 for the button,
        // bit 5 for the hover frame. The layer number passed to FrContentAddImage must match the
        // bit tested.
        if ((info->layerMask & 1) && a[kPetButtonCells]) {
            // Cells come in off and on pairs by index: button 2 uses cell 4 when off and 2 * 2 + 1
            // = 5 when lit, the last of the six.
            const uint32_t lit = pPetAsk(frameId, kPetAskBehaviour, 1) == index ? 1 : 0;
            FrContentAddImage(frameId, r, a[kPetButtonCells], 2 * index + lit, 0, nullptr);
        }
        if ((info->layerMask & (1u << 5)) && a[kPetHover] && FrIsMouseOver(frameId))
            FrContentAddImage(frameId, r, a[kPetHover], 0, 5, nullptr);
    }
    void OnMeasure(FrWord w) override {
        if (auto* s = reinterpret_cast<FrSize*>(w)) *s = FrSize{32, 32};
    }
    uint32_t index = kPetButtons;
};

uint32_t pPetButtonProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            // The art belongs to the class, so it is handled here without needing an instance.
            pPetArt().Take(kPetArtFiles, "GmPetCommander: art loaded twice");
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_STOP:
            pPetArt().Release();
            return FrDefProc(msg, w, l);
        case kPetMsgClick:
            // A frame whose instance is not set ignores the click.
            if (msg->instance && *msg->instance) UiCtlInstanceGet<CGmPetButton>(msg)->Click();
            return 0;
        case AV_EVENT_SELECTION:
            if (msg->instance && *msg->instance) {
                auto* b = UiCtlInstanceGet<CGmPetButton>(msg);
                if (b->index == 0) b->Refresh();
            }
            return 0;
        default:
            return UiCtlInstanceProc<CGmPetButton>(msg, w, l);
    }
}

// The panel.
class CGmPetCommander final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        static const char16_t* const kNames[] = {u"Behaviour0", u"Behaviour1", u"Behaviour2"};
        // The child id, the button index and the behaviour number are the same value. The panel
        // also recognises a button's question by a child id below kPetButtons.
        for (uint32_t i = 0; i < kPetButtons; ++i)
            FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, i, GmPetCommanderButton, i, kNames[i]);
        const FrameId doll =
            FrCreate(frameId, 0x800, GM_PET_COMMANDER_CHILD_DOLL, GmAgentDoll, 0, u"Doll");
        const uint32_t dollArgs[3] = {0, 0, 14};
        FrSendMsg(doll, 82, reinterpret_cast<FrWord>(dollArgs), 0);
        FrCreate(frameId, 0x1100, GM_PET_COMMANDER_CHILD_EFFECTS, GmEffectProc, 0, u"Effects");
        FrCreate(frameId, 0x28100, GM_PET_COMMANDER_CHILD_STATUS, GmAgentStatus, 0, u"Status");
        FrCreate(frameId, 0x1900, GM_PET_COMMANDER_CHILD_UPKEEP, GmEffectProc, 0, u"Upkeep");
        // SetPet looks the children up by id and skips missing ones, so it must run after all of
        // them are created.
        SetPet(arg ? uint32_t(*reinterpret_cast<const FrWord*>(arg)) : 0);
        for (uint32_t e : {GM_EVENT_PET_CHANGED, GM_EVENT_PET_LEFT, GM_EVENT_PET_BEHAVIOUR,
                           GM_EVENT_PET_TARGET, GM_EVENT_PET_IS_OPEN})
            FrSubscribe(frameId, e);
        // Announced last, so a listener that queries the panel in return finds its pet set and its
        // events subscribed.
        FrBroadcast(GM_EVENT_PET_COMMANDER_OPENED, pet, 0);
    }
    void SetPet(uint32_t id) {
        // Stored first, because Caption reads it and button 0 asks for it during the calls below.
        pet = id;
        for (uint32_t c : {GM_PET_COMMANDER_CHILD_EFFECTS, GM_PET_COMMANDER_CHILD_STATUS,
                           GM_PET_COMMANDER_CHILD_UPKEEP})
            if (const FrameId f = FrGetChild(frameId, c)) FrSendMsg(f, 64, pet, 0);
        if (const FrameId d = FrGetChild(frameId, GM_PET_COMMANDER_CHILD_DOLL)) {
            FrSendMsg(d, 78, pet, 0);
            const uint32_t focus[2] = {3, 1};
            FrSendMsg(d, 84, reinterpret_cast<FrWord>(focus), 0);
        }
        Caption();
        // Button 0 takes this as a selection change and runs Refresh, which now sees the new pet.
        if (const FrameId b = FrGetChild(frameId, 0)) FrSendMsg(b, AV_EVENT_SELECTION, 0, 0);
        FrInvalidate(frameId);
        uint32_t rec[CHAR_PET_WORDS] = {};
        // Without a record, behaviour keeps its earlier value; in a new panel that is
        // kPetNoBehaviour, so no button is lit unless a target is held.
        if (pet && CharCliPetGet(pet, rec)) {
            behaviour = rec[CHAR_PET_WORD_BEHAVIOUR];
        } else {
            // The panel is opened only for a pet the character client knows.
            LogPrintfA(kLogError, "GmPetCommander: agent %u has no pet record", pet);
        }
    }
    void Caption() {
        uint32_t number = 0;
        // A listener that knows the pet's position writes it through the address; without one the
        // caption shows 0.
        FrBroadcast(GM_EVENT_PET_POSITION, pet, reinterpret_cast<FrWord>(&number));
        uint32_t rec[CHAR_PET_WORDS] = {};
        const EncodedText name =
            pet && CharCliPetGet(pet, rec) ? pPetName(rec) : TextEncodeId(kPetTextUnknown);
        FrSetCaption(frameId, TextEncodeFmt(kPetTextCaption, TEXT_PARAM_NUM1, number,
                                            TEXT_PARAM_TEXT1, name, TEXT_PARAM_END));
    }
    void RepaintButtons() {
        // Repainting is enough to move the highlight, since each button asks for the shown
        // behaviour in OnPaint.
        for (uint32_t i = 0; i < kPetButtons; ++i)
            if (const FrameId b = FrGetChild(frameId, i)) FrInvalidate(b);
    }
    // A button's question: the pet, the behaviour to show or resume, the held target.
    uint32_t Answer(uint32_t code, FrWord word) {
        switch (code) {
            case kPetAskPet:
                return pet;
            case kPetAskBehaviour:
                // With behaviour 1 and target 40 held, word 1 returns 0, which lights the attack
                // button, and word 0 returns 1, the behaviour to resume.
                return target && word ? 0 : behaviour;
            case kPetAskTarget:
                return target;
            case kPetSetTarget:
                target = uint32_t(word);
                RepaintButtons();
                return 0;
            default:
                return 0;
        }
    }
    // The doll at the left, the buttons in a row at the top of what remains, the
    // status bar below them, and the upkeep and effect monitors below the panel.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // The origin is at the bottom left with y growing upwards, hence heights are top minus
        // bottom.
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        MarginsInset(MARGINS_LEFT, &r, 3);
        if (const FrameId doll = FrGetChild(frameId, GM_PET_COMMANDER_CHILD_DOLL)) {
            const float side = std::max(0.0f, r.top - r.bottom);
            MarginsConstraint c{MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, side, side, 0, 0, 0, 0};
            MarginsPlace(doll, kPetPlace, &r, &c);
        }
        MarginsInset(MARGINS_BOTTOM, &r, 2);
        MarginsInset(MARGINS_TOP, &r, 2);
        // Placing the buttons consumes width from r; this copy lets the status bar span everything
        // beside the doll.
        const FrameRect besideDoll = r;
        float placed = 0;
        for (uint32_t i = 0; i < kPetButtons; ++i) {
            // The 20 units held back leave room for the status bar. With a client height of 60,
            // the insets leave 56 and a button gets 36; if placed at that height, the bar gets 56
            // - 38 = 18.
            const float side = std::max(0.0f, r.top - r.bottom - 20);
            MarginsConstraint c{MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, side, side, 0, 0, 0, 0};
            if (const FrameId b = FrGetChild(frameId, i)) {
                MarginsPlace(b, kPetPlace, &r, &c);
                placed = std::max(placed, c.outHeight);
            }
        }
        r = besideDoll;
        MarginsInset(MARGINS_TOP, &r, placed + 2);
        if (const FrameId status = FrGetChild(frameId, GM_PET_COMMANDER_CHILD_STATUS)) {
            MarginsConstraint c{};
            MarginsPlace(status, kPetPlaceStatus, &r, &c);
        }
        float below = 0;
        // The monitors' cell size goes as the address of its f32.
        static const float kCell = 26.0f;
        if (const FrameId upkeep = FrGetChild(frameId, GM_PET_COMMANDER_CHILD_UPKEEP)) {
            // The cell size has to be sent before FrMeasure, because the measured size is used at
            // once for the position.
            FrSendMsg(upkeep, kPetMsgCellSize, reinterpret_cast<FrWord>(&kCell), 0);
            const FrSize s = FrMeasure(upkeep, FrSize{m->clientWidth, m->clientHeight});
            // The monitor hangs 9 units under the panel: a height of 26 puts its lower edge at -35
            // and its top at -9.
            below = 9 + s.height;
            FrSetPosition(upkeep, FrPoint{0, -below}, s);
        }
        if (const FrameId effects = FrGetChild(frameId, GM_PET_COMMANDER_CHILD_EFFECTS)) {
            FrSendMsg(effects, kPetMsgCellSize, reinterpret_cast<FrWord>(&kCell), 0);
            const FrSize s = FrMeasure(effects, FrSize{m->clientWidth, m->clientHeight});
            // The effects sit 3 units below the upkeep monitor: with both 26 high, the lower edge
            // is at -(35 + 3 + 26) = -64. Without an upkeep frame, below is 0 and they move up.
            FrSetPosition(effects, FrPoint{0, -(below + 3 + s.height)}, s);
        }
    }
    void OnCloseQuery(FrWord) override { FrBroadcast(GM_EVENT_PET_COMMANDER_CLOSED, pet, 0); }
    // A target of 0 means none is held. While one is held, behaviour is not updated by events and
    // so keeps the value to resume afterwards.
    uint32_t pet = 0, behaviour = kPetNoBehaviour, target = 0;
};

uint32_t pPetCommanderProc(FrameMsg* msg, FrWord w, FrWord l) {
    auto* c = msg->instance && *msg->instance ? UiCtlInstanceGet<CGmPetCommander>(msg) : nullptr;
    if (c) {
        // Only the behaviour, target and changed events pass a record whose first word is the
        // agent. The left and is-open events carry the id in w itself, so r must not be read
        // there.
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        switch (msg->msgId) {
            case GM_PET_COMMANDER_MSG_PET:
                if (w) *reinterpret_cast<uint32_t*>(w) = c->pet;
                return 0;
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                // Both the child id and the code are checked, so notifications from the other
                // children go on to the default handling.
                if (n && n->childId < kPetButtons && n->code >= kPetAskPet &&
                    n->code <= kPetSetTarget) {
                    const uint32_t answer = c->Answer(n->code, n->word1);
                    if (n->word2) *reinterpret_cast<uint32_t*>(n->word2) = answer;
                    return 1;
                }
                break;
            }
            case GM_EVENT_PET_LEFT:
                // The test for pet 0 keeps a panel without a pet from matching an event with id 0.
                // Nothing touches the panel after FrDestroy.
                if (c->pet && uint32_t(w) == c->pet) FrDestroy(c->frameId);
                return 0;
            case GM_EVENT_PET_BEHAVIOUR:
                if (r && r[0] == c->pet) {
                    // While a target is held, the reported behaviour is not stored, as it would
                    // replace the one to resume.
                    if (!c->target) c->behaviour = r[1];
                    c->RepaintButtons();
                }
                return 0;
            case GM_EVENT_PET_TARGET:
                if (r && r[0] == c->pet) {
                    // A target of 0 ends the hold, after which behaviour events are stored again.
                    c->target = r[1];
                    c->RepaintButtons();
                }
                return 0;
            case GM_EVENT_PET_CHANGED:
                if (r && r[0] == c->pet) c->Caption();
                return 0;
            case GM_EVENT_PET_IS_OPEN:
                // Only the panel showing this pet writes the answer and the others leave it alone,
                // so the asker must set it to 0 beforehand.
                if (c->pet && uint32_t(w) == c->pet && l) *reinterpret_cast<uint32_t*>(l) = 1;
                return 0;
            default:
                break;
        }
    }
    // Messages that arrive before the instance exists also come here, creation included.
    return UiCtlInstanceProc<CGmPetCommander>(msg, w, l);
}

}  // namespace

uint32_t GmPetCommander(FrameMsg* msg, FrWord w, FrWord l) { return pPetCommanderProc(msg, w, l); }
uint32_t GmPetCommanderButton(FrameMsg* msg, FrWord w, FrWord l) {
    return pPetButtonProc(msg, w, l);
}
