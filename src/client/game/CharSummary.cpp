/*
 * Converts a CharSummary to its byte record and back. Decoder and encoder walk the fields in the
 * same order, so a change on one side needs the same change on the other. The record has a 37-byte
 * header and then 5 bytes per component, and five small fields share one 32-bit word of the
 * header.
 */
#include "client/game/CharSummary.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"

uint32_t CharSummaryDecode(uint32_t size, const uint8_t* data, CharSummary* out,
                           uint32_t* converted) {
    ASSERT(out != nullptr);
    MemZero(out, sizeof(*out));
    if (converted) *converted = 0;
    ByteReader r(data, size);
    const uint32_t version = r.U16();
    // Only the current layout is known here; older ones are not read.
    if (!r.Ok() || version != CHAR_SUMMARY_VERSION || size < CHAR_SUMMARY_HEADER) return 0;
    out->mapId = r.U16();
    out->location = r.U32();
    out->appearance = r.U32();
    r.Bytes(out->guildKey, 16);
    const uint32_t bits = r.U32();
    const uint32_t count = r.U8();
    if (count > CHAR_SUMMARY_MAX_COMPONENTS) {
        LogPrintfA(kLogError, "CharSummary: %u components, at most 5", count);
        MemZero(out, sizeof(*out));
        return 0;
    }
    // The reads so far cover 2+2+4+4+16+4+1 = 33 bytes; the seek passes the 4 unused ones.
    r.Seek(CHAR_SUMMARY_HEADER);
    for (uint32_t i = 0; i < count; ++i) {
        out->components[i].id = r.U16();
        out->components[i].value = r.U16();
        out->components[i].dye = r.U8();
    }
    // A record cut short among its components shows up here, and clearing out leaves no
    // half-filled summary behind a 0 result.
    if (!r.Ok()) {
        MemZero(out, sizeof(*out));
        return 0;
    }
    out->componentCount = count;
    // Campaign 1 with level 20 arrives as 20 * 16 + 1 = 321; 321 & 15 gives 1 and 321 >> 4 gives
    // 20.
    out->campaign = bits & 15;
    out->level = (bits >> 4) & 31;
    out->pvpOnly = (bits >> 9) & 1;
    out->secondaryProfession = (bits >> 10) & 15;
    out->flag = (bits >> 14) & 1;
    return 1;
}

void CharSummaryEncode(const CharSummary* s, Array<uint8_t>* out) {
    ASSERTMSG(s->componentCount <= CHAR_SUMMARY_MAX_COMPONENTS,
              "CharSummary: more components than the record holds");
    ByteWriter w(out);
    w.U16(CHAR_SUMMARY_VERSION);
    w.U16(s->mapId);
    w.U32(s->location);
    w.U32(s->appearance);
    w.Bytes(s->guildKey, 16);
    // Masking keeps an oversized value out of its neighbour's bits, at the price of cutting it:
    // level 33 is stored as 1.
    w.U32((s->campaign & 15) | (s->level & 31) << 4 | (s->pvpOnly & 1) << 9 |
          (s->secondaryProfession & 15) << 10 | (s->flag & 1) << 14);
    w.U8(s->componentCount);
    w.U32(0);  // bytes 33-36 carry nothing
    for (uint32_t i = 0; i < s->componentCount; ++i) {
        w.U16(s->components[i].id);
        w.U16(s->components[i].value);
        w.U8(s->components[i].dye);
    }
}
