/*
 * Writes a Direct3D vertex shader as a token stream, straight from a key word, a vertex format and
 * a list of texture-coordinate words, and lists the built-in constants it reads. Run emits
 * declarations, position, colours, texture coordinates and haze in that order. Vectors that
 * several parts need are computed at the first request and kept in a temporary, so each part can
 * reuse what earlier ones left. Literals first get placeholder registers, which the last step
 * replaces with real ones behind the built-in constants.
 */
#include "Engine/graphics/Dx9/Dx9ShaderGen.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/DxCommon/GrDxVsAsm.h"

namespace {

using namespace GrDxVsAsm;

// Constant numbers from here up are placeholders for literals and must not reach the finished
// stream; the asserts on m_nextConst keep real registers below them.
constexpr uint32_t kLiteralBase = 512;

// Good for one shader: Run does not reset the value slots, the register counters or the literals,
// so Dx9ShaderGenerate makes a new object for each stream.
class CGen : CEmitter {
public:
    CGen(Array<uint32_t>* tokens, Array<Dx9ConstBinding>* bindings, uint32_t key, uint32_t fvf,
         uint32_t boneCapacity)
        : CEmitter(tokens), m_bindings(bindings), m_key(key), m_fvf(fvf) {
        m_boneCapacity = boneCapacity < kGrMaxBones ? boneCapacity : kGrMaxBones;
        m_skinned = GrVsFvfSkinned(fvf);
        for (uint32_t& b : m_builtin) b = kNone;
        m_literals.SetStep(64);
    }

    void Run(uint32_t wordCount, const uint32_t* words);

private:
    // ---- Emission
    void Dcl(uint32_t usage, uint32_t index, uint32_t reg) {
        Put(kOpDcl);
        // The usage goes in the low bits and its index from bit 16; the next token names an input
        // register with all four components. Dcl(5, 1, 8) gives 0x80010005 and 0x900F0008, the
        // second texture-coordinate set in v8.
        Put(0x80000000u | usage | (index << 16));
        Put(0x900F0000u | reg);
    }

    // ---- Registers
    uint32_t Alloc() {
        // Hands out the lowest free register. The mask has room for 32; a device that allows fewer
        // refuses the shader, and Dx9GetVertexShader then tries a lower key.
        ASSERTMSG(m_tempMask != 0xFFFFFFFFu, "all temporaries in use");
        uint32_t r = 0;
        while (m_tempMask & (1u << r)) ++r;
        m_tempMask |= 1u << r;
        return Temp(r);
    }
    void Release(uint32_t t) {
        uint32_t bit = 1u << RegNumber(t);
        ASSERTMSG(m_tempMask & bit, "temporary not allocated");
        m_tempMask &= ~bit;
    }
    // Gives a built-in its registers at the first request, so constants that a shader does not
    // read take no room and no binding. The result is the token of the first register; callers add
    // a row number to reach the following ones.
    uint32_t Builtin(uint32_t id) {
        if (m_builtin[id] != kNone) return m_builtin[id];
        uint32_t count, reg;
        if (id == kGrBones) {
            // Three registers for each bone, at a fixed place, so the bones do not move the
            // registers handed out in sequence.
            count = 3 * m_boneCapacity;
            reg = kGrBoneRegister;
        } else {
            count = GrVsBuiltinRegisters(id);
            reg = m_nextConst;
            ASSERTMSG(reg + count <= kGrBoneRegister, "built-in constant past c52");
            m_nextConst += count;
        }
        ASSERT(m_nextConst <= kLiteralBase);
        // The word holds the register count in the high half and the first register in the low
        // half: 4 registers from c8 give 0x00040008.
        m_bindings->Append({id, (count << 16) | reg});
        m_builtin[id] = Const(reg);
        return m_builtin[id];
    }
    // Row r of the object matrix: grWorld, or the bone of the vertex.
    uint32_t ObjectRow(uint32_t r) {
        // kRelative adds the address register, which Run has loaded with three times the bone
        // index, so r selects a row inside the vertex's own bone.
        if (m_skinned) return (Builtin(kGrBones) + r) | kRelative;
        return Builtin(kGrWorld) + r;
    }
    // Equal values share one slot, and each slot will become one component of a constant register.
    // The token returned is only a placeholder until PlaceLiterals runs.
    uint32_t Literal(float v) {
        uint32_t i = 0;
        while (i < m_literals.Count() && m_literals[i] != v) ++i;
        if (i == m_literals.Count()) m_literals.Append(v);
        return Const(kLiteralBase + i);
    }

    // ---- Computed values
    uint32_t Pw();
    uint32_t Pv();
    uint32_t Nw();
    uint32_t Nv();
    uint32_t Nt();
    uint32_t Ew();
    uint32_t Ev();
    uint32_t Et();
    uint32_t Hw();
    uint32_t Hv();
    uint32_t Ht();
    uint32_t Lw();
    uint32_t Lo();
    uint32_t Lt();
    uint32_t NE();
    uint32_t ToObject(uint32_t v);
    uint32_t LightToObject();

