/*
 * Owns the device's shaders at two levels. Precompiled shaders are registered by content: equal
 * ones share an id and a reference count, and the id is what programs keep. Device vertex shaders,
 * generated or precompiled, sit in a second table under a key and are created at the first
 * request, together with the bindings that tell the caller which register takes which constant. A
 * precompiled entry lists the vertex shaders made from it, so releasing its last reference removes
 * those too.
 */
#include <cstddef>
#include <cstring>
#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx9/Dx9Shader.h"
#include "Engine/graphics/Dx9/Dx9ShaderGen.h"
#include "Engine/graphics/DxCommon/GrDx9sChunk.h"

namespace {

// End token of a Direct3D shader token stream.
constexpr uint32_t kEndToken = 0x0000FFFFu;
// End tokens kept after a private copy: a damaged stream that a driver walks
// past its last token still stops inside the copy.
constexpr uint32_t kGuardTokens = 16;

struct RegEntry;

// One cached vertex shader. A null shader means that the device refused it; the entry stays in the
// table so that later requests find the refusal instead of trying again. The source is null for
// generated shaders.
struct VsEntry {
    Dx9VertexShaderKey key;
    Array<Dx9ConstBinding> bindings;
    IDirect3DVertexShader9* shader = nullptr;
    RegEntry* source = nullptr;  // the precompiled shader it was made from
    HashNode<VsEntry> node;
};

struct KeyTraits {
    static uint32_t Hash(const Dx9VertexShaderKey& k) { return Dx9VertexShaderKeyHash(k); }
    static bool Equal(const VsEntry& e, const Dx9VertexShaderKey& k) {
        return Dx9VertexShaderKeyEqual(e.key, k);
    }
};

// What makes two precompiled shaders the same: tokens, constant words, names.
struct Content {
    Array<uint32_t> tokens;  // tokenCount tokens, then the guard
    uint32_t tokenCount = 0;
    Array<uint32_t> constWords;
    Array<char> names;  // each name with its terminator, in constant order
};

struct RegEntry {
    uint32_t refs = 0;
    uint32_t id = 0;
    bool pixel = false;
    Content content;
    // Pixel shaders: the bindings (built once) and the device shader.
    Array<Dx9ConstBinding> bindings;
    bool bindingsBuilt = false;
    bool refusalLogged = false;
    IDirect3DPixelShader9* pixelShader = nullptr;
    // Vertex shaders: the cache entries made from it.
    Array<VsEntry*> users;
    HashNode<RegEntry> node;
};

struct ContentTraits {
    // Leaving out the terminators lets different name lists share a hash: "ab", "c" and "a", "bc"
    // both hash as abc. Equal compares the terminators as well and tells them apart.
    static uint32_t Hash(const Content& c) {
        HashKeyValue h;
        HashKeyBytes(&h, c.tokens.Data(), 4 * c.tokenCount);
        HashKeyBytes(&h, c.constWords.Data(), c.constWords.Bytes());
        // The characters of every name (terminators left out).
        for (uint32_t i = 0; i < c.names.Count(); ++i)
            if (c.names[i] != 0) HashKeyBytes(&h, &c.names[i], 1);
        return h.hash;
    }
    // The counts are compared first, so each memcmp stays inside both arrays. The guard tokens
    // take no part, as tokenCount leaves them out.
    static bool Equal(const RegEntry& e, const Content& c) {
        const Content& a = e.content;
        return a.tokenCount == c.tokenCount && a.constWords.Count() == c.constWords.Count() &&
               a.names.Count() == c.names.Count() &&
               std::memcmp(a.tokens.Data(), c.tokens.Data(), 4 * c.tokenCount) == 0 &&
               std::memcmp(a.constWords.Data(), c.constWords.Data(), c.constWords.Bytes()) == 0 &&
               std::memcmp(a.names.Data(), c.names.Data(), c.names.Count()) == 0;
    }
};

using ContentTable = Hash<RegEntry, Content, ContentTraits>;

}  // namespace

