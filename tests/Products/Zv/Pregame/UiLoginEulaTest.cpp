// The end-user agreement dialog over an archive that holds the agreement of
// territory 3 (the fixture table names file 0x7100 + language): one line item
// per laid-out line, and no line left once the text is given back.
#include <gtest/gtest.h>

#include "ActFixtureTable.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Pregame/UiLoginFollow.h"
#include "client/game/ConstTable.h"

namespace {

constexpr FileId kEnglish = 0x7100;

class ActEulaTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ActLoadFixtureTable());
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        TextSetLanguage(0);
    }
    void TearDown() override {
        if (m_host && FrIsValid(m_host)) FrDestroy(m_host);
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
        ConstTableReset();
        TextSetLanguage(0);
        ControlTextTest::TearDown();
    }

    // A UTF-16 text file with its byte-order mark.
    static void PutText(FileId id, const std::u16string& text) {
        std::vector<uint8_t> bytes = {0xFF, 0xFE};
        for (char16_t c : text) bytes.push_back(uint8_t(c)), bytes.push_back(uint8_t(c >> 8));
        HFile f = FileOpenStream(nullptr, id, 0, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), uint32_t(bytes.size())), 1u);
        HandleClose(f);
    }

    static void Tick(float seconds) {
        float times[2] = {seconds, seconds};
        FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
    }
    FrameId Open() {
        m_host = FrCreate(m_parent, 0, 1, FrDefProc, 0, nullptr);
        FrSetPosition(m_host, FrPoint{0, 0}, FrSize{600, 600});
        m_eula = FrCreate(m_host, FRAME_STYLE_FILL_PARENT, 10, ActDlgEula, 3, u"Eula");
        Paint();
        return m_eula;
    }
    uint32_t Lines() const {
        FrameId list = 0;
        FrSendMsg(FrGetChild(m_eula, ACT_EULA_TEXT), CTLVIEW_GETCONTENT, 0,
                  reinterpret_cast<FrWord>(&list));
        uint32_t n = 0;
        while (FrGetChild(list, n)) ++n;
        return n;
    }

    HArchive m_archive = nullptr;
    FrameId m_host = 0, m_eula = 0;
};

TEST_F(ActEulaTest, OneItemPerLineAndNoneAfterTheTextIsGone) {
    PutText(kEnglish, u"First\nSecond\nThird");
    Open();
    EXPECT_EQ(Lines(), 3u);
    EXPECT_TRUE(FrIsEnabled(FrGetChild(m_eula, ACT_EULA_ACCEPT)));

    // Language 1 has no file: the lines go with the released text and
    // accepting is no longer possible.
    TextSetLanguage(1);
    LocaleChanged(0);
    Paint();
    EXPECT_EQ(Lines(), 0u);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(m_eula, ACT_EULA_ACCEPT)));

    // Back to language 0: the text shows again, the button stays disabled.
    TextSetLanguage(0);
    LocaleChanged(0);
    Paint();
    EXPECT_EQ(Lines(), 3u);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(m_eula, ACT_EULA_ACCEPT)));
}

// An agreement that is not in the archive yet is awaited: no line and no
// acceptance until it is in, then both; past the wait limit the dialog stops
// waiting and says so in the log.
TEST_F(ActEulaTest, AgreementNotInTheArchiveIsAwaited) {
    Open();
    EXPECT_EQ(Lines(), 0u);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(m_eula, ACT_EULA_ACCEPT)));
    Tick(1.0f);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(m_eula, ACT_EULA_ACCEPT)));
    PutText(kEnglish, u"Arrived\nLate");
    Tick(1.0f);
    Paint();
    EXPECT_EQ(Lines(), 2u);
    EXPECT_TRUE(FrIsEnabled(FrGetChild(m_eula, ACT_EULA_ACCEPT)));
}

TEST_F(ActEulaTest, AgreementThatNeverArrivesIsLogged) {
    static std::vector<std::u16string> s_log;
    s_log.clear();
    auto sink = [](uint32_t, const char16_t* text) { s_log.emplace_back(text); };
    LogAddSink(sink);
    Open();
    Tick(61.0f);
    LogRemoveSink(sink);
    bool logged = false;
    for (const std::u16string& line : s_log)
        logged =
            logged || line.find(u"agreement file 0x7100 did not arrive") != std::u16string::npos;
    EXPECT_TRUE(logged);
    // A file that comes after the dialog gave up is not read: only declining is left.
    PutText(kEnglish, u"Too late");
    Tick(61.0f);
    Paint();
    EXPECT_EQ(Lines(), 0u);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(m_eula, ACT_EULA_ACCEPT)));
    EXPECT_TRUE(FrIsEnabled(FrGetChild(m_eula, ACT_EULA_DECLINE)));
}

TEST_F(ActEulaTest, LanguagesPastTheTableReadLanguageZero) {
    PutText(kEnglish, u"Only line");
    TextSetLanguage(11);
    Open();
    EXPECT_EQ(Lines(), 1u);
    EXPECT_TRUE(FrIsEnabled(FrGetChild(m_eula, ACT_EULA_ACCEPT)));
}

}  // namespace
