// A flat two-value bar with a text and regeneration marks.
#include "Products/Zv/Ui/Controls/UiCtlBar.h"

#include <map>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Ui/Controls/UiCtlProgress.h"

namespace {

// Keeps a small record for each bar frame and paints the bar, its marks and its text from it.
// Creation adds the record to a static map keyed by frame id and destruction removes it; in
// between, value messages change the record and invalidate the frame, and the next paint message
// turns it into a freshly built model. Nothing graphical is kept between paints. Class start and
// stop acquire and release the pip art that the marks are drawn with, so marks need the class to
// be started first.
constexpr uint32_t kMaterialFlags = 0x3E0;
// These numbers serve both as draw layers and as bit positions in a paint message's layerMask.
constexpr uint32_t kLayerBar = 4, kLayerMarks = 5, kLayerText = 6;
constexpr uint32_t kTextColour = 0xFFF0F0F0u;
// Index 2 greys out, 8 is the empty part, 9 a dark placeholder.
constexpr uint32_t kColours[10] = {0xFF9040B0u, 0xFF50A040u, 0xFF606060u, 0xFF3060D0u, 0xFF40A0E0u,
                                   0xFFC02020u, 0xFFD0A020u, 0xFF808080u, 0xFF202020u, 0xFF101010u};

struct Bar {
    // A new bar has value 0 on a scale of 2048, and its second value fills the scale in colour 8.
    // That is the same dark shade as the empty part, so the bar looks empty until messages arrive.
    UiCtlBarState s{0, 2048, 2048, 8, 8, 0, 0, 0, 0};
    // Holds the text with its terminating zero, or nothing at all. The paint code relies on
    // empty() to mean that there is no text.
    std::vector<char16_t> text;
};

// An entry exists from FR_MSG_CREATE to FR_MSG_DESTROY. Map nodes do not move, so a reference to
// one bar stays valid while others are added or removed.
std::map<FrameId, Bar>& pBars() {
    static std::map<FrameId, Bar> bars;
    return bars;
}

HGrMaterial pSolid(uint32_t argb) {
    // Splits the word by shifts, so the byte order does not depend on the machine: 0xFF9040B0
    // becomes B0, 40, 90, FF.
    const uint8_t bgra[4] = {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16),
                             uint8_t(argb >> 24)};
    return GrMatCreateSolidColor(bgra, kMaterialFlags, 0);
}

// Adds 0x30 to red, green and blue and leaves alpha alone. The clamp stops a channel from carrying
// into the next: 0xFF3060D0 becomes 0xFF6090FF, where D0 + 30 would have overflowed.
uint32_t pBrighter(uint32_t argb) {
    uint32_t out = argb & 0xFF000000u;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        uint32_t c = ((argb >> shift) & 0xFFu) + 0x30u;
        out |= (c > 0xFFu ? 0xFFu : c) << shift;
    }
    return out;
}

// Three rectangles {left, top, right, bottom}: value, second value, the rest.
HGrModel pBuild(const float r[4], const Bar& b) {
    // A scale of 0 would divide by zero. With 1 in its place, the clamp below turns any value into
    // 0 and the whole bar is drawn as empty.
    const float scale = b.s.scale ? float(b.s.scale) : 1.0f;
    auto at = [&](uint32_t v) {
        const float f = float(v > b.s.scale ? b.s.scale : v) / scale;
        return r[0] + (r[2] - r[0]) * f;
    };
    // A second value below the first is raised to it, so x2 is never left of x1. On a bar 200 wide
    // with scale 2048, value 1024 and second value 1536 give x1 = 100 and x2 = 150 from the left
    // edge.
    const float x1 = at(b.s.value),
                x2 = at(b.s.secondValue < b.s.value ? b.s.value : b.s.secondValue);
    uint32_t first = UiCtlBarColour(b.s.colour);
    if (b.s.hover) first = pBrighter(first);
    const float rects[3][4] = {
        {r[0], r[3], x1, r[1]}, {x1, r[3], x2, r[1]}, {x2, r[3], r[2], r[1]}};
    const uint32_t colours[3] = {first, UiCtlBarColour(b.s.secondColour), kColours[8]};
    HGrGeoset geosets[3] = {};
    HGrMaterial materials[3] = {};
    uint32_t n = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        // Pieces without width are left out and the rest are packed to the front, so n counts real
        // pieces while i still selects the colour. A bar at full value yields one piece.
        if (rects[i][2] <= rects[i][0]) continue;
        geosets[n] = GrGeosetCreateRect(rects[i], 1, 0);
        materials[n] = pSolid(colours[i]);
        ++n;
    }
    HGrModel model = nullptr;
    bool ok = n > 0;
    // One failed geoset or material cancels the whole model. The loop after it still closes the
    // handles that were created.
    for (uint32_t i = 0; i < n; ++i) ok = ok && geosets[i] && materials[i];
    if (ok) model = GrModelCreate(n, geosets, materials, nullptr, nullptr);
    for (uint32_t i = 0; i < n; ++i) {
        HandleCloseSafe(geosets[i]);
        HandleCloseSafe(materials[i]);
    }
    if (model) {
        // Places the model with an identity world transform and then restores whatever the stack
        // held before.
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        GrModelSetTransform(model, 0);
        GrTransPop(GR_STACK_WORLD, 1);
    }
    return model;
}

