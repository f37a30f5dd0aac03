// Mip filters of the block formats: every destination block is built from the
// source blocks under it, each decoded alone and reduced to a quarter (or a
// half) of the destination block, and the 16 pixels encoded again.

#include "Engine/graphics/Img/ImgDxt.h"
#include "Engine/graphics/Img/ImgMip.h"

namespace {

// Builds the next smaller mip level straight from compressed blocks, one destination block at a
// time. ImgDxtMipRegisterAll puts one filter object per format into the registry, and the three
// Reduce methods differ only in the factors they pass to pWalk. There each source block goes
// through pDecode, groups of two or four pixels go through pRule to one of the three averaging
// functions, and the finished 16 pixels are encoded with the settings from pModes. The filters
// hold no state of their own between calls; cursors and pixel buffers are locals of pWalk.
inline uint32_t pCh(uint32_t v, uint32_t sh) { return (v >> sh) & 255; }

// Graded alpha: rounded average when the alphas agree, else colours weighted by alpha.
uint32_t pGraded(const uint32_t* p, uint32_t n, uint32_t log2n) {
    uint32_t a0 = p[0] >> 24;
    bool equal = true;
    for (uint32_t i = 1; i < n; ++i) equal &= (p[i] >> 24) == a0;
    uint32_t out = 0;
    // This branch also takes the case where every alpha is 0, so the division by sA below never
    // sees a zero sum. Adding n / 2 before the shift rounds to nearest: four values summing to 10
    // give (10 + 2) >> 2 = 3.
    if (equal) {
        for (uint32_t sh = 0; sh < 24; sh += 8) {
            uint32_t s = 0;
            for (uint32_t i = 0; i < n; ++i) s += pCh(p[i], sh);
            out |= ((s + (n >> 1)) >> log2n) << sh;
        }
        return out | a0 << 24;
    }
    uint32_t sA = 0;
    for (uint32_t i = 0; i < n; ++i) sA += p[i] >> 24;
    for (uint32_t sh = 0; sh < 24; sh += 8) {
        uint32_t s = 0;
        for (uint32_t i = 0; i < n; ++i) s += pCh(p[i], sh) * (p[i] >> 24);
        // A weighted mean cannot exceed 255, so the shifted value stays inside its byte. With n =
        // 2, colour 200 at alpha 255 and colour 40 at alpha 0 give 51000 / 255 = 200: the
        // transparent pixel adds nothing to the colour, while the alpha becomes 255 >> 1 = 127.
        out |= (s / sA) << sh;
    }
    return out | (sA >> log2n) << 24;
}

// One-bit alpha: the opaque pixels decide.
uint32_t pOneBit(const uint32_t* p, uint32_t n, uint32_t log2n) {
    uint32_t k = 0;
    for (uint32_t i = 0; i < n; ++i) k += (p[i] >> 24) != 0;
    // With no mix of opaque and transparent pixels, p[0]'s alpha stands for the whole group and a
    // rounded average is enough. This also keeps k = 0 away from the division further down.
    if (k == 0 || k == n) {
        uint32_t out = 0;
        for (uint32_t sh = 0; sh < 24; sh += 8) {
            uint32_t s = 0;
            for (uint32_t i = 0; i < n; ++i) s += pCh(p[i], sh);
            out |= ((s + (n >> 1)) >> log2n) << sh;
        }
        return out | (p[0] & 0xFF000000u);
    }
    // One opaque pixel out of two is returned unchanged, so a half reduction favours opaque over
    // transparent.
    if (n == 2) return (p[0] >> 24) ? p[0] : p[1];
    uint32_t out = 0;
    for (uint32_t sh = 0; sh < 24; sh += 8) {
        uint32_t s = 0;
        for (uint32_t i = 0; i < n; ++i)
            if (p[i] >> 24) s += pCh(p[i], sh);
        out |= (s / k) << sh;
    }
    // Only n = 4 gets here, with k from 1 to 3. Two or three opaque pixels make the result opaque;
    // a single one leaves its colour but alpha 0. Reds 10, 20 and 31 beside a transparent pixel
    // give 61 / 3 = 20, opaque.
    return out | (k >= 2 ? 0xFF000000u : 0);
}

// No alpha rule: every byte averaged.
uint32_t pPlain(const uint32_t* p, uint32_t n, uint32_t log2n) {
    uint32_t out = 0;
    for (uint32_t sh = 0; sh < 32; sh += 8) {
        uint32_t s = 0;
        for (uint32_t i = 0; i < n; ++i) s += pCh(p[i], sh);
        // Alpha is rounded like the colours and does not influence them: bytes 10 and 11 give (21
        // + 1) >> 1 = 11.
        out |= ((s + (n >> 1)) >> log2n) << sh;
    }
    return out;
}

template <ImgFormat F>
class CMipFilterDxt final : public MipFilterRegistration {
public:
    using MipFilterRegistration::MipFilterRegistration;
    // Bytes in one block. It steps the source pointers and fills in pitches passed as 0.
    static constexpr uint32_t B = F == IMG_FORMAT_DXT1 || F == IMG_FORMAT_DXTA ? 8 : 16;

