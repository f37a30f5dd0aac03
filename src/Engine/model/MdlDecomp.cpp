// The file level of model expansion: the streams, the chunk dispatcher, the
// small chunks copied with a check, and the failure report.
#include "Engine/model/MdlDecomp.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"

// Expands one packed model riff into a model riff and a collision riff, and writes both as streams
// of the same file id, with picture streams added for type 5. MdlBloat drives a job held in this
// struct: pOpen checks the type and makes the streams and riffs, MdlDecompChunks fills the riffs,
// pWriteRiff stores them, pUnpackImpostor copies the pictures and pFree ends the job. A failed
// chunk is logged and left empty while the others go on. Because a job can span two calls,
// expandedFile marks it as opened, written marks its first half as done, and failed keeps the
// result.
struct MdlBloatState {
    uint32_t type = 0;
    FileId id = 0;
    HRiff packed = nullptr;
    HFile expandedFile = nullptr;
    HRiff expanded = nullptr;
    Array<uint8_t> expandedBytes;
    HFile collisionFile = nullptr;
    HRiff collision = nullptr;
    Array<uint8_t> collisionBytes;
    char16_t name[4] = {};
    bool written = false;
    bool failed = false;
};

namespace {

// The name as messages show it: an archive name as its file id.
struct DisplayName {
    // One UTF-16 unit needs at most 3 bytes in UTF-8, so FILE_PATH_CHARS units and the terminator
    // fit.
    char text[3 * FILE_PATH_CHARS + 1];
    explicit DisplayName(const char16_t* name) {
        FileId id = FileNameToId(name);
        if (id)
            StrPrintfA(text, sizeof(text), "%#08x", id);
        else
            StrUtf16ToUtf8(text, name, sizeof(text));
    }
};

void pReportFailure(const char16_t* name, uint32_t chunk, const uint8_t* data, uint32_t size,
                    uint32_t flags) {
    // The temporary DisplayName lives to the end of this statement, so its text is still valid
    // inside the call; a pointer kept for longer would dangle.
    LogPrintfW(kLogError, u"Model Decomp failed on '%S' chunk %u size %u flags %x",
               DisplayName(name).text, chunk, size, flags);
    LogPrintfA(kLogError, "checksum %x", MdlDecompChecksum(data, size));
}

// A packed chunk locked for the length of one expansion step.
struct Locked {
    HRiff riff;
    uint32_t id;
    // Must stay declared before data. Members are initialized in declaration order, so size
    // becomes 0 first and RiffLockChunk then fills it; the other way round, the 0 would wipe the
    // length.
    uint32_t size = 0;
    const uint8_t* data;
    Locked(HRiff r, uint32_t chunk) : riff(r), id(chunk), data(RiffLockChunk(r, chunk, &size)) {}
    ~Locked() {
        if (data) RiffUnlockChunk(riff, id);
    }
    // A copy would unlock the same chunk a second time.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// A name list chunk: u32 version 1 and the list behind it. keepVersion
// writes the leading 1 too. An absent chunk writes nothing.
bool pCopyList(HRiff packed, uint32_t from, HRiff expanded, uint32_t to, bool keepVersion) {
    Locked in(packed, from);
    Array<uint8_t>* out = RiffBeginChunk(expanded, to);
    bool ok = true;
    if (in.data) {
        ByteReader r(in.data, in.size);
        // A chunk under 4 bytes fails through Ok, while one of exactly 4 bytes holding 1 is a
        // valid empty list.
        if (r.U32() != 1 || !r.Ok()) {
            ok = false;
        } else {
            // A 20-byte chunk yields 16 bytes without the version and 20 with it.
            const uint32_t skip = keepVersion ? 0 : 4;
            out->Append(in.data + skip, in.size - skip);
        }
    }
    // Reached on failure too, so a chunk that was begun is also ended; nothing has been appended
    // in that case.
    RiffEndChunk(expanded, to);
    return ok;
}

// Chunk 3002: {u32 2; u32 n; n x 16 bytes}; bytes after the records are dropped.
bool pCollisionList(HRiff packed, HRiff collision) {
    Locked in(packed, MDL_PACKED_COLLISION_LIST);
    Array<uint8_t>* out = RiffBeginChunk(collision, MDL_EXPANDED_COLLISION_LIST);
    bool ok = true;
    // Fewer than 8 bytes count as an absent list, not as damage.
    if (in.data && in.size >= 8) {
        ByteReader r(in.data, in.size);
        uint32_t version = r.U32();
        uint32_t n = r.U32();
        // The product is 64-bit, so a huge n cannot wrap to a small length. With n = 3 the skip is
        // 48, Pos is 56, and those 56 bytes are copied.
        if (version != 2 || !r.Skip(16ull * n))
            ok = false;
        else
            out->Append(in.data, uint32_t(r.Pos()));
    }
    RiffEndChunk(collision, MDL_EXPANDED_COLLISION_LIST);
    return ok;
}

// Chunk 3007: {u32 1; u32 n (nonzero); n x {u32; u32 m; m x 16 bytes}}, copied.
bool pCollisionRecords(HRiff packed, HRiff collision) {
    Locked in(packed, MDL_PACKED_COLLISION_RECORDS);
    Array<uint8_t>* out = RiffBeginChunk(collision, MDL_EXPANDED_COLLISION_RECORDS);
    bool ok = true;
    // Chunks of 5 to 7 bytes enter and fail at Ok, since the two leading words need 8; shorter
    // ones give an empty chunk and success.
    if (in.data && in.size >= 5) {
        ByteReader r(in.data, in.size);
        uint32_t version = r.U32();
        uint32_t n = r.U32();
        ok = r.Ok() && version == 1 && n != 0;
        // Testing ok here stops at the first damaged record, so a false n cannot keep the loop
        // running past the data. Two records with m = 1 and m = 0 take 8 + 24 + 8 = 40 bytes.
        for (uint32_t i = 0; ok && i < n; ++i) {
            r.U32();
            uint32_t m = r.U32();
            ok = r.Ok() && r.Skip(16ull * m);
        }
        // Copies the whole chunk, so unlike in pCollisionList bytes behind the last record are
        // kept.
        if (ok) out->Append(in.data, in.size);
    }
    RiffEndChunk(collision, MDL_EXPANDED_COLLISION_RECORDS);
    return ok;
}

// Copies one packed chunk whole into a stream of id; 1 when the chunk was there.
uint32_t pCopyChunkToStream(HRiff packed, uint32_t chunk, FileId id, uint32_t stream) {
    Locked in(packed, chunk);
    if (!in.data) return 0;
    uint32_t error = 0;
    if (HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_WRITE, &error)) {
        FileWrite(f, in.data, in.size);
        HandleClose(f);
    }
    return 1;
}

// Streams 1 and 12 from the impostor chunks; 1 when chunk 4003 was there.
uint32_t pUnpackImpostor(HRiff packed, FileId id) {
    if (!pCopyChunkToStream(packed, MDL_PACKED_UI_IMAGE, id, MDL_STREAM_UI_IMAGE)) return 0;
    pCopyChunkToStream(packed, MDL_PACKED_UI_IMPOSTOR, id, MDL_STREAM_UI_IMPOSTOR);
    return 1;
}

void pWriteRiff(HRiff riff, Array<uint8_t>* bytes, HFile file) {
    bytes->Clear();
    RiffWrite(riff, *bytes);
    FileWrite(file, bytes->Data(), bytes->Count());
}

// Ends a finished job as well as one that pOpen left half built, which is why the handles are
// tested one by one.
void pFree(MdlBloatState* s) {
    if (s->packed) HandleClose(s->packed);
    if (s->expanded) HandleClose(s->expanded);
    if (s->collision) HandleClose(s->collision);
    if (s->expandedFile) HandleClose(s->expandedFile);
    if (s->collisionFile) HandleClose(s->collisionFile);
    delete s;
}

// Opens the streams and riffs of a new job; false when any cannot be made.
bool pOpen(MdlBloatState* s, FileId id, uint32_t size, const void* data) {
    // Null data becomes type 0 and is refused below, before a stream is opened.
    s->type = data ? RiffGetType(size, data) : 0;
    if (s->type != 2 && s->type != 5) return false;
    uint32_t error = 0;
    s->expandedFile =
        FileOpenStream(nullptr, id, MDL_STREAM_BLOATED_MODEL, FILE_FLAG_WRITE, &error);
    if (!s->expandedFile) return false;
    s->id = id;
    FileMakeName(id, s->name);
    s->packed = RiffOpen(RIFF_FLAG_BORROWED, size, data);
    if (!s->packed) return false;
    // The expanded riff keeps the type of the packed one, 2 or 5; the collision riff is type 2 in
    // both cases.
    s->expanded = RiffCreate(s->type);
    s->collisionFile = FileOpenStream(nullptr, id, MDL_STREAM_COLLISION, FILE_FLAG_WRITE, &error);
    if (!s->collisionFile) return false;
    s->collision = RiffCreate(2);
    return true;
}

}  // namespace

