/*
 * Runs a client connection against a scripted server in memory, from the key exchange to
 * destruction. The fixture joins the connection, a transport that captures what it sends, and a
 * CTsMsgServer that deciphers those bytes and produces the replies. Bytes for the server go
 * through ToServer and bytes for the client through Deliver. Connect replaces both ends together,
 * since their cipher states have to advance in step. Received messages and callback codes are
 * recorded in shared state that SetUp clears.
 */
#include "MsgTestProtocol.h"

#include "Base/rtl/Log.h"
#include "FuzzSeed.h"
#include "HeapWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using Bytes = std::vector<uint8_t>;

class MsgConnTest : public testing::Test {
protected:
    // The handler and callback results are globals, so a test that sets one to 0 would carry it
    // into the next without this reset. The server is made before the key block because the block
    // holds its public value, which belongs to the same generator 2 and prime.
    void SetUp() override {
        TestProtocolRegister();
        TestReceived().clear();
        TestCallbackCodes().clear();
        g_testHandlerResult = 1;
        g_testCallbackResult = 1;
        server = NewServer();
        MsgKeySettings keys{};
        keys.generator = 2;
        memcpy(keys.prime, kTestPrime, 64);
        const Bytes pub = server->PublicValue();
        memcpy(keys.serverPublic, pub.data(), 64);
        MsgKeyBlockBuild(&keys, block);
    }
    void TearDown() override {
        // The connection has to go before the fixture's transport member does. A test that
        // destroys it itself sets conn to null so that this does not happen twice.
        if (conn) MsgConnDestroy(conn, 0, 0);
    }

    // The fixed prime and secret give each new server the same public value, so the key block
    // built once in SetUp also fits the servers that Connect makes.
    static std::unique_ptr<CTsMsgServer> NewServer() {
        return std::make_unique<CTsMsgServer>(TestPeerProtocol(), 2, kTestPrime, kTestServerSecret,
                                              32);
    }
    // A new connection whose key record the server has taken.
    void Connect() {
        // The old connection goes first, then its leftover bytes and its server, so the new pair
        // starts with an empty transport and fresh ciphers.
        if (conn) MsgConnDestroy(conn, 0, 0);
        transport.bytes.clear();
        server = NewServer();
        conn = MsgConnConnect(&transport, kTestProtocol, TestCallback, MSG_KEY_BLOCK_SIZE, block,
                              20, kTestSeed);
        ASSERT_NE(conn, nullptr);
        Bytes record = transport.Take();
        // The count restarts after the key record, so tests that check it see message flushes
        // alone.
        transport.sends = 0;
        ASSERT_TRUE(server->Receive(record.data(), uint32_t(record.size())));
    }
    // Connect, then the server's key reply delivered.
    void Open() {
        Connect();
        server->SendKeyReply(kTestRc4Key);
        ASSERT_EQ(Deliver(), 1u);
        ASSERT_EQ(MsgConnGetState(conn), MSG_CONN_READY);
    }
    // Hands over what the server has queued as one chunk. The result is 1 while the connection
    // goes on, even if the input ends inside a message, and 0 once it has ended.
    uint32_t Deliver() {
        Bytes out = server->TakeOutput();
        return MsgConnReceive(conn, out.data(), uint32_t(out.size()), nullptr);
    }
    // Flushes the client and hands its bytes to the server.
    void ToServer() {
        MsgConnFlush(conn);
        Bytes out = transport.Take();
        ASSERT_TRUE(server->Receive(out.data(), uint32_t(out.size())));
    }

    std::unique_ptr<CTsMsgServer> server;
    uint8_t block[MSG_KEY_BLOCK_SIZE];
    CCaptureTransport transport;
    MsgConn* conn = nullptr;
};

// The message of code 3 in both forms and on the wire.
const uint8_t kBlock3[3] = {7, 8, 9};
// Blocks of the two group entries of message 3. On the wire an entry is a 1-byte integer, 0x55 or
// 0x66 here, followed by its 2-byte block.
const uint8_t kPair1[2] = {1, 2};
const uint8_t kPair2[2] = {3, 4};

// Builds the fixed-size form: 4 + 4 + 4 + 12 + 4 + 4 + 4 bytes and two group entries of 4 + 2,
// together 48. A text shorter than 6 characters still takes the 12 bytes of its field, the 3-byte
// block is padded to its maximum of 4, and both entries are written whatever repeats says.
Bytes SendAllPacked(const char16_t* text, uint32_t repeats) {
    PackedBuilder p;
    p.U32(3).U32(0x11223344).U32(0xBEEF).Str(text, 6).U32(3).Bytes(kBlock3, 3).Zero(1).U32(repeats);
    p.U32(0x55).Bytes(kPair1, 2).U32(0x66).Bytes(kPair2, 2);
    return p.b;
}

