// The Direct3D 8 vertex shader builder. The position-only program is checked
// token by token against a hand encoding; the others against listings
// written out by hand from the building rules and assembled by Wine's D3DX
// assembler ("d3dx9_43.dll", whose vs_1_1 tokens are those Direct3D 8 takes).

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DxTestAsm.h"
#include "Engine/graphics/DxCommon/GrDxAssemble.h"
#include "Engine/graphics/Dx8/DxShadAsm.h"

namespace {

// Makes a key with the given lights and haze mode whose seven texture index words equal their own
// stage numbers. That identity matters: the listings below show that a stage beyond the vertex's
// sets is left out when its word is its own number, but is written when the word is another.
DxShadKey Key(uint32_t fvf, uint32_t haze, uint32_t dir = 0, uint32_t point = 0,
              uint32_t dual = 0) {
    DxShadKey k{};
    k.dualLight = dual;
    k.fvf = fvf;
    k.haze = haze;
    k.dirLights = dir;
    k.pointLights = point;
    for (uint32_t s = 0; s < 7; ++s) k.texIndex[s] = s;
    k.program = DX_SHAD_GENERATED;
    return k;
}

struct Built {
    std::vector<uint32_t> tokens;
    std::vector<std::pair<uint32_t, uint32_t>> uses;
    uint32_t needs = 0;
};

// Runs the builder once and copies its arrays into standard vectors, which the tests can compare
// and print directly. Note the order: flags is the last argument here but the first of
// DxShadBuild.
Built Build(const DxShadKey& key, uint32_t texCoords = 0, uint32_t flags = 0) {
    Array<uint32_t> tokens;
    Array<DxConstUse> uses;
    Built b;
    DxShadBuild(flags, key, texCoords, &tokens, &uses, &b.needs);
    b.tokens.assign(tokens.begin(), tokens.end());
    for (const DxConstUse& u : uses) b.uses.push_back({u.id, u.reg});
    return b;
}

}  // namespace

// Assembles a listing and turns the result into the form the builder emits: comment blocks are
// dropped and the fog destination mask is narrowed. If RecAssemble gives no tokens the result is
// empty, which callers must check before comparing.
std::vector<uint32_t> DxTestAssemble(const std::string& source) {
    const std::vector<uint32_t> p = RecAssemble(source);
    const uint32_t n = static_cast<uint32_t>(p.size());
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < n; ++i) {
        // A comment token has 0xFFFE in its low word and the number of words that follow in its
        // high word. For 0x0002FFFE, i moves on by 2 and the loop's own step by 1 more, which
        // passes the token and both its words. Index 0 is the version token and is copied as it
        // is.
        if (i > 0 && (p[i] & 0xFFFF) == 0xFFFE) {
            i += p[i] >> 16;
            continue;
        }
        // The assembler writes the scalar fog register with the full mask; the
        // builder writes oFog.x (the hand-encoded program checks that token).
        out.push_back(p[i] == 0xC00F0001u ? 0xC0010001u : p[i]);
    }
    return out;
}

