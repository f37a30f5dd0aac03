#include "TsAuthPeer.h"

#include <cstring>

namespace {

using F = TsField;

TsFieldDef V() { return {F::Value}; }
TsFieldDef X(uint32_t bytes) { return {F::Fixed, bytes}; }
TsFieldDef T(uint32_t chars) { return {F::Text, chars}; }
TsFieldDef C(uint32_t max) { return {F::Count, max}; }
TsFieldDef B() { return {F::Bytes}; }

void PutLe(std::vector<uint8_t>& out, uint64_t v, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

TsPack& TsPack::Value(uint32_t v) {
    PutLe(m_bytes, v, 4);
    return *this;
}
TsPack& TsPack::Fixed(const uint8_t* data, uint32_t size) {
    m_bytes.insert(m_bytes.end(), data, data + size);
    return *this;
}
TsPack& TsPack::Text(const std::u16string& text, uint32_t chars) {
    for (uint32_t i = 0; i < chars; ++i) PutLe(m_bytes, i < text.size() ? text[i] : 0, 2);
    return *this;
}
TsPack& TsPack::Counted(const std::vector<uint8_t>& bytes, uint32_t max) {
    Value(uint32_t(bytes.size()));
    for (uint32_t i = 0; i < max; ++i) m_bytes.push_back(i < bytes.size() ? bytes[i] : 0);
    return *this;
}

uint32_t TsWord(const std::vector<uint8_t>& p, size_t at) {
    if (at + 4 > p.size()) return 0;
    return p[at] | p[at + 1] << 8 | p[at + 2] << 16 | uint32_t(p[at + 3]) << 24;
}

std::u16string TsText(const std::vector<uint8_t>& p, size_t at, uint32_t chars) {
    std::u16string s;
    for (uint32_t i = 0; i < chars && at + 2 * i + 1 < p.size(); ++i) {
        const char16_t c = char16_t(p[at + 2 * i] | p[at + 2 * i + 1] << 8);
        if (!c) break;
        s.push_back(c);
    }
    return s;
}

const TsProtocol& TsAuthProtocol() {
    static const TsProtocol s = {
        // to the client
        {
            {0, {V()}},
            {1, {V(), V(), V(), V(), V()}},
            {3, {V(), V()}},
            {7, {V(), X(16), V(), T(20), C(64), B()}},
            {8, {V(), V(), X(24), V()}},
            {9, {V(), V(), V(), X(24), V()}},
            {17, {V(), V(), V(), X(8), X(8), X(16), X(16), V(), C(200), B(), {F::Int, 1}, V()}},
            {20, {V(), V()}},
            {22, {V(), C(1024), B()}},
            {23, {C(4096), B()}},
            {27, {V(), V(), V(), V()}},
            {34, {V(), X(12)}},
        },
        // from the client
        {
            {0, {V()}},
            {1, {T(32), T(32)}},
            {2, {V(), X(16)}},
            {4, {V(), V(), X(20), T(64), T(20), T(20)}},
            {7, {V(), T(20)}},
            {10, {V(), T(20)}},
            {13, {V()}},
            {14, {V()}},
            {15, {C(92), B(), X(16)}},
            {18, {V(), V(), X(20), T(64), T(104), T(20), T(20)}},
            {19, {V(), V()}},
            {22, {V()}},
            {23, {V()}},
            {32, {V(), C(512), B()}},
            {33, {V(), V()}},
            {35, {V()}},
            {37, {V(), V(), V(), V(), V(), X(16)}},
            {41, {V(), V(), V(), V(), V(), V()}},
            {56, {V(), X(16), X(16), T(20), T(20)}},
        },
    };
    return s;
}

const TsProtocol& TsGameProtocol() {
    static const TsProtocol s = {
        {{10, {V(), V()}}, {12, {V()}}, {13, {}}, {14, {V()}}, {15, {V(), V(), T(256), T(256)}}},
        {{9, {}}, {11, {V()}}},
    };
    return s;
}

std::vector<uint8_t> TsWordDigest(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> d = TsSha1(data.data(), data.size());
    for (size_t i = 0; i < 20; i += 4) {
        std::swap(d[i], d[i + 3]);
        std::swap(d[i + 1], d[i + 2]);
    }
    return d;
}

std::vector<uint8_t> TsCredentialDigest(const std::u16string& account,
                                        const std::u16string& password) {
    std::vector<uint8_t> in;
    for (char16_t c : password) PutLe(in, c, 2);
    for (char16_t c : account) PutLe(in, c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c, 2);
    return TsWordDigest(in);
}

CTsAuthPeer::CTsAuthPeer(const uint8_t* secret, uint32_t secretSize)
    : server(TsAuthProtocol(), kTsServerGenerator, kTsServerPrime, secret, secretSize) {}

void CTsAuthPeer::Greet() {
    TsPack m(1);
    m.Value(0).Value(serverValue).Value(eventValue).Value(loginPath).Value(0);
    server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
}

void CTsAuthPeer::Finish(uint32_t id, uint32_t result) {
    TsPack m(3);
    m.Value(id).Value(result);
    server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
}

bool CTsAuthPeer::OnLogin(const std::vector<uint8_t>& m, bool withPassword) {
    // id 4, random 8, challenge 12, account 32 (64 chars), then
    // [password 160 (104 chars)], character, security
    const uint32_t id = TsWord(m, 4);
    const uint32_t random = TsWord(m, 8);
    const std::vector<uint8_t> challenge(m.begin() + 12, m.begin() + 32);
    const std::u16string name = TsText(m, 32, 64);
    bool ok = loginError == 0;
    if (withPassword && TsText(m, 160, 104) != password) ok = false;
    std::vector<uint8_t> in;
    PutLe(in, random, 4);
    PutLe(in, serverValue, 4);
    const std::vector<uint8_t> cred = TsCredentialDigest(name, password);
    in.insert(in.end(), cred.begin(), cred.end());
    if (TsWordDigest(in) != challenge) ok = false;
    if (!ok) {
        ++loginsRefused;
        Finish(id, loginError ? loginError : 5);
        return true;
    }
    ++loginsAccepted;
    for (const TsCharacter& c : characters) {
        uint8_t description[16] = {1, 2, 3};
        TsPack e(7);
        e.Value(id).Fixed(description, 16).Value(c.value).Text(c.name, 20).Counted(c.data, 64);
        server.SendPacked(e.Bytes().data(), uint32_t(e.Bytes().size()));
    }
    TsPack prefs(22);
    prefs.Value(id).Counted(prefsCopy, 1024);
    server.SendPacked(prefs.Bytes().data(), uint32_t(prefs.Bytes().size()));
    TsPack extra(20);
    extra.Value(id).Value(2);
    server.SendPacked(extra.Bytes().data(), uint32_t(extra.Bytes().size()));
    uint8_t sets[16];
    for (int i = 0; i < 8; ++i)
        sets[i] = uint8_t(access >> (8 * i)), sets[8 + i] = uint8_t(features >> (8 * i));
    std::vector<uint8_t> pairs = {89, 0, 2, 0, 7, 0, 1, 0};  // {89: 2}, {7: 1}
    TsPack answer(17);
    answer.Value(id)
        .Value(territory)
        .Value(0xAB)
        .Fixed(sets, 8)
        .Fixed(sets + 8, 8)
        .Fixed(sessionValue, 16)
        .Fixed(gameKey, 16)
        .Value(region)
        .Counted(pairs, 200)
        .Value(9)
        .Value(1234);
    server.SendPacked(answer.Bytes().data(), uint32_t(answer.Bytes().size()));
    Finish(id, 0);
    return true;
}

bool CTsAuthPeer::Step() {
    for (; m_handled < server.received.size(); ++m_handled) {
        const std::vector<uint8_t>& m = server.received[m_handled];
        const uint32_t code = TsWord(m, 0);
        codes.push_back(code);
        switch (code) {
            case 0:
                keepAlive.push_back(TsWord(m, 4));
                break;
            case 4:
                OnLogin(m, false);
                break;
            case 18:
                OnLogin(m, true);
                break;
            case 7:
                selected = TsText(m, 8, 20);
                Finish(TsWord(m, 4), 0);
                break;
            case 10: {
                played = TsText(m, 8, 20);
                TsPack k(17);
                uint8_t zero[16] = {};
                std::vector<uint8_t> none;
                k.Value(TsWord(m, 4))
                    .Value(territory)
                    .Value(0)
                    .Fixed(zero, 8)
                    .Fixed(zero, 8)
                    .Fixed(zero, 16)
                    .Fixed(playKey, 16)
                    .Value(region)
                    .Counted(none, 200)
                    .Value(0)
                    .Value(0);
                server.SendPacked(k.Bytes().data(), uint32_t(k.Bytes().size()));
                Finish(TsWord(m, 4), 0);
                break;
            }
            case 37:
            case 41: {
                uint8_t address[24] = {2, 0, uint8_t(gamePort >> 8), uint8_t(gamePort), 127, 0,
                                       0, 1};
                TsPack g(9);
                g.Value(TsWord(m, 4))
                    .Value(0x100 + code)
                    .Value(0x200)
                    .Fixed(address, 24)
                    .Value(0x300);
                server.SendPacked(g.Bytes().data(), uint32_t(g.Bytes().size()));
                break;
            }
            case 33:
                ++uploadStarts;
                uploaded.clear();
                m_uploadId = TsWord(m, 4);
                m_uploadTotal = TsWord(m, 8);
                if (m_uploadTotal == 0) Finish(m_uploadId, 0);
                break;
            case 32: {
                const uint32_t n = TsWord(m, 8);
                ++uploadChunks;
                chunkSizes.push_back(n);
                if (TsWord(m, 4) != m_uploadId || n > 512) {
                    problem = "bad preference chunk";
                    return false;
                }
                uploaded.insert(uploaded.end(), m.begin() + 12, m.begin() + 12 + n);
                if (uploaded.size() == m_uploadTotal) Finish(m_uploadId, 0);
                break;
            }
            default:
                break;
        }
    }
    return true;
}

CTsGamePeer::CTsGamePeer(const uint8_t* secret, uint32_t secretSize)
    : server(TsGameProtocol(), kTsServerGenerator, kTsServerPrime, secret, secretSize) {}

std::string CTsGamePeer::CheckHello(const std::vector<uint8_t>& h, uint32_t build,
                                    const uint32_t w[5], const uint8_t* sessionValue,
                                    const uint8_t* gameKey) {
    if (h.size() != 64) return "hello is not 64 bytes";
    if (h[0] != 0 || h[1] != 5 || TsWord(h, 2) % 65536 != 12) return "hello header";
    if (TsWord(h, 4) != build || TsWord(h, 8) != 1) return "hello build";
    if (TsWord(h, 12) != w[0] || TsWord(h, 16) != w[1] || TsWord(h, 20) != w[2] ||
        TsWord(h, 56) != w[3] || TsWord(h, 60) != w[4])
        return "hello words";
    if (std::memcmp(&h[24], sessionValue, 16) != 0) return "hello session value";
    if (std::memcmp(&h[40], gameKey, 16) != 0) return "hello game key";
    return "";
}

void CTsGamePeer::SendPing(uint32_t latency) {
    TsPack m(14);
    m.Value(latency);
    server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
}

void CTsGamePeer::SendFrameQuery() {
    TsPack m(13);
    server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
}
