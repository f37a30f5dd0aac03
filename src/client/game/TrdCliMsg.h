#pragma once
// The game server's side of a trade between two players (codes 0x292-0x299,
// docs/game-protocol.md). The client asks for a trade with another player's
// character (0x292 {agent}) and sends each request of the trade client as
// 0x293 {request, word, word} (TrdCliMsgSendRequest). The server's messages go to the trade
// client's TrdCliOn* calls: a trade starts (0x294), the pending request is answered (0x295), the
// partner's offer (0x296) or its withdrawal (0x297), the partner's status (0x298), and a notice,
// the lock, completion or the end of the trade (0x299). A field out of range is logged and the
// message ignored; the connection stays.

#include <cstdint>

// Adds the send and receive definitions to the game protocol.
void TrdCliMsgRegister();
// The trade link of the trade client: one request and its two words.
void TrdCliMsgSendRequest(uint32_t request, uint32_t word0, uint32_t word1);
// Asks the server for a trade with the player whose character this is; 1 when sent.
uint32_t TrdCliMsgSendTradeWith(uint32_t agentId);
