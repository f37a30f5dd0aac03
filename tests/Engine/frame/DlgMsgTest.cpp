/*
 * Checks that DlgMsgSetIcons holds exactly one duplicate of the last image list given to it and
 * frees it on quit. A stub list reports its own destruction through a flag, while the live handle
 * count and the number of quit listeners show leaks and double registration. The fixture makes a
 * fresh prop context current for each of its tests, and quit is simulated by dispatching EVT_QUIT
 * by hand.
 */
#include "Engine/frame/DlgMsg.h"

#include <gtest/gtest.h>

#include "Base/rtl/Prop.h"
#include "client/core/EvtApi.h"

namespace {

struct CImageListStub : CRefObject {
    explicit CImageListStub(bool* deleted) : m_deleted(deleted) {}
    ~CImageListStub() override { *m_deleted = true; }
    // Written from the destructor, so the flag must outlive the last handle to the stub.
    bool* m_deleted;
};

uint32_t pQuitRegistrations(EvtContext* context) {
    uint32_t n = 0;
    for (EvtListener* l : context->handlers.lists[EVT_QUIT])
        if (l->proc == DlgMsgOnQuit) ++n;
    return n;
}

// Runs the current context's quit handlers.
void pQuit(EvtContext* context) {
    EvtDispatch(&context->handlers, 0, EVT_QUIT, 0, nullptr, nullptr);
}

class DlgMsgTest : public testing::Test {
protected:
    void SetUp() override {
        m_prop = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_prop);
        m_context = EvtGetContext();
    }
    void TearDown() override {
        // The prop stops being current before it is destroyed, so the current pointer never names
        // a dead one.
        PropSetCurrent(nullptr);
        PropDestroy(m_prop);
    }
    // What the UI root does: load a list, hand it over, close its own handle.
    HFrameImageList pLoadAndSet(bool* deleted) {
        HFrameImageList h = HandleCreate(new CImageListStub(deleted), "HFrameImageList",
                                         HANDLE_KEY_NONE, nullptr, nullptr);
        DlgMsgSetIcons(h);
        HandleClose(h);
        // Already closed here: usable as a value to compare, not as a handle.
        return h;
    }

    PropContext* m_prop = nullptr;
    EvtContext* m_context = nullptr;
};

}  // namespace

TEST_F(DlgMsgTest, SettingTwiceKeepsOneDuplicateAndOneRegistration) {
    uint32_t liveBefore = HandleLiveCount();
    bool firstDeleted = false, secondDeleted = false;

    pLoadAndSet(&firstDeleted);
    EXPECT_FALSE(firstDeleted);  // the module's duplicate keeps it alive
    // Create adds one, the module's duplicate adds one, and closing the caller's handle takes one
    // away: net +1.
    EXPECT_EQ(HandleLiveCount(), liveBefore + 1);
    EXPECT_EQ(pQuitRegistrations(m_context), 1u);

    pLoadAndSet(&secondDeleted);
    EXPECT_TRUE(firstDeleted);  // replaced: the old duplicate was closed
    EXPECT_FALSE(secondDeleted);
    EXPECT_EQ(HandleLiveCount(), liveBefore + 1);
    EXPECT_EQ(pQuitRegistrations(m_context), 1u);

    pQuit(m_context);
    EXPECT_TRUE(secondDeleted);
    EXPECT_EQ(HandleLiveCount(), liveBefore);

    // A second quit run finds no handle and does nothing.
    pQuit(m_context);
    // Called directly too, because the dispatch would also pass if the listener were merely gone.
    DlgMsgOnQuit(nullptr, nullptr);
    EXPECT_EQ(HandleLiveCount(), liveBefore);
}

TEST_F(DlgMsgTest, SameListSetAgainStaysAliveUntilQuit) {
    uint32_t liveBefore = HandleLiveCount();
    bool deleted = false;
    HFrameImageList h = HandleCreate(new CImageListStub(&deleted), "HFrameImageList",
                                     HANDLE_KEY_NONE, nullptr, nullptr);
    DlgMsgSetIcons(h);
    DlgMsgSetIcons(h);
    // Until here h itself keeps the list alive; afterwards only the module's duplicate does.
    HandleClose(h);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(HandleLiveCount(), liveBefore + 1);
    EXPECT_EQ(pQuitRegistrations(m_context), 1u);
    pQuit(m_context);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(HandleLiveCount(), liveBefore);
}

TEST(DlgMsgDeathTest, NullImageListIsFatal) {
    EXPECT_EXIT(DlgMsgSetIcons(nullptr), testing::ExitedWithCode(1), "DlgMsg");
}
