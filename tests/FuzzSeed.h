// Lets tests that build valid inputs hand them to the fuzz targets as starting
// corpus: with ZV_FUZZ_SEEDS set, the bytes go to $ZV_FUZZ_SEEDS/<target>/<name>.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

inline void FuzzSeedWrite(const char* target, const char* name, const void* data, size_t size) {
    const char* root = std::getenv("ZV_FUZZ_SEEDS");
    if (!root || !*root) return;
    std::filesystem::path dir = std::filesystem::path(root) / target;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return;
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    if (size) out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}
