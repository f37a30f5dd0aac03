#pragma once
// The server client's event context for the login tests, turned by hand: a
// runner that does jobs inside the context, a spy that keeps every notice the
// client posts, and the start and end of the client in that context.
//
// A fixture holds one CGcTestContext, calls StartClient(gamePort) once its
// peers are ready and, in TearDown, ShutdownClient(), GcConnForgetAuthServer()
// and Stop().
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "EvtTestContext.h"
#include "MsgTestServer.h"
#include "Net/Msg/Msg.h"
#include "TsAuthPeer.h"
#include "client/core/EvtApi.h"
#include "client/net/GcApi.h"
#include "platform/ExeTime.h"

namespace gccontext {

constexpr uint32_t kRunCode = 0x7F00;

// One notice the client posted: its sub-type and its record.
struct Posted {
    uint32_t code;
    std::vector<uint8_t> data;
};

struct State {
    EvtContext* context = nullptr;
    std::function<void()> job;
    std::vector<Posted> posted;
};

inline State& S() {
    static State s;
    return s;
}

inline void Runner(const EvtDispatchInfo* info, const void* data) {
    uint32_t code;
    std::memcpy(&code, data, 4);
    if (code != kRunCode) return;
    *info->stop = 1;
    std::function<void()> job;
    job.swap(S().job);
    if (job) job();
}

// Keeps the client's notices (sub-types from 10 on), not the runner's.
inline void Spy(const EvtDispatchInfo* info, const void* data) {
    uint32_t w[3];
    if (info->size < 12) return;
    std::memcpy(w, data, 12);
    if (w[0] < 10 || w[0] == kRunCode) return;
    const uint8_t* p = static_cast<const uint8_t*>(data) + 12;
    S().posted.push_back({w[0], std::vector<uint8_t>(p, p + w[2])});
}

inline void StartProc(const EvtDispatchInfo*, const void*) {
    S().context = EvtGetContext();
    EvtAddHandler(EVT_POSTED, Runner, 10);
    EvtAddHandler(EVT_POSTED, Spy, 5);
}

// The notice's record as T; a record of another size is a failure.
template <class T>
T RecordOf(const Posted& p) {
    T t{};
    EXPECT_EQ(p.data.size(), sizeof(T));
    std::memcpy(&t, p.data.data(), std::min(sizeof(T), p.data.size()));
    return t;
}

// The program's key block gets the public value of the peer that the next
// connection meets.
inline void UseKeyOf(CTsMsgServer& server) {
    MsgKeySettings keys{};
    keys.generator = kTsServerGenerator;
    std::memcpy(keys.prime, kTsServerPrime, 64);
    const std::vector<uint8_t> pub = server.PublicValue();
    std::memcpy(keys.serverPublic, pub.data(), 64);
    MsgKeyBlockSet(&keys);
}

// The auth peer's account: its session, game and play keys and two characters.
inline void SetTestAccount(CTsAuthPeer& auth) {
    for (int i = 0; i < 16; ++i) {
        auth.sessionValue[i] = uint8_t(0x50 + i);
        auth.gameKey[i] = uint8_t(0x60 + i);
        auth.playKey[i] = uint8_t(0x70 + i);
    }
    auth.characters = {{u"Alpha", {1, 2, 3}, 7}, {u"Beta", {}, 8}};
}

class CGcTestContext : public CEvtTestContext {
public:
    // Nothing of an earlier test's context or notices is left to reach.
    CGcTestContext() { S() = State{}; }
    // A fresh context with the runner and the spy; no notices kept yet.
    void Start() {
        S() = State{};
        CEvtTestContext::Start(StartProc);
    }
    // Starts the context, then the server client in it with this game port.
    void StartClient(uint32_t gamePort) {
        ASSERT_NO_FATAL_FAILURE(Start());
        InContext([gamePort] { GcApiInit(gamePort); });
        m_clientStarted = true;
    }
    // Shuts the server client down in its context, once.
    void ShutdownClient() {
        if (m_clientStarted) InContext([] { GcApiShutdown(); });
        m_clientStarted = false;
    }
    // Runs the job inside the context, then what it posted.
    void InContext(std::function<void()> job) {
        ASSERT_NE(S().context, nullptr);
        S().job = std::move(job);
        EvtPost(S().context, 0, kRunCode, nullptr, 0);
        Pass();
        EXPECT_FALSE(S().job) << "the job did not run";
        Pass();  // what the job posted
    }

    std::vector<Posted>& Notices() const { return S().posted; }
    uint32_t Count(uint32_t code) const {
        uint32_t n = 0;
        for (const Posted& p : S().posted) n += p.code == code;
        return n;
    }
    // The latest notice of this sub-type; none is a failure.
    const Posted& Last(uint32_t code) const {
        static const Posted none{0, {}};
        for (size_t i = S().posted.size(); i-- > 0;)
            if (S().posted[i].code == code) return S().posted[i];
        ADD_FAILURE() << "no event " << code;
        return none;
    }

private:
    bool m_clientStarted = false;
};

}  // namespace gccontext
