// The book's symbol and corner buttons.
#include "Products/Zv/Win/BkButton.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

namespace {

constexpr uint32_t kBkSymbolFile = 329741, kBkCornerCloseFile = 329767, kBkCornerFile = 332772;
// The 15 cells are five symbol rows of three states each. Cell 15 itself lies past the end and
// stands for no image.
constexpr uint32_t kBkSymbolCells = 15;

// One strip serves every button of the class. It is null before ClassStart and after ClassStop,
// and Paint draws nothing while it is null.
HHandle& pBkSymbolList() {
    static HHandle h = nullptr;
    return h;
}
// Entry 1 holds the close corner's strip and entry 0 the other corner's.
HHandle& pBkCornerList(uint32_t close) {
    static HHandle h[2] = {};
    return h[close ? 1 : 0];
}
// Kept apart from the handle because a load may leave the handle null, and a second start has to
// be noticed even then.
bool& pBkSymbolStarted() {
    static bool b = false;
    return b;
}
bool& pBkCornerStarted() {
    static bool b = false;
    return b;
}

// Gives the offset of a cell within its row: 2 for disabled or pressed, 1 under the mouse, 0
// otherwise. Pressed is tested first, since a held button usually has the mouse over it as well.
// The local starts at 0, so a frame that leaves the query unanswered counts as not pressed.
uint32_t pBkPressedState(FrameId frame) {
    uint32_t pressed = 0;
    FrSendMsg(frame, CTLBTN_GETPRESSED, 0, reinterpret_cast<FrWord>(&pressed));
    if (!FrIsEnabled(frame) || pressed) return 2;
    return FrIsMouseOver(frame) ? 1u : 0u;
}

struct CBkSymbolButton {
    FrameId frame;
    // 3 is one past the real states 0 to 2 and lets the live button state decide; sending 3 again
    // ends an override.
    uint32_t stateOverride = 3;
    uint32_t row = BK_SYMBOL_ROW_NONE;

    static void ClassQuery(FrameClassInfo* info) { *info->baseProc = CtlBtnProc; }
    static void ClassStart() {
        ASSERTMSG(!pBkSymbolStarted(), "BkButton: symbol strip loaded twice");
        pBkSymbolStarted() = true;
        pBkSymbolList() = UiArtLoadImageList(0, UI_SKIN_BLEND_DEFAULT, 0, {32, 32}, {256, 64},
                                             kBkSymbolFile, kBkSymbolCells);
    }
    static void ClassStop() {
        if (pBkSymbolList()) FrImageListDestroy(pBkSymbolList());
        pBkSymbolList() = nullptr;
        pBkSymbolStarted() = false;
    }
    // The index is row * 3 + state: row 2 under the mouse gives 2 * 3 + 1 = 7, and row 4 with
    // state 2 gives 14, the last cell. Row 5 gives 15 or more and is clamped to 15, which Paint
    // takes as nothing to draw.
    uint32_t Cell() const {
        const uint32_t state = stateOverride != 3 ? stateOverride : pBkPressedState(frame);
        return std::min(row * 3 + state, kBkSymbolCells);
    }
    void Paint(const FramePaintInfo* info) {
        if (!(info->layerMask & 1u) || !pBkSymbolList()) return;
        const uint32_t cell = Cell();
        if (cell >= kBkSymbolCells) return;
        const float* f = info->frameRect;
        // The image overhangs the frame by 5 units at the left and low edges and by 6 at the other
        // two, so a frame of the measured 22 by 22 gets an image of 33 by 33.
        const float r[4] = {f[0] - 5, f[1] - 5, f[2] + 6, f[3] + 6};
        FrContentAddImage(frame, r, pBkSymbolList(), cell, 0, nullptr);
    }
};

uint32_t pBkSymbolProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_PAINT_RECT:
        case FR_MSG_GET_MARGINS:
            return 0;  // no paint-rectangle handling, no margins
        case FR_MSG_PAINT:
            CtlInstanceGet<CBkSymbolButton>(msg)->Paint(reinterpret_cast<const FramePaintInfo*>(w));
            return 0;
        // Both changes can alter the state that Cell reads. The break, in place of a return, lets
        // the base handling see the message too.
        case FR_MSG_ENABLE_CHANGED:
        case FR_MSG_MOUSE_OVER:
            FrInvalidate(msg->frameId);
            break;
        // The base class has to measure first, because the size it leaves is then overwritten with
        // 22 by 22.
        case FR_MSG_MEASURE: {
            const uint32_t r = CtlInstance<CBkSymbolButton>::Proc(msg, w, l);
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            m->size[0] = 22;
            m->size[1] = 22;
            return r;
        }
        case BK_SYMBOL_SET_STATE:
            CtlInstanceGet<CBkSymbolButton>(msg)->stateOverride = static_cast<uint32_t>(w);
            FrInvalidate(msg->frameId);
            return 0;
        case BK_SYMBOL_GET_CELL:
            *reinterpret_cast<uint32_t*>(w) = CtlInstanceGet<CBkSymbolButton>(msg)->Cell();
            return 0;
        case BK_SYMBOL_SET_ROW:
            CtlInstanceGet<CBkSymbolButton>(msg)->row = static_cast<uint32_t>(w);
            FrInvalidate(msg->frameId);
            return 0;
        default:
            break;
    }
    return CtlInstance<CBkSymbolButton>::Proc(msg, w, l);
}