// The same message on the wire takes 26 bytes: code 2, integers 4 and 2, length 2 with 4 bytes of
// text, count 2 with 3 bytes of block, group count 1 and 3 bytes for each entry. Padding and
// unused room are not sent.
const Bytes kSendAllWire = {0x03, 0x00, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0x02,
                            0x00, 'H',  0x00, 'i',  0x00, 0x03, 0x00, 0x07, 0x08,
                            0x09, 0x02, 0x55, 0x01, 0x02, 0x66, 0x03, 0x04};

TEST_F(MsgConnTest, KeyRecordCarriesPublicValueAndSecretGivesKey) {
    // Connects by hand because Connect would give the record to the server before it could be
    // examined.
    conn = MsgConnConnect(&transport, kTestProtocol, TestCallback, MSG_KEY_BLOCK_SIZE, block, 20,
                          kTestSeed);
    ASSERT_NE(conn, nullptr);
    Bytes record = transport.Take();
    ASSERT_GE(record.size(), 2u);
    EXPECT_EQ(record[0], 0);
    // The second byte is the length of the whole record, its 2-byte header included, so a 64-byte
    // public value gives the upper bound of 66.
    EXPECT_EQ(record[1], record.size());
    EXPECT_EQ((record.size() - 2) % 4, 0u);
    EXPECT_LE(record.size(), 66u);

    // Computed in Python from the described steps: a = the 512-bit random
    // number drawn from the seed 01..14 as five little-endian limbs (per limb:
    // x = limb, XOR 123459876 on the first pass, twice x = ((x * 48271 mod
    // 2^32) + x // 44488) mod 2^31, halves of the two x joined), A = 2^a mod p,
    // S = 2^secret mod p, K = S^a mod p (= A^secret mod p). The server's own
    // arithmetic must arrive at the same K from the record.
    const Bytes kExpectedA = {0xCD, 0xA7, 0xDD, 0xA3, 0x26, 0x64, 0xFE, 0x4A, 0xCF, 0x52, 0x5E,
                              0x83, 0x05, 0x5F, 0xD1, 0xED, 0x35, 0x33, 0x38, 0xBE, 0x1A, 0x38,
                              0x7E, 0x62, 0x98, 0x3F, 0x03, 0xBA, 0xDA, 0xAB, 0x95, 0x12, 0xBB,
                              0xEF, 0x50, 0x67, 0x3B, 0x34, 0x05, 0x58, 0x69, 0x4F, 0xFB, 0x80,
                              0x79, 0x65, 0x7E, 0x99, 0x86, 0x84, 0x94, 0x0C, 0x2F, 0xC8, 0xB1,
                              0xD7, 0xFF, 0xCD, 0x38, 0xF2, 0x5F, 0x02, 0x06, 0x0E};
    const Bytes kExpectedS = {0x7E, 0x35, 0xE7, 0xF2, 0xD0, 0x70, 0x96, 0xB8, 0x52, 0x1C, 0x78,
                              0xBB, 0xD2, 0x16, 0xE4, 0xDE, 0x7F, 0x77, 0xBC, 0x54, 0xED, 0xA7,
                              0x58, 0x43, 0x00, 0x75, 0xFB, 0x42, 0xFF, 0x3B, 0xA7, 0x14, 0xA7,
                              0xED, 0xE0, 0x21, 0x40, 0xA6, 0x86, 0x73, 0x0F, 0x91, 0x86, 0x55,
                              0x31, 0x31, 0x3C, 0x21, 0x03, 0x26, 0x2D, 0x08, 0xED, 0xA0, 0x17,
                              0x51, 0x0B, 0xA8, 0x29, 0x5B, 0xD3, 0xA5, 0xF7, 0x97};
    const Bytes kExpectedK20 = {0xDA, 0xCD, 0xE9, 0xDB, 0xFF, 0xAF, 0xA4, 0x05, 0x02, 0x39,
                                0xAD, 0xCC, 0x72, 0x33, 0xD3, 0xB7, 0x8C, 0x8C, 0x98, 0x9A};
    EXPECT_EQ(Bytes(record.begin() + 2, record.end()), kExpectedA);
    EXPECT_EQ(server->PublicValue(), kExpectedS);
    ASSERT_TRUE(server->Receive(record.data(), uint32_t(record.size())));
    EXPECT_EQ(Bytes(server->SharedLow(), server->SharedLow() + 20), kExpectedK20);

    // Sending the record does not make the connection ready. The server's reply does, and it runs
    // the callback once with code 0.
    EXPECT_EQ(MsgConnGetState(conn), MSG_CONN_KEY_SENT);
    server->SendKeyReply(kTestRc4Key);
    EXPECT_EQ(Deliver(), 1u);
    EXPECT_EQ(MsgConnGetState(conn), MSG_CONN_READY);
    EXPECT_EQ(TestCallbackCodes(), std::vector<uint32_t>{0});
}