// Arithmetic wraps at 32 bits. An empty chunk gives the start value; the single byte 1 gives (4 ^
// 1 ^ 0xA20B56F5) * 2 = 0x4416ADE0.
uint32_t MdlDecompChecksum(const uint8_t* data, uint32_t size) {
    uint32_t h = 0xA20B56F5u;
    for (uint32_t i = 0; i < size; ++i) {
        uint32_t b = data[i];
        h = ((b * 4) ^ b ^ h) * 2;
    }
    return h;
}

// Geometry and skeleton must come before the collision part, because chunk 4012 carries a flags
// word from each of them.
uint32_t MdlDecompChunks(const char16_t* name, HRiff packed, HRiff expanded, HRiff collision) {
    uint32_t result = 1;
    // Geometry.
    uint32_t modelFlags = 0;
    {
        Locked in(packed, MDL_PACKED_GEOMETRY);
        Array<uint8_t>* out = RiffBeginChunk(expanded, 4000);
        if (in.data && !MdlDecompGeometry(in.data, in.data + in.size, out, &modelFlags)) {
            // Sections ahead of the damage may already be in out, so they are dropped. modelFlags
            // is kept and still goes into chunk 4012.
            out->Clear();
            pReportFailure(name, MDL_PACKED_GEOMETRY, in.data, in.size, modelFlags);
            result = 0;
        }
        RiffEndChunk(expanded, 4000);
    }
    // Name lists, and the data chunk that keeps its leading 1.
    static const uint32_t kLists[][3] = {{MDL_PACKED_TEXTURE_NAMES, 4005, 0},
                                         {MDL_PACKED_ANIM_NAMES, 4006, 0},
                                         {MDL_PACKED_MATERIAL_NAMES, 4013, 0},
                                         {MDL_PACKED_ANIM_NAMES2, 4014, 0},
                                         {MDL_PACKED_DATA, MDL_EXPANDED_DATA, 1}};
    // Columns are packed chunk, expanded chunk, and whether the leading 1 is kept.
    for (const auto& l : kLists) {
        if (!pCopyList(packed, l[0], expanded, l[1], l[2] != 0)) {
            // pCopyList has released its lock by now, so the chunk is locked again for the
            // message.
            Locked in(packed, l[0]);
            pReportFailure(name, l[0], in.data, in.size, 0);
            result = 0;
        }
    }
    // Skeleton, and the files it combined.
    MdlSkeletonOut skel;
    {
        Locked in(packed, MDL_PACKED_SKELETON);
        Array<uint8_t>* out = RiffBeginChunk(expanded, 4001);
        if (in.data && !MdlDecompSkeleton(in.data, in.data + in.size, out, name, packed, &skel)) {
            out->Clear();
            pReportFailure(name, MDL_PACKED_SKELETON, in.data, in.size, skel.animFlags);
            // Emptying these two keeps chunks 4007 and 4008 from being started with data of a
            // damaged skeleton; animFlags stays as it was read.
            skel.bounds.Clear();
            skel.combinedCount = 0;
            result = 0;
        }
        RiffEndChunk(expanded, 4001);
    }
    if (skel.combinedCount) {
        Array<uint8_t>* out = RiffBeginChunk(expanded, 4008);
        ByteWriter w(out);
        w.U32(skel.combinedCount);
        w.Bytes(skel.combinedNames.Data(), skel.combinedNames.Count());
        RiffEndChunk(expanded, 4008);
    }
    // Collision.
    {
        Array<uint8_t>* out = RiffBeginChunk(collision, MDL_EXPANDED_COLLISION_FLAGS);
        ByteWriter w(out);
        w.U32(1);
        w.U32(modelFlags);
        w.U32(skel.animFlags);
        RiffEndChunk(collision, MDL_EXPANDED_COLLISION_FLAGS);
    }
    if (!pCollisionList(packed, collision)) {
        Locked in(packed, MDL_PACKED_COLLISION_LIST);
        pReportFailure(name, MDL_PACKED_COLLISION_LIST, in.data, in.size, 0);
        result = 0;
    }
    if (!skel.bounds.Empty()) {
        Array<uint8_t>* out = RiffBeginChunk(collision, MDL_EXPANDED_BOUNDS);
        ByteWriter w(out);
        w.U32(1);
        // Bounds are counted in 16-byte records: 48 bytes give 3.
        w.U32(skel.bounds.Count() / 16);
        w.Bytes(skel.bounds.Data(), skel.bounds.Count());
        RiffEndChunk(collision, MDL_EXPANDED_BOUNDS);
    }
    if (!pCollisionRecords(packed, collision)) {
        Locked in(packed, MDL_PACKED_COLLISION_RECORDS);
        pReportFailure(name, MDL_PACKED_COLLISION_RECORDS, in.data, in.size, 0);
        result = 0;
    }
    return result;
}

