/*
 * Scripts a server's answers for tests on top of CTsMsgServer. The protocol tables describe each
 * message's fields, TsPack builds replies in the packed form, and the two peers react to what the
 * server has decoded. Step walks server.received from m_handled onwards, and the replies queue in
 * the server's output. Tests steer the answers through public members such as answerResult and
 * read others to see what the client sent. State such as characters, account and password carries
 * over from one message to the next, so an earlier request can change how a later login ends.
 */
#include "TsAuthPeer.h"

#include <cstring>

namespace {

using F = TsField;

TsFieldDef V() { return {F::Value}; }
TsFieldDef X(uint32_t bytes) { return {F::Fixed, bytes}; }
TsFieldDef T(uint32_t chars) { return {F::Text, chars}; }
TsFieldDef C(uint32_t max) { return {F::Count, max}; }
TsFieldDef B() { return {F::Bytes}; }
// C counts bytes while L counts four-byte words. In the packed form the Bytes field behind a count
// takes its maximum room, so L(16) is followed by 64 bytes and C(64) by 64 as well.
TsFieldDef L(uint32_t max) { return {F::Count, max, 2}; }
TsFieldDef I(uint32_t bytes) { return {F::Int, bytes}; }

// Writes the low bytes of v first and drops what does not fit: 0x1234 in 2 bytes gives 0x34, 0x12.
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
    // The field has a fixed width: short text is filled up with zero units and longer text is cut.
    // "ab" in 4 chars takes 8 bytes, the last four of them zero. Text that fills the field has no
    // terminator, which is why TsText also stops at chars.
    for (uint32_t i = 0; i < chars; ++i) PutLe(m_bytes, i < text.size() ? text[i] : 0, 2);
    return *this;
}
TsPack& TsPack::Counted(const std::vector<uint8_t>& bytes, uint32_t max) {
    // The count says how many bytes are real, but max bytes always follow, so the fields behind
    // keep their offsets. Three bytes with max 64 take 4 + 64 = 68 bytes. The count is not clipped
    // to max.
    Value(uint32_t(bytes.size()));
    for (uint32_t i = 0; i < max; ++i) m_bytes.push_back(i < bytes.size() ? bytes[i] : 0);
    return *this;
}

uint32_t TsWord(const std::vector<uint8_t>& p, size_t at) {
    // A read past the end gives 0 instead of touching memory outside p, so callers can't tell a
    // missing word from a zero one.
    if (at + 4 > p.size()) return 0;
    return p[at] | p[at + 1] << 8 | p[at + 2] << 16 | uint32_t(p[at + 3]) << 24;
}

// Ends at the first zero unit, after chars units or at the end of p, whichever comes first.
std::u16string TsText(const std::vector<uint8_t>& p, size_t at, uint32_t chars) {
    std::u16string s;
    for (uint32_t i = 0; i < chars && at + 2 * i + 1 < p.size(); ++i) {
        const char16_t c = char16_t(p[at + 2 * i] | p[at + 2 * i + 1] << 8);
        if (!c) break;
        s.push_back(c);
    }
    return s;
}

// The table is built on the first call and lives until the program ends, which matters because
// CTsMsgServer keeps a reference to it. Field offsets follow from an entry, with the code word in
// front: the client's message 9, {V(), T(20), C(64), B()}, has its value at 4, the text at 8, the
// count at 48 and the bytes at 52. Changing an entry therefore moves the fixed offsets used in the
// handlers below.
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
            {2, {V(), V()}},
            {4, {V(), T(2048)}},
            {5, {V(), T(28), T(28), T(32), T(32), T(12), T(28), T(28)}},
            {10, {V(), V(), T(20)}},
            {11, {V(), T(20), T(20)}},
            {12, {V(), T(20), T(256)}},
            {13, {V(), V(), T(256), T(256)}},
            {14, {V(), V(), C(32), B()}},
            {16, {V(), V(), X(16), T(20), T(20), T(256)}},
            {18, {V(), V(), X(16), T(20), T(20), T(256)}},
            {19, {V()}},
            {24, {V(), X(8), X(8), C(200), B()}},
            {26, {V(), {F::Repeat, 11}, I(1), I(1)}},
            {28, {V(), V()}},
            {29, {V(), V(), V()}},
            {30, {V(), V(), V(), V(), V(), V(), V(), V(), V()}},
            {31, {V(), L(16), B(), L(16), B()}},
            {32, {V(), I(2), I(1), I(1), T(20)}},
            {33, {V(), I(2), I(1), I(1), T(20)}},
            {35, {V(), V(), X(16), X(16), X(16), T(16)}},
            {36, {V(), V(), V(), T(4), T(20), T(16)}},
            {38, {V(), V()}},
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
            {3, {V(), T(64), X(20)}},
            {5, {V(), V(), X(20), X(20), T(64)}},
            {9, {V(), T(20), C(64), B()}},
            {11, {V(), V(), V(), V()}},
            {12, {V(), V(), T(20)}},
            {17, {T(256)}},
            {21, {V()}},
            {24, {V(), T(64)}},
            {25, {V(), V(), X(20), X(20)}},
            {26, {V(), V(), T(20), T(20)}},
            {28, {T(20), X(16), C(64), B()}},
            {29, {V(), V()}},
            {31, {V(),   V(),   V(),   V(),   V(),  V(),   T(64), T(16), T(256), T(32), T(28),
                  T(28), T(32), T(32), T(28), T(4), T(32), T(4),  T(28), T(12),  T(20), T(64)}},
            {34, {V()}},
            {36, {V(), T(64), T(16)}},
            {38, {I(1)}},
            {39, {V()}},
            {40, {V(), T(28), T(28), T(32), T(32), T(12), T(28), T(28)}},
            {42, {V(), T(20), T(20)}},
            {43, {V(), L(128), B(), L(128), B()}},
            {45, {V()}},
            {48, {V()}},
            {50, {V(), T(10)}},
            {51, {V(), V(), V(), V(), T(18)}},
            {52, {V(), V(), V()}},
            {53, {V()}},
            {54,
             {V(),  V(),   V(),  V(),   V(),   V(),   X(256), T(32), T(64),  T(64), T(28),  T(4),
              T(4), T(12), T(8), T(32), T(28), T(64), T(64),  T(10), L(128), B(),   L(128), B()}},
            {55, {V(), T(20), T(20)}},
        },
    };
    return s;
}

