#pragma once
// The game peer's view of the item, mission and party messages: what the
// peer sends to the client (item sounds and words, book pages, observable
// matches, score boxes, party sessions) and the requests it decodes. Written
// from the protocol's message lists, apart from the client's registrations
// (see tools/README.md).

#include <cstdint>
#include <string>
#include <vector>

#include "TsMsgTable.h"

const TsProtocol& TsSvcGameProtocol();

// Packed forms of the messages to the client.
std::vector<uint8_t> TsSvcItemSound(uint32_t fileId);                // 0x13A
std::vector<uint8_t> TsSvcItemWord(uint32_t itemId, uint32_t word);  // 0x13B
std::vector<uint8_t> TsSvcBookPage(uint32_t book, uint32_t page,
                                   const std::u16string (&texts)[4]);  // 0x13C
struct TsSvcObserveTeam {
    uint32_t colour;
    uint32_t flags;  // bit 0 a flag, bit 1 has a cape
    uint32_t cape[7];
    std::u16string name;
};
std::vector<uint8_t> TsSvcObserveMatch(const uint32_t (&words)[7],
                                       const TsSvcObserveTeam (&teams)[2]);  // 0x19f
std::vector<uint8_t> TsSvcObserveEnd();                                      // 0x1a0
struct TsSvcScoreBox {
    uint32_t id, flags, limit;
    std::u16string label;
    uint32_t labelColour;
    std::u16string value;
    uint32_t valueColour, iconKind, iconTeam;
};
std::vector<uint8_t> TsSvcScoreBoxMsg(const TsSvcScoreBox& box);  // 0x1a6
std::vector<uint8_t> TsSvcSession(bool begin);                    // 0x1bb / 0x1bc

// The local world's game peer: the game protocol with the social, the
// item, mission and party messages above and the character messages
// (TsSvcChar.h).
const TsProtocol& TsSvcWorldProtocol();
// The answer of a peer that runs party sessions to one received request
// (its packed form): an invitation (166, 167, 168) and a party search
// publication (177) each open and close a party session (0x1bb, 0x1bc);
// other requests get none.
std::vector<std::vector<uint8_t>> TsSvcPartyAnswer(const std::vector<uint8_t>& request);
