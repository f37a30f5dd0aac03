/*
 * One thread runs a select loop that accepts clients, passes their bytes to a CFsPeer per
 * connection and sends back what the peer produces. Add opens a listener, Start launches the
 * thread, and Stop joins it before closing every socket. One mutex guards both lists and, through
 * Hold and Release, the configs the peers write to; the loop gives it up only around select.
 * Winsock has to be started before Add.
 */
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "FsLoopback.h"

struct CFsLoopback::Impl {
    struct Server {
        uint32_t host;
        uint16_t port;
        SOCKET listener;
        // Not owned: it must outlive the server and its peers, which write their counts into it.
        FsServerConfig* config;
    };
    struct Conn {
        SOCKET s;
        Server* server;
        std::unique_ptr<CFsPeer> peer;
        FsBytes pending;  // produced, not yet sent
    };
    std::vector<std::unique_ptr<Server>> servers;
    std::vector<std::unique_ptr<Conn>> conns;
    std::mutex lock;
    std::thread thread;
    std::atomic<bool> stop{false};

    void Serve() {
        while (!stop) {
            std::unique_lock<std::mutex> hold(lock);
            fd_set readable;
            FD_ZERO(&readable);
            for (auto& s : servers) FD_SET(s->listener, &readable);
            for (auto& c : conns) FD_SET(c->s, &readable);
            // Select waits without the lock so that Hold and Add can get in. Only this thread
            // changes conns, so the sockets in the set stay open; a server added meanwhile is
            // picked up on the next pass.
            hold.unlock();
            timeval tv{0, 5000};
            select(0, &readable, nullptr, nullptr, &tv);
            hold.lock();
            for (auto& s : servers) {
                if (!FD_ISSET(s->listener, &readable)) continue;
                SOCKET a = accept(s->listener, nullptr, nullptr);
                if (a == INVALID_SOCKET) continue;
                auto c = std::make_unique<Conn>();
                c->s = a;
                c->server = s.get();
                c->peer = std::make_unique<CFsPeer>(s->config);
                conns.push_back(std::move(c));
            }
            for (size_t i = 0; i < conns.size();) {
                Conn& c = *conns[i];
                bool ok = true;
                if (FD_ISSET(c.s, &readable)) {
                    char buf[8192];
                    int n = recv(c.s, buf, sizeof(buf), 0);
                    if (n <= 0)
                        ok = false;
                    else
                        ok = c.peer->Receive(reinterpret_cast<uint8_t*>(buf), size_t(n));
                }
                // Runs without new input too, so a config changed under Hold takes effect within a
                // pass.
                if (ok) {
                    c.peer->Pump();
                    FsBytes out = c.peer->TakeOutput();
                    c.pending.insert(c.pending.end(), out.begin(), out.end());
                    while (!c.pending.empty()) {
                        int n = send(c.s, reinterpret_cast<const char*>(c.pending.data()),
                                     int(c.pending.size()), 0);
                        if (n <= 0) break;
                        c.pending.erase(c.pending.begin(), c.pending.begin() + n);
                    }
                    // A dropped connection closes only after its last bytes have left, so the
                    // client receives exactly what the fault allows.
                    if (c.peer->WantsClose() && c.pending.empty()) ok = false;
                }
                if (!ok) {
                    closesocket(c.s);
                    conns.erase(conns.begin() + long(i));
                    continue;
                }
                ++i;
            }
        }
    }
};

CFsLoopback::CFsLoopback() : m(std::make_unique<Impl>()) {}
CFsLoopback::~CFsLoopback() { Stop(); }

bool CFsLoopback::Add(uint32_t host, FsServerConfig* config, uint16_t port) {
    SOCKET l = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (l == INVALID_SOCKET) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Host 2 gives 0x7F000002, which is 127.0.0.2.
    a.sin_addr.s_addr = htonl(0x7F000000u | host);
    a.sin_port = htons(port);
    if (bind(l, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(l, 8) != 0) {
        closesocket(l);
        return false;
    }
    int len = sizeof(a);
    // Port 0 lets the system choose, so the real port is read back for Port to report.
    getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
    u_long nonBlocking = 1;
    ioctlsocket(l, FIONBIO, &nonBlocking);
    std::lock_guard<std::mutex> hold(m->lock);
    m->servers.push_back(
        std::make_unique<Impl::Server>(Impl::Server{host, ntohs(a.sin_port), l, config}));
    return true;
}

uint16_t CFsLoopback::Port(uint32_t host) const {
    for (auto& s : m->servers)
        if (s->host == host) return s->port;
    return 0;
}

void CFsLoopback::Start() {
    m->stop = false;
    m->thread = std::thread([this] { m->Serve(); });
}

void CFsLoopback::Stop() {
    // The join comes first because the thread uses both lists without expecting them to vanish.
    // The servers go too, so a new Start needs new Adds.
    m->stop = true;
    if (m->thread.joinable()) m->thread.join();
    for (auto& c : m->conns) closesocket(c->s);
    m->conns.clear();
    for (auto& s : m->servers) closesocket(s->listener);
    m->servers.clear();
}

// The mutex is not recursive: code run between Hold and Release must not call Add or Hold.
void CFsLoopback::Hold() { m->lock.lock(); }
void CFsLoopback::Release() { m->lock.unlock(); }
