#pragma once
// Loopback auth and game server peers for the server client's tests. The
// auth peer greets, checks the login's challenge digest over the credential
// digest with its own SHA-1, lists characters, answers select and play, and
// hands out a game server on the loopback interface; the game peer checks
// the 64-byte hello and answers pings. Both speak through CTsMsgServer with
// message tables of their own (see tools/README.md): nothing of the client.

#include "MsgTestServer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Builds a packed message field by field (the peer's own packed notation).
class TsPack {
public:
    explicit TsPack(uint32_t code) { Value(code); }
    TsPack& Value(uint32_t v);
    TsPack& Fixed(const uint8_t* data, uint32_t size);
    TsPack& Text(const std::u16string& text, uint32_t chars);
    // A count and its bytes, with room reserved for max bytes.
    TsPack& Counted(const std::vector<uint8_t>& bytes, uint32_t max);
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Little-endian field access on a decoded (packed) message.
uint32_t TsWord(const std::vector<uint8_t>& packed, size_t at);
std::u16string TsText(const std::vector<uint8_t>& packed, size_t at, uint32_t chars);

// The auth protocol and the game protocol's hand-over messages, as the
// peers see them.
const TsProtocol& TsAuthProtocol();
const TsProtocol& TsGameProtocol();

// SHA-1 as the login digests carry it: the five state words, each stored
// least significant byte first.
std::vector<uint8_t> TsWordDigest(const std::vector<uint8_t>& data);
// The credential digest: password then lower-cased account name, UTF-16LE.
std::vector<uint8_t> TsCredentialDigest(const std::u16string& account,
                                        const std::u16string& password);

// A result word that tells the peer to send no final answer.
constexpr uint32_t kTsNoAnswer = 0xFFFFFFFFu;

struct TsCharacter {
    std::u16string name;
    std::vector<uint8_t> data;  // at most 64 bytes
    uint32_t value = 0;
    // The character's 16-byte id in the list; all zero until the peer first
    // lists it, which gives it the next serial (kept across renames).
    std::array<uint8_t, 16> id{};
};

class CTsAuthPeer {
public:
    CTsAuthPeer(const uint8_t* secret, uint32_t secretSize);

    CTsMsgServer server;

    // What the peer knows and answers.
    std::u16string account = u"Tester@Example";
    std::u16string password = u"correct horse";
    uint32_t serverValue = 0x5EC0DE01;
    uint32_t eventValue = 77;
    uint32_t loginPath = 0;
    std::vector<TsCharacter> characters;
    std::vector<uint8_t> prefsCopy;
    uint8_t sessionValue[16] = {};
    uint8_t gameKey[16] = {};
    uint8_t playKey[16] = {};
    uint32_t territory = 3;
    uint32_t region = 2;
    uint64_t access = 0x11, features = 0x22;
    uint32_t gamePort = 0;
    uint32_t loginError = 0;  // nonzero: refuse every login with this code
    // The account status of answer 20 (2 and 3: the e-mail address is not
    // validated yet) and the accepted agreement version (answer 17's u8).
    uint32_t accountStatus = 0;
    uint32_t agreementVersion = 0;
    // The account's type word (answer 17's third word).
    uint32_t accountType = 0xAB;
    // More {u16 id, u16 count} entitlements of the login answer.
    std::vector<uint8_t> extraEntitlements;
    // Nonempty: the login asks for these three matrix-card cells (answer 34)
    // and the login code (message 50) must equal matrixAnswer, else it is
    // refused with matrixError.
    std::vector<uint32_t> matrixCells;
    std::u16string matrixAnswer;
    uint32_t matrixError = 5;

    // Sends the greeting.
    void Greet();
    // Handles every message decoded so far; false when one was wrong.
    bool Step();

    // What the peer saw.
    std::vector<uint32_t> codes;      // every message code in order
    std::vector<uint32_t> keepAlive;  // clock words of message 0
    uint32_t loginsAccepted = 0, loginsRefused = 0;
    uint32_t passwordLength = 0;  // the typed length message 19 reported
    std::vector<uint8_t> uploaded;
    uint32_t uploadStarts = 0, uploadChunks = 0;
    std::vector<uint32_t> chunkSizes;
    std::u16string played, selected;
    std::string problem;

