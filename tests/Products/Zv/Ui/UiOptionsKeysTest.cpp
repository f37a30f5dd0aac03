// The key bindings page on a bare frame system: which keys the bind button
// accepts (never key 116), binding and unbinding written to the stored key
// map, reset and undo, and the capture box's handling of the clearing key.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlList.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "client/core/PrApi.h"

namespace {

constexpr uint32_t kKeys = 117;
constexpr uint32_t kAction = 128;  // the action the page shows first
constexpr uint32_t kOther = 130;

// The built-in map: every key unbound (its own code) except keys 10 and 11
// (action 128) and key 12 (action 130).
uint32_t g_defaults[kKeys];

const uint32_t* Defaults() { return g_defaults; }

class UiOptionsKeysTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        for (uint32_t k = 0; k < kKeys; ++k) g_defaults[k] = k;
        g_defaults[10] = g_defaults[11] = kAction;
        g_defaults[12] = kOther;
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        ph.defaultKeyMap = Defaults;
        PrSetHooks(&ph);
        PrUnload();
        PrLoad();
        PrResetAccount();  // the stored map starts as the built-in one
    }
    void TearDown() override {
        PrUnload();
        PrSetHooks(nullptr);
        ControlTextTest::TearDown();
    }
    FrameId Open() {
        const FrameId page = FrCreate(m_parent, 0x300, 0, DlgKey, 0, nullptr);
        FrSetPosition(page, FrPoint{0, 0}, FrSize{600, 400});
        FrRectUpdateAll();
        return page;
    }
    static uint32_t Enabled(FrameId page, uint32_t child) {
        return FrIsEnabled(FrGetChild(page, child));
    }
    static void Capture(FrameId page, int32_t key) {
        FrNotifyParent(FrGetChild(page, UI_OPTKEY_CAPTURE), UI_OPTKEY_NOTIFY_KEY,
                       static_cast<FrWord>(key), 0);
    }
    static void Click(FrameId page, uint32_t child) {
        FrNotifyParent(FrGetChild(page, child), 6, 0, 0);
    }
    static uint32_t KeyRows(FrameId page) {
        uint32_t n = ~0u;
        FrSendMsg(FrGetChild(page, UI_OPTKEY_KEYS), CTLLIST_GETCOUNT, reinterpret_cast<FrWord>(&n),
                  0);
        return n;
    }
    static uint32_t Stored(uint32_t key) { return PrGetKeyMap()[key]; }
};

TEST_F(UiOptionsKeysTest, BindButtonNeverTakesKey116) {
    const FrameId page = Open();
    ASSERT_EQ(Stored(10), kAction);
    const struct {
        int32_t key;
        uint32_t enabled;
    } cases[] = {
        {-1, 0},   // no key
        {116, 0},  // never bindable
        {10, 0},   // already bound to the shown action
        {12, 1},   // bound to another action
        {50, 1},   // unbound
        {115, 1},  // the last key that can be bound
    };
    for (const auto& c : cases) {
        Capture(page, c.key);
        EXPECT_EQ(Enabled(page, UI_OPTKEY_BIND), c.enabled) << c.key;
    }
    // Key 116 pressed in the capture box does not even reach the page.
    Capture(page, 50);
    ASSERT_EQ(Enabled(page, UI_OPTKEY_BIND), 1u);
    const FrameId box = FrGetChild(page, UI_OPTKEY_CAPTURE);
    FrameActionMsg a{116, 0, 0};
    FrMsgSendTop(box, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&a), 0);
    EXPECT_EQ(Enabled(page, UI_OPTKEY_BIND), 1u);  // still key 50
    FrDestroy(page);
}

