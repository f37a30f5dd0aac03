#pragma once
// A drawn player that stands upright for the tests that look at a character
// on the screen: the character view fixtures' skeleton and parts, an upright
// character-sized panel that draws the face's texture, the composite data
// that lists them, and solid DXT5 textures for the faces.

#include <cstdint>
#include <utility>
#include <vector>

#include "Base/rtl/File.h"

namespace zv_standing {

// The character view fixtures' drawn player: skeleton, face strip (drawing
// the face composite's texture), an empty part, the face textures.
inline constexpr FileId kSkeleton = 0x3000, kFace = 0x3100, kNothing = 0x3120;
// The blue and red faces draw their texture on a character-sized upright
// panel, so that the preview shows the face's colour on the screen.
inline constexpr FileId kStanding = 0x3130;
inline constexpr FileId kFaceTexture = 0x5200, kFaceMask = 0x5210;
// The second face's texture.
inline constexpr FileId kRedTexture = 0x5220;
// The composite data file, written here by its layout: u8 race count; per
// race 11 professions x 20 lists (u16 count, u16 ids); then the composites
// from entry 0 (u32 header: bits 0-10 the values present, 22-31 the kind;
// one u32 per value; values 0-4 are sex 0's geometry and textures, 5-9 sex
// 1's). Every race and profession lists skeleton 1 (lists 1, 2), hair 3
// (12, 13) and part 4 (3-6). Profession 2's faces (lists 10, 11) are the
// blue face 2 and the red face 5; the others' is face 6 without textures
// (the rule tables' face rectangles of profession 2 cover the whole texture).
inline std::vector<uint8_t> pCompositeData() {
    std::vector<uint8_t> out{3};
    auto u16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    for (int race = 0; race < 3; ++race)
        for (int p = 0; p < 11; ++p)
            for (int n = 0; n < 20; ++n) {
                std::vector<uint32_t> ids;
                if (n == 1 || n == 2) ids = {1};
                if (n == 10 || n == 11)
                    ids = p == 2 ? std::vector<uint32_t>{2, 5} : std::vector<uint32_t>{6};
                if (n == 12 || n == 13) ids = {3};
                if (n >= 3 && n <= 6) ids = {4};
                u16(uint32_t(ids.size()));
                for (uint32_t id : ids) u16(id);
            }
    struct Entry {
        uint32_t kind;
        std::vector<std::pair<uint32_t, uint32_t>> values;  // {position, file}
    };
    const Entry entries[] = {
        {0, {}},
        {0, {{0, kSkeleton}, {5, kSkeleton}}},
        {1,
         {{0, kStanding},
          {1, kFaceTexture},
          {2, kFaceMask},
          {5, kStanding},
          {6, kFaceTexture},
          {7, kFaceMask}}},
        {2, {}},
        {3, {{0, kNothing}, {5, kNothing}}},
        {1,
         {{0, kStanding},
          {1, kRedTexture},
          {2, kFaceMask},
          {5, kStanding},
          {6, kRedTexture},
          {7, kFaceMask}}},
        {1, {{0, kFace}, {5, kFace}}},
    };
    for (const Entry& e : entries) {
        uint32_t header = e.kind << 22;
        for (const auto& v : e.values) header |= 1u << v.first;
        u32(header);
        for (const auto& v : e.values) u32(v.second);
    }
    return out;
}

// A one-level side x side DXT5 texture of solid 4 x 4 blocks: 5-6-5 colour
// rgb565, alpha(block column).
inline std::vector<uint8_t> pDds(uint32_t side, uint16_t rgb565, uint8_t (*alpha)(uint32_t)) {
    const uint32_t columns = side / 4, blocks = columns * columns;
    std::vector<uint8_t> f;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i)));
    };
    f.insert(f.end(), {'D', 'D', 'S', ' '});
    u32(124);
    u32(0x81007);  // caps, height, width, pixel format, linear size
    u32(side);
    u32(side);
    u32(blocks * 16);
    u32(0);
    u32(1);  // one level
    f.insert(f.end(), 44, 0);
    u32(32);  // pixel format: a four-character code
    u32(4);
    f.insert(f.end(), {'D', 'X', 'T', '5'});
    for (int i = 0; i < 5; ++i) u32(0);
    u32(0x1000);  // a texture
    for (int i = 0; i < 4; ++i) u32(0);
    for (uint32_t b = 0; b < blocks; ++b) {
        const uint8_t a = alpha(b % columns);
        f.insert(f.end(), {a, a, 0, 0, 0, 0, 0, 0});
        f.insert(f.end(), {uint8_t(rgb565), uint8_t(rgb565 >> 8), uint8_t(rgb565),
                           uint8_t(rgb565 >> 8), 0, 0, 0, 0});
    }
    return f;
}
inline uint8_t pOpaque(uint32_t) { return 0xFF; }
// The mask: opaque in the left eighth.
inline uint8_t pMaskAlpha(uint32_t column) { return column < 8 ? 0xFF : 0; }

}  // namespace zv_standing
