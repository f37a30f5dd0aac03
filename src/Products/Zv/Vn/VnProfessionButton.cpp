// The profession button.
#include "Products/Zv/Vn/VnProfessionButton.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/ConstChar.h"

namespace {

// One per button frame, created on FR_MSG_CREATE and reached through the frame's instance word.
// Until VN_PROF_SET arrives the button stands for VN_PROF_ANY.
struct ProfButton {
    uint32_t profession = VN_PROF_ANY;
};

// The class's image lists: the icons, the checked overlay and the hover overlay.
using ProfArt = UiArtListSet<3>;
// One set serves every button of the class; it is filled when the class starts and released when
// it stops, not per frame.
ProfArt& pArt() {
    static ProfArt art;
    return art;
}

void pStart() {
    // The order must match VN_ICON_ART_ICONS, VN_ICON_ART_CHECKED and VN_ICON_ART_HOVER, since
    // VnIconButtonPaint indexes the set with them.
    pArt().Take({{0, 7, 18, {32, 32}, {256, 128}, 152638, 22},
                 {17, 7, 18, {32, 32}, {32, 32}, 152641, 1},
                 {21, 14, 0x100000, {32, 32}, {32, 32}, 152639, 1}},
                "VnProfessionButton: art loaded twice");
}

void pStop() { pArt().Release(); }

// The profession is stored unchecked here; the range is asserted when the button paints.
void pSetProfession(FrameId frame, ProfButton* b, uint32_t profession) {
    b->profession = profession;
    const EncodedText text = TextEncodeId(ConstCharGetProfessionName(profession));
    uint32_t n = 0;
    while (text && text[n]) ++n;
    // The tip data is measured in bytes and includes the terminator: a name of 4 characters is
    // passed as 10 bytes. With no encoded text the tip is left as it was, yet the icon is still
    // repainted.
    if (text) FrSetTip(frame, 0, UiTipText, text, (n + 1) * sizeof(char16_t));
    FrInvalidate(frame);
}

void pPaint(FrameId frame, const ProfButton* b, const FramePaintInfo* info) {
    ASSERTMSG(b->profession <= VN_PROF_ANY, "VnProfessionButton: profession out of range");
    VnIconButtonPaint(frame, pArt(), VnProfessionButtonCell(b->profession), info);
}

}  // namespace

// It takes the art set as a parameter, so other icon toggle buttons can share it with lists of
// their own. Each layer is drawn only when its bit is in the mask.
void VnIconButtonPaint(FrameId frame, const UiArtListSet<3>& art, uint32_t cell,
                       const FramePaintInfo* info) {
    const float r[4] = {0, 0, info->width, info->height};
    // Icons come in pairs, so cell must be the first of a pair: for cell 4 the pressed button
    // draws cell 5.
    if ((info->layerMask & 1) && art[VN_ICON_ART_ICONS])
        FrContentAddImage(frame, r, art[VN_ICON_ART_ICONS], cell + (CtlQuery67(frame) ? 1 : 0), 0,
                          nullptr);
    if ((info->layerMask & 2) && art[VN_ICON_ART_CHECKED] && CtlQuery66(frame))
        FrContentAddImage(frame, r, art[VN_ICON_ART_CHECKED], 0, 1, nullptr);
    if ((info->layerMask & 4) && art[VN_ICON_ART_HOVER] && FrIsMouseOver(frame))
        FrContentAddImage(frame, r, art[VN_ICON_ART_HOVER], 0, 2, nullptr);
}

uint32_t VnProfessionButtonCell(uint32_t profession) {
    // Indexed by profession, each entry the even first cell of a pair. Profession 3 gives cell 10,
    // with 11 as its pressed look; 0 and 11 share cell 20.
    constexpr uint32_t kCells[12] = {20, 0, 2, 10, 8, 4, 6, 12, 14, 18, 16, 20};
    // A profession above 11 gets the cell of VN_PROF_ANY instead of reading past the table.
    return profession <= VN_PROF_ANY ? kCells[profession] : kCells[VN_PROF_ANY];
}

uint32_t VnProfessionButton(FrameMsg* msg, FrWord w, FrWord l) {
    // Null for messages that come without an instance, such as those before creation and after
    // destruction, so the cases below test it before use.
    auto* b = msg->instance ? reinterpret_cast<ProfButton*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            // The class builds on the standard button; this procedure adds only the icon, the tip
            // and the profession.
            return CtlBtnInherit(msg, w, l);
        case FR_MSG_CLASS_START:
            pStart();
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_STOP:
            pStop();
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE:
            ASSERTMSG(msg->instance && !*msg->instance, "VnProfessionButton: instance present");
            *msg->instance = reinterpret_cast<uintptr_t>(
                new (MemAlloc(sizeof(ProfButton), 0, __FILE__, __LINE__)) ProfButton{});
            FrSetTipPlacement(msg->frameId, 8, 1, FrPoint{0, 0});
            return FrDefProc(msg, w, l);
        case FR_MSG_DESTROY:
            if (b) {
                // The block came from MemAlloc, so it goes back through MemFree. Clearing the
                // instance word makes later messages see no button.
                MemFree(b);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
        case FR_MSG_GET_MARGINS:
            return 0;  // none
        case FR_MSG_MEASURE:
            return CtlMeasure32(msg, w, l);
        case FR_MSG_PAINT:
            if (b && w) pPaint(msg->frameId, b, reinterpret_cast<const FramePaintInfo*>(w));
            return FrDefProc(msg, w, l);
        case VN_PROF_GET:
            // A frame without an instance answers VN_PROF_ANY, the same as a button that was never
            // set.
            return b ? b->profession : VN_PROF_ANY;
        case VN_PROF_SET:
            if (b) pSetProfession(msg->frameId, b, static_cast<uint32_t>(w));
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}
