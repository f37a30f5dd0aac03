#pragma once
// A game-rule table for the map tests, written byte by byte in the table
// file's layout ("ffvh", type 8, a version chunk, then the 'MAPS' rows of 31
// words, and the world rows 'WRLD', 'WIMR' and 'WIMG' when a test sets them).

#include <cstdint>
#include <vector>

#include "client/game/ConstTable.h"

namespace gm_map_test {

struct MapTable {
    std::vector<uint32_t> maps = std::vector<uint32_t>(877 * 31, 0);
    std::vector<uint32_t> worlds;     // 8 x 12 when set
    std::vector<uint32_t> imageSets;  // 24 x 2
    std::vector<uint32_t> images;
    std::vector<uint32_t> chapters;  // 6 x 5 when set: word 0 the chapter's port map

    uint32_t* Map(uint32_t id) { return &maps[id * 31]; }
    // World 0 with a grid of tiles, one middle and one overview cell, and the content
    // rectangle; the middle cell's picture when middleFile is not 0.
    void World0(uint32_t tilesW, uint32_t tilesH, const uint32_t content[4],
                const std::vector<uint32_t>& tileFiles, uint32_t middleFile = 0) {
        worlds.assign(8 * 12, 0);
        const uint32_t row[12] = {0, tilesW, tilesH,     1,          1,          512,
                                  1, 1,      content[0], content[1], content[2], content[3]};
        for (int i = 0; i < 12; ++i) worlds[i] = row[i];
        imageSets.assign(24 * 2, 0);
        imageSets[0] = uint32_t(tileFiles.size());
        images = tileFiles;
        if (middleFile) {
            imageSets[2] = 1;  // world 0, level 1: one image after the tiles
            imageSets[3] = uint32_t(images.size());
            images.push_back(middleFile);
        }
    }

    // World 0's row as given and its three levels' image lists (tiles,
    // middle, overview; a file id of 0 names no image for that cell).
    void World0Levels(const uint32_t row[12], const std::vector<uint32_t>& tileFiles,
                      const std::vector<uint32_t>& middleFiles,
                      const std::vector<uint32_t>& overviewFiles) {
        worlds.assign(8 * 12, 0);
        for (int i = 0; i < 12; ++i) worlds[i] = row[i];
        imageSets.assign(24 * 2, 0);
        images.clear();
        uint32_t level = 0;
        for (const auto* files : {&tileFiles, &middleFiles, &overviewFiles}) {
            imageSets[level * 2] = uint32_t(files->size());
            imageSets[level * 2 + 1] = uint32_t(images.size());
            images.insert(images.end(), files->begin(), files->end());
            ++level;
        }
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> t = {'f', 'f', 'v', 'h', 8, 'C', 'T', 'V', 'R'};
        Put(&t, 8);
        Put(&t, 1);
        Put(&t, 1);
        Chunk(&t, "MAPS", 31, maps);
        if (!chapters.empty()) Chunk(&t, "MCHP", 5, chapters);
        if (!worlds.empty()) {
            Chunk(&t, "WRLD", 12, worlds);
            Chunk(&t, "WIMR", 2, imageSets);
            Chunk(&t, "WIMG", 1, images);
        }
        return t;
    }
    bool Load() const {
        const std::vector<uint8_t> b = Bytes();
        return ConstTableLoad(b.data(), uint32_t(b.size())) == 1;
    }

    static void Put(std::vector<uint8_t>* out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
    }
    static void Chunk(std::vector<uint8_t>* t, const char* id, uint32_t words,
                      const std::vector<uint32_t>& rows) {
        t->insert(t->end(), id, id + 4);
        Put(t, 8 + uint32_t(rows.size()) * 4);
        Put(t, words);
        Put(t, uint32_t(rows.size()) / words);
        for (uint32_t v : rows) Put(t, v);
    }
};

}  // namespace gm_map_test
