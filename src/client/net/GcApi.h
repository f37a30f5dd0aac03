#pragma once
// The server client: what the game calls to talk to the auth server. Every
// operation is a request object queued in creation order; only the oldest
// is in progress. A request waits for the auth connection, sends its auth
// message, waits for the answer, and completes by posting a completion
// event (its result word and the fields of its record) into the server
// client's event context, where the user interface listens for it.
//
// Start-up calls GcApiInit (the file servers' port) on the server client's
// event context, and GcApiShutdown at quit; the user interface calls
// GcPoll from its frame updates.

#include <cstdint>

#include "Base/rtl/List.h"
#include "client/net/GcAccount.h"
#include "platform/ExeAddr.h"

struct MsgFlushList;

// Request kinds (the low 16 bits of a request's flags).
enum : uint32_t {
    GC_REQ_CREATE_ACCOUNT = 0,
    GC_REQ_LOGIN = 1,
    GC_REQ_CHANGE_ACCOUNT_NAME = 2,
    GC_REQ_ACCOUNT_23 = 3,
    GC_REQ_ACCOUNT_24 = 4,
    GC_REQ_CHANGE_PASSWORD = 5,
    GC_REQ_UPLOAD_PREFS = 7,
    GC_REQ_SET_ADDRESS = 9,
    GC_REQ_GET_ADDRESS = 10,
    GC_REQ_ACCOUNT_21 = 11,
    GC_REQ_DELETE_CHARACTER = 12,
    GC_REQ_DISTRICT_COUNTS = 14,
    GC_REQ_GAME_SERVER = 15,
    GC_REQ_CONNECT_GAME = 16,
    GC_REQ_PLAY_CHARACTER = 17,
    GC_REQ_CREATE_CHARACTER = 18,
    GC_REQ_RENAME_CHARACTER = 19,
    GC_REQ_ADD_FRIEND = 22,
    GC_REQ_STORE_29 = 28,
    GC_REQ_STORE_CATALOG = 29,
    GC_REQ_STORE_31 = 30,
    GC_REQ_STORE_36 = 31,
    GC_REQ_STORE_PURCHASE = 32,
    GC_REQ_STORE_PHONE = 33,
    GC_REQ_STORE_PHONE_CONFIRM = 34,
    GC_REQ_STORE_CHECKOUT = 35,
    GC_REQ_STORE_45 = 36,
    GC_REQ_ACCOUNT_53 = 37,
    GC_REQ_LOGIN_CODE = 38,
};

// Request flags beyond the kind.
enum : uint32_t {
    GC_REQF_ALWAYS = 0x80000000u,
    GC_REQF_GAME = 0x40000000u,
    GC_REQF_LEAVE = 0x20000000u,     // in a cancel mask: also leave the game server
    GC_REQF_ANNOUNCE = 0x10000000u,  // announce the account state when done
};

// Cancel masks.
constexpr uint32_t GC_CANCEL_ALL_AND_LEAVE = 0xFFFFFFFFu;
constexpr uint32_t GC_CANCEL_ALL = 0xDFFFFFFFu;
constexpr uint32_t GC_CANCEL_GAME = 0x40000000u;
constexpr uint32_t GC_CANCEL_GAME_AND_LEAVE = 0x60000000u;

// Request states.
enum : uint32_t {
    GC_STATE_NEW = 0,
    GC_STATE_FINISHED = 1,
    GC_STATE_CONNECTING = 2,
    GC_STATE_SENT = 3,
};

// Result codes.
enum : uint32_t {
    GC_OK = 0,
    GC_CANCELLED = 1,
    GC_CONNECTION_LOST = 7,
    GC_CATALOG_OVERFLOW = 10,
    GC_ANNOUNCE_STATE = 14,
    GC_NO_AUTH_ADDRESS = 26,
    GC_AUTH_UNREACHABLE = 58,
};

