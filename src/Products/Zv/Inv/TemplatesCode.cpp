// The template code window.
#include "Products/Zv/Inv/TemplatesCode.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "Products/Zv/Inv/TemplatesHelpers.h"
#include "Products/Zv/Inv/TemplatesSave.h"
#include "Products/Zv/Inv/TemplatesSummary.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/AcctCliTemplate.h"
#include "client/game/AcctTemplate.h"
#include "client/game/CharCli.h"
#include "client/game/ItCli.h"
#include "client/game/PyCli.h"
#include "client/game/ConstText.h"

namespace {

// Runs a window that holds one template, of skills or of equipment, as an array of words and as
// the code text in its edit field. With an agent, the words are captured from the character and
// encoded into the field; without one, or after an edit, the field is decoded into the words. Both
// paths end in SetButtons, which decides what may be pressed, and in UpdateSummary, which passes
// the words to the summary child. A captured flag ties them together, because an equipment capture
// is finished by a later event. The window procedure routes two subscribed events to the object
// and leaves other messages to the control base.
constexpr uint32_t kTmplCodeTextLoad = 50491, kTmplCodeTextSave = 50492;
constexpr uint32_t kTmplCodeTextLink = 59954, kTmplCodeTextCodeLabel = 59956;
constexpr uint32_t kTmplCodeTextNameLabel = 50801, kTmplCodeTextEquipName = 59955;
constexpr uint32_t kTmplCodeTextSkillName = 44160;
constexpr uint32_t kTmplCodeTextEquipTitle = 58903, kTmplCodeTextSkillsTitle = 58904;
constexpr uint32_t kTmplCodeBtnStyle = 0x8300, kTmplCodeFieldStyle = 0x300;
// Ids 8 and 9 share the child id space of the TEMPLATES_CODE_* children, so they must stay
// distinct from those. The name word 5 is the tag of a text request, not a child id, although
// TEMPLATES_CODE_NAME has the same value.
constexpr uint32_t kTmplCodeCodeLabel = 8, kTmplCodeNameLabel = 9, kTmplCodeNameWord = 5;
constexpr uint32_t kTmplCodeNameMax = ACCT_TEMPLATE_PATH_CHARS;
constexpr float kTmplCodeFieldWidth = 300.0f, kTmplCodeBtnWidth = 100.0f, kTmplCodeGap = 6.0f;

// One window instance. The agent and kind are fixed at creation; the word arrays and the captured
// flag change with each capture, decode or rejected code.
class CTemplatesCode final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        // The create argument points to a word that in turn holds the request pointer, hence the
        // two steps. A null argument ends in the assert below.
        const auto* r = arg ? reinterpret_cast<const TemplatesCodeRequest*>(
                                  *reinterpret_cast<const FrWord*>(arg))
                            : nullptr;
        ASSERTMSG(r && r->kind < TEMPLATE_TYPE_NONE, "TemplatesCode: create record");
        agent = r->agent;
        kind = r->kind;
        TemplatesAgentName(agent, &agentName);
        Make(TEMPLATES_CODE_CLOSE, TEXT_CANCEL);
        Make(TEMPLATES_CODE_LOAD, kTmplCodeTextLoad);
        Make(TEMPLATES_CODE_SAVE, kTmplCodeTextSave);
        Make(TEMPLATES_CODE_LINK, kTmplCodeTextLink);
        // All children have to exist before Capture or Decode runs below, since these read the
        // code field, fill it and enable the buttons by child id.
        FrCreate(frameId, kTmplCodeFieldStyle, TEMPLATES_CODE_FIELD, UiCtlEdit, 0, nullptr);
        const FrameId name = FrCreate(frameId, 0, TEMPLATES_CODE_NAME, UiCtlEdit, 0, nullptr);
        CtlSend68W(name, kTmplCodeNameMax + 1);
        FrCreate(frameId, kTmplCodeBtnStyle, kTmplCodeCodeLabel, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTmplCodeTextCodeLabel)), nullptr);
        FrCreate(frameId, kTmplCodeBtnStyle, kTmplCodeNameLabel, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTmplCodeTextNameLabel)), nullptr);
        const FrameId summary = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, TEMPLATES_CODE_SUMMARY,
                                         TemplatesSummary, 0, nullptr);
        FrSendMsg(summary, TEMPLATES_SUMMARY_SET_AGENT, agent, 0);
        // An agent takes precedence: the request's code and name are then ignored. Without one,
        // the code text goes into the field first because Decode reads it back from there.
        if (agent) {
            Capture();
        } else {
            FrSendMsg(summary, TEMPLATES_SUMMARY_SET_NAME,
                      reinterpret_cast<FrWord>(r->name ? r->name : u""), 0);
            CtlEditSetText(name, r->name ? r->name : u"");
            CtlEditSetText(Child(TEMPLATES_CODE_FIELD), r->code.Count() ? r->code.Data() : u"");
            Decode();
        }
        UpdateSummary();
        FrSubscribe(frameId, ITEM_EVENT_RECORD_READY);
        FrSubscribe(frameId, PY_EVENT_SESSION);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n || n->code != 6) return;
        switch (n->childId) {
            case TEMPLATES_CODE_CLOSE:
                FrDestroy(frameId);
                return;
            case TEMPLATES_CODE_LOAD:
                Load();
                return;
            case TEMPLATES_CODE_SAVE:
                Save();
                return;
            case TEMPLATES_CODE_LINK:
                Link();
                return;
            // A change of the name goes through Decode as well, because the Link button's state
            // depends on the name field and is worked out in SetButtons.
            case TEMPLATES_CODE_FIELD:
            case TEMPLATES_CODE_NAME:
                Decode();
                return;
            default:
                return;
        }
    }
    void OnTextDecoded(FrWord w) override {
        const auto* d = reinterpret_cast<const FrTextDecodedMsg*>(w);
        // Accepts just the answer to the name request made in ShowCode, recognised by its tag
        // word.
        if (!d || d->word != kTmplCodeNameWord || !d->text) return;
        CtlEditSetText(Child(TEMPLATES_CODE_NAME), d->text);
        // The name field has just changed, so the Link button has to be worked out again.
        SetButtons(1);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // Vertical coordinates grow upwards here: top is the larger value, and r.top - r.bottom is
        // the height left.
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        // From the top: the button row, the code row, the name row.
        FrameRect row = r;
        MarginsConstraint btn{MARGINS_MIN_WIDTH, kTmplCodeBtnWidth, 0, 0, 0, 0, 0};
        // Buttons are placed from the right edge inwards, so Close is rightmost, followed by Save,
        // Load and Link. The row is a copy of r, so the width used up here is still there for the
        // lines below.
        for (uint32_t id : {TEMPLATES_CODE_CLOSE, TEMPLATES_CODE_SAVE, TEMPLATES_CODE_LOAD,
                            TEMPLATES_CODE_LINK}) {
            MarginsPlace(Child(id), MARGINS_TOP | MARGINS_RIGHT | MARGINS_CONSUME_WIDTH, &row,
                         &btn);
            // The gap is capped at the width left, so that a narrow window cannot turn the
            // rectangle inside out. The height insets below are capped in the same way.
            MarginsInset(MARGINS_RIGHT, &row, std::min(kTmplCodeGap, row.right - row.left));
        }
        FrSize size{0, 0};
        FrameRect probe = r;
        // Measures one button to learn the row height, on a scratch copy so that r itself stays
        // whole. A button 20 high takes 26 off the top of r, gap included.
        MarginsMeasure(Child(TEMPLATES_CODE_CLOSE), MARGINS_TOP | MARGINS_RIGHT, &probe, &size,
                       nullptr);
        MarginsInset(MARGINS_TOP, &r, std::min(size.height + kTmplCodeGap, r.top - r.bottom));
        // The summary takes its height from the bottom before the two field lines are laid out, so
        // these share what it leaves.
        MarginsPlace(Child(TEMPLATES_CODE_SUMMARY),
                     MARGINS_BOTTOM | MARGINS_CENTRE | MARGINS_CONSUME_HEIGHT, &r, nullptr);
        // Pass 0 lays out the code line and pass 1 the name line beneath it, as r shrinks from the
        // top after each pass.
        for (uint32_t pair : {0u, 1u}) {
            const uint32_t label = pair ? kTmplCodeNameLabel : kTmplCodeCodeLabel;
            const uint32_t field = pair ? TEMPLATES_CODE_NAME : TEMPLATES_CODE_FIELD;
            FrameRect line = r;
            FrSize f{0, 0};
            FrameRect p2 = r;
            MarginsMeasure(Child(field), MARGINS_TOP | MARGINS_LEFT, &p2, &f, nullptr);
            MarginsConstraint fixed{MARGINS_FIXED_WIDTH, kTmplCodeFieldWidth, 0, 0, 0, 0, 0};
            // The field goes first with its fixed 300 units at the right; the label then fills
            // whatever width remains. Swapped, the label would take the whole line.
            MarginsPlace(Child(field), MARGINS_TOP | MARGINS_RIGHT | MARGINS_CONSUME_WIDTH, &line,
                         &fixed);
            MarginsPlace(Child(label), MARGINS_TOP | MARGINS_FILL_WIDTH, &line, nullptr);
            MarginsInset(MARGINS_TOP, &r, std::min(f.height + kTmplCodeGap, r.top - r.bottom));
        }
    }

    // Handles the two subscribed events. A session event decodes the field again, since whether
    // Load is allowed depends on PyCliIsSessionActive.
    void Event(uint32_t id, FrWord w) {
        if (id == PY_EVENT_SESSION) {
            Decode();
            return;
        }
        // An equipment record arrived: the one asked for is taken once.
        const auto* rec = reinterpret_cast<const uint32_t*>(w);
        // Once captured is set, by an earlier record or by a decode of the field, a late record no
        // longer overwrites the template.
        if (captured || !agent || kind != TEMPLATE_TYPE_EQUIP || !rec) return;
        // The first word of the event names the inventory the record belongs to; records of other
        // inventories are ignored.
        if (rec[0] != GmItemOwnerOfAgent(agent)) return;
        CopyEquipRecord(rec[0]);
        captured = 1;
        ShowCode();
        UpdateSummary();
    }

