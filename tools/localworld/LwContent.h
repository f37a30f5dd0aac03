#pragma once
// The local world's content set: every readable file of a folder becomes a
// game data file (sorted by name, base ids from 0x2001, file ids from
// 0x3001), and the dependency table (file id 0x5001) lists them all, the
// first file needing every other one. Served in stored form.

#include <string>
#include <vector>

#include "FsPeer.h"

constexpr uint32_t LW_DEP_FILE = 0x5001;
constexpr uint32_t LW_START_FILE = 0x5006;
constexpr uint32_t LW_FIRST_BASE = 0x2001;
constexpr uint32_t LW_FIRST_FILE = 0x3001;

struct LwFile {
    std::string name;
    FsBytes data;
};

// The dependency table of files in order: word 0, then {file id, base id,
// dependencies..., 0} per file.
FsBytes LwDependencyTable(size_t count);
// Fills a server's configuration with the files and the table.
void LwFillServer(const std::vector<LwFile>& files, FsServerConfig* config);
