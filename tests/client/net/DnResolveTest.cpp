#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/core/CfgSettings.h"
#include "client/net/DnResolve.h"

// The settings text: version line, comments, trimmed keys and values, later
// lines winning; anything else is refused with its line and leaves nothing.
TEST(CfgSettings, ParsesTheVersionedText) {
    const char good[] =
        "\xEF\xBB\xBFzv-settings 1\r\n"
        "# local world\n"
        "\n"
        "file.1 = 127.0.0.2:40001\r\n"
        "auth.server=127.0.0.1:6112\n"
        "file.1 = 127.0.0.3:40002\n"
        "update.key =\n";
    uint32_t bad = 0;
    ASSERT_TRUE(CfgSettingsLoadText(good, sizeof(good) - 1, &bad));
    EXPECT_STREQ(CfgSettingsGet("file.1"), "127.0.0.3:40002");
    EXPECT_STREQ(CfgSettingsGet("auth.server"), "127.0.0.1:6112");
    EXPECT_STREQ(CfgSettingsGet("update.key"), "");
    EXPECT_EQ(CfgSettingsGet("file.2"), nullptr);

    const struct {
        const char* text;
        uint32_t line;
    } refused[] = {
        {"zv-settings 2\nfile.1 = x\n", 1},
        {"file.1 = x\n", 1},
        {"", 1},
        {"zv-settings 1\nfile.1 127.0.0.1\n", 2},
        {"zv-settings 1\n# ok\nFile.1 = x\n", 3},
        {"zv-settings 1\n = x\n", 2},
    };
    for (const auto& r : refused) {
        bad = 0;
        EXPECT_FALSE(CfgSettingsLoadText(r.text, static_cast<uint32_t>(std::strlen(r.text)), &bad))
            << r.text;
        EXPECT_EQ(bad, r.line) << r.text;
        EXPECT_EQ(CfgSettingsGet("file.1"), nullptr);
    }
    CfgSettingsShutdown();
}

// File-server names map to their settings key; other names do not.
TEST(DnResolve, KeysOfFileServerNames) {
    const struct {
        const char16_t* host;
        const char* key;  // null: not a file server name
    } cases[] = {
        {u"File1", "file.1"},
        {u"File12.halvoric.net", "file.12"},
        {u"file7.halvoric.net.", "file.7"},
        {u"Auth", nullptr},
        {u"File", nullptr},
        {u"Filer1", nullptr},
        {u"File1x", nullptr},
    };
    for (const auto& c : cases) {
        char key[16] = "";
        bool ok = DnResolveKey(c.host, key, sizeof(key));
        EXPECT_EQ(ok, c.key != nullptr) << c.key;
        if (c.key) {
            EXPECT_STREQ(key, c.key);
        }
    }
}
