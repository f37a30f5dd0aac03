#pragma once
// The connection probe's query step, apart so that a stand-in query can be
// given to it. Windows only.

#include <windows.h>

#include <cstdint>

using IInternetGetConnectedState = BOOL(WINAPI*)(DWORD*, DWORD);

// Asks query (the connection library's entry, null when it is missing) under
// the platform guard: 1 when the call returned, with *modem 1 for a modem
// connection; 0 when it is missing or faulted (the fault is logged).
uint32_t OsModemQuery(IInternetGetConnectedState query, uint32_t* modem);
