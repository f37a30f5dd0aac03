// The template load dialog.
#include "Products/Zv/Inv/TemplatesLoad.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Inv/TemplatesDialog.h"
#include "Products/Zv/Inv/TemplatesHelpers.h"
#include "Products/Zv/Inv/TemplatesList.h"
#include "Products/Zv/Inv/TemplatesSave.h"
#include "Products/Zv/Inv/TemplatesSummary.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/AcctCliTemplate.h"
#include "client/game/AcctTemplate.h"
#include "client/game/CharCli.h"
#include "client/game/PyCli.h"
#include "client/game/ConstText.h"

namespace {

// Runs a dialog that browses one kind of saved template and applies the chosen one to a character.
// Creation reads a kind and an agent, builds the buttons, list and summary, then calls Update.
// From then on Update derives the button state from the list's selection, and child notifications,
// the session event and the loss of the character lead back to it. Load fetches the selected
// template afresh, applies it, reports by chat and closes the dialog. When the character leaves,
// agent becomes 0, which blocks loading while the list stays open.
constexpr uint32_t kTmplLoadTextLoad = 50491, kTmplLoadTextLoaded = 50524;
constexpr uint32_t kTmplLoadTextBadCode = 54096, kTmplLoadTextFile = 54097;
constexpr uint32_t kTmplLoadTextOther = 54098, kTmplLoadTextLeft = 54099;
constexpr uint32_t kTmplLoadWarningColour = 0xFFFC423B;

class CTemplatesLoad final : public UiCtlInstance {
public:
    // arg points at the word handed to frame creation, and that word is itself a pointer to {kind,
    // agent}, hence the double dereference. Both values are copied out here.
    void OnCreate(FrWord arg) override {
        const auto* r =
            arg ? reinterpret_cast<const uint32_t*>(*reinterpret_cast<const FrWord*>(arg))
                : nullptr;
        ASSERTMSG(r && r[0] < TEMPLATE_TYPE_NONE, "TemplatesLoad: create record");
        kind = r[0];
        agent = r[1];
        // Taken now because Event still needs the name for its warning once the agent has left.
        TemplatesAgentName(agent, &agentName);
        TemplatesDlgButton(frameId, TEMPLATES_LOAD_CLOSE, TEXT_CANCEL);
        TemplatesDlgButton(frameId, TEMPLATES_LOAD_OK, kTmplLoadTextLoad);
        FrShow(TemplatesDlgButton(frameId, TEMPLATES_LOAD_FOLDER, TEMPLATES_TEXT_FOLDER), 0);
        TemplatesDlgButton(frameId, TEMPLATES_LOAD_REFRESH, TEMPLATES_TEXT_REFRESH);
        const FrameId list = FrCreate(frameId, 0, TEMPLATES_LOAD_LIST, TemplatesList, 0, nullptr);
        FrSendMsg(list, TEMPLATES_LIST_SET_AGENT, agent, 0);
        FrSendMsg(list, TEMPLATES_LIST_SET_KIND, kind, 0);
        const FrameId summary =
            FrCreate(frameId, 0x500, TEMPLATES_LOAD_SUMMARY, TemplatesSummary, 0, nullptr);
        FrSendMsg(summary, TEMPLATES_SUMMARY_SET_AGENT, agent, 0);
        FrSubscribe(frameId, TEMPLATES_EVENT_HERO_LEFT);
        FrSubscribe(frameId, PY_EVENT_SESSION);
        // Comes last because it looks up the list and the buttons by child id.
        Update();
    }
    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    // The list fills s through the pointer. The preset {0, 1} reads as a file with id 0, which
    // Update and Load treat as nothing selected, so an unanswered message leaves Load disabled.
    TemplatesListSelection Selection() const {
        TemplatesListSelection s{0, 1};
        FrSendMsg(Child(TEMPLATES_LOAD_LIST), TEMPLATES_LIST_GET_SELECTION,
                  reinterpret_cast<FrWord>(&s), 0);
        return s;
    }
    void Update() {
        const TemplatesListSelection s = Selection();
        const FrameId load = Child(TEMPLATES_LOAD_OK);
        if (!s.isFile) {
            // Disabled as well as hidden, since OnChildNotify tests the enabled state and not
            // visibility: activating a folder row also sends the OK notification and must not
            // start a load.
            FrShow(load, 0);
            FrEnable(load, 0);
            TemplatesDlgFolderButton(Child(TEMPLATES_LOAD_FOLDER), 1, s.id);
            FrClearTip(load);
            FrInvalidateLayout(frameId);
            return;
        }
        FrShow(load, 1);
        FrShow(Child(TEMPLATES_LOAD_FOLDER), 0);
        EncodedText tip = nullptr;
        uint32_t enabled = 0;
        if (s.id && agent) {
            // One buffer, sized for equipment, serves both kinds. A template that can't be read
            // leaves enabled at 0 and tip null, so the button is disabled without a reason shown.
            uint32_t words[ACCT_EQUIP_TEMPLATE_WORDS] = {};
            uint32_t status = ACCT_TEMPLATE_STATUS_PENDING, flags = 0, profession = 0;
            if (kind == TEMPLATE_TYPE_EQUIP) {
                if (AcctCliTemplateGetEquip(s.id, words, &status)) {
                    if (TemplatesCheckEquip(agent, words, &flags, &profession))
                        enabled = 1;
                    else
                        tip = TemplatesRejectText(agent, flags, profession, 0);
                }
            } else if (AcctCliTemplateGetSkills(s.id, words, &status)) {
                // A skill template that fits is still refused while a session is active, without a
                // tip. PY_EVENT_SESSION leads back here, so the button follows the session state.
                // Equipment has no such test.
                if (TemplatesCheckSkills(agent, words, &flags))
                    enabled = !PyCliIsSessionActive();
                else
                    tip = TemplatesRejectText(agent, flags, words[0], words[1]);
            }
        }
        FrEnable(load, enabled);
        // The tip size is in bytes and includes the terminator: a text of 9 units gives (9 + 1) *
        // 2 = 20.
        if (tip)
            FrSetTip(load, 0, UiTipText, tip, (StrLenW(tip) + 1) * sizeof(char16_t));
        else
            FrClearTip(load);
        FrInvalidateLayout(frameId);
    }
    // Whether the template suits the character is not checked again here; that rests on the
    // enabled test that OnChildNotify makes before calling.
    void Load() {
        const TemplatesListSelection s = Selection();
        if (!s.isFile || s.id == 0 || !agent) return;
        uint32_t words[ACCT_EQUIP_TEMPLATE_WORDS] = {};
        uint32_t status = ACCT_TEMPLATE_STATUS_PENDING;
        // Stands for a failed read whose status is neither of the two tested below. The kind test
        // comes first in both getter conditions, so a single getter runs and status is its result.
        uint32_t text = kTmplLoadTextOther;
        if (kind == TEMPLATE_TYPE_SKILLS && AcctCliTemplateGetSkills(s.id, words, &status)) {
            TemplatesApplySkills(agent, words);
            text = kTmplLoadTextLoaded;
        } else if (kind == TEMPLATE_TYPE_EQUIP && AcctCliTemplateGetEquip(s.id, words, &status)) {
            TemplatesApplyEquip(agent, words);
            text = kTmplLoadTextLoaded;
        } else if (status == ACCT_TEMPLATE_STATUS_BAD_CODE) {
            text = kTmplLoadTextBadCode;
        } else if (status == ACCT_TEMPLATE_STATUS_FILE) {
            text = kTmplLoadTextFile;
        }
        TemplatesDlgChat(TextEncodeFmt(text, TEXT_PARAM_TEXT1, agentName.Data(), TEXT_PARAM_TEXT2,
                                       TemplatesTypeName(0, kind), TEXT_PARAM_STR3,
                                       AcctCliTemplateName(s.id), TEXT_PARAM_END));
        // Closes after a failure too, so the chat line is the whole report. It must follow the
        // formatting, which reads agentName and kind.
        FrDestroy(frameId);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        switch (n->childId) {
            case TEMPLATES_LOAD_CLOSE:
                if (n->code == 6) FrDestroy(frameId);
                return;
            case TEMPLATES_LOAD_OK:
                // The enabled test matters because the list case below sends this same
                // notification for an activated row, whatever state the button is in.
                if (n->code == 6 && FrIsEnabled(Child(TEMPLATES_LOAD_OK))) Load();
                return;
            case TEMPLATES_LOAD_FOLDER:
                if (n->code != 6) return;
                FrSendMsg(Child(TEMPLATES_LOAD_LIST), TEMPLATES_LIST_OPEN, 0, 0);
                Update();
                return;
            case TEMPLATES_LOAD_REFRESH:
                if (n->code == 6)
                    FrSendMsg(Child(TEMPLATES_LOAD_LIST), TEMPLATES_LIST_REFRESH, 0, 0);
                return;
            case TEMPLATES_LOAD_LIST:
                if (n->code == TEMPLATES_LIST_NOTIFY_CHANGED ||
                    n->code == TEMPLATES_LIST_NOTIFY_SELECTED)
                    Update();
                // Sends a click code in the name of the OK button, so an activated row passes the
                // same enabled test as a real click.
                if (n->code == TEMPLATES_LIST_NOTIFY_ACTIVATE)
                    FrNotifyParent(Child(TEMPLATES_LOAD_OK), 6, 0, 0);
                return;
            default:
                return;
        }
    }
    // Carves the client rectangle piece by piece and gives the remainder to the list, so the order
    // of the calls decides the layout. Heights run upwards from bottom to top.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        TemplatesDlgButtonRow(frameId, &r,
                              {TEMPLATES_LOAD_CLOSE, TEMPLATES_LOAD_OK, TEMPLATES_LOAD_FOLDER},
                              {TEMPLATES_LOAD_REFRESH});
        // The gap is capped by the height left: with 0.4 remaining the inset is 0.4 and not 1.
        MarginsInset(MARGINS_TOP, &r, std::min(1.0f, r.top - r.bottom));
        MarginsPlace(Child(TEMPLATES_LOAD_SUMMARY),
                     MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r, nullptr);
        MarginsInset(MARGINS_TOP, &r, std::min(3.0f, r.top - r.bottom));
        if (const FrameId warning = Child(TEMPLATES_LOAD_WARNING))
            MarginsPlace(warning, MARGINS_BOTTOM | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r,
                         nullptr);
        FrSetPosition(Child(TEMPLATES_LOAD_LIST), FrPoint{r.left, r.bottom},
                      FrSize{r.right - r.left, r.top - r.bottom});
    }
    void Event(uint32_t id, FrWord w) {
        if (id == PY_EVENT_SESSION) {
            Update();
            return;
        }
        const auto* rec = reinterpret_cast<const uint32_t*>(w);
        // rec[1] is the agent that left. Once agent is 0 further events stop here, so the warning
        // is created at most once.
        if (!rec || !agent || rec[1] != agent) return;
        agent = 0;
        const FrameId warn =
            FrCreate(frameId, 0x9080, TEMPLATES_LOAD_WARNING, CtlTextProc,
                     reinterpret_cast<FrWord>(TextEncodeFmt(kTmplLoadTextLeft, TEXT_PARAM_TEXT1,
                                                            agentName.Data(), TEXT_PARAM_END)),
                     nullptr);
        FrPushHandler(warn, UiCtlTip, 0);
        FrSendMsg(warn, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kTmplLoadWarningColour), 0);
        FrSetZOrder(warn, 1);
        FrSendMsg(Child(TEMPLATES_LOAD_LIST), TEMPLATES_LIST_SET_AGENT, 0, 0);
        FrSendMsg(Child(TEMPLATES_LOAD_SUMMARY), TEMPLATES_SUMMARY_SET_AGENT, 0, 0);
        // With agent 0 this disables Load, and it invalidates the layout so that OnLayout gets to
        // place the new warning.
        Update();
    }

    Array<char16_t> agentName;
    // kind is fixed after creation; agent goes to 0 when the character leaves and is not set
    // again.
    uint32_t agent = 0, kind = TEMPLATE_TYPE_NONE;
};

// Subscribed events go straight to Event, and are dropped when the frame has no instance. Other
// messages take the usual instance route.
uint32_t pTmplLoadProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case PY_EVENT_SESSION:
        case TEMPLATES_EVENT_HERO_LEFT:
            if (msg->instance && *msg->instance)
                UiCtlInstanceGet<CTemplatesLoad>(msg)->Event(msg->msgId, w);
            return 0;
        default: {
            const uint32_t r = UiCtlInstanceProc<CTemplatesLoad>(msg, w, l);
            if (msg->msgId == FR_MSG_CREATE) FrPushHandler(msg->frameId, CtlDefProc, 0);
            return r;
        }
    }
}

}  // namespace

uint32_t TemplatesLoad(FrameMsg* msg, FrWord w, FrWord l) { return pTmplLoadProc(msg, w, l); }
