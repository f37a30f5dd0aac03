// The friends list over the real frame system, controls and friend client:
// records by group, a friend going offline, the name fields' refusals and the
// field limits. (A name the fields send to the auth server is checked against
// the local world, with the program's flow tests.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChatWindowFixture.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Chat/GmFriendsList.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/Friend.h"
#include "client/net/GcApi.h"

namespace {

// The auth server's answer that puts a name into list 1 or 2.
void pAnswer(const char16_t* name, uint32_t type) {
    GcFriendRecord a{};
    a.value = type;
    std::u16string(name).copy(a.name, std::u16string(name).size());
    FriendOnAuthAnswer(&a);
}

FriendRecord pRecordOf(uint32_t type, uint32_t status, const char16_t* name) {
    FriendRecord r{};
    r.type = type;
    r.status = status;
    std::u16string(name).copy(r.name, std::u16string(name).size());
    return r;
}

uint32_t g_loggedIn = 1;

class GmFriendsListTest : public ChatWindowTest {
protected:
    void SetUp() override {
        ChatWindowTest::SetUp();
        Texts(59773);  // the texts up to the local lists' headers
        FriendStart();
        g_loggedIn = 1;
        GmFriendsSetLoggedInQuery([] { return g_loggedIn; });
    }
    void TearDown() override {
        GmFriendsSetLoggedInQuery(nullptr);
        FriendShutdown();
        ChatWindowTest::TearDown();
    }
    FrameId MakeFriends() {
        const FrameId w = FrCreate(m_parent, 0, 30, GmFriendsList, 0, u"Friends");
        FrSetPosition(w, FrPoint{0, 0}, FrSize{300, 500});
        Settle();
        return w;
    }
    static FrameId Group(FrameId w, uint32_t g) {
        return FrGetChild(FrGetChild(w, GM_FRIENDS_CHILD_LIST), GM_FRIENDS_CHILD_GROUP0 + g);
    }
    static FrameId Entry(FrameId w, uint32_t g, uint32_t friendId) {
        return FrGetChild(FrGetChild(Group(w, g), GM_FRIENDS_GROUP_ENTRIES), friendId);
    }
};

TEST(GmFriendsListRules, GroupsSortingAndStatusItems) {
    struct {
        uint32_t type, status, group;
    } const groups[] = {
        {1, 0, 1}, {1, 4, 1}, {1, 1, 0}, {1, 2, 0}, {1, 3, 0},
        {2, 1, 2}, {3, 0, 3}, {4, 1, 4}, {0, 1, 5}, {5, 1, 5},
    };
    for (const auto& c : groups) {
        const FriendRecord r = pRecordOf(c.type, c.status, u"X");
        EXPECT_EQ(GmFriendsGroupOf(&r), c.group) << c.type << "/" << c.status;
    }
    const FriendRecord bob = pRecordOf(1, 1, u"bob"), alice = pRecordOf(1, 1, u"Alice"),
                       shout = pRecordOf(1, 1, u"ALICE"), al = pRecordOf(1, 1, u"Al");
    EXPECT_TRUE(GmFriendsCompareNames(&bob, &alice));
    EXPECT_FALSE(GmFriendsCompareNames(&alice, &bob));
    EXPECT_FALSE(GmFriendsCompareNames(&alice, &shout));
    EXPECT_FALSE(GmFriendsCompareNames(&shout, &alice));
    EXPECT_TRUE(GmFriendsCompareNames(&alice, &al));  // the longer name sorts after
    EXPECT_FALSE(GmFriendsCompareNames(nullptr, &alice));
    EXPECT_FALSE(GmFriendsCompareNames(&alice, nullptr));
    // The status list's items stand for the statuses 1, 3, 2 and 0.
    const uint32_t statuses[4] = {1, 3, 2, 0};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(GmFriendsStatusOfItem(i), statuses[i]);
}

TEST_F(GmFriendsListTest, RecordsShowInTheirGroupsAndMoveWhenAFriendGoesOffline) {
    pAnswer(u"Zed Online", 1);
    pAnswer(u"Mo Ignored", 2);
    FriendAdd(u"Met Once", nullptr, 3);
    const FriendRecord* zed = FriendFindByName(u"Zed Online");
    ASSERT_NE(zed, nullptr);
    FriendOnStatus(u"Zed Online", 1, 0);
    const FrameId w = MakeFriends();
    EXPECT_NE(Entry(w, 0, zed->id), 0u) << "an online friend shows in group 0";
    EXPECT_NE(Entry(w, 2, FriendFindByName(u"Mo Ignored")->id), 0u);
    EXPECT_NE(Entry(w, 3, FriendFindByName(u"Met Once")->id), 0u);
    EXPECT_FALSE(FrIsVisible(Group(w, 4))) << "an empty group without a field is hidden";
    EXPECT_TRUE(FrIsVisible(Group(w, 0)));
    FriendOnStatus(u"Zed Online", 0, 0);
    Settle();
    EXPECT_EQ(Entry(w, 0, zed->id), 0u);
    EXPECT_NE(Entry(w, 1, zed->id), 0u) << "gone offline: group 1";
    FrDestroy(w);
}

TEST_F(GmFriendsListTest, AddFieldsSendNothingOfAnEmptyOrOneCharacterName) {
    const FrameId w = MakeFriends();
    const FrameId field = FrGetChild(Group(w, 0), GM_FRIENDS_GROUP_ADD_FRIEND);
    ASSERT_NE(field, 0u);
    // An empty field submits nothing: it stays open for a name instead of
    // waiting for an answer. (A request would look the auth server up, which
    // this program cannot.)
    ASSERT_NE(FrIsEnabled(field), 0u);
    Action(field, 20);
    EXPECT_NE(FrIsEnabled(field), 0u);
    // Nothing is left of a one-character name.
    EXPECT_FALSE(GmFriendsAddByName(u" x ", 0));
    EXPECT_FALSE(GmFriendsAddByName(u"", 0));
    FrDestroy(w);
}

TEST_F(GmFriendsListTest, FullListsDisableAndHideTheirFields) {
    for (uint32_t i = 0; i < GM_FRIENDS_MAX_IGNORED; ++i) {
        const std::u16string name = u"Ignored " + std::u16string(1, char16_t(u'a' + i));
        pAnswer(name.c_str(), 2);
    }
    const FrameId w = MakeFriends();
    const FrameId ignoreField = FrGetChild(Group(w, 2), GM_FRIENDS_GROUP_ADD_IGNORE);
    ASSERT_NE(ignoreField, 0u);
    EXPECT_EQ(FrIsEnabled(ignoreField), 0u);
    EXPECT_FALSE(FrIsVisible(ignoreField));
    const FrameId friendField = FrGetChild(Group(w, 0), GM_FRIENDS_GROUP_ADD_FRIEND);
    EXPECT_NE(FrIsEnabled(friendField), 0u);
    EXPECT_TRUE(FrIsVisible(Group(w, 0))) << "an enabled field keeps an empty group shown";
    FrDestroy(w);
}

// Logged out of the auth server, the window shows the panel that asks the
// player to log in again; the platform event of a new login brings the list.
TEST_F(GmFriendsListTest, LoggedOutTheWindowAsksToLogInAgain) {
    g_loggedIn = 0;
    const FrameId w = MakeFriends();
    EXPECT_EQ(FrGetChild(w, GM_FRIENDS_CHILD_LIST), 0u);
    const FrameId panel = FrGetChild(w, GM_FRIENDS_CHILD_REAUTH);
    ASSERT_NE(panel, 0u);
    EXPECT_NE(FrGetChild(panel, 0), 0u);  // its "Log in" button
    g_loggedIn = 1;
    FrPlatformEventMsg e{{GM_FRIENDS_PLATFORM_AUTH, 0, 0}, nullptr};
    FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&e), 0);
    Settle();
    EXPECT_EQ(FrGetChild(w, GM_FRIENDS_CHILD_REAUTH), 0u);
    EXPECT_NE(FrGetChild(w, GM_FRIENDS_CHILD_LIST), 0u);
    FrDestroy(w);
}

}  // namespace
