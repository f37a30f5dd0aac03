// The template save dialog.
#include "Products/Zv/Inv/TemplatesSave.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "Products/Zv/Inv/TemplatesDialog.h"
#include "Products/Zv/Inv/TemplatesHelpers.h"
#include "Products/Zv/Inv/TemplatesList.h"
#include "Products/Zv/Inv/TemplatesSummary.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/AcctCliTemplate.h"
#include "client/game/AcctTemplate.h"
#include "client/game/CharCli.h"
#include "client/game/ItCli.h"
#include "client/game/ConstText.h"

namespace {

// Runs a dialog that saves a skill or equipment template under a typed name in the list's current
// folder. The content comes from one of three sources: skills captured at creation, equipment
// requested at creation and delivered later by an event, or, without an agent, a template left
// earlier through TemplatesSaveOffer. The captured flag says that the content is in place, and the
// Save button stays disabled until then. Name field and list are kept in step both ways, with
// quiet preventing the dialog's own edits from counting as typing. Save writes the file, reports
// by chat and closes.
constexpr uint32_t kTmplSaveTextSave = 50492, kTmplSaveTextName = 50801;
constexpr uint32_t kTmplSaveTextSaved = 50529, kTmplSaveTextFileFailed = 54103;
constexpr uint32_t kTmplSaveTextBadName = 54104, kTmplSaveTextWarning = 55528;
constexpr uint32_t kTmplSaveTextEquipTitle = 58903, kTmplSaveTextSkillsTitle = 58904;
constexpr uint32_t kTmplSavePath = ACCT_TEMPLATE_PATH_CHARS;
// Codes the name field sends besides 6, its change notification.
constexpr uint32_t kTmplSaveNotifyEnter = 9, kTmplSaveNotifyEscape = 10;
constexpr uint32_t kTmplSaveLabelColour = 0xFFFFEAB8, kTmplSaveWarningColour = 0xFFFC423B;

// A single waiting template. kind TEMPLATE_TYPE_NONE marks the slot as empty; for skills just the
// first ACCT_SKILL_TEMPLATE_WORDS words count.
struct TmplSaveOffer {
    uint32_t kind = TEMPLATE_TYPE_NONE;
    uint32_t words[ACCT_EQUIP_TEMPLATE_WORDS] = {};
};
// The static local makes one slot shared by TemplatesSaveOffer and the dialogs, so an offer can be
// made before a dialog exists.
TmplSaveOffer& pTmplSaveOffer() {
    static TmplSaveOffer offer;
    return offer;
}

class CTemplatesSave final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        // The creation word is a pointer to {kind, agent}, and arg points at that word. An agent
        // of 0 is allowed here and selects the offered template.
        const auto* r =
            arg ? reinterpret_cast<const uint32_t*>(*reinterpret_cast<const FrWord*>(arg))
                : nullptr;
        ASSERTMSG(r && r[0] < TEMPLATE_TYPE_NONE, "TemplatesSave: create record");
        kind = r[0];
        agent = r[1];
        if (agent) {
            TemplatesAgentName(agent, &agentName);
            if (kind == TEMPLATE_TYPE_EQUIP) {
                const uint32_t inventory = GmItemOwnerOfAgent(agent);
                ASSERTMSG(inventory != 0, "TemplatesSave: agent without an inventory");
                // The record comes later with ITEM_EVENT_RECORD_READY. Until then captured stays 0
                // and Save can't be used, while skills are ready at once.
                ItCliEquipRecordRequest(inventory);
            } else {
                TemplatesCaptureSkills(agent, skills);
                captured = 1;
            }
        }
        // Without an agent the template is the one offered for this kind, if any.
        TmplSaveOffer& offer = pTmplSaveOffer();
        // An offer of the other kind stays in the slot for a later dialog, and a dialog with an
        // agent leaves the slot alone.
        if (!agent && offer.kind == kind) {
            if (kind == TEMPLATE_TYPE_EQUIP)
                std::copy(offer.words, offer.words + ACCT_EQUIP_TEMPLATE_WORDS, equip);
            else
                std::copy(offer.words, offer.words + ACCT_SKILL_TEMPLATE_WORDS, skills);
            captured = 1;
            // Empties the slot, so that one offer fills one dialog.
            offer = TmplSaveOffer{};
        }
        TemplatesDlgButton(frameId, TEMPLATES_SAVE_CLOSE, TEXT_CANCEL);
        FrShow(TemplatesDlgButton(frameId, TEMPLATES_SAVE_FOLDER, TEMPLATES_TEXT_FOLDER), 0);
        TemplatesDlgButton(frameId, TEMPLATES_SAVE_OK, kTmplSaveTextSave);
        TemplatesDlgButton(frameId, TEMPLATES_SAVE_REFRESH, TEMPLATES_TEXT_REFRESH);
        const FrameId name = FrCreate(frameId, 0, TEMPLATES_SAVE_NAME, UiCtlEdit, 0, nullptr);
        // Matches the buffer size that Name and its callers use.
        CtlSend68W(name, kTmplSavePath + 1);
        const FrameId list = FrCreate(frameId, 0, TEMPLATES_SAVE_LIST, TemplatesList, 0, nullptr);
        FrSendMsg(list, TEMPLATES_LIST_SET_KIND, kind, 0);
        const FrameId label =
            FrCreate(frameId, 0, TEMPLATES_SAVE_LABEL, CtlTextProc,
                     reinterpret_cast<FrWord>(TextEncodeId(kTmplSaveTextName)), nullptr);
        FrSendMsg(label, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kTmplSaveLabelColour), 0);
        FrCreate(frameId, 0x500, TEMPLATES_SAVE_SUMMARY, TemplatesSummary, 0, nullptr);
        // Both updates look up children by id, so they run after the children have been created.
        UpdateButtons();
        UpdateSummary();
        FrSubscribe(frameId, TEMPLATES_EVENT_HERO_LEFT);
        FrSubscribe(frameId, ITEM_EVENT_RECORD_READY);
    }
    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    // The preset {0, 1} stands for a file with id 0: no existing template is selected, but the
    // dialog is in file mode and can save a new name.
    TemplatesListSelection Selection() const {
        TemplatesListSelection s{0, 1};
        FrSendMsg(Child(TEMPLATES_SAVE_LIST), TEMPLATES_LIST_GET_SELECTION,
                  reinterpret_cast<FrWord>(&s), 0);
        return s;
    }
    // out must have room for kTmplSavePath + 1 units.
    void Name(char16_t* out) const {
        CtlEditGetText(Child(TEMPLATES_SAVE_NAME), kTmplSavePath + 1, out);
    }
    // Begins from the resting state, Save shown but disabled and the folder button hidden, and
    // departs from it when content is captured. A file selection enables Save if the name field
    // isn't empty; a folder selection replaces Save with the folder button.
    void UpdateButtons() {
        const FrameId save = Child(TEMPLATES_SAVE_OK), folder = Child(TEMPLATES_SAVE_FOLDER);
        FrShow(save, 1);
        FrEnable(save, 0);
        FrShow(folder, 0);
        if (captured) {
            const TemplatesListSelection s = Selection();
            if (s.isFile) {
                FrEnable(save, CtlQuery66Zero(Child(TEMPLATES_SAVE_NAME)) != 0);
            } else {
                // Save is also still disabled from above, so activating a folder row, which sends
                // the Save notification, does not save.
                FrShow(save, 0);
                TemplatesDlgFolderButton(folder, 1, s.id);
            }
        }
        FrInvalidateLayout(frameId);
    }
    // The title is the typed name if there is one, else a text with the character's name, else a
    // fixed text. The content is sent again on each call, or entry 0 while nothing is captured.
    void UpdateSummary() {
        char16_t name[kTmplSavePath + 1] = {};
        Name(name);
        EncodedText title;
        if (name[0])
            title = TextEncodeFmt(8, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
        else if (agentName.Count() > 1)
            title = TextEncodeFmt(
                kind == TEMPLATE_TYPE_EQUIP ? kTmplSaveTextEquipTitle : kTmplSaveTextSkillsTitle,
                TEXT_PARAM_TEXT1, agentName.Data(), TEXT_PARAM_END);
        else
            title = TextEncodeId(3);
        const FrameId summary = Child(TEMPLATES_SAVE_SUMMARY);
        FrSendMsg(summary, TEMPLATES_SUMMARY_SET_TITLE, reinterpret_cast<FrWord>(title), 0);
        if (!captured)
            FrSendMsg(summary, TEMPLATES_SUMMARY_SET_ENTRY, 0, 0);
        else if (kind == TEMPLATE_TYPE_EQUIP)
            FrSendMsg(summary, TEMPLATES_SUMMARY_SET_EQUIP, reinterpret_cast<FrWord>(equip), 0);
        else
            FrSendMsg(summary, TEMPLATES_SUMMARY_SET_SKILLS, reinterpret_cast<FrWord>(skills), 0);
    }
    void Select(uint32_t id, uint32_t isFile) {
        const TemplatesListSelection s{id, isFile};
        FrSendMsg(Child(TEMPLATES_SAVE_LIST), TEMPLATES_LIST_SELECT, reinterpret_cast<FrWord>(&s),
                  0);
    }
    // The current folder in the store's form: "" for the root, else "\A\B".
    void Folder(char16_t* out) const {
        FrSendMsg(Child(TEMPLATES_SAVE_LIST), TEMPLATES_LIST_GET_PATH,
                  reinterpret_cast<FrWord>(out), 0);
        // The list's path can end in a separator, which the store's folder searches don't take:
        // "\A\" becomes "\A", and "\" becomes the empty root.
        const uint32_t n = StrLenW(out);
        if (n > 0 && out[n - 1] == u'\\') out[n - 1] = 0;
    }
    // Sets the name field without treating the change as typing.
    void SetName(const char16_t* text) {
        // Setting the text can raise the same notification as typing, which ends up in NameTyped
        // while this call is still running. The counter makes it return at once; without it,
        // choosing a row would feed back into the list's selection.
        ++quiet;
        CtlEditSetText(Child(TEMPLATES_SAVE_NAME), text);
        --quiet;
    }
    // Brings the list in line with what was typed. A name ending in a backslash selects a folder;
    // other names select the file of that name, if the current folder has one.
    void NameTyped() {
        if (quiet) return;
        char16_t name[kTmplSavePath + 1] = {};
        Name(name);
        char16_t folder[kTmplSavePath] = {};
        Folder(folder);
        const uint32_t n = StrLenW(name);
        if (n > 0 && name[n - 1] == u'\\') {
            // Drops the separator so that the rest can be compared: typed "Abc\" looks for a
            // folder "Abc".
            name[n - 1] = 0;
            uint32_t id = 0;
            // id is both the cursor and the result: it starts at 0, holds the match on break, and
            // is taken to be 0 again when the search runs out.
            while (AcctCliTemplateNextFolder(kind, folder, &id)) {
                const char16_t* path = AcctCliTemplateFolderPath(id);
                const char16_t* last = path;
                // Finds the last path component, the part after the final backslash: "\A\B" gives
                // "B". A path without one is compared whole.
                for (const char16_t* c = path; *c; ++c)
                    if (*c == u'\\') last = c + 1;
                if (StrCmpIW(last, name) == 0) break;
            }
            // An unknown folder leaves the text and the selection as they are, so typing can go
            // on. ".." is let through with id 0.
            if (id == 0 && StrCmpIW(name, u"..") != 0) return;
            Select(id, 0);
            // The text was a command to the list and not a file name, so it is cleared, quietly.
            SetName(u"");
            UpdateButtons();
            UpdateSummary();
            return;
        }
        uint32_t id = 0;
        // The comparison ignores case. Without a match id ends as 0, and Select(0, 1) leaves the
        // list in file mode with no template chosen.
        while (AcctCliTemplateNextFile(kind, folder, &id))
            if (StrCmpIW(AcctCliTemplateName(id), name) == 0) break;
        Select(id, 1);
        UpdateButtons();
        UpdateSummary();
    }
    // Follows the list's selection in the name field: a file puts its name there, a folder clears
    // it, and the parent folder row keeps what was typed.
    void ItemSelected(const TemplatesListSelection* s) {
        if (!s) return;
        if (s->isFile)
            SetName(AcctCliTemplateName(s->id));
        else if (s->id != TEMPLATES_PARENT_FOLDER)
            SetName(u"");
        UpdateButtons();
        UpdateSummary();
    }
    // Content is not checked here; callers rely on Save being enabled, which needs captured. An
    // empty name returns with the dialog still open.
    void Save() {
        char16_t folder[kTmplSavePath] = {};
        // Uses the list's path as it stands, not Folder, because the trailing separator is needed
        // to join the name: "\A\" and "x" give "\A\x".
        FrSendMsg(Child(TEMPLATES_SAVE_LIST), TEMPLATES_LIST_GET_PATH,
                  reinterpret_cast<FrWord>(folder), 0);
        char16_t name[kTmplSavePath + 1] = {};
        Name(name);
        if (!name[0]) return;
        // With N = kTmplSavePath, a folder of up to N - 1 characters, a name of up to N and the
        // terminator need 2N units.
        char16_t path[2 * kTmplSavePath + 1] = {};
        StrCopyW(path, folder, kTmplSavePath);
        StrCopyW(path + StrLenW(path), name, kTmplSavePath + 1);
        uint32_t status = ACCT_TEMPLATE_STATUS_PENDING;
        const uint32_t ok = kind == TEMPLATE_TYPE_EQUIP
                                ? AcctCliTemplateSaveEquip(0, path, equip, &status)
                                : AcctCliTemplateSaveSkills(0, path, skills, &status);
        const uint32_t text = ok                                    ? kTmplSaveTextSaved
                              : status == ACCT_TEMPLATE_STATUS_FILE ? kTmplSaveTextFileFailed
                                                                    : kTmplSaveTextBadName;
        TemplatesDlgChat(TextEncodeFmt(text, TEXT_PARAM_TEXT1, TemplatesTypeName(0, kind),
                                       TEXT_PARAM_STR2, path, TEXT_PARAM_END));
        // Closes after a failure too; the chat line, formatted before this, tells the outcome.
        FrDestroy(frameId);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        switch (n->childId) {
            case TEMPLATES_SAVE_CLOSE:
                if (n->code == 6) FrDestroy(frameId);
                return;
            case TEMPLATES_SAVE_FOLDER:
                if (n->code != 6) return;
                FrSendMsg(Child(TEMPLATES_SAVE_LIST), TEMPLATES_LIST_OPEN, 0, 0);
                UpdateButtons();
                return;
            case TEMPLATES_SAVE_OK:
                // The enabled test also covers Enter in the name field and an activated row, which
                // send this notification without a click.
                if (n->code == 6 && FrIsEnabled(Child(TEMPLATES_SAVE_OK))) Save();
                return;
            case TEMPLATES_SAVE_REFRESH:
                if (n->code == 6)
                    FrSendMsg(Child(TEMPLATES_SAVE_LIST), TEMPLATES_LIST_REFRESH, 0, 0);
                return;
            case TEMPLATES_SAVE_NAME:
                if (n->code == 6) NameTyped();
                // Enter acts as a click on whichever button is showing: Save in file mode, the
                // folder button when a folder is selected. Save's own enabled test still applies.
                if (n->code == kTmplSaveNotifyEnter)
                    FrNotifyParent(
                        Child(FrIsShown(Child(TEMPLATES_SAVE_OK)) ? TEMPLATES_SAVE_OK
                                                                  : TEMPLATES_SAVE_FOLDER),
                        6, 0, 0);
                if (n->code == kTmplSaveNotifyEscape) FrSetFocus(0);
                return;
            case TEMPLATES_SAVE_LIST:
                if (n->code == TEMPLATES_LIST_NOTIFY_CHANGED) {
                    UpdateButtons();
                    UpdateSummary();
                }
                if (n->code == TEMPLATES_LIST_NOTIFY_ACTIVATE)
                    FrNotifyParent(Child(TEMPLATES_SAVE_OK), 6, 0, 0);
                if (n->code == TEMPLATES_LIST_NOTIFY_SELECTED)
                    ItemSelected(reinterpret_cast<const TemplatesListSelection*>(n->word1));
                return;
            default:
                return;
        }
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        TemplatesDlgButtonRow(frameId, &r,
                              {TEMPLATES_SAVE_CLOSE, TEMPLATES_SAVE_OK, TEMPLATES_SAVE_FOLDER},
                              {TEMPLATES_SAVE_REFRESH});
        MarginsInset(MARGINS_TOP, &r, std::min(2.0f, r.top - r.bottom));
        // The label and name share one line. They are placed in a copy, so r keeps its full height
        // until the line is taken off below.
        FrameRect row = r;
        MarginsPlace(Child(TEMPLATES_SAVE_LABEL),
                     MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_WIDTH, &row, nullptr);
        MarginsInset(MARGINS_LEFT, &row, std::min(5.0f, row.right - row.left));
        MarginsConstraint c{0, 0, 0, 0, 0, 0, 0};
        MarginsPlace(Child(TEMPLATES_SAVE_NAME), MARGINS_TOP | MARGINS_FILL_WIDTH, &row, &c);
        // outHeight is the height the name field received. A field of 20 lowers the top by 23, or
        // by the height left if that is less.
        MarginsInset(MARGINS_TOP, &r, std::min(c.outHeight + 3.0f, r.top - r.bottom));
        // The summary takes the bottom, a warning if present goes above it, and the list gets what
        // remains in between.
        MarginsPlace(Child(TEMPLATES_SAVE_SUMMARY),
                     MARGINS_BOTTOM | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r, nullptr);
        MarginsInset(MARGINS_BOTTOM, &r, std::min(4.0f, r.top - r.bottom));
        if (const FrameId warning = Child(TEMPLATES_SAVE_WARNING))
            MarginsPlace(warning, MARGINS_BOTTOM | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r,
                         nullptr);
        FrSetPosition(Child(TEMPLATES_SAVE_LIST), FrPoint{r.left, r.bottom},
                      FrSize{r.right - r.left, r.top - r.bottom});
    }

    void Event(uint32_t id, FrWord w) {
        // The two events lay out their record differently: rec[0] is the inventory for a ready
        // record, rec[1] the agent for a departure.
        const auto* rec = reinterpret_cast<const uint32_t*>(w);
        if (!rec) return;
        if (id == ITEM_EVENT_RECORD_READY) {
            // The first record that arrives is kept; later ones do not replace the content that
            // the user is about to save.
            if (captured || !agent || kind != TEMPLATE_TYPE_EQUIP) return;
            if (rec[0] != GmItemOwnerOfAgent(agent)) return;
            uint32_t record[ITEM_RECORD_WORDS] = {};
            const uint32_t ok = ItCliEquipRecordGet(rec[0], record);
            ASSERTMSG(ok != 0, "TemplatesSave: the equipment record that arrived is missing");
            equip[0] = record[0];
            uint32_t out = 0;
            // Copies seven rows of seven words that follow the first word, leaving out rows that
            // start with 7 or 8 and closing the gaps. If row 2 is left out, row 3 moves from word
            // 1 + 21 = 22 to word 1 + 14 = 15. Rows left over at the end keep their initial zeros.
            for (uint32_t i = 0; i < 7; ++i) {
                const uint32_t* row = record + 1 + 7 * i;
                if (row[0] == 7 || row[0] == 8) continue;
                std::copy(row, row + 7, equip + 1 + 7 * out++);
            }
            captured = 1;
            UpdateButtons();
            UpdateSummary();
            return;
        }
        if (rec[1] != agent || !agent) return;
        // From here a late equipment record is ignored too, so equipment not captured by now won't
        // be.
        agent = 0;
        // Captured content is a copy and can still be saved without the character, so the warning
        // is needed just when nothing was captured.
        if (!captured) {
            const FrameId warn = FrCreate(
                frameId, 0x9080, TEMPLATES_SAVE_WARNING, CtlTextProc,
                reinterpret_cast<FrWord>(TextEncodeFmt(kTmplSaveTextWarning, TEXT_PARAM_TEXT1,
                                                       agentName.Data(), TEXT_PARAM_END)),
                nullptr);
            FrPushHandler(warn, UiCtlTip, 0);
            FrSendMsg(warn, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kTmplSaveWarningColour), 0);
            FrSetZOrder(warn, 1);
        }
        FrSendMsg(Child(TEMPLATES_SAVE_LIST), TEMPLATES_LIST_SET_AGENT, 0, 0);
        // Also invalidates the layout, which gets a new warning placed.
        UpdateButtons();
    }

    uint32_t equip[ACCT_EQUIP_TEMPLATE_WORDS] = {};
    uint32_t skills[ACCT_SKILL_TEMPLATE_WORDS] = {};
    Array<char16_t> agentName;
    // captured is 1 once equip or skills, whichever fits kind, holds the content. quiet is above 0
    // while SetName runs.
    uint32_t agent = 0, kind = TEMPLATE_TYPE_NONE, captured = 0, quiet = 0;
};

