#include "Engine/Controls/CtlPage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"

namespace {

constexpr uint32_t kNone = ~0u;
constexpr float kUnlimited = std::numeric_limits<float>::infinity();

struct CPage {
    FrameId frame;
    uint32_t current;
};

CPage* pGet(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "CtlPage: no instance");
    return reinterpret_cast<CPage*>(*msg->instance);
}

bool pIsTabId(uint32_t id) { return (id & 0x80000000u) != 0; }

uint32_t pTabOf(uint32_t pageId) {
    ASSERTMSG(!pIsTabId(pageId), "CtlPage: a tab has no tab");
    return ~pageId;
}

uint32_t pPageOf(uint32_t tabId) {
    ASSERTMSG(pIsTabId(tabId), "CtlPage: not a tab id");
    return ~tabId;
}

FrameId pFirst(FrameId frame) { return FrGetRelative(frame, FR_REL_FIRST_CREATED, 0); }
FrameId pNext(FrameId frame, FrameId child) {
    return FrGetRelative(frame, FR_REL_NEXT_CREATED, child);
}

uint32_t pTabCount(FrameId frame) {
    uint32_t n = 0;
    for (FrameId c = pFirst(frame); c; c = pNext(frame, c))
        if (pIsTabId(FrGetChildId(c))) ++n;
    return n;
}

bool pTabsHidden(FrameId frame) {
    return FrTestStyle(frame, CTLPAGE_STYLE_HIDESINGLETAB) && pTabCount(frame) < 2;
}

CtlPageMetrics pMetrics(FrameId frame, bool hidden) {
    CtlPageMetrics m{};
    FrSendMsg(frame, CTLPAGE_GETMETRICS, hidden ? 1 : 0, reinterpret_cast<FrWord>(&m));
    return m;
}

// Tabs that take part in the layout: tab ids whose frame is not hidden.
bool pIsShownTab(FrameId child) { return pIsTabId(FrGetChildId(child)) && FrIsVisible(child); }

void pSelect(FrameId frame, CPage* p, uint32_t pageId, bool notify) {
    if (pageId == p->current) return;
    const FrameId page = FrGetChild(frame, pageId);
    ASSERTMSG(page != 0, "CtlPage: no such page");
    if (p->current != kNone) {
        if (FrameId old = FrGetChild(frame, p->current)) FrShow(old, 0);
        if (FrameId tab = FrGetChild(frame, pTabOf(p->current))) {
            CtlSend65W(tab, 0);
            FrSetZOrder(tab, -1);
        }
    }
    FrShow(page, 1);
    if (FrameId tab = FrGetChild(frame, pTabOf(pageId))) {
        CtlSend65W(tab, 1);
        FrSetZOrder(tab, 1);
    }
    FrInvalidate(frame);
    FrInvalidateLayout(frame);
    if (FrTestStyle(frame, CTLPAGE_STYLE_HEIGHTOFCURRENT | CTLPAGE_STYLE_WIDTHOFCURRENT))
        FrUpdateSize(frame);
    p->current = pageId;
    FrActivate(page);
    if (notify) FrNotifyParent(frame, CTLPAGE_NOTIFY_SELECTED, pageId, 0);
}

FrameId pAddPage(FrameId frame, CPage* p, const CtlPageAdd* a) {
    ASSERTMSG(a != nullptr && !pIsTabId(a->childId), "CtlPage: page id must be non-negative");
    const bool first = pFirst(frame) == 0;
    const FrameId page = FrCreate(frame, a->style | FRAME_STYLE_RESIZE_PARENT, a->childId, a->proc,
                                  a->createParam, nullptr);
    FrShow(page, 0);
    const uint32_t tabStyle = uint32_t{CTLBTN_STYLE_PRESSCLICK} | FRAME_STYLE_RELAYOUT_PARENT;
    const FrameId tab = FrCreate(frame, tabStyle, ~a->childId, CtlBtnProc,
                                 reinterpret_cast<FrWord>(a->tabText), nullptr);
    FrSetZOrder(tab, -1);

    const CtlPageMetrics m = pMetrics(frame, pTabsHidden(frame));
    FrSetUserData(tab, FrPushHandler(tab, m.tabProc, 0));
    FrSetUserData(page, FrPushHandler(page, m.pageProc, 0));

    const bool hideSingle = FrTestStyle(frame, CTLPAGE_STYLE_HIDESINGLETAB) != 0;
    if (first) {
        pSelect(frame, p, a->childId, false);
        if (hideSingle) FrShow(tab, 0);
    } else if (hideSingle) {
        // The tabs may have just come back: every older child takes the
        // procedure of the new answer in its reserved slot.
        for (FrameId c = pFirst(frame); c && c != page; c = pNext(frame, c)) {
            if (pIsTabId(FrGetChildId(c))) {
                FrSetHandler(c, FrGetUserData(c), m.tabProc, 0);
                FrShow(c, 1);
            } else {
                FrSetHandler(c, FrGetUserData(c), m.pageProc, 0);
            }
        }
    }
    FrInvalidate(frame);
    FrInvalidateLayout(frame);
    return page;
}

