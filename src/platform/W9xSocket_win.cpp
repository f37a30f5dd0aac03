// TCP sockets served by the "W9xSock" thread: the hidden window
// "IoSelectWindow" receives every socket's asynchronous notices, and each
// socket's owner is told through its notification procedure.

#include <winsock2.h>
#include <windows.h>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "platform/ExeApi.h"
#include "platform/ExeThread.h"
#include "platform/W9xWin.h"

// Opens TCP connections and turns Winsock's window messages into calls to each owner's procedure.
// W9xConnect starts the thread if needed, enters the new object in a shared table under a message
// number, and begins connecting. The window procedure looks the object up by that number and
// completes the connection, reads, flushes queued bytes or closes. W9xSend writes straight to the
// socket when it can and queues the rest. Owners' procedures run on the socket thread, which other
// threads reach by posting messages. A failed connection frees its object; a connected one stays
// until its owner destroys it after the closed notice.
struct ExeSocket {};

namespace {

// Lies below 0x8000, so it cannot clash with the message numbers given to sockets.
constexpr UINT kMsgComplete = 1024;
constexpr uint32_t kConnected = 1;
constexpr uint32_t kClosed = 2;

// The lock covers the send buffer and the handover of the connection result; the table has its own
// lock in ISockets.
struct W9xSocketObject : ExeSocket {
    CCritSect lock;
    bool connectPending = true;  // the connection-result notice
    uint32_t connectValue = 0;
    uint8_t firstByte = 0;
    Array<uint8_t> sendBuf{ArrayStep{256}};
    uint32_t msg = 0;
    ExeSocketProc proc = nullptr;
    uint32_t id = 0;
    SOCKET sock = INVALID_SOCKET;
    uint32_t flags = 0;
    uint8_t recv[EXE_SOCK_RECV_BYTES];
    // Bytes at the front of recv that the procedure has not consumed yet; the next read lands
    // behind them.
    uint32_t held = 0;
    uintptr_t user = 0;
};

// Repeats the object's socket, message number and procedure, so a search under the table lock need
// not touch the object.
struct IEntry {
    uint32_t id;
    uintptr_t sock;
    uint32_t msg;
    W9xSocketObject* obj;
    ExeSocketProc proc;
};

struct ISockets {
    CCritSect lock;
    Array<IEntry> table{ArrayStep{12}};
    HWND window = nullptr;
    HANDLE thread = nullptr;
    HANDLE ready = nullptr;
    uint32_t idCounter = 0;
    uint32_t msgCounter = 0;
};

ISockets& pS() {
    // Never deleted, so the lock and table outlive static destruction.
    static ISockets* s = new ISockets;
    return *s;
}

W9xSocketObject* pObj(ExeSocket* s) { return static_cast<W9xSocketObject*>(s); }

void pRemoveEntry(W9xSocketObject* obj) {
    ISockets& s = pS();
    CCritSectLock lock(s.lock);
    for (uint32_t i = 0; i < s.table.Count(); ++i) {
        if (s.table[i].obj == obj) {
            s.table.RemoveUnordered(i);
            return;
        }
    }
}

// Takes the entry out first, so a notice still queued for this socket finds no object once the
// memory is gone.
void pFreeObject(W9xSocketObject* obj) {
    pRemoveEntry(obj);
    if (obj->sock != INVALID_SOCKET) closesocket(obj->sock);
    delete obj;
}

W9xSocketObject* pFind(uint32_t id, uint32_t msg, uintptr_t sock, bool byId) {
    ISockets& s = pS();
    CCritSectLock lock(s.lock);
    for (const IEntry& e : s.table) {
        // A message number alone repeats after 16384 connections, and Windows may reuse a socket
        // handle, so a notice must match both.
        if (byId ? e.id == id : (e.msg == msg && e.sock == sock)) return e.obj;
    }
    return nullptr;
}

void pClose(W9xSocketObject* obj);

// The first (and only) notice: the connection result.
void pCompleteConnection(W9xSocketObject* obj) {
    ExeSockConnectData data{};
    int error;
    {
        CCritSectLock lock(obj->lock);
        // FD_CONNECT, an early FD_CLOSE and a posted kMsgComplete can each lead here; the first to
        // arrive delivers the result and the others return.
        if (!obj->connectPending || (obj->flags & kConnected)) return;
        obj->connectPending = false;
        data.connectValue = obj->connectValue;
        data.firstByte = obj->firstByte;
        int soError = 0;
        int len = sizeof(soError);
        getsockopt(obj->sock, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len);
        sockaddr_in peer{};
        int plen = sizeof(peer);
        error = soError;
        if (getpeername(obj->sock, reinterpret_cast<sockaddr*>(&peer), &plen) != 0) {
            // SO_ERROR is also 0 while a connection is still being made. The missing peer turns
            // that case into a failure, which is how W9xClose cancels a pending connection.
            if (WSAGetLastError() == WSAENOTCONN) error = WSAENOTCONN;
        } else {
            data.peer.family = peer.sin_family;
            data.peer.port = peer.sin_port;
            data.peer.address = peer.sin_addr.s_addr;
        }
    }
    if (error == 0) {
        uint32_t result = obj->proc(obj, EXE_SOCK_CONNECTED, &data, &obj->user);
        // Set only after the procedure returns, so anything it sends from within the connected
        // notice is queued and goes out with a later pFlush.
        obj->flags |= kConnected;
        if (result == 0) {
            shutdown(obj->sock, SD_BOTH);
            pClose(obj);
        }
    } else {
        // The owner gets a null socket because the object is freed right after; it has nothing to
        // destroy.
        obj->proc(nullptr, EXE_SOCK_FAILED, &data, &obj->user);
        pFreeObject(obj);
    }
}

// Before the connection result is out, closing means delivering that result instead. Afterwards
// the owner gets one closed notice, and the object and its socket handle stay until W9xDestroy.
void pClose(W9xSocketObject* obj) {
    if (!(obj->flags & kConnected)) {
        pCompleteConnection(obj);
        return;
    }
    if (obj->flags & kClosed) return;
    pRemoveEntry(obj);
    // Set before the call, so the procedure may destroy the socket from within the notice, and a
    // send from there returns 0. Callers must not touch the object afterwards.
    obj->flags |= kClosed;
    obj->proc(obj, EXE_SOCK_CLOSED, nullptr, &obj->user);
}

void pShutdownClose(W9xSocketObject* obj) {
    shutdown(obj->sock, SD_BOTH);
    pClose(obj);
}

void pReceive(W9xSocketObject* obj) {
    while (!(obj->flags & kClosed)) {
        // Reads until Winsock reports "would block". The procedure has to consume data before the
        // buffer fills, as a full buffer leaves a read length of 0.
        int n = recv(obj->sock, reinterpret_cast<char*>(obj->recv + obj->held),
                     static_cast<int>(EXE_SOCK_RECV_BYTES - obj->held), 0);
        if (n == SOCKET_ERROR) {
            if (WSAGetLastError() != WSAEWOULDBLOCK) pShutdownClose(obj);
            return;
        }
        if (n == 0) {
            pShutdownClose(obj);
            return;
        }
        obj->held += static_cast<uint32_t>(n);
        ExeSockRecvData data{0, 0, obj->recv, obj->held, 0};
        uint32_t result = obj->proc(obj, EXE_SOCK_DATA, &data, &obj->user);
        // The count comes from the procedure, so it is capped at what is held. With 100 bytes held
        // and 60 consumed, the last 40 move to the front and are offered again together with the
        // next read.
        uint32_t consumed = data.consumed < obj->held ? data.consumed : obj->held;
        if (consumed) {
            MemMove(obj->recv, obj->recv + consumed, obj->held - consumed);
            obj->held -= consumed;
        }
        if (result == 0) {
            shutdown(obj->sock, SD_BOTH);
            return;
        }
    }
}

void pFlush(W9xSocketObject* obj) {
    if (!(obj->flags & kConnected) || (obj->flags & kClosed)) return;
    obj->lock.Enter();
    while (obj->sendBuf.Count() != 0) {
        int n = send(obj->sock, reinterpret_cast<const char*>(obj->sendBuf.Data()),
                     static_cast<int>(obj->sendBuf.Count()), 0);
        if (n == SOCKET_ERROR) {
            // The rest stays queued; the failed send makes Winsock post another FD_WRITE, which
            // resumes here.
            if (WSAGetLastError() == WSAEWOULDBLOCK) break;
            // Released first, because pShutdownClose calls the owner's procedure, which may
            // destroy the object and this lock with it.
            obj->lock.Leave();
            pShutdownClose(obj);
            return;
        }
        uint32_t sent = static_cast<uint32_t>(n);
        uint32_t rest = obj->sendBuf.Count() - sent;
        // With 1000 bytes queued and 600 taken, the remaining 400 move to the front for the next
        // round.
        MemMove(obj->sendBuf.Data(), obj->sendBuf.Data() + sent, rest);
        obj->sendBuf.SetCount(rest);
    }
    obj->lock.Leave();
}

LRESULT CALLBACK pWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kMsgComplete) {
        if (W9xSocketObject* obj = pFind(static_cast<uint32_t>(lParam), 0, 0, true))
            pCompleteConnection(obj);
        return 0;
    }
    if (msg == kMsgComplete + 1) return 0;  // notices of other kinds: none exist
    if (msg >= 0x8000 && msg <= 0xBFFF) {
        // A notice that arrives after its socket was closed is stale: ignore it.
        W9xSocketObject* obj = pFind(0, msg, static_cast<uintptr_t>(wParam), false);
        if (obj == nullptr) return 0;
        switch (WSAGETSELECTEVENT(lParam)) {
            case FD_READ:
                pReceive(obj);
                break;
            case FD_WRITE:
                pFlush(obj);
                break;
            case FD_CONNECT:
                pCompleteConnection(obj);
                break;
            case FD_CLOSE:
                pClose(obj);
                break;
            default:
                break;
        }
        return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

// The window has to be created, served and destroyed on this one thread, since Windows delivers
// its messages to the creating thread's queue.
uint32_t W9xSockThread(ExeThreadRec*) {
    ISockets& s = pS();
    {
        CCritSectLock lock(s.lock);
        ASSERTMSG(s.window == nullptr, "socket thread started twice");
        WNDCLASSA wc{};
        wc.lpfnWndProc = pWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "IoSelectWindow";
        // The class stays registered after a stop, so on a later start this call fails and the
        // window uses the earlier registration.
        RegisterClassA(&wc);
        s.window = CreateWindowA("IoSelectWindow", "IoSelectWindow", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, wc.hInstance, nullptr);
        if (s.window == nullptr) ExeFatal("CreateWindow %#x", GetLastError());
    }
    // W9xSocketStopThread clears s.window before this thread ends, so the handle is kept here for
    // DestroyWindow.
    HWND mine = s.window;
    SetEvent(s.ready);
    MSG m;
    // Each wait for a message ends at a socket notice or at the WM_CLOSE
    // that W9xSocketStopThread posts.
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        if (m.message == WM_CLOSE) break;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    CCritSectLock lock(s.lock);
    DestroyWindow(mine);
    return 0;
}

void pStartThread() {
    ISockets& s = pS();
    s.lock.Enter();
    if (s.window != nullptr || s.thread != nullptr) {
        s.lock.Leave();
        return;
    }
    ASSERTMSG(s.ready == nullptr, "socket thread ready event exists");
    s.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s.thread = reinterpret_cast<HANDLE>(ExeThreadCreate(W9xSockThread, 0, u"W9xSock"));
    // Must come before the wait: the new thread needs this lock to create its window and would
    // otherwise never signal the event.
    s.lock.Leave();
    // Ended by the socket thread's SetEvent once its window exists.
    WaitForSingleObject(s.ready, INFINITE);
}

uint32_t W9xConnect(uint32_t* socketId, const ExeAddr* address, ExeSocketProc proc,
                    uint32_t connectValue, const void* initial, uint32_t initialSize,
                    uint32_t sendBuffer, uint32_t recvBuffer) {
    ISockets& s = pS();
    pStartThread();
    SOCKET sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (sock == INVALID_SOCKET) return static_cast<uint32_t>(WSAGetLastError());
    if (sendBuffer)
        setsockopt(sock, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBuffer), 4);
    if (recvBuffer)
        setsockopt(sock, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&recvBuffer), 4);
    auto* obj = new W9xSocketObject;
    obj->sock = sock;
    obj->proc = proc;
    obj->connectValue = connectValue;
    if (initial && initialSize) {
        // The first byte goes back to the owner with the connection result, while the whole block
        // is queued to be sent once connected.
        obj->firstByte = static_cast<const uint8_t*>(initial)[0];
        obj->sendBuf.Append(static_cast<const uint8_t*>(initial), initialSize);
    }
    HWND window;
    {
        CCritSectLock lock(s.lock);
        // Skips 0 when the counter wraps.
        if (++s.idCounter == 0) s.idCounter = 1;
        obj->id = s.idCounter;
        // Keeps the number within 0x8000 to 0xBFFF, the range pWindowProc treats as socket
        // notices; the 16385th connection gets 0x8000 again.
        obj->msg = 0x8000 + (s.msgCounter++ & 0x3FFF);
        s.table.Append(IEntry{obj->id, static_cast<uintptr_t>(sock), obj->msg, obj, proc});
        window = s.window;
    }
    *socketId = obj->id;
    // The object is filled in and listed by now, because notices may reach the socket thread from
    // here on. This call also makes the socket non-blocking.
    WSAAsyncSelect(sock, window, obj->msg, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // Port and address are copied unconverted, so the caller supplies them in network byte order.
    to.sin_port = address->port;
    to.sin_addr.s_addr = address->address;
    // On a non-blocking socket this normally reports WSAEWOULDBLOCK, which is returned although
    // the attempt is under way; the outcome follows as a notice.
    if (connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0)
        return static_cast<uint32_t>(WSAGetLastError());
    return 0;
}

