#pragma once
// The character client's compass marks from the game server and party
// members (0x2d9-0x2dc of docs/game-protocol.md): a party member's line or
// ping on the compass, a hero's flag and the party's flag. Each is passed
// on as the compass's events; the flags are kept in the character client.
// Also the map's markers with their labels (0x2e9, 0x2ea: event
// 0x1000008e) and the henchmen for hire on the map (0x2e8).

#include <cstdint>

enum : uint32_t {
    // {u32 sender, u32 line id, u32 count, count x u32 (i16 x low, i16 y high)}
    // as bytes: word 0 their address, word 1 their size.
    CHAR_EVENT_COMPASS_LINE = 0x1000009b,
    CHAR_EVENT_COMPASS_PING = 0x1000009c,  // {i32 x, i32 y message point, u32 colour}
};

// The receive definitions on protocol 0, and their handlers.
void CharCliMarksRegister();
uint32_t CharCliOnCompassLine(const uint32_t* message, void* owner);
uint32_t CharCliOnCompassPing(const uint32_t* message, void* owner);
uint32_t CharCliOnHeroFlag(const uint32_t* message, void* owner);
uint32_t CharCliOnPartyFlag(const uint32_t* message, void* owner);
uint32_t CharCliOnHenchmanForHire(const uint32_t* message, void* owner);
uint32_t CharCliOnMapMarker(const uint32_t* message, void* owner);
uint32_t CharCliOnMapMarkerRemoved(const uint32_t* message, void* owner);
