#pragma once
// A disk of files held in memory for the tests that load textures through the
// engine (readiness and open count under the test's control), and HTEX
// and DDS image files to put on it. FileSetDiskProvider(&kDisk) installs it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgDds.h"
#include "Engine/graphics/Img/ImgHtex.h"
#include "Engine/graphics/Img/ImgMem.h"

namespace grtex_test {

struct MemFile {
    std::vector<uint8_t> bytes;
};
// Names compare ignoring case, as the platform's paths do.
struct MemNameLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [&](char16_t x, char16_t y) { return lower(x) < lower(y); });
    }
};
inline std::map<std::u16string, MemFile, MemNameLess> g_files;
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

// The same files, read only: nothing can be written to it.
inline IFileDisk* DiskOpenReadOnly(const char16_t* path, uint32_t flags, uint32_t* error) {
    if (flags & FILE_FLAG_WRITE) {
        *error = FILE_ERR_ACCESS;
        return nullptr;
    }
    return DiskOpen(path, flags, error);
}
inline const FileDiskProvider kReadOnlyDisk = {DiskFullPath, DiskOpenReadOnly, DiskRemove, nullptr};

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

// A DDS file of an ARGB 8888 image of one level (texels rows from the top).
inline std::vector<uint8_t> DdsArgbFile(uint32_t w, uint32_t h, const uint32_t* texels) {
    ImgSize s{w, h};
    ImgImage* img = ImgImageAlloc(IMG_FORMAT_ARGB8888, &s, 1, nullptr);
    std::memcpy(img[0], texels, size_t{w} * h * 4);
    Array<uint8_t> out;
    EXPECT_EQ(ImgDdsWrite(img, nullptr, IMG_FORMAT_ARGB8888, &s, 1, &out), 1u);
    MemFree(img);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Count());
}

}  // namespace grtex_test