namespace {

// One key with the program expected for it. The listing has no version line, because the test puts
// vs_1_1 in front, and registers must follow the order in which the builder lists them, not the
// order in which the instructions read them.
struct ListingCase {
    const char* what;
    DxShadKey key;
    uint32_t texCoords;
    uint32_t flags;
    std::string listing;
    uint32_t needs;
    std::vector<uint32_t> registers;  // of the use list, in order
};

// Overwrites the leading stages and leaves the rest as the key had them: {0, 1} on a fresh Key
// keeps words 2 to 6 at their own stage numbers. The loops are bounded by the vectors alone, so
// neither may be longer than the array it fills.
DxShadKey WithTex(DxShadKey k, std::vector<uint32_t> index, std::vector<uint32_t> transform) {
    for (uint32_t s = 0; s < index.size(); ++s) k.texIndex[s] = index[s];
    for (uint32_t s = 0; s < transform.size(); ++s) k.texTransform[s] = transform[s];
    return k;
}

DxShadKey FarPlane(DxShadKey k) {
    k.farPlane = 1;
    return k;
}

// The position block of the cases that have neither skinning nor the far plane. It is a plain
// pointer, so a case that appends to it must wrap it in std::string first; the literals after the
// plus sign are joined before the addition.
const char* const kPos =
    "dp4 oPos.x, v0, c0\n"
    "dp4 oPos.y, v0, c1\n"
    "dp4 oPos.z, v0, c2\n"
    "dp4 oPos.w, v0, c3\n";

std::vector<ListingCase> Cases() {
    std::vector<ListingCase> c;
    // Row c2 goes to both z and w, so the divide by w gives a depth of exactly 1 wherever the
    // vertex lies. Row c3 is no longer read, yet register 3 stays in the use list.
    c.push_back({"haze off, far plane",
                 FarPlane(Key(0x002, 2)),
                 0,
                 0,
                 "dp4 oPos.x, v0, c0\n"
                 "dp4 oPos.y, v0, c1\n"
                 "dp4 oPos.zw, v0, c2\n",
                 0x20,
                 {0, 1, 2, 3}});
    // The normal is brought through c4 to c6 and rescaled, since the rows may change its length:
    // (0, 3, 4) has the squared length 25, rsq gives 0.2 and the result is (0, 0.6, 0.8). With no
    // point light the second colour oD1 is just c17, while oD0 adds the directional sum to it.
    c.push_back({"one directional light, dual",
                 Key(0x012, 2, 1, 0, 1),
                 0,
                 0,
                 std::string(kPos) + "dp3 r0.x, v3, c4\n"
                                     "dp3 r0.y, v3, c5\n"
                                     "dp3 r0.z, v3, c6\n"
                                     "dp3 r0.w, r0, r0\n"
                                     "rsq r0.w, r0.w\n"
                                     "mul r0.xyz, r0, r0.w\n"
                                     "dp3 r2, r0, -c18\n"
                                     "max r2, r2, c71.x\n"
                                     "mul r1, r2, c26\n"
                                     "add oD0, r1, c17\n"
                                     "mov oD1, c17\n",
                 0x28,
                 {0, 1, 2, 3, 4, 5, 6, 17, 18, 26, 71}});
    // The first light of each kind starts its sum with mul and the next one adds to it with mad.
    // For a point light r5.w is first 1/distance and, after rcp, the distance. At distance 5 with
    // c34.w = 10 the factor is 0.2 * 10 = 2, and slt makes it 0 unless 5 is below c42.w, so a
    // light ends exactly at its range. The point sum r3 goes into both colours, the directional
    // sum into oD0 alone. The haze depth reuses the position in r2, and the vertex colour in v5 is
    // not read once lights are on.
    c.push_back({"two directional and two point lights, dual, depth haze",
                 Key(0x052, 0, 2, 2, 1),
                 0,
                 0,
                 std::string(kPos) + "dp3 r0.x, v3, c4\n"
                                     "dp3 r0.y, v3, c5\n"
                                     "dp3 r0.z, v3, c6\n"
                                     "dp3 r0.w, r0, r0\n"
                                     "rsq r0.w, r0.w\n"
                                     "mul r0.xyz, r0, r0.w\n"
                                     "dp3 r2, r0, -c18\n"
                                     "max r2, r2, c71.x\n"
                                     "mul r1, r2, c26\n"
                                     "dp3 r2, r0, -c19\n"
                                     "max r2, r2, c71.x\n"
                                     "mad r1, r2, c27, r1\n"
                                     "dp4 r2.x, v0, c4\n"
                                     "dp4 r2.y, v0, c5\n"
                                     "dp4 r2.z, v0, c6\n"
                                     "mov r2.w, c71.z\n"
                                     "add r5, c34, -r2\n"
                                     "dp3 r5.w, r5, r5\n"
                                     "rsq r5.w, r5.w\n"
                                     "mul r5.xyz, r5, r5.w\n"
                                     "dp3 r4, r0, r5\n"
                                     "max r4, r4, c71.x\n"
                                     "mul r4, r4, r5.w\n"
                                     "rcp r5.w, r5.w\n"
                                     "mul r4, r4, c34.w\n"
                                     "slt r6.x, r5.w, c42.w\n"
                                     "mul r4, r4, r6.x\n"
                                     "mul r3, r4, c42\n"
                                     "add r5, c35, -r2\n"
                                     "dp3 r5.w, r5, r5\n"
                                     "rsq r5.w, r5.w\n"
                                     "mul r5.xyz, r5, r5.w\n"
                                     "dp3 r4, r0, r5\n"
                                     "max r4, r4, c71.x\n"
                                     "mul r4, r4, r5.w\n"
                                     "rcp r5.w, r5.w\n"
                                     "mul r4, r4, c35.w\n"
                                     "slt r6.x, r5.w, c43.w\n"
                                     "mul r4, r4, r6.x\n"
                                     "mad r3, r4, c43, r3\n"
                                     "add r1, r1, r3\n"
                                     "add oD0, r1, c17\n"
                                     "add oD1, r3, c17\n"
                                     "dp4 r4.z, r2, c9\n"
                                     "mad oFog.x, -r4.z, c67.z, c67.w\n",
                 0x2A,
                 {0, 1, 2, 3, 4, 5, 6, 9, 17, 18, 19, 26, 27, 34, 35, 42, 43, 67, 71}});
    // The blend index scaled by c74.x selects three matrix rows relative to c75: a product of 6
    // reads c81, c82 and c83. Those rows are reached through a0, so they do not appear in the use
    // list. The skinned point then takes c13 to c16 in place of c0 to c3. Radial haze uses the
    // length of the view position: (0, 3, 4) gives 25, rsq 0.2 and rcp 5, where depth haze would
    // use 4.
    c.push_back({"skinned, radial haze",
                 Key(0x016, 3),
                 0,
                 0,
                 "mul r0.x, v2.z, c74.x\n"
                 "mov a0.x, r0.x\n"
                 "dp4 r0.x, v0, c[a0.x + 75]\n"
                 "dp4 r0.y, v0, c[a0.x + 76]\n"
                 "dp4 r0.z, v0, c[a0.x + 77]\n"
                 "mov r0.w, c71.z\n"
                 "dp4 oPos.x, r0, c13\n"
                 "dp4 oPos.y, r0, c14\n"
                 "dp4 oPos.z, r0, c15\n"
                 "dp4 oPos.w, r0, c16\n"
                 "dp4 r1.x, r0, c7\n"
                 "dp4 r1.y, r0, c8\n"
                 "dp4 r1.zw, r0, c9\n"
                 "dp3 r1.w, r1, r1\n"
                 "rsq r1.w, r1.w\n"
                 "rcp r1.w, r1.w\n"
                 "mad oFog.x, -r1.w, c67.z, c67.w\n",
                 0x06,
                 {7, 8, 9, 13, 14, 15, 16, 67, 71, 74}});
    // With this flag the blend index is read from v2.x instead of v2.z; the scaling and the row
    // lookup stay the same. Without lights the vertex colour is copied to oD0 and oD1 is not
    // written.
    c.push_back({"skinned, integer blend index, vertex colour",
                 Key(0x046, 2),
                 0,
                 DX_SHAD_UBYTE4,
                 "mul r0.x, v2.x, c74.x\n"
                 "mov a0.x, r0.x\n"
                 "dp4 r0.x, v0, c[a0.x + 75]\n"
                 "dp4 r0.y, v0, c[a0.x + 76]\n"
                 "dp4 r0.z, v0, c[a0.x + 77]\n"
                 "mov r0.w, c71.z\n"
                 "dp4 oPos.x, r0, c13\n"
                 "dp4 oPos.y, r0, c14\n"
                 "dp4 oPos.z, r0, c15\n"
                 "dp4 oPos.w, r0, c16\n"
                 "mov oD0, v5\n",
                 0x04,
                 {13, 14, 15, 16, 71, 74}});
    // The haze is the smaller of a depth term and a height term, but not less than a floor that
    // itself depends on depth. Terms of 0.7 and 0.4 with a floor of 0.5 give min 0.4, then max
    // 0.5. c71.z is copied to r2.w first because a vs_1_1 instruction can read only one constant
    // register, and the floor's mad already reads c68.
    c.push_back({"height haze",
                 Key(0x002, 1),
                 0,
                 0,
                 std::string(kPos) + "dp4 r0.x, v0, c4\n"
                                     "dp4 r0.y, v0, c5\n"
                                     "dp4 r0.z, v0, c6\n"
                                     "mov r0.w, c71.z\n"
                                     "dp4 r1.z, r0, c9\n"
                                     "mad r2.x, -r1.z, c67.z, c67.w\n"
                                     "mad r2.y, -r0.z, c68.z, c68.w\n"
                                     "mov r2.w, c71.z\n"
                                     "mad r2.z, -r1.z, c68.y, r2.w\n"
                                     "min r2.x, r2.x, r2.y\n"
                                     "max oFog.x, r2.x, r2.z\n",
                 0x2A,
                 {0, 1, 2, 3, 4, 5, 6, 9, 67, 68, 71}});
    // Index word n reads input v(7 + n), so words 5 and 6 give v12 and v13 although the vertex has
    // two sets. The trailing zeros differ from their stage numbers, so stages 4 to 6 are written
    // too and repeat set 0.
    c.push_back({"index words 0, 1, 5, 6, 0, 0, 0 with two sets",
                 WithTex(Key(0x212, 2), {0, 1, 5, 6, 0, 0, 0}, {}),
                 1,
                 0,
                 std::string(kPos) + "mov oT0.xy, v7\n"
                                     "mov oT1.xy, v8\n"
                                     "mov oT2.xy, v12\n"
                                     "mov oT3.xy, v13\n"
                                     "mov oT4.xy, v7\n"
                                     "mov oT5.xy, v7\n"
                                     "mov oT6.xy, v7\n",
                 0x20,
                 {0, 1, 2, 3}});
    // Stage 2 asks for its own set, which the vertex lacks, but stage 3 after it is in use, so oT2
    // gets c71.z as a filler. Stages 4 to 6 also lack their sets and have no used stage behind
    // them, so the program stops at oT3.
    c.push_back({"index words 0, 1, 2, 0, 4, 5, 6 with two sets: a gap filled",
                 WithTex(Key(0x212, 2), {0, 1, 2, 0, 4, 5, 6}, {}),
                 1,
                 0,
                 std::string(kPos) + "mov oT0.xy, v7\n"
                                     "mov oT1.xy, v8\n"
                                     "mov oT2.xy, c71.z\n"
                                     "mov oT3.xy, v7\n",
                 0x20,
                 {0, 1, 2, 3, 71}});
    // Here no used stage follows the missing sets, so stages 2 to 6 need no filler and the output
    // ends at oT1.
    c.push_back({"index words equal to their stages with two sets",
                 Key(0x212, 2),
                 1,
                 0,
                 std::string(kPos) + "mov oT0.xy, v7\n"
                                     "mov oT1.xy, v8\n",
                 0x20,
                 {0, 1, 2, 3}});
    // The vertex has two sets, but with texCoords at 0 no oT register is written and the program
    // is the bare position block.
    c.push_back({"texture coordinates not asked for",
                 WithTex(Key(0x212, 2), {0, 1}, {}),
                 0,
                 0,
                 kPos,
                 0x20,
                 {0, 1, 2, 3}});
    // The high half of an index word picks a generated coordinate: 1 is the camera-space normal, 3
    // the reflection vector. Stage s takes its matrix from c(50 + 4s). Flag 0x100 at stage 1 makes
    // the whole of oT1 be written, with the third row in both z and w for the projective divide.
    // Reflection check: position (0, 3, 4) and normal (0, 0, -1) give r2 = (0, -0.6, -0.8), r4 =
    // -1.6 after doubling and r3 = (0, 0.6, -0.8). Stage 2 computes two rows, but its third, c60,
    // is listed as well.
    c.push_back({"camera-space normal and reflection through texture matrices",
                 WithTex(Key(0x112, 2), {0x10000, 0x30001, 0}, {3, 0x103, 2}),
                 1,
                 0,
                 std::string(kPos) + "dp3 r0.x, v3, c10\n"
                                     "dp3 r0.y, v3, c11\n"
                                     "dp3 r0.zw, v3, c12\n"
                                     "dp3 r0.w, r0, r0\n"
                                     "rsq r0.w, r0.w\n"
                                     "mul r0.xyz, r0, r0.w\n"
                                     "mov r1.xyz, r0\n"
                                     "mov r1.w, c71.z\n"
                                     "dp4 r2.x, r1, c50\n"
                                     "dp4 r2.y, r1, c51\n"
                                     "dp4 r2.zw, r1, c52\n"
                                     "mov oT0.xy, r2\n"
                                     "dp4 r1.x, v0, c10\n"
                                     "dp4 r1.y, v0, c11\n"
                                     "dp4 r1.zw, v0, c12\n"
                                     "dp3 r2.w, r1, r1\n"
                                     "rsq r2.w, r2.w\n"
                                     "mul r2.xyz, -r1, r2.w\n"
                                     "dp3 r4, -r2, r0\n"
                                     "add r4, r4, r4\n"
                                     "mad r3, r0, -r4, -r2\n"
                                     "mov r4.xyz, r3\n"
                                     "mov r4.w, c71.z\n"
                                     "dp4 r5.x, r4, c54\n"
                                     "dp4 r5.y, r4, c55\n"
                                     "dp4 r5.zw, r4, c56\n"
                                     "mov oT1, r5\n"
                                     "mov r3.xy, v7\n"
                                     "mov r3.zw, c71.z\n"
                                     "dp4 r4.x, r3, c58\n"
                                     "dp4 r4.y, r3, c59\n"
                                     "mov oT2.xy, r4\n",
                 0x30,
                 {0, 1, 2, 3, 10, 11, 12, 50, 51, 52, 54, 55, 56, 58, 59, 60, 71}});
    return c;
}

}  // namespace

