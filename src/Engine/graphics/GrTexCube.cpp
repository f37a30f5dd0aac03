/*
 * Holds the pixels of cube textures and fills them from face images in memory or, over several
 * frames, from files. A file texture has a loader that is cached by name and mip key and stays
 * pending until its file is read. GrTextureCubeCreateFromFile takes the first load step,
 * GrTextureCubeEndFrame takes later ones within a byte allowance, and ForceLoad finishes a file
 * already open. Pixels, decoded or fallback, go in through Init. Texture and loader point at each
 * other, so one must be unhooked before the other goes.
 */
#include "Engine/graphics/GrTexCube.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgDds.h"
#include "Engine/graphics/Img/ImgMip.h"

class CIGrTextureCubeData;

// Owns its name copy and file handle. The texture pointer holds no reference; the texture owns the
// loader and deletes it.
struct CIGrTextureCubeLoader {
    char16_t* name = nullptr;
    uint32_t mipKey = 0;
    uint32_t lastService = 0;
    CIGrTextureCubeData* texture = nullptr;
    HFile file = nullptr;
};

namespace {

using Loader = CIGrTextureCubeLoader;

struct CubeState {
    Array<Loader*> cache;    // loaders by name and mip key
    Array<Loader*> pending;  // loaders still to read, oldest service first
    uint32_t live = 0;
    uint32_t frame = 0;
};

CubeState& State() {
    static CubeState s;
    return s;
}

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 12 & 11 is 8.
bool IsPow2(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

const char16_t* SizeError(const uint32_t size[2]) {
    if (size[0] < 4 || size[1] < 4) return u"Cube texture '%s' dimensions too small";
    if (!IsPow2(size[0]) || !IsPow2(size[1]))
        return u"Cube texture '%s' dimensions not a power of two";
    return nullptr;
}

// Keeps the order of the remaining loaders, which the pending list needs to have its oldest
// service first.
void Unlist(Array<Loader*>& list, Loader* l) {
    for (uint32_t i = 0; i < list.Count(); ++i)
        if (list[i] == l) {
            list.RemoveOrdered(i);
            return;
        }
}

bool Listed(Array<Loader*>& list, Loader* l) {
    for (Loader* x : list)
        if (x == l) return true;
    return false;
}

void ToPendingTail(Loader* l) {
    Unlist(State().pending, l);
    State().pending.Append(l);
}

// Does not touch the texture. If that lives on, the caller must clear its m_loader, or the
// destructor would delete the loader again.
void DeleteLoader(Loader* l) {
    Unlist(State().cache, l);
    Unlist(State().pending, l);
    if (l->file) HandleClose(l->file);
    MemFree(l->name);
    delete l;
}

}  // namespace

class CIGrTextureCubeData final : public CIGrTextureData {
public:
    explicit CIGrTextureCubeData(uint32_t flags) : m_flags(GrTextureImpliedFlags(flags)) {
        ++State().live;
        GrIdRegister(this, GR_ID_TEXTURE);
    }

    // Deleting the loader also takes it out of the cache, so a later request for the same name
    // cannot find a destroyed texture.
    ~CIGrTextureCubeData() override {
        ASSERT(State().live > 0);
        --State().live;
        MemFree(m_levels);
        if (m_loader) DeleteLoader(m_loader);
    }

    // Needs m_levels to be null. available is the number of levels in the data, wanted feeds the
    // choice of how many to keep. With handOver the caller gives up the block: it is adopted if it
    // validates, else copied and freed.
    void Init(const void* faces, uint32_t format, const uint32_t size[2], uint32_t available,
              uint32_t wanted, bool handOver) {
        ASSERT(m_levels == nullptr);
        ImgSize s{size[0], size[1]};
        auto** given = static_cast<ImgImage**>(const_cast<void*>(faces));
        const uint32_t count = IGrTextureLevelCount(m_flags, wanted, size);
        const bool adopt =
            handOver && given != nullptr && ImgCubeValidate(given, format, &s, ImgCalcMipCount(&s));
        m_format = format;
        m_size[0] = size[0];
        m_size[1] = size[1];
        m_levelCount = count;
        if (adopt) {
            m_levels = given;
        } else if (given != nullptr && !(m_flags & GR_TEX_RENDER_TARGET)) {
            m_levels = ImgCubeAlloc(format, &s, count);
            ASSERT(m_levels != nullptr);
            // With 7 levels to keep and 3 available, levels 0 to 2 are copied here and 3 to 6
            // generated below. With 1 to keep, the other 2 are ignored.
            const uint32_t copy = count < available ? count : available;
            for (uint32_t f = 0; f < 6; ++f) {
                uint32_t path = 0;
                ImgBltLevels(m_levels[f], nullptr, format, nullptr, given[f], nullptr, format,
                             nullptr, &s, copy, 0, &path);
            }
        }
        if (handOver && !adopt) MemFree(given);
        if (m_levels != nullptr && available < count)
            for (uint32_t f = 0; f < 6; ++f)
                ImgMipGenerate(m_levels[f], format, &s, nullptr, available, count);
        m_loaded = 1;
        // Notifies once, then stays quiet until Describe clears the mark.
        if (!m_invalidated) {
            m_invalidated = 1;
            GrIdNotifyRelease(GR_ID_TEXTURE, Id());
        }
    }

