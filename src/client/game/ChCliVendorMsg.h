#pragma once
// The game server's merchant messages (codes 0x28c-0x28f, docs/game-protocol.md):
// a vendor window opens or gains a page (0x28c {kind, agent, word, open}), a
// page's goods arrive (0x28d {kind, count, item ids}), and a transaction is
// answered (0x28e done {type}, 0x28f failed {type, result}). Each goes to
// the character client's vendor calls (ChCliApi.h), which broadcast it. A
// kind out of range, an open flag above 1, agent 0 or a count past its bound
// is logged and the message ignored; the connection stays.

// Adds the receive definitions to the game protocol; CharMsgRegister calls it.
void ChCliVendorMsgRegister();
