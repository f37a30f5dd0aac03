/*
 * Turns the preferences of one store into a versioned byte stream and back, through the PrGet and
 * PrCoreSet calls. PrDataWrite builds each record in a scratch buffer and appends it whole or not
 * at all. PrDataRead first lifts an older stream to the current version with PrDataConvert, one
 * version per pass, then applies records as it meets them, so a stream that breaks midway is
 * applied up to the break. Numbers and windows carry no id beside their data: they follow a bitmap
 * in ascending wire id, and writer and reader must walk that same order.
 */
#include "client/core/PrData.h"

#include <cmath>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "client/core/PrApi.h"

namespace IPrData {

// The reader of outside bytes.
using Reader = ByteReader;

void pPut8(Array<uint8_t>& out, uint32_t v) { out.Append(static_cast<uint8_t>(v)); }
void pPut16(Array<uint8_t>& out, uint32_t v) { ByteWriter(&out).U16(v); }
void pPutBytes(Array<uint8_t>& out, const uint8_t* p, uint32_t n) {
    if (n != 0) out.Append(p, n);
}

// LSB-first bit writer and reader.
struct BitOut {
    Array<uint8_t>* out;
    // The pending bits and how many there are. Between calls count stays below 8; the pending bits
    // reach out only through later writes or Flush.
    uint32_t acc = 0, count = 0;
    // Appends the low n bits of v. Write(2, 0) then Write(4, 5) leaves acc at 5 << 2 = 0x14 with
    // count 6, which Flush stores as the one byte 0x14.
    void Write(uint32_t n, uint32_t v) {
        for (uint32_t i = 0; i < n; ++i) {
            acc |= ((v >> i) & 1u) << count;
            if (++count == 8) {
                out->Append(static_cast<uint8_t>(acc));
                acc = 0;
                count = 0;
            }
        }
    }
    // Pads the last partial byte with zero bits so that what follows starts on a byte boundary.
    // BitIn::BytesUsed rounds up in the same way.
    void Flush() {
        if (count != 0) out->Append(static_cast<uint8_t>(acc));
        acc = 0;
        count = 0;
    }
};

struct BitIn {
    const uint8_t* data;
    uint32_t size;  // bytes
    uint32_t bit = 0;
    // Stays set once a read runs past size. Read returns 0 in that case, which is also a valid
    // value, so callers must test bad before using the result.
    bool bad = false;
    uint32_t Read(uint32_t n) {
        uint32_t v = 0;
        for (uint32_t i = 0; i < n; ++i) {
            if (bit / 8 >= size) {
                bad = true;
                return 0;
            }
            v |= ((data[bit / 8] >> (bit % 8)) & 1u) << i;
            ++bit;
        }
        return v;
    }
    // 6 bits read count as 1 byte, 8 as 1 and 9 as 2, which takes the outer reader past the
    // padding of Flush.
    uint32_t BytesUsed() const { return (bit + 7) / 8; }
};

// Bits beyond the end of the map count as clear; the length is tested before the byte is touched.
bool pBit(const uint8_t* map, uint32_t bytes, uint32_t i) {
    return i / 8 < bytes && ((map[i / 8] >> (i % 8)) & 1u) != 0;
}

// ---- Row lookups by wire id ----

int32_t pFlagByWire(uint32_t store, uint32_t wire) {
    // A wire id is looked up together with its store. The result is a row index, or -1 for an id
    // that no row of the store has; the reader drops such entries without treating the stream as
    // damaged.
    for (uint32_t i = 0; i < PR_FLAGS; ++i)
        if (PrConstFlag(i).store == store && PrConstFlag(i).wireId == wire)
            return static_cast<int32_t>(i);
    return -1;
}
int32_t pNumberByWire(uint32_t store, uint32_t wire) {
    for (uint32_t i = 0; i < PR_NUMBERS; ++i)
        if (PrConstNumber(i).store == store && PrConstNumber(i).wireId == wire)
            return static_cast<int32_t>(i);
    return -1;
}
int32_t pWindowByWire(uint32_t store, uint32_t wire) {
    for (uint32_t i = 0; i < PR_WINDOWS; ++i)
        if (PrConstWindow(i).store == store && PrConstWindow(i).wireId == wire)
            return static_cast<int32_t>(i);
    return -1;
}

// Bytes of a bitmap that covers the given wire ids, in whole 32-bit words.
uint32_t pBitmapBytes(const Array<uint32_t>& wires) {
    // One past the highest id: no ids give 0 bytes, highest id 31 gives 4 and highest id 32 gives
    // 8.
    uint32_t top = 0;
    for (uint32_t w : wires) top = w + 1 > top ? w + 1 : top;
    return ((top + 31) / 32) * 4;
}

// The bits of the given wire ids, in bytes bytes.
void pPutBits(Array<uint8_t>& out, const Array<uint32_t>& wires, uint32_t bytes) {
    // Room for ids up to 2047. Only the first bytes bytes are written, so the caller's size must
    // cover the highest id in wires.
    uint8_t map[256] = {};
    for (uint32_t w : wires) map[w / 8] = static_cast<uint8_t>(map[w / 8] | (1u << (w % 8)));
    pPutBytes(out, map, bytes);
}

// A bitmap over wire ids: {u8 byteCount, bytes}.
void pPutBitmap(Array<uint8_t>& out, const Array<uint32_t>& wires) {
    uint32_t bytes = pBitmapBytes(wires);
    pPut8(out, bytes);
    pPutBits(out, wires, bytes);
}

// ---- Window records ----

int32_t pPairSize(int32_t size) { return static_cast<int16_t>(size) < 0 ? 0 : size; }

// Whether an {offset, size} pair fits the one-byte form.
bool pCompact(int32_t off, int32_t size) {
    // Sizes 0 to 254 and offsets -126 to 126 pass. The reader takes the offset byte as signed and
    // the size byte as unsigned.
    return pPairSize(size) < 255 && off > -127 && off < 127;
}

// Nothing here marks which form was used: the reader learns it from the flag byte of pPutWindow,
// so both places must decide through pCompact. Offset 10 with size 200 takes two bytes, with size
// 300 four.
void pPutPair(Array<uint8_t>& out, int32_t off, int32_t size) {
    size = pPairSize(size);
    if (pCompact(off, size)) {
        pPut8(out, static_cast<uint8_t>(static_cast<int8_t>(off)));
        pPut8(out, static_cast<uint32_t>(size));
    } else {
        pPut16(out, static_cast<uint16_t>(static_cast<int16_t>(off)));
        pPut16(out, static_cast<uint16_t>(size));
    }
}

// Reduces the two edge values of an axis to an offset and a size. With lowBit the offset is a,
// with highBit it is b, and the size is the difference to the other value; lowBit wins if both are
// set. With neither, the size is the sum: a = 300 and b = 120 give offset 300 and size 420.
void pAxis(uint32_t flags, uint32_t lowBit, uint32_t highBit, float a, float b, int32_t* off,
           int32_t* size) {
    int32_t w1 = static_cast<int32_t>(std::lround(a));
    int32_t w3 = static_cast<int32_t>(std::lround(b));
    if (flags & lowBit) {
        *off = w1;
        *size = w3 - w1;
    } else if (flags & highBit) {
        *off = w3;
        *size = w1 - w3;
    } else {
        *off = w1;
        *size = w3 + w1;
    }
}

void pPutWindow(Array<uint8_t>& out, const PrWindow& w) {
    int32_t xo, xs, yo, ys;
    pAxis(w.flags, 4, 16, w.rect[0], w.rect[2], &xo, &xs);
    pAxis(w.flags, 8, 32, w.rect[1], w.rect[3], &yo, &ys);
    // Bit 0 stays in place and flag bits 2 to 5 move down to bits 1 to 4, which frees bits 5 and 6
    // for the compact marks. Flags 0x15 become 0x0B. Flag bit 1 is not stored.
    uint32_t f = (w.flags & 1) | (((w.flags >> 2) & 0xF) << 1);
    if (pCompact(xo, xs)) f |= 0x20;
    if (pCompact(yo, ys)) f |= 0x40;
    pPut8(out, f);
    pPutPair(out, xo, xs);
    pPutPair(out, yo, ys);
}

// The inverse of pAxis, with the same order of tests. With neither bit set, offset 300 and size
// 420 give back a = 300 and b = 420 - 300 = 120.
void pDecodeAxis(uint32_t flags, uint32_t lowBit, uint32_t highBit, int32_t off, int32_t size,
                 float* a, float* b) {
    if (flags & lowBit) {
        *a = static_cast<float>(off);
        *b = static_cast<float>(off + size);
    } else if (flags & highBit) {
        *b = static_cast<float>(off);
        *a = static_cast<float>(off + size);
    } else {
        *a = static_cast<float>(off);
        *b = static_cast<float>(size - off);
    }
}

// Reads one window record; false when it overruns.
bool pReadWindow(Reader& r, PrWindow* w) {
    uint32_t f = r.U8();
    int32_t v[4];
    for (uint32_t axis = 0; axis < 2; ++axis) {
        // Each axis has its own form, so a record is 5, 7 or 9 bytes long including the flag byte.
        bool compact = (f & (axis == 0 ? 0x20u : 0x40u)) != 0;
        if (compact) {
            v[axis * 2] = static_cast<int8_t>(r.U8());
            v[axis * 2 + 1] = r.U8();
        } else {
            v[axis * 2] = static_cast<int16_t>(r.U16());
            v[axis * 2 + 1] = r.U16();
        }
    }
    // Checked once after all reads and before w is written, so a record cut short leaves the
    // caller's window as it was.
    if (!r.Ok()) return false;
    w->flags = (f & 1) | (((f >> 1) & 0xF) << 2);
    pDecodeAxis(w->flags, 4, 16, v[0], v[1], &w->rect[0], &w->rect[2]);
    pDecodeAxis(w->flags, 8, 32, v[2], v[3], &w->rect[1], &w->rect[3]);
    return true;
}

// ---- Writing ----

void pBeginRecord(Array<uint8_t>& rec, char tag) {
    rec.Clear();
    pPut8(rec, static_cast<uint8_t>(tag));
    // Holds the place of the length word, which pEndRecord fills in once the data is complete.
    pPut16(rec, 0);
}

// Fills in the length and appends the record when the stream stays within limit.
void pEndRecord(Array<uint8_t>& out, Array<uint8_t>& rec, uint32_t limit, uint32_t store) {
    // The tag and the length word, 3 bytes, are not part of the length.
    uint32_t length = rec.Count() - 3;
    // With 1000 bytes in an account stream, a 30-byte record would make 1030 and is dropped, while
    // a later record of up to 24 bytes still goes in.
    if (length > 0xFFFF || out.Count() + rec.Count() > limit) {
        LogPrintfA(2, "Pref: record '%c' of store %u left out: %u bytes exceed the %u-byte stream",
                   rec[0], store, out.Count() + rec.Count(), limit);
        return;
    }
    ByteStore16(&rec[1], length);
    out.Append(rec.Data(), rec.Count());
}

}  // namespace IPrData

