/*
 * Runs the attribute section as one frame procedure over two children, a header and a list. The
 * agent arrives by GM_DECK_ATTRIB_SET_AGENT, is kept in the section's record and is passed on to
 * the list, while the header only gets a new label. Opening and closing takes a detour through the
 * flag preference: a click on the header writes it, and the PR_EVENT_FLAG that follows shows or
 * hides the list and asks for a new layout.
 */
#include "Products/Zv/Sk/GmDeckAttrib.h"

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCharAttrib.h"
#include "Products/Zv/Sk/AttribList.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliStateMsg.h"

namespace {

constexpr uint32_t kListStyle = 0x700, kHeaderStyle = 0x300;
constexpr uint32_t kTextPoints = 57737, kTextNone = 3;
constexpr uint32_t kHeaderFlags = 0x130, kListFlags = 0x114;

struct SectionRec {
    FrameId frame;
    uint32_t agentId;
};

// Rebuilds the whole label from the record's agent, so it must run after each change of agent or
// points, and only once the header exists. Agent 0 gets a fixed text and no point lookups.
void pRelabel(const SectionRec* r) {
    const EncodedText label =
        r->agentId ? TextEncodeFmt(kTextPoints, TEXT_PARAM_NUM1,
                                   CharCliAttributePointsFree(r->agentId), TEXT_PARAM_NUM2,
                                   CharCliAttributePointsOther(r->agentId), TEXT_PARAM_END)
                   : TextEncodeId(kTextNone);
    FrSendMsg(FrGetChild(r->frame, GM_DECK_ATTRIB_HEADER), UI_GROUP_SET_NAME,
              reinterpret_cast<FrWord>(label), 0);
}

// Places (or with extent, measures) the header at the top, then the open list.
void pPlace(FrameId frame, float w, float h, FrSize* extent) {
    // Both calls below share this rectangle: the header takes its part first and the list gets
    // what is left, so the order matters. A closed list is left out and takes no height.
    FrameRect rect{0, 0, w, h};
    const FrameId header = FrGetChild(frame, GM_DECK_ATTRIB_HEADER);
    const FrameId list = FrGetChild(frame, GM_DECK_ATTRIB_LIST);
    if (extent) {
        MarginsMeasure(header, kHeaderFlags, &rect, extent, nullptr);
        if (FrIsShown(list)) MarginsMeasure(list, kListFlags, &rect, extent, nullptr);
        return;
    }
    MarginsPlace(header, kHeaderFlags, &rect, nullptr);
    if (FrIsShown(list)) MarginsPlace(list, kListFlags, &rect, nullptr);
}

}  // namespace

uint32_t GmDeckBuilderAttribs(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            SectionRec* r = GmSkRecMake<SectionRec>(msg);
            const FrameId list =
                FrCreate(r->frame, kListStyle, GM_DECK_ATTRIB_LIST, AttribListProc, 0, nullptr);
            // The stored preference sets both children here, so a new section starts in the state
            // the last one was left in.
            const uint32_t open = PrGetFlag(GM_DECK_PREF_ATTRIB_OPEN);
            FrShow(list, open);
            const FrameId header = FrCreate(r->frame, kHeaderStyle, GM_DECK_ATTRIB_HEADER,
                                            UiCtlGroupHeader, 0, nullptr);
            FrSendMsg(header, UI_GROUP_SET_OPEN, open, 0);
            pRelabel(r);
            for (uint32_t e : std::initializer_list<uint32_t>{
                     GM_EVENT_ATTRIBUTES, CHAR_EVENT_POINTS_OTHER, uint32_t(PR_EVENT_FLAG)})
                FrSubscribe(r->frame, e);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<SectionRec>(msg);
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Only the preference is written. The list and the header's mark change in the
            // PR_EVENT_FLAG case, which gives one path whether the flag was changed here or
            // elsewhere.
            if (n && n->childId == GM_DECK_ATTRIB_HEADER && n->code == FR_NOTIFY_ACTIVATED)
                PrSetFlag(GM_DECK_PREF_ATTRIB_OPEN, n->word1 ? 1 : 0);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            pPlace(msg->frameId, m->clientWidth, m->clientHeight, nullptr);
            return 0;
        }
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            // Starts at zero and is handed to both measure calls, so an open list adds to the
            // header's extent.
            FrSize extent{0, 0};
            pPlace(msg->frameId, m->maxWidth, m->maxHeight, &extent);
            m->size[0] = extent.width;
            m->size[1] = extent.height;
            return 0;
        }
        case GM_DECK_ATTRIB_SET_AGENT: {
            SectionRec* r = GmSkRecGet<SectionRec>(msg);
            // Setting the same agent again does nothing, neither to the label nor to the list.
            if (r->agentId == static_cast<uint32_t>(w)) return 0;
            r->agentId = static_cast<uint32_t>(w);
            pRelabel(r);
            FrSendMsg(FrGetChild(r->frame, GM_DECK_ATTRIB_LIST), ATTRIB_LIST_SET_AGENT, w, 0);
            return 0;
        }
        case GM_EVENT_ATTRIBUTES:
        case CHAR_EVENT_POINTS_OTHER: {
            const SectionRec* r = GmSkRecGet<SectionRec>(msg);
            // Word 1 names the agent whose points changed; other agents, and a section without
            // one, are ignored.
            if (r->agentId && static_cast<uint32_t>(w) == r->agentId) pRelabel(r);
            return 0;
        }
        case PR_EVENT_FLAG: {
            if (static_cast<uint32_t>(w) != GM_DECK_PREF_ATTRIB_OPEN) return 0;
            const uint32_t open = PrGetFlag(GM_DECK_PREF_ATTRIB_OPEN);
            FrShow(FrGetChild(msg->frameId, GM_DECK_ATTRIB_LIST), open);
            FrSendMsg(FrGetChild(msg->frameId, GM_DECK_ATTRIB_HEADER), UI_GROUP_SET_OPEN, open, 0);
            FrInvalidateLayout(msg->frameId);
            // The section's own height changes with the list, so the parent must also share out
            // its space again.
            FrInvalidateLayout(FrGetParent(msg->frameId));
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}
