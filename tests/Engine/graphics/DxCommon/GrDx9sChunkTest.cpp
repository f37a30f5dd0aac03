// Precompiled shader chunks: records read where the stored layout puts them,
// technique choice by quality level and shader versions, and damaged chunks
// refused as a whole without reading past them. The chunks come from
// tools/matbuild/matbuild.py dx9s.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/DxCommon/GrDx9sChunk.h"

namespace {

#include "Engine/graphics/DxCommon/GrDx9sFixtures.inc"

std::vector<std::string> g_lines;
void Sink(uint32_t, const char16_t* text) {
    std::string s;
    for (const char16_t* p = text; *p; ++p) s += static_cast<char>(*p);
    g_lines.push_back(s);
}
struct LogCapture {
    LogCapture() {
        g_lines.clear();
        LogAddSink(&Sink);
    }
    ~LogCapture() { LogRemoveSink(&Sink); }
};

template <size_t N>
std::vector<uint8_t> Bytes(const uint8_t (&a)[N]) {
    return std::vector<uint8_t>(a, a + N);
}

uint32_t U32(const uint8_t* p) { return ByteLoad32(p); }

bool Valid(const std::vector<uint8_t>& c) {
    return Dx9sChunkValidate(c.data(), uint32_t(c.size()));
}

TEST(GrDx9sChunk, ReadsRecordsWhereTheStoredLayoutPutsThem) {
    const auto bytes = Bytes(kDx9sFull);
    Dx9sChunk c;
    ASSERT_TRUE(Dx9sChunkOpen(bytes.data(), uint32_t(bytes.size()), 1, &c));
    const uint8_t* b = bytes.data();
    EXPECT_EQ(c.samplerCount, 2u);
    EXPECT_EQ(c.shaderCount, 2u);
    EXPECT_EQ(c.techniqueCount, 3u);

    // Each record (sampler 0x0c, shader 0x1c, technique 0x1c, pass 0x34 bytes)
    // is followed directly by the data it points at.
    const Dx9sSampler s0 = c.GetSampler(0), s1 = c.GetSampler(1);
    EXPECT_EQ(s0.textureIndex, 0u);
    ASSERT_EQ(s0.blockLength, 3u);
    EXPECT_EQ(s0.block, b + kDx9sFullAt_sampler0 + 0x0c);
    EXPECT_EQ(U32(s0.block), 0xC0u);  // minification (6) and mip (7) filters
    EXPECT_EQ(U32(s0.block + 4), 3u);
    EXPECT_EQ(s1.textureIndex, 0xFFFFFFFFu);
    EXPECT_EQ(s1.blockLength, 0u);

    const Dx9sShader ps = c.GetShader(0), vs = c.GetShader(1);
    EXPECT_EQ(ps.entry, b + kDx9sFullAt_shader0);
    EXPECT_EQ(ps.entrySize, kDx9sFullAt_shader1 - kDx9sFullAt_shader0);  // 0x1c + 8 + 4 + 4 + 7
    EXPECT_EQ(ps.tokens, ps.entry + 0x1c);
    EXPECT_EQ(ps.tokenCount, 2u);
    EXPECT_EQ(U32(ps.tokens), 0xFFFF0200u);
    ASSERT_EQ(ps.constCount, 1u);
    EXPECT_EQ(U32(ps.constWords), 4u | 2u << 16);  // c4, two registers
    const uint8_t* nameField = ps.constNames;
    EXPECT_STREQ(reinterpret_cast<const char*>(nameField + int32_t(U32(nameField))), "grTint");
    EXPECT_EQ(vs.entrySize, kDx9sFullAt_technique_table - kDx9sFullAt_shader1);
    EXPECT_EQ(U32(vs.tokens), 0xFFFE0101u);
    EXPECT_EQ(vs.constCount, 0u);

    const Dx9sTechnique high = c.GetTechnique(0), low = c.GetTechnique(2);
    EXPECT_STREQ(high.name, "high");
    EXPECT_EQ(high.name, reinterpret_cast<const char*>(b + kDx9sFullAt_technique0 + 0x1c));
    EXPECT_EQ(high.passCount, 1u);
    EXPECT_EQ(high.minPixelVersion, 0x0200);
    EXPECT_EQ(high.minVertexVersion, 0x0101);
    EXPECT_EQ(c.GetTechnique(1).passCount, 2u);
    EXPECT_EQ(low.minPixelVersion, 0x0101);

    // High pass: coordinate words, transform words, render block, sampler indices.
    const Dx9sPass p = c.GetPass(0, 0);
    ASSERT_EQ(p.coordCount, 2u);
    EXPECT_EQ(p.coordWords, b + kDx9sFullAt_technique0_pass0 + 0x34);
    EXPECT_EQ(p.transformWords, p.coordWords + 8);
    EXPECT_EQ(p.renderBlock, p.transformWords + 8);
    EXPECT_EQ(p.samplerIndices, p.renderBlock + 5 * 4);
    EXPECT_EQ(U32(p.coordWords), 0x100u);
    EXPECT_EQ(U32(p.transformWords), 0x102u);
    EXPECT_EQ(p.renderLength, 5u);
    EXPECT_EQ(U32(p.renderBlock + 4), 1u << 2);
    EXPECT_EQ(p.samplerCount, 2u);
    EXPECT_EQ(c.GetPassSampler(p, 0), 0u);
    EXPECT_EQ(c.GetPassSampler(p, 1), 1u);
    EXPECT_EQ(c.GetPassSampler(p, 2), DX9S_NONE);
    EXPECT_EQ(p.pixelShader, 0u);
    EXPECT_EQ(p.vertexShader, 1u);
    EXPECT_EQ(p.keyFlags, 4u);
    EXPECT_EQ(p.passFlags, 0x81u);

    const Dx9sPass m1 = c.GetPass(1, 1);
    EXPECT_EQ(m1.samplerCount, 0u);
    EXPECT_EQ(m1.renderLength, 0u);
    EXPECT_EQ(m1.keyFlags, 8u);
    // Low: seven stages (the most) and the generated vertex shader (index = count).
    const Dx9sPass l = c.GetPass(2, 0);
    EXPECT_EQ(l.samplerCount, 7u);
    EXPECT_EQ(l.coordCount, 7u);
    EXPECT_EQ(c.GetPassSampler(l, 6), 0u);
    EXPECT_GE(l.vertexShader, c.shaderCount);
}

TEST(GrDx9sChunk, ChoosesTheTechniqueByLevelAndVersions) {
    const struct {
        const char* what;
        const uint8_t* chunk;
        uint32_t size, level, ps, vs, expect;
        bool logged;
    } cases[] = {
        // "high" (2.0), "medium" (1.4), "low" (1.1) on pixel shader 1.4.
        {"1.4 level 3", kDx9sHighMediumLow, sizeof kDx9sHighMediumLow, 3, 0x104, 0x101, 1, false},
        {"1.4 level 2", kDx9sHighMediumLow, sizeof kDx9sHighMediumLow, 2, 0x104, 0x101, 1, false},
        {"1.4 level 1", kDx9sHighMediumLow, sizeof kDx9sHighMediumLow, 1, 0x104, 0x101, 2, false},
        {"2.0 level 1", kDx9sHighMediumLow, sizeof kDx9sHighMediumLow, 1, 0x200, 0x101, 2, false},
        {"2.0 level 3", kDx9sHighMediumLow, sizeof kDx9sHighMediumLow, 3, 0x200, 0x101, 0, false},
        {"2.0 level 2", kDx9sHighMediumLow, sizeof kDx9sHighMediumLow, 2, 0x200, 0x101, 1, false},
        // Versions as Direct3D gives them: the low 16 bits count.
        {"token form", kDx9sHighMediumLow, sizeof kDx9sHighMediumLow, 3, 0xFFFF0104, 0xFFFE0101, 1,
         false},
        {"nothing fits", kDx9sHighMediumLow, sizeof kDx9sHighMediumLow, 3, 0x100, 0x101, DX9S_NONE,
         false},
        {"level 0", kDx9sHighMediumLow, sizeof kDx9sHighMediumLow, 0, 0x300, 0x300, DX9S_NONE,
         false},
        // Table order decides: "low" first is taken at level 3.
        {"low before high", kDx9sLowHigh, sizeof kDx9sLowHigh, 3, 0x300, 0x300, 0, false},
        // Neither allowed at level 1: the last that fits.
        {"last fitting", kDx9sHighMedium, sizeof kDx9sHighMedium, 1, 0x300, 0x300, 1, false},
        // Another first letter: taken at once, logged.
        {"odd name level 1", kDx9sOddName, sizeof kDx9sOddName, 1, 0x300, 0x300, 0, true},
        {"odd name level 3", kDx9sOddName, sizeof kDx9sOddName, 3, 0x300, 0x300, 0, true},
        // "high" needs vertex shader 3.0.
        {"vertex 2.0", kDx9sVertexNeeds, sizeof kDx9sVertexNeeds, 3, 0x300, 0x200, 1, false},
        {"vertex 3.0", kDx9sVertexNeeds, sizeof kDx9sVertexNeeds, 3, 0x300, 0x300, 0, false},
    };
    for (const auto& k : cases) {
        Dx9sChunk c;
        ASSERT_TRUE(Dx9sChunkOpen(k.chunk, k.size, 7, &c)) << k.what;
        LogCapture log;
        EXPECT_EQ(Dx9ChooseTechnique(c, k.level, k.ps, k.vs, 7), k.expect) << k.what;
        if (k.logged)
            EXPECT_EQ(g_lines, std::vector<std::string>{"Invalid shader technique name for 7."})
                << k.what;
        else
            EXPECT_TRUE(g_lines.empty()) << k.what;
    }
}

TEST(GrDx9sChunk, RefusesDamagedChunks) {
    const auto good = Bytes(kDx9sFull);
    ASSERT_TRUE(Valid(good));
    const uint32_t size = uint32_t(good.size());
    // Offset field at 'field' made to point at 'target' (self-relative).
    auto rel = [](int64_t field, int64_t target) { return uint32_t(target - field); };
    const uint32_t highPass = kDx9sFullAt_technique0_pass0;
    const uint32_t highPassTable = kDx9sFullAt_technique0 + 0x1c + 5;  // after "high\0"
    const uint32_t highIndices = highPass + 0x34 + 8 + 8 + 20;         // coords, transforms, render
    const uint32_t psConstWords = kDx9sFullAt_shader0 + 0x1c + 8;
    const struct {
        const char* what;
        uint32_t at, value;
    } patches[] = {
        {"sampler table before the chunk", 0x0c, rel(0x0c, -4)},
        {"shader entry before the chunk", kDx9sFullAt_shader_table,
         rel(kDx9sFullAt_shader_table, -1)},
        {"technique table past the end", 0x1c, rel(0x1c, size - 8)},  // 3 entries need 12
        {"pass record past the end", highPassTable, rel(highPassTable, size - 0x20)},
        {"sampler block past the end", kDx9sFullAt_sampler0 + 8,
         rel(kDx9sFullAt_sampler0 + 8, size - 4)},
        {"sampler index beyond the table", highIndices + 4, 2},
        {"wrong technique magic", kDx9sFullAt_technique1, 0x58434554},   // "TECX"
        {"wrong pass magic", kDx9sFullAt_technique1_pass1, 0x58534150},  // "PASX"
        {"pixel shader index out of range", kDx9sFullAt_technique2_pass0 + 0x18, 2},
        {"render block longer than its masks", highPass + 8, 6},
        {"render block without its masks", highPass + 8, 1},
        {"sampler block shorter than its mask", kDx9sFullAt_sampler0 + 4, 2},
        {"constant without registers", psConstWords, 4},
        {"no tokens", kDx9sFullAt_shader0 + 8, 0},
        {"tokens outside the shader's copy", kDx9sFullAt_shader0 + 4, 0x1c - 8 + 4},
        {"constant name outside the shader's copy", psConstWords + 4,
         rel(psConstWords + 4, kDx9sFullAt_shader1 + 1)},
        {"size field disagrees", 4, size - 8 + 1},
        {"technique count wraps the table size", 0x18, 0x40000001},
        {"pass count wraps the table size", kDx9sFullAt_technique0 + 0x10, 0x40000000},
        {"wrong tag", 0, 0x44583953},  // "S9XD"
    };
    for (const auto& p : patches) {
        auto bad = good;
        ByteStore32(bad.data() + p.at, p.value);
        EXPECT_FALSE(Valid(bad)) << p.what;
    }
    // Fields, not bytes: eight stages or eight coordinate slots in the "low" pass.
    EXPECT_FALSE(Valid(Bytes(kDx9sEightStages)));
    EXPECT_FALSE(Valid(Bytes(kDx9sEightCoords)));

    // The caller learns of it through the log line, and gets an empty chunk.
    auto bad = good;
    ByteStore32(bad.data() + highIndices, 9);
    LogCapture log;
    Dx9sChunk c;
    c.techniqueCount = 5;
    EXPECT_FALSE(Dx9sChunkOpen(bad.data(), size, 42, &c));
    EXPECT_EQ(g_lines, std::vector<std::string>{"Invalid shader data for 42."});
    EXPECT_EQ(c.base, nullptr);
    EXPECT_EQ(c.techniqueCount, 0u);
    EXPECT_EQ(Dx9ChooseTechnique(c, 3, 0x300, 0x300, 42), DX9S_NONE);
}

TEST(GrDx9sChunk, SharedRecordsAreReadButTheirWorkIsBounded) {
    // Two table entries for one technique: accepted, both read the same record.
    Dx9sChunk c;
    ASSERT_TRUE(Dx9sChunkOpen(kDx9sSharedTwice, sizeof kDx9sSharedTwice, 1, &c));
    EXPECT_EQ(c.techniqueCount, 2u);
    EXPECT_EQ(c.GetTechnique(1).name, c.GetTechnique(0).name);
    EXPECT_EQ(Dx9ChooseTechnique(c, 1, 0x101, 0x101, 1), 0u);
    // 40 technique entries for one technique of 40 pass entries for one pass:
    // 1600 pass checks from 476 bytes, more than a chunk as written can ask.
    EXPECT_FALSE(Dx9sChunkValidate(kDx9sSharedMany, sizeof kDx9sSharedMany));
}

TEST(GrDx9sChunk, RefusesEveryShortenedChunkWithoutReadingPastIt) {
    // The stored chunk ends with the last pass's sampler indices, so every cut
    // removes data some record needs; each copy is exactly as long as it says.
    const auto good = Bytes(kDx9sFull);
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        if (n >= 8) ByteStore32(cut.data() + 4, uint32_t(n - 8));
        EXPECT_FALSE(Dx9sChunkValidate(cut.empty() ? nullptr : cut.data(), uint32_t(n))) << n;
    }
}

