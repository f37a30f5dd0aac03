#include "LwContent.h"

namespace {

void pPut(FsBytes& out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

}  // namespace

FsBytes LwDependencyTable(size_t count) {
    FsBytes t;
    pPut(t, 0);
    for (uint32_t i = 0; i < count; ++i) {
        pPut(t, LW_FIRST_FILE + i);
        pPut(t, LW_FIRST_BASE + i);
        if (i == 0) {
            for (uint32_t j = 1; j < count; ++j) pPut(t, LW_FIRST_BASE + j);
        }
        pPut(t, 0);
    }
    return t;
}

void LwFillServer(const std::vector<LwFile>& files, FsServerConfig* config) {
    config->depFileId = LW_DEP_FILE;
    config->startFileId = LW_START_FILE;
    config->files[LW_DEP_FILE].plain = LwDependencyTable(files.size());
    // The start file stands for the servers' program; the client compares
    // its id and never runs it unsigned.
    static const char kStart[] = "local world start file";
    config->files[LW_START_FILE].plain = FsBytes(kStart, kStart + sizeof(kStart) - 1);
    for (uint32_t i = 0; i < files.size(); ++i)
        config->files[LW_FIRST_FILE + i].plain = files[i].data;
}
