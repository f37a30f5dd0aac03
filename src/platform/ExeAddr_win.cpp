// Asynchronous host-name lookups served by the "ExeLookup" thread and its
// hidden window "IoLookupWnd".

#include <winsock2.h>
#include <windows.h>

#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/List.h"
#include "Base/rtl/Mem.h"
#include "platform/CritSect.h"
#include "platform/ExeAddr.h"
#include "platform/ExeApi.h"
#include "platform/ExeThread.h"
#include "platform/OsStr.h"

namespace {

constexpr UINT kMsgDone = 0x8001;
constexpr UINT kMsgQuit = 0x8000;

struct ILookup {
    ListLink<ILookup> link;
    uint32_t id;
    HANDLE handle;
    void* unused;
    ExeAddrProc proc;
    uint16_t port;
    uint32_t zero;
    uint32_t user;
    char16_t host[128];
    alignas(8) char entry[MAXGETHOSTSTRUCT];
};

struct ILookupState {
    CCritSect lock;
    List<ILookup> requests{LIST_OFFSET(ILookup, link)};
    HWND window = nullptr;
    HANDLE thread = nullptr;
    uint32_t counter = 1;
    HANDLE ready = nullptr;
};

ILookupState& pL() {
    static ILookupState* s = new ILookupState;
    return *s;
}

void pComplete(HANDLE handle, uint32_t error) {
    ILookupState& s = pL();
    ILookup* req = nullptr;
    {
        CCritSectLock lock(s.lock);
        for (ILookup* r : s.requests) {
            if (r->handle == handle) {
                req = r;
                break;
            }
        }
        if (req == nullptr) return;
        req->handle = nullptr;
        s.requests.Unlink(req);
    }
    ASSERTMSG(!req->link.IsLinked(), "request linked");
    const hostent* h = reinterpret_cast<const hostent*>(req->entry);
    Array<ExeAddr> addrs;
    if (error == 0 && h->h_addrtype == AF_INET && h->h_length == 4 && h->h_addr_list != nullptr) {
        for (char** p = h->h_addr_list; *p != nullptr; ++p) {
            ExeAddr a{};
            a.family = 2;
            a.port = htons(req->port);
            MemCopy(&a.address, *p, 4);
            addrs.Append(a);
        }
    }
    if (addrs.Count() != 0)
        req->proc(req->user, req->host, addrs.Count(), addrs.Data());
    else
        req->proc(req->user, req->host, 0, nullptr);
    req->~ILookup();
    MemFree(req);
    ExeCounterDecrement(EXE_COUNTER_LOOKUPS_PENDING);
}

uint32_t pLookupThread(ExeThreadRec*) {
    ILookupState& s = pL();
    HANDLE ready = s.ready;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "IoLookupWnd";
    RegisterClassA(&wc);
    HWND window = CreateWindowA("IoLookupWnd", "IoLookupWnd", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                wc.hInstance, nullptr);
    if (window == nullptr) ExeFatal("CreateWindow %#x", GetLastError());
    s.window = window;
    SetEvent(ready);
    MSG m;
    // Each wait for a message ends at a finished lookup (kMsgDone, also
    // posted by a cancel) or at the kMsgQuit that ExeAddrStopThread posts.
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        if (m.message == kMsgDone) {
            pComplete(reinterpret_cast<HANDLE>(m.wParam), WSAGETASYNCERROR(m.lParam));
            continue;
        }
        if (m.message == kMsgQuit) break;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    for (;;) {
        HANDLE h;
        {
            CCritSectLock lock(s.lock);
            ILookup* r = s.requests.Head();
            if (r == nullptr) break;
            if (r->handle) WSACancelAsyncRequest(r->handle);
            h = r->handle;
        }
        pComplete(h, 0xFFFFFFFFu);
    }
    CCritSectLock lock(s.lock);
    DestroyWindow(window);
    s.window = nullptr;
    return 0;
}

}  // namespace

void ExeAddrLookup(uint32_t* requestId, ExeAddrProc proc, const char16_t* host,
                   uint32_t defaultPort, uint32_t user) {
    ASSERT(proc != nullptr);
    ASSERT(host != nullptr);
    ExeIoStartThreads();
    ExeCounterIncrement(EXE_COUNTER_LOOKUPS_PENDING);
    ExeCounterIncrement(EXE_COUNTER_LOOKUPS_STARTED);
    char text[128];
    OsStrWideToAnsi(text, host, sizeof(text));
    char name[128];
    uint32_t port = ExeAddrSplitHost(text, name, sizeof(name), defaultPort);
    auto* req = static_cast<ILookup*>(MemAlloc(sizeof(ILookup), MEM_FLAG_ZERO, "ExeAddr", 488));
    new (&req->link) ListLink<ILookup>();
    req->proc = proc;
    req->port = static_cast<uint16_t>(port);
    req->user = user;
    for (uint32_t i = 0; i < 127 && host[i]; ++i) req->host[i] = host[i];
    ILookupState& s = pL();
    CCritSectLock lock(s.lock);
    if (s.window == nullptr) {
        s.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        s.thread = reinterpret_cast<HANDLE>(ExeThreadCreate(pLookupThread, 0, u"ExeLookup"));
        // Ended by the lookup thread's SetEvent once its window exists.
        WaitForSingleObject(s.ready, INFINITE);
        CloseHandle(s.ready);
        s.ready = nullptr;
        ASSERT(s.window != nullptr);
    }
    s.requests.InsertTail(req);
    req->id = ExeAddrNextRequestId(s.counter);
    s.counter = req->id;
    *requestId = req->id;
    req->handle = WSAAsyncGetHostByName(s.window, kMsgDone, name, req->entry, sizeof(req->entry));
    if (req->handle == nullptr) PostMessageA(s.window, kMsgDone, 0, WSAMAKEASYNCREPLY(0, 0xFFFF));
}

void ExeAddrCancel(ExeAddrProc proc, uint32_t requestId) {
    ILookupState& s = pL();
    CCritSectLock lock(s.lock);
    for (ILookup* r : s.requests) {
        if (r->proc != proc || (requestId != 0 && r->id != requestId)) continue;
        if (r->handle) WSACancelAsyncRequest(r->handle);
        PostMessageA(s.window, kMsgDone, reinterpret_cast<WPARAM>(r->handle),
                     WSAMAKEASYNCREPLY(0, 0xFFFF));
    }
}

void ExeAddrStopThread(uint32_t timeoutMs) {
    ILookupState& s = pL();
    HANDLE thread;
    {
        CCritSectLock lock(s.lock);
        if (s.window) PostMessageA(s.window, kMsgQuit, 0, 0);
        thread = s.thread;
        s.thread = nullptr;
    }
    if (thread == nullptr) return;
    // Ends when the thread leaves its message loop at the kMsgQuit above.
    WaitForSingleObject(thread, timeoutMs);
    CloseHandle(thread);
    ASSERT(s.window == nullptr);
}
