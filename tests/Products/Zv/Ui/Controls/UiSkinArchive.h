#pragma once
// An archive in memory in which every file holds a picture that names it: a
// stream the archive does not hold reads (read-only) as an 8 x 8 image whose
// texels spell the file id (texel i white for bit i of the id, else black;
// texel 63 red), so a texture the engine loads from it tells which file it
// came from. Streams written to it are kept and read as written. The ids of
// the pictures read are logged; while "missing" is set no picture is there.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/MemArchiveOver.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/GrMemDisk.h"

struct UiSkinPictures {
    bool missing = false;
    std::vector<uint32_t> asked;  // ids of the pictures opened, in order
};
inline UiSkinPictures& UiSkinPictureLog() {
    static UiSkinPictures log;
    return log;
}

constexpr uint32_t kUiSkinPictureMark = 0xFFFF0000u;

inline std::vector<uint32_t> UiSkinPictureTexels(uint32_t id) {
    std::vector<uint32_t> texels(64);
    for (uint32_t i = 0; i < 32; ++i) texels[i] = (id >> i) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
    for (uint32_t i = 32; i < 63; ++i) texels[i] = 0xFF000000u;
    texels[63] = kUiSkinPictureMark;
    return texels;
}

// The file id a texture's picture spells; 0 when it shows no picture.
inline uint32_t UiSkinPictureId(uint32_t textureId) {
    uint32_t size[2] = {}, levels = 0, flags = 0;
    DdiTextureGetDesc(textureId, size, &levels, &flags);
    if (size[0] != 8 || size[1] != 8) return 0;
    std::vector<uint32_t> texels(64, 0);
    DdiTextureBlt(textureId, texels.data(), IMG_FORMAT_ARGB8888, 32, 0);
    if ((texels[63] & 0xFFF0F0F0u) != (kUiSkinPictureMark & 0xFFF0F0F0u)) return 0;
    uint32_t id = 0;
    for (uint32_t i = 0; i < 32; ++i)
        if ((texels[i] & 0xFF) > 0x80) id |= 1u << i;
    return id;
}

// Ends engine frames until its load pump has visited every waiting file.
inline void UiSkinPumpLoads() {
    for (uint32_t i = 0; i <= GR_TEX_LOAD_INTERVAL; ++i) GrTextureEndFrame();
}

class CUiSkinArchive final : public CMemArchiveOver {
public:
    bool StreamOpen(FileId id, uint8_t stream, uint32_t flags, uint32_t* openMark) override {
        if ((flags & FILE_FLAG_WRITE) || !(flags & FILE_FLAG_READ_ONLY) ||
            m_inner->StreamExists(id, stream))
            return m_inner->StreamOpen(id, stream, flags, openMark);
        UiSkinPictureLog().asked.push_back(id);
        if (UiSkinPictureLog().missing) return false;
        const std::vector<uint32_t> texels = UiSkinPictureTexels(id);
        *openMark = m_nextMark++;
        m_pictures[*openMark] = grtex_test::DdsArgbFile(8, 8, texels.data());
        return true;
    }
    void StreamClose(FileId id, uint8_t stream, uint32_t openMark) override {
        if (!m_pictures.erase(openMark)) m_inner->StreamClose(id, stream, openMark);
    }
    bool StreamIsReady(FileId id, uint8_t stream, uint32_t openMark) override {
        return m_pictures.count(openMark) || m_inner->StreamIsReady(id, stream, openMark);
    }
    const void* StreamGetData(FileId id, uint8_t stream, uint32_t openMark,
                              uint32_t* size) override {
        auto it = m_pictures.find(openMark);
        if (it == m_pictures.end()) return m_inner->StreamGetData(id, stream, openMark, size);
        *size = static_cast<uint32_t>(it->second.size());
        m_lent.insert(it->second.data());
        return it->second.data();
    }
    void DataRelease(const void* data) override {
        if (!m_lent.erase(data)) m_inner->DataRelease(data);
    }

private:
    std::map<uint32_t, std::vector<uint8_t>> m_pictures;
    std::set<const void*> m_lent;
    uint32_t m_nextMark = 0x40000000u;
};
