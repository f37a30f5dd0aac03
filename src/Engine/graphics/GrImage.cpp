/*
 * Decodes image files held in memory into level-table blocks, encodes such blocks by file
 * extension, and converts, scales and mipmaps them. Reading and writing go through two tables of
 * function pointers held in one static record: decoders are probed in table order and the first
 * that accepts the data decodes it, while writers are matched by extension. The remaining
 * functions bypass the tables and call the image library directly, with checks of their own before
 * it. An image travels as the address of a block that starts with its level pointers; format, size
 * and level count travel beside it. Functions that return a block hand ownership to the caller.
 */
#include "Engine/graphics/GrImage.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgDds.h"
#include "Engine/graphics/Img/ImgFile.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgHtex.h"
#include "Engine/graphics/Img/ImgMem.h"
#include "Engine/graphics/Img/ImgScale.h"

namespace {

// The image library's readers as one decoder: its sniff tries them in the
// file probe order.
bool pFileProbe(const void* data, uint32_t dataSize, uint32_t* format, uint32_t size[2],
                uint32_t* levels) {
    // The library reports through its own types, so the results are copied out into the plain
    // integers of the table interface. The sniff returns the matching decoder; here it serves just
    // as a yes or no.
    ImgFormat f;
    ImgSize s;
    if (!ImgFileSniff(static_cast<const uint8_t*>(data), dataSize, &f, &s, levels)) return false;
    *format = f;
    size[0] = s.width;
    size[1] = s.height;
    return true;
}

// Sniffs the data a second time, because the table interface has no place to carry the decoder
// found by pFileProbe. Size comes from this fresh sniff, while format and level count are the
// caller's: GrImageDecode may have adjusted the level count since the probe, and the block was
// allocated for that adjusted count. The count from the sniff, n, is therefore left unused.
bool pFileDecode(const void* data, uint32_t dataSize, uint32_t format, const uint32_t size[2],
                 uint32_t levels, uint8_t* image, uint8_t* palette) {
    ImgFormat f;
    ImgSize s;
    uint32_t n;
    const auto* bytes = static_cast<const uint8_t*>(data);
    ImgCodecDecoder decode = ImgFileSniff(bytes, dataSize, &f, &s, &n);
    if (!decode) return false;
    // The image address is that of a block beginning with its table of level pointers, hence the
    // cast from uint8_t* to uint8_t**.
    decode(bytes, dataSize, format, &s, levels, reinterpret_cast<uint8_t**>(image),
           reinterpret_cast<uint32_t*>(palette));
    return true;
}

const GrImageDecoder kFileDecoders[] = {{"image files", pFileProbe, pFileDecode}};

// The image library's writers, one entry per extension it writes.
constexpr const char16_t* kWriterNames[] = {u"x.htex", u"x.httx", u"x.bmp", u"x.dcx",
                                            u"x.dds",  u"x.jpg",  u"x.pcx", u"x.psd",
                                            u"x.raw",  u"x.rle",  u"x.tga"};

// ImgFileEncode picks its encoder from a file name, so each instance passes a made-up name with
// the right extension: pFileWrite<5> passes x.jpg. The index is a template parameter because a
// table entry holds a plain function pointer with no room for extra data.
template <int I>
bool pFileWrite(const uint8_t* image, const uint8_t* palette, uint32_t format,
                const uint32_t size[2], uint32_t levels, Array<uint8_t>* out) {
    const ImgSize s = {size[0], size[1]};
    return ImgFileEncode(kWriterNames[I], reinterpret_cast<uint8_t* const*>(image),
                         reinterpret_cast<const uint32_t*>(palette), format, &s, levels, out) != 0;
}

// The template index must agree with the position in kWriterNames, or an extension would be served
// by another format's encoder. An entry added to one table has to be added at the matching place
// in the other.
const GrImageWriter kFileWriters[] = {
    {"htex", pFileWrite<0>}, {"httx", pFileWrite<1>}, {"bmp", pFileWrite<2>},
    {"dcx", pFileWrite<3>},  {"dds", pFileWrite<4>},  {"jpg", pFileWrite<5>},
    {"pcx", pFileWrite<6>},  {"psd", pFileWrite<7>},  {"raw", pFileWrite<8>},
    {"rle", pFileWrite<9>},  {"tga", pFileWrite<10>}};

// The member defaults are the built-in tables, and GrImageSetCodecs depends on that: assigning a
// fresh State restores them. Installed tables are held by pointer and not copied, so they must
// outlive their use.
struct State {
    const GrImageDecoder* decoders = kFileDecoders;
    // Must match the number of entries in kFileDecoders, since the probe loop runs up to this
    // count.
    uint32_t decoderCount = 1;
    const GrImageWriter* writers = kFileWriters;
    uint32_t writerCount = sizeof(kFileWriters) / sizeof(kFileWriters[0]);
};

State& pState() {
    static State s;
    return s;
}

// The extension after the last '.' of the file-name part (the whole name
// without a dot), lower-cased; empty when too long to be one of ours.
bool pExtension(const char16_t* name, char out[8]) {
    // Separators are dealt with first so that a dot in a directory name is not taken for the
    // extension's: "dir.v2/shot.TGA" gives the part "shot.TGA" and then "tga".
    const char16_t* part = name;
    for (const char16_t* p = name; *p; ++p)
        if (*p == u'\\' || *p == u'/' || *p == u':') part = p + 1;
    // Without a dot the whole part stands as the extension, so a bare "dds" selects the DDS
    // writer. A name that ends in a dot gives an empty extension and still returns true.
    const char16_t* ext = part;
    for (const char16_t* p = part; *p; ++p)
        if (*p == u'.') ext = p + 1;
    uint32_t n = 0;
    for (const char16_t* p = ext; *p; ++p) {
        // Seven characters and the terminator fill out[8]. Characters past 0x7F are refused
        // because the narrowing cast below would mangle them. On this return out has no
        // terminator, so a caller must not read it.
        if (n == 7 || *p > 0x7F) return false;
        char c = static_cast<char>(*p);
        out[n++] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    out[n] = 0;
    return true;
}

// Exact, case-sensitive comparison, which is why pExtension lower-cases and writer tables must
// hold lower-case extensions. The last test catches prefixes: "dd" against "dds" stops at the
// terminator against 's' and is unequal.
bool pEqual(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace

void GrImageSetCodecs(const GrImageDecoder* decoders, uint32_t decoderCount,
                      const GrImageWriter* writers, uint32_t writerCount) {
    State& s = pState();
    // Resetting before installing makes a null table mean the built-in one, not whichever was
    // installed earlier.
    s = State();
    if (decoders) s.decoders = decoders, s.decoderCount = decoderCount;
    if (writers) s.writers = writers, s.writerCount = writerCount;
}

// Probes for a decoder, allocates a block for what the probe reported, lets the decoder fill it,
// and converts palettized pixels to direct colour when the caller takes no palette. The work is
// done in locals and the outputs are written at the end, so a failure past the clearing step
// leaves them null or zero.
bool GrImageDecode(uint32_t dataSize, const void* data, uint8_t** image, uint8_t** palette,
                   uint32_t* format, uint32_t size[2], uint32_t* levels) {
    if (palette && !image) {
        ASSERTMSG(false, "GrImage: a palette is asked for without the image");
        return false;
    }
    if (image) *image = nullptr;
    if (palette) *palette = nullptr;
    if (format) *format = IMG_FORMAT_NONE;
    if (size) size[0] = size[1] = 0;
    if (levels) *levels = 0;
    if (!data || dataSize == 0) return false;

    const State& s = pState();
    const GrImageDecoder* kind = nullptr;
    uint32_t f = IMG_FORMAT_NONE, sz[2] = {0, 0}, n = 0;
    // The first probe that accepts wins, so a decoder with a weak signature test belongs late in
    // the table.
    for (uint32_t i = 0; i < s.decoderCount && !kind; ++i)
        if (s.decoders[i].probe(data, dataSize, &f, sz, &n)) kind = &s.decoders[i];
    // An installed decoder may report whatever it likes; the format is checked here because the
    // allocation and the blitter below are driven by it.
    if (!kind || f >= IMG_FORMAT_COUNT) return false;
    const ImgSize is = {sz[0], sz[1]};
    // A count of 0 or one beyond the chain becomes the full chain: with a chain of 4 levels, a
    // reported 0 or 9 gives 4, and a reported 2 stays 2.
    if (n == 0 || n > ImgCalcMipCount(&is)) n = ImgCalcMipCount(&is);

    const bool palettized = f == IMG_FORMAT_P8;
    uint8_t* block = nullptr;
    uint8_t* pal = nullptr;
    // Pixels are needed for the image itself, and also when just the format is wanted of a
    // palettized file, since the format to report depends on the palette's alpha. Otherwise the
    // probe's header data is enough and decoding is skipped.
    if (image || (format && palettized)) {
        // The palette pointer leads into the block itself, so freeing the block ends the palette
        // too.
        block = reinterpret_cast<uint8_t*>(ImgImageAlloc(f, &is, n, palettized ? &pal : nullptr));
        if (!block) return false;
        if (!kind->decode(data, dataSize, f, sz, n, block, pal)) {
            MemFree(block);
            return false;
        }
    }
    if (palettized && !palette && block) {
        // Direct colour: ARGB 8888 when any entry is not opaque, else RGB 888.
        uint32_t direct = IMG_FORMAT_RGB888;
        // Entries are four bytes with alpha last. The final index is 4 * 255 + 3 = 1023, the last
        // byte of the 1024-byte palette. A single alpha other than 0xFF is enough to select the
        // format with alpha.
        for (uint32_t i = 0; i < 256; ++i)
            if (pal[4 * i + 3] != 0xFF) direct = IMG_FORMAT_ARGB8888;
        f = direct;
        if (image) {
            // The pixel size changes, so the conversion needs a second block. The old one has to
            // stay until the blit is done, because both the indices and the palette are read from
            // it.
            uint8_t* converted = reinterpret_cast<uint8_t*>(ImgImageAlloc(f, &is, n, nullptr));
            if (!converted) {
                MemFree(block);
                return false;
            }
            uint32_t path;
            ImgBltLevels(reinterpret_cast<uint8_t**>(converted), nullptr, f, nullptr,
                         reinterpret_cast<uint8_t**>(block), pal, IMG_FORMAT_P8, nullptr, &is, n, 0,
                         &path);
            MemFree(block);
            block = converted;
            // pal pointed into the block just freed.
            pal = nullptr;
        }
    }
    if (!image && block) {
        MemFree(block);  // decoded only to learn the format
        block = nullptr;
    }
    if (image) *image = block;
    if (palette) *palette = pal;
    if (format) *format = f;
    if (size) size[0] = sz[0], size[1] = sz[1];
    if (levels) *levels = n;
    return true;
}

bool GrImageSaveMemory(Array<uint8_t>* buffer, const char16_t* fileName, const void* image,
                       const uint8_t* palette, uint32_t format, const uint32_t size[2],
                       uint32_t levels) {
    // Emptied before the checks, so after a failure the caller does not find the bytes of an
    // earlier image in the buffer.
    buffer->Clear();
    buffer->SetStep(65536);
    if (format == IMG_FORMAT_P8 && !palette) {
        ASSERTMSG(false, "GrImage: a palettized image needs its palette");
        return false;
    }
    char ext[8];
    if (!pExtension(fileName, ext)) return false;
    const State& s = pState();
    // The first entry with the extension decides; if its encoder fails, no later entry is tried.
    for (uint32_t i = 0; i < s.writerCount; ++i)
        if (pEqual(s.writers[i].extension, ext))
            return s.writers[i].write(static_cast<const uint8_t*>(image), palette, format, size,
                                      levels, buffer);
    return false;
}

// Encodes completely in memory before opening the file, so that an unknown extension or a failed
// encoder leaves an existing file of that name untouched. The open replaces the file, so past that
// point a failed write does not bring the old contents back.
bool GrImageSaveFile(const char16_t* fileName, const void* image, const uint8_t* palette,
                     uint32_t format, const uint32_t size[2], uint32_t levels) {
    Array<uint8_t> bytes;
    if (!GrImageSaveMemory(&bytes, fileName, image, palette, format, size, levels)) return false;
    uint32_t error = 0;
    HFile file = FileOpen(fileName, FILE_FLAG_WRITE | FILE_FLAG_REPLACE, &error);
    if (!file) {
        LogPrintfA(kLogError, "GrImage: cannot create the file (error %u).\n", error);
        return false;
    }
    // The result is kept in a variable so that the handle is closed on failure as well as on
    // success.
    bool ok = FileWrite(file, bytes.Data(), bytes.Count()) != 0;
    HandleClose(file);
    return ok;
}

namespace {

// A block starts with its level pointers, so its address doubles as the level table. The const is
// cast away because the blitter takes source and destination tables through the same non-const
// type.
uint8_t** pLevels(const void* image) {
    return reinterpret_cast<uint8_t**>(const_cast<void*>(image));
}

// v & (v - 1) clears the lowest set bit, so it leaves 0 for a power of two: 8 & 7 = 0, but 12 & 11
// = 8. Zero would pass that test and is excluded first.
bool pIsPow2(uint32_t v) { return v && !(v & (v - 1)); }

bool pPalettized(uint32_t format) { return format == IMG_FORMAT_P8; }

// The outputs of a decoder, cleared first and filled on success.
void pClearOutputs(uint8_t** image, uint32_t* format, uint32_t size[2], uint32_t* levels) {
    if (image) *image = nullptr;
    if (format) *format = IMG_FORMAT_NONE;
    if (size) size[0] = size[1] = 0;
    if (levels) *levels = 0;
}

// Takes over the block: it goes to the caller, or is freed when no image was asked for. Callers
// must not touch the block afterwards.
void pFillOutputs(uint8_t* block, uint8_t** image, uint32_t f, uint32_t* format, const ImgSize& s,
                  uint32_t size[2], uint32_t n, uint32_t* levels) {
    if (image)
        *image = block;
    else
        MemFree(block);
    if (format) *format = f;
    if (size) size[0] = s.width, size[1] = s.height;
    if (levels) *levels = n;
}

}  // namespace

uint8_t* GrImageAlloc(uint32_t format, const uint32_t size[2], uint32_t levels,
                      uint8_t** outPalette) {
    ASSERTMSG(format < IMG_FORMAT_COUNT, "GrImage: bad format");
    if (outPalette) *outPalette = nullptr;
    // The assertion reports the mistake, and this test keeps a bad format from reaching the
    // library where the assertion does not stop the program.
    if (format >= IMG_FORMAT_COUNT) return nullptr;
    const ImgSize s = {size[0], size[1]};
    return reinterpret_cast<uint8_t*>(
        ImgImageAlloc(format, &s, levels, pPalettized(format) ? outPalette : nullptr));
}

void GrImageBlt(void* dst, const uint8_t* dstPalette, uint32_t dstFormat, const void* src,
                const uint8_t* srcPalette, uint32_t srcFormat, const uint32_t size[2],
                uint32_t levels, uint32_t flags) {
    // A palette is demanded just for the side that is palettized; for other formats a null palette
    // passes.
    const bool palettesOk =
        (!pPalettized(dstFormat) || dstPalette) && (!pPalettized(srcFormat) || srcPalette);
    ASSERTMSG(palettesOk, "GrImage: a palettized image needs its palette");
    if (!palettesOk || dstFormat >= IMG_FORMAT_COUNT || srcFormat >= IMG_FORMAT_COUNT) return;
    const ImgSize s = {size[0], size[1]};
    // The blitter reports through this which route it took; the value is required by the call and
    // not used here.
    uint32_t path;
    ImgBltLevels(pLevels(dst), dstPalette, dstFormat, nullptr, pLevels(src), srcPalette, srcFormat,
                 nullptr, &s, ImgCalcNormalizeLevels(&s, levels), flags, &path);
}

void pGrImageBlt(void* dst, const uint8_t* dstPalette, uint32_t dstFormat, const uint32_t dstPos[2],
                 const uint32_t dstSize[2], const void* src, const uint8_t* srcPalette,
                 uint32_t srcFormat, const uint32_t srcRect[4], const uint32_t srcSize[2],
                 uint32_t levels, uint32_t flags) {
    const bool palettesOk =
        (!pPalettized(dstFormat) || dstPalette) && (!pPalettized(srcFormat) || srcPalette);
    ASSERTMSG(palettesOk, "GrImage: a palettized image needs its palette");
    const bool pow2 =
        pIsPow2(dstSize[0]) && pIsPow2(dstSize[1]) && pIsPow2(srcSize[0]) && pIsPow2(srcSize[1]);
    ASSERTMSG(pow2, "GrImage: image sizes must be powers of two");
    bool aligned = true;
    // The format is range-checked before its flags are looked up, since the full check comes
    // later. Block compression stores pixels in 4 x 4 groups, so a rectangle may not cut through
    // one: x = 4 with width 8 passes, x = 2 does not.
    if (dstFormat < IMG_FORMAT_COUNT && (ImgFormatGetFlags(dstFormat) & IMG_FMT_BLOCK))
        for (uint32_t v : {dstPos[0], dstPos[1], srcRect[0], srcRect[1], srcRect[2], srcRect[3]})
            aligned = aligned && v % 4 == 0;
    ASSERTMSG(aligned, "GrImage: a block-compressed destination needs multiples of 4");
    if (!palettesOk || !pow2 || !aligned || dstFormat >= IMG_FORMAT_COUNT ||
        srcFormat >= IMG_FORMAT_COUNT)
        return;
    const ImgSize ds = {dstSize[0], dstSize[1]}, ss = {srcSize[0], srcSize[1]};
    // The level count is bounded by the destination's chain first and the source's next: chains of
    // 5 and 3 levels with a request for the whole chain give 3. Without the second bound the blit
    // would run past the source's level table.
    uint32_t n = ImgCalcNormalizeLevels(&ds, levels);
    const uint32_t srcChain = ImgCalcMipCount(&ss);
    if (n > srcChain) n = srcChain;
    // The blitter takes the rectangle as {left, top, right, bottom}.
    const uint32_t rect[4] = {srcRect[0], srcRect[1], srcRect[0] + srcRect[2],
                              srcRect[1] + srcRect[3]};
    uint32_t path;
    ImgBltRect(pLevels(dst), dstPalette, dstFormat, dstPos, &ds, nullptr, pLevels(src), srcPalette,
               srcFormat, rect, &ss, nullptr, n, flags, &path);
}

bool GrImageLoadFile(const char16_t* fileName, uint8_t** image, uint32_t openFlags,
                     uint8_t** palette, uint32_t* format, uint32_t size[2], uint32_t* levels) {
    uint32_t error = 0;
    HFile file = FileOpen(fileName, openFlags, &error);
    if (!file) {
        // Cleared as a failed decode would leave them.
        if (palette) *palette = nullptr;
        // The shared helper has no palette parameter, so the palette is cleared separately above.
        pClearOutputs(image, format, size, levels);
        return false;
    }
    uint32_t bytes = 0;
    const void* data = FileLockData(file, &bytes);
    // When the lock yields no data, the decoder is called with size 0 and fails in its usual way,
    // with the outputs cleared. The decoded image lives in its own block, so the file can be
    // unlocked and closed right after.
    const bool ok = GrImageDecode(data ? bytes : 0, data, image, palette, format, size, levels);
    if (data) FileUnlockData(file, data);
    HandleClose(file);
    return ok;
}

bool GrImageDecodeDdsCube(uint32_t dataSize, const void* data, uint8_t** image, uint32_t* format,
                          uint32_t size[2], uint32_t* levels) {
    pClearOutputs(image, format, size, levels);
    if (!data) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    ImgFormat f;
    ImgSize s;
    uint32_t n = 0, kind = IMG_DDS_PLAIN;
    // Palettized cubes are refused because the cube allocation has no palette to receive one.
    if (!ImgDdsParseHeader(bytes, dataSize, &f, &s, &n, &kind) || kind != IMG_DDS_CUBE ||
        f >= IMG_FORMAT_COUNT || pPalettized(f))
        return false;
    n = ImgCalcNormalizeLevels(&s, n);
    ImgImage** cube = ImgCubeAlloc(f, &s, n);
    if (!cube) return false;
    uint8_t** faces[6];
    // The cube block starts with six face pointers, and each leads to that face's own level table.
    // The decoder takes the tables as a plain array.
    for (uint32_t i = 0; i < 6; ++i) faces[i] = reinterpret_cast<uint8_t**>(cube[i]);
    ImgDdsDecodeCube(bytes, dataSize, f, &s, n, faces);
    pFillOutputs(reinterpret_cast<uint8_t*>(cube), image, f, format, s, size, n, levels);
    return true;
}

bool GrImageDecodeHtex(uint32_t dataSize, const void* data, uint8_t** image, uint32_t* format,
                       uint32_t size[2], uint32_t* levels) {
    pClearOutputs(image, format, size, levels);
    // Four bytes are needed to load the signature that is compared next.
    if (!data || dataSize < 4) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (ByteLoad32(bytes) != IMG_HTEX_MAGIC) return false;
    ImgFormat f;
    ImgSize s;
    uint32_t n = 0;
    if (!ImgHtexProbe(bytes, dataSize, &f, &s, &n)) return false;
    n = ImgCalcNormalizeLevels(&s, n);
    ImgImage* block = ImgImageAlloc(f, &s, n, nullptr);
    if (!block) return false;
    ImgHtexDecode(bytes, dataSize, f, &s, n, reinterpret_cast<uint8_t**>(block), nullptr);
    pFillOutputs(reinterpret_cast<uint8_t*>(block), image, f, format, s, size, n, levels);
    return true;
}

// The scaler works on 32-bit ARGB pixels, so a source in another format is first converted into a
// temporary, and a destination in another format is scaled into a temporary and converted from
// there. With ARGB 8888 on both sides no temporary is made and the scaler works on the caller's
// blocks directly.
void GrImageScale(void* dst, uint8_t* dstPalette, uint32_t dstFormat, const uint32_t dstSize[2],
                  const void* src, const uint8_t* srcPalette, uint32_t srcFormat,
                  const uint32_t srcSize[2], uint32_t filter) {
    const bool ok = dstSize[0] && dstSize[1] && srcSize[0] && srcSize[1] &&
                    dstFormat < IMG_FORMAT_COUNT && srcFormat < IMG_FORMAT_COUNT;
    ASSERTMSG(ok, "GrImage: scaling needs positive sizes and known formats");
    if (!ok) return;
    const ImgSize ds = {dstSize[0], dstSize[1]}, ss = {srcSize[0], srcSize[1]};
    uint32_t path;
    uint8_t** from = pLevels(src);
    ImgImage* srcTemp = nullptr;
    if (srcFormat != IMG_FORMAT_ARGB8888) {
        srcTemp = ImgImageAlloc(IMG_FORMAT_ARGB8888, &ss, 1, nullptr);
        if (!srcTemp) return;
        ImgBltLevels(reinterpret_cast<uint8_t**>(srcTemp), nullptr, IMG_FORMAT_ARGB8888, nullptr,
                     from, srcPalette, srcFormat, nullptr, &ss, 1, 0, &path);
        from = reinterpret_cast<uint8_t**>(srcTemp);
    }
    uint8_t** to = pLevels(dst);
    ImgImage* dstTemp = nullptr;
    if (dstFormat != IMG_FORMAT_ARGB8888) {
        dstTemp = ImgImageAlloc(IMG_FORMAT_ARGB8888, &ds, 1, nullptr);
        if (!dstTemp) {
            // The source temporary already exists when the source needed converting, so it is
            // given back here too.
            MemFree(srcTemp);
            return;
        }
        to = reinterpret_cast<uint8_t**>(dstTemp);
    }
    ImgScaleImage(reinterpret_cast<uint32_t*>(to[0]), &ds, reinterpret_cast<uint32_t*>(from[0]),
                  &ss, static_cast<float>(filter));
    if (dstTemp)
        ImgBltLevels(pLevels(dst), dstPalette, dstFormat, nullptr, to, nullptr, IMG_FORMAT_ARGB8888,
                     nullptr, &ds, 1, 0, &path);
    MemFree(dstTemp);
    MemFree(srcTemp);
}

// Example with a chain of 4 levels: firstLevel 1 and lastLevel 0 resolve to the levels 1, 2 and 3,
// and 4 is returned. A return of 0 means bad arguments or a failed allocation.
uint32_t GrImageGenerateMips(void* image, uint8_t* palette, uint32_t format, uint32_t width,
                             uint32_t height, uint32_t firstLevel, uint32_t lastLevel,
                             uint32_t filter) {
    // Level 0 has no level above it to be filtered from, hence the lower bound of 1.
    const bool ok = format < IMG_FORMAT_COUNT && firstLevel >= 1 && width && height;
    ASSERTMSG(ok, "GrImage: mips need a known format, a first level of 1 or more and a size");
    if (!ok) return 0;
    const ImgSize s = {width, height};
    const uint32_t chain = ImgCalcMipCount(&s);
    if (lastLevel == 0 || lastLevel > chain) lastLevel = chain;
    if (firstLevel >= lastLevel) return chain;
    const auto sizeOf = [&](uint32_t l) {
        return ImgSize{ImgCalcLevelSide(width, l), ImgCalcLevelSide(height, l)};
    };
    uint8_t** levels = pLevels(image);
    uint8_t** work = levels;
    ImgImage* temp = nullptr;
    uint32_t path;
    if (format != IMG_FORMAT_ARGB8888) {
        // Only the levels from firstLevel - 1 on are read or written.
        temp = ImgImageAlloc(IMG_FORMAT_ARGB8888, &s, lastLevel, nullptr);
        if (!temp) return 0;
        work = reinterpret_cast<uint8_t**>(temp);
        const ImgSize above = sizeOf(firstLevel - 1);
        // Shifting both tables makes level firstLevel - 1 look like the blitter's level 0, so the
        // size passed must be that level's and not the full image's.
        ImgBltLevels(work + firstLevel - 1, nullptr, IMG_FORMAT_ARGB8888, nullptr,
                     levels + firstLevel - 1, palette, format, nullptr, &above, 1, 0, &path);
    }
    // Must run upwards, because each pass reads the level that the previous pass has just written.
    for (uint32_t l = firstLevel; l < lastLevel; ++l) {
        const ImgSize to = sizeOf(l), from = sizeOf(l - 1);
        ImgScaleImage(reinterpret_cast<uint32_t*>(work[l]), &to,
                      reinterpret_cast<uint32_t*>(work[l - 1]), &from, static_cast<float>(filter));
    }
    if (temp) {
        const ImgSize first = sizeOf(firstLevel);
        // Conversion back starts at firstLevel, so the level the chain was filtered from keeps its
        // original pixels and does not go through a round trip of formats.
        ImgBltLevels(levels + firstLevel, palette, format, nullptr, work + firstLevel, nullptr,
                     IMG_FORMAT_ARGB8888, nullptr, &first, lastLevel - firstLevel, 0, &path);
        MemFree(temp);
    }
    return lastLevel;
}
