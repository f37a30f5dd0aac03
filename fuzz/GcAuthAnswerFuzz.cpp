// Feeds fuzzed answers of the auth server through the auth client's own
// connection procedure: a session is opened as a connected socket would open
// it, the key reply arrives, then the fuzzed plaintext (a sequence of wire
// messages: u16 code, then fields) encrypted with the session's key, in
// chunks of a fuzzed size, inside an event context as in the program. The
// key-exchange values are set so that the key is the reply itself.
//
// The first byte chooses the run: its low four bits a request put first,
// through the client's own operation, so that the answers that need a
// waiting request reach it (0: none; its id is 1, as every input starts the
// server client afresh); its high four bits the chunk size. With a request
// the key reply arrives alone, and the request goes out, as the program's
// poll sends it, at the end of the first chunk after the greeting.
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
#include "client/net/GcApi.h"
#include "client/net/GcAuthCmd.h"
#include "client/net/GcConn.h"
#include "platform/ExeAddr.h"
#include "platform/ExeApi.h"
#include "platform/ExeTime.h"

namespace {

// The lookup thread is not part of this build: a lookup is kept here and
// ends without an address when the target finishes it (not inside the call,
// which holds the connection layer's lock).
ExeAddrProc g_lookupProc;
uint32_t g_lookupUser;

void pFinishLookup() {
    if (ExeAddrProc proc = g_lookupProc) {
        g_lookupProc = nullptr;
        proc(g_lookupUser, u"", 0, nullptr);
    }
}

}  // namespace

void ExeAddrLookup(uint32_t* requestId, ExeAddrProc proc, const char16_t*, uint32_t,
                   uint32_t user) {
    *requestId = 1;
    g_lookupProc = proc;
    g_lookupUser = user;
}
void ExeAddrCancel(ExeAddrProc, uint32_t) {}

namespace {

// The platform table of this build: nothing starts threads and no socket is
// open, so the server client's shutdown closes nothing.
void pInstallPlatform() {
    ExeApi api{};
    api.startThreads = ExeApiNop;
    api.socketClose = [](ExeSocketProc, ExeSocket*) {};
    ExeApiInstall(api);
}

}  // namespace

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

constexpr uint32_t kConnectionId = 7;

const uint8_t* g_data;
size_t g_size;

void pNoPoll(ExePollProc) {}
void pNoExit() {}
const EvtPlatformHooks kHooks{pNoPoll, pNoPoll, pNoExit, nullptr};

// No session: nothing current, nothing connecting, nobody logged in.
void pCheckGone() {
    uint32_t id = 0;
    const int32_t r = GcAuthGetSession(&id);
    pCheck(r != 0 && r != -1);
    pCheck(GcAuthIsLoggedIn() == 0);
}

// The operations that leave a request waiting for an auth answer, one for
// each kind of request the answers look for.
void pPutRequest(uint32_t which) {
    static const uint32_t kList[2] = {1, 2};
    static const uint32_t kWords[5] = {};
    static const char16_t* const kTexts[14] = {u"", u"", u"", u"", u"", u"", u"",
                                               u"", u"", u"", u"", u"", u"", u""};
    switch (which) {
        case 1:
            GcLogin(u"account", u"password", nullptr, nullptr, 0);
            break;
        case 2:
            GcCreateAccount(u"account", u"password");
            break;
        case 3:
            GcPlayCharacter(u"Name");
            break;
        case 4:
            GcGetAccountAddress();
            break;
        case 5:
            GcAccountContentQuery();
            break;
        case 6:
            GcRequestDistrictCounts(1, 2, 3);
            break;
        case 7:
            GcStoreGetCatalog();
            break;
        case 8:
            GcStoreQuote(2, kList, kList);
            break;
        case 9:
            GcStorePhoneQuery(1, 2);
            break;
        case 10:
            GcStorePurchase(2, kList, kList, kWords, kTexts);
            break;
        case 11:
            GcRequestSlotOffer();
            break;
        case 12:
            GcStoreLinkAccount(u"first", u"second");
            break;
        default:
            break;
    }
}

void pRun(const EvtDispatchInfo*, const void*) {
    static const uint32_t kChunks[16] = {1,  2,  3,  4,  5,  7,   8,   11,
                                         13, 16, 24, 32, 64, 100, 255, 8192};
    const uint32_t chunk = kChunks[g_data[0] >> 4];
    const uint32_t request = g_data[0] & 15;
    GcAuthRegister();
    pPutRequest(request);
    pFinishLookup();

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
    const size_t first = GcPendingCount() != 0 ? sizeof(reply) : chunk;
    for (size_t at = 0; at < stream.size() && !refused;) {
        const size_t want = at == 0 ? first : chunk;
        const uint32_t n = uint32_t(stream.size() - at < want ? stream.size() - at : want);
        refused = GcAuthProc(GC_SRV_DATA, nullptr, n, uintptr_t(stream.data() + at), &user) == 0;
        at += n;
        // The program runs its queue on every poll: a request goes out once
        // the session is greeted.
        if (!refused) GcRunRequests();
        pFinishLookup();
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
    GcRunRequests();
    pFinishLookup();
    // The server client goes as a whole, with its queue and the account
    // state that answers filled: each input is a run from request id 1.
    GcApiShutdown();
    EvtRequestQuit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    static const bool once = [] {
        pInstallPlatform();
        EvtSetPlatformHooks(&kHooks);
        // A server value of zero makes the shared secret zero: the key
        // reply alone is the session key.
        MsgKeySettings k{};
        k.generator = 2;
        k.prime[0] = 23;
        MsgKeyBlockSet(&k);
        // The auth servers are chosen as the server client's start chooses
        // them; the requests' connects then find that choice.
        GcConnectAuth(0, nullptr);
        pFinishLookup();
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
