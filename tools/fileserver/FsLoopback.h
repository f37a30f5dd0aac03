#pragma once
// File servers on several loopback addresses (127.0.0.2, .3, ...), each on
// a free port, served by one thread: every connection gets a CFsPeer over
// its server's configuration. Windows sockets only (the tests of the real
// socket layer run under Wine).

#include <cstdint>
#include <memory>
#include <vector>

#include "FsPeer.h"

class CFsLoopback {
public:
    CFsLoopback();
    ~CFsLoopback();
    CFsLoopback(const CFsLoopback&) = delete;
    CFsLoopback& operator=(const CFsLoopback&) = delete;

    // Adds a server on 127.0.0.host, on the given host-order port (0: a free
    // one); false when it cannot listen there.
    bool Add(uint32_t host, FsServerConfig* config, uint16_t port = 0);
    // Host-order port of the server on 127.0.0.host (0 when none).
    uint16_t Port(uint32_t host) const;
    void Start();
    void Stop();
    // Runs f while the serving thread is held (to read or change configs).
    template <class F>
    void With(F f) {
        Hold();
        f();
        Release();
    }
    void Hold();
    void Release();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
