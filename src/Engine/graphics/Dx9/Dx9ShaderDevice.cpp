/*
 * Ties the shader block to the device's life: a reset creates block and cache if needed and
 * forgets what was set, while teardown deletes the programs before the cache in which they hold
 * shader ids.
 */
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"

void Dx9ResetDeviceStates(Dx9Device* d) {
    ASSERT(d && d->d3d);
    if (!d->shaders) d->shaders = new Dx9ShaderBlock;
    Dx9ShaderBlock* b = d->shaders;
    if (!b->cache)
        b->cache = Dx9ShaderCacheCreate(d->d3d, d->cb ? d->cb->matConstRegister : nullptr);
    Dx9ResetShadowStates(d->d3d, &b->shadow);
    // A reset leaves no shader or format set.
    b->vertexShader = nullptr;
    b->shadow.pixelShader = nullptr;
    b->fvf = 0xFFFFFFFFu;
}

void Dx9DeletePrograms(Dx9Device* d);

void Dx9DestroyPrograms(Dx9Device* d) {
    if (!d->shaders) return;
    Dx9DeletePrograms(d);
    Dx9ShaderBlock* b = d->shaders;
    // Unbound first, so that the device no longer holds the shader when the cache releases it.
    if (b->vertexShader && d->d3d) DX9_CHECK(d->d3d->SetVertexShader(nullptr));
    b->vertexShader = nullptr;
    Dx9ShaderCacheDestroy(b->cache);
    b->cache = nullptr;
}

void Dx9ReleaseShaderBlock(Dx9Device* d) {
    Dx9DestroyPrograms(d);
    delete d->shaders;
    d->shaders = nullptr;
}
