// The portal library loader against a real DLL: the tests build a stand-in
// library, sign it with a test-only key (OpenSSL, at build time) and put it
// into the local data store; the client writes it to a temporary copy, loads
// it, resolves its entry points and drives it, and unloads and deletes it at
// shutdown. Images that are unsigned, altered or lack an entry point are
// refused without a copy left behind.

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GcConnTestUtil.h"
#include "GcTestContext.h"
#include "LoopbackPeer_win.h"
#include "UpdateSigVector.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "client/core/Param.h"
#include "client/net/DnUpdateSig.h"
#include "client/net/GcApi.h"
#include "client/net/GcPortal.h"
#include "platform/ExeAddr.h"
#include "portal/PortalStandInState.h"
#include "TestFile.h"

namespace {

using gccontext::RecordOf;
using gctest::LogCapture;

constexpr FileId kLibraryFile = 376457;

// The public half of portal/PortalTestKey.pem:
//   openssl rsa -in PortalTestKey.pem -noout -modulus   (exponent 65537)
const char kPortalTestModulus[] =
    "a24bf2f04ae15fb33622512a569a1fdd8ca097485f9d03b8741d7246f404c6ec"
    "1a5ce690cd5a3035e798738f8342ecbfcfc8aec6d6dfe8dfe336dc43bd75a5d4"
    "5d5381b82974677bd0e2c195b78bfdbe11c76d17cc7af90066289ec8656b4605"
    "4c9f2d80758d8047220e18a7ee3241b3282a3d59e0c4d3431e63cc093a77133f"
    "54d883572082c8d13c1c5b3a810f620de565a1fb696da85593cf80a78aba5081"
    "3e8184dafdd900e2d9b27c28017cb6197276f71cad24771e2ffc896231784f27"
    "4f4a503458ef0a2652865e1efbbb315cbe5bea251857f829efcdef94411e43ae"
    "b5dbef3b45c1fd63266b68ff203158eca53a0289c03d6e1bb38387dbdfb471cf";

std::vector<uint8_t> ReadAll(const std::string& path) { return TestReadFile(path); }

// The built library with the signature trailer that OpenSSL made for it.
std::vector<uint8_t> Signed(const std::string& dll) {
    std::vector<uint8_t> image = ReadAll(dll);
    const std::vector<uint8_t> sig = ReadAll(dll.substr(0, dll.size() - 4) + ".sig");
    EXPECT_FALSE(image.empty()) << dll;
    EXPECT_EQ(sig.size(), size_t{DN_UPDATE_SIG_BYTES}) << dll;
    image.insert(image.end(), DN_UPDATE_MAGIC, DN_UPDATE_MAGIC + DN_UPDATE_MAGIC_BYTES);
    image.insert(image.end(), sig.begin(), sig.end());
    return image;
}

std::wstring TempFolder() {
    wchar_t folder[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder, n);
}

// Every ZvA*.dll of the temporary folder, as full paths.
std::vector<std::wstring> Copies() {
    std::vector<std::wstring> found;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((TempFolder() + L"ZvA*.dll").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return found;
    do found.push_back(TempFolder() + d.cFileName);
    while (FindNextFileW(h, &d));
    FindClose(h);
    return found;
}

class GcPortalLoadTest : public testing::Test, protected gccontext::CGcTestContext {
protected:
    void SetUp() override {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        for (const std::wstring& c : Copies()) DeleteFileW(c.c_str());
        ParamSetFlag(PARAM_OLDAUTH, 0);
        ParamSetFlag(PARAM_NEWAUTH, 0);
        // The auth server only listens: the loader needs the client's context.
        ASSERT_TRUE(authNet.Listen());
        std::u16string text = u"127.0.0.1:";
        for (char c : std::to_string(authNet.port)) text.push_back(char16_t(c));
        ASSERT_EQ(GcConnSetAuthServer(text.c_str()), 1u);
        archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(archive);
        ASSERT_NO_FATAL_FAILURE(StartClient(authNet.port + 1));
    }
    void TearDown() override {
        ShutdownClient();
        GcConnForgetAuthServer();
        Stop();
        GcPortalSetKey(nullptr);
        FileArchiveSetDefault(nullptr);
        HandleClose(archive);
        for (const std::wstring& c : Copies()) DeleteFileW(c.c_str());
        WSACleanup();
    }
    void UseTestKey() {
        CptRsaPublicKey key{};
        const std::vector<uint8_t> m = UpdateSigHex(kPortalTestModulus);
        memcpy(key.modulus, m.data(), m.size());
        key.modulusSize = uint32_t(m.size());
        key.exponent = 65537;
        ASSERT_TRUE(GcPortalSetKey(&key));
    }
    void PutLibrary(const std::vector<uint8_t>& image) {
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, kLibraryFile, 0, FILE_FLAG_WRITE, &error);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, image.data(), uint32_t(image.size())), 1u);
        HandleClose(f);
    }
    uint32_t Load(const char16_t* option) {
        uint32_t loaded = 0;
        InContext([&] { loaded = GcPortalLoad(option); });
        return loaded;
    }
    // Moves the loaded stand-in's recording into record.
    bool Attach(PortalStandInRecord* record) {
        const std::vector<std::wstring> copies = Copies();
        if (copies.size() != 1) return false;
        HMODULE m = GetModuleHandleW(copies[0].c_str());
        if (!m) return false;
        auto use = reinterpret_cast<PortalStandInUseProc>(
            reinterpret_cast<void*>(GetProcAddress(m, "PortalStandInUse")));
        if (!use) return false;
        use(record);
        return true;
    }
    void Unload() {
        InContext([] {
            GcPortalStartCleanup();
            GcPortalDestroy();
        });
    }

    LoopbackPeer authNet;
    HArchive archive = nullptr;
};

