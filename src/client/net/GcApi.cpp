// The server client's request queue, its account requests, and its start-up
// and shutdown.

#include "client/net/GcApi.h"

#include <algorithm>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/TvkEncrypt.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/net/GcAuthCmd.h"
#include "client/net/GcConn.h"
#include "client/net/GcGameCmd.h"
#include "client/net/GcPortal.h"
#include "client/net/GcRequests.h"

namespace {

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif

// The module's one shared state, reached through pSlot and pS. It is made on the first use of pS
// and freed at the end of GcApiShutdown, so its lifetime is not tied to GcApiInit.
struct State {
    // Stays null until GcApiInit sets it, and may be null after that too; GcApiPost drops events
    // as long as it is.
    EvtContext* context = nullptr;
    MsgFlushList* flushList = nullptr;
    // Requests in the order they were queued, linked through their own pendingLink, so queueing
    // one allocates nothing. The queue owns what is in it: a request is deleted after its Complete
    // or at shutdown.
    List<GcRequest> pending{LIST_OFFSET(GcRequest, pendingLink)};
    // The id handed out last; the GcRequest constructor moves it on before use, so the first
    // request gets 1.
    uint32_t idCounter = 0;
    // Set while GcRunRequests is on the stack, so that a call from inside a request's Send or
    // Complete does not run the queue a second time.
    uint32_t running = 0;
    // Set by such a nested call to ask the outer GcRunRequests for another round.
    uint32_t runAgain = 0;
};

// Gives the bare pointer without creating anything. GcRunRequests and GcApiPost test it to do
// nothing when there is no state, and GcApiShutdown writes null through the reference.
State*& pSlot() {
    static State* s = nullptr;
    return s;
}

// Creates the state when there is none, even after a shutdown. Code that must stay quiet at that
// point has to look at pSlot instead.
State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

// The server's status for a request: -1 still connecting, 0 ready (with the
// connection id), else a result code.
int32_t pStatus(const GcRequest* r, uint32_t* connection) {
    if (r->server == GC_KIND_AUTH) return GcAuthGetSession(connection);
    ASSERTMSG(r->server == GC_KIND_GAME, "GcApi: unknown server kind of a request");
    *connection = 0;
    // The game server's failure code doubles as the status, with 0 for ready. The connection id
    // stays 0 on this path, so the id comparison in pRun can never report a game connection as
    // changed.
    return int32_t(GcGameGetFailure());
}

// Runs the request as far as it goes; true when it is finished.
bool pRun(GcRequest* r) {
    // A result other than 0 ends the loop whatever the state, which is how a cancelled request
    // finishes without sending. An answer with result 0 leaves through the finished state instead.
    while (r->result == 0) {
        const uint32_t before = r->state;
        uint32_t connection = 0;
        switch (r->state) {
            case GC_STATE_FINISHED:
                return true;
            case GC_STATE_NEW:
                // A Start that returns 0 leaves the request new, so Start is called again the next
                // time the queue runs.
                if (!r->Start()) return false;
                r->state = GC_STATE_CONNECTING;
                break;
            case GC_STATE_CONNECTING: {
                const int32_t st = pStatus(r, &connection);
                if (st == -1) return false;
                if (st != 0) {
                    r->result = uint32_t(st);
                    break;
                }
                // Remembered so that the sent state can tell whether the connection the message
                // went out on is still the current one.
                r->connection = connection;
                // The state moves before Send because GcFinishRequest accepts answers only for a
                // request that is already in the sent state.
                r->state = GC_STATE_SENT;
                r->Send();
                break;
            }
            case GC_STATE_SENT: {
                // With no answer yet, a sent request ends only if its connection fails or is
                // replaced. For example, sent on connection 3 and now finding 4 ready, it fails as
                // lost, since the answer belonged to connection 3.
                const int32_t st = pStatus(r, &connection);
                // The auth connection the request went out on is gone: lost,
                // whatever the state of a new connect (58 is for a server
                // that could not be reached before sending).
                if (st == -1 || (st != 0 && r->server == GC_KIND_AUTH))
                    r->result = GC_CONNECTION_LOST;
                else if (st != 0)
                    r->result = uint32_t(st);
                else if (connection != r->connection)
                    r->result = GC_CONNECTION_LOST;
                else
                    return false;
                break;
            }
            default:
                ASSERTMSG(false, "GcApi: unknown request state");
        }
        // Each pass must move the state or set a result; a pass that did neither would repeat
        // forever.
        ASSERTMSG(r->state != before || r->result != 0, "GcApi: request run made no progress");
    }
    // Reached with a failure or cancel result, possibly from a state before sending. Marking it
    // finished keeps GcFinishRequest and the cancel functions from changing the result during
    // Complete.
    r->state = GC_STATE_FINISHED;
    return true;
}

// Takes a null source as empty text; chars is the size of the destination in UTF-16 units.
void pCopyName(char16_t* dst, const char16_t* src, uint32_t chars) {
    StrCopyW(dst, src ? src : u"", chars);
}

// ---- Requests ------------------------------------------------------------------------

class CLoginRequest final : public GcRequest {
public:
    CLoginRequest() : GcRequest(GC_REQ_LOGIN, 0) { MemZero(&record, sizeof(record)); }
    // Covers a request deleted without being completed, as GcApiShutdown does with whatever is
    // still queued.
    ~CLoginRequest() override { pWipeSecrets(); }

    void Send() override {
        // The old account data goes as soon as the login is sent, so a login that then fails
        // leaves none of it. The announce flag makes GcRunRequests post the login state afterwards
        // in both cases.
        GcAccountClear();
        flags |= GC_REQF_ANNOUNCE;
        if (library) {
            // Word 0 is the message code and word 1 the request id that the answer is matched by.
            // Texts and byte blocks go as pointers, here into this object, so they must stay valid
            // until GcAuthSend returns.
            const uintptr_t w[] = {56,
                                   id,
                                   uintptr_t(userId),
                                   uintptr_t(token),
                                   uintptr_t(character),
                                   uintptr_t(security)};
            GcAuthSend(w, 6);
        } else {
            uint32_t random = 0;
            CryptRandU32(&random);
            uint8_t challenge[GC_DIGEST_BYTES];
            // The challenge is computed from a fresh random number, the server's value and the
            // credential digest. The message carries the random number and the challenge, not the
            // digest itself.
            GcChallengeDigest(random, GcAuthServerValue(), digest, challenge);
            if (GcAuthLoginPath() != 0) {
                // This form has the password as an extra word after the account, so it needs the
                // text kept in the request as well as the digest.
                const uintptr_t w[] = {18,
                                       id,
                                       random,
                                       uintptr_t(challenge),
                                       uintptr_t(account),
                                       uintptr_t(password),
                                       uintptr_t(character),
                                       uintptr_t(security)};
                GcAuthSend(w, 8);
            } else {
                const uintptr_t w[] = {4,
                                       id,
                                       random,
                                       uintptr_t(challenge),
                                       uintptr_t(account),
                                       uintptr_t(character),
                                       uintptr_t(security)};
                GcAuthSend(w, 7);
            }
            GcWipe(challenge, sizeof(challenge));
        }
        // The secrets have done their work.
        pWipeSecrets();
    }

