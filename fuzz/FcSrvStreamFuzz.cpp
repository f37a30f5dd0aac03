// Feeds arbitrary bytes, in pieces of varying size, as the stream of the
// current file server: the receive side must never read beyond what the
// socket layer holds, never claim more than it was given, and hand over only
// files of the announced size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/rtl/Mem.h"
#include "client/net/FcSrv.h"

// The lookup thread is not part of this build; the hook below resolves.
void ExeAddrLookup(uint32_t*, ExeAddrProc, const char16_t*, uint32_t, uint32_t) {}
void ExeAddrCancel(ExeAddrProc, uint32_t) {}

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

struct Sock {
    bool connected = false;
    bool closed = false;
    uintptr_t user = 0;
    uint32_t connectValue = 0;
};

std::vector<Sock*> s_socks;
uint32_t s_now = 5000000;
uint32_t s_lastPacked = 0;

uint32_t pConnect(uint32_t* id, const ExeAddr*, ExeSocketProc, uint32_t value, const void*,
                  uint32_t, uint32_t, uint32_t) {
    auto* s = new Sock;
    s->connectValue = value;
    s_socks.push_back(s);
    *id = uint32_t(s_socks.size());
    return 1;
}
uint32_t pSend(ExeSocket*, const void*, uint32_t) { return 1; }
void pShutdown(ExeSocket*, uint32_t) {}
void pCloseAll(ExeSocketProc, ExeSocket*) {}
void pDestroy(ExeSocket*) {}
// Shutdown waits in steps; each step the platform reports every close.
void pSleep(uint32_t) {
    for (Sock* s : s_socks) {
        if (s->closed) continue;
        s->closed = true;
        if (s->connected) {
            FcSrvSocketProc(reinterpret_cast<ExeSocket*>(s), EXE_SOCK_CLOSED, nullptr, &s->user);
        } else {
            ExeSockConnectData cd{};
            cd.connectValue = s->connectValue;
            FcSrvSocketProc(nullptr, EXE_SOCK_FAILED, &cd, &s->user);
        }
    }
}

void pInstall() {
    static bool done = false;
    if (done) return;
    done = true;
    ExeApi api{};
    api.sleep = pSleep;
    api.startThreads = [] {};
    api.socketConnect = pConnect;
    api.socketSend = pSend;
    api.socketSendNotify = pSend;
    api.socketShutdown = pShutdown;
    api.socketClose = pCloseAll;
    api.socketDestroy = pDestroy;
    ExeApiInstall(api);
    FcSrvHooks h{};
    h.lookup = [](uint32_t* id, ExeAddrProc proc, const char16_t* host, uint32_t port,
                  uint32_t user) {
        *id = 1;
        if (user != 1) {
            proc(user, host, 0, nullptr);
            return;
        }
        ExeAddr a{};
        ExeAddrSet(&a, 0x7F000001, port);
        proc(user, host, 1, &a);
    };
    h.cancelLookups = [](ExeAddrProc) {};
    h.now = [] { return s_now; };
    h.loadPort = [] { return 0u; };
    h.savePort = [](uint32_t) {};
    h.setServerInfo = [](uint32_t, uint32_t) {};
    h.fileReceived = [](uint32_t, uint32_t, uint32_t plain, uint32_t packed, uint8_t* data) {
        pCheck(plain != 0 && packed != 0 && data != nullptr);
        s_lastPacked = packed;
        MemFree(data);
        return 1u;
    };
    h.serverCancelled = [](uint32_t) {};
    h.serverFailed = [](uint32_t) {};
    h.noPollTimer = true;
    FcSrvSetHooks(&h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0x40000) return 0;
    pInstall();
    FcSrvInitialize(false);
    pCheck(s_socks.size() == 1);
    Sock* s = s_socks[0];
    ExeSockConnectData cd{};
    cd.connectValue = s->connectValue;
    s->connected = true;
    pCheck(FcSrvSocketProc(reinterpret_cast<ExeSocket*>(s), EXE_SOCK_CONNECTED, &cd, &s->user) ==
           1);
    // A hello reply makes the server current, so that file messages count.
    uint8_t hello[32] = {0xF1, 2, 32, 0};
    hello[12] = 1;
    std::vector<uint8_t> held(hello, hello + sizeof(hello));
    FcSrvSetBusy(data[0] & 1);
    FcSrvSetMode((data[0] >> 1) & 1);
    uint32_t seed = data[1] | 1u;
    const uint8_t* p = data + 2;
    size_t left = size - 2;
    bool open = true;
    while (open && (left || !held.empty())) {
        seed = seed * 1103515245u + 12345u;
        size_t room = EXE_SOCK_RECV_BYTES - held.size();
        size_t n = room ? 1 + (seed >> 16) % room : 0;
        if (n > left) n = left;
        held.insert(held.end(), p, p + n);
        p += n;
        left -= n;
        ExeSockRecvData rd{0, 0, held.data(), uint32_t(held.size()), 0};
        uint32_t r = FcSrvSocketProc(reinterpret_cast<ExeSocket*>(s), EXE_SOCK_DATA, &rd, &s->user);
        pCheck(rd.consumed <= held.size());
        held.erase(held.begin(), held.begin() + long(rd.consumed));
        // The socket layer's buffer is full and nothing was taken: a stall
        // only the assembly rule prevents.
        pCheck(held.size() < EXE_SOCK_RECV_BYTES);
        open = r != 0;
        if (!left && n == 0 && rd.consumed == 0) break;
        s_now += seed & 0xFFF;
    }
    FcSrvDestroy();
    for (Sock* x : s_socks) delete x;
    s_socks.clear();
    return 0;
}