// The two directions number their messages separately: 14 has one field towards the client and
// three from it. An entry with an empty field list is a message made of its code alone.
const TsProtocol& TsGameProtocol() {
    static const TsProtocol s = {
        {{10, {V(), V()}},
         {12, {V()}},
         {13, {}},
         {14, {V()}},
         {15, {V(), V(), T(256), T(256)}},
         // Character creation's answers: created, refused, profession set.
         {0x1b0, {X(16), T(20), V(), C(256), B()}},
         {0x1b1, {V()}},
         {0x1b2, {V(), V(), V(), V(), V(), V(), V()}},
         // Entering a map: the instance; an agent appears (21 words and a
         // 20-unit name), moves, leaves; the controlled agent; all reported.
         {0x175, {V(), V(), V(), V(), V(), V(), V(), V()}},
         {0x200, {V(), V(), V(), V(), V(), V(), V(), V(), V(), V(), V(),
                  V(), V(), V(), V(), V(), V(), V(), V(), V(), V(), X(40)}},
         {0x201, {V(), V(), V(), V(), V(), V(), V(), V()}},
         {0x202, {V()}},
         {0x203, {V(), V()}},
         {0x204, {}},
         // Maps and travel: the map change {map, district, region}; the
         // explored cells {width, height, words}; the unlocked maps {words}.
         {0x210, {V(), V(), V()}},
         {0x211, {V(), V(), L(1024), B()}},
         {0x212, {L(32), B()}}},
        {{9, {}},
         // The world map's travel request {map, territory, district, language, flag}.
         {184, {V(), V(), V(), I(1), V()}},
         {11, {V()}},
         // The character client's requests.
         {14, {V(), V(), V()}},
         {16, {V(), V(), V()}},
         {0x27, {V(), V()}},
         {0x28, {V(), V()}},
         {0x29, {V(), V()}},
         {0x2b, {V(), V()}},
         {0x35, {}},
         {0x39, {V()}},
         {38, {V()}},
         {55, {V()}},
         {56, {V(), V()}},
         {0x42, {V()}},
         {67, {V()}},
         {72, {V(), V()}},
         {76, {C(256), B()}},
         {79, {V(), V(), V()}},
         {82, {V()}},
         {83, {V(), V(), V(), V(), X(64), V(), V(), X(64)}},
         {91, {V()}},
         {96, {}},
         {97, {V()}},
         {102, {V(), V()}},
         // Character creation's new-character request and the dye of a slot.
         {145, {T(20), V(), V()}},
         {138, {V(), V()}},
         {0x18, {V(), V()}},
         {0x19, {V(), V()}},
         {0x1a, {V()}},
         {0x1d, {V(), V()}},
         {0x2c, {V(), V(), V()}},
         {0x30, {V()}},
         {0x62, {V(), V(), V(), V()}},
         {0x64, {V(), V(), V(), V(), V()}},
         {0x65, {V(), V(), V(), V()}},
         {0x68, {X(64), V()}},
         {0x6A, {X(276), V()}},  // chat text: 138 UTF-16 units, target agent
         {45, {V(), V()}},
         {58, {V()}},
         {64, {V(), V()}},
         {70, {V(), V()}},
         {74, {V()}},
         {86, {V(), V(), V()}},
         {87, {V(), V(), V(), V()}},
         {88, {V(), V()}},
         // Movement, compass line, account name and flag requests.
         {50, {V(), L(16), B()}},
         {68, {V(), V(), V(), V(), V(), V()}},
         {69, {V(), V(), V()}},
         {78, {V(), V(), V()}},
         {85, {V(), X(244)}},
         {93, {V(), V()}},
         // The character client's hero, quest, skill and purchase requests.
         {19, {V()}},
         {20, {V()}},
         {21, {}},
         {23, {V(), V()}},
         {31, {V(), V(), V(), V()}},
         {32, {V(), V(), V()}},
         {33, {V(), V(), V(), V()}},
         {34, {V(), V(), V()}},
         {36, {V()}},
         {37, {V()}},
         {46, {V(), V(), V(), V()}},
         {77, {V(), V(), V(), V()}},
         {59, {V(), V(), L(16), B()}},
         {60, {V(), V(), V()}},
         {61, {V(), X(64), X(12)}},
         {63, {V(), V(), V(), V(), V(), V(), V(), V()}},
         {81, {V(), V(), V(), X(64), V(), V(), X(64)}},
         {84, {V(), V(), V(), X(64), V(), X(16), V(), V(), X(64), V(), X(16)}},
         {90, {V()}},
         {92, {V(), V()}},
         // The game view's selection of a side member: an agent, a player.
         {51, {V(), V()}},
         {54, {V()}},
         {73, {V()}},
         {75, {V()}}},
    };
    return s;
}

