// The template folder list and its entries.
#include "Products/Zv/Inv/TemplatesList.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Inv/TemplatesHelpers.h"
#include "Products/Zv/Inv/TemplatesSummary.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/game/AcctCliTemplate.h"
#include "client/game/AcctTemplate.h"
#include "client/game/CharCliAgent.h"

namespace {

// Path and name buffers throughout the code below have this length. TEMPLATES_LIST_GET_PATH copies
// with the same limit, so a caller's buffer must be at least this long.
constexpr uint32_t kTmplListPathChars = ACCT_TEMPLATE_PATH_CHARS;
constexpr uint32_t kTmplListViewStyle = 0x8200, kTmplListTextLiteral = 8;
constexpr uint32_t kTmplListColour = 0xFFF0F0F0, kTmplListColourSelected = 0xFFFFEAB8;
constexpr uint32_t kTmplListColourUnusable = 0xFFA0A0A0, kTmplListColourUnusableSel = 0xFFB4B4B4;
// An entry sends these to its parent, and they reach CTemplatesList::OnChildNotify wrapped in a
// CTLFRAMELIST_NOTIFY_ITEM that carries the entry's child id.
constexpr uint32_t kTmplItemNotifySelect = 7, kTmplItemNotifyDouble = 8, kTmplItemNotifyResort = 9;
constexpr uint32_t kTmplItemGetSelf = 90;
constexpr float kTmplItemIndent = 20.0f, kTmplItemMinHeight = 20.0f;
// The entries' icons: 16 x 16 cells of a 64 x 16 texture (folder, parent
// folder, template), 4 units below the item's top at its left edge.
constexpr uint32_t kTmplIconFile = 283991, kTmplIconFormat = 17, kTmplIconOp = 7,
                   kTmplIconFlags = 384, kTmplIconCells = 3;
constexpr uint32_t kTmplIconFolder = 0, kTmplIconParent = 1, kTmplIconTemplate = 2;
constexpr uint32_t kTmplItemLayer = 5;
// Top gap and icon add up to 4 + 16 = 20 units, which is exactly kTmplItemMinHeight, so the icon
// fits even in the lowest row. Change these values together.
constexpr float kTmplIconSize = 16.0f, kTmplIconTop = 4.0f;

// Every call loads a new image list, and the caller owns it. pTmplItemProc keeps one per entry
// class and destroys it when the class stops.
HFrameImageList pTmplIconsLoad() {
    const uint32_t cell[2] = {16, 16}, texture[2] = {64, 16};
    return UiArtLoadImageList(kTmplIconFormat, kTmplIconOp, kTmplIconFlags, cell, texture,
                              kTmplIconFile, kTmplIconCells);
}

// ---- Entries ---------------------------------------------------------------------------------

class CTemplatesListItem : public UiCtlInstance {
public:
    virtual ~CTemplatesListItem() = default;
    // Name gives the label on screen, while CopyName gives the key TemplatesListCompare sorts by.
    // They differ for folders, which show one path component but sort by the whole path.
    virtual void Name(char16_t* out, uint32_t n) const = 0;
    virtual uint32_t IsFolder() const = 0;
    virtual void CopyName(char16_t* out, uint32_t n) const = 0;
    virtual uint32_t Colour() const { return selected ? kTmplListColourSelected : kTmplListColour; }
    virtual uint32_t IconCell() const = 0;
    virtual HFrameImageList Icons() const = 0;

