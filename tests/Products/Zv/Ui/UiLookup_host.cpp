// The host build has no address lookup thread; the UI tests never look an
// address up (the language choice reaches the server client's module, which
// names the lookup).

#include <gtest/gtest.h>

#include "platform/ExeAddr.h"

void ExeAddrLookup(uint32_t* requestId, ExeAddrProc, const char16_t*, uint32_t, uint32_t) {
    ADD_FAILURE() << "a UI test looked an address up";
    *requestId = 1;
}
void ExeAddrCancel(ExeAddrProc, uint32_t) {}