std::vector<uint8_t> TsWordDigest(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> d = TsSha1(data.data(), data.size());
    // Reverses the bytes within each of the five digest words: bytes 0 1 2 3 become 3 2 1 0.
    for (size_t i = 0; i < 20; i += 4) {
        std::swap(d[i], d[i + 3]);
        std::swap(d[i + 1], d[i + 2]);
    }
    return d;
}

// The password goes in first, then the account name, as two-byte units with no separator or
// terminator. Only A to Z in the account are lowered, so "Ann" and "ann" give the same digest,
// while the password's case counts.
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
    // OnLogin and CheckChallenge hash serverValue again, so changing it after the greeting makes a
    // right password fail. SendPacked encrypts, so the key reply has to go out before this.
    TsPack m(1);
    m.Value(0).Value(serverValue).Value(eventValue).Value(loginPath).Value(0);
    server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
}

// Ends a request: id is the one the request carried, and result 0 means success. Other replies to
// the same request are sent ahead of it.
void CTsAuthPeer::Finish(uint32_t id, uint32_t result) {
    TsPack m(3);
    m.Value(id).Value(result);
    server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
}

// A refused login also returns true, since the stream itself is fine; tests tell the cases apart
// by loginsAccepted and loginsRefused. The answers to a good login share the request's id and end
// with Finish.
bool CTsAuthPeer::OnLogin(const std::vector<uint8_t>& m, bool withPassword) {
    // id 4, random 8, challenge 12, account 32 (64 chars), then
    // [password 160 (104 chars)], character, security
    const uint32_t id = TsWord(m, 4);
    const uint32_t random = TsWord(m, 8);
    const std::vector<uint8_t> challenge(m.begin() + 12, m.begin() + 32);
    const std::u16string name = TsText(m, 32, 64);
    // A loginError set by the test refuses the login even when the password is right, and becomes
    // the result sent.
    bool ok = loginError == 0;
    // Message 18 carries the password text itself, message 4 does not; the challenge is checked
    // for both.
    if (withPassword && TsText(m, 160, 104) != password) ok = false;
    std::vector<uint8_t> in;
    // The expected challenge is the digest of 28 bytes: the client's random word, serverValue and
    // the 20-byte credential digest, in this order.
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
    // Each character gets an id of its own: {1, 2, 3, 0 ..., serial in the
    // last four bytes}, the serial one past the highest given so far.
    uint32_t serial = 0;
    // The highest serial is found before any is given out, so a character added after an earlier
    // login can't repeat an id. With serials 1 and 2 in use, the new one gets 3, stored as 3, 0,
    // 0, 0.
    for (const TsCharacter& c : characters) {
        uint32_t given = 0;
        for (int i = 0; i < 4; ++i) given |= uint32_t(c.id[12 + i]) << (8 * i);
        if (given > serial) serial = given;
    }
    for (TsCharacter& c : characters) {
        // An all-zero id marks a character that has none yet. Ids already given stay the same over
        // later logins.
        if (c.id == std::array<uint8_t, 16>{}) {
            c.id = {1, 2, 3};
            ++serial;
            for (int i = 0; i < 4; ++i) c.id[12 + i] = uint8_t(serial >> (8 * i));
        }
        TsPack e(7);
        e.Value(id).Fixed(c.id.data(), 16).Value(c.value).Text(c.name, 20).Counted(c.data, 64);
        server.SendPacked(e.Bytes().data(), uint32_t(e.Bytes().size()));
    }
    TsPack prefs(22);
    prefs.Value(id).Counted(prefsCopy, 1024);
    server.SendPacked(prefs.Bytes().data(), uint32_t(prefs.Bytes().size()));
    TsPack extra(20);
    extra.Value(id).Value(accountStatus);
    server.SendPacked(extra.Bytes().data(), uint32_t(extra.Bytes().size()));
    uint8_t sets[16];
    // Bytes 0 to 7 take access and bytes 8 to 15 take features, each low byte first.
    for (int i = 0; i < 8; ++i)
        sets[i] = uint8_t(access >> (8 * i)), sets[8 + i] = uint8_t(features >> (8 * i));
    // Every pair is two 16-bit numbers, low byte first, and extraEntitlements must use the same
    // four-byte form. The field holds 200 bytes, so 48 more pairs fit behind these two.
    std::vector<uint8_t> pairs = {89, 0, 2, 0, 7, 0, 1, 0};  // {89: 2}, {7: 1}
    pairs.insert(pairs.end(), extraEntitlements.begin(), extraEntitlements.end());
    TsPack answer(17);
    answer.Value(id)
        .Value(territory)
        .Value(accountType)
        .Fixed(sets, 8)
        .Fixed(sets + 8, 8)
        .Fixed(sessionValue, 16)
        .Fixed(gameKey, 16)
        .Value(region)
        .Counted(pairs, 200)
        .Value(agreementVersion)
        .Value(1234);
    server.SendPacked(answer.Bytes().data(), uint32_t(answer.Bytes().size()));
    // Message 34 is sent only when the test set exactly three cells. Byte i belongs to cell i / 4:
    // byte 5 is bits 8 to 15 of the second cell.
    if (matrixCells.size() == 3) {
        uint8_t cells[12];
        for (size_t i = 0; i < 12; ++i) cells[i] = uint8_t(matrixCells[i / 4] >> (8 * (i % 4)));
        Send(TsPack(34).Value(id).Fixed(cells, 12));
    }
    Finish(id, 0);
    return true;
}