TEST_F(MsgConnTest, BothDirectionsStartTheKeystreamFromTheSameKey) {
    Open();
    Bytes packed = SendAllPacked(u"Hi", 2);
    ASSERT_EQ(MsgConnSendPacked(conn, uint32_t(packed.size()), packed.data()), MSG_SEND_OK);
    MsgConnFlush(conn);
    Bytes sent = transport.Take();
    ASSERT_EQ(sent.size(), kSendAllWire.size());

    // The first keystream bytes of the mixed key A0..B3 (the Python model of
    // the key mixing and RC4 described at the keystream test of MsgUtil).
    const uint8_t ks[2] = {0x56, 0xD3};
    // XOR with the known plaintext uncovers the keystream: the low code byte 3 leaves as 0x03 ^
    // 0x56 = 0x55.
    EXPECT_EQ(sent[0] ^ kSendAllWire[0], ks[0]);
    EXPECT_EQ(sent[1] ^ kSendAllWire[1], ks[1]);

    const uint8_t wire[2] = {5, 0};
    server->SendWire(wire, 2);
    Bytes fromServer = server->TakeOutput();
    // The client has sent 26 bytes by now, yet the server's first byte meets keystream byte 0x56
    // again: 5 ^ 0x56 = 0x53. So each direction needs its own cipher state; a shared one would
    // have moved on and decipher this message wrongly.
    EXPECT_EQ(fromServer[0] ^ 5, ks[0]);
    EXPECT_EQ(MsgConnReceive(conn, fromServer.data(), 2, nullptr), 1u);
    ASSERT_EQ(TestReceived().size(), 1u);
}

TEST_F(MsgConnTest, WordsAndPackedFormsGiveTheSameWire) {
    Open();
    // One word per field in definition order, holding the value itself or a pointer to the text or
    // block. Group entries follow their count directly, two words each.
    const uintptr_t words[] = {3,
                               0x11223344,
                               0xABCDBEEF,  // only the low two bytes travel
                               reinterpret_cast<uintptr_t>(u"Hi"),
                               3,
                               reinterpret_cast<uintptr_t>(kBlock3),
                               2,
                               0x55,
                               reinterpret_cast<uintptr_t>(kPair1),
                               0x66,
                               reinterpret_cast<uintptr_t>(kPair2)};
    Bytes packed = SendAllPacked(u"Hi", 2);
    ASSERT_EQ(packed.size(), kSendAllPacked);

    ASSERT_EQ(MsgConnSendWords(conn, words, std::size(words)), MSG_SEND_OK);
    ASSERT_EQ(MsgConnSendPacked(conn, uint32_t(packed.size()), packed.data()), MSG_SEND_OK);
    ToServer();
    ASSERT_EQ(server->received.size(), 2u);
    EXPECT_EQ(server->received[0], packed);
    EXPECT_EQ(server->received[1], packed);

    // The exact wire bytes, checked on the plaintext the server decrypts.
    Bytes twice = kSendAllWire;
    twice.insert(twice.end(), kSendAllWire.begin(), kSendAllWire.end());
    EXPECT_EQ(server->plainIn, twice);
}

