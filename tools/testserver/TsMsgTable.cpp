// The peers' message codec: packed form to wire form and back.

#include "TsMsgTable.h"

#include <cstring>

namespace {

// Lowest byte first, for up to 4 bytes: 58 02 read as two bytes gives 0x258. The caller checks
// that the bytes are there.
uint32_t ReadLe(const uint8_t* p, uint32_t bytes) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// Writes the low bytes of v and drops the higher ones, so the u32 code 0x258 becomes 58 02 on the
// wire.
void AppendLe(std::vector<uint8_t>& out, uint32_t v, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Anything but Value and Value2 counts as 3 words, so callers pass just the three Value kinds.
uint32_t ScalarWords(TsField k) { return k == TsField::Value ? 1 : k == TsField::Value2 ? 2 : 3; }

// Packed bytes of fields [from, end) once, with a repeat's own expansion.
uint32_t PackedBytes(const std::vector<TsFieldDef>& f, size_t from) {
    uint32_t total = 0;
    // Room for the Bytes field, carried over from the Count before it.
    uint32_t reserved = 0;
    for (size_t i = from; i < f.size(); ++i) {
        switch (f[i].kind) {
            case TsField::Value:
            case TsField::Value2:
            case TsField::Value3:
                total += 4 * ScalarWords(f[i].kind);
                break;
            case TsField::Int:
                total += 4;
                break;
            case TsField::Fixed:
                total += f[i].size;
                break;
            case TsField::Count:
                total += 4;
                // The room follows from the largest count, not the actual one: size 8 and shift 2
                // reserve 32 bytes.
                reserved = f[i].size << f[i].shift;
                break;
            case TsField::Bytes:
                total += reserved;
                break;
            case TsField::Text:
                total += 2 * f[i].size;
                break;
            case TsField::Repeat:
                // The recursion measures one repetition, which covers every field after this one;
                // going on with the loop would count them twice. A Repeat of at most 3 over a
                // Value and an Int takes 4 + 3 * 8 = 28 bytes.
                return total + 4 + f[i].size * PackedBytes(f, i + 1);
        }
    }
    return total;
}

// A walk over the fields of one message with its repeat handled: calls
// visit(field) for every field occurrence in order; visit returns 1 to go
// on, 0 to stop with success, -1 to stop with failure. For a Repeat, visit
// sets *repeats to the count read or written.
template <class Visit>
int32_t Walk(const TsMessageDef& def, Visit visit) {
    const std::vector<TsFieldDef>& f = def.fields;
    size_t i = 0, first = 0;
    uint32_t left = 0;
    for (;;) {
        if (i == f.size()) {
            // left includes the pass just finished: with 3 repeats it goes 3, 2, 1, and the walk
            // ends after the third pass.
            if (left > 1) {
                --left;
                i = first;
                continue;
            }
            return 1;
        }
        uint32_t repeats = 0;
        const int32_t r = visit(f[i], &repeats);
        if (r <= 0) return r;
        if (f[i].kind == TsField::Repeat) {
            // Without this return the repeated fields would be visited once even for a count of 0.
            if (repeats == 0) return 1;
            first = i + 1;
            left = repeats;
        }
        ++i;
    }
}

}  // namespace

// The first match wins; the pointer leads into the table and lasts as long as its elements stay in
// place.
const TsMessageDef* TsFind(const std::vector<TsMessageDef>& table, uint32_t code) {
    for (const TsMessageDef& d : table)
        if (d.code == code) return &d;
    return nullptr;
}

std::vector<uint32_t> TsOffsets(const TsMessageDef& def) {
    std::vector<uint32_t> at;
    uint32_t pos = 4;
    for (size_t i = 0; i < def.fields.size(); ++i) {
        at.push_back(pos);
        // A list of this one field, so that PackedBytes measures it alone.
        std::vector<TsFieldDef> one(def.fields.begin() + long(i), def.fields.begin() + long(i) + 1);
        if (def.fields[i].kind == TsField::Count && i + 1 < def.fields.size()) {
            // The count and its block: the block's room follows the count word.
            pos += 4;
            continue;
        }
        // Measured alone, a Bytes field would count as 0 because its room is set by the Count,
        // which must therefore stand directly before it. Value, Count (size 8, shift 1), Bytes,
        // Int start at 4, 8, 12 and 28.
        if (def.fields[i].kind == TsField::Bytes) {
            pos += def.fields[i - 1].size << def.fields[i - 1].shift;
            continue;
        }
        pos += PackedBytes(one, 0);
    }
    return at;
}

// The largest form: a Repeat counts with its maximum number of repetitions.
uint32_t TsPackedSize(const TsMessageDef& def) { return 4 + PackedBytes(def.fields, 0); }

bool TsEncode(const TsMessageDef& def, const uint8_t* packed, uint32_t size,
              std::vector<uint8_t>& wire) {
    // The size test comes first, as ReadLe reads four bytes. On a later failure, wire keeps what
    // was appended up to then.
    if (size < 4 || ReadLe(packed, 4) != def.code) return false;
    AppendLe(wire, def.code, 2);
    uint32_t at = 4, blockUsed = 0, blockReserved = 0;
    const int32_t r = Walk(def, [&](const TsFieldDef& f, uint32_t* repeats) -> int32_t {
        // Compares with what is left instead of adding to at, which could wrap for a large n. It
        // relies on at never passing size, so each case checks before it advances.
        auto has = [&](uint32_t n) { return n <= size - at; };
        switch (f.kind) {
            case TsField::Value:
            case TsField::Value2:
            case TsField::Value3: {
                const uint32_t n = 4 * ScalarWords(f.kind);
                if (!has(n)) return -1;
                wire.insert(wire.end(), packed + at, packed + at + n);
                at += n;
                return 1;
            }
            case TsField::Int:
                if (!has(4)) return -1;
                AppendLe(wire, ReadLe(packed + at, 4), f.size);
                at += 4;
                return 1;
            case TsField::Fixed:
                if (!has(f.size)) return -1;
                wire.insert(wire.end(), packed + at, packed + at + f.size);
                at += f.size;
                return 1;
            case TsField::Count: {
                if (!has(4)) return -1;
                const uint32_t count = ReadLe(packed + at, 4);
                // A larger count would make the used bytes exceed the reserved block.
                if (count > f.size) return -1;
                AppendLe(wire, count, 2);
                // Kept for the Bytes field that follows: count 3 with size 8 and shift 2 sends 12
                // bytes and skips 32.
                blockUsed = count << f.shift;
                blockReserved = f.size << f.shift;
                at += 4;
                return 1;
            }
            case TsField::Bytes:
                // The whole reservation must be present although fewer bytes are sent, because at
                // moves past all of it.
                if (!has(blockReserved)) return -1;
                wire.insert(wire.end(), packed + at, packed + at + blockUsed);
                at += blockReserved;
                return 1;
            case TsField::Text: {
                if (!has(2 * f.size)) return -1;
                uint32_t chars = 0;
                while (chars < f.size && ReadLe(packed + at + 2 * chars, 2) != 0) ++chars;
                if (chars == f.size) return -1;  // no room for the terminator
                // The length counts characters, not bytes, and the terminator is not sent: "Hi"
                // becomes 02 00 and four bytes of text, whatever the field's size.
                AppendLe(wire, chars, 2);
                wire.insert(wire.end(), packed + at, packed + at + 2 * chars);
                at += 2 * f.size;
                return 1;
            }
            case TsField::Repeat: {
                if (!has(4)) return -1;
                *repeats = ReadLe(packed + at, 4);
                if (*repeats > f.size) return -1;
                wire.push_back(uint8_t(*repeats));
                at += 4;
                return 1;
            }
        }
        return -1;
    });
    // The visitor above returns 1 or -1, so a walk that succeeds gives 1.
    return r >= 0;
}

int32_t TsDecode(const TsMessageDef& def, const uint8_t* data, uint32_t size,
                 std::vector<uint8_t>& packed) {
    // Sized in full at once because the fields are written by position. The zeros also supply text
    // terminators, unused block room and repetitions that were not sent.
    packed.assign(TsPackedSize(def), 0);
    if (size < 2) return 0;
    if (ReadLe(data, 2) != def.code) return -1;
    packed[0] = uint8_t(def.code);
    packed[1] = uint8_t(def.code >> 8);
    // The code takes 2 bytes on the wire but 4 in the packed form, so the two positions differ
    // from the start.
    uint32_t in = 2, out = 4, blockUsed = 0, blockReserved = 0;
    auto put = [&](uint32_t v) {
        for (int b = 0; b < 4; ++b) packed[out + b] = uint8_t(v >> (8 * b));
        out += 4;
    };
    const int32_t r = Walk(def, [&](const TsFieldDef& f, uint32_t* repeats) -> int32_t {
        auto has = [&](uint32_t n) { return n <= size - in; };
        switch (f.kind) {
            case TsField::Value:
            case TsField::Value2:
            case TsField::Value3: {
                const uint32_t n = 4 * ScalarWords(f.kind);
                // Too few bytes is 0, not a failure: the caller can try again with more data, and
                // decoding then starts over from the code.
                if (!has(n)) return 0;
                std::memcpy(&packed[out], data + in, n);
                in += n;
                out += n;
                return 1;
            }
            case TsField::Int:
                if (!has(f.size)) return 0;
                put(ReadLe(data + in, f.size));
                in += f.size;
                return 1;
            case TsField::Fixed:
                if (!has(f.size)) return 0;
                std::memcpy(&packed[out], data + in, f.size);
                in += f.size;
                out += f.size;
                return 1;
            case TsField::Count: {
                if (!has(2)) return 0;
                const uint32_t count = ReadLe(data + in, 2);
                if (count > f.size) return -1;
                put(count);
                in += 2;
                blockUsed = count << f.shift;
                blockReserved = f.size << f.shift;
                return 1;
            }
            case TsField::Bytes:
                // Just the used bytes are on the wire; out still moves by the full reservation, so
                // later fields land at their packed offsets.
                if (!has(blockUsed)) return 0;
                if (blockUsed) std::memcpy(&packed[out], data + in, blockUsed);
                in += blockUsed;
                out += blockReserved;
                return 1;
            case TsField::Text: {
                if (!has(2)) return 0;
                const uint32_t chars = ReadLe(data + in, 2);
                // One place stays free for the terminator, as TsEncode demands: a field of size 20
                // takes at most 19 characters.
                if (chars >= f.size) return -1;
                // in still stands at the length word, hence the extra 2.
                if (!has(2 + 2 * chars)) return 0;
                if (chars) std::memcpy(&packed[out], data + in + 2, 2 * chars);
                in += 2 + 2 * chars;
                out += 2 * f.size;
                return 1;
            }
            case TsField::Repeat:
                if (!has(1)) return 0;
                *repeats = data[in];
                if (*repeats > f.size) return -1;
                put(*repeats);
                in += 1;
                return 1;
        }
        return -1;
    });
    // After success in is at least 2, so a used size cannot be mistaken for the 0 that asks for
    // more bytes.
    return r < 0 ? -1 : r == 0 ? 0 : int32_t(in);
}
