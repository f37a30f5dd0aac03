// The PSD probe and decoder over arbitrary bytes.
#include "Engine/graphics/Img/ImgPsd.h"
#include "ImgFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ImgFuzzOne(ImgPsdParseHeader, ImgPsdDecode, data, size);
}
