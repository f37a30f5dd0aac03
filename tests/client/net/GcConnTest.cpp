#include "GcConnTestUtil.h"

#include "client/core/Param.h"

using namespace gctest;

TEST(GcConnAuthServer, BadTextsAreRefusedAndChangeNothing) {
    const char16_t* bad[] = {u"",
                             u"auth.example.com",
                             u"1.2.3.4:",
                             u"1.2.3.4:0",
                             u"1.2.3.4:70000",
                             u"1.2.3.4:99x",
                             u"1.2.3.4 x",
                             u"0.0.0.0",
                             u":6112",
                             u"1.2.3.4:-1",
                             u"1.2.3.4:4294967297",
                             u"1.2.3.4.5"};
    int32_t before = GcConnAuthState();
    for (const char16_t* text : bad) {
        EXPECT_EQ(GcConnSetAuthServer(text), 0u)
            << std::string(text, text + std::char_traits<char16_t>::length(text));
        EXPECT_EQ(GcConnAuthState(), before);
    }
    EXPECT_EQ(GcConnSetAuthServer(nullptr), 0u);
}

TEST(GcConnAuthHello, Layout) {
    uint8_t hello[GC_AUTH_HELLO_SIZE];
    GcConnMakeAuthHello(hello);
    const uint8_t want[16] = {0, 4, 12, 0, 0x2C, 0x8F, 0, 0,
                              1, 0, 0,  0, 4,    0,    0, 0};  // build 36652
    EXPECT_EQ(std::vector<uint8_t>(hello, hello + 16), std::vector<uint8_t>(want, want + 16));
}
