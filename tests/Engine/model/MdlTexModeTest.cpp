/*
 * Checks the layer below the model instance: the mode bytes and their key, the tint colour, the
 * effect tables, and the materials built from stage lists. A test usually loads the effect file,
 * acquires a material set for a key and builds the material it expects by hand. Because equal
 * materials are shared, comparing the resolved objects compares the whole descriptions. The effect
 * tables, the texture mode and the default device are shared state, so the order of loading,
 * setting and creating matters. The fixture releases the sets and textures a test has gathered.
 */
#include "Engine/model/MdlTexMode.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Engine/graphics/GrMatDesc.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/model/MdlMat.h"
#include "HmetFixtures.inc"
#include "MdlGrFixture.h"

namespace {

#include "Engine/model/MdlMatImages.inc"

// Sets (value not null) or removes an environment variable of the process.
void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
    // On Windows an empty value removes the variable, so null and an empty string do the same
    // here.
    _putenv_s(name, value ? value : "");
#else
    // The last argument of setenv lets it replace a value that is already there.
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// The four bytes hold distinct modes in falling order with zeros at the end; 0 marks a free place
// and is therefore refused as a mode. The return value tells whether the bytes changed.
TEST(MdlTexModes, AddKeepsTheModesDescendingAndRemoveClosesTheGap) {
    struct Step {
        char op;  // '+' add, '-' remove
        uint32_t mode;
        bool changed;
        uint8_t after[4];
    };
    // Each step starts from the bytes the step before left, so rows cannot be reordered or dropped
    // alone. Adding 2 to the full list 10, 5, 3, 1 pushes out the smallest, while adding 1 to 10,
    // 5, 3, 2 changes nothing.
    const Step steps[] = {
        {'+', 3, true, {3, 0, 0, 0}},      {'+', 5, true, {5, 3, 0, 0}},
        {'+', 10, true, {10, 5, 3, 0}},    {'+', 5, false, {10, 5, 3, 0}},
        {'-', 7, false, {10, 5, 3, 0}},    {'-', 5, true, {10, 3, 0, 0}},
        {'+', 5, true, {10, 5, 3, 0}},     {'+', 1, true, {10, 5, 3, 1}},
        {'+', 0, false, {10, 5, 3, 1}},    {'+', 2, true, {10, 5, 3, 2}},  // drops 1
        {'+', 1, false, {10, 5, 3, 2}},                                    // smaller than all four
        {'+', 255, true, {255, 10, 5, 3}}, {'-', 3, true, {255, 10, 5, 0}},
        {'-', 255, true, {10, 5, 0, 0}},   {'-', 0, false, {10, 5, 0, 0}},
    };
    uint8_t modes[4] = {};
    for (const Step& s : steps) {
        const bool changed =
            s.op == '+' ? MdlTexModesAdd(modes, s.mode) : MdlTexModesRemove(modes, s.mode);
        EXPECT_EQ(changed, s.changed) << s.op << s.mode;
        EXPECT_EQ(std::memcmp(modes, s.after, 4), 0) << s.op << s.mode;
    }
    // The key: the four bytes as a little-endian u32.
    const uint8_t a[4] = {10, 5, 3, 0}, b[4] = {5, 3, 0, 0}, none[4] = {};
    // 10 + (5 << 8) + (3 << 16) = 0x3050A: the largest mode is in the lowest byte.
    EXPECT_EQ(MdlTexModesKey(a), 0x0003050Au);
    EXPECT_EQ(MdlTexModesKey(b), 0x0305u);
    EXPECT_EQ(MdlTexModesKey(none), 0u);
}

// Covers the values for which a plain conversion to an integer would wrap or be undefined: below
// 0, above 1 and NaN. The last counts as 0.
TEST(MdlTexTint, EachComponentTimes255IsTruncatedAndHeldInsideAByte) {
    struct Case {
        float r, g, b;
        uint32_t color;
    } cases[] = {
        {1.0f, 0.5f, 0.0f, 0xFFFF7F00},     // 127.5 -> 127
        {1.004f, 0.0f, 0.0f, 0xFFFF0000},   // 256.02 is held at 255, not wrapped to 0
        {-0.5f, 2.0f, 0.999f, 0xFF00FFFE},  // 254.745 -> 254
        {NAN, 0.2f, 0.1f, 0xFF003319},      // 51 and 25.5 -> 25
    };
    for (const Case& c : cases) {
        // The fourth component is far out of range on purpose; each expected colour still has
        // alpha 0xFF, so it has no influence.
        const float v[4] = {c.r, c.g, c.b, 7.0f};
        EXPECT_EQ(MdlTexTintColor(v), c.color) << c.r << " " << c.g << " " << c.b;
    }
}

// Gathers the material sets and textures a test takes, so that they are given back even if the
// test stops early.
class MdlTexModeTest : public MdlGrTest {
protected:
    void TearDown() override {
        // Sets are released before the textures and before the base fixture takes down what they
        // were built on.
        for (auto& h : m_held) MdlTexReleaseSet(h.first, h.second);
        m_held.clear();
        for (HGrTexture t : m_textures) HandleCloseSafe(t);
        // The variable belongs to the process and would otherwise reach the tests that run later.
        SetEnv("ArtRoot", nullptr);
        MdlGrTest::TearDown();
    }
    // Effect files are stored as stream 0 of their id. Giving a size below that of the data stores
    // a file that is cut short.
    void Store(FileId id, const uint8_t* data, uint32_t size) {
        HFile f = FileOpenStream(nullptr, id, 0, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, data, size), 1u);
        HandleClose(f);
    }
    // An ASSERT in a helper leaves only the helper, so after a failure here the calling test still
    // goes on.
    void LoadMerge() {
        Store(0x3900, kHmetMerge, sizeof(kHmetMerge));
        MdlTexLoadEffects(0x3900, nullptr);
        ASSERT_NE(MdlTexGetEffectTable(1)->data, nullptr);
    }
    // The flags go in for loading the default textures and come back with what the set asks for,
    // such as the tint. The set is released in TearDown, so the caller must not release it.
    MdlTexSet* Acquire(CMdlGeomData* g, uint32_t key, uint32_t* flags, uint32_t coordIndex = 0) {
        HGrTexture t[6] = {};
        MdlTexLoadSlotDefaults(g, 0, t, *flags);
        MdlTexSet* set = nullptr;
        MdlTexAcquireSet(g, key, t, coordIndex, &set, flags);
        m_held.push_back({g, set});
        return set;
    }
    HGrTexture Solid(uint8_t v) {
        // Different values give different colours, 10 for instance {10, 11, 12, 255}, so that
        // materials with swapped or missing textures do not compare equal.
        const uint8_t c[4] = {v, uint8_t(v + 1), uint8_t(v + 2), 255};
        m_textures.push_back(GrTextureCreateSolidColorDefault(c));
        return m_textures.back();
    }
    // The material behind both handles is one (equal materials are shared).
    static bool Same(HGrMaterial a, HGrMaterial b) {
        // Two handles that both resolve to null do not count as the same, or two failed creations
        // would pass as a match.
        GrMaterial* x = GrMaterialResolve(a);
        GrMaterial* y = GrMaterialResolve(b);
        return x != nullptr && x == y;
    }
    // A set is released against the geometry it was acquired for, so the two are kept together.
    std::vector<std::pair<CMdlGeomData*, MdlTexSet*>> m_held;
    std::vector<HGrTexture> m_textures;
};

