#include "LwGame_win.h"

#include <memory>
#include <random>

#include "TsAuthPeer.h"

namespace {

// The first bytes a client sends before its key record.
constexpr size_t kAuthHello = 16;
constexpr size_t kGameHello = 64;

SOCKET pListen(uint16_t* port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof(a);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(s, 8) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    *port = ntohs(a.sin_port);
    return s;
}

void pRandom(uint8_t* out, size_t n) {
    std::random_device rd;
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(rd());
}

// A little-endian number as hex, most significant digit first.
std::string pHex(const uint8_t* le, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = n; i-- > 0;) {
        s.push_back(kDigits[le[i] >> 4]);
        s.push_back(kDigits[le[i] & 15]);
    }
    return s;
}

}  // namespace

struct CLwGame::Session {
    SOCKET socket = INVALID_SOCKET;
    bool auth = false;
    std::unique_ptr<CTsAuthPeer> authPeer;
    std::unique_ptr<CTsGamePeer> gamePeer;
    std::vector<uint8_t> hello;
    bool keyReplied = false;
    bool broken = false;
    uint32_t accepted = 0, refused = 0;
    CTsMsgServer& Server() { return auth ? authPeer->server : gamePeer->server; }
};

bool CLwGame::Start() {
    pRandom(m_secret, sizeof(m_secret));
    m_secret[sizeof(m_secret) - 1] |= 0x80;  // a full-size exponent
    m_authListener = pListen(&m_authPort);
    m_gameListener = pListen(&m_gamePort);
    if (m_authListener == INVALID_SOCKET || m_gameListener == INVALID_SOCKET) {
        Stop();
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { pRun(); });
    return true;
}

void CLwGame::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    for (SOCKET* s : {&m_authListener, &m_gameListener}) {
        if (*s != INVALID_SOCKET) closesocket(*s);
        *s = INVALID_SOCKET;
    }
}

std::string CLwGame::Settings() const {
    CTsAuthPeer peer(m_secret, sizeof(m_secret));
    const std::vector<uint8_t> pub = peer.server.PublicValue();
    std::string s;
    s += "auth.server = 127.0.0.1:" + std::to_string(m_authPort) + "\n";
    s += "msg.generator = " + std::to_string(kTsServerGenerator) + "\n";
    s += "msg.prime = " + pHex(kTsServerPrime, 64) + "\n";
    s += "msg.server-public = " + pHex(pub.data(), pub.size()) + "\n";
    return s;
}

void CLwGame::pServe(Session& s, const uint8_t* data, uint32_t size) {
    const size_t helloSize = s.auth ? kAuthHello : kGameHello;
    uint32_t at = 0;
    while (s.hello.size() < helloSize && at < size) s.hello.push_back(data[at++]);
    if (at < size && !s.Server().Receive(data + at, size - at)) {
        s.broken = true;
        return;
    }
    if (!s.keyReplied && s.Server().HasClientKey()) {
        uint8_t key[20];
        pRandom(key, sizeof(key));
        s.Server().SendKeyReply(key);
        s.keyReplied = true;
        if (s.auth) s.authPeer->Greet();
    }
    if (s.auth) {
        if (!s.authPeer->Step()) s.broken = true;
        m_accepted += s.authPeer->loginsAccepted - s.accepted;
        m_refused += s.authPeer->loginsRefused - s.refused;
        s.accepted = s.authPeer->loginsAccepted;
        s.refused = s.authPeer->loginsRefused;
    }
    const std::vector<uint8_t> out = s.Server().TakeOutput();
    size_t sent = 0;
    while (sent < out.size()) {
        const int n = send(s.socket, reinterpret_cast<const char*>(out.data()) + sent,
                           static_cast<int>(out.size() - sent), 0);
        if (n <= 0) {
            s.broken = true;
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

void CLwGame::pRun() {
    std::vector<std::unique_ptr<Session>> sessions;
    while (!m_stop) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_authListener, &set);
        FD_SET(m_gameListener, &set);
        for (auto& s : sessions) FD_SET(s->socket, &set);
        timeval tv{0, 100000};
        if (select(0, &set, nullptr, nullptr, &tv) <= 0) continue;
        for (SOCKET listener : {m_authListener, m_gameListener}) {
            if (!FD_ISSET(listener, &set) || sessions.size() >= FD_SETSIZE - 2) continue;
            SOCKET c = accept(listener, nullptr, nullptr);
            if (c == INVALID_SOCKET) continue;
            auto s = std::make_unique<Session>();
            s->socket = c;
            s->auth = listener == m_authListener;
            if (s->auth) {
                s->authPeer = std::make_unique<CTsAuthPeer>(m_secret, sizeof(m_secret));
                s->authPeer->account = account;
                s->authPeer->password = password;
                s->authPeer->characters = {{u"Wanderer", {}, 1}};
                s->authPeer->gamePort = m_gamePort;
                pRandom(s->authPeer->sessionValue, 16);
                pRandom(s->authPeer->gameKey, 16);
                pRandom(s->authPeer->playKey, 16);
            } else {
                s->gamePeer = std::make_unique<CTsGamePeer>(m_secret, sizeof(m_secret));
            }
            sessions.push_back(std::move(s));
        }
        for (auto& s : sessions) {
            if (!FD_ISSET(s->socket, &set)) continue;
            char buf[16384];
            const int n = recv(s->socket, buf, sizeof(buf), 0);
            if (n <= 0) {
                s->broken = true;
                continue;
            }
            pServe(*s, reinterpret_cast<const uint8_t*>(buf), static_cast<uint32_t>(n));
        }
        for (size_t i = sessions.size(); i-- > 0;) {
            if (!sessions[i]->broken) continue;
            closesocket(sessions[i]->socket);
            sessions.erase(sessions.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (auto& s : sessions) closesocket(s->socket);
}
