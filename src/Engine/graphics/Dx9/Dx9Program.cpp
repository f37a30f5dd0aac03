/*
 * Keeps one program object per material description in a device array indexed by description id,
 * and routes draws to it. Dx9DrawProgramPass finds or creates the program and applies a pass;
 * Dx9BindVertexProgram then only looks it up, so it must come second. Constructor and destructor
 * alone fill and clear the slots, which is why a plain delete is enough to release a program.
 */
#include "Engine/graphics/Dx9/Dx9Program.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"

namespace {

Dx9ShaderBlock* Block(Dx9Device* d) {
    ASSERTMSG(d && d->shaders && d->shaders->cache,
              "program objects before the device states were reset");
    return d->shaders;
}

}  // namespace

Dx9Program::Dx9Program(Dx9Device* device, uint32_t descId) : m_device(device), m_descId(descId) {
    Dx9ShaderBlock* b = Block(device);
    // GrowCount takes the new count; the new slots are empty.
    if (descId >= b->programs.Count()) b->programs.GrowCount(descId + 1, true);
    ASSERTMSG(b->programs[descId] == nullptr, "a second program object for one description");
    b->programs[descId] = this;
    ++b->programCount;
}

Dx9Program::~Dx9Program() {
    Dx9ShaderBlock* b = m_device->shaders;
    // The slot is cleared only if it still names this object, so the count drops once per
    // registered program.
    if (b && m_descId < b->programs.Count() && b->programs[m_descId] == this) {
        b->programs[m_descId] = nullptr;
        --b->programCount;
    }
}

Dx9Program* Dx9FindProgram(Dx9Device* d, uint32_t descId) {
    if (!d || !d->shaders || descId >= d->shaders->programs.Count()) return nullptr;
    return d->shaders->programs[descId];
}

Dx9Program* Dx9GetProgram(Dx9Device* d, uint32_t descId) {
    if (Dx9Program* p = Dx9FindProgram(d, descId)) return p;
    Block(d);
    if (d->cb && d->cb->materialIsFileBased && d->cb->materialIsFileBased(descId)) {
        Dx9Program* p = Dx9ShaderBinaryCreate(d, descId);
        // Deleting the passless object empties its slot; the stage program's constructor asserts
        // on an occupied one. The second lookup below therefore returns either a usable
        // precompiled program or null.
        if (p && p->GetPassCount() == 0) delete p;
    }
    if (Dx9Program* p = Dx9FindProgram(d, descId)) return p;
    return Dx9ShaderStageCreate(d, descId);
}

bool Dx9DrawProgramPass(Dx9Device* d, uint32_t descId, uint32_t pass, Dx9PassDesc* out,
                        bool* isLastPass) {
    ASSERT(out && isLastPass);
    Dx9Program* p = Dx9GetProgram(d, descId);
    const uint32_t count = p ? p->GetPassCount() : 0;
    // With no passes *isLastPass is left unwritten, so a caller's loop must stop on false. With
    // two passes, pass 0 reports false and pass 1 reports true.
    if (count == 0) return false;
    *isLastPass = pass + 1 == count;
    if (pass >= count) return false;
    *out = Dx9PassDesc{};
    return p->ApplyPass(pass, out);
}

bool Dx9BindVertexProgram(Dx9Device* d, uint32_t descId, uint32_t drawFlags, uint32_t pass,
                          uint32_t fvf, uint32_t dirLights, uint32_t pointLights,
                          const Dx9LocalConst* locals, uint32_t localCount,
                          uint32_t builtinRegisters[kGrBuiltinCount]) {
    Dx9Program* p = Dx9FindProgram(d, descId);
    ASSERTMSG(p, "vertex program of a description without a program object");
    Dx9VertexShaderInfo info{};
    p->GetVertexShaderInfo(pass, &info);
    return Dx9BindVertexShader(d, d->shaders, info, drawFlags, fvf, dirLights, pointLights, locals,
                               localCount, builtinRegisters);
}

void Dx9ReleaseProgram(Dx9Device* d, uint32_t descId) { delete Dx9FindProgram(d, descId); }

uint32_t Dx9PrecacheProgram(Dx9Device* d, uint32_t descId) {
    Dx9Program* p = Dx9GetProgram(d, descId);
    return p && p->IsValid() ? 0 : 7;
}

uint32_t Dx9ProgramCount(const Dx9Device* d) {
    return d && d->shaders ? d->shaders->programCount : 0;
}

// Deletes every program object of the device (display settings that change
// what programs bake in, a full release).
void Dx9DeletePrograms(Dx9Device* d) {
    if (!d || !d->shaders) return;
    // The pixel shader in force goes with its program: unbind it so that the
    // shadow and the device agree on "none".
    if (d->shaders->shadow.pixelShader && d->d3d) DX9_CHECK(d->d3d->SetPixelShader(nullptr));
    d->shaders->shadow.pixelShader = nullptr;
    Array<Dx9Program*>& list = d->shaders->programs;
    // Each destructor nulls its own slot without shrinking the array, so the index stays valid;
    // empty slots delete null, which does nothing.
    for (uint32_t i = 0; i < list.Count(); ++i) delete list[i];
    list.Free();
    d->shaders->programCount = 0;
}
