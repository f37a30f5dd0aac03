/*
 * Checks how a host name is joined from a prefix, a number, a sub-number and the network name.
 * pMake does the call and tests length, terminator and bounds each time. The network name outlives
 * a test, so the fixture sets it before each one and sets another afterwards.
 */
#include "Base/rtl/DnsName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string pMake(const char16_t* prefix, uint32_t number, uint32_t sub, uint32_t fqdn,
                     uint32_t n = DNS_HOST_NAME_CHARS) {
    // Eight spare characters keep buffer[n] inside the array even when n is the full
    // DNS_HOST_NAME_CHARS.
    char16_t buffer[DNS_HOST_NAME_CHARS + 8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    uint32_t len = DnsMakeHostName(0, prefix, number, sub, n, buffer, fqdn);
    std::u16string text(buffer);
    // The returned length leaves out the terminator.
    EXPECT_EQ(len, text.size());
    EXPECT_LT(text.size(), n);
    EXPECT_EQ(buffer[n], u'#');  // nothing written past the buffer
    return text;
}

class DnsName : public testing::Test {
protected:
    void SetUp() override { DnsSetNetworkName("example", u"test"); }
    void TearDown() override { DnsSetNetworkName("zarvane", u"net"); }
};

}  // namespace

TEST_F(DnsName, ServerNamesWithAndWithoutTrailingDot) {
    EXPECT_EQ(pMake(u"File", 12, 1, 1), u"File12.example.test.");
    EXPECT_EQ(pMake(u"File", 12, 1, 0), u"File12.example.test");
    EXPECT_EQ(pMake(u"Auth", 1, 1, 1), u"Auth1.example.test.");
}

TEST_F(DnsName, SubNumberIsCutToFourCharacters) {
    // A sub-number of 1 is left out of the name, as in File12.example.test; other values, 0
    // included, are added after a dot.
    EXPECT_EQ(pMake(u"File", 3, 2, 0), u"File3.2.example.test");
    EXPECT_EQ(pMake(u"File", 3, 0, 0), u"File3.0.example.test");
    EXPECT_EQ(pMake(u"File", 3, 123, 0), u"File3.12.example.test");
    // The value is printed as signed, so it gives -1 and just fits.
    EXPECT_EQ(pMake(u"File", 3, 0xFFFFFFFFu, 0), u"File3.-1.example.test");
}

TEST_F(DnsName, LongNamesAreCutAndTerminated) {
    // Eight characters hold the seven of File12. and the terminator.
    EXPECT_EQ(pMake(u"File", 12, 1, 1, 8), u"File12.");
    EXPECT_EQ(pMake(u"File", 12, 1, 1, 1), u"");
    std::u16string longPrefix(300, u'x');
    std::u16string name = pMake(longPrefix.c_str(), 4294967295u, 1, 1);
    EXPECT_EQ(name, longPrefix.substr(0, DNS_HOST_NAME_CHARS - 1));
    // A percent sign in the prefix is text, not a format.
    EXPECT_EQ(pMake(u"%s%n", 1, 1, 0), u"%s%n1.example.test");

    char16_t untouched = u'#';
    EXPECT_EQ(DnsMakeHostName(0, u"File", 1, 1, 0, &untouched, 1), 0u);
    EXPECT_EQ(untouched, u'#');
}

TEST_F(DnsName, SettingIsCutToItsField) {
    std::string longName(100, 'n');
    // A null second argument keeps the part set in SetUp, so the name still ends in test.
    DnsSetNetworkName(longName.c_str(), nullptr);
    std::u16string name = pMake(u"A", 1, 1, 0);
    EXPECT_EQ(name, u"A1." + std::u16string(63, u'n') + u".test");
}

TEST(DnsNameDeathTest, OnlyNetworkZeroExists) {
    char16_t buffer[DNS_HOST_NAME_CHARS];
    EXPECT_EXIT(DnsMakeHostName(1, u"File", 1, 1, DNS_HOST_NAME_CHARS, buffer, 1),
                testing::ExitedWithCode(1), "DnsName\\.cpp");
}