TEST_F(MdlTexModeTest, TheEffectFileFillsTableBWithItsTexturesAndColours) {
    LoadMerge();
    const MdlEffectTable* b = MdlTexGetEffectTable(1);
    EXPECT_EQ(b->textures.Count(), 1u);
    EXPECT_EQ(b->colours.Count(), 1u);
    EXPECT_NE(b->textures[0], nullptr);
    EXPECT_NE(b->colours[0], nullptr);
    EXPECT_EQ(MdlTexGetEffectTable(0)->data, nullptr);  // no path: table A stays empty
    // Loading with id 0 empties table B again, along with its textures.
    MdlTexLoadEffects(0, nullptr);
    EXPECT_EQ(MdlTexGetEffectTable(1)->data, nullptr);
    EXPECT_EQ(MdlTexGetEffectTable(1)->textures.Count(), 0u);
}

TEST_F(MdlTexModeTest, AMissingOrDamagedEffectFileLeavesTheTableEmptyWithOneLine) {
    MdlTexSetDefaults();  // 206255 is not in the archive
    // The line gives the id as six hexadecimal digits: 206255 is 0x0325af.
    EXPECT_TRUE(Logged(u"ModelEffectsInitialize() failed on file '0x0325af'"));
    EXPECT_EQ(MdlTexGetEffectTable(1)->data, nullptr);
    EXPECT_EQ(MdlTexGetEffectTable(1)->bytes.Count(), 0u);
    // A file cut short: the same line, nothing kept.
    Store(0x3901, kHmetMerge, 100);
    // Only the first 100 bytes are in the archive, so the file opens but its content is not
    // complete.
    MdlTexLoadEffects(0x3901, nullptr);
    EXPECT_TRUE(Logged(u"ModelEffectsInitialize() failed on file '0x003901'"));
    EXPECT_EQ(MdlTexGetEffectTable(1)->data, nullptr);
    EXPECT_EQ(MdlTexGetEffectTable(1)->bytes.Count(), 0u);
}

