// Links: zv_client_net
// The portal library's answers as the client takes them: a stand-in library
// is installed, a login is started through it, and the fuzzed notifications
// follow (each step a code byte, then the record that code carries: a word,
// a token answer or an account list, its texts unterminated as the input
// gives them), inside an event context as in the program, with the request
// queue run after each. Nothing may crash, read outside a record or leave a
// request or a context behind once the server client shuts down.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Base/rtl/Log.h"
#include "client/core/EvtApi.h"
#include "client/net/GcApi.h"
#include "client/net/GcConn.h"
#include "client/net/GcPortal.h"
#include "platform/ExeAddr.h"
#include "platform/ExeApi.h"
#include "platform/ExeTime.h"

namespace {

// The lookup thread is not part of this build: a lookup ends without an
// address when the target finishes it.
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

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

void pQuiet(uint32_t, const char16_t*) {}
void pNoPoll(ExePollProc) {}
void pNoExit() {}
const EvtPlatformHooks kHooks{pNoPoll, pNoPoll, pNoExit, nullptr};

const uint8_t* g_data;
size_t g_size;
uint8_t g_user[16];

// The stand-in library: every call succeeds and does nothing more.
const GcPortalApi kApi = {
    [] { return 1u; },
    [](uint32_t, uint32_t, const ExeAddr*, const void*) { return 1u; },
    [] {},
    [] {},
    [](GcPortalNotifyProc, uint32_t) {},
    [](const char16_t*, const char16_t*, const char16_t*) { return 1u; },
    [] { return 1u; },
    []() -> const uint8_t* { return g_user[0] & 1 ? g_user : nullptr; },
    [](const char16_t*) { return 1u; },
    [](const char16_t*, const char16_t*) { return 1u; },
    [] {},
    [](uintptr_t out[2]) { out[0] = out[1] = 0; },
};

void pRun(const EvtDispatchInfo*, const void*) {
    size_t at = 0;
    const uint8_t first = g_data[at++];
    pCheck(GcPortalUse(&kApi, first & 1 ? u"127.0.0.1:6600" : nullptr) == 1);
    GcPortalSetLanguage(first >> 1);
    if (first & 0x80)
        GcPortalLogin(nullptr, nullptr, nullptr, nullptr);
    else
        GcPortalLogin(u"account", u"password", first & 0x40 ? u"Name" : nullptr, u"");
    for (uint32_t steps = 0; at < g_size && steps < 64; ++steps) {
        const uint32_t code = g_data[at++] % 18;
        // Each record is as long as its code's: what the input lacks is zero.
        alignas(4) uint8_t record[sizeof(GcPortalAccounts)] = {};
        const size_t want = code == 2   ? sizeof(GcPortalToken)
                            : code == 4 ? sizeof(GcPortalAccounts)
                                        : 4;
        const size_t n = want < g_size - at ? want : g_size - at;
        std::memcpy(record, g_data + at, n);
        at += n;
        std::memcpy(g_user, record, 1);
        GcPortalNotify(code, g_data[at - 1] == 0xFF ? nullptr : record);
        GcRunRequests();
        pFinishLookup();
    }
    GcPortalDestroy();
    GcRunRequests();
    pFinishLookup();
    GcApiShutdown();
    EvtRequestQuit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    static const bool once = [] {
        LogAddSink(pQuiet);
        ExeApi api{};
        api.startThreads = ExeApiNop;
        api.socketClose = [](ExeSocketProc, ExeSocket*) {};
        ExeApiInstall(api);
        EvtSetPlatformHooks(&kHooks);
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