void pPaint(FrameId f, const Bar& b, const FramePaintInfo* p) {
    const float* r = p->frameRect;
    // Runs in the pass for the bar's layer, and skips a frame with no width or height because
    // there is no area to build from.
    if ((p->layerMask & (1u << kLayerBar)) && r[2] > r[0] && r[3] > r[1]) {
        if (HGrModel m = pBuild(r, b)) {
            FrContentAddItems(f, 1, &m, kLayerBar);
            HandleClose(m);
        }
        // Added after the bar in the same layer.
        if (b.s.selected) FrContentAddOutline(f, r, 0xFFFFEB46u, 0, kLayerBar, nullptr);
    }
    // Marks are independent of the value and keep their sign on the way to the pip drawing, so a
    // negative count reaches it as negative.
    if ((p->layerMask & (1u << kLayerMarks)) && b.s.marks != 0)
        UiCtlProgressDrawPips(f, kLayerMarks, r, b.s.marks, r[3] - r[1], 8.0f, nullptr);
    if ((p->layerMask & (1u << kLayerText)) && !b.text.empty())
        FrContentAddText(f, b.text.data(), ~0u, r, 21, FR_TEXT_FRAME_STYLE, 64, kTextColour,
                         nullptr, nullptr, kLayerText);
}

}  // namespace

// Shared by the painting code above and by outside callers that need a matching colour.
uint32_t UiCtlBarColour(uint32_t index) {
    ASSERTMSG(index < 10, "UiCtlBar: colour index past 9");
    return kColours[index];
}

// Returns false and leaves out untouched when the frame has no record, for instance after its
// destruction. The state is a copy, so changing it does not change the bar.
bool UiCtlBarGetState(FrameId bar, UiCtlBarState* out) {
    auto it = pBars().find(bar);
    if (it == pBars().end()) return false;
    *out = it->second.s;
    return true;
}

// Class, lifetime and paint messages are handled first because they must work without a record.
// The bar's own messages follow, and need one.
uint32_t UiCtlBar(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            UiCtlProgressPipsAcquire();
            return 0;
        case FR_MSG_CLASS_STOP:
            UiCtlProgressPipsRelease();
            return 0;
        case FR_MSG_CREATE:
            // Assigning a fresh record also resets whatever an earlier frame with the same id
            // might have left.
            pBars()[f] = Bar{};
            FrSetMouseFlags(f, 0, ~0u);
            return 0;
        case FR_MSG_DESTROY:
            pBars().erase(f);
            return FrDefProc(msg, w, l);
        case FR_MSG_PAINT: {
            auto it = pBars().find(f);
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            if (it != pBars().end() && p) pPaint(f, it->second, p);
            return 0;
        }
        default:
            break;
    }
    auto it = pBars().find(f);
    // Ids below 64 do not belong to the bar's own messages, and without a record there is nothing
    // to change; both cases go to FrDefProc.
    if (msg->msgId < 64 || it == pBars().end()) return FrDefProc(msg, w, l);
    UiCtlBarState& s = it->second.s;
    switch (msg->msgId) {
        case UI_BAR_VALUE:
            // Stored as sent. Clamping to the scale happens in pBuild, so value and scale may
            // arrive in either order.
            s.value = uint32_t(w);
            break;
        case UI_BAR_SCALE:
            s.scale = uint32_t(w);
            break;
        case UI_BAR_HOVER:
            s.hover = w ? 1u : 0u;
            break;
        case UI_BAR_SECOND_VALUE:
            s.secondValue = uint32_t(w);
            break;
        case UI_BAR_MARKS:
            // Keeps the low 32 bits and reads them as signed, so 0xFFFFFFFD is stored as -3.
            s.marks = int32_t(uint32_t(w));
            break;
        case UI_BAR_SELECTED:
            s.selected = w ? 1u : 0u;
            break;
        case UI_BAR_COLOUR:
            // Checked at full width before the cast, so a large word cannot be cut down to a valid
            // index.
            ASSERTMSG(w <= 9, "UiCtlBar: colour index past 9");
            s.colour = uint32_t(w);
            break;
        case UI_BAR_SECOND_COLOUR:
            ASSERTMSG(w <= 8, "UiCtlBar: second colour index past 8");
            s.secondColour = uint32_t(w);
            break;
        case UI_BAR_TEXT: {
            // The text is copied, so the sender's buffer is not needed after the message. A null
            // pointer and an empty string both clear it; the terminator is added just for real
            // text, which keeps empty() meaningful.
            std::vector<char16_t>& t = it->second.text;
            t.clear();
            if (const auto* text = reinterpret_cast<const char16_t*>(w))
                for (; *text; ++text) t.push_back(*text);
            if (!t.empty()) t.push_back(0);
            s.hasText = t.empty() ? 0u : 1u;
            break;
        }
        default:
            return FrDefProc(msg, w, l);
    }
    // Reached after a recognised message, even if the value did not change; unknown ones have
    // already returned above.
    FrInvalidate(f);
    return 0;
}