struct Dx9ShaderCache {
    IDirect3DDevice9* device = nullptr;
    Dx9ConstRegisterProc constRegister = nullptr;
    // Scratch stream for generated shaders, reused from one request to the next.
    Array<uint32_t> tokens;
    Hash<VsEntry, Dx9VertexShaderKey, KeyTraits> keys;
    // Precompiled shaders by id (null: free) and the ids freed, last freed last.
    Array<RegEntry*> ids;
    Array<uint32_t> freeIds;
    ContentTable pixelShaders;
    ContentTable vertexShaders;
    uint32_t registered = 0;
};

namespace {

void DestroyVsEntry(VsEntry* e) {
    if (e->shader) e->shader->Release();
    delete e;  // its node unlinks it
}

RegEntry* Registered(Dx9ShaderCache* cache, uint32_t id) {
    ASSERTMSG(id < cache->ids.Count() && cache->ids[id] != nullptr, "shader id not registered");
    return cache->ids[id];
}

// The entry's constants as {index, word}, sorted by index: built-in names
// by their table, others as 54 + the material constant id of the name.
void BuildBindings(Dx9ShaderCache* cache, const RegEntry& e, Array<Dx9ConstBinding>* out) {
    // Names lie back to back in constant order, so the pointer has to step past one name for each
    // constant word, whether the name is built-in or not.
    out->Clear();
    const char* name = e.content.names.Data();
    for (uint32_t k = 0; k < e.content.constWords.Count(); ++k) {
        const uint32_t word = e.content.constWords[k];
        uint32_t index = Dx9FindBuiltinConst(name);
        // kGrBuiltinCount as the result means that the name is not a built-in; indexes from there
        // up carry material constant ids, which Dx9BindVertexShader gets back by subtracting the
        // same count.
        if (index == kGrBuiltinCount) {
            ASSERTMSG(cache->constRegister, "material constants without a constant registry");
            index = kGrBuiltinCount + cache->constRegister(name, word >> 16);
        }
        // Insertion keeps equal indexes in the shader's order.
        uint32_t at = out->Count();
        while (at > 0 && (*out)[at - 1].index > index) --at;
        out->Insert(at, Dx9ConstBinding{index, word});
        name += std::strlen(name) + 1;
    }
}

// The vertex shaders made from the entry go first, because they point back to it. The slot in ids
// is left alone: Dx9ReleaseShader clears it beforehand, and Dx9ShaderCacheDestroy drops the whole
// array afterwards.
void ReleaseEntry(Dx9ShaderCache* cache, RegEntry* e) {
    while (e->users.Count() != 0) DestroyVsEntry(e->users.Pop());
    if (e->pixelShader) e->pixelShader->Release();
    --cache->registered;
    delete e;  // its node leaves the content table
}

}  // namespace

Dx9ShaderCache* Dx9ShaderCacheCreate(IDirect3DDevice9* device, Dx9ConstRegisterProc constRegister) {
    ASSERT(device);
    auto* cache = new Dx9ShaderCache;
    cache->device = device;
    cache->constRegister = constRegister;
    // The cache holds its own reference to the device until Dx9ShaderCacheDestroy, since it
    // creates shaders long after this call.
    device->AddRef();
    // The tables link entries through a node inside the entry, so each needs the node's offset in
    // its type.
    cache->keys.Init(static_cast<uint32_t>(offsetof(VsEntry, node)));
    cache->pixelShaders.Init(static_cast<uint32_t>(offsetof(RegEntry, node)));
    cache->vertexShaders.Init(static_cast<uint32_t>(offsetof(RegEntry, node)));
    cache->tokens.Reserve(512);
    return cache;
}

// Registered shaders must be released before the key table is emptied. DestroyVsEntry does not
// take an entry out of its source's user list, so the other order would leave ReleaseEntry with
// pointers to deleted entries.
void Dx9ShaderCacheDestroy(Dx9ShaderCache* cache) {
    if (!cache) return;
    // Precompiled shaders still registered (their programs normally went first).
    for (uint32_t i = 0; i < cache->ids.Count(); ++i)
        if (cache->ids[i]) ReleaseEntry(cache, cache->ids[i]);
    while (cache->keys.Count() != 0) DestroyVsEntry(*cache->keys.begin());
    cache->device->Release();
    delete cache;
}