// The two subscribed events bypass the instance procedure and are dropped when no instance is
// attached to the frame.
uint32_t pTmplSaveProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case ITEM_EVENT_RECORD_READY:
        case TEMPLATES_EVENT_HERO_LEFT:
            if (msg->instance && *msg->instance)
                UiCtlInstanceGet<CTemplatesSave>(msg)->Event(msg->msgId, w);
            return 0;
        default: {
            const uint32_t r = UiCtlInstanceProc<CTemplatesSave>(msg, w, l);
            if (msg->msgId == FR_MSG_CREATE) FrPushHandler(msg->frameId, CtlDefProc, 0);
            return r;
        }
    }
}

}  // namespace

uint32_t TemplatesSave(FrameMsg* msg, FrWord w, FrWord l) { return pTmplSaveProc(msg, w, l); }

// Leaves a template for the next save dialog of this kind that is created without an agent. The
// words are copied, so the caller's array may go away afterwards, and a new offer replaces one
// still waiting.
void TemplatesSaveOffer(uint32_t kind, const uint32_t* words) {
    ASSERTMSG(kind < TEMPLATE_TYPE_NONE && words, "TemplatesSaveOffer: kind and template");
    TmplSaveOffer& offer = pTmplSaveOffer();
    offer.kind = kind;
    // words must hold at least this many entries. Whatever lies beyond them in the slot is not
    // read for this kind.
    const uint32_t n =
        kind == TEMPLATE_TYPE_EQUIP ? ACCT_EQUIP_TEMPLATE_WORDS : ACCT_SKILL_TEMPLATE_WORDS;
    std::copy(words, words + n, offer.words);
}
