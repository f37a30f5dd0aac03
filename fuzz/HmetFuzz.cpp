// Model-effect files over arbitrary bytes: a file that passes the check
// converts in full, and neither step reads or writes outside it.
#include <cstddef>
#include <cstdint>

#include "Engine/model/MdlHmet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x4000) return 0;
    Array<uint8_t> file;
    file.Append(data, uint32_t(size));
    uint8_t* header = nullptr;
    if (!HmetCheck(&file, &header)) {
        if (header != nullptr) __builtin_trap();
        return 0;
    }
    if (header != file.Data()) __builtin_trap();
    if (!ModelEffectsConvertStages(header, file.Count())) __builtin_trap();
    return 0;
}
