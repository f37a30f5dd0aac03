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
    HFile file = nullptr;
    GrMatData* data = nullptr;  // not referenced: the block owns the record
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
    if (r->file) HandleClose(r->file);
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
            if (FileNameToId(r->name) != 0) return 1;
            LogPrintfW(kLogError, u"Material '%s' file not found", r->name);
            return 0;
        }
    }
    if (!force && !FileIsReady(r->file)) return 1;
    uint32_t size = 0;
    const void* bytes = FileLockData(r->file, &size);
    const char* reason = nullptr;
    if (!bytes || size < 8)
        reason = "No or insufficient data";
    else if (ByteLoad32(bytes) != GrMatTag('H', 'M', 'A', 'T'))
        reason = "Incorrect signature";
    else if (ByteLoad32(static_cast<const uint8_t*>(bytes) + 4) != kGrMatVersion)
        reason = "Incorrect version";
    if (reason) {
        if (FileId id = FileNameToId(r->name))
            LogPrintfA(kLogError, "Failed to load material from '%#08x': %s", id, reason);
        else
            LogPrintfW(kLogError, u"Failed to load material from '%s': %S", r->name, reason);
    } else {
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
    if (!data || size < 16) return nullptr;
    uint64_t at = 8;
    while (at + 8 <= size) {
        const uint32_t body = ByteLoad32(data + at + 4);
        if (at + 8 + body > size) return nullptr;  // the chunk runs past the data
        if (ByteLoad32(data + at) == tag) {
            if (bodySize) *bodySize = body;
            return data + at;
        }
        at += 8 + uint64_t(body);
    }
    return nullptr;
}

uint32_t GrMatSortOrderFromCode(uint32_t code) {
    static const uint8_t kOrder[12] = {1, 2, 3, 4, 7, 5, 6, 10, 11, 15, 16, 9};
    return code < 12 ? kOrder[code] : 2;
}

uint32_t GrMatHeaderFlags(uint32_t f) {
    uint32_t d = 0;
    if (f & 0x1) d |= 0x4000;
    if (f & 0x6) d |= 0x80000;
    if (f & 0x8) d |= 0x300000;
    if (f & 0x10) d |= 0x40000000;
    if (f & 0x20) d |= 0x20000;
    if (f & 0x40) d |= 0x100000;
    if (f & 0x80) d |= 0x4000000;
    if (f & 0x100) d |= 0x400000;
    return d;
}

uint32_t GrMatLayerOpFromFile(uint32_t code) {
    static const uint8_t kOp[16] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 6};
    return code < 16 ? kOp[code] : 0;
}

uint32_t GrMatUvSetFromFile(uint32_t v) {
    const int32_t s = AsI32(v);
    return s >= -3 ? v : static_cast<uint32_t>(-2);
}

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
    if (combine & (combine - 1)) f &= ~0x7u;
    if ((f & 0x28) == 0x28) f &= ~0x28u;
    if ((f & 0x50) == 0x50) f &= ~0x50u;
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
    if (!c || body < 24) return false;
    const uint8_t* b = c + 8;
    if (b[0] > 8) {
        LogOnceA(kLogDebug, __FILE__, __LINE__, "Material texArrayRange %u invalid.", b[0]);
        return false;
    }
    if (b[2] > 8) {
        LogOnceA(kLogDebug, __FILE__, __LINE__, "Material texTransformRange %u invalid.", b[2]);
        return false;
    }
    h->uvSetCount = b[0];
    h->textureCount = b[1];
    h->transformCount = b[2];
    h->sortOrder = GrMatSortOrderFromCode(b[3]);
    h->descFlags = GrMatHeaderFlags(ByteLoad16(b + 4));
    h->textureTypes = ByteLoad16(b + 6);
    for (uint32_t i = 0; i < 4; ++i) h->masks[i] = data->masks[i] = ByteLoad32(b + 8 + 4 * i);
    return true;
}

bool GrMatReadLayers(GrMatData* data, GrMatLayers* out) {
    uint32_t body = 0;
    const uint8_t* c = GrMatFindChunk(data, kGrMatTagGrsn, &body);
    if (!c || body < 24) return false;
    const uint32_t n = ByteLoad32(c + 8);
    if (n == 0 || n > 32) return false;  // the stage setup's masks hold 32 layers
    const uint64_t end = 8 + uint64_t(body);
    const uint8_t* arrays[5];
    for (uint32_t k = 0; k < 5; ++k) {
        const uint64_t field = 12 + 4 * k;
        const uint64_t start = field + ByteLoad32(c + field);
        if (start + 4 * uint64_t(n) > end) return false;
        arrays[k] = c + start;
    }
    Array<uint32_t>* dst[5] = {&out->ops, &out->uvSets, &out->transforms, &out->flags,
                               &out->textures};
    for (Array<uint32_t>* a : dst) a->SetCount(0);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t op = GrMatLayerOpFromFile(ByteLoad32(arrays[0] + 4 * i));
        const uint32_t uv = GrMatUvSetFromFile(ByteLoad32(arrays[1] + 4 * i));
        const uint32_t f = GrMatLayerFlagsFromFile(ByteLoad32(arrays[3] + 4 * i));
        // Bit 21 asks for a combine op (bits 0-2).
        if ((f & 0x200000) && !(f & 0x7)) return false;
        out->ops.Append(op);
        out->uvSets.Append(uv);
        out->transforms.Append(ByteLoad32(arrays[2] + 4 * i));
        out->flags.Append(f);
        out->textures.Append(ByteLoad32(arrays[4] + 4 * i));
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
    if (Read(r, false) == 0) DestroyRecord(r);
    return data;
}

GrMatData* GrMatDataCreate(uint32_t size, const void* image) {
    ASSERT(size != 0 && image != nullptr);
    State& s = pState();
    const uint32_t hash = HashKeyBytes(image, size);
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
    ASSERTMSG(s.records.Count() == 0, "material file records left at shutdown");
    s.records.Free();
    s.images.Free();
}