using namespace IPrData;

void PrDataWrite(uint32_t store, Array<uint8_t>& out) {
    ASSERTMSG(store <= PR_STORE_CHARACTER, "PrData: store");
    const bool account = store == PR_STORE_ACCOUNT;
    const uint32_t limit = account ? PR_DATA_LIMIT_ACCOUNT : PR_DATA_LIMIT_CHARACTER;
    out.Clear();
    pPut16(out, account ? PR_DATA_VERSION_ACCOUNT : PR_DATA_VERSION_CHARACTER);
    Array<uint8_t> rec;
    Array<uint32_t> wires;

    // Flags: present and value bitmaps of equal length.
    pBeginRecord(rec, 'f');
    // The ids whose flag is on. Its bitmap takes its size from the full list in wires, since the
    // reader expects one byte count for both maps.
    Array<uint32_t> set;
    for (uint32_t i = 0; i < PR_FLAGS; ++i) {
        const PrFlagDef& d = PrConstFlag(i);
        if (d.store != store) continue;
        wires.Append(d.wireId);
        if (PrGetFlag(i)) set.Append(d.wireId);
    }
    uint32_t bytes = pBitmapBytes(wires);
    pPut8(rec, bytes);
    pPutBits(rec, wires, bytes);
    pPutBits(rec, set, bytes);
    pEndRecord(out, rec, limit, store);

    // Key map: the slots that differ from the built-in table.
    if (account) {
        pBeginRecord(rec, 'k');
        const uint32_t* keys = PrGetKeyMap();
        const uint32_t* defaults = PrDefaultKeyMap();
        uint32_t count = 0;
        // The count comes before the entries, hence a pass of its own. With 117 slots, both the
        // count and the slot number fit in a byte.
        for (uint32_t i = 0; i < PR_KEYS; ++i) count += keys[i] != defaults[i] ? 1 : 0;
        pPut8(rec, count);
        for (uint32_t i = 0; i < PR_KEYS; ++i)
            if (keys[i] != defaults[i]) {
                pPut8(rec, i);
                // Only the low 8 bits of a key are stored, and the reader puts back exactly that
                // byte.
                pPut8(rec, keys[i] & 0xFF);
            }
        pEndRecord(out, rec, limit, store);
    }

    // Strings, in table order; a text that does not fit the count is cut.
    pBeginRecord(rec, 's');
    // Strings carry no id: the reader walks the same rows and matches texts by position, so the
    // order of a store's string rows is part of the stream format.
    for (uint32_t i = 0; i < PR_STRINGS; ++i) {
        if (PrConstString(i).store != store) continue;
        const char16_t* text = PrGetString(i);
        uint32_t n = 0;
        while (n < 254 && text[n] != 0) ++n;
        if (n == 0) {
            pPut8(rec, 0);
            continue;
        }
        // The count includes the closing zero: "abc" is written as 4 followed by 8 bytes. The cut
        // at 254 characters keeps it within 255.
        pPut8(rec, n + 1);
        for (uint32_t c = 0; c < n; ++c) pPut16(rec, text[c]);
        pPut16(rec, 0);
    }
    pEndRecord(out, rec, limit, store);

    // Numbers: bitmap, then width code and value per set bit.
    pBeginRecord(rec, 'v');
    wires.Clear();
    for (uint32_t i = 0; i < PR_NUMBERS; ++i)
        if (PrConstNumber(i).store == store) wires.Append(PrConstNumber(i).wireId);
    pPutBitmap(rec, wires);
    {
        BitOut bits{&rec};
        // Goes by wire id and not by row, because the reader meets the values in bitmap order.
        for (uint32_t wire = 0; wire < 256; ++wire) {
            int32_t index = pNumberByWire(store, wire);
            if (index < 0) continue;
            uint32_t v = PrNumberStoredValue(static_cast<uint32_t>(index));
            // b is the bit length of v, at least 1, and w picks a field of 4, 8, 16 or 32 bits.
            // Value 7 has b = 3 and takes 4 bits; value 8 has b = 4 and already takes 8; value 200
            // has b = 8 and takes 16.
            uint32_t b = 1;
            while (b < 32 && (v >> b) != 0) ++b;
            uint32_t w = b < 4 ? 0 : b < 8 ? 1 : b < 16 ? 2 : 3;
            bits.Write(2, w);
            bits.Write(4u << w, v);
        }
        bits.Flush();
    }
    pEndRecord(out, rec, limit, store);

    // Window placements, except open default records.
    pBeginRecord(rec, 'w');
    wires.Clear();
    for (uint32_t i = 0; i < PR_WINDOWS; ++i) {
        if (PrConstWindow(i).store != store) continue;
        PrWindow w;
        PrGetWindow(i, &w);
        // Flag bits 0 and 1 both set mean the window is left out. The loop that writes the records
        // repeats this test, and the two must agree or the bitmap would not match the records
        // after it.
        if ((w.flags & 3) != 3) wires.Append(PrConstWindow(i).wireId);
    }
    pPutBitmap(rec, wires);
    for (uint32_t wire = 0; wire < 256; ++wire) {
        int32_t index = pWindowByWire(store, wire);
        if (index < 0) continue;
        PrWindow w;
        PrGetWindow(static_cast<uint32_t>(index), &w);
        if ((w.flags & 3) != 3) pPutWindow(rec, w);
    }
    pEndRecord(out, rec, limit, store);
}

