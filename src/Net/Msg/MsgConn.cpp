// Message connections: key exchange, RC4 in both directions, marshalling of
// outgoing messages into a send buffer, and a parser of the incoming byte
// stream that can stop at any byte and resume with the next chunk.
//
// Bytes from the server are outside input: a malformed record or message
// breaks the connection with a log line. Outgoing messages that do not
// match their definition are program errors and fatal; a string longer
// than its field (user text) is refused with an error result.

#include "Net/Msg/Msg.h"

#include "Base/rtl/BigNum.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "Net/Msg/MsgUtil.h"
#include "Net/Msg/TvkEncrypt.h"

#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kPerfOverhead = 52;
constexpr uint32_t kDecryptChunk = 2048;
constexpr uint32_t kRecordKeyReply = 1;
constexpr uint32_t kRecordRefusal = 2;
// Two header bytes and the 20 bytes (MSG_KEY_BYTES) that pDispatchRecord mixes into the key.
constexpr uint32_t kKeyReplyLength = 22;

}  // namespace

// One connection, allocated as a single block with its incoming message buffer behind it.
// MsgConnConnect constructs it in place, so it must go through MsgConnDestroy, not delete. The
// parse fields hold the position inside a half-received message, the ciphers the position in each
// byte stream.
struct MsgConn {
    CMsgTransport* socket = nullptr;
    uint32_t protocolId = 0;
    MsgProtocol* protocol = nullptr;
    ListLink<MsgConn> flushLink;
    MsgFlushList* flushList = nullptr;
    // Parse state of the incoming message.
    const MsgRecvEntry* entry = nullptr;
    uint32_t desc = 0;
    uint32_t repeatFirst = 0;
    // Includes the repetition in progress, so the last one runs at 1.
    uint32_t repeatsLeft = 0;
    // Progress inside the current field: 32-bit values for the U32 types, bytes for blocks and
    // strings.
    uint32_t fieldDone = 0;
    // Byte length of the string being read, kNone until its prefix has arrived; 0 is a valid
    // length.
    uint32_t fieldLength = kNone;
    uint32_t blockLength = 0;    // bytes of the variable block announced by its count
    uint32_t blockReserved = 0;  // bytes the packed form reserves for it
    // Cleared at the first failure and not set again, so a broken connection refuses all later
    // data.
    uint32_t recvEnabled = 1;
    uint32_t sendEnabled = 1;
    uint8_t* outCursor = nullptr;
    uint32_t sendCount = 0;
    MsgByteReader reader{};
    MsgPacing pacing;
    uint32_t state = MSG_CONN_KEY_SENT;
    MsgConnProc callback = nullptr;
    // Holds the seed at first, then the leading bytes of the shared secret, which the server's
    // reply is combined with.
    uint8_t keyMaterial[MSG_KEY_BYTES] = {};
    MsgRc4 recvCipher{};
    MsgRc4 sendCipher{};
    uint8_t sendBuffer[MSG_SEND_BUFFER_SIZE];
    // A handshake record not yet complete (records are at most 255 bytes).
    uint8_t record[256];
    uint32_t recordCount = 0;
    uint32_t messageSize = 0;
    uint8_t* message = nullptr;  // the block after this record
};

// Connections with unsent bytes: a send links one, MsgFlushListRun unlinks it once its buffer is
// empty. Times are in milliseconds.
struct MsgFlushList {
    List<MsgConn> conns;
    uint32_t lastRun = 0;
    uint32_t period = 0;
};

