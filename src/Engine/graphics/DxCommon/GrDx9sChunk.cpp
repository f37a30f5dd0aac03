#include "Engine/graphics/DxCommon/GrDx9sChunk.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrMatFile.h"

namespace {

constexpr uint32_t kTech = GrMatTag('T', 'E', 'C', 'H');
constexpr uint32_t kPass = GrMatTag('P', 'A', 'S', 'S');

uint32_t Bits(uint32_t v) {
    uint32_t n = 0;
    for (; v; v &= v - 1) ++n;
    return n;
}

// Bounds checks over one span of the chunk: [lo, hi) as positions from the tag.
// Records may share data through their offsets, so the work is bounded too:
// every table entry, constant, stage index and name byte visited costs one
// unit of a budget of one unit per chunk byte, which a chunk as written (each
// item stored once) never exceeds.
struct Span {
    const uint8_t* base;
    int64_t lo, hi;
    int64_t* budget;

    mutable bool overrun = false;  // a read left the span: the chunk is refused

    bool Spend(int64_t units) const { return (*budget -= units) >= 0; }

    uint32_t U32(int64_t at) const {
        ByteReader r(base + lo, size_t(hi - lo));
        r.Seek(size_t(at - lo));
        const uint32_t v = at >= lo ? r.U32() : 0;
        if (at < lo || !r.Ok()) overrun = true;
        return v;
    }
    // The target of the offset field at 'at' when 'bytes' bytes from it lie
    // inside the span (at least one byte: a target must lie before the end).
    bool Target(int64_t at, uint64_t bytes, int64_t* out) const {
        const int64_t t = at + static_cast<int32_t>(U32(at));
        if (t < lo || t >= hi || uint64_t(hi - t) < (bytes ? bytes : 1)) return false;
        *out = t;
        return true;
    }
    // A NUL-terminated name inside the span.
    bool Name(int64_t at) const {
        const void* end = std::memchr(base + at, 0, size_t(hi - at));
        return end && Spend(static_cast<const uint8_t*>(end) - (base + at) + 1);
    }
    // A state block of 'masks' masks whose length matches its masks exactly.
    bool Block(int64_t at, uint32_t length, uint32_t masks, const uint8_t** out) const {
        int64_t t;
        if (length < masks || !Target(at, 4ull * length, &t)) return false;
        uint32_t n = masks;
        for (uint32_t m = 0; m < masks; ++m) n += Bits(U32(t + 4 * m));
        *out = base + t;
        return n == length;
    }
};

bool ValidSampler(const Span& c, int64_t e) {
    const uint32_t length = c.U32(e + 4);
    const uint8_t* block;
    return length == 0 || c.Block(e + 8, length, 1, &block);
}

bool ValidShader(const Span& c, int64_t e) {
    // The entry is copied as its size + 8 bytes: its offsets stay inside that copy.
    const uint64_t copy = 8ull + c.U32(e + 4);
    if (copy < DX9S_SHADER_SIZE || copy > uint64_t(c.hi - e)) return false;
    const Span s{c.base, e, e + int64_t(copy), c.budget};
    const uint32_t tokens = s.U32(e + 8), consts = s.U32(e + 0x10);
    int64_t t;
    if (tokens == 0 || !s.Target(e + 0x0c, 4ull * tokens, &t)) return false;
    if (consts == 0) return !s.overrun;
    int64_t words, names;
    if (!s.Target(e + 0x14, 4ull * consts, &words) || !s.Target(e + 0x18, 4ull * consts, &names))
        return false;
    if (!s.Spend(consts)) return false;
    for (uint32_t k = 0; k < consts; ++k) {
        int64_t name;
        if (s.U32(words + 4 * k) < 0x10000) return false;  // no register
        if (!s.Target(names + 4 * k, 1, &name) || !s.Name(name)) return false;
    }
    return !s.overrun;
}

bool ValidPass(const Span& c, int64_t p, uint32_t samplers, uint32_t shaders) {
    if (c.U32(p) != kPass) return false;
    const uint32_t render = c.U32(p + 8), stages = c.U32(p + 0x10), coords = c.U32(p + 0x20);
    const uint8_t* block;
    if (render != 0 && !c.Block(p + 0x0c, render, 2, &block)) return false;
    if (stages > DX9S_MAX_STAGES || coords > DX9S_MAX_STAGES) return false;
    if (c.U32(p + 0x18) >= shaders) return false;  // the pixel shader is required
    int64_t t;
    if (stages != 0) {
        if (!c.Target(p + 0x14, 4ull * stages, &t) || !c.Spend(stages)) return false;
        for (uint32_t s = 0; s < stages; ++s)
            if (c.U32(t + 4 * s) >= samplers) return false;
    }
    if (coords != 0 &&
        (!c.Target(p + 0x24, 4ull * coords, &t) || !c.Target(p + 0x28, 4ull * coords, &t)))
        return false;
    return true;
}

bool ValidTechnique(const Span& c, int64_t e, uint32_t samplers, uint32_t shaders) {
    if (c.U32(e) != kTech) return false;
    int64_t name, table;
    const uint32_t passes = c.U32(e + 0x10);
    if (!c.Target(e + 8, 1, &name) || !c.Name(name)) return false;
    if (!c.Target(e + 0x14, 4ull * passes, &table) || !c.Spend(passes)) return false;
    for (uint32_t k = 0; k < passes; ++k) {
        int64_t p;
        if (!c.Target(table + 4 * k, DX9S_PASS_SIZE, &p) || !ValidPass(c, p, samplers, shaders))
            return false;
    }
    return true;
}

// Each entry of a table at the offset field 'at' must hold a whole record.
template <class Check>
bool ValidTable(const Span& c, int64_t at, uint32_t count, uint32_t recordSize, Check check) {
    int64_t table;
    if (!c.Target(at, 4ull * count, &table) || !c.Spend(count)) return false;
    for (uint32_t k = 0; k < count; ++k) {
        int64_t e;
        if (!c.Target(table + 4 * k, recordSize, &e) || !check(e)) return false;
    }
    return true;
}

// A validated record read field by field: its offset fields point at chunk
// positions relative to the field itself.
class CRecord {
public:
    CRecord(const Dx9sChunk& c, int64_t at, uint32_t size)
        : m_base(c.base), m_at(at), m_r(c.base + at, size) {}
    ~CRecord() { ASSERTMSG(m_r.Ok(), "record outside a validated shader chunk"); }
    uint32_t U32() { return m_r.U32(); }
    uint16_t U16() { return m_r.U16(); }
    void Skip(uint32_t n) { m_r.Skip(n); }
    // The chunk position the next offset field points at.
    int64_t Offset() {
        const int64_t field = m_at + int64_t(m_r.Pos());
        return field + m_r.I32();
    }
    // The bytes it points at, or null when there is nothing to point at.
    const uint8_t* Target(bool present) {
        const int64_t t = Offset();
        return present ? m_base + t : nullptr;
    }

private:
    const uint8_t* m_base;
    int64_t m_at;
    ByteReader m_r;
};

// The chunk position of entry 'index' of the table whose offset field is at 'field'.
int64_t pEntry(const Dx9sChunk& c, int64_t field, uint32_t index) {
    const int64_t table = CRecord(c, field, 4).Offset();
    return CRecord(c, table + 4 * int64_t(index), 4).Offset();
}

}  // namespace