// ---- Conversion of older streams ----

namespace IPrData {

// One step of an account stream without length words (versions 1 to 3).
bool pAccountStep(uint32_t from, Reader& r, Array<uint8_t>& out) {
    // Rewrites each record into the layout of version from + 1 only. Without length words a tag
    // that is not known cannot be skipped, so it fails the whole conversion.
    while (!r.AtEnd()) {
        uint8_t tag = r.U8();
        if (from == 1 && tag == 'f') {
            uint16_t x = r.U16();
            pPut8(out, 'f');
            pPut16(out, 0x78);
            // Bits 3 to 5 are kept and bit 6 is inverted; the mask 0x78 written before names these
            // four as present. An x of 0x48 gives 0x08, and an x of 0x08 gives 0x48.
            pPut16(out, (x & 0x38) | ((x & 0x40) ? 0 : 0x40));
        } else if (from == 2 && tag == 'f') {
            uint16_t p = r.U16();
            uint16_t v = r.U16();
            pPut8(out, 'f');
            pPut8(out, 2);
            pPut16(out, p);
            pPut16(out, v);
        } else if (tag == 'k' || (from == 3 && (tag == 'f' || tag == 's'))) {
            uint8_t n = r.U8();
            const uint8_t* p = r.Take(2u * n);
            if (!r.Ok()) return false;
            pPut8(out, tag);
            // The step from version 3 adds the length word: the count byte plus 2n bytes of data.
            if (from == 3) pPut16(out, 1u + 2u * n);
            pPut8(out, n);
            pPutBytes(out, p, 2u * n);
        } else if (from == 3 && tag == 'w') {
            uint8_t n = r.U8();
            const uint8_t* map = r.Take(n);
            if (!r.Ok()) return false;
            // Gathered apart because the length must be written ahead of the windows, and
            // re-encoding can change their size.
            Array<uint8_t> rec;
            pPut8(rec, n);
            pPutBytes(rec, map, n);
            for (uint32_t wire = 0; wire < 8u * n; ++wire) {
                if (!pBit(map, n, wire)) continue;
                PrWindow w;
                if (!pReadWindow(r, &w)) return false;
                int32_t index = pWindowByWire(PR_STORE_ACCOUNT, wire);
                // Clears flag bit 0 for rows 44 to 72. Ids without a row give -1, miss this range
                // and are copied with their flags kept.
                if (index >= 44 && index <= 72) w.flags &= ~1u;
                pPutWindow(rec, w);
            }
            // The new length word has 16 bits.
            if (rec.Count() > 0xFFFF) return false;
            pPut8(out, 'w');
            pPut16(out, rec.Count());
            pPutBytes(out, rec.Data(), rec.Count());
        } else {
            return false;
        }
        if (!r.Ok()) return false;
    }
    return true;
}

// Does for character streams what pAccountStep does for account streams. Version 2 has no tags,
// just a flag byte and then byte pairs up to the end, so it is handled apart from the record loop.
bool pCharacterStep(uint32_t from, Reader& r, Array<uint8_t>& out) {
    if (from == 2) {
        uint8_t f = r.U8();
        if (!r.Ok()) return false;
        uint32_t rest = static_cast<uint32_t>(r.Left());
        // Half a pair means a damaged stream, and more than 255 pairs would not fit the count byte
        // of the 'k' record.
        if (rest % 2 != 0 || rest / 2 > 255) return false;
        pPut8(out, 'f');
        // Bits 0, 1 and 2 move to bits 3, 4 and 5: an f of 5 becomes 0x28.
        pPut16(out, ((f & 1u) << 3) | ((f & 2u) << 3) | ((f & 4u) << 3));
        if (rest != 0) {
            pPut8(out, 'k');
            pPut8(out, rest / 2);
            pPutBytes(out, r.Take(rest), rest);
        }
        return true;
    }
    while (!r.AtEnd()) {
        uint8_t tag = r.U8();
        if (tag == 'f' && from == 3) {
            uint16_t x = r.U16();
            pPut8(out, 'f');
            pPut16(out, x);
            // The same word serves as present map and as values, so only flags that are on get
            // named; the others keep their current value when the stream is read.
            pPut16(out, x);
        } else if (tag == 'f' && from == 4) {
            uint16_t p = r.U16();
            uint16_t v = r.U16();
            pPut8(out, 'f');
            // Data length: one count byte and two 16-bit maps.
            pPut16(out, 5);
            pPut8(out, 2);
            pPut16(out, p);
            pPut16(out, v);
        } else if (tag == 'k') {
            uint8_t n = r.U8();
            const uint8_t* p = r.Take(2u * n);
            if (!r.Ok()) return false;
            // From version 4 the key map is read only to get past it, and nothing of it is written
            // to the version 5 stream.
            if (from == 3) {
                pPut8(out, 'k');
                pPut8(out, n);
                pPutBytes(out, p, 2u * n);
            }
        } else if (tag == 'w' && from == 4) {
            uint8_t n = r.U8();
            for (uint32_t i = 0; i < n; ++i) {
                // Steps over the byte ahead of each window. These placements are parsed to find
                // the next tag and are not carried over.
                r.U8();
                PrWindow w;
                if (!pReadWindow(r, &w)) return false;
            }
        } else {
            return false;
        }
        if (!r.Ok()) return false;
    }
    return true;
}

}  // namespace IPrData

