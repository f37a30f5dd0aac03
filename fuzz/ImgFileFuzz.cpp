// The whole probe chain of image files over arbitrary bytes, as the loader
// uses it, cube maps included.
#include "Engine/graphics/Img/ImgDds.h"
#include "ImgFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    ImgFormat format;
    ImgSize imgSize;
    uint32_t levels;
    ImgCodecDecoder decode = ImgFileSniff(data, uint32_t(size), &format, &imgSize, &levels);
    if (!decode) return 0;
    ImgFuzzDecode(decode, data, uint32_t(size), format, imgSize, levels);
    uint32_t kind;
    if (ImgDdsParseHeader(data, uint32_t(size), &format, &imgSize, &levels, &kind) &&
        kind == IMG_DDS_CUBE) {
        ImgImage** cube = ImgCubeAlloc(format, &imgSize, levels);
        if (cube) {
            uint8_t** const faces[6] = {cube[0], cube[1], cube[2], cube[3], cube[4], cube[5]};
            ImgDdsDecodeCube(data, uint32_t(size), format, &imgSize, levels, faces);
            MemFree(cube);
        }
    }
    return 0;
}
