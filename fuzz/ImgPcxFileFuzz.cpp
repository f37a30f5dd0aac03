// The PCX probe and decoder over arbitrary bytes.
#include "Engine/graphics/Img/ImgPcx.h"
#include "ImgFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ImgFuzzOne(ImgPcxParseHeader, ImgPcxDecode, data, size);
}
