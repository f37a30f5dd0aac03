#include "Products/Zv/Ui/UiTip.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"

namespace {

float pWidthLimit(FrameId frame) {
    if (FrTestStyle(frame, UI_TIP_STYLE_NARROW)) return 200;
    if (FrTestStyle(frame, UI_TIP_STYLE_WIDE)) return 600;
    return 400;
}

}  // namespace

uint32_t UiTipText(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            UiCtlTipInherit(reinterpret_cast<FrameClassInfo*>(w));
            break;
        case FR_MSG_CREATE: {
            const auto text =
                w ? reinterpret_cast<EncodedText>(*reinterpret_cast<const FrWord*>(w)) : nullptr;
            ASSERTMSG(text != nullptr, "UiTipText: no text");
            const FrameId t = FrCreate(frame, 0x280, 0, CtlTextMlProc, 0, nullptr);
            CtlTextMlSetText(t, text);
            break;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (const FrameId t = FrGetChild(frame, 0)) {
                const FrSize s =
                    FrMeasure(t, FrSize{std::min(pWidthLimit(frame), m->maxWidth), m->maxHeight});
                m->size[0] = s.width;
                m->size[1] = s.height;
            }
            break;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
