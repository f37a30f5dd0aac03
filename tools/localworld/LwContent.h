#pragma once
// The local world's content set, named by a manifest (manifest.txt beside
// this file). One line a file, fields split by spaces:
//
//   <file id> <base id> <kind> <source> [needs=<base id>[,<base id>...]]
//
// Ids are decimal or 0x hex; the file id is the id of the file's current
// contents on the file servers, at least its base id (the id loaders open).
// The kind names the file's format (LwManifestKinds). The source is either a
// committed file, a path relative to the manifest's folder
// ("content/news.txt"), or a file a builder makes at build time,
// "<builder>:<file name>", found in the built folder (bin/localworld of the
// build). The optional needs field lists the base ids of earlier lines that
// the file refers to (a map's prop models): the file client fetches them
// before it. Blank lines and lines starting with '#' are skipped.
//
// The dependency table (file id LW_DEP_FILE) lists every manifest file in
// manifest order with what it needs, so the program's start set (every file
// of the table) is the manifest. Files are served in stored form.

#include <cstdint>
#include <string>
#include <vector>

#include "FsPeer.h"

constexpr uint32_t LW_DEP_FILE = 0x5001;
constexpr uint32_t LW_START_FILE = 0x5006;

// One line of the manifest.
struct LwManifestEntry {
    uint32_t line = 0;  // 1-based line number in the manifest
    uint32_t fileId = 0;
    uint32_t baseId = 0;
    std::string kind;
    std::string source;           // as written
    std::string builder;          // the builder's name, empty for a committed file
    std::string path;             // where the bytes are read from
    std::vector<uint32_t> needs;  // base ids of earlier lines
};

struct LwFile {
    uint32_t fileId = 0;
    uint32_t baseId = 0;
    std::string name;  // the manifest's source
    FsBytes data;
    std::vector<uint32_t> needs;  // base ids it depends on
};

// The kinds a manifest line may name.
const std::vector<std::string>& LwManifestKinds();

// Parses manifest text. sourceDir is the folder committed sources are
// relative to, builtDir the folder of builders' outputs; every source must
// exist. False on the first bad line, with *error naming it
// ("manifest line <n>: ...").
bool LwManifestParse(const std::string& text, const std::string& sourceDir,
                     const std::string& builtDir, std::vector<LwManifestEntry>* entries,
                     std::string* error);
// Reads the manifest file (sources relative to its folder) and every file it
// names. False with *error set when the manifest or a file cannot be read.
bool LwManifestLoad(const std::string& manifestPath, const std::string& builtDir,
                    std::vector<LwFile>* files, std::string* error);

// The dependency table of the files: word 0, then per file its file id, its
// base id, the base ids it needs and a 0.
FsBytes LwDependencyTable(const std::vector<LwFile>& files);
// Fills a server's configuration with the files and the table.
void LwFillServer(const std::vector<LwFile>& files, FsServerConfig* config);

// The summary bytes of one of the local world's characters, as the auth
// server sends them in the character list: version 6, map id, location
// "bwen", the appearance word, no guild key, a bit word of campaign (bits
// 0-3) and level (bits 4-8), no components; 37 bytes, little-endian.
// Appearance words of the local world's two characters: profession in bits
// 20-23, sex in bit 0 (Wanderer profession 2, sex 0; Lantern Keeper
// profession 1, sex 1).
constexpr uint32_t kLwWandererAppearance = 2u << 20;
constexpr uint32_t kLwKeeperAppearance = 1u << 20 | 1u;
std::vector<uint8_t> LwCharacterSummary(uint32_t appearance, uint32_t campaign, uint32_t level,
                                        uint32_t mapId);
