#pragma once
// Two-dimensional textures: pixels in system memory (an image block of the
// image library), created from memory, empty, as render targets or from
// image files read in the background and shared among all users of the same
// file. Back ends copy the pixels through callback slots 31 and 32.
//
// A file that cannot be read or decoded leaves the texture showing the
// fallback image (one transparent DXT1 block) with `valid` 0 and a log line.
//
// Image files are decoded by the image library's readers (HTEX/HTTX first),
// then by the decoder installed with GrTextureSetImageDecoder.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/Img/ImgMem.h"

struct CIGrTexture2dLoader;
struct GrTexProcess;

// The data of a two-dimensional texture (shared by its views). Internal to
// the texture modules: processes and sheets work on it directly.
class CIGrTexture2dData final : public CIGrTextureData {
public:
    explicit CIGrTexture2dData(uint32_t flags);
    ~CIGrTexture2dData() override;

    // Initialises the pixels from a block (or none) and runs the pending
    // processes within the work budget.
    void Init(const void* block, uint32_t format, const uint32_t size[2], uint32_t available,
              uint32_t wanted, bool handOver);
    void InitFallback();
    // The whole texture changed: devices drop their copies.
    void Invalidate();
    // Part of the texture changed: merged into the rectangle sent at the next submit.
    void MarkChanged(const uint32_t rect[4]);
    void MarkAllChanged();
    // Takes size, format, pixels and `valid` of another texture (levels as
    // this texture's flags require).
    void CopyWholeFrom(CIGrTexture2dData* source);
    // Completes a file read already under way (blocking); whether one was.
    bool ForceLoad();
    void Reload(bool finish);
    void RequeueDiscarded();

    void AttachRef(CIGrTextureRef* ref, uint32_t owner) override;
    void DetachRef(CIGrTextureRef* ref) override;
    void DiscardImage() override;
    CIGrTextureData* Clone(uint32_t flags) override;
    void Flush() override;
    void Describe(uint32_t size[2], uint32_t* levels, uint32_t* flags) override;
    uint32_t GetFlags() override { return m_flags; }
    uint32_t GetFormat() override;
    uint32_t GetKind() override { return GR_TEX_KIND_2D; }
    uint32_t IsReady() override { return m_loaded && m_chain.Count() == 0; }
    uint32_t PrepareWrite() override;
    // Writes level 0 and the levels below it to an image file (the writer is
    // chosen by the name's extension); 0 without pixels or when writing fails.
    uint32_t Save(const char16_t* fileName) override;

    ImgImage* m_levels = nullptr;
    uint32_t m_size[2] = {0, 0};
    uint32_t m_rect[4] = {0, 0, 0, 0};
    CIGrTexture2dLoader* m_loader = nullptr;
    uint32_t m_flags;
    uint32_t m_format = IMG_FORMAT_NONE;
    uint32_t m_levelCount = 0;
    uint32_t m_views = 0;
    CIGrTextureRef* m_owner = nullptr;
    uint32_t m_loaded = 0;
    uint32_t m_invalidated = 0;
    uint32_t m_valid = 1;
    Array<GrTexProcess*> m_chain;  // pending processes involving this texture, in issue order
};

// The level count of a new texture: levels when non-zero with flag 0x100,
// else 1 with flag 0x20, else the full chain of the size.
uint32_t IGrTextureLevelCount(uint32_t flags, uint32_t levels, const uint32_t size[2]);
// Logs a file error at level Error; '%s' becomes the name, or the file id
// ("%#08x") of an archive name.
void IGrTextureLogFileError(const char16_t* message, const char16_t* name);

// The two-dimensional data behind a texture handle (fatal for a cube).
CIGrTexture2dData* IGrTexture2dGet(HGrTexture texture);

// One DXT1 block of eight 0xFF bytes: both end colours 0xFFFF, all indices 3,
// which decodes to transparent black.
extern const uint8_t kGrTextureFallbackBlock[8];

// Loader pacing: a loader is visited at most once per this many frames, and
// one pump stops once it has read this many file bytes.
constexpr uint32_t GR_TEX_LOAD_INTERVAL = 10;
constexpr uint32_t GR_TEX_LOAD_BYTES_PER_FRAME = 65536;

// A decoder of image files held in memory: returns 1 with an image block
// that has room for the full mip chain of its size (ImgImageAlloc with the
// full level count), its format, size and number of levels stored in the
// file; 0 when it does not know the data.
using GrImageDecodeProc = uint32_t (*)(const void* data, uint32_t size, ImgImage** block,
                                       uint32_t* format, uint32_t imageSize[2],
                                       uint32_t* levelCount);
// Installs the decoder tried after the image library's readers (null: none).
void GrTextureSetImageDecoder(GrImageDecodeProc proc);
// Decodes an image file held in memory (the image library's readers, then
// the installed decoder).
uint32_t GrTextureDecodeFile(const void* data, uint32_t size, ImgImage** block, uint32_t* format,
                             uint32_t imageSize[2], uint32_t* levelCount);

HGrTexture GrTextureCreate(const void* block, uint32_t format, const uint32_t size[2],
                           uint32_t levels, uint32_t flags);
// The reference itself with one reference for the caller (internal users).
CIGrTextureRef* IGrTextureCreate(const void* block, uint32_t format, const uint32_t size[2],
                                 uint32_t levels, uint32_t flags);
HGrTexture GrTextureCreateEmpty(uint32_t format, const uint32_t size[2], uint32_t levels,
                                uint32_t flags);
HGrTexture GrTextureCreateFromFile(const char16_t* name, uint32_t flags);
HGrTexture GrTextureCreateRenderTarget(const uint32_t size[2], uint32_t alpha);
HGrTexture GrTextureCreateRenderTargetEx(const uint32_t size[2], uint32_t format,
                                         uint32_t highPriority);
void GrTextureResizeRenderTarget(HGrTexture texture, const uint32_t size[2], uint32_t format);

// Alpha (0..255) at texture coordinates uv (each 0..1) of level
// min(level, levels - 1); the load and pending processes are finished
// first. The image sampler takes DXT5 pixels only.
uint32_t GrTextureSampleAlpha(HGrTexture texture, const float uv[2], uint32_t level);

// Whether the texture's file failed (it shows the fallback image).
uint32_t GrTextureIsValid(HGrTexture texture);
// The texture's id (type 11).
uint32_t GrTextureGetId(HGrTexture texture);

// Frame hooks: the work counter reset, the end of a frame (load pump, then
// the queued processes) and every submit (changed rectangles to the devices).
void GrTextureResetWork();
void GrTextureEndFrame();
void GrTextureFlushDirty();

// Callback slots 31 and 32.
void DdiTextureBlt(uint32_t id, void* dst, uint32_t dstFormat, uint32_t dstPitch, uint32_t level);
void DdiTextureBltRect(uint32_t id, void* const* dstLevels, uint32_t dstFormat,
                       const uint32_t dstPoint[2], const uint32_t dstSize[2],
                       const uint32_t* dstPitches, const uint32_t rect[4], uint32_t levelCount);

// Records a changed rectangle of a texture (for processes that change part of it).
void GrTextureMarkChanged(uint32_t id, const uint32_t rect[4]);

// Live data objects and loaders still pending (diagnostics and tests).
uint32_t GrTextureLiveCount();
uint32_t GrTexturePendingCount();
// Forgets the file cache and lists (every texture must be gone).
void GrTex2dShutdown();