    void ReduceBoth(uint8_t* dst, uint32_t dstPitch, const ImgSize* dstSize, const uint8_t* src,
                    uint32_t srcPitch) const override {
        pWalk(dst, dstPitch, dstSize, src, srcPitch, 2 * dstSize->width, 2, 2);
    }
    void ReduceWidth(uint8_t* dst, uint32_t dstPitch, const ImgSize* dstSize, const uint8_t* src,
                     uint32_t srcPitch) const override {
        pWalk(dst, dstPitch, dstSize, src, srcPitch, 2 * dstSize->width, 2, 1);
    }
    void ReduceHeight(uint8_t* dst, uint32_t dstPitch, const ImgSize* dstSize, const uint8_t* src,
                      uint32_t srcPitch) const override {
        pWalk(dst, dstPitch, dstSize, src, srcPitch, dstSize->width, 1, 2);
    }

private:
    // Expands one block to 16 pixels, row by row with alpha in the top byte. For DXT2 and DXT4 the
    // colours are then divided by alpha, so that pGraded can weight them by alpha without counting
    // it twice.
    static void pDecode(uint32_t px[16], const uint8_t* block) {
        switch (F) {
            case IMG_FORMAT_DXT1:
                ImgDxtDecodeBlock(px, block, 1, 0);
                break;
            case IMG_FORMAT_DXT2:
            case IMG_FORMAT_DXT3:
                ImgDxtDecodeBlock(px, block, 2, 0);
                break;
            case IMG_FORMAT_DXTA:
                ImgDxtDecodeBlock(px, block, 3, 3);
                break;
            default:
                ImgDxtDecodeBlock(px, block, 3, 0);
                break;
        }
        if (F == IMG_FORMAT_DXT2 || F == IMG_FORMAT_DXT4)
            for (uint32_t i = 0; i < 16; ++i) {
                uint32_t a = px[i] >> 24;
                // Alpha 0 would divide by zero, so such a pixel keeps its decoded value.
                if (!a) continue;
                uint32_t out = px[i] & 0xFF000000u;
                for (uint32_t sh = 0; sh < 24; sh += 8) {
                    uint32_t c = pCh(px[i], sh) * 255 / a;
                    // Alpha 128 with colour 64 gives 64 * 255 / 128 = 127. A colour above its
                    // alpha would pass 255, as 200 does with 398, and spill into the next channel
                    // without the clamp.
                    out |= (c > 255 ? 255 : c) << sh;
                }
                px[i] = out;
            }
    }

    static uint32_t pRule(const uint32_t* p, uint32_t n, uint32_t log2n) {
        if (F == IMG_FORMAT_DXT1) return pOneBit(p, n, log2n);
        if (F == IMG_FORMAT_DXTA || F == IMG_FORMAT_DXTL) return pPlain(p, n, log2n);
        return pGraded(p, n, log2n);
    }

    // The first number matches the kind pDecode passes for the same format, so blocks are written
    // in the layout they were read from. The second is 1 just for the two formats whose colours
    // pDecode divided by alpha. Change both functions together.
    static ImgDxtModes pModes() {
        switch (F) {
            case IMG_FORMAT_DXT1:
                return {1, 0};
            case IMG_FORMAT_DXT2:
                return {2, 1};
            case IMG_FORMAT_DXT3:
                return {2, 0};
            case IMG_FORMAT_DXT4:
                return {3, 1};
            case IMG_FORMAT_DXTA:
                return {3, 3};
            default:
                return {3, 0};
        }
    }

