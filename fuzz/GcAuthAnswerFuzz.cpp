// Feeds fuzzed answers of the auth server through the auth client's own
// connection procedure: a session is opened as a connected socket would open
// it, the key reply arrives, then the fuzzed plaintext (a sequence of wire
// messages: u16 code, then fields) encrypted with the session's key, in
// chunks of a fuzzed size, inside an event context as in the program. The
// key-exchange values are set so that the key is the reply itself.
//
// Invariants: while the connection is kept the session is either still
// connecting or current with its own id (and stays current once greeted);
// only a current session is logged in; a refused chunk, like the closing
// of the connection, leaves no session, nothing connecting and nobody
// logged in; the cached data state is unset or done.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgUtil.h"
#include "client/core/EvtApi.h"
#include "client/net/GcAccount.h"
#include "client/net/GcAuthCmd.h"
#include "platform/ExeAddr.h"
#include "platform/ExeTime.h"

// The lookup thread is not part of this build, and no lookup is made here.
void ExeAddrLookup(uint32_t*, ExeAddrProc, const char16_t*, uint32_t, uint32_t) {}
void ExeAddrCancel(ExeAddrProc, uint32_t) {}

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

constexpr uint32_t kConnectionId = 7;

const uint8_t* g_data;
size_t g_size;

void pNoPoll(ExePollProc) {}
void pNoExit() {}
const EvtPlatformHooks kHooks{pNoPoll, pNoPoll, pNoExit};

// No session: nothing current, nothing connecting, nobody logged in.
void pCheckGone() {
    uint32_t id = 0;
    const int32_t r = GcAuthGetSession(&id);
    pCheck(r != 0 && r != -1);
    pCheck(GcAuthIsLoggedIn() == 0);
}

void pRun(const EvtDispatchInfo*, const void*) {
    const uint32_t chunk = g_data[0] ? g_data[0] : 1;
    GcAuthRegister();

    GcConnected connected{};
    connected.address.family = 2;
    connected.address.port = 0x1817;  // 6167 in network order
    connected.address.address = 0x0100007F;
    connected.kind = GC_KIND_AUTH;
    connected.id = kConnectionId;
    for (uint32_t i = 0; i < MSG_KEY_BYTES; ++i) connected.seed[i] = uint8_t(i + 1);
    void* user = nullptr;
    pCheck(GcAuthProc(GC_SRV_CONNECTED, nullptr, sizeof(connected), uintptr_t(&connected), &user) ==
           1);
    pCheck(user != nullptr);
    pCheck(GcAuthGetSession(nullptr) == -1);

    // The server's key reply, then the messages under that key.
    uint8_t reply[22] = {1, 22};
    for (int i = 0; i < 20; ++i) reply[2 + i] = uint8_t(i * 29 + 5);
    MsgRc4 cipher;
    MsgRc4Init(&cipher, reply + 2, 20);
    std::vector<uint8_t> stream(reply, reply + 22);
    std::vector<uint8_t> encrypted(g_size - 1);
    if (!encrypted.empty())
        MsgRc4Crypt(&cipher, uint32_t(encrypted.size()), g_data + 1, encrypted.data());
    stream.insert(stream.end(), encrypted.begin(), encrypted.end());

    bool greeted = false, refused = false;
    for (size_t at = 0; at < stream.size() && !refused; at += chunk) {
        const uint32_t n = uint32_t(stream.size() - at < chunk ? stream.size() - at : chunk);
        refused = GcAuthProc(GC_SRV_DATA, nullptr, n, uintptr_t(stream.data() + at), &user) == 0;
        if (refused) {
            pCheckGone();
            break;
        }
        uint32_t id = 0;
        const int32_t r = GcAuthGetSession(&id);
        pCheck(r == 0 || r == -1);
        pCheck(r != 0 || id == kConnectionId);
        pCheck(!greeted || r == 0);
        greeted = r == 0;
        pCheck(!GcAuthIsLoggedIn() || greeted);
        pCheck(GcGetCacheState() == 0 || GcGetCacheState() == 0xFFFFFFFFu);
    }
    pCheck(GcAuthProc(GC_SRV_DESTROY, nullptr, 0, 0, &user) == 1);
    pCheck(user == nullptr);
    pCheckGone();
    GcAuthUnregister();
    // The account state that answers filled goes too: each input is a run.
    GcAccountShutdown();
    EvtRequestQuit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    static const bool once = [] {
        EvtSetPlatformHooks(&kHooks);
        // A server value of zero makes the shared secret zero: the key
        // reply alone is the session key.
        MsgKeySettings k{};
        k.generator = 2;
        k.prime[0] = 23;
        MsgKeyBlockSet(&k);
        return true;
    }();
    (void)once;
    g_data = data;
    g_size = size;
    EvtSchedulerReset();
    pCheck(EvtStartContext(pRun, 0, nullptr) == 1);
    const uint32_t now = ExeTimeGetMs() + 1000;
    for (uint32_t i = 0; i < 8 && EvtSchedulerUsers() != 0; ++i) EvtSchedulerPass(now + 100 * i, 1);
    pCheck(EvtSchedulerUsers() == 0);
    return 0;
}