uint32_t MdlBloat(FileId id, uint32_t size, const void* data, MdlBloatState** state) {
    MdlBloatState* s = state ? *state : nullptr;
    if (!s) {
        s = new MdlBloatState;
        if (state) *state = s;
    }
    uint32_t result = 1;
    // On the second call expandedFile is already set, so pOpen is skipped and id, size and data
    // are not looked at.
    if (!s->expandedFile && !pOpen(s, id, size, data)) {
        // Nothing was written: the caller must not take the model as expanded.
        result = 0;
    } else {
        if (!s->written) {
            s->failed = !MdlDecompChunks(s->name, s->packed, s->expanded, s->collision);
            pWriteRiff(s->expanded, &s->expandedBytes, s->expandedFile);
            pWriteRiff(s->collision, &s->collisionBytes, s->collisionFile);
            s->written = true;
            // Leaves the job alive in *state for the second call. Type 2, or a call without state,
            // goes on and is finished and freed at once.
            if (state && s->type == 5) return s->failed ? 0 : 1;
        }
        if (s->type == 5) pUnpackImpostor(s->packed, s->id);
        // On a second call this repeats the outcome of the first, whatever the picture copy did.
        result = s->failed ? 0 : 1;
    }
    pFree(s);
    if (state) *state = nullptr;
    return result;
}

uint32_t IMdlDecompUnpackUiImpostor(FileId id) {
    uint32_t error = 0;
    HFile f = FileOpenStream(nullptr, id, MDL_STREAM_PACKED_MODEL, FILE_FLAG_READ, &error);
    if (!f) return 0;
    uint32_t size = 0;
    const void* data = FileLockData(f, &size);
    uint32_t result = 0;
    if (!data || size == 0) {
        LogPrintfA(kLogError, "IMdlDecompUnpackUiImpostor: unable to lock file %x", id);
    } else if (HRiff riff = RiffOpen(RIFF_FLAG_BORROWED, size, data)) {
        result = pUnpackImpostor(riff, id);
        // The riff reads the locked bytes in place, so it is closed before they are unlocked, and
        // the file last.
        HandleClose(riff);
    }
    if (data) FileUnlockData(f, data);
    HandleClose(f);
    return result;
}