// Key: fvf 0x002 (position only), no lights, depth haze (mode 0), no sets.
// The Part's sequence: four dp4 to oPos, the depth dp4 into a new temporary
// (r0) from the object-to-view row 2 (c12), and the haze mad into oFog.x.
// Tokens by hand:
//   version 0xFFFE0101; dp4 = 9, mad = 4, end 0x0000FFFF
//   oPos = 0x80000000 | 4 << 28 = 0xC0000000; masks .x .y .z .w = 1, 2, 4, 8 << 16
//   v0 = 0x80000000 | 1 << 28 | 0xE4 << 16 (identity swizzle) = 0x90E40000
//   cN = 0x80000000 | 2 << 28 | 0xE4 << 16 | N = 0xA0E40000 + N
//   r0.z destination = 0x80000000 | 4 << 16 = 0x80040000
//   oFog.x = 0xC0000001 | 1 << 16 = 0xC0010001
//   -r0.z = 0x80000000 | 0xAA << 16 (.zzzz) | 0x01000000 (negate) = 0x81AA0000
//   c67.z = 0xA0000043 | 0xAA << 16 = 0xA0AA0043; c67.w = 0xA0FF0043
TEST(DxShadAsmTest, PositionOnlyProgramIsTheHandEncoding) {
    const Built b = Build(Key(0x002, 0));
    const std::vector<uint32_t> want = {
        0xFFFE0101,                                      // vs_1_1
        9,          0xC0010000, 0x90E40000, 0xA0E40000,  // dp4 oPos.x, v0, c0
        9,          0xC0020000, 0x90E40000, 0xA0E40001,  // dp4 oPos.y, v0, c1
        9,          0xC0040000, 0x90E40000, 0xA0E40002,  // dp4 oPos.z, v0, c2
        9,          0xC0080000, 0x90E40000, 0xA0E40003,  // dp4 oPos.w, v0, c3
        9,          0x80040000, 0x90E40000, 0xA0E4000C,  // dp4 r0.z, v0, c12
        4,          0xC0010001, 0x81AA0000, 0xA0AA0043,
        0xA0FF0043,  // mad oFog.x, -r0.z, c67.z, c67.w
        0x0000FFFF,
    };
    EXPECT_EQ(b.tokens, want);
    // Pairs of constant id and register. Only row 12 of the object-to-view matrix is listed,
    // because depth haze needs nothing but z.
    const std::vector<std::pair<uint32_t, uint32_t>> uses = {{0, 0}, {1, 1},   {2, 2},
                                                             {3, 3}, {12, 12}, {67, 67}};
    EXPECT_EQ(b.uses, uses);
    EXPECT_EQ(b.needs, 0x30u);
    // Haze off: only the four position instructions, mask 0x20.
    const Built off = Build(Key(0x002, 2));
    // The first 17 tokens are the version and four dp4 instructions of four tokens each; the end
    // token has to be added again after the cut.
    std::vector<uint32_t> four(want.begin(), want.begin() + 17);
    four.push_back(0x0000FFFF);
    EXPECT_EQ(off.tokens, four);
    EXPECT_EQ(off.needs, 0x20u);
}