namespace {

[[noreturn]] void pDefErr(uint32_t code) {
    static char s_text[32];
    StrPrintfA(s_text, sizeof(s_text), "MsgDefErr: %u", code);
    ASSERTMSG(false, s_text);
    __builtin_unreachable();
}

uint32_t pNow() { return TimeGetRealMs(); }

// ---- Sending -------------------------------------------------------------------

void pFlush(MsgConn* c) {
    MsgPacingRecord(&c->pacing, pNow());
    ASSERTMSG(c->state == MSG_CONN_READY, "MsgConn: flush before the key exchange");
    const uint32_t n = c->sendCount;
    if (!n) return;
    uint8_t copy[MSG_SEND_BUFFER_SIZE];
    // RC4 is a running stream: every byte has to be encrypted once, in the order it is sent, or
    // the peer's cipher falls out of step.
    MsgRc4Crypt(&c->sendCipher, n, c->sendBuffer, copy);
    // The plaintext (a login's password, say) does not wait in the buffer
    // for later messages to overwrite it.
    MemWipe(c->sendBuffer, n);
    if (c->socket) c->socket->Send(copy, n);
    c->sendCount = 0;
    if (PropIsInteractive()) MsgPerfAdd(MSG_PERF_SENT, n + kPerfOverhead);
}

// Checks a message without writing it.
struct CheckSink {
    void Put(const void*, uint32_t) {}
};

// Appends to the send buffer, flushing whenever it fills.
struct ConnSink {
    MsgConn* c;
    void Put(const void* data, uint32_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        while (size) {
            // Checked before copying, so an exactly full buffer waits for the next byte or a
            // flush. With 1400 bytes pending, a Put of 100 copies 60, flushes 1460 and leaves 40.
            // This flush does not ask the pacing.
            if (c->sendCount == MSG_SEND_BUFFER_SIZE) pFlush(c);
            uint32_t n = MSG_SEND_BUFFER_SIZE - c->sendCount;
            if (n > size) n = size;
            MemCopy(c->sendBuffer + c->sendCount, p, n);
            c->sendCount += n;
            p += n;
            size -= n;
        }
    }
};

template <class Sink>
void pPutLe(Sink& sink, uint32_t v, uint32_t bytes) {
    uint8_t b[4];
    ByteStore32(b, v);
    sink.Put(b, bytes);
}

uint32_t pRejectString(uint32_t code, uint32_t field, uint32_t max) {
    LogPrintfA(kLogError, "MsgConn: message %u field %u: text of %u or more characters refused",
               code, field, max);
    return MSG_SEND_REJECTED;
}

// Characters before the terminator within max characters, or kNone.
uint32_t pStringLength(const uint8_t* p, uint32_t max) {
    // The terminator has to lie within max, so a field of 16 takes up to 15 characters. Bytes are
    // compared singly, so the text needs no alignment.
    for (uint32_t i = 0; i < max; ++i)
        if (p[2 * i] == 0 && p[2 * i + 1] == 0) return i;
    return kNone;
}

template <class Sink>
uint32_t pWalkWords(const MsgSendEntry* e, const uintptr_t* words, uint32_t count, Sink& sink) {
    // Runs twice per send, first with CheckSink and then with ConnSink, so its course may depend
    // on nothing but the message. w is the next word, i the next field.
    const uint32_t code = e->definition[0];
    pPutLe(sink, code, 2);
    uint32_t w = 1, i = 1, groupFirst = 0, groupLeft = 0, blockLength = 0;
    auto need = [&](uint32_t k) {
        if (w + k > count) pDefErr(code);
    };
    for (;;) {
        if (i >= e->n) {
            // groupLeft counts the pass just finished: a count of 3 jumps back twice.
            if (groupLeft > 1) {
                --groupLeft;
                i = groupFirst;
                continue;
            }
            break;
        }
        const MsgFieldDesc d = e->definition[i];
        const uint32_t s = MsgFieldSize(d);
        switch (MsgFieldType(d)) {
            case MSG_FIELD_U32:
            case MSG_FIELD_U32_ALT:
            case MSG_FIELD_U32X2:
            case MSG_FIELD_U32X3: {
                const uint32_t k = MsgFieldType(d) <= 1 ? 1 : MsgFieldType(d);
                need(k);
                // Each 32-bit value takes a machine word of its own here, even where that is 64
                // bits wide.
                for (uint32_t j = 0; j < k; ++j) pPutLe(sink, uint32_t(words[w++]), 4);
                break;
            }
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_ALT:
                need(1);
                pPutLe(sink, uint32_t(words[w++]), s);
                break;
            case MSG_FIELD_BLOCK:
            case MSG_FIELD_BLOCK_ALT: {
                need(1);
                // The word is a pointer, read in both passes, so the data must stay valid and
                // unchanged during the call.
                const void* p = reinterpret_cast<const void*>(words[w++]);
                if (!p) pDefErr(code);
                sink.Put(p, s);
                break;
            }
            case MSG_FIELD_COUNT: {
                need(1);
                const uintptr_t v = words[w++];
                ASSERTMSG(v <= s, "MsgConn: count above its maximum");
                pPutLe(sink, uint32_t(v), 2);
                // The wire carries the element count and the block needs bytes: 5 elements with a
                // shift of 2 make 20.
                blockLength = uint32_t(v) << MsgFieldShift(d);
                break;
            }
            case MSG_FIELD_VARBLOCK:
            case MSG_FIELD_VARBLOCK_ALT: {
                need(1);
                const void* p = reinterpret_cast<const void*>(words[w++]);
                // A null pointer is accepted for an empty block.
                if (blockLength && !p) pDefErr(code);
                sink.Put(p, blockLength);
                break;
            }
            case MSG_FIELD_STRING: {
                need(1);
                const uint8_t* p = reinterpret_cast<const uint8_t*>(words[w++]);
                if (!p) pDefErr(code);
                const uint32_t len = pStringLength(p, s);
                if (len == kNone) return pRejectString(code, i, s);
                // On the wire a string is its character count and the characters, without the
                // terminator.
                pPutLe(sink, len, 2);
                sink.Put(p, 2 * len);
                break;
            }
            case MSG_FIELD_GROUP: {
                need(1);
                const uintptr_t v = words[w++];
                ASSERTMSG(v <= s, "MsgConn: repeat count above its maximum");
                pPutLe(sink, uint32_t(v), 1);
                if (!v) {
                    // No repetitions: leave through the end test above. The caller must then pass
                    // no words for the group's fields, or the final count check fails.
                    i = e->n;
                    groupLeft = 0;
                    continue;
                }
                groupFirst = i + 1;
                groupLeft = uint32_t(v);
                break;
            }
            default:
                ASSERTMSG(false, "MsgConn: unknown field type");
        }
        ++i;
    }
    if (w != count) pDefErr(code);
    return MSG_SEND_OK;
}

template <class Sink>
uint32_t pWalkPacked(const MsgSendEntry* e, const uint8_t* p, uint32_t size, Sink& sink) {
    // Produces the same wire bytes as pWalkWords from the packed structure, where each variable
    // part is followed by padding up to its maximum; pos moves by the reserved size while only the
    // used bytes go to the sink.
    const uint32_t code = e->definition[0];
    pPutLe(sink, code, 2);
    uint32_t pos = 4, i = 1, groupFirst = 0, groupLeft = 0, groupCount = 0, groupMax = 0,
             groupStart = 0;
    uint32_t blockLength = 0, blockReserved = 0;
    auto need = [&](uint32_t k) {
        // Written as a subtraction so that a large k cannot wrap; pos stays at or below size,
        // which the caller has checked to be at least 4.
        if (k > size - pos) pDefErr(code);
    };
    for (;;) {
        if (i >= e->n) {
            if (groupLeft > 1) {
                --groupLeft;
                i = groupFirst;
                continue;
            }
            if (groupCount) {
                // The structure reserves the group's maximum of repetitions.
                const uint32_t element = (pos - groupStart) / groupCount;
                pos = groupStart + element * groupMax;
                groupCount = 0;
            }
            break;
        }
        const MsgFieldDesc d = e->definition[i];
        const uint32_t s = MsgFieldSize(d);
        switch (MsgFieldType(d)) {
            case MSG_FIELD_U32:
            case MSG_FIELD_U32_ALT:
            case MSG_FIELD_U32X2:
            case MSG_FIELD_U32X3: {
                const uint32_t k = 4 * (MsgFieldType(d) <= 1 ? 1 : MsgFieldType(d));
                need(k);
                sink.Put(p + pos, k);
                pos += k;
                break;
            }
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_ALT:
                need(4);
                sink.Put(p + pos, s);
                pos += 4;
                break;
            case MSG_FIELD_BLOCK:
            case MSG_FIELD_BLOCK_ALT:
                need(s);
                sink.Put(p + pos, s);
                pos += s;
                break;
            case MSG_FIELD_COUNT: {
                need(4);
                const uint32_t v = ByteLoad32(p + pos);
                ASSERTMSG(v <= s, "MsgConn: count above its maximum");
                pPutLe(sink, v, 2);
                pos += 4;
                blockLength = v << MsgFieldShift(d);
                blockReserved = s << MsgFieldShift(d);
                break;
            }
            case MSG_FIELD_VARBLOCK:
            case MSG_FIELD_VARBLOCK_ALT:
                need(blockReserved);
                sink.Put(p + pos, blockLength);
                // With 5 of at most 8 elements of 4 bytes, 20 bytes are sent and 32 are skipped.
                pos += blockReserved;
                break;
            case MSG_FIELD_STRING: {
                need(2 * s);
                const uint32_t len = pStringLength(p + pos, s);
                if (len == kNone) return pRejectString(code, i, s);
                pPutLe(sink, len, 2);
                sink.Put(p + pos, 2 * len);
                pos += 2 * s;
                break;
            }
            case MSG_FIELD_GROUP: {
                need(4);
                const uint32_t v = ByteLoad32(p + pos);
                ASSERTMSG(v <= s, "MsgConn: repeat count above its maximum");
                pPutLe(sink, v, 1);
                pos += 4;
                if (!v) {
                    // The rest of the structure is reserved space.
                    pos = size;
                    i = e->n;
                    continue;
                }
                groupFirst = i + 1;
                groupLeft = groupCount = v;
                groupMax = s;
                groupStart = pos;
                break;
            }
            default:
                ASSERTMSG(false, "MsgConn: unknown field type");
        }
        ++i;
    }
    if (pos != size) pDefErr(code);
    return MSG_SEND_OK;
}

void pAfterSend(MsgConn* c) {
    // Only queues the connection; the bytes leave when the list runs, the buffer fills or
    // MsgConnFlush is called. Without a list, the last two remain.
    if (c->flushList) c->flushList->conns.InsertTail(c);
}

// ---- Handshake -----------------------------------------------------------------

uint32_t pFailRecord(MsgConn* c, const char* why) {
    LogPrintfA(kLogError, "MsgConn: protocol %u: handshake failed: %s", c->protocolId, why);
    return 0;
}

// Handles one complete handshake record; 0 ends the connection.
uint32_t pDispatchRecord(MsgConn* c, void* owner) {
    const uint8_t* r = c->record;
    const uint32_t length = r[1];
    switch (r[0]) {
        case kRecordKeyReply: {
            uint8_t key[MSG_KEY_BYTES];
            // The key combines the 20 bytes of the server's reply with the start of the shared
            // secret computed in MsgConnConnect.
            MsgKeyXor(key, 20, r + 2, 20, c->keyMaterial, 20);
            c->state = MSG_CONN_READY;
            MsgRc4Init(&c->recvCipher, key, MSG_KEY_BYTES);
            // Both directions start from the same cipher state and then advance separately.
            c->sendCipher = c->recvCipher;
            MemWipe(key, sizeof(key));
            // The state and both ciphers are set before this call, so the callback can already
            // send messages.
            if (!c->callback(owner, 0)) return 0;
            return 1;
        }
        case kRecordRefusal: {
            // Type, length, then the refusal code when the record holds one.
            ByteReader in(r, length);
            in.Skip(2);
            const uint32_t code = in.U32();
            if (in.Ok()) c->callback(owner, code);
            return pFailRecord(c, "refused");
        }
        default:
            return pFailRecord(c, "unexpected record");
    }
}

// Collects handshake bytes into the record buffer, so that a record may
// arrive in any number of chunks, and dispatches each complete record.
// Returns 0 on failure; *used receives the bytes taken.
uint32_t pHandshake(MsgConn* c, const uint8_t* data, uint32_t size, void* owner, uint32_t* used) {
    uint32_t at = 0;
    // Stops right after the key reply: what follows in the same chunk is already encrypted and
    // belongs to the parser.
    while (at < size && c->state != MSG_CONN_READY) {
        if (c->recordCount < 2) {
            c->record[c->recordCount++] = data[at++];
            if (c->recordCount < 2) continue;
            const uint32_t type = c->record[0], length = c->record[1];
            if (type == 0 || type > kRecordRefusal) return pFailRecord(c, "unexpected record");
            if (type == kRecordKeyReply && length != kKeyReplyLength)
                return pFailRecord(c, "bad key reply length");
            // A smaller length would make the subtraction below wrap.
            if (length < 2) return pFailRecord(c, "bad record length");
        }
        const uint32_t length = c->record[1];
        // If 10 bytes of a 22-byte key reply arrive, 2 are header and 8 are copied; the next chunk
        // is asked for 12.
        uint32_t n = length - c->recordCount;
        if (n > size - at) n = size - at;
        MemCopy(c->record + c->recordCount, data + at, n);
        c->recordCount += n;
        at += n;
        if (c->recordCount == length) {
            c->recordCount = 0;
            if (!pDispatchRecord(c, owner)) return 0;
        }
    }
    *used = at;
    return 1;
}

// ---- Parsing -------------------------------------------------------------------

uint32_t pFailParse(MsgConn* c, const char* why, uint32_t value) {
    LogPrintfA(kLogError, "MsgConn: protocol %u: message %u: %s (%u)", c->protocolId,
               c->entry ? c->entry->definition[0] : 0u, why, value);
    return 0;
}

// Reads an unsigned word of bits bits into *value; 0 while the input runs out.
uint32_t pReadWord(MsgByteReader* r, uint32_t bits, uint32_t* value) {
    uint8_t b[4];
    // A shift by 32 is undefined, hence the separate full mask; 24 bits give 0xFFFFFF.
    if (!MsgByteReaderRead(r, bits, bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1, b, 4)) return 0;
    *value = ByteLoad32(b);
    return 1;
}

// Copies the rest of a field of length bytes; 0 while the input runs out.
uint32_t pCopy(MsgConn* c, uint32_t length) {
    MsgByteReader* r = &c->reader;
    // Bits the reader has already taken from its input come before the bytes at cursor, so they
    // are drained first to keep the order.
    while (c->fieldDone < length && r->bitCount) {
        if (!MsgByteReaderRead(r, 8, 0xFF, c->outCursor, 1)) return 0;
        ++c->outCursor;
        ++c->fieldDone;
    }
    // With 100 bytes wanted and 30 present, 30 are copied and 0 is returned; the call on the next
    // chunk continues with 70.
    uint32_t n = length - c->fieldDone;
    const uint32_t avail = uint32_t(r->end - r->cursor);
    if (n > avail) n = avail;
    MemCopy(c->outCursor, r->cursor, n);
    r->cursor += n;
    c->outCursor += n;
    c->fieldDone += n;
    return c->fieldDone == length;
}

// Runs the parser over the reader's bytes; 0 when the stream is broken.
uint32_t pParse(MsgConn* c, void* owner) {
    MsgByteReader* r = &c->reader;
    // Running out of input returns 1, not 0. All progress lives in the connection, so the next
    // call re-enters at the same field.
    for (;;) {
        if (!c->entry) {
            if (MsgByteReaderIsEmpty(r)) return 1;
            uint32_t code;
            if (!pReadWord(r, 16, &code)) return 1;
            const MsgRecvEntry* e = MsgChannelGetRecvDef(c->protocol, code);
            if (!e) return pFailParse(c, "unknown message code", code);
            ASSERTMSG(c->fieldDone == 0, "MsgConn: field state left over");
            ASSERTMSG(c->repeatsLeft == 0, "MsgConn: field state left over");
            ASSERTMSG(c->fieldLength == kNone, "MsgConn: field state left over");
            c->entry = e;
            c->desc = 1;
            c->repeatFirst = 0;
            ByteStore32(c->message, code);
            c->outCursor = c->message + 4;
        }
        const MsgRecvEntry* e = c->entry;
        bool ended = false;
        while (!ended) {
            if (c->desc >= e->n) {
                if (c->repeatsLeft > 1) {
                    --c->repeatsLeft;
                    c->desc = c->repeatFirst;
                    continue;
                }
                break;
            }
            const MsgFieldDesc d = e->definition[c->desc];
            const uint32_t s = MsgFieldSize(d);
            switch (MsgFieldType(d)) {
                case MSG_FIELD_U32:
                case MSG_FIELD_U32_ALT:
                case MSG_FIELD_U32X2:
                case MSG_FIELD_U32X3: {
                    const uint32_t k = MsgFieldType(d) <= 1 ? 1 : MsgFieldType(d);
                    // fieldDone survives the return, so a field of three values cut after the
                    // second resumes with the third.
                    while (c->fieldDone < k) {
                        if (!MsgByteReaderRead(r, 32, 0xFFFFFFFFu, c->outCursor, 4)) return 1;
                        c->outCursor += 4;
                        ++c->fieldDone;
                    }
                    break;
                }
                case MSG_FIELD_INT:
                case MSG_FIELD_INT_ALT: {
                    uint32_t v;
                    if (!pReadWord(r, 8 * s, &v)) return 1;
                    ByteStore32(c->outCursor, v);
                    c->outCursor += 4;
                    break;
                }
                case MSG_FIELD_BLOCK:
                case MSG_FIELD_BLOCK_ALT:
                    if (!pCopy(c, s)) return 1;
                    break;
                case MSG_FIELD_COUNT: {
                    uint32_t v;
                    if (!pReadWord(r, 16, &v)) return 1;
                    // The message buffer was sized from these maxima, so a larger count must be
                    // refused before anything is written by it.
                    if (v > s) return pFailParse(c, "count above its maximum", v);
                    ByteStore32(c->outCursor, v);
                    c->outCursor += 4;
                    c->blockLength = v << MsgFieldShift(d);
                    c->blockReserved = s << MsgFieldShift(d);
                    break;
                }
                case MSG_FIELD_VARBLOCK:
                case MSG_FIELD_VARBLOCK_ALT:
                    if (!pCopy(c, c->blockLength)) return 1;
                    // Skips to the end of the reserved space, so that later fields sit at fixed
                    // offsets. The gap is not cleared and may hold bytes of an earlier message;
                    // the count says what is valid.
                    c->outCursor += c->blockReserved - c->blockLength;
                    break;
                case MSG_FIELD_STRING: {
                    // The prefix is read once; after a pause inside the text, the stored length
                    // tells the parser to go on copying.
                    if (c->fieldLength == kNone) {
                        uint32_t len;
                        if (!pReadWord(r, 16, &len)) return 1;
                        // Equal is refused too, because the terminator needs a place: a maximum of
                        // 16 allows 15 characters, or 30 of 32 bytes.
                        if (len >= s) return pFailParse(c, "string at or above its maximum", len);
                        c->fieldLength = 2 * len;
                    }
                    if (!pCopy(c, c->fieldLength)) return 1;
                    ASSERTMSG(2 * s - c->fieldLength >= 2, "MsgConn: no room for the terminator");
                    c->outCursor[0] = 0;
                    c->outCursor[1] = 0;
                    // For 5 characters in a field of 16, 10 bytes are written and the cursor moves
                    // 22 more, over the terminator and the unused rest.
                    c->outCursor += 2 * s - c->fieldLength;
                    break;
                }
                case MSG_FIELD_GROUP: {
                    uint32_t v;
                    if (!pReadWord(r, 8, &v)) return 1;
                    if (v > s) return pFailParse(c, "repeat count above its maximum", v);
                    ByteStore32(c->outCursor, v);
                    c->outCursor += 4;
                    if (!v) {
                        // The break leaves the switch alone, so the resets below still run before
                        // the loop ends. The group reaches to the last field, so the message is
                        // complete.
                        ended = true;
                        break;
                    }
                    c->repeatFirst = c->desc + 1;
                    c->repeatsLeft = v;
                    break;
                }
                default:
                    ASSERTMSG(false, "MsgConn: unknown field type");
            }
            // A field is finished only here; the next one, and the checks at the start of a
            // message, rely on these resets.
            c->fieldDone = 0;
            c->fieldLength = kNone;
            ++c->desc;
        }
        c->entry = nullptr;
        c->desc = 0;
        c->repeatsLeft = 0;
        // The parse state is cleared before the call. The message pointer is good only during it,
        // as the next message is written to the same buffer.
        if (!e->handler(reinterpret_cast<const uint32_t*>(c->message), owner)) {
            LogPrintfA(kLogDebug,
                       "MsgConn: protocol %u: handler of message %u stopped the connection",
                       c->protocolId, e->definition[0]);
            return 0;
        }
    }
}

}  // namespace

