// The report mail's dialogue against a server whose replies are arbitrary
// bytes, handed over in pieces of arbitrary sizes; every send succeeds.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "client/core/EdMail.h"

namespace {

struct IPeer {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

bool pSend(void*, const void*, uint32_t) { return true; }

// The first byte of what is left sets the piece size (0: the peer closes).
int32_t pRecv(void* user, void* buffer, uint32_t size) {
    auto* p = static_cast<IPeer*>(user);
    if (p->pos >= p->size) return -1;
    uint32_t piece = p->data[p->pos++];
    if (piece == 0) return 0;
    if (piece > size) piece = size;
    if (piece > p->size - p->pos) piece = static_cast<uint32_t>(p->size - p->pos);
    std::memcpy(buffer, p->data + p->pos, piece);
    p->pos += piece;
    return static_cast<int32_t>(piece);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x4000) return 0;
    static EdMailContext context;
    static bool prepared;
    if (!prepared) {
        EdMailPrepare(&context, "Zv.exe", "127.0.0.1:2525", "Assertion", "a\\b.cpp", 3, "notes",
                      "the report\r\n.\r\n", false);
        prepared = true;
    }
    IPeer peer{data, size, 0};
    EdMailTransport transport{pSend, pRecv, &peer};
    uint32_t result = EdMailDialogue(context, transport);
    if (result > 1) __builtin_trap();
    return 0;
}
