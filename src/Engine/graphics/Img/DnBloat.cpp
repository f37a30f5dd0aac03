// Step-wise expansion of a downloaded texture: decode, widen to ARGB 8888,
// scale each missing level from the one above, convert back and re-encode.

#include "Engine/graphics/Img/DnBloat.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Riff.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgHtex.h"
#include "Engine/graphics/Img/ImgMem.h"
#include "Engine/graphics/Img/ImgScale.h"

// Progress of one expansion, kept between calls so that the work can be spread out. Levels below
// stored come from the file; levels from stored up to full are built here.
struct DnBloatState {
    // Full mip chain in the file's own format; this is what gets written at the end.
    ImgImage* image;
    ImgFormat format;
    ImgSize size;
    uint32_t stored;
    uint32_t full;
    // Next level to scale and next level to convert back; both start at stored and run up to full.
    uint32_t nextBuild;
    uint32_t nextConvert;
    // Working chain in ARGB 8888. It is the same pointer as image when the file already has that
    // format.
    ImgImage* argb;
    uint32_t phase;  // 0 load, 1 widen, 2 scale, 3 convert, 4 write
};

namespace {

// The engine's debug trace hook discards these texts; they are kept for a debugger.
void pDnBloatTrace(const char*) {}

// Works at any phase, since the state starts zeroed and a chain not yet allocated is null. The
// comparison with image prevents a double free when both names share one chain.
void pFree(DnBloatState* s) {
    if (s->argb && s->argb != s->image) MemFree(s->argb);
    if (s->image) MemFree(s->image);
    MemFree(s);
}

ImgSize pLevelSize(const ImgSize& size, uint32_t level) {
    return {ImgCalcLevelSide(size.width, level), ImgCalcLevelSide(size.height, level)};
}

// Runs the next step; returns 1 while work is left, else the final result in *result.
bool pStep(DnBloatState* s, uint32_t size, const uint8_t* data, Array<uint8_t>* out,
           uint32_t* result) {
    switch (s->phase) {
        case 0: {
            uint32_t levels = 0;
            // A file with more than one level is accepted only in the DXTN format; other formats
            // must bring exactly one.
            if (!ImgHtexProbe(data, size, &s->format, &s->size, &levels) ||
                (levels != 1 && s->format != IMG_FORMAT_DXTN)) {
                pDnBloatTrace("DnBloat: load failed");
                *result = 0;
                return false;
            }
            s->stored = levels;
            s->full = ImgCalcMipCount(&s->size);
            // Surplus levels in the file are ignored, so the decode can't run past the chain
            // allocated below.
            if (s->stored > s->full) s->stored = s->full;
            // Allocated for all levels at once, although the decode fills only the stored ones;
            // the convert phase fills the rest in place.
            s->image = ImgImageAlloc(s->format, &s->size, s->full, nullptr);
            if (!s->image) {
                pDnBloatTrace("DnBloat: load failed");
                *result = 0;
                return false;
            }
            ImgHtexDecode(data, size, s->format, &s->size, s->stored, s->image, nullptr);
            s->nextBuild = s->nextConvert = s->stored;
            s->phase = 1;
            return true;
        }
        case 1:
            if (s->format == IMG_FORMAT_ARGB8888) {
                s->argb = s->image;
            } else {
                s->argb = ImgImageAlloc(IMG_FORMAT_ARGB8888, &s->size, s->full, nullptr);
                if (!s->argb) {
                    pDnBloatTrace("DnBloat: load failed");
                    *result = 0;
                    return false;
                }
                // Only the stored levels are widened, as the others have no content yet.
                ImgBltLevels(s->argb, nullptr, IMG_FORMAT_ARGB8888, nullptr, s->image, nullptr,
                             s->format, nullptr, &s->size, s->stored, 0, nullptr);
            }
            s->phase = 2;
            // With nothing to build, control drops through the scale and convert phases and writes
            // the file within this same call.
            if (s->nextBuild < s->full) return true;
            [[fallthrough]];
        case 2:
            if (s->nextBuild < s->full) {
                // Levels must be built in ascending order, because each is scaled from the one
                // just above it, k - 1.
                uint32_t k = s->nextBuild++;
                ImgSize dst = pLevelSize(s->size, k), src = pLevelSize(s->size, k - 1);
                ImgScaleImage(reinterpret_cast<uint32_t*>(s->argb[k]), &dst,
                              reinterpret_cast<const uint32_t*>(s->argb[k - 1]), &src, 1.0f);
                if (s->nextBuild < s->full) return true;
                s->phase = 3;
                return true;
            }
            s->phase = 3;
            [[fallthrough]];
        case 3:
            // An ARGB 8888 image was scaled in place and needs no conversion. In other formats
            // only the built levels are converted, so the stored ones keep their decoded data and
            // don't go through a second encoding.
            if (s->format != IMG_FORMAT_ARGB8888 && s->nextConvert < s->full) {
                uint32_t k = s->nextConvert++;
                ImgSize ls = pLevelSize(s->size, k);
                ImgBltLevels(s->image + k, nullptr, s->format, nullptr, s->argb + k, nullptr,
                             IMG_FORMAT_ARGB8888, nullptr, &ls, 1, 0, nullptr);
                // With stored 1 and full 4, a DXTN file takes nine steps: load, widen, three
                // scales, three conversions and the write. An ARGB 8888 file takes six, as the
                // write follows the scales directly.
                if (s->nextConvert == s->full) s->phase = 4;
                return true;
            }
            s->phase = 4;
            [[fallthrough]];
        default:
            *result = ImgHtexWrite(s->image, nullptr, s->format, &s->size, s->full, out);
            if (!*result) pDnBloatTrace("DnBloat: save failed");
            return false;
    }
}

}  // namespace

