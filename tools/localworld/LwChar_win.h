#pragma once
// The local world's character sheets (tools/testserver TsSvcChar.h) in its
// map: one sheet per character of the test account, kept across play
// connections so that what a player bought or placed is there when the
// character comes back, and a world service per play connection that sends
// the character's sheet in the entering sequence, answers the client's
// requests with it and ends effects and recharges on the clock.
//
//   CLwCharService chars(&sheets.Sheet(character));
//   world.AddService(&chars);   // before world.Enter
//
// Times on the sheet are the machine's millisecond clock (GetTickCount), so
// they go on across connections.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "TsAuthPeer.h"
#include "TsSvcChar.h"
#include "TsWorld.h"

class CLwChars {
public:
    // The sheet of a character of the account, made from its summary
    // (profession, level) the first time it is played.
    CTsCharSheet& Sheet(const TsCharacter& character);

private:
    std::map<std::u16string, CTsCharSheet> m_sheets;
};

class CLwCharService : public ITsWorldService {
public:
    explicit CLwCharService(CTsCharSheet* sheet) : m_sheet(sheet) {}
    // The whole sheet for the controlled agent, before "all reported".
    void OnEnter(CTsWorld& world) override;
    // The sheet's requests (attributes, the bar, a profession, a skill's use,
    // an upkeep's end); a refused one is logged.
    bool OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) override;
    void OnTick(CTsWorld& world, uint32_t ms) override;

private:
    void pSend(CTsWorld& world, const CTsCharSheet::Msgs& messages);
    CTsCharSheet* m_sheet;
};