// ---- Key exchange settings -----------------------------------------------------

namespace {

// The built-in group (a 512-bit safe prime, generator 2) and server value.
const MsgKeySettings kDefaultKeys = {
    2,
    {
#include "Net/Msg/MsgKeyPrime.inc"
    },
    {
#include "Net/Msg/MsgKeyServer.inc"
    },
};

struct KeyBlock {
    uint8_t bytes[MSG_KEY_BLOCK_SIZE];
    KeyBlock() { MsgKeyBlockBuild(&kDefaultKeys, bytes); }
};

KeyBlock& pKeyBlock() {
    static KeyBlock s_block;
    return s_block;
}

}  // namespace

void MsgKeyBlockBuild(const MsgKeySettings* settings, uint8_t* block) {
    // Offsets: format 0, generator 4, prime 8, server value 72, end 136. MsgConnConnect reads the
    // block by the same numbers.
    ByteStore32(block, MSG_KEY_BLOCK_FORMAT);
    ByteStore32(block + 4, settings->generator);
    MemCopy(block + 8, settings->prime, 64);
    MemCopy(block + 72, settings->serverPublic, 64);
}

void MsgKeyBlockSet(const MsgKeySettings* settings) {
    // Rewrites the block in place, so pointers from MsgKeyBlockGet see the change; connections
    // already made do not read it again.
    MsgKeyBlockBuild(settings ? settings : &kDefaultKeys, pKeyBlock().bytes);
}

