#pragma once
// A disk of one file for the fuzz targets that read through the files-by-id
// layer: every path opens the bytes the fuzzer set.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/File.h"

namespace fuzzdisk {

inline const uint8_t* g_data;
inline size_t g_size;

class CFile final : public IFileDisk {
public:
    bool IsReady() override { return true; }
    const void* GetData(uint32_t* size) override {
        *size = static_cast<uint32_t>(g_size);
        return g_data;
    }
    void DataRelease(const void*) override {}
    bool Write(const void*, uint32_t, uint32_t) override { return false; }
    void Release() override { delete this; }
};

inline bool pFullPath(char16_t* out, const char16_t* path, uint32_t size) {
    uint32_t n = 0;
    while (path[n] != 0) ++n;
    if (n + 1 > size) return false;
    for (uint32_t i = 0; i <= n; ++i) out[i] = path[i];
    return true;
}

inline IFileDisk* pOpen(const char16_t*, uint32_t flags, uint32_t* error) {
    if (flags & FILE_FLAG_WRITE) {
        *error = FILE_ERR_ACCESS;
        return nullptr;
    }
    return new CFile;
}

inline uint32_t pRemove(const char16_t*) { return FILE_ERR_ACCESS; }

inline const FileDiskProvider kProvider = {pFullPath, pOpen, pRemove, nullptr};

// Serves data for every path until the next call.
inline void Serve(const uint8_t* data, size_t size) {
    g_data = data;
    g_size = size;
    FileSetDiskProvider(&kProvider);
}

}  // namespace fuzzdisk