// Counts entries, including those whose shader was refused.
uint32_t Dx9ShaderCacheCount(const Dx9ShaderCache* cache) { return cache->keys.Count(); }

// Counts distinct shaders, not references to them.
uint32_t Dx9ShaderRegistryCount(const Dx9ShaderCache* cache) { return cache->registered; }

// Returns the id of a shader with the same content if there is one, else of a new entry. Each call
// adds a reference that needs its own Dx9ReleaseShader. The tokens and names are copied, so the
// entry does not depend on the chunk's memory. No device shader is created yet.
uint32_t Dx9RegisterShader(Dx9ShaderCache* cache, const Dx9sShader& shader) {
    ASSERT(cache);
    ASSERTMSG(shader.entry && shader.tokenCount >= 1, "precompiled shader without tokens");
    Content c;
    c.tokenCount = shader.tokenCount;
    c.tokens.GrowCount(shader.tokenCount + kGuardTokens);
    ByteReader tokens(shader.tokens, 4ull * shader.tokenCount);
    for (uint32_t i = 0; i < shader.tokenCount; ++i) c.tokens[i] = tokens.U32();
    for (uint32_t i = 0; i < kGuardTokens; ++i) c.tokens[shader.tokenCount + i] = kEndToken;
    c.constWords.GrowCount(shader.constCount);
    ByteReader words(shader.constWords, 4ull * shader.constCount);
    ByteReader names(shader.constNames, 4ull * shader.constCount);
    for (uint32_t k = 0; k < shader.constCount; ++k) {
        c.constWords[k] = words.U32();
        // Each name field holds the offset of its name from the field itself.
        const uint8_t* field = shader.constNames + 4 * k;
        // The offset is signed and counts from its own field: for k = 2 the field is at byte 8 of
        // constNames, and an offset of 40 leads to byte 48.
        const char* name = reinterpret_cast<const char*>(field + names.I32());
        c.names.Append(name, static_cast<uint32_t>(std::strlen(name)) + 1);
    }
    ASSERTMSG(tokens.Ok() && words.Ok() && names.Ok(), "shader outside a validated shader chunk");
    // The high half of a Direct3D version token is 0xFFFF for pixel shaders and 0xFFFE for vertex
    // shaders.
    const bool pixel = (c.tokens[0] >> 16) == 0xFFFF;
    ContentTable& table = pixel ? cache->pixelShaders : cache->vertexShaders;
    // The hash is taken before the content is moved into a new entry, because Insert still needs
    // it afterwards.
    const uint32_t hash = ContentTraits::Hash(c);
    RegEntry* e = table.FindHash(hash, c);
    if (!e) {
        e = new RegEntry;
        e->pixel = pixel;
        e->content = std::move(c);
        // Freed ids are used again, last freed first: with 0, 1 and 2 registered and 1 released,
        // the next new shader gets 1. An id must therefore not be used after its last release.
        if (cache->freeIds.Count() != 0) {
            e->id = cache->freeIds.Pop();
        } else {
            e->id = cache->ids.Count();
            cache->ids.Append(nullptr);
        }
        cache->ids[e->id] = e;
        table.Insert(e, hash);
        ++cache->registered;
    }
    ++e->refs;
    return e->id;
}

void Dx9ReleaseShader(Dx9ShaderCache* cache, uint32_t shaderId) {
    RegEntry* e = Registered(cache, shaderId);
    ASSERT(e->refs > 0);
    if (--e->refs != 0) return;
    cache->ids[shaderId] = nullptr;
    cache->freeIds.Append(shaderId);
    ReleaseEntry(cache, e);
}

