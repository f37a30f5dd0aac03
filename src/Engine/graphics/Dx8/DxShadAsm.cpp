/*
 * Assembles vertex programs token by token. DxShadBuild empties the output arrays and runs the
 * CBuilder stages in a fixed order, and the stages append instructions to one array and constants
 * to the other. Stages share work through cached temporaries (positions, normals, light sums) in
 * which kNone means not computed yet, so whichever stage needs a value first emits its code.
 * Constants go through DxShadMapConst, which picks a register but leaves marking it to the caller.
 * Running out of registers is an assertion in a generated build and sets a failure flag in a
 * translated one.
 */
#include "Engine/graphics/Dx8/DxShadAsm.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/DxCommon/GrDxVsAsm.h"

using namespace GrDxVsAsm;

namespace {

// Constant ids of the map that the builder reads.
enum : uint32_t {
    kWorldViewProj = 0,
    kWorld = 4,
    kView = 7,
    kWorldView = 10,
    kViewProj = 13,
    kAmbient = 17,
    kDirDir = 18,
    kDirColor = 26,
    kPtPos = 34,
    kPtColor = 42,
    kTexTrans = 50,
    kFogParams = 67,
    kHeightHaze = 68,
    kZhot = 71,  // (0, 0.5, 1, 2)
    kIndexScale = 74,
    // Equal to DX_VS_MAP_REGISTERS, so the mapping of constant ids, which stays below 75, never
    // hands out a bone register.
    kBoneBase = 75,
};

// The matrix-need bit of a fixed constant id.
uint32_t NeedOf(uint32_t id) {
    // Ascending order lets each range test only its upper bound: id 11 fails the first three and
    // gives DX_NEED_WORLD_VIEW.
    if (id <= 3) return DX_NEED_WORLD_VIEW_PROJ;
    if (id <= 6) return DX_NEED_WORLD;
    if (id <= 9) return DX_NEED_VIEW;
    if (id <= 12) return DX_NEED_WORLD_VIEW;
    if (id <= 16) return DX_NEED_VIEW_PROJ;
    if (id == 69) return DX_NEED_CAMERA;
    return 0;
}

}  // namespace

// Leaves the register unmarked even on success: a caller that wants it reserved must store the id
// in map->reg itself. In a vertex program id 97 tries c22 (97 mod 75) and, when that is held, the
// lowest free register.
uint32_t DxShadMapConst(DxConstMap* map, uint32_t id, uint32_t version, Array<DxConstUse>* uses) {
    const uint32_t size = (version >> 16) == 0xFFFE ? DX_VS_MAP_REGISTERS : DX_PS_MAP_REGISTERS;
    uint32_t reg = id % size;
    if (map->reg[reg] != kNone) {
        reg = 0;
        while (reg < size && map->reg[reg] != kNone) ++reg;
        if (reg == size) return kNone;
    }
    if (uses) uses->Append({id, reg});
    return reg;
}

