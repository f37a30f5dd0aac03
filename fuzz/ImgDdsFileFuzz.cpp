// The DDS probe and decoder over arbitrary bytes.
#include "Engine/graphics/Img/ImgDds.h"
#include "ImgFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return ImgFuzzOne(ImgDdsProbe, ImgDdsDecode, data, size);
}
