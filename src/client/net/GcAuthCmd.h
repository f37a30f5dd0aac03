#pragma once
// The auth server's protocol (protocol 3 of the message layer): the message
// tables, the auth connection's kind procedure, the session start after the
// key exchange, the keep-alive, and what each answer from the server does.
// Answers find their request by id and act only on a request that waits for
// its answer and is of the kind that the answer serves; anything else is
// logged and ignored.

#include <cstdint>

#include "client/net/GcAuthCache.h"
#include "client/net/GcConn.h"

constexpr uint32_t GC_AUTH_PROTOCOL = 3;
constexpr float GC_KEEPALIVE_SECONDS = 120.0f;

// Session state bits.
enum : uint32_t {
    GC_AUTH_CONNECTING = 1,
    GC_AUTH_SYSINFO_SENT = 2,
    GC_AUTH_LOGGED_IN = 4,
    GC_AUTH_OSVERSION_SENT = 8,
};

void GcAuthRegister();
void GcAuthUnregister();
uint32_t GcAuthProc(uint32_t event, ExeSocket* socket, uintptr_t a, uintptr_t b, void** userData);
// Sends in the words form on the current session; 0 without one.
uint32_t GcAuthSend(const uintptr_t* words, uint32_t count);
// 0 and the connection id when a session is current; -1 while connecting;
// else GcConnAuthState.
int32_t GcAuthGetSession(uint32_t* connectionId);
uint32_t GcAuthIsLoggedIn();
// Clears the logged-in bit of the current session.
void GcAuthClearLoggedIn();
// The current session's greeting values: the server value and the login path.
uint32_t GcAuthServerValue();
uint32_t GcAuthLoginPath();
// 0 and the greeting's event value when a session is up; else -1 and the status.
int32_t GcGetSessionValue(uint32_t* value);
// 0 when the auth session is up, else its status.
uint32_t GcIsAuthSessionUp();
uint32_t GcGetCacheState();
// The cached auth address (stream 2 of file 2 of the local data store) when
// it is at most 12 hours old, else zeros.
const ExeAddr* GcLoadCachedAuthAddress();
// Stores the address with the current time as the cached auth address.
void GcStoreCachedAuthAddress(const ExeAddr* address);
// The machine id: the stored one (stream 1 of file 2) while the computer
// name is unchanged or it was used three times; else a new one, stored.
void GcMachineIdCompute(uint8_t* id);
// The machine id of this process: computed once (GcMachineIdCompute), then kept.
const uint8_t* GcGetMachineId();
// Answer 30's eight words (from its first word) in the kept order.
void GcStoreWordsFromAnswer(const uint8_t* words, uint32_t out[8]);
void GcSetPasswordLength(uint32_t length);
// Keeps the language and sends it when it changed and a session is up.
void GcSetLanguage(uint32_t language);
void GcSetFriendStatus(uint32_t status);
// The keep-alive's clock word (always odd).
uint32_t GcKeepAliveWord(uint32_t clock);
// The OS version word of message 19 (the platform's version query).
uint32_t GcOsVersionWord();