TEST(DxShadAsmTest, ProgramsMatchTheAssembledListings) {
    for (const ListingCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const Built b = Build(c.key, c.texCoords, c.flags);
        const std::vector<uint32_t> want = DxTestAssemble("vs_1_1\n" + c.listing);
        // Stops the whole test, including the cases still to come, when a listing does not
        // assemble, since a comparison with nothing would say little about the builder.
        ASSERT_FALSE(want.empty());
        // Counts the leading tokens that agree, for the failure message alone. The position is
        // printed in decimal and the two tokens in hexadecimal; a stream that has already ended
        // shows 0.
        size_t at = 0;
        while (at < b.tokens.size() && at < want.size() && b.tokens[at] == want[at]) ++at;
        EXPECT_EQ(b.tokens, want) << "first difference at token " << at << ": " << std::hex
                                  << (at < b.tokens.size() ? b.tokens[at] : 0) << " against "
                                  << (at < want.size() ? want[at] : 0);
        // In the cases above the mask bits go with the matrices read: 0x20 with c0 to c3, 0x10
        // with c10 to c12, 0x08 with c4 to c6, 0x04 with c13 to c16 and 0x02 with c7 to c9. Lit
        // depth haze, for example, reads c0 to c3, c4 to c6 and c9, hence 0x20 + 0x08 + 0x02 =
        // 0x2A.
        EXPECT_EQ(b.needs, c.needs);
        std::vector<uint32_t> regs;
        for (auto& u : b.uses) {
            regs.push_back(u.second);
            // A generated program's map is empty: every id sits at id mod 75.
            EXPECT_EQ(u.second, u.first % 75);
        }
        // The order counts: the expected lists rise and name a register once, even where the
        // program reads c74 first or c71 several times.
        EXPECT_EQ(regs, c.registers);
    }
}

