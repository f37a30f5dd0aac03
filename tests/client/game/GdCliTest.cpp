// The gadget client's names and dialogue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/game/GdCli.h"

namespace {

// Filled by the recorder below and compared once, at the end of the test.
std::vector<uintptr_t> g_dialogue;  // agent ids of the dialogue events
// For a dialogue event w0 is the address of a word array whose second word is the agent id. Other
// codes are ignored.
void pGdCliRecord(uint32_t code, uintptr_t w0, uintptr_t) {
    if (code == GD_EVENT_DIALOGUE) g_dialogue.push_back(reinterpret_cast<const uintptr_t*>(w0)[1]);
}

TEST(GdCliTest, NamesFallBackToTheKind) {
    GameSetBroadcast(pGdCliRecord);
    GdCliGadgetRowRec row{0x1234, 5, 150, u"Chest"};
    GdCliGadgetSetRow(7, &row);
    GdCliGadgetSetRow(GD_GADGETS_MAX, &row);  // out of range: ignored
    EXPECT_EQ(GdCliGadgetRow(GD_GADGETS_MAX), nullptr);
    ASSERT_NE(GdCliGadgetRow(7), nullptr);
    EXPECT_EQ(GdCliGadgetRow(7)->modelFileId, 0x1234u);
    EXPECT_EQ(GdCliGadgetRow(7)->scalePercent, 150u);

    const std::u16string longName(100, u'n');
    // Agent 500 has no name of its own and shows "Chest" from kind 7, while 501's own name wins
    // over it. Kind 8 has no row, so 502 and 503 have only what they were given; 502's 100
    // characters are cut to leave room for the terminator.
    GdCliAgentSet(500, 7, nullptr);
    GdCliAgentSet(501, 7, u"Altar");
    GdCliAgentSet(502, 8, longName.c_str());
    GdCliAgentSet(503, 8, u"");
    EXPECT_EQ(std::u16string(GdCliGadgetGetName(500)), u"Chest");
    EXPECT_EQ(std::u16string(GdCliGadgetGetName(501)), u"Altar");
    EXPECT_EQ(std::u16string(GdCliGadgetGetName(502)), longName.substr(0, GD_NAME_CHARS - 1));
    EXPECT_EQ(std::u16string(GdCliGadgetGetName(503)), u"");  // unknown kind, no own name
    EXPECT_EQ(GdCliAgentIsGadget(504), 0u);

    // Agent 504 was never set, so its line must raise no event.
    GdCliOnDialogue(501, u"Open?");
    GdCliOnDialogue(504, u"Not a gadget");
    EXPECT_EQ(g_dialogue, std::vector<uintptr_t>{501});
    GdCliShutdown();
    GameSetBroadcast(nullptr);
    EXPECT_EQ(GdCliAgentIsGadget(501), 0u);
}

}  // namespace
