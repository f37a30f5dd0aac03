#pragma once
// The file servers' resolver: a name "File<n>..." that the settings map
// ("file.<n>" = "a.b.c.d[:port]") is looked up as that address; any other
// name goes to the system's lookup. The file server side's lookup.

#include <cstdint>

#include "platform/ExeAddr.h"

void DnResolveLookup(uint32_t* requestId, ExeAddrProc proc, const char16_t* host, uint32_t port,
                     uint32_t user);
// The settings key of a file server name ("File3.x.y" -> "file.3"); false
// for a name that is not one.
bool DnResolveKey(const char16_t* host, char* key, uint32_t size);
