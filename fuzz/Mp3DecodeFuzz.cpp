// Feeds arbitrary bytes to the MP3 front: Mp3Open, then Mp3Decode frame by
// frame into outputs of varying room until the end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/sound/Mp3Api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x100000) return 0;
    Mp3Init();
    // Byte 0 picks the output room: from less than a frame to several frames.
    uint32_t room = 64u + (uint32_t(data[0]) << 6);
    Mp3State st{};
    SndWaveFormat fmt{};
    if (Mp3Open(&st, data + 1, static_cast<uint32_t>(size - 1), &fmt)) {
        if (fmt.channels != 1 && fmt.channels != 2) __builtin_trap();
        std::vector<uint8_t> out(room);
        for (uint32_t guard = 0; guard < 100000; ++guard) {
            uint8_t* p = out.data();
            uint32_t left = room;
            int32_t rc = Mp3Decode(&st, &p, &left);
            if (rc == 0) break;
            if (left > room || p != out.data() + (room - left)) __builtin_trap();
        }
    }
    Mp3Close(&st);
    return 0;
}
