#pragma once
// Engine models as the controls' tests read them: content models made by a
// test carry a record (kind, vertices), and what the controls set on content
// and text models directly (colour, world and texture transforms) is read
// back from the engine. Text models are the engine's own, built by its font.
// Solid-colour materials are the engine's and are named by the colour it
// decodes.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Controls/CtlModelRows.h"
#include "../frame/FrFontFake.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/Img/ImgFmt.h"

// The world slot of a new engine model starts at this translation, so a test
// sees whether a control set the model's world transform.
constexpr float kCtlUnsetWorldZ = -4242;

// Engine models over a stand-in material that are alive: each has a texture
// of its own, whose release counts the model gone.
inline int& CtlEngineLive() {
    static int live = 0;
    return live;
}

// The frame tests' engine model (FakeEngineModel), counted on CtlEngineLive,
// with colour 0 and the unset world mark until a control sets them.
inline HHandle CtlEngineModel(const std::string& kind, const std::vector<float>& vertices,
                              const std::vector<uint16_t>& indices, HHandle material) {
    HHandle h = FakeEngineModel(kind, vertices, indices, material, CtlEngineLive());
    const uint32_t none = 0;
    GrModelSetColor(h, &none);
    float rows[12];
    CtlRowsTranslation(rows, 0, 0, kCtlUnsetWorldZ);
    CtlModelSetWorld(h, rows);
    return h;
}

// Text models the engine holds: live engine models whose one material draws
// from a 256 x 256 glyph page of the engine's shared text cache.
inline int CtlLiveTextModels() {
    int n = 0;
    for (uint32_t id = 1; id < 0x4000; ++id) {
        const auto* m = static_cast<const GrModel*>(GrIdFind(GR_ID_MODEL, id));
        if (!m || m->parts.Count() == 0 || !m->parts[0].material) continue;
        const GrTexSet* set = m->parts[0].material->textureSet;
        if (!set || set->textureIds.Count() != 1) continue;
        uint32_t size[2] = {}, levels = 0, flags = 0;
        DdiTextureGetDesc(set->textureIds[0], size, &levels, &flags);
        if (size[0] == 256 && size[1] == 256) ++n;
    }
    return n;
}

inline const GrModel* CtlModelOf(const CFakeGrObject* o) {
    return o && o->engine ? static_cast<const GrModel*>(o->engine) : nullptr;
}
// The world rows a control set on the model; empty when it set none.
inline std::vector<float> CtlWorld(const CFakeGrObject* o) {
    const GrModel* m = CtlModelOf(o);
    if (!m) return {};
    const GrTransform* t = GrModelGetSlotTransform(const_cast<GrModel*>(m), 0);
    if (t->rows[2][3] == kCtlUnsetWorldZ) return {};
    std::vector<float> rows;
    for (uint32_t i = 0; i < 12; ++i) rows.push_back(t->rows[i / 4][i % 4]);
    return rows;
}
// The world a frame content model is made with, which a control that moves
// nothing leaves as it is.
inline std::vector<float> CtlIdentityWorld() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}; }
inline uint32_t CtlColour(const CFakeGrObject* o) {
    const GrModel* m = CtlModelOf(o);
    return m ? m->parts[0].color : 0;
}
// The model's texture transform slots, 12 rows each.
inline std::vector<std::vector<float>> CtlTexTransforms(const CFakeGrObject* o) {
    std::vector<std::vector<float>> out;
    const GrModel* m = CtlModelOf(o);
    if (!m) return out;
    for (const GrTransform& t : m->texTransforms) {
        std::vector<float> rows;
        for (uint32_t i = 0; i < 12; ++i) rows.push_back(t.rows[i / 4][i % 4]);
        out.push_back(rows);
    }
    return out;
}

// Engine materials that tests made under a name of their own (CtlNamedMaterial).
inline std::map<const GrMaterial*, std::string>& CtlMaterialNames() {
    static std::map<const GrMaterial*, std::string> names;
    return names;
}
// A test's own namer of engine materials, asked before the names below
// (an empty answer: not one of its own).
inline std::string (*&CtlMaterialNamer())(const GrMaterial* material) {
    static std::string (*namer)(const GrMaterial*) = nullptr;
    return namer;
}

// A new engine material shown as name: one stage over an 8 x 8 texture of
// its own (so equal materials are not shared with it).
inline HHandle CtlNamedMaterial(const std::string& name) {
    std::vector<uint32_t> texels(64, 0xFF102030u);
    texels[0] = static_cast<uint32_t>(CtlMaterialNames().size());
    const void* level[2] = {texels.data(), nullptr};
    const uint32_t size[2] = {8, 8};
    HHandle texture = GrTextureCreate(level, IMG_FORMAT_ARGB8888, size, 1, 0);
    const uint32_t op = 7;
    HHandle m = GrMatCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0x3E0, 0);
    HandleClose(texture);
    CtlMaterialNames()[GrMaterialResolve(m)] = name;
    return m;
}

// "solid:R,G,B,A/<material flags>/<texture flags>" of a one-texture engine
// material over a solid colour (a 4 x 4 texture of one colour, as the solid
// builders make), the colour as the engine decodes its first texel; any
// other material is "material".
inline std::string CtlEngineMaterialName(const GrMaterial* m) {
    auto named = CtlMaterialNames().find(m);
    if (named != CtlMaterialNames().end()) return named->second;
    if (CtlMaterialNamer()) {
        std::string own = CtlMaterialNamer()(m);
        if (!own.empty()) return own;
    }
    if (!m || !m->textureSet || m->textureSet->textureIds.Count() != 1) return "material";
    const uint32_t id = m->textureSet->textureIds[0];
    uint32_t size[2] = {}, levels = 0, flags = 0;
    DdiTextureGetDesc(id, size, &levels, &flags);
    if (size[0] != 4 || size[1] != 4) return "material";
    std::vector<uint32_t> texels(16, 0);
    DdiTextureBlt(id, texels.data(), IMG_FORMAT_ARGB8888, 16, 0);
    for (uint32_t t : texels)
        if (t != texels[0]) return "material";
    const uint32_t c = texels[0];
    return "solid:" + std::to_string((c >> 16) & 255) + "," + std::to_string((c >> 8) & 255) + "," +
           std::to_string(c & 255) + "," + std::to_string(c >> 24) + "/" +
           std::to_string(m->flags) + "/" + std::to_string(flags);
}
inline std::string CtlEngineMaterialName(HHandle material) {
    return CtlEngineMaterialName(GrMaterialResolve(material));
}
// What a control's solid colour R, G, B, A shows as: the engine's own solid
// material of that colour, named as above.
inline std::string CtlSolid(uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                            uint32_t materialFlags = 0x3E0, uint32_t textureFlags = 0) {
    const uint8_t bgra[4] = {b, g, r, a};
    HHandle m = GrMatCreateSolidColor(bgra, materialFlags, textureFlags);
    const std::string name = CtlEngineMaterialName(m);
    HandleClose(m);
    return name;
}
// The colour part alone, "solid:R,G,B,A".
inline std::string CtlSolidColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const std::string name = CtlSolid(r, g, b, a);
    return name.substr(0, name.find('/'));
}

// Content models are engine models; a content model's kind names its
// material ("model:solid:R,G,B,A/..." for a solid colour).
inline void CtlPatchFrameTable() {
    CtlMaterialNames().clear();
    CtlMaterialNamer() = nullptr;
    FakeModelKind() = [](const GrModel* m) {
        return "model:" + CtlEngineMaterialName(m->parts[0].material);
    };
}
