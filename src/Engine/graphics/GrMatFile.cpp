/*
 * Gives materials their image bytes, read from a file in small steps or copied from memory, and
 * decodes the chunks in them. A file block and its record point at each other and die together;
 * the record carries the pending read. Polling advances a read only when the file is ready, while
 * the readers that take a block force it to finish first. Failed reads leave the block empty, so
 * later chunk lookups find nothing. Decoding goes through small translation functions that turn
 * file codes into engine values.
 */
#include "Engine/graphics/GrMatFile.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"

// One record per material file name, shared by every material of that name.
struct GrMatFileRec {
    char16_t* name = nullptr;
    // Open only from the first read step until the bytes are copied or rejected.
    HFile file = nullptr;
    GrMatData* data = nullptr;  // not referenced: the block owns the record
    // True from creation until the read succeeds or fails; it is not set again, so a bad file is
    // not retried through the same record.
    bool pending = false;
};

namespace {

struct State {
    Array<GrMatFileRec*> records;  // by name
    Array<GrMatData*> images;      // blocks of images held in memory, by bytes
};

State& pState() {
    static State s;
    return s;
}

// Does nothing when the object is absent. The block destructor relies on this for a block whose
// disk file was missing: it has no record and was never put in the image table.
template <class T>
void Remove(Array<T*>& table, T* object) {
    for (uint32_t i = 0; i < table.Count(); ++i)
        if (table[i] == object) {
            table.RemoveUnordered(i);
            return;
        }
}

void DestroyRecord(GrMatFileRec* r) {
    Remove(pState().records, r);
    // The file is still open when the block dies in the middle of a read.
    if (r->file) HandleClose(r->file);
    // Clears the back pointer so that a block outliving its record does not destroy it a second
    // time.
    if (r->data) r->data->file = nullptr;
    MemFree(r->name);
    delete r;
}

// One step of the background read; 0 when a disk file is missing.
uint32_t Read(GrMatFileRec* r, bool force) {
    if (!r->pending) return 1;
    if (!r->file) {
        uint32_t error = 0;
        r->file = FileOpen(r->name, FILE_FLAG_READ | FILE_FLAG_READ_ONLY, &error);
        if (!r->file) {
            r->pending = false;
            // A name that maps to a file id is not reported as missing: the record stays, no
            // longer pending, with an empty block.
            if (FileNameToId(r->name) != 0) return 1;
            LogPrintfW(kLogError, u"Material '%s' file not found", r->name);
            return 0;
        }
    }
    // A poll gives up here and leaves the read pending; a forced read goes straight on to the
    // lock.
    if (!force && !FileIsReady(r->file)) return 1;
    uint32_t size = 0;
    const void* bytes = FileLockData(r->file, &size);
    const char* reason = nullptr;
    ByteReader head(bytes, size);
    const uint32_t signature = head.U32();
    const uint32_t version = head.U32();
    if (!head.Ok())
        reason = "No or insufficient data";
    else if (signature != GrMatTag('H', 'M', 'A', 'T'))
        reason = "Incorrect signature";
    else if (version != kGrMatVersion)
        reason = "Incorrect version";
    if (reason) {
        if (FileId id = FileNameToId(r->name))
            LogPrintfA(kLogError, "Failed to load material from '%#08x': %s", id, reason);
        else
            LogPrintfW(kLogError, u"Failed to load material from '%s': %S", r->name, reason);
    } else {
        // The bytes belong to the lock, so they are copied before it is released.
        r->data->bytes.SetCount(0);
        r->data->bytes.Append(static_cast<const uint8_t*>(bytes), size);
    }
    if (bytes) FileUnlockData(r->file, bytes);
    HandleClose(r->file);
    r->file = nullptr;
    r->pending = false;
    return 1;
}

void EnsureData(GrMatData* data) {
    // Costs little once the read is over, because a record that is not pending returns at once.
    // Blocks from memory have no record.
    if (data->file) Read(data->file, true);
}

int32_t AsI32(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace

GrMatData::~GrMatData() {
    if (file)
        DestroyRecord(file);
    else
        Remove(pState().images, this);
}

// ---- Pure readers ------------------------------------------------------------

const uint8_t* GrMatFindChunkIn(const uint8_t* data, uint32_t size, uint32_t tag,
                                uint32_t* bodySize) {
    // Bodies follow each other without padding, so the next chunk starts right after the last
    // body. With 8 bytes of file header and one chunk of body size 4, the chunk is at 8 and the
    // walk fails at 20. Each round consumes at least the 8 header bytes, so the loop ends. The
    // result points at the chunk's tag; its body is 8 bytes further.
    ByteReader r(data, size);
    r.Skip(8);  // signature and version
    for (;;) {
        const uint8_t* chunk = r.Cursor();
        const uint32_t chunkTag = r.U32();
        const uint32_t body = r.U32();
        r.Skip(body);
        if (!r.Ok()) return nullptr;  // the end, or a chunk that runs past the data
        if (chunkTag == tag) {
            if (bodySize) *bodySize = body;
            return chunk;
        }
    }
}

// Code 4 gives 7 and code 5 gives 5; a code of 12 or more gives 2, the same as code 1.
uint32_t GrMatSortOrderFromCode(uint32_t code) {
    static const uint8_t kOrder[12] = {1, 2, 3, 4, 7, 5, 6, 10, 11, 15, 16, 9};
    return code < 12 ? kOrder[code] : 2;
}

uint32_t GrMatHeaderFlags(uint32_t f) {
    uint32_t d = 0;
    if (f & 0x1) d |= 0x4000;
    if (f & 0x6) d |= 0x80000;
    // Includes the bit that 0x40 sets alone below, so 0x8 and 0x48 both give 0x300000.
    if (f & 0x8) d |= 0x300000;
    if (f & 0x10) d |= 0x40000000;
    if (f & 0x20) d |= 0x20000;
    if (f & 0x40) d |= 0x100000;
    if (f & 0x80) d |= 0x4000000;
    if (f & 0x100) d |= 0x400000;
    return d;
}

// Codes 0 to 5 stay, 6 to 14 move up by one and 15 becomes 6. Unknown codes become 0, so the
// result is below 16, as layered descriptions require.
uint32_t GrMatLayerOpFromFile(uint32_t code) {
    static const uint8_t kOp[16] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 6};
    return code < 16 ? kOp[code] : 0;
}

uint32_t GrMatUvSetFromFile(uint32_t v) {
    // The value is compared as signed: -3 and above pass unchanged, with no upper limit, and
    // anything lower becomes -2. For example 0xFFFFFFFB (-5) becomes 0xFFFFFFFE.
    const int32_t s = AsI32(v);
    return s >= -3 ? v : static_cast<uint32_t>(-2);
}

// Moves the file's bits to their engine places, drops bits not in the table, then removes
// contradictions. File bits 0x15 become 0x29; bits 3 and 5 exclude each other, leaving 0x1; a
// combine bit with nothing in 0x78 is dropped too, so the result is 0.
uint32_t GrMatLayerFlagsFromFile(uint32_t file) {
    // {file bit, engine bit}
    static const uint8_t kMap[][2] = {{0, 0},   {1, 1},   {21, 2},  {2, 3},   {3, 4},
                                      {4, 5},   {5, 6},   {6, 7},   {7, 8},   {8, 9},
                                      {9, 10},  {10, 11}, {11, 12}, {12, 13}, {13, 14},
                                      {14, 15}, {16, 17}, {17, 18}, {20, 21}};
    uint32_t f = 0;
    for (const auto& m : kMap)
        if ((file >> m[0]) & 1) f |= 1u << m[1];
    const uint32_t combine = f & 0x7;
    // Nonzero when more than one combine bit is set; then none of them is kept.
    if (combine & (combine - 1)) f &= ~0x7u;
    if ((f & 0x28) == 0x28) f &= ~0x28u;
    if ((f & 0x50) == 0x50) f &= ~0x50u;
    // These two tests come after the pair tests, which may have emptied 0x78. Afterwards the
    // groups 0x7 and 0x78 are either both in use or both clear.
    if (!(f & 0x7)) f &= ~0x78u;
    if (!(f & 0x78)) f &= ~0x7u;
    return f;
}

// ---- Reads over a block ------------------------------------------------------

const uint8_t* GrMatFindChunk(GrMatData* data, uint32_t tag, uint32_t* bodySize) {
    EnsureData(data);
    return GrMatFindChunkIn(data->bytes.Data(), data->bytes.Count(), tag, bodySize);
}

bool GrMatReadHeader(GrMatData* data, GrMatHeader* h) {
    uint32_t body = 0;
    const uint8_t* c = GrMatFindChunk(data, kGrMatTagGrmt, &body);
    if (!c) return false;
    ByteReader r(c + 8, body);
    const uint32_t uvSets = r.U8(), textures = r.U8(), transforms = r.U8(), sortCode = r.U8();
    const uint32_t flags = r.U16(), textureTypes = r.U16();
    uint32_t masks[4];
    for (uint32_t& m : masks) m = r.U32();
    // One check covers all 24 bytes read above. Nothing is stored before the range checks pass, so
    // a failed read leaves the header and the block's masks as they were.
    if (!r.Ok()) return false;
    if (uvSets > 8) {
        LogOnceA(kLogDebug, __FILE__, __LINE__, "Material texArrayRange %u invalid.", uvSets);
        return false;
    }
    if (transforms > 8) {
        LogOnceA(kLogDebug, __FILE__, __LINE__, "Material texTransformRange %u invalid.",
                 transforms);
        return false;
    }
    h->uvSetCount = uvSets;
    h->textureCount = textures;
    h->transformCount = transforms;
    h->sortOrder = GrMatSortOrderFromCode(sortCode);
    h->descFlags = GrMatHeaderFlags(flags);
    h->textureTypes = textureTypes;
    for (uint32_t i = 0; i < 4; ++i) h->masks[i] = data->masks[i] = masks[i];
    return true;
}

bool GrMatReadLayers(GrMatData* data, GrMatLayers* out) {
    uint32_t body = 0;
    const uint8_t* c = GrMatFindChunk(data, kGrMatTagGrsn, &body);
    if (!c) return false;
    // Body: the layer count, then five offsets (each from its own field, in the
    // chunk) of u32 arrays: ops, uv sets, transforms, flags, textures.
    const size_t chunkSize = 8 + size_t(body);
    ByteReader r(c + 8, body);
    const uint32_t n = r.U32();
    uint32_t offsets[5];
    for (uint32_t& o : offsets) o = r.U32();
    if (!r.Ok() || n == 0 || n > 32) return false;  // the stage setup's masks hold 32 layers
    ByteReader arrays[5];
    for (uint32_t k = 0; k < 5; ++k) {
        // Position of the offset's own field: 8 bytes of chunk header, 4 of count, then 4 per
        // earlier offset. With one layer and tightly packed arrays all five offsets are 20: ops at
        // 12 + 20 = 32, uv sets at 16 + 20 = 36.
        const size_t field = 12 + 4 * k;
        ByteReader at(c, chunkSize);
        // The subtraction cannot wrap: the reads above proved a chunk of at least 32 bytes and
        // field is at most 28. Testing the offset first also keeps the sum inside the chunk.
        if (offsets[k] > chunkSize - field || !at.Seek(field + offsets[k])) return false;
        // Limits the reader to n entries, so the loop below needs no further bounds checks.
        arrays[k] = at.Sub(4 * size_t(n));
        if (!arrays[k].Ok()) return false;
    }
    Array<uint32_t>* dst[5] = {&out->ops, &out->uvSets, &out->transforms, &out->flags,
                               &out->textures};
    for (Array<uint32_t>* a : dst) a->SetCount(0);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t op = GrMatLayerOpFromFile(arrays[0].U32());
        const uint32_t uv = GrMatUvSetFromFile(arrays[1].U32());
        const uint32_t transform = arrays[2].U32();
        const uint32_t f = GrMatLayerFlagsFromFile(arrays[3].U32());
        const uint32_t texture = arrays[4].U32();
        // Bit 21 asks for a combine op (bits 0-2).
        if ((f & 0x200000) && !(f & 0x7)) return false;
        out->ops.Append(op);
        out->uvSets.Append(uv);
        out->transforms.Append(transform);
        out->flags.Append(f);
        out->textures.Append(texture);
    }
    return true;
}

