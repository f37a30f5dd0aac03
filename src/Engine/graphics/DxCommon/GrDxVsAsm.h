#pragma once
// vs_1_1 token encoding shared by the generated vertex shaders of both
// Direct3D back ends: opcodes, register tokens, write masks, swizzles and an
// emitter that appends instructions to a token array.
//
// A register token has bit 31 set, the register type in bits 28-30 and the
// number in bits 0-10; destinations carry a write mask in bits 16-19,
// sources a swizzle in bits 16-23 and the negate modifier 0x01000000.
// Relative addressing (c[a0.x + n]) sets bit 13. Instruction tokens are the
// bare opcode (vs_1_1 has no length field).

#include <cstdint>

#include "Base/rtl/Array.h"

namespace GrDxVsAsm {

enum : uint32_t {
    kOpMov = 1,
    kOpAdd = 2,
    kOpMad = 4,
    kOpMul = 5,
    kOpRcp = 6,
    kOpRsq = 7,
    kOpDp3 = 8,
    kOpDp4 = 9,
    kOpMin = 10,
    kOpMax = 11,
    kOpSlt = 12,
    kOpM4x4 = 20,
    kOpM4x3 = 21,
    kOpM3x3 = 23,
    kOpDcl = 31,
    kOpDef = 81,
    kVersion = 0xFFFE0101u,
    kEnd = 0x0000FFFFu,
};

constexpr uint32_t Reg(uint32_t type, uint32_t n) { return 0x80000000u | (type << 28) | n; }
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kRelative = 0x2000;
constexpr uint32_t kNegate = 0x01000000;
constexpr uint32_t Temp(uint32_t n) { return Reg(0, n); }
constexpr uint32_t Input(uint32_t n) { return Reg(1, n); }
constexpr uint32_t Const(uint32_t n) { return Reg(2, n); }
constexpr uint32_t kA0 = Reg(3, 0);
constexpr uint32_t kOPos = Reg(4, 0);
constexpr uint32_t kOFog = Reg(4, 1);
constexpr uint32_t OD(uint32_t n) { return Reg(5, n); }
constexpr uint32_t OT(uint32_t n) { return Reg(6, n); }
constexpr uint32_t RegNumber(uint32_t r) { return r & 0x7FF; }
constexpr uint32_t RegType(uint32_t r) { return (r >> 28) & 7; }

// Write masks and swizzles.
enum : uint32_t { X = 1, Y = 2, Z = 4, W = 8, XY = 3, ZW = 12, XYZ = 7, XYZW = 15 };
constexpr uint32_t kSwzIdentity = 0xE4;
constexpr uint32_t Rep(uint32_t c) { return c | (c << 2) | (c << 4) | (c << 6); }
constexpr uint32_t kSwzWyzx = 3 | (1 << 2) | (2 << 4) | (0 << 6);

constexpr uint32_t Dst(uint32_t r, uint32_t mask = XYZW) { return r | (mask << 16); }
constexpr uint32_t Src(uint32_t r, uint32_t swz = kSwzIdentity) { return r | (swz << 16); }
constexpr uint32_t Neg(uint32_t src) { return src | kNegate; }
constexpr uint32_t Sx(uint32_t r) { return Src(r, Rep(0)); }
constexpr uint32_t Sy(uint32_t r) { return Src(r, Rep(1)); }
constexpr uint32_t Sz(uint32_t r) { return Src(r, Rep(2)); }
constexpr uint32_t Sw(uint32_t r) { return Src(r, Rep(3)); }

// Appends instructions to a borrowed token array.
class CEmitter {
public:
    explicit CEmitter(Array<uint32_t>* tokens) : m_tokens(tokens) {}
    void Put(uint32_t t) { m_tokens->Append(t); }
    void Op(uint32_t op, uint32_t d, uint32_t s0) {
        Put(op);
        Put(d);
        Put(s0);
    }
    void Op(uint32_t op, uint32_t d, uint32_t s0, uint32_t s1) {
        Op(op, d, s0);
        Put(s1);
    }
    void Op(uint32_t op, uint32_t d, uint32_t s0, uint32_t s1, uint32_t s2) {
        Op(op, d, s0, s1);
        Put(s2);
    }
    // X.w = 1 / |X.xyz|, X.xyz normalised.
    void Renormalise(uint32_t x) {
        Op(kOpDp3, Dst(x, W), Src(x), Src(x));
        Op(kOpRsq, Dst(x, W), Sw(x));
        Op(kOpMul, Dst(x, XYZ), Src(x), Sw(x));
    }

protected:
    Array<uint32_t>* m_tokens;
};

}  // namespace GrDxVsAsm