const uint8_t* MsgKeyBlockGet(uint32_t* size) {
    if (size) *size = MSG_KEY_BLOCK_SIZE;
    return pKeyBlock().bytes;
}

// ---- Connections ---------------------------------------------------------------

MsgConn* MsgConnConnect(CMsgTransport* socket, uint32_t protocolId, MsgConnProc callback,
                        uint32_t blockSize, const uint8_t* block, uint32_t seedSize,
                        const uint8_t* seed) {
    uint32_t largest = 0;
    MsgProtocol* protocol = MsgChannelAcquire(protocolId, 0, &largest);
    if (!protocol) return nullptr;
    ASSERT(callback != nullptr);
    // One zeroed block for the record and, right behind it, a buffer for the protocol's largest
    // incoming message.
    void* mem = ALLOCZERO(sizeof(MsgConn) + largest);
    MsgConn* c = new (mem) MsgConn;
    c->socket = socket;
    c->protocolId = protocolId;
    c->protocol = protocol;
    c->callback = callback;
    c->messageSize = largest;
    c->message = static_cast<uint8_t*>(mem) + sizeof(MsgConn);
    MsgPacingInit(&c->pacing);

    if (seedSize) {
        MemCopy(c->keyMaterial, seed, seedSize < MSG_KEY_BYTES ? seedSize : MSG_KEY_BYTES);
    } else {
        CryptRandPool(MSG_KEY_BYTES, c->keyMaterial);
    }

    CBigNum K, A;
    // Diffie-Hellman: the private exponent comes from the seed, K is the secret shared with the
    // server and A the public value it needs to compute the same K. A block of another size or
    // format is ignored.
    if (blockSize == MSG_KEY_BLOCK_SIZE && block && ByteLoad32(block) == MSG_KEY_BLOCK_FORMAT) {
        CBigNum g(ByteLoad32(block + 4));
        CBigNum p(64, block + 8);
        CBigNum S(64, block + 72);
        CBigNum source(MSG_KEY_BYTES, c->keyMaterial);
        CBigNum a;
        a.Random(512, source);
        K.ModExp(S, a, p);
        A.ModExp(g, a, p);
    }
    // The seed has served its purpose; without the clearing, its tail would remain behind a secret
    // shorter than 20 bytes.
    MemZero(c->keyMaterial, MSG_KEY_BYTES);
    uint32_t kSize = 0;
    const uint8_t* kBytes = K.GetBytes(&kSize);
    MemCopy(c->keyMaterial, kBytes, kSize < MSG_KEY_BYTES ? kSize : MSG_KEY_BYTES);

    if (socket) {
        uint32_t aSize = 0;
        const uint8_t* aBytes = A.GetBytes(&aSize);
        ASSERTMSG(aSize <= 64, "MsgConn: key record over 64 bytes");
        // Two header bytes and at most 64 of the public value. The record goes out directly and
        // unencrypted, because pFlush requires a finished key exchange.
        uint8_t record[66];
        record[0] = 0;
        record[1] = uint8_t(aSize + 2);
        MemCopy(record + 2, aBytes, aSize);
        socket->Send(record, aSize + 2);
    }
    return c;
}

