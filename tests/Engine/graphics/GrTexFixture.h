#pragma once
// Texture tests' fixture: a fresh engine over the recording back end, a disk
// of files held in memory (readiness under the test's control) and the
// error lines logged.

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
#include "GrTestUtil.h"

namespace grtex_test {

// ---- A disk of files held in memory; readiness under the test's control ----

struct MemFile {
    std::vector<uint8_t> bytes;
};
inline std::map<std::u16string, MemFile> g_files;
inline bool g_ready = true;
inline uint32_t g_opens = 0;

class CMemDisk final : public IFileDisk {
public:
    explicit CMemDisk(MemFile* f) : m_file(f) {}
    bool IsReady() override { return g_ready; }
    const void* GetData(uint32_t* size) override {
        *size = static_cast<uint32_t>(m_file->bytes.size());
        return m_file->bytes.data();
    }
    void DataRelease(const void*) override {}
    bool Write(const void* data, uint32_t size, uint32_t replace) override {
        if (replace) m_file->bytes.clear();
        const auto* b = static_cast<const uint8_t*>(data);
        m_file->bytes.insert(m_file->bytes.end(), b, b + size);
        return true;
    }
    void Release() override { delete this; }

private:
    MemFile* m_file;
};

inline bool DiskFullPath(char16_t* out, const char16_t* path, uint32_t size) {
    std::u16string p(path);
    if (p.size() + 1 > size) return false;
    std::copy(p.c_str(), p.c_str() + p.size() + 1, out);
    return true;
}

inline IFileDisk* DiskOpen(const char16_t* path, uint32_t flags, uint32_t* error) {
    if (flags & FILE_FLAG_WRITE) return new CMemDisk(&g_files[path]);  // created or replaced
    auto it = g_files.find(path);
    if (it == g_files.end()) {
        *error = FILE_ERR_NOT_FOUND;
        return nullptr;
    }
    ++g_opens;
    return new CMemDisk(&it->second);
}

inline uint32_t DiskRemove(const char16_t*) { return FILE_ERR_ACCESS; }

inline const FileDiskProvider kDisk = {DiskFullPath, DiskOpen, DiskRemove, nullptr};

inline std::vector<std::u16string> g_log;
inline void LogSink(uint32_t level, const char16_t* text) {
    if (level >= kLogError) g_log.push_back(text);
}

// An HTEX file of a DXT1 image whose every block is the colour block given.
inline std::vector<uint8_t> HtexFile(uint32_t w, uint32_t h, uint32_t levels,
                                     const uint8_t block[8]) {
    ImgSize s{w, h};
    ImgImage* img = ImgImageAlloc(IMG_FORMAT_DXT1, &s, levels, nullptr);
    for (uint32_t l = 0; l < levels; ++l) {
        uint32_t bytes = static_cast<uint32_t>(ImgCalcLevelBytes(IMG_FORMAT_DXT1, &s, l));
        for (uint32_t i = 0; i < bytes; i += 8) std::memcpy(img[l] + i, block, 8);
    }
    Array<uint8_t> out;
    EXPECT_EQ(ImgHtexWrite(img, nullptr, IMG_FORMAT_DXT1, &s, levels, &out), 1u);
    MemFree(img);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Count());
}

// Opaque red as a DXT1 block: end colours 0xF800 and 0, all indices 0.
inline const uint8_t kRed[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};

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
