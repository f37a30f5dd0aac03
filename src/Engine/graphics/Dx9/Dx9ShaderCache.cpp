#include <cstddef>
#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/Dx9/Dx9ShaderGen.h"

namespace {

struct VsEntry {
    Dx9VertexShaderKey key;
    Array<Dx9ConstBinding> bindings;
    IDirect3DVertexShader9* shader = nullptr;
    HashNode<VsEntry> node;
};

struct KeyTraits {
    static uint32_t Hash(const Dx9VertexShaderKey& k) { return Dx9VertexShaderKeyHash(k); }
    static bool Equal(const VsEntry& e, const Dx9VertexShaderKey& k) {
        return Dx9VertexShaderKeyEqual(e.key, k);
    }
};

}  // namespace

struct Dx9ShaderCache {
    IDirect3DDevice9* device = nullptr;
    Array<uint32_t> tokens;
    Hash<VsEntry, Dx9VertexShaderKey, KeyTraits> keys;
};

Dx9ShaderCache* Dx9ShaderCacheCreate(IDirect3DDevice9* device) {
    ASSERT(device);
    auto* cache = new Dx9ShaderCache;
    cache->device = device;
    device->AddRef();
    cache->keys.Init(static_cast<uint32_t>(offsetof(VsEntry, node)));
    cache->tokens.Reserve(512);
    return cache;
}

void Dx9ShaderCacheDestroy(Dx9ShaderCache* cache) {
    if (!cache) return;
    while (cache->keys.Count() != 0) {
        VsEntry* e = *cache->keys.begin();
        if (e->shader) e->shader->Release();
        delete e;  // its node unlinks it
    }
    cache->device->Release();
    delete cache;
}

uint32_t Dx9ShaderCacheCount(const Dx9ShaderCache* cache) { return cache->keys.Count(); }

IDirect3DVertexShader9* Dx9GetVertexShader(Dx9ShaderCache* cache, const Dx9ConstBinding** bindings,
                                           uint32_t* bindingCount, uint32_t vertexShaderId,
                                           uint32_t keyWord, uint32_t fvf, uint32_t wordCount,
                                           const uint32_t* words, uint32_t boneCapacity) {
    ASSERT(cache && bindings && bindingCount);
    ASSERTMSG(vertexShaderId == DX9_SHADER_GENERATED, "vertex shader id not registered");
    ASSERTMSG(wordCount < 8, "too many texture-coordinate words");
    Dx9VertexShaderKey key{keyWord, fvf, DX9_SHADER_GENERATED, wordCount, {}};
    for (uint32_t i = 0; i < wordCount; ++i) key.words[i] = words[i];
    const uint32_t hash = Dx9VertexShaderKeyHash(key);
    VsEntry* e = cache->keys.FindHash(hash, key);
    if (!e) {
        e = new VsEntry;
        e->key = key;
        cache->keys.Insert(e, hash);
        uint32_t working = keyWord;
        for (;;) {
            e->bindings.Clear();
            Dx9ShaderGenerate(&cache->tokens, &e->bindings, working, fvf, wordCount, key.words,
                              boneCapacity);
            IDirect3DVertexShader9* shader = nullptr;
            HRESULT hr = cache->device->CreateVertexShader(
                reinterpret_cast<const DWORD*>(cache->tokens.Data()), &shader);
            if (SUCCEEDED(hr) && shader) {
                e->shader = shader;
                break;
            }
            LogPrintfA(kLogError, "Failed to create vertex shader, reducing complexity.\n");
            if (!GrVsKeyLower(working, &working)) {
                // Every form refused: the key keeps no shader and its items are skipped.
                e->bindings.Clear();
                LogPrintfA(kLogError,
                           "Vertex shader key 0x%x, vertex format 0x%x refused; its items are "
                           "not drawn.",
                           keyWord, fvf);
                break;
            }
        }
    }
    *bindings = e->bindings.Data();
    *bindingCount = e->bindings.Count();
    return e->shader;
}
