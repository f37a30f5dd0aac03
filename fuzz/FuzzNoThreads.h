#pragma once
// Stand-ins for the name lookup thread and the file thread, which the fuzz
// targets reach through their libraries (the server client among them) but
// never use: nothing is looked up, and every file open fails.

#include <cstdint>

#include "platform/ExeAddr.h"
#include "platform/ExeApi.h"

void ExeAddrLookup(uint32_t*, ExeAddrProc, const char16_t*, uint32_t, uint32_t) {}
void ExeAddrCancel(ExeAddrProc, uint32_t) {}
ExeIoFile* ExeFileOpen(const char16_t*, ExeFileProc, uint32_t* status, uint32_t, uintptr_t,
                       uint64_t*, uint64_t*) {
    if (status) *status = 2;
    return nullptr;
}
