#include "Engine/graphics/GrImage.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgFile.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgMem.h"

namespace {

// The image library's readers as one decoder: its sniff tries them in the
// file probe order.
bool pFileProbe(const void* data, uint32_t dataSize, uint32_t* format, uint32_t size[2],
                uint32_t* levels) {
    ImgFormat f;
    ImgSize s;
    if (!ImgFileSniff(static_cast<const uint8_t*>(data), dataSize, &f, &s, levels)) return false;
    *format = f;
    size[0] = s.width;
    size[1] = s.height;
    return true;
}

bool pFileDecode(const void* data, uint32_t dataSize, uint32_t format, const uint32_t size[2],
                 uint32_t levels, uint8_t* image, uint8_t* palette) {
    ImgFormat f;
    ImgSize s;
    uint32_t n;
    const auto* bytes = static_cast<const uint8_t*>(data);
    ImgCodecDecoder decode = ImgFileSniff(bytes, dataSize, &f, &s, &n);
    if (!decode) return false;
    decode(bytes, dataSize, format, &s, levels, reinterpret_cast<uint8_t**>(image),
           reinterpret_cast<uint32_t*>(palette));
    return true;
}

const GrImageDecoder kFileDecoders[] = {{"image files", pFileProbe, pFileDecode}};

// The image library's writers, one entry per extension it writes.
constexpr const char16_t* kWriterNames[] = {u"x.htex", u"x.httx", u"x.bmp", u"x.dcx",
                                            u"x.dds",  u"x.jpg",  u"x.pcx", u"x.psd",
                                            u"x.raw",  u"x.rle",  u"x.tga"};

template <int I>
bool pFileWrite(const uint8_t* image, const uint8_t* palette, uint32_t format,
                const uint32_t size[2], uint32_t levels, Array<uint8_t>* out) {
    const ImgSize s = {size[0], size[1]};
    return ImgFileEncode(kWriterNames[I], reinterpret_cast<uint8_t* const*>(image),
                         reinterpret_cast<const uint32_t*>(palette), format, &s, levels, out) != 0;
}

const GrImageWriter kFileWriters[] = {
    {"htex", pFileWrite<0>}, {"httx", pFileWrite<1>}, {"bmp", pFileWrite<2>},
    {"dcx", pFileWrite<3>},  {"dds", pFileWrite<4>},  {"jpg", pFileWrite<5>},
    {"pcx", pFileWrite<6>},  {"psd", pFileWrite<7>},  {"raw", pFileWrite<8>},
    {"rle", pFileWrite<9>},  {"tga", pFileWrite<10>}};

struct State {
    const GrImageDecoder* decoders = kFileDecoders;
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
    const char16_t* part = name;
    for (const char16_t* p = name; *p; ++p)
        if (*p == u'\\' || *p == u'/' || *p == u':') part = p + 1;
    const char16_t* ext = part;
    for (const char16_t* p = part; *p; ++p)
        if (*p == u'.') ext = p + 1;
    uint32_t n = 0;
    for (const char16_t* p = ext; *p; ++p) {
        if (n == 7 || *p > 0x7F) return false;
        char c = static_cast<char>(*p);
        out[n++] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    out[n] = 0;
    return true;
}

bool pEqual(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace

void GrImageSetCodecs(const GrImageDecoder* decoders, uint32_t decoderCount,
                      const GrImageWriter* writers, uint32_t writerCount) {
    State& s = pState();
    s = State();
    if (decoders) s.decoders = decoders, s.decoderCount = decoderCount;
    if (writers) s.writers = writers, s.writerCount = writerCount;
}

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
    for (uint32_t i = 0; i < s.decoderCount && !kind; ++i)
        if (s.decoders[i].probe(data, dataSize, &f, sz, &n)) kind = &s.decoders[i];
    if (!kind || f >= IMG_FORMAT_COUNT) return false;
    const ImgSize is = {sz[0], sz[1]};
    if (n == 0 || n > ImgCalcMipCount(&is)) n = ImgCalcMipCount(&is);

    const bool palettized = f == IMG_FORMAT_P8;
    uint8_t* block = nullptr;
    uint8_t* pal = nullptr;
    if (image || (format && palettized)) {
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
        for (uint32_t i = 0; i < 256; ++i)
            if (pal[4 * i + 3] != 0xFF) direct = IMG_FORMAT_ARGB8888;
        f = direct;
        if (image) {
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
    buffer->Clear();
    buffer->SetStep(65536);
    if (format == IMG_FORMAT_P8 && !palette) {
        ASSERTMSG(false, "GrImage: a palettized image needs its palette");
        return false;
    }
    char ext[8];
    if (!pExtension(fileName, ext)) return false;
    const State& s = pState();
    for (uint32_t i = 0; i < s.writerCount; ++i)
        if (pEqual(s.writers[i].extension, ext))
            return s.writers[i].write(static_cast<const uint8_t*>(image), palette, format, size,
                                      levels, buffer);
    return false;
}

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
    bool ok = FileWrite(file, bytes.Data(), bytes.Count()) != 0;
    HandleClose(file);
    return ok;
}