TEST(GrDx9sChunk, FindsTheChunkInAMaterialImage) {
    // 'HMAT', version 4, an unrelated chunk, then the 'DX9S' chunk.
    std::vector<uint8_t> image = {'H', 'M', 'A', 'T', 4, 0, 0, 0, 'X',
                                  'X', 'X', 'X', 2,   0, 0, 0, 9, 9};
    const uint32_t at = uint32_t(image.size());
    image.insert(image.end(), kDx9sFull, kDx9sFull + sizeof kDx9sFull);
    Dx9sChunk c;
    ASSERT_TRUE(Dx9sChunkFind(image.data(), uint32_t(image.size()), 3, &c));
    EXPECT_EQ(c.base, image.data() + at);
    EXPECT_EQ(c.size, sizeof kDx9sFull);
    EXPECT_EQ(Dx9ChooseTechnique(c, 3, 0x200, 0x101, 3), 0u);

    LogCapture log;
    image[at + kDx9sFullAt_technique0] = 'X';  // a damaged chunk: refused and logged
    EXPECT_FALSE(Dx9sChunkFind(image.data(), uint32_t(image.size()), 3, &c));
    image.resize(at);  // no chunk: refused quietly
    EXPECT_FALSE(Dx9sChunkFind(image.data(), uint32_t(image.size()), 3, &c));
    EXPECT_EQ(g_lines, std::vector<std::string>{"Invalid shader data for 3."});
}

}  // namespace
