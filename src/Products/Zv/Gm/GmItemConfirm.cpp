// The item action confirmation dialog.
#include "Products/Zv/Gm/GmItemConfirm.h"

#include <algorithm>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"

namespace {

enum : uint32_t { kChildOk = 0, kChildCancel = 1, kChildText = 2 };
constexpr uint32_t kClassStyle = 0x30;
constexpr uint32_t kTextOk = 32;
// The empty text stands for the item's name: the item client composes no item texts.
constexpr uint32_t kTextEmpty = 1;

// The two flags tell a stored zero from nothing stored; the getters assert on them.
struct ConfirmRec {
    uint32_t item;
    uint32_t reason;
    uint32_t hasWord, word;
    uint32_t hasPair, pair[2];
};

// Valid from FR_MSG_CREATE, which stores the pointer, until FR_MSG_DESTROY, which deletes the
// record.
ConfirmRec* pRec(FrameMsg* msg) { return reinterpret_cast<ConfirmRec*>(*msg->instance); }

// The parent is told before the dialog goes away, so during the notification it can still fetch
// the stored word or pair. FR_MSG_DESTROY frees the record, which is why the item is copied out
// first and r must not be used after FrDestroy.
void pAnswer(FrameId dialog, const ConfirmRec* r, uint32_t code) {
    const uint32_t item = r->item;
    FrNotifyParent(dialog, code, item, 0);
    FrDestroy(dialog);
}

void pLayout(FrameId dialog, FrWord w) {
    const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
    if (!m) return;
    FrameRect r{0, 0, m->clientWidth, m->clientHeight};
    const float f = FrGetFontHeight(dialog);
    // The same rectangle goes through all the calls, so their order counts: the text is placed
    // against the whole client area, and the 16 margin is applied only before the buttons. Cancel
    // goes ahead of OK, with the same placement flags.
    MarginsPlace(FrGetChild(dialog, kChildText), 0x114, &r, nullptr);
    MarginsInset(16, &r, f);
    MarginsPlace(FrGetChild(dialog, kChildCancel), 0x98, &r, nullptr);
    MarginsPlace(FrGetChild(dialog, kChildOk), 0x98, &r, nullptr);
}

// The two buttons set the width, and the text is then measured at that width to find its height.
// With OK 80 x 24, Cancel 100 x 20, a text 60 high at width 180 and a font height of 16, the
// dialog asks for 180 x 100.
void pMeasure(FrameId dialog, FrWord w) {
    auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
    if (!m) return;
    const FrSize most{m->maxWidth, m->maxHeight};
    const FrSize ok = FrMeasure(FrGetChild(dialog, kChildOk), most);
    const FrSize cancel = FrMeasure(FrGetChild(dialog, kChildCancel), most);
    const float width = ok.width + cancel.width;
    const FrSize text = FrMeasure(FrGetChild(dialog, kChildText), FrSize{width, m->maxHeight});
    m->size[0] = width;
    m->size[1] = text.height + std::max(ok.height, cancel.height) + FrGetFontHeight(dialog);
}

}  // namespace

uint32_t GmItemConfirmText(uint32_t reason) {
    // Indexed by reason: 4 gives 78777. Entry 1 only keeps the later reasons at their own index. A
    // new reason needs an entry here at its own number as well as a higher
    // GM_ITEM_CONFIRM_REASONS.
    static const uint32_t kTexts[GM_ITEM_CONFIRM_REASONS] = {78775, 0,     79421, 78776,
                                                             78777, 78778, 78779};
    ASSERTMSG(reason < GM_ITEM_CONFIRM_REASONS, "MarpConfirmRemoval: reason out of range");
    return kTexts[reason];
}

