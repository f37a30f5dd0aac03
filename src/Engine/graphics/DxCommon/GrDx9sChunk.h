#pragma once
// Precompiled Direct3D 9 shaders of a material image: the 'DX9S' chunk with
// its sampler entries, shader entries ('SHAD'), techniques ('TECH') and
// passes ('PASS'). Numbers are little-endian u32 read unaligned; an offset
// field at position A holding v refers to A + v (v signed); tables are arrays
// of such offsets. The reader is portable: it checks every offset, record,
// count and index against the chunk before anything is read, so a damaged
// chunk is refused as a whole and the back end draws the stage program.
//
//   Dx9sChunk c;
//   if (Dx9sChunkOpen(image, size, descId, &c)) {       // logs invalid data
//       uint32_t t = Dx9ChooseTechnique(c, level, ps, vs, descId);
//       if (t != DX9S_NONE) c.GetPass(t, 0) ...
//   }

#include <cstdint>

// Record sizes as stored, and the texture stages a pass may use.
enum : uint32_t {
    DX9S_HEADER_SIZE = 0x20,
    DX9S_SAMPLER_SIZE = 0x0c,
    DX9S_SHADER_SIZE = 0x1c,
    DX9S_TECHNIQUE_SIZE = 0x1c,
    DX9S_PASS_SIZE = 0x34,
    DX9S_MAX_STAGES = 7,
    DX9S_NONE = 0xFFFFFFFFu,
};

// A sampler entry: the material texture bound to it and its sampler-state
// block ({mask, values}).
struct Dx9sSampler {
    uint32_t textureIndex;  // DX9S_NONE: no texture
    uint32_t blockLength;   // in words, 0: no block
    const uint8_t* block;
};

// A shader entry: its token stream (first the version token) and constants.
struct Dx9sShader {
    const uint8_t* entry;  // the entry's first byte; entrySize bytes are copied
    uint32_t entrySize;
    uint32_t tokenCount;
    const uint8_t* tokens;
    uint32_t constCount;
    const uint8_t* constWords;  // first register low 16 bits, count high 16 bits
    const uint8_t* constNames;  // table of offsets to the names
};

struct Dx9sTechnique {
    const char* name;  // "high", "medium", "low" (the first letter counts)
    uint32_t passCount;
    uint16_t minPixelVersion;   // major << 8 | minor
    uint16_t minVertexVersion;  // same form
};

struct Dx9sPass {
    uint32_t renderLength;  // words of the render-state block, 0: none
    const uint8_t* renderBlock;
    uint32_t samplerCount;  // texture stages used
    const uint8_t* samplerIndices;
    uint32_t pixelShader;   // below the shader count
    uint32_t vertexShader;  // not below the shader count: the generated one
    uint32_t coordCount;
    const uint8_t* coordWords;
    const uint8_t* transformWords;
    uint32_t keyFlags;
    uint32_t passFlags;
};

// A validated chunk, read in place (the image must outlive it).
struct Dx9sChunk {
    const uint8_t* base = nullptr;  // the tag word
    uint32_t size = 0;              // header and body
    uint32_t samplerCount = 0, shaderCount = 0, techniqueCount = 0;

    Dx9sSampler GetSampler(uint32_t index) const;
    Dx9sShader GetShader(uint32_t index) const;
    Dx9sTechnique GetTechnique(uint32_t index) const;
    Dx9sPass GetPass(uint32_t technique, uint32_t pass) const;
    // The sampler entry index of a stage of a pass.
    uint32_t GetPassSampler(const Dx9sPass& pass, uint32_t stage) const;
};

// True when every offset of the chunk (tag word first, size bytes in all)
// stays inside it with the whole record it points at, each state block's
// length matches its masks, names end inside, every constant names at least
// one register, technique and pass magics are right, and every pass uses at
// most 7 stages and coordinate slots, known sampler entries and a pixel
// shader of the table.
bool Dx9sChunkValidate(const uint8_t* chunk, uint32_t size);

// Takes a chunk found in the material data; false (and "Invalid shader data
// for %u." with the description id) when it does not validate.
bool Dx9sChunkOpen(const uint8_t* chunk, uint32_t size, uint32_t descId, Dx9sChunk* out);
// Finds the 'DX9S' chunk of a material image and opens it; false when it is
// missing or invalid.
bool Dx9sChunkFind(const uint8_t* image, uint32_t imageSize, uint32_t descId, Dx9sChunk* out);

// The technique for a shader quality level and the device's pixel and vertex
// shader versions (their low 16 bits count), or DX9S_NONE. Techniques are
// walked in table order: among those the device can run, the first whose
// name allows the level ('h' from 3, 'm' from 2, 'l' from 1) is taken, one
// with another first letter at once (logged), else the last that fits.
uint32_t Dx9ChooseTechnique(const Dx9sChunk& chunk, uint32_t level, uint32_t pixelVersion,
                            uint32_t vertexVersion, uint32_t descId);