bool Dx9sChunkValidate(const uint8_t* chunk, uint32_t size) {
    if (!chunk || size < DX9S_HEADER_SIZE) return false;
    ByteReader header(chunk, size);
    if (header.U32() != kGrMatTagDx9s || uint64_t(header.U32()) + 8 != size) return false;
    int64_t budget = size;
    const Span c{chunk, 0, size, &budget};
    const uint32_t samplers = c.U32(8), shaders = c.U32(0x10), techniques = c.U32(0x18);
    if (!ValidTable(c, 0x0c, samplers, DX9S_SAMPLER_SIZE,
                    [&](int64_t e) { return ValidSampler(c, e); }))
        return false;
    if (shaders != 0 && !ValidTable(c, 0x14, shaders, DX9S_SHADER_SIZE,
                                    [&](int64_t e) { return ValidShader(c, e); }))
        return false;
    return ValidTable(c, 0x1c, techniques, DX9S_TECHNIQUE_SIZE,
                      [&](int64_t e) { return ValidTechnique(c, e, samplers, shaders); }) &&
           !c.overrun;
}

bool Dx9sChunkOpen(const uint8_t* chunk, uint32_t size, uint32_t descId, Dx9sChunk* out) {
    *out = Dx9sChunk();
    if (!Dx9sChunkValidate(chunk, size)) {
        LogPrintfA(kLogError, "Invalid shader data for %u.", descId);
        return false;
    }
    out->base = chunk;
    out->size = size;
    CRecord header(*out, 8, DX9S_HEADER_SIZE - 8);
    out->samplerCount = header.U32();
    header.Skip(4);
    out->shaderCount = header.U32();
    header.Skip(4);
    out->techniqueCount = header.U32();
    return true;
}

