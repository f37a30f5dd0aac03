// The vertex shader generator against listings written out by hand from the
// generation rules and assembled by Wine's D3DX assembler ("d3dx9_43.dll"):
// constant registers in a listing are named after the built-in they hold and
// placed where the program's binding list says, so only the register order
// is the generator's own. Every listed program is then created on the real
// device under the test display, and a lit one draws.

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Base/rtl/Log.h"
#include "Dx9Rec.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/Dx9/Dx9ShaderGen.h"
#include "Engine/graphics/DxCommon/GrDxAssemble.h"
#include "Engine/graphics/DxCommon/GrDxReadBack.h"
#include "platform/OsDll.h"

namespace {

// A constant the program has to bind, looked up by name, so the order of a case's list does not
// matter.
struct Builtin {
    const char* name;
    // The full size is expected even when fewer rows are read: the first case uses only the third
    // row of grWorldView but binds 3 registers. The counts also add up to the register of the
    // literals.
    uint32_t count;  // registers, from the constant table
};

// The arguments of one generator call and what must come out of it. Two entries of the table are
// used by position: the second is drawn on the real device and the last supplies the logged
// combinations, so new cases must go between them.
struct GenCase {
    const char* what;
    // The light counts sit in the low bits of the key, three bits for directional and three for
    // point lights. 0x134A ends in 0x4A, which gives 2 directional lights and 1 point light.
    uint32_t key, fvf;
    // Each word asks for one output, in order. A texture coordinate word takes the next oT
    // register while a colour word goes to oD0 and takes no oT number: in the last case the third
    // word writes oD0 and the fourth writes oT2.
    std::vector<uint32_t> words;
    // A bone takes three registers, so the skinned case with 10 bones expects grBones to cover 30.
    // The cases without skinning pass 0.
    uint32_t bones;
    // The list must be complete, since the number of bindings is compared with its size.
    std::vector<Builtin> builtins;  // every built-in the program must bind
    // Bone registers are written out as c53 to c55 because grBones has a fixed place. Everything
    // else is named, as its register is known only after the program has been generated.
    const char* listing;            // {name}, {name+k}: the built-in's register; {L0}: literals
};

// clang-format off
const GenCase kCases[] = {
    {"key 0, position only", 0x000, 0x002, {}, 0,
     {{"grWorldViewProj", 4}, {"grWorldView", 3}, {"grHazeParams", 1}},
     "vs_1_1\n"
     "dcl_position v0\n"
     "m4x4 oPos, v0, {grWorldViewProj}\n"
     "dp4 r0.z, v0, {grWorldView+2}\n"
     "mad oFog, -r0.z, {grHazeParams}.z, {grHazeParams}.w\n"},

    {"one directional light, diffuse, haze off", 0x181, 0x012, {}, 0,
     {{"grWorldViewProj", 4}, {"grLightAmbient", 1}, {"grWorld", 3}, {"grLightDirDir0", 1},
      {"grLightDirDiffuse0", 1}},
     "vs_1_1\n"
     "dcl_position v0\n"
     "dcl_normal v2\n"
     "def {L0}, 0, 1, 0, 0\n"
     "m4x4 oPos, v0, {grWorldViewProj}\n"
     "mov r0, {grLightAmbient}\n"
     "m3x3 r1.xyz, v2, {grWorld}\n"
     "dp3 r1.w, r1, r1\n"
     "rsq r1.w, r1.w\n"
     "mul r1.xyz, r1, r1.w\n"
     "dp3 r2.x, r1, -{grLightDirDir0}\n"
     "max r2.x, r2.x, {L0}.x\n"
     "mad r0, r2.x, {grLightDirDiffuse0}, r0\n"
     "mov oD0.xyz, r0\n"
     "mov oD0.w, {L0}.y\n"},

    {"dual light, two directional and a point light, half, height haze", 0x134A, 0x012, {}, 0,
     {{"grWorldViewProj", 4}, {"grLightAmbient", 1}, {"grWorld", 3}, {"grLightDirDir0", 1},
      {"grLightDirDiffuse0", 1}, {"grLightDirDir1", 1}, {"grLightDirDiffuse1", 1},
      {"grLightPtPos0", 1}, {"grLightPtDiffuse0", 1}, {"grView", 3}, {"grHazeParams", 1},
      {"grHazeHeight", 1}},
     "vs_1_1\n"
     "dcl_position v0\n"
     "dcl_normal v2\n"
     "def {L0}, 0, 1, 0.5, 0\n"
     "m4x4 oPos, v0, {grWorldViewProj}\n"
     "mov r0, {L0}.x\n"
     "mov r1, {grLightAmbient}\n"
     "m3x3 r2.xyz, v2, {grWorld}\n"
     "dp3 r2.w, r2, r2\n"
     "rsq r2.w, r2.w\n"
     "mul r2.xyz, r2, r2.w\n"
     "dp3 r3.x, r2, -{grLightDirDir0}\n"
     "max r3.x, r3.x, {L0}.x\n"
     "mad r0, r3.x, {grLightDirDiffuse0}, r0\n"
     "dp3 r3.x, r2, -{grLightDirDir1}\n"
     "max r3.x, r3.x, {L0}.x\n"
     "mad r1, r3.x, {grLightDirDiffuse1}, r1\n"
     "m4x3 r3.xyz, v0, {grWorld}\n"
     "mov r3.w, {L0}.y\n"
     "add r6, {grLightPtPos0}, -r3\n"
     "dp3 r6.w, r6, r6\n"
     "rsq r6.w, r6.w\n"
     "mul r6.xyz, r6, r6.w\n"
     "dp3 r5, r2, r6\n"
     "max r5, r5, {L0}.x\n"
     "mul r5, r5, r6.w\n"
     "rcp r6.w, r6.w\n"
     "mul r5, r5, {grLightPtPos0}.w\n"
     "slt r4.x, r6.w, {grLightPtDiffuse0}.w\n"
     "mul r5, r5, r4.x\n"
     "mad r1, r5, {grLightPtDiffuse0}, r1\n"
     "min r4, r1, {L0}.x\n"
     "add r4, r0, r4\n"
     "mul oD0, r4, {L0}.z\n"
     "mul oD1.xyz, r1, {L0}.z\n"
     "mov oD1.w, {L0}.y\n"
     "dp4 r1.z, r3, {grView+2}\n"
     "mad r0.x, -r1.z, {grHazeParams}.z, {grHazeParams}.w\n"
     "mad r0.y, -r3.z, {grHazeHeight}.z, {grHazeHeight}.w\n"
     "mov r0.w, {L0}.y\n"
     "mad r0.z, -r1.z, {grHazeHeight}.y, r0.w\n"
     "min r0.x, r0.x, r0.y\n"
     "max oFog, r0.x, r0.z\n"},

    {"skinned, sets, object light vector twice, missing set, zero word", 0x101, 0x216,
     {0x00, 0x0A, 0x30A, 0x05, 0xFFFFFFFFu}, 10,
     {{"grBones", 30}, {"grViewProj", 4}, {"grLightAmbient", 1}, {"grLightDirDir0", 1},
      {"grLightDirDiffuse0", 1}, {"grView", 3}, {"grHazeParams", 1}},
     "vs_1_1\n"
     "dcl_position v0\n"
     "dcl_blendindices v1\n"
     "dcl_normal v2\n"
     "dcl_texcoord0 v7\n"
     "dcl_texcoord1 v8\n"
     "def {L0}, 768, 1, 0, 0\n"
     "mul r0.x, v1.z, {L0}.x\n"
     "mov a0.x, r0.x\n"
     "m4x3 r0.xyz, v0, c53[a0.x]\n"
     "mov r0.w, {L0}.y\n"
     "m4x4 oPos, r0, {grViewProj}\n"
     "mov r1, {grLightAmbient}\n"
     "m3x3 r2.xyz, v2, c53[a0.x]\n"
     "dp3 r2.w, r2, r2\n"
     "rsq r2.w, r2.w\n"
     "mul r2.xyz, r2, r2.w\n"
     "dp3 r3.x, r2, -{grLightDirDir0}\n"
     "max r3.x, r3.x, {L0}.z\n"
     "mad r1, r3.x, {grLightDirDiffuse0}, r1\n"
     "mov oD0.xyz, r1\n"
     "mov oD0.w, {L0}.y\n"
     "mov oT0.xy, v7\n"
     "mov r3, {grLightDirDir0}\n"
     "mul r1, -r3.x, c53[a0.x]\n"
     "mad r1, -r3.y, c54[a0.x], r1\n"
     "mad r1, -r3.z, c55[a0.x], r1\n"
     "mov oT1.xyz, r1\n"
     "mov oT2, r1\n"
     "mov oT3.xy, {L0}.z\n"
     "mov oT4.xy, {L0}.z\n"
     "dp4 r3.z, r0, {grView+2}\n"
     "mad oFog, -r3.z, {grHazeParams}.z, {grHazeParams}.w\n"},

    {"packed basis, tangent vectors, reflect, range, matrices, colour word", 0x080, 0x40102,
     {0x18, 0x1A, 0x202B, 0x43C, 0x10000, 0x8029, 0x6003B}, 0,
     {{"grWorldViewProj", 4}, {"grWorld", 3}, {"grCameraPosition", 1}, {"grLightDirDir0", 1},
      {"grWorldView", 3}, {"grTexTrans4", 3}, {"grView", 3}, {"grTexTrans5", 3}},
     "vs_1_1\n"
     "dcl_position v0\n"
     "dcl_normal v2\n"
     "dcl_tangent v3\n"
     "dcl_binormal v4\n"
     "dcl_texcoord0 v7\n"
     "def {L0}, 2, -1, 1, 0.5\n"
     "mad r0.xyz, v3, {L0}.x, {L0}.y\n"
     "mad r1.xyz, v4, {L0}.x, {L0}.y\n"
     "mad r2.xyz, v2, {L0}.x, {L0}.y\n"
     "m4x4 oPos, v0, {grWorldViewProj}\n"
     "m4x3 r3.xyz, v0, {grWorld}\n"
     "mov r3.w, {L0}.z\n"
     "add r4.xyz, {grCameraPosition}, -r3\n"
     "dp3 r4.w, r4, r4\n"
     "rsq r4.w, r4.w\n"
     "mul r4.xyz, r4, r4.w\n"
     "mul r6, r4.x, {grWorld}\n"
     "mad r6, r4.y, {grWorld+1}, r6\n"
     "mad r6, r4.z, {grWorld+2}, r6\n"
     "dp3 r5.x, r0, -r6\n"
     "dp3 r5.y, r1, -r6\n"
     "dp3 r5.z, r2, -r6\n"
     "dp3 r5.w, r5, r5\n"
     "rsq r5.w, r5.w\n"
     "mul r5.xyz, r5, r5.w\n"
     "mov oT0.xyz, r5\n"
     "mov r8, {grLightDirDir0}\n"
     "mul r7, -r8.x, {grWorld}\n"
     "mad r7, -r8.y, {grWorld+1}, r7\n"
     "mad r7, -r8.z, {grWorld+2}, r7\n"
     "dp3 r6.x, r0, r7\n"
     "dp3 r6.y, r1, r7\n"
     "dp3 r6.z, r2, r7\n"
     "dp3 r6.w, r6, r6\n"
     "rsq r6.w, r6.w\n"
     "mul r6.xyz, r6, r6.w\n"
     "mov oT1.xyz, r6\n"
     "m3x3 r7.xyz, r2, {grWorldView}\n"
     "dp3 r7.w, r7, r7\n"
     "rsq r7.w, r7.w\n"
     "mul r7.xyz, r7, r7.w\n"
     "dp3 r8, -r7, r7\n"
     "add r8, r8, r8\n"
     "mad r8.xyz, -r8, r7, -r7\n"
     "mov oT2.xy, r8\n"
     "mad r8.x, r3.x, {L0}.w, {L0}.w\n"
     "mad r8.y, -r3.y, {L0}.w, {L0}.w\n"
     "mov oT3.xy, r8\n"
     "mov r8.xyz, v7\n"
     "mov r8.w, {L0}.z\n"
     "dp4 r9.x, r8, {grTexTrans4}\n"
     "dp4 r9.y, r8, {grTexTrans4+1}\n"
     "mov oT4.xy, r9\n"
     "add r8.xyz, r4, -{grLightDirDir0}\n"
     "dp3 r8.w, r8, r8\n"
     "rsq r8.w, r8.w\n"
     "mul r8.xyz, r8, r8.w\n"
     "dp3 r9.x, r8, {grView}\n"
     "dp3 r9.y, r8, {grView+1}\n"
     "dp3 r9.z, r8, {grView+2}\n"
     "mov r10.xy, r9\n"
     "mov r10.zw, {L0}.z\n"
     "dp4 r11.x, r10, {grTexTrans5}\n"
     "dp4 r11.y, r10, {grTexTrans5+1}\n"
     "mov oT5.xy, r11\n"
     "m3x3 r10.xyz, r2, {grWorld}\n"
     "dp3 r10.w, r10, r10\n"
     "rsq r10.w, r10.w\n"
     "mul r10.xyz, r10, r10.w\n"
     "mad oD0, r10.wyzx, {L0}.w, {L0}.w\n"},

    {"secondary only, view modulate, wrap, a point light", 0x0E0A, 0x012, {}, 0,
     {{"grWorldViewProj", 4}, {"grWorld", 3}, {"grCameraPosition", 1}, {"grLightAmbient", 1},
      {"grLightDirDir1", 1}, {"grLightDirDiffuse1", 1}, {"grLightPtPos0", 1},
      {"grLightPtDiffuse0", 1}, {"grView", 3}, {"grHazeParams", 1}},
     "vs_1_1\n"
     "dcl_position v0\n"
     "dcl_normal v2\n"
     "def {L0}, 1, 0.5, 0, 0\n"
     "m4x4 oPos, v0, {grWorldViewProj}\n"
     "m4x3 r0.xyz, v0, {grWorld}\n"
     "mov r0.w, {L0}.x\n"
     "add r1.xyz, {grCameraPosition}, -r0\n"
     "dp3 r1.w, r1, r1\n"
     "rsq r1.w, r1.w\n"
     "mul r1.xyz, r1, r1.w\n"
     "m3x3 r2.xyz, v2, {grWorld}\n"
     "dp3 r2.w, r2, r2\n"
     "rsq r2.w, r2.w\n"
     "mul r2.xyz, r2, r2.w\n"
     "dp3 r3.x, r1, r2\n"
     "mov r4, {grLightAmbient}\n"
     "dp3 r5.x, r2, -{grLightDirDir1}\n"
     "mad r5.x, r5.x, {L0}.y, {L0}.y\n"
     "mul r5.x, r5.x, r5.x\n"
     "mul r5.x, r5.x, r3.x\n"
     "mad r4, r5.x, {grLightDirDiffuse1}, r4\n"
     "add r7, {grLightPtPos0}, -r0\n"
     "dp3 r7.w, r7, r7\n"
     "rsq r7.w, r7.w\n"
     "mul r7.xyz, r7, r7.w\n"
     "dp3 r6, r2, r7\n"
     "mul r6, r6, r3.x\n"
     "mul r6, r6, r7.w\n"
     "rcp r7.w, r7.w\n"
     "mul r6, r6, {grLightPtPos0}.w\n"
     "slt r5.x, r7.w, {grLightPtDiffuse0}.w\n"
     "mul r6, r6, r5.x\n"
     "mad r4, r6, {grLightPtDiffuse0}, r4\n"
     "mov oD1.xyz, r4\n"
     "mov oD1.w, {L0}.x\n"
     "dp4 r4.z, r0, {grView+2}\n"
     "mad oFog, -r4.z, {grHazeParams}.z, {grHazeParams}.w\n"},

    {"vertex colours and the clip depth", 0x380, 0x042, {13}, 0,
     {{"grWorldViewProj", 4}},
     "vs_1_1\n"
     "dcl_position v0\n"
     "dcl_color v5\n"
     "m4x4 r0, v0, {grWorldViewProj}\n"
     "mov oPos, r0\n"
     "mov oD0, v5\n"
     "mov oD1, v5\n"
     "rcp r1.y, r0.w\n"
     "mul r1.x, r0.z, r1.y\n"
     "mov oT0.xy, r1\n"},

    // A projected lookup: the third row of the full texture matrix gives
    // both z and w of the four-component coordinate.
    {"projected view-space position through a full texture matrix, haze off", 0x080, 0x002,
     {0x1012C}, 0,
     {{"grWorldViewProj", 4}, {"grWorldView", 3}, {"grTexTrans0", 3}},
     "vs_1_1\n"
     "dcl_position v0\n"
     "def {L0}, 1, 0, 0, 0\n"
     "m4x4 oPos, v0, {grWorldViewProj}\n"
     "m4x3 r0.xyz, v0, {grWorldView}\n"
     "mov r0.w, {L0}.x\n"
     "mov r1.xyz, r0\n"
     "mov r1.w, {L0}.x\n"
     "dp4 r2.x, r1, {grTexTrans0}\n"
     "dp4 r2.y, r1, {grTexTrans0+1}\n"
     "dp4 r2.zw, r1, {grTexTrans0+2}\n"
     "mov oT0, r2\n"},

    {"object position as texture coordinates: two components", 0x000, 0x002, {0x0C}, 0,
     {{"grWorldViewProj", 4}, {"grWorldView", 3}, {"grHazeParams", 1}},
     "vs_1_1\n"
     "dcl_position v0\n"
     "m4x4 oPos, v0, {grWorldViewProj}\n"
     "mov oT0.xy, v0\n"
     "dp4 r0.z, v0, {grWorldView+2}\n"
     "mad oFog, -r0.z, {grHazeParams}.z, {grHazeParams}.w\n"},

    {"object position through a full texture matrix: three rows", 0x000, 0x002, {0x1000C}, 0,
     {{"grWorldViewProj", 4}, {"grTexTrans0", 3}, {"grWorldView", 3}, {"grHazeParams", 1}},
     "vs_1_1\n"
     "dcl_position v0\n"
     "def {L0}, 1, 0, 0, 0\n"
     "m4x4 oPos, v0, {grWorldViewProj}\n"
     "mov r0.xyz, v0\n"
     "mov r0.w, {L0}.x\n"
     "dp4 r1.x, r0, {grTexTrans0}\n"
     "dp4 r1.y, r0, {grTexTrans0+1}\n"
     "dp4 r1.zw, r0, {grTexTrans0+2}\n"
     "mov oT0.xyz, r1\n"
     "dp4 r0.z, v0, {grWorldView+2}\n"
     "mad oFog, -r0.z, {grHazeParams}.z, {grHazeParams}.w\n"},

    {"unhandled combinations and missing sets output zero", 0x080, 0x002,
     {0x08, 0x2A, 0x20000, 0x104}, 0,
     {{"grWorldViewProj", 4}},
     "vs_1_1\n"
     "dcl_position v0\n"
     "def {L0}, 0, 0, 0, 0\n"
     "m4x4 oPos, v0, {grWorldViewProj}\n"
     "mov oT0.xy, {L0}.x\n"
     "mov oT1.xy, {L0}.x\n"
     "mov oD0, {L0}.x\n"
     "mov oT2, {L0}.x\n"},
};
// clang-format on

std::vector<uint32_t> Generate(const GenCase& c, std::vector<Dx9ConstBinding>* bindings) {
    Array<uint32_t> tokens;
    Array<Dx9ConstBinding> b;
    // An empty word list may hand over a null pointer, which goes together with a count of 0.
    Dx9ShaderGenerate(&tokens, &b, c.key, c.fvf, static_cast<uint32_t>(c.words.size()),
                      c.words.data(), c.bones);
    // Copied into standard vectors, which the tests can compare and print directly.
    bindings->assign(b.begin(), b.end());
    return std::vector<uint32_t>(tokens.begin(), tokens.end());
}

// The listing with every {name} replaced by the register the bindings give it.
std::string Substitute(const char* listing, const std::map<std::string, uint32_t>& regs,
                       uint32_t literalRegister) {
    // Only the text between braces changes, so signs and swizzles stay attached. With grWorldView
    // at c4, "{grWorldView+2}.z" becomes "c6.z".
    std::string out;
    for (const char* p = listing; *p;) {
        if (*p != '{') {
            out += *p++;
            continue;
        }
        // The search relies on each opening brace in the listings having its closing one.
        const char* end = std::strchr(p, '}');
        std::string name(p + 1, end);
        p = end + 1;
        uint32_t offset = 0;
        size_t plus = name.find('+');
        // The row offset is cut off before the lookup, because the map knows only the plain name.
        if (plus != std::string::npos) {
            offset = static_cast<uint32_t>(std::stoul(name.substr(plus + 1)));
            name.resize(plus);
        }
        uint32_t reg;
        if (name == "L0") {
            reg = literalRegister;
        } else {
            auto it = regs.find(name);
            // A fatal assertion cannot be used in a function that returns a value. The failure is
            // recorded and 999, far above the registers in use, stands in so that the rest of the
            // listing can still be built.
            EXPECT_NE(it, regs.end()) << name << " is not bound";
            reg = it == regs.end() ? 999 : it->second;
        }
        out += "c" + std::to_string(reg + offset);
    }
    return out;
}

// Version, then the defs and the declarations at the head in one order
// (the assembler writes declarations first), then the body.
std::vector<uint32_t> Normalise(const std::vector<uint32_t>& t) {
    // Definitions and declarations are gathered separately, and each group keeps its own order.
    // Two programs therefore still differ when, for example, their declarations come in a
    // different sequence.
    std::vector<uint32_t> defs, dcls, out;
    // Token 0 is the version, so the scan of the head starts behind it.
    size_t i = 1;
    for (;;) {
        if (i < t.size() && (t[i] & 0xFFFF) == 0xFFFE) {
            // A comment token holds 0xFFFE in its low half and the number of following tokens in
            // its high half: 0x0002FFFE skips 3 tokens in all.
            i += 1 + (t[i] >> 16);  // a comment block
        } else if (i + 6 <= t.size() && t[i] == 0x51) {
            // A def is six tokens long: the opcode, the destination register and four float
            // values.
            defs.insert(defs.end(), t.begin() + i, t.begin() + i + 6);
            i += 6;
        } else if (i + 3 <= t.size() && t[i] == 0x1F) {
            // A dcl is three tokens long: the opcode, the usage and the register.
            dcls.insert(dcls.end(), t.begin() + i, t.begin() + i + 3);
            i += 3;
        } else {
            // The first other token ends the head, and from there on nothing is moved or skipped.
            break;
        }
    }
    // An empty input gives a single 0 here, and the limit on i below keeps the copy of the body
    // from starting past its end.
    out.push_back(t.empty() ? 0 : t[0]);
    out.insert(out.end(), defs.begin(), defs.end());
    out.insert(out.end(), dcls.begin(), dcls.end());
    out.insert(out.end(), t.begin() + std::min(i, t.size()), t.end());
    return out;
}

// Tokens around a position, for a failure message.
std::string Hex(const std::vector<uint32_t>& t, size_t at) {
    std::string out;
    char buf[16];
    // Shows up to 12 tokens before the position and 7 after it, with the one at the position in
    // brackets. For position 20 that is tokens 8 to 27; a position of 12 or less starts at the
    // beginning.
    for (size_t i = at > 12 ? at - 12 : 0; i < t.size() && i < at + 8; ++i) {
        std::snprintf(buf, sizeof buf, i == at ? "[%x] " : "%x ", t[i]);
        out += buf;
    }
    return out;
}

std::vector<uint32_t> Assemble(const std::string& source) { return RecAssemble(source); }

std::vector<std::string> g_lines;
void KeepLine(uint32_t level, const char16_t* text) {
    std::string s;
    for (const char16_t* p = text; *p; ++p) s += static_cast<char>(*p);
    // Only errors are kept, so the list can be compared as a whole with the messages a test
    // expects.
    if (level == kLogError) g_lines.push_back(s);
}

// Generates each program, learns from its bindings where every constant lives, writes those
// registers into the listing and assembles it. The generator may thus choose the register order
// freely, but instructions, temporaries, masks and literals must agree token for token.
TEST(Dx9ShaderGenTest, ProgramsMatchTheAssembledListings) {
    for (const GenCase& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<Dx9ConstBinding> bindings;
        std::vector<uint32_t> ours = Generate(c, &bindings);
        // Each expected built-in bound once with its register count; built-ins
        // below c53 do not overlap; grBones sits at c53.
        std::map<std::string, uint32_t> regs;
        // One counter for each register below c53, where the bones begin.
        uint32_t used[53] = {};
        uint32_t literalRegister = 0;
        // Literals are expected right behind the built-ins, so their register is the sum of the
        // counts. The directional light case gives 4 + 1 + 3 + 1 + 1 = 10, hence c10. grBones is
        // left out because it lies above: the skinned case gives 11, not 41.
        for (const Builtin& b : c.builtins)
            if (std::strcmp(b.name, "grBones") != 0) literalRegister += b.count;
        // Equal sizes, together with each expected name being found exactly once below, rule out a
        // binding the case does not list.
        ASSERT_EQ(bindings.size(), c.builtins.size());
        for (const Builtin& b : c.builtins) {
            uint32_t id = Dx9FindBuiltinConst(b.name);
            uint32_t found = 0;
            for (const Dx9ConstBinding& x : bindings) {
                if (x.index != id) continue;
                ++found;
                EXPECT_EQ(Dx9BindingCount(x), b.count) << b.name;
                uint32_t reg = Dx9BindingRegister(x);
                regs[b.name] = reg;
                if (id == kGrBones) {
                    // Bones have their own fixed place and must skip the overlap check, as their
                    // registers lie past the end of the counter array.
                    EXPECT_EQ(reg, 53u);
                    continue;
                }
                // This has to be fatal, since the loop after it uses the register as an index into
                // the 53 counters.
                ASSERT_LE(reg + b.count, 53u) << b.name;
                // The comparison sees the count from before the increment, so the second built-in
                // to claim a register reports 1 and names that register.
                for (uint32_t r = reg; r < reg + b.count; ++r) EXPECT_EQ(used[r]++, 0u) << r;
            }
            EXPECT_EQ(found, 1u) << b.name;
        }
        std::string source = Substitute(c.listing, regs, literalRegister);
        std::vector<uint32_t> theirs = Assemble(source);
        // Without assembled tokens there is nothing to compare. A fatal failure leaves the whole
        // test, so the cases after this one do not run; the trace names the one that stopped it.
        ASSERT_FALSE(theirs.empty());
        // Both sides go through the same reordering, so the position reported below counts tokens
        // in the reordered program and not in the raw one.
        std::vector<uint32_t> a = Normalise(ours), b = Normalise(theirs);
        // Stops at the first difference, or at the end of the shorter program when one is the
        // beginning of the other. The message then prints 0 for the side that has run out.
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        EXPECT_EQ(a, b) << "first difference at token " << at << ": " << (at < a.size() ? a[at] : 0)
                        << " against " << (at < b.size() ? b[at] : 0) << "\n"
                        << Hex(a, at) << "\n"
                        << Hex(b, at) << "\n"
                        << source;
        // The device is given no length when it creates a shader, so this closing token is what
        // tells it where the program stops.
        EXPECT_EQ(ours.back(), 0x0000FFFFu);
    }
}

TEST(Dx9ShaderGenTest, UnhandledCombinationsAreLoggedOncePerWord) {
    // The list is shared by the whole file, and the sink stays attached only while this one
    // program is generated.
    g_lines.clear();
    LogAddSink(KeepLine);
    std::vector<Dx9ConstBinding> bindings;
    Generate(kCases[std::size(kCases) - 1], &bindings);
    LogRemoveSink(KeepLine);
    // The low four bits of a word are the vector and the next ones the space: 0x08 reads as 8, 0
    // and 0x2A as 10, 2. The case's other two words name missing sets, which become zero without a
    // message.
    std::vector<std::string> want = {"Unhandled vector / space combination 8, 0.",
                                     "Unhandled vector / space combination 10, 2."};
    EXPECT_EQ(g_lines, want);
}

TEST(Dx9ShaderGenTest, SkinnedBindsBonesAtC53WithAtMost85) {
    // 100 bones asked: the blend index reaches only 85 of them.
    const uint32_t capacities[][2] = {{1, 3}, {67, 201}, {85, 255}, {100, 255}};
    for (auto& cap : capacities) {
        std::vector<Dx9ConstBinding> bindings;
        // Format 0x006 is a position with one blend weight, which makes the program skinned.
        // Names, built-ins and listing are left empty because only the bindings are looked at.
        GenCase c{"", 0x080, 0x006, {}, cap[0], {}, ""};
        Generate(c, &bindings);
        uint32_t bones = 0;
        for (const Dx9ConstBinding& b : bindings) {
            // The bones already take the position to world space, so a skinned program goes on
            // with grViewProj and must not apply the world matrix again.
            EXPECT_NE(b.index, uint32_t{kGrWorldViewProj});
            if (b.index == kGrBones) {
                ++bones;
                // The register count is in the high half and the first register in the low half:
                // 67 bones give 201 registers from c53, which is 0x00C90035.
                EXPECT_EQ(b.word, (cap[1] << 16) | 53u) << cap[0];
            }
        }
        EXPECT_EQ(bones, 1u);
    }
}

// Has to be a global, because its address is a template argument of the callback below.
RecReadBack g_readBack;
// Another name for the read-back's own pixels, not a copy: clearing it empties what the callback
// fills.
std::vector<uint32_t>& g_pixels = g_readBack.pixels;
const DdiReadPixelsProc KeepPixels = RecKeep<&g_readBack>;

// Every program of the table is accepted by the device under the test display.
class Dx9ShaderGenWineTest : public Dx9Test {
protected:
    void SetUp() override {
        Dx9Test::SetUp();
        // Comes after the base set-up, so that no hooks are in place when the test body starts.
        Dx9SetHooks(nullptr);
    }
};

// Works through one device from creation to destruction: each program is created directly, then
// through the device's cache, and finally one of them draws and its pixels are read back. The
// order matters, as the drawing takes its shader from the cache filled before.
TEST_F(Dx9ShaderGenWineTest, DeviceCreatesEveryProgram) {
    // The size is set before the device is created and must match the 32 by 32 pixels read back at
    // the end.
    Front().Set(2, DX9_SET_WIDTH, 32);
    Front().Set(2, DX9_SET_HEIGHT, 32);
    ASSERT_EQ(RecBuf().Create(0).Run(1), 0u) << "Direct3D 9 is not available";
    ASSERT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0xFFFFFFFFu}).Run(1), 0u);
    Dx9Device* d = Dx9DdiGetDevice(1);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->d3d, nullptr);
    for (const GenCase& c : kCases) {
        std::vector<Dx9ConstBinding> bindings;
        std::vector<uint32_t> tokens = Generate(c, &bindings);
        // Null before each call, so the release below touches only a shader that was really made.
        // The check is not fatal, which lets one run report all refused programs.
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_EQ(
            d->d3d->CreateVertexShader(reinterpret_cast<const DWORD*>(tokens.data()), &shader),
            D3D_OK)
            << c.what;
        if (shader) shader->Release();
    }
    // The device's own cache, made when the device was, keeps each of them.
    ASSERT_NE(d->shaders, nullptr);
    ASSERT_NE(d->shaders->cache, nullptr);
    for (const GenCase& c : kCases) {
        const Dx9ConstBinding* b = nullptr;
        uint32_t n = 0;
        EXPECT_NE(
            Dx9GetVertexShader(d->shaders->cache, &b, &n, DX9_SHADER_GENERATED, c.key, c.fvf,
                               static_cast<uint32_t>(c.words.size()), c.words.data(), c.bones),
            nullptr)
            << c.what;
        // The cache must hand back as many bindings as the case lists, which shows that they are
        // stored with the shader.
        EXPECT_EQ(n, c.builtins.size()) << c.what;
    }
    // Equal to the table size only if no two cases share a cache key and the cache was empty
    // before the loop. A new case therefore needs its own combination of key, format and words.
    EXPECT_EQ(Dx9ShaderCacheCount(d->shaders->cache), std::size(kCases));

    // One of them draws: the directional-light program over the whole target,
    // every matrix the identity, normal (0, 0, -1), light 0 travelling along
    // +z. By the lighting model oD0 = ambient + max(N . -L, 0) * diffuse
    // = (1, 0, 0) + 1 * (0, 1, 0): yellow.
    const GenCase& lit = kCases[1];
    const Dx9ConstBinding* b = nullptr;
    uint32_t n = 0;
    // Asks for an entry the loop has already made; the case has no words, so a null pointer with
    // count 0 means the same key. The cache keeps ownership, and the shader is not released here.
    IDirect3DVertexShader9* vs = Dx9GetVertexShader(d->shaders->cache, &b, &n, DX9_SHADER_GENERATED,
                                                    lit.key, lit.fvf, 0, nullptr, 0);
    ASSERT_NE(vs, nullptr);
    IDirect3DDevice9* dev = d->d3d;
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    // The target starts black, so any yellow found later comes from the quad.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // With culling and the depth test off, neither the winding of the strip nor old depth values
    // can hide the quad.
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetVertexShader(vs);
    // These two flags make 0x012, the format the program was generated for. Position feeds v0 and
    // the normal feeds v2.
    dev->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    // The registers come from the bindings, so the upload stays right when the generator places
    // its constants differently.
    for (uint32_t i = 0; i < n; ++i) {
        const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        const float ambient[4] = {1, 0, 0, 1}, dir[4] = {0, 0, 1, 0}, diffuse[4] = {0, 1, 0, 1};
        const uint32_t reg = Dx9BindingRegister(b[i]), count = Dx9BindingCount(b[i]);
        // Both matrices fall through to the identity: grWorldViewProj reads all four rows and
        // grWorld the first three. The three light values are bound with a count of 1 and read
        // just their four floats.
        const float* value = b[i].index == kGrLightAmbient       ? ambient
                             : b[i].index == kGrLightDirDir0     ? dir
                             : b[i].index == kGrLightDirDiffuse0 ? diffuse
                                                                 : &identity[0][0];
        ASSERT_EQ(dev->SetVertexShaderConstantF(reg, value, count), D3D_OK);
    }
    // Position, then normal. With identity matrices the corners are already clip coordinates, so
    // the two triangles fill the target at depth 0.5.
    const float quad[4][6] = {{-1, -1, 0.5f, 0, 0, -1},
                              {-1, 1, 0.5f, 0, 0, -1},
                              {1, -1, 0.5f, 0, 0, -1},
                              {1, 1, 0.5f, 0, 0, -1}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
    dev->EndScene();
    dev->SetVertexShader(nullptr);
    // The shader was set on the device directly, past the block. Its record is cleared to match
    // the device, which now has no vertex shader, so a later bind does not take an old one as
    // still set.
    d->shaders->vertexShader = nullptr;
    std::vector<uint32_t> out(32 * 32);
    // Emptied first, so the size check proves that this read delivered the pixels.
    g_pixels.clear();
    EXPECT_EQ(RecBuf().Read(KeepPixels, 0, 32, 32, out.data()).Run(1), 0u);
    ASSERT_EQ(g_pixels.size(), 32u * 32u);
    // Looks at the first pixel, the one at row 16, column 16 and the last, which catches a quad
    // that covers only part of the target. The mask drops the top byte, leaving full red and green
    // with no blue.
    for (uint32_t p : {g_pixels.front(), g_pixels[32 * 16 + 16], g_pixels.back()})
        EXPECT_EQ(p & 0xFFFFFFu, 0xFFFF00u);
    // The device and the shaders in its cache end here, so none of the pointers taken above may be
    // used afterwards.
    EXPECT_EQ(RecBuf().Op(DDI_OP_DESTROY_DEVICE).Run(1), 0u);
    Pump();
}

}  // namespace