TEST_F(MsgConnTest, GroupCountZeroEndsTheMessage) {
    Open();
    // With a count of 0 the block pointer may be null, and with a group count of 0 no entry words
    // follow, so seven words are a complete message.
    const uintptr_t words[] = {3, 1, 2, reinterpret_cast<uintptr_t>(u""), 0, 0, 0};
    ASSERT_EQ(MsgConnSendWords(conn, words, std::size(words)), MSG_SEND_OK);
    // This buffer still holds both group entries; the sender has to stop at the group count of 0
    // and leave them out.
    Bytes packed = SendAllPacked(u"", 0);
    ASSERT_EQ(MsgConnSendPacked(conn, uint32_t(packed.size()), packed.data()), MSG_SEND_OK);
    // Code, u32, 2-byte integer, empty string, count, group count; the
    // packed message also carries its 3-byte block.
    EXPECT_EQ(MsgConnGetPending(conn), (2u + 4 + 2 + 2 + 2 + 1) * 2 + 3);
    ToServer();
    ASSERT_EQ(server->received.size(), 2u);
    // Offset 32 is the group count, behind the code, two integers, 12 bytes of string, the count
    // and the padded block.
    EXPECT_EQ(server->received[1][4 + 4 + 4 + 12 + 4 + 4], 0);
}

TEST_F(MsgConnTest, StringAtItsMaximumIsRefusedWithoutSending) {
    Open();
    struct Case {
        const char16_t* text;
        uint32_t result;
    };
    // The field holds 6 characters including the terminator, so 5 is the longest text accepted.
    const Case cases[] = {{u"12345", MSG_SEND_OK},
                          {u"123456", MSG_SEND_REJECTED},
                          {u"a much longer user text", MSG_SEND_REJECTED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::u16string(c.text).size());
        const uintptr_t words[] = {3, 1, 2, reinterpret_cast<uintptr_t>(c.text), 0, 0, 0};
        EXPECT_EQ(MsgConnSendWords(conn, words, std::size(words)), c.result);
        Bytes packed = SendAllPacked(c.text, 0);
        packed.resize(kSendAllPacked);  // a full field has no terminator
        EXPECT_EQ(MsgConnSendPacked(conn, uint32_t(packed.size()), packed.data()), c.result);
        // An accepted pair is 13 bytes of fixed parts and 5 * 2 of text in each form, plus 3 block
        // bytes in the packed one: 49. A rejected pair must leave nothing, because part of a
        // message in the buffer would shift everything the server reads after it.
        EXPECT_EQ(MsgConnGetPending(conn), c.result == MSG_SEND_OK ? 2u * (13 + 10) + 3 : 0u);
        ToServer();
    }
    // Both messages come from the first case.
    EXPECT_EQ(server->received.size(), 2u);
}

TEST_F(MsgConnTest, LargeMessageLeavesInSeveralFlushesInOrder) {
    Open();
    PackedBuilder p;
    p.U32(9).U32(8);
    for (uint32_t i = 0; i < 8 * 500; ++i) p.b.push_back(uint8_t(i * 7));
    ASSERT_EQ(MsgConnSendPacked(conn, uint32_t(p.b.size()), p.b.data()), MSG_SEND_OK);
    // The message takes 2 + 1 + 4000 = 4003 bytes on the wire, more than two send buffers. A full
    // buffer is flushed inside the send call; the rest waits for the flush in ToServer, which
    // makes the third send.
    EXPECT_EQ(transport.sends, 2u);
    EXPECT_EQ(MsgConnGetPending(conn), 2 + 1 + 4000 - 2 * MSG_SEND_BUFFER_SIZE);
    ToServer();
    EXPECT_EQ(transport.sends, 3u);
    ASSERT_EQ(server->received.size(), 1u);
    EXPECT_EQ(server->received[0], p.b);
}

TEST_F(MsgConnTest, SendBeforeTheKeyReplyDoesNothing) {
    Connect();
    const uintptr_t words[] = {3, 1, 2, reinterpret_cast<uintptr_t>(u"x"), 0, 0, 0};
    // MSG_SEND_OK does not mean that anything was stored: before the key reply the message is
    // neither buffered nor sent.
    EXPECT_EQ(MsgConnSendWords(conn, words, std::size(words)), MSG_SEND_OK);
    EXPECT_EQ(MsgConnGetPending(conn), 0u);
    EXPECT_TRUE(transport.bytes.empty());
}

