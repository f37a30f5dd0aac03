#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Net/Msg/Msg.h"
#include "Net/Msg/TvkEncrypt.h"
#include "Products/Zv/ZvSettings.h"
#include "Products/Zv/Store/StoreOrder.h"
#include "Products/Zv/Store/StorePhone.h"
#include "client/core/CfgSettings.h"
#include "client/core/EdMail.h"
#include "client/game/ConstManifest.h"
#include "client/net/DiagReport.h"
#include "client/net/DnUpdateSig.h"
#include "client/net/GcPortal.h"
#include "UpdateSigVector.h"

namespace {

class ZvSettingsTest : public testing::Test {
protected:
    void SetUp() override { saved = EdMailGetConfig(); }
    void TearDown() override {
        CfgSettingsShutdown();
        MsgKeyBlockSet(nullptr);
        TvkSetPublicKey(nullptr);
        EdMailSetConfig(saved);
        DnUpdateSetKey(nullptr);
        GcPortalSetKey(nullptr);
        StoreCheckoutSetQuoteRetryLimit(0);
    }
    void Load(const std::string& text) {
        uint32_t bad = 0;
        ASSERT_TRUE(CfgSettingsLoadText(text.data(), uint32_t(text.size()), &bad)) << bad;
    }
    EdMailConfig saved;
};

TEST_F(ZvSettingsTest, KeyExchangeValuesReplaceTheBlock) {
    // Hex is written most significant first; the block holds numbers little
    // endian: "0102" is bytes {02, 01}. 63 "ff" pairs then "fe" give 0xfe at
    // byte 0 and 0xff above it.
    Load("zv-settings 1\nmsg.generator = 5\nmsg.prime = " + std::string(126, 'f') +
         "fe\nmsg.server-public = 0102\n");
    EXPECT_EQ(ZvSettingsApply(), 0u);
    uint32_t size = 0;
    const uint8_t* block = MsgKeyBlockGet(&size);
    ASSERT_EQ(size, 136u);
    EXPECT_EQ(block[0], 1);  // format word
    EXPECT_EQ(block[4], 5);  // generator
    EXPECT_EQ(block[8], 0xfe);
    EXPECT_EQ(block[9], 0xff);
    EXPECT_EQ(block[71], 0xff);
    EXPECT_EQ(block[72], 0x02);
    EXPECT_EQ(block[73], 0x01);
    EXPECT_EQ(block[74], 0x00);
}

TEST_F(ZvSettingsTest, MalformedOrPartialValuesKeepTheBuiltInOnes) {
    uint8_t before[136];
    memcpy(before, MsgKeyBlockGet(nullptr), 136);
    const uint8_t modulusTop = TvkGetPublicKey()->modulus[255];
    const struct {
        const char* text;
        uint32_t refused;
    } cases[] = {
        {"msg.generator = 2\nmsg.prime = 01\n", 1},                          // one missing
        {"msg.generator = x\nmsg.prime = 01\nmsg.server-public = 01\n", 1},  // not decimal
        {"msg.generator = 2\nmsg.prime = 0g\nmsg.server-public = 01\n", 1},  // not hex
        {"msg.generator = 2\nmsg.prime = 01\nmsg.server-public = 1", 0},     // all good
        {"rsa.modulus = 01\nrsa.exponent = 010001\n", 1},  // modulus shorter than 256 bytes
        {"rsa.exponent = 01000100\n", 1},                  // exponent too long, no modulus
        {"mail.domain = short\nmail.sender = ", 0},
    };
    for (const auto& c : cases) {
        Load(std::string("zv-settings 1\n") + c.text);
        EXPECT_EQ(ZvSettingsApply(), c.refused) << c.text;
        if (c.refused) {
            EXPECT_EQ(memcmp(before, MsgKeyBlockGet(nullptr), 136), 0) << c.text;
            EXPECT_EQ(TvkGetPublicKey()->modulus[255], modulusTop) << c.text;
        }
        MsgKeyBlockSet(nullptr);
    }
    Load("zv-settings 1\nmail.recipients = " + std::string(600, 'a') + "\n");
    EXPECT_EQ(ZvSettingsApply(), 1u);
    EXPECT_STREQ(EdMailGetConfig().recipients, saved.recipients);
}

TEST_F(ZvSettingsTest, PublicKeyAndMailAreTaken) {
    // A 256-byte modulus with its top byte 0xc0 and bottom byte 0x01;
    // exponent 65537 = 0x010001 → bytes {01, 00, 01}.
    Load("zv-settings 1\nrsa.modulus = c0" + std::string(508, '0') +
         "01\nrsa.exponent = 10001\nmail.endpoint = 127.0.0.1:2525\nmail.domain = test\n");
    EXPECT_EQ(ZvSettingsApply(), 0u);
    const TvkPublicKey* key = TvkGetPublicKey();
    EXPECT_EQ(key->modulus[0], 0x01);
    EXPECT_EQ(key->modulus[255], 0xc0);
    EXPECT_EQ(key->exponent[0], 0x01);
    EXPECT_EQ(key->exponent[1], 0x00);
    EXPECT_EQ(key->exponent[2], 0x01);
    EXPECT_STREQ(EdMailGetConfig().endpoint, "127.0.0.1:2525");
    EXPECT_STREQ(EdMailGetConfig().domain, "test");
    EXPECT_STREQ(EdMailGetConfig().sender, saved.sender);
}

TEST_F(ZvSettingsTest, DiagnosticServersAndPorts) {
    DiagResetSettings();
    Load(
        "zv-settings 1\ndiag.echo-host = 127.0.0.1:8080\ndiag.game-host = game.example\n"
        "diag.file-host = 10.0.0.2\ndiag.login-host = login.example\n"
        "diag.trace-host = 10.0.0.3\ndiag.ports = 7000,7001\n");
    EXPECT_EQ(ZvSettingsApply(), 0u);
    EXPECT_STREQ(DiagGetHost(DIAG_HOST_ECHO), "127.0.0.1:8080");
    EXPECT_STREQ(DiagGetHost(DIAG_HOST_GAME), "game.example");
    EXPECT_STREQ(DiagGetHost(DIAG_HOST_FILE), "10.0.0.2");
    EXPECT_STREQ(DiagGetHost(DIAG_HOST_LOGIN), "login.example");
    EXPECT_STREQ(DiagGetHost(DIAG_HOST_TRACE), "10.0.0.3");
    EXPECT_EQ(DiagGetServerPort(0), 7000u);
    EXPECT_EQ(DiagGetServerPort(1), 7001u);
    // Refused values keep what was set; each refused key counts once.
    const struct {
        const char* text;
        uint32_t refused;
    } cases[] = {
        {"diag.echo-host = a b\n", 1},  {"diag.trace-host = x&y\ndiag.game-host = \n", 2},
        {"diag.ports = 7000\n", 1},     {"diag.ports = 0,80\n", 1},
        {"diag.ports = 80,65536\n", 1}, {"diag.ports = ,80\n", 1},
    };
    for (const auto& c : cases) {
        Load(std::string("zv-settings 1\n") + c.text);
        EXPECT_EQ(ZvSettingsApply(), c.refused) << c.text;
        EXPECT_STREQ(DiagGetHost(DIAG_HOST_ECHO), "127.0.0.1:8080") << c.text;
        EXPECT_STREQ(DiagGetHost(DIAG_HOST_GAME), "game.example") << c.text;
        EXPECT_EQ(DiagGetServerPort(0), 7000u) << c.text;
        EXPECT_EQ(DiagGetServerPort(1), 7001u) << c.text;
    }
    DiagResetSettings();
}

// update.key = modulus:exponent in hex, most significant first. The taken
// key must verify the OpenSSL signature of the test vector, which holds only
// when both numbers were read in the right byte order; anything malformed
// leaves no key, so newer programs stay refused.
TEST_F(ZvSettingsTest, UpdateKeyIsTakenOrRefused) {
    std::vector<uint8_t> image(kUpdateSigMessage, kUpdateSigMessage + strlen(kUpdateSigMessage));
    image.insert(image.end(), DN_UPDATE_MAGIC, DN_UPDATE_MAGIC + DN_UPDATE_MAGIC_BYTES);
    std::vector<uint8_t> sig = UpdateSigHex(kUpdateSigSignature);
    image.insert(image.end(), sig.begin(), sig.end());
    const std::string modulus = kUpdateSigModulus;
    const struct {
        std::string value;
        uint32_t refused;
    } cases[] = {
        {modulus + ":10001", 0},
        {modulus + ":010001", 0},
        {modulus, 1},                             // no exponent
        {modulus + ":", 1},                       // empty exponent
        {modulus + ":10000", 1},                  // even exponent
        {modulus + ":1000001", 1},                // more than 3 bytes
        {modulus.substr(2) + ":10001", 1},        // 255 bytes
        {modulus + "00:10001", 1},                // 257 bytes
        {"x" + modulus.substr(1) + ":10001", 1},  // not hex
    };
    for (const auto& c : cases) {
        DnUpdateSetKey(nullptr);
        Load("zv-settings 1\nupdate.key = " + c.value + "\n");
        EXPECT_EQ(ZvSettingsApply(), c.refused) << c.value;
        EXPECT_EQ(DnUpdateHasKey(), c.refused == 0) << c.value;
        EXPECT_EQ(DnUpdateVerify(image.data(), uint32_t(image.size())),
                  c.refused ? uint32_t{DN_UPDATE_NO_KEY} : uint32_t{DN_UPDATE_VERIFIED})
            << c.value;
    }
}

// portal.key takes the same form as update.key and sets only the portal
// library's key; a malformed one leaves none, so the library stays unloaded.
TEST_F(ZvSettingsTest, PortalKeyIsTakenOrRefused) {
    const std::string modulus = kUpdateSigModulus;
    const struct {
        std::string value;
        uint32_t refused;
    } cases[] = {
        {modulus + ":10001", 0},
        {modulus + ":10000", 1},            // even exponent
        {modulus.substr(2) + ":10001", 1},  // 255 bytes
        {modulus, 1},                       // no exponent
    };
    for (const auto& c : cases) {
        GcPortalSetKey(nullptr);
        Load("zv-settings 1\nportal.key = " + c.value + "\n");
        EXPECT_EQ(ZvSettingsApply(), c.refused) << c.value;
        EXPECT_EQ(GcPortalHasKey(), c.refused == 0) << c.value;
        EXPECT_FALSE(DnUpdateHasKey()) << c.value;
    }
}

}  // namespace