    void Complete() override {
        // Needed again here because a login that was cancelled or failed to connect never got to
        // the wipe at the end of Send.
        pWipeSecrets();
        record.result = result;
        // A cancelled login may already have been sent, so the connection is closed rather than
        // left to deliver its answer later.
        if (result == GC_CANCELLED) GcConnCloseKind(GC_KIND_AUTH);
        if (result == GC_OK) {
            // The order matters: the answer is applied first, then the names are kept and the
            // character chosen, because the fallback below reads the account's character list.
            GcAccountApplyLogin(&answer);
            GcAccountKeepLogin(account, security);
            GcAccountSetCurrentCharacter(character);
            // With no character named, the first one of the account becomes current. An account
            // without characters keeps an empty current name, and GcGetLoginState then reports 0.
            if (GcCurrentCharacter()[0] == 0 && GcGetCharacterCount() != 0) {
                GcCharInfo first;
                GcGetCharacterInfoAt(0, &first);
                GcAccountSetCurrentCharacter(first.name);
            }
            // Sent only when the caller named no character and the session is still up; it carries
            // no request id, so no queued request waits for an answer to it.
            if (!rememberCharacter && GcAuthGetSession(nullptr) == 0) {
                const uintptr_t w[] = {14, 1};
                GcAuthSend(w, 2);
            }
        }
        pCopyName(record.account, account, GC_ACCOUNT_NAME_CHARS);
        // On success the event names the character really chosen, which may be the fallback; on
        // failure it names the one asked for.
        pCopyName(record.character, result == GC_OK ? GcCurrentCharacter() : character,
                  GC_CHAR_NAME_CHARS);
        pCopyName(record.security, security, GC_CHAR_NAME_CHARS);
        record.extraValue = GcGetExtraValue();
        GcApiPost(GC_EVENT_LOGIN, &record, sizeof(record));
        GcWipe(record.sessionValue, sizeof(record.sessionValue));
        GcWipe(record.gameKey, sizeof(record.gameKey));
        GcWipe(answer.sessionValue, sizeof(answer.sessionValue));
        GcWipe(answer.gameKey, sizeof(answer.gameKey));
    }

    // Runs up to three times for one request, after sending, on completion and on destruction, so
    // it must stay harmless when repeated.
    void pWipeSecrets() {
        GcWipe(password, sizeof(password));
        GcWipe(digest, sizeof(digest));
        GcWipe(token, sizeof(token));
    }

    char16_t account[GC_ACCOUNT_NAME_CHARS] = {};
    char16_t password[GC_PASSWORD_CHARS + 4] = {};
    char16_t character[GC_CHAR_NAME_CHARS] = {};
    char16_t security[GC_CHAR_NAME_CHARS] = {};
    uint8_t digest[GC_DIGEST_BYTES] = {};
    // 1 when GcLogin was given a character, even an empty one; 0 when it fell back to the current
    // character.
    uint32_t rememberCharacter = 0;
    // Selects the form of the login message; GcMakeLibraryLogin sets it and leaves password and
    // digest zeroed.
    uint32_t library = 0;
    uint8_t userId[16] = {};
    uint8_t token[16] = {};
    // Kept apart from record: this is what Complete applies to the account, while record is what
    // the event carries.
    GcLoginAnswer answer{};
    GcLoginRecord record;
};

// A request whose message is only its code and id, and whose event holds only the result.
class CSimpleRequest final : public GcRequest {
public:
    CSimpleRequest(uint32_t kind, uint32_t code, uint32_t event)
        : GcRequest(kind, 0), m_code(code), m_event(event) {}
    void Send() override {
        const uintptr_t w[] = {m_code, id};
        GcAuthSend(w, 2);
    }
    void Complete() override {
        GcResultRecord r{result};
        GcApiPost(m_event, &r, sizeof(r));
    }

private:
    uint32_t m_code, m_event;
};

// The name in record serves both as the text of the message and as part of the event.
class CDeleteRequest final : public GcRequest {
public:
    explicit CDeleteRequest(const char16_t* name) : GcRequest(GC_REQ_DELETE_CHARACTER, 0) {
        MemZero(&record, sizeof(record));
        pCopyName(record.character, name, GC_CHAR_NAME_CHARS);
    }
    void Send() override {
        const uintptr_t w[] = {7, id, uintptr_t(record.character)};
        GcAuthSend(w, 3);
        // Deleting the current character drops it as soon as the message is sent, whatever the
        // server answers, so the login state is announced too.
        if (StrCmpW(record.character, GcCurrentCharacter(), GC_CHAR_NAME_CHARS) == 0) {
            GcAccountForgetCharacter();
            flags |= GC_REQF_ANNOUNCE;
        }
    }
    void Complete() override {
        record.result = result;
        if (result == GC_OK) {
            // The character may have left the list by the time the answer arrives, hence the null
            // check. On success it stays listed with its delete timer set.
            if (GcCharInfo* c = GcAccountFindCharacter(record.character, "deletion"))
                c->deleteTimer = GC_CHAR_DELETE_TIMER;
        }
        GcApiPost(GC_EVENT_DELETE_CHARACTER, &record, sizeof(record));
    }
    GcDeleteRecord record;
};

// Asks to play a character. GcPlayStoreKey puts the game key into record while the request waits,
// and Complete passes it to the account only on success.
class CPlayRequest final : public GcRequest {
public:
    explicit CPlayRequest(const char16_t* name) : GcRequest(GC_REQ_PLAY_CHARACTER, 0) {
        MemZero(&record, sizeof(record));
        pCopyName(record.character, name, GC_CHAR_NAME_CHARS);
    }
    ~CPlayRequest() override { GcWipe(record.gameKey, sizeof(record.gameKey)); }
    void Send() override {
        const uintptr_t w[] = {10, id, uintptr_t(record.character)};
        GcAuthSend(w, 3);
        // Done at send time, so the character is forgotten even when the server refuses; the flag
        // has the resulting login state announced.
        GcAccountForgetCharacter();
        flags |= GC_REQF_ANNOUNCE;
    }
    void Complete() override {
        record.result = result;
        if (result == GC_OK) GcAccountSetGameKey(record.gameKey);
        GcApiPost(GC_EVENT_PLAY, &record, sizeof(record));
    }
    GcPlayRecord record;
};

class CUploadPrefsRequest final : public GcRequest {
public:
    // Takes its own copy of the bytes, since the upload may wait in the queue long after the
    // caller's buffer is gone.
    CUploadPrefsRequest(uint32_t size, const uint8_t* bytes) : GcRequest(GC_REQ_UPLOAD_PREFS, 0) {
        for (uint32_t i = 0; i < size; ++i) m_bytes.Append(bytes[i]);
    }
    void Send() override {
        const uintptr_t start[] = {33, id, m_bytes.Count()};
        GcAuthSend(start, 3);
        // The first message gives the total size and the blocks follow in order. 1200 bytes go as
        // 512, 512 and 176; an empty upload sends the first message alone.
        for (uint32_t at = 0; at < m_bytes.Count(); at += GC_PREFS_CHUNK) {
            const uint32_t n =
                m_bytes.Count() - at < GC_PREFS_CHUNK ? m_bytes.Count() - at : GC_PREFS_CHUNK;
            const uintptr_t chunk[] = {32, id, n, uintptr_t(m_bytes.Data() + at)};
            GcAuthSend(chunk, 4);
        }
    }
    void Complete() override {
        // GcUploadAccountPrefs reads this state later: only after a result of 0 may it skip an
        // upload of the same bytes.
        GcAccountSetUploadState(result);
        GcResultRecord r{result};
        GcApiPost(GC_EVENT_UPLOAD_PREFS, &r, sizeof(r));
    }

