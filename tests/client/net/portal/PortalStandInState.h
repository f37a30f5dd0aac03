#pragma once
// What the portal library stand-in records of the calls the client makes,
// and the answers it gives. The stand-in exports PortalStandInUse(record):
// from then on it records into the test's own memory, which outlives the
// library's unloading.
#include <cstdint>

// The initialisation block as the library reads it.
struct PortalStandInBlock {
    char16_t game[4];
    uint32_t number768;
    const char16_t* server;
    uint32_t number36;
    uint32_t zero;
};

struct PortalStandInRecord {
    char calls[256];  // the entry points called, each followed by ';'
    uint32_t initArgs[2];
    uint8_t server[24];  // the address as received
    char16_t blockGame[4];
    uint32_t blockNumbers[3];  // 768, 36, 0
    char16_t blockServer[16];
    char16_t language[8];
    char16_t tokenGame[8];
    char16_t tokenAccount[64];
    // Answers: the login result sent through notification 0, and the number
    // of game accounts sent through notification 4 after a login result 0.
    uint32_t loginResult;
    uint32_t accountCount;
};

using PortalStandInUseProc = void (*)(PortalStandInRecord* record);