// A signed library is copied out, loaded, initialised with the option's
// address, driven through a login, and at shutdown cleaned up, destroyed,
// unloaded and its copy deleted. A copy left by an earlier run goes first.
TEST_F(GcPortalLoadTest, SignedLibraryRunsFromLoadToShutdown) {
    const std::wstring stale = TempFolder() + L"ZvAold.dll";
    { std::ofstream(std::string(stale.begin(), stale.end())) << "left by an earlier run"; }
    ASSERT_EQ(Copies().size(), 1u);
    ASSERT_NO_FATAL_FAILURE(UseTestKey());
    ASSERT_NO_FATAL_FAILURE(PutLibrary(Signed(ZV_PORTAL_STANDIN)));
    LogCapture log;
    ASSERT_EQ(Load(u"10.1.2.3"), 1u);
    EXPECT_EQ(GcPortalIsLoaded(), 1u);
    EXPECT_EQ(GetFileAttributesW(stale.c_str()), INVALID_FILE_ATTRIBUTES);
    const std::vector<std::wstring> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    const std::string copy(copies[0].begin(), copies[0].end());
    EXPECT_TRUE(log.Contains("Using Portal DLL ")) << copy;
    EXPECT_TRUE(log.Contains(" with 1, 0, 10.1.2.3"));

    PortalStandInRecord record{};
    ASSERT_TRUE(Attach(&record));
    EXPECT_STREQ(record.calls, "PortalInitializeWithParams;");
    EXPECT_EQ(record.initArgs[0], 1u);
    EXPECT_EQ(record.initArgs[1], 0u);
    ExeAddr server{};
    memcpy(&server, record.server, sizeof(server));
    EXPECT_EQ(ExeAddrGetHost(&server), 0x0A010203u);
    EXPECT_EQ(ExeAddrGetPort(&server), 6600u);
    EXPECT_EQ(std::u16string(record.blockGame), u"zv1");
    EXPECT_EQ(record.blockNumbers[0], 768u);
    EXPECT_EQ(record.blockNumbers[1], 36u);
    EXPECT_EQ(record.blockNumbers[2], 0u);
    EXPECT_EQ(std::u16string(record.blockServer), u"authsrv");

    // Logins answered by the library at once: its result, or its accounts.
    const struct {
        uint32_t loginResult;
        uint32_t accounts;
        uint32_t event;  // result of event 14; 0: a token is asked for instead
    } cases[] = {
        {42, 0, 242},  // 42 reaches the login screen as 242
        {0, 2, 245},   // two game accounts: no token
        {0, 0, 244},   // none
        {7, 0, 7},     // any other result as it is
        {0, 1, 0},     // one account: its token
    };
    for (const auto& c : cases) {
        record.loginResult = c.loginResult;
        record.accountCount = c.accounts;
        record.calls[0] = 0;
        record.tokenAccount[0] = 0;
        const uint32_t before = Count(GC_EVENT_LOGIN);
        InContext([] { GcLogin(u"tester@example", u"correct horse", nullptr, nullptr, 1); });
        EXPECT_EQ(std::u16string(record.language), u"en");
        if (c.event) {
            ASSERT_EQ(Count(GC_EVENT_LOGIN), before + 1) << c.loginResult;
            const GcLoginRecord r = RecordOf<GcLoginRecord>(Last(GC_EVENT_LOGIN));
            EXPECT_EQ(r.result, c.event) << c.loginResult;
            EXPECT_EQ(r.libraryFlag, 1u);
            EXPECT_EQ(std::string(record.calls).find("PortalRequestGameToken"), std::string::npos);
        } else {
            EXPECT_EQ(Count(GC_EVENT_LOGIN), before);
            EXPECT_EQ(std::u16string(record.tokenGame), u"zv1");
            EXPECT_EQ(std::u16string(record.tokenAccount), u"Main");
        }
    }

    record.calls[0] = 0;
    ShutdownClient();
    EXPECT_STREQ(record.calls, "PortalStartCleanup;PortalDestroy;");
    EXPECT_EQ(GetModuleHandleW(copies[0].c_str()), nullptr) << copy;
    EXPECT_TRUE(Copies().empty());
}