bool PrDataConvert(uint32_t store, const uint8_t* bytes, uint32_t size, Array<uint8_t>& out) {
    const uint32_t current =
        store == PR_STORE_ACCOUNT ? PR_DATA_VERSION_ACCOUNT : PR_DATA_VERSION_CHARACTER;
    Reader head(bytes, size);
    uint32_t version = head.U16();
    if (!head.Ok() || version > current) return false;
    out.Clear();
    out.Append(bytes, size);
    // Each pass parses out, builds the next version and replaces out with it. A stream already at
    // the current version comes back as a plain copy.
    while (version < current) {
        Reader r(out.Data(), out.Count());
        r.Skip(2);
        Array<uint8_t> next;
        pPut16(next, version + 1);
        bool ok;
        if (store == PR_STORE_ACCOUNT) {
            if (version >= 4 && version <= 7) {
                // Versions 4 to 7 share the record layout of version 8, so only the version word
                // changes. PrDataRead makes up for their differences by resetting some windows.
                next.Append(out.Data() + 2, out.Count() - 2);
                ok = true;
            } else {
                ok = version >= 1 && version <= 3 && pAccountStep(version, r, next);
            }
        } else {
            ok = version >= 2 && version <= 4 && pCharacterStep(version, r, next);
        }
        if (!ok) return false;
        // Must come after the step, because r reads straight from the buffer of out.
        out = static_cast<Array<uint8_t>&&>(next);
        ++version;
    }
    return true;
}

