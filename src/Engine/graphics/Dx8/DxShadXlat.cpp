/*
 * Turns stored material programs into Direct3D 8 programs by copying their tokens and replacing
 * each constant index with a register from the map. ReadTokens decodes the bytes, CXlat resolves
 * an index to a constant id and remembers its register, and DxShadMapConst picks that register,
 * which the loops here then mark as taken. Vertex programs can also hold engine macros, which
 * CBuilder expands in place while sharing the same map and use list. The first error ends the
 * loop; it is logged, both output arrays are emptied and the answer is false.
 */
#include "Engine/graphics/Dx8/DxShadXlat.h"

#include <algorithm>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/DxCommon/GrDxVsAsm.h"

using namespace GrDxVsAsm;

namespace {

struct ConstName {
    const char* name;
    uint32_t id;
};

// The named registers of the Direct3D 8 map (the others have no name).
const ConstName kNames[] = {
    {"grWorldViewProjT0", 0},
    {"grWorldViewProjT1", 1},
    {"grWorldViewProjT2", 2},
    {"grWorldViewProjT3", 3},
    {"grWorldT0", 4},
    {"grWorldT1", 5},
    {"grWorldT2", 6},
    {"grViewT0", 7},
    {"grViewT1", 8},
    {"grViewT2", 9},
    {"grWorldViewT0", 10},
    {"grWorldViewT1", 11},
    {"grWorldViewT2", 12},
    {"grViewProjT0", 13},
    {"grViewProjT1", 14},
    {"grViewProjT2", 15},
    {"grViewProjT3", 16},
    {"grLightAmbient", 17},
    {"grLightDir0", 18},
    {"grLightDirDiffuse0", 26},
    {"grTexTrans0T0", 50},
    {"grTexTrans0T1", 51},
    {"grTexTrans0T2", 52},
    {"grTexTrans0T3", 53},
    {"grTexTrans1T0", 54},
    {"grTexTrans1T1", 55},
    {"grTexTrans1T2", 56},
    {"grTexTrans1T3", 57},
    {"grTexTrans2T0", 58},
    {"grTexTrans2T1", 59},
    {"grTexTrans2T2", 60},
    {"grTexTrans2T3", 61},
    {"grTexTrans3T0", 62},
    {"grTexTrans3T1", 63},
    {"grTexTrans3T2", 64},
    {"grTexTrans3T3", 65},
    {"grFogColor", 66},
    {"grFogParams", 67},
    {"grCamera", 69},
    {"grConstColor", 70},
    {"grZhot", 71},
    {"grHalf", 72},
    {"grOne", 73},
};

constexpr uint32_t kPixelVersion = 0xFFFF0101u;
// The low 13 bits of a constant operand: an index into the name list on input, a register number
// on output.
constexpr uint32_t kIndexMask = 0x1FFF;
// Material constants start above the fixed ids, so the two cannot be confused: material constant 5
// is id 101, which tries register 26 in a vertex program and 5 in a pixel program.
constexpr uint32_t kFirstMaterialId = DX_CONST_IDS;

// Bit 31 marks a parameter token and register type 2 is the constant file; instruction tokens have
// bit 31 clear.
bool IsConstOperand(uint32_t t) { return (t & 0x80000000u) && RegType(t) == 2; }
bool IsComment(uint32_t t) { return (t & 0xFFFF) == 0xFFFE; }
bool IsMacro(uint32_t t) { return t >= 0xF000 && t <= 0xF003; }

// The constant names of one translation and the register each index took.
class CXlat {
public:
    CXlat(uint32_t constantCount, const char* const* names, DxMatConstRegisterProc registerConst)
        : m_names(names), m_register(registerConst) {
        m_index.GrowCount(constantCount, false);
        for (uint32_t& r : m_index) r = kNone;
    }

    // The constant id of a name: a fixed id of the map or a material constant.
    uint32_t Resolve(uint32_t k) {
        const char* name = m_names && m_names[k] ? m_names[k] : "";
        // Fixed names are tried first, so a material constant cannot take over a name from the
        // table. A name missing there goes to the registration callback, and without a callback
        // the result is kNone.
        const uint32_t id = DxShadFindConstName(name);
        if (id != kNone) return id;
        if (!m_register) return kNone;
        return kFirstMaterialId + m_register(name, 1);
    }

