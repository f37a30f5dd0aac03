// The TGA probe and decoder over arbitrary bytes.
#include "Engine/graphics/Img/ImgTga.h"
#include "ImgFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ImgFuzzOne(ImgTgaParseHeader, ImgTgaDecode, data, size);
}
