/*
 * Keeps one record per list frame in a map that the frame procedure fills and tests read through
 * StandInListOf. Creation starts a fresh record and destruction erases it. In between, hit testing
 * and measuring depend only on how many rows were added, since all rows share one height.
 */
#include "CtlListStandIn.h"

#include <map>

#include "Engine/frame/FrRect.h"

namespace {

std::map<FrameId, StandInList>& pLists() {
    static std::map<FrameId, StandInList> lists;
    return lists;
}

// The list's row field record and hit-test record, as the list control defines them.
struct Field {
    uint32_t mask, dataSize;
    const void* data;
    uint32_t flags, imageCount;
    const uint32_t* images;
    uint32_t row, column, user, textSize;
    const char16_t* text;
    uint32_t colour, style;
};
struct Hit {
    float x, y;
    uint32_t row, column;
};

constexpr float kRowHeight = 10;

}  // namespace

// The pointer stays valid while other frames come and go, because map nodes do not move, but ends
// with its own frame's destruction.
StandInList* StandInListOf(FrameId frame) {
    auto it = pLists().find(frame);
    return it == pLists().end() ? nullptr : &it->second;
}

uint32_t StandInListProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pLists()[frame] = StandInList{};
            break;
        case FR_MSG_DESTROY:
            pLists().erase(frame);
            break;
        case 64: {
            const auto* f = reinterpret_cast<const Field*>(w);
            StandInList& s = pLists()[frame];
            s.flags.push_back(f->flags);
            s.texts.emplace_back(f->text);
            s.masks |= f->mask;
            return 0;
        }
        case 69: {
            auto* h = reinterpret_cast<Hit*>(w);
            const FrameRect c = FrRectGetClient(frame);
            // y grows upward, so this is the distance below the top edge: height 30 and y 12 give
            // 18, hence row 1.
            const float down = (c.top - c.bottom) - h->y;
            const StandInList& s = pLists()[frame];
            h->row = ~0u;
            // Rejecting negative distances first keeps the unsigned cast defined; on a miss row
            // stays ~0 and column is untouched.
            if (down >= 0 && h->x >= 0 && h->x <= c.right - c.left) {
                const auto row = static_cast<uint32_t>(down / kRowHeight);
                if (row < s.flags.size()) h->row = row, h->column = 0;
            }
            return 0;
        }
        case 82:
            pLists()[frame].selected = static_cast<uint32_t>(w);
            return 0;
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            m->size[0] = m->maxWidth;
            m->size[1] = kRowHeight * static_cast<float>(pLists()[frame].flags.size());
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}
