// The host build has no address lookup thread and no asynchronous file
// layer. The camera tests link the agent presentation, which reaches the
// download front end, but never look an address up or open a file.

#include <gtest/gtest.h>

#include "platform/ExeAddr.h"
#include "platform/ExeApi.h"

void ExeAddrLookup(uint32_t* requestId, ExeAddrProc, const char16_t*, uint32_t, uint32_t) {
    ADD_FAILURE() << "a camera test looked an address up";
    *requestId = 1;
}
void ExeAddrCancel(ExeAddrProc, uint32_t) {}

ExeIoFile* ExeFileOpen(const char16_t*, ExeFileProc, uint32_t* status, uint32_t, uintptr_t,
                       uint64_t*, uint64_t*) {
    ADD_FAILURE() << "a camera test opened a file";
    if (status) *status = 2;
    return nullptr;
}
