/*
 * Turns a model name into cached geometry and animation records. ModelFileLoad looks up both
 * halves, inserts whichever is new, then opens, locks and parses the expanded stream, skeleton
 * before geometry. An archive model without that stream is expanded from its packed stream first,
 * and a skeleton that fails to load gets one more expansion. ModelAnimLoad calls back into
 * ModelFileLoad for animation files, so the function-local state shared by all calls also holds
 * the stack of parts in progress. Records are handed out without a reference: callers, and parent
 * parts for their children, add their own.
 */
#include "Engine/model/MdlLoad.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "Engine/model/MdlAnim.h"
#include "Engine/model/MdlDecomp.h"
#include "Engine/model/MdlGeom.h"

namespace {

// Holds only a pointer to the name. Lookups pass the caller's string, while inserts pass the
// record's own name, which lives as long as the record.
struct CacheKey {
    uint32_t kind;
    const char16_t* name;
};

struct CacheTraits {
    // Hashes the name alone, so the two halves of one model share a hash value; Equal tells them
    // apart by kind.
    static uint32_t Hash(const CacheKey& key) { return StrHashIW(key.name); }
    static bool Equal(const CMdlData& e, const CacheKey& key) {
        return e.kind == key.kind && StrCmpIW(e.name, key.name) == 0;
    }
};

using CacheTable = Hash<CMdlData, CacheKey, CacheTraits>;

struct LoadState {
    CacheTable cache;
    // The animation parts whose files are being read, outermost first: a
    // part that names one of them as its animation file would make a cycle.
    CMdlAnimData* loading[32] = {};
    // Entries below this index are in use, and the next part to load its animation files goes at
    // this index.
    uint32_t loadingDepth = 0;
};

// The table is set up on the first call, whichever entry point that comes from, and links records
// through their own hashNode member.
LoadState& pState() {
    static LoadState s;
    if (!s.cache.IsInitialised()) s.cache.Init(LIST_OFFSET(CMdlData, hashNode));
    return s;
}

// The name as messages show it: an archive name as its file id.
struct DisplayName {
    // One UTF-16 unit becomes at most three UTF-8 bytes (a surrogate pair gives four bytes for two
    // units), so three bytes per character and a terminator hold the longest path.
    char text[3 * FILE_PATH_CHARS + 1];
    explicit DisplayName(const char16_t* name) {
        FileId id = FileNameToId(name);
        if (id)
            StrPrintfA(text, sizeof(text), "%#08x", id);
        else
            StrUtf16ToUtf8(text, name, sizeof(text));
    }
};

void pLogLoadFailed(const char16_t* name, uint32_t code) {
    // The temporary lives until the end of this statement, so its text is valid for the whole
    // call; a pointer kept beyond it would dangle.
    LogPrintfW(kLogError, u"Model: load failed on '%S' (%u)", DisplayName(name).text, code);
}

// A name list chunk of the riff, or an empty list.
void pReadNames(HRiff riff, uint32_t id, MdlNameList* out) {
    uint32_t size = 0;
    const uint8_t* data = RiffLockChunk(riff, id, &size);
    *out = MdlNameList{};
    if (!data) return;
    MdlNameListRead(data, size, out);
    // The strings were copied into the list's own block, so the chunk can be unlocked while the
    // names stay in use.
    RiffUnlockChunk(riff, id);
    // A texture, sound or spawn name that leaves the archive and the program's
    // folders (a drive, a share, "..") would open any file on the disk: the
    // list is refused. Animation files fail the skeleton instead.
    if (id == MDL_CHUNK_ANIM_FILES) return;
    for (uint32_t i = 0; i < out->count; ++i) {
        const char16_t* n = out->names[i];
        if (!n[0] || FileNameIsContained(n)) continue;
        char shown[FILE_PATH_CHARS];
        StrUtf16ToUtf8(shown, n, sizeof(shown));
        LogPrintfA(kLogError,
                   "Model: file name '%s' leaves the content folders; its list is refused", shown);
        // Pointers and text share one block, so this single call frees the whole list.
        FREE(out->names);
        *out = MdlNameList{};
        return;
    }
}

// Either test is enough. One mesh with 299 lod2 indices and no other piece is small, while a
// second piece of whatever sort rules that out; flat needs a top and bottom less than 2 units
// apart. The sums are 64-bit, so large counts cannot wrap into a small result.
bool pSmallOrFlat(const CMdlGeomData* g, const CMdlAnimData* a) {
    uint64_t lod2 = 0;
    for (uint32_t i = 0; i < g->meshCount; ++i) lod2 += g->meshes[i].lod2IndexCount;
    uint64_t pieces =
        uint64_t(g->meshCount) + g->cloudCount + g->cloths.Count() + g->rec48Count + g->boundCount;
    bool small = lod2 < 300 && pieces < 2;
    bool flat = std::fabs(a->bounds[0].top - a->bounds[0].bottom) < 2.0f;
    return small || flat;
}

// A locked expanded stream and the riff over it.
struct OpenModel {
    HFile file = nullptr;
    const void* data = nullptr;
    uint32_t size = 0;
    HRiff riff = nullptr;

