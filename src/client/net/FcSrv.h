#pragma once
// File server connections. The file client's server side finds the twelve
// file servers ("File1" to "File12", in three groups) by name, connects to
// a few of them, keeps the one whose hello answered fastest as the current
// server, sends it the file requests of FcApi, receives the files it
// streams back and acknowledges received bytes in windows of 512 bytes to
// 32 KB so that the server can pace itself. A slow, silent or misbehaving
// server is dropped and another one chosen.
//
// The protocol is its own (not the message layer) and unauthenticated:
// every byte from a server is checked, and a bad message closes that
// connection only.
//
//   client -> server   preamble {u8 1, u32 0}, then messages
//   each message       u8 sequence, u8 type, u16 size (header included), body
//
// The host-name lookup, the clock, the port setting and the calls into the
// file client go through FcSrvHooks, so that tests can serve them.
//
//   FcSrvInitialize(fqdn);           // lookups start, poll timer armed
//   FcSrvSendRequests(pairs, n);     // to the current server
//   FcSrvDestroy();

#include <cstdint>

#include "client/net/FcApi.h"
#include "platform/ExeAddr.h"
#include "platform/ExeApi.h"

// Message types.
enum : uint8_t {
    FCSRV_MSG_HELLO = 0,
    FCSRV_MSG_ACCEPTED = 1,
    FCSRV_MSG_HELLO_REPLY = 2,
    FCSRV_MSG_REQUEST = 3,
    FCSRV_MSG_FILE_HEADER = 5,
    FCSRV_MSG_FILE_DATA = 6,
    FCSRV_MSG_ACK = 7,
    FCSRV_MSG_KEEP_ALIVE = 8,
    FCSRV_MSG_NOTICE = 9,
    FCSRV_MSG_CANCEL = 15,
    FCSRV_MSG_WINDOW = 16,
};

constexpr uint32_t FCSRV_SERVERS = 12;
constexpr uint32_t FCSRV_GROUPS = 3;
constexpr uint32_t FCSRV_MAX_CONNECTING = 5;
constexpr uint32_t FCSRV_MAX_PER_GROUP = 2;
constexpr uint32_t FCSRV_PORT = 6112;
constexpr uint32_t FCSRV_PORT_ALT = 80;
constexpr uint32_t FCSRV_HEADER = 4;
constexpr uint32_t FCSRV_PREAMBLE = 5;
constexpr uint32_t FCSRV_HELLO_BYTES = FCSRV_PREAMBLE + 16;  // sent with the connect
constexpr uint32_t FCSRV_INPLACE_MAX = 0x5B4;                // larger messages are assembled
constexpr uint32_t FCSRV_MESSAGE_MAX = 0x8004;
constexpr uint32_t FCSRV_FILE_MAX = 0x3F00000;
constexpr uint32_t FCSRV_WINDOW_MIN = 0x200;
constexpr uint32_t FCSRV_WINDOW_MAX = 0x8000;
constexpr uint32_t FCSRV_POLL_MS = 300;
constexpr uint8_t FCSRV_SEQ_START = 0xF1;

// Group of server number 1 to 12.
uint32_t FcSrvGroupOf(uint32_t serverNumber);
// The 21 bytes sent with the connect: preamble and hello, whose sequence
// byte is the server record's (0 on its first connect).
void FcSrvMakeHello(uint8_t out[FCSRV_HELLO_BYTES], uint8_t seq);

// What the server side reaches outside itself. A null field takes the
// production default (noted beside it).
struct FcSrvHooks {
    // DnResolveLookup (the settings' file server addresses, else the system's
    // lookup) / ExeAddrCancel (all of the procedure's lookups).
    void (*lookup)(uint32_t* requestId, ExeAddrProc proc, const char16_t* host, uint32_t port,
                   uint32_t user);
    void (*cancelLookups)(ExeAddrProc proc);
    // ExeTimeGetMs.
    uint32_t (*now)();
    // The "ClientPort" setting of section "File" in archive file 1 (0 = none),
    // and its save.
    uint32_t (*loadPort)();
    void (*savePort)(uint32_t port);
    // FcSetServerInfo, FcFileReceived, FcServerCancelled.
    void (*setServerInfo)(uint32_t startFileId, uint32_t depFileId);
    uint32_t (*fileReceived)(uint32_t fileId, uint32_t checksum, uint32_t plainSize,
                             uint32_t compressedSize, uint8_t* data);
    void (*serverCancelled)(uint32_t fileId);
    // FcServerFailed: the current server was lost by a fault with files pending.
    void (*serverFailed)(uint32_t fileId);
    // Whether the poll timer is armed (tests run FcSrvPoll by hand).
    bool noPollTimer;
};
// Replaces the hooks (null: all defaults). Call before FcSrvInitialize.
void FcSrvSetHooks(const FcSrvHooks* hooks);

void FcSrvInitialize(bool fullyQualifiedNames);
void FcSrvDestroy();
uint32_t FcSrvGetState();
void FcSrvDropServer();
void FcSrvSetBusy(bool busy);
void FcSrvSendRequests(const FcSrvPair* pairs, uint32_t count);
void FcSrvSendCancel();
void FcSrvSetMode(uint32_t mode);
void FcSrvGetTransfer(uint32_t* received, uint32_t* size, uint32_t* total);
uint32_t FcSrvGetPort();
// One run of the poll timer (every 300 ms).
void FcSrvPoll();

// The socket procedure of the connections (for the platform layer).
uint32_t FcSrvSocketProc(ExeSocket* socket, uint32_t event, void* data, uintptr_t* userWord);
// The lookup procedure (for the resolver hook).
void FcSrvLookupDone(uint32_t serverNumber, const char16_t* host, uint32_t count,
                     const ExeAddr* addresses);

// Inspection for tests and the download front end.
struct FcSrvServerInfo {
    ExeAddr address;
    uint32_t group;
    bool ready;
    bool connected;
    bool connecting;
    bool current;
    uint32_t helloDelay;
    uint32_t window[2];
    uint32_t windowSent;
    uint8_t sentSeq;
    uint8_t answeredSeq;
};
uint32_t FcSrvServerCount();
bool FcSrvGetServer(uint32_t index, FcSrvServerInfo* info);
uint32_t FcSrvConnectingCount();

// Fills the FcLinks server slots with this module.
void FcSrvFillLinks(FcLinks* links);