    static constexpr uint32_t GC_PREFS_CHUNK = 512;

private:
    Array<uint8_t> m_bytes;
};

// ---- Requests of one message and a record --------------------------------------------

template <class R>
using CRec = CGcRecordRequest<R>;

// Builds its message in its own Send, because the digest must be wiped right after sending, so the
// words stored by the base class are not used.
class CCreateAccountRequest final : public CRec<GcCreateAccountRecord> {
public:
    CCreateAccountRequest()
        : CGcRecordRequest(GC_REQ_CREATE_ACCOUNT, 0, 3, GC_EVENT_CREATE_ACCOUNT) {}
    ~CCreateAccountRequest() override { GcWipe(digest, sizeof(digest)); }
    // Replaces the base Start only to pass 0 instead of 1 to GcConnectAuth.
    uint32_t Start() override {
        GcConnectAuth(0, GcLoadCachedAuthAddress());
        return 1;
    }
    void Send() override {
        GcAccountClear();
        flags |= GC_REQF_ANNOUNCE;
        const uintptr_t w[] = {3, id, uintptr_t(record.account), uintptr_t(digest)};
        GcAuthSend(w, 4);
        GcWipe(digest, sizeof(digest));
    }
    void OnDone() override {
        GcWipe(digest, sizeof(digest));
        // As with a login, a cancelled creation closes the connection, since the message may
        // already be with the server.
        if (result == GC_CANCELLED) GcConnCloseKind(GC_KIND_AUTH);
    }
    uint8_t digest[GC_DIGEST_BYTES] = {};
};

// Changes the account name. The digest is made from name and password together, so a new name
// needs a new digest even though the password stays the same.
class CChangeNameRequest final : public CRec<GcChangeNameRecord> {
public:
    CChangeNameRequest()
        : CGcRecordRequest(GC_REQ_CHANGE_ACCOUNT_NAME, 0, 5, GC_EVENT_CHANGE_NAME) {}
    ~CChangeNameRequest() override { pWipe(); }
    void Send() override {
        uint32_t random = 0;
        CryptRandU32(&random);
        uint8_t challenge[GC_DIGEST_BYTES];
        // The challenge is made from the digest of the current name, while the digest for the new
        // name goes along as it is.
        GcChallengeDigest(random, GcAuthServerValue(), current, challenge);
        // An unchanged name is sent as empty text.
        const bool same = StrCmpW(record.current, record.newName, GC_ACCOUNT_NAME_CHARS) == 0;
        const uintptr_t w[] = {5,
                               id,
                               random,
                               uintptr_t(challenge),
                               uintptr_t(next),
                               uintptr_t(same ? u"" : record.newName)};
        GcAuthSend(w, 6);
        GcWipe(challenge, sizeof(challenge));
        pWipe();
    }
    void OnDone() override {
        pWipe();
        const uint32_t extra = GcGetExtraValue();
        // Success alone does not replace the kept account name; the extra value must be 2 or 3 as
        // well.
        if (result == GC_OK && (extra == 2 || extra == 3))
            GcAccountKeepLogin(record.newName, GcSecurityName());
    }
    void pWipe() {
        GcWipe(current, sizeof(current));
        GcWipe(next, sizeof(next));
    }
    uint8_t current[GC_DIGEST_BYTES] = {};
    uint8_t next[GC_DIGEST_BYTES] = {};
};

// Works like the name change, but both digests use the same account name with the old and the new
// password.
class CChangePasswordRequest final : public CRec<GcAccountNameRecord> {
public:
    CChangePasswordRequest()
        : CGcRecordRequest(GC_REQ_CHANGE_PASSWORD, 0, 25, GC_EVENT_CHANGE_PASSWORD) {}
    ~CChangePasswordRequest() override { pWipe(); }
    void Send() override {
        uint32_t random = 0;
        CryptRandU32(&random);
        uint8_t challenge[GC_DIGEST_BYTES];
        GcChallengeDigest(random, GcAuthServerValue(), old, challenge);
        const uintptr_t w[] = {25, id, random, uintptr_t(challenge), uintptr_t(next)};
        GcAuthSend(w, 5);
        GcWipe(challenge, sizeof(challenge));
        pWipe();
    }
    void OnDone() override { pWipe(); }
    void pWipe() {
        GcWipe(old, sizeof(old));
        GcWipe(next, sizeof(next));
    }
    uint8_t old[GC_DIGEST_BYTES] = {};
    uint8_t next[GC_DIGEST_BYTES] = {};
};

// Creates a character from the words that GcCreateCharacter adds, then enters it in the account's
// list on success.
class CCreateCharacterRequest final : public CRec<GcCreateCharacterRecord> {
public:
    CCreateCharacterRequest()
        : CGcRecordRequest(GC_REQ_CREATE_CHARACTER, 0, 9, GC_EVENT_CREATE_CHARACTER) {}
    void OnDone() override {
        if (result != GC_OK) return;
        GcCharInfo* c = GcAccountCharacter(record.name);
        MemCopy(c->description, description, sizeof(description));
        c->dataSize = record.dataSize;
        // Clearing the whole buffer first keeps bytes of earlier, longer data from staying behind
        // the new dataSize bytes.
        MemZero(c->data, sizeof(c->data));
        MemCopy(c->data, record.data, record.dataSize);
    }
    uint8_t description[16] = {};
};

// Serves both rename messages; on success the listed character takes the new name and becomes
// playable.
class CRenameRequest final : public CRec<GcRenameRecord> {
public:
    CRenameRequest(uint32_t code, uint32_t event)
        : CGcRecordRequest(GC_REQ_RENAME_CHARACTER, 0, code, event) {}
    void OnDone() override {
        if (result != GC_OK) return;
        GcCharInfo* c = GcAccountFindCharacter(record.oldName, "rename");
        if (c == nullptr) return;
        StrCopyW(c->name, record.newName, GC_CHAR_NAME_CHARS);
        c->restriction = GC_CHAR_PLAYABLE;
    }
};

class CFriendRequest final : public CRec<GcFriendRecord> {
public:
    explicit CFriendRequest(uint32_t code)
        : CGcRecordRequest(GC_REQ_ADD_FRIEND, 0, code, GC_EVENT_FRIEND) {}
    // A name in the server's answer replaces the one the caller typed, so the record holds the
    // server's form; an empty or null text leaves the caller's.
    const char16_t* OnText(const char16_t* text) override {
        if (text && text[0]) StrCopyW(record.name, text, GC_CHAR_NAME_CHARS);
        return text;
    }
};

// Takes code and event before the flags, unlike the constructor, which has the flags second. The
// new request already holds its code and id as the first two words, so callers add only what
// follows.
template <class R>
CRec<R>* pMake(uint32_t kind, uint32_t code, uint32_t event, uint32_t extraFlags = 0) {
    return new CRec<R>(kind, extraFlags, code, event);
}

}  // namespace

