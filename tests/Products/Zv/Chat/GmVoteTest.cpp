// The vote window (answers by button, the stored answer, a full subject
// field without terminator) and the announcement window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Chat/GmVote.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"

namespace {

class GmVoteTest : public ControlTest {
protected:
    static constexpr uint32_t kStrings = 83742;  // the texts up to the last description
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        FakeFiles::Reset();
        TextSetFileSource(FakeFiles::Request, kStrings);
        TextSetFileAccess(FakeFiles::Access());
        static const char16_t* const names[1] = {u"#0"};
        TextSetLanguageFiles(0, 1, names);
        std::vector<std::u16string> s(kStrings, u"t");
        s[77607] = u"Vote on %str1%?";
        FakeFiles::Files()[u"#0"] = FileOf(s);
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        PrUnload();
        PrLoad();
    }
    void TearDown() override {
        ControlTest::TearDown();
        CharCliShutdown();
        PrUnload();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    FrameId MakeVote(uint32_t flag, const char16_t* subject) {
        const GmVoteRequest request{flag, subject};
        const FrameId w =
            FrCreate(m_parent, 0, 73, GmVote, reinterpret_cast<FrWord>(&request), u"Vote");
        FrSetPosition(w, FrPoint{0, 0}, FrSize{450, 420});
        for (int i = 0; i < 3; ++i) {
            TextPump(40);
            Paint();
        }
        return w;
    }
    static void Click(FrameId w, uint32_t child) { FrNotifyParent(FrGetChild(w, child), 6, 0, 0); }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST(GmVoteRules, AnswersByButtonAndTheShownSelection) {
    const uint32_t answers[GM_VOTE_CHOICES] = {2, 1, 4, 0, 5, 3};
    for (uint32_t b = 0; b < GM_VOTE_CHOICES; ++b) {
        EXPECT_EQ(GmVoteAnswerOfButton(b), answers[b]);
        EXPECT_EQ(GmVoteButtonOfAnswer(answers[b]), b);
    }
    EXPECT_EQ(GmVoteShownButton(3, true), 5u);
    EXPECT_EQ(GmVoteShownButton(3, false), 0u) << "answer 3 not offered: button 0 shows";
    EXPECT_EQ(GmVoteShownButton(4, false), 2u);
    EXPECT_EQ(GmVoteShownButton(6, true), 0u) << "no button for answer 6";
}

TEST_F(GmVoteTest, AFullSubjectFieldIsReadToItsThirtyTwoCharacters) {
    // The server's 32-character field, full and without a terminator (the
    // sanitizer build catches a read past it).
    const std::unique_ptr<char16_t[]> field(new char16_t[GM_VOTE_SUBJECT_CHARS]);
    for (uint32_t i = 0; i < GM_VOTE_SUBJECT_CHARS; ++i) field[i] = u'a' + i % 26;
    const FrameId w = MakeVote(1, field.get());
    Array<char16_t> shown;
    CtlTextMlMsg66(FrGetChild(w, GM_VOTE_CHILD_QUESTION), &shown);
    const std::u16string expect =
        u"Vote on " + std::u16string(field.get(), GM_VOTE_SUBJECT_CHARS) + u"?";
    EXPECT_EQ(std::u16string(shown.Data()), expect);
    FrDestroy(w);
}

TEST_F(GmVoteTest, ChoicesStoreTheirAnswerAndAWithheldAnswerShowsButtonZero) {
    PrSetNumber(GM_VOTE_PREF, 3);
    FrameId w = MakeVote(0, u"Map");
    EXPECT_EQ(FrIsEnabled(FrGetChild(w, 5)), 0u);
    EXPECT_EQ(CtlQuery66(FrGetChild(w, 0)), 1u) << "button 0 shows for the withheld answer";
    Click(w, 2);
    EXPECT_EQ(PrGetNumber(GM_VOTE_PREF), 4u);
    EXPECT_EQ(CtlQuery66(FrGetChild(w, 2)), 1u);
    Click(w, GM_VOTE_CHILD_CANCEL);
    EXPECT_EQ(FrIsValid(w), 0u) << "cancel closes the window";
    EXPECT_EQ(PrGetNumber(GM_VOTE_PREF), 4u);
}

TEST_F(GmVoteTest, AnnouncementShowsItsTextInAScrollingView) {
    const std::u16string text = TextEncodeId(1);
    const FrameId w = FrCreate(m_parent, 0, 24, GmAnnouncement,
                               reinterpret_cast<FrWord>(text.c_str()), u"Announcement");
    const FrameId view = FrGetChild(w, 0);
    ASSERT_NE(view, 0u);
    EXPECT_NE(FrHasHandler(CtlQuery7FFFFFFC(view), CtlTextMlProc), 0u);
    FrDestroy(w);
}

}  // namespace