// Returns 0 only for a closed socket; 1 means the bytes were sent or queued.
uint32_t W9xSend(ExeSocket* socket, const void* data, uint32_t size) {
    W9xSocketObject* obj = pObj(socket);
    if (obj->flags & kClosed) return 0;
    CCritSectLock lock(obj->lock);
    uint32_t sent = 0;
    // Bytes already queued must leave first, so new data then goes behind them. If 600 of 1000
    // bytes are taken directly, the last 400 are queued.
    if ((obj->flags & kConnected) && obj->sendBuf.Count() == 0) {
        // Winsock posts the next "ready to write" only after a send failed
        // with "would block": keep sending until it does (or all is gone), or
        // what is left would wait in the buffer for a notice that never comes.
        while (sent < size) {
            int n = send(obj->sock, static_cast<const char*>(data) + sent,
                         static_cast<int>(size - sent), 0);
            if (n == SOCKET_ERROR || n <= 0) break;
            sent += static_cast<uint32_t>(n);
        }
    }
    if (sent < size) obj->sendBuf.Append(static_cast<const uint8_t*>(data) + sent, size - sent);
    return 1;
}

void W9xShutdown(ExeSocket* socket, uint32_t post) {
    W9xSocketObject* obj = pObj(socket);
    shutdown(obj->sock, SD_BOTH);
    if (post) {
        CCritSectLock lock(pS().lock);
        if (pS().window)
            PostMessageA(pS().window, obj->msg, static_cast<WPARAM>(obj->sock), FD_CLOSE);
    }
}