// Completion and notice events posted into the server client's context.
enum : uint32_t {
    GC_EVENT_SESSION = 10,            // u32 the greeting's event value
    GC_EVENT_CREATE_ACCOUNT = 13,     // GcCreateAccountRecord
    GC_EVENT_LOGIN = 14,              // GcLoginRecord
    GC_EVENT_EXTRA_VALUE = 15,        // u32
    GC_EVENT_CHANGE_NAME = 16,        // GcChangeNameRecord
    GC_EVENT_RESEND_VALIDATION = 17,  // GcResultRecord
    GC_EVENT_ACCOUNT_24 = 18,         // GcAccountNameRecord
    GC_EVENT_CHANGE_PASSWORD = 19,    // GcAccountNameRecord
    GC_EVENT_UPLOAD_PREFS = 21,       // GcResultRecord
    GC_EVENT_SET_ADDRESS = 23,        // GcResultRecord
    GC_EVENT_GET_ADDRESS = 24,        // GcAddressRecord
    GC_EVENT_ACCOUNT_CONTENT = 25,    // GcPairsRecord
    GC_EVENT_ACCESS_CHANGED = 26,     // nothing
    GC_EVENT_DISTRICT_COUNTS = 27,    // GcDistrictRecord
    GC_EVENT_GAME_SERVER = 29,        // GcGameServerRecord
    GC_EVENT_CONNECT_GAME = 30,       // GcConnectGameRecord
    GC_EVENT_GAME_LOST = 31,          // u32 failure code
    GC_EVENT_DELETE_CHARACTER = 33,   // GcDeleteRecord
    GC_EVENT_PLAY = 35,               // GcPlayRecord
    GC_EVENT_CREATE_CHARACTER = 36,   // GcCreateCharacterRecord
    GC_EVENT_RENAME = 37,             // GcRenameRecord
    GC_EVENT_FRIEND = 38,             // GcFriendRecord
    GC_EVENT_NOTICE_32 = 40,          // GcNoticeRecord
    GC_EVENT_NOTICE_33 = 41,          // GcNoticeRecord
    GC_EVENT_ACCOUNT_STATE = 43,      // u32 account-state word
    GC_EVENT_NAME_PAIR = 44,          // GcNamePairRecord
    GC_EVENT_NAMED_TEXT = 45,         // u32 id; 20 chars; the text, zero-terminated
    GC_EVENT_GAME_TEXT = 46,          // GcTextRecord
    GC_EVENT_CONTACT_KEY = 48,        // four u32
    GC_EVENT_CONTACT_COUNT = 50,      // u32
    GC_EVENT_CACHE_DONE = 51,         // u32 0
    GC_EVENT_STORE_VALUE = 55,        // GcStoreValueRecord (kind 28: GcResultRecord)
    GC_EVENT_STORE_CATALOG = 56,      // GcCatalogRecord
    GC_EVENT_STORE_PURCHASE = 59,     // GcStoreWordsRecord
    GC_EVENT_STORE_CHECKOUT = 60,     // GcCheckoutRecord
    GC_EVENT_STORE_45 = 62,           // GcResultRecord
    GC_EVENT_PING = 162,              // u32 the value
    GC_EVENT_PHONE_CONFIRM = 190,     // GcPhoneConfirmRecord
    GC_EVENT_LOGIN_CODE = 191,        // GcResultRecord
    GC_EVENT_SLOT_OFFER = 193,        // GcStoreValueRecord
    GC_EVENT_STORE_PHONE = 201,       // GcStoreWordsRecord
    GC_EVENT_RENAME_ALT = 203,        // GcRenameRecord
    GC_EVENT_PORTAL_205 = 205,        // u32
};

constexpr uint32_t GC_CATALOG_MAX = 128;
constexpr uint32_t GC_CART_MAX = 128;
constexpr uint32_t GC_DISTRICT_SLOTS = 11;

// The completion records, as the user interface reads them (4-byte packing
// in both builds, so 64-bit fields sit where the list of fields puts them).
#pragma pack(push, 4)
struct GcResultRecord {
    uint32_t result;
};

struct GcLoginRecord {
    uint32_t result;
    char16_t account[GC_ACCOUNT_NAME_CHARS];
    char16_t character[GC_CHAR_NAME_CHARS];
    char16_t security[GC_CHAR_NAME_CHARS];
    uint32_t territory;
    uint32_t libraryFlag;
    uint32_t extraValue;
    uint32_t word3;
    uint32_t region;
    uint8_t sessionValue[16];
    uint8_t gameKey[16];
    uint64_t access;
    uint64_t features;
    uint32_t byteValue;  // the answer's u8, widened
    uint32_t counter;
    uint32_t pair[2];
    uint32_t haveExtraBytes;
    uint8_t extraBytes[12];
};

struct GcDeleteRecord {
    uint32_t result;
    char16_t character[GC_CHAR_NAME_CHARS];
};

struct GcPlayRecord {
    uint32_t result;
    char16_t character[GC_CHAR_NAME_CHARS];
    uint8_t gameKey[16];
};

struct GcGameServerRecord {
    uint32_t result;
    uint32_t a, b, c;
    uint32_t territory;
    uint32_t f;
    uint8_t gameKey[16];
    uint8_t value[16];
    ExeAddr address;
    uint32_t lastWord;
};

struct GcConnectGameRecord {
    uint32_t result;
    uint32_t a, b;
    ExeAddr address;
    uint32_t c, d, e;
};

struct GcCreateAccountRecord {
    uint32_t result;
    uint64_t access;
    uint64_t features;
    char16_t account[GC_ACCOUNT_NAME_CHARS];
};

