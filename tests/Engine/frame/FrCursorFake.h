#pragma once
// Cursor images for the frame and controls tests that run the cursor over the
// recording device: they are engine textures, each named by the picture it
// holds ("arrow", a lower-case file name, "a+b" for b blended onto a), keyed
// by the texture's data so that views of one picture share its name. The
// hardware cursor changes are read back from the device's records.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Engine/frame/FrGraphics.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/RecBackEnd.h"
#include "FrDrawTestUtil.h"

inline std::map<const GrIdObject*, std::string>& FrCursorPictures() {
    static std::map<const GrIdObject*, std::string> pictures;
    return pictures;
}
inline std::string FrCursorPictureOfId(uint32_t id) {
    if (id == GR_ID_NONE) return "none";
    auto it = FrCursorPictures().find(GrIdFind(GR_ID_TEXTURE, id));
    return it == FrCursorPictures().end() ? "unnamed" : it->second;
}
inline std::string FrCursorPicture(HFrTexture t) {
    return t ? FrCursorPictureOfId(GrTextureGetId(t)) : "none";
}
inline void FrCursorNamePicture(HFrTexture t, const std::string& name) {
    FrCursorPictures()[GrIdFind(GR_ID_TEXTURE, GrTextureGetId(t))] = name;
}

// The stand-in table's texture and material slots that cursors use make
// engine objects as the program's do: a named image file is a 32 x 32 DXT1
// picture of transparent blocks (a "load" call each). Forgets the names.
inline void FrCursorFakeSlots(FrGraphics* table) {
    FrCursorPictures().clear();
    table->textureCreateFromFile = [](const char16_t* name, uint32_t flags) -> HFrTexture {
        std::u16string n(name);
        for (char16_t& c : n) c = (c >= u'A' && c <= u'Z') ? c + 32 : c;
        Fake().calls.push_back("load");
        std::vector<uint8_t> blocks(512, 0xFF);
        const void* levels[2] = {blocks.data(), nullptr};
        const uint32_t size[2] = {32, 32};
        HFrTexture t = GrTextureCreate(levels, IMG_FORMAT_DXT1, size, 1, flags);
        FrCursorNamePicture(t, std::string(n.begin(), n.end()));
        return t;
    };
    table->textureCopy = [](HFrTexture d, HFrTexture s, uint32_t blend) {
        const std::string name =
            blend ? FrCursorPicture(d) + "+" + FrCursorPicture(s) : FrCursorPicture(s);
        const uint32_t at[2] = {0, 0};
        GrTextureCopy(d, s, at, blend);  // the destination gets data of its own
        FrCursorNamePicture(d, name);
    };
    table->materialCreate = [](uint32_t n, const HFrTexture* t, const uint32_t* ops,
                               const uint32_t* args, uint32_t flags,
                               uint32_t blend) -> HFrMaterial {
        return GrMatCreate(n, t, ops, args, nullptr, nullptr, flags, blend);
    };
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
