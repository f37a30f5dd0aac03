// The friend table: local lists, the server's answers for its lists and the
// own status. (What the requests carry to the auth server is checked against
// the loopback auth peer, with the server client's tests.)
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/game/CharCli.h"
#include "client/game/Friend.h"
#include "client/net/GcApi.h"

namespace {

struct FriendEvent {
    uint32_t code;
    uintptr_t w0, w1;
};
std::vector<FriendEvent> g_friendEvents;
std::vector<FriendChange> g_changes;  // copies: the payload lives only during the broadcast
void pFriendRecord(uint32_t code, uintptr_t w0, uintptr_t w1) {
    g_friendEvents.push_back({code, w0, w1});
    if (code == FRIEND_EVENT_CHANGED)
        g_changes.push_back(*reinterpret_cast<const FriendChange*>(w0));
}

GcFriendRecord Answer(uint32_t result, uint32_t type, const char16_t* first, const char16_t* name) {
    GcFriendRecord r{};
    r.result = result;
    r.value = type;
    std::memcpy(r.first, first, std::char_traits<char16_t>::length(first) * 2);
    std::memcpy(r.name, name, std::char_traits<char16_t>::length(name) * 2);
    return r;
}

class FriendTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_friendEvents.clear();
        CharCliInit();
        GameSetBroadcast(pFriendRecord);
        FriendStart();
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        FriendShutdown();
        CharCliShutdown();
    }
};

TEST_F(FriendTest, LocalListsChangeAtOnceAndKeepKnownNames) {
    FriendAdd(u"Party Pal", u"Pal Char", 3);
    ASSERT_EQ(g_friendEvents.size(), 1u);
    EXPECT_EQ(g_friendEvents[0].code, FRIEND_EVENT_ADDED);
    const auto* r = reinterpret_cast<const FriendRecord*>(g_friendEvents[0].w0);
    EXPECT_EQ(r->type, 3u);
    EXPECT_EQ(std::u16string(r->name), u"Party Pal");
    EXPECT_EQ(std::u16string(r->characterName), u"Pal Char");
    // The same name again (any case), even for the other local list: no second record.
    FriendAdd(u"party pal", nullptr, 4);
    EXPECT_EQ(g_friendEvents.size(), 1u);
    EXPECT_EQ(FriendGetCount(3), 1u);
    EXPECT_EQ(FriendGetCount(4), 0u);
    // Without a character name the display name stands for it.
    FriendAdd(u"Trader", nullptr, 4);
    EXPECT_EQ(std::u16string(FriendFindByName(u"Trader")->characterName), u"Trader");

    const uint32_t id = FriendFindByName(u"Party Pal")->id;
    FriendChangeType(id, 4);
    ASSERT_EQ(g_friendEvents.back().code, FRIEND_EVENT_CHANGED);
    EXPECT_EQ(g_changes.back().record->type, 4u);
    EXPECT_EQ(FriendGetCount(4), 2u);

    FriendRemove(id);
    EXPECT_EQ(g_friendEvents.back().code, FRIEND_EVENT_REMOVED);
    EXPECT_EQ(g_friendEvents.back().w0, id);
    EXPECT_EQ(FriendGet(id), nullptr);
    // A new record takes the freed id.
    FriendAdd(u"Next", nullptr, 3);
    EXPECT_EQ(FriendFindByName(u"Next")->id, id);
}

