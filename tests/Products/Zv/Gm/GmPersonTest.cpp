// The timed person list: reports within two seconds gather in one entry per
// kind and name (case ignored), the entry's notice names the person with the
// other names it is known by, and the friend and guild reports feed it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Base/rtl/Prop.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Gm/GmPerson.h"
#include "client/game/CharCli.h"
#include "client/game/CommCli.h"
#include "client/game/Friend.h"
#include "client/game/GuCli.h"

namespace {

uint32_t g_personLines = 0, g_personChannel = 0;
std::u16string g_personLast;
void pPersonBroadcast(uint32_t code, uintptr_t w, uintptr_t l) {
    if (code != COMM_EVENT_LINE) return;
    ++g_personLines;
    g_personChannel = static_cast<uint32_t>(w);
    const auto* text = reinterpret_cast<const char16_t*>(l);
    g_personLast = text ? text : u"";
}

class GmPersonTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        m_old = PropGetCurrent();
        m_prop = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_prop);
        g_personLines = 0;
        g_personLast.clear();
        GameSetBroadcast(pPersonBroadcast);
        GmContextCreate();
    }
    void TearDown() override {
        GmContextDestroy();
        GameSetBroadcast(nullptr);
        PropSetCurrent(m_old);
        PropDestroy(m_prop);
        ControlTest::TearDown();
    }
    PropContext* m_old = nullptr;
    PropContext* m_prop = nullptr;
};

TEST_F(GmPersonTest, ReportsWithinTwoSecondsMakeOneEntryPerKindAndName) {
    GmPersonSetFriendAlias1(u"Ana", u"Ana Brightblade");
    GmPersonSetGuildAlias1(u"Annie", u"ana brightblade");  // the same person, case ignored
    EXPECT_EQ(GmPersonCount(), 1u);
    GmPersonSetFriendAlias0(u"Ana", u"Ana Brightblade");  // the other kind keeps its own
    EXPECT_EQ(GmPersonCount(), 2u);
    const GmPersonEntry* e = GmPersonFindOrAdd(1, u"ANA BRIGHTBLADE");
    EXPECT_EQ(std::u16string(e->aliasA.Data()), u"Ana");
    EXPECT_EQ(std::u16string(e->aliasB.Data()), u"Annie");
    GmPersonUpdate(1.5f);
    EXPECT_EQ(GmPersonCount(), 2u);
    EXPECT_EQ(g_personLines, 0u);
    GmPersonUpdate(0.5f);  // 2 s: both expire, each with its line
    EXPECT_EQ(GmPersonCount(), 0u);
    EXPECT_EQ(g_personLines, 2u);
    EXPECT_EQ(g_personChannel, 10u);
    EXPECT_FALSE(g_personLast.empty());
    // A report after the expiry makes a new entry.
    GmPersonSetFriendAlias1(u"Ana", u"Ana Brightblade");
    EXPECT_EQ(GmPersonCount(), 1u);
}

TEST_F(GmPersonTest, TheNoticeNamesTheOtherNames) {
    struct Case {
        const char16_t *name, *a, *b;
        uint32_t text;
    } const cases[] = {
        {u"Ana", u"Annie", u"Nan", 70169},  {u"Ana", u"Annie", u"annie", 70168},
        {u"Ana", u"Annie", nullptr, 70168}, {u"Ana", u"ana", u"Nan", 70170},
        {u"Ana", nullptr, u"Nan", 70170},   {u"Ana", u"", u"ANA", 70167},
        {u"Ana", nullptr, nullptr, 70167},
    };
    for (const Case& c : cases) EXPECT_EQ(GmPersonNoticeText(c.name, c.a, c.b), c.text);
}

TEST_F(GmPersonTest, FriendAndGuildChangesFeedTheList) {
    FriendRecord r{};
    r.type = 1;
    r.flag = 1;
    std::memcpy(r.name, u"Ana", 8);
    std::memcpy(r.characterName, u"Ana Brightblade", 32);
    const FriendChange online{&r, 0, 0};
    GmPersonFriendChanged(&online);
    ASSERT_EQ(GmPersonCount(), 1u);
    EXPECT_EQ(GmPersonFindOrAdd(1, u"Ana Brightblade")->aliasA.Count(), 4u);
    // Another list type, or a status of 4 with the flag clear, reports nothing.
    r.type = 2;
    GmPersonFriendChanged(&online);
    r.type = 1;
    r.flag = 0;
    const FriendChange gone{&r, 0, 4};
    GmPersonFriendChanged(&gone);
    EXPECT_EQ(GmPersonCount(), 1u);
    const FriendChange left{&r, 0, 1};
    GmPersonFriendChanged(&left);
    EXPECT_EQ(GmPersonCount(), 2u);

    GuCliMember m{};
    std::memcpy(m.name, u"Bo", 6);
    std::memcpy(m.characterName, u"Bo Stone", 18);
    m.status = 1;
    const GuCliMemberChange came{&m, 0, 0};
    GmPersonGuildMemberChanged(&came);
    EXPECT_EQ(GmPersonCount(), 3u);
    EXPECT_EQ(std::u16string(GmPersonFindOrAdd(1, u"bo stone")->aliasB.Data()), u"Bo");
    GmPersonGuildMemberChanged(nullptr);
    GmPersonFriendChanged(nullptr);
    EXPECT_EQ(GmPersonCount(), 3u);
}

TEST_F(GmPersonTest, AContextResetClearsTheList) {
    GmPersonSetGuildAlias0(u"Bo", u"Bo Stone");
    GmContextReset();
    EXPECT_EQ(GmPersonCount(), 0u);
    GmPersonUpdate(5.0f);
    EXPECT_EQ(g_personLines, 0u);
}

}  // namespace