TEST_F(MdlTexModeTest, TheArtRootComesFromTheEnvironmentAtEachLoad) {
    Store(0x3900, kHmetMerge, sizeof(kHmetMerge));
    SetEnv("ArtRoot", "D:\\Art\\");
    // The variable is read during the load, so it has to be set before this call.
    MdlTexLoadEffects(0x3900, nullptr);
    EXPECT_EQ(std::u16string(MdlTexGetArtRoot()), u"D:\\Art\\");
    // A failed load keeps the root.
    SetEnv("ArtRoot", nullptr);
    // Nothing is stored under 0x3999. The variable is already gone, so the old root can only still
    // be there because the failed load left it alone.
    MdlTexLoadEffects(0x3999, nullptr);
    EXPECT_EQ(std::u16string(MdlTexGetArtRoot()), u"D:\\Art\\");
    // The first load that succeeds without the variable puts the default root in place.
    MdlTexLoadEffects(0x3900, nullptr);
    EXPECT_EQ(std::u16string(MdlTexGetArtRoot()), u"C:\\art\\");
}

TEST_F(MdlTexModeTest, MergeAppendsTheKeysStagesUpToSixteen) {
    LoadMerge();
    const MdlEffectTable* b = MdlTexGetEffectTable(1);
    struct Case {
        uint32_t key, before, after, outFlags;
        HGrTexture texture;
        uint32_t c;
    } cases[] = {
        {0x0A, 1, 2, MDL_INST_TINT, b->colours[0], 0},              // a colour stage, tints
        {0x0305, 1, 2, MDL_INST_TEX_TRANSFORM, b->textures[0], 7},  // C = coordinate index
        {0x14, 10, 16, 0, nullptr, 0},                              // 20 stages cut at 16
    };
    for (const Case& c : cases) {
        MdlStageList list;
        // Starts with stages already in the list, so that the merge is seen to append and not to
        // overwrite. With 10 in place and 20 to come, only 6 fit below the limit of 16.
        list.n = c.before;
        uint32_t out = 0;
        const void* entry = nullptr;
        // The 7 is the coordinate index. It turns up as C in the stage with the texture transform,
        // while the colour stage keeps C at 0.
        ASSERT_EQ(pMdlTexMergeEffect(b, c.key, &list, 7, &out, &entry), 1u) << c.key;
        EXPECT_NE(entry, nullptr);
        EXPECT_EQ(list.n, c.after) << c.key;
        EXPECT_EQ(out, c.outFlags) << c.key;
        // The first stage added sits at the old count, for example at index 1 when one stage was
        // there.
        EXPECT_EQ(list.tex[c.before], c.texture) << c.key;
        EXPECT_EQ(list.op[c.before], 0u) << c.key;  // file operation 13
        EXPECT_EQ(list.c[c.before], c.c) << c.key;
    }
    MdlStageList list;
    uint32_t out = 0;
    // Starts as something other than null, so that the null check below proves that a failed
    // search clears it.
    const void* entry = &out;
    EXPECT_EQ(pMdlTexMergeEffect(b, 0x0B, &list, 0, &out, &entry), 0u);
    EXPECT_EQ(list.n, 0u);
    EXPECT_EQ(entry, nullptr);
    // A table without data finds nothing, even for a key that the other table holds.
    EXPECT_EQ(pMdlTexMergeEffect(MdlTexGetEffectTable(0), 0x0A, &list, 0, &out, &entry), 0u);
}