// Affects only connections whose result is still pending. A null socket selects all those using
// the given procedure.
void W9xClose(ExeSocketProc proc, ExeSocket* socket) {
    ISockets& s = pS();
    CCritSectLock lock(s.lock);
    if (s.window == nullptr) return;
    if (socket) {
        // Sends the id rather than a pointer, since the object may be gone when the message is
        // handled; the lookup then finds nothing.
        PostMessageA(s.window, kMsgComplete, 0, static_cast<LPARAM>(pObj(socket)->id));
        return;
    }
    for (const IEntry& e : s.table)
        if (e.proc == proc) PostMessageA(s.window, kMsgComplete, 0, static_cast<LPARAM>(e.id));
}

void W9xDestroy(ExeSocket* socket) {
    W9xSocketObject* obj = pObj(socket);
    // pRemoveEntry takes this lock again on the same thread, so it has to be re-entrant.
    CCritSectLock lock(pS().lock);
    ASSERTMSG(!(obj->flags & kConnected) || (obj->flags & kClosed), "socket still open");
    pFreeObject(obj);
}

void W9xSetNagle(ExeSocket* socket, uint32_t on) {
    // The option switches the delay off, hence the inversion: on = 1 sets TCP_NODELAY to FALSE.
    BOOL noDelay = on ? FALSE : TRUE;
    setsockopt(pObj(socket)->sock, IPPROTO_TCP, TCP_NODELAY,
               reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
}

}  // namespace

void W9xSocketStopThread() {
    ISockets& s = pS();
    HANDLE thread;
    {
        CCritSectLock lock(s.lock);
        // Posted messages are handled in order, so notices already in the queue are served before
        // the loop ends.
        if (s.window) PostMessageA(s.window, WM_CLOSE, 0, 0);
        s.window = nullptr;
        thread = s.thread;
        s.thread = nullptr;
    }
    // Waits without the lock, which the thread needs for its remaining notices and for destroying
    // its window; holding it here would deadlock.
    if (thread) {
        // Ends when the thread leaves its message loop at the WM_CLOSE above.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    if (s.ready) {
        CloseHandle(s.ready);
        // pStartThread asserts that this is null before it makes a new event.
        s.ready = nullptr;
    }
}

void W9xFillSocketSlots(ExeApi* api) {
    api->socketConnect = W9xConnect;
    api->socketClose = W9xClose;
    api->socketSend = W9xSend;
    api->socketSendNotify = W9xSend;
    api->socketShutdown = W9xShutdown;
    api->socketDestroy = W9xDestroy;
    api->socketSetNagle = W9xSetNagle;
}