// ---- Reading ----

void PrDataRead(uint32_t store, uint32_t size, const uint8_t* bytes) {
    ASSERTMSG(store <= PR_STORE_CHARACTER, "PrData: store");
    Reader head(bytes, size);
    // Kept apart from the converted data, since the window resets at the end depend on the version
    // that came in.
    const uint32_t original = head.U16();
    if (!head.Ok()) return;
    const uint32_t current =
        store == PR_STORE_ACCOUNT ? PR_DATA_VERSION_ACCOUNT : PR_DATA_VERSION_CHARACTER;
    if (original > current) return;
    Array<uint8_t> converted;
    if (original < current) {
        if (!PrDataConvert(store, bytes, size, converted)) {
            LogPrintfA(1, "Pref: stream of store %u version %u dropped", store, original);
            return;
        }
        bytes = converted.Data();
        size = converted.Count();
    }

    Reader r(bytes, size);
    r.Skip(2);
    bool stop = false;
    // One or two bytes left over cannot hold a record header and are ignored.
    while (!stop && r.Left() >= 3) {
        uint8_t tag = r.U8();
        uint16_t length = r.U16();
        switch (tag) {
            case 'f': {
                uint8_t n = r.U8();
                const uint8_t* present = r.Take(n);
                const uint8_t* values = r.Take(n);
                if (!r.Ok()) {
                    stop = true;
                    break;
                }
                for (uint32_t wire = 0; wire < 8u * n; ++wire) {
                    if (!pBit(present, n, wire)) continue;
                    int32_t index = pFlagByWire(store, wire);
                    if (index >= 0)
                        PrCoreSetFlag(static_cast<uint32_t>(index), pBit(values, n, wire) ? 1u : 0u,
                                      0);
                }
                break;
            }
            case 'k': {
                uint8_t n = r.U8();
                uint32_t keys[PR_KEYS];
                // Starts from the current map, so slots that the record does not name keep their
                // keys.
                MemCopy(keys, PrGetKeyMap(), sizeof(keys));
                for (uint32_t i = 0; i < n && !stop; ++i) {
                    uint8_t slot = r.U8();
                    uint8_t code = r.U8();
                    if (!r.Ok() || slot >= PR_KEYS)
                        stop = true;
                    else
                        keys[slot] = code;
                }
                // Applied even when the entry loop stopped early, with the slots read up to then.
                // A character stream's key map is parsed but not applied.
                if (store == PR_STORE_ACCOUNT) PrCoreSetKeyMap(keys, 0);
                break;
            }
            case 's':
                for (uint32_t i = 0; i < PR_STRINGS && !stop; ++i) {
                    if (PrConstString(i).store != store) continue;
                    uint8_t n = r.U8();
                    Reader chars = r.Sub(2u * n);
                    if (!r.Ok()) {
                        stop = true;
                        break;
                    }
                    if (n == 0) continue;
                    char16_t text[PR_STRING_CHARS];
                    for (uint32_t c = 0; c < n; ++c) text[c] = static_cast<char16_t>(chars.U16());
                    // Forces the terminator whatever the stream held there. n is 1 to 255 here, so
                    // the index stays inside the 256 characters.
                    text[n - 1] = 0;
                    PrCoreSetString(i, text, 0);
                }
                break;
            case 'v': {
                uint8_t n = r.U8();
                const uint8_t* map = r.Take(n);
                if (!r.Ok()) {
                    stop = true;
                    break;
                }
                // The bit fields begin at the current byte; r itself does not move until the Skip
                // after the loop.
                BitIn bits{r.Data() + r.Pos(), static_cast<uint32_t>(r.Left())};
                for (uint32_t wire = 0; wire < 8u * n && !stop; ++wire) {
                    if (!pBit(map, n, wire)) continue;
                    uint32_t w = bits.Read(2);
                    uint32_t v = bits.Read(4u << w);
                    if (bits.bad) {
                        stop = true;
                        break;
                    }
                    int32_t index = pNumberByWire(store, wire);
                    // An id without a row still has its bits consumed above, which keeps the
                    // following values aligned.
                    if (index >= 0) PrCoreSetNumberStored(static_cast<uint32_t>(index), v);
                }
                r.Skip(bits.BytesUsed());
                break;
            }
            case 'w': {
                uint8_t n = r.U8();
                const uint8_t* map = r.Take(n);
                if (!r.Ok()) {
                    stop = true;
                    break;
                }
                for (uint32_t wire = 0; wire < 8u * n; ++wire) {
                    if (!pBit(map, n, wire)) continue;
                    PrWindow w;
                    if (!pReadWindow(r, &w)) {
                        stop = true;
                        break;
                    }
                    // Looked up only after the record was read, so a window without a row is
                    // passed over and the next one is still found.
                    int32_t index = pWindowByWire(store, wire);
                    if (index >= 0) PrCoreSetWindow(static_cast<uint32_t>(index), &w, 0);
                }
                break;
            }
            default:
                // The length word is used only here, to step over unfamiliar tags; the known
                // records are measured by their own counts.
                if (!r.Skip(length)) stop = true;
                break;
        }
    }

    // The values read before the damage stay; the rest keep what they had.
    if (stop)
        LogPrintfA(kLogError,
                   "Pref: stream of store %u damaged near byte %u: the rest keeps its values",
                   store, static_cast<uint32_t>(r.Pos()));

    if (store == PR_STORE_ACCOUNT) {
        // One row for each of the versions 4 to 7, with -1 for an unused place. A version 4 stream
        // resets windows 17 and 55, a version 6 stream window 72. This runs after the records so
        // that it overrides placements read from them.
        static const int32_t kReset[4][2] = {{17, 55}, {6, -1}, {72, -1}, {54, -1}};
        if (original >= 4 && original <= 7) {
            for (int32_t index : kReset[original - 4])
                if (index >= 0) PrSetWindowDefaultsFor(static_cast<uint32_t>(index));
        }
    }
}
