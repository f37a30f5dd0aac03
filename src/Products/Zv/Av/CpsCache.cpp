// The composite texture cache and the substitutes made from half-resolution files.
#include "Products/Zv/Av/CpsCache.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgMem.h"
#include "Engine/graphics/Img/ImgScale.h"
#include "Products/Zv/Av/CpsComposite.h"

namespace {

// The key is the file id, with bit 31 for a half-resolution request.
constexpr uint32_t kHalfKey = 0x80000000u;

struct CpsCacheEntry {
    uint32_t key;
    // 1 when the texture was scaled up from the half-resolution file, which lets a later request
    // replace it.
    uint8_t substitute;
    HGrTexture texture;
    HashNode<CpsCacheEntry> node;
};

struct CpsCacheState {
    Hash<CpsCacheEntry, uint32_t> table;
    bool ready = false;
};

CpsCacheState& pState() {
    static CpsCacheState s;
    // The table needs the node's offset before its first use, so it is set up on first access.
    if (!s.ready) {
        s.table.Init(LIST_OFFSET(CpsCacheEntry, node));
        s.ready = true;
    }
    return s;
}

void pFree(CpsCacheEntry* e) {
    // Unlinked first, as the hash node is part of the entry being deleted.
    pState().table.Remove(e);
    if (e->texture) HandleClose(e->texture);
    delete e;
}

uint32_t pPresent(uint32_t fileId) {
    return FileArchiveHasDefault() && FileStreamExists(nullptr, fileId, 0) ? 1u : 0u;
}

HGrTexture pLoadByName(uint32_t fileId) {
    char16_t name[4];
    FileMakeName(fileId, name);
    return GrTextureCreateFromFile(name, CPS_TEX_LOCKABLE);
}

}  // namespace

// Makes a full-size texture from a half-resolution file by adding one larger level on top. A 64 by
// 64 source with 7 levels becomes 128 by 128 with 8: level 0 is scaled up and levels 1 to 7 are
// the source's own. Returns null when the file is absent or can't be decoded.
HGrTexture CpsCacheSynthesizeTexture(uint32_t halfFileId) {
    if (!pPresent(halfFileId)) return nullptr;
    HFile file = FileOpenId(halfFileId, FILE_FLAG_READ, nullptr);
    if (file == nullptr) return nullptr;
    uint32_t size = 0;
    const void* data = FileLockData(file, &size);
    ImgImage* src = nullptr;
    uint32_t format = IMG_FORMAT_NONE;
    uint32_t srcSize[2] = {0, 0};
    uint32_t levels = 0;
    uint32_t ok =
        data != nullptr && GrTextureDecodeFile(data, size, &src, &format, srcSize, &levels);
    // The decoded image is separate from the file's data, so the file can be unlocked and closed
    // here; src is freed at the end.
    FileUnlockData(file, data);
    HandleClose(file);
    if (!ok || src == nullptr) return nullptr;
    const ImgSize half = {srcSize[0], srcSize[1]};
    levels = ImgCalcNormalizeLevels(&half, levels);
    // Both images in ARGB 8888: the source converted, then level 0 scaled up
    // and the source's levels copied unchanged as levels 1 and up.
    ImgImage* argb = ImgImageAlloc(IMG_FORMAT_ARGB8888, &half, levels, nullptr);
    const ImgSize full = {half.width * 2, half.height * 2};
    ImgImage* out = argb ? ImgImageAlloc(IMG_FORMAT_ARGB8888, &full, levels + 1, nullptr) : nullptr;
    HGrTexture texture = nullptr;
    if (out != nullptr) {
        ImgBltLevels(argb, nullptr, IMG_FORMAT_ARGB8888, nullptr, src, nullptr, ImgFormat(format),
                     nullptr, &half, levels, 0, nullptr);
        ImgScaleImage(reinterpret_cast<uint32_t*>(out[0]), &full,
                      reinterpret_cast<const uint32_t*>(argb[0]), &half, 1.0f);
        for (uint32_t k = 0; k < levels; ++k) {
            uint32_t w = ImgCalcLevelSide(half.width, k), h = ImgCalcLevelSide(half.height, k);
            // Four bytes a pixel, which holds because both images are ARGB 8888.
            std::memcpy(out[k + 1], argb[k], size_t(w) * h * 4);
        }
        const uint32_t outSize[2] = {full.width, full.height};
        texture = GrTextureCreate(out, IMG_FORMAT_ARGB8888, outSize, levels + 1, CPS_TEX_LOCKABLE);
    }
    if (out) MemFree(out);
    if (argb) MemFree(argb);
    MemFree(src);
    return texture;
}

HGrTexture CpsCacheGetTexture(uint32_t fileId, uint32_t mode, uint32_t* substitute) {
    ASSERT(fileId != 0 && (fileId & kHalfKey) == 0);
    CpsCacheState& s = pState();
    const bool half = (mode & CPS_CACHE_HALF) != 0;
    const bool allow = (mode & CPS_CACHE_ALLOW_SUBSTITUTE) != 0;
    const uint32_t key = half ? fileId | kHalfKey : fileId;
    // For file 5000, a half request without substitutes loads 5001; the other modes start from
    // 5000 itself.
    const uint32_t load = half && !allow ? fileId + 1 : fileId;
    const uint32_t present = pPresent(load);
    if (CpsCacheEntry* e = s.table.Find(key)) {
        // A cached substitute is served only while the real file is absent. Once that file is
        // present, a full-size request drops the entry and builds it anew below.
        if (!(e->substitute && !half && present)) {
            if (substitute) *substitute = e->substitute;
            return GrTextureDuplicate(e->texture);
        }
        pFree(e);
    }
    CpsCacheEntry* e = new CpsCacheEntry{};
    e->key = key;
    // Here the half size is derived from the full file, so no separate half-resolution file is
    // needed.
    if (half && allow) {
        e->texture = pLoadByName(fileId);
        GrTextureRemoveLevel(e->texture, 1);
    } else if (allow && !present) {
        e->texture = CpsCacheSynthesizeTexture(fileId + 1);
        if (e->texture) e->substitute = 1;
    }
    // Reached by plain requests and by those whose substitute could not be made. A missing file is
    // logged, but the load is still tried.
    if (e->texture == nullptr) {
        if (!present) LogPrintfA(kLogError, "Composite texture file %u missing.", load);
        e->texture = pLoadByName(load);
    }
    s.table.InsertKey(e, key);
    if (substitute) *substitute = e->substitute;
    // The entry keeps its own handle for later requests; the caller gets a duplicate to close.
    return GrTextureDuplicate(e->texture);
}

void CpsCacheClear() {
    CpsCacheState& s = pState();
    while (CpsCacheEntry* e = s.table.Head()) pFree(e);
    // The monster classes are a separate cache, emptied together with the textures.
    ICps::MonsterCacheClear();
}

uint32_t CpsCacheGetCount() { return pState().table.Count(); }