struct GcChangeNameRecord {
    uint32_t result;
    char16_t current[GC_ACCOUNT_NAME_CHARS];
    char16_t newName[GC_ACCOUNT_NAME_CHARS];
};

struct GcAccountNameRecord {
    uint32_t result;
    char16_t name[GC_ACCOUNT_NAME_CHARS];
};

struct GcAddressRecord {
    uint32_t result;
    char16_t s1[28], s2[28], s3[32], s4[32], s5[12], s6[28], s7[28];
};

struct GcPairsRecord {
    uint32_t result;
    uint32_t value;
    uint32_t count;  // the answer's length divided by 4
    uint32_t pairs[8][2];
};

struct GcDistrictRecord {
    uint32_t result;
    uint32_t x, y, z;
    uint32_t total;
    uint32_t counts[GC_DISTRICT_SLOTS];
};

struct GcCreateCharacterRecord {
    uint32_t result;
    uint32_t dataSize;
    char16_t name[GC_CHAR_NAME_CHARS];
    uint8_t data[GC_CHAR_DATA_BYTES];
};

struct GcRenameRecord {
    uint32_t result;
    char16_t newName[GC_CHAR_NAME_CHARS];
    char16_t oldName[GC_CHAR_NAME_CHARS];
};

struct GcFriendRecord {
    uint32_t result;
    uint32_t value;
    char16_t first[GC_CHAR_NAME_CHARS];
    char16_t name[GC_CHAR_NAME_CHARS];
};

struct GcStoreValueRecord {
    uint32_t result;
    uint32_t value;
};

struct GcCatalogRecord {
    uint32_t result;
    uint32_t second, first;  // answer 29's words
    uint32_t count;
    uint32_t word[GC_CATALOG_MAX];
    uint32_t block1[4][GC_CATALOG_MAX];
    uint32_t block2[4][GC_CATALOG_MAX];
    uint32_t block3[4][GC_CATALOG_MAX];
    char16_t text[GC_CATALOG_MAX][16];
};

// The store words of answer 30, in their kept order: w1, w3, w2, w4, w5,
// w6 negated as a float, w7, w8.
struct GcStoreWordsRecord {
    uint32_t result;
    uint32_t words[8];
};

struct GcPhoneConfirmRecord {
    uint32_t result;
    uint32_t a, b;
    char16_t s1[4];
    char16_t s2[20];
    char16_t s3[16];
};

struct GcCheckoutRecord {
    uint32_t result;
    uint32_t words[8];
    uint32_t count;
    uint32_t second[16];
    uint32_t first[16];
};

struct GcNoticeRecord {
    char16_t name[GC_CHAR_NAME_CHARS];
    uint32_t id;
    uint32_t first, second;  // the two u8, widened
    uint32_t value;          // the u16, widened
};

struct GcNamePairRecord {
    char16_t first[GC_CHAR_NAME_CHARS];
    char16_t second[GC_CHAR_NAME_CHARS];
    uint32_t id;
};

struct GcTextRecord {
    uint32_t id;
    uint32_t word;
    char16_t first[512];
    char16_t second[512];
};
#pragma pack(pop)

// The base of every request.
class GcRequest {
public:
    GcRequest(uint32_t kind, uint32_t extraFlags);
    virtual ~GcRequest();
    // 0: not started yet, try again on a later run.
    virtual uint32_t Start();
    virtual void Send() = 0;
    // Posts the completion event.
    virtual void Complete() = 0;
    virtual const char16_t* OnText(const char16_t* text) { return text; }
    virtual uint32_t OnAddress(const ExeAddr*, uint32_t territory) { return territory; }

    uint32_t Kind() const { return flags & 0xFFFF; }

    ListLink<GcRequest> pendingLink;
    uint32_t flags;
    uint32_t server;
    uint32_t state = GC_STATE_NEW;
    uint32_t result = 0;
    uint32_t connection = 0;
    uint32_t id = 0;
};

// ---- Machinery --------------------------------------------------------------------

// Appends the request to the pending list (taking it) and runs the queue.
void GcQueueRequest(GcRequest* request);
void GcRunRequests();
void GcCancelRequestsByMask(uint32_t mask);
void GcCancelRequests(uint32_t kind);
GcRequest* GcFindRequest(uint32_t id);
// A request in state 3 finishes with the result; 1 for result 0.
uint32_t GcFinishRequest(uint32_t id, uint32_t result);
uint32_t GcPendingCount();
// Posts an event into the server client's context (nothing before init).
void GcApiPost(uint32_t code, const void* data, uint32_t size);
MsgFlushList* GcApiFlushList();

// ---- Start-up, shutdown, polling ----------------------------------------------------

void GcApiInit(uint32_t port);
void GcApiShutdown();
void GcPoll();

// ---- Public operations ----------------------------------------------------------------

