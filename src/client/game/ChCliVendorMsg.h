#pragma once
// The game server's merchant and trader messages (codes 0x28c-0x28f and
// 0x29a-0x29c, docs/game-protocol.md):
// a vendor window opens or gains a page (0x28c {kind, agent, word, open}), a
// page's goods arrive (0x28d {kind, count, item ids}), and a transaction is
// answered (0x28e done {type}, 0x28f failed {type, result}); a trader's page
// opens (0x29a {kind 12 or 13, agent, open, category, trade unit}), prices
// arrive (0x29b {type, count, {item, price} pairs}) and a quote (0x29c {type,
// item, price}). Each goes to
// the character client's vendor calls (ChCliApi.h), which broadcast it. A
// kind out of range, an open flag above 1, agent 0 or a count past its bound
// is logged and the message ignored; the connection stays.

// Adds the receive definitions to the game protocol; CharMsgRegister calls it.
void ChCliVendorMsgRegister();
