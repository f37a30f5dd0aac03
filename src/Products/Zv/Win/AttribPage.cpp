/*
 * Gives a list page its scrolling view with a frame list inside, and gives the rows a shared way
 * to handle their marks and separator lines. A page creates the list once, fits it on layout, and
 * marks the rows again after rows are added or reordered. Marking messages each row, whose handler
 * stores the bits, adds or destroys the line and asks for a new layout. The placing and measuring
 * helpers accept a missing line, so the last row needs no special case.
 */
#include "Products/Zv/Win/AttribPage.h"

#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/Margins.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"

namespace {

constexpr uint32_t kRowSetFlags = 64, kRowLast = 2, kSeparatorStyle = 768;
constexpr uint32_t kSeparatorPlace = MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT;

}  // namespace

FrameId AttribPageCreateList(FrameId page, uint32_t viewStyle, CtlFrameListCompareProc compare) {
    CtlViewContent content{CTLFRAMELIST_STYLE_FITWIDTH, CtlFrameListProc, 0};
    const FrameId view =
        FrCreate(page, viewStyle, 0, UiCtlView, reinterpret_cast<FrWord>(&content), nullptr);
    const FrameId items = CtlQuery7FFFFFFC(view);
    if (compare)
        FrSendMsg(items, CTLFRAMELIST_SETCOMPAREPROC, reinterpret_cast<FrWord>(compare), 0);
    return items;
}

FrameId AttribPageGetItems(FrameId page) { return CtlQuery7FFFFFFC(FrGetChild(page, 0)); }

void AttribPageLayout(FrameId page, FrWord layoutMsg) {
    const auto* m = reinterpret_cast<const FrameLayoutMsg*>(layoutMsg);
    FrSetPosition(FrGetChild(page, 0), FrPoint{0, 0}, FrSize{m->clientWidth, m->clientHeight});
}

void AttribPageMarkRows(FrameId items, uint32_t rowCount) {
    FrameId first = 0, last = 0;
    CtlFrameListWalk walk{CTLFRAMELIST_WALK_FIRST, 0, &first, nullptr};
    FrSendMsg(items, CTLFRAMELIST_WALKSHOWN, reinterpret_cast<FrWord>(&walk), 0);
    walk = {CTLFRAMELIST_WALK_LAST, 0, &last, nullptr};
    FrSendMsg(items, CTLFRAMELIST_WALKSHOWN, reinterpret_cast<FrWord>(&walk), 0);
    // Ids without a row are skipped. A middle or hidden row gets 0, and a row that is both first
    // and last gets 3.
    for (uint32_t id = 0; id < rowCount; ++id)
        if (const FrameId row = FrGetChild(items, id))
            FrSendMsg(row, kRowSetFlags, (row == first ? 1u : 0u) | (row == last ? 2u : 0u), 0);
}

void AttribPageRowSetFlags(FrameId row, uint32_t* flags, FrWord w, uint32_t separator) {
    if (!flags || *flags == static_cast<uint32_t>(w)) return;
    const uint32_t changed = *flags ^ static_cast<uint32_t>(w);
    *flags = static_cast<uint32_t>(w);
    // The XOR keeps just the flipped bits: from 1 to 3 gives 2, so the line is destroyed; from 2
    // to 3 gives 1, and the separator stays untouched.
    if (changed & kRowLast) {
        if (*flags & kRowLast) {
            if (const FrameId line = FrGetChild(row, separator)) FrDestroy(line);
        } else {
            AttribPageRowAddSeparator(row, separator);
        }
    }
    // The first mark matters here too, because title rows leave out their top gap when it is set.
    FrInvalidateLayout(row);
}

void AttribPageRowAddSeparator(FrameId row, uint32_t separator) {
    if (FrGetChild(row, separator)) return;
    const FrameId line = FrCreate(row, kSeparatorStyle, separator, UiCtlDivider, 0, nullptr);
    FrSetAlpha(line, 0.5f);
}

void AttribPageRowPlaceSeparator(FrameId row, uint32_t separator, FrameRect* rect, float gap) {
    const FrameId line = FrGetChild(row, separator);
    if (!line) return;
    MarginsInset(MARGINS_TOP, rect, gap);
    MarginsPlace(line, kSeparatorPlace, rect, nullptr);
}

float AttribPageRowSeparatorHeight(FrameId row, uint32_t separator, float gap, float width) {
    const FrameId line = FrGetChild(row, separator);
    return line ? gap + FrMeasure(line, FrSize{width, 100}).height : 0;
}
