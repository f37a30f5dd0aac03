/*
 * Checks message definitions, the reader over a packed message, and the registry that maps a
 * protocol number to its send and receive tables. Size and rule cases are tables of short
 * definitions fed to MsgDefValidate; registry cases register, acquire, look up, release and
 * unregister. The registry is shared by the process, so those tests use separate protocol numbers,
 * 40 to 46, and unregister what they register outside a death statement.
 */
#include "Net/Msg/Msg.h"

#include <gtest/gtest.h>

namespace {

uint32_t Handler(const uint32_t*, void*) { return 1; }

constexpr MsgFieldDesc F(uint32_t type, uint32_t size, uint32_t shift = 0) {
    return MsgField(type, size, shift);
}

TEST(MsgDefValidateTest, UnpackedSizes) {
    struct Case {
        std::vector<MsgDef> def;
        uint32_t size;
    };
    // Each expected size is the 4-byte code plus one term per field. A type 4 integer of 1 byte
    // still takes 4 bytes unpacked, while a type 5 block of 3 takes just 3. A shift scales the
    // maximum: F(11, 128, 2) with F(6, 0) is a 4-byte count and 128 << 2 = 512 bytes.
    const Case cases[] = {
        {{1}, 4},
        {{1, F(0, 4), F(1, 4), F(2, 8), F(3, 12)}, 4 + 4 + 4 + 8 + 12},
        {{1, F(4, 1), F(8, 4), F(5, 3), F(9, 512)}, 4 + 4 + 4 + 3 + 512},
        {{1, F(11, 128, 2), F(6, 0)}, 4 + 4 + 512},
        {{1, F(7, 256, 1)}, 4 + 512},
        // A group of two 32-bit fields with maximum 11 counts 12 times.
        {{1, F(12, 11), F(0, 4), F(0, 4)}, 4 + 4 + 8 * 12},
        {{1, F(11, 3), F(10, 0), F(12, 2), F(7, 4, 1)}, 4 + 4 + 3 + 4 + 8 * 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MsgDefValidate(c.def.data(), uint32_t(c.def.size()), 512), c.size)
            << c.def.size();
}

TEST(MsgPackedGetReaderTest, ReadsThePackedFormAndNoFurther) {
    // Code 4, u32 4, string of 4 characters 8, count 4 and its 8-byte block:
    // 28 bytes; the reader starts past the code word.
    constexpr MsgDef def[] = {9, F(0, 4), F(7, 4, 1), F(11, 8), F(6, 0)};
    // The count in word 4 is 2, yet its block keeps the full 8 bytes, words 5 and 6. The last word
    // is a sentinel that a reader running past byte 28 would return.
    uint32_t message[8] = {9, 0x11223344u, 0, 0, 2, 0, 0, 0xEEEEEEEEu};
    ByteReader r = MsgPackedGetReader(message, def);
    EXPECT_EQ(r.Size(), 28u);
    EXPECT_EQ(r.Pos(), 4u);
    EXPECT_EQ(r.U32(), 0x11223344u);
    r.Skip(8);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_TRUE(r.Skip(8));
    // The word after the message is not part of it.
    EXPECT_EQ(r.U32(), 0u);
    // A read past the end gives 0, which could also be real data; Ok tells the two apart.
    EXPECT_FALSE(r.Ok());
}

TEST(MsgDefValidateDeathTest, RuleViolationsAreFatal) {
    struct Case {
        std::vector<MsgDef> def;
        uint32_t limit;
        const char* message;
    };
    // Maxima are tested just over the limit: F(11, 129, 2) needs 129 * 4 = 516 bytes and F(7, 258,
    // 1) needs 258 * 2 = 516, against 512.
    const Case cases[] = {
        {{1, F(13, 4)}, 512, "unknown field type"},
        {{1, F(4, 5)}, 512, "integer wider than 4 bytes"},
        {{1, F(4, 0)}, 512, "integer size out of range"},
        {{1, F(5, 513)}, 512, "block size out of range"},
        {{1, F(11, 129, 2), F(6, 0)}, 512, "count maximum out of range"},
        {{1, F(11, 4), F(0, 4)}, 512, "count not followed by its block"},
        {{1, F(11, 4)}, 512, "count at the end"},
        {{1, F(11, 4), F(11, 4), F(6, 0)}, 512, "count after an open count"},
        {{1, F(6, 0)}, 512, "variable block without its count"},
        {{1, F(7, 7, 1)}, 512, "odd string maximum"},
        {{1, F(7, 8, 0)}, 512, "string element not 2 bytes"},
        {{1, F(7, 258, 1)}, 512, "string maximum out of range"},
        {{1, F(12, 2), F(0, 4), F(12, 2), F(0, 4)}, 512, "second repeated group"},
        {{1, F(12, 129), F(0, 4)}, 512, "repeat maximum out of range"},
        {{1, F(12, 3)}, 512, "empty repeated group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EXIT(MsgDefValidate(c.def.data(), uint32_t(c.def.size()), c.limit),
                    testing::ExitedWithCode(1), std::string("MsgChannel: ") + c.message);
    }
    // The receive limit allows what the send limit refuses.
    const MsgDef big[] = {1, F(7, 2048, 1)};
    EXPECT_EQ(MsgDefValidate(big, 2, 4096), 4 + 4096u);
}

TEST(MsgChannelTest, TablesGrowToTheLargestCodeAndKeepGaps) {
    // Static because the tables keep the addresses of the definitions, as the pointer comparisons
    // below show.
    static const MsgDef s2[] = {2, F(0, 4)};
    static const MsgDef s9[] = {9};
    static const MsgDef r9[] = {9, F(7, 2048, 1)};  // 2048 characters: receive only
    static const MsgSendEntry send[] = {{s9, 1}, {s2, 2}};
    static const MsgRecvEntry recv[] = {{r9, 2, Handler}};
    MsgChannelRegister(40, 0, send, 2, recv, 1);
    // A second module adds to the same protocol.
    static const MsgDef s4[] = {4};
    static const MsgSendEntry more[] = {{s4, 1}};
    MsgChannelRegister(40, 0, more, 1, nullptr, 0);

    uint32_t largest = 0;
    MsgProtocol* p = MsgChannelAcquire(40, 0, &largest);
    ASSERT_NE(p, nullptr);
    // The receive message 9 sets this: its code word and 2048 * 2 bytes of text.
    EXPECT_EQ(largest, 4 + 4096u);
    // Tables are indexed by code, so code 9 needs 10 slots; code 4, added later, fills a gap.
    EXPECT_EQ(p->send.Count(), 10u);
    EXPECT_EQ(MsgChannelGetSendDef(p, 4)->definition, s4);
    EXPECT_EQ(MsgChannelGetSendDef(p, 9)->definition, s9);
    EXPECT_EQ(MsgChannelGetRecvDef(p, 9)->handler, &Handler);
    // On the receive side a gap and a code past the end both give null. The send side ends the
    // process instead, as the death test below shows.
    EXPECT_EQ(MsgChannelGetRecvDef(p, 3), nullptr);
    EXPECT_EQ(MsgChannelGetRecvDef(p, 1000), nullptr);
    MsgChannelRelease(p);

    // Unregistering drops the registry's reference; a held one survives.
    p = MsgChannelAcquire(40, 0, nullptr);
    MsgChannelUnregister(40, 0);
    EXPECT_EQ(MsgChannelAcquire(40, 0, &largest), nullptr);
    EXPECT_EQ(largest, 0u);
    // The protocol has left the registry, so the reference in p is what keeps it alive; the
    // release must come after this read.
    EXPECT_EQ(MsgChannelGetSendDef(p, 2)->definition, s2);
    MsgChannelRelease(p);
    MsgChannelUnregister(40, 0);  // already gone: ignored
}

TEST(MsgChannelTest, LaterRegistrationWithHigherCodesGrowsTheTables) {
    static const MsgDef s3[] = {3};
    static const MsgDef r2[] = {2};
    static const MsgSendEntry send[] = {{s3, 1}};
    static const MsgRecvEntry recv[] = {{r2, 1, Handler}};
    MsgChannelRegister(46, 0, send, 1, recv, 1);
    static const MsgDef s15[] = {15};
    static const MsgDef r12[] = {12};
    static const MsgSendEntry moreSend[] = {{s15, 1}};
    static const MsgRecvEntry moreRecv[] = {{r12, 1, Handler}};
    MsgChannelRegister(46, 0, moreSend, 1, moreRecv, 1);

    MsgProtocol* p = MsgChannelAcquire(46, 0, nullptr);
    ASSERT_NE(p, nullptr);
    // The two tables grow separately: highest codes 15 and 12 give 16 and 13 slots.
    EXPECT_EQ(p->send.Count(), 16u);
    EXPECT_EQ(p->recv.Count(), 13u);
    EXPECT_EQ(MsgChannelGetSendDef(p, 3)->definition, s3);
    EXPECT_EQ(MsgChannelGetSendDef(p, 15)->definition, s15);
    EXPECT_EQ(MsgChannelGetRecvDef(p, 2)->definition, r2);
    EXPECT_EQ(MsgChannelGetRecvDef(p, 12)->definition, r12);
    EXPECT_EQ(MsgChannelGetRecvDef(p, 7), nullptr);
    MsgChannelRelease(p);
    MsgChannelUnregister(46, 0);
}

TEST(MsgChannelDeathTest, RegistrationErrorsAreFatal) {
    static const MsgDef s1[] = {1};
    static const MsgDef sLong[] = {2, F(7, 258, 1)};
    static const MsgSendEntry twice[] = {{s1, 1}, {s1, 1}};
    // Death statements run in a child process, so protocols 41 to 44 stay unregistered in this
    // one.
    EXPECT_EXIT(MsgChannelRegister(41, 0, twice, 2, nullptr, 0), testing::ExitedWithCode(1),
                "MsgChannel: send code registered twice");
    // 257 characters and more are for receiving only.
    static const MsgSendEntry tooLong[] = {{sLong, 2}};
    EXPECT_EXIT(MsgChannelRegister(42, 0, tooLong, 1, nullptr, 0), testing::ExitedWithCode(1),
                "MsgChannel: string maximum out of range");
    static const MsgRecvEntry noHandler[] = {{s1, 1, nullptr}};
    EXPECT_EXIT(MsgChannelRegister(43, 0, nullptr, 0, noHandler, 1), testing::ExitedWithCode(1),
                "MsgChannel: handler missing");
    static const MsgSendEntry empty[] = {{s1, 0}};
    EXPECT_EXIT(MsgChannelRegister(44, 0, empty, 1, nullptr, 0), testing::ExitedWithCode(1),
                "MsgChannel: entry without fields");
    // Growing a protocol that a connection holds.
    static const MsgSendEntry one[] = {{s1, 1}};
    // Registered and acquired in the test process because the cases below need a held reference.
    // The test above could register twice since nothing held its protocol yet.
    MsgChannelRegister(45, 0, one, 1, nullptr, 0);
    MsgProtocol* p = MsgChannelAcquire(45, 0, nullptr);
    static const MsgDef s3[] = {3};
    static const MsgSendEntry other[] = {{s3, 1}};
    EXPECT_EXIT(MsgChannelRegister(45, 0, other, 1, nullptr, 0), testing::ExitedWithCode(1),
                "MsgChannel: protocol in use");
    // Code 0 lies inside the two-slot table that code 1 made but has no entry; code 7 lies beyond
    // it. Each mistake has its own text.
    EXPECT_EXIT(MsgChannelGetSendDef(p, 0), testing::ExitedWithCode(1),
                "MsgChannel: send code without a definition");
    EXPECT_EXIT(MsgChannelGetSendDef(p, 7), testing::ExitedWithCode(1),
                "MsgChannel: send code beyond the table");
    MsgChannelRelease(p);
    MsgChannelUnregister(45, 0);
}

}  // namespace
