#pragma once
// The skins' test world with the graphics engine's own models: bars,
// banners and quads that the skins build with the engine are read back
// through its callbacks (vertices, indices, the parts' materials).

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrContent.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "UiSkinTexLog.h"

// The engine's models are read back through its callbacks; the content
// layers' opacity reaches them as the models' alpha.
class SkinEngineTest : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        GrTransInit();
        GrMatInternInit();
        GrModelInit();
    }
    void TearDown() override {
        SkinTest::TearDown();
        GrModelShutdown();
        GrMatInternShutdown();
        GrTransShutdown();
        GrTex2dShutdown();
        GrIdShutdown();
    }
    // The models a content layer of the frame holds after the last paint.
    static std::vector<HFrModel> Layer(FrameId f, uint32_t layer) {
        Array<HFrModel> models;
        FrContentCollectLayer(f, layer, &models);
        std::vector<HFrModel> out(models.begin(), models.end());
        models.Free();
        return out;
    }
    struct Mesh {
        uint32_t fvf = 0;
        std::vector<float> vertices;
        std::vector<uint16_t> indices;
    };
    static Mesh ReadGeoset(HGrGeoset g) {
        GrGeoset* geo = GrGeosetResolve(g);
        Mesh m;
        m.fvf = geo->Fvf();
        const float* v = reinterpret_cast<const float*>(geo->VertexData());
        m.vertices.assign(v, v + geo->vertexCount * geo->stride / 4);
        m.indices.assign(geo->indices.begin(), geo->indices.end());
        return m;
    }
};

// One part of an engine model: vertex format, vertices and indices.
struct SkinModelPart {
    uint32_t fvf = 0;
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
};

inline SkinModelPart SkinReadPart(HFrModel model, uint32_t part) {
    SkinModelPart out;
    GrModel* m = GrModelResolve(model);
    if (part >= m->parts.Count()) return out;
    uint32_t ic = 0, vc = 0;
    const uint16_t* idx = nullptr;
    const void* data = nullptr;
    DdiGeosetGetIndices(m->parts[part].geosetId, &ic, &idx, &vc);
    DdiVertexBlockGet(m->parts[part].vertexBlockId, &vc, &data, &out.fvf);
    const uint32_t floats = out.fvf == 257 ? 5 : 8;
    const float* v = static_cast<const float*>(data);
    out.vertices.assign(v, v + vc * floats);
    out.indices.assign(idx, idx + ic);
    return out;
}
