/*
 * Holds the game peer's table of item, match, score and party messages, packs the ones it sends
 * and answers party requests. The table lists the fields of each code, and the builders add their
 * fields in the order and sizes of those rows. TsSvcWorldProtocol merges this table with those of
 * the other services. Both tables are function-local statics, built on the first call and shared
 * by reference from then on. TsSvcPartyAnswer keeps no state: its reply depends on the request
 * alone.
 */
#include "TsSvcGame.h"

#include "TsAuthPeer.h"
#include "TsFight.h"
#include "TsHero.h"
#include "TsItems.h"
#include "TsPromotion.h"
#include "TsNpc.h"
#include "TsSocial.h"
#include "TsSvcChar.h"
#include "TsSvcSocial.h"
#include "TsTrade.h"
#include "TsTrader.h"

namespace {

using F = TsField;
TsFieldDef V() { return {F::Value}; }
TsFieldDef X(uint32_t bytes) { return {F::Fixed, bytes}; }
TsFieldDef T(uint32_t chars) { return {F::Text, chars}; }
TsFieldDef L(uint32_t max) { return {F::Count, max, 2}; }
TsFieldDef B() { return {F::Bytes}; }
TsFieldDef I(uint32_t bytes) { return {F::Int, bytes}; }

std::vector<uint8_t> pWords(const TsPack& m) { return m.Bytes(); }

// The game table with the item state messages (TsItems) added.
TsProtocol pWithItems(TsProtocol p) {
    // Appended without a check for duplicate codes, unlike the merge in TsSvcWorldProtocol: a code
    // already in the table would stand in the list twice.
    for (TsMessageDef& d : TsItemsToClient()) p.toClient.push_back(std::move(d));
    return p;
}

}  // namespace

const TsProtocol& TsSvcGameProtocol() {
    // The first inner list holds the messages to the client, the second the requests from it.
    // pWithItems adds to the first only.
    static const TsProtocol s = pWithItems({
        {
            {0x13A, {V()}},
            {0x13B, {V(), V()}},
            {0x13C, {V(), V(), T(256), T(256), T(256), T(256)}},
            {0x19f,
             {V(), V(), V(), V(), V(), V(), V(), V(), V(), X(28), T(32), V(), V(), X(28), T(32)}},
            {0x1a0, {}},
            {0x1a6, {V(), V(), V(), T(64), V(), T(64), V(), V(), V()}},
            {0x1bb, {}},
            {0x1bc, {}},
            // Character creation's answers: created, refused, profession set.
            {0x1b0, {X(16), T(20), V(), {F::Count, 256}, B()}},
            {0x1b1, {V()}},
            {0x1b2, {V(), V(), V(), V(), V(), V(), V()}},
        },
        {
            // Item requests.
            {107, {V()}},
            {108, {V(), V(), V()}},
            {109, {V(), V(), V(), V()}},
            {111, {V()}},
            {112, {V(), L(4), B()}},
            {113, {V(), V()}},
            {114, {V(), V()}},
            {115, {V(), V()}},
            {120, {V(), V(), V()}},
            {121, {V()}},
            {122, {V(), V()}},
            {123, {V(), V(), V(), V()}},
            {125, {V(), V(), V()}},
            {126, {}},
            {127, {}},
            {128, {}},
            {129, {V()}},
            {130, {V(), V()}},
            {131, {V(), V(), V()}},
            {132, {V()}},
            // PvP item creation: owner, item, upgrade count, three upgrades,
            // dye colour, equip slot, final word.
            {133, {V(), V(), V(), V(), V(), V(), V(), V(), V()}},
            {134, {V(), V()}},
            {135, {}},
            {136, {}},
            {138, {V(), V()}},
            {139, {V()}},
            // Mission requests.
            {102, {V(), V()}},
            {145, {T(20), V(), V()}},
            {147, {V(), V()}},
            {148, {V()}},
            {150, {}},
            // Party and travel requests.
            {159, {}},
            {160, {}},
            {161, {}},
            {162, {V()}},
            {163, {V()}},
            {164, {V()}},
            {165, {V()}},
            {166, {V()}},
            {167, {V()}},
            {168, {T(20)}},
            {169, {}},
            {170, {}},
            {171, {V(), T(66)}},
            {172, {V()}},
            {173, {V(), V(), V()}},
            {174, {}},
            {175, {V()}},
            {176, {V()}},
            {177, {V(), T(32), V()}},
            {178, {}},
            {179, {V()}},
            {180, {V()}},
            {181, {V()}},
            {182, {V()}},
            {183, {X(16), V()}},
            {184, {V(), V(), V(), I(1), V()}},
            {185, {V()}},
        },
    });
    return s;
}