// Returns false on a message that breaks the script. m_handled then still points at that message,
// so another Step would handle it again and add its code to codes a second time.
bool CTsAuthPeer::Step() {
    for (; m_handled < server.received.size(); ++m_handled) {
        // m refers into server.received. A handler that fed the server more bytes could make that
        // vector reallocate and leave m dangling.
        const std::vector<uint8_t>& m = server.received[m_handled];
        const uint32_t code = TsWord(m, 0);
        codes.push_back(code);
        switch (code) {
            case 0:
                keepAlive.push_back(TsWord(m, 4));
                break;
            case 19:
                passwordLength = TsWord(m, 8);
                break;
            case 14:
                friendStatus = TsWord(m, 4);
                if (onFriendStatus) onFriendStatus(*this, friendStatus);
                break;
            case 4:
                OnLogin(m, false);
                break;
            case 18:
                OnLogin(m, true);
                break;
            case 7:
                selected = TsText(m, 8, 20);
                ApplyDelete(selected, answerResult);
                // With kTsNoAnswer nothing is sent and the request stays open for the client. A
                // test can use this to see how a missing answer is handled.
                if (answerResult != kTsNoAnswer) Finish(TsWord(m, 4), answerResult);
                break;
            case 10: {
                played = TsText(m, 8, 20);
                // This is message 17 again, as at login, but only the id, territory, playKey and
                // region are filled in. playKey stands in the place where the login answer has
                // gameKey.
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
                // An empty upload has no chunk that could complete it, so it is finished right
                // here.
                if (m_uploadTotal == 0) Finish(m_uploadId, 0);
                break;
            case 32: {
                const uint32_t n = TsWord(m, 8);
                ++uploadChunks;
                chunkSizes.push_back(n);
                // A chunk must carry the id of the last upload start. The limit of 512 matches
                // C(512) in the table and keeps the copy below inside the message.
                if (TsWord(m, 4) != m_uploadId || n > 512) {
                    problem = "bad preference chunk";
                    return false;
                }
                uploaded.insert(uploaded.end(), m.begin() + 12, m.begin() + 12 + n);
                // Only the chunk that brings the size to exactly the announced total is answered:
                // 1200 bytes sent as 512, 512 and 176 get one Finish, after the third.
                if (uploaded.size() == m_uploadTotal) Finish(m_uploadId, 0);
                break;
            }
            default:
                if (!OnAccountMessage(code, m)) return false;
                break;
        }
    }
    return true;
}

// Returns the offset of each field in the packed message, with index 0 for the first field behind
// the code. The code must be in the client's table, because the lookup result is used unchecked.
std::vector<uint32_t> CTsAuthPeer::Fields(uint32_t code) const {
    return TsOffsets(*TsFind(TsAuthProtocol().toServer, code));
}

void CTsAuthPeer::Send(const TsPack& m) {
    server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
}

// Checks that the client knows the current credentials, by the same 28-byte digest as OnLogin.
// Here the name comes from the caller and not from the message.
bool CTsAuthPeer::CheckChallenge(const std::vector<uint8_t>& m, const std::u16string& name,
                                 const std::u16string& secret) {
    // random at field 1, challenge at field 2 of messages 5 and 25
    const std::vector<uint8_t> challenge(m.begin() + 12, m.begin() + 32);
    std::vector<uint8_t> in;
    PutLe(in, TsWord(m, 8), 4);
    PutLe(in, serverValue, 4);
    const std::vector<uint8_t> cred = TsCredentialDigest(name, secret);
    in.insert(in.end(), cred.begin(), cred.end());
    return TsWordDigest(in) == challenge;
}

bool CTsAuthPeer::OnAccountMessage(uint32_t code, const std::vector<uint8_t>& m) {
    // Fields needs a table entry, so a code without one leaves here, before the lookup.
    if (!TsFind(TsAuthProtocol().toServer, code)) return true;
    const std::vector<uint32_t> f = Fields(code);
    // Messages 17, 28 and 38 start with text or a byte where the others have the request id.
    const uint32_t id = code == 17 || code == 28 || code == 38 ? 0 : TsWord(m, 4);
    auto text = [&](size_t field, uint32_t chars) { return TsText(m, f[field], chars); };
    // A nonzero answerResult replaces the fallback, so a test can make a request fail whose
    // content is right. The checks that call Finish directly with 5 are not affected by it.
    auto result = [&](uint32_t fallback) {
        const uint32_t r = answerResult ? answerResult : fallback;
        if (r != kTsNoAnswer) Finish(id, r);
    };
    switch (code) {
        case 3: {
            created = text(1, 64);
            // The client sends a digest and no password, so the test must have put the expected
            // one into password beforehand.
            const std::vector<uint8_t> digest(m.begin() + f[2], m.begin() + f[2] + 20);
            if (digest != TsCredentialDigest(created, password)) {
                Finish(id, 5);
                break;
            }
            uint8_t sets[16];
            for (int i = 0; i < 8; ++i)
                sets[i] = uint8_t(access >> (8 * i)), sets[8 + i] = uint8_t(features >> (8 * i));
            uint8_t zero[16] = {};
            // The answer has the form of the login's message 17, but both 16-byte keys are zero
            // and no pairs are listed.
            TsPack a(17);
            a.Value(id).Value(territory).Value(0).Fixed(sets, 8).Fixed(sets + 8, 8);
            a.Fixed(zero, 16).Fixed(zero, 16).Value(region).Counted({}, 200).Value(0).Value(0);
            Send(a);
            result(0);
            break;
        }
        case 5: {
            newAccount = text(4, 64);
            const std::vector<uint8_t> next(m.begin() + f[3], m.begin() + f[3] + 20);
            // An empty new name keeps the current account. The digest covers the name as well as
            // the password, so moving to another name needs a new digest although the password
            // stays.
            const std::u16string target = newAccount.empty() ? account : newAccount;
            if (!CheckChallenge(m, account, password) ||
                next != TsCredentialDigest(target, password)) {
                Finish(id, 5);
                break;
            }
            account = target;
            result(0);
            break;
        }
        case 25: {
            const std::vector<uint8_t> next(m.begin() + f[3], m.begin() + f[3] + 20);
            // The challenge proves the old password, the second digest fixes the new one. The new
            // text itself isn't sent, so the test sets newPassword before the client asks.
            if (!CheckChallenge(m, account, password) ||
                next != TsCredentialDigest(account, newPassword)) {
                Finish(id, 5);
                break;
            }
            password = newPassword;
            result(0);
            break;
        }
        case 9:
            createdCharacter = text(1, 20);
            // The field always spans 64 bytes; the count in f[2] says how many of them are real.
            createdData.assign(m.begin() + f[3], m.begin() + f[3] + TsWord(m, f[2]));
            // The next login lists the new character.
            if (answerResult == 0) characters.push_back({createdCharacter, createdData, 0});
            result(0);
            break;
        case 11:
            districtWords = {TsWord(m, f[1]), TsWord(m, f[2]), TsWord(m, f[3])};
            {
                TsPack a(26);
                a.Value(id).Value(uint32_t(districts.size()));
                for (const auto& d : districts) a.Value(d.first).Value(d.second);
                // Message 26 always holds 11 pairs, so with 3 districts 8 zero pairs follow. Each
                // one-byte number takes a full word in the packed form.
                for (size_t i = districts.size(); i < 11; ++i) a.Value(0).Value(0);
                Send(a);
            }
            break;
        case 12:
        case 26: {
            friendValue = TsWord(m, 8);
            // Message 26 has a second name and message 12 ends after the first, so reading field 3
            // is limited to code 26.
            friendNames = {text(2, 20), code == 26 ? text(3, 20) : u""};
            // The optional text goes out ahead of the result that ends the request.
            if (!friendText.empty()) Send(TsPack(4).Value(id).Text(friendText, 2048));
            result(0);
            break;
        }
        case 17:
            commText = text(0, 256);
            break;
        case 28:
            summaryName = text(0, 20);
            summaryKey.assign(m.begin() + f[1], m.begin() + f[1] + 16);
            summary.assign(m.begin() + f[3], m.begin() + f[3] + TsWord(m, f[2]));
            ++summaries;
            break;
        case 38:
            // With no id in this message, the option sits at offset 4, right behind the code. It
            // is one byte wide, and nothing is sent back.
            loginOption = TsWord(m, 4) & 0xFF;
            ++loginOptions;
            break;
        case 23:
            ++resends;
            result(0);
            break;
        case 21: {
            TsPack a(14);
            a.Value(id).Value(pairsValue).Counted(pairBytes, 32);
            Send(a);
            break;
        }
        case 24:
            lastName = text(1, 64);
            result(0);
            break;
        case 40:
            address.clear();
            for (size_t i = 1; i <= 7; ++i) address.push_back(text(i, 32));
            result(0);
            break;
        case 34: {
            // These widths repeat the seven text fields of message 5 in the table and have to
            // change together with them. Lines the client has not stored yet are sent empty.
            static const uint32_t kChars[7] = {28, 28, 32, 32, 12, 28, 28};
            TsPack a(5);
            a.Value(id);
            for (size_t i = 0; i < 7; ++i) a.Text(i < address.size() ? address[i] : u"", kChars[i]);
            Send(a);
            break;
        }
        case 42:
        case 55:
            renamed = {text(1, 20), text(2, 20)};
            ApplyRename(renamed[0], renamed[1], answerResult);
            result(0);
            break;
        case 29:
            storeValue = TsWord(m, 8);
            result(0);
            break;
        case 39:
        case 48:
            catalogCode = code;
            for (uint32_t i = 0; i < catalogEntries; ++i) {
                uint8_t b[48];
                // Filler that differs from one item to the next: item 0 starts 0, 1, 2 and item 2
                // starts 2, 3, 4. The codes run from 1000 up, and the names go from itemA to itemZ
                // and then start over.
                for (uint32_t k = 0; k < 48; ++k) b[k] = uint8_t(i + k);
                TsPack e(35);
                e.Value(id).Value(1000 + i).Fixed(b, 16).Fixed(b + 16, 16).Fixed(b + 32, 16);
                e.Text(u"item" + std::u16string(1, char16_t(u'A' + i % 26)), 16);
                Send(e);
            }
            for (const CatalogEntry& c : catalog) {
                std::vector<uint8_t> b;
                // The twelve prices travel as raw float bits, low byte first, in three fields of
                // four: list, phone1, phone2. A price of 1.0 is 0x3F800000 and is written 00 00 80
                // 3F.
                for (const float* prices : {c.list, c.phone1, c.phone2})
                    for (uint32_t k = 0; k < 4; ++k) {
                        uint32_t bits;
                        std::memcpy(&bits, &prices[k], 4);
                        PutLe(b, bits, 4);
                    }
                TsPack e(35);
                e.Value(id).Value(c.code).Fixed(b.data(), 16).Fixed(b.data() + 16, 16);
                e.Fixed(b.data() + 32, 16).Text(c.text, 16);
                Send(e);
            }
            // Message 29 closes the list for both catalog requests, and no Finish follows it.
            Send(TsPack(29).Value(id).Value(catalogMode).Value(catalogCurrency));
            break;
        case 31:
        case 36:
            storeStrings.clear();
            // In message 31 six plain values come before the texts, in message 36 only the id
            // does, hence the start at 6 or 1.
            for (size_t i = code == 31 ? 6 : 1; i < f.size(); ++i)
                storeStrings.push_back(text(i, 256));
            // The word names the request: 0x281F for 31 and 0x2824 for 36.
            Send(TsPack(28).Value(id).Value(0x2800 + code));
            result(0);
            break;
        case 54: {
            purchase.clear();
            // Fields 7 to 19 are the 13 texts, field 6 the 256-byte ciphertext, 20 and 21 the
            // codes with their count, 22 and 23 the quantities with theirs.
            for (size_t i = 7; i <= 19; ++i) purchase.push_back(text(i, 64));
            cipher.assign(m.begin() + f[6], m.begin() + f[6] + 256);
            const uint32_t n1 = TsWord(m, f[20]), n2 = TsWord(m, f[22]);
            cart.clear();
            for (uint32_t i = 0; i < n1; ++i) cart.push_back(TsWord(m, f[21] + 4 * i));
            // Codes and quantities are paired by position, so lists of different lengths can't be
            // priced and stop the script.
            if (n1 != n2) {
                problem = "cart lists of different lengths";
                return false;
            }
            ++purchases;
            purchaseSecret.clear();
            // Without a key from the test the ciphertext is merely stored. A failed decryption is
            // noted in problem, yet the purchase is still answered.
            if (!rsaModulus.empty()) {
                std::vector<uint8_t> secret;
                if (TsRsaOaepDecrypt(cipher.data(), cipher.size(), rsaModulus, rsaPrivateExponent,
                                     &secret))
                    purchaseSecret.assign(secret.begin(), secret.end());
                else
                    problem = "purchase ciphertext does not decrypt";
            }
            // PriceWords has to fill storeWords before they are sent. orderNumber goes up only
            // when pricing from the catalog; the checkout in case 43 passes 0, as no order exists
            // yet.
            if (priceFromCatalog) PriceWords(m, f[21], f[23], n1, ++orderNumber);
            SendStoreWords(id);
            Send(TsPack(28).Value(id).Value(0x2854));
            result(0);
            break;
        }
        case 51:
            phoneText = text(4, 18);
            SendStoreWords(id);
            result(0);
            break;
        case 52: {
            TsPack a(36);
            a.Value(id).Value(TsWord(m, 8)).Value(TsWord(m, 12));
            a.Text(u"ab", 4).Text(u"phone confirmed", 20).Text(u"0123456789", 16);
            Send(a);
            result(0);
            break;
        }
        case 43: {
            const uint32_t n = TsWord(m, f[1]);
            cart.clear();
            for (uint32_t i = 0; i < n; ++i) cart.push_back(TsWord(m, f[2] + 4 * i));
            if (priceFromCatalog) PriceWords(m, f[2], f[4], n, 0);
            SendStoreWords(id);
            TsPack a(31);
            std::vector<uint8_t> first, second;
            // Outside catalog pricing the second count comes from the test and may differ from the
            // first, while both lists still hold three words.
            uint32_t firstCount = 3, secondCount = checkoutSecondCount;
            if (priceFromCatalog) {
                firstCount = secondCount = uint32_t(quoteMethods.size());
                // The halves of each method cross over: method.second goes into the first list and
                // method.first into the second.
                for (const auto& method : quoteMethods)
                    PutLe(first, method.second, 4), PutLe(second, method.first, 4);
            } else {
                for (uint32_t i = 0; i < 3; ++i)
                    PutLe(first, 0x100 + i, 4), PutLe(second, 0x200 + i, 4);
            }
            a.Value(id).Value(firstCount);
            // Fills each list to the 64 bytes its field takes: three words are 12 bytes, so 52
            // zero bytes follow.
            first.resize(64);
            second.resize(64);
            a.Fixed(first.data(), 64).Value(secondCount).Fixed(second.data(), 64);
            Send(a);
            result(0);
            break;
        }
        case 53:
            Send(TsPack(38).Value(id).Value(0x5353));
            result(0);
            break;
        case 45:
            result(0);
            break;
        case 50:
            loginCode = text(1, 10);
            ++loginCodes;
            // The code is compared only when the login sent matrix cells. A wrong one gets
            // matrixError whatever answerResult says, and loginCodes counts it all the same.
            if (!matrixCells.empty() && loginCode != matrixAnswer)
                Finish(id, matrixError);
            else
                result(0);
            break;
        default:
            break;
    }
    return true;
}

void CTsAuthPeer::PriceWords(const std::vector<uint8_t>& m, size_t codes, size_t quantities,
                             uint32_t count, uint32_t order) {
    float sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t code = TsWord(m, codes + 4 * i), quantity = TsWord(m, quantities + 4 * i);
        // A code the catalog lacks adds nothing to the sum. An entry has four list prices, so a
        // catalogCurrency of 4 or more also leaves the total at 0.
        for (const CatalogEntry& c : catalog)
            if (c.code == code && catalogCurrency < 4)
                sum += c.list[catalogCurrency] * float(quantity);
    }
    uint32_t bits;
    std::memcpy(&bits, &sum, 4);
    // The client reads the words in the order 0, 2, 1, 3-7: currency at 2, order number at 1.
    const uint32_t w[8] = {0, order, catalogCurrency, bits, 0, 0, 0, bits};
    std::memcpy(storeWords, w, sizeof(w));
}

