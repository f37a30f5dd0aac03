// The host build has no address lookup thread and no asynchronous file
// layer. The party window tests reach the server client (the territory
// rule) but never look an address up or open a file through it.

#include <gtest/gtest.h>

#include "platform/ExeAddr.h"
#include "platform/ExeApi.h"

void ExeAddrLookup(uint32_t* requestId, ExeAddrProc, const char16_t*, uint32_t, uint32_t) {
    ADD_FAILURE() << "a party window test looked an address up";
    *requestId = 1;
}
void ExeAddrCancel(ExeAddrProc, uint32_t) {}

ExeIoFile* ExeFileOpen(const char16_t*, ExeFileProc, uint32_t* status, uint32_t, uintptr_t,
                       uint64_t*, uint64_t*) {
    ADD_FAILURE() << "a party window test opened a file";
    if (status) *status = 2;
    return nullptr;
}