TEST_F(MsgConnTest, ServerMessagesArriveInPackedForm) {
    Open();
    const uint8_t block3[3] = {0xA, 0xB, 0xC};
    const uint8_t arr[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    PackedBuilder all;
    // Two of at most four 4-byte elements are used. The comparison below includes the 8 bytes
    // behind them, which have to arrive as zeros.
    all.U32(1).U32(0xDEADBEEF).U32(0x1234).Bytes(block3, 3).U32(2).Bytes(arr, 8).Zero(8);
    all.Str(u"seven77", 8);  // maximum - 1 characters
    server->SendPacked(all.b.data(), uint32_t(all.b.size()));
    ASSERT_EQ(Deliver(), 1u);
    ASSERT_EQ(TestReceived().size(), 1u);
    EXPECT_EQ(TestReceived()[0], all.b);

    Open();
    TestReceived().clear();
    PackedBuilder group;
    group.U32(2).U32(1).U32(2).U32(3).U32(4).U32(5).U32(0xFE).U32(0xABCDEF).U32(3);
    // The text fills 3 bytes of a 10-byte block, and two of three group entries are used. An entry
    // is a 4-byte integer and 4 characters, 12 bytes, so the last Zero covers the third.
    group.Bytes("abc", 3).Zero(7).U32(2);
    group.U32(10).Str(u"x", 4).U32(11).Str(u"yz", 4).Zero(12);
    server->SendPacked(group.b.data(), uint32_t(group.b.size()));
    const uint8_t empty[4] = {5, 0, 0, 0};
    server->SendPacked(empty, 4);
    ASSERT_EQ(Deliver(), 1u);
    ASSERT_EQ(TestReceived().size(), 2u);
    EXPECT_EQ(TestReceived()[0], group.b);
    EXPECT_EQ(TestReceived()[1], Bytes(empty, empty + 4));
}

// The server's stream: key reply, then messages of every field type.
Bytes ServerStream(CTsMsgServer& server) {
    // The reply has to come first. It takes 22 bytes, which are type, length and 20 bytes of key,
    // so the messages start at offset 22; the chunking test relies on that.
    server.SendKeyReply(kTestRc4Key);
    PackedBuilder all;
    const uint8_t arr[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    all.U32(1).U32(0x01020304).U32(0xFFFF).Bytes("xyz", 3).U32(4).Bytes(arr, 16).Str(u"abcdefg", 8);
    server.SendPacked(all.b.data(), uint32_t(all.b.size()));
    PackedBuilder group;
    group.U32(2).U32(7).U32(8).U32(9).U32(10).U32(11).U32(0x80).U32(0x808080).U32(1);
    group.Bytes("q", 1).Zero(9).U32(3);
    group.U32(1).Str(u"a", 4).U32(2).Str(u"", 4).U32(3).Str(u"ccc", 4);
    server.SendPacked(group.b.data(), uint32_t(group.b.size()));
    const uint8_t empty[4] = {5, 0, 0, 0};
    server.SendPacked(empty, 4);
    PackedBuilder none;
    none.U32(2).U32(1).U32(2).U32(3).U32(4).U32(5).U32(6).U32(7).U32(0).Zero(10).U32(0).Zero(36);
    server.SendPacked(none.b.data(), uint32_t(none.b.size()));
    return server.TakeOutput();
}

TEST_F(MsgConnTest, AnyChunkingGivesTheSameMessages) {
    Connect();
    const Bytes stream = ServerStream(*server);
    // For the receive fuzzer: a mode byte (fuzzer's own key reply, 16-byte
    // chunks) and the messages deciphered, as it enciphers them itself.
    if (stream.size() > 22) {
        Bytes seed = {32};
        seed.resize(1 + stream.size() - 22);
        uint8_t mixed[20];
        // RC4 only XORs its keystream, so running the same mixed key over the enciphered bytes
        // gives the plaintext back. It must begin with the first byte after the reply, where the
        // server's cipher starts.
        TsConnKeyMix(kTestRc4Key, 20, mixed);
        TsRc4 cipher;
        TsRc4Key(cipher, mixed, 20);
        memcpy(seed.data() + 1, stream.data() + 22, stream.size() - 22);
        TsRc4Run(cipher, seed.data() + 1, uint32_t(stream.size() - 22));
        FuzzSeedWrite("MsgConnReceiveFuzz", "messages", seed.data(), seed.size());
    }
    // Delivery in one chunk sets the result that the split runs are compared with.
    ASSERT_EQ(MsgConnReceive(conn, stream.data(), uint32_t(stream.size()), nullptr), 1u);
    const auto whole = TestReceived();
    ASSERT_EQ(whole.size(), 4u);

    // Each split is the end offset of a chunk, and what is left of the stream goes last. One
    // recorded stream can be replayed because Connect uses the same seed and server secret each
    // time, which leads to the same keys. A chunk that ends inside a field still has to return 1.
    auto run = [&](const std::vector<uint32_t>& splits) {
        Connect();
        TestReceived().clear();
        uint32_t at = 0;
        for (uint32_t end : splits) {
            ASSERT_EQ(MsgConnReceive(conn, stream.data() + at, end - at, nullptr), 1u) << at;
            at = end;
        }
        ASSERT_EQ(MsgConnReceive(conn, stream.data() + at, uint32_t(stream.size()) - at, nullptr),
                  1u);
        EXPECT_EQ(TestReceived(), whole);
    };
    // Inside the key reply, the code, a count, a string length, a string,
    // a block, the group count, and one byte at a time.
    const std::vector<std::vector<uint32_t>> table = {
        {1}, {2, 12}, {21}, {22, 23}, {25, 27, 28, 31}, {33, 34, 40, 41}, {50, 61, 62, 70},
    };
    // The first message starts at 22 and its count at 33, so a chunk end of 34 falls between the
    // two count bytes. Its text starts at 53, so 62 comes after 9 bytes of it and cuts a character
    // in half.
    for (const auto& splits : table) {
        SCOPED_TRACE(splits.front());
        run(splits);
    }
    std::vector<uint32_t> each;
    for (uint32_t i = 1; i < stream.size(); ++i) each.push_back(i);
    run(each);
    // Every two-chunk split.
    for (uint32_t i = 1; i < stream.size(); ++i) {
        SCOPED_TRACE(i);
        run({i});
    }
}

bool LogHas(LogQueueRec* reader, const char16_t* text) {
    uint32_t level = 0;
    bool found = false;
    // Reads the queue to its end instead of stopping at the first match, so a later call would see
    // new lines only.
    while (const char16_t* line = LogQueueRead(reader, &level))
        if (std::u16string(line).find(text) != std::u16string::npos) found = true;
    return found;
}

TEST_F(MsgConnTest, MalformedServerMessagesBreakTheConnection) {
    struct Case {
        const char* name;
        Bytes wire;
        uint32_t handled;  // messages delivered before the break
    };
    // The count and length cases are well formed up to their last value. In message 1 the count 5
    // exceeds its maximum of 4, and the length 8 fills the 8-character field, leaving no room for
    // a terminator. In message 2 the group count 4 exceeds 3.
    const Case cases[] = {
        {"unknown code", {0x63, 0x00}, 0},
        {"code beyond the table", {0xFF, 0xFF, 1, 2}, 0},
        {"count above maximum", {1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 5, 0}, 0},
        {"string at maximum", {1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 8, 0}, 0},
        {"group count above maximum",
         {2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 7, 8, 9, 0, 0, 4},
         0},
        {"handler stops", {5, 0, 6, 0, 1, 0, 0, 0, 5, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        TestReceived().clear();
        // Opened before the delivery so that the queue holds the lines it causes.
        LogQueueRec* log = LogQueueOpen(0);
        server->SendWire(c.wire.data(), uint32_t(c.wire.size()));
        EXPECT_EQ(Deliver(), 0u);
        EXPECT_EQ(TestReceived().size(), c.handled);
        // In the handler case messages 5 and 6 are both delivered and the 5 behind them is not.
        // That break is not required to leave a log line.
        if (c.handled == 0) {
            EXPECT_TRUE(LogHas(log, u"MsgConn"));
        }
        LogQueueClose(log);
        // The connection stays broken.
        const uint8_t ok[2] = {5, 0};
        server->SendWire(ok, 2);
        EXPECT_EQ(Deliver(), 0u);
    }
}

TEST_F(MsgConnTest, HandshakeRecords) {
    struct Case {
        const char* name;
        Bytes record;
        uint32_t result;
        std::vector<uint32_t> codes;
    };
    // A record is its type, its total length and its data. The key reply must give 22 as its
    // length. A refusal carries a 4-byte little-endian code, so 34 12 00 00 is 0x1234 and a total
    // length of 4 is too short. An incomplete record is no error: the result 1 means that more
    // bytes are awaited.
    const Case cases[] = {
        {"reply of wrong length", {1, 21, 0}, 0, {}},
        {"raw record of type 0", {0, 2}, 0, {}},
        {"unknown type", {3, 2}, 0, {}},
        {"length below header", {2, 1}, 0, {}},
        {"refusal", {2, 6, 0x34, 0x12, 0, 0}, 0, {0x1234}},
        {"short refusal", {2, 4, 1, 2}, 0, {}},
        {"half a record waits", {1, 22, 5, 6}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect();
        TestCallbackCodes().clear();
        EXPECT_EQ(MsgConnReceive(conn, c.record.data(), uint32_t(c.record.size()), nullptr),
                  c.result);
        EXPECT_EQ(TestCallbackCodes(), c.codes);
        // The refusal runs the callback, but like the other cases it leaves the state as it was.
        EXPECT_EQ(MsgConnGetState(conn), MSG_CONN_KEY_SENT);
    }

    // A callback result of 0 ends the connection at the key reply.
    Connect();
    g_testCallbackResult = 0;
    server->SendKeyReply(kTestRc4Key);
    EXPECT_EQ(Deliver(), 0u);
}

TEST_F(MsgConnTest, FlushListHonoursPacing) {
    Open();
    MsgFlushList* list = MsgFlushListCreate(0);
    // Infinity means that nothing on the list waits for a flush; zero or less, as below after the
    // send, means that one is due now.
    EXPECT_TRUE(std::isinf(MsgFlushListSecondsToNext(list)));
    MsgConnSetFlushList(conn, list);
    MsgConnSetPacing(conn, 100000, 1);
    const uintptr_t words[] = {3, 1, 2, reinterpret_cast<uintptr_t>(u""), 0, 0, 0};
    ASSERT_EQ(MsgConnSendWords(conn, words, std::size(words)), MSG_SEND_OK);
    EXPECT_LE(MsgFlushListSecondsToNext(list), 0.0);
    MsgFlushListRun(list);
    EXPECT_EQ(MsgConnGetPending(conn), 0u);
    EXPECT_TRUE(std::isinf(MsgFlushListSecondsToNext(list)));

    // The window of one flush is full: the next run holds the bytes back.
    ASSERT_EQ(MsgConnSendWords(conn, words, std::size(words)), MSG_SEND_OK);
    MsgFlushListRun(list);
    EXPECT_NE(MsgConnGetPending(conn), 0u);
    EXPECT_FALSE(std::isinf(MsgFlushListSecondsToNext(list)));
    // The list goes while the connection still has bytes waiting. The connection must stay usable
    // afterwards, for the delay call here and for TearDown.
    MsgFlushListDestroy(list);
    MsgConnSetDelay(conn, 0);
    EXPECT_EQ(transport.lastDelay, 0u);
}

TEST_F(MsgConnTest, DestroyClosesTheTransportWhenAsked) {
    Open();
    // The second argument asks for the transport to be closed as well; the other tests pass 0.
    MsgConnDestroy(conn, 1, 0);
    conn = nullptr;
    EXPECT_EQ(transport.destroyed, 1u);
}

// Plaintext does not stay in a connection's memory: each flush wipes what it
// took from the send buffer, also when a long message flushes part-way, and
// destroying the connection wipes its whole block (key material, both
// cipher states, unsent text, the last message read) before it is freed.
TEST_F(MsgConnTest, PlaintextIsWipedByFlushAndDestroy) {
    const std::string secret = HeapWatchUtf16("Pw7x!");
    std::string pattern;  // bytes of the long message's blocks, as sent
    for (uint32_t i = 0; i < 24; ++i) pattern.push_back(char(0x80 | (i * 13)));
    // Built before Open because the watch only knows blocks allocated while it exists, and the
    // connection's block has to be one of them. The test's own vectors hold the same bytes but do
    // not come from the watched heap, so they add no hits.
    CHeapWatch watch({secret, pattern});
    struct Seen {
        const void* conn;
        uint32_t nonZero = 0;
        uint32_t size = 0;
    } seen{nullptr};
    watch.onFreeContext = &seen;
    // Runs before the watch searches the block. It picks out the connection's block by its address
    // and counts the bytes that are not 0, which also catches leftovers that match neither search
    // string, such as key material.
    watch.onFree = [](const uint8_t* block, uint32_t size, void* context) {
        auto* s = static_cast<Seen*>(context);
        if (block != s->conn) return;
        s->size = size;
        for (uint32_t i = 0; i < size; ++i) s->nonZero += block[i] != 0;
    };
    Open();
    seen.conn = conn;

    Bytes packed = SendAllPacked(u"Pw7x!", 2);
    ASSERT_EQ(MsgConnSendPacked(conn, uint32_t(packed.size()), packed.data()), MSG_SEND_OK);
    EXPECT_EQ(watch.LiveHits(), 1u);  // waiting in the send buffer: the watch sees it
    ToServer();
    ASSERT_EQ(server->received.size(), 1u);
    EXPECT_EQ(server->received[0], packed);
    EXPECT_EQ(watch.LiveHits(), 0u);

    // Two buffers' worth and a tail: the flushes inside the send wipe too.
    transport.sends = 0;
    PackedBuilder big;
    big.U32(9).U32(8);
    // Repeats the 24-byte pattern end to end. Any 47 consecutive bytes of it contain one whole
    // copy, so a tail of that length in the send buffer is enough for the watch to find.
    for (uint32_t i = 0; i < 8 * 500; ++i) big.b.push_back(char(0x80 | ((i % 24) * 13)));
    ASSERT_EQ(MsgConnSendPacked(conn, uint32_t(big.b.size()), big.b.data()), MSG_SEND_OK);
    ASSERT_EQ(transport.sends, 2u);
    // LiveHits counts blocks, not occurrences, so several copies in one buffer still give 1.
    EXPECT_EQ(watch.LiveHits(), 1u);  // only the tail waits
    ToServer();
    EXPECT_EQ(watch.LiveHits(), 0u);

    // A message read and one left unsent go with the connection.
    PackedBuilder all;
    all.U32(1).U32(7).U32(8).Bytes("abc", 3).U32(0).Zero(16).Str(u"Pw7x!", 8);
    server->SendPacked(all.b.data(), uint32_t(all.b.size()));
    ASSERT_EQ(Deliver(), 1u);
    ASSERT_EQ(MsgConnSendPacked(conn, uint32_t(packed.size()), packed.data()), MSG_SEND_OK);
    MsgConnDestroy(conn, 0, 0);
    conn = nullptr;
    // Guards the next check: had the callback not met the connection's block, nonZero would be 0
    // without proving anything. A size above that of the send buffer also fits a block that
    // contains the buffer.
    EXPECT_GT(seen.size, uint32_t(MSG_SEND_BUFFER_SIZE));
    EXPECT_EQ(seen.nonZero, 0u);
    EXPECT_EQ(watch.FreedHits(), 0u);
    EXPECT_EQ(watch.LiveHits(), 0u);
}

TEST(MsgConnOpenTest, UnregisteredProtocolGivesNull) {
    CCaptureTransport t;
    EXPECT_EQ(MsgConnConnect(&t, 99, TestCallback, 0, nullptr, 20, kTestSeed), nullptr);
    EXPECT_TRUE(t.bytes.empty());
}

TEST(MsgConnOpenTest, BuiltInKeyBlockCanBeReplaced) {
    uint32_t size = 0;
    const uint8_t* block = MsgKeyBlockGet(&size);
    ASSERT_EQ(size, MSG_KEY_BLOCK_SIZE);
    // Offset 4 of the block holds the generator and offsets 8 to 71 the prime.
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[4], 2);
    // The built-in group is the servers'.
    EXPECT_EQ(Bytes(block + 8, block + 72), Bytes(kTsServerPrime, kTsServerPrime + 64));
    MsgKeySettings mine{};
    mine.generator = 5;
    mine.prime[0] = 0x17;
    MsgKeyBlockSet(&mine);
    EXPECT_EQ(MsgKeyBlockGet(nullptr)[4], 5);
    EXPECT_EQ(MsgKeyBlockGet(nullptr)[8], 0x17);
    // The key block is shared by the process, so the built-in one has to be restored for whatever
    // runs next.
    MsgKeyBlockSet(nullptr);
    EXPECT_EQ(MsgKeyBlockGet(nullptr)[4], 2);
}

using MsgConnDeathTest = MsgConnTest;

// Googletest runs suites whose names end in DeathTest first; the alias gives this case such a name
// and keeps the fixture.
TEST_F(MsgConnDeathTest, OutgoingMismatchIsFatal) {
    Open();
    // Message 3 needs seven words up to its group count. Three words end too early, and in the
    // second case the eighth is left over because a group count of 0 ends the message. The 3 in
    // the expected text is the message code.
    const uintptr_t shortWords[] = {3, 1, 2};
    EXPECT_EXIT(MsgConnSendWords(conn, shortWords, 3), testing::ExitedWithCode(1), "MsgDefErr: 3");
    const uintptr_t longWords[] = {3, 1, 2, reinterpret_cast<uintptr_t>(u""), 0, 0, 0, 9};
    EXPECT_EXIT(MsgConnSendWords(conn, longWords, 8), testing::ExitedWithCode(1), "MsgDefErr: 3");
    // Code 4 has no send definition, so the lookup in the channel's table ends the process, hence
    // the different text.
    const uint8_t unknown[4] = {4, 0, 0, 0};
    EXPECT_EXIT(MsgConnSendPacked(conn, 4, unknown), testing::ExitedWithCode(1), "MsgChannel");
}

}  // namespace
