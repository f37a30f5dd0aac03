/*
 * Simulates the passes of a layer list in order and writes out the one asked for, then turns the
 * layer flags of its records into argument words. Run scans a group of compatible layers into bit
 * masks; LeadStage, TextureStage and BlendStage take layers out of these masks, sharing the pass
 * state in Setup, until a close rule adds the pass end. A pass depends on what the earlier ones
 * consumed, so a call starts again at pass 0. GrStageSelectArgs works on the finished records,
 * since it reads their flags and layer numbers.
 */
#include "Engine/graphics/GrMatStage.h"

namespace {

// Per layer op: whether a layer may follow the lead of a group without a base
// op, whether equal ops merge into one group, and the stage op of the layer.
constexpr uint8_t kCanFollow[16] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
// Ops 3, 4, 6 and 13 merge, but 4 and 6 only behind a base op: layers 0, 4, 4 can form one group,
// while 4, 4 alone form two.
constexpr uint8_t kCanMerge[16] = {0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0};
constexpr uint8_t kLayerStageOp[16] = {0, 18, 17, 3, 20, 19, 6, 22, 21, 10, 9, 12, 11, 13, 14, 24};

constexpr uint32_t kNoCombine = 24;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// The first bit set in this order wins: flags 0x5 give 3, although 0x4 alone gives 14. The result
// is compared with layer ops and can become a pass blend.
uint32_t CombineOp(uint32_t f) {
    if (f & 0x1) return 3;
    if (f & 0x100000) return 7;
    if (f & 0x2) return 13;
    if (f & 0x4) return 14;
    return kNoCombine;
}

bool IsBaseOp(uint32_t op) { return op <= 2; }

// Whether a pass blend lets the lead stage leave the alpha untouched.
bool BlendTest(uint32_t b) { return b < 16 && b != 11 && b != 12 && kLayerStageOp[b] < 16; }

// The mask must not be zero, or the loop would shift past the word; the callers test theirs first.
uint32_t LowBit(uint32_t m) {
    uint32_t i = 0;
    while (!((m >> i) & 1)) ++i;
    return i;
}

struct Setup {
    uint32_t n;
    const uint32_t* ops;
    const uint32_t* flags;
    uint32_t wanted;
    uint32_t* counts;
    GrMatStage* out;

    // base and size mark the current group, while emitted counts the records of the current pass,
    // which can take in several groups. pendingOp is the stage op of a layer that LeadStage drew
    // ahead of the base layer; TextureStage gives it to a base layer of op 0.
    uint32_t curPass = 0, emitted = 0, base = 0, size = 0, passBlend = 0, pendingOp = 0;
    // sticky19 lasts for the rest of the run, sticky22 until the pass end; both are added to the
    // flags of the records that follow.
    bool sticky19 = false, sticky22 = false, passBreak = false;
    // Work left in the group, bit i for layer base + i: textures due, layers without texture (flag
    // bit 21), combine ops due, and textured layers whose combine op does not merge with the lead
    // op and which therefore must open a pass.
    uint32_t texLayers = 0, bit21Layers = 0, combineLayers = 0, ownLayers = 0;

    uint32_t Op(uint32_t i) const { return ops[base + i]; }
    uint32_t Flags(uint32_t i) const { return flags[base + i]; }

    bool Emit(uint32_t colorOp, uint32_t alphaOp, uint32_t f, uint32_t i, bool withTexture,
              bool clearCombine) {
        if (emitted >= counts[curPass]) return false;  // more records than the pass allows
        // Earlier passes are counted but not written; their masks and sticky bits still have to
        // advance, as the wanted pass starts from them.
        if (curPass == wanted) {
            GrMatStage& r = out[emitted];
            r.colorOp = colorOp;
            r.alphaOp = alphaOp;
            r.stageFlags = f | (sticky22 ? 0x400000u : 0) | (sticky19 ? 0x80000u : 0);
            r.texture = withTexture ? base + i : kNone;
            r.pixelProgram = kNone;
        }
        ++emitted;
        if (f & 0x80000) sticky19 = true;
        if (f & 0x400000) sticky22 = true;
        const uint32_t bit = 1u << i;
        if (withTexture)
            texLayers &= ~bit;
        else
            bit21Layers &= ~bit;
        if (clearCombine) {
            combineLayers &= ~bit;
            ownLayers &= ~bit;
        }
        return true;
    }