// One ConfirmRec per dialog hangs on the frame's instance word. The creator sends the set messages
// after creation, since the record does not exist before that, and reads the values back while it
// handles the answer.
uint32_t MarpConfirmRemoval(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            if (w) *reinterpret_cast<FrameClassInfo*>(w)->style |= kClassStyle;
            return 0;
        case FR_MSG_CREATE: {
            // w is the address of a word that in turn holds the address of the {item, reason}
            // pair, hence the two steps.
            const auto* create =
                w ? reinterpret_cast<const uint32_t*>(*reinterpret_cast<const FrWord*>(w))
                  : nullptr;
            ASSERTMSG(create != nullptr, "MarpConfirmRemoval: no creation record");
            ASSERTMSG(create[0] != 0, "MarpConfirmRemoval: no item");
            ASSERTMSG(create[1] < GM_ITEM_CONFIRM_REASONS && create[1] != 1,
                      "MarpConfirmRemoval: no such reason");
            // The braces zero the record, so both flags start at 0 and a get before its set
            // asserts.
            auto* r = new ConfirmRec{};
            r->item = create[0];
            r->reason = create[1];
            *msg->instance = reinterpret_cast<uintptr_t>(r);
            const FrameId ok = FrCreate(f, 0x9300, kChildOk, UiCtlBtn, 0, u"BtnOk");
            CtlBtnSetText(ok, TextEncodeId(kTextOk));
            FrSetHandlerFlags(ok, UiCtlBtn, 2, 0);
            const FrameId cancel = FrCreate(f, 0x8b00, kChildCancel, UiCtlBtn, 0, u"BtnCancel");
            CtlBtnSetText(cancel, TextEncodeId(TEXT_CANCEL));
            FrSetHandlerFlags(cancel, UiCtlBtn, 2, 0);
            const FrameId text =
                FrCreate(f, FRAME_STYLE_LAYOUT_PARENT, kChildText, CtlTextMlProc, 0, u"TxtPrompt");
            // The reason was checked above, so the text id is never the 0 of reason 1.
            CtlTextMlSetText(text, TextEncodeFmt(GmItemConfirmText(r->reason), TEXT_PARAM_TEXT1,
                                                 TextEncodeId(kTextEmpty), TEXT_PARAM_END));
            return 0;
        }
        case FR_MSG_CREATED:
            // The dialog handler is pushed on top of this procedure here, not during creation,
            // when the children are still being made.
            FrPushHandler(f, UiCtlDlg, 1);
            return 0;
        case FR_MSG_DESTROY:
            delete pRec(msg);
            *msg->instance = 0;
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Other notification codes are ignored, as are activations from any child but the two
            // buttons.
            if (!n || n->code != FR_NOTIFY_ACTIVATED) return 0;
            if (n->childId == kChildOk)
                pAnswer(f, pRec(msg), 6);
            else if (n->childId == kChildCancel)
                pAnswer(f, pRec(msg), 7);
            return 0;
        }
        case FR_MSG_CLOSE_QUERY:
            // Closing the window answers as the cancelling button does.
            FrNotifyParent(f, 7, pRec(msg)->item, 0);
            // Unlike pAnswer, this path does not call FrDestroy itself; the message goes on to the
            // default handler.
            return FrDefProc(msg, w, l);
        case FR_MSG_LAYOUT:
            pLayout(f, w);
            return 0;
        case FR_MSG_MEASURE:
            pMeasure(f, w);
            return 0;
        case GM_ITEM_CONFIRM_GET_ITEM:
            ASSERTMSG(w, "MarpConfirmRemoval: no answer address");
            // The answer is written through the address in w, which must have room for a uint32_t;
            // the pair message below needs room for two.
            std::memcpy(reinterpret_cast<void*>(w), &pRec(msg)->item, sizeof(uint32_t));
            return 0;
        case GM_ITEM_CONFIRM_GET_WORD:
            ASSERTMSG(w && pRec(msg)->hasWord, "MarpConfirmRemoval: no stored word");
            std::memcpy(reinterpret_cast<void*>(w), &pRec(msg)->word, sizeof(uint32_t));
            return 0;
        case GM_ITEM_CONFIRM_GET_PAIR:
            ASSERTMSG(w && pRec(msg)->hasPair, "MarpConfirmRemoval: no stored pair");
            std::memcpy(reinterpret_cast<void*>(w), pRec(msg)->pair, sizeof(pRec(msg)->pair));
            return 0;
        case GM_ITEM_CONFIRM_SET_WORD:
            // A second set replaces the earlier word. Zero is a valid word, because hasWord marks
            // it as stored.
            pRec(msg)->word = uint32_t(w);
            pRec(msg)->hasWord = 1;
            return 0;
        case GM_ITEM_CONFIRM_SET_PAIR:
            ASSERTMSG(w, "MarpConfirmRemoval: no pair");
            // The pair is copied, so the sender's array may be a local one.
            std::memcpy(pRec(msg)->pair, reinterpret_cast<const void*>(w), sizeof(pRec(msg)->pair));
            pRec(msg)->hasPair = 1;
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}
