#pragma once
// Cursor images for the frame and controls tests that run the cursor over the
// recording device. Cursor pictures are engine textures loaded from the
// memory disk: each named picture is a 32 x 32 image file, transparent but
// for one opaque white marker texel in its bottom row (the column is the
// name's number), so the picture a texture holds ("arrow", a lower-case file
// name, "a+b" for b blended onto a) is read back from its texels, whatever
// block format the engine keeps them in. The built-in arrow is known by its
// own texels. The hardware cursor changes are read back from the device's
// records.

#include <cstdint>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/RecBackEnd.h"
#include "FrDrawTestUtil.h"

inline std::vector<std::string>& FrCursorNames() {
    static std::vector<std::string> names;
    return names;
}
inline std::vector<uint32_t>& FrCursorArrowTexels() {
    static std::vector<uint32_t> texels;
    return texels;
}

// Puts the pictures on the memory disk (after FakeInstall), lower-case names;
// forgets the arrow.
inline void FrCursorPutPictures(const std::vector<std::string>& names) {
    FrCursorNames() = names;
    FrCursorArrowTexels().clear();
    for (uint32_t i = 0; i < names.size(); ++i) {
        std::vector<uint32_t> texels(32 * 32, 0);
        texels[31 * 32 + i] = 0xFFFFFFFFu;
        grtex_test::g_files[std::u16string(names[i].begin(), names[i].end())].bytes =
            grtex_test::DdsArgbFile(32, 32, texels.data());
    }
}

// Takes the texture (the built-in one, as the cursor shows it) for the arrow.
inline void FrCursorNameArrow(HFrTexture arrow) { FrCursorArrowTexels() = FakeTexels(arrow); }

// "arrow", the names whose markers show joined by "+", or "none".
inline std::string FrCursorPictureOfId(uint32_t id) {
    if (id == GR_ID_NONE) return "none";
    const std::vector<uint32_t> texels = FakeTexelsOfId(id);
    if (texels == FrCursorArrowTexels()) return "arrow";
    std::string all;
    for (uint32_t i = 0; i < FrCursorNames().size() && texels.size() == 32 * 32; ++i) {
        if (texels[31 * 32 + i] >> 24 == 0xFF) all += (all.empty() ? "" : "+") + FrCursorNames()[i];
    }
    return all.empty() ? "?" : all;
}
inline std::string FrCursorPicture(HFrTexture t) {
    return t ? FrCursorPictureOfId(GrTextureGetId(t)) : "none";
}

// The hardware cursor changes the default device executed since the last
// call: "picture@x,y", or "hide" for none.
inline std::string FrCursorTakeSets() {
    GrDevSubmit(GrDevResolve(nullptr));
    std::string all;
    std::vector<RecRecord>& records = Rec().records;
    for (auto it = records.begin(); it != records.end();) {
        if (it->opcode != DDI_OP_SET_CURSOR) {
            ++it;
            continue;
        }
        // Size and opcode, then the texture id and the hotspot.
        const uint8_t* w = it->bytes.data() + 8;
        const uint32_t id = ByteLoad32(w);
        const std::string set = id == GR_ID_NONE ? "hide"
                                                 : FrCursorPictureOfId(id) + "@" +
                                                       std::to_string(ByteLoad32(w + 4)) + "," +
                                                       std::to_string(ByteLoad32(w + 8));
        all += (all.empty() ? "" : " ") + set;
        it = records.erase(it);
    }
    return all;
}
