// Materials and their descriptions as the back ends read them: the records
// of layered, file, multi-pass and program descriptions through callback
// slot 23, the fallback pass, sharing, file checks, programs and constants.
// Expected records are worked out by hand from the stage and args rules.

#include "Engine/graphics/GrMatConst.h"
#include "GrMatFixture.h"

namespace grmat_test {
namespace {

// kNone marks a texture, transform or program field that holds nothing. kWild stands in the uvSet
// of a built end record, and in its args too when the pass comes from a multi-pass or program
// description.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kWild = 0x7FFFFFFFu;

TEST_F(GrMatTest, OneLayerGivesOneTextureStageAndThePassEnd) {
    const uint32_t op = 0, flags = 0x9;
    // The null arrays are the UV sets and transforms. Without them the stage reads UV set 0 and
    // has no transform, as the expected record shows.
    HGrMaterial m = KeepMat(GrMatCreate(1, m_textures.data(), &op, &flags, nullptr, nullptr, 0, 0));
    std::vector<uint32_t> counts;
    Pass p = BuildPass(DescIdOf(Mat(m)), 0, counts);
    EXPECT_EQ(p.result, 1u);
    EXPECT_EQ(p.isLast, 1u);
    // Translated flags 0x4; source bit 3 adds 0x20000; op 0 leaves 0x8000000 clear.
    EXPECT_EQ(p.descFlags, 0x20004u);
    // Fields run in the order args, colour op, alpha op, stage flags, texture, UV set, transform,
    // pixel program, vertex program. Layer flags 0x9 are combine bit 0 and colour source bit 3:
    // the first gives colour op 3, the second args 0x101. Alpha op 24 marks the end record.
    const std::vector<GrMatStage> want = {{0x101, 3, 16, 0x9, 0, 0, kNone, kNone, kNone},
                                          {0, 0, 24, 0, kNone, kWild, kNone, kNone, kNone}};
    EXPECT_EQ(p.records, want);
    EXPECT_EQ(GrDdiCallbackTable().materialIsFileBased(DescIdOf(Mat(m))), 0u);
}

TEST_F(GrMatTest, LayeredDescriptionFlags) {
    // set lists bits that must be on and clear bits that must be off. A bit in neither mask is not
    // checked, so a row pins down just the rule it is about.
    struct Case {
        std::vector<uint32_t> ops, flags;
        uint32_t set, clear;
    } cases[] = {
        {{0}, {0}, 0, 0x8000000},
        {{5}, {0x40000}, 0x8000000, 0x4000000},                       // op 5 keeps bit 18: opaque
        {{5, 5}, {0x40000, 0}, 0x8000000 | 0x4000000 | 0x400000, 0},  // a layer lacks it
        {{3}, {0x40000}, 0x8000000 | 0x4000000, 0x400000},            // op 3 drops bit 18
        {{7, 2}, {0, 0}, 0x8000000, 0x4000000},  // last op 2: never translucent
    };
    for (const Case& c : cases) {
        HGrMaterial m = KeepMat(GrMatCreate(uint32_t(c.ops.size()), m_textures.data(), c.ops.data(),
                                            c.flags.data(), nullptr, nullptr, 0, 0));
        uint32_t id, flags, set, mflags, order;
        GrMaterialGetProgramInfo(Mat(m), &id, &flags, &set, &mflags, &order);
        EXPECT_EQ(flags & c.set, c.set) << c.ops[0] << " " << std::hex << flags;
        EXPECT_EQ(flags & c.clear, 0u) << c.ops[0] << " " << std::hex << flags;
    }
}

TEST_F(GrMatTest, EqualMaterialsAndDescriptionsAreShared) {
    const uint32_t ops[2] = {0, 3};
    // Every call keeps its handle, also when the material turns out to be shared, so comparing
    // pointers is valid until teardown: nothing made here is freed in between.
    auto make = [&](uint32_t flags, uint32_t blend) {
        return Mat(KeepMat(
            GrMatCreate(2, m_textures.data(), ops, nullptr, nullptr, nullptr, flags, blend)));
    };
    GrMaterial* a = make(0, 2);
    EXPECT_EQ(make(0, 2), a);
    // The sort order belongs to the material's key but not to the description's, so a and b differ
    // while pointing to one description.
    GrMaterial* b = make(0, 3);  // another sort order: its own material
    EXPECT_NE(b, a);
    EXPECT_EQ(b->description, a->description);
    // The material is keyed by the flags as passed, the description by their translated form. A
    // bit that the translation drops therefore separates the materials alone.
    GrMaterial* c = make(0x2000, 2);  // flag bit 13 is not translated
    EXPECT_NE(c, a);
    EXPECT_EQ(c->description, a->description);
    EXPECT_EQ(c->textureSet, a->textureSet);
    // Bit 7 turns the 0x4 of the translated word into 0x10, which is enough for a new description.
    GrMaterial* d = make(0x80, 2);                       // bit 7 changes the description
    EXPECT_NE(make(0, 1)->description, a->description);  // blend 1 adds 0x2000
    EXPECT_NE(d->description, a->description);
}

TEST_F(GrMatTest, MultiPassBlendsAreTranslated) {
    const uint32_t blends[6] = {17, 18, 19, 20, 21, 22};
    // One stage per pass, so entry i of the stage arrays below belongs to pass i.
    const uint32_t stages[6] = {1, 1, 1, 1, 1, 1};
    const uint32_t args[6] = {1, 1, 1, 1, 1, 1};
    const uint32_t colorOps[6] = {3, 3, 3, 3, 3, 3}, alphaOps[6] = {16, 16, 16, 16, 16, 16};
    HGrTexture tex[6];
    for (auto& t : tex) t = m_textures[0];
    tex[1] = nullptr;  // a stage without a texture
    HGrMaterial m = KeepMat(GrMatCreateMultiPass(6, blends, stages, 6, args, tex, colorOps,
                                                 alphaOps, nullptr, nullptr, nullptr, 0, 0));
    const uint32_t id = DescIdOf(Mat(m));
    // The translation is not a plain subtraction: 17 and 18 become 1 and 2, 19 and 20 become 4 and
    // 5, 21 and 22 become 7 and 8.
    const uint32_t want[6] = {1, 2, 4, 5, 7, 8};
    std::vector<uint32_t> counts;
    for (uint32_t pass = 0; pass < 6; ++pass) {
        // counts is carried through the loop, so each pass sees the real sizes of those before it.
        // Two records are one stage plus the end record.
        Pass p = BuildPass(id, pass, counts);
        ASSERT_EQ(p.count, 2u);
        EXPECT_EQ(p.records[1].colorOp, want[pass]) << pass;
        EXPECT_EQ(p.records[1].alphaOp, 24u);
        EXPECT_EQ(p.records[1].args, kWild);
        EXPECT_EQ(p.isLast, pass == 5 ? 1u : 0u);
    }
    // Textures are numbered in order of appearance; the stage without one has none.
    std::vector<uint32_t> c2;
    // Passes 0 and 2 use the same texture handle but get numbers 0 and 1: a repeated texture takes
    // a new number, and the empty stage of pass 1 uses none up.
    EXPECT_EQ(BuildPass(id, 0, c2).records[0].texture, 0u);
    EXPECT_EQ(BuildPass(id, 1, c2).records[0].texture, kNone);
    EXPECT_EQ(BuildPass(id, 2, c2).records[0].texture, 1u);
    // A buffer smaller than the stored pass (two stages and the end) gets the fallback.
    const uint32_t two = 2;
    HGrMaterial m2 = KeepMat(GrMatCreateMultiPass(1, blends, &two, 2, args, tex, colorOps, alphaOps,
                                                  nullptr, nullptr, nullptr, 0, 0));
    std::vector<uint32_t> c3;
    // The pass needs three records and the limit is 2. The result is 0, yet the buffer is still
    // filled with a usable stage and end record, so a caller must look at the result to tell the
    // two apart.
    Pass small = BuildPass(DescIdOf(Mat(m2)), 0, c3, 2);
    EXPECT_EQ(small.result, 0u);
    EXPECT_EQ(small.records[1].alphaOp, 24u);
    // The limit for pass 0 is written afresh by BuildPass, so reusing c3 after the failure does no
    // harm. Three is an exact fit.
    EXPECT_EQ(BuildPass(DescIdOf(Mat(m2)), 0, c3, 3).count, 3u);
}

TEST_F(GrMatTest, FileMaterialAgainstItsTextures) {
    const std::vector<uint8_t> four(kMatImageFourTextures,
                                    kMatImageFourTextures + sizeof kMatImageFourTextures);
    // Too few textures or map entries make the material invalid; too many are reported with the
    // same wording but leave it valid. A null message means that nothing at all may be logged.
    struct Case {
        uint32_t textures;
        std::vector<uint32_t> map;
        const char* message;
        bool valid;
    } cases[] = {
        {4, {0, 1, 2}, nullptr, true},
        {3, {0, 1, 2}, "Material expected 4 textures but got 3.", false},
        {5, {0, 1, 2}, "Material expected 4 textures but got 5.", true},
        {4, {0, 1}, "Embedded material expected 3 texture transform indices but got 2.", false},
        {4,
         {0, 1, 2, 3},
         "Embedded material expected 3 texture transform indices but got 4.",
         true},
    };
    for (const Case& c : cases) {
        // Without this a message from an earlier row could satisfy the check of a later one, since
        // two rows differ just in the number at the end.
        g_lines.clear();
        GrMaterial* m = Mat(Shader(four, c.textures, c.map));
        // Resolved means that the check against the image has been made, not that it succeeded;
        // the invalid rows expect 1 as well.
        EXPECT_EQ(m->resolved, 1u);
        EXPECT_EQ(GrMaterialIsValid(m), c.valid ? 1u : 0u) << c.textures;
        if (c.message)
            EXPECT_TRUE(Logged(c.message)) << c.message;
        else
            EXPECT_TRUE(g_lines.empty());
        if (c.valid) {
            EXPECT_EQ(m->sortOrder, 5u);
            // A surplus map entry still counts: with {0, 1, 2, 3} the material reports four slots
            // although the image expects three.
            EXPECT_EQ(GrMaterialGetSlotCount(m), c.map.size() == 4 ? 4u : 3u);
        }
    }
}

TEST_F(GrMatTest, FileWithoutLayersHandsOutTheFallbackPass) {
    GrMaterial* m =
        Mat(Shader({kMatImageFourTextures, kMatImageFourTextures + sizeof kMatImageFourTextures}, 4,
                   {0, 1, 2}));
    const uint32_t id = DescIdOf(m);
    EXPECT_EQ(GrDdiCallbackTable().materialIsFileBased(id), 1u);
    std::vector<uint32_t> counts;
    Pass p = BuildPass(id, 0, counts);
    // Result 0 and isLast 1 together let a caller that loops until the last pass finish after this
    // one.
    EXPECT_EQ(p.result, 0u);
    EXPECT_EQ(p.isLast, 1u);
    // Unlike a built pass, the fallback has args 16 on its stage and kNone, not kWild, as the UV
    // set of both records.
    const std::vector<GrMatStage> fallback = {{16, 0, 16, 0, kNone, kNone, kNone, kNone, kNone},
                                              {0, 0, 24, 0, kNone, kNone, kNone, kNone, kNone}};
    EXPECT_EQ(p.records, fallback);
    // The 'DX9S' chunk is handed over as stored, tag first.
    uint32_t flags = 0, mapCount = 0;
    const uint32_t* map = nullptr;
    auto* chunk = static_cast<const uint8_t*>(
        GrDdiCallbackTable().materialFindChunk(id, kGrMatTagDx9s, &flags, &mapCount, &map));
    ASSERT_NE(chunk, nullptr);
    // The returned pointer is at the chunk's tag, so the size is 4 bytes in and the body starts at
    // 8.
    EXPECT_EQ(ByteLoad32(chunk + 4), 1490u);
    EXPECT_EQ(mapCount, 3u);
    EXPECT_EQ(flags & 0x4000, 0x4000u);
    // Texture masks of the detail levels: {0, 0, 15, 15}.
    HGrDevice dev = Create();
    const uint32_t devId = GrDevResolve(dev)->Id();
    // Level 1 has mask 0 and marks nothing; level 2 has mask 15, binary 1111, and marks all four
    // textures. Level 1 is tried first, while the device's used count is still 0.
    GrMatMarkTexturesUsed(m, devId, 1, 0.0f);
    EXPECT_EQ(GrIdUsedCount(devId), 0u);
    GrMatMarkTexturesUsed(m, devId, 2, 0.0f);
    EXPECT_EQ(GrIdUsedCount(devId), 4u);
}

TEST_F(GrMatTest, FileLayersBuildPasses) {
    GrMaterial* m =
        Mat(Shader({kMatImageTwoLayers, kMatImageTwoLayers + sizeof kMatImageTwoLayers}, 2));
    EXPECT_EQ(GrMaterialIsValid(m), 1u);
    EXPECT_EQ(m->sortOrder, 11u);
    EXPECT_EQ(GrMaterialGetTexSetCount(m), 2u);
    const uint32_t id = DescIdOf(m);
    std::vector<uint32_t> counts;
    // The limit of 8 put in for pass 0 comes back as 2. That value has to stay in counts, because
    // building pass 1 checks it against what pass 0 needs.
    Pass p0 = BuildPass(id, 0, counts);
    EXPECT_EQ(p0.descFlags, 0x4420000u);
    // Layer flags 0xCA read as 0x192: combine op 13 with alpha source bit 4;
    // op 7 (file code 6) cannot be followed, so each layer is a pass.
    const std::vector<GrMatStage> want0 = {{0x203, 0, 13, 0x192, 0, 0, kNone, kNone, kNone},
                                           {0, 7, 24, 0, kNone, kWild, kNone, kNone, kNone}};
    EXPECT_EQ(p0.records, want0);
    EXPECT_EQ(p0.isLast, 0u);
    Pass p1 = BuildPass(id, 1, counts);
    // Same stage as before with the second layer's texture and UV set, both 1. Texture numbers run
    // on across passes and do not restart at 0.
    const std::vector<GrMatStage> want1 = {{0x203, 0, 13, 0x192, 1, 1, kNone, kNone, kNone},
                                           {0, 7, 24, 0, kNone, kWild, kNone, kNone, kNone}};
    EXPECT_EQ(p1.records, want1);
    EXPECT_EQ(p1.isLast, 1u);
}

TEST_F(GrMatTest, LayerTransformsGoThroughTheMap) {
    auto image = [](uint32_t transform) {
        // One layer with op 0, UV set 0, flags 0x9 and texture 0, so that the transform index is
        // the one thing that varies between the two images.
        return Hmat({Grmt(1, 1, 1, 1, 0), Grsn({{0, 0, transform, 0x9, 0}})});
    };
    // Index 0 maps to slot 5.
    GrMaterial* ok = Mat(Shader(image(0), 1, {5}));
    EXPECT_EQ(GrMaterialIsValid(ok), 1u);
    std::vector<uint32_t> counts;
    Pass p = BuildPass(DescIdOf(ok), 0, counts);
    EXPECT_EQ(p.result, 1u);
    // The record carries the mapped slot and not the index stored in the layer.
    EXPECT_EQ(p.records[0].transform, 5u);
    // Index 1 is beyond the one-entry map: the material is invalid and its
    // description answers the fallback pass.
    GrMaterial* bad = Mat(Shader(image(1), 1, {5}));
    EXPECT_EQ(GrMaterialIsValid(bad), 0u);
    EXPECT_EQ(GrMaterialIsReady(bad), 0u);
    // The cast relies on the material having been made from an image. An invalid material still
    // has its description, so a back end can go on asking for passes by id.
    GrMatFileDesc* desc = static_cast<GrMatFileDesc*>(bad->description);
    std::vector<uint32_t> c2;
    EXPECT_EQ(BuildPass(desc->Id(), 0, c2).result, 0u);
}

TEST_F(GrMatTest, ProgramsAndProgramMaterials) {
    const uint32_t tokens[2] = {0xFFFF0101u, 0x0000FFFFu};
    const char* names1[] = {"grOne"};
    const char* names2[] = {"grCamera", "grFogColor"};
    // p1 and p2 have equal kind and tokens and differ in names alone, so they lead to one program
    // that keeps the names of p1. v has the same tokens but another kind, and is a program of its
    // own.
    HGrMaterialProgram p1 = GrMatProgramCreate(0, 8, tokens, 1, names1);
    HGrMaterialProgram p2 = GrMatProgramCreate(0, 8, tokens, 2, names2);
    HGrMaterialProgram v = GrMatProgramCreate(1, 8, tokens, 0, nullptr);
    GrIdObject* pixel = GrIdLookupHandle(GR_ID_PIXEL_PROGRAM, p1);
    EXPECT_EQ(GrIdLookupHandle(GR_ID_PIXEL_PROGRAM, p2), pixel);  // same kind and tokens
    EXPECT_EQ(GrIdLookupHandle(GR_ID_VERTEX_PROGRAM, v)->Type(), uint32_t(GR_ID_VERTEX_PROGRAM));
    uint32_t bytes = 0, count = 0;
    const uint8_t* data = nullptr;
    const char* const* names = nullptr;
    GrDdiCallbackTable().pixelProgramGet(pixel->Id(), &bytes, &data, &count, &names);
    ASSERT_EQ(bytes, 8u);
    EXPECT_EQ(ByteLoad32(data), tokens[0]);
    ASSERT_EQ(count, 1u);  // the first call's names
    EXPECT_STREQ(names[0], "grOne");
    GrDdiCallbackTable().vertexProgramGet(GrIdLookupHandle(GR_ID_VERTEX_PROGRAM, v)->Id(), &bytes,
                                          &data, &count, &names);
    // count and names still hold the pixel program's answer from above; the call has to overwrite
    // both.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(names, nullptr);

    // One texture in the single pass, blended with mode 5.
    const uint32_t perPass = 1, blend = 5;
    HGrMaterial m = KeepMat(GrMatCreateFromPrograms(1, &p1, &v, &perPass, m_textures.data(),
                                                    nullptr, nullptr, nullptr, &blend, 0, 0));
    std::vector<uint32_t> counts;
    Pass p = BuildPass(DescIdOf(Mat(m)), 0, counts);
    const uint32_t vid = GrIdLookupHandle(GR_ID_VERTEX_PROGRAM, v)->Id();
    // The program ids travel in the end record, whose colour op is the blend 5. The stage before
    // it just names texture 0 and UV set 0 and has no program.
    const std::vector<GrMatStage> want = {{3, 0, 16, 0, 0, 0, kNone, kNone, kNone},
                                          {kWild, 5, 24, 0, kNone, kWild, kWild, pixel->Id(), vid}};
    EXPECT_EQ(p.records, want);
    EXPECT_EQ(p.isLast, 1u);
    // Blend 5 of the first pass: translucent, and not 3 or 13.
    EXPECT_EQ(p.descFlags & 0x34400000u, 0x34400000u);
    // The fixture closes material handles, not program handles. p1 and p2 are closed separately
    // although they lead to the same program.
    HandleClose(p1);
    HandleClose(p2);
    HandleClose(v);
}

TEST_F(GrMatTest, ConstantRegistry) {
    EXPECT_EQ(GrMatConstRegister("grWorldT0", 3), 0u);
    // The callback table reaches the same registry: an equal name and count give the same id and
    // log nothing.
    EXPECT_EQ(GrDdiCallbackTable().matConstRegister("grWorldT0", 3), 0u);
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(GrMatConstGetId("grOne"), 1u);
    EXPECT_EQ(GrMatConstRegister("grOne", 4), 1u);
    EXPECT_TRUE(Logged("Constant grOne already specified as 1 registers not 4."));
    // On a conflict the smaller count stands. grOne had 1 and was asked for 4, so it stays at 1;
    // waterPattern below had 4 and was asked for 1, so it drops to 1. Both conflicts are logged,
    // and the id does not change.
    EXPECT_EQ(GrMatConstGetRegisters(1), 1u);
    EXPECT_EQ(GrMatConstRegister("waterPattern", 4), 2u);
    GrMatConstRegister("waterPattern", 1);
    EXPECT_TRUE(Logged("Constant waterPattern already specified as 4 registers not 1."));
    EXPECT_EQ(GrMatConstGetRegisters(2), 1u);
    EXPECT_STREQ(GrDdiCallbackTable().matConstGetName(2), "waterPattern");
    // An id that was not registered gives an empty string and not null, so the result can be
    // compared or printed directly.
    EXPECT_STREQ(GrMatConstGetName(77), "");
}

}  // namespace
}  // namespace grmat_test

