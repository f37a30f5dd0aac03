// Entry to the compression library: stored or coded form, method field.

#include "Base/compress/CmpApi.h"

#include "Base/compress/CmpDict.h"
#include "Base/compress/CmpIo.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"

namespace {

// Chooses between a plain copy and a coded bit stream, and undoes that choice on the way back.
// CmpCompress lets the coder write straight into dest and overwrites the attempt with a copy if it
// saves too little. CmpDecompress tells the two apart by length before it reads a method.
constexpr uint32_t kMethodWindow = 0;
constexpr uint32_t kMethodDict = 1;

// Half-open ranges: 8 bytes at 100 and a buffer at 108 only touch, so they don't overlap.
bool Overlap(const void* a, uint32_t aLength, const void* b, uint32_t bLength) {
    if (a == nullptr || b == nullptr || aLength == 0 || bLength == 0) return false;
    uintptr_t a0 = reinterpret_cast<uintptr_t>(a);
    uintptr_t b0 = reinterpret_cast<uintptr_t>(b);
    return a0 < b0 + bLength && b0 < a0 + aLength;
}

}  // namespace

void CmpCompress(void* dest, uint32_t* destLength, const void* src, uint32_t srcLength,
                 const void* dict, uint32_t dictLength, uint32_t flags) {
    ASSERT(flags == 0);
    ASSERT(destLength != nullptr);
    ASSERT(dictLength == 0 || dict != nullptr);
    ASSERT(!Overlap(dest, srcLength, src, srcLength));
    ASSERT(!Overlap(dest, srcLength, dict, dictLength));
    uint8_t* out = static_cast<uint8_t*>(dest);
    const uint8_t* in = static_cast<const uint8_t*>(src);

    // A coded form is whole words and must save at least 4 bytes, so below
    // 8 bytes only the stored form exists.
    uint32_t coded = srcLength;
    if (srcLength >= 8) {
        // Widened to 64 bits so that doubling can't wrap. For 1000 source bytes, dictionaries of
        // 500 to 2000 bytes qualify.
        bool useDict = dict != nullptr && dictLength != 0 &&
                       static_cast<uint64_t>(dictLength) * 2 >= srcLength &&
                       static_cast<uint64_t>(srcLength) * 2 >= dictLength;
        CmpIoWriter w;
        CmpIoWriterInit(&w, out, srcLength / 4);
        CmpIoWrite(&w, useDict ? kMethodDict : kMethodWindow, 4);
        if (useDict)
            CmpDictEncodeDict(&w, in, srcLength, static_cast<const uint8_t*>(dict), dictLength);
        else
            CmpDictEncode(&w, in, srcLength);
        CmpIoFlush(&w);
        coded = w.dropped ? srcLength : CmpIoWriterBytes(&w);
    }
    // Of 100 bytes, a coded 96 stays and 100 is replaced by the copy. A writer that ran full also
    // lands here, as coded then equals srcLength. A coded form is thus always shorter than its
    // source, which CmpDecompress relies on.
    if (coded + 4 > srcLength) {
        if (srcLength != 0) MemCopy(out, in, srcLength);
        coded = srcLength;
    }
    *destLength = coded;
}

uint32_t CmpDecompress(void* dest, uint32_t destLength, const void* src, uint32_t srcLength,
                       const void* dict, uint32_t dictLength) {
    ASSERT(srcLength <= destLength);
    ASSERT(dictLength == 0 || dict != nullptr);
    ASSERT(!Overlap(dest, destLength, src, srcLength));
    ASSERT(!Overlap(dest, destLength, dict, dictLength));
    uint8_t* out = static_cast<uint8_t*>(dest);
    if (srcLength == destLength) {
        if (srcLength != 0) MemCopy(out, src, srcLength);
        return 1;
    }
    CmpIoReader r;
    CmpIoReaderInit(&r, static_cast<const uint8_t*>(src), srcLength);
    uint32_t method = CmpIoRead(&r, 4);
    // Stays 0 for an unknown method, which then counts as corrupt. A failed decode may leave dest
    // partly written.
    uint32_t ok = 0;
    if (method == kMethodWindow)
        ok = CmpDictDecode(out, destLength, &r);
    else if (method == kMethodDict)
        ok = CmpDictDecodeDict(out, destLength, &r, static_cast<const uint8_t*>(dict), dictLength);
    if (!ok) LogPrintfA(kLogError, "CmpDecompress(): corrupt data");
    return ok;
}
