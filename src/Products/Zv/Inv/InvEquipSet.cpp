// The equipment set options window.
#include "Products/Zv/Inv/InvEquipSet.h"

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/core/PrApi.h"

namespace {

constexpr uint32_t kTextCaption = 1161, kTextExplain = 1162, kTextSet = 1163;
constexpr uint32_t kCheckStyle = 0x2000;

// The window holds no state of its own: child id, set number and flag preference are tied by
// arithmetic, and a click is written straight to the preference with no confirm step.
class CInvEquipSet final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        FrSetCaption(frameId, TextEncodeId(kTextCaption));
        FrCreate(frameId, 0, 0, CtlTextProc, reinterpret_cast<FrWord>(TextEncodeId(kTextExplain)),
                 u"Text");
        static const char16_t* const kNames[INV_EQUIP_SET_SETS] = {u"CheckF1", u"CheckF2",
                                                                   u"CheckF3", u"CheckF4"};
        // Ids start at 1 because child 0 is the explaining text; the same n is the number shown
        // beside the box.
        for (uint32_t n = 1; n <= INV_EQUIP_SET_SETS; ++n) {
            const FrameId check = FrCreate(frameId, kCheckStyle, n, UiCtlBtn, 0, kNames[n - 1]);
            CtlBtnSetText(check, TextEncodeFmt(kTextSet, TEXT_PARAM_NUM1, n, TEXT_PARAM_END));
        }
        FrSetForm(frameId, u"Inventory-EquipSet");
        // The boxes exist by now, so each takes its start state from its own preference: box 1
        // from 13, box 4 from 16.
        for (uint32_t n = 1; n <= INV_EQUIP_SET_SETS; ++n)
            CtlSend65W(FrGetChild(frameId, n), PrGetFlag(INV_EQUIP_SET_PREF_FIRST + n - 1));
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Notifications from the text or from an id past 4 stop here, which keeps pref within 13
        // to 16; box 3 gives 13 + 3 - 1 = 15.
        if (!n || n->childId < 1 || n->childId > INV_EQUIP_SET_SETS) return;
        const uint32_t pref = INV_EQUIP_SET_PREF_FIRST + n->childId - 1;
        if (n->code == CTLBTN_NOTIFY_CHECKED) PrSetFlag(pref, 1);
        if (n->code == CTLBTN_NOTIFY_UNCHECKED) PrSetFlag(pref, 0);
    }
};

uint32_t pEquipSetProc(FrameMsg* msg, FrWord w, FrWord l) {
    // The window is built by this call, so it has to come before the push below; its result is
    // what the caller gets.
    const uint32_t r = UiCtlInstanceProc<CInvEquipSet>(msg, w, l);
    // The default-control handler goes over the built window.
    if (msg->msgId == FR_MSG_CREATE) FrPushHandler(msg->frameId, CtlDefProc, 0);
    return r;
}

}  // namespace

uint32_t InvEquipSet(FrameMsg* msg, FrWord w, FrWord l) { return pEquipSetProc(msg, w, l); }
