// Bit I/O of the compressed stream.

#include "Base/compress/CmpIo.h"

void CmpIoWriterInit(CmpIoWriter* w, uint8_t* dest, uint32_t words) {
    w->start = dest;
    w->cursor = dest;
    w->end = dest + static_cast<uintptr_t>(words) * 4;
    w->free = 32;
    w->acc = 0;
    w->dropped = 0;
}

void CmpIoFlush(CmpIoWriter* w) {
    // CmpIoWrite leaves an exactly filled word pending with free at 0, so even a whole last word
    // reaches dest only here.
    if (w->free < 32) {
        pCmpIoStoreWord(w, w->acc);
        w->free = 32;
        w->acc = 0;
    }
}

void CmpIoReaderInit(CmpIoReader* r, const uint8_t* src, uint32_t length) {
    r->cursor = src;
    r->end = src + (length & ~3u);
    r->bits = 0;
    r->count = 0;
    // Later peeks count on 32 bits already being held.
    pCmpIoRefill(r);
}