void pLayout(FrameId frame, const FrameLayoutMsg* lm) {
    const float W = lm->clientWidth, H = lm->clientHeight;
    const bool hidden = pTabsHidden(frame);
    const bool wrap = FrTestStyle(frame, CTLPAGE_STYLE_WRAPTABS) != 0;
    float pageHeight = H;
    if (!hidden) {
        const CtlPageMetrics m = pMetrics(frame, false);
        Array<float> widths;
        for (FrameId c = pFirst(frame); c; c = pNext(frame, c))
            if (pIsShownTab(c)) widths.Append(FrMeasure(c, FrSize{0, 0}).width);
        const float cap = wrap ? kUnlimited
                               : CtlPageTabCap(widths.Data(), widths.Count(), m.tabGap,
                                               std::max(0.f, W - m.tabsLeft));
        float x = m.tabsLeft, y = H - m.tabHeight;
        uint32_t i = 0;
        for (FrameId c = pFirst(frame); c; c = pNext(frame, c)) {
            if (!pIsShownTab(c)) continue;
            const float w = std::max(std::min(widths[i++], cap), m.minTabWidth);
            if (wrap && x + w + m.tabGap > W) {
                y -= m.tabHeight;
                x = m.tabsLeft;
            }
            FrSetPosition(c, FrPoint{x, y}, FrSize{w, m.tabHeight});
            x += w + m.tabGap;
        }
        widths.Free();
        pageHeight = std::max(0.f, y - m.pageGap);
    }
    for (FrameId c = pFirst(frame); c; c = pNext(frame, c)) {
        if (pIsTabId(FrGetChildId(c))) continue;
        FrSetPosition(c, FrPoint{0, 0}, FrSize{W, pageHeight});
        if (wrap) FrUpdateSize(frame);
    }
}

void pMeasure(FrameId frame, CPage* p, const FrameMeasureMsg* mm) {
    float w = 0, h = 0, curW = 0, curH = 0;
    for (FrameId c = pFirst(frame); c; c = pNext(frame, c)) {
        const uint32_t id = FrGetChildId(c);
        if (pIsTabId(id)) continue;
        const FrSize s = FrMeasure(c, FrSize{mm->maxWidth, mm->maxHeight});
        w = std::max(w, s.width);
        h = std::max(h, s.height);
        if (id == p->current) curW = s.width, curH = s.height;
    }
    if (FrTestStyle(frame, CTLPAGE_STYLE_HEIGHTOFCURRENT)) h = curH;
    if (FrTestStyle(frame, CTLPAGE_STYLE_WIDTHOFCURRENT)) w = curW;
    const bool hidden = pTabsHidden(frame);
    const CtlPageMetrics m = pMetrics(frame, hidden);
    if (FrTestStyle(frame, CTLPAGE_STYLE_WRAPTABS)) {
        bool any = false;
        int32_t lowest = 0, highest = 0, tallest = 0;
        for (FrameId c = pFirst(frame); c; c = pNext(frame, c)) {
            if (!pIsShownTab(c)) continue;
            FrPoint pos;
            FrSize size;
            FrGetGeometry(c, &pos, &size, nullptr, nullptr);
            const int32_t y = static_cast<int32_t>(pos.y);
            lowest = any ? std::min(lowest, y) : y;
            highest = any ? std::max(highest, y) : y;
            tallest = std::max(tallest, static_cast<int32_t>(size.height));
            any = true;
        }
        if (tallest != 0) h += static_cast<float>((highest - lowest) / tallest) * m.tabHeight;
    }
    if (!hidden) h += m.tabHeight;
    mm->size[0] = w;
    mm->size[1] = h;
}

void pChildNotify(FrameId frame, CPage* p, const FrameNotify* n) {
    if (pIsTabId(n->childId)) {
        if (n->code == FR_NOTIFY_ACTIVATED) pSelect(frame, p, pPageOf(n->childId), true);
        return;
    }
    // A page's own notifications go out with its id.
    if (n->code < FR_NOTIFY_ACTIVATED) return;
    CtlPageNotify rec{n->childId, n->code, n->word1};
    FrNotifyParent(frame, CTLPAGE_NOTIFY_PAGE, reinterpret_cast<FrWord>(&rec), 0);
}

uint32_t* pOut(FrWord l) {
    ASSERTMSG(l != 0, "CtlPage: null out pointer");
    return reinterpret_cast<uint32_t*>(l);
}

