// The book's symbol and corner buttons.
#include "Products/Zv/Bk/BkButton.h"

#include <algorithm>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

namespace {

// Draws two kinds of image button over the standard button control, whose procedure ClassQuery
// names as the base. Each button procedure answers painting itself, replaces the measured size,
// and lets the other button messages run on through CtlInstance. The image strips belong to the
// class rather than to one button: ClassStart takes them and ClassStop releases them. The cell is
// worked out from the frame's live state at each paint, so a change of state only has to
// invalidate the frame.
constexpr uint32_t kBkSymbolFile = 329741, kBkCornerCloseFile = 329767, kBkCornerFile = 332772;
constexpr uint32_t kBkSymbolCells = 15;

// The symbol strip: five rows of three states, 32 x 32 cells on 256 x 64.
constexpr UiArtListFile kBkSymbolFiles[1] = {
    {0, UI_SKIN_BLEND_DEFAULT, 0, {32, 32}, {256, 64}, kBkSymbolFile, kBkSymbolCells}};
// The corner strips, close then plain: three 64 x 36 states on 64 x 128 each.
constexpr UiArtListFile kBkCornerFiles[2] = {
    {0, UI_SKIN_BLEND_DEFAULT, 0, {64, 36}, {64, 128}, kBkCornerCloseFile, 3},
    {0, UI_SKIN_BLEND_DEFAULT, 0, {64, 36}, {64, 128}, kBkCornerFile, 3}};

UiArtListSet<1>& pBkSymbolLists() {
    static UiArtListSet<1> l;
    return l;
}
// [0] is the close strip and [1] the plain one.
UiArtListSet<2>& pBkCornerLists() {
    static UiArtListSet<2> l;
    return l;
}
// The painters test this handle before drawing, so without a loaded strip the button stays blank.
HHandle pBkSymbolList() { return pBkSymbolLists()[0]; }
HHandle pBkCornerList(uint32_t close) { return pBkCornerLists()[close ? 0 : 1]; }

// Disabled and pressed share state 2 and win over hover: a pressed button under the mouse gives 2,
// not 1. The flag starts at 0, so a frame that does not answer the query counts as not pressed.
uint32_t pBkPressedState(FrameId frame) {
    uint32_t pressed = 0;
    FrSendMsg(frame, CTLBTN_GETPRESSED, 0, reinterpret_cast<FrWord>(&pressed));
    if (!FrIsEnabled(frame) || pressed) return 2;
    return FrIsMouseOver(frame) ? 1u : 0u;
}

struct CBkSymbolButton {
    FrameId frame;
    uint32_t stateOverride = 3;
    // Row 5 lies past the strip's last row, so a new button draws nothing until BK_SYMBOL_SET_ROW
    // arrives.
    uint32_t row = BK_SYMBOL_ROW_NONE;

    static void ClassQuery(FrameClassInfo* info) { *info->baseProc = CtlBtnProc; }
    static void ClassStart() {
        pBkSymbolLists().Take(kBkSymbolFiles, "BkButton: symbol strip loaded twice");
    }
    static void ClassStop() { pBkSymbolLists().Release(); }
    uint32_t Cell() const {
        const uint32_t state = stateOverride != 3 ? stateOverride : pBkPressedState(frame);
        // Row 4 hovered gives 4 * 3 + 1 = 13. Row 5 gives at least 15, and the minimum holds it at
        // 15, the value Paint treats as nothing to draw.
        return std::min(row * 3 + state, kBkSymbolCells);
    }
    void Paint(const FramePaintInfo* info) {
        if (!(info->layerMask & 1u) || !pBkSymbolList()) return;
        const uint32_t cell = Cell();
        if (cell >= kBkSymbolCells) return;
        const float* f = info->frameRect;
        // The image reaches past the frame, 5 on the first two edges and 6 on the last two: a
        // width of 22 becomes 33, about the size of the 32 x 32 cell.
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
            // Returning here keeps the paint message from the base button, which would otherwise
            // handle it as well.
            return 0;
        case FR_MSG_ENABLE_CHANGED:
        case FR_MSG_MOUSE_OVER:
            FrInvalidate(msg->frameId);
            // Leaves the switch instead of returning, because the base button must see these
            // changes too.
            break;
        case FR_MSG_MEASURE: {
            // The base runs first and its size is then overwritten; the other way round its own
            // measure could replace the 22 x 22.
            const uint32_t r = CtlInstance<CBkSymbolButton>::Proc(msg, w, l);
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            m->size[0] = 22;
            m->size[1] = 22;
            return r;
        }
        case BK_SYMBOL_SET_STATE:
            // A value other than 3 pins the state, even over disabled or pressed, until 3 is sent
            // again.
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
        pBkCornerLists().Take(kBkCornerFiles, "BkButton: corner strips loaded twice");
    }
    static void ClassStop() { pBkCornerLists().Release(); }
};

uint32_t pBkCornerProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            // The style is read at each paint, so one procedure serves both looks without keeping
            // a field for it.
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
    // Starts at the draws-nothing value, which the caller gets back if the button does not answer.
    uint32_t cell = kBkSymbolCells;
    FrSendMsg(button, BK_SYMBOL_GET_CELL, reinterpret_cast<FrWord>(&cell), 0);
    return cell;
}

uint32_t BkCornerButtonCell(FrameId button) { return pBkPressedState(button); }
