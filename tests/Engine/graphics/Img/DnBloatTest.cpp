// Expansion of received files by kind: the kind table, the bad kinds that a
// caller must treat as damaged files, textures expanded to their full mip
// chain, and kinds without an expander left as they arrived.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/DnBloat.h"
#include "Engine/graphics/Img/ImgHtex.h"
#include "Engine/graphics/Img/ImgMem.h"

namespace {

std::vector<uint8_t> Bytes(const char* text, size_t n) {
    return std::vector<uint8_t>(text, text + n);
}
// A chunk file header 'f' 'f' 'v' 'h' and type byte, one empty-ish chunk.
std::vector<uint8_t> Riff(uint8_t type) {
    return {'f', 'f', 'v', 'h', type, 1, 0, 0, 0, 1, 0, 0, 0, 0x55};
}

TEST(DnBloatTest, KindTable) {
    struct Case {
        std::vector<uint8_t> data;
        uint32_t kind;
    };
    const std::vector<Case> cases = {
        {{}, 0},
        {Bytes("HTE", 3), 0},   // shorter than the magic
        {Bytes("HTEX", 4), 1},  // the magic alone is enough to pick the kind
        {Bytes("HTTXabcd", 8), 6},
        {Bytes("XTEXabcd", 8), 0},
        {Riff(1), 2},
        {Riff(3), 3},
        {Riff(2), 4},
        {Riff(5), 5},
        {Riff(8), 7},
        {Riff(4), 8},
        {Riff(6), 8},
        {Riff(7), 8},
        {Bytes("ffvh\x09", 5), 0},  // type 9 is no chunk file
        {Bytes("ffvh", 4), 0},      // no type byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case of kind " << c.kind << " size " << c.data.size());
        const uint8_t* p = c.data.empty() ? reinterpret_cast<const uint8_t*>("") : c.data.data();
        EXPECT_EQ(DnBloatGetKind(uint32_t(c.data.size()), p), c.kind);
        EXPECT_EQ(DnBloatIsMap(uint32_t(c.data.size()), p), c.kind == 3 ? 3u : 0u);
    }
}

std::vector<std::u16string> g_log;
void pLog(uint32_t, const char16_t* text) { g_log.emplace_back(text); }

TEST(DnBloatTest, ServerMapAndUnknownChunkTypeAreBadFilesNotFatal) {
    LogAddSink(pLog);
    for (uint8_t type : {1, 4, 6, 7}) {
        std::vector<uint8_t> d = Riff(type);
        Array<uint8_t> out;
        DnBloatState* state = nullptr;
        EXPECT_EQ(DnBloatFile(0x1234, uint32_t(d.size()), d.data(), &out, &state, nullptr, nullptr),
                  uint32_t(DNBLOAT_BAD_FILE))
            << int(type);
        EXPECT_EQ(state, nullptr);
        EXPECT_TRUE(out.Empty());
    }
    LogRemoveSink(pLog);
    ASSERT_EQ(g_log.size(), 4u);
    EXPECT_NE(g_log[0].find(u"server map"), std::u16string::npos);
    EXPECT_NE(g_log[1].find(u"invalid riff type 4"), std::u16string::npos);
    g_log.clear();
}

TEST(DnBloatTest, KindsWithoutExpanderAreStoredAsReceived) {
    for (const std::vector<uint8_t>& d :
         {Riff(3), Riff(2), Riff(5), Riff(8), Bytes("HTTXabcd", 8), Bytes("plain", 5)}) {
        Array<uint8_t> out;
        DnBloatState* state = nullptr;
        EXPECT_EQ(DnBloatFile(1, uint32_t(d.size()), d.data(), &out, &state, nullptr, nullptr),
                  uint32_t(DNBLOAT_DONE));
        EXPECT_TRUE(out.Empty());
        EXPECT_EQ(state, nullptr);
        // Models, maps and terrain textures are expanded by the program's own code on
        // the event thread.
        const uint32_t kind = DnBloatGetKind(uint32_t(d.size()), d.data());
        const bool inContext = kind == DNBLOAT_KIND_MODEL || kind == DNBLOAT_KIND_MODEL_B ||
                               kind == DNBLOAT_KIND_MAP || kind == DNBLOAT_KIND_TERRAIN_TEX;
        EXPECT_EQ(DnBloatClassify(uint32_t(d.size()), d.data()),
                  inContext ? uint32_t(DNBLOAT_IN_CONTEXT) : 0u);
    }
}

// A single-level 8 x 8 DXT1 texture: the expansion writes all four levels
// (8, 4, 2, 1), step by step when asked, and a stop abandons it.
TEST(DnBloatTest, TextureExpandsToItsFullChainStepByStep) {
    ImgSize size{8, 8};
    ImgImage* img = ImgImageAlloc(IMG_FORMAT_DXT1, &size, 1, nullptr);
    ASSERT_NE(img, nullptr);
    // Four blocks: colours 0xF800 and 0x001F (c0 > c1, opaque), mixed indices.
    for (uint32_t b = 0; b < 4; ++b)
        std::memcpy(img[0] + 8 * b, "\x00\xF8\x1F\x00\x1B\xE4\x1B\xE4", 8);
    Array<uint8_t> file;
    ASSERT_EQ(ImgHtexWrite(img, nullptr, IMG_FORMAT_DXT1, &size, 1, &file), 1u);
    MemFree(img);
    EXPECT_EQ(DnBloatClassify(file.Count(), file.Data()), uint32_t(DNBLOAT_DEFERRABLE));

    Array<uint8_t> whole;
    EXPECT_EQ(DnBloatFile(7, file.Count(), file.Data(), &whole, nullptr, nullptr, nullptr),
              uint32_t(DNBLOAT_DONE));
    ImgFormat fmt;
    ImgSize sz;
    uint32_t levels = 0;
    ASSERT_EQ(ImgHtexProbe(whole.Data(), whole.Count(), &fmt, &sz, &levels), 1u);
    EXPECT_EQ(levels, 4u);

    Array<uint8_t> stepped;
    DnBloatState* state = nullptr;
    uint32_t steps = 0, r;
    while ((r = DnBloatFile(7, file.Count(), file.Data(), &stepped, &state, nullptr, nullptr)) ==
           DNBLOAT_MORE)
        ++steps;
    EXPECT_EQ(r, uint32_t(DNBLOAT_DONE));
    EXPECT_GT(steps, 1u);
    EXPECT_EQ(state, nullptr);
    ASSERT_EQ(stepped.Count(), whole.Count());
    EXPECT_EQ(std::memcmp(stepped.Data(), whole.Data(), whole.Count()), 0);

    Array<uint8_t> stopped;
    uint32_t stop = 0;
    ASSERT_EQ(DnBloatFile(7, file.Count(), file.Data(), &stopped, &state, nullptr, &stop),
              uint32_t(DNBLOAT_MORE));
    stop = 1;
    EXPECT_EQ(DnBloatFile(7, file.Count(), file.Data(), &stopped, &state, nullptr, &stop),
              uint32_t(DNBLOAT_DONE));
    EXPECT_EQ(state, nullptr);
    EXPECT_TRUE(stopped.Empty());
}

TEST(DnBloatTest, BrokenTextureFails) {
    std::vector<uint8_t> d = Bytes("HTEXjunkjunkjunk", 16);
    Array<uint8_t> out;
    EXPECT_EQ(DnBloatFile(9, uint32_t(d.size()), d.data(), &out, nullptr, nullptr, nullptr),
              uint32_t(DNBLOAT_FAILED));
}

TEST(DnBloatTest, CheckMismatchIsOnlyLogged) {
    LogAddSink(pLog);
    std::vector<uint8_t> d = Bytes("plain data", 10);
    Array<uint8_t> out, check;
    for (uint8_t b : Bytes("plain", 5)) check.Append(b);  // shorter than the data
    EXPECT_EQ(DnBloatFile(0x42, uint32_t(d.size()), d.data(), &out, nullptr, &check, nullptr),
              uint32_t(DNBLOAT_DONE));
    LogRemoveSink(pLog);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_NE(g_log[0].find(u"Bloating mismatch 0x42 type 0"), std::u16string::npos);
    g_log.clear();
}

}  // namespace
