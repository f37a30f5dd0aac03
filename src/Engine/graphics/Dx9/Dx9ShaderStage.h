#pragma once
// Stage programs: the program object of a material description drawn with
// the fixed-function texture stages and a generated vertex shader. Every
// pass is translated once, when the object is made (GrDx9Stage does the
// translation), into state blocks that are baked with the device's stage
// count, capability and compatibility flags and filter choice; a change of
// those destroys the programs. A pass the device cannot express is asked of
// the material again with one record fewer; a pass that still does not fit,
// or whose records break the rules, is logged and leaves the program without
// passes (not drawn, precache answers 7).
//
//   Dx9Program* p = Dx9ShaderStageCreate(device, descId);  // entered in the registry
//   p->ApplyPass(0, &passDesc);                              // states through the shadow

#include <cstdint>

#include "Engine/graphics/Dx9/Dx9Program.h"
#include "Engine/graphics/DxCommon/GrDx9Stage.h"

class Dx9ShaderStage final : public Dx9Program {
public:
    // Compiles every pass and reports the description resident (callback
    // slot 18), also when no pass compiled.
    Dx9ShaderStage(Dx9Device* device, uint32_t descId);

    bool ApplyPass(uint32_t pass, Dx9PassDesc* out) override;
    uint32_t GetPassCount() override { return m_passes.passCount; }
    void GetVertexShaderInfo(uint32_t pass, Dx9VertexShaderInfo* info) override;
    bool IsValid() override { return m_passes.passCount > 0; }

private:
    Dx9StagePasses m_passes;
};

// Applies a stage pass's render-state block with the pass's fog colour:
// while the device's fog is on, the blend mode's own colour or else the
// device's joins the block as render state 34, so that the shadow sends it
// only when it changes and the block does not put it back to the default.
void Dx9SetStageFogColor(Dx9Device* device, uint32_t blendMode, uint32_t count,
                         const uint32_t* block);

// What the translation reads of the device: its stage count, capability and
// compatibility flags, linear mip filtering and display setting 12.
Dx9StageCaps Dx9StageCapsOf(Dx9Device* device);
