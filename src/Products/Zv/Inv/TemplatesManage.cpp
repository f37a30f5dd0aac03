// The template manager, its pages and the rename dialog.
#include "Products/Zv/Inv/TemplatesManage.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Inv/TemplatesDialog.h"
#include "Products/Zv/Inv/TemplatesHelpers.h"
#include "Products/Zv/Inv/TemplatesList.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/game/AcctCliTemplate.h"
#include "client/game/ConstText.h"

namespace {

// Runs the template manager as three nested frames: a window with two tabs, a page per template
// kind, and a modal rename dialog opened by a page. A page derives its buttons from the list's
// selection in Update and deletes directly. The rename dialog knows just the template's id, so it
// asks its page for the current folder and the kind through notifications that carry a pointer to
// fill. A page's Close travels upwards: page to tab control, tab control to window, which destroys
// itself.
constexpr uint32_t kTmplMgrTextDelete = 54202, kTmplMgrTextRename = 63266;
constexpr uint32_t kTmplMgrTextRenameLabel = 63267, kTmplMgrTextRenameCaption = 63268;
constexpr uint32_t kTmplMgrTextSkillsTab = 54206, kTmplMgrTextEquipTab = 54205;
constexpr uint32_t kTmplMgrTextDeleted = 54102, kTmplMgrTextDeleteFile = 54100;
constexpr uint32_t kTmplMgrTextDeleteOther = 54101, kTmplMgrTextRenamed = 63269;
constexpr uint32_t kTmplMgrTextRenameFailed = 63270;
// Buffer length in char16_t units, terminator included, for a folder path or a stored name. Typed
// names get one unit more.
constexpr uint32_t kTmplMgrPath = ACCT_TEMPLATE_PATH_CHARS;
// Questions from the rename dialog to its page; word1 points at the buffer or variable for the
// answer, which must be written before FrNotifyParent returns. 6 is also the click code, but the
// page tells them apart by childId.
constexpr uint32_t kTmplMgrNotifyFolder = 6, kTmplMgrNotifyKind = 7;
constexpr float kTmplMgrGap = 2.0f;

// ---- Rename dialog ---------------------------------------------------------------------------

class CTemplatesRename final : public UiCtlInstance {
public:
    // arg points at the word given to FrCreate, here the template id itself and not a pointer to a
    // record.
    void OnCreate(FrWord arg) override {
        entry = arg ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(arg)) : 0;
        TemplatesDlgButton(frameId, TEMPLATES_RENAME_CANCEL, TEXT_CANCEL);
        // Starts disabled because the field starts empty; OnChildNotify enables it as the text
        // changes.
        FrEnable(TemplatesDlgButton(frameId, TEMPLATES_RENAME_OK, kTmplMgrTextRename), 0);
        const FrameId field = FrCreate(frameId, 0, TEMPLATES_RENAME_FIELD, UiCtlEdit, 0, nullptr);
        // The same count as the typed buffer in Rename; keep the two in step.
        CtlSend68W(field, kTmplMgrPath + 1);
        FrCreate(frameId, 0, TEMPLATES_RENAME_LABEL, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTmplMgrTextRenameLabel)), nullptr);
        FrSetCaption(frameId, TextEncodeFmt(kTmplMgrTextRenameCaption, TEXT_PARAM_STR1,
                                            AcctCliTemplateName(entry), TEXT_PARAM_END));
        FrSetFocus(field);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // One code covers button clicks and changes of the field, so childId decides what
        // happened.
        if (!n || n->code != 6) return;
        if (n->childId == TEMPLATES_RENAME_CANCEL) {
            FrDestroy(frameId);
        } else if (n->childId == TEMPLATES_RENAME_FIELD) {
            FrEnable(FrGetChild(frameId, TEMPLATES_RENAME_OK),
                     CtlQuery66Zero(FrGetChild(frameId, TEMPLATES_RENAME_FIELD)) != 0);
        } else if (n->childId == TEMPLATES_RENAME_OK) {
            Rename();
        }
    }
    // Joins the page's current folder and the typed name into a full path, renames the entry to
    // it, reports by chat and closes. With folder "\A\" and typed "x" the path is "\A\x"; the
    // separator comes from the list's path, as none is added here.
    void Rename() {
        char16_t folder[kTmplMgrPath] = {};
        FrNotifyParent(frameId, kTmplMgrNotifyFolder, reinterpret_cast<FrWord>(folder), 0);
        char16_t typed[kTmplMgrPath + 1] = {};
        CtlEditGetText(FrGetChild(frameId, TEMPLATES_RENAME_FIELD), kTmplMgrPath + 1, typed);
        // The folder has at most N - 1 characters and the typed name at most N, with N =
        // kTmplMgrPath. Joined and terminated they need 2N units, which fits in 2N + 1.
        char16_t path[2 * kTmplMgrPath + 1] = {};
        StrCopyW(path, folder, kTmplMgrPath);
        StrCopyW(path + StrLenW(path), typed, kTmplMgrPath + 1);
        // Copied before the rename, because the entry's name in the store is what the rename
        // changes and the chat line quotes the old one.
        char16_t old[kTmplMgrPath] = {};
        StrCopyW(old, AcctCliTemplateName(entry), kTmplMgrPath);
        uint32_t status = ACCT_TEMPLATE_STATUS_PENDING;
        AcctCliTemplateRename(entry, path, &status);
        // Preset to the out-of-range value, so that an unanswered question is noticed below and
        // falls back to kind 0 for the type name.
        uint32_t kind = TEMPLATE_TYPE_NONE;
        FrNotifyParent(frameId, kTmplMgrNotifyKind, reinterpret_cast<FrWord>(&kind), 0);
        const EncodedText type = TemplatesTypeName(0, kind < TEMPLATE_TYPE_NONE ? kind : 0);
        // Success is read from status still being PENDING after the call; the return value is not
        // used.
        if (status == ACCT_TEMPLATE_STATUS_PENDING)
            TemplatesDlgChat(TextEncodeFmt(kTmplMgrTextRenamed, TEXT_PARAM_TEXT1, type,
                                           TEXT_PARAM_STR2, old, TEXT_PARAM_STR3, path,
                                           TEXT_PARAM_END));
        else
            TemplatesDlgChat(TextEncodeFmt(kTmplMgrTextRenameFailed, TEXT_PARAM_TEXT1, type,
                                           TEXT_PARAM_STR2, old, TEXT_PARAM_END));
        // The dialog closes on failure too, so another attempt starts from the page's Rename
        // button.
        FrDestroy(frameId);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        TemplatesDlgButtonRow(frameId, &r, {TEMPLATES_RENAME_CANCEL, TEMPLATES_RENAME_OK}, {});
        // A copy, so that the label takes its width from this line alone; the field then fills
        // what is left to its right.
        FrameRect row = r;
        MarginsPlace(FrGetChild(frameId, TEMPLATES_RENAME_LABEL),
                     MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_WIDTH, &row, nullptr);
        // The gap is one font height, capped by the width left: a height of 14 with 10 remaining
        // gives 10.
        MarginsInset(MARGINS_LEFT, &row, std::min(FrGetFontHeight(frameId), row.right - row.left));
        MarginsPlace(FrGetChild(frameId, TEMPLATES_RENAME_FIELD), MARGINS_TOP | MARGINS_FILL_WIDTH,
                     &row, nullptr);
    }

    // Id of the template being renamed, set once at creation.
    uint32_t entry = 0;
};

