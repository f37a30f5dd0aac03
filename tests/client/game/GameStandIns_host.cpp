// The host build has no address lookup thread. The game clients' tests link
// the server client (the character messages go out on its game connection)
// but never look an address up through it.

#include <gtest/gtest.h>

#include "platform/ExeAddr.h"

void ExeAddrLookup(uint32_t* requestId, ExeAddrProc, const char16_t*, uint32_t, uint32_t) {
    ADD_FAILURE() << "a game client test looked an address up";
    *requestId = 1;
}
void ExeAddrCancel(ExeAddrProc, uint32_t) {}
