#pragma once
// A listening socket on the loopback interface and the one peer it accepts,
// for tests that drive the client's sockets against a hand-written server.

#include <winsock2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class LoopbackPeer {
public:
    LoopbackPeer() = default;
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;
    ~LoopbackPeer() {
        ClosePeer();
        CloseListener();
    }

    // Listens on a free loopback port (see port); false when that fails.
    bool Listen() {
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (listener == INVALID_SOCKET ||
            bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
            listen(listener, 4) != 0)
            return false;
        int len = sizeof(a);
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        return true;
    }
    // Waits up to 5 seconds for a connection and keeps it as the peer.
    bool Accept() {
        if (!pReadable(listener)) return false;
        peer = accept(listener, nullptr, nullptr);
        return peer != INVALID_SOCKET;
    }
    // Reads until n bytes came (never more), the peer closed, or nothing arrived
    // for 5 seconds.
    std::vector<uint8_t> Read(size_t n) {
        std::vector<uint8_t> got;
        got.reserve(n);
        while (got.size() < n && pReadable(peer)) {
            char buf[65536];
            const size_t want = n - got.size() < sizeof(buf) ? n - got.size() : sizeof(buf);
            int r = recv(peer, buf, static_cast<int>(want), 0);
            if (r <= 0) break;
            got.insert(got.end(), buf, buf + r);
        }
        return got;
    }
    void Send(const void* data, size_t size) {
        send(peer, static_cast<const char*>(data), static_cast<int>(size), 0);
    }
    void ClosePeer() {
        if (peer != INVALID_SOCKET) closesocket(peer);
        peer = INVALID_SOCKET;
    }
    void CloseListener() {
        if (listener != INVALID_SOCKET) closesocket(listener);
        listener = INVALID_SOCKET;
    }

    SOCKET listener = INVALID_SOCKET;
    SOCKET peer = INVALID_SOCKET;
    uint16_t port = 0;

private:
    static bool pReadable(SOCKET s) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        timeval tv{5, 0};
        return select(0, &set, nullptr, nullptr, &tv) == 1;
    }
};