uint32_t MsgConnReceive(MsgConn* c, const uint8_t* data, uint32_t size, void* owner) {
    if (PropIsInteractive()) MsgPerfAdd(MSG_PERF_RECEIVED, size + kPerfOverhead);
    if (!c->recvEnabled) return 0;
    if (c->state != MSG_CONN_READY) {
        uint32_t used = 0;
        if (!pHandshake(c, data, size, owner, &used)) {
            c->recvEnabled = 0;
            return 0;
        }
        data += used;
        size -= used;
    }
    // Decrypted messages may carry secrets: the stack copy is wiped on the way out.
    uint8_t plain[kDecryptChunk];
    while (size) {
        // 5000 bytes are handled as 2048, 2048 and 904; the cipher and the parse state carry over
        // from piece to piece.
        const uint32_t n = size < kDecryptChunk ? size : kDecryptChunk;
        MsgRc4Crypt(&c->recvCipher, n, data, plain);
        MsgByteReaderSet(&c->reader, plain, n);
        if (!pParse(c, owner)) {
            MemWipe(plain, sizeof(plain));
            c->recvEnabled = 0;
            return 0;
        }
        data += n;
        size -= n;
    }
    MemWipe(plain, sizeof(plain));
    return 1;
}

uint32_t MsgConnSendWords(MsgConn* c, const uintptr_t* words, uint32_t count) {
    ASSERTMSG(c, "MsgConn: no connection");
    ASSERTMSG(words, "MsgConn: no message words");
    ASSERTMSG(count, "MsgConn: no message words");
    if (c->state != MSG_CONN_READY || !c->sendEnabled) return MSG_SEND_OK;
    const MsgSendEntry* e = MsgChannelGetSendDef(c->protocol, uint32_t(words[0]));
    CheckSink check;
    // A dry run first: an overlong string found halfway would otherwise leave part of a message in
    // the buffer, or already sent.
    if (!pWalkWords(e, words, count, check)) return MSG_SEND_REJECTED;
    ConnSink sink{c};
    pWalkWords(e, words, count, sink);
    pAfterSend(c);
    return MSG_SEND_OK;
}

