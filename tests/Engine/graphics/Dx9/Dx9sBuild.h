#pragma once
// Writes precompiled-shader chunks ('DX9S') for the back end's tests, laid
// out as stored: header (0x20 bytes), sampler table, each sampler entry
// (0x0c) and its block, shader table, each shader entry (0x1c) and its
// tokens, constant words, name table and names, technique table, each
// technique (0x1c) and its name and pass table, each pass (0x34) and its
// coordinate words, transform words, render block and sampler indices.
// Offsets are self-relative: a field at A holding v points at A + v. The
// positions of records are kept by name ("sampler0", "shader1",
// "technique0", "technique0_pass1") so tests can damage them.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

struct SbSampler {
    uint32_t texture;
    std::vector<uint32_t> block;  // {mask, values}; empty: none
};
struct SbConst {
    uint32_t reg, count;
    std::string name;
};
struct SbShader {
    std::vector<uint32_t> tokens;
    std::vector<SbConst> consts;
};
struct SbPass {
    std::vector<uint32_t> render;    // {mask 0..31, mask 32..63, values}; empty: none
    std::vector<uint32_t> samplers;  // sampler entry per stage
    uint32_t ps = 0, vs = 0;
    std::vector<uint32_t> coords, transforms;  // one per coordinate slot
    uint32_t key = 0, flags = 0;
};
struct SbTechnique {
    std::string name;
    uint16_t ps = 0x0101, vs = 0x0101;
    std::vector<SbPass> passes;
};

class SbChunk {
public:
    std::vector<uint8_t> bytes;
    std::map<std::string, uint32_t> at;

    SbChunk(const std::vector<SbSampler>& samplers, const std::vector<SbShader>& shaders,
            const std::vector<SbTechnique>& techniques) {
        Put({'D', 'X', '9', 'S'});
        Words({0, uint32_t(samplers.size()), 0, uint32_t(shaders.size()), 0,
               uint32_t(techniques.size()), 0});
        uint32_t table = Table(0x0c, uint32_t(samplers.size()), "sampler");
        for (size_t k = 0; k < samplers.size(); ++k) {
            uint32_t e = Here("sampler" + std::to_string(k), table + 4 * uint32_t(k));
            Words({samplers[k].texture, uint32_t(samplers[k].block.size()), 0});
            if (!samplers[k].block.empty()) {
                Rel(e + 8, Size());
                Words(samplers[k].block);
            }
        }
        table = Table(0x14, uint32_t(shaders.size()), "shader");
        for (size_t k = 0; k < shaders.size(); ++k) {
            const SbShader& s = shaders[k];
            uint32_t e = Here("shader" + std::to_string(k), table + 4 * uint32_t(k));
            Put({'S', 'H', 'A', 'D'});
            Words({0, uint32_t(s.tokens.size()), 0, uint32_t(s.consts.size()), 0, 0});
            Rel(e + 0x0c, Size());
            Words(s.tokens);
            if (!s.consts.empty()) {
                Rel(e + 0x14, Size());
                for (const SbConst& c : s.consts) Words({c.reg | c.count << 16});
                uint32_t names = Size();
                Rel(e + 0x18, names);
                Words(std::vector<uint32_t>(s.consts.size()));
                for (size_t i = 0; i < s.consts.size(); ++i) {
                    Rel(names + 4 * uint32_t(i), Size());
                    Put(std::vector<uint8_t>(s.consts[i].name.begin(), s.consts[i].name.end()));
                    Put({0});
                }
            }
            SetSize(e);
        }
        table = Table(0x1c, uint32_t(techniques.size()), "technique");
        for (size_t k = 0; k < techniques.size(); ++k) {
            const SbTechnique& t = techniques[k];
            const std::string key = "technique" + std::to_string(k);
            uint32_t e = Here(key, table + 4 * uint32_t(k));
            Put({'T', 'E', 'C', 'H'});
            Words({0, 0, 0, uint32_t(t.passes.size()), 0, uint32_t(t.ps) | uint32_t(t.vs) << 16});
            Rel(e + 8, Size());
            Put(std::vector<uint8_t>(t.name.begin(), t.name.end()));
            Put({0});
            uint32_t passes = Size();
            Rel(e + 0x14, passes);
            Words(std::vector<uint32_t>(t.passes.size()));
            for (size_t i = 0; i < t.passes.size(); ++i) {
                const SbPass& p = t.passes[i];
                uint32_t pe = Here(key + "_pass" + std::to_string(i), passes + 4 * uint32_t(i));
                Put({'P', 'A', 'S', 'S'});
                Words({0, uint32_t(p.render.size()), 0, uint32_t(p.samplers.size()), 0, p.ps, p.vs,
                       uint32_t(p.coords.size()), 0, 0, p.key, p.flags});
                if (!p.coords.empty()) {
                    Rel(pe + 0x24, Size());
                    Words(p.coords);
                    Rel(pe + 0x28, Size());
                    Words(p.transforms);
                }
                if (!p.render.empty()) {
                    Rel(pe + 0x0c, Size());
                    Words(p.render);
                }
                if (!p.samplers.empty()) {
                    Rel(pe + 0x14, Size());
                    Words(p.samplers);
                }
                SetSize(pe);
            }
            SetSize(e);
        }
        SetSize(0);
    }

    uint32_t U32(uint32_t pos) const {
        uint32_t v;
        std::memcpy(&v, bytes.data() + pos, 4);
        return v;
    }
    void Store(uint32_t pos, uint32_t v) { std::memcpy(bytes.data() + pos, &v, 4); }
    // Points the offset field at 'field' to 'target' (which may lie outside).
    void Point(uint32_t field, int64_t target) { Store(field, uint32_t(target - field)); }

private:
    uint32_t Size() const { return uint32_t(bytes.size()); }
    void Put(const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    void Words(const std::vector<uint32_t>& ws) {
        for (uint32_t w : ws)
            for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(w >> (8 * i)));
    }
    void Rel(uint32_t field, uint32_t target) { Store(field, target - field); }
    void SetSize(uint32_t record) { Store(record + 4, Size() - record - 8); }
    uint32_t Table(uint32_t field, uint32_t count, const std::string& name) {
        uint32_t t = Size();
        Rel(field, t);
        at[name + "_table"] = t;
        Words(std::vector<uint32_t>(count));
        return t;
    }
    // Records the next record's position under 'key' and enters it at the table slot.
    uint32_t Here(const std::string& key, uint32_t slot) {
        at[key] = Size();
        Rel(slot, Size());
        return Size();
    }
};