    // A 4x4 DXT1 image is one 8-byte block, so each face needs a single block. They are built on
    // the stack and must not be handed over to Init.
    void InitFallback() {
        m_valid = 0;
        const uint32_t size[2] = {4, 4};
        uint8_t block[6][8];
        uint8_t* tables[6][2];
        ImgImage* faces[6];
        for (uint32_t f = 0; f < 6; ++f) {
            for (uint32_t i = 0; i < 8; ++i) block[f][i] = kGrTextureFallbackBlock[i];
            tables[f][0] = block[f];
            tables[f][1] = nullptr;
            faces[f] = tables[f];
        }
        Init(faces, IMG_FORMAT_DXT1, size, 1, 0, false);
    }

    void AttachRef(CIGrTextureRef* ref, uint32_t owner) override {
        ++m_views;
        AddRef();
        if (owner) m_owner = ref;
    }

    void DetachRef(CIGrTextureRef* ref) override {
        ASSERT(m_views > 0);
        --m_views;
        if (m_owner == ref) m_owner = nullptr;
        Release();
    }

    CIGrTextureData* Clone(uint32_t) override {
        ASSERTMSG(false, "cube textures cannot be cloned");
        return nullptr;
    }

    void Flush() override {}

    // Completes a read whose file is open, but not one still to be opened. Clearing the mark lets
    // the next Init notify again. Without pixels the answer is one 4x4 level, matching the block
    // DdiTextureCubeBlt then supplies.
    void Describe(uint32_t size[2], uint32_t* levels, uint32_t* flags) override {
        if (!m_loaded) ForceLoad();
        m_invalidated = 0;
        *flags = m_flags;
        if (m_levels == nullptr && !(m_flags & GR_TEX_RENDER_TARGET)) {
            size[0] = size[1] = 4;
            *levels = 1;
            return;
        }
        size[0] = m_size[0];
        size[1] = m_size[1];
        *levels = m_levelCount;
    }

    uint32_t GetFlags() override { return m_flags; }
    uint32_t GetFormat() override {
        if (m_levels == nullptr && !(m_flags & GR_TEX_RENDER_TARGET)) return IMG_FORMAT_DXT1;
        return m_format;
    }
    uint32_t GetKind() override { return GR_TEX_KIND_CUBE; }
    uint32_t IsReady() override { return m_loaded; }
    uint32_t PrepareWrite() override { return 0; }
    uint32_t Save(const char16_t*) override { return 0; }

    void ForceLoad();

