#pragma once
// Model expansion over arbitrary bytes: the fuzz input becomes one chunk of
// a packed model (beside a small valid geometry and skeleton where the chunk
// is another one), expanded into an in-memory archive. The expansion must
// return 0 or 1, write streams 2 and 11 of a model riff either way, and
// leave chunks that the loader reads back without faults.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Riff.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/model/MdlAnim.h"
#include "Engine/model/MdlDecomp.h"
#include "Engine/model/MdlGeom.h"
#include "Engine/model/MdlLoad.h"

namespace mdlbloatfuzz {

inline void Quiet(uint32_t, const char16_t*) {}

inline void Chunk(Array<uint8_t>* out, uint32_t id, const uint8_t* data, size_t size) {
    ByteWriter w(out);
    w.U32(id);
    w.U32(uint32_t(size));
    w.Bytes(data, size);
}

// A packed skeleton of one bone without keys and one sequence.
inline std::vector<uint8_t> Skeleton() {
    Array<uint8_t> b;
    ByteWriter w(&b);
    w.U32(38);
    w.U32(0);
    w.U32(0x10);  // bones
    w.U32(0x1234);
    w.U32(0x1235);
    w.U32(0);  // bounds
    w.U32(1);  // sequences
    w.Zeros(16);
    w.U32(1);  // one bone
    w.U32(0);
    w.Zeros(22);
    w.U32(7);  // the sequence
    w.Zeros(18);
    return std::vector<uint8_t>(b.Data(), b.Data() + b.Count());
}

inline std::vector<uint8_t> Stream(FileId id, uint32_t stream) {
    uint32_t error = 0;
    HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_READ, &error);
    if (!f) return {};
    uint32_t size = 0;
    const auto* p = static_cast<const uint8_t*>(FileLockData(f, &size));
    std::vector<uint8_t> out(p, p + size);
    if (p) FileUnlockData(f, p);
    HandleClose(f);
    return out;
}

// Writes stream 0 of id and expands it; returns the result.
inline uint32_t Bloat(FileId id, uint32_t type,
                      const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& chunks) {
    Array<uint8_t> riff;
    ByteWriter w(&riff);
    w.Bytes("ffvh", 4);
    w.U8(type);
    for (const auto& c : chunks) Chunk(&riff, c.first, c.second.data(), c.second.size());
    uint32_t error = 0;
    HFile f = FileOpenStream(nullptr, id, 0, FILE_FLAG_WRITE, &error);
    FileWrite(f, riff.Data(), riff.Count());
    HandleClose(f);
    const uint32_t r = MdlBloat(id, riff.Count(), riff.Data(), nullptr);
    if (r > 1) __builtin_trap();
    const std::vector<uint8_t> s2 = Stream(id, MDL_STREAM_BLOATED_MODEL);
    const std::vector<uint8_t> s11 = Stream(id, MDL_STREAM_COLLISION);
    if (RiffGetType(uint32_t(s2.size()), s2.data()) != type) __builtin_trap();
    if (RiffGetType(uint32_t(s11.size()), s11.data()) != 2) __builtin_trap();
    return r;
}

// Loads the expanded model as a program would: both parts, the records
// freed again.
inline void Load(FileId id) {
    char16_t name[4];
    FileMakeName(id, name);
    CMdlGeomData* g = nullptr;
    CMdlAnimData* a = nullptr;
    ModelFileLoad(name, &g, &a, nullptr);
    pMdlDataAddRef(g);
    pMdlDataAddRef(a);
    if (g->meshCount) {
        for (uint32_t i = 0; i < g->meshCount; ++i)
            for (uint32_t k = 0; k < g->meshes[i].indexCount; ++k)
                if (g->meshes[i].indices[k] >= g->meshes[i].vertexCount) __builtin_trap();
    }
    pMdlDataRelease(g, 1);
    pMdlDataRelease(a, 1);
}

// One run: a fresh archive, the chunk among valid neighbours, the expansion
// and a load of what it wrote.
inline void Run(uint32_t chunk, const uint8_t* data, size_t size, uint32_t type = 2) {
    static bool once = (LogAddSink(&Quiet), true);
    (void)once;
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chunks;
    chunks.push_back({chunk, std::vector<uint8_t>(data, data + size)});
    if (chunk != MDL_PACKED_SKELETON) chunks.push_back({MDL_PACKED_SKELETON, Skeleton()});
    Bloat(0x101, type, chunks);
    Load(0x101);
    ModelFileCacheShutdown();
    GrMatConstShutdown();
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}

}  // namespace mdlbloatfuzz