// Password login; account, password and security all null logs in again
// with the kept names, which needs a kept credential and so is refused
// (0) now that no secret is kept after use. 1 when queued.
uint32_t GcLogin(const char16_t* account, const char16_t* password, const char16_t* character,
                 const char16_t* security, uint32_t useLibrary);
uint32_t GcRelogin();
void GcLogout();
uint32_t GcGetLoginState();
// Asks for the account's validation e-mail again (event 17).
void GcAccountResendValidation();
// Deletes a character of the account; on success its entry keeps the
// deletion timer (a name the list does not hold is logged and ignored).
void GcDeleteCharacter(const char16_t* name);
void GcPlayCharacter(const char16_t* name);
// 0 while no server copy was received in this login; else 1.
uint32_t GcUploadAccountPrefs(uint32_t size, const uint8_t* bytes);
void GcCreateAccount(const char16_t* account, const char16_t* password);
void GcChangeAccountName(const char16_t* newName, const char16_t* password);
void GcAccountRequest24(const char16_t* name);
void GcChangePassword(const char16_t* oldPassword, const char16_t* newPassword);
// Seven strings of at most 27, 27, 31, 31, 11, 27 and 27 characters.
void GcSetAccountAddress(const char16_t* const strings[7]);
void GcGetAccountAddress();
// Asks for the account's timed content (event 25).
void GcAccountContentQuery();
void GcRequestDistrictCounts(uint32_t x, uint32_t y, uint32_t z);
void GcCreateCharacter(const char16_t* name, const uint8_t* description, uint32_t size,
                       const uint8_t* data);
void GcRenameCharacter(const char16_t* oldName, const char16_t* newName);
void GcCharacterRenamePaid(const char16_t* oldName, const char16_t* newName);
void GcAddFriend(const char16_t* name, uint32_t value);
void GcAddFriendPair(const char16_t* first, const char16_t* name, uint32_t value);
void GcStoreOpen(uint32_t value);
void GcStoreGetCatalog();
void GcStoreGetCatalogUnlinked();
void GcStoreCreateAccount(const uint32_t words[5], const char16_t* const strings[16]);
void GcStoreLinkAccount(const char16_t* first, const char16_t* second);
// s[0..13] are s1..s14; s6 and s14 leave the client only encrypted (but
// for the short tail of s6 that the server expects in clear).
void GcStorePurchase(uint32_t count, const uint32_t* list1, const uint32_t* list2,
                     const uint32_t words[5], const char16_t* const s[14]);
void GcStorePhonePurchase(uint32_t a, uint32_t b, uint32_t c, const char16_t* text);
void GcStorePhoneQuery(uint32_t a, uint32_t b);
void GcStoreQuote(uint32_t count, const uint32_t* list1, const uint32_t* list2);
void GcStoreClose();
// Asks for the character-slot purchase offer (event 193).
void GcRequestSlotOffer();
void GcSendLoginCode(const char16_t* code);
// Sends without a request, while the auth session is up.
void GcSetLoginOption(uint8_t option);
void GcSendCommText(const char16_t* text);
// Auth message 28: the character's new summary (at most 64 bytes) with its
// name and 16-byte key; sent without a request while the auth session is
// up. 1 when sent; 0 (with a log line for a bad size) otherwise.
uint32_t GcSendCharacterSummary(const char16_t* name, const uint8_t key[16], uint32_t size,
                                const uint8_t* bytes);

// ---- What the answer handlers store in their requests --------------------------------

// Answer 17 for a login request.
void GcLoginStoreAnswer(GcRequest* request, const GcLoginAnswer* answer, uint32_t word3,
                        uint32_t byteValue);
// Answer 20, 27 and 34 for a login request.
void GcLoginStoreExtraValue(GcRequest* request, uint32_t value);
void GcLoginStorePair(GcRequest* request, uint32_t first, uint32_t second);
void GcLoginStoreBytes(GcRequest* request, const uint8_t* bytes12);
// Answer 17 for a play request: the game session key.
void GcPlayStoreKey(GcRequest* request, const uint8_t* key);
// The login-library path of a login request (user id and token).
GcRequest* GcMakeLibraryLogin(const uint8_t* userId, const uint8_t* token,
                              uint32_t rememberCharacter, const char16_t* character,
                              const char16_t* account, const char16_t* security);
// Posts the login completion event of a failure that has no request.
void GcPostLoginFailure(uint32_t result, uint32_t libraryFlag);
// The purchase's s6 tail sent in clear starts at this character.
uint32_t GcStoreCardTail(const char16_t* s6);
// The purchase's s8 as sent: a "0" put in front when its second character
// is "/" (out: 8 characters).
void GcStoreFixExpiry(const char16_t* s8, char16_t* out);
// The next request id after counter (0xffffffff wraps to 1).
uint32_t GcRequestIdAfter(uint32_t counter);
