// The reverb environment file on arbitrary bytes read as 16-bit
// little-endian profile text: load, check every record lies where the
// blend can use it, reset and free.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/sound/SndEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x20000) return 0;
    std::vector<char16_t> text;
    text.push_back(char16_t(0xFEFF));
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | data[i + 1] << 8));
    SndEnvironmentLoadText(text.data(), static_cast<uint32_t>(text.size()));
    for (uint32_t i = 0; i < SndEnvironmentCount(); ++i)
        if (!SndEnvironmentGet(i)) __builtin_trap();
    SndEnvironmentUpdate();
    SndEnvironmentReset();
    SndEnvironmentsFree();
    if (SndEnvironmentCount() != 0) __builtin_trap();
    return 0;
}
