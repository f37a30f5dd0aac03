#pragma once
// Generated vertex shaders: what a key means and where a program's constants
// live. The Direct3D 9 generator (Dx9ShaderGen), its shader cache and the
// program objects share these definitions; nothing here touches a device.
//
// A key word packs the light counts, the haze mode and the vertex key flags:
//   bits 0-2 directional lights, 3-5 point lights, 6-7 haze mode, 8-15 flags.
// Texture-coordinate words (Dx9TexCoordWord) describe one output each.
// Built-in constants (Dx9BuiltinConst) are numbered 0..53; a program reports
// where it put each one through Dx9ConstBinding pairs.

#include <cstdint>

// Vertex key flags (key word bits 8-12).
enum : uint32_t {
    VkfDiffuse = 0x01,       // lit colour to oD0
    VkfSecondary = 0x02,     // dual light: a second lit colour to oD1
    VkfViewModulate = 0x04,  // N.L multiplied by N.E in place of the clamp
    VkfWrap = 0x08,          // directional lights use ((N.L) * 0.5 + 0.5)^2
    VkfHalf = 0x10,          // lit colours times 0.5
};

// Haze (fog) modes of a key.
enum : uint32_t {
    HazeDepth = 0,
    HazeHeight = 1,
    HazeOff = 2,
    HazeRadial = 3,  // Direct3D 8 only
};

// Texture-coordinate word fields.
enum : uint32_t {
    kTcwZero = 0xFFFFFFFFu,  // the whole word: output (0, 0)
    kTcwVectorMask = 0xF,
    kTcwSpaceShift = 4,
    kTcwSpaceMask = 0xF,
    kTcwMaskXyzw = 0x100,
    kTcwMaskXyz = 0x200,
    kTcwTexRange = 0x400,
    kTcwReflect = 0x2000,
    kTcwMatrixShift = 15,
    kTcwMatrixMask = 3,
    kTcwColor = 0x20000,
    kTcwColorSwap = 0x40000,
};

// Vectors (word bits 0-3: 0 to Set7 the texture-coordinate sets) and spaces
// (bits 4-7).
namespace Tcv {
enum : uint32_t {
    Set7 = 7,  // sets 0 to 7
    Eye = 8,
    Half = 9,
    Light = 10,
    Normal = 11,
    Position = 12,
    ClipDepth = 13,
};
}  // namespace Tcv
namespace Tcs {
enum : uint32_t {
    Object = 0,
    Tangent = 1,
    View = 2,
    World = 3,
};
}  // namespace Tcs

// Built-in shader constants, in the order of their names' table.
enum Dx9BuiltinConst : uint32_t {
    kGrProjection = 0,
    kGrView = 1,
    kGrViewProj = 2,
    kGrWorld = 3,
    kGrWorldView = 4,
    kGrWorldViewProj = 5,
    kGrLightAmbient = 6,
    kGrLightDirDiffuse0 = 7,
    kGrLightDirDir0 = 15,
    kGrLightPtDiffuse0 = 23,
    kGrLightPtPos0 = 31,
    kGrTexTrans0 = 39,
    kGrCameraPosition = 47,
    kGrModelColor = 48,
    kGrTime = 49,
    kGrHazeColor = 50,
    kGrHazeHeight = 51,
    kGrHazeParams = 52,
    kGrBones = 53,
    kGrBuiltinCount = 54,  // also "not built in" from Dx9FindBuiltinConst
};

// Bone matrices start at this register; built-ins end below it.
constexpr uint32_t kGrBoneRegister = 53;
// Bone capacity limit: the index b of a bone reaches a0 as 768 * b / 255,
// which floors to 3 * b only for b below 85.
constexpr uint32_t kGrMaxBones = 85;

// {constant index, (register count << 16) | first register}.
struct Dx9ConstBinding {
    uint32_t index;
    uint32_t word;
};
inline uint32_t Dx9BindingRegister(Dx9ConstBinding b) { return b.word & 0xFFFF; }
inline uint32_t Dx9BindingCount(Dx9ConstBinding b) { return b.word >> 16; }

// The name of a built-in constant ("grWorld"); null past the table.
const char* Dx9BuiltinConstName(uint32_t id);
// Registers a generated program reads of the built-in (0 for those it never
// reads; grBones counts one bone).
uint32_t GrVsBuiltinRegisters(uint32_t id);
// The built-in index of an 8-bit name, or kGrBuiltinCount when the name does
// not begin with "gr" or is not in the table (exact case).
uint32_t Dx9FindBuiltinConst(const char* name);

// Key word of lights, haze mode and flags; counts above 7 keep their low bits.
uint32_t GrVsKeyWord(uint32_t flags, uint32_t hazeMode, uint32_t pointLights, uint32_t dirLights);
inline uint32_t GrVsKeyDirLights(uint32_t key) { return key & 7; }
inline uint32_t GrVsKeyPointLights(uint32_t key) { return (key >> 3) & 7; }
inline uint32_t GrVsKeyHaze(uint32_t key) { return (key >> 6) & 3; }
inline uint32_t GrVsKeyFlags(uint32_t key) { return key >> 8; }
// One step down for a key the device refused: a point light less, else a
// directional light less, else haze off with no lights (flags kept). False
// when the key is already haze off with no lights.
bool GrVsKeyLower(uint32_t key, uint32_t* lowered);

// Bone matrices a device holds from c53 with this many vertex-shader
// constant registers, kept addressable by a blend index.
uint32_t GrVsBoneCapacity(uint32_t vsConstants);

// Whether a Direct3D 9 vertex format code draws skinned.
inline bool GrVsFvfSkinned(uint32_t fvf) { return (fvf & 0x400E) == 0x006; }

// The key of a generated or precompiled vertex shader (12 words).
struct Dx9VertexShaderKey {
    uint32_t keyWord;   // 0 for precompiled
    uint32_t fvf;       // Direct3D 9 vertex format code; 0 for precompiled
    uint32_t shaderId;  // 0xFFFFFFFF for generated
    uint32_t wordCount;
    uint32_t words[8];
};
// XOR of words 0-2 and the coordinate words.
uint32_t Dx9VertexShaderKeyHash(const Dx9VertexShaderKey& key);
bool Dx9VertexShaderKeyEqual(const Dx9VertexShaderKey& a, const Dx9VertexShaderKey& b);
