// Translation of material programs to the Direct3D 8 register map. Programs
// and expected results are listings assembled by Wine's D3DX assembler;
// engine macros are spliced in as raw words.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/rtl/Log.h"
#include "DxTestAsm.h"
#include "Engine/graphics/Dx8/DxShadXlat.h"

namespace {

// Runs the pixel and vertex translators on whole token streams and compares tokens, pairs of
// constant id and register and, for vertex programs, a mask of needs. Body and Program build the
// input and the expected stream; Pixel or Vertex makes the call and copies the engine arrays into
// a Result. Names the translator passes to RegisterConst are answered from g_matIds and noted in
// g_registered. Both are globals, so a test fills the ids before it translates, and SetUp empties
// them for the next test.
constexpr uint32_t kVs = 0xFFFE0101, kPs = 0xFFFF0101, kEnd = 0x0000FFFF;

// The instructions of a listing, without version and end tokens.
std::vector<uint32_t> Body(const char* version, const std::string& listing) {
    std::vector<uint32_t> t = DxTestAssemble(std::string(version) + "\n" + listing);
    EXPECT_GE(t.size(), 2u);
    // EXPECT_GE records the failure and runs on, so this check is what keeps begin() + 1 from
    // passing end() - 1 on an empty result. Exactly two tokens give an empty body.
    if (t.size() < 2) return {};
    return std::vector<uint32_t>(t.begin() + 1, t.end() - 1);
}

struct Program {
    std::vector<uint32_t> tokens;
    // Returns the object itself so that pieces chain in stream order. The .tokens ending a chain
    // is copied into the caller's variable before the temporary Program dies with the statement.
    Program& Add(std::vector<uint32_t> t) {
        tokens.insert(tokens.end(), t.begin(), t.end());
        return *this;
    }
};

// Material constants by name: ids given by the test, registered names kept.
std::map<std::string, uint32_t> g_matIds;
std::vector<std::string> g_registered;
// Callback for both translators. at() throws for a name the test gave no id, so an unexpected
// registration ends the test. Ids are counted from 0 here and show up in the uses with 96 added: 0
// becomes 96, 58 becomes 154.
uint32_t RegisterConst(const char* name, uint32_t registers) {
    EXPECT_EQ(registers, 1u);
    g_registered.push_back(name);
    return g_matIds.at(name);
}

struct Result {
    bool ok;
    std::vector<uint32_t> tokens;
    std::vector<std::pair<uint32_t, uint32_t>> uses;
    uint32_t needs = 0;
};

Result Pixel(const std::vector<uint32_t>& t, std::vector<const char*> names) {
    Array<uint32_t> out;
    Array<DxConstUse> uses;
    Result r;
    r.ok = DxShadTranslatePixel(
        static_cast<uint32_t>(4 * t.size()), reinterpret_cast<const uint8_t*>(t.data()),
        static_cast<uint32_t>(names.size()), names.data(), RegisterConst, &out, &uses);
    // Copied whatever ok says, so that the failure test can check that a refused program leaves
    // both lists empty.
    r.tokens.assign(out.begin(), out.end());
    for (const DxConstUse& u : uses) r.uses.push_back({u.id, u.reg});
    return r;
}

// Fields not set here are zero. Program number 3 comes back in the text logged for a failed vertex
// program, which UntranslatableProgramsFailLogged searches for.
DxShadKey Key(uint32_t fvf, uint32_t haze) {
    DxShadKey k{};
    k.fvf = fvf;
    k.haze = haze;
    for (uint32_t s = 0; s < 7; ++s) k.texIndex[s] = s;
    k.program = 3;
    return k;
}

Result Vertex(const DxShadKey& key, const std::vector<uint32_t>& t,
              std::vector<const char*> names) {
    Array<uint32_t> out;
    Array<DxConstUse> uses;
    Result r;
    r.ok = DxShadTranslateVertex(
        0, key, 1, static_cast<uint32_t>(4 * t.size()), reinterpret_cast<const uint8_t*>(t.data()),
        static_cast<uint32_t>(names.size()), names.data(), RegisterConst, &out, &uses, &r.needs);
    r.tokens.assign(out.begin(), out.end());
    for (const DxConstUse& u : uses) r.uses.push_back({u.id, u.reg});
    return r;
}

using Uses = std::vector<std::pair<uint32_t, uint32_t>>;

class DxShadXlatTest : public testing::Test {
protected:
    void SetUp() override {
        g_matIds.clear();
        g_registered.clear();
    }
};

// A pixel constant takes the register of its id modulo 8: grFogColor 66 gives c2, tint 96 gives
// c0, grConstColor 70 gives c6. The index in the source program is a position in the name list, so
// c0 there means grFogColor and turns into c2.
TEST_F(DxShadXlatTest, PixelConstantsTakeIdModEight) {
    g_matIds["tint"] = 0;  // id 96
    const auto in = Program{}
                        .Add({kPs})
                        .Add(Body("ps_1_1",
                                  "tex t0\n"
                                  "mul r0, c0, c1\n"
                                  "add r0, r0, c2\n"
                                  "mul r0, r0, c0\n"))
                        .Add({kEnd})
                        .tokens;
    const Result r = Pixel(in, {"grFogColor", "tint", "grConstColor"});
    ASSERT_TRUE(r.ok);
    const auto want = Program{}
                          .Add({kPs})
                          .Add(Body("ps_1_1",
                                    "tex t0\n"
                                    "mul r0, c2, c0\n"
                                    "add r0, r0, c6\n"
                                    "mul r0, r0, c2\n"))
                          .Add({kEnd})
                          .tokens;
    EXPECT_EQ(r.tokens, want);
    // Ordered by register, not by first use, and grFogColor is listed once although the program
    // reads it twice.
    EXPECT_EQ(r.uses, (Uses{{96, 0}, {66, 2}, {70, 6}}));
    EXPECT_EQ(g_registered, std::vector<std::string>{"tint"});
}

// Vertex constants start from the id modulo 75: 96 leaves 21, 171 = 2 * 75 + 21 leaves 21 again,
// and 97 leaves 22. The second finds its register occupied and takes the lowest free one, which
// does not disturb the third.
TEST_F(DxShadXlatTest, TakenRegistersFallToTheLowestFree) {
    g_matIds["a"] = 0;   // id 96: c21
    g_matIds["b"] = 75;  // id 171: also c21, taken, so c0
    g_matIds["grTime"] = 1;
    const auto in = Program{}
                        .Add({kVs})
                        .Add(Body("vs_1_1",
                                  "mov r0, c0\n"
                                  "add r0, r0, c1\n"
                                  "mul oPos, r0, c2\n"))
                        .Add({kEnd})
                        .tokens;
    const Result r = Vertex(Key(0x002, 2), in, {"a", "b", "grTime"});
    ASSERT_TRUE(r.ok);
    const auto want = Program{}
                          .Add({kVs})
                          .Add(Body("vs_1_1",
                                    "mov r0, c21\n"
                                    "add r0, r0, c0\n"
                                    "mul oPos, r0, c22\n"))
                          .Add({kEnd})
                          .tokens;
    EXPECT_EQ(r.tokens, want);
    EXPECT_EQ(r.uses, (Uses{{171, 0}, {96, 21}, {97, 22}}));
    // A "gr" name the map does not know is a material constant.
    EXPECT_EQ(g_registered, (std::vector<std::string>{"a", "b", "grTime"}));
    EXPECT_EQ(r.needs, 0u);
}

// The four names are in the fixed map with ids below 75, so each id is also its register: 0, 8, 69
// and 71. g_matIds stays empty, so registering one of them would throw in RegisterConst.
TEST_F(DxShadXlatTest, FixedNamesSetMatrixNeeds) {
    const auto in = Program{}
                        .Add({kVs})
                        .Add(Body("vs_1_1",
                                  "dp4 oPos.x, v0, c0\n"
                                  "dp4 oPos.y, v0, c1\n"
                                  "mov r0, c2\n"
                                  "add r0, r0, c3\n"
                                  "mov oD0, r0\n"))
                        .Add({kEnd})
                        .tokens;
    const Result r =
        Vertex(Key(0x002, 2), in, {"grWorldViewProjT0", "grViewT1", "grCamera", "grZhot"});
    ASSERT_TRUE(r.ok);
    const auto want = Program{}
                          .Add({kVs})
                          .Add(Body("vs_1_1",
                                    "dp4 oPos.x, v0, c0\n"
                                    "dp4 oPos.y, v0, c8\n"
                                    "mov r0, c69\n"
                                    "add r0, r0, c71\n"
                                    "mov oD0, r0\n"))
                          .Add({kEnd})
                          .tokens;
    EXPECT_EQ(r.tokens, want);
    EXPECT_EQ(r.needs, 0x23u);
    EXPECT_EQ(r.uses, (Uses{{0, 0}, {8, 8}, {69, 69}, {71, 71}}));
}

// A macro is three words: its code, a mask of the temporaries the program still holds, and the
// destination. Mask 0x1 keeps r0, and 0xF keeps r0 to r3.
TEST_F(DxShadXlatTest, MacrosExpandIntoGeneratedCode) {
    // World position into r1 (the destination's write mask is dropped), then
    // depth haze into oFog with r0-r3 held by the program.
    const auto in = Program{}
                        .Add({kVs})
                        .Add(Body("vs_1_1", "mov r0, v0\n"))
                        .Add({0xF002, 0x1, 0x80070001})
                        .Add({0xF000, 0xF, 0x40000001})
                        .Add(Body("vs_1_1", "mov oPos, r1\n"))
                        .Add({kEnd})
                        .tokens;
    const Result r = Vertex(Key(0x002, 0), in, {});
    ASSERT_TRUE(r.ok);
    // With r0 to r3 held, the haze depth goes to r4, which the raw words after it read.
    const auto want = Program{}
                          .Add({kVs})
                          .Add(Body("vs_1_1",
                                    "mov r0, v0\n"
                                    "dp4 r1.x, v0, c4\n"
                                    "dp4 r1.y, v0, c5\n"
                                    "dp4 r1.z, v0, c6\n"
                                    "mov r1.w, c71.z\n"
                                    "dp4 r4.z, v0, c12\n"))
                          .Add({4, 0xC0010001, 0x81AA0004, 0xA0AA0043, 0xA0FF0043})
                          .Add(Body("vs_1_1", "mov oPos, r1\n"))
                          .Add({kEnd})
                          .tokens;
    EXPECT_EQ(r.tokens, want);
    EXPECT_EQ(r.needs, 0x18u);
}

// Three macros in a row share one matrix index. The first loads a0.x through r0.x before r0.x gets
// its final value, and the last reuses a0.x without loading it again. The haze between them works
// on v0, not on the world position in r0, and takes r1 because mask 0x1 holds only r0.
TEST_F(DxShadXlatTest, SkinnedHazeAfterWorldPositionReadsTheInputPosition) {
    const auto in = Program{}
                        .Add({kVs})
                        .Add({0xF002, 0x0, 0x800F0000})
                        .Add({0xF000, 0x1, 0x40000001})
                        .Add({0xF003, 0x1, 0x800F0002})
                        .Add({kEnd})
                        .tokens;
    const Result r = Vertex(Key(0x016, 0), in, {});
    ASSERT_TRUE(r.ok);
    // The last macro scales its vector to unit length in place: r2.w holds the squared length,
    // then its reciprocal root.
    const auto want = Program{}
                          .Add({kVs})
                          .Add(Body("vs_1_1",
                                    "mul r0.x, v2.z, c74.x\n"
                                    "mov a0.x, r0.x\n"
                                    "dp4 r0.x, v0, c[a0.x + 75]\n"
                                    "dp4 r0.y, v0, c[a0.x + 76]\n"
                                    "dp4 r0.z, v0, c[a0.x + 77]\n"
                                    "mov r0.w, c71.z\n"
                                    "dp4 r1.z, v0, c12\n"))
                          .Add({4, 0xC0010001, 0x81AA0001, 0xA0AA0043, 0xA0FF0043})
                          .Add(Body("vs_1_1",
                                    "dp3 r2.x, v3, c[a0.x + 75]\n"
                                    "dp3 r2.y, v3, c[a0.x + 76]\n"
                                    "dp3 r2.z, v3, c[a0.x + 77]\n"
                                    "dp3 r2.w, r2, r2\n"
                                    "rsq r2.w, r2.w\n"
                                    "mul r2.xyz, r2, r2.w\n"))
                          .Add({kEnd})
                          .tokens;
    EXPECT_EQ(r.tokens, want);
}

// Registers that generated code took stay taken: a material constant whose
// register would be c4 (id 154) after a world-position macro gets c0.
TEST_F(DxShadXlatTest, MaterialConstantsAvoidRegistersOfExpandedMacros) {
    // 58 + 96 = 154, and 154 modulo 75 is 4, the first of the registers c4 to c6 that the macro
    // reads.
    g_matIds["m"] = 58;
    const auto in = Program{}
                        .Add({kVs})
                        .Add({0xF002, 0x0, 0x800F0000})
                        .Add(Body("vs_1_1", "mul oPos, r0, c0\n"))
                        .Add({kEnd})
                        .tokens;
    const Result r = Vertex(Key(0x002, 2), in, {"m"});
    ASSERT_TRUE(r.ok);
    const auto want = Program{}
                          .Add({kVs})
                          .Add(Body("vs_1_1",
                                    "dp4 r0.x, v0, c4\n"
                                    "dp4 r0.y, v0, c5\n"
                                    "dp4 r0.z, v0, c6\n"
                                    "mov r0.w, c71.z\n"
                                    "mul oPos, r0, c0\n"))
                          .Add({kEnd})
                          .tokens;
    EXPECT_EQ(r.tokens, want);
    // Registers read by the macro are listed too, with ids equal to their numbers, and the order
    // is by register.
    EXPECT_EQ(r.uses, (Uses{{154, 0}, {4, 4}, {5, 5}, {6, 6}, {71, 71}}));
}

// Haze 2 in the key turns the macro off. The first one leaves no token behind, while the second
// still gives r3.x a value, from c71.z.
TEST_F(DxShadXlatTest, HazeOffMacro) {
    // Into oFog: nothing; into another register: 1.
    const auto in = Program{}
                        .Add({kVs})
                        .Add({0xF000, 0x0, 0x40000001})
                        .Add({0xF000, 0x0, 0x00000003})
                        .Add({kEnd})
                        .tokens;
    const Result r = Vertex(Key(0x002, 2), in, {});
    ASSERT_TRUE(r.ok);
    const auto want =
        Program{}.Add({kVs}).Add(Body("vs_1_1", "mov r3.x, c71.z\n")).Add({kEnd}).tokens;
    EXPECT_EQ(r.tokens, want);
}

TEST_F(DxShadXlatTest, UntranslatableProgramsFailLogged) {
    // Ids 96 to 103 modulo 8 claim all eight pixel registers for m0 to m7; m8, id 104, falls on c0
    // again and finds none free.
    for (int i = 0; i < 9; ++i) g_matIds["m" + std::to_string(i)] = i;
    const std::vector<const char*> nine = {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8"};
    // add r0, r0, cN for N = 0..8 (the assembler refuses c8 in ps_1_1):
    // add = 2, r0 = 0x800F0000 as destination, 0x80E40000 as source.
    std::vector<uint32_t> ninePs = {kPs};
    for (uint32_t n = 0; n < 9; ++n)
        ninePs.insert(ninePs.end(), {2, 0x800F0000, 0x80E40000, 0xA0E40000 + n});
    ninePs.push_back(kEnd);
    const auto cPastNames =
        Program{}.Add({kPs}).Add(Body("ps_1_1", "mov r0, c3\n")).Add({kEnd}).tokens;
    struct Case {
        const char* what;
        bool pixel;
        std::vector<uint32_t> tokens;
        std::vector<const char*> names;
        uint32_t haze = 0;
    };
    // Among the reasons to refuse: c3 needs a fourth name where one is given, the short macro ends
    // before its destination word, and a mask of all ones leaves the haze macro no temporary for
    // its depth.
    const std::vector<Case> cases = {
        {"vertex program given as pixel", true, {kVs, kEnd}, {}},
        {"constant past the name list", true, cPastNames, {"m0"}},
        {"nine constants in eight registers", true, ninePs, nine},
        {"macro in a pixel program", true, {kPs, 0xF001, 0, kEnd}, {}},
        {"empty", true, {}, {}},
        {"pixel program given as vertex", false, {kPs, kEnd}, {}},
        {"macro cut short", false, {kVs, 0xF002, 0x1}, {}},
        {"every temporary held", false, {kVs, 0xF000, 0xFFFFFFFF, 0x40000001, kEnd}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogQueueRec* log = LogQueueOpen(0);
        // Haze 0 matters for the last case: with haze 2 the macro produces no code for oFog.
        const Result r =
            c.pixel ? Pixel(c.tokens, c.names) : Vertex(Key(0x002, 0), c.tokens, c.names);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.tokens.empty());
        EXPECT_TRUE(r.uses.empty());
        uint32_t level = 0;
        const char16_t* line = LogQueueRead(log, &level);
        std::string text;
        // Keeps the low byte of each UTF-16 unit, enough for the ASCII text searched for. A null
        // line leaves text empty, so the search below fails and the loop does not read through
        // null.
        for (const char16_t* p = line; p && *p; ++p) text += static_cast<char>(*p);
        EXPECT_NE(text.find(c.pixel ? "Pixel program cannot be translated"
                                    : "Vertex program 3 cannot be translated"),
                  std::string::npos)
            << text;
        // A failed EXPECT does not leave the loop body, so the queue is closed after failed checks
        // as well.
        LogQueueClose(log);
    }
}

// 0xFFFFFFFF means not found, which is also the answer for an empty name. grTime is absent from
// the map, and TakenRegistersFallToTheLowestFree relies on that to use it as a material constant.
TEST_F(DxShadXlatTest, NamesOfTheMap) {
    EXPECT_EQ(DxShadFindConstName("grWorldViewProjT0"), 0u);
    EXPECT_EQ(DxShadFindConstName("grLightDirDiffuse0"), 26u);
    EXPECT_EQ(DxShadFindConstName("grTexTrans3T3"), 65u);
    EXPECT_EQ(DxShadFindConstName("grOne"), 73u);
    EXPECT_EQ(DxShadFindConstName("grTime"), 0xFFFFFFFFu);
    EXPECT_EQ(DxShadFindConstName("grLightDir1"), 0xFFFFFFFFu);
    EXPECT_EQ(DxShadFindConstName(""), 0xFFFFFFFFu);
}

}  // namespace