    // The argument points to a word that holds the id. A null argument leaves id 0, which a folder
    // entry takes as ".." and a file entry rejects with its assert. The label is not filled here:
    // the derived classes call Relabel once this has set id and created the text child.
    void OnCreate(FrWord arg) override {
        id = arg ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(arg)) : 0;
        FrCreate(frameId, CTLTEXT_STYLE_VCENTER | CTLTEXT_STYLE_ONELINE, 0, CtlTextProc, 0,
                 nullptr);
        // The label gives up its mouse flags and the entry frame takes left button and hover, so
        // clicks on the text still arrive at OnMouseDown of the entry.
        FrSetMouseFlags(FrGetChild(frameId, 0), 0, 0xFFFFFFFF);
        FrSetMouseFlags(frameId, FR_MOUSE_LEFT | FR_MOUSE_HOVER, 0);
    }
    // Pushes the current name and colour to the text child. Nothing updates the label by itself,
    // so whatever changes selected, unusable or the stored name has to call this afterwards.
    void Relabel() {
        char16_t name[kTmplListPathChars] = {};
        Name(name, kTmplListPathChars);
        const FrameId text = FrGetChild(frameId, 0);
        CtlTextSetPlain(text, name);
        const uint32_t colour = Colour();
        FrSendMsg(text, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
        FrInvalidate(frameId);
    }
    void SetSelected(uint32_t on) {
        selected = on;
        Relabel();
    }
    void OnPaint(FrWord w) override {
        const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
        // Painting comes in passes by layer. Highlight and icon belong to layer 5, so a pass whose
        // mask lacks bit 32 (1 << 5) draws nothing here.
        if (!p || !(p->layerMask & (1u << kTmplItemLayer))) return;
        UiArtDrawHighlight(frameId, p->clientRect, 5, selected, FrIsMouseOver(frameId), nullptr);
        if (const HFrameImageList icons = Icons()) {
            const float* c = p->clientRect;
            // The y axis points up and c[3] is the top edge. For a row from 0 to 20, top is 16 and
            // the icon covers 0 to 16, leaving the 4 unit gap above it.
            const float top = c[3] - kTmplIconTop;
            const float r[4] = {c[0], top - kTmplIconSize, c[0] + kTmplIconSize, top};
            FrContentAddImage(frameId, r, icons, IconCell(), kTmplItemLayer, nullptr);
        }
    }
    void OnMouseOver(FrWord) override { FrInvalidate(frameId); }
    void OnMouseDown(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        if (!m || m->button != 0) return;
        FrNotifyParent(frameId, kTmplItemNotifySelect, 0, 0);
        // A double click sends Select first and Double second. The order matters, because the list
        // answers Double on a folder with Open, which works on the current selection and not on
        // the clicked entry.
        if (m->dbl) FrNotifyParent(frameId, kTmplItemNotifyDouble, 0, 0);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // The label starts to the right of the icon. A frame narrower than the indent, say 12
        // units, gets a label width of 0 instead of -8.
        FrSetPosition(FrGetChild(frameId, 0), FrPoint{kTmplItemIndent, 0},
                      FrSize{std::max(m->clientWidth - kTmplItemIndent, 0.0f), m->clientHeight});
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const FrSize s = FrMeasure(FrGetChild(frameId, 0), FrSize{m->maxWidth, m->maxHeight});
        m->size[0] = s.width + kTmplItemIndent;
        m->size[1] = std::max(s.height, kTmplItemMinHeight);
    }
    void OnGetMargins(FrWord w) override {
        auto* r = reinterpret_cast<FrameRect*>(w);
        if (!r) return;
        *r = FrameRect{1, 0, 1, 2};
    }

    // id is the store's folder id or entry id, depending on the derived class. The two number
    // ranges may overlap, which is why child ids carry a separate file bit.
    uint32_t selected = 0, id = 0;
};

class CTemplatesFolderItem final : public CTemplatesListItem {
public:
    void OnCreate(FrWord arg) override {
        CTemplatesListItem::OnCreate(arg);
        Relabel();
    }
    // Shows only the last path component: for "\A\B", last ends up behind the second backslash and
    // the label is "B". A path without a backslash is shown whole.
    void Name(char16_t* out, uint32_t n) const override {
        if (id == TEMPLATES_PARENT_FOLDER) {
            StrCopyW(out, u"..", n);
            return;
        }
        const char16_t* path = AcctCliTemplateFolderPath(id);
        const char16_t* last = path;
        for (const char16_t* c = path; *c; ++c)
            if (*c == u'\\') last = c + 1;
        StrCopyW(out, last, n);
    }
    uint32_t IsFolder() const override { return 1; }
    uint32_t IconCell() const override {
        return id == TEMPLATES_PARENT_FOLDER ? kTmplIconParent : kTmplIconFolder;
    }
    HFrameImageList Icons() const override { return s_icons; }
    // Shared by the frames of this entry class. The file entries have a static of their own,
    // because each frame procedure gets its own class start and stop messages.
    static inline HFrameImageList s_icons = nullptr;
    void CopyName(char16_t* out, uint32_t n) const override {
        StrCopyW(out, id == TEMPLATES_PARENT_FOLDER ? u".." : AcctCliTemplateFolderPath(id), n);
    }
};

class CTemplatesFileItem final : public CTemplatesListItem {
public:
    // The agent is still 0 here, so the entry counts as usable and its tip carries no agent until
    // TEMPLATES_ITEM_SET_AGENT arrives. AddFile sends that right after creation.
    void OnCreate(FrWord arg) override {
        CTemplatesListItem::OnCreate(arg);
        ASSERTMSG(id != 0, "TemplatesFileItem: no entry");
        Relabel();
        Tip();
    }
    void Name(char16_t* out, uint32_t n) const override {
        StrCopyW(out, AcctCliTemplateName(id), n);
    }
    uint32_t IsFolder() const override { return 0; }
    uint32_t IconCell() const override { return kTmplIconTemplate; }
    HFrameImageList Icons() const override { return s_icons; }
    static inline HFrameImageList s_icons = nullptr;
    void CopyName(char16_t* out, uint32_t n) const override { Name(out, n); }
    // Being unusable takes precedence over the normal colours, but selection still shows through a
    // lighter grey.
    uint32_t Colour() const override {
        if (!unusable) return CTemplatesListItem::Colour();
        return selected ? kTmplListColourUnusableSel : kTmplListColourUnusable;
    }
    // Does nothing for the agent already set. Code that needs a new evaluation for the same agent
    // must therefore clear the field first, as the event handling in pTmplItemProc does.
    void SetAgent(uint32_t a) {
        if (a == agent) return;
        agent = a;
        Tip();
        Evaluate();
    }
    // The agent is part of the tip's data, so the tip has to be set again whenever the agent
    // changes.
    void Tip() {
        const TemplatesTipData data{id, agent};
        FrSetTip(frameId, 0, TemplatesTip, &data, sizeof data);
    }
    // Whether the agent can use the template; a change repaints and re-sorts.
    void Evaluate() {
        // Without an agent there is nothing to measure against, and the entry stays usable.
        uint32_t now = 0;
        if (agent) {
            uint32_t status = ACCT_TEMPLATE_STATUS_PENDING;
            uint32_t words[ACCT_EQUIP_TEMPLATE_WORDS] = {};
            // A template that cannot be read counts as unusable, just like one that fails the
            // check. The || stops after a failed read, so the check only sees words that were
            // read. One buffer serves both kinds because the equipment form, 50 words, is longer
            // than the 35 of skills.
            if (AcctCliTemplateType(id) == TEMPLATE_TYPE_EQUIP)
                now = !AcctCliTemplateGetEquip(id, words, &status) ||
                      !TemplatesCheckEquip(agent, words, nullptr, nullptr);
            else
                now = !AcctCliTemplateGetSkills(id, words, &status) ||
                      !TemplatesCheckSkills(agent, words, nullptr);
        }
        // Only a real change goes further. The flag is stored before the notification because
        // TemplatesListCompare reads it while the list puts the entry in its new place.
        if (now == unusable) return;
        unusable = now;
        Relabel();
        FrNotifyParent(frameId, kTmplItemNotifyResort, 0, 0);
    }