    const char* const* m_names;
    DxMatConstRegisterProc m_register;
    Array<uint32_t> m_index;  // constant index -> register
};

// Reads a program's bytes as little-endian tokens.
bool ReadTokens(uint32_t byteCount, const uint8_t* bytes, Array<uint32_t>* out) {
    // Requiring at least one whole token lets the callers read in[0] for the version check once
    // this succeeds.
    if (!bytes || byteCount < 4 || byteCount % 4 != 0) return false;
    out->GrowCount(byteCount / 4, false);
    for (uint32_t i = 0; i < byteCount / 4; ++i) {
        // Building each token from bytes makes the result independent of the buffer's alignment
        // and the host's byte order.
        const uint8_t* b = bytes + 4 * i;
        (*out)[i] = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    return true;
}

void SortUses(Array<DxConstUse>* uses) {
    std::stable_sort(uses->begin(), uses->end(),
                     [](const DxConstUse& x, const DxConstUse& y) { return x.reg < y.reg; });
}

}  // namespace

uint32_t DxShadFindConstName(const char* name) {
    // The prefix test spares other names the table search; a null name answers kNone as well.
    if (!name || std::strncmp(name, "gr", 2) != 0) return kNone;
    for (const ConstName& n : kNames) {
        if (std::strcmp(n.name, name) == 0) return n.id;
    }
    return kNone;
}

bool DxShadTranslatePixel(uint32_t byteCount, const uint8_t* tokens, uint32_t constantCount,
                          const char* const* names, DxMatConstRegisterProc registerConst,
                          Array<uint32_t>* out, Array<DxConstUse>* uses) {
    out->Clear();
    uses->Clear();
    Array<uint32_t> in;
    const char* error = nullptr;
    if (!ReadTokens(byteCount, tokens, &in)) {
        error = "bad size";
    } else if (in[0] != kPixelVersion) {
        error = "not a ps_1_1 program";
    }
    DxConstMap map;
    map.Clear();
    if (!error) {
        CXlat x(constantCount, names, registerConst);
        out->Append(kPixelVersion);
        for (uint32_t i = 1; i < in.Count() && !error; ++i) {
            const uint32_t t = in[i];
            // Anything after the end token is dropped. The closing token is appended after the
            // loop, so the output has one even if the input did not.
            if (t == kEnd) break;
            if (IsComment(t)) {
                // Comments are copied as they are, their words included.
                const uint32_t n = (t >> 16) & 0x7FFF;
                // With n = 2 this copies three tokens, the comment token and its two words, and
                // the loop's own step then passes the last. The count check stops a comment that
                // claims more words than the input holds.
                for (uint32_t j = 0; j <= n && i + j < in.Count(); ++j) out->Append(in[i + j]);
                i += n;
            } else if (IsMacro(t)) {
                error = "engine macro in a pixel program";
            } else if (IsConstOperand(t)) {
                const uint32_t k = t & kIndexMask;
                if (k >= constantCount) {
                    error = "constant index past the name list";
                    break;
                }
                // Only the first use of an index resolves and maps it; later uses take the stored
                // register, which keeps one register per index.
                if (x.m_index[k] == kNone) {
                    const uint32_t id = x.Resolve(k);
                    if (id == kNone) {
                        error = "material constants cannot be registered";
                        break;
                    }
                    const uint32_t reg =
                        id == kNone ? kNone : DxShadMapConst(&map, id, kPixelVersion, uses);
                    if (reg == kNone) {
                        error = "no free constant register";
                        break;
                    }
                    // DxShadMapConst does not mark the register, so it is done here. Ids 98 and
                    // 106 both want register 2 (mod 8); with the mark, the second moves to the
                    // lowest free one.
                    map.reg[reg] = id;
                    x.m_index[k] = reg;
                }
                // The register type, swizzle and modifier bits are kept; only the index field
                // changes.
                out->Append((t & ~kIndexMask) | x.m_index[k]);
            } else {
                out->Append(t);
            }
        }
    }
    if (error) {
        LogPrintfA(2, "Pixel program cannot be translated: %s.", error);
        // Tokens and uses gathered before the error are discarded, so a caller does not see half a
        // program.
        out->Clear();
        uses->Clear();
        return false;
    }
    out->Append(kEnd);
    SortUses(uses);
    return true;
}

bool DxShadTranslateVertex(uint32_t deviceFlags, const DxShadKey& key, uint32_t texCoords,
                           uint32_t byteCount, const uint8_t* programTokens, uint32_t constantCount,
                           const char* const* names, DxMatConstRegisterProc registerConst,
                           Array<uint32_t>* tokens, Array<DxConstUse>* uses,
                           uint32_t* matrixNeeds) {
    tokens->Clear();
    uses->Clear();
    *matrixNeeds = 0;
    Array<uint32_t> in;
    const char* error = nullptr;
    if (!ReadTokens(byteCount, programTokens, &in)) {
        error = "bad size";
    } else if (in[0] != kVersion) {
        error = "not a vs_1_1 program";
    }
    IDxShad::CBuilder b(deviceFlags, key, texCoords, tokens, uses);
    // Makes a shortage of registers set the builder's failure flag instead of asserting, since the
    // demand comes from the program's data.
    b.SetTranslating();
    uint32_t needs = 0;
    if (!error) {
        CXlat x(constantCount, names, registerConst);
        b.Begin();
        // Emitted ahead of the program's own code, because position and normal macros read bone
        // rows through a0.x.
        if ((key.fvf & 0xE) == 0x6) b.SkinIndex();
        for (uint32_t i = 1; i < in.Count() && !error; ++i) {
            const uint32_t t = in[i];
            if (t == kEnd) break;
            if (IsComment(t)) {
                const uint32_t n = (t >> 16) & 0x7FFF;
                for (uint32_t j = 0; j <= n && i + j < in.Count(); ++j) b.Put(in[i + j]);
                i += n;
            } else if (IsMacro(t)) {
                // Macro 0xF001 carries only its temporary mask; the others carry the mask and a
                // destination.
                const uint32_t words = (t == 0xF001) ? 1 : 2;
                if (i + words >= in.Count()) {
                    error = "engine macro cut short";
                    break;
                }
                // Instructions between macros may have overwritten the temporaries, so nothing
                // computed by an earlier macro is reused.
                b.Restart(in[i + 1]);
                if (t == 0xF000) {
                    const uint32_t dst = in[i + 2];
                    if (key.haze != 2) {
                        b.Haze((dst | 0x80000000u | (X << 16)));
                    } else if (dst != 0x40000001u) {
                        const uint32_t one = b.ConstReg(71);
                        b.Put(kOpMov);
                        b.Put(dst | 0x80000000u | (X << 16));
                        b.Put(Sz(one));
                    }
                } else if (t == 0xF001) {
                    if (texCoords) b.TexCoords();
                } else if (t == 0xF002) {
                    // The write-mask bits are stripped because Pw and Nw add their own mask to
                    // each instruction.
                    b.Pw(in[i + 2] & ~0x000F0000u);
                } else {
                    b.Nw(in[i + 2] & ~0x000F0000u);
                }
                i += words;
            } else if (IsConstOperand(t)) {
                const uint32_t k = t & kIndexMask;
                if (k >= constantCount) {
                    error = "constant index past the name list";
                    break;
                }
                if (x.m_index[k] == kNone) {
                    const uint32_t id = x.Resolve(k);
                    if (id == kNone) {
                        error = "material constants cannot be registered";
                        break;
                    }
                    uint32_t reg = kNone;
                    if (id < DX_CONST_IDS) {
                        // The mapping below bypasses ConstReg, so the matrix need has to be
                        // recorded here.
                        b.AddNeeds(id);
                        const uint32_t mapped = b.MappedConst(id);
                        // A fixed id already mapped by a macro, or under another index, keeps its
                        // register. A new one is remembered, so that later macros find it in
                        // ConstReg.
                        if (mapped != kNone) {
                            reg = RegNumber(mapped);
                        } else {
                            reg = DxShadMapConst(&b.map, id, kVersion, uses);
                            if (reg != kNone) b.RememberConst(id, reg);
                        }
                    } else if (id != kNone) {
                        reg = DxShadMapConst(&b.map, id, kVersion, uses);
                    }
                    if (reg == kNone) {
                        error = "no free constant register";
                        break;
                    }
                    // Marking the register keeps later constants, from the program or from a
                    // macro, from landing on it.
                    b.map.reg[reg] = id;
                    x.m_index[k] = reg;
                }
                b.Put((t & ~kIndexMask) | x.m_index[k]);
            } else {
                b.Put(t);
            }
        }
        // A macro that runs out of registers does not stop the loop; it goes on with register 0
        // and sets the flag, so the output must be rejected here before End.
        if (!error && b.Failed()) error = "its macros need more registers than exist";
        if (!error) needs = b.End();
    }
    if (error) {
        LogPrintfA(2, "Vertex program %u cannot be translated: %s.", key.program, error);
        tokens->Clear();
        uses->Clear();
        return false;
    }
    *matrixNeeds = needs;
    return true;
}