// UiCtlDlg is pushed once the instance has handled creation; r keeps the instance's own result.
uint32_t pTmplRenameProc(FrameMsg* msg, FrWord w, FrWord l) {
    const uint32_t r = UiCtlInstanceProc<CTemplatesRename>(msg, w, l);
    if (msg->msgId == FR_MSG_CREATE) FrPushHandler(msg->frameId, UiCtlDlg, 0x41);
    return r;
}

// ---- Page ------------------------------------------------------------------------------------

class CTemplatesManagePage final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        // The kind is passed by value as the creation word. A null arg gives kind 0, which passes
        // the check below.
        kind = arg ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(arg)) : 0;
        ASSERTMSG(kind < TEMPLATE_TYPE_NONE, "TemplatesManagePage: kind");
        TemplatesDlgButton(frameId, TEMPLATES_PAGE_CLOSE, TEXT_CLOSE);
        // Delete and Rename start disabled and the folder button hidden, which is set by hand
        // because creation does not call Update.
        FrEnable(TemplatesDlgButton(frameId, TEMPLATES_PAGE_DELETE, kTmplMgrTextDelete), 0);
        FrShow(TemplatesDlgButton(frameId, TEMPLATES_PAGE_FOLDER, TEMPLATES_TEXT_FOLDER), 0);
        TemplatesDlgButton(frameId, TEMPLATES_PAGE_REFRESH, TEMPLATES_TEXT_REFRESH);
        FrEnable(TemplatesDlgButton(frameId, TEMPLATES_PAGE_RENAME, kTmplMgrTextRename), 0);
        const FrameId list = FrCreate(frameId, 0, TEMPLATES_PAGE_LIST, TemplatesList, 0, nullptr);
        FrSendMsg(list, TEMPLATES_LIST_SET_KIND, kind, 0);
    }
    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    // The preset {0, 1} means a file with id 0, that is, no template. If the list leaves it
    // untouched, Update disables Delete and the click handlers do nothing.
    TemplatesListSelection Selection() const {
        TemplatesListSelection s{0, 1};
        FrSendMsg(Child(TEMPLATES_PAGE_LIST), TEMPLATES_LIST_GET_SELECTION,
                  reinterpret_cast<FrWord>(&s), 0);
        return s;
    }
    // A folder selection swaps Delete for the folder button. Rename is switched by folder or file
    // alone; its click handler checks the id as well.
    void Update() {
        const TemplatesListSelection s = Selection();
        const bool folder = !s.isFile;
        TemplatesDlgFolderButton(Child(TEMPLATES_PAGE_FOLDER), folder, s.id);
        FrShow(Child(TEMPLATES_PAGE_DELETE), !folder);
        FrEnable(Child(TEMPLATES_PAGE_DELETE), s.isFile && s.id != 0);
        FrEnable(Child(TEMPLATES_PAGE_RENAME), !folder);
        FrInvalidateLayout(frameId);
    }
    // Deletes the selected template without asking. The caller must have checked that a file with
    // a nonzero id is selected, since the assertion here demands it.
    void Delete() {
        const TemplatesListSelection s = Selection();
        ASSERTMSG(s.isFile && s.id != 0, "TemplatesManagePage: delete without a template");
        char16_t name[kTmplMgrPath] = {};
        // Name, storage and type are read before the delete, because afterwards the id no longer
        // stands for an entry that could be asked.
        StrCopyW(name, AcctCliTemplateName(s.id), kTmplMgrPath);
        const uint32_t storage = AcctCliTemplateStorage(s.id), type = AcctCliTemplateType(s.id);
        uint32_t status = ACCT_TEMPLATE_STATUS_PENDING;
        const uint32_t ok = AcctCliTemplateDelete(s.id, &status);
        const uint32_t text = ok                                    ? kTmplMgrTextDeleted
                              : status == ACCT_TEMPLATE_STATUS_FILE ? kTmplMgrTextDeleteFile
                                                                    : kTmplMgrTextDeleteOther;
        TemplatesDlgChat(TextEncodeFmt(text, TEXT_PARAM_TEXT1, TemplatesTypeName(storage, type),
                                       TEXT_PARAM_STR2, name, TEXT_PARAM_END));
        // The deleted template was the selected one, so the buttons have to be derived again.
        Update();
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        switch (n->childId) {
            case TEMPLATES_PAGE_CLOSE:
                // The page does not destroy anything itself; the tab control hands this to the
                // window, whose OnChildNotify closes the manager.
                if (n->code == 6) FrNotifyParent(frameId, 6, 0, 0);
                return;
            case TEMPLATES_PAGE_DELETE:
                // Tests the same condition that Delete asserts, so a click without a template is
                // ignored instead of tripping the assertion.
                if (n->code == 6 && Selection().isFile && Selection().id) Delete();
                return;
            case TEMPLATES_PAGE_FOLDER:
                if (n->code != 6) return;
                FrSendMsg(Child(TEMPLATES_PAGE_LIST), TEMPLATES_LIST_OPEN, 0, 0);
                Update();
                return;
            case TEMPLATES_PAGE_REFRESH:
                if (n->code == 6)
                    FrSendMsg(Child(TEMPLATES_PAGE_LIST), TEMPLATES_LIST_REFRESH, 0, 0);
                return;
            case TEMPLATES_PAGE_RENAME: {
                if (n->code != 6) return;
                const TemplatesListSelection s = Selection();
                // An existing child with the dialog's id blocks a second one, so a page has one
                // rename dialog at a time.
                if (!s.isFile || s.id == 0 || Child(TEMPLATES_PAGE_RENAME_DLG)) return;
                FrCreate(frameId, FRAME_STYLE_MODAL | FRAME_STYLE_TOPLEVEL,
                         TEMPLATES_PAGE_RENAME_DLG, TemplatesRename, s.id, nullptr);
                return;
            }
            case TEMPLATES_PAGE_LIST:
                if (n->code == 6 || n->code == 8) Update();
                return;
            case TEMPLATES_PAGE_RENAME_DLG:
                // word1 is the dialog's own buffer of kTmplMgrPath units, and the list writes the
                // path straight into it.
                if (n->code == kTmplMgrNotifyFolder && n->word1)
                    FrSendMsg(Child(TEMPLATES_PAGE_LIST), TEMPLATES_LIST_GET_PATH, n->word1, 0);
                if (n->code == kTmplMgrNotifyKind && n->word1)
                    *reinterpret_cast<uint32_t*>(n->word1) = kind;
                return;
            default:
                return;
        }
    }
    // The button row is taken off first and the list gets the rest below a small gap, which
    // shrinks if less height than that remains.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        TemplatesDlgButtonRow(frameId, &r,
                              {TEMPLATES_PAGE_CLOSE, TEMPLATES_PAGE_DELETE, TEMPLATES_PAGE_FOLDER,
                               TEMPLATES_PAGE_RENAME},
                              {TEMPLATES_PAGE_REFRESH});
        MarginsInset(MARGINS_TOP, &r, std::min(kTmplMgrGap, r.top - r.bottom));
        FrSetPosition(Child(TEMPLATES_PAGE_LIST), FrPoint{r.left, r.bottom},
                      FrSize{r.right - r.left, r.top - r.bottom});
    }

    uint32_t kind = TEMPLATE_TYPE_NONE;
};