namespace IDxShad {

// The key is held by reference and the arrays by pointer, so all of them must outlive the builder.
CBuilder::CBuilder(uint32_t deviceFlags, const DxShadKey& key, uint32_t texCoords,
                   Array<uint32_t>* tokens, Array<DxConstUse>* uses)
    : m_deviceFlags(deviceFlags),
      m_key(key),
      m_texCoords(texCoords),
      m_tokens(tokens),
      m_uses(uses) {
    // In the position bits of the FVF code (0xE), 0x6 is a position with one blend weight; that
    // format switches the builder to bone rows.
    m_skinned = (key.fvf & 0xE) == 0x6;
    for (uint32_t& c : m_const) c = kNone;
    map.Clear();
}

void CBuilder::Op(uint32_t op, uint32_t d, uint32_t s0) {
    Put(op);
    Put(d);
    Put(s0);
}
void CBuilder::Op(uint32_t op, uint32_t d, uint32_t s0, uint32_t s1) {
    Op(op, d, s0);
    Put(s1);
}
void CBuilder::Op(uint32_t op, uint32_t d, uint32_t s0, uint32_t s1, uint32_t s2) {
    Op(op, d, s0, s1);
    Put(s2);
}

uint32_t CBuilder::Alloc() {
    // The search below takes the lowest clear bit, so mask 0xB gives register 2. A full mask has
    // to be caught first, or the shift would run past bit 31.
    if (m_tempMask == 0xFFFFFFFFu) {
        // A translated program's mask comes from its file: refuse it there.
        ASSERTMSG(m_translating, "all temporaries in use");
        m_failed = true;
        return Temp(0);
    }
    uint32_t r = 0;
    while (m_tempMask & (1u << r)) ++r;
    m_tempMask |= 1u << r;
    return Temp(r);
}

void CBuilder::Release(uint32_t t) {
    if (t == kNone) return;
    const uint32_t bit = 1u << (RegNumber(t) & 31);
    // After a failure Alloc has returned register 0 without setting its bit, so the check below
    // could fire on a register that was never taken.
    if (m_failed) return;
    ASSERTMSG(m_tempMask & bit, "temporary not allocated");
    m_tempMask &= ~bit;
}

void CBuilder::AddNeeds(uint32_t id) { m_needs |= NeedOf(id); }

uint32_t CBuilder::ConstReg(uint32_t id) {
    // The cache has one entry per fixed id, so id must be below DX_CONST_IDS. A hit adds nothing
    // to the use list.
    if (m_const[id] != kNone) return m_const[id];
    // In a generated build the map stays empty, so an id below 75 gets the register of its own
    // number.
    const uint32_t reg = DxShadMapConst(&map, id, kVersion, m_uses);
    if (reg == kNone) {
        ASSERTMSG(m_translating, "no free constant register");
        m_failed = true;
        return Const(0);
    }
    // In a translated program the register is taken, so that a material
    // constant met later does not land on it too.
    if (m_translating) map.reg[reg] = id;
    AddNeeds(id);
    m_const[id] = Const(reg);
    return m_const[id];
}

// Fills the cache that ConstReg reads, so that later macros share the program's register; marking
// the map is left to the caller.
void CBuilder::RememberConst(uint32_t id, uint32_t reg) { m_const[id] = Const(reg); }

// Texture-matrix rows are mapped at every use.
uint32_t CBuilder::TexRow(uint32_t id) {
    // A row already in its home register is used there again. The pair is still appended, so the
    // use list can hold it more than once.
    if (m_translating && map.reg[id % DX_VS_MAP_REGISTERS] == id) {
        m_uses->Append({id, id % DX_VS_MAP_REGISTERS});
        return Const(id % DX_VS_MAP_REGISTERS);
    }
    const uint32_t reg = DxShadMapConst(&map, id, kVersion, m_uses);
    if (reg == kNone) {
        ASSERTMSG(m_translating, "no free constant register");
        m_failed = true;
        return Const(0);
    }
    if (m_translating) map.reg[reg] = id;
    return Const(reg);
}

// The address is relative to a0.x, so SkinIndex must come earlier in the program.
uint32_t CBuilder::BoneRow(uint32_t r) const { return Const(kBoneBase + r) | kRelative; }

void CBuilder::Begin() {
    const uint32_t cap = m_tokens->Capacity();
    m_tokens->Reserve(m_tokens->Count() + 512 > cap ? m_tokens->Count() + 512 : cap);
    map.Clear();
    Put(kVersion);
}

void CBuilder::SkinIndex() {
    const uint32_t scale = ConstReg(kIndexScale);
    const uint32_t t = Alloc();
    const uint32_t index = (m_deviceFlags & DX_SHAD_UBYTE4) ? Sx(Input(2)) : Sz(Input(2));
    Op(kOpMul, Dst(t, X), index, Sx(scale));
    // In vs_1_1 only mov can write a0, so the product is formed in a temporary first.
    Op(kOpMov, Dst(kA0, X), Sx(t));
    Release(t);
}

void CBuilder::Restart(uint32_t tempMask) {
    // The constant cache and the failure flag survive, because registers are mapped for the whole
    // program; only values held in temporaries are dropped.
    m_tempMask = tempMask;
    m_a = m_p = m_nv = m_pv = m_ev = m_nw = m_pw = kNone;
}

uint32_t CBuilder::Pw(uint32_t dst) {
    // A given dst forces a new computation even when a cached copy exists, and that register then
    // becomes the cached one.
    if (m_pw != kNone && dst == kNone) return m_pw;
    uint32_t r0, r1, r2;
    if (m_skinned) {
        r0 = BoneRow(0), r1 = BoneRow(1), r2 = BoneRow(2);
    } else {
        r0 = ConstReg(kWorld), r1 = ConstReg(kWorld + 1), r2 = ConstReg(kWorld + 2);
    }
    const uint32_t one = ConstReg(kZhot);
    m_pw = dst != kNone ? dst : Alloc();
    Op(kOpDp4, Dst(m_pw, X), Src(Input(0)), Src(r0));
    Op(kOpDp4, Dst(m_pw, Y), Src(Input(0)), Src(r1));
    Op(kOpDp4, Dst(m_pw, Z), Src(Input(0)), Src(r2));
    // With w = 1, later dp4 instructions against view or clip rows add the translation.
    Op(kOpMov, Dst(m_pw, W), Sz(one));
    return m_pw;
}

uint32_t CBuilder::Nw(uint32_t dst) {
    if (m_nw != kNone && dst == kNone) return m_nw;
    uint32_t r0, r1, r2;
    if (m_skinned) {
        r0 = BoneRow(0), r1 = BoneRow(1), r2 = BoneRow(2);
    } else {
        r0 = ConstReg(kWorld), r1 = ConstReg(kWorld + 1), r2 = ConstReg(kWorld + 2);
    }
    m_nw = dst != kNone ? dst : Alloc();
    Op(kOpDp3, Dst(m_nw, X), Src(Input(3)), Src(r0));
    Op(kOpDp3, Dst(m_nw, Y), Src(Input(3)), Src(r1));
    Op(kOpDp3, Dst(m_nw, Z), Src(Input(3)), Src(r2));
    // w is scratch for the length: (0, 3, 4) gives w = 25, then 0.2, and xyz becomes (0, 0.6,
    // 0.8). The reciprocal length stays in w.
    Op(kOpDp3, Dst(m_nw, W), Src(m_nw), Src(m_nw));
    Op(kOpRsq, Dst(m_nw, W), Sw(m_nw));
    Op(kOpMul, Dst(m_nw, XYZ), Src(m_nw), Sw(m_nw));
    return m_nw;
}

uint32_t CBuilder::Pv() {
    if (m_pv != kNone) return m_pv;
    uint32_t src, first;
    // An existing world position needs only the view rows; otherwise the combined object-to-view
    // rows take the input there in one step.
    if (m_pw != kNone) {
        src = m_pw;
        first = kView;
    } else {
        src = Input(0);
        first = kWorldView;
    }
    const uint32_t r0 = ConstReg(first), r1 = ConstReg(first + 1), r2 = ConstReg(first + 2);
    m_pv = Alloc();
    Op(kOpDp4, Dst(m_pv, X), Src(src), Src(r0));
    Op(kOpDp4, Dst(m_pv, Y), Src(src), Src(r1));
    Op(kOpDp4, Dst(m_pv, ZW), Src(src), Src(r2));
    return m_pv;
}

uint32_t CBuilder::Nv() {
    if (m_nv != kNone) return m_nv;
    uint32_t src, first;
    // A skinned normal has to pass through the bone rows first, so it starts from Nw.
    if (m_skinned) {
        src = Nw();
        first = kView;
    } else {
        src = Input(3);
        first = kWorldView;
    }
    const uint32_t r0 = ConstReg(first), r1 = ConstReg(first + 1), r2 = ConstReg(first + 2);
    m_nv = Alloc();
    Op(kOpDp3, Dst(m_nv, X), Src(src), Src(r0));
    Op(kOpDp3, Dst(m_nv, Y), Src(src), Src(r1));
    Op(kOpDp3, Dst(m_nv, ZW), Src(src), Src(r2));
    Op(kOpDp3, Dst(m_nv, W), Src(m_nv), Src(m_nv));
    Op(kOpRsq, Dst(m_nv, W), Sw(m_nv));
    Op(kOpMul, Dst(m_nv, XYZ), Src(m_nv), Sw(m_nv));
    return m_nv;
}

uint32_t CBuilder::Ev() {
    if (m_ev != kNone) return m_ev;
    const uint32_t pv = Pv();
    m_ev = Alloc();
    Op(kOpDp3, Dst(m_ev, W), Src(pv), Src(pv));
    Op(kOpRsq, Dst(m_ev, W), Sw(m_ev));
    // The eye is the origin of view space, so the negated, normalised position points from the
    // vertex to the eye.
    Op(kOpMul, Dst(m_ev, XYZ), Neg(Src(pv)), Sw(m_ev));
    return m_ev;
}

// The eye vector reflected about the view normal, into a new temporary.
uint32_t CBuilder::Reflection() {
    const uint32_t ev = Ev();
    const uint32_t nv = Nv();
    const uint32_t r = Alloc();
    const uint32_t t = Alloc();
    // Computes 2(e.n)n - e with the signs carried in the operands: e = (0.6, 0, 0.8) and n = (0,
    // 0, 1) give t = -0.8, doubled to -1.6, and r = (-0.6, 0, 0.8). The caller releases r.
    Op(kOpDp3, Dst(t), Neg(Src(ev)), Src(nv));
    Op(kOpAdd, Dst(t), Src(t), Src(t));
    Op(kOpMad, Dst(r), Src(nv), Neg(Src(t)), Neg(Src(ev)));
    Release(t);
    return r;
}

void CBuilder::Position() {
    const bool far = m_key.farPlane != 0;
    uint32_t src, first;
    if (m_skinned) {
        first = kViewProj;
        // All four rows are mapped here, so the last one is in the use list even when the
        // far-plane branch does not read it.
        for (uint32_t i = 0; i < 4; ++i) ConstReg(first + i);
        src = Pw();
    } else {
        first = kWorldViewProj;
        for (uint32_t i = 0; i < 4; ++i) ConstReg(first + i);
        src = Input(0);
    }
    Op(kOpDp4, Dst(kOPos, X), Src(src), Src(ConstReg(first)));
    Op(kOpDp4, Dst(kOPos, Y), Src(src), Src(ConstReg(first + 1)));
    if (far) {
        // z and w receive the same number, so z / w is 1 and the vertex lands at the far depth.
        Op(kOpDp4, Dst(kOPos, ZW), Src(src), Src(ConstReg(first + 2)));
    } else {
        Op(kOpDp4, Dst(kOPos, Z), Src(src), Src(ConstReg(first + 2)));
        Op(kOpDp4, Dst(kOPos, W), Src(src), Src(ConstReg(first + 3)));
    }
}

void CBuilder::DirLights() {
    const uint32_t nd = m_key.dirLights;
    if (nd == 0) return;
    const uint32_t nw = Nw();
    ASSERTMSG(m_a == kNone, "light stage ran twice");
    // Stays allocated after this stage, because Colours reads it.
    m_a = Alloc();
    const uint32_t t = Alloc();
    const uint32_t zhot = ConstReg(kZhot);
    for (uint32_t i = 0; i < nd; ++i) {
        const uint32_t dir = ConstReg(kDirDir + i);
        const uint32_t colour = ConstReg(kDirColor + i);
        // The direction is negated, so it runs from the light to the surface; the max with 0 then
        // drops light from behind.
        Op(kOpDp3, Dst(t), Src(nw), Neg(Src(dir)));
        Op(kOpMax, Dst(t), Src(t), Sx(zhot));
        if (i == 0) {
            // The accumulator holds nothing yet, so the first light must use mul; later ones add
            // to it with mad.
            Op(kOpMul, Dst(m_a), Src(t), Src(colour));
        } else {
            Op(kOpMad, Dst(m_a), Src(t), Src(colour), Src(m_a));
        }
    }
    Release(t);
}

void CBuilder::PointLights() {
    const uint32_t np = m_key.pointLights;
    if (np == 0) return;
    const uint32_t nw = Nw();
    const uint32_t pw = Pw();
    ASSERTMSG(m_p == kNone, "light stage ran twice");
    m_p = Alloc();
    const uint32_t d = Alloc(), l = Alloc(), s = Alloc();
    const uint32_t zhot = ConstReg(kZhot);
    for (uint32_t j = 0; j < np; ++j) {
        const uint32_t pos = ConstReg(kPtPos + j);
        const uint32_t colour = ConstReg(kPtColor + j);
        Op(kOpAdd, Dst(l), Src(pos), Neg(Src(pw)));
        Op(kOpDp3, Dst(l, W), Src(l), Src(l));
        // l.w keeps 1 / distance next to the unit direction, for the falloff below; the later rcp
        // turns it back into the distance.
        Op(kOpRsq, Dst(l, W), Sw(l));
        Op(kOpMul, Dst(l, XYZ), Src(l), Sw(l));
        Op(kOpDp3, Dst(d), Src(nw), Src(l));
        Op(kOpMax, Dst(d), Src(d), Sx(zhot));
        Op(kOpMul, Dst(d), Src(d), Sw(l));
        Op(kOpRcp, Dst(l, W), Sw(l));
        // pos.w scales the falloff: n.l = 0.5 at distance 4 with pos.w = 2 gives 0.5 * 0.25 * 2 =
        // 0.25.
        Op(kOpMul, Dst(d), Src(d), Sw(pos));
        // A hard cutoff: slt gives 1 while the distance is below colour.w, else 0. At distance 4,
        // colour.w = 10 keeps the light and 3 removes it.
        Op(kOpSlt, Dst(s, X), Sw(l), Sw(colour));
        Op(kOpMul, Dst(d), Src(d), Sx(s));
        if (j == 0) {
            Op(kOpMul, Dst(m_p), Src(d), Src(colour));
        } else {
            Op(kOpMad, Dst(m_p), Src(d), Src(colour), Src(m_p));
        }
    }
    Release(d);
    Release(l);
    Release(s);
}

void CBuilder::Colours() {
    if (m_key.dirLights == 0 && m_key.pointLights == 0) {
        // Unlit vertices pass their diffuse colour through; without FVF bit 0x40 oD0 is not
        // written.
        if (m_key.fvf & 0x40) Op(kOpMov, Dst(OD(0)), Src(Input(5)));
        return;
    }
    ASSERTMSG(m_a != kNone || m_p != kNone, "colour stage without a light accumulator");
    const uint32_t ambient = ConstReg(kAmbient);
    // The sum goes into m_a because m_p is still needed alone for oD1. Directional 0.3, point 0.2
    // and ambient 0.1 give oD0 = 0.6 and oD1 = 0.3.
    if (m_a != kNone && m_p != kNone) Op(kOpAdd, Dst(m_a), Src(m_a), Src(m_p));
    Op(kOpAdd, Dst(OD(0)), Src(m_a != kNone ? m_a : m_p), Src(ambient));
    if (m_key.dualLight) {
        if (m_p != kNone) {
            Op(kOpAdd, Dst(OD(1)), Src(m_p), Src(ambient));
        } else {
            Op(kOpMov, Dst(OD(1)), Src(ambient));
        }
    }
}

void CBuilder::Haze(uint32_t dst) {
    const uint32_t mode = m_key.haze;
    if (mode == 2) return;
    if (mode == 3) {
        const uint32_t pv = Pv();
        const uint32_t fog = ConstReg(kFogParams);
        // pv.w is free as scratch, since the other readers of the view position use xyz only. It
        // ends up as the distance: 100 with fog.z = 0.01 and fog.w = 1.5 gives 0.5.
        Op(kOpDp3, Dst(pv, W), Src(pv), Src(pv));
        Op(kOpRsq, Dst(pv, W), Sw(pv));
        Op(kOpRcp, Dst(pv, W), Sw(pv));
        Op(kOpMad, dst, Neg(Sw(pv)), Sz(fog), Sw(fog));
        return;
    }
    // The height term reads world z, so the world position must exist before the depth source is
    // chosen.
    if (mode == 1) Pw();
    // The view depth: Pv.z, or a new temporary from Pw or the input position.
    uint32_t z = m_pv, t = kNone;
    if (z == kNone) {
        uint32_t src, row;
        if (m_pw != kNone) {
            src = m_pw;
            row = ConstReg(kView + 2);
        } else {
            src = Input(0);
            row = ConstReg(kWorldView + 2);
        }
        t = z = Alloc();
        Op(kOpDp4, Dst(t, Z), Src(src), Src(row));
    }
    const uint32_t fog = ConstReg(kFogParams);
    if (mode == 0) {
        Op(kOpMad, dst, Neg(Sz(z)), Sz(fog), Sw(fog));
    } else {
        const uint32_t height = ConstReg(kHeightHaze);
        const uint32_t zhot = ConstReg(kZhot);
        const uint32_t f = Alloc();
        Op(kOpMad, Dst(f, X), Neg(Sz(z)), Sz(fog), Sw(fog));
        Op(kOpMad, Dst(f, Y), Neg(Sz(m_pw)), Sz(height), Sw(height));
        // A vs_1_1 instruction can read only one constant register, so the 1 is copied to f.w for
        // the mad that also reads height.
        Op(kOpMov, Dst(f, W), Sz(zhot));
        Op(kOpMad, Dst(f, Z), Neg(Sz(z)), Sy(height), Sw(f));
        // The lower of the depth and height terms wins, but not below f.z = 1 - depth * height.y:
        // terms 0.5 and 0.2 with f.z = 0.4 give 0.4.
        Op(kOpMin, Dst(f, X), Sx(f), Sy(f));
        Op(kOpMax, dst, Sx(f), Sz(f));
        Release(f);
    }
    Release(t);
}

void CBuilder::TexCoords() {
    const uint32_t setCount = (m_key.fvf >> 8) & 15;
    ASSERTMSG(setCount <= 7, "more than 7 texture-coordinate sets");
    int32_t last = -1;
    for (uint32_t s = 0; s < 7; ++s) {
        const uint32_t a = m_key.texIndex[s];
        const uint32_t b = m_key.texTransform[s];
        // A stage that names its own set emits nothing when the vertex does not carry that set.
        if (a == s && s >= setCount && a <= 0xFFFF) continue;
        const uint32_t kind = a >> 16;
        // own is the temporary this stage must release. The cached Nv and Pv never go into it,
        // because later stages may read them again.
        uint32_t v, own = kNone, reflection = kNone;
        if (kind == 1) {
            v = Nv();
        } else if (kind == 2) {
            v = Pv();
        } else if (kind == 3) {
            v = own = reflection = Reflection();
        } else if (kind != 0) {
            v = Input(7 + (a & 0xFFFF));
        } else {
            v = Input(7 + a);
        }
        const bool threeD = (b & 15) == 3 || kind != 0;
        if (b != 0) {
            const uint32_t id = kTexTrans + 4 * s;
            const uint32_t t0 = TexRow(id), t1 = TexRow(id + 1), t2 = TexRow(id + 2);
            const uint32_t one = ConstReg(kZhot);
            const uint32_t m = Alloc();
            const uint32_t o = Alloc();
            if (threeD) {
                // The copy gives w = 1 without touching v, which may be a read-only input or a
                // cached value.
                Op(kOpMov, Dst(m, XYZ), Src(v));
                Op(kOpMov, Dst(m, W), Sz(one));
                Op(kOpDp4, Dst(o, X), Src(m), Src(t0));
                Op(kOpDp4, Dst(o, Y), Src(m), Src(t1));
                // w repeats the third coordinate, so a projected lookup divides by it.
                Op(kOpDp4, Dst(o, ZW), Src(m), Src(t2));
            } else {
                Op(kOpMov, Dst(m, XY), Src(v));
                Op(kOpMov, Dst(m, ZW), Sz(one));
                Op(kOpDp4, Dst(o, X), Src(m), Src(t0));
                Op(kOpDp4, Dst(o, Y), Src(m), Src(t1));
            }
            Release(m);
            Release(reflection);
            v = own = o;
        }
        // Outputs skipped since the last written stage get (1, 1): with only stages 0 and 3
        // active, stage 3 first fills oT1 and oT2.
        for (int32_t k = last + 1; k < static_cast<int32_t>(s); ++k) {
            Op(kOpMov, Dst(OT(static_cast<uint32_t>(k)), XY), Sz(ConstReg(kZhot)));
        }
        Op(kOpMov, Dst(OT(s), threeD && (b & 0x100) ? XYZW : XY), Src(v));
        last = static_cast<int32_t>(s);
        Release(own);
    }
}

uint32_t CBuilder::End() {
    Put(kEnd);
    std::stable_sort(m_uses->begin(), m_uses->end(),
                     [](const DxConstUse& x, const DxConstUse& y) { return x.reg < y.reg; });
    return m_needs;
}

}  // namespace IDxShad

void DxShadBuild(uint32_t deviceFlags, const DxShadKey& key, uint32_t texCoords,
                 Array<uint32_t>* tokens, Array<DxConstUse>* uses, uint32_t* matrixNeeds) {
    tokens->Clear();
    uses->Clear();
    IDxShad::CBuilder b(deviceFlags, key, texCoords, tokens, uses);
    b.Begin();
    // a0.x must be loaded before Position, which reads the bone rows in a skinned build.
    if ((key.fvf & 0xE) == 0x6) b.SkinIndex();
    b.Position();
    b.DirLights();
    b.PointLights();
    b.Colours();
    b.Haze(Dst(kOFog, X));
    if (texCoords) b.TexCoords();
    *matrixNeeds = b.End();
}
