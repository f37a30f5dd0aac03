#pragma once
// The shader token lists of a material image, for comparing the committed
// programs with what the platform's assembler makes of their listings.

#include <cstdint>
#include <cstring>
#include <vector>

inline uint32_t MdlShaderImageWord(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The token lists of the image's shader records ('SHAD': token count at
// +8, a self-relative offset to the tokens at +12), in chunk order.
inline std::vector<std::vector<uint32_t>> MdlShaderImageShaders(const uint8_t* image, size_t size) {
    std::vector<std::vector<uint32_t>> out;
    for (size_t at = 0; at + 16 <= size; ++at) {
        if (std::memcmp(image + at, "SHAD", 4) != 0) continue;
        const uint32_t count = MdlShaderImageWord(image + at + 8);
        const size_t tokens = at + 12 + MdlShaderImageWord(image + at + 12);
        std::vector<uint32_t> t;
        for (uint32_t i = 0; i < count && tokens + 4 * i + 4 <= size; ++i)
            t.push_back(MdlShaderImageWord(image + tokens + 4 * i));
        out.push_back(t);
    }
    return out;
}

// Without comment blocks (the assembler may add one).
inline std::vector<uint32_t> MdlShaderImageNoComments(const std::vector<uint32_t>& t) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i > 0 && (t[i] & 0xFFFF) == 0xFFFE) {
            i += t[i] >> 16;
            continue;
        }
        out.push_back(t[i]);
    }
    return out;
}