// ---- The message requests ---------------------------------------------------------------

CGcMessageRequest::CGcMessageRequest(uint32_t kind, uint32_t extraFlags, uint32_t code,
                                     uint32_t event_)
    : GcRequest(kind, extraFlags), event(event_) {
    // These two must be the first words added: Send writes the id into word 1, and every later
    // word counts on from 2.
    AddWord(code);
    AddWord(id);
}

CGcMessageRequest::~CGcMessageRequest() {
    // The message may carry secrets (encrypted or not): leave no copy behind.
    if (m_bytes.Count()) GcWipe(m_bytes.Data(), m_bytes.Count());
}

void CGcMessageRequest::AddWord(uintptr_t value) {
    // m_pointers keeps one bit per word in 64 bits, so kMaxWords must not go beyond 64.
    ASSERTMSG(m_count < kMaxWords, "GcApi: too many message words");
    m_words[m_count++] = value;
}

void CGcMessageRequest::AddBlock(const void* data, uint32_t size) {
    ASSERTMSG(m_count < kMaxWords, "GcApi: too many message words");
    // Marks the word as a block. It holds an offset into m_bytes rather than an address, because
    // the bytes can still move when a later block is added.
    m_pointers |= uint64_t(1) << m_count;
    const uint32_t at = m_bytes.Count();
    m_words[m_count++] = at;
    // Texts may be secrets: the bytes move to a larger block by hand, the old
    // block wiped, so no freed block keeps a copy.
    if (uint64_t(at) + size > m_bytes.Capacity()) {
        // Growth at least doubles the capacity: with 90 of 100 bytes used and 30 to add, the new
        // size is max(120, 200) = 200. The sum is done in 64 bits so that it cannot wrap.
        const uint64_t want = std::max<uint64_t>(uint64_t(at) + size, 2ull * m_bytes.Capacity());
        Array<uint8_t> grown;
        grown.SetCapacity(uint32_t(want), 0);
        grown.Append(m_bytes.Data(), at);
        if (at) GcWipe(m_bytes.Data(), at);
        m_bytes = std::move(grown);
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The room was made above, so these appends do not reallocate and leave an unwiped copy. A
    // null source gives size zero bytes.
    for (uint32_t i = 0; i < size; ++i) m_bytes.Append(p ? p[i] : 0);
}

// Cuts the text to a field of chars units and adds it with its terminator, so "abc" becomes 8
// bytes. Null becomes empty text, which still takes a word and 2 bytes.
void CGcMessageRequest::AddText(const char16_t* text, uint32_t chars) {
    char16_t cut[512];
    ASSERT(chars <= 512);
    StrCopyW(cut, text ? text : u"", chars);
    AddBlock(cut, 2 * (StrLenW(cut) + 1));
    GcWipe(cut, sizeof(cut));
}

// Adds two words, the count and a block of 4 bytes per entry: three entries give the word 3 and 12
// bytes. An empty list still adds both.
void CGcMessageRequest::AddList(uint32_t count, const uint32_t* list) {
    AddWord(count);
    uint8_t bytes[4 * GC_CART_MAX];
    ASSERTMSG(count <= GC_CART_MAX, "GcApi: list too long");
    for (uint32_t i = 0; i < count; ++i) ByteStore32(bytes + 4 * i, list[i]);
    AddBlock(bytes, 4 * count);
}

// Turns offsets into addresses only now, when no more blocks are added. For GcAddFriend the words
// are code, id, value and name, so only bit 3 of m_pointers is set and word 3 becomes the address
// of the name.
void CGcMessageRequest::Send() {
    uintptr_t w[kMaxWords];
    for (uint32_t i = 0; i < m_count; ++i)
        w[i] = (m_pointers >> i) & 1 ? uintptr_t(m_bytes.Data() + m_words[i]) : m_words[i];
    // The id was taken when the request was made.
    w[1] = id;
    GcAuthSend(w, m_count);
    OnSent();
}

// Every record must begin with a 32-bit result, which is written here through the first word.
// OnDone runs before the post so that a subclass can still change the record or the account.
void CGcMessageRequest::Complete() {
    uint32_t* r = static_cast<uint32_t*>(Record());
    *r = result;
    OnDone();
    GcApiPost(event, r, RecordSize());
}

// ---- Requests ----------------------------------------------------------------------------

uint32_t GcRequestIdAfter(uint32_t counter) { return counter == 0xFFFFFFFFu ? 1u : counter + 1u; }

// The low 16 bits of flags are the kind and the upper bits are real flags; GcCancelRequestsByMask
// relies on that split.
GcRequest::GcRequest(uint32_t kind, uint32_t extraFlags)
    : flags(GC_REQF_ALWAYS | extraFlags | (kind & 0xFFFF)), server(GC_KIND_AUTH) {
    State& s = pS();
    // The counter skips 0 when it wraps: 0xFFFFFFFF is followed by 1.
    s.idCounter = GcRequestIdAfter(s.idCounter);
    id = s.idCounter;
}

// Deleting a request is also what takes it out of the queue; the loops in GcRunRequests and
// GcApiShutdown reach the next head this way.
GcRequest::~GcRequest() { pendingLink.Unlink(); }

// Only asks for a connection; pRun then watches the status for the outcome. A request for another
// server must bring its own Start.
uint32_t GcRequest::Start() {
    ASSERTMSG(server == GC_KIND_AUTH, "GcApi: base start for a request of another server");
    GcConnectAuth(1, GcLoadCachedAuthAddress());
    return 1;
}

// Takes ownership. The request can run, complete and be deleted before this returns, so the caller
// must not touch the pointer afterwards.
void GcQueueRequest(GcRequest* request) {
    ASSERT(request != nullptr);
    pS().pending.InsertTail(request);
    GcRunRequests();
}

void GcRunRequests() {
    // Nothing waits before the first request or after the shutdown.
    if (!pSlot()) return;
    State& s = pS();
    if (s.running) {
        s.runAgain = 1;
        return;
    }
    s.running = 1;
    do {
        s.runAgain = 0;
        // Only the head is run, so a request waiting for its connection or answer holds back all
        // those behind it and events come out in queue order.
        while (GcRequest* r = s.pending.Head()) {
            if (!pRun(r)) break;
            // The request is still linked here. Complete may queue more requests: the nested
            // GcRunRequests only sets runAgain, and this loop gets to them.
            r->Complete();
            // Posted after the request's own event, so listeners see the result before the new
            // login state.
            if (r->result == GC_ANNOUNCE_STATE || (r->flags & GC_REQF_ANNOUNCE)) {
                const uint32_t word = GcGetLoginState();
                GcApiPost(GC_EVENT_ACCOUNT_STATE, &word, sizeof(word));
            }
            delete r;
        }
    } while (s.runAgain);
    s.running = 0;
}

// Only marks the requests; each one completes with its event in the next GcRunRequests, so a
// caller has to see that one follows.
void GcCancelRequestsByMask(uint32_t mask) {
    State& s = pS();
    for (GcRequest* r = s.pending.Head(); r; r = s.pending.Next(r)) {
        // A mask with flag bits cancels by flags; a bare kind cancels that kind.
        const bool hit =
            (mask & 0xFFFF0000u) ? (r->flags & mask & 0xFFFF0000u) != 0 : r->Kind() == mask;
        // A request that already has its answer or a failure keeps that result.
        if (hit && r->state != GC_STATE_FINISHED && r->result == 0) r->result = GC_CANCELLED;
    }
    if (mask & GC_REQF_LEAVE) GcLeaveGameServer();
}

void GcCancelRequests(uint32_t kind) {
    // Dropping the upper bits makes sure this cancels one kind and is never taken for a mask of
    // flags.
    GcCancelRequestsByMask(kind & 0xFFFF);
    // A login can also be with the portal, where GcLogin passes it when useLibrary is set, so it
    // is cancelled there as well.
    if ((kind & 0xFFFF) == GC_REQ_LOGIN) GcPortalCancelLogin();
    GcRunRequests();
}

// Searches the whole queue and gives null for an id that has already completed; callers must
// handle that.
GcRequest* GcFindRequest(uint32_t id) {
    State& s = pS();
    for (GcRequest* r = s.pending.Head(); r; r = s.pending.Next(r))
        if (r->id == id) return r;
    return nullptr;
}

// Records the server's answer without completing the request, which is left to the next
// GcRunRequests. It returns 1 only for an accepted answer of success; an unexpected answer and a
// reported failure both give 0.
uint32_t GcFinishRequest(uint32_t id, uint32_t result) {
    GcRequest* r = GcFindRequest(id);
    if (!r || r->state != GC_STATE_SENT) {
        LogPrintfA(kLogError, "GcApi: answer for request %u that does not wait for one", id);
        return 0;
    }
    r->state = GC_STATE_FINISHED;
    r->result = result;
    return result == 0 ? 1u : 0u;
}

// Includes the request in progress, which stays linked until its Complete has returned.
uint32_t GcPendingCount() { return pS().pending.Count(); }

void GcApiPost(uint32_t code, const void* data, uint32_t size) {
    State* s = pSlot();
    // Uses the slot rather than pS, so a post before start-up or after shutdown is dropped instead
    // of creating a state.
    if (s && s->context) EvtPost(s->context, 0, code, data, size);
}

MsgFlushList* GcApiFlushList() { return pS().flushList; }

// ---- Answers ----------------------------------------------------------------------------

void GcLoginStoreAnswer(GcRequest* request, const GcLoginAnswer* answer, uint32_t word3,
                        uint32_t byteValue) {
    auto* r = static_cast<CLoginRequest*>(request);
    ASSERT(r->Kind() == GC_REQ_LOGIN);
    r->answer = *answer;
    r->record.territory = answer->territory;
    r->record.word3 = word3;
    r->record.region = answer->region;
    MemCopy(r->record.sessionValue, answer->sessionValue, 16);
    MemCopy(r->record.gameKey, answer->gameKey, 16);
    r->record.access = answer->access;
    r->record.features = answer->features;
    r->record.byteValue = byteValue;
    r->record.counter = answer->counter;
}

void GcLoginStoreExtraValue(GcRequest* request, uint32_t value) {
    ASSERT(request->Kind() == GC_REQ_LOGIN);
    static_cast<CLoginRequest*>(request)->record.extraValue = value;
}

void GcLoginStorePair(GcRequest* request, uint32_t first, uint32_t second) {
    ASSERT(request->Kind() == GC_REQ_LOGIN);
    auto* r = static_cast<CLoginRequest*>(request);
    r->record.pair[0] = first;
    r->record.pair[1] = second;
}

void GcLoginStoreBytes(GcRequest* request, const uint8_t* bytes12) {
    ASSERT(request->Kind() == GC_REQ_LOGIN);
    auto* r = static_cast<CLoginRequest*>(request);
    // The record starts zeroed, so this flag is what tells stored bytes from none.
    r->record.haveExtraBytes = 1;
    MemCopy(r->record.extraBytes, bytes12, 12);
}

void GcPlayStoreKey(GcRequest* request, const uint8_t* key) {
    ASSERT(request->Kind() == GC_REQ_PLAY_CHARACTER);
    MemCopy(static_cast<CPlayRequest*>(request)->record.gameKey, key, 16);
}

// Builds the request without queueing it; it belongs to the caller until it is passed to
// GcQueueRequest. userId and token must each point to 16 bytes.
GcRequest* GcMakeLibraryLogin(const uint8_t* userId, const uint8_t* token,
                              uint32_t rememberCharacter, const char16_t* character,
                              const char16_t* account, const char16_t* security) {
    auto* r = new CLoginRequest;
    r->library = 1;
    MemCopy(r->userId, userId, 16);
    MemCopy(r->token, token, 16);
    r->rememberCharacter = rememberCharacter;
    pCopyName(r->character, character, GC_CHAR_NAME_CHARS);
    pCopyName(r->account, account, GC_ACCOUNT_NAME_CHARS);
    pCopyName(r->security, security, GC_CHAR_NAME_CHARS);
    return r;
}

// Reports a login that failed without a request of its own, using the same event as CLoginRequest
// with all other fields zero.
void GcPostLoginFailure(uint32_t result, uint32_t libraryFlag) {
    GcLoginRecord record;
    MemZero(&record, sizeof(record));
    record.result = result;
    record.libraryFlag = libraryFlag;
    GcApiPost(GC_EVENT_LOGIN, &record, sizeof(record));
}

// ---- Start-up and shutdown --------------------------------------------------------------

void GcApiInit(uint32_t port) {
    State& s = pS();
    // Fetched before anything else because events posted without it are lost.
    s.context = EvtGetContextOrNull();
    s.flushList = MsgFlushListCreate(0);
    GcAccountInit();
    // PARAM_OLDAUTH wins when both parameters are set, and the portal is then not loaded at all.
    if (ParamGetFlag(PARAM_OLDAUTH)) {
        LogPrintfA(kLogPerf, "User override - portal ignored");
        ParamSetFlag(PARAM_NEWAUTH, 0);
    } else {
        if (ParamGetFlag(PARAM_NEWAUTH)) LogPrintfA(kLogPerf, "User requested Portal");
        const uint32_t loaded = GcPortalLoad(ParamGetString(PARAM_PORTAL));
        LogPrintfA(kLogPerf, "Portal initialized = %u", loaded);
        if (!loaded) {
            // A failed load leaves the parameters as if the old way had been asked for, so code
            // that reads them later agrees with what is available.
            ParamSetFlag(PARAM_OLDAUTH, 1);
            ParamSetFlag(PARAM_NEWAUTH, 0);
            LogPrintfA(kLogError, "Portal forced off due to .dll init failure.");
        }
    }
    if (!ParamGetFlag(PARAM_NOFQDN)) ParamSetFlag(PARAM_FQDN, 1);
    // Both server kinds are registered and have their procedures set before the connection layer
    // starts and the first connect is made.
    GcAuthRegister();
    GcGameRegister();
    GcSrvSetKindProc(GC_KIND_AUTH, GcAuthProc);
    GcSrvSetKindProc(GC_KIND_GAME, GcGameProc);
    GcConnInit(port);
    GcSrvRegister();
    // Every install territory maps to auth selector 0.
    GcConnectAuth(0, GcLoadCachedAuthAddress());
}

void GcApiShutdown() {
    State& s = pS();
    while (GcRequest* r = s.pending.Head()) delete r;
    // Run while the connections are still open; the list itself is destroyed only after they are
    // gone.
    if (s.flushList) MsgFlushListRun(s.flushList);
    GcSrvCloseAll();
    GcConnShutdown();
    GcPortalStartCleanup();
    GcSrvDestroyAll();
    GcConnWaitIdle();
    GcSrvUnregister();
    GcAuthUnregister();
    GcGameUnregister();
    GcGameShutdown();
    GcPortalDestroy();
    if (s.flushList) MsgFlushListDestroy(s.flushList);
    GcAccountShutdown();
    // The state goes last since the steps above may still use it. From here on s refers to freed
    // memory and must not be used.
    delete pSlot();
    pSlot() = nullptr;
}

// Has to be called regularly to run the flush list when it is due. It does not advance the request
// queue.
void GcPoll() {
    State& s = pS();
    if (s.flushList && MsgFlushListSecondsToNext(s.flushList) <= 0) MsgFlushListRun(s.flushList);
}

// ---- Public operations ----------------------------------------------------------------------

uint32_t GcLogin(const char16_t* account, const char16_t* password, const char16_t* character,
                 const char16_t* security, uint32_t useLibrary) {
    // A new login replaces everything under way. The cancelled requests are ahead in the queue, so
    // their events come before this login's.
    GcCancelRequestsByMask(GC_CANCEL_ALL);
    if (useLibrary) return GcPortalLogin(account, password, character, security);
    if (!account || !password) {
        // Logging in again needs the credential, which is not kept after use.
        LogPrintfA(kLogError, "GcApi: login without a password refused");
        // Nothing is queued on this path, so the requests cancelled above need this call to
        // complete.
        GcRunRequests();
        return 0;
    }
    auto* r = new CLoginRequest;
    pCopyName(r->account, account, GC_ACCOUNT_NAME_CHARS);
    r->rememberCharacter = character != nullptr ? 1u : 0u;
    // Read now because Send clears the account data before the message is built.
    pCopyName(r->character, character ? character : GcCurrentCharacter(), GC_CHAR_NAME_CHARS);
    pCopyName(r->security, security, GC_CHAR_NAME_CHARS);
    StrCopyW(r->password, password, GC_PASSWORD_CHARS + 1);
    // Uses the copied name and password, so the digest belongs to exactly the name that is sent,
    // even if the copy was cut short.
    GcCredentialDigest(r->account, r->password, r->digest);
    GcQueueRequest(r);
    return 1;
}

// Passes no account or password and so ends in GcLogin's refusal: it cancels what is pending and
// returns 0.
uint32_t GcRelogin() {
    return GcLogin(nullptr, nullptr, GcCurrentCharacter(), GcSecurityName(), 0);
}

void GcLogout() {
    GcCancelRequestsByMask(GC_CANCEL_ALL_AND_LEAVE);
    // Run before the session check, since completing a cancelled login closes the auth connection.
    // The logout message goes out only if a session is left; the account is cleared either way.
    GcRunRequests();
    if (GcAuthGetSession(nullptr) == 0) {
        const uintptr_t w[] = {13, 0};
        GcAuthSend(w, 2);
        GcAuthClearLoggedIn();
    }
    GcAccountLogoutClear();
    const uint32_t word = GcGetLoginState();
    GcApiPost(GC_EVENT_ACCOUNT_STATE, &word, sizeof(word));
}

// Being logged in is not enough: without a current character the state is 0.
uint32_t GcGetLoginState() {
    if (GcCurrentCharacter()[0] == 0) return 0;
    return GcAuthIsLoggedIn();
}

void GcAccountResendValidation() {
    GcQueueRequest(new CSimpleRequest(GC_REQ_ACCOUNT_23, 23, GC_EVENT_RESEND_VALIDATION));
}

void GcDeleteCharacter(const char16_t* name) {
    ASSERT(name != nullptr);
    GcQueueRequest(new CDeleteRequest(name));
}

void GcPlayCharacter(const char16_t* name) {
    ASSERT(name != nullptr);
    GcQueueRequest(new CPlayRequest(name));
}

// Returns 1 when the upload is queued or not needed, and 0 when the upload state is
// GC_UPLOAD_NO_COPY.
uint32_t GcUploadAccountPrefs(uint32_t size, const uint8_t* bytes) {
    ASSERTMSG(size <= GC_PREFS_MAX, "GcApi: preference upload too large");
    ASSERT(bytes != nullptr || size == 0);
    const uint32_t state = GcAccountUploadState();
    if (state == GC_UPLOAD_NO_COPY) return 0;
    // State 0 means the last upload succeeded. After a failure even unchanged bytes are sent
    // again.
    if (state == 0 && GcAccountUploadEquals(bytes, size)) return 1;
    GcAccountKeepUpload(bytes, size);
    GcQueueRequest(new CUploadPrefsRequest(size, bytes));
    return 1;
}

// ---- Account, character and store requests ----------------------------------------------

void GcCreateAccount(const char16_t* account, const char16_t* password) {
    ASSERT(account != nullptr && password != nullptr);
    GcCancelRequestsByMask(GC_CANCEL_ALL_AND_LEAVE);
    auto* r = new CCreateAccountRequest;
    pCopyName(r->record.account, account, GC_ACCOUNT_NAME_CHARS);
    GcCredentialDigest(r->record.account, password, r->digest);
    GcQueueRequest(r);
}

void GcChangeAccountName(const char16_t* newName, const char16_t* password) {
    ASSERT(newName != nullptr && password != nullptr);
    auto* r = new CChangeNameRequest;
    pCopyName(r->record.current, GcAccountName(), GC_ACCOUNT_NAME_CHARS);
    pCopyName(r->record.newName, newName, GC_ACCOUNT_NAME_CHARS);
    GcCredentialDigest(r->record.current, password, r->current);
    GcCredentialDigest(r->record.newName, password, r->next);
    GcQueueRequest(r);
}

// The text is taken from the record after the copy, so the message and the event carry the same,
// possibly shortened, name.
void GcAccountRequest24(const char16_t* name) {
    auto* r = pMake<GcAccountNameRecord>(GC_REQ_ACCOUNT_24, 24, GC_EVENT_ACCOUNT_24);
    pCopyName(r->record.name, name, GC_ACCOUNT_NAME_CHARS);
    r->AddText(r->record.name, GC_ACCOUNT_NAME_CHARS);
    GcQueueRequest(r);
}

void GcChangePassword(const char16_t* oldPassword, const char16_t* newPassword) {
    ASSERT(oldPassword != nullptr && newPassword != nullptr);
    auto* r = new CChangePasswordRequest;
    pCopyName(r->record.name, GcAccountName(), GC_ACCOUNT_NAME_CHARS);
    GcCredentialDigest(r->record.name, oldPassword, r->old);
    GcCredentialDigest(r->record.name, newPassword, r->next);
    GcQueueRequest(r);
}

void GcSetAccountAddress(const char16_t* const strings[7]) {
    // Field sizes in UTF-16 units, in message order; strings must have seven entries, and a null
    // entry is sent as empty text.
    static const uint32_t kChars[7] = {28, 28, 32, 32, 12, 28, 28};
    auto* r = pMake<GcResultRecord>(GC_REQ_SET_ADDRESS, 40, GC_EVENT_SET_ADDRESS);
    for (uint32_t i = 0; i < 7; ++i) r->AddText(strings[i], kChars[i]);
    GcQueueRequest(r);
}

void GcGetAccountAddress() {
    GcQueueRequest(pMake<GcAddressRecord>(GC_REQ_GET_ADDRESS, 34, GC_EVENT_GET_ADDRESS));
}

void GcAccountContentQuery() {
    GcQueueRequest(pMake<GcPairsRecord>(GC_REQ_ACCOUNT_21, 21, GC_EVENT_ACCOUNT_CONTENT));
}

void GcRequestDistrictCounts(uint32_t x, uint32_t y, uint32_t z) {
    auto* r =
        pMake<GcDistrictRecord>(GC_REQ_DISTRICT_COUNTS, 11, GC_EVENT_DISTRICT_COUNTS, GC_REQF_GAME);
    r->record.x = x;
    r->record.y = y;
    r->record.z = z;
    r->AddWord(x);
    // z goes before y in the message, although the record and the parameters have y before z.
    r->AddWord(z);
    r->AddWord(y);
    GcQueueRequest(r);
}

void GcCreateCharacter(const char16_t* name, const uint8_t* description, uint32_t size,
                       const uint8_t* data) {
    ASSERTMSG(size <= GC_CHAR_DATA_BYTES, "GcApi: character data too large");
    ASSERT(name != nullptr && (data != nullptr || size == 0));
    auto* r = new CCreateCharacterRequest;
    pCopyName(r->record.name, name, GC_CHAR_NAME_CHARS);
    r->record.dataSize = size;
    if (size) MemCopy(r->record.data, data, size);
    // The description is not sent; it waits in the request until OnDone stores it with the new
    // character, and stays zero when none is given.
    if (description) MemCopy(r->description, description, 16);
    r->AddText(r->record.name, GC_CHAR_NAME_CHARS);
    r->AddWord(size);
    r->AddBlock(data, size);
    GcQueueRequest(r);
}

namespace {
// The two rename operations differ only in message code and event. They share one request kind, so
// cancelling that kind stops both.
void pRename(const char16_t* oldName, const char16_t* newName, uint32_t code, uint32_t event) {
    ASSERT(oldName != nullptr && newName != nullptr);
    auto* r = new CRenameRequest(code, event);
    pCopyName(r->record.oldName, oldName, GC_CHAR_NAME_CHARS);
    pCopyName(r->record.newName, newName, GC_CHAR_NAME_CHARS);
    r->AddText(r->record.oldName, GC_CHAR_NAME_CHARS);
    r->AddText(r->record.newName, GC_CHAR_NAME_CHARS);
    GcQueueRequest(r);
}
}  // namespace

void GcRenameCharacter(const char16_t* oldName, const char16_t* newName) {
    pRename(oldName, newName, 42, GC_EVENT_RENAME);
}

void GcCharacterRenamePaid(const char16_t* oldName, const char16_t* newName) {
    pRename(oldName, newName, 55, GC_EVENT_RENAME_ALT);
}

void GcAddFriend(const char16_t* name, uint32_t value) {
    auto* r = new CFriendRequest(12);
    r->record.value = value;
    pCopyName(r->record.name, name, GC_CHAR_NAME_CHARS);
    r->AddWord(value);
    r->AddText(r->record.name, GC_CHAR_NAME_CHARS);
    GcQueueRequest(r);
}

// As for GcAddFriend but with two names in the message; OnText can replace name, never first.
void GcAddFriendPair(const char16_t* first, const char16_t* name, uint32_t value) {
    auto* r = new CFriendRequest(26);
    r->record.value = value;
    pCopyName(r->record.first, first, GC_CHAR_NAME_CHARS);
    pCopyName(r->record.name, name, GC_CHAR_NAME_CHARS);
    r->AddWord(value);
    r->AddText(r->record.first, GC_CHAR_NAME_CHARS);
    r->AddText(r->record.name, GC_CHAR_NAME_CHARS);
    GcQueueRequest(r);
}

void GcStoreOpen(uint32_t value) {
    auto* r = pMake<GcResultRecord>(GC_REQ_STORE_29, 29, GC_EVENT_STORE_VALUE);
    r->AddWord(value);
    GcQueueRequest(r);
}

void GcStoreGetCatalog() {
    GcQueueRequest(pMake<GcCatalogRecord>(GC_REQ_STORE_CATALOG, 39, GC_EVENT_STORE_CATALOG));
}

// Same kind, record and event as GcStoreGetCatalog, so a listener cannot tell the two apart by the
// event code.
void GcStoreGetCatalogUnlinked() {
    GcQueueRequest(pMake<GcCatalogRecord>(GC_REQ_STORE_CATALOG, 48, GC_EVENT_STORE_CATALOG));
}

void GcStoreCreateAccount(const uint32_t words[5], const char16_t* const strings[16]) {
    // Field sizes in UTF-16 units, matched by position to strings; with code, id and five words
    // the message has 23 words.
    static const uint32_t kChars[16] = {64, 16, 256, 32, 28, 28, 32, 32,
                                        28, 4,  32,  4,  28, 12, 20, 64};
    auto* r = pMake<GcStoreValueRecord>(GC_REQ_STORE_31, 31, GC_EVENT_STORE_VALUE);
    for (uint32_t i = 0; i < 5; ++i) r->AddWord(words[i]);
    for (uint32_t i = 0; i < 16; ++i) r->AddText(strings[i], kChars[i]);
    GcQueueRequest(r);
}

void GcStoreLinkAccount(const char16_t* first, const char16_t* second) {
    auto* r = pMake<GcStoreValueRecord>(GC_REQ_STORE_36, 36, GC_EVENT_STORE_VALUE);
    r->AddText(first, 64);
    r->AddText(second, 16);
    GcQueueRequest(r);
}

// Returns where the clear part starts, not the text: 4 for "123456", which leaves "56", and 0 for
// two characters or fewer.
uint32_t GcStoreCardTail(const char16_t* s6) {
    // The server takes the last two characters in clear; the rest of the
    // field leaves the client only inside the ciphertext.
    const uint32_t n = StrLenW(s6);
    return n > 2 ? n - 2 : 0;
}

// Puts a 0 before a single-digit first part: "5/27" becomes "05/27" and "12/27" is unchanged. out
// must have room for 8 units.
void GcStoreFixExpiry(const char16_t* s8, char16_t* out) {
    char16_t s[8];
    StrCopyW(s, s8 ? s8 : u"", 8);
    if (s[0] && s[1] == u'/')
        StrPrintfW(out, 8, u"0%s", s);
    else
        StrCopyW(out, s, 8);
}

// The longest message here: code and id, 5 words, the cipher block, 13 texts and two lists of 2
// words make 25, which kMaxWords must allow. The order of the Add calls is the order in the
// message.
void GcStorePurchase(uint32_t count, const uint32_t* list1, const uint32_t* list2,
                     const uint32_t words[5], const char16_t* const s[14]) {
    ASSERTMSG(count <= GC_CART_MAX, "GcApi: cart too large");
    auto* r = pMake<GcStoreWordsRecord>(GC_REQ_STORE_PURCHASE, 54, GC_EVENT_STORE_PURCHASE);
    for (uint32_t i = 0; i < 5; ++i) r->AddWord(words[i]);
    // These local names count from 1 while s counts from 0, so s6 is s[5], s14 is s[13] and s8
    // below is s[7].
    char16_t s6[32], s14[6];
    StrCopyW(s6, s[5] ? s[5] : u"", 32);
    StrCopyW(s14, s[13] ? s[13] : u"", 6);
    uint8_t cipher[TVK_MODULUS_BYTES];
    // s[13] goes only into this block, and s[5] goes here whole with just its end added as text
    // below. The local copies are wiped once both uses are done.
    TvkEncryptCredentials(sizeof(cipher), cipher, s6, s14);
    r->AddBlock(cipher, sizeof(cipher));
    r->AddText(s6 + GcStoreCardTail(s6), 32);
    GcWipe(s6, sizeof(s6));
    GcWipe(s14, sizeof(s14));
    r->AddText(s[0], 64);
    r->AddText(s[1], 64);
    r->AddText(s[2], 28);
    r->AddText(s[3], 4);
    r->AddText(s[4], 4);
    r->AddText(s[6], 12);
    char16_t s8[8];
    GcStoreFixExpiry(s[7], s8);
    r->AddText(s8, 8);
    GcWipe(s8, sizeof(s8));
    r->AddText(s[8], 32);
    r->AddText(s[9], 28);
    r->AddText(s[10], 64);
    r->AddText(s[11], 64);
    r->AddText(s[12], 10);
    r->AddList(count, list1);
    r->AddList(count, list2);
    GcQueueRequest(r);
}

void GcStorePhonePurchase(uint32_t a, uint32_t b, uint32_t c, const char16_t* text) {
    auto* r = pMake<GcStoreWordsRecord>(GC_REQ_STORE_PHONE, 51, GC_EVENT_STORE_PHONE);
    r->AddWord(a);
    r->AddWord(b);
    r->AddWord(c);
    r->AddText(text, 18);
    GcQueueRequest(r);
}

void GcStorePhoneQuery(uint32_t a, uint32_t b) {
    auto* r = pMake<GcPhoneConfirmRecord>(GC_REQ_STORE_PHONE_CONFIRM, 52, GC_EVENT_PHONE_CONFIRM);
    r->AddWord(a);
    r->AddWord(b);
    GcQueueRequest(r);
}

void GcStoreQuote(uint32_t count, const uint32_t* list1, const uint32_t* list2) {
    ASSERTMSG(count <= GC_CART_MAX, "GcApi: cart too large");
    auto* r = pMake<GcCheckoutRecord>(GC_REQ_STORE_CHECKOUT, 43, GC_EVENT_STORE_CHECKOUT);
    r->AddList(count, list1);
    r->AddList(count, list2);
    GcQueueRequest(r);
}

void GcStoreClose() {
    GcQueueRequest(pMake<GcResultRecord>(GC_REQ_STORE_45, 45, GC_EVENT_STORE_45));
}

void GcRequestSlotOffer() {
    GcQueueRequest(pMake<GcStoreValueRecord>(GC_REQ_ACCOUNT_53, 53, GC_EVENT_SLOT_OFFER));
}

void GcSendLoginCode(const char16_t* code) {
    auto* r = pMake<GcResultRecord>(GC_REQ_LOGIN_CODE, 50, GC_EVENT_LOGIN_CODE);
    r->AddText(code, 10);
    GcQueueRequest(r);
}

// Sent at once, outside the queue: there is no id and no completion event, and without a ready
// session the call does nothing.
void GcSetLoginOption(uint8_t option) {
    if (GcAuthGetSession(nullptr) != 0) return;
    const uintptr_t w[] = {38, option};
    GcAuthSend(w, 2);
}

void GcSendCommText(const char16_t* text) {
    if (GcAuthGetSession(nullptr) != 0) return;
    // The text is cut to this local buffer, which the message points to until GcAuthSend returns.
    char16_t cut[256];
    StrCopyW(cut, text ? text : u"", 256);
    const uintptr_t w[] = {17, uintptr_t(cut)};
    GcAuthSend(w, 2);
}

// Bypasses the queue as well, but reports back: 1 only when GcAuthSend took the message. Bad
// arguments are logged, a missing session just gives 0. key must point to 16 bytes, while bytes
// may be null when size is 0.
uint32_t GcSendCharacterSummary(const char16_t* name, const uint8_t key[16], uint32_t size,
                                const uint8_t* bytes) {
    if (size > GC_CHAR_DATA_BYTES || (size != 0 && bytes == nullptr) || key == nullptr) {
        LogPrintfA(kLogError, "GcApi: character summary of %u bytes not sent", size);
        return 0;
    }
    if (GcAuthGetSession(nullptr) != 0) return 0;
    char16_t cut[GC_CHAR_NAME_CHARS];
    StrCopyW(cut, name ? name : u"", GC_CHAR_NAME_CHARS);
    const uintptr_t w[] = {28, uintptr_t(cut), uintptr_t(key), size, uintptr_t(bytes)};
    return GcAuthSend(w, 5) ? 1u : 0u;
}