bool Dx9sChunkFind(const uint8_t* image, uint32_t imageSize, uint32_t descId, Dx9sChunk* out) {
    uint32_t body = 0;
    const uint8_t* c = GrMatFindChunkIn(image, imageSize, kGrMatTagDx9s, &body);
    if (!c) {
        *out = Dx9sChunk();
        return false;
    }
    return Dx9sChunkOpen(c, body + 8, descId, out);
}

// ---- Records of a validated chunk ------------------------------------------------

Dx9sSampler Dx9sChunk::GetSampler(uint32_t index) const {
    CRecord r(*this, pEntry(*this, 0x0c, index), DX9S_SAMPLER_SIZE);
    Dx9sSampler s;
    s.textureIndex = r.U32();
    s.blockLength = r.U32();
    s.block = r.Target(s.blockLength != 0);
    return s;
}

Dx9sShader Dx9sChunk::GetShader(uint32_t index) const {
    const int64_t e = pEntry(*this, 0x14, index);
    CRecord r(*this, e, DX9S_SHADER_SIZE);
    Dx9sShader s;
    s.entry = base + e;
    r.Skip(4);
    s.entrySize = r.U32() + 8;
    s.tokenCount = r.U32();
    s.tokens = r.Target(true);
    s.constCount = r.U32();
    s.constWords = r.Target(s.constCount != 0);
    s.constNames = r.Target(s.constCount != 0);
    return s;
}

Dx9sTechnique Dx9sChunk::GetTechnique(uint32_t index) const {
    CRecord r(*this, pEntry(*this, 0x1c, index), DX9S_TECHNIQUE_SIZE);
    Dx9sTechnique t;
    r.Skip(8);
    t.name = reinterpret_cast<const char*>(r.Target(true));
    r.Skip(4);
    t.passCount = r.U32();
    r.Skip(4);
    t.minPixelVersion = r.U16();
    t.minVertexVersion = r.U16();
    return t;
}

Dx9sPass Dx9sChunk::GetPass(uint32_t technique, uint32_t pass) const {
    const int64_t t = pEntry(*this, 0x1c, technique);
    CRecord r(*this, pEntry(*this, t + 0x14, pass), DX9S_PASS_SIZE);
    Dx9sPass p;
    r.Skip(8);
    p.renderLength = r.U32();
    p.renderBlock = r.Target(p.renderLength != 0);
    p.samplerCount = r.U32();
    p.samplerIndices = r.Target(p.samplerCount != 0);
    p.pixelShader = r.U32();
    p.vertexShader = r.U32();
    p.coordCount = r.U32();
    p.coordWords = r.Target(p.coordCount != 0);
    p.transformWords = r.Target(p.coordCount != 0);
    p.keyFlags = r.U32();
    p.passFlags = r.U32();
    return p;
}

uint32_t Dx9sChunk::GetPassSampler(const Dx9sPass& pass, uint32_t stage) const {
    if (stage >= pass.samplerCount) return DX9S_NONE;
    return ByteReader(pass.samplerIndices + 4 * stage, 4).U32();
}

// ---- Technique choice -----------------------------------------------------------

uint32_t Dx9ChooseTechnique(const Dx9sChunk& chunk, uint32_t level, uint32_t pixelVersion,
                            uint32_t vertexVersion, uint32_t descId) {
    if (level == 0 || !chunk.base) return DX9S_NONE;
    uint32_t lastFit = DX9S_NONE;
    for (uint32_t k = 0; k < chunk.techniqueCount; ++k) {
        const Dx9sTechnique t = chunk.GetTechnique(k);
        if (t.minPixelVersion > (pixelVersion & 0xFFFF) ||
            t.minVertexVersion > (vertexVersion & 0xFFFF))
            continue;
        lastFit = k;
        switch (t.name[0]) {
            case 'h':
                if (level >= 3) return k;
                break;
            case 'm':
                if (level >= 2) return k;
                break;
            case 'l':
                return k;  // level is at least 1
            default:
                LogPrintfA(kLogError, "Invalid shader technique name for %u.", descId);
                return k;
        }
    }
    return lastFit;
}
