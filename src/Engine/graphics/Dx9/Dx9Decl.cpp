/*
 * Translates engine vertex format bits into a device code and puts such a code in force on the
 * Direct3D 9 device. Dx9FvfFromGrFvf makes the code, and Dx9SetVertexFormat later chooses between
 * SetFVF and a declaration by its extension bits. A declaration is built from the element list of
 * Dx9DeclElements on first use, then found again by code in the cache hanging off the device. That
 * cache owns its declarations until Dx9DestroyDeclCache releases them.
 */
#include "Engine/graphics/Dx9/Dx9Decl.h"

#include "Base/rtl/EdAssert.h"

namespace {

// The order of the table matters: 0x3 has to be tried before 0x1. Otherwise 0x1 would take the
// position bit, and the leftover 0x2 would trip the assert after the loop.
struct FvfMap {
    uint32_t gr;
    uint32_t dx;
};

// Applied in order; a matching entry's engine bits are removed.
const FvfMap kMap[] = {
    {0x3, 0x8006},
    {0x1, 0x2},
    {0x4, 0x10},
    {0x10, DX9_FVF_TANGENT},
    {0x20, DX9_FVF_BINORMAL},
    {0x8, 0x40},
    {0x40, DX9_FVF_PACKED_BASIS},
};

void Check(HRESULT hr, int32_t line) { Dx9CheckResult(hr, "Dx9Fvf", line); }

D3DVERTEXELEMENT9 Element(WORD offset, BYTE type, BYTE usage, BYTE index) {
    return D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

}  // namespace

// Example: 0x30B gives 0x8006 for 0x3, 0x40 for 0x8 and two texture sets, together 0x8246.
uint32_t Dx9FvfFromGrFvf(uint32_t gr) {
    ASSERTMSG(!((gr & 0x40) && (gr & 0x34)), "packed basis with normal, tangent or binormal");
    uint32_t code = 0;
    uint32_t sets = gr & 0xFF00;
    gr &= ~0xFF00u;
    for (const FvfMap& m : kMap)
        if ((gr & m.gr) == m.gr) {
            code |= m.dx;
            gr &= ~m.gr;
        }
    ASSERTMSG(gr == 0, "vertex format bit without a Direct3D 9 form");
    if (sets) {
        // The highest set bit decides the count, so gaps are counted too: 0x200 alone gives h = 9
        // and two sets. The loop ends because sets is not zero.
        uint32_t h = 15;
        while (!((sets >> h) & 1)) --h;
        code |= (h - 7) << 8;
    }
    return code;
}

// A valid code fills at most 15 of the 16 slots, because a packed basis excludes normal, tangent
// and binormal.
uint32_t Dx9DeclElements(uint32_t code, D3DVERTEXELEMENT9 out[16]) {
    uint32_t n = 0;
    WORD at = 0;
    out[n++] = Element(at, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    at += 12;
    // The mask keeps the position type and drops 0x8000: 0x8006 leaves 6, position plus matrix
    // index, while a plain position leaves 2.
    if ((code & 0x400e) == 6) {
        out[n++] = Element(at, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 0);
        at += 4;
    }
    if (code & 0x10) {
        out[n++] = Element(at, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
        at += 12;
    }
    // The colour precedes tangent and binormal, as in the engine's vertices.
    if (code & 0x40) {
        out[n++] = Element(at, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
        at += 4;
    }
    if (code & DX9_FVF_TANGENT) {
        out[n++] = Element(at, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0);
        at += 12;
    }
    if (code & DX9_FVF_BINORMAL) {
        out[n++] = Element(at, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL, 0);
        at += 12;
    }
    if (code & DX9_FVF_PACKED_BASIS) {
        for (BYTE usage : {D3DDECLUSAGE_NORMAL, D3DDECLUSAGE_TANGENT, D3DDECLUSAGE_BINORMAL}) {
            out[n++] = Element(at, D3DDECLTYPE_D3DCOLOR, usage, 0);
            at += 4;
        }
    }
    uint32_t sets = (code >> 8) & 0xF;
    // The four-bit count could reach 15; the cap keeps the writes inside out.
    for (uint32_t i = 0; i < sets && i < 8; ++i) {
        out[n++] = Element(at, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
        at += 8;
    }
    out[n++] = D3DVERTEXELEMENT9{0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
    return n;
}

IDirect3DVertexDeclaration9* Dx9BuildDeclaration(Dx9Device* d, uint32_t code) {
    D3DVERTEXELEMENT9 e[16];
    Dx9DeclElements(code, e);
    IDirect3DVertexDeclaration9* decl = nullptr;
    if (FAILED(d->d3d->CreateVertexDeclaration(e, &decl))) return nullptr;
    return decl;
}

void Dx9SetVertexFormat(Dx9Device* d, uint32_t code) {
    // None of the three extension bits is set, so the code is a plain Direct3D FVF.
    if (!(code & 0x70000)) {
        Check(d->d3d->SetFVF(code), __LINE__);
        return;
    }
    ASSERTMSG(!((code & DX9_FVF_PACKED_BASIS) && (code & 0x30010)),
              "packed basis with normal, tangent or binormal");
    if (d->decls == nullptr) d->decls = new Dx9DeclCache;
    IDirect3DVertexDeclaration9* decl = nullptr;
    for (const Dx9DeclCache::Node& n : d->decls->nodes)
        if (n.code == code) decl = n.decl;
    if (decl == nullptr) {
        decl = Dx9BuildDeclaration(d, code);
        // A failed build is not cached: the format in force stays, and the next call tries again.
        if (decl == nullptr) return;
        d->decls->nodes.Append({code, decl});
    }
    Check(d->d3d->SetVertexDeclaration(decl), __LINE__);
}

void Dx9DestroyDeclCache(Dx9Device* d) {
    if (d->decls == nullptr) return;
    for (Dx9DeclCache::Node& n : d->decls->nodes) n.decl->Release();
    delete d->decls;
    // Lets Dx9SetVertexFormat start a new cache and makes a second call harmless.
    d->decls = nullptr;
}
