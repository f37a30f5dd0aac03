#include <gtest/gtest.h>

#include <cstring>

#include "platform/ExeAddr.h"

namespace {

struct ParseCase {
    const char16_t* text;
    uint32_t ok;
    uint32_t address;  // host order
    uint32_t port;
};

TEST(ExeAddrParse, TableOfCases) {
    const ParseCase cases[] = {
        {u"10", 1, 0x0A000000, 80},
        {u"0x7f.010.0.1", 1, 0x7F080001, 80},
        {u"  192.168.1.1:6112", 1, 0xC0A80101, 6112},
        {u"1.2.3.4:0x10", 1, 0x01020304, 16},
        {u"1.2.3.256", 0, 0, 0},
        {u"1.2.3.4:70000", 0, 0, 0},
        {u"1.2.3.4.5", 0, 0, 0},
        {u"1.2.3.4:0", 0, 0, 0},
        {u"1.2.3.4:", 0, 0, 0},
        {u"0.0.0.0", 0, 0, 0},
        {u"host.example", 0, 0, 0},
        {u"1.2x", 0, 0, 0},
        {u"", 0, 0, 0},
        {u"99999999999.1", 0, 0, 0},
    };
    for (const ParseCase& c : cases) {
        ExeAddr a;
        std::memset(&a, 0xAB, sizeof(a));
        EXPECT_EQ(ExeAddrParse(&a, c.text, 80), c.ok);
        if (c.ok) {
            EXPECT_EQ(a.family, 2);
            EXPECT_EQ(ExeAddrGetHost(&a), c.address);
            EXPECT_EQ(ExeAddrGetPort(&a), c.port);
            // network order on the wire
            const uint8_t* b = reinterpret_cast<const uint8_t*>(&a.address);
            EXPECT_EQ(b[0], c.address >> 24);
        }
        for (uint8_t z : a.zero) EXPECT_EQ(z, 0);
    }
}

TEST(ExeAddrParse, MovesPastTheAddress) {
    const char16_t* text = u"10.1 rest";
    EXPECT_EQ(ExeAddrParseDotted(&text), 0x0A010000u);
    EXPECT_EQ(text[0], u' ');
}

TEST(ExeAddrFormat, BothForms) {
    ExeAddr a;
    ExeAddrSet(&a, 0x7F000001, 6112);
    char16_t out[32];
    ExeAddrFormat(&a, out, 32, 1);
    EXPECT_EQ(std::u16string(out), u"127.0.0.1:6112");
    ExeAddrFormat(&a, out, 32, 0);
    EXPECT_EQ(std::u16string(out), u"127.0.0.1");
    ExeAddrFormat(&a, out, 6, 1);
    EXPECT_EQ(std::u16string(out), u"127.0");
}

TEST(ExeAddrCompare, AddressThenPort) {
    ExeAddr a, b;
    ExeAddrSet(&a, 0x0A000001, 80);
    ExeAddrSet(&b, 0x0A000001, 90);
    EXPECT_LT(ExeAddrCompare(&a, &b), 0);
    EXPECT_TRUE(ExeAddrEqual(&a, &b));
    ExeAddrSet(&b, 0x0A000002, 10);
    EXPECT_LT(ExeAddrCompare(&a, &b), 0);
    EXPECT_FALSE(ExeAddrEqual(&a, &b));
}

TEST(ExeAddrSplitHost, PortAfterLastColon) {
    char host[128];
    EXPECT_EQ(ExeAddrSplitHost("192.168.1.1:6112", host, 128, 80), 6112u);
    EXPECT_STREQ(host, "192.168.1.1");
    EXPECT_EQ(ExeAddrSplitHost("auth.example:0", host, 128, 80), 80u);
    EXPECT_STREQ(host, "auth.example");
    EXPECT_EQ(ExeAddrSplitHost("name", host, 128, 6112), 6112u);
    EXPECT_EQ(ExeAddrSplitHost("name:0x50", host, 128, 1), 80u);
    EXPECT_EQ(ExeAddrSplitHost("name:70000", host, 128, 1), 1u);  // would not fit a port
}

TEST(ExeAddrLookupIds, OddAndStepTwo) {
    uint32_t counter = 1;
    uint32_t ids[3];
    for (uint32_t& id : ids) counter = id = ExeAddrNextRequestId(counter);
    EXPECT_EQ(ids[0], 3u);
    EXPECT_EQ(ids[1], 5u);
    EXPECT_EQ(ids[2], 7u);
}

}  // namespace
