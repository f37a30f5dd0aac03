#pragma once
// The local world's heroes and henchmen of the own party (messages 0x2dd-0x2df
// and 0x2e8 of docs/game-protocol.md, written here apart from the client).
// At entry the party's heroes are named as the player's (0x2dd), each
// henchman of the outpost is reported for hire (0x2e8 {agent, 1}; elsewhere
// {agent, 0}: it is not there to hire), and each hired one is named as a
// member (0x2de). Where henchmen are for hire, 166 {agent} hires one (0x2de)
// while the party has room, and 175 {agent} sends it away (0x2df). The hired
// henchmen are kept in the book across maps.
//
//   TsPartyBook book;                  // outlives the maps
//   CTsParty party(&book);
//   party.henchmen = {{50, u"Gwen Marr", 3, 10}};
//   party.forHire = true;              // an outpost
//   world.AddService(&party);

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "TsWorld.h"

struct TsPartyHenchman {
    uint32_t agent;
    std::u16string name;  // plain
    uint32_t primary, level;
};

// The henchmen the player has hired (their agents), in the order hired.
struct TsPartyBook {
    std::vector<uint32_t> hired;
};

class CTsParty : public ITsWorldService {
public:
    explicit CTsParty(TsPartyBook* book) : m_book(book) {}
    uint32_t party = 1;
    std::vector<TsPartyHenchman> henchmen;
    bool forHire = false;
    // The party's heroes: {agent, hero id}, all the controlled player's.
    std::vector<std::pair<uint32_t, uint32_t>> heroes;
    uint32_t sizeLimit = 8;  // players, heroes and henchmen together

    void OnEnter(CTsWorld& world) override;
    bool OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) override;

    const TsPartyHenchman* Henchman(uint32_t agent) const;
    bool Hired(uint32_t agent) const;

private:
    void pSendHenchman(CTsWorld& world, const TsPartyHenchman& h);
    TsPartyBook* m_book;
};
