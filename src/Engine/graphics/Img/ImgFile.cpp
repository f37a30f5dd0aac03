/*
 * Chooses the codec for an image file: by content when reading, by file name when writing.
 * ImgFileSniff runs the probes of ImgSniffOrder in turn and hands back the matching decoder, while
 * ImgFileEncode finds a writer through the name's extension and runs it into the output array.
 * Both work from constant tables, so a new format means a new table entry.
 */
#include "Engine/graphics/Img/ImgFile.h"

#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgDcx.h"
#include "Engine/graphics/Img/ImgDds.h"
#include "Engine/graphics/Img/ImgBmp.h"
#include "Engine/graphics/Img/ImgHtex.h"
#include "Engine/graphics/Img/ImgJpeg.h"
#include "Engine/graphics/Img/ImgPcx.h"
#include "Engine/graphics/Img/ImgPsd.h"
#include "Engine/graphics/Img/ImgTga.h"

namespace {

void pImgHtexDecode(const uint8_t* data, uint32_t dataSize, ImgFormat format, const ImgSize* size,
                    uint32_t levels, uint8_t** levelTable, uint32_t* palette) {
    ImgHtexDecode(data, dataSize, format, size, levels, levelTable, palette);
}

struct WriterEntry {
    const char* extension;
    ImgCodecWriter writer;
};

// Extensions must be in lower case here, because pEqualNoCase lowers only the file name's side.
// The jpg and raw writers have no counterpart in ImgSniffOrder.
const WriterEntry kWriters[] = {
    {"htex", ImgHtexWrite}, {"httx", ImgHttxWrite},  {"bmp", ImgBmpWrite}, {"dcx", ImgDcxWrite},
    {"dds", ImgDdsWrite},   {"jpg", ImgJpegWrite},   {"pcx", ImgPcxWrite}, {"psd", ImgPsdWrite},
    {"raw", ImgRawWrite},   {"rle", ImgBmpWriteRle}, {"tga", ImgTgaWrite},
};

char16_t pLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool pEqualNoCase(const char16_t* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (pLower(*a) != char16_t(uint8_t(*b))) return false;
    // Both strings must end together, so neither "tg" nor "tgax" matches "tga".
    return *a == 0 && *b == 0;
}

}  // namespace

const ImgCodec ImgSniffOrder[IMG_SNIFF_COUNT] = {
    {"HTEX", ImgHtexProbe, pImgHtexDecode},   {"DDS", ImgDdsProbe, ImgDdsDecode},
    {"BMP", ImgBmpParseHeader, ImgBmpDecode}, {"DCX", ImgDcxParseHeader, ImgDcxDecode},
    {"PCX", ImgPcxParseHeader, ImgPcxDecode}, {"PSD", ImgPsdParseHeader, ImgPsdDecode},
    {"TGA", ImgTgaParseHeader, ImgTgaDecode},
};

ImgCodecDecoder ImgFileSniff(const uint8_t* data, uint32_t dataSize, ImgFormat* format,
                             ImgSize* size, uint32_t* levels) {
    if (!data) return nullptr;
    for (const ImgCodec& codec : ImgSniffOrder) {
        // The first probe to accept settles the matter: if its numbers fail the check below, the
        // result is null and later codecs are not tried. The outputs are meaningful only with a
        // non-null result.
        if (!codec.probe(data, dataSize, format, size, levels)) continue;
        // Whatever a probe lets through, the caller allocates from these numbers.
        if (size->width == 0 || size->height == 0 || size->width > IMG_FILE_MAX_SIDE ||
            size->height > IMG_FILE_MAX_SIDE || *levels == 0 || *levels > ImgCalcMipCount(size))
            return nullptr;
        return codec.decode;
    }
    return nullptr;
}

const char16_t* ImgFileGetExtension(const char16_t* name) {
    const char16_t* dot = nullptr;
    for (const char16_t* p = name; *p; ++p) {
        if (*p == u'.') dot = p;
        // A separator drops a dot found in a folder name. "a.b/c" therefore has no extension and
        // comes back whole, whereas a bare "tga" comes back as "tga" and does select a writer.
        if (*p == u'\\' || *p == u'/') dot = nullptr;
    }
    return dot ? dot + 1 : name;
}

ImgCodecWriter ImgFileFindWriter(const char16_t* name) {
    const char16_t* ext = ImgFileGetExtension(name);
    for (const WriterEntry& w : kWriters)
        if (pEqualNoCase(ext, w.extension)) return w.writer;
    return nullptr;
}

uint32_t ImgFileEncode(const char16_t* name, uint8_t* const* levelTable, const uint32_t* palette,
                       ImgFormat format, const ImgSize* size, uint32_t levels,
                       Array<uint8_t>* out) {
    // The array is reset before anything can fail, so earlier content does not survive a refused
    // call.
    out->Clear();
    out->SetStep(65536);
    ImgCodecWriter writer = ImgFileFindWriter(name);
    if (!writer || size->width == 0 || size->height == 0) return 0;
    return writer(levelTable, palette, format, size, ImgCalcNormalizeLevels(size, levels), out);
}