    ImgImage** m_levels = nullptr;
    uint32_t m_size[2] = {0, 0};
    Loader* m_loader = nullptr;
    uint32_t m_flags;
    uint32_t m_format = IMG_FORMAT_NONE;
    uint32_t m_levelCount = 0;
    uint32_t m_views = 0;
    CIGrTextureRef* m_owner = nullptr;
    // Init sets this for the fallback too, so a ready texture may still be invalid; m_valid tells
    // them apart.
    uint32_t m_loaded = 0;
    uint32_t m_invalidated = 0;
    uint32_t m_valid = 1;
};

namespace {

// Drops any old pixels first, because Init asserts that there are none.
void FailLoad(Loader* l, const char16_t* message) {
    IGrTextureLogFileError(message, l->name);
    CIGrTextureCubeData* t = l->texture;
    MemFree(t->m_levels);
    t->m_levels = nullptr;
    t->InitFallback();
}

// One load step; false when the file is missing (the loader should go).
bool LoadStep(Loader* l, bool blocking, uint32_t* bytes) {
    if (!Listed(State().pending, l)) return true;
    if (l->file == nullptr) {
        uint32_t error = 0;
        l->file = FileOpen(l->name, FILE_FLAG_READ | FILE_FLAG_READ_ONLY, &error);
        if (l->file == nullptr) {
            // An archive file may not be there yet: retried at the next visit.
            if (FileNameToId(l->name) != 0) return true;
            Unlist(State().pending, l);
            FailLoad(l, u"Cube texture '%s' file not found");
            return false;
        }
        ToPendingTail(l);
    }
    if (!blocking && !FileIsReady(l->file)) return true;
    uint32_t size = 0;
    const void* data = FileLockData(l->file, &size);
    *bytes += size;
    ImgImage** faces = nullptr;
    uint32_t format = IMG_FORMAT_NONE, faceSize[2] = {0, 0}, levels = 0;
    const uint32_t ok =
        data != nullptr ? GrTextureDecodeCubeFile(data, size, &faces, &format, faceSize, &levels)
                        : 0;
    FileUnlockData(l->file, data);
    HandleClose(l->file);
    l->file = nullptr;
    Unlist(State().pending, l);
    // A file that cannot be decoded keeps its loader cached, so later requests share the fallback.
    // A missing file returns false instead, the loader is deleted and a later request tries again.
    if (!ok) {
        FailLoad(l, u"Cube texture '%s' format unrecognized");
        return true;
    }
    if (const char16_t* e = SizeError(faceSize)) {
        // Init has not taken the decoded block, so it must be freed here.
        MemFree(faces);
        FailLoad(l, e);
        return true;
    }
    l->texture->Init(faces, format, faceSize, levels, levels, true);
    return true;
}

CIGrTextureCubeData* LookupCube(uint32_t id) {
    CIGrTextureData* d = GrTextureLookup(id);
    ASSERTMSG(d->GetKind() == GR_TEX_KIND_CUBE, "not a cube texture");
    return static_cast<CIGrTextureCubeData*>(d);
}

HGrTextureCube MakeHandle(CIGrTextureCubeData* t) {
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    CIGrTextureRef* ref = t->m_owner ? t->m_owner : new CIGrTextureRef(t, 1);
    return HandleCreate(ref, "HGrTextureCube", HANDLE_KEY_GRTEXTURE, nullptr, nullptr);
}

}  // namespace

void CIGrTextureCubeData::ForceLoad() {
    // With the file already open, LoadStep cannot take its missing-file exit, so the result needs
    // no check and the loader stays.
    if (m_loader && m_loader->file && !m_loaded) {
        uint32_t bytes = 0;
        LoadStep(m_loader, true, &bytes);
    }
}

uint32_t GrTextureDecodeCubeFile(const void* data, uint32_t size, ImgImage*** faces,
                                 uint32_t* format, uint32_t faceSize[2], uint32_t* levelCount) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    ImgFormat f = IMG_FORMAT_NONE;
    ImgSize s{0, 0};
    uint32_t levels = 0, kind = 0;
    if (!ImgDdsParseHeader(bytes, size, &f, &s, &levels, &kind) || kind != IMG_DDS_CUBE) return 0;
    if (ImgFormatGetFlags(f) & IMG_FMT_PALETTE) return 0;
    // Room is made for the full chain even if the file holds fewer levels, so that Init can
    // generate the rest in place.
    ImgImage** cube = ImgCubeAlloc(f, &s, ImgCalcMipCount(&s));
    if (cube == nullptr) return 0;
    ImgDdsDecodeCube(bytes, size, f, &s, levels, cube);
    *faces = cube;
    *format = f;
    faceSize[0] = s.width;
    faceSize[1] = s.height;
    *levelCount = levels;
    return 1;
}

HGrTextureCube GrTextureCubeCreate(const void* faces, uint32_t format, const uint32_t size[2],
                                   uint32_t levels, uint32_t flags) {
    ASSERTMSG(faces != nullptr, "faces");
    ASSERTMSG(format < IMG_FORMAT_COUNT && !(ImgFormatGetFlags(format) & IMG_FMT_PALETTE),
              "cube texture format");
    ASSERTMSG(SizeError(size) == nullptr, "cube texture size");
    ASSERTMSG(levels >= 1, "levels");
    ASSERTMSG(!(flags & GR_TEX_LOCKABLE), "cube textures are not lockable");
    auto* t = new CIGrTextureCubeData(flags);
    t->Init(faces, format, size, levels, levels, (flags & GR_TEX_ADOPT) != 0);
    return MakeHandle(t);
}

