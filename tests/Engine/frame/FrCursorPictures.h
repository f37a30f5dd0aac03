#pragma once
// Cursor pictures as engine textures: each named picture is a 32 x 32 image
// file on the memory disk, transparent but for one opaque white marker texel
// in its bottom row (the column is the name's number), so the picture a
// texture holds is read back from its texels (whatever block format the
// engine keeps them in), also after the cursor blended one picture over
// another. The built-in arrow is known by its own texels.

#include <string>
#include <vector>

#include "Engine/graphics/GrTex2d.h"
#include "FrDrawTestUtil.h"

inline std::vector<std::string>& FakeCursorNames() {
    static std::vector<std::string> names;
    return names;
}
inline std::vector<uint32_t>& FakeArrowTexels() {
    static std::vector<uint32_t> texels;
    return texels;
}

// Puts the pictures on the memory disk (after FakeInstall), lower-case names.
inline void FakeCursorPictures(const std::vector<std::string>& names) {
    FakeCursorNames() = names;
    FakeArrowTexels().clear();
    for (uint32_t i = 0; i < names.size(); ++i) {
        std::vector<uint32_t> texels(32 * 32, 0);
        texels[31 * 32 + i] = 0xFFFFFFFFu;
        grtex_test::g_files[std::u16string(names[i].begin(), names[i].end())].bytes =
            grtex_test::DdsArgbFile(32, 32, texels.data());
    }
}

// The built-in arrow's texture as the program makes it, its texels kept.
inline HHandle FakeArrowTexture(uint32_t format, const uint32_t size[2], const void* data,
                                uint32_t flags) {
    const void* table[2] = {data, nullptr};
    HHandle t = GrTextureCreate(table, format, size, 1, flags);
    FakeArrowTexels() = FakeTexels(t);
    return t;
}

// "arrow", the names whose markers show joined by "+", or "none".
inline std::string FakePicture(HHandle texture) {
    if (!texture) return "none";
    const std::vector<uint32_t> texels = FakeTexels(texture);
    if (texels == FakeArrowTexels()) return "arrow";
    std::string all;
    for (uint32_t i = 0; i < FakeCursorNames().size() && texels.size() == 32 * 32; ++i) {
        if (texels[31 * 32 + i] >> 24 == 0xFF)
            all += (all.empty() ? "" : "+") + FakeCursorNames()[i];
    }
    return all.empty() ? "?" : all;
}

// The picture of a material's first texture.
inline std::string FakeMaterialPicture(HHandle material) {
    std::vector<HHandle> textures = FakeMaterialTextures(GrMaterialResolve(material));
    const std::string picture = textures.empty() ? "none" : FakePicture(textures[0]);
    for (HHandle t : textures) HandleClose(t);
    return picture;
}