std::vector<uint8_t> TsSvcItemSound(uint32_t fileId) {
    TsPack m(0x13A);
    m.Value(fileId);
    return pWords(m);
}

std::vector<uint8_t> TsSvcItemWord(uint32_t itemId, uint32_t word) {
    TsPack m(0x13B);
    m.Value(itemId).Value(word);
    return pWords(m);
}

std::vector<uint8_t> TsSvcBookPage(uint32_t book, uint32_t page, const std::u16string (&texts)[4]) {
    TsPack m(0x13C);
    m.Value(book).Value(page);
    // All four texts are written, empty ones too, because the 0x13C row has four text fields after
    // its two values.
    for (const auto& t : texts) m.Text(t, 256);
    return pWords(m);
}

std::vector<uint8_t> TsSvcObserveMatch(const uint32_t (&words)[7],
                                       const TsSvcObserveTeam (&teams)[2]) {
    TsPack m(0x19f);
    // The 0x19f row starts with nine plain values: these seven words, then the first team's colour
    // and flags.
    for (uint32_t w : words) m.Value(w);
    for (const auto& t : teams) {
        m.Value(t.colour).Value(t.flags);
        // Cape words go out low byte first whatever the host's byte order: 0x11223344 in cape[1]
        // fills bytes 4 to 7 with 44 33 22 11. The 28 bytes are sent whatever the flags say, since
        // the field has a fixed size.
        uint8_t cape[28];
        for (uint32_t i = 0; i < 7; ++i)
            for (uint32_t b = 0; b < 4; ++b) cape[4 * i + b] = uint8_t(t.cape[i] >> (8 * b));
        m.Fixed(cape, 28).Text(t.name, 32);
    }
    return pWords(m);
}

std::vector<uint8_t> TsSvcObserveEnd() { return pWords(TsPack(0x1a0)); }

std::vector<uint8_t> TsSvcScoreBoxMsg(const TsSvcScoreBox& b) {
    TsPack m(0x1a6);
    m.Value(b.id).Value(b.flags).Value(b.limit).Text(b.label, 64).Value(b.labelColour);
    m.Text(b.value, 64).Value(b.valueColour).Value(b.iconKind).Value(b.iconTeam);
    return pWords(m);
}

std::vector<uint8_t> TsSvcSession(bool begin) { return pWords(TsPack(begin ? 0x1bb : 0x1bc)); }

const TsProtocol& TsSvcWorldProtocol() {
    static const TsProtocol s = [] {
        // A copy, so the additions below leave the shared social table as it is.
        TsProtocol p = TsSvcSocialProtocol();
        for (const TsProtocol* more :
             {&TsSvcGameProtocol(), &TsSvcCharProtocol(), &TsFightProtocol(), &TsNpcProtocol(),
              &TsHeroProtocol(), &TsTradeProtocol()}) {
            // The two directions are checked apart, so a number may be used once each way. Within
            // one direction the earlier table keeps the code and a later definition is dropped
            // silently, so the order of the tables decides which layout counts.
            for (const TsMessageDef& d : more->toClient)
                if (!TsFind(p.toClient, d.code)) p.toClient.push_back(d);
            for (const TsMessageDef& d : more->toServer)
                if (!TsFind(p.toServer, d.code)) p.toServer.push_back(d);
        }
        // The chat, party and quest messages of the local world.
        for (const TsMessageDef& d : TsSocialToClient())
            if (!TsFind(p.toClient, d.code)) p.toClient.push_back(d);
        // The trader's pages, prices and quotes.
        for (const TsMessageDef& d : TsTraderToClient())
            if (!TsFind(p.toClient, d.code)) p.toClient.push_back(d);
        // The store offer.
        for (const TsMessageDef& d : TsPromotionToClient())
            if (!TsFind(p.toClient, d.code)) p.toClient.push_back(d);
        return p;
    }();
    return s;
}

std::vector<std::vector<uint8_t>> TsSvcPartyAnswer(const std::vector<uint8_t>& request) {
    // Too short to hold the code word read at offset 0.
    if (request.size() < 4) return {};
    switch (TsWord(request, 0)) {
        case 166:
        case 167:
        case 168:
        case 177:
            // Begin comes before end in the same answer, so no session stays open between
            // requests.
            return {TsSvcSession(true), TsSvcSession(false)};
        default:
            return {};
    }
}