uint32_t MsgConnSendPacked(MsgConn* c, uint32_t size, const void* message) {
    ASSERTMSG(c, "MsgConn: no connection");
    ASSERTMSG(message, "MsgConn: no message");
    ASSERTMSG(size >= 4, "MsgConn: message shorter than its code");
    if (c->state != MSG_CONN_READY || !c->sendEnabled) return MSG_SEND_OK;
    const uint8_t* p = static_cast<const uint8_t*>(message);
    const MsgSendEntry* e = MsgChannelGetSendDef(c->protocol, ByteLoad32(p));
    CheckSink check;
    if (!pWalkPacked(e, p, size, check)) return MSG_SEND_REJECTED;
    ConnSink sink{c};
    pWalkPacked(e, p, size, sink);
    pAfterSend(c);
    return MSG_SEND_OK;
}

void MsgConnFlush(MsgConn* c) {
    if (c->sendCount) pFlush(c);
}

void MsgConnSetFlushList(MsgConn* c, MsgFlushList* list) {
    // Leaves the old list at once, while joining a new one happens at the next send.
    if (!list) c->flushLink.Unlink();
    c->flushList = list;
}

void MsgConnSetPacing(MsgConn* c, uint32_t periodMs, uint32_t maxFlushes) {
    ASSERTMSG(periodMs != 0, "MsgConn: pacing period of 0");
    MsgPacingSet(&c->pacing, periodMs, maxFlushes);
}

