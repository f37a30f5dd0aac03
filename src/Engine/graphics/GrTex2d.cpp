/*
 * Keeps texture pixels in system memory and fills them from a caller's block, another texture or
 * an image file. A file texture starts with a loader in two lists: the cache, through which later
 * requests for the same name share it, and the pending queue, which GrTextureEndFrame works
 * through. LoadStep opens, reads and decodes a file, then ends in Init or in FailLoad with the
 * fallback image. Changes reach devices by id, either as a whole-texture release through
 * Invalidate or as a merged rectangle sent by GrTextureFlushDirty. The lists and counters sit in
 * one static state object, and no locking is done here.
 */
#include "Engine/graphics/GrTex2d.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgFile.h"
#include "Engine/graphics/Img/ImgHtex.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/Img/ImgMip.h"
#include "Engine/graphics/Img/ImgDxt.h"

const uint8_t kGrTextureFallbackBlock[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Ties one file name to one texture. The texture points back through m_loader, so whoever deletes
// a loader while its texture lives on must clear that pointer too. A non-null file means a read is
// under way. mipKey is 0 for single-level use and 1 otherwise, so both variants of a file can be
// cached side by side.
struct CIGrTexture2dLoader {
    char16_t* name = nullptr;
    uint32_t mipKey = 0;
    uint32_t lastService = 0;
    CIGrTexture2dData* texture = nullptr;
    HFile file = nullptr;
    bool inCache = false;
};

namespace {

// A loader can be in cache, in pending, in both or in neither. A texture appears in changed at
// most once, because MarkChanged searches the list before appending.
struct Tex2dState {
    Array<CIGrTexture2dLoader*> cache;    // loaders by name and mip key
    Array<CIGrTexture2dLoader*> pending;  // loaders still to read, oldest service first
    Array<CIGrTexture2dData*> changed;
    uint32_t live = 0;
    uint32_t frame = 0;
    GrImageDecodeProc decoder = nullptr;
};

Tex2dState& State() {
    static Tex2dState s;
    return s;
}

using Loader = CIGrTexture2dLoader;

// v & (v - 1) clears the lowest set bit, so only a power of two leaves zero: 8 & 7 is 0, but 12 &
// 11 is 8. Zero needs its own test because it would pass the mask.
bool IsPow2(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// The size-check message of a size, or null when it passes.
const char16_t* SizeError(const uint32_t size[2]) {
    if (size[0] < 4 || size[1] < 4) return u"Texture '%s' dimensions too small";
    if (!IsPow2(size[0]) || !IsPow2(size[1])) return u"Texture '%s' dimensions not a power of two";
    return nullptr;
}

// The order of the tests matters: an explicit count wins over the single-level flag, and a
// non-zero count without GR_TEX_LEVEL_COUNT is ignored.
uint32_t LevelRule(uint32_t flags, uint32_t levels, const uint32_t size[2]) {
    if (levels != 0 && (flags & GR_TEX_LEVEL_COUNT)) return levels;
    if (flags & GR_TEX_SINGLE_LEVEL) return 1;
    ImgSize s{size[0], size[1]};
    return ImgCalcMipCount(&s);
}

int32_t Find(Array<Loader*>& list, Loader* l) {
    for (uint32_t i = 0; i < list.Count(); ++i)
        if (list[i] == l) return static_cast<int32_t>(i);
    return -1;
}

// Ordered removal keeps the remaining loaders in service order, which the pump in
// GrTextureEndFrame relies on. An unlisted loader is no error.
void Unlist(Array<Loader*>& list, Loader* l) {
    int32_t i = Find(list, l);
    if (i >= 0) list.RemoveOrdered(static_cast<uint32_t>(i));
}

// Also queues a loader that was not pending; Reload uses this to start a finished loader again.
void ToPendingTail(Loader* l) {
    Unlist(State().pending, l);
    State().pending.Append(l);
}

// Leaves texture->m_loader as it is. Callers clear it when the texture survives, or its destructor
// would delete the loader a second time.
void DeleteLoader(Loader* l) {
    Unlist(State().cache, l);
    Unlist(State().pending, l);
    if (l->file) HandleClose(l->file);
    MemFree(l->name);
    delete l;
}

// The longest id text is "0x" plus eight digits and the terminator, 11 characters, so both
// 16-element buffers suffice. An id of 0x12 prints as 0x000012. The text is widened by hand
// because the log call takes char16_t strings.
void LogName(const char16_t* message, const char16_t* name) {
    // Archive names are shown by their file id.
    FileId id = FileNameToId(name);
    char16_t shown[16];
    const char16_t* text = name;
    if (id != 0) {
        char buf[16];
        StrPrintfA(buf, sizeof(buf), "%#08x", id);
        for (uint32_t i = 0; i < 16; ++i) {
            shown[i] = static_cast<char16_t>(buf[i]);
            if (buf[i] == 0) break;
        }
        text = shown;
    }
    LogPrintfW(kLogError, message, text);
}

void Unchange(CIGrTexture2dData* t) {
    Array<CIGrTexture2dData*>& c = State().changed;
    for (uint32_t i = 0; i < c.Count(); ++i)
        if (c[i] == t) {
            c.RemoveOrdered(i);
            return;
        }
}

}  // namespace

CIGrTexture2dData::CIGrTexture2dData(uint32_t flags) : m_flags(GrTextureImpliedFlags(flags)) {
    ++State().live;
    GrIdRegister(this, GR_ID_TEXTURE);
}

// Unchange comes on top of the frees because the changed list holds plain pointers, and
// GrTextureFlushDirty would otherwise read a destroyed texture.
CIGrTexture2dData::~CIGrTexture2dData() {
    ASSERT(State().live > 0);
    --State().live;
    IGrTextureFreeProcesses(this);
    MemFree(m_levels);
    if (m_loader) DeleteLoader(m_loader);
    Unchange(this);
}

// Unless adopted, block is read as a table of level pointers, not as raw pixels. With handOver the
// block belongs to the texture, so it is either kept as m_levels or freed after copying. m_levels
// must be null on entry, so callers that refill a texture free the old pixels first.
void CIGrTexture2dData::Init(const void* block, uint32_t format, const uint32_t size[2],
                             uint32_t available, uint32_t wanted, bool handOver) {
    ASSERT(m_levels == nullptr);
    if ((m_flags & GR_TEX_CURSOR) && (size[0] != 32 || size[1] != 32)) {
        LogPrintfA(kLogError, "Cursor dimensions must be %ux%u\n", 32u, 32u);
        if (handOver) MemFree(const_cast<void*>(block));
        return;
    }
    ImgSize s{size[0], size[1]};
    uint32_t count = LevelRule(m_flags, wanted, size);
    // Adoption requires a block laid out for the full mip chain, even when fewer levels are used.
    // A handed-over block that fails this test is copied like any other.
    bool adopt = handOver && block != nullptr &&
                 ImgImageValidate(static_cast<ImgImage*>(const_cast<void*>(block)), format, &s,
                                  ImgCalcMipCount(&s), 0);
    m_format = format;
    m_size[0] = size[0];
    m_size[1] = size[1];
    m_levelCount = count;
    if (adopt) {
        m_levels = static_cast<ImgImage*>(const_cast<void*>(block));
    } else if (block != nullptr && !(m_flags & GR_TEX_RENDER_TARGET)) {
        m_levels = ImgImageAlloc(format, &s, count, nullptr);
        ASSERT(m_levels != nullptr);
        // With count 5 and available 2, levels 0 and 1 are copied and generation below starts at
        // level 2. With count 1 and available 5, only level 0 is copied.
        uint32_t copy = count < available ? count : available;
        uint32_t path = 0;
        ImgBltLevels(m_levels, nullptr, format, nullptr,
                     const_cast<uint8_t**>(static_cast<uint8_t* const*>(block)), nullptr, format,
                     nullptr, &s, copy, 0, &path);
        if (handOver) MemFree(const_cast<void*>(block));
    }
    if (m_levels != nullptr && available < count)
        ImgMipGenerate(m_levels, format, &s, nullptr, available, count);
    // Set before the processes run, since IsReady requires it. Textures without pixels, such as
    // render targets, count as loaded too.
    m_loaded = 1;
    Invalidate();
    IGrTextureRunProcesses(this, false);
}

// The block can live on the stack because Init is called without handOver and copies it. Init
// leaves m_valid alone, so the 0 set here stays.
void CIGrTexture2dData::InitFallback() {
    m_valid = 0;
    const uint32_t size[2] = {4, 4};
    uint8_t block[8];
    for (uint32_t i = 0; i < 8; ++i) block[i] = kGrTextureFallbackBlock[i];
    uint8_t* table[2] = {block, nullptr};
    Init(table, IMG_FORMAT_DXT1, size, 1, 0, false);
}

// Works as a latch: once devices have been told to drop their copies, further calls do nothing
// until Describe clears the flag. Any pending partial rectangle is dropped, as the release covers
// it.
void CIGrTexture2dData::Invalidate() {
    if (m_invalidated) return;
    m_invalidated = 1;
    Unchange(this);
    GrIdNotifyRelease(GR_ID_TEXTURE, Id());
}

// The rectangle is left, top, right, bottom, and merging yields the bounding box: {0,0,8,8} and
// {16,4,32,12} become {0,0,32,12}, which includes pixels that did not change. Nothing is recorded
// while a whole release is outstanding.
void CIGrTexture2dData::MarkChanged(const uint32_t r[4]) {
    if (m_invalidated) return;
    for (CIGrTexture2dData* t : State().changed)
        if (t == this) {
            if (r[0] < m_rect[0]) m_rect[0] = r[0];
            if (r[1] < m_rect[1]) m_rect[1] = r[1];
            if (r[2] > m_rect[2]) m_rect[2] = r[2];
            if (r[3] > m_rect[3]) m_rect[3] = r[3];
            return;
        }
    for (uint32_t i = 0; i < 4; ++i) m_rect[i] = r[i];
    State().changed.Append(this);
}

void CIGrTexture2dData::MarkAllChanged() {
    const uint32_t r[4] = {0, 0, m_size[0], m_size[1]};
    MarkChanged(r);
}

// The source should be ready, as Clone checks; otherwise the copy has to be queued. Old pixels are
// freed first because the size and format may differ. A source without pixels leaves this texture
// without any, yet loaded.
void CIGrTexture2dData::CopyWholeFrom(CIGrTexture2dData* src) {
    MemFree(m_levels);
    m_levels = nullptr;
    m_size[0] = src->m_size[0];
    m_size[1] = src->m_size[1];
    m_format = src->m_format;
    ImgSize s{m_size[0], m_size[1]};
    m_levelCount = (m_flags & GR_TEX_SINGLE_LEVEL) ? 1 : ImgCalcMipCount(&s);
    if (src->m_levels) {
        m_levels = ImgImageAlloc(m_format, &s, m_levelCount, nullptr);
        ASSERT(m_levels != nullptr);
        // Copies only levels both textures have. A single-level source copied into a full chain
        // gives n = 1, and the rest is generated from level 1 on.
        uint32_t n = m_levelCount < src->m_levelCount ? m_levelCount : src->m_levelCount;
        uint32_t path = 0;
        ImgBltLevels(m_levels, nullptr, m_format, nullptr, src->m_levels, nullptr, m_format,
                     nullptr, &s, n, 0, &path);
        if (n < m_levelCount) ImgMipGenerate(m_levels, m_format, &s, nullptr, n, m_levelCount);
    }
    m_valid = src->m_valid;
    m_loaded = 1;
    Invalidate();
}

// m_owner is a plain back pointer that lets MakeRef hand out the same reference again. DetachRef
// clears it when that reference goes.
void CIGrTexture2dData::AttachRef(CIGrTextureRef* ref, uint32_t owner) {
    ++m_views;
    AddRef();
    if (owner) m_owner = ref;
}

void CIGrTexture2dData::DetachRef(CIGrTextureRef* ref) {
    ASSERT(m_views > 0);
    --m_views;
    if (m_owner == ref) m_owner = nullptr;
    // Release must stay last, since it may destroy this object; the check for the last view still
    // needs the members.
    if (m_views == 0) IGrTextureDropUnseen(this);
    Release();
}

// Dropping the pixels is allowed only because the loader can read them from the file again.
// m_loaded stays set, and RequeueDiscarded uses that to tell a discarded image from one still
// loading.
void CIGrTexture2dData::DiscardImage() {
    ASSERT(m_chain.Count() == 0);
    ASSERT(m_flags & GR_TEX_DISCARDABLE);
    ASSERT(!(m_flags & (GR_TEX_KEEP_IMAGE | GR_TEX_LOCKABLE)));
    ASSERT(m_loader != nullptr);
    MemFree(m_levels);
    m_levels = nullptr;
}

// The clone gets no loader of its own. If this texture is not ready, the copy is queued behind its
// load and processes, and only m_valid is taken over at once.
CIGrTextureData* CIGrTexture2dData::Clone(uint32_t flags) {
    ASSERT(!(m_flags & GR_TEX_DISCARDABLE));
    CIGrTexture2dData* t = new CIGrTexture2dData(flags);
    t->m_valid = m_valid;
    if (IsReady())
        t->CopyWholeFrom(this);
    else
        IGrTextureQueueCopyWhole(t, this);
    return t;
}

// The load comes first because the queued processes need its pixels. ForceLoad acts only on a file
// already open, so a texture whose file has not been opened can still be unready afterwards.
void CIGrTexture2dData::Flush() {
    ForceLoad();
    IGrTextureRunProcesses(this, true);
}

void CIGrTexture2dData::Describe(uint32_t size[2], uint32_t* levels, uint32_t* flags) {
    if (!IsReady()) Flush();
    // Arms Invalidate again: the caller now has fresh facts, so the next change must be announced.
    // This includes the arrival of pixels that the next line may put back in the queue.
    m_invalidated = 0;
    RequeueDiscarded();
    *flags = m_flags;
    // Without pixels the answer is 4x4 with one level, matching the DXT1 block DdiTextureBlt
    // supplies and the format GetFormat reports. Render targets hold no pixels here by design and
    // report their real size.
    if (m_levels == nullptr && !(m_flags & GR_TEX_RENDER_TARGET)) {
        size[0] = size[1] = 4;
        *levels = 1;
        return;
    }
    size[0] = m_size[0];
    size[1] = m_size[1];
    *levels = m_levelCount;
}

uint32_t CIGrTexture2dData::GetFormat() {
    RequeueDiscarded();
    if (m_levels == nullptr && !(m_flags & GR_TEX_RENDER_TARGET)) return IMG_FORMAT_DXT1;
    return m_format;
}

// Refuses with 0 while more than one view shares the data. Otherwise it cuts the link to the file
// cache, so that a later request for the same name does not receive the modified pixels.
uint32_t CIGrTexture2dData::PrepareWrite() {
    if (m_views > 1) return 0;
    if (m_loader) {
        // A finished loader can go at once. A pending one must survive to complete the read, so it
        // only leaves the cache; the texture's destructor still frees it.
        if (Find(State().pending, m_loader) < 0) {
            DeleteLoader(m_loader);
            m_loader = nullptr;
        } else {
            Unlist(State().cache, m_loader);
            m_loader->inCache = false;
        }
    }
    return 1;
}

uint32_t CIGrTexture2dData::Save(const char16_t* fileName) {
    Flush();
    if (m_levels == nullptr) return 0;
    return GrImageSaveFile(fileName, m_levels, nullptr, m_format, m_size, m_levelCount) ? 1 : 0;
}

// Acts only on a discarded image whose file had loaded properly. Reload clears m_loaded, so
// repeated calls do not queue the loader again while the read is outstanding.
void CIGrTexture2dData::RequeueDiscarded() {
    if (m_levels == nullptr && m_valid && (m_flags & GR_TEX_DISCARDABLE) && m_loader && m_loaded)
        Reload(true);
}

namespace {

// The old pixels go first because Init asserts that there are none. m_valid ends up 0, which also
// keeps RequeueDiscarded from trying the file again.
void FailLoad(Loader* l, const char16_t* message) {
    LogName(message, l->name);
    CIGrTexture2dData* t = l->texture;
    MemFree(t->m_levels);
    t->m_levels = nullptr;
    t->InitFallback();
}

// One load step; false when the file is missing (the loader should go).
bool LoadStep(Loader* l, bool blocking, uint32_t* bytes) {
    // A loader that is not pending has nothing left to read, so a repeated call is harmless.
    if (Find(State().pending, l) < 0) return true;
    if (l->file == nullptr) {
        uint32_t error = 0;
        l->file = FileOpen(l->name, FILE_FLAG_READ | FILE_FLAG_READ_ONLY, &error);
        // Only a plain file that cannot be opened is a final failure, and the only case that
        // returns false. An archive name stays pending and is tried again.
        if (l->file == nullptr) {
            // An archive file may not be there yet: retried at the next visit.
            if (FileNameToId(l->name) != 0) return true;
            Unlist(State().pending, l);
            FailLoad(l, u"Texture '%s' file not found");
            return false;
        }
        ToPendingTail(l);
    }
    // A background visit leaves an unfinished read for a later one. With blocking set, the code
    // goes straight on to lock the data.
    if (!blocking && !FileIsReady(l->file)) return true;
    uint32_t size = 0;
    const void* data = FileLockData(l->file, &size);
    *bytes += size;
    ImgImage* block = nullptr;
    uint32_t format = IMG_FORMAT_NONE, imageSize[2] = {0, 0}, levels = 0;
    uint32_t ok =
        data != nullptr ? GrTextureDecodeFile(data, size, &block, &format, imageSize, &levels) : 0;
    // The data is unlocked and the file closed before the result is examined, so each outcome
    // below leaves no open file and no pending entry.
    FileUnlockData(l->file, data);
    HandleClose(l->file);
    l->file = nullptr;
    Unlist(State().pending, l);
    CIGrTexture2dData* t = l->texture;
    if (!ok) {
        FailLoad(l, u"Texture '%s' format unrecognized");
        return true;
    }
    // On this path the decoded block has not reached a texture yet, so it must be freed here. A
    // 100x64 image, for example, fails as not a power of two.
    if (const char16_t* e = SizeError(imageSize)) {
        MemFree(block);
        FailLoad(l, e);
        return true;
    }
    MemFree(t->m_levels);
    t->m_levels = nullptr;
    // The decoded block has room for the full chain, so Init can adopt it without copying. If the
    // file stored 3 of 7 levels, Init generates the other 4, unless the flags limit the count.
    t->Init(block, format, imageSize, levels, levels, true);
    return true;
}

}  // namespace

bool CIGrTexture2dData::ForceLoad() {
    if (m_loader && m_loader->file && !m_loaded) {
        uint32_t bytes = 0;
        LoadStep(m_loader, true, &bytes);
        return true;
    }
    return false;
}

// Clearing m_loaded makes IsReady false until Init runs again. finish matters only when a file is
// already open; otherwise the read waits for the pump.
void CIGrTexture2dData::Reload(bool finish) {
    ASSERT(m_loader != nullptr);
    m_loaded = 0;
    ToPendingTail(m_loader);
    if (finish && m_loader->file) {
        uint32_t bytes = 0;
        LoadStep(m_loader, true, &bytes);
    }
}

namespace {

CIGrTexture2dData* Lookup2d(uint32_t id) {
    CIGrTextureData* d = GrTextureLookup(id);
    ASSERTMSG(d->GetKind() == GR_TEX_KIND_2D, "not a two-dimensional texture");
    return static_cast<CIGrTexture2dData*>(d);
}

// Lockable textures get a separate view for each request, so PrepareWrite can see from m_views
// whether the data is shared. Other textures reuse the one owner reference while it exists.
CIGrTextureRef* MakeRef(CIGrTexture2dData* t) {
    if (!(t->m_flags & GR_TEX_LOCKABLE)) {
        if (t->m_owner) return t->m_owner;
        return new CIGrTextureRef(t, 1);
    }
    return new CIGrTextureRef(t, 0);
}

// Palettized formats are refused because pixels are held without a palette; files in such a format
// are converted by DecodeFile.
void CheckCreate(uint32_t format, const uint32_t size[2]) {
    ASSERTMSG(format < IMG_FORMAT_COUNT && !(ImgFormatGetFlags(format) & IMG_FMT_PALETTE),
              "texture format");
    ASSERTMSG(SizeError(size) == nullptr, "texture size");
}

// Image files through the image library's readers (HTEX/HTTX first), into a
// block with room for the full chain so the texture can adopt it. Textures
// hold direct colour: a palettized file becomes ARGB 8888 when a palette
// entry is not opaque, else RGB 888.
uint32_t DecodeFile(const void* data, uint32_t size, ImgImage** block, uint32_t* format,
                    uint32_t imageSize[2], uint32_t* levelCount) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    ImgFormat f = 0;
    ImgSize s{0, 0};
    uint32_t levels = 0;
    ImgCodecDecoder decode = ImgFileSniff(bytes, size, &f, &s, &levels);
    if (!decode || s.width == 0 || s.height == 0) return 0;
    const uint32_t full = ImgCalcMipCount(&s);
    // A missing or excessive stored count is replaced by the full chain, so the decoder never
    // writes more levels than the block has room for.
    if (levels == 0 || levels > full) levels = full;
    ImgImage* b = nullptr;
    if (f == IMG_FORMAT_P8) {
        uint8_t* pal = nullptr;
        ImgImage* p = ImgImageAlloc(f, &s, levels, &pal);
        if (p == nullptr) return 0;
        decode(bytes, size, f, &s, levels, reinterpret_cast<uint8_t**>(p),
               reinterpret_cast<uint32_t*>(pal));
        ImgFormat direct = IMG_FORMAT_RGB888;
        // Palette entries are four bytes with alpha last, so entry 5 has its alpha at pal[23]. One
        // entry that is not opaque is enough to select ARGB 8888.
        for (uint32_t i = 0; i < 256; ++i)
            if (pal[4 * i + 3] != 0xFF) direct = IMG_FORMAT_ARGB8888;
        // Allocated for the full chain although only the stored levels are filled; levelCount
        // tells the caller how many hold pixels.
        b = ImgImageAlloc(direct, &s, full, nullptr);
        if (b != nullptr) {
            uint32_t path = 0;
            ImgBltLevels(reinterpret_cast<uint8_t**>(b), nullptr, direct, nullptr,
                         reinterpret_cast<uint8_t**>(p), pal, IMG_FORMAT_P8, nullptr, &s, levels, 0,
                         &path);
        }
        MemFree(p);
        f = direct;
    } else {
        b = ImgImageAlloc(f, &s, full, nullptr);
        if (b != nullptr)
            decode(bytes, size, f, &s, levels, reinterpret_cast<uint8_t**>(b), nullptr);
    }
    if (b == nullptr) return 0;
    *block = b;
    *format = f;
    imageSize[0] = s.width;
    imageSize[1] = s.height;
    *levelCount = levels;
    return 1;
}

}  // namespace

void GrTextureSetImageDecoder(GrImageDecodeProc proc) { State().decoder = proc; }

uint32_t GrTextureDecodeFile(const void* data, uint32_t size, ImgImage** block, uint32_t* format,
                             uint32_t imageSize[2], uint32_t* levelCount) {
    *block = nullptr;
    if (DecodeFile(data, size, block, format, imageSize, levelCount)) return 1;
    if (State().decoder && State().decoder(data, size, block, format, imageSize, levelCount))
        return *block != nullptr ? 1 : 0;
    return 0;
}

// Returns a counted reference that the caller must release, as GrTextureCreate does once its
// handle exists. With GR_TEX_ADOPT the block passes to the texture and must not be used or freed
// by the caller.
CIGrTextureRef* IGrTextureCreate(const void* block, uint32_t format, const uint32_t size[2],
                                 uint32_t levels, uint32_t flags) {
    ASSERTMSG(block != nullptr, "block");
    CheckCreate(format, size);
    ASSERTMSG(levels >= 1, "levels");
    CIGrTexture2dData* t = new CIGrTexture2dData(flags);
    t->Init(block, format, size, levels, levels, (flags & GR_TEX_ADOPT) != 0);
    CIGrTextureRef* ref = MakeRef(t);
    ref->AddRef();
    return ref;
}

HGrTexture GrTextureCreate(const void* block, uint32_t format, const uint32_t size[2],
                           uint32_t levels, uint32_t flags) {
    CIGrTextureRef* ref = IGrTextureCreate(block, format, size, levels, flags);
    HGrTexture h = GrTextureMakeHandle(ref);
    ref->Release();
    return h;
}

HGrTexture GrTextureCreateEmpty(uint32_t format, const uint32_t size[2], uint32_t levels,
                                uint32_t flags) {
    CheckCreate(format, size);
    ASSERTMSG(levels == 0 || (flags & GR_TEX_LEVEL_COUNT), "level count needs flag 0x100");
    CIGrTexture2dData* t = new CIGrTexture2dData(flags | GR_TEX_LOCKABLE);
    // No block is given, so Init records size, format and level count but allocates no pixels;
    // m_levels stays null.
    t->Init(nullptr, format, size, 0, levels, false);
    return GrTextureMakeHandle(MakeRef(t));
}

HGrTexture GrTextureCreateRenderTargetEx(const uint32_t size[2], uint32_t format,
                                         uint32_t highPriority) {
    CheckCreate(format, size);
    // Both values contain 0x100, the flag that makes LevelRule keep the count of 1 passed below.
    // High priority adds 0x200.
    CIGrTexture2dData* t = new CIGrTexture2dData(highPriority ? 0x10310u : 0x10110u);
    t->Init(nullptr, format, size, 0, 1, false);
    return GrTextureMakeHandle(MakeRef(t));
}

HGrTexture GrTextureCreateRenderTarget(const uint32_t size[2], uint32_t alpha) {
    return GrTextureCreateRenderTargetEx(size, alpha ? IMG_FORMAT_ARGB8888 : IMG_FORMAT_XRGB8888,
                                         0);
}

// Only the description changes, as a render target has no pixels here. The release is sent
// directly instead of through Invalidate, so it goes out even if an earlier one has not been
// followed by Describe.
void GrTextureResizeRenderTarget(HGrTexture texture, const uint32_t size[2], uint32_t format) {
    CIGrTextureData* d = GrTextureGetRef(texture)->Data();
    ASSERTMSG(d->GetKind() == GR_TEX_KIND_2D && (d->GetFlags() & GR_TEX_RENDER_TARGET),
              "not a render target");
    CIGrTexture2dData* t = static_cast<CIGrTexture2dData*>(d);
    t->m_size[0] = size[0];
    t->m_size[1] = size[1];
    t->m_format = format;
    GrIdNotifyRelease(GR_ID_TEXTURE, t->Id());
}

HGrTexture GrTextureCreateFromFile(const char16_t* name, uint32_t flags) {
    ASSERTMSG(name != nullptr, "name");
    ASSERTMSG(!(flags & GR_TEX_ADOPT), "flag 0x1 with a file");
    // Uses the implied flags, not the raw ones, so a flag that brings single-level use with it
    // finds the same cache entry.
    uint32_t mipKey = (GrTextureImpliedFlags(flags) & GR_TEX_SINGLE_LEVEL) ? 0 : 1;
    Loader* found = nullptr;
    for (Loader* l : State().cache)
        if (l->mipKey == mipKey && StrCmpIW(l->name, name) == 0) {
            found = l;
            break;
        }
    CIGrTexture2dData* t;
    Loader* fresh = nullptr;
    if (found) {
        t = found->texture;
        // A new user who needs the image kept ends its discardable state for all users. If the
        // pixels are already gone, they are queued for reading again, since RequeueDiscarded no
        // longer applies without that flag.
        if ((t->m_flags & GR_TEX_DISCARDABLE) && (flags & (GR_TEX_KEEP_IMAGE | GR_TEX_LOCKABLE))) {
            t->m_flags &= ~GR_TEX_DISCARDABLE;
            if (t->m_levels == nullptr && t->m_valid && t->m_loaded) t->Reload(false);
        }
        t->m_flags |= flags;
    } else {
        t = new CIGrTexture2dData(flags);
        fresh = new Loader;
        fresh->name = StrDupW(name);
        fresh->mipKey = mipKey;
        fresh->lastService = State().frame;
        fresh->texture = t;
        fresh->inCache = true;
        State().cache.Append(fresh);
        State().pending.Append(fresh);
        t->m_loader = fresh;
    }
    HGrTexture h = GrTextureMakeHandle(MakeRef(t));
    if (fresh) {
        uint32_t bytes = 0;
        // A missing file costs the texture its loader and cache entry, so a later request for the
        // name starts afresh. The handle is still returned and shows the fallback image.
        if (!LoadStep(fresh, false, &bytes)) {
            t->m_loader = nullptr;
            DeleteLoader(fresh);
        }
    }
    return h;
}

uint32_t IGrTextureLevelCount(uint32_t flags, uint32_t levels, const uint32_t size[2]) {
    return LevelRule(flags, levels, size);
}

void IGrTextureLogFileError(const char16_t* message, const char16_t* name) {
    LogName(message, name);
}

CIGrTexture2dData* IGrTexture2dGet(HGrTexture texture) {
    CIGrTextureData* d = GrTextureGetRef(texture)->Data();
    ASSERTMSG(d->GetKind() == GR_TEX_KIND_2D, "not a two-dimensional texture");
    return static_cast<CIGrTexture2dData*>(d);
}

uint32_t GrTextureSampleAlpha(HGrTexture texture, const float uv[2], uint32_t level) {
    CIGrTexture2dData* t = IGrTexture2dGet(texture);
    // Must come before the readiness test: for a discarded image it clears m_loaded, which makes
    // the next line try to finish the load.
    t->RequeueDiscarded();
    if (!t->IsReady()) t->Flush();
    if (t->m_levels == nullptr) return 0;
    // Level 9 of a 5-level texture becomes level 4. The sides are then computed for the clamped
    // level, so they match the pixels sampled.
    uint32_t l = level < t->m_levelCount ? level : t->m_levelCount - 1;
    ImgSize s{ImgCalcLevelSide(t->m_size[0], l), ImgCalcLevelSide(t->m_size[1], l)};
    return ImgSampleAlpha(t->m_levels[l], t->m_format, &s, uv);
}

uint32_t GrTextureIsValid(HGrTexture texture) {
    CIGrTextureData* d = GrTextureGetRef(texture)->Data();
    return d->GetKind() == GR_TEX_KIND_2D ? static_cast<CIGrTexture2dData*>(d)->m_valid
                                          : IGrTextureCubeIsValid(d);
}

uint32_t GrTextureGetId(HGrTexture texture) { return GrTextureGetRef(texture)->Data()->Id(); }

void GrTextureResetWork() { IGrTextureResetWork(); }

void GrTextureEndFrame() {
    Tex2dState& s = State();
    ++s.frame;
    uint32_t bytes = 0;
    // Visited loaders go to the tail, so fixing the count beforehand stops one call from visiting
    // the same loader twice. The byte budget is tested only between visits, so a single large file
    // may exceed it.
    uint32_t visits = s.pending.Count();
    while (visits-- > 0 && s.pending.Count() > 0 && bytes < GR_TEX_LOAD_BYTES_PER_FRAME) {
        Loader* l = s.pending[0];
        // A front loader that is not yet due ends the whole pump, as those behind it were
        // generally served later. Serviced at frame 20, a loader is due at 30. The unsigned
        // difference survives counter wrap: frame 3 minus 0xFFFFFFFC is 7.
        if (s.frame - l->lastService < GR_TEX_LOAD_INTERVAL) break;
        l->lastService = s.frame;
        ToPendingTail(l);
        if (!LoadStep(l, false, &bytes)) {
            // A file that went away: the texture keeps the fallback image.
            l->texture->m_loader = nullptr;
            DeleteLoader(l);
        }
    }
    // Runs after the loads so that processes waiting for pixels that have just arrived can proceed
    // in the same frame.
    IGrTextureRunQueued();
}

// Clearing the list also ends the merging: the next MarkChanged finds no entry and starts a new
// rectangle from its own values.
void GrTextureFlushDirty() {
    Tex2dState& s = State();
    for (CIGrTexture2dData* t : s.changed) GrIdNotifyTextureDirty(t->Id(), t->m_rect);
    s.changed.Clear();
}

void GrTextureMarkChanged(uint32_t id, const uint32_t rect[4]) { Lookup2d(id)->MarkChanged(rect); }

// Copies one whole level, converting to the destination format. Something is always supplied:
// without pixels the source is the fallback block, sized as the given level of a 4x4 texture.
void DdiTextureBlt(uint32_t id, void* dst, uint32_t dstFormat, uint32_t dstPitch, uint32_t level) {
    CIGrTexture2dData* t = Lookup2d(id);
    ASSERTMSG(!(t->m_flags & GR_TEX_RENDER_TARGET), "render target");
    t->RequeueDiscarded();
    uint8_t fallback[8];
    uint8_t* src;
    uint32_t format;
    ImgSize s;
    if (t->m_levels) {
        ASSERTMSG(level < t->m_levelCount, "level");
        src = t->m_levels[level];
        format = t->m_format;
        s = {ImgCalcLevelSide(t->m_size[0], level), ImgCalcLevelSide(t->m_size[1], level)};
    } else {
        for (uint32_t i = 0; i < 8; ++i) fallback[i] = kGrTextureFallbackBlock[i];
        src = fallback;
        format = IMG_FORMAT_DXT1;
        s = {ImgCalcLevelSide(4, level), ImgCalcLevelSide(4, level)};
    }
    uint8_t* dstTable[2] = {static_cast<uint8_t*>(dst), nullptr};
    uint8_t* srcTable[2] = {src, nullptr};
    uint32_t pitch = dstPitch;
    uint32_t path = 0;
    ImgBltLevels(dstTable, nullptr, dstFormat, &pitch, srcTable, nullptr, format, nullptr, &s, 1, 0,
                 &path);
}

void DdiTextureBltRect(uint32_t id, void* const* dstLevels, uint32_t dstFormat,
                       const uint32_t dstPoint[2], const uint32_t dstSize[2],
                       const uint32_t* dstPitches, const uint32_t rect[4], uint32_t levelCount) {
    // An id that is no longer registered is ignored here, whereas DdiTextureBlt expects a live
    // one. A texture without pixels also leaves the destination untouched.
    if (GrIdFind(GR_ID_TEXTURE, id) == nullptr) return;
    CIGrTexture2dData* t = Lookup2d(id);
    ASSERTMSG(!(t->m_flags & GR_TEX_RENDER_TARGET), "render target");
    t->RequeueDiscarded();
    if (t->m_levels == nullptr) return;
    ImgSize ds{dstSize[0], dstSize[1]};
    ImgSize ss{t->m_size[0], t->m_size[1]};
    // The destination tables need entries only for the levels copied: asking for 6 levels of a
    // 4-level texture uses the first 4.
    uint32_t n = levelCount < t->m_levelCount ? levelCount : t->m_levelCount;
    uint32_t path = 0;
    ImgBltRect(reinterpret_cast<uint8_t**>(const_cast<void**>(dstLevels)), nullptr, dstFormat,
               dstPoint, &ds, dstPitches, t->m_levels, nullptr, t->m_format, rect, &ss, nullptr, n,
               0, &path);
}

uint32_t GrTextureLiveCount() { return State().live; }
uint32_t GrTexturePendingCount() { return State().pending.Count(); }

// Each DeleteLoader call removes its entry from the cache, which is what ends the loop. Back
// pointers are cleared first so that no texture is left with a deleted loader.
void GrTex2dShutdown() {
    Tex2dState& s = State();
    while (s.cache.Count() > 0) {
        Loader* l = s.cache[0];
        if (l->texture) l->texture->m_loader = nullptr;
        DeleteLoader(l);
    }
    s.cache.Free();
    s.pending.Free();
    s.changed.Free();
    GrTexProcShutdown();
    // The installed decoder is configuration, not per-run state, so it is carried across the reset
    // that zeroes the counters.
    GrImageDecodeProc keep = s.decoder;
    s = Tex2dState{};
    s.decoder = keep;
}
