/*
 * Builds material images in memory chunk by chunk, creates materials from them and reads a
 * description's passes back through the back end's callback table. Grmt and Grsn make one chunk
 * apiece, Hmat joins chunks behind a header, and Shader turns the result into a material whose
 * handle is closed at teardown. BuildPass works on a counts vector that the caller keeps from pass
 * to pass, since the callback gets the earlier passes' counts as well. The log sink is a free
 * function, so it shares the global g_lines with the tests, which clear it when they want the
 * messages of one step.
 */
#pragma once
// Material tests' fixture: the texture fixture (engine, memory disk) plus the
// material modules, a log of every level, a few 4x4 textures and builders of
// material images from fields.

#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/GrMatDesc.h"
#include "Engine/graphics/GrMatFile.h"
#include "Engine/graphics/GrMaterial.h"
#include "GrTexFixture.h"

namespace grmat_test {

using namespace grtex_test;

#include "GrMatFixtures.inc"

inline std::vector<std::string> g_lines;
// The level is ignored. Characters are narrowed one by one, which suits ASCII messages, and
// trailing line ends are stripped so that Logged can compare whole lines.
inline void AllSink(uint32_t, const char16_t* text) {
    std::string s;
    for (const char16_t* p = text; *p; ++p) s += char(*p);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    g_lines.push_back(s);
}

// ---- Material images from fields ----

inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    // Low byte first, whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// The stored size counts the body without the 8 bytes of tag and size. A Grmt body with four masks
// is 8 + 16 = 24 bytes, so its chunk takes 32.
inline std::vector<uint8_t> Chunk(const char* tag, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> c(tag, tag + 4);
    Put32(c, uint32_t(body.size()));
    c.insert(c.end(), body.begin(), body.end());
    return c;
}

inline std::vector<uint8_t> Grmt(uint8_t uvRange, uint8_t textures, uint8_t transformRange,
                                 uint8_t sortCode, uint16_t flags,
                                 std::vector<uint32_t> masks = {0, 0, 0, 0}) {
    std::vector<uint8_t> b = {
        uvRange, textures, transformRange, sortCode, uint8_t(flags), uint8_t(flags >> 8), 0, 0};
    for (uint32_t m : masks) Put32(b, m);
    return Chunk("GRMT", b);
}

struct Layer {
    uint32_t op, uvSet, transform, flags, texture;
};

// Arrays after the offsets, in field order.
inline std::vector<uint8_t> Grsn(const std::vector<Layer>& layers) {
    const uint32_t n = uint32_t(layers.size());
    std::vector<uint8_t> b;
    Put32(b, n);
    // An offset counts from its own position, not from the start of the body. Offset k sits at 4 +
    // 4k and its array starts at 24 + 4nk. With two layers the first three values are 20, 24 and
    // 28, leading to 24, 32 and 40.
    for (uint32_t k = 0; k < 5; ++k) Put32(b, (24 + 4 * n * k) - (4 + 4 * k));
    for (uint32_t k = 0; k < 5; ++k)
        for (const Layer& l : layers)
            Put32(b, k == 0   ? l.op
                     : k == 1 ? l.uvSet
                     : k == 2 ? l.transform
                     : k == 3 ? l.flags
                              : l.texture);
    return Chunk("GRSN", b);
}

inline std::vector<uint8_t> Hmat(std::initializer_list<std::vector<uint8_t>> chunks,
                                 uint32_t version = 4) {
    std::vector<uint8_t> b = {'H', 'M', 'A', 'T'};
    Put32(b, version);
    for (const auto& c : chunks) b.insert(b.end(), c.begin(), c.end());
    return b;
}

class GrMatTest : public GrTexTest {
protected:
    void SetUp() override {
        GrTexTest::SetUp();
        // A clock far from every other test's, so repeated-message suppression
        // does not carry over.
        static uint64_t epoch = 0;
        // The static survives from test to test: the first starts at 1005000 ms, the next at
        // 2005000.
        epoch += 1000000;
        GrTestClockMs() = 5000 + epoch;
        GrMatInternInit();
        g_lines.clear();
        LogAddSink(&AllSink);
        for (uint32_t i = 0; i < 6; ++i) {
            std::vector<uint32_t> pixels(16, 0xFF000000u + i);
            const void* levels[2] = {pixels.data(), nullptr};
            const uint32_t size[2] = {4, 4};
            m_textures.push_back(Keep(GrTextureCreate(levels, IMG_FORMAT_ARGB8888, size, 1, 0)));
        }
    }
    // The sink goes first, so closing adds nothing to g_lines. The materials must be closed before
    // the counts are read, because a handle still open would keep its material and description
    // alive and fail the zero checks.
    void TearDown() override {
        LogRemoveSink(&AllSink);
        for (HGrMaterial m : m_mats) HandleClose(m);
        m_mats.clear();
        EXPECT_EQ(GrMatCount(), 0u);
        EXPECT_EQ(GrMatDescCount(), 0u);
        EXPECT_EQ(GrMatFileRecordCount(), 0u);
        GrMatInternShutdown();
        GrTexTest::TearDown();
    }
    // Returns its argument so that it can wrap a create call. A shared material is entered once
    // per call, which gives each create its matching close.
    HGrMaterial KeepMat(HGrMaterial m) {
        m_mats.push_back(m);
        return m;
    }
    GrMaterial* Mat(HGrMaterial m) { return GrMaterialResolve(m); }
    bool Logged(const std::string& line) const {
        for (const std::string& l : g_lines)
            if (l == line) return true;
        return false;
    }
    // A material over an image in memory with the first `textures` textures.
    HGrMaterial Shader(const std::vector<uint8_t>& image, uint32_t textures,
                       std::vector<uint32_t> map = {}, uint32_t flags = 0) {
        // The texture count must not exceed the six that SetUp made, since the array is passed
        // without its own length.
        return KeepMat(GrMatCreateShader(uint32_t(image.size()), image.data(), textures,
                                         m_textures.data(), uint32_t(map.size()), map.data(),
                                         flags));
    }
    std::vector<HGrTexture> m_textures;
    std::vector<HGrMaterial> m_mats;
};

// The records of one pass through callback slot 23.
struct Pass {
    uint32_t result, count, isLast, descFlags;
    std::vector<GrMatStage> records;
};

inline Pass BuildPass(uint32_t descId, uint32_t pass, std::vector<uint32_t>& counts,
                      uint32_t limit = 8) {
    // Entries of earlier passes survive the resize, later ones are cut off. The entry for this
    // pass goes in as the buffer's capacity and comes back as the number of records written, so
    // passes have to be built in order from 0 with the same vector.
    counts.resize(pass + 1);
    counts[pass] = limit;
    std::vector<GrMatStage> out(limit);
    Pass p{};
    p.result = GrDdiCallbackTable().materialBuildPass(descId, pass, counts.data(), out.data(),
                                                      &p.descFlags, &p.isLast);
    p.count = counts[pass];
    p.records.assign(out.begin(), out.begin() + p.count);
    return p;
}

inline std::ostream& operator<<(std::ostream& o, const GrMatStage& r) {
    return o << std::hex << "{" << r.args << ", " << r.colorOp << ", " << r.alphaOp << ", "
             << r.stageFlags << ", " << r.texture << ", " << r.uvSet << ", " << r.transform << ", "
             << r.pixelProgram << ", " << r.vertexProgram << "}" << std::dec;
}

inline uint32_t DescIdOf(GrMaterial* m) {
    uint32_t id, flags, set, mflags, order;
    GrMaterialGetProgramInfo(m, &id, &flags, &set, &mflags, &order);
    return id;
}

}  // namespace grmat_test
