// The store's category bar: two store buttons that switch the shop between
// its two product groups.
#include "Base/rtl/File.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Store/Store.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreCtl.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/UiStart.h"

namespace {

// Shows two buttons in a bar and turns a press on either into a StoreEvtShowGroup broadcast. The
// tables below link child ids to groups, so creation, labels and notifications all go through
// kChildGroup and must keep agreeing with it.
constexpr uint32_t kGroupText[2] = {32943, 32944};
constexpr uint32_t kFileStrip = 200548, kFileClick = 175330;
// Child k shows group kChildGroup[k] with style kChildStyle[k].
constexpr uint32_t kChildGroup[2] = {1, 0};
constexpr uint32_t kChildStyle[2] = {16384, 1024};

class CStoreCategoryBarObj final : public UiCtlInstance {
public:
    // The label is looked up by group, not by child: child 0 shows group 1 and so takes text
    // 32944.
    void OnCreate(FrWord) override {
        for (uint32_t k = 0; k < 2; ++k)
            FrCreate(frameId, kChildStyle[k], k, CStoreButton,
                     reinterpret_cast<FrWord>(TextEncodeId(kGroupText[kChildGroup[k]])), nullptr);
    }

    void OnPaint(FrWord w) override {
        if (!(StorePaintLayers(w) & 1)) return;
        FrSize size{};
        FrGetGeometry(frameId, nullptr, &size, nullptr, nullptr);
        const float rect[4] = {0, 0, size.width, size.height};
        char16_t name[4] = {};
        FileMakeName(kFileStrip, name);
        const uint32_t tex[2] = {256, 64}, origin[2] = {0, 0}, texels[2] = {256, 66};
        FrContentAddTexture(frameId, rect, name, tex, origin, texels, 4, 18, 1, nullptr);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // The id test also keeps the kChildGroup lookup below within its two entries.
        if (n->code != 6 || n->childId > 1) return;
        char16_t name[4] = {};
        FileMakeName(kFileClick, name);
        UiSoundPlay(name, 0);
        // Both buttons get the message, so selecting one deselects the other.
        for (uint32_t k = 0; k < 2; ++k)
            FrSendMsg(FrGetChild(frameId, k), STORE_BTN_MSG_SELECT, k == n->childId ? 1 : 0, 0);
        FrBroadcast(StoreEvtShowGroup, kChildGroup[n->childId], 0);
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        float right = m->clientWidth;
        // Places buttons from the right edge inwards, each after a 50 gap. With a width of 500 and
        // buttons 100 wide, child 0 lands at 350 and child 1 at 200.
        for (uint32_t k = 0; k < 2; ++k) {
            const FrameId b = FrGetChild(frameId, k);
            const FrSize s = FrMeasure(b, FrSize{right, m->clientHeight});
            right -= 50;
            FrSetPosition(b, FrPoint{right - s.width, 0}, FrSize{s.width, m->clientHeight});
            right -= s.width;
        }
    }
};

}  // namespace

uint32_t CStoreCategoryBar(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CStoreCategoryBarObj>(msg, w, l);
}