    uint32_t agent = 0, unusable = 0;
};

// The entry object of an item frame (written into the word the message points to).
CTemplatesListItem* pTmplListItem(FrameId item) {
    CTemplatesListItem* self = nullptr;
    FrSendMsg(item, kTmplItemGetSelf, reinterpret_cast<FrWord>(&self), 0);
    return self;
}

// Frame procedure for both entry kinds, with T selecting the class. Branches under if constexpr
// exist only for file entries, so a folder entry accepts an agent message and ignores it. This
// lets the list send the agent to its entries without looking at their kind.
template <class T>
uint32_t pTmplItemProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        // Each kind of entry keeps its image list while its class runs.
        case FR_MSG_CLASS_START:
            ASSERTMSG(T::s_icons == nullptr, "TemplatesList: entry icons loaded twice");
            T::s_icons = pTmplIconsLoad();
            return UiCtlInstanceProc<T>(msg, w, l);
        case FR_MSG_CLASS_STOP:
            if (T::s_icons) FrImageListDestroy(T::s_icons);
            // Must go back to null, or the assert would fire when the class starts again.
            T::s_icons = nullptr;
            return UiCtlInstanceProc<T>(msg, w, l);
        case CTLFRAMELIST_ITEM_SELECTED:
        case CTLFRAMELIST_ITEM_UNSELECTED:
            UiCtlInstanceGet<T>(msg)->SetSelected(msg->msgId == CTLFRAMELIST_ITEM_SELECTED);
            return 0;
        case TEMPLATES_ITEM_QUERY: {
            T* t = UiCtlInstanceGet<T>(msg);
            if constexpr (std::is_same_v<T, CTemplatesFileItem>) return t->unusable;
            return t->id;
        }
        // The pointer is converted to the base class before it is stored, since pTmplListItem
        // reads it back as a CTemplatesListItem pointer.
        case kTmplItemGetSelf:
            if (w)
                *reinterpret_cast<CTemplatesListItem**>(w) =
                    static_cast<CTemplatesListItem*>(UiCtlInstanceGet<T>(msg));
            return 0;
        case TEMPLATES_ITEM_SET_AGENT:
            if constexpr (std::is_same_v<T, CTemplatesFileItem>)
                UiCtlInstanceGet<T>(msg)->SetAgent(static_cast<uint32_t>(w));
            return 0;
        case ACCT_EVENT_TEMPLATE_CHANGED:
        case CHAR_EVENT_SECONDARY_BITS:
            if constexpr (std::is_same_v<T, CTemplatesFileItem>) {
                T* t = UiCtlInstanceGet<T>(msg);
                const uint32_t word = static_cast<uint32_t>(w);
                // The event word means an entry id for a changed template but an agent for changed
                // secondary bits, so each is compared with its own field. Events about other
                // entries or agents are dropped.
                if (msg->msgId == ACCT_EVENT_TEMPLATE_CHANGED ? word == t->id : word == t->agent) {
                    // Read again: the entry's template or the agent's professions changed.
                    const uint32_t agent = t->agent;
                    // With the field at 0, SetAgent no longer sees the same agent and sets the tip
                    // and evaluates again.
                    t->agent = 0;
                    t->unusable = 0;
                    t->SetAgent(agent);
                    // Evaluate relabels only when the usable state changes. This call also covers
                    // a template whose name changed while its state did not.
                    t->Relabel();
                }
            }
            return 0;
        default: {
            // Creation goes through the instance procedure first and the subscriptions follow, so
            // the events find an object to work on.
            const uint32_t r = UiCtlInstanceProc<T>(msg, w, l);
            if constexpr (std::is_same_v<T, CTemplatesFileItem>)
                if (msg->msgId == FR_MSG_CREATE) {
                    FrSubscribe(msg->frameId, ACCT_EVENT_TEMPLATE_CHANGED);
                    FrSubscribe(msg->frameId, CHAR_EVENT_SECONDARY_BITS);
                }
            return r;
        }
    }
}