    // fx, fy: 2 when that direction is halved, 1 when it is kept.
    static void pWalk(uint8_t* dst, uint32_t dstPitch, const ImgSize* dstSize, const uint8_t* src,
                      uint32_t srcPitch, uint32_t srcWidth, uint32_t fx, uint32_t fy) {
        const uint32_t W = dstSize->width, H = dstSize->height;
        // Partial blocks count as whole ones: a width of 5 needs (5 + 3) / 4 = 2 blocks.
        const uint32_t bw = (W + 3) / 4, bh = (H + 3) / 4;
        if (!dstPitch) dstPitch = bw * B;
        // srcWidth serves only this default; a pitch of 0 means block rows packed without gaps.
        if (!srcPitch) srcPitch = (srcWidth + 3) / 4 * B;
        const ImgDxtModes m = pModes();
        // Parts of a destination block: quarters (2x2) or halves across/down.
        const uint32_t nx = fx == 2 ? 2 : 1, ny = fy == 2 ? 2 : 1;
        const uint32_t partW = 4 / nx, partH = 4 / ny;
        for (uint32_t r = 0; r < bh; ++r) {
            // Destination block row r starts at source block row fy * r. cursor[0] walks that row,
            // and usedB counts the blocks taken from the row below it, which is read only when the
            // height is halved.
            const uint8_t* cursor[2] = {src + size_t(fy * r) * srcPitch, nullptr};
            size_t rowB =
                size_t(fy * r + 1) * srcPitch;  // formed only when a block is read from it
            uint32_t usedB = 0;
            uint8_t* d = dst + size_t(r) * dstPitch;
            for (uint32_t c = 0; c < bw; ++c) {
                uint32_t out[16], dec[16] = {};
                for (uint32_t qy = 0; qy < ny; ++qy)
                    for (uint32_t qx = 0; qx < nx; ++qx) {
                        // A part that starts outside the level has no source block, so nothing is
                        // read and no cursor moves. dec then still holds the block decoded before
                        // it, whose pixels fill the unused part. For W = 2 the second quarter
                        // starts at 2, which fails 2 < 2. The first part of each block passes, so
                        // dec is filled before use.
                        if (4 * c + partW * qx < W && 4 * r + partH * qy < H) {
                            if (qy == 0) {
                                pDecode(dec, cursor[0]);
                                cursor[0] += B;
                            } else {
                                pDecode(dec, src + rowB + size_t(usedB) * B);
                                ++usedB;
                            }
                        }
                        // Destination pixel (partW * qx + i, partH * qy + j).
                        for (uint32_t j = 0; j < partH; ++j)
                            for (uint32_t i = 0; i < partW; ++i) {
                                uint32_t p[4], n;
                                if (fx == 2 && fy == 2) {
                                    // Source pixel (x, y) sits at x + 4 * y. For i = 1, j = 1 the
                                    // four indices are 10, 11, 14 and 15, the lower right 2x2
                                    // square.
                                    p[0] = dec[2 * i + 8 * j];
                                    p[1] = dec[2 * i + 1 + 8 * j];
                                    p[2] = dec[2 * i + 4 * (2 * j + 1)];
                                    p[3] = dec[2 * i + 1 + 4 * (2 * j + 1)];
                                    n = 4;
                                } else if (fx == 2) {
                                    p[0] = dec[2 * i + 4 * j];
                                    p[1] = dec[2 * i + 1 + 4 * j];
                                    n = 2;
                                } else {
                                    p[0] = dec[i + 8 * j];
                                    p[1] = dec[i + 4 * (2 * j + 1)];
                                    n = 2;
                                }
                                out[(partW * qx + i) + 4 * (partH * qy + j)] =
                                    pRule(p, n, n == 4 ? 2 : 1);
                            }
                    }
                uint32_t words[4], count = 0;
                ImgDxtEncodeBlock(words, &count, out, m.kind, m.mode);
                for (uint32_t k = 0; k < count; ++k) ByteStore32(d + 4 * k, words[k]);
                // The step follows the word count the encoder reports, while the default pitch is
                // built from B, so the two must agree for a format.
                d += 4 * count;
            }
        }
    }
};

// The filter of each block format.
using MipFilterDxt1 = CMipFilterDxt<IMG_FORMAT_DXT1>;
using MipFilterDxt2 = CMipFilterDxt<IMG_FORMAT_DXT2>;
using MipFilterDxt3 = CMipFilterDxt<IMG_FORMAT_DXT3>;
using MipFilterDxt4 = CMipFilterDxt<IMG_FORMAT_DXT4>;
using MipFilterDxt5 = CMipFilterDxt<IMG_FORMAT_DXT5>;
using MipFilterDxta = CMipFilterDxt<IMG_FORMAT_DXTA>;
using MipFilterDxtl = CMipFilterDxt<IMG_FORMAT_DXTL>;

template <class Filter, ImgFormat F>
void pAdd(MipFilterRegistry& registry) {
    // Each instantiation has its own static filter, which outlives the call, so the pointer given
    // to the registry stays valid.
    static Filter s_filter(F);
    registry.Add(&s_filter);
}

}  // namespace

void ImgDxtMipRegisterAll(MipFilterRegistry& r) {
    pAdd<MipFilterDxt1, IMG_FORMAT_DXT1>(r);
    pAdd<MipFilterDxt2, IMG_FORMAT_DXT2>(r);
    pAdd<MipFilterDxt3, IMG_FORMAT_DXT3>(r);
    pAdd<MipFilterDxt4, IMG_FORMAT_DXT4>(r);
    pAdd<MipFilterDxt5, IMG_FORMAT_DXT5>(r);
    pAdd<MipFilterDxta, IMG_FORMAT_DXTA>(r);
    pAdd<MipFilterDxtl, IMG_FORMAT_DXTL>(r);
}