    bool ScanGroup() {
        // Behind a base op the second layer sets the op that the rest of the group must repeat;
        // otherwise the first one does.
        const uint32_t lead = IsBaseOp(ops[base]) ? 1 : 0;
        const uint32_t remaining = n - base;
        texLayers = bit21Layers = combineLayers = ownLayers = 0;
        passBreak = false;
        bool seenOwn = false;
        uint32_t i = 0;
        for (; base + i < n; ++i) {
            const uint32_t f = Flags(i);
            // On the group's first layer the bit is ignored here. No other break applies to that
            // layer either, so a group holds at least one layer and base moves on.
            if (i > 0 && (f & 0x400000)) {
                passBreak = true;
                break;
            }
            const uint32_t c = CombineOp(f);
            bool own = false;
            if (c != kNoCombine) {
                // The count test keeps Op(lead) inside the list when a base op is the last layer.
                if (!(lead < remaining && c == Op(lead) && kCanMerge[c])) {
                    own = true;
                    if (seenOwn || (i > 0 && kLayerStageOp[Op(i)] == 24)) break;
                    seenOwn = true;
                }
            }
            if (i > lead) {
                const uint32_t op = Op(i);
                if (!(op == Op(lead) && kCanMerge[op] && (lead != 0 || kCanFollow[op]))) break;
            }
            if (i >= kGrStageMaxGroup) return false;  // the masks hold 32 layers
            const uint32_t bit = 1u << i;
            if (f & 0x200000) {
                if (c == kNoCombine) return false;
                bit21Layers |= bit;
            } else {
                texLayers |= bit;
                if (c != kNoCombine) combineLayers |= bit;
                if (own) ownLayers |= bit;
            }
        }
        size = i;
        return true;
    }

    bool LeadStage() {
        // A combined texture can only open a pass. Take ops 0, 3 with flag 0x1 on layer 1 and room
        // for three records: layer 1 leads with colour op 3 and alpha op 16, pendingOp becomes 3,
        // and TextureStage then adds layer 0 with op 3 in place of 0.
        if (emitted != 0 || !(texLayers & combineLayers)) return true;
        uint32_t i;
        if (ownLayers) {
            if (ownLayers & (ownLayers - 1)) return false;  // more than one own layer
            if (!(ownLayers & texLayers)) return false;
            i = LowBit(ownLayers);
        } else {
            uint32_t m = texLayers & combineLayers & ~ownLayers;
            i = LowBit(m);
        }
        bool chose = false;
        if (i > 0 && IsBaseOp(ops[base])) {
            const uint32_t a = kLayerStageOp[Op(i)];
            if (a == 24) return false;
            if (a >= 16 && counts[curPass] < 2) return true;
            pendingOp = a;
            chose = true;
        }
        const uint32_t colorOp = CombineOp(Flags(i));
        uint32_t alphaOp;
        // The test for 16 and above comes before the table lookup, so pendingOp is a valid index
        // there.
        if (chose && (pendingOp == 11 || pendingOp == 12 || pendingOp >= 16 ||
                      kLayerStageOp[pendingOp] >= 16))
            alphaOp = colorOp;
        else if (BlendTest(passBlend))
            alphaOp = 16;
        else
            alphaOp = colorOp;
        return Emit(colorOp, alphaOp, Flags(i), i, true, true);
    }

    bool TextureStage() {
        const uint32_t m = (texLayers | bit21Layers) & ~ownLayers;
        // The last record is kept for the pass end, and own layers wait for LeadStage in an empty
        // pass.
        if (emitted + 1 == counts[curPass] || !m) return true;
        const uint32_t i = LowBit(m);
        uint32_t colorOp = 0;
        if (emitted != 0) {
            colorOp = Op(i);
            if (pendingOp != 0 && emitted == 1 && !IsBaseOp(colorOp)) return false;
            if (colorOp == 0) colorOp = pendingOp;
        }
        const uint32_t alphaOp = (emitted == 0 && !BlendTest(passBlend)) ? colorOp : 16;
        return Emit(colorOp, alphaOp, Flags(i), i, (texLayers >> i) & 1, false);
    }

    bool BlendStage() {
        const uint32_t m = combineLayers & ~ownLayers;
        // Leftover combine ops wait until the group's other textures are in. In an empty pass the
        // combine op becomes the blend of the pass and the record itself gets colour op 0.
        if (emitted + 1 == counts[curPass] || (texLayers & ~ownLayers) || !m) return true;
        if (pendingOp != 0 && emitted == 1) return true;
        const uint32_t i = LowBit(m);
        const uint32_t c = CombineOp(Flags(i));
        if (c == kNoCombine) return false;
        uint32_t colorOp = c;
        if (emitted == 0) {
            passBlend = c;
            colorOp = 0;
        }
        const uint32_t alphaOp = (emitted == 0 && !BlendTest(passBlend)) ? colorOp : 16;
        return Emit(colorOp, alphaOp, Flags(i), i, false, true);
    }