// ---- Window ----------------------------------------------------------------------------------

class CTemplatesManage final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        // Unlike a page, the window accepts TEMPLATE_TYPE_NONE, meaning no preference; hence the
        // <= in the assertion.
        const uint32_t kind =
            arg ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(arg)) : TEMPLATE_TYPE_NONE;
        ASSERTMSG(kind <= TEMPLATE_TYPE_NONE, "TemplatesManage: kind");
        // The tab control is child 0, the id that OnChildNotify and OnLayout look for.
        const FrameId pages =
            FrCreate(frameId, FRAME_STYLE_FILL_PARENT, 0, UiCtlTabPage, 0, nullptr);
        CtlQuery64Args5(pages, TextEncodeId(kTmplMgrTextSkillsTab), 0, 0, TemplatesManagePage,
                        TEMPLATE_TYPE_SKILLS);
        CtlQuery64Args5(pages, TextEncodeId(kTmplMgrTextEquipTab), 0, 1, TemplatesManagePage,
                        TEMPLATE_TYPE_EQUIP);
        // Must agree with the two pages added above, skills at 0 and equipment at 1.
        // TEMPLATE_TYPE_NONE is not equipment, so it opens the skills page.
        FrSendMsg(pages, CTLPAGE_SELECT, kind == TEMPLATE_TYPE_EQUIP ? 1 : 0, 0);
        FrSetMinSize(frameId, 370, 200);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n || n->childId != 0 || n->code != CTLPAGE_NOTIFY_PAGE) return;
        // The page's notification arrives wrapped: the outer code says that a page spoke, and the
        // inner code 6 is the one its Close button sent.
        const auto* p = reinterpret_cast<const CtlPageNotify*>(n->word1);
        if (p && p->code == 6) FrDestroy(frameId);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (m)
            FrSetPosition(FrGetChild(frameId, 0), FrPoint{0, 0},
                          FrSize{m->clientWidth, m->clientHeight});
    }
};

}  // namespace

// CtlDefProc is pushed after the instance has dealt with creation, and the instance's result is
// returned.
uint32_t TemplatesManage(FrameMsg* msg, FrWord w, FrWord l) {
    const uint32_t r = UiCtlInstanceProc<CTemplatesManage>(msg, w, l);
    if (msg->msgId == FR_MSG_CREATE) FrPushHandler(msg->frameId, CtlDefProc, 0);
    return r;
}
uint32_t TemplatesManagePage(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CTemplatesManagePage>(msg, w, l);
}
uint32_t TemplatesRename(FrameMsg* msg, FrWord w, FrWord l) { return pTmplRenameProc(msg, w, l); }