// The panel over the list while the store reads the folder.
class CTemplatesWait final : public UiCtlInstance {};

// ---- The list --------------------------------------------------------------------------------

class CTemplatesList final : public UiCtlInstance {
public:
    // Builds the fixed children: 0 is the view that holds the item list and 1 is the path line.
    // Child 2, the wait panel, comes and goes with scans. No entries are added yet, since kind is
    // still TEMPLATE_TYPE_NONE until SetKind is called.
    void OnCreate(FrWord) override {
        StrCopyW(path, u"\\", kTmplListPathChars);
        const CtlViewContent content{CTLFRAMELIST_STYLE_FITWIDTH, CtlFrameListSelectProc, 0};
        const FrameId view = FrCreate(frameId, kTmplListViewStyle, 0, UiCtlView,
                                      reinterpret_cast<FrWord>(&content), nullptr);
        FrSendMsg(Items(view), CTLFRAMELIST_SETCOMPAREPROC,
                  reinterpret_cast<FrWord>(TemplatesListCompare), 0);
        FrCreate(frameId, CTLTEXT_STYLE_ONELINE, 1, CtlTextProc, 0, nullptr);
        for (uint32_t e :
             {ACCT_EVENT_TEMPLATE_ADDED, ACCT_EVENT_TEMPLATE_REMOVED, ACCT_EVENT_TEMPLATE_SCANNED})
            FrSubscribe(frameId, e);
    }
    // Entries live in the frame list inside the view, not directly under this frame, so item
    // operations go through Items().
    static FrameId Items(FrameId view) { return CtlQuery7FFFFFFC(view); }
    FrameId Items() const { return Items(FrGetChild(frameId, 0)); }