    bool Lock() {
        data = FileLockData(file, &size);
        if (!data) size = 0;
        return data != nullptr;
    }
    void OpenRiff() { riff = data ? RiffOpen(RIFF_FLAG_BORROWED, size, data) : nullptr; }
    // Closes the riff before unlocking, because it was opened over the locked bytes. The file
    // handle stays open, which lets ModelFileLoad lock the same file again or pass it to its
    // caller.
    void Close() {
        if (riff) HandleClose(riff);
        riff = nullptr;
        if (data) FileUnlockData(file, data);
        data = nullptr;
        size = 0;
    }
};

// Runs the expansion over stream 0 of an archive model.
void pBloat(FileId id, uint32_t flags) {
    uint32_t error = 0;
    HFile packed = FileOpenStream(nullptr, id, MDL_STREAM_PACKED_MODEL, flags, &error);
    if (!packed) return;
    uint32_t size = 0;
    const void* data = FileLockData(packed, &size);
    // No result is passed on: callers learn whether the expansion worked by opening or locking the
    // expanded stream afterwards.
    if (data && size) MdlBloat(id, size, data, nullptr);
    if (data) FileUnlockData(packed, data);
    HandleClose(packed);
}

// Whether a geometry or skeleton chunk starts with the version it is read in.
bool pVersionOk(const uint8_t* data, uint32_t size) {
    ByteReader r(data, size);
    const uint32_t version = r.U32();
    return r.Ok() && version == MDL_CHUNK_VERSION;
}

}  // namespace

// Works in two passes: the first checks that all strings end inside the data, the second copies
// them. Nothing is allocated until the list is known to be whole.
uint32_t MdlNameListRead(const uint8_t* data, uint32_t size, MdlNameList* out) {
    *out = MdlNameList{};
    ByteReader r(data, size);
    uint32_t count = r.U32();
    // Every string holds at least its terminator.
    if (!r.Ok() || count == 0 || count > r.Left() / 2) return 0;
    size_t start = r.Pos();
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t c;
        do {
            c = r.U16();
        } while (c != 0 && r.Ok());
        if (!r.Ok()) return 0;  // no terminator before the end: the whole list is dropped
    }
    size_t chars = (r.Pos() - start) / 2;
    size_t pointers = sizeof(char16_t*) * count;
    // Pointers come first, then the text. The names "a" and "bc" take 2 + 3 = 5 units; with 8-byte
    // pointers the block is 16 + 10 bytes, names[0] points at unit 0 and names[1] at unit 2.
    auto* block = static_cast<uint8_t*>(ALLOC(pointers + 2 * chars));
    auto** names = reinterpret_cast<const char16_t**>(block);
    auto* text = reinterpret_cast<char16_t*>(block + pointers);
    ByteReader s(data + start, 2 * chars);
    for (size_t k = 0; k < chars; ++k) text[k] = s.U16();
    for (uint32_t i = 0; i < count; ++i) {
        names[i] = text;
        while (*text) ++text;
        ++text;
    }
    out->count = count;
    out->names = names;
    return count;
}

uint32_t ModelFileIsCached(uint32_t kind, const char16_t* name) {
    return pState().cache.Find(CacheKey{kind, name}) ? 1 : 0;
}

HFile ModelFileOpenExpanded(const char16_t* name, uint32_t flags) {
    const bool expand = !(flags & MDL_OPEN_NO_EXPAND);
    // The no-expand bit belongs to this function and is stripped before the flags reach the file
    // calls.
    const uint32_t openFlags = flags & ~MDL_OPEN_NO_EXPAND;
    uint32_t error = 0;
    HFile file = nullptr;
    FileId id = FileNameToId(name);
    if (id) {
        file = FileOpenStream(nullptr, id, MDL_STREAM_BLOATED_MODEL, openFlags, &error);
        if (!file && expand) {
            pBloat(id, openFlags);
            file = FileOpenStream(nullptr, id, MDL_STREAM_BLOATED_MODEL, openFlags, &error);
        }
    } else {
        file = FileOpen(name, openFlags, &error);
    }
    if (!file && expand)
        LogPrintfW(kLogError, u"Model: file '%S' could not be opened (%u)", DisplayName(name).text,
                   error);
    return file;
}

