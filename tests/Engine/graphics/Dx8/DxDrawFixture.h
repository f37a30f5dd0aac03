#pragma once
// A device record over the recording Direct3D 8 for the stage-program and
// draw-batch tests, with a small front end: materials given as stage records
// per pass (callback slot 23), dynasets of three vertices (slots 10 to 13),
// one camera and part matrix, and what the back end reported resident.

#include <map>
#include <vector>

#include "DxRec.h"
#include "Engine/graphics/Dx8/DxBuf.h"
#include "Engine/graphics/Dx8/DxDraw.h"
#include "Engine/graphics/Dx8/DxShader.h"
#include "Engine/graphics/Dx8/DxTex.h"
#include "Engine/graphics/Dx8/DxVs.h"
#include "Engine/graphics/GrMatStage.h"

constexpr uint32_t kNo = 0xFFFFFFFFu;

inline GrMatStage StageRec(uint32_t args, uint32_t colorOp, uint32_t alphaOp, uint32_t flags = 0,
                           uint32_t texture = kNo, uint32_t uvSet = 0) {
    return GrMatStage{args, colorOp, alphaOp, flags, texture, uvSet, kNo, kNo, kNo};
}
inline GrMatStage EndRec(uint32_t blend, uint32_t flags = 0, uint32_t pixelProgram = kNo) {
    return GrMatStage{0, blend, kGrStagePassEnd, flags, kNo, 0, kNo, pixelProgram, kNo};
}

struct FixMaterial {
    std::vector<std::vector<GrMatStage>> passes;
    uint32_t descFlags = 0x4;
};

struct FixFront {
    std::map<uint32_t, FixMaterial> materials;
    std::vector<uint32_t> requested;                      // record counts asked for, in order
    std::vector<std::pair<uint32_t, uint32_t>> resident;  // (type, id)
    std::map<uint32_t, uint32_t> geometryFvf;             // dynaset -> engine format
    std::map<uint32_t, uint32_t> preTransformed;          // dynaset -> flag
    std::vector<uint8_t> pixelTokens;                     // what slot 27 answers
    uint32_t vertexCount = 3;                             // of every dynaset
    std::vector<uint8_t> vertexBytes;                     // empty: zeros
    float part[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};  // the part matrix
};
FixFront& Fix();
// The front end's slots above, over the recording front end's table.
void FixFillCallbacks(DdiCallbacks* cb);

class DxDrawTestBase : public DxTest {
protected:
    void SetUp() override;
    void TearDown() override;
    DxDevice m_dev;
    IDirect3D8* m_d3d8 = nullptr;
    DdiCallbacks m_cb{};
};

// A batch written word by word: header, material, texture-set and draw records.
struct FixBatch {
    std::vector<uint32_t> w{16, DDI_OP_DRAW_BATCH, 0xFF202020u, 0};
    void Material(uint32_t id, uint32_t flags) {
        w.insert(w.end(), {16, DDI_OP_MATERIAL, id, flags});
    }
    // A dynaset draw record (its pointer word is zero: no overrides).
    void Draw(uint32_t dynaset, uint32_t drawFlags = 0, uint32_t color = 0, uint32_t lightMask = 0,
              uint32_t camera = 1) {
        const size_t at = w.size();
        w.resize(at + kDdiSizeDraw / 4);
        uint32_t* r = &w[at];
        r[0] = kDdiSizeDraw;
        r[1] = DDI_OP_DRAW_DYNAMIC;
        r[2] = 1;  // model
        r[4] = dynaset;
        r[6] = camera;
        r[7] = drawFlags;
        r[8] = color;
        r[10] = lightMask;
    }
    const uint32_t* Header() {
        w[3] = static_cast<uint32_t>(w.size() * 4);
        return w.data();
    }
};