// Message 30 has nine values: the id and the eight words. They stay as they are between calls, so
// message 51 gets the words of the last priced cart again.
void CTsAuthPeer::SendStoreWords(uint32_t id) {
    TsPack a(30);
    a.Value(id);
    for (uint32_t w : storeWords) a.Value(w);
    Send(a);
}

CTsGamePeer::CTsGamePeer(const uint8_t* secret, uint32_t secretSize)
    : server(TsGameProtocol(), kTsServerGenerator, kTsServerPrime, secret, secretSize) {}

// For tests with a table of their own. It is held by reference and has to outlive the peer.
CTsGamePeer::CTsGamePeer(const uint8_t* secret, uint32_t secretSize, const TsProtocol& protocol)
    : server(protocol, kTsServerGenerator, kTsServerPrime, secret, secretSize) {}

std::string CTsGamePeer::CheckHello(const std::vector<uint8_t>& h, uint32_t build,
                                    const uint32_t w[5], const uint8_t* sessionValue,
                                    const uint8_t* gameKey) {
    // The length comes first because the reads and comparisons below rely on all 64 bytes. The
    // result is empty for a good hello, otherwise it names the first part that differs.
    if (h.size() != 64) return "hello is not 64 bytes";
    // TsWord reads four bytes, and the remainder keeps the 16-bit number at offset 2.
    if (h[0] != 0 || h[1] != 5 || TsWord(h, 2) % 65536 != 12) return "hello header";
    if (TsWord(h, 4) != build || TsWord(h, 8) != 1) return "hello build";
    // The two 16-byte values lie between these words, at 24 and 40, so the last two words follow
    // at 56 and 60 and end the hello at 64.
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

void CTsGamePeer::Send(const TsPack& m) {
    server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
}

// Codes without a case are recorded in codes and get no answer, so this always returns true.
bool CTsGamePeer::Step() {
    for (; m_handled < server.received.size(); ++m_handled) {
        const std::vector<uint8_t>& m = server.received[m_handled];
        const uint32_t code = TsWord(m, 0);
        codes.push_back(code);
        switch (code) {
            case 102:
            case 138: {
                if (code == 102) {
                    professions.push_back({TsWord(m, 4), TsWord(m, 8)});
                    // The profession is remembered, so the answer to a later dye request reports
                    // it again.
                    m_profession = TsWord(m, 8);
                } else {
                    dyes.push_back({TsWord(m, 4), TsWord(m, 8)});
                }
                TsPack a(0x1b2);
                a.Value(agent).Value(m_profession);
                // Message 0x1b2 has seven values; the five after the agent and the profession are
                // sent as zero.
                for (int i = 0; i < 5; ++i) a.Value(0);
                Send(a);
                break;
            }
            case 145: {
                const std::u16string name = TsText(m, 4, 20);
                createRequests.push_back(name);
                // The name takes 40 bytes from offset 4, which puts this word at 44.
                createAppearances.push_back(TsWord(m, 44));
                bool isTaken = false;
                for (const std::u16string& t : taken) isTaken = isTaken || t == name;
                // A taken name is refused with takenCode and leaves the queue of refusals alone.
                // Otherwise each request uses up one entry: with a single 3 queued, a free name is
                // refused with 3 and succeeds on the second try.
                if (!refusals.empty() || isTaken) {
                    const uint32_t refusal = isTaken ? takenCode : refusals.front();
                    if (!isTaken) refusals.erase(refusals.begin());
                    TsPack r(0x1b1);
                    r.Value(refusal);
                    Send(r);
                    break;
                }
                created.push_back(name);
                // From now on a second request for this name is refused as taken.
                taken.push_back(name);
                // When set, the callback builds the character data from the appearance word and
                // the first word of the latest profession request, or 0 if there was none. Without
                // it createdData is sent as the test left it.
                if (createdSummary)
                    createdData = createdSummary(
                        TsWord(m, 44), professions.empty() ? 0 : professions.back().first);
                TsPack c(0x1b0);
                c.Fixed(createdKey, 16).Text(name, 20).Value(createdWord).Counted(createdData, 256);
                Send(c);
                break;
            }
            default:
                break;
        }
    }
    return true;
}

void CTsGamePeer::SendFrameQuery() {
    TsPack m(13);
    server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
}

// ---- Character deletion and rename -------------------------------------------------

// A successful deletion drops the character from the list the next login
// sends; a name the list does not hold changes nothing.
void CTsAuthPeer::ApplyDelete(const std::u16string& name, uint32_t result) {
    // The caller passes its answerResult, so a deletion the test wants refused leaves the list
    // unchanged.
    if (result != 0) return;
    for (size_t i = 0; i < characters.size(); ++i) {
        if (characters[i].name != name) continue;
        // Erasing shifts the later entries down, and the function returns at once, so at most one
        // character goes per request.
        characters.erase(characters.begin() + long(i));
        deleted.push_back(name);
        return;
    }
}

// A successful rename gives the listed character its new name and clears
// its play restriction.
void CTsAuthPeer::ApplyRename(const std::u16string& from, const std::u16string& to,
                              uint32_t result) {
    if (result != 0) return;
    for (TsCharacter& c : characters) {
        if (c.name != from) continue;
        c.name = to;
        // The login sends this value in message 7, so the next character list shows the change.
        c.value = 0;
        ++renamesApplied;
        return;
    }
}