TEST(DxShadAsmTest, TextureRowsAreListedAtEveryUse) {
    // Stages 0 and 1 both two-dimensional through their own matrix; rows are
    // listed with T2 even though only T0 and T1 are read.
    const Built b = Build(WithTex(Key(0x212, 2), {0, 1}, {2, 2}), 1);
    uint32_t rows = 0;
    // Counts ids 50 to 65, the texture matrix rows. Two stages with three rows each make 6;
    // listing just the rows that are read would make 4.
    for (auto& u : b.uses) rows += u.first >= 50 && u.first < 66;
    EXPECT_EQ(rows, 6u);
}

TEST(DxShadAsmTest, RegisterMapTakesIdModSizeOrTheLowestFree) {
    DxConstMap map;
    map.Clear();
    Array<DxConstUse> uses;
    // Vertex programs: 75 registers; pixel programs: 8.
    EXPECT_EQ(DxShadMapConst(&map, 96, 0xFFFE0101u, &uses), 21u);
    map.reg[21] = 96;
    map.reg[0] = 4;
    // 171 mod 75 is also 21, which now holds 96. The search for a free register then starts from
    // the bottom, passes 0, which holds 4, and takes 1.
    EXPECT_EQ(DxShadMapConst(&map, 171, 0xFFFE0101u, &uses), 1u);
    // The version token chooses the size: 0xFFFF marks a pixel program, so 70 mod 8 gives 6. With
    // a null list the register is still returned and nothing is recorded, which is why the count
    // below is 2 and not 3.
    EXPECT_EQ(DxShadMapConst(&map, 70, 0xFFFF0101u, nullptr), 6u);
    ASSERT_EQ(uses.Count(), 2u);
    EXPECT_EQ(uses[1].id, 171u);
    EXPECT_EQ(uses[1].reg, 1u);
    for (uint32_t r = 0; r < 8; ++r) map.reg[r] = r;
    // With all eight registers taken the answer is 0xFFFFFFFF, even though register 3 already
    // holds id 3: the call looks for a free register and does not find an id that is already
    // mapped.
    EXPECT_EQ(DxShadMapConst(&map, 3, 0xFFFF0101u, nullptr), 0xFFFFFFFFu);
}