uint32_t pClassMsg(FrameMsg* msg, CPage* p, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case CTLPAGE_ADDPAGE: {
            const FrameId page = pAddPage(frame, p, reinterpret_cast<const CtlPageAdd*>(w));
            if (l) *reinterpret_cast<FrameId*>(l) = page;
            break;
        }
        case CTLPAGE_DISABLETAB:
        case CTLPAGE_ENABLETAB:
            if (FrameId tab = FrGetChild(frame, pTabOf(static_cast<uint32_t>(w))))
                FrEnable(tab, msg->msgId == CTLPAGE_ENABLETAB);
            break;
        case CTLPAGE_GETCURRENT:
            *pOut(l) = p->current;
            break;
        case CTLPAGE_GETPAGE:
            *pOut(l) = FrGetChild(frame, static_cast<uint32_t>(w));
            break;
        case CTLPAGE_PAGEOFTAB:
            *pOut(l) = pPageOf(static_cast<uint32_t>(w));
            break;
        case CTLPAGE_ISTABENABLED: {
            const FrameId tab = FrGetChild(frame, pTabOf(static_cast<uint32_t>(w)));
            ASSERTMSG(tab != 0, "CtlPage: no such tab");
            *pOut(l) = FrIsEnabled(tab) ? 1 : 0;
            break;
        }
        case CTLPAGE_SELECT:
            pSelect(frame, p, static_cast<uint32_t>(w), false);
            break;
        case CTLPAGE_GETMETRICS: {
            auto* m = reinterpret_cast<CtlPageMetrics*>(l);
            ASSERTMSG(m != nullptr, "CtlPage: null metrics");
            *m = CtlPageMetrics{nullptr, nullptr, 0.0f, 1.0f, 0.0f, 20.0f, 0.0f};
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

float CtlPageTabCap(const float* widths, uint32_t count, float gap, float avail) {
    float cap = kUnlimited;
    if (count == 0) return cap;
    for (;;) {
        float sum = 0;
        for (uint32_t i = 0; i < count; ++i) sum += std::min(widths[i], cap) + gap;
        if (sum <= avail) break;
        // A cap of 0 cannot shrink further: the gaps alone overflow.
        if (cap == 0) break;
        float below = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const float c = std::min(widths[i], cap);
            if (c < cap) below = std::max(below, c);
        }
        cap = below;
        const float share = avail / static_cast<float>(count);
        if (share > cap) {
            cap = share;
            break;
        }
    }
    return cap;
}

uint32_t CtlPageProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "CtlPage: instance already present");
            auto* p = new (MemAlloc(sizeof(CPage), 0, __FILE__, __LINE__)) CPage{frame, kNone};
            *msg->instance = reinterpret_cast<uintptr_t>(p);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                MemFree(pGet(msg));
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
    }
    CPage* p = pGet(msg);
    if (msg->msgId >= FR_MSG_CLASS_FIRST) return pClassMsg(msg, p, w, l);
    switch (msg->msgId) {
        case FR_MSG_LAYOUT:
            pLayout(frame, reinterpret_cast<const FrameLayoutMsg*>(w));
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_MEASURE: {
            const uint32_t r = FrDefProc(msg, w, l);
            pMeasure(frame, p, reinterpret_cast<const FrameMeasureMsg*>(w));
            return r;
        }
        case FR_MSG_CHILD_NOTIFY:
            pChildNotify(frame, p, reinterpret_cast<const FrameNotify*>(w));
            if (!FrIsValid(frame)) return 0;
            break;
    }
    return FrDefProc(msg, w, l);
}

FrameId CtlQuery64Args5(FrameId frame, EncodedText tabText, uint32_t style, uint32_t childId,
                        FrameProc proc, FrWord createParam) {
    CtlPageAdd a{tabText, style, childId, proc, createParam};
    FrameId page = 0;
    FrSendMsg(frame, CTLPAGE_ADDPAGE, reinterpret_cast<FrWord>(&a),
              reinterpret_cast<FrWord>(&page));
    return page;
}

FrameId CtlQuery68W(FrameId frame, uint32_t pageId) {
    FrameId page = 0;
    FrSendMsg(frame, CTLPAGE_GETPAGE, pageId, reinterpret_cast<FrWord>(&page));
    return page;
}

uint32_t CtlPageGetPageOfTab(FrameId frame, uint32_t tabId) {
    uint32_t page = 0;
    FrSendMsg(frame, CTLPAGE_PAGEOFTAB, tabId, reinterpret_cast<FrWord>(&page));
    return page;
}

uint32_t CtlQuery70W(FrameId frame, uint32_t pageId) {
    uint32_t on = 0;
    FrSendMsg(frame, CTLPAGE_ISTABENABLED, pageId, reinterpret_cast<FrWord>(&on));
    return on;
}