// ---- Blocks and records --------------------------------------------------------

GrMatData* GrMatFileCreate(const char16_t* name) {
    ASSERT(name != nullptr);
    State& s = pState();
    for (GrMatFileRec* r : s.records)
        if (StrCmpW(r->name, name) == 0) {
            r->data->AddRef();
            return r->data;
        }
    auto* data = new GrMatData;
    data->AddRef();
    auto* r = new GrMatFileRec;
    r->name = StrDupW(name);
    r->data = data;
    r->pending = true;
    data->file = r;
    s.records.Append(r);
    // The first step opens the file at once, so a missing disk file shows up here. Its record
    // goes, the caller still gets an empty block, and the next request for the name tries again.
    if (Read(r, false) == 0) DestroyRecord(r);
    return data;
}

GrMatData* GrMatDataCreate(uint32_t size, const void* image) {
    ASSERT(size != 0 && image != nullptr);
    State& s = pState();
    const uint32_t hash = HashKeyBytes(image, size);
    // The hash is a quick filter; size and bytes decide. Blocks read from files are not in this
    // table, so they are not shared with equal images from memory.
    for (GrMatData* d : s.images)
        if (d->hash == hash && d->bytes.Count() == size &&
            std::memcmp(d->bytes.Data(), image, size) == 0) {
            d->AddRef();
            return d;
        }
    auto* data = new GrMatData;
    data->AddRef();
    data->bytes.Append(static_cast<const uint8_t*>(image), size);
    data->hash = hash;
    s.images.Append(data);
    return data;
}

// False also after a failed read, so it does not mean that the block holds data.
bool GrMatDataIsLoading(const GrMatData* data) { return data->file && data->file->pending; }

const char16_t* GrMatDataFileName(const GrMatData* data) {
    return data->file ? data->file->name : nullptr;
}

void GrMatFilePollAll() {
    State& s = pState();
    // A read never adds records; iterate over a copy since none is removed here either.
    for (uint32_t i = 0; i < s.records.Count(); ++i) Read(s.records[i], false);
}

uint32_t GrMatFileRecordCount() { return pState().records.Count(); }

void GrMatFileShutdown() {
    State& s = pState();
    // A record is destroyed no later than its block, so one left here means that a file block is
    // still referenced.
    ASSERTMSG(s.records.Count() == 0, "material file records left at shutdown");
    s.records.Free();
    s.images.Free();
}