private:
    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    void Make(uint32_t id, uint32_t text) {
        const FrameId b = FrCreate(frameId, kTmplCodeBtnStyle, id, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(b, TextEncodeId(text));
    }
    // Fetches the record and copies its rows into equip, closing the gaps left by dropped ones.
    // Row i starts at word 1 + 7 * i, so seven rows and the count span words 0 to 49, and both
    // arrays must be at least that long.
    void CopyEquipRecord(uint32_t inventory) {
        uint32_t record[ITEM_RECORD_WORDS] = {};
        const uint32_t ok = ItCliEquipRecordGet(inventory, record);
        ASSERTMSG(ok != 0, "TemplatesCode: the equipment record that arrived is missing");
        // The count stays as the item client gives it; rows of slots 7 and 8 are dropped.
        for (uint32_t& word : equip) word = 0;
        equip[0] = record[0];
        uint32_t out = 0;
        // All seven rows are scanned whatever the count says. With slots 0, 7 and 2 in the first
        // three rows, slot 0 goes to words 1 to 7 and slot 2 to words 8 to 14; rows never written
        // stay zero from the clearing above.
        for (uint32_t i = 0; i < 7; ++i) {
            const uint32_t* row = record + 1 + 7 * i;
            if (row[0] == 7 || row[0] == 8) continue;
            std::copy(row, row + 7, equip + 1 + 7 * out++);
        }
    }
    // Skills can be read at once and are shown straight away. Equipment is only requested here:
    // captured stays 0 until Event receives the matching record, and the summary shows an empty
    // entry meanwhile.
    void Capture() {
        if (kind == TEMPLATE_TYPE_SKILLS) {
            TemplatesCaptureSkills(agent, skills);
            captured = 1;
            ShowCode();
            return;
        }
        const uint32_t inventory = GmItemOwnerOfAgent(agent);
        ASSERTMSG(inventory != 0, "TemplatesCode: agent without an inventory");
        captured = 0;
        ItCliEquipRecordRequest(inventory);
    }
    // Encodes the held words into the code field. It does nothing before a capture, when the
    // arrays do not hold a template yet.
    void ShowCode() {
        if (!captured) return;
        Array<char16_t> code;
        if (kind == TEMPLATE_TYPE_SKILLS)
            AcctTemplateEncodeSkills(skills, &code);
        else
            AcctTemplateEncodeEquip(equip, &code);
        CtlEditSetText(Child(TEMPLATES_CODE_FIELD), code.Count() ? code.Data() : u"");
        // A name is proposed just for the controlled character. The text is requested here and
        // reaches the name field later, through OnTextDecoded.
        if (agent == CharCliGetControlledAgentId()) {
            const uint32_t text =
                kind == TEMPLATE_TYPE_EQUIP ? kTmplCodeTextEquipName : kTmplCodeTextSkillName;
            FrRequestText(frameId,
                          TextEncodeFmt(text, TEXT_PARAM_TEXT1, agentName.Data(), TEXT_PARAM_END),
                          kTmplCodeNameWord);
        }
        SetButtons(1);
    }
    // Replaces the held template with the one in the code field. The zeroed buffer has one
    // character more than the longest code, for the terminator.
    void Decode() {
        char16_t text[ACCT_TEMPLATE_CODE_MAX + 1] = {};
        CtlEditGetText(Child(TEMPLATES_CODE_FIELD), ACCT_TEMPLATE_CODE_MAX + 1, text);
        uint32_t status = ACCT_TEMPLATE_STATUS_PENDING;
        const uint32_t valid = kind == TEMPLATE_TYPE_SKILLS
                                   ? AcctTemplateDecodeSkills(text, skills, &status)
                                   : AcctTemplateDecodeEquip(text, equip, &status);
        // Must come before UpdateSummary: for a code that does not decode, SetButtons clears both
        // arrays, so the summary gets an empty template and not a half-decoded one.
        SetButtons(valid);
        captured = 1;
        UpdateSummary();
    }
    void UpdateSummary() {
        const FrameId summary = Child(TEMPLATES_CODE_SUMMARY);
        // The title carries the agent's name, so it is set only when the window was opened for an
        // agent.
        if (agent)
            FrSendMsg(summary, TEMPLATES_SUMMARY_SET_TITLE,
                      reinterpret_cast<FrWord>(
                          TextEncodeFmt(kind == TEMPLATE_TYPE_EQUIP ? kTmplCodeTextEquipTitle
                                                                    : kTmplCodeTextSkillsTitle,
                                        TEXT_PARAM_TEXT1, agentName.Data(), TEXT_PARAM_END)),
                      0);
        if (!captured)
            FrSendMsg(summary, TEMPLATES_SUMMARY_SET_ENTRY, 0, 0);
        else if (kind == TEMPLATE_TYPE_SKILLS)
            FrSendMsg(summary, TEMPLATES_SUMMARY_SET_SKILLS, reinterpret_cast<FrWord>(skills), 0);
        else
            FrSendMsg(summary, TEMPLATES_SUMMARY_SET_EQUIP, reinterpret_cast<FrWord>(equip), 0);
        FrInvalidate(frameId);
    }
    // Enables Load, Save and Link for the current template. A valid template may still not be
    // loadable: Load also needs a controlled character, a passed TemplatesCheckSkills and no
    // active session. With valid 0 all three are disabled and both arrays are wiped.
    void SetButtons(uint32_t valid) {
        const uint32_t own = CharCliGetControlledAgentId();
        uint32_t loadable = 0;
        if (valid && own) {
            if (kind == TEMPLATE_TYPE_SKILLS)
                loadable = TemplatesCheckSkills(own, skills, nullptr) && !PyCliIsSessionActive();
            // The item client sends no PvP item creation, so equipment is not applied.
            else
                loadable = 0;
        }
        FrEnable(Child(TEMPLATES_CODE_LOAD), valid && loadable);
        FrEnable(Child(TEMPLATES_CODE_SAVE), valid);
        FrEnable(Child(TEMPLATES_CODE_LINK), valid && CtlQuery66Zero(Child(TEMPLATES_CODE_NAME)));
        if (!valid) {
            for (uint32_t& word : skills) word = 0;
            for (uint32_t& word : equip) word = 0;
        }
    }
    void Load() {
        const uint32_t own = CharCliGetControlledAgentId();
        // The enabled state stands for the checks made in SetButtons, and TemplatesApplySkills
        // asserts that the template passes them, so a disabled button must not get further.
        if (!own || !FrIsEnabled(Child(TEMPLATES_CODE_LOAD))) return;
        if (kind == TEMPLATE_TYPE_SKILLS) TemplatesApplySkills(own, skills);
    }
    // The view's save event carries the kind and the agent (0 here): the
    // template goes to the save dialog through its offer.
    void Save() {
        // The offer has to precede the broadcast, which carries the kind but not the template
        // words.
        TemplatesSaveOffer(kind, kind == TEMPLATE_TYPE_EQUIP ? equip : skills);
        FrBroadcast(TEMPLATES_EVENT_SAVE, kind, 0);
    }
    void Link() {
        // Sized for an equipment template but also used for a skill one, so the skill template
        // must not become the longer of the two. The copy lets the skills be replaced for the link
        // while the window keeps its own.
        uint32_t copy[ACCT_EQUIP_TEMPLATE_WORDS] = {};
        Array<char16_t> code;
        if (kind == TEMPLATE_TYPE_SKILLS) {
            std::copy(skills, skills + ACCT_SKILL_TEMPLATE_WORDS, copy);
            // Words 27 to 34 are the eight skill slots; each is mapped to its base skill before
            // encoding.
            for (uint32_t s = 0; s < 8; ++s) copy[27 + s] = TemplatesBaseSkill(copy[27 + s]);
            AcctTemplateEncodeSkills(copy, &code);
        } else {
            AcctTemplateEncodeEquip(equip, &code);
        }
        char16_t name[kTmplCodeNameMax + 1] = {};
        CtlEditGetText(Child(TEMPLATES_CODE_NAME), kTmplCodeNameMax + 1, name);
        Array<char16_t> link;
        TemplatesCodeLinkText(name, code.Count() ? code.Data() : u"", &link);
        // The link text is a local array that ends with this method, so a receiver that wants to
        // keep the text has to copy it during the broadcast.
        FrBroadcast(TEMPLATES_EVENT_CHAT_INSERT, reinterpret_cast<FrWord>(link.Data()), 0);
    }

    // Word 0 is the row count, followed by seven rows of seven words: slot, PvP item index or 0,
    // upgrade count, three upgrades and one more word handed on when the item is created.
    uint32_t equip[ACCT_EQUIP_TEMPLATE_WORDS] = {};
    // Words 0 and 1 are the primary and secondary profession, 2 the attribute count, 3 to 14 the
    // attribute ids, 15 to 26 their ranks and 27 to 34 the skills.
    uint32_t skills[ACCT_SKILL_TEMPLATE_WORDS] = {};
    Array<char16_t> agentName;
    // An agent of 0 means the template came as text. captured is 1 once the arrays have been
    // filled by a capture or a decode, even if a bad code then cleared them.
    uint32_t agent = 0, captured = 0, kind = TEMPLATE_TYPE_NONE;
};

