// The host build has no address lookup thread and no asynchronous file layer;
// start-up never looks an address up (the auth server option of the tests is
// a dotted address) and never opens a file through them.

#include <gtest/gtest.h>

#include "platform/ExeAddr.h"
#include "platform/ExeApi.h"

void ExeAddrLookup(uint32_t* requestId, ExeAddrProc, const char16_t*, uint32_t, uint32_t) {
    ADD_FAILURE() << "start-up looked an address up";
    *requestId = 1;
}
void ExeAddrCancel(ExeAddrProc, uint32_t) {}

ExeIoFile* ExeFileOpen(const char16_t*, ExeFileProc, uint32_t* status, uint32_t, uintptr_t,
                       uint64_t*, uint64_t*) {
    ADD_FAILURE() << "start-up opened a file through the asynchronous layer";
    if (status) *status = 2;
    return nullptr;
}
