// The vote window (answers by button, the stored answer, a full subject
// field without terminator) and the announcement window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChatWindowFixture.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Chat/GmVote.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"

namespace {

class GmVoteTest : public ChatWindowTest {
protected:
    void SetUp() override {
        ChatWindowTest::SetUp();
        // The question test builds its expected string from this template, so it has to be
        // registered before a vote window is made.
        Texts(83742, {{77607, u"Vote on %str1%?"}});  // up to the last description
    }
    FrameId MakeVote(uint32_t flag, const char16_t* subject) {
        // The request lives on this stack frame and the window gets only its address, so it is
        // valid for creation and Settle() but dangles once MakeVote returns.
        const GmVoteRequest request{flag, subject};
        const FrameId w =
            FrCreate(m_parent, 0, 73, GmVote, reinterpret_cast<FrWord>(&request), u"Vote");
        FrSetPosition(w, FrPoint{0, 0}, FrSize{450, 420});
        Settle();
        return w;
    }
    // Notification 6 goes straight from the child to its parent, so no pointer position or hit
    // test is involved.
    static void Click(FrameId w, uint32_t child) { FrNotifyParent(FrGetChild(w, child), 6, 0, 0); }
};

TEST(GmVoteRules, AnswersByButtonAndTheShownSelection) {
    // Indexed by button. The values are a permutation of 0 to 5, so the inverse can be checked in
    // the same loop: button 2 gives answer 4, and answer 4 gives button 2.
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
    // The letters run a to z and then a to f, so a read that stops short or starts late changes
    // the text.
    for (uint32_t i = 0; i < GM_VOTE_SUBJECT_CHARS; ++i) field[i] = u'a' + i % 26;
    const FrameId w = MakeVote(1, field.get());
    Array<char16_t> shown;
    CtlTextMlMsg66(FrGetChild(w, GM_VOTE_CHILD_QUESTION), &shown);
    // The explicit length is needed because the field has no terminator to stop at.
    const std::u16string expect =
        u"Vote on " + std::u16string(field.get(), GM_VOTE_SUBJECT_CHARS) + u"?";
    EXPECT_EQ(std::u16string(shown.Data()), expect);
    FrDestroy(w);
}

TEST_F(GmVoteTest, ChoicesStoreTheirAnswerAndAWithheldAnswerShowsButtonZero) {
    // Stored before the window exists, so that its opening selection has to come from the
    // preference. Flag 0 withholds answer 3, which belongs to button 5.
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
    // Checks the handler of the view's content frame, not the words it shows.
    EXPECT_NE(FrHasHandler(CtlQuery7FFFFFFC(view), CtlTextMlProc), 0u);
    FrDestroy(w);
}

}  // namespace
