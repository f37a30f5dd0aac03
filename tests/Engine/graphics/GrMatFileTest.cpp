// Material images: chunk lookup, the conversions of 'GRMT' and 'GRSN' fields,
// reads that stay inside short or damaged chunks, and loading material files
// with their messages. The stored images come from tools/matbuild.

#include "GrMatFixture.h"

namespace grmat_test {
namespace {

const uint8_t* FindIn(const std::vector<uint8_t>& b, uint32_t tag) {
    return GrMatFindChunkIn(b.data(), uint32_t(b.size()), tag, nullptr);
}

TEST(GrMatFileChunks, FindChunkWalksThePlainChunkList) {
    const std::vector<uint8_t> two(kMatImageTwoLayers,
                                   kMatImageTwoLayers + sizeof kMatImageTwoLayers);
    // 'GRMT' at 8 (24-byte body), 'GRSN' at 40 (64-byte body), 'DX9S' at 112.
    EXPECT_EQ(FindIn(two, kGrMatTagGrmt), two.data() + 8);
    EXPECT_EQ(FindIn(two, kGrMatTagGrsn), two.data() + 40);
    EXPECT_EQ(FindIn(two, kGrMatTagDx9s), two.data() + 112);
    EXPECT_EQ(FindIn(two, GrMatTag('N', 'O', 'N', 'E')), nullptr);
    // Header only: nothing (below 16 bytes).
    EXPECT_EQ(FindIn(Hmat({}), kGrMatTagGrmt), nullptr);
    // The first chunk with a tag wins; an unknown chunk is skipped.
    auto twice = Hmat({Chunk("XXXX", {1, 2, 3}), Grmt(1, 0, 0, 0, 0), Grmt(2, 0, 0, 0, 0)});
    EXPECT_EQ(FindIn(twice, kGrMatTagGrmt), twice.data() + 8 + 11);
    // A chunk whose body runs past the data ends the search, before the tag is taken.
    auto cut = two;
    cut.resize(130);  // 'DX9S' body cut short
    EXPECT_EQ(FindIn(cut, kGrMatTagDx9s), nullptr);
    EXPECT_NE(FindIn(cut, kGrMatTagGrsn), nullptr);
    auto huge = Hmat({Chunk("XXXX", {}), Grmt(1, 0, 0, 0, 0)});
    ByteStore32(huge.data() + 12, 0xFFFFFFF8u);  // size that wraps in 32 bits
    EXPECT_EQ(FindIn(huge, kGrMatTagGrmt), nullptr);
}

TEST(GrMatFileChunks, FieldConversions) {
    // Op codes: 15 is op 6, 6..14 are ops 7..15, 16 and above read as 0.
    const uint32_t ops[][2] = {{0, 0}, {5, 5}, {6, 7}, {14, 15}, {15, 6}, {16, 0}, {99, 0}};
    for (auto& o : ops) EXPECT_EQ(GrMatLayerOpFromFile(o[0]), o[1]) << o[0];
    const uint32_t uvs[][2] = {{0, 0},
                               {7, 7},
                               {0xFFFFFFFF, 0xFFFFFFFF},
                               {0xFFFFFFFD, 0xFFFFFFFD},
                               {0xFFFFFFFC, 0xFFFFFFFE},
                               {0x80000000, 0xFFFFFFFE}};
    for (auto& u : uvs) EXPECT_EQ(GrMatUvSetFromFile(u[0]), u[1]) << u[0];
    const uint32_t flags[][2] = {
        {0xCA, 0x192},             // bits 1, 3, 6, 7 -> 1, 4, 7, 8
        {0x3, 0x0},                // two combine bits: both gone, then the sources
        {0x200004, 0xC},           // file bit 21 is engine bit 2, file bit 2 engine bit 3
        {0x100000, 0x200000},      // file bit 20 is engine bit 21
        {0x30001 | 0x4, 0x60009},  // bits 16, 17 -> 17, 18
        {0x29, 0x0},               // alpha sources 4 and 6 together vanish, then the combine bit
        {0x8000, 0x0},             // file bit 15 is dropped
    };
    for (auto& f : flags) EXPECT_EQ(GrMatLayerFlagsFromFile(f[0]), f[1]) << std::hex << f[0];
    const uint32_t orders[] = {1, 2, 3, 4, 7, 5, 6, 10, 11, 15, 16, 9, 2, 2};
    for (uint32_t c = 0; c < 14; ++c) EXPECT_EQ(GrMatSortOrderFromCode(c), orders[c]) << c;
    const uint32_t bits[][2] = {{0x1, 0x4000},     {0x2, 0x80000},     {0x4, 0x80000},
                                {0x8, 0x300000},   {0x10, 0x40000000}, {0x20, 0x20000},
                                {0x40, 0x100000},  {0x80, 0x4000000},  {0x100, 0x400000},
                                {0x1A0, 0x4420000}};
    for (auto& b : bits) EXPECT_EQ(GrMatHeaderFlags(b[0]), b[1]) << std::hex << b[0];
}

TEST_F(GrMatTest, HeaderAndLayersOfTheStoredImages) {
    GrMatData* four = GrMatDataCreate(sizeof kMatImageFourTextures, kMatImageFourTextures);
    GrMatHeader h{};
    ASSERT_TRUE(GrMatReadHeader(four, &h));
    EXPECT_EQ(h.uvSetCount, 0u);
    EXPECT_EQ(h.textureCount, 4u);
    EXPECT_EQ(h.transformCount, 3u);
    EXPECT_EQ(h.sortOrder, 5u);
    EXPECT_EQ(h.descFlags, 0x4000u);
    EXPECT_EQ(four->masks[2], 15u);
    GrMatLayers layers;
    EXPECT_FALSE(GrMatReadLayers(four, &layers));  // no 'GRSN'
    four->Release();

    GrMatData* two = GrMatDataCreate(sizeof kMatImageTwoLayers, kMatImageTwoLayers);
    ASSERT_TRUE(GrMatReadHeader(two, &h));
    EXPECT_EQ(h.uvSetCount, 2u);
    EXPECT_EQ(h.sortOrder, 11u);
    EXPECT_EQ(h.descFlags, 0x4420000u);
    ASSERT_TRUE(GrMatReadLayers(two, &layers));
    ASSERT_EQ(layers.ops.Count(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(layers.ops[i], 7u);
        EXPECT_EQ(layers.uvSets[i], i);
        EXPECT_EQ(layers.transforms[i], 0xFFFFFFFFu);
        EXPECT_EQ(layers.flags[i], 0x192u);
        EXPECT_EQ(layers.textures[i], i);
    }
    two->Release();
}

TEST_F(GrMatTest, ShortOrBrokenChunksReadAsMissing) {
    const Layer ok = {0, 0, 0xFFFFFFFF, 0x9 /* file bits 0, 3 */, 0};
    auto grsnWith = [&](auto edit) {
        auto c = Grsn({ok, ok});
        edit(c);
        return Hmat({Grmt(1, 1, 0, 1, 0), c});
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        bool header, layers;
    } cases[] = {
        {"complete", Hmat({Grmt(1, 1, 0, 1, 0), Grsn({ok})}), true, true},
        {"'GRMT' of 23 bytes", Hmat({Chunk("GRMT", std::vector<uint8_t>(23, 0)), Grsn({ok})}),
         false, true},
        {"texArrayRange 9", Hmat({Grmt(9, 1, 0, 1, 0)}), false, false},
        {"texTransformRange 9", Hmat({Grmt(1, 1, 9, 1, 0)}), false, false},
        // The chunk's size word says 20: the offsets do not fit.
        {"'GRSN' body of 20", grsnWith([](auto& c) { ByteStore32(c.data() + 4, 20); }), true,
         false},
        // The last array ends 4 bytes past the body.
        {"array past the body", grsnWith([](auto& c) { ByteStore32(c.data() + 28, 36 + 4); }), true,
         false},
        // An offset that wraps in 32-bit arithmetic.
        {"wrapping offset", grsnWith([](auto& c) { ByteStore32(c.data() + 12, 0xFFFFFFF0u); }),
         true, false},
        {"count past the arrays", grsnWith([](auto& c) { ByteStore32(c.data() + 8, 0x40000001u); }),
         true, false},
        {"no layers", grsnWith([](auto& c) { ByteStore32(c.data() + 8, 0); }), true, false},
        // Engine bit 21 (file bit 20) with sources but no combine bit.
        {"bit 21 without combine op",
         Hmat({Grmt(1, 1, 0, 1, 0),
               Grsn({{0, 0, 0xFFFFFFFF, 0x100000 | 0x9, 0}, {0, 0, 0xFFFFFFFF, 0x100000, 0}})}),
         true, false},
        {"33 layers", Hmat({Grmt(1, 1, 0, 1, 0), Grsn(std::vector<Layer>(33, ok))}), true, false},
        {"32 layers", Hmat({Grmt(1, 1, 0, 1, 0), Grsn(std::vector<Layer>(32, ok))}), true, true},
    };
    for (const Case& c : cases) {
        GrMatData* d = GrMatDataCreate(uint32_t(c.image.size()), c.image.data());
        GrMatHeader h;
        GrMatLayers l;
        EXPECT_EQ(GrMatReadHeader(d, &h), c.header) << c.what;
        EXPECT_EQ(GrMatReadLayers(d, &l), c.layers) << c.what;
        d->Release();
    }
    EXPECT_TRUE(Logged("Material texArrayRange 9 invalid."));
    EXPECT_TRUE(Logged("Material texTransformRange 9 invalid."));
}

TEST_F(GrMatTest, FilesLoadInTheBackgroundWithTheirMessages) {
    g_files[u"good.hmat"].bytes.assign(kMatImageTwoLayers,
                                       kMatImageTwoLayers + sizeof kMatImageTwoLayers);
    g_files[u"v3.hmat"].bytes = Hmat({Grmt(2, 2, 0, 8, 0)}, 3);
    g_files[u"sig.hmat"].bytes = {'H', 'M', 'A', 'X', 4, 0, 0, 0};
    g_files[u"short.hmat"].bytes = {'H', 'M', 'A', 'T'};
    g_files[u"header.hmat"].bytes = Hmat({});
    struct Case {
        const char16_t* name;
        const char* message;  // null: none
        bool valid;
    } cases[] = {
        {u"good.hmat", nullptr, true},
        {u"v3.hmat", "Failed to load material from 'v3.hmat': Incorrect version", false},
        {u"sig.hmat", "Failed to load material from 'sig.hmat': Incorrect signature", false},
        {u"short.hmat", "Failed to load material from 'short.hmat': No or insufficient data",
         false},
        {u"header.hmat", nullptr, false},  // loads; finds no chunk
        {u"missing.hmat", "Material 'missing.hmat' file not found", false},
    };
    for (const Case& c : cases) {
        g_lines.clear();
        g_ready = false;
        HGrMaterial m = KeepMat(GrMatCreateFromFile(c.name, 2, m_textures.data(), 0, nullptr, 0));
        EXPECT_EQ(Mat(m)->resolved, 0u);
        g_ready = true;
        GrMatFilePollAll();
        EXPECT_EQ(GrMaterialIsValid(Mat(m)), c.valid ? 1u : 0u);
        if (c.message)
            EXPECT_TRUE(Logged(c.message)) << c.message;
        else
            EXPECT_TRUE(g_lines.empty()) << g_lines.front();
    }
    // A missing archive file is silent.
    g_lines.clear();
    char16_t archived[4];
    FileMakeName(0x1234, archived);
    HGrMaterial a = KeepMat(GrMatCreateFromFile(archived, 0, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GrMaterialIsValid(Mat(a)), 0u);
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(GrMatTest, MaterialsOfOneNameShareOneRead) {
    g_files[u"a.hmat"].bytes.assign(kMatImageTwoLayers,
                                    kMatImageTwoLayers + sizeof kMatImageTwoLayers);
    g_ready = false;
    HGrMaterial x = KeepMat(GrMatCreateFromFile(u"a.hmat", 2, m_textures.data(), 0, nullptr, 0));
    HGrMaterial y =
        KeepMat(GrMatCreateFromFile(u"a.hmat", 2, m_textures.data() + 1, 0, nullptr, 0));
    EXPECT_EQ(g_opens, 1u);
    EXPECT_EQ(GrMatFileRecordCount(), 1u);
    EXPECT_EQ(GrMaterialIsReady(Mat(x)), 1u);  // flag bit 1 clear: ready while loading
    EXPECT_EQ(Mat(x)->resolved, 0u);
    g_ready = true;
    // Asking for the render key waits for the data and resolves.
    EXPECT_EQ(DescIdOf(Mat(x)), DescIdOf(Mat(y)));
    EXPECT_EQ(Mat(x)->sortOrder, 11u);
    EXPECT_EQ(g_opens, 1u);
}

}  // namespace
}  // namespace grmat_test

namespace grmat_test {
namespace {

// Every pass of a description is built inside the limit, ends with its end
// record, or is the fallback.
void CheckPasses(uint32_t descId, uint32_t limit, const std::string& what) {
    std::vector<uint32_t> counts;
    for (uint32_t pass = 0; pass < 16; ++pass) {
        Pass p = BuildPass(descId, pass, counts, limit);
        ASSERT_GE(p.count, 2u) << what;
        ASSERT_LE(p.count, limit) << what;
        ASSERT_EQ(p.records.back().alphaOp, 24u) << what;
        if (!p.result) {
            ASSERT_EQ(p.count, 2u) << what;
            ASSERT_EQ(p.isLast, 1u) << what;
        }
        if (p.isLast) return;
    }
    ADD_FAILURE() << what << ": no last pass";
}

TEST_F(GrMatTest, DamagedImagesEndValidOrInTheFallback) {
    // The stored two-layer image and one with three layers of every kind,
    // each byte replaced by a few values, and every truncation.
    const std::vector<uint8_t> two(kMatImageTwoLayers,
                                   kMatImageTwoLayers + sizeof kMatImageTwoLayers);
    const std::vector<uint8_t> three =
        Hmat({Grmt(1, 3, 1, 1, 0), Grsn({{0, 0, 0, 0x9, 0},
                                         {3, 0, 0xFFFFFFFF, 0x200009, 1},
                                         {3, 0xFFFFFFFC, 0, 0x400000, 2}})});
    const uint32_t map[1] = {4};
    for (const std::vector<uint8_t>* base : {&two, &three}) {
        std::vector<std::vector<uint8_t>> images;
        for (size_t i = 0; i < base->size(); ++i)
            for (uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                auto b = *base;
                b[i] = value;
                images.push_back(b);
            }
        for (size_t n = 1; n < base->size(); ++n)
            images.emplace_back(base->begin(), base->begin() + n);
        for (size_t k = 0; k < images.size(); ++k) {
            const auto& b = images[k];
            HGrMaterial m =
                GrMatCreateShader(uint32_t(b.size()), b.data(), 3, m_textures.data(), 1, map, 0);
            GrMaterial* mat = Mat(m);
            ASSERT_EQ(mat->resolved, 1u);
            CheckPasses(mat->description->Id(), 2 + k % 3, "image " + std::to_string(k));
            HandleClose(m);
        }
    }
}

}  // namespace
}  // namespace grmat_test