    void Position(bool throughP);
    void Colours();
    void TexOutputs(uint32_t wordCount, const uint32_t* words);
    void Haze();
    void PlaceLiterals();

    Array<Dx9ConstBinding>* m_bindings;
    uint32_t m_key, m_fvf;
    uint32_t m_boneCapacity;
    bool m_skinned;
    uint32_t m_builtin[kGrBuiltinCount];
    Array<float> m_literals;
    uint32_t m_nextConst = 0;
    uint32_t m_tempMask = 0;
    // Value slots: register token once computed, else kNone.
    uint32_t m_b = kNone, m_ne = kNone, m_et = kNone, m_ev = kNone, m_ew = kNone;
    // The accumulators m_a0 and m_a1 are in use only inside Colours.
    uint32_t m_ht = kNone, m_hv = kNone, m_hw = kNone, m_a0 = kNone, m_a1 = kNone;
    // Tangent, binormal and normal (m_t, m_b, m_n) are set by Run before any value is asked for;
    // they are not computed on demand like the others.
    uint32_t m_lo = kNone, m_lt = kNone, m_lw = kNone, m_n = kNone, m_nt = kNone;
    uint32_t m_nv = kNone, m_nw = kNone, m_p = kNone, m_pv = kNone, m_pw = kNone, m_t = kNone;
};

// The value methods share one pattern: return the slot if it is filled, else compute into a
// temporary that stays allocated to the end of the shader. A slot's register must therefore not be
// released or overwritten by its users.
uint32_t CGen::Pw() {
    if (m_pw != kNone) return m_pw;
    uint32_t m = m_skinned ? Builtin(kGrBones) | kRelative : Builtin(kGrWorld);
    m_pw = Alloc();
    Op(kOpM4x3, Dst(m_pw, XYZ), Src(Input(0)), Src(m));
    // The 4x3 product writes only xyz; w has to be 1 for the later products that add a
    // translation.
    Op(kOpMov, Dst(m_pw, W), Src(Literal(1)));
    return m_pw;
}

uint32_t CGen::Pv() {
    if (m_pv != kNone) return m_pv;
    // Bones lead to world space, so a skinned vertex needs the world position first and then the
    // view matrix. Others take the combined matrix in one step and leave m_pw empty.
    if (m_skinned) {
        uint32_t pw = Pw();
        uint32_t view = Builtin(kGrView);
        m_pv = Alloc();
        Op(kOpM4x3, Dst(m_pv, XYZ), Src(pw), Src(view));
    } else {
        uint32_t wv = Builtin(kGrWorldView);
        m_pv = Alloc();
        Op(kOpM4x3, Dst(m_pv, XYZ), Src(Input(0)), Src(wv));
    }
    Op(kOpMov, Dst(m_pv, W), Src(Literal(1)));
    return m_pv;
}

uint32_t CGen::Nw() {
    if (m_nw != kNone) return m_nw;
    uint32_t m = m_skinned ? Builtin(kGrBones) | kRelative : Builtin(kGrWorld);
    m_nw = Alloc();
    // The 3x3 product leaves out the translation, which must not affect a direction; any scale in
    // the matrix is removed by the renormalising step.
    Op(kOpM3x3, Dst(m_nw, XYZ), Src(m_n), Src(m));
    Renormalise(m_nw);
    return m_nw;
}

uint32_t CGen::Nv() {
    if (m_nv != kNone) return m_nv;
    if (m_skinned) {
        uint32_t nw = Nw();
        uint32_t view = Builtin(kGrView);
        m_nv = Alloc();
        Op(kOpM3x3, Dst(m_nv, XYZ), Src(nw), Src(view));
    } else {
        uint32_t wv = Builtin(kGrWorldView);
        m_nv = Alloc();
        Op(kOpM3x3, Dst(m_nv, XYZ), Src(m_n), Src(wv));
    }
    Renormalise(m_nv);
    return m_nv;
}

uint32_t CGen::Nt() {
    if (m_nt != kNone) return m_nt;
    m_nt = Alloc();
    // In tangent space the normal is the z axis itself, so it is the constant (0, 0, 1) and needs
    // no vertex data.
    Op(kOpMov, Dst(m_nt, XY), Src(Literal(0)));
    Op(kOpMov, Dst(m_nt, ZW), Src(Literal(1)));
    return m_nt;
}

uint32_t CGen::Ew() {
    if (m_ew != kNone) return m_ew;
    uint32_t pw = Pw();
    uint32_t cam = Builtin(kGrCameraPosition);
    m_ew = Alloc();
    // Camera minus vertex, so the vector points from the surface to the camera.
    Op(kOpAdd, Dst(m_ew, XYZ), Src(cam), Neg(Src(pw)));
    Renormalise(m_ew);
    return m_ew;
}

uint32_t CGen::Ev() {
    if (m_ev != kNone) return m_ev;
    uint32_t pv = Pv();
    m_ev = Alloc();
    // In view space the camera is the origin, so the eye vector is the negated position over its
    // length. For (0, 3, 4) the dot product is 25, rsq gives 0.2 and the result is (0, -0.6,
    // -0.8).
    Op(kOpDp3, Dst(m_ev, W), Src(pv), Src(pv));
    Op(kOpRsq, Dst(m_ev, W), Sw(m_ev));
    Op(kOpMul, Dst(m_ev, XYZ), Neg(Src(pv)), Sw(m_ev));
    return m_ev;
}

// O = V times the transposed object rotation (V taken to object space).
uint32_t CGen::ToObject(uint32_t v) {
    uint32_t r0 = ObjectRow(0), r1 = ObjectRow(1), r2 = ObjectRow(2);
    uint32_t o = Alloc();
    // Scaling the rows by the components and adding them up applies the transposed matrix, which
    // undoes a rotation. A uniform scale changes only the length, and both callers renormalise.
    // The temporary returned belongs to the caller, who must release it.
    Op(kOpMul, Dst(o), Sx(v), Src(r0));
    Op(kOpMad, Dst(o), Sy(v), Src(r1), Src(o));
    Op(kOpMad, Dst(o), Sz(v), Src(r2), Src(o));
    return o;
}

uint32_t CGen::Et() {
    if (m_et != kNone) return m_et;
    uint32_t ew = Ew();
    m_et = Alloc();
    uint32_t o = ToObject(ew);
    // The vector is negated here, so Et points from the camera to the surface, opposite to Ew and
    // Ev.
    Op(kOpDp3, Dst(m_et, X), Src(m_t), Neg(Src(o)));
    Op(kOpDp3, Dst(m_et, Y), Src(m_b), Neg(Src(o)));
    Op(kOpDp3, Dst(m_et, Z), Src(m_n), Neg(Src(o)));
    Renormalise(m_et);
    Release(o);
    return m_et;
}

uint32_t CGen::Hw() {
    if (m_hw != kNone) return m_hw;
    uint32_t ew = Ew();
    uint32_t dir = Builtin(kGrLightDirDir0);
    m_hw = Alloc();
    // The light constant points the way the light travels; subtracting it adds the direction
    // toward the light. The sum with the eye vector, renormalised, is the half vector.
    Op(kOpAdd, Dst(m_hw, XYZ), Src(ew), Neg(Src(dir)));
    Renormalise(m_hw);
    return m_hw;
}

uint32_t CGen::Hv() {
    if (m_hv != kNone) return m_hv;
    uint32_t hw = Hw();
    uint32_t view = Builtin(kGrView);
    m_hv = Alloc();
    Op(kOpDp3, Dst(m_hv, X), Src(hw), Src(view));
    Op(kOpDp3, Dst(m_hv, Y), Src(hw), Src(view + 1));
    Op(kOpDp3, Dst(m_hv, Z), Src(hw), Src(view + 2));
    return m_hv;
}

uint32_t CGen::Ht() {
    if (m_ht != kNone) return m_ht;
    uint32_t hw = Hw();
    m_ht = Alloc();
    uint32_t o = ToObject(hw);
    Op(kOpDp3, Dst(m_ht, X), Src(m_t), Src(o));
    Op(kOpDp3, Dst(m_ht, Y), Src(m_b), Src(o));
    Op(kOpDp3, Dst(m_ht, Z), Src(m_n), Src(o));
    Renormalise(m_ht);
    Release(o);
    return m_ht;
}

uint32_t CGen::Lw() {
    if (m_lw != kNone) return m_lw;
    uint32_t dir = Builtin(kGrLightDirDir0);
    m_lw = Alloc();
    Op(kOpMov, Dst(m_lw), Src(dir));
    Op(kOpMov, Dst(m_lw), Neg(Src(m_lw)));
    return m_lw;
}

// A new temporary holding the vector toward light 0 in object space.
uint32_t CGen::LightToObject() {
    uint32_t dir = Builtin(kGrLightDirDir0);
    uint32_t r0 = ObjectRow(0), r1 = ObjectRow(1), r2 = ObjectRow(2);
    uint32_t o = Alloc();
    uint32_t s = Alloc();
    Op(kOpMov, Dst(s), Src(dir));
    // Same transposed product as in ToObject, with the light direction negated so that the result
    // points toward the light.
    Op(kOpMul, Dst(o), Neg(Sx(s)), Src(r0));
    Op(kOpMad, Dst(o), Neg(Sy(s)), Src(r1), Src(o));
    Op(kOpMad, Dst(o), Neg(Sz(s)), Src(r2), Src(o));
    Release(s);
    return o;
}

uint32_t CGen::Lo() {
    // Lo keeps this temporary in its slot; Lt asks for one of its own and releases it after use.
    if (m_lo == kNone) m_lo = LightToObject();
    return m_lo;
}

uint32_t CGen::Lt() {
    if (m_lt != kNone) return m_lt;
    m_lt = Alloc();
    uint32_t o = LightToObject();
    Op(kOpDp3, Dst(m_lt, X), Src(m_t), Src(o));
    Op(kOpDp3, Dst(m_lt, Y), Src(m_b), Src(o));
    Op(kOpDp3, Dst(m_lt, Z), Src(m_n), Src(o));
    Renormalise(m_lt);
    Release(o);
    return m_lt;
}

uint32_t CGen::NE() {
    if (m_ne != kNone) return m_ne;
    uint32_t ew = Ew();
    uint32_t nw = Nw();
    m_ne = Alloc();
    Op(kOpDp3, Dst(m_ne, X), Src(ew), Src(nw));
    return m_ne;
}

// Output registers cannot be read back, so when a texture coordinate needs the clip depth the
// position goes through a temporary, m_p, which TexOutputs reads.
void CGen::Position(bool throughP) {
    uint32_t in, m;
    if (m_skinned) {
        in = Pw();
        m = Builtin(kGrViewProj);
    } else {
        in = Input(0);
        m = Builtin(kGrWorldViewProj);
    }
    if (!throughP) {
        Op(kOpM4x4, Dst(kOPos), Src(in), Src(m));
        return;
    }
    m_p = Alloc();
    Op(kOpM4x4, Dst(m_p), Src(in), Src(m));
    Op(kOpMov, Dst(kOPos), Src(m_p));
}

// Writes the colour outputs in one of three ways: the vertex colour if the format has one, white
// if it has no normal to light, else the sum of ambient, directional and point lights.
void CGen::Colours() {
    uint32_t f = GrVsKeyFlags(m_key);
    if ((f & (VkfDiffuse | VkfSecondary)) == 0) return;
    // The light loops read m_ne directly instead of calling NE, so it must be computed before
    // them.
    if (f & VkfViewModulate) NE();
    if (m_fvf & 0x40) {
        if (f & VkfDiffuse) Op(kOpMov, Dst(OD(0)), Src(Input(5)));
        if (f & VkfSecondary) Op(kOpMov, Dst(OD(1)), Src(Input(5)));
        return;
    }
    if ((m_fvf & 0x40010) == 0) {
        if (f & VkfDiffuse) Op(kOpMov, Dst(OD(0)), Src(Literal(1)));
        if (f & VkfSecondary) Op(kOpMov, Dst(OD(1)), Src(Literal(1)));
        return;
    }
    if (f & VkfDiffuse) m_a0 = Alloc();
    if (f & VkfSecondary) m_a1 = Alloc();
    // With both outputs wanted the ambient light goes to the second accumulator and the first
    // starts at zero; a single accumulator takes the ambient itself.
    if (m_a0 != kNone && m_a1 != kNone) {
        Op(kOpMov, Dst(m_a0), Src(Literal(0)));
        Op(kOpMov, Dst(m_a1), Src(Builtin(kGrLightAmbient)));
    } else {
        Op(kOpMov, Dst(m_a0 != kNone ? m_a0 : m_a1), Src(Builtin(kGrLightAmbient)));
    }
    uint32_t nd = GrVsKeyDirLights(m_key), np = GrVsKeyPointLights(m_key);
    if (nd > 0) {
        uint32_t nw = Nw();
        uint32_t t = Alloc();
        // Light 0 belongs to the first output and the others to the second if it is wanted. Two
        // lights with both flags go to m_a0 and m_a1; with diffuse alone both add to m_a0; with
        // secondary alone light 0 is left out.
        for (uint32_t i = (f & VkfDiffuse) ? 0 : 1; i < nd; ++i) {
            uint32_t dir = Builtin(kGrLightDirDir0 + i);
            uint32_t diff = Builtin(kGrLightDirDiffuse0 + i);
            uint32_t a = (i >= 1 && (f & VkfSecondary)) ? m_a1 : m_a0;
            ASSERTMSG(a != kNone, "no accumulator for the light");
            Op(kOpDp3, Dst(t, X), Src(nw), Neg(Src(dir)));
            if (f & VkfWrap) {
                // Wrapped lighting is (0.5 * x + 0.5) squared: -1 gives 0, 0 gives 0.25 and 1
                // gives 1, so light reaches past the edge where the plain term ends.
                Op(kOpMad, Dst(t, X), Sx(t), Src(Literal(0.5f)), Src(Literal(0.5f)));
                Op(kOpMul, Dst(t, X), Sx(t), Sx(t));
            }
            // The view product takes the place of the clamp at zero, so an accumulator can go
            // negative here; the minimum taken for oD0 below deals with that case.
            if (f & VkfViewModulate)
                Op(kOpMul, Dst(t, X), Sx(t), Sx(m_ne));
            else
                Op(kOpMax, Dst(t, X), Sx(t), Src(Literal(0)));
            Op(kOpMad, Dst(a), Sx(t), Src(diff), Src(a));
        }
        Release(t);
    }
    if (np > 0) {
        uint32_t pw = Pw();
        uint32_t nw = Nw();
        uint32_t s = Alloc(), d = Alloc(), l = Alloc();
        uint32_t a = (f & VkfSecondary) ? m_a1 : m_a0;
        ASSERTMSG(a != kNone, "no accumulator for the light");
        for (uint32_t j = 0; j < np; ++j) {
            uint32_t pos = Builtin(kGrLightPtPos0 + j);
            uint32_t diff = Builtin(kGrLightPtDiffuse0 + j);
            Op(kOpAdd, Dst(l), Src(pos), Neg(Src(pw)));
            Renormalise(l);
            Op(kOpDp3, Dst(d), Src(nw), Src(l));
            if (f & VkfViewModulate)
                Op(kOpMul, Dst(d), Src(d), Sx(m_ne));
            else
                Op(kOpMax, Dst(d), Src(d), Src(Literal(0)));
            // Relies on Renormalise leaving 1 / length in l.w. That is the falloff, scaled by
            // pos.w; the reciprocal then gives the distance again for the range test against
            // diff.w. At distance 4 with pos.w = 2 the factor is 0.25 * 2 = 0.5, and from distance
            // diff.w on the light adds nothing.
            Op(kOpMul, Dst(d), Src(d), Sw(l));
            Op(kOpRcp, Dst(l, W), Sw(l));
            Op(kOpMul, Dst(d), Src(d), Sw(pos));
            Op(kOpSlt, Dst(s, X), Sw(l), Sw(diff));
            Op(kOpMul, Dst(d), Src(d), Sx(s));
            Op(kOpMad, Dst(a), Src(d), Src(diff), Src(a));
        }
        Release(s);
        Release(d);
        Release(l);
    }
    bool half = (f & VkfHalf) != 0;
    if (!(f & VkfSecondary)) {
        ASSERTMSG(m_a0 != kNone, "no accumulator for oD0");
        if (half)
            Op(kOpMul, Dst(OD(0), XYZ), Src(m_a0), Src(Literal(0.5f)));
        else
            Op(kOpMov, Dst(OD(0), XYZ), Src(m_a0));
        Op(kOpMov, Dst(OD(0), W), Src(Literal(1)));
    } else {
        ASSERTMSG(m_a1 != kNone, "no accumulator for oD1");
        if (f & VkfDiffuse) {
            if (nd + np != 1) {
                uint32_t t = Alloc();
                // Carries the negative part of the second accumulator into the first output: 0.6
                // in m_a0 and -0.2 in m_a1 give 0.4, or 0.2 when halved. A positive m_a1 changes
                // nothing. With exactly one light the step is left out.
                Op(kOpMin, Dst(t), Src(m_a1), Src(Literal(0)));
                if (half) {
                    Op(kOpAdd, Dst(t), Src(m_a0), Src(t));
                    Op(kOpMul, Dst(OD(0)), Src(t), Src(Literal(0.5f)));
                } else {
                    Op(kOpAdd, Dst(OD(0)), Src(m_a0), Src(t));
                }
                Release(t);
            } else if (half) {
                Op(kOpMul, Dst(OD(0)), Src(m_a0), Src(Literal(0.5f)));
            } else {
                Op(kOpMov, Dst(OD(0)), Src(m_a0));
            }
        }
        if (half)
            Op(kOpMul, Dst(OD(1), XYZ), Src(m_a1), Src(Literal(0.5f)));
        else
            Op(kOpMov, Dst(OD(1), XYZ), Src(m_a1));
        Op(kOpMov, Dst(OD(1), W), Src(Literal(1)));
    }
    // Frees the accumulators, so that the texture coordinates can use their registers.
    if (m_a0 != kNone) Release(m_a0);
    if (m_a1 != kNone) Release(m_a1);
    m_a0 = m_a1 = kNone;
}

void CGen::TexOutputs(uint32_t wordCount, const uint32_t* words) {
    // Counts the texture and colour outputs separately; each word writes exactly one of them, so
    // the word order fixes which register a pixel shader finds it in.
    uint32_t n = 0, m = 0;
    const uint32_t sets = (m_fvf >> 8) & 15;
    for (uint32_t k = 0; k < wordCount; ++k) {
        const uint32_t w = words[k];
        if (w == kTcwZero) {
            Op(kOpMov, Dst(OT(n++), XY), Src(Literal(0)));
            continue;
        }
        const uint32_t vec = w & kTcwVectorMask;
        const uint32_t space = (w >> kTcwSpaceShift) & kTcwSpaceMask;
        ASSERTMSG(vec != 14 && vec != 15, "invalid texture-coordinate vector");
        ASSERTMSG(vec != Tcv::ClipDepth || w == Tcv::ClipDepth,
                  "clip depth takes no space or flag");
        const uint32_t mask = (w & kTcwMaskXyzw)  ? uint32_t{XYZW}
                              : (w & kTcwMaskXyz) ? uint32_t{XYZ}
                                                  : 0u;
        // The vertex format lacks this set. Zero is written rather than nothing, so the outputs of
        // the following words keep their numbers.
        if (vec <= Tcv::Set7 && vec >= sets) {
            if (w & kTcwColor)
                Op(kOpMov, Dst(OD(m++)), Src(Literal(0)));
            else
                Op(kOpMov, Dst(OT(n++), mask ? mask : XY), Src(Literal(0)));
            continue;
        }
        // Temporaries of this word alone, released at the end of the loop body. Vectors from the
        // value slots must not be entered here, as later words and Haze may still read them.
        uint32_t temps[4] = {};
        uint32_t tempCount = 0;
        uint32_t v = kNone, width = 2;
        bool position = false;
        if (vec <= Tcv::Set7) {
            v = Input(7 + vec);
        } else if (vec == Tcv::ClipDepth) {
            uint32_t t = temps[tempCount++] = Alloc();
            // x becomes z / w and y stays 1 / w. m_p is filled because Run sends the position
            // through it whenever such a word is present.
            Op(kOpRcp, Dst(t, Y), Sw(m_p));
            Op(kOpMul, Dst(t, X), Sz(m_p), Sy(t));
        } else {
            switch (vec * 16 + space) {
                case Tcv::Eye * 16 + Tcs::Tangent:
                    v = Et(), width = 3;
                    break;
                case Tcv::Eye * 16 + Tcs::View:
                    v = Ev();
                    break;
                case Tcv::Eye * 16 + Tcs::World:
                    v = Ew();
                    break;
                case Tcv::Half * 16 + Tcs::Tangent:
                    v = Ht(), width = 3;
                    break;
                case Tcv::Half * 16 + Tcs::View:
                    v = Hv(), width = 3;
                    break;
                case Tcv::Half * 16 + Tcs::World:
                    v = Hw(), width = 3;
                    break;
                case Tcv::Light * 16 + Tcs::Object:
                    v = Lo(), width = 3;
                    break;
                case Tcv::Light * 16 + Tcs::Tangent:
                    v = Lt(), width = 3;
                    break;
                case Tcv::Light * 16 + Tcs::World:
                    v = Lw(), width = 3;
                    break;
                case Tcv::Normal * 16 + Tcs::Object:
                    v = m_n;
                    break;
                case Tcv::Normal * 16 + Tcs::Tangent:
                    v = Nt();
                    break;
                case Tcv::Normal * 16 + Tcs::View:
                    v = Nv();
                    break;
                case Tcv::Normal * 16 + Tcs::World:
                    v = Nw();
                    break;
                // Positions are written as two components; only a full
                // texture matrix gives them a third row (below).
                case Tcv::Position * 16 + Tcs::Object:
                case Tcv::Position * 16 + Tcs::Tangent:
                    v = Input(0), position = true;
                    break;
                case Tcv::Position * 16 + Tcs::View:
                    v = Pv(), position = true;
                    break;
                case Tcv::Position * 16 + Tcs::World:
                    v = Pw(), position = true;
                    break;
                default:
                    // An unknown pair is logged and drawn with zero coordinates instead of
                    // stopping the draw.
                    LogPrintfA(kLogError, "Unhandled vector / space combination %u, %u.", vec,
                               space);
                    v = Literal(0);
                    break;
            }
        }
        if (v == kNone) v = temps[0];
        if ((w & kTcwReflect) && space <= Tcs::World) {
            // The normal has to be in the same space as the vector it reflects.
            uint32_t ns = space == Tcs::Object    ? m_n
                          : space == Tcs::Tangent ? Nt()
                          : space == Tcs::View    ? Nv()
                                                  : Nw();
            uint32_t r = temps[tempCount++] = Alloc();
            // Computes 2 * (v . n) * n - v; both negations cancel out. With v = (0.6, 0, 0.8) and
            // n = (0, 0, 1), r goes from -0.8 to -1.6 and the result is (-0.6, 0, 0.8).
            Op(kOpDp3, Dst(r), Neg(Src(v)), Src(ns));
            Op(kOpAdd, Dst(r), Src(r), Src(r));
            Op(kOpMad, Dst(r, XYZ), Neg(Src(r)), Src(ns), Neg(Src(v)));
            v = r;
        }
        if (w & kTcwTexRange) {
            uint32_t s = temps[tempCount++] = Alloc();
            // Maps -1..1 to 0..1 with y turned over, as texture rows run downward: (-1, 1) becomes
            // (0, 0) and (1, -1) becomes (1, 1).
            Op(kOpMad, Dst(s, X), Sx(v), Src(Literal(0.5f)), Src(Literal(0.5f)));
            Op(kOpMad, Dst(s, Y), Neg(Sy(v)), Src(Literal(0.5f)), Src(Literal(0.5f)));
            v = s;
            width = 2;
        }
        const uint32_t mode = (w >> kTcwMatrixShift) & kTcwMatrixMask;
        // A full matrix over a position gives the lookup its depth.
        if (position && mode == 2 && !(w & kTcwTexRange)) width = 3;
        if (mode != 0) {
            uint32_t mm = Alloc();
            uint32_t o = Alloc();
            if (mode == 2) {
                Op(kOpMov, Dst(mm, XYZ), Src(v));
                Op(kOpMov, Dst(mm, W), Src(Literal(1)));
            } else {
                // A two-component coordinate gets 1 in both z and w, so the third and the fourth
                // column of the matrix both act as translation.
                Op(kOpMov, Dst(mm, XY), Src(v));
                Op(kOpMov, Dst(mm, ZW), Src(Literal(1)));
                width = 2;
            }
            // The matrix is chosen by the position k of the word, not by the output number, so
            // colour words and zero words also count.
            uint32_t tt = Builtin(kGrTexTrans0 + k);
            Op(kOpDp4, Dst(o, X), Src(mm), Src(tt));
            Op(kOpDp4, Dst(o, Y), Src(mm), Src(tt + 1));
            if (mode == 2 && width == 3) Op(kOpDp4, Dst(o, ZW), Src(mm), Src(tt + 2));
            v = o;
            Release(mm);
            temps[tempCount++] = o;
        }
        if (w & kTcwColor) {
            uint32_t swz = (w & kTcwColorSwap) ? kSwzWyzx : kSwzIdentity;
            // Colour outputs hold 0..1, so a signed vector is packed by halving and adding 0.5: -1
            // becomes 0 and 1 stays 1.
            Op(kOpMad, Dst(OD(m++)), Src(v, swz), Src(Literal(0.5f)), Src(Literal(0.5f)));
        } else {
            // A mask given in the word wins over the width worked out from the vector.
            Op(kOpMov, Dst(OT(n++), mask ? mask : width == 3 ? XYZ : XY), Src(v));
        }
        while (tempCount > 0) Release(temps[--tempCount]);
    }
}

void CGen::Haze() {
    const uint32_t mode = GrVsKeyHaze(m_key);
    ASSERTMSG(mode != HazeRadial, "radial haze in a Direct3D 9 key");
    if (mode == HazeOff) return;
    // Height haze needs the world position, and asking for it here also lets the depth below come
    // from m_pw when no view position exists.
    uint32_t pw = mode == HazeHeight ? Pw() : kNone;
    uint32_t f = mode == HazeHeight ? Alloc() : kNone;
    uint32_t z;
    // Takes the cheapest source of the view depth: a view position already computed, then one row
    // of the view matrix over the world position, then one row of the combined matrix. Only z of
    // this register may be read, since the single rows write nothing else.
    if (m_pv != kNone) {
        z = m_pv;
    } else if (m_pw != kNone) {
        uint32_t view = Builtin(kGrView);
        z = Alloc();
        Op(kOpDp4, Dst(z, Z), Src(m_pw), Src(view + 2));
    } else {
        uint32_t wv = Builtin(kGrWorldView);
        z = Alloc();
        Op(kOpDp4, Dst(z, Z), Src(Input(0)), Src(wv + 2));
    }
    uint32_t params = Builtin(kGrHazeParams);
    if (mode == HazeDepth) {
        // The fog factor falls in a straight line with depth. With params.z = 0.01 and params.w =
        // 1.1, a depth of 50 gives -0.5 + 1.1 = 0.6.
        Op(kOpMad, Dst(kOFog), Neg(Sz(z)), Sz(params), Sw(params));
    } else {
        uint32_t height = Builtin(kGrHazeHeight);
        // The result is max(min(depth term, height term), 1 - z * height.y): the denser haze wins,
        // but the third term sets a floor. Terms of 0.3 and 0.8 with a floor of 0.5 give 0.5. f.w
        // must hold its 1 before the third term reads it.
        Op(kOpMad, Dst(f, X), Neg(Sz(z)), Sz(params), Sw(params));
        Op(kOpMad, Dst(f, Y), Neg(Sz(pw)), Sz(height), Sw(height));
        Op(kOpMov, Dst(f, W), Src(Literal(1)));
        Op(kOpMad, Dst(f, Z), Neg(Sz(z)), Sy(height), Sw(f));
        Op(kOpMin, Dst(f, X), Sx(f), Sy(f));
        Op(kOpMax, Dst(kOFog), Sx(f), Sz(f));
        Release(f);
    }
    // A view position from the slot is not this method's to release.
    if (z != m_pv) Release(z);
}

// Literals are packed four to a register right behind the built-ins, with zeros filling the last
// one. It must run after all code is emitted, when both the literals and the number of built-in
// registers are final.
void CGen::PlaceLiterals() {
    while (m_literals.Count() % 4) m_literals.Append(0.0f);
    const uint32_t n = m_literals.Count() / 4;
    const uint32_t base = m_nextConst;
    m_nextConst += n;
    ASSERT(m_nextConst <= kLiteralBase);
    // The top bits 0xA mark a constant register. The pass runs before the definitions are
    // inserted, because their raw float bits could look like such a token.
    for (uint32_t& t : *m_tokens) {
        if ((t & 0xF0000000u) != 0xA0000000u || RegNumber(t) < kLiteralBase) continue;
        uint32_t i = RegNumber(t) - kLiteralBase;
        // Literal 6 with base 12 becomes the z component of c13, from 6 / 4 = 1 and 6 % 4 = 2. The
        // token is built anew, so a negation put on a literal would be lost; ask for the negative
        // literal instead.
        t = Src(Const(base + i / 4), Rep(i % 4));
    }
    Array<uint32_t> defs;
    for (uint32_t i = 0; i < n; ++i) {
        defs.Append(kOpDef);
        defs.Append(0xA00F0000u | (base + i));
        for (uint32_t c = 0; c < 4; ++c) {
            uint32_t bits;
            std::memcpy(&bits, &m_literals[4 * i + c], 4);
            defs.Append(bits);
        }
    }
    // The definitions go in after the version token, which has to stay first, and keep their
    // order.
    for (uint32_t i = 0; i < defs.Count(); ++i) m_tokens->Insert(1 + i, defs[i]);
}

void CGen::Run(uint32_t wordCount, const uint32_t* words) {
    m_tokens->Clear();
    const uint32_t cap = m_tokens->Capacity();
    m_tokens->Reserve(m_tokens->Count() + 512 > cap ? m_tokens->Count() + 512 : cap);
    Put(kVersion);
    // Declarations.
    Dcl(0, 0, 0);
    // The usages are Direct3D's: 2 blend indices, 3 normal, 5 texture coordinate, 6 tangent, 7
    // binormal, 10 colour. Each keeps its input register even if others are absent, so the rest of
    // the class can use fixed numbers.
    if (m_skinned) Dcl(2, 0, 1);
    if (m_fvf & 0x40010) Dcl(3, 0, 2);
    if (m_fvf & 0x50000) Dcl(6, 0, 3);
    if (m_fvf & 0x60000) Dcl(7, 0, 4);
    if (m_fvf & 0x40) Dcl(10, 0, 5);
    const uint32_t sets = (m_fvf >> 8) & 15;
    for (uint32_t i = 0; i < sets; ++i) Dcl(5, i, 7 + i);
    // The bone index: a colour byte b read as b / 255, times 768 is 3 * b.
    if (m_skinned) {
        // For b = 10 the product is 30.12, and its whole part 30 is the first row of bone 10. This
        // must come before any bone is read.
        uint32_t t = Alloc();
        Op(kOpMul, Dst(t, X), Sz(Input(1)), Src(Literal(768)));
        Op(kOpMov, Dst(kA0, X), Sx(t));
        Release(t);
    }
    m_t = Input(3);
    m_b = Input(4);
    m_n = Input(2);
    // This format stores the three vectors as 0..1, so they are expanded by 2 * x - 1 into
    // temporaries that stay taken for the whole shader.
    if (m_fvf & 0x40000) {
        // Literals in reading order (argument order is unspecified).
        const uint32_t two = Literal(2), minusOne = Literal(-1);
        m_t = Alloc();
        Op(kOpMad, Dst(m_t, XYZ), Src(Input(3)), Src(two), Src(minusOne));
        m_b = Alloc();
        Op(kOpMad, Dst(m_b, XYZ), Src(Input(4)), Src(two), Src(minusOne));
        m_n = Alloc();
        Op(kOpMad, Dst(m_n, XYZ), Src(Input(2)), Src(two), Src(minusOne));
    }
    bool throughP = false;
    for (uint32_t k = 0; k < wordCount; ++k) throughP |= words[k] == Tcv::ClipDepth;
    Position(throughP);
    Colours();
    if (wordCount) TexOutputs(wordCount, words);
    // Comes after the other parts so that it can reuse a view or world position they have
    // computed.
    Haze();
    Put(kEnd);
    PlaceLiterals();
}

}  // namespace

// Clears the token array but only appends to the bindings, so the caller empties those first. The
// bindings come in order of first use, not sorted by index. With no coordinate words the pointer
// may be null.
void Dx9ShaderGenerate(Array<uint32_t>* tokens, Array<Dx9ConstBinding>* bindings, uint32_t keyWord,
                       uint32_t fvf, uint32_t wordCount, const uint32_t* words,
                       uint32_t boneCapacity) {
    ASSERT(tokens && bindings);
    ASSERT(wordCount <= 8 && (wordCount == 0 || words));
    CGen gen(tokens, bindings, keyWord, fvf, boneCapacity);
    gen.Run(wordCount, words);
}