// Creates the device shader at the first request. After a refusal the result is null but the
// bindings are still filled in, and the next call tries the device again; only the first refusal
// is logged.
IDirect3DPixelShader9* Dx9GetPixelShader(Dx9ShaderCache* cache, const Dx9ConstBinding** bindings,
                                         uint32_t* bindingCount, uint32_t shaderId) {
    ASSERT(bindings && bindingCount);
    RegEntry* e = Registered(cache, shaderId);
    ASSERTMSG(e->pixel, "vertex shader id used as a pixel shader");
    if (!e->pixelShader) {
        if (!e->bindingsBuilt) {
            BuildBindings(cache, *e, &e->bindings);
            e->bindingsBuilt = true;
        }
        IDirect3DPixelShader9* shader = nullptr;
        HRESULT hr = cache->device->CreatePixelShader(
            reinterpret_cast<const DWORD*>(e->content.tokens.Data()), &shader);
        if (SUCCEEDED(hr) && shader) {
            e->pixelShader = shader;
        } else {
            if (shader) shader->Release();
            if (!e->refusalLogged)
                LogPrintfA(kLogError, "Pixel shader %u refused by the device (0x%x).", shaderId,
                           static_cast<uint32_t>(hr));
            e->refusalLogged = true;
        }
    }
    *bindings = e->bindings.Data();
    *bindingCount = e->bindings.Count();
    return e->pixelShader;
}

// Returns the cached shader for the key, or creates it, and may return null with no bindings. The
// bindings point into the entry and last as long as it does. The bone capacity is not part of the
// key, so it must not change while the cache lives.
IDirect3DVertexShader9* Dx9GetVertexShader(Dx9ShaderCache* cache, const Dx9ConstBinding** bindings,
                                           uint32_t* bindingCount, uint32_t vertexShaderId,
                                           uint32_t keyWord, uint32_t fvf, uint32_t wordCount,
                                           const uint32_t* words, uint32_t boneCapacity) {
    ASSERT(cache && bindings && bindingCount);
    const bool generated = vertexShaderId == DX9_SHADER_GENERATED;
    // A precompiled shader is found by its id alone: key word, vertex format and coordinate words
    // stay zero, so draws that differ in them share one entry.
    Dx9VertexShaderKey key{0, 0, vertexShaderId, 0, {}};
    if (generated) {
        ASSERTMSG(wordCount < 8, "too many texture-coordinate words");
        key = Dx9VertexShaderKey{keyWord, fvf, DX9_SHADER_GENERATED, wordCount, {}};
        for (uint32_t i = 0; i < wordCount; ++i) key.words[i] = words[i];
    }
    const uint32_t hash = Dx9VertexShaderKeyHash(key);
    VsEntry* e = cache->keys.FindHash(hash, key);
    if (!e && !generated) {
        RegEntry* source = Registered(cache, vertexShaderId);
        ASSERTMSG(!source->pixel, "pixel shader id used as a vertex shader");
        e = new VsEntry;
        e->key = key;
        e->source = source;
        cache->keys.Insert(e, hash);
        // Lets ReleaseEntry find and destroy this vertex shader together with its source.
        source->users.Append(e);
        BuildBindings(cache, *source, &e->bindings);
        IDirect3DVertexShader9* shader = nullptr;
        HRESULT hr = cache->device->CreateVertexShader(
            reinterpret_cast<const DWORD*>(source->content.tokens.Data()), &shader);
        if (SUCCEEDED(hr) && shader) {
            e->shader = shader;
        } else {
            // The entry stays without a shader: the passes that use it are skipped.
            if (shader) shader->Release();
            e->bindings.Clear();
            LogPrintfA(kLogError,
                       "Vertex shader %u refused by the device (0x%x); its passes are not drawn.",
                       vertexShaderId, static_cast<uint32_t>(hr));
        }
    } else if (!e) {
        e = new VsEntry;
        e->key = key;
        cache->keys.Insert(e, hash);
        // Only the working copy is lowered. The entry keeps the key that was asked for, so the
        // next request finds the reduced shader directly.
        uint32_t working = keyWord;
        for (;;) {
            // The generator appends bindings, so those of a refused attempt must go first.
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
