#pragma once
// Program objects: every material description that reaches a draw gets one
// object on the device, made on first use and kept until the description's
// id is released. It knows how many passes the material needs and, per pass,
// the state blocks, pixel shader and vertex shader it applies. Two kinds
// exist: a precompiled program built from the description's shader chunk
// (Dx9ShaderBinary) and a stage program built from its stage records and
// drawn with fixed-function stages and a generated vertex shader
// (Dx9ShaderStage). The draw batch sees only this interface.
//
//   Dx9PassDesc pass; bool last = false;
//   for (uint32_t p = 0; !last; ++p) {
//       if (!Dx9DrawProgramPass(device, descId, p, &pass, &last)) break;
//       ... Dx9BindVertexProgram(device, descId, drawFlags, p, fvf, ...) per item ...
//   }
//
// Objects enter the device's registry in their constructor and leave it in
// their destructor; the device owns them. Everything runs on the back end's
// thread.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/GrVsKey.h"

struct Dx9Device;
struct Dx9VertexShaderInfo;
struct Dx9LocalConst;

// Most texture stages a pass names (the state shadow's limit).
constexpr uint32_t DX9_PASS_STAGES = 8;

// Pass flags: what the draw code does differently for a pass.
enum : uint32_t {
    DX9_PASS_NO_COLOR = 0x4,
    DX9_PASS_ALPHA_ONLY = 0x8,
    DX9_PASS_KEEP_LESSEQUAL = 0x10,
    DX9_PASS_NO_DEPTH_TEST = 0x20,
    DX9_PASS_NO_DEPTH_WRITE = 0x40,
    DX9_PASS_BUMP_MATRICES = 0x400,
    DX9_PASS_TEX_TRANSFORMS = 0x800,
};

// What applying a pass tells the draw code.
struct Dx9PassDesc {
    // Pixel constants the pass's pixel shader reads: {constant index, pixel
    // register in the low 16 bits}; null when none.
    const Dx9ConstBinding* pixelConsts = nullptr;
    uint32_t pixelConstCount = 0;
    // Texture stages and, per stage, the index into the material's texture
    // set (0xFFFFFFFF: no texture).
    uint32_t stageCount = 0;
    uint32_t stageTexture[DX9_PASS_STAGES] = {};
    // Stages that take part in bump and texture-transform work.
    uint32_t coordCount = 0;
    uint32_t coordWords[DX9_PASS_STAGES] = {};
    // Per stage: the transform source (0xFFFFFFFF none; bit 0x100 bump stage).
    uint32_t transformWords[DX9_PASS_STAGES] = {};
    uint32_t flags = 0;  // DX9_PASS_*
};

class Dx9Program {
public:
    // Enters the object in the device's registry slot of the id (which must
    // be empty) and in its list of program objects.
    Dx9Program(Dx9Device* device, uint32_t descId);
    // Leaves the registry slot and the list.
    virtual ~Dx9Program();
    Dx9Program(const Dx9Program&) = delete;
    Dx9Program& operator=(const Dx9Program&) = delete;

    // Applies the pass's states and shaders to the device; false when the
    // pass cannot be drawn.
    virtual bool ApplyPass(uint32_t pass, Dx9PassDesc* out) = 0;
    virtual uint32_t GetPassCount() = 0;
    virtual void GetVertexShaderInfo(uint32_t pass, Dx9VertexShaderInfo* info) = 0;
    virtual bool IsValid() = 0;

    Dx9Device* Device() const { return m_device; }
    uint32_t DescId() const { return m_descId; }

private:
    Dx9Device* m_device;
    uint32_t m_descId;
};

// The two kinds. Each returns a new object entered in the registry (the
// precompiled one may end with no pass; the caller deletes it then).
Dx9Program* Dx9ShaderBinaryCreate(Dx9Device* device, uint32_t descId);
Dx9Program* Dx9ShaderStageCreate(Dx9Device* device, uint32_t descId);

// The device's program of the description, made on first use: a precompiled
// program when the description is file-based and yields a pass, else a stage
// program.
Dx9Program* Dx9GetProgram(Dx9Device* device, uint32_t descId);
// The registered program or null (no creation).
Dx9Program* Dx9FindProgram(Dx9Device* device, uint32_t descId);
// Applies pass `pass` of the description's program; false when it has no
// passes or the pass cannot be applied. *isLastPass tells whether this is the
// last one.
bool Dx9DrawProgramPass(Dx9Device* device, uint32_t descId, uint32_t pass, Dx9PassDesc* out,
                        bool* isLastPass);
// Sets the vertex shader and format of the pass for a draw, loads the
// material vertex constants it binds and fills the built-in registers
// (0xFFFFFFFF for the ones it does not bind). False when no shader could be
// made for the key: the item is not drawn.
bool Dx9BindVertexProgram(Dx9Device* device, uint32_t descId, uint32_t drawFlags, uint32_t pass,
                          uint32_t fvf, uint32_t dirLights, uint32_t pointLights,
                          const Dx9LocalConst* locals, uint32_t localCount,
                          uint32_t builtinRegisters[kGrBuiltinCount]);
// The release notice of a description id: its program goes.
void Dx9ReleaseProgram(Dx9Device* device, uint32_t descId);
// Material precache: 0 when the description yields a drawable program, else 7.
uint32_t Dx9PrecacheProgram(Dx9Device* device, uint32_t descId);
// Programs registered on the device (tests, overlay).
uint32_t Dx9ProgramCount(const Dx9Device* device);
