// The whole-file decode of a sound's data on arbitrary bytes, "AMP" trim
// headers and their counts included, into a mute-device buffer with a level
// meter; plus the stream decision on the same bytes.
#include <cstddef>
#include <cstdint>

#include "Engine/sound/SndDevice.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndFilter.h"
#include "Engine/sound/SndMain.h"
#include "Engine/sound/SndThread.h"

namespace {

bool pStart() {
    static const SndDevices devices{nullptr, nullptr, SndMuteDevice, nullptr, nullptr};
    SndSetDevices(&devices);
    SndSetDevice(SND_DEVICE_MUTE);
    SndInit(1);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = pStart();
    (void)started;
    if (size < 2 || size > 0x40000) return 0;
    // Byte 0: loop flag (bit 0), level meter (bit 1); the rest is the file.
    uint32_t flags = (data[0] & 1) ? 0x10 : 0;
    SndFilter* filter = (data[0] & 2) ? SndFilterCreate(0) : nullptr;
    const uint8_t* file = data + 1;
    uint32_t n = static_cast<uint32_t>(size - 1);
    SndShouldStream(file, n, flags);
    uint32_t bytes = 0;
    SndWaveFormat fmt{};
    SndBuffer b = SndDecodeWholeNow(file, n, flags, filter, &bytes, &fmt);
    if ((b == nullptr) != (bytes == 0)) __builtin_trap();
    if (b) SndGetDevice()->ReleaseSound(b);
    if (filter) {
        float level = 0.0f;
        SndFilterSetStep(filter, 7);
        for (int i = 0; i < 4; ++i) filter->GetLevel(&level);
        if (level < 0.0f || level > 0.4f) __builtin_trap();
        SndFilterRelease(filter);
    }
    return 0;
}
