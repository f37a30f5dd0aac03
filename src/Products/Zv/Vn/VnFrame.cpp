// The vendor window and its page table.
#include "Products/Zv/Vn/VnFrame.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"

namespace {

// Turns each vendor offer into a tab whose content is the pane registered for the offer's kind.
// Panes have to be registered with VnFrameSetPane before an offer of their kind arrives, or the
// offer is logged and dropped. VnFrame takes the offers and passes other messages to the instance
// class. Notices travel the other way: a pane notifies the page control, which wraps the notice
// for the window, and a close request destroys the window with all its pages.
constexpr uint32_t kStylePages = 0xA80;

// Returns a reference so that the same function serves reading and writing. It does not check the
// range; callers do that first.
FrameProc& pPane(uint32_t kind) {
    static FrameProc panes[VN_KIND_COUNT] = {};
    return panes[kind];
}

class CVnFrame final : public UiCtlInstance {
public:
    uint32_t pageCount = 0;

    void OnCreate(FrWord) override {
        FrCreate(frameId, kStylePages, VN_FRAME_CHILD_PAGES, UiCtlPageSkin, 0, nullptr);
    }

    void AddPage(const VnOpenRecord* record) {
        // VnKindHasPage is asked before the table is indexed, so a kind it rejects never reaches
        // pPane.
        const FrameProc proc = VnKindHasPage(record->kind) ? pPane(record->kind) : nullptr;
        if (!proc) {
            LogPrintfA(kLogError, "VnFrame: no pane for an offer of kind %u", record->kind);
            return;
        }
        const FrameId pages = FrGetChild(frameId, VN_FRAME_CHILD_PAGES);
        // Pages are numbered 0, 1, 2 in order of arrival, which NotifyPages relies on. The record
        // pointer becomes the pane's creation argument.
        CtlQuery64Args5(pages, TextEncodeId(VnPageTabText(record->kind)), 0, pageCount++, proc,
                        reinterpret_cast<FrWord>(record));
        FrUpdateSize(frameId);
    }

    void NotifyPages() {
        const FrameId pages = FrGetChild(frameId, VN_FRAME_CHILD_PAGES);
        for (uint32_t i = 0; i < pageCount; ++i)
            if (const FrameId page = CtlQuery68W(pages, i))
                FrSendMsg(page, VN_FRAME_ADD_PAGE, 0, 0);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        ASSERTMSG(n->childId == VN_FRAME_CHILD_PAGES, "VnFrame: a notice from an unknown child");
        if (n->code == CTLPAGE_NOTIFY_SELECTED) {
            NotifyPages();
        } else if (n->code == CTLPAGE_NOTIFY_PAGE) {
            const auto* p = reinterpret_cast<const CtlPageNotify*>(n->word1);
            // Destroying the window is the last act here, as the instance must not be used
            // afterwards.
            if (p && p->code == VN_NOTIFY_CLOSE) FrDestroy(frameId);
        }
    }

    // The page control fills the window's client area.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        FrSetPosition(FrGetChild(frameId, VN_FRAME_CHILD_PAGES), FrPoint{0, 0},
                      FrSize{m->clientWidth, m->clientHeight});
    }

    // The window asks for exactly the size its page control wants within the given maximum.
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const FrSize s =
            FrMeasure(FrGetChild(frameId, VN_FRAME_CHILD_PAGES), FrSize{m->maxWidth, m->maxHeight});
        m->size[0] = s.width;
        m->size[1] = s.height;
    }
};

}  // namespace

void VnFrameSetPane(uint32_t kind, FrameProc proc) {
    ASSERTMSG(kind < VN_KIND_COUNT, "VnFrame: a pane for a kind out of range");
    pPane(kind) = proc;
}

// Unlike the setter, an out-of-range kind is allowed here and gives null.
FrameProc VnFrameGetPane(uint32_t kind) { return kind < VN_KIND_COUNT ? pPane(kind) : nullptr; }

uint32_t VnFrame(FrameMsg* msg, FrWord w, FrWord l) {
    // Handled only once the instance exists, because both branches use its members.
    if (msg->msgId == VN_FRAME_ADD_PAGE && msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnFrame>(msg);
        if (w)
            self->AddPage(reinterpret_cast<const VnOpenRecord*>(w));
        else
            self->NotifyPages();
        return 0;
    }
    return UiCtlInstanceProc<CVnFrame>(msg, w, l);
}