    // Splits a child id into id and file bit: 13 gives template 6, 12 gives folder 6. With no
    // selection it returns {0, 1}, because {0, 0} already means the ".." entry. Open relies on
    // this and does nothing for it.
    TemplatesListSelection Selection() const {
        uint32_t child = 0;
        if (!CtlFrameListGetSelection(Items(), &child)) return {0, 1};
        return {child >> 1, child & 1};
    }
    // The store's form of the current folder: "" for the root, else "\A\B".
    void StorePath(char16_t* out) const {
        StrCopyW(out, path, kTmplListPathChars);
        const uint32_t n = StrLenW(out);
        // Drops the trailing separator: "\A\B\" becomes "\A\B", and the root "\" becomes the empty
        // string.
        if (n > 0 && out[n - 1] == u'\\') out[n - 1] = 0;
    }
    void PathLine() {
        char16_t dir[kTmplListPathChars] = {};
        // The store is asked for a directory only for the two real kinds. Otherwise dir stays
        // empty and the line shows the path alone.
        if (kind < TEMPLATE_TYPE_NONE) AcctCliTemplateDir(kind, 0, dir);
        const EncodedText a =
            TextEncodeFmt(kTmplListTextLiteral, TEXT_PARAM_STR1, dir, TEXT_PARAM_END);
        const EncodedText b =
            TextEncodeFmt(kTmplListTextLiteral, TEXT_PARAM_STR1, path, TEXT_PARAM_END);
        CtlTextSetText(FrGetChild(frameId, 1), TextConcat(a, b));
    }
    // The file bit in the child id keeps template 6 (13) apart from folder 6 (12). The agent is
    // sent after creation, which evaluates the entry and can move it behind the usable ones.
    void AddFile(uint32_t entry) {
        const FrameId item = CtlQuery65Args4(Items(), 0, 2 * entry + 1, TemplatesFileItem, entry);
        FrSendMsg(item, TEMPLATES_ITEM_SET_AGENT, agent, 0);
    }
    // Rebuilds the entries of the current folder from the store and keeps the selection when the
    // same child id exists afterwards. The kind must already be scanned. Raising fills lets
    // Refresh see that a refill has taken place.
    void Refill() {
        ASSERTMSG(kind < TEMPLATE_TYPE_NONE && AcctCliTemplateIsScanned(kind),
                  "TemplatesList: refill before the scan");
        ++fills;
        uint32_t remembered = 0;
        const uint32_t had = CtlFrameListGetSelection(Items(), &remembered);
        CtlSend64(Items());
        // A length of 1 is the root "\", which has no parent and so gets no ".." entry.
        if (StrLenW(path) > 1)
            CtlQuery65Args4(Items(), 0, 0, TemplatesFolderItem, TEMPLATES_PARENT_FOLDER);
        char16_t folder[kTmplListPathChars];
        StorePath(folder);
        // id is both cursor and result: the walk starts from 0 and each call continues from the id
        // found last. It has to return to 0 before the walk over the files.
        uint32_t id = 0;
        while (AcctCliTemplateNextFolder(kind, folder, &id))
            CtlQuery65Args4(Items(), 0, 2 * id, TemplatesFolderItem, id);
        id = 0;
        while (AcctCliTemplateNextFile(kind, folder, &id)) {
            ASSERTMSG(!FrGetChild(Items(), 2 * id + 1), "TemplatesList: an entry added twice");
            AddFile(id);
        }
        if (had && FrGetChild(Items(), remembered)) CtlSend82W(Items(), remembered);
    }
    // Expects a real kind, which both callers make sure of. The scan can end in three ways: still
    // running, so the wait panel is shown until the event comes; finished with the event already
    // handled, so fills has grown and nothing is left to do; or finished without a refill, which
    // is then done here.
    void Refresh() {
        AcctCliTemplateReset(kind);
        const uint32_t before = fills;
        AcctCliTemplateScan(kind);
        PathLine();
        // The scan's event refills the list when the scan ran at once.
        if (!AcctCliTemplateIsScanned(kind))
            ShowWait();
        else if (fills == before)
            Refill();
    }
    // At most one panel exists, with child id 2. It is removed by the scanned event of the current
    // kind or by SetKind, and OnLayout gives it the same area as the view.
    void ShowWait() {
        if (FrGetChild(frameId, 2)) return;
        const FrameId wait = FrCreate(frameId, 0, 2, UiCtlInstanceProc<CTemplatesWait>, 0, nullptr);
        FrPushHandler(wait, UiCtlTip, 0);
        FrSetZOrder(wait, 1);
    }
    // Moves into the selected folder or up through "..", then refills. A template or an empty
    // selection changes nothing.
    void Open() {
        const TemplatesListSelection s = Selection();
        uint32_t child = 0;
        if (s.isFile || !CtlFrameListGetSelection(Items(), &child)) return;
        if (s.id == TEMPLATES_PARENT_FOLDER) {
            uint32_t n = StrLenW(path);
            // Going up from "\A\B\" first strips the end to "\A\B" with n = 4. The cut then stops
            // at 3, just behind the second backslash, and leaves "\A\". The result ends with a
            // separator again, as the rest of the class expects.
            if (n > 0 && path[n - 1] == u'\\') path[--n] = 0;
            uint32_t cut = n;
            while (cut > 0 && path[cut - 1] != u'\\') --cut;
            ASSERTMSG(cut > 0, "TemplatesList: a path without a folder separator");
            path[cut] = 0;
        } else {
            // The copy is limited to one character less than the buffer, which leaves room for the
            // separator added behind it.
            StrCopyW(path, AcctCliTemplateFolderPath(s.id), kTmplListPathChars - 1);
            const uint32_t n = StrLenW(path);
            path[n] = u'\\';
            path[n + 1] = 0;
        }
        // The selection is dropped before Refill, which would otherwise try to restore it by child
        // id. Going up with ".." selected, child 0 may exist in the new folder too and would be
        // picked again.
        CtlSend80(Items());
        PathLine();
        Refill();
    }
    void Select(const TemplatesListSelection* s) {
        // Null, a file with id 0, and ".." while at the root all clear the selection.
        if (!s || (s->id == 0 && (s->isFile || StrLenW(path) <= 1))) {
            CtlSend80(Items());
            return;
        }
        const uint32_t child = s->isFile ? 2 * s->id + 1 : 2 * s->id;
        // An id that is not in the current folder leaves the selection as it was.
        if (FrGetChild(Items(), child)) CtlSend82W(Items(), child);
    }
    void SetAgent(uint32_t a) {
        if (a == agent) return;
        // Stored as well as passed on, because AddFile hands it to entries created later.
        agent = a;
        FrameId item = 0;
        CtlSend67Args4(Items(), CTLFRAMELIST_WALK_FIRST, 0, &item, nullptr);
        while (item) {
            FrSendMsg(item, TEMPLATES_ITEM_SET_AGENT, agent, 0);
            const uint32_t child = FrGetChildId(item);
            // Cleared before the next step, so the loop ends when the walk finds no further entry
            // and writes nothing.
            item = 0;
            CtlSend67Args4(Items(), CTLFRAMELIST_WALK_NEXT, child, &item, nullptr);
        }
    }
    void SetKind(uint32_t k) {
        ASSERTMSG(k <= TEMPLATE_TYPE_NONE, "TemplatesList: kind");
        if (k == kind) return;
        kind = k;
        // The panel belongs to the scan of the previous kind. Refresh puts up a new one if the new
        // kind needs it.
        if (const FrameId wait = FrGetChild(frameId, 2)) FrDestroy(wait);
        if (kind == TEMPLATE_TYPE_NONE) {
            CtlSend64(Items());
            return;
        }
        Refresh();
    }
    // Only the view, child 0, is listened to. Selection changes are translated from child ids for
    // the owner, while the entries' own notifications are handled here or passed on.
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n || n->childId != 0) return;
        switch (n->code) {
            case CTLFRAMELIST_NOTIFY_SELECTED: {
                const uint32_t child = static_cast<uint32_t>(n->word1);
                const TemplatesListSelection s{child >> 1, child & 1};
                FrNotifyParent(frameId, TEMPLATES_LIST_NOTIFY_SELECTED,
                               reinterpret_cast<FrWord>(&s), 0);
                return;
            }
            case CTLFRAMELIST_NOTIFY_DESELECTED: {
                const uint32_t child = static_cast<uint32_t>(n->word1);
                // Only a template losing the selection is reported, as an entry id. A folder
                // losing it is not.
                if (child & 1)
                    FrNotifyParent(frameId, TEMPLATES_LIST_NOTIFY_CHANGED, child >> 1, 0);
                return;
            }
            case CTLFRAMELIST_NOTIFY_ITEM: {
                const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                if (!item) return;
                if (item->code == kTmplItemNotifyDouble) {
                    if (item->childId & 1) {
                        // This passes the whole child id, so template 6 arrives as 13. The
                        // notification for a lost selection passes 6.
                        FrNotifyParent(frameId, TEMPLATES_LIST_NOTIFY_ACTIVATE, item->childId, 0);
                    } else {
                        Open();
                        FrNotifyParent(frameId, TEMPLATES_LIST_NOTIFY_CHANGED, 0, 0);
                    }
                } else if (item->code == kTmplItemNotifyResort) {
                    // The entry's usable state is part of the sort rule, so its position has to be
                    // worked out again.
                    FrSendMsg(Items(), CTLFRAMELIST_RESORTITEM, item->childId, 0);
                }
                return;
            }
            default:
                return;
        }
    }
    // Works from the bottom up: half a line of space, the path line, another half line, and the
    // view gets the rest. Each inset is limited to the height that remains: at 10 units high with
    // half a line of 15, it takes 10 and the rectangle does not turn over.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        const float half = 0.5f * FrGetFontHeight(frameId);
        MarginsInset(MARGINS_BOTTOM, &r, std::min(half, r.top - r.bottom));
        MarginsPlace(FrGetChild(frameId, 1),
                     MARGINS_BOTTOM | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r, nullptr);
        MarginsInset(MARGINS_BOTTOM, &r, std::min(half, r.top - r.bottom));
        const FrPoint at{r.left, r.bottom};
        const FrSize size{r.right - r.left, r.top - r.bottom};
        FrSetPosition(FrGetChild(frameId, 0), at, size);
        if (const FrameId wait = FrGetChild(frameId, 2)) FrSetPosition(wait, at, size);
    }

    void Event(uint32_t id, FrWord w) {
        const uint32_t word = static_cast<uint32_t>(w);
        if (kind == TEMPLATE_TYPE_NONE) return;
        switch (id) {
            case ACCT_EVENT_TEMPLATE_ADDED:
                // The child lookup keeps an entry that is already listed from being created a
                // second time.
                if (AcctCliTemplateType(word) == kind && !FrGetChild(Items(), 2 * word + 1))
                    AddFile(word);
                return;
            case ACCT_EVENT_TEMPLATE_REMOVED:
                // No kind check is needed, because an entry that is not listed has no child under
                // this id.
                if (FrGetChild(Items(), 2 * word + 1))
                    FrSendMsg(Items(), CTLFRAMELIST_REMOVEITEM, 2 * word + 1, 0);
                return;
            case ACCT_EVENT_TEMPLATE_SCANNED:
                // A scan of the other kind may finish after the list has switched. Its event must
                // not remove the panel or refill.
                if (word != kind) return;
                if (const FrameId wait = FrGetChild(frameId, 2)) FrDestroy(wait);
                Refill();
                return;
            default:
                return;
        }
    }

    // Starts and ends with a backslash once OnCreate has run: "\" is the root and "\A\" a folder
    // in it. StorePath, Refill and Open depend on this form.
    char16_t path[kTmplListPathChars] = {};
    uint32_t agent = 0, kind = TEMPLATE_TYPE_NONE, fills = 0;
};

