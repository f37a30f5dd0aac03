#pragma once
// The local world's composite data file (file 13290), for the runs of the
// program's own table: its start-up stops the client without it.

#include <cstdio>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Products/Zv/Av/CpsData.h"

// Writes the file into the default archive; false when it cannot.
inline bool ZvTestPutCompositeFile() {
    const std::string path = std::string(ZV_LW_BUILT) + "/composites.cps";
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    if (bytes.empty()) return false;
    HFile file = FileOpenStream(nullptr, CPS_DATA_FILE_ID, 0, FILE_FLAG_WRITE, nullptr);
    if (file == nullptr) return false;
    const bool ok = FileWrite(file, bytes.data(), uint32_t(bytes.size())) == 1;
    HandleClose(file);
    return ok;
}
