// The local world's auth and game servers: the settings they write parse,
// and the client's own server client logs in to them with the test account.

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "LwGame_win.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/TvkEncrypt.h"
#include "Products/Zv/ZvSettings.h"
#include "TsCrypto.h"
#include "client/core/CfgSettings.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/net/DiagReport.h"
#include "client/net/GcApi.h"
#include "client/net/GcConn.h"
#include "platform/ExeTime.h"

namespace {

constexpr uint32_t kRunCode = 0x7F00;

struct World {
    EvtContext* context = nullptr;
    std::function<void()> job;
    uint32_t sessions = 0;
    uint32_t logins = 0;
    GcLoginRecord login{};
};
World g;

void Runner(const EvtDispatchInfo* info, const void* data) {
    uint32_t code;
    std::memcpy(&code, data, 4);
    if (code != kRunCode) return;
    *info->stop = 1;
    std::function<void()> job;
    job.swap(g.job);
    if (job) job();
}

// Counts the server client's session and login events.
void Spy(const EvtDispatchInfo* info, const void* data) {
    uint32_t w[3];
    if (info->size < 12) return;
    std::memcpy(w, data, 12);
    if (w[0] == GC_EVENT_SESSION) ++g.sessions;
    if (w[0] == GC_EVENT_LOGIN && w[2] >= sizeof(GcLoginRecord)) {
        ++g.logins;
        std::memcpy(&g.login, static_cast<const uint8_t*>(data) + 12, sizeof(GcLoginRecord));
    }
}

void StartProc(const EvtDispatchInfo*, const void*) {
    g.context = EvtGetContext();
    EvtAddHandler(EVT_POSTED, Runner, 10);
    EvtAddHandler(EVT_POSTED, Spy, 5);
}

// Hex, most significant digit first, to little-endian bytes.
std::vector<uint8_t> pLe(const std::string& hex) {
    std::vector<uint8_t> out((hex.size() + 1) / 2);
    for (size_t i = 0; i < hex.size(); ++i) {
        const char c = hex[hex.size() - 1 - i];
        const int d = c <= '9' ? c - '0' : c - 'a' + 10;
        out[i / 2] |= uint8_t(d << (4 * (i % 2)));
    }
    return out;
}

void NoPoll(ExePollProc) {}
void NoExit() {}
const EvtPlatformHooks kHooks{NoPoll, NoPoll, NoExit};

class LocalWorldTest : public testing::Test {
protected:
    void SetUp() override {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        g = World{};
        ParamSetFlag(PARAM_OLDAUTH, 0);
        ParamSetFlag(PARAM_NEWAUTH, 0);
        ASSERT_TRUE(game.Start());
    }
    void TearDown() override {
        if (m_started) InContext([] { GcApiShutdown(); });
        game.Stop();
        GcConnForgetAuthServer();
        if (EvtSchedulerUsers() != 0) {
            EvtRequestQuit();
            for (int i = 0; i < 50 && EvtSchedulerUsers() != 0; ++i) Pass();
        }
        EvtSetPlatformHooks(nullptr);
        EvtSchedulerReset();
        CfgSettingsShutdown();
        MsgKeyBlockSet(nullptr);
        TvkSetPublicKey(nullptr);
        DiagResetSettings();
        WSACleanup();
    }
    void Pass() {
        m_now += 1000;
        EvtSchedulerPass(m_now, 1);
    }
    void InContext(std::function<void()> job) {
        ASSERT_NE(g.context, nullptr);
        g.job = std::move(job);
        EvtPost(g.context, 0, kRunCode, nullptr, 0);
        Pass();
        EXPECT_FALSE(g.job) << "the job did not run";
        Pass();
    }
    // Flushes the client's connections until done() (at most about 20 seconds).
    bool Pump(const std::function<bool()>& done) {
        for (int i = 0; i < 2000; ++i) {
            InContext([] { GcPoll(); });
            if (done()) return true;
            Sleep(10);
        }
        return false;
    }
    void StartClient() {
        EvtSchedulerReset();
        EvtSetPlatformHooks(&kHooks);
        m_now = ExeTimeGetMs();
        ASSERT_EQ(EvtStartContext(StartProc, 0, nullptr), 1u);
        Pass();
        const uint32_t port = game.GamePort();
        InContext([port] { GcApiInit(port); });
        m_started = true;
    }

    CLwGame game;
    uint32_t m_now = 0;
    bool m_started = false;
};

}  // namespace

TEST_F(LocalWorldTest, SettingsPointTheClientAtLivePeers) {
    const std::string text = "zv-settings 1\n" + game.Settings();
    // Only public values: the address, the group and the server's public value.
    EXPECT_NE(text.find("auth.server = 127.0.0.1:" + std::to_string(game.AuthPort()) + "\n"),
              std::string::npos);
    EXPECT_NE(text.find("msg.generator = 2\n"), std::string::npos);
    uint32_t bad = 0;
    ASSERT_TRUE(CfgSettingsLoadText(text.data(), uint32_t(text.size()), &bad)) << bad;
    EXPECT_EQ(std::strlen(CfgSettingsGet("msg.prime")), 128u);
    EXPECT_EQ(std::strlen(CfgSettingsGet("msg.server-public")), 128u);
    ASSERT_EQ(ZvSettingsApply(), 0u);

    // The client now holds the local world's public key ...
    const std::vector<uint8_t> modulus = pLe(CLwGame::kRsaModulus);
    ASSERT_EQ(modulus.size(), 256u);
    EXPECT_EQ(std::memcmp(TvkGetPublicKey()->modulus, modulus.data(), 256), 0);
    // ... whose private half, kept by the local world, undoes it (the peer's
    // own arithmetic): m^(e*d) = m mod n.
    const std::vector<uint8_t> message = pLe("1234567890abcdef0fedcba987654321");
    std::vector<uint8_t> sealed, opened;
    ASSERT_TRUE(TsModExp(message, pLe(CLwGame::kRsaExponent), modulus, sealed));
    ASSERT_TRUE(TsModExp(sealed, pLe(CLwGame::kRsaPrivateExponent), modulus, opened));
    opened.resize(message.size());
    EXPECT_EQ(opened, message);

    StartClient();
    ASSERT_TRUE(Pump([] { return g.sessions == 1; })) << "no greeting from the auth server";
    InContext([] { GcLogin(u"tester@example", u"wrong horse", nullptr, nullptr, 0); });
    ASSERT_TRUE(Pump([] { return g.logins == 1; }));
    EXPECT_NE(g.login.result, 0u);
    EXPECT_EQ(game.LoginsRefused(), 1u);
    InContext([] { GcLogin(u"someone@example", u"correct horse", nullptr, nullptr, 0); });
    ASSERT_TRUE(Pump([] { return g.logins == 2; }));
    EXPECT_NE(g.login.result, 0u);
    EXPECT_EQ(game.LoginsRefused(), 2u);
    InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 0); });
    ASSERT_TRUE(Pump([] { return g.logins == 3; }));
    EXPECT_EQ(g.login.result, 0u);
    EXPECT_EQ(std::u16string(g.login.character), u"Wanderer");
    EXPECT_EQ(game.LoginsAccepted(), 1u);
}
