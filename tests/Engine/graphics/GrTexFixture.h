/*
 * Gives the texture tests a common starting state and checks that they leave nothing behind. SetUp
 * installs the callbacks, empties the file table and the log, and hooks in the memory disk and the
 * log sink; TearDown takes these out again once the live counts have been compared with zero.
 * Tests hand their textures to Keep, which makes TearDown close them before that count.
 */
#pragma once
// Texture tests' fixture: a fresh engine over the recording back end, a disk
// of files held in memory (GrMemDisk.h) and the error lines logged.

#include <map>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgHtex.h"
#include "Engine/graphics/Img/ImgMem.h"
#include "GrMemDisk.h"
#include "GrTestUtil.h"

namespace grtex_test {

inline std::vector<std::u16string> g_log;
inline void LogSink(uint32_t level, const char16_t* text) {
    // Lower levels are dropped, so a test can compare the exact number of error lines.
    if (level >= kLogError) g_log.push_back(text);
}

class GrTexTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        GrDdiCallbacksInit();
        g_files.clear();
        g_ready = true;
        g_opens = 0;
        g_log.clear();
        FileSetDiskProvider(&kDisk);
        LogAddSink(&LogSink);
    }
    void TearDown() override {
        LogRemoveSink(&LogSink);
        // Closing has to come before the live counts below, or kept textures would be counted as
        // leaks.
        for (HGrTexture t : m_tex) HandleClose(t);
        m_tex.clear();
        EXPECT_EQ(GrTextureLiveCount(), 0u);
        EXPECT_EQ(GrTextureCubeLiveCount(), 0u);
        GrTex2dShutdown();
        GrTexCubeShutdown();
        GrTexShutdown();
        FileSetDiskProvider(nullptr);
        GrTest::TearDown();
    }
    HGrTexture Keep(HGrTexture t) {
        m_tex.push_back(t);
        return t;
    }
    struct Desc {
        uint32_t w, h, levels, flags, format;
    };
    // Describing a file texture finishes its pending read, so a test that needs the load to stay
    // pending must not call this yet.
    static Desc Describe(HGrTexture t) {
        Desc d{};
        uint32_t size[2];
        uint32_t id = GrTextureGetId(t);
        DdiTextureGetDesc(id, size, &d.levels, &d.flags);
        d.w = size[0];
        d.h = size[1];
        uint32_t bits = 0;
        DdiTextureGetUploadFormat(id, 0, &d.format, &bits);
        return d;
    }
    std::vector<HGrTexture> m_tex;
};

}  // namespace grtex_test