// Runs one step per call when state is given, or the whole expansion when it is null. A return of
// 1 can mean either more work or success; the caller tells them apart by *state, which is non-null
// only while work is left. The source data is read by the first step alone.
uint32_t DnBloat(uint32_t size, const uint8_t* data, Array<uint8_t>* out, DnBloatState** state) {
    DnBloatState* s = state ? *state : nullptr;
    if (!s) {
        // Zeroing matters: it selects phase 0 and leaves both image pointers null for pFree.
        s = static_cast<DnBloatState*>(
            MemAlloc(sizeof(DnBloatState), MEM_FLAG_ZERO, "DnBloat", __LINE__));
        if (state) *state = s;
    }
    uint32_t result = 0;
    bool more;
    do {
        more = pStep(s, size, data, out, &result);
    } while (more && !state);
    if (more) return 1;
    // Reached on success and on failure alike, so the caller has nothing to release once *state is
    // null again.
    pFree(s);
    if (state) *state = nullptr;
    return result;
}

// ---- Dispatch by kind ------------------------------------------------------------

uint32_t DnBloatGetKind(uint32_t size, const uint8_t* data) {
    if (data == nullptr) return DNBLOAT_KIND_NONE;
    // Type 0 goes on to the four-byte tags below. Any other type without a case, such as 4, is
    // reported as an invalid RIFF.
    switch (RiffGetType(size, data)) {
        case 0:
            break;
        case 1:
            return DNBLOAT_KIND_SERVER_MAP;
        case 2:
            return DNBLOAT_KIND_MODEL;
        case 3:
            return DNBLOAT_KIND_MAP;
        case 5:
            return DNBLOAT_KIND_MODEL_B;
        case 8:
            return DNBLOAT_KIND_PLAIN_CHUNKS;
        default:
            return DNBLOAT_KIND_INVALID_RIFF;
    }
    // The size test comes first so that a shorter buffer is not read past its end.
    if (size >= 4 && MemCompare(data, "HTEX", 4) == 0) return DNBLOAT_KIND_HTEX;
    if (size >= 4 && MemCompare(data, "HTTX", 4) == 0) return DNBLOAT_KIND_TERRAIN_TEX;
    return DNBLOAT_KIND_NONE;
}