TEST_F(FriendTest, ServerListsChangeWithTheAuthServersAnswer) {
    GcFriendRecord a = Answer(0, 1, u"Buddy", u"Buddy Char");
    FriendOnAuthAnswer(&a);
    ASSERT_EQ(g_friendEvents.size(), 1u);
    EXPECT_EQ(g_friendEvents[0].code, FRIEND_EVENT_ADDED);
    EXPECT_EQ(FriendGetCount(1), 1u);
    // The one-name form: the name is the display name.
    GcFriendRecord b = Answer(0, 2, u"", u"Pest");
    FriendOnAuthAnswer(&b);
    EXPECT_EQ(FriendGetCount(2), 1u);
    // A move of a known name changes the record in place.
    const uint32_t id = FriendFindByName(u"Pest")->id;
    GcFriendRecord c = Answer(0, 1, u"", u"Pest");
    FriendOnAuthAnswer(&c);
    EXPECT_EQ(g_friendEvents.back().code, FRIEND_EVENT_CHANGED);
    EXPECT_EQ(FriendGet(id)->type, 1u);
    EXPECT_EQ(FriendGetCount(1), 2u);
    EXPECT_EQ(FriendGetCount(2), 0u);

    // A refusal re-enables the windows' fields.
    GcFriendRecord refused = Answer(7, 1, u"", u"Nobody");
    FriendOnAuthAnswer(&refused);
    EXPECT_EQ(g_friendEvents.back().code, FRIEND_EVENT_REFUSED);
    EXPECT_EQ(FriendGetCount(1), 2u);
}

TEST_F(FriendTest, BadAnswersAndNamesAreRefused) {
    GcFriendRecord unterminated = Answer(0, 1, u"", u"");
    for (char16_t& ch : unterminated.name) ch = u'x';
    GcFriendRecord badType = Answer(0, 9, u"", u"Odd");
    GcFriendRecord localType = Answer(0, 3, u"", u"Odd");
    GcFriendRecord noName = Answer(0, 1, u"", u"");
    for (GcFriendRecord* a : {&unterminated, &badType, &localType, &noName}) {
        g_friendEvents.clear();
        FriendOnAuthAnswer(a);
        ASSERT_EQ(g_friendEvents.size(), 1u);
        EXPECT_EQ(g_friendEvents[0].code, FRIEND_EVENT_REFUSED);
    }
    uint32_t cursor = 0;
    EXPECT_EQ(FriendEnum(&cursor), nullptr);

    // 19 characters fit the 20-unit field; 20 do not.
    FriendAdd(std::u16string(19, u'n').c_str(), nullptr, 3);
    EXPECT_EQ(g_friendEvents.back().code, FRIEND_EVENT_ADDED);
    FriendAdd(std::u16string(20, u'm').c_str(), nullptr, 3);
    EXPECT_EQ(g_friendEvents.back().code, FRIEND_EVENT_REFUSED);
    // A name that does not fit is refused before anything goes to the server.
    g_friendEvents.clear();
    FriendAdd(u"", nullptr, 1);
    ASSERT_EQ(g_friendEvents.size(), 1u);
    EXPECT_EQ(g_friendEvents[0].code, FRIEND_EVENT_REFUSED);

    // Stopped, the module ignores answers.
    FriendStop();
    g_friendEvents.clear();
    GcFriendRecord late = Answer(0, 1, u"", u"Late");
    FriendOnAuthAnswer(&late);
    EXPECT_TRUE(g_friendEvents.empty());
}

TEST_F(FriendTest, OwnStatusAndFriendStatus) {
    EXPECT_EQ(FriendGetStatus(), 4u);  // before any login
    FriendSetStatus(3);
    EXPECT_EQ(FriendGetStatus(), 3u);
    FriendSetStatus(4);  // counts as online
    EXPECT_EQ(FriendGetStatus(), 1u);
    FriendStop();  // offline
    EXPECT_EQ(FriendGetStatus(), 0u);
    FriendStart();

    FriendAdd(u"Walker", nullptr, 3);
    FriendOnStatus(u"walker", 2, 123);
    const FriendRecord* r = FriendFindByName(u"Walker");
    EXPECT_EQ(r->status, 2u);
    EXPECT_EQ(r->mapId, 123u);
    EXPECT_EQ(g_changes.back().status, 2u);
    // Going offline forgets the location.
    FriendOnStatus(u"Walker", 4, 123);
    EXPECT_EQ(r->mapId, 0u);

    FriendTableReset();
    EXPECT_EQ(FriendGetStatus(), 4u);
    EXPECT_EQ(FriendFindByName(u"Walker"), nullptr);
}

}  // namespace