uint32_t pTmplCodeProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case ITEM_EVENT_RECORD_READY:
        case PY_EVENT_SESSION:
            // An event can be answered only once the frame has its object, so a missing instance
            // is passed over.
            if (msg->instance && *msg->instance)
                UiCtlInstanceGet<CTemplatesCode>(msg)->Event(msg->msgId, w);
            return 0;
        default: {
            const uint32_t r = UiCtlInstanceProc<CTemplatesCode>(msg, w, l);
            // CtlDefProc is pushed after the base procedure has handled the create message, so the
            // object has been set up by then.
            if (msg->msgId == FR_MSG_CREATE) FrPushHandler(msg->frameId, CtlDefProc, 0);
            return r;
        }
    }
}

}  // namespace

// Builds the link with its terminator, which counts as an element of the array. The name "A;B[1]"
// with the code "XY" gives "[AB1;XY]". A null name or code counts as empty, and the code is copied
// unfiltered.
void TemplatesCodeLinkText(const char16_t* name, const char16_t* code, Array<char16_t>* out) {
    out->Clear();
    out->Append(u'[');
    for (const char16_t* c = name; c && *c; ++c)
        if (*c != u';' && *c != u'[' && *c != u']') out->Append(*c);
    out->Append(u';');
    for (const char16_t* c = code; c && *c; ++c) out->Append(*c);
    out->Append(u']');
    out->Append(u'\0');
}

uint32_t TemplatesCode(FrameMsg* msg, FrWord w, FrWord l) { return pTmplCodeProc(msg, w, l); }
