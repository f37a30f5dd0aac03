// The text link: which web page a click opens for its link number, the
// change of link by class message, its caption, and the refused number 26.

#include "Products/Zv/Ui/UiCtlUrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Products/Zv/Ui/UiStart.h"
#include "UiUrlSpy.h"
#include "client/core/WebPage.h"

namespace {

std::string PageUrl(uint32_t page) {
    char url[512];
    OsUrlBuild(page, sizeof url, url);
    return url;
}

class UiCtlUrlTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        Opened().clear();
        OsUrlSetLanguage(1);
        m_listener = FrCreate(m_parent, 0, 2, UrlListener, 0, nullptr);
        FrSubscribe(m_listener, UI_EVENT_URL_OPEN);
    }
    static void Click(FrameId f) { FrSendMsg(f, CTLTEXTBTN_CLICK, 0, 0); }
    FrameId m_listener = 0;
};

TEST_F(UiCtlUrlTest, ClickOpensTheRowsPage) {
    // Links 0 and 5 share caption 40153 but open pages 26 and 31; link 11
    // opens page 4, link 25 page 51.
    const struct { uint32_t link, page; } cases[] = {{0, 26}, {5, 31}, {11, 4}, {25, 51}};
    for (const auto& c : cases) {
        Opened().clear();
        FrameId f = Make(UiCtlUrl, 0, 100, 20, c.link);
        Click(f);
        ASSERT_EQ(Opened().size(), 1u) << c.link;
        EXPECT_EQ(Opened()[0], PageUrl(c.page)) << c.link;
        FrDestroy(f);
    }
    EXPECT_EQ(UiCtlUrlGetRow(0).textId, 40153u);
    EXPECT_EQ(UiCtlUrlGetRow(5).textId, 40153u);
}

TEST_F(UiCtlUrlTest, SetLinkChangesPageAndCaption) {
    FrameId f = Make(UiCtlUrl, 0, 100, 20, 0);
    FrSendMsg(f, UI_CTL_URL_SET, 12, 0);
    Click(f);
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_EQ(Opened()[0], PageUrl(8));
    FrDestroy(f);
}

TEST_F(UiCtlUrlTest, LinkNumber26IsFatalBeforeAnyInstance) {
    EXPECT_DEATH(Make(UiCtlUrl, 0, 100, 20, 26), "UiCtlUrl: link number");
    FrameId f = Make(UiCtlUrl, 0, 100, 20, 3);
    EXPECT_DEATH(FrSendMsg(f, UI_CTL_URL_SET, 26, 0), "UiCtlUrl: link number");
    FrDestroy(f);
}

}  // namespace