void MsgConnSetDelay(MsgConn* c, uint32_t delay) {
    if (c->socket) c->socket->SetDelay(delay);
}

void MsgConnDestroy(MsgConn* c, uint32_t closeSocket, uint32_t contextSlot) {
    if (!c) return;
    // Unsent bytes are dropped, not flushed; a caller that needs them delivered calls MsgConnFlush
    // first.
    MsgChannelRelease(c->protocol);
    if (closeSocket && c->socket) c->socket->Destroy();
    if (contextSlot) MsgPropClear(c, contextSlot);
    MsgPacingFree(&c->pacing);
    // The list must not keep a link into a block about to be freed.
    c->flushLink.Unlink();
    // Key material, both cipher states, unsent plaintext and the last message
    // read are all wiped with the block.
    const uint32_t bytes = uint32_t(sizeof(MsgConn)) + c->messageSize;
    // Destroyed before the wipe, which would overwrite members the destructors still need; the
    // size was read for the same reason.
    c->~MsgConn();
    MemWipe(c, bytes);
    FREE(c);
}

uint32_t MsgConnGetState(const MsgConn* c) { return c->state; }

uint32_t MsgConnGetPending(const MsgConn* c) { return c->sendCount; }

// ---- Flush lists ---------------------------------------------------------------