TEST_F(MdlTexModeTest, AnEffectSetMergesItsKeyIntoEachRecordAndAsksForTheTint) {
    LoadMerge();
    auto [g, a] = Load(0xF201, "basic");
    uint32_t flags = 0;
    MdlTexSet* set = Acquire(g, 0x0A, &flags);
    EXPECT_EQ(flags & MDL_INST_TINT, uint32_t(MDL_INST_TINT));
    // Expected: the record's own stage, then the effect's colour stage
    // {colour 0, operation 0, A 0, B 0, C 0}; flags = key flag 0x2 | word 0.
    HGrTexture t[6] = {};
    MdlStageList list;
    // Lets the code under test build the record's own stage, so that only the appended one is
    // written by hand.
    pMdlTexStageList(g, MdlTexRecordTextures(g), 0, 0, t, &list);
    ASSERT_EQ(list.n, 1u);
    // Only the texture is filled in; the operation, A, B and C of this stage are expected to be 0
    // already.
    list.tex[1] = MdlTexGetEffectTable(1)->colours[0];
    list.n = 2;
    const uint32_t* rec = g->materialRecords;
    // The record's blend flags and its sort order word follow the stages, so the merge must not
    // change either.
    HGrMaterial want = GrMatCreate(2, list.tex, list.op, list.a, list.b, list.c,
                                   0x2 | rec[MDL_MAT_BLEND_FLAGS], rec[MDL_MAT_SORT_ORDER]);
    EXPECT_TRUE(Same(set->materials[0], want));
    HandleClose(want);
    // A key the file lacks: the fallback material, logged.
    uint32_t other = 0;
    // A missing key still gives a usable set: its materials are the fallback, and no flag is asked
    // for.
    MdlTexSet* missing = Acquire(g, 0x0B, &other);
    EXPECT_TRUE(Same(missing->materials[0], pMdlTexGetBuiltins().matFallback));
    EXPECT_TRUE(Logged(u"no effect found for 0xb"));
    EXPECT_EQ(other, 0u);
}

TEST_F(MdlTexModeTest, BinaryMaterialsTakeTheKeysEntryOrTheirOwnFile) {
    LoadMerge();
    auto [g, a] = Load(0xF202, "tex-binary");
    ASSERT_EQ(g->namedCount, 1u);
    // The shader constant slot that the expected materials below bind the animated value to.
    const uint32_t slot = g->refRecords[0].zero;
    const uint32_t k = g->materialCount;  // the binary record's place in the set
    const MdlEffectTable* b = MdlTexGetEffectTable(1);

    // Key 0x0A: material file 0x3700 over effect texture 0 and own reference 0;
    // the animation value 1 (+ the record's first, 0) names record 1.
    uint32_t flags = 0;
    // With a key, the effect's entry replaces the material file, the textures and the list of
    // animation values of the binary record.
    MdlTexSet* set = Acquire(g, 0x0A, &flags);
    const HGrTexture* own = MdlTexRecordTextures(g);
    ASSERT_NE(own, nullptr);
    char16_t file[4];
    FileMakeName(0x3700, file);
    // The order counts: the effect's texture comes first, then the record's own.
    const HGrTexture keyed[2] = {b->textures[0], own[0]};
    HGrMaterial want =
        GrMatCreateFromFile(file, 2, keyed, 1, &slot, g->named[0].blendFlags | 0x2 | 0x4000);
    EXPECT_TRUE(Same(set->materials[k], want));
    HandleClose(want);
    EXPECT_NE(set->entries[k], nullptr);
    // The range runs from rangeStart up to but not including rangeEnd, so a difference of 1 means
    // one animation record.
    ASSERT_EQ(set->rangeEnd[k] - set->rangeStart[k], 1u);
    EXPECT_EQ(set->indexList[set->rangeStart[k]], 1u);

    // Key 0: the record's own file and references, its records 0 and 1.
    uint32_t flags0 = 0;
    MdlTexSet* plain = Acquire(g, 0, &flags0);
    FileMakeName(0x3500, file);
    const HGrTexture mine[2] = {own[0], own[1]};
    want = GrMatCreateFromFile(file, 2, mine, 1, &slot, g->named[0].blendFlags | 0x2 | 0x4000);
    EXPECT_TRUE(Same(plain->materials[k], want));
    HandleClose(want);
    // No entry, because key 0 takes nothing from the effect table; above, key 0x0A left one.
    EXPECT_EQ(plain->entries[k], nullptr);
    ASSERT_EQ(plain->rangeEnd[k] - plain->rangeStart[k], 2u);
    EXPECT_EQ(plain->indexList[plain->rangeStart[k] + 1], 1u);

    // Key 0x0305 names no material for 0x3500; key 1 is not in the file.
    uint32_t flags1 = 0;
    // This key is in the file but has no entry for the material, so the logged line names the
    // material. The key tried after it is missing altogether and gets the general line.
    MdlTexSet* none = Acquire(g, 0x0305, &flags1);
    EXPECT_TRUE(Same(none->materials[k], pMdlTexGetBuiltins().matFallback));
    EXPECT_TRUE(Logged(u"binary material 0x3500 lacks effect entry for for 0x305"));
    uint32_t flags2 = 0;
    MdlTexSet* alpha = Acquire(g, MDL_TEX_KEY_TRANSLUCENT, &flags2);
    EXPECT_TRUE(Same(alpha->materials[k], pMdlTexGetBuiltins().matFallback));
    EXPECT_TRUE(Logged(u"no effect found for 0x1"));
    // A fallback material has nothing to animate, so its range is empty.
    EXPECT_EQ(alpha->rangeEnd[k], alpha->rangeStart[k]);
}