TEST_F(UiOptionsKeysTest, BindUnbindResetAndUndoWriteTheStoredMap) {
    const FrameId page = Open();
    EXPECT_EQ(KeyRows(page), 2u);                   // keys 10 and 11
    EXPECT_EQ(Enabled(page, UI_OPTKEY_RESET), 0u);  // at the defaults
    EXPECT_EQ(Enabled(page, UI_OPTKEY_UNDO), 0u);

    Capture(page, 50);
    Click(page, UI_OPTKEY_BIND);
    EXPECT_EQ(Stored(50), kAction);
    EXPECT_EQ(KeyRows(page), 3u);
    EXPECT_EQ(Enabled(page, UI_OPTKEY_BIND), 0u);  // the current key is cleared
    EXPECT_EQ(Enabled(page, UI_OPTKEY_RESET), 1u);
    EXPECT_EQ(Enabled(page, UI_OPTKEY_UNDO), 1u);

    // Unbinding the first row (key 10) gives the key its own code back.
    const FrameId list = FrGetChild(page, UI_OPTKEY_KEYS);
    FrSendMsg(list, CTLLIST_SELECT, 0, 0);
    FrNotifyParent(list, CTLLIST_NOTIFY_SELECT, 0, 0);
    EXPECT_EQ(Enabled(page, UI_OPTKEY_UNBIND), 1u);
    Click(page, UI_OPTKEY_UNBIND);
    EXPECT_EQ(Stored(10), 10u);
    EXPECT_EQ(KeyRows(page), 2u);

    // Reset: the built-in map; undo after it: the map as the page opened.
    Click(page, UI_OPTKEY_RESET);
    EXPECT_EQ(std::memcmp(PrGetKeyMap(), g_defaults, sizeof(g_defaults)), 0);
    EXPECT_EQ(Enabled(page, UI_OPTKEY_RESET), 0u);
    FrDestroy(page);

    // A page opened on a changed map: reset, then undo brings the change back.
    uint32_t changed[kKeys];
    std::memcpy(changed, g_defaults, sizeof(changed));
    changed[60] = kAction;
    PrSetKeyMap(kKeys, changed);
    const FrameId again = Open();
    EXPECT_EQ(KeyRows(again), 3u);
    Click(again, UI_OPTKEY_RESET);
    EXPECT_EQ(Stored(60), 60u);
    EXPECT_EQ(Enabled(again, UI_OPTKEY_UNDO), 1u);
    Click(again, UI_OPTKEY_UNDO);
    EXPECT_EQ(std::memcmp(PrGetKeyMap(), changed, sizeof(changed)), 0);
    EXPECT_EQ(Enabled(again, UI_OPTKEY_UNDO), 0u);
    EXPECT_EQ(Enabled(again, UI_OPTKEY_RESET), 1u);
    EXPECT_EQ(KeyRows(again), 3u);
    FrDestroy(again);
}

// What the current key is bound to: the empty text 1 with no key pressed,
// text 164 around text 165 for an unbound key.
TEST_F(UiOptionsKeysTest, TheCurrentKeyLineShowsWhatTheKeyIsBoundTo) {
    const FrameId page = Open();
    auto shown = [&] {
        Array<char16_t> text;
        CtlTextGet(FrGetChild(page, UI_OPTKEY_CURRENT), &text);
        std::u16string out = text.Data() ? text.Data() : u"";
        text.Free();
        return out;
    };
    const std::u16string none = TextEncodeId(1);
    EXPECT_EQ(shown(), none);  // the page opens with no key
    Capture(page, 50);
    EXPECT_EQ(shown(), std::u16string(TextEncodeFmt(164, TEXT_PARAM_TEXT1, TextEncodeId(165),
                                                    TEXT_PARAM_END)));
    Capture(page, -1);
    EXPECT_EQ(shown(), none);
    FrDestroy(page);
}

TEST_F(UiOptionsKeysTest, ClearingKeyEmptiesAFilledCaptureBox) {
    const FrameId page = Open();
    const FrameId box = FrGetChild(page, UI_OPTKEY_CAPTURE);
    Capture(page, 50);
    CtlEditSetText(box, u"F5");
    FrameActionMsg clear{18, 0, 0};
    FrMsgSendTop(box, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&clear), 0);
    EXPECT_EQ(CtlQuery66Zero(box), 0u);
    EXPECT_EQ(Enabled(page, UI_OPTKEY_BIND), 0u);  // current key -1
    // In the empty box the same code is taken as a key.
    FrMsgSendTop(box, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&clear), 0);
    EXPECT_EQ(Enabled(page, UI_OPTKEY_BIND), 1u);
    FrDestroy(page);
}

}  // namespace

// A page smaller than its rows (an options window squeezed to its minimum, a
// small screen) lays its children out inside it, the last rows squeezed to
// nothing, rather than handing an inverted rectangle to the layout.
TEST_F(UiOptionsKeysTest, APageSmallerThanItsRowsStillLaysOut) {
    const FrameId page = Open();
    for (const FrSize size :
         {FrSize{600, 400}, FrSize{300, 160}, FrSize{200, 60}, FrSize{20, 10}}) {
        FrSetPosition(page, FrPoint{0, 0}, size);
        FrRectUpdateAll();
        const FrameRect outer = FrRectGetFrame(page);
        for (uint32_t child = 0; child <= UI_OPTKEY_UNDO; ++child) {
            const FrameRect r = FrRectGetFrame(FrGetChild(page, child));
            EXPECT_LE(r.left, r.right) << size.width << " x " << size.height << ", child " << child;
            EXPECT_LE(r.bottom, r.top) << size.width << " x " << size.height << ", child " << child;
            EXPECT_GE(r.bottom, outer.bottom - 0.5f)
                << size.width << " x " << size.height << ", child " << child;
        }
    }
    FrDestroy(page);
}