struct CBkCornerButton {
    FrameId frame;
    static void ClassQuery(FrameClassInfo* info) { *info->baseProc = CtlBtnProc; }
    static void ClassStart() {
        ASSERTMSG(!pBkCornerStarted(), "BkButton: corner strips loaded twice");
        pBkCornerStarted() = true;
        // Each strip stacks three cells of 64 by 36, which takes 108 of its 128 rows, in the order
        // of the states from pBkPressedState.
        pBkCornerList(1) = UiArtLoadImageList(0, UI_SKIN_BLEND_DEFAULT, 0, {64, 36}, {64, 128},
                                              kBkCornerCloseFile, 3);
        pBkCornerList(0) =
            UiArtLoadImageList(0, UI_SKIN_BLEND_DEFAULT, 0, {64, 36}, {64, 128}, kBkCornerFile, 3);
    }
    static void ClassStop() {
        for (uint32_t c = 0; c < 2; ++c) {
            if (pBkCornerList(c)) FrImageListDestroy(pBkCornerList(c));
            pBkCornerList(c) = nullptr;
        }
        pBkCornerStarted() = false;
    }
};

uint32_t pBkCornerProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            // The strip is picked from the frame style at each paint. The state itself is the cell
            // index, since a corner has a single row.
            const HHandle list =
                pBkCornerList(FrTestStyle(msg->frameId, BK_CORNER_STYLE_CLOSE) ? 1 : 0);
            if ((info->layerMask & 1u) && list)
                FrContentAddImage(msg->frameId, info->frameRect, list,
                                  BkCornerButtonCell(msg->frameId), 0, nullptr);
            return 0;
        }
        case FR_MSG_ENABLE_CHANGED:
        case FR_MSG_MOUSE_OVER:
            FrInvalidate(msg->frameId);
            break;
        case FR_MSG_MEASURE: {
            const uint32_t r = CtlInstance<CBkCornerButton>::Proc(msg, w, l);
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            m->size[0] = 64;
            m->size[1] = 36;
            return r;
        }
        default:
            break;
    }
    return CtlInstance<CBkCornerButton>::Proc(msg, w, l);
}

}  // namespace

uint32_t BkSymbolButton(FrameMsg* msg, FrWord w, FrWord l) { return pBkSymbolProc(msg, w, l); }
uint32_t BkCornerButton(FrameMsg* msg, FrWord w, FrWord l) { return pBkCornerProc(msg, w, l); }

uint32_t BkSymbolButtonCell(FrameId button) {
    // Starts at the value for no image, so a button that does not answer reads as having no
    // symbol.
    uint32_t cell = kBkSymbolCells;
    FrSendMsg(button, BK_SYMBOL_GET_CELL, reinterpret_cast<FrWord>(&cell), 0);
    return cell;
}

uint32_t BkCornerButtonCell(FrameId button) { return pBkPressedState(button); }