uint32_t ModelGeometryLoad(CMdlGeomData* part, const char16_t* name, HRiff riff) {
    pReadNames(riff, MDL_CHUNK_TEXTURE_NAMES, &part->textureNames);
    pReadNames(riff, MDL_CHUNK_MATERIAL_NAMES, &part->materialNames);
    uint32_t size = 0;
    const uint8_t* data = RiffLockChunk(riff, MDL_CHUNK_GEOMETRY, &size);
    uint32_t code = 0;
    // A missing chunk is not an error: the code stays 0 and nothing is parsed into the part.
    if (data) {
        if (!pVersionOk(data, size))
            code = MDL_LOAD_VERSION;
        else
            code = ModelGeometryParse(part, data, data + size);
        RiffUnlockChunk(riff, MDL_CHUNK_GEOMETRY);
    }
    if (code) {
        pLogLoadFailed(name, code);
        pCMdlGeomDataClear(part);
    }
    // Set after the clear above, so a part whose load failed carries the flag too.
    if (!FileNameToId(name)) part->flags |= MDL_GEOM_DISK_PATH;
    return code;
}

uint32_t ModelAnimLoad(CMdlAnimData* part, const char16_t* name, HRiff riff) {
    pReadNames(riff, MDL_CHUNK_ANIM_NAMES, &part->names4006);
    pReadNames(riff, MDL_CHUNK_ANIM_FILES, &part->animFiles);
    pReadNames(riff, MDL_CHUNK_ANIM_NAMES2, &part->names4014);
    uint32_t size = 0;
    const uint8_t* data = RiffLockChunk(riff, MDL_CHUNK_SKELETON, &size);
    uint32_t code = 0;
    if (data) {
        if (!pVersionOk(data, size))
            code = MDL_LOAD_VERSION;
        else
            code = ModelAnimParse(part, data, data + size);
        RiffUnlockChunk(riff, MDL_CHUNK_SKELETON);
    }
    if (code) {
        pLogLoadFailed(name, code);
        pCMdlAnimDataClear(part);
        return code;
    }

    const uint32_t n = part->animFiles.count;
    if (n == 0) return 0;
    LoadState& st = pState();
    // With 32 parts already in progress the next one fails here, which also keeps the push below
    // inside the array. Parts without animation files have returned by now and take no entry.
    if (st.loadingDepth == std::size(st.loading)) {
        pLogLoadFailed(name, MDL_LOAD_ANIM_FILE);
        pCMdlAnimDataClear(part);
        return MDL_LOAD_ANIM_FILE;
    }
    struct Nesting {
        LoadState& st;
        Nesting(LoadState& s, CMdlAnimData* p) : st(s) { st.loading[st.loadingDepth++] = p; }
        // Pops on each way out of the function, including the failure returns inside the loop.
        ~Nesting() { --st.loadingDepth; }
    } nesting(st, part);
    // Zeroed because childCount is set to the full count at once: when a later file fails, the
    // slots not reached yet must read as null.
    part->children = static_cast<CMdlAnimData**>(ALLOCZERO(sizeof(CMdlAnimData*) * n));
    part->childCount = n;
    char16_t dir[FILE_PATH_CHARS];
    dir[0] = 0;
    if (!FileNameToId(name)) PathGetDir(dir, name, FILE_PATH_CHARS);
    for (uint32_t i = 0; i < n; ++i) {
        const char16_t* file = part->animFiles.names[i];
        char16_t path[FILE_PATH_CHARS];
        if (!FileNameToId(file)) {
            // A disk path is relative to this model's folder; an absolute
            // one, a share or one that climbs with ".." is refused.
            if (!FileNameIsContained(file)) {
                pLogLoadFailed(name, MDL_LOAD_ABSOLUTE_PATH);
                pCMdlAnimDataClear(part);
                return MDL_LOAD_ABSOLUTE_PATH;
            }
            if (dir[0]) {
                PathCombine(path, dir, file, FILE_PATH_CHARS);
                file = path;
            }
        }
        CMdlAnimData* child = nullptr;
        // Records enter the cache before their file is read. If A names B and B names A, the inner
        // call finds A in the cache and returns it instead of recursing, and the search below then
        // meets A in the loading stack.
        ModelFileLoad(file, nullptr, &child, nullptr);
        // Animation files that name each other would hold each other for ever.
        if (std::find(st.loading, st.loading + st.loadingDepth, child) !=
            st.loading + st.loadingDepth) {
            LogPrintfW(kLogError, u"Model: '%S' names an animation file that names it again",
                       DisplayName(name).text);
            pCMdlAnimDataClear(part);
            return MDL_LOAD_ANIM_FILE;
        }
        pMdlDataAddRef(child);
        part->children[i] = child;
        // An animation file that could not be opened also ends here, as its record is still empty.
        // The log shows the more exact code, the caller gets the general one.
        if (child->sequenceCount == 0) {
            pLogLoadFailed(name, MDL_LOAD_NO_SEQUENCES);
            pCMdlAnimDataClear(part);
            return MDL_LOAD_ANIM_FILE;
        }
    }
    return 0;
}