namespace {

std::string pIds(uint32_t first, uint32_t count) {
    std::string s;
    for (uint32_t i = 0; i < count; ++i) s += (i ? "," : "") + std::to_string(first + i);
    return s;
}

// store.quote-retries sets how often a quote that is not ready is asked
// again (1-1000); anything else is refused and the default (60) kept.
TEST_F(ZvSettingsTest, QuoteRetriesAreTakenOrRefused) {
    const struct {
        const char* value;
        uint32_t refused, limit;
    } cases[] = {{"5", 0, 5},   {"1000", 0, 1000}, {"0", 1, 60}, {"1001", 1, 60},
                 {"-3", 1, 60}, {"4x", 1, 60},     {"", 1, 60},  {"99999999999", 1, 60}};
    for (const auto& c : cases) {
        StoreCheckoutSetQuoteRetryLimit(0);
        Load(std::string("zv-settings 1\nstore.quote-retries = ") + c.value + "\n");
        EXPECT_EQ(ZvSettingsApply(), c.refused) << c.value;
        EXPECT_EQ(StoreCheckoutGetQuoteRetryLimit(), c.limit) << c.value;
    }
}

// store.phone-provider names the phone payment provider's site; the store's
// provider links are built on it. Anything but an https host is refused.
TEST_F(ZvSettingsTest, PhoneProviderSiteIsTakenOrRefused) {
    const struct {
        const char* value;
        uint32_t refused;
        const char16_t* terms;  // the terms page of row 0, product index 0
    } cases[] = {
        {"https://pay.test", 0, u"https://pay.test/terms.aspx?PaywinID=922"},
        {"https://pay-1.test:8443", 0, u"https://pay-1.test:8443/terms.aspx?PaywinID=922"},
        {"http://pay.test", 1, u""},
        {"https://pay.test/x", 1, u""},
        {"https://pay.test?a=b", 1, u""},
        {"https://", 1, u""},
        {"", 1, u""},
    };
    for (const auto& c : cases) {
        StorePhoneSetProviderHost(nullptr);
        Load(std::string("zv-settings 1\nstore.phone-provider = ") + c.value + "\n");
        EXPECT_EQ(ZvSettingsApply(), c.refused) << c.value;
        char16_t url[256];
        StorePhoneLinkAddress(STORE_PHONE_TERMS, 0, 0, url, 256);
        EXPECT_EQ(std::u16string(url), c.terms) << c.value;
    }
    StorePhoneSetProviderHost(nullptr);
}

}  // namespace

