#pragma once
// Texture base: what two-dimensional and cube textures share. Texture data
// objects are GrIdObjects of type 11 that back ends name by id; users hold
// an HGrTexture handle (tag 'grtx') owning a CIGrTextureRef that views the
// data. A lockable texture (flag 0x40) gives every duplicated handle its own
// view and copies the data before the first change (copy on write).
//
// The module also serves the texture callback slots 30 and 34-37 of the
// back-end table, among them the upload-format candidates by which a back
// end finds a format its device takes.

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrId.h"

using HGrTexture = HHandle;

// Texture flags (creation and behaviour).
enum : uint32_t {
    GR_TEX_ADOPT = 0x1,  // creation only: take over the caller's image block
    GR_TEX_KEEP_IMAGE = 0x2,
    GR_TEX_CURSOR = 0x4,
    GR_TEX_REDUCE_LESS = 0x8,
    GR_TEX_NO_REDUCE = 0x10,
    GR_TEX_SINGLE_LEVEL = 0x20,
    GR_TEX_LOCKABLE = 0x40,
    GR_TEX_NO_DXT1_ALPHA = 0x80,
    GR_TEX_LEVEL_COUNT = 0x100,
    GR_TEX_HIGH_PRIORITY = 0x200,
    GR_TEX_RENDER_TARGET = 0x10000,
    GR_TEX_DISCARDABLE = 0x20000,
};

// Kinds of texture data.
enum : uint32_t {
    GR_TEX_KIND_2D = 0,
    GR_TEX_KIND_CUBE = 2,
};

// The flags as stored: bit 0 cleared; bit 2 or 16 adds 0x20, 0x20 adds 0x10,
// 0x40 adds 0x2.
uint32_t GrTextureImpliedFlags(uint32_t flags);

// The index-th upload format candidate of a format (candidate 0 is the
// format itself); 23 when there is none.
uint32_t GrTextureUploadCandidate(uint32_t format, uint32_t index);

class CIGrTextureRef;

// Abstract texture data (id type 11).
class CIGrTextureData : public GrIdObject {
public:
    CIGrTextureData() = default;
    virtual void AttachRef(CIGrTextureRef* ref, uint32_t owner) = 0;
    virtual void DetachRef(CIGrTextureRef* ref) = 0;
    virtual void DiscardImage() {}
    virtual CIGrTextureData* Clone(uint32_t flags) = 0;
    virtual void Flush() = 0;
    virtual void Describe(uint32_t size[2], uint32_t* levels, uint32_t* flags) = 0;
    virtual uint32_t GetFlags() = 0;
    virtual uint32_t GetFormat() = 0;
    virtual uint32_t GetKind() = 0;
    virtual uint32_t IsReady() = 0;
    virtual uint32_t PrepareWrite() = 0;
    virtual uint32_t Save(const char16_t* fileName) = 0;
};

using GrTextureReleaseProc = void (*)(CIGrTextureRef* ref, void* argument);

// The object an HGrTexture handle holds.
class CIGrTextureRef : public CRefObject {
public:
    CIGrTextureRef(CIGrTextureData* data, uint32_t owner);
    ~CIGrTextureRef() override;
    CIGrTextureData* Data() const { return m_data; }

private:
    friend void GrTextureRefSetReleaseCallback(CIGrTextureRef*, GrTextureReleaseProc, void*);
    friend void GrTextureMakeUnique(CIGrTextureRef* ref);
    CIGrTextureData* m_data;
    GrTextureReleaseProc m_release = nullptr;
    void* m_argument = nullptr;
};

void GrTextureRefSetReleaseCallback(CIGrTextureRef* ref, GrTextureReleaseProc proc, void* argument);
// The reference behind a texture handle (fatal for another handle type).
CIGrTextureRef* GrTextureGetRef(HGrTexture texture);
// A handle for a reference (one more reference on it).
HGrTexture GrTextureMakeHandle(CIGrTextureRef* ref);
HGrTexture GrTextureDuplicate(HGrTexture texture);
// Copy on write before a change of pixels.
void GrTextureMakeUnique(CIGrTextureRef* ref);
void GrTextureFlush(CIGrTextureRef* ref);
uint32_t GrTextureGetKind(CIGrTextureRef* ref);
uint32_t GrTextureIsReady(CIGrTextureRef* ref);
uint32_t GrTextureGetCopyCount();
// The texture data of an id (the id must name one: fatal otherwise).
CIGrTextureData* GrTextureLookup(uint32_t id);

// Callback slots.
void DdiTextureReleaseImage(uint32_t id);                                                  // 30
void DdiTextureGetDesc(uint32_t id, uint32_t size[2], uint32_t* levels, uint32_t* flags);  // 34
uint32_t DdiTextureGetUploadFormat(uint32_t id, uint32_t index, uint32_t* format,
                                   uint32_t* bitsPerPixel);  // 35
uint32_t DdiTextureGetKind(uint32_t id);                     // 36
uint32_t DdiTextureExists(uint32_t id);                      // 37

// Fills the texture slots (30-37) of the engine's callback table.
void GrTexCallbacksInit();
// Forgets the copy count.
void GrTexShutdown();
