// The BMP probe and decoder over arbitrary bytes.
#include "Engine/graphics/Img/ImgBmp.h"
#include "ImgFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ImgFuzzOne(ImgBmpParseHeader, ImgBmpDecode, data, size);
}
