// Table files for the tests, written byte by byte here (apart from the
// client's loader), and a reader of the committed fixtures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct TableChunk {
    std::string id;  // four characters
    uint32_t rowWords;
    uint32_t rows;
    std::vector<uint32_t> words;
};

inline void PutChars(std::vector<uint8_t>& out, const char* chars, size_t n) {
    for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(chars[i]));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A chunk file of type 8 with a version chunk {version, revision} and the
// tables' chunks.
inline std::vector<uint8_t> MakeTableFile(const std::vector<TableChunk>& tables,
                                          uint32_t version = 1, uint32_t revision = 5) {
    std::vector<uint8_t> out;
    PutChars(out, "ffvh\x08", 5);
    PutChars(out, "CTVR", 4);
    PutU32(out, 8);
    PutU32(out, version);
    PutU32(out, revision);
    for (const TableChunk& t : tables) {
        PutChars(out, t.id.data(), t.id.size());
        PutU32(out, static_cast<uint32_t>(8 + t.words.size() * 4));
        PutU32(out, t.rowWords);
        PutU32(out, t.rows);
        for (uint32_t w : t.words) PutU32(out, w);
    }
    return out;
}

// A table chunk of rows x rowWords zero words.
inline TableChunk ZeroTable(const char* id, uint32_t rowWords, uint32_t rows) {
    return {id, rowWords, rows, std::vector<uint32_t>(size_t(rowWords) * rows, 0)};
}

inline std::vector<uint8_t> ReadTestFile(const char* name) {
    std::string path = std::string(ZV_TEST_DATA_DIR) + "/data/" + name;
    std::vector<uint8_t> data;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return data;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return data;
}