// Each form accepts only stage lists of one pattern and otherwise gives null. The expected
// materials are written out by hand, so a change in a form's words, operations or blend mode shows
// up here.
TEST_F(MdlTexModeTest, TranslucentFormsFollowTheirStagePatterns) {
    const HGrTexture t0 = Solid(10), t1 = Solid(20), t2 = Solid(30);
    const uint32_t flags = 0x80;
    // Two stages, operations 0 and 5, A1 lit: one pass, textures swapped.
    MdlStageList two;
    two.n = 2;
    two.tex[0] = t0, two.tex[1] = t1;
    two.op[0] = 0, two.op[1] = 5;
    two.a[0] = 0x1, two.a[1] = 0x26;
    two.b[1] = 1;
    {
        // The second stage moves to the front with its A and B, so B becomes {1, 0}. The bits of
        // 0x7B are cleared from A: 0x26 becomes 0x04 and 0x1 becomes 0.
        HGrMaterial m = pMdlTexTranslucentTwoStage(two, flags, 0);
        const uint32_t pass = 7, count = 2, words[2] = {0xC03, 9}, ops[2] = {13, 19},
                       second[2] = {0, 0}, a[2] = {0x26 & ~0x7Bu, 0x1 & ~0x7Bu}, b[2] = {1, 0},
                       c[2] = {0, 0};
        const HGrTexture tex[2] = {t1, t0};
        HGrMaterial want =
            GrMatCreateMultiPass(1, &pass, &count, 2, words, tex, ops, second, a, b, c, flags, 11);
        EXPECT_TRUE(Same(m, want));
        HandleClose(m);
        HandleClose(want);
    }
    // Three stages of operation 3 without bits 0-2: operations 4, A | 0x12.
    MdlStageList swap;
    swap.n = 3;
    swap.tex[0] = t0, swap.tex[1] = t1, swap.tex[2] = t2;
    swap.op[0] = swap.op[1] = swap.op[2] = 3;
    swap.a[0] = 0x8, swap.a[1] = 0x10, swap.a[2] = 0;
    for (uint32_t recordBlend : {0u, 11u}) {
        HGrMaterial m = pMdlTexTranslucentSwapOp(swap, flags, recordBlend);
        // Each A gains 0x12: 0x8 becomes 0x1A, while 0x10 and 0 both become 0x12. A record with
        // blend 11 gets mode 15, any other tested here mode 11.
        const uint32_t ops[3] = {4, 4, 4}, a[3] = {0x1A, 0x12, 0x12};
        HGrMaterial want =
            GrMatCreate(3, swap.tex, ops, a, swap.b, swap.c, flags, recordBlend == 11 ? 15 : 11);
        EXPECT_TRUE(Same(m, want)) << recordBlend;
        HandleClose(m);
        HandleClose(want);
    }
    // Up to four stages, the first lit: a stage holding 0x200022 is left out.
    MdlStageList multi;
    multi.n = 3;
    multi.tex[0] = t0, multi.tex[1] = t1, multi.tex[2] = t2;
    multi.op[0] = 0, multi.op[1] = 13, multi.op[2] = 14;
    multi.a[0] = 0x22 | 0x40000, multi.a[1] = 0x200022, multi.a[2] = 0x80;
    {
        HGrMaterial m = pMdlTexTranslucentMultiPass(multi, flags, 0);
        // Two of the three stages are left, t0 and t2. The A of the first becomes 0, while the
        // 0x80 of the last is kept.
        const uint32_t pass = 7, count = 2, words[2] = {0x621, 1}, ops[2] = {13, 14},
                       second[2] = {13, 16}, a[2] = {0, 0x80}, b[2] = {0, 0}, c[2] = {0, 0};
        const HGrTexture tex[2] = {t0, t2};
        HGrMaterial want =
            GrMatCreateMultiPass(1, &pass, &count, 2, words, tex, ops, second, a, b, c, flags, 11);
        EXPECT_TRUE(Same(m, want));
        HandleClose(m);
        HandleClose(want);
    }
    // Lists that fit no pattern.
    MdlStageList five = multi;
    // Only the count differs from the list accepted above, so it is the fifth stage that makes the
    // form refuse.
    five.n = 5;
    EXPECT_EQ(pMdlTexTranslucentMultiPass(five, flags, 0), nullptr);
    EXPECT_EQ(pMdlTexTranslucentTwoStage(multi, flags, 0), nullptr);
    MdlStageList lowBits = swap;
    // Bit 0 in a single stage is enough to break the pattern of the swap form.
    lowBits.a[1] = 0x1;
    EXPECT_EQ(pMdlTexTranslucentSwapOp(lowBits, flags, 0), nullptr);
    // A back end that cannot prepare the shaders: the form gives nothing.
    RecCfg(3).precacheStatus = 7;
    // The same list gave a material above, so null can only come from the failing shaders.
    EXPECT_EQ(pMdlTexTranslucentTwoStage(two, flags, 0), nullptr);
    RecCfg(3).precacheStatus = 0;
}

