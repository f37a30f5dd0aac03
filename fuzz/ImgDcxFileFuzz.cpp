// The DCX probe and decoder over arbitrary bytes.
#include "Engine/graphics/Img/ImgDcx.h"
#include "ImgFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ImgFuzzOne(ImgDcxParseHeader, ImgDcxDecode, data, size);
}
