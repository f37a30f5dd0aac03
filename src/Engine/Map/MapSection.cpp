// Section headers of map chunk payloads and dependency lists.
#include "Engine/Map/MapSection.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Riff.h"
#include "Engine/Map/MapChunk.h"

namespace {

bool pIsSized(uint32_t mode) { return mode == MS_CHUNK_MODE_RAW || mode == MS_CHUNK_MODE_BLOATED; }

// Nothing is written or consumed when the header itself does not fit. In sized modes the body
// check runs after the five header bytes are consumed: with 20 bytes left, a length of 15 passes
// and 16 fails.
uint32_t pReadHeader(uint32_t mode, ByteReader& reader, uint32_t* tag, uint32_t* length) {
    if (!pIsSized(mode)) {
        ASSERTMSG(length == nullptr, "MsChunk: packed sections carry no length");
        if (reader.Left() < 1) return 0;
        *tag = reader.U8();
        return 1;
    }
    if (reader.Left() < 5) return 0;
    // The header is stepped over also when the tag or the length is wrong.
    *tag = reader.U8();
    uint32_t n = reader.U32();
    if (length) *length = n;
    // The body must fit in what remains (compared as lengths, never as pointers).
    return n <= reader.Left() ? 1u : 0u;
}

}  // namespace

uint32_t MsChunkReadTag(uint32_t mode, ByteReader& reader, uint32_t tag, uint32_t* length) {
    ASSERTMSG(tag < 256, "MsChunk");
    uint32_t found = 0;
    uint32_t fits = pReadHeader(mode, reader, &found, length);
    if (found != tag) return 0;
    // found starts at 0, so a missing header also compares equal to an expected tag 0; returning
    // fits rather than 1 keeps that case a failure.
    return fits;
}

uint32_t MsChunkReadAnyTag(uint32_t mode, ByteReader& reader, uint32_t* tag, uint32_t* length) {
    ASSERT(tag != nullptr);
    return pReadHeader(mode, reader, tag, length);
}

uint32_t MsChunkReadEnd(uint32_t mode, ByteReader& reader) {
    return MsChunkReadTag(mode, reader, MS_CHUNK_TAG_END, nullptr);
}

uint32_t MsChunkSkip(uint32_t mode, ByteReader& reader) {
    ASSERTMSG(pIsSized(mode), "MsChunk: only sized sections can be skipped");
    uint32_t tag, length;
    if (!pReadHeader(mode, reader, &tag, &length)) return 0;
    return reader.Skip(length) ? 1u : 0u;
}

void MsChunkWriteTag(uint32_t mode, uint32_t tag, uint32_t length, uint32_t* lengthAt,
                     Array<uint8_t>& out) {
    ASSERTMSG(tag < 256, "MsChunk");
    ByteWriter w(&out);
    if (!pIsSized(mode)) {
        w.U8(tag);
        return;
    }
    // The tag byte comes first: with 10 bytes already in out, the tag lands at 10, the length at
    // 11 to 14 and the body from 15.
    if (lengthAt) *lengthAt = out.Count() + 1;
    w.U8(tag);
    w.U32(length);
}

// Counts everything up to the end of out, so it must run once the body is complete and before the
// next section is appended. With lengthAt 11 and 40 bytes in out it stores 25. The position is an
// index and so stays valid when the array grows.
void MsChunkPatchLength(uint32_t mode, uint32_t lengthAt, Array<uint8_t>& out) {
    ASSERTMSG(mode != MS_CHUNK_MODE_STRIPPED, "MsChunk: packed sections carry no length");
    ASSERT(lengthAt + 4 <= out.Count());
    ByteStore32(out.Data() + lengthAt, out.Count() - lengthAt - 4);
}

// ---- Dependency lists --------------------------------------------------------------

uint32_t MapPathReadList(uint32_t size, const uint8_t* data, Array<char16_t>* out) {
    ASSERT(data != nullptr && out != nullptr);
    // Four signature bytes and the version byte; a payload of exactly 5 bytes is a valid list
    // without names.
    if (size < 5) {
        LogPrintfA(kLogError, "MapPath: Invalid size");
        return 0;
    }
    ByteReader r(data, size);
    uint32_t signature = r.U32();
    uint32_t version = r.U8();
    if (signature != MAP_PATH_SIGNATURE && signature != MAP_PATH_SIGNATURE_OLD) {
        LogPrintfA(kLogError, "MapPath: Invalid signature (expected %x, found %x)",
                   MAP_PATH_SIGNATURE, signature);
        return 0;
    }
    if (version != MAP_PATH_VERSION) {
        LogPrintfA(kLogError, "MapPath: Invalid version (found %u, expected %u)", version,
                   MAP_PATH_VERSION);
        return 0;
    }
    // out may already hold names from an earlier call; a bad name cuts back to this count and
    // leaves those alone.
    const uint32_t entry = out->Count();
    // Names are read character by character; a name without its NUL before
    // the end closes the list.
    while (r.Left() >= 2) {
        // The copy measures the name while r stays at its first character, so nothing is consumed
        // or appended before the length is checked.
        ByteReader probe = r;
        uint32_t length = 0;
        bool terminated = false;
        while (probe.Left() >= 2) {
            if (probe.U16() == 0) {
                terminated = true;
                break;
            }
            ++length;
        }
        // The names before the unterminated tail are kept and the call still returns 1.
        if (!terminated) break;
        // An empty name is refused because in memory an empty string ends the list and would hide
        // every name after it.
        if (length < 1 || length > MAP_PATH_NAME_MAX) {
            char16_t shown[MAP_PATH_NAME_MAX + 1];
            // An overlong name is logged by its first 259 characters, which leaves room in shown
            // for the NUL.
            uint32_t n = length < MAP_PATH_NAME_MAX ? length : MAP_PATH_NAME_MAX;
            ByteReader copy = r;
            for (uint32_t i = 0; i < n; ++i) shown[i] = copy.U16();
            shown[n] = 0;
            char name[FILE_PATH_CHARS + 16];
            LogPrintfA(kLogError, "MapPath: Invalid filename '%s'",
                       MapFormatName(shown, name, sizeof(name)));
            out->SetCount(entry);
            return 0;
        }
        for (uint32_t i = 0; i <= length; ++i) out->Append(static_cast<char16_t>(r.U16()));
    }
    return 1;
}

void MapPathWriteList(const char16_t* list, Array<uint8_t>* out) {
    ASSERT(list != nullptr && out != nullptr);
    ByteWriter w(out);
    w.U32(MAP_PATH_SIGNATURE);
    w.U8(MAP_PATH_VERSION);
    // The empty string that ends the list is not written; MapPathReadList would reject it as a
    // name of length 0.
    for (const char16_t* name = list; *name;) {
        uint32_t length = 0;
        while (name[length]) ++length;
        ASSERTMSG(length <= MAP_PATH_NAME_MAX, "MapPath: invalid file name");
        for (uint32_t i = 0; i <= length; ++i) w.U16(name[i]);
        name += length + 1;
    }
}

uint32_t MapPathCountNames(const char16_t* list) {
    uint32_t n = 0;
    for (const char16_t* name = list; name && *name; ++n)
        while (*name++) {
        }
    return n;
}

const char16_t* MapPathGetName(const char16_t* list, uint32_t index) {
    const char16_t* name = list;
    // The inner loop leaves name just past the NUL. For "a", "b" and the closing empty string,
    // index 1 returns "b", while index 2 stops on the empty string and gives null.
    for (uint32_t i = 0; name && *name; ++i) {
        if (i == index) return name;
        while (*name++) {
        }
    }
    return nullptr;
}
