// The host build has no address lookup thread; start-up never looks an
// address up (the auth server option of the tests is a dotted address).

#include <gtest/gtest.h>

#include "platform/ExeAddr.h"

void ExeAddrLookup(uint32_t* requestId, ExeAddrProc, const char16_t*, uint32_t, uint32_t) {
    ADD_FAILURE() << "start-up looked an address up";
    *requestId = 1;
}
void ExeAddrCancel(ExeAddrProc, uint32_t) {}