MsgFlushList* MsgFlushListCreate(uint32_t periodMs) {
    MsgFlushList* list = new MsgFlushList;
    list->conns.SetLinkOffset(LIST_OFFSET(MsgConn, flushLink));
    list->period = periodMs;
    // Dated just over one period back, so the first run is due at once: with a period of 100, the
    // time to next comes out as -1 ms.
    list->lastRun = pNow() - periodMs - 1;
    return list;
}

void MsgFlushListDestroy(MsgFlushList* list) {
    if (!list) return;
    while (MsgConn* c = list->conns.Head()) {
        list->conns.Unlink(c);
        c->flushList = nullptr;
    }
    delete list;
}

double MsgFlushListSecondsToNext(MsgFlushList* list) {
    if (list->conns.Empty()) return std::numeric_limits<double>::infinity();
    // Unsigned arithmetic made signed at the end gives the right difference across a clock wrap;
    // an overdue run gives a negative time.
    const int32_t ms = int32_t(list->period + list->lastRun - pNow());
    return ms / 1000.0;
}

void MsgFlushListRun(MsgFlushList* list) {
    const uint32_t now = pNow();
    list->lastRun = now;
    MsgConn* c = list->conns.Head();
    while (c) {
        // Fetched first, because c may be unlinked below.
        MsgConn* next = list->conns.Next(c);
        if (!c->sendCount) {
            list->conns.Unlink(c);
        } else if (!MsgPacingIsFull(&c->pacing, now)) {
            // Reached while the pacing has room; a connection at its limit stays linked with its
            // bytes for a later run.
            pFlush(c);
            list->conns.Unlink(c);
        }
        c = next;
    }
}