namespace grmat_test {
namespace {

TEST_F(GrMatTest, BrokenCallerArgumentsAreFatal) {
    const uint32_t op0 = 0, op16 = 16;
    // A row breaks one rule and keeps the rest valid, so the message can be tied to it. Blend 17
    // is refused here although multi-pass creation accepts and translates it. Flags 0x1 set
    // combine bit 0 without a source, whereas 0x9 adds source bit 3 and would pass; 0x100009 is
    // that valid pair plus bit 20.
    struct Case {
        uint32_t op, flags, blend;
        const char* message;
    } cases[] = {
        {op16, 0, 0, "layer op out of range"},
        {op0, 0, 17, "blend mode out of range"},
        {op0, 0x200000, 0, "flag 21 without a combine op"},
        {op0, 0x1, 0, "combine op and sources disagree"},
        {op0, 0x100009, 0, "flag 20 with a combine op"},
    };
    // The statement runs in a child process, so the abort leaves the fixture's state here
    // untouched. The message is matched as a pattern against the child's error output.
    for (const Case& c : cases)
        EXPECT_DEATH(
            GrMatCreate(1, m_textures.data(), &c.op, &c.flags, nullptr, nullptr, 0, c.blend),
            c.message);
    // File materials refuse flags their descriptions cannot carry.
    EXPECT_DEATH(GrMatCreateShader(sizeof kMatImageTwoLayers, kMatImageTwoLayers, 2,
                                   m_textures.data(), 0, nullptr, 0x10),
                 "not allowed on file materials");
}

}  // namespace
}  // namespace grmat_test