uint32_t pTmplListProc(FrameMsg* msg, FrWord w, FrWord l) {
    // The list's own messages and the store events need the object. Until one exists, and for ids
    // below 64, everything goes to the instance procedure.
    if (msg->msgId >= 64 && msg->instance && *msg->instance) {
        CTemplatesList* t = UiCtlInstanceGet<CTemplatesList>(msg);
        switch (msg->msgId) {
            case TEMPLATES_LIST_GET_PATH:
                if (w) StrCopyW(reinterpret_cast<char16_t*>(w), t->path, kTmplListPathChars);
                return 0;
            case TEMPLATES_LIST_GET_SELECTION:
                if (w) *reinterpret_cast<TemplatesListSelection*>(w) = t->Selection();
                return 0;
            case TEMPLATES_LIST_OPEN:
                t->Open();
                return 0;
            case TEMPLATES_LIST_REFRESH:
                if (t->kind != TEMPLATE_TYPE_NONE) t->Refresh();
                return 0;
            case TEMPLATES_LIST_SELECT:
                t->Select(reinterpret_cast<const TemplatesListSelection*>(w));
                return 0;
            case TEMPLATES_LIST_SET_AGENT:
                t->SetAgent(static_cast<uint32_t>(w));
                return 0;
            case TEMPLATES_LIST_SET_KIND:
                t->SetKind(static_cast<uint32_t>(w));
                return 0;
            case ACCT_EVENT_TEMPLATE_ADDED:
            case ACCT_EVENT_TEMPLATE_REMOVED:
            case ACCT_EVENT_TEMPLATE_SCANNED:
                t->Event(msg->msgId, w);
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CTemplatesList>(msg, w, l);
}

}  // namespace

// Frame procedure of the tip, which is a thin shell around one summary child: it passes on entry
// and agent, takes the child's size as its own and stretches the child over its whole area.
uint32_t TemplatesTip(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            UiCtlTipInherit(reinterpret_cast<FrameClassInfo*>(w));
            break;
        case FR_MSG_CREATE: {
            // The word holds the address of the TemplatesTipData, so it takes two steps to reach
            // it.
            const auto* d =
                w ? reinterpret_cast<const TemplatesTipData*>(*reinterpret_cast<const FrWord*>(w))
                  : nullptr;
            ASSERTMSG(d != nullptr, "TemplatesTip: no data");
            FrSetMouseFlags(frame, 0, 0xFFFFFFFF);
            const FrameId summary = FrCreate(frame, 0xA80, 0, TemplatesSummary, 0, nullptr);
            FrSendMsg(summary, TEMPLATES_SUMMARY_SET_AGENT, d->agent, 0);
            FrSendMsg(summary, TEMPLATES_SUMMARY_SET_ENTRY, d->entry, 0);
            break;
        }
        case FR_MSG_MEASURE: {
            // The default handling runs first and the summary's size then replaces its result.
            // Returning here keeps the default from running a second time and overwriting that
            // size.
            const uint32_t r = FrDefProc(msg, w, l);
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            if (m && m->size) {
                const FrSize s = FrMeasure(FrGetChild(frame, 0), FrSize{m->maxWidth, m->maxHeight});
                m->size[0] = s.width;
                m->size[1] = s.height;
            }
            return r;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m)
                FrSetPosition(FrGetChild(frame, 0), FrPoint{0, 0},
                              FrSize{m->clientWidth, m->clientHeight});
            break;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t TemplatesListCompare(FrameId a, FrameId b) {
    CTemplatesListItem* x = pTmplListItem(a);
    CTemplatesListItem* y = pTmplListItem(b);
    // A frame that gives no object is treated as not coming after the other.
    if (!x || !y) return 0;
    if (x->IsFolder() != y->IsFolder()) return x->IsFolder() ? 0 : 1;
    if (x->IsFolder()) {
        // ".." goes before the other folders: the result is 1 only when b is ".." and a is not.
        if (x->id == TEMPLATES_PARENT_FOLDER || y->id == TEMPLATES_PARENT_FOLDER)
            return y->id == TEMPLATES_PARENT_FOLDER && x->id != TEMPLATES_PARENT_FOLDER ? 1 : 0;
    } else {
        // Both entries are known to be files at this point, which makes the cast valid. A usable a
        // against an unusable b gives 0, the reverse gives 1, whatever their names are.
        const uint32_t ux = static_cast<CTemplatesFileItem*>(x)->unusable;
        const uint32_t uy = static_cast<CTemplatesFileItem*>(y)->unusable;
        if (ux != uy) return ux ? 1 : 0;
    }
    char16_t na[kTmplListPathChars] = {}, nb[kTmplListPathChars] = {};
    x->CopyName(na, kTmplListPathChars);
    y->CopyName(nb, kTmplListPathChars);
    // Equal names give 0, so neither entry counts as coming after the other.
    return CtlTextNaturalCompare(na, nb) > 0 ? 1 : 0;
}

// The procedures above are local to this source file. These functions give them outside names, and
// Refill and AddFile also use the two item versions to create entries.
uint32_t TemplatesList(FrameMsg* msg, FrWord w, FrWord l) { return pTmplListProc(msg, w, l); }
uint32_t TemplatesFolderItem(FrameMsg* msg, FrWord w, FrWord l) {
    return pTmplItemProc<CTemplatesFolderItem>(msg, w, l);
}
uint32_t TemplatesFileItem(FrameMsg* msg, FrWord w, FrWord l) {
    return pTmplItemProc<CTemplatesFileItem>(msg, w, l);
}
