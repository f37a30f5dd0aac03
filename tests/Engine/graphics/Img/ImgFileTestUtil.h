// Helpers of the image file tests: images, files on disk, and pixels in a
// form two programs can compare (R, G, B, A bytes, level after level).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Base/rtl/Array.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgMem.h"
#include "FuzzSeed.h"

namespace imgtest {

// An image block with its palette (null unless P 8).
struct Image {
    ImgImage* table = nullptr;
    uint32_t* palette = nullptr;
    ImgFormat format;
    ImgSize size;
    uint32_t levels;
    Image(ImgFormat f, uint32_t w, uint32_t h, uint32_t n) : format(f), size{w, h}, levels(n) {
        uint8_t* pal = nullptr;
        table = ImgImageAlloc(f, &size, n, f == IMG_FORMAT_P8 ? &pal : nullptr);
        palette = reinterpret_cast<uint32_t*>(pal);
    }
    ~Image() { MemFree(table); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    uint64_t Bytes(uint32_t level) const { return ImgCalcLevelBytes(format, &size, level); }
};

inline std::vector<uint8_t> Bytes(const Array<uint8_t>& a) {
    return std::vector<uint8_t>(a.Data(), a.Data() + a.Count());
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> data;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return data;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return data;
}

inline void WriteFile(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// The levels of an image as R, G, B, A bytes, through the blitter.
inline std::vector<uint8_t> ToRgba(const Image& img, uint32_t levels) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < levels; ++i) {
        const uint32_t w = ImgCalcLevelSide(img.size.width, i),
                       h = ImgCalcLevelSide(img.size.height, i);
        std::vector<uint8_t> argb(size_t(w) * h * 4);
        uint8_t* dst[1] = {argb.data()};
        uint8_t* src[1] = {img.table[i]};
        ImgSize s{w, h};
        ImgBltLevels(dst, nullptr, IMG_FORMAT_ARGB8888, nullptr, src,
                     reinterpret_cast<const uint8_t*>(img.palette), img.format, nullptr, &s, 1, 0,
                     nullptr);
        for (size_t k = 0; k < argb.size(); k += 4) {
            out.push_back(argb[k + 2]);
            out.push_back(argb[k + 1]);
            out.push_back(argb[k]);
            out.push_back(argb[k + 3]);
        }
    }
    return out;
}

// Folder our writers' files go to; the readback check reads them with other tools.
inline std::string OutDir() {
    std::filesystem::create_directories(ZV_IMG_OUT_DIR);
    return ZV_IMG_OUT_DIR;
}

// Leaves a written file for the readback check: the file, the pixels it must
// show (R, G, B, A of every level) and a line "<width> <height> <readers> <tolerance>".
inline void LeaveForReadback(const std::string& name, const std::vector<uint8_t>& file,
                             const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h,
                             const char* readers, uint32_t tolerance) {
    const std::string dir = OutDir() + "/";
    WriteFile(dir + name, file.data(), file.size());
    WriteFile(dir + name + ".rgba", rgba.data(), rgba.size());
    const std::string info = std::to_string(w) + " " + std::to_string(h) + " " + readers + " " +
                             std::to_string(tolerance) + "\n";
    WriteFile(dir + name + ".info", info.data(), info.size());
}

// Hands a valid file to the fuzz targets of the chain and of its own format.
inline void SeedFuzzers(const std::string& name, const std::vector<uint8_t>& file) {
    FuzzSeedWrite("ImgFileFuzz", name.c_str(), file.data(), file.size());
    const std::string ext = name.substr(name.rfind('.') + 1);
    const char* target = ext == "tga"                   ? "ImgTgaFileFuzz"
                         : ext == "bmp" || ext == "rle" ? "ImgBmpFileFuzz"
                         : ext == "dds"                 ? "ImgDdsFileFuzz"
                         : ext == "pcx"                 ? "ImgPcxFileFuzz"
                         : ext == "dcx"                 ? "ImgDcxFileFuzz"
                         : ext == "psd"                 ? "ImgPsdFileFuzz"
                                                        : nullptr;
    if (target) FuzzSeedWrite(target, name.c_str(), file.data(), file.size());
}

}  // namespace imgtest