    // Account, character and store requests: what the peer answers ...
    uint32_t answerResult = 0;  // nonzero: the final result of every such request
    std::u16string newPassword;
    std::u16string friendText;  // answer 4 before the friend request's result
    std::vector<std::pair<uint32_t, uint32_t>> districts;  // answer 26
    uint32_t pairsValue = 0;
    std::vector<uint8_t> pairBytes;  // answer 14
    uint32_t catalogEntries = 0;
    // A catalogue of its own (used instead of the catalogEntries byte
    // patterns when not empty): per entry the item code, four list prices,
    // four first and four second phone prices, and a text; and the answer's
    // currency and discount mode (the defaults are the old fixed words).
    struct CatalogEntry {
        uint32_t code;
        float list[4], phone1[4], phone2[4];
        std::u16string text;
    };
    std::vector<CatalogEntry> catalog;
    uint32_t catalogCurrency = 0x29B, catalogMode = 0x29A;
    uint32_t storeWords[8] = {};
    uint32_t checkoutSecondCount = 3;
    // Quotes and purchases priced from the catalogue: the answer's words hold
    // the catalogue's currency, the sum of list price x quantity as subtotal
    // and total, and (purchases) the next order number; the quote lists these
    // payment methods {type, data}. Off: the fixed storeWords and lists above.
    bool priceFromCatalog = false;
    std::vector<std::pair<uint32_t, uint32_t>> quoteMethods;
    uint32_t orderNumber = 0;
    // The credential key's private half (little-endian, with its modulus):
    // when set, the purchase's ciphertext is decrypted into purchaseSecret.
    std::vector<uint8_t> rsaModulus, rsaPrivateExponent;
    std::string purchaseSecret;  // UTF-8 "card number:security code"
    uint32_t purchases = 0;
    // ... and what it saw.
    std::u16string created, newAccount, createdCharacter, lastName, commText, phoneText, loginCode;
    std::vector<uint8_t> createdData, cipher;
    std::vector<uint32_t> districtWords, cart;
    std::vector<std::u16string> address, friendNames, renamed, storeStrings, purchase;
    uint32_t friendValue = 0, storeValue = 0, loginOption = 0, catalogCode = 0;
    uint32_t loginOptions = 0, resends = 0, loginCodes = 0;
    std::u16string summaryName;  // message 28
    std::vector<uint8_t> summaryKey, summary;
    uint32_t summaries = 0;
    // Deletions and renames the peer applied to its own character list, so
    // that the next login lists what the client asked for.
    std::vector<std::u16string> deleted;
    uint32_t renamesApplied = 0;

    // The own friend-list status (message 14), and the friend service that
    // answers it with its reports (tools/testserver TsSocialFriends.h).
    uint32_t friendStatus = 0;
    std::function<void(CTsAuthPeer& peer, uint32_t status)> onFriendStatus;

    void Send(const TsPack& m);

private:
    void Finish(uint32_t id, uint32_t result);
    bool OnAccountMessage(uint32_t code, const std::vector<uint8_t>& m);
    bool CheckChallenge(const std::vector<uint8_t>& m, const std::u16string& name,
                        const std::u16string& secret);
    void PriceWords(const std::vector<uint8_t>& m, size_t codes, size_t quantities, uint32_t count,
                    uint32_t order);
    void SendStoreWords(uint32_t id);
    std::vector<uint32_t> Fields(uint32_t code) const;
    bool OnLogin(const std::vector<uint8_t>& m, bool withPassword);
    void ApplyDelete(const std::u16string& name, uint32_t result);
    void ApplyRename(const std::u16string& from, const std::u16string& to, uint32_t result);
    size_t m_handled = 0;
    uint32_t m_uploadId = 0, m_uploadTotal = 0;
};

class CTsGamePeer {
public:
    CTsGamePeer(const uint8_t* secret, uint32_t secretSize);
    // The same with another message table (a superset of the game protocol).
    CTsGamePeer(const uint8_t* secret, uint32_t secretSize, const TsProtocol& protocol);
    CTsMsgServer server;
    // Checks the hello against the values of the hand-over: "" when it is
    // right, else what is wrong.
    static std::string CheckHello(const std::vector<uint8_t>& hello, uint32_t build,
                                  const uint32_t words[5], const uint8_t* sessionValue,
                                  const uint8_t* gameKey);
    void SendPing(uint32_t latency);
    void SendFrameQuery();

    // Character creation. A profession request (102) is answered with the
    // profession set on agent `agent` (0x1b2), as is a slot's dye (138) with
    // the current profession again. A new-character request (145) takes the
    // next code of `refusals` (0x1b1) while there is one, else it is created
    // (0x1b0) with `createdKey`, word `createdWord` and `createdData`; a name
    // already in `taken` is refused with `takenCode`.
    bool Step();
    uint32_t agent = 0;
    std::vector<uint32_t> refusals;
    std::vector<std::u16string> taken;
    uint32_t takenCode = 33;
    uint8_t createdKey[16] = {0xC1, 0xEA, 0x7E, 0xD0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint32_t createdWord = 877;
    std::vector<uint8_t> createdData;
    // When set, the created character's data is built from the request's
    // appearance word and the chapter of the last profession request.
    std::function<std::vector<uint8_t>(uint32_t appearance, uint32_t chapter)> createdSummary;
    // What it saw.
    std::vector<uint32_t> codes;
    std::vector<std::pair<uint32_t, uint32_t>> professions;  // {chapter, profession} of 102
    std::vector<std::pair<uint32_t, uint32_t>> dyes;         // {equipment slot, dye} of 138
    std::vector<std::u16string> createRequests;              // names of 145
    std::vector<uint32_t> createAppearances;                 // appearance words of 145
    std::vector<std::u16string> created;

private:
    size_t m_handled = 0;
    uint32_t m_profession = 1;
    void Send(const TsPack& m);
};
