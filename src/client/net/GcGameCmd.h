#pragma once
// The hand-over to a game server: the request for a game server's address
// on the auth server, the connection to that server with a 64-byte hello
// carrying the login's session values, protocol 0's own messages (ping,
// frame time, refusal, request results) and leaving the game server.

#include <cstdint>

#include "client/net/GcConn.h"

struct MsgConn;

constexpr uint32_t GC_GAME_PROTOCOL = 0;
constexpr uint32_t GC_GAME_HELLO_SIZE = 64;
constexpr float GC_GAME_CLOSE_SECONDS = 4.0f;

// Failure codes of the game connection.
enum : uint32_t {
    GC_GAME_LEFT = 1,
    GC_GAME_CONNECT_FAILED = 5,
    GC_GAME_CLOSED = 7,
};

// The frames counted over the last second, for the frame-time answer; the
// graphics engine installs it (null: 0 frames).
void GcGameSetFrameCounter(uint32_t (*counter)());
// Told the game connection when its key exchange succeeded and null when it
// is destroyed (the program hands it to the agent world; null: nobody is told).
void GcGameSetConnectionSink(void (*sink)(MsgConn* connection));

void GcGameRegister();
void GcGameUnregister();
// Frees the module state (after GcApiShutdown destroyed the connections).
void GcGameShutdown();
uint32_t GcGameProc(uint32_t event, ExeSocket* socket, uintptr_t a, uintptr_t b, void** userData);

void GcMakeGameHello(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint8_t* out);
void GcGameConnect(uint32_t requestId, const ExeAddr* address, uint32_t helloSize,
                   const uint8_t* hello);
void GcLeaveGameServer();
MsgConn* GcGameGetConn();
uint32_t GcGameIsConnecting();
uint32_t GcGameGetFailure();

// Kind 15: asks the auth server for a game server.
void GcRequestGameServer(uint32_t a, uint32_t b, uint32_t c, uint32_t territory,
                         const char16_t* character, const uint8_t* gameKey, const uint8_t* value,
                         uint32_t f);
void GcRequestGameServerDefault();
// Kind 16: connects to the game server at the address.
void GcConnectGameServer(uint32_t a, uint32_t b, const ExeAddr* address, uint32_t c, uint32_t d,
                         uint32_t e);
// Whether kind 15 sends message 37 (1) or 41 (0) for the word a.
uint32_t GcGameServerUsesValue(uint32_t a);
// Answer 9 for a kind-15 request: the two words, the address and the last word.
class GcRequest;
void GcGameServerStore(GcRequest* request, uint32_t a, uint32_t b, const ExeAddr* address,
                       uint32_t lastWord);