// The nonzero result is the map kind's own value, not 1.
uint32_t DnBloatIsMap(uint32_t size, const uint8_t* data) {
    return DnBloatGetKind(size, data) == DNBLOAT_KIND_MAP ? uint32_t(DNBLOAT_KIND_MAP) : 0u;
}

uint32_t DnBloatClassify(uint32_t size, const uint8_t* data) {
    // Textures are expanded step by step on the fill's own thread and may
    // wait while downloads are throttled; models, maps and terrain textures
    // are expanded by their own code, which runs on the event thread; the
    // other kinds have no expander here and are stored at once.
    switch (DnBloatGetKind(size, data)) {
        case DNBLOAT_KIND_HTEX:
            return DNBLOAT_DEFERRABLE;
        case DNBLOAT_KIND_MODEL:
        case DNBLOAT_KIND_MODEL_B:
        case DNBLOAT_KIND_MAP:
        case DNBLOAT_KIND_TERRAIN_TEX:
            return DNBLOAT_IN_CONTEXT;
        default:
            return 0;
    }
}

// Ends an expansion before its last step. Clearing the pointer makes a second call harmless and
// lets the next DnBloat call start afresh.
void DnBloatAbandon(DnBloatState** state) {
    if (state == nullptr || *state == nullptr) return;
    pFree(*state);
    *state = nullptr;
}

// Expands one file according to its kind, in steps if state is given. The caller repeats the call
// with the same data while it returns DNBLOAT_MORE, since the kind is worked out again each time.
uint32_t DnBloatFile(uint32_t fileId, uint32_t size, const uint8_t* data, Array<uint8_t>* out,
                     DnBloatState** state, Array<uint8_t>* check, const uint32_t* stop) {
    ASSERT(out != nullptr);
    uint32_t kind = DnBloatGetKind(size, data);
    uint32_t ok = 1;
    switch (kind) {
        case DNBLOAT_KIND_HTEX:
            ok = DnBloat(size, data, out, state);
            // A non-null *state means that the 1 from DnBloat stands for unfinished work, not for
            // success.
            if (ok && state && *state) {
                // The stop flag is polled between steps. A stopped expansion reports DNBLOAT_DONE
                // with an empty output, so the caller must not take that result alone as proof of
                // expanded data.
                if (stop && *stop) {
                    DnBloatAbandon(state);
                    out->Clear();
                    return DNBLOAT_DONE;
                }
                return DNBLOAT_MORE;
            }
            break;
        case DNBLOAT_KIND_SERVER_MAP:
            LogPrintfA(kLogError, "DnBloat: file %#x is a server map", fileId);
            return DNBLOAT_BAD_FILE;
        case DNBLOAT_KIND_INVALID_RIFF:
            LogPrintfA(kLogError, "DnBloat: file %#x has an invalid riff type %u", fileId,
                       RiffGetType(size, data));
            return DNBLOAT_BAD_FILE;
        default:
            // No expander here (models, maps and terrain textures are expanded
            // by the archive fill through the program's services), or nothing
            // to expand: the file is stored as received.
            break;
    }
    // Tested before ok, so a failure that coincides with a stop is reported as DNBLOAT_DONE, not
    // DNBLOAT_FAILED.
    if (stop && *stop) {
        out->Clear();
        return DNBLOAT_DONE;
    }
    if (!ok) {
        out->Clear();
        return DNBLOAT_FAILED;
    }
    // A mismatch is only logged; the result and the output stay as they are.
    if (check && !check->Empty()) {
        if (check->Count() < size || MemCompare(check->Data(), data, size) != 0)
            LogPrintfA(kLogError, "Bloating mismatch %#x type %u", fileId, kind);
    }
    return DNBLOAT_DONE;
}