HGrTextureCube GrTextureCubeCreateFromFile(const char16_t* name, uint32_t flags) {
    ASSERTMSG(name != nullptr, "name");
    ASSERTMSG(!(flags & (GR_TEX_CURSOR | GR_TEX_ADOPT | GR_TEX_LOCKABLE)),
              "cube file flags 0x4, 0x1 or 0x40");
    // Single-level and mipped requests for one name get separate cache entries.
    const uint32_t mipKey = (GrTextureImpliedFlags(flags) & GR_TEX_SINGLE_LEVEL) ? 0 : 1;
    for (Loader* l : State().cache)
        if (l->mipKey == mipKey && StrCmpIW(l->name, name) == 0) {
            // Flags are only added to the shared texture; levels already loaded are not rebuilt.
            l->texture->m_flags |= flags;
            return MakeHandle(l->texture);
        }
    auto* t = new CIGrTextureCubeData(flags);
    auto* l = new Loader;
    l->name = StrDupW(name);
    l->mipKey = mipKey;
    l->lastService = State().frame;
    l->texture = t;
    State().cache.Append(l);
    // Must come before LoadStep, which ignores a loader that is not pending.
    State().pending.Append(l);
    t->m_loader = l;
    HGrTextureCube h = MakeHandle(t);
    uint32_t bytes = 0;
    if (!LoadStep(l, false, &bytes)) {
        // The texture lives on with its fallback, so it must forget the loader first.
        t->m_loader = nullptr;
        DeleteLoader(l);
    }
    return h;
}

void DdiTextureCubeBlt(uint32_t id, uint32_t face, void* dst, uint32_t dstFormat, uint32_t dstPitch,
                       uint32_t level) {
    CIGrTextureCubeData* t = LookupCube(id);
    ASSERTMSG(!(t->m_flags & GR_TEX_RENDER_TARGET), "cube blit of a render target");
    ASSERTMSG(face < 6, "cube face");
    uint8_t fallback[8];
    uint8_t* src;
    uint32_t format;
    ImgSize s;
    if (t->m_levels) {
        ASSERTMSG(level < t->m_levelCount, "level");
        src = t->m_levels[face][level];
        format = t->m_format;
        s = {ImgCalcLevelSide(t->m_size[0], level), ImgCalcLevelSide(t->m_size[1], level)};
    } else {
        for (uint32_t i = 0; i < 8; ++i) fallback[i] = kGrTextureFallbackBlock[i];
        src = fallback;
        format = IMG_FORMAT_DXT1;
        s = {ImgCalcLevelSide(4, level), ImgCalcLevelSide(4, level)};
    }
    // One-entry tables present the chosen level as level 0, so s is that level's size and the
    // count is 1.
    uint8_t* dstTable[2] = {static_cast<uint8_t*>(dst), nullptr};
    uint8_t* srcTable[2] = {src, nullptr};
    uint32_t pitch = dstPitch;
    uint32_t path = 0;
    ImgBltLevels(dstTable, nullptr, dstFormat, &pitch, srcTable, nullptr, format, nullptr, &s, 1, 0,
                 &path);
}

void GrTextureCubeEndFrame() {
    CubeState& s = State();
    ++s.frame;
    uint32_t bytes = 0;
    // Loaders go back to the tail, so this count keeps one from being visited twice in a frame.
    // The byte allowance is tested before each step, and the last read may exceed it.
    uint32_t visits = s.pending.Count();
    while (visits-- > 0 && s.pending.Count() > 0 && bytes < GR_TEX_LOAD_BYTES_PER_FRAME) {
        Loader* l = s.pending[0];
        // The front loader was served longest ago; if it is too recent, so are the rest. Unsigned
        // subtraction survives a wrap: frame 2 minus service 0xFFFFFFFF is 3.
        if (s.frame - l->lastService < GR_TEX_LOAD_INTERVAL) break;
        l->lastService = s.frame;
        ToPendingTail(l);
        if (!LoadStep(l, false, &bytes)) {
            l->texture->m_loader = nullptr;
            DeleteLoader(l);
        }
    }
}

uint32_t IGrTextureCubeIsValid(CIGrTextureData* data) {
    ASSERT(data->GetKind() == GR_TEX_KIND_CUBE);
    return static_cast<CIGrTextureCubeData*>(data)->m_valid;
}

uint32_t GrTextureCubeLiveCount() { return State().live; }
uint32_t GrTextureCubePendingCount() { return State().pending.Count(); }

// Unhooks each texture so that its destructor does not delete the loader again. The live count
// restarts at 0, so a cube destroyed later would trip the destructor's assert.
void GrTexCubeShutdown() {
    CubeState& s = State();
    while (s.cache.Count() > 0) {
        Loader* l = s.cache[0];
        if (l->texture) l->texture->m_loader = nullptr;
        DeleteLoader(l);
    }
    s.cache.Free();
    s.pending.Free();
    s = CubeState{};
}
