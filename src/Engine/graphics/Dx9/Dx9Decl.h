#pragma once
// Vertex formats on the Direct3D 9 device: the engine's vertex format code
// becomes Direct3D FVF bits plus three extension bits (tangent 0x10000,
// binormal 0x20000, packed basis 0x40000). Plain formats are set with
// SetFVF, extended ones with a vertex declaration built once per code and
// kept in the device's cache.
//
// Elements are declared in the engine's memory order (position, blend
// index, normal, colour, tangent, binormal, packed basis, texture sets), so
// a colour given together with a tangent or binormal lies where the vertex
// conversion writes it.

#include "Base/rtl/Array.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"

enum : uint32_t {
    DX9_FVF_TANGENT = 0x10000,
    DX9_FVF_BINORMAL = 0x20000,
    DX9_FVF_PACKED_BASIS = 0x40000,
};

struct Dx9DeclCache {
    struct Node {
        uint32_t code;
        IDirect3DVertexDeclaration9* decl;
    };
    Array<Node> nodes;
};

uint32_t Dx9FvfFromGrFvf(uint32_t grFvf);
// The declaration elements of a code, D3DDECL_END included; returns their count.
uint32_t Dx9DeclElements(uint32_t code, D3DVERTEXELEMENT9 out[16]);
IDirect3DVertexDeclaration9* Dx9BuildDeclaration(Dx9Device* device, uint32_t code);
void Dx9SetVertexFormat(Dx9Device* device, uint32_t code);
void Dx9DestroyDeclCache(Dx9Device* device);