// Blend 11 decides on its own. For other blends the operation does: 1, 2, 7 and 8 give 15 and the
// others tried give 11.
TEST_F(MdlTexModeTest, TranslucentBlendModeIs15ForBlend11AndOperations1278) {
    struct Case {
        uint32_t blend, op, mode;
    } cases[] = {{11, 0, 15}, {0, 1, 15}, {0, 2, 15}, {0, 7, 15},
                 {0, 8, 15},  {0, 0, 11}, {0, 3, 11}, {2, 5, 11}};
    for (const Case& c : cases)
        EXPECT_EQ(pMdlTexTranslucentBlendMode(c.blend, c.op), c.mode) << c.blend << " " << c.op;
}

// What is built depends on two bits of device setting 18, so the test goes through three devices:
// one with 0x1000 only, one with neither bit and one with both 0x1000 and 0x80.
TEST_F(MdlTexModeTest, BlendShaderRecordsUseTheImagesTheProgramOrThePasses) {
    const HGrTexture t0 = Solid(40), t1 = Solid(50), t2 = Solid(60);
    MdlStageList list;
    list.n = 2;
    list.tex[0] = t0, list.tex[1] = t1;
    list.a[1] = 0x5;
    // The test device reports 0x1000 without 0x80 (0x181000): the built-in
    // images over the stage textures in order, matImageBlend2B for blend
    // mode 2 unless translucent, matImageBlend3 for three stages whose third
    // operation is 14 in texture mode 1.
    GrDevSelectMode(m_devices[0], GR_MODE_WINDOWED);
    // 0x181000 & 0x1080 is 0x1000, which is the case for the built-in images.
    ASSERT_EQ(GrDevGetSetting(nullptr, 18), 0x181000u);
    MdlStageList three = list;
    three.n = 3;
    three.tex[2] = t2;
    three.op[2] = 14;
    // Differs from the list before it only in the third operation, which shows that this alone
    // rules out the three-stage image.
    MdlStageList otherOp = three;
    otherOp.op[2] = 13;
    const struct {
        const char* what;
        const MdlStageList* stages;
        uint32_t blend, translucent, mode;
        const uint8_t* image;  // null: not an image
        uint32_t size;
    } cases[] = {
        {"two", &list, 0, 0, 1, kMatImageBlend2, sizeof kMatImageBlend2},
        {"two, blend 2", &list, 2, 0, 1, kMatImageBlend2B, sizeof kMatImageBlend2B},
        {"two, blend 2, translucent", &list, 2, 1, 1, kMatImageBlend2, sizeof kMatImageBlend2},
        {"two, mode 0", &list, 0, 0, 0, kMatImageBlend2, sizeof kMatImageBlend2},
        {"three", &three, 0, 0, 1, kMatImageBlend3, sizeof kMatImageBlend3},
        {"three, mode 0", &three, 0, 0, 0, nullptr, 0},
        {"three, third op 13", &otherOp, 0, 0, 1, nullptr, 0},
    };
    // The mode is a global setting; it is kept here and put back after the loop.
    const uint32_t mode = MdlTexGetMode();
    for (const auto& c : cases) {
        MdlTexSetMode(c.mode);
        HGrMaterial m =
            pMdlTexCreateBlendMaterial(*c.stages, 0x80, c.blend, nullptr, c.translucent);
        ASSERT_NE(m, nullptr) << c.what;
        if (c.image) {
            HGrMaterial want =
                GrMatCreateShader(c.size, c.image, c.stages->n, c.stages->tex, 0, nullptr, 0x80);
            EXPECT_TRUE(Same(m, want)) << c.what;
            HandleClose(want);
        } else {
            // Where no image fits, only the kind of material is checked: it must not come from an
            // image or a file.
            EXPECT_FALSE(GrMaterialResolve(m)->description->IsFileBased()) << c.what;
        }
        HandleClose(m);
    }
    MdlTexSetMode(mode);
    // A device without 0x1000: one pass of stage 1 alone.
    RecCfg(3).caps = {{18, 0}};
    // The capabilities are changed before the device is created, and the new device is made the
    // default because the setting is read from the default one.
    HGrDevice bare = Create();
    GrDevSetDefault(bare);
    GrDevSelectMode(bare, GR_MODE_WINDOWED);
    ASSERT_EQ(GrDevGetSetting(nullptr, 18) & 0x1080u, 0u);
    for (uint32_t blend : {0u, 2u}) {
        HGrMaterial m = pMdlTexCreateBlendMaterial(list, 0x80, blend, nullptr, 0);
        // Stage 0 is dropped and stage 1 goes in with its own A of 0x5, B and C. Blend 2 expects
        // pass word 0, and blend 0 expects 7.
        const uint32_t pass = blend == 2 ? 0 : 7, count = 1, word = 0x603, op = 14, second = 14;
        HGrMaterial want = GrMatCreateMultiPass(1, &pass, &count, 1, &word, &t1, &op, &second,
                                                &list.a[1], &list.b[1], &list.c[1], 0x80, blend);
        EXPECT_TRUE(Same(m, want)) << blend;
        HandleClose(m);
        HandleClose(want);
    }
    // A device with both bits: the blend program over the two textures.
    uint32_t flags = 0;
    auto [g, a] = Load(0xF203, "basic");
    // Called for its side effect; the set itself is not used and is released in TearDown.
    Acquire(g, 0, &flags);  // the built-in resources
    RecCfg(3).caps = {{18, 0x1080}};
    HGrDevice second = Create();
    GrDevSetDefault(second);
    GrDevSelectMode(second, GR_MODE_WINDOWED);
    ASSERT_EQ(GrDevGetSetting(nullptr, 18) & 0x1080u, 0x1080u);
    // A fresh list, as the one used above has an A value of 0x5 in its second stage.
    MdlStageList plain;
    plain.n = 2;
    plain.tex[0] = t0, plain.tex[1] = t1;
    HGrMaterial m = pMdlTexCreateBlendMaterial(plain, 0x80, 0, nullptr, 0);
    ASSERT_NE(m, nullptr);
    // The 0x80 passed in has to survive next to the bits 0x1800000. Other bits may be set as well,
    // since only these are compared.
    EXPECT_EQ(GrMaterialResolve(m)->flags & 0x1800080u, 0x1800080u);
    HandleClose(m);
}

}  // namespace
