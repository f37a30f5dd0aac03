#pragma once
// A Direct3D 8 device record over the recording device, made by hand so the
// buffer and texture modules can be driven without the executor, and a
// stand-in for the engine's geometry and texture callbacks.

#include <cstring>
#include <map>
#include <vector>

#include "DxRec.h"
#include "Engine/graphics/DxCommon/GrDxResGeometry.h"
#include "Engine/graphics/Dx8/DxBuf.h"
#include "Engine/graphics/Dx8/DxTex.h"

// An engine texture: kind, size, levels, flags and its upload candidates.
struct ResTexture {
    uint32_t kind = GR_TEX_KIND_2D;
    uint32_t width = 64, height = 64, levels = 1, flags = 0;
    std::vector<std::pair<uint32_t, uint32_t>> candidates;  // (ImgFormat, bits per pixel)
    uint32_t fill = 0;                                      // the texel value the blitter writes
};

class DxResTest : public DxTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A geoset draw record: model 7, part 0, geoset, vertex block, camera 3, flags.
    static std::vector<uint32_t> Draw(uint32_t geoset, uint32_t block, uint32_t flags = 0) {
        return {52, 24, 7, 0, geoset, block, 3, flags, 0, 0, 0, 0, 0};
    }
    bool Called(const std::string& name) const;
    DdiCallbacks m_cb{};
    DxDevice m_dev;
    IDirect3D8* m_d3d = nullptr;
    IDirect3DDevice8* m_device = nullptr;
};

// What the engine stand-in saw and answers.
struct ResEngine : GrDxResGeometry {
    std::map<uint32_t, ResTexture> textures;
    std::vector<std::pair<uint32_t, uint32_t>> blts;  // (id, level)
    std::vector<std::array<uint32_t, 4>> bltRects;
};
ResEngine& Engine();
extern const GrTransform* const kResPalette;