// The manifest from the settings: the start file id and whole lists; a list
// of the wrong length or with a stray character is refused and stays empty.
TEST_F(ZvSettingsTest, ManifestListsAndStartFileComeFromTheSettings) {
    ConstManifestReset();
    Load("zv-settings 1\nmanifest.start-file-id = 4242\nmanifest.list0 = " + pIds(10, 4710) +
         "\nmanifest.list2 = " + pIds(9000, 108) + "\n");
    EXPECT_EQ(ZvSettingsApply(), 1u);  // list 2 is one id short
    EXPECT_EQ(ConstManifestGetStartFileId(), 4242u);
    uint32_t count = 0;
    const uint32_t* ids = ConstManifestGetList(0, &count);
    ASSERT_EQ(count, 4710u);
    EXPECT_EQ(ids[0], 10u);
    EXPECT_EQ(ids[4709], 4719u);
    ConstManifestGetList(1, &count);
    EXPECT_EQ(count, 0u);  // not given
    ConstManifestGetList(2, &count);
    EXPECT_EQ(count, 0u);  // refused

    ConstManifestReset();
    Load("zv-settings 1\nmanifest.list2 = " + pIds(9000, 108) + ",9108]\n");
    EXPECT_EQ(ZvSettingsApply(), 1u);
    ConstManifestGetList(2, &count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ConstManifestGetStartFileId(), uint32_t(CONST_MANIFEST_START_FILE_ID));
    ConstManifestReset();
}
