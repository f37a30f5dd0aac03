#pragma once
// The local world's character sheets (tools/testserver TsSvcChar.h), one per
// character of the test account, kept across play connections so that what a
// player bought or placed is there when the character comes back. A play
// connection sends its character's sheet once its agent has entered, hands
// the sheet every request the client sends and ticks it with the map's clock.
//
//   CTsCharSheet& sheet = chars.Sheet(character);
//   LwCharLink link{&sheet, server.received.size()};
//   LwCharEnter(link, server, agentId, GetTickCount());
//   LwCharServe(link, server, GetTickCount(), log);   // after each receive
//   LwCharTick(link, server, GetTickCount(), log);    // with the map's tick

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "MsgTestServer.h"
#include "TsAuthPeer.h"
#include "TsSvcChar.h"

class CLwChars {
public:
    // The sheet of a character of the account, made from its summary
    // (profession, level) the first time it is played.
    CTsCharSheet& Sheet(const TsCharacter& character);

private:
    std::map<std::u16string, CTsCharSheet> m_sheets;
};

// A play connection's link to its character's sheet: the requests of the
// connection the sheet has answered so far.
struct LwCharLink {
    CTsCharSheet* sheet = nullptr;
    size_t answered = 0;
};

using LwCharLog = std::function<void(const std::string&)>;
// Sends the whole sheet for the character's agent.
void LwCharEnter(LwCharLink& link, CTsMsgServer& server, uint32_t agentId, uint32_t nowMs);
// Answers the requests received since the last call; a refused one is logged.
void LwCharServe(LwCharLink& link, CTsMsgServer& server, uint32_t nowMs, const LwCharLog& log);
// Ends the effects whose time is over and reports finished recharges.
void LwCharTick(LwCharLink& link, CTsMsgServer& server, uint32_t nowMs, const LwCharLog& log);