// The option's text: a dotted address takes port 6600 when it has none, a
// text that does not parse gives an all-zero address, and no text calls
// PortalInitialize instead.
TEST_F(GcPortalLoadTest, OptionTextChoosesTheInitialisation) {
    ASSERT_NO_FATAL_FAILURE(UseTestKey());
    ASSERT_NO_FATAL_FAILURE(PutLibrary(Signed(ZV_PORTAL_STANDIN)));
    const struct {
        const char16_t* option;
        const char* calls;
        uint32_t host;
        uint32_t port;
    } cases[] = {
        {u"10.1.2.3", "PortalInitializeWithParams;", 0x0A010203u, 6600},
        {u"192.168.7.9:7001", "PortalInitializeWithParams;", 0xC0A80709u, 7001},
        {u"not an address", "PortalInitializeWithParams;", 0, 0},
        {u"", "PortalInitialize;", 0, 0},
        {nullptr, "PortalInitialize;", 0, 0},
    };
    for (const auto& c : cases) {
        std::string name = c.option ? "" : "null";
        for (const char16_t* p = c.option; p && *p; ++p) name.push_back(char(*p));
        ASSERT_EQ(Load(c.option), 1u) << name;
        PortalStandInRecord record{};
        ASSERT_TRUE(Attach(&record)) << name;
        EXPECT_STREQ(record.calls, c.calls) << name;
        ExeAddr server{};
        memcpy(&server, record.server, sizeof(server));
        EXPECT_EQ(ExeAddrGetHost(&server), c.host) << name;
        EXPECT_EQ(ExeAddrGetPort(&server), c.port) << name;
        if (c.host == 0) {
            const uint8_t zero[24] = {};
            EXPECT_EQ(memcmp(record.server, zero, sizeof(zero)), 0) << name;
        }
        Unload();
        EXPECT_TRUE(Copies().empty()) << name;
    }
}

// Nothing is loaded, and no copy is left, without a key, from an image
// without the trailer, with an altered byte or signature, or from a signed
// library that lacks an entry point.
TEST_F(GcPortalLoadTest, UnsignedAlteredOrIncompleteLibrariesAreRefused) {
    const std::vector<uint8_t> good = Signed(ZV_PORTAL_STANDIN);
    ASSERT_GT(good.size(), size_t{2 * DN_UPDATE_TRAILER_BYTES});
    const size_t last = good.size() - 1;
    std::vector<uint8_t> body = good;
    body[last / 2] ^= 0x01;
    std::vector<uint8_t> sig = good;
    sig[last] ^= 0x80;
    std::vector<uint8_t> magic = good;
    magic[good.size() - DN_UPDATE_TRAILER_BYTES] = 'z';
    const struct {
        const char* what;
        bool key;
        std::vector<uint8_t> image;
        const char* line;
    } cases[] = {
        {"no key", false, good, "Portal .dll not loaded: no signing key configured"},
        {"unsigned", true, ReadAll(ZV_PORTAL_STANDIN),
         "Portal .dll not loaded: the image is not signed"},
        {"bad trailer", true, magic, "Portal .dll not loaded: the image is not signed"},
        {"altered body", true, body, "Portal .dll not loaded: its signature does not verify"},
        {"altered signature", true, sig, "Portal .dll not loaded: its signature does not verify"},
        {"no PortalCancelLogin", true, Signed(ZV_PORTAL_STANDIN_NO_CANCEL),
         "Portal function PortalCancelLogin not found in DLL"},
    };
    for (const auto& c : cases) {
        GcPortalSetKey(nullptr);
        if (c.key) {
            ASSERT_NO_FATAL_FAILURE(UseTestKey());
        }
        ASSERT_NO_FATAL_FAILURE(PutLibrary(c.image));
        LogCapture log;
        EXPECT_EQ(Load(u"10.1.2.3"), 0u) << c.what;
        EXPECT_EQ(GcPortalIsLoaded(), 0u) << c.what;
        EXPECT_EQ(log.Count(c.line), 1u) << c.what;
        EXPECT_TRUE(Copies().empty()) << c.what;
    }
    // The same library signed and whole loads.
    ASSERT_NO_FATAL_FAILURE(PutLibrary(good));
    EXPECT_EQ(Load(u"10.1.2.3"), 1u);
}

}  // namespace