void ModelFileLoad(const char16_t* name, CMdlGeomData** geometry, CMdlAnimData** anim,
                   HFile* file) {
    if (file) *file = nullptr;
    CacheTable& cache = pState().cache;
    CMdlGeomData* geom = nullptr;
    CMdlAnimData* an = nullptr;
    bool loadGeom = false, loadAnim = false;
    if (geometry) {
        geom = static_cast<CMdlGeomData*>(cache.Find(CacheKey{MDL_KIND_GEOM, name}));
        if (!geom) {
            geom = pCMdlGeomDataCreate(name);
            // Inserted before the file is read, so nested loads of the same name find this record.
            cache.InsertKey(geom, CacheKey{MDL_KIND_GEOM, geom->name});
            loadGeom = true;
        }
        *geometry = geom;
    }
    if (anim) {
        an = static_cast<CMdlAnimData*>(cache.Find(CacheKey{MDL_KIND_ANIM, name}));
        if (!an) {
            an = pCMdlAnimDataCreate(name);
            cache.InsertKey(an, CacheKey{MDL_KIND_ANIM, an->name});
            loadAnim = true;
        }
        *anim = an;
    }
    // With nothing new the file is not opened, so *file stays null on a full cache hit.
    if (!loadGeom && !loadAnim) return;

    OpenModel m;
    m.file = ModelFileOpenExpanded(name, FILE_FLAG_READ);
    // The new records stay cached and empty, so a later call with this name finds them and does
    // not try the file again.
    if (!m.file) return;
    m.Lock();
    uint32_t type = m.data ? RiffGetType(m.size, m.data) : 0;
    if (type != 2 && type != 5) {
        LogPrintfW(kLogError, u"Model: invalid model file '%S'", DisplayName(name).text);
    } else {
        m.OpenRiff();
        if (loadAnim && ModelAnimLoad(an, name, m.riff) != 0) {
            // Expand the model again, once, and read the skeleton anew.
            LogPrintfW(kLogPerf, u"Model: rebloating '%S'", DisplayName(name).text);
            pCMdlAnimDataClear(an);
            // The lock must go before the expansion writes the stream again. A disk model has
            // nothing to expand and is just read a second time.
            m.Close();
            if (FileId id = FileNameToId(name)) pBloat(id, FILE_FLAG_READ);
            m.Lock();
            m.OpenRiff();
            if (m.riff) ModelAnimLoad(an, name, m.riff);
        }
        // The riff is null when the second lock failed; the geometry then stays empty.
        if (loadGeom && m.riff) ModelGeometryLoad(geom, name, m.riff);
        // The test needs both halves, so it runs only when this call loaded both, and meshCount
        // rules out geometry that came out empty.
        if (loadGeom && loadAnim && geom->meshCount && (an->flags & MDL_ANIM_IMPOSTOR) &&
            pSmallOrFlat(geom, an))
            an->flags &= ~MDL_ANIM_IMPOSTOR;
    }
    m.Close();
    if (file)
        *file = m.file;
    else
        HandleClose(m.file);
}

void ModelFileCacheShutdown() {
    CacheTable& cache = pState().cache;
    // Records no one holds go first, one at a time: destroying one releases
    // its children, which may leave them unheld too. Taken in the table's
    // order, a held child could leave the cache before its last holder went
    // and never be destroyed.
    for (;;) {
        CMdlData* e = nullptr;
        for (CMdlData* x : cache) {
            if (x->refCount == 0) {
                e = x;
                break;
            }
        }
        if (!e) break;
        // Raises the count from 0 to 1 so that the release brings it back to 0 and takes the
        // normal path of destruction. The scan then restarts, since that release may have removed
        // other records as well.
        pMdlDataAddRef(e);
        pMdlDataRelease(e, 1);
    }
    // What users still hold leaves the cache; they destroy it.
    for (;;) {
        // Takes the first record anew each time, because removing one would upset an iteration in
        // progress.
        CMdlData* e = nullptr;
        for (CMdlData* x : cache) {
            e = x;
            break;
        }
        if (!e) break;
        cache.Remove(e);
    }
}
