#pragma once
// The Direct3D 8 vertex shader builder: turns a shader key into a vs_1_1
// token stream on the back end's fixed constant-register map (no dcl and no
// def instructions; literals come from grZhot, c71 = (0, 0.5, 1, 2)).
//
// Registers of the map: c0-c3 object-to-clip rows, c4-c6 object-to-world,
// c7-c9 world-to-view, c10-c12 object-to-view, c13-c16 world-to-clip,
// c17 ambient, c18+i / c26+i direction / colour of directional light i,
// c34+j / c42+j position / colour of point light j, c50+4s texture matrix of
// stage s, c66-c68 fog colour and haze, c69 camera, c70-c74 fixed values,
// c75 upwards bone rows addressed through a0.x. Inputs: v0 position, v2 blend
// index, v3 normal, v5 diffuse, v(7+i) texture set i.
//
// The builder also owns the register map that the material-program
// translation (DxShadXlat.h) fills: a constant id takes register id mod 75
// (mod 8 for pixel programs) unless that register is taken, then the lowest
// free one.

#include <cstdint>

#include "Base/rtl/Array.h"

// The key of a generated shader; compared and hashed as its 84 bytes.
struct DxShadKey {
    uint32_t dualLight;    // 0 or 1
    uint32_t fvf;          // the Direct3D 8 FVF code of the draw
    uint32_t haze;         // 0 depth, 1 height, 2 off, 3 radial
    uint32_t dirLights;    // 0-8
    uint32_t pointLights;  // 0-8
    uint32_t farPlane;     // nonzero: z and w both from clip row 2
    uint32_t texIndex[7];  // texture-coordinate index word of stages 0-6
    uint32_t texTransform[7];
    uint32_t program;  // material vertex program id, or DX_SHAD_GENERATED
};
static_assert(sizeof(DxShadKey) == 84, "the key is 21 words");

constexpr uint32_t DX_SHAD_GENERATED = 0xFFFFFFFFu;

// One constant a program reads: its constant id and the register it sits at
// (ids of 96 and up name material constant id - 96).
struct DxConstUse {
    uint32_t id;
    uint32_t reg;
};

// Matrices a program reads.
enum DxMatrixNeeds : uint32_t {
    DX_NEED_CAMERA = 0x01,           // grCamera (c69)
    DX_NEED_VIEW = 0x02,             // c7-c9
    DX_NEED_VIEW_PROJ = 0x04,        // c13-c16
    DX_NEED_WORLD = 0x08,            // c4-c6
    DX_NEED_WORLD_VIEW = 0x10,       // c10-c12
    DX_NEED_WORLD_VIEW_PROJ = 0x20,  // c0-c3
};

// Device flag bit: the blend index arrives as four integer bytes (UBYTE4).
constexpr uint32_t DX_SHAD_UBYTE4 = 0x200000u;

// Register counts of the two maps and the first bone register.
constexpr uint32_t DX_VS_MAP_REGISTERS = 75;
constexpr uint32_t DX_PS_MAP_REGISTERS = 8;
constexpr uint32_t DX_CONST_IDS = 96;

// Builds the program of a generated key (key.program is not looked at):
// empties tokens and uses and fills them (uses: the constants read, sorted by
// register) and stores the matrices read in matrixNeeds. Invalid keys (more
// than 7 texture sets) are fatal assertions.
void DxShadBuild(uint32_t deviceFlags, const DxShadKey& key, uint32_t texCoords,
                 Array<uint32_t>* tokens, Array<DxConstUse>* uses, uint32_t* matrixNeeds);

// The register map of one build or translation: register -> constant id that
// holds it, or free.
struct DxConstMap {
    uint32_t reg[DX_CONST_IDS];
    void Clear() {
        for (uint32_t& r : reg) r = 0xFFFFFFFFu;
    }
};

// Maps a constant id to a register of a vertex (version token 0xFFFE....) or
// pixel program: id mod size when free, else the lowest free register; appends
// {id, register} to uses when given. Answers 0xFFFFFFFF when every register is
// taken (the map is not changed; the caller decides).
uint32_t DxShadMapConst(DxConstMap* map, uint32_t id, uint32_t version, Array<DxConstUse>* uses);

// ---- The builder's parts, for the material-program translation --------------------------

namespace IDxShad {

// One build: the computed values live to the end of the program (or to the
// next macro of a translated program, which forgets them).
class CBuilder {
public:
    CBuilder(uint32_t deviceFlags, const DxShadKey& key, uint32_t texCoords,
             Array<uint32_t>* tokens, Array<DxConstUse>* uses);

    // Reserves room, clears the map and writes the version token.
    void Begin();
    // mul t.x, v2.z (or v2.x), c74.x; mov a0.x, t.x.
    void SkinIndex();
    void Position();
    void DirLights();
    void PointLights();
    void Colours();
    // The haze value of the key's mode into dst (a destination token with its mask).
    void Haze(uint32_t dst);
    void TexCoords();
    // Writes the end token, sorts the use list and answers the matrix needs.
    uint32_t End();

    // World position / world normal, computed once into a new temporary, or
    // into dst when given (then kept there until forgotten).
    uint32_t Pw(uint32_t dst = 0xFFFFFFFFu);
    uint32_t Nw(uint32_t dst = 0xFFFFFFFFu);

    // A translated program's macro: its temporaries become the mask and every
    // computed value is forgotten.
    void Restart(uint32_t tempMask);
    void Put(uint32_t t) { m_tokens->Append(t); }

    // The register token of a constant id (mapped once per program), or
    // 0xFFFFFFFF when no register is free.
    uint32_t ConstReg(uint32_t id);
    // Records a register a translated program chose for a fixed id.
    void RememberConst(uint32_t id, uint32_t reg);
    uint32_t MappedConst(uint32_t id) const { return m_const[id]; }
    void AddNeeds(uint32_t id);

    // A translated program asked for more temporaries or registers than exist.
    bool Failed() const { return m_failed; }
    void SetTranslating() { m_translating = true; }

    DxConstMap map;

private:
    void Op(uint32_t op, uint32_t d, uint32_t s0);
    void Op(uint32_t op, uint32_t d, uint32_t s0, uint32_t s1);
    void Op(uint32_t op, uint32_t d, uint32_t s0, uint32_t s1, uint32_t s2);
    uint32_t Alloc();
    void Release(uint32_t t);
    uint32_t TexRow(uint32_t id);
    uint32_t BoneRow(uint32_t r) const;
    uint32_t Pv();
    uint32_t Nv();
    uint32_t Ev();
    uint32_t Reflection();

    uint32_t m_deviceFlags;
    const DxShadKey& m_key;
    uint32_t m_texCoords;
    Array<uint32_t>* m_tokens;
    Array<DxConstUse>* m_uses;
    bool m_skinned;
    bool m_translating = false;
    bool m_failed = false;
    uint32_t m_tempMask = 0;
    uint32_t m_needs = 0;
    uint32_t m_const[DX_CONST_IDS];
    uint32_t m_a = 0xFFFFFFFFu, m_p = 0xFFFFFFFFu, m_nv = 0xFFFFFFFFu, m_pv = 0xFFFFFFFFu;
    uint32_t m_ev = 0xFFFFFFFFu, m_nw = 0xFFFFFFFFu, m_pw = 0xFFFFFFFFu;
};

}  // namespace IDxShad