    // 1: the wanted pass is written; 0: bad input.
    bool Run(uint32_t* isLast) {
        *isLast = 0;
        if (n == 0) return false;
        for (;;) {
            if (base >= n) return false;
            if (!ScanGroup()) return false;
            pendingOp = 0;
            if (emitted == 0) passBlend = ops[base];
            while (texLayers | bit21Layers | combineLayers | ownLayers) {
                const uint32_t before = emitted;
                if (!LeadStage() || !TextureStage() || !BlendStage()) return false;
                const uint32_t rest = combineLayers | texLayers;
                const bool groupEnds = base + size == n;
                // A pass closes when one record is left for its end, when only an own layer
                // remains, when its blend is no base op and takes no more layers or has none left,
                // when a finished group ends the list or meets a break, or when sticky22 is set.
                const bool close = emitted + 1 == counts[curPass] ||
                                   (ownLayers && !(rest & ~ownLayers)) ||
                                   (!IsBaseOp(passBlend) && (!kCanFollow[passBlend] || !rest)) ||
                                   (!rest && groupEnds) || (!rest && passBreak) || sticky22;
                if (!close) {
                    if (emitted == before) return false;  // no progress: the layers are broken
                    continue;
                }
                if (!Emit(passBlend, kGrStagePassEnd, 0, 0, false, false)) return false;
                if (curPass == wanted)
                    counts[wanted] = emitted;
                else if (emitted != counts[curPass])
                    return false;
                emitted = 0;
                // A group that spills over blends the next pass with the op of its last layer: ops
                // 0, 3, 3 cut after two layers go on with blend 3.
                passBlend = ops[base + size - 1];
                pendingOp = 0;
                sticky22 = false;
                const bool last = !rest && groupEnds;
                passBreak = false;
                *isLast = last ? 1 : 0;
                const bool done = curPass == wanted;
                ++curPass;
                // If the layers run out before the wanted pass, the result is false.
                if (done || last) return done;
            }
            base += size;
        }
    }
};

}  // namespace

bool GrStageBuildPass(uint32_t layerCount, const uint32_t* ops, const uint32_t* flags,
                      uint32_t pass, uint32_t* recordCounts, GrMatStage* out, uint32_t* isLast) {
    // The ops index tables of 16 entries. A failure here leaves *isLast unwritten.
    for (uint32_t i = 0; i < layerCount; ++i)
        if (ops[i] >= 16) return false;
    Setup s{layerCount, ops, flags, pass, recordCounts, out};
    return s.Run(isLast);
}

// Meant to run once on a built pass: it changes colorOp and alphaOp, and the callback can write
// over the layer number in texture. After a false return the later records are not filled.
bool GrStageSelectArgs(GrMatStage* records, uint32_t count, GrStageLayerProc layerProc,
                       void* context) {
    for (uint32_t k = 0; k < count; ++k) {
        GrMatStage& r = records[k];
        r.args = 0;
        r.pixelProgram = r.vertexProgram = kNone;
        if (k + 1 == count) {
            r.uvSet = 0x7FFFFFFF;
            r.transform = kNone;
            continue;
        }
        const uint32_t f = r.stageFlags;
        const bool first = k == 0;
        const bool tex = r.texture != kNone;
        if (tex) {
            // Colour and alpha bits add up: a first textured record with flags 0x60 and an alpha
            // op other than 16 gets 0x401, then 2 and 0x800, which makes 0xC03.
            r.args = 1;
            if (first) {
                if (f & 0x20)
                    r.args = 0x401;
                else if ((f & 0x8) || (f & 0x100000))
                    r.args = 0x101;
                else
                    r.colorOp = 0;
            }
        } else if (f & 0x20) {
            r.args = 0x10;
        } else if (f & 0x8) {
            r.args = 4;
        } else {
            r.colorOp = 16;
        }
        if (r.alphaOp != 16) {
            if (tex) {
                r.args |= 2;
                if (first) {
                    if (f & 0x40)
                        r.args |= 0x800;
                    else if (f & 0x10)
                        r.args |= 0x200;
                    else
                        r.alphaOp = 0;
                }
            } else if (f & 0x40) {
                r.args |= 0x20;
            } else if (f & 0x10) {
                r.args |= 8;
            } else {
                r.alphaOp = 16;
            }
        }
        if (tex) {
            if (!layerProc(context, r.texture, &r.texture, &r.uvSet, &r.transform)) return false;
        } else {
            r.uvSet = 0x7FFFFFFF;
            r.transform = kNone;
        }
    }
    return true;
}
