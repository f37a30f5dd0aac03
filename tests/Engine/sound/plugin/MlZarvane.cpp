// A stand-in for the outside music plug-in: the eight C entry points over a
// fixed 22050 Hz stereo format, handing out at most 64 bytes of a ramp per
// call so that readers must ask again.
#include <cstdint>
#include <cstring>

namespace {
int g_running = 0;
uint8_t g_next = 0;
}  // namespace

#define ML_EXPORT extern "C" __declspec(dllexport)

ML_EXPORT int ArtistryInitialize() { return 1; }
ML_EXPORT void ArtistryDestroy() { g_running = 0; }
ML_EXPORT void ArtistrySetLogging(int) {}
ML_EXPORT int ArtistryStart(const uint32_t* record) {
    g_running = record && record[0] == 1;
    return g_running;
}
ML_EXPORT void ArtistryStop() { g_running = 0; }
ML_EXPORT int ArtistryGetFormat(void* format) {
    // WAVEFORMATEX: PCM, 2 channels, 22050 Hz, 88200 bytes/s, align 4, 16 bits.
    const uint16_t tag = 1, channels = 2, align = 4, bits = 16, extra = 0;
    const uint32_t rate = 22050, avg = 88200;
    auto* p = static_cast<uint8_t*>(format);
    std::memcpy(p, &tag, 2);
    std::memcpy(p + 2, &channels, 2);
    std::memcpy(p + 4, &rate, 4);
    std::memcpy(p + 8, &avg, 4);
    std::memcpy(p + 12, &align, 2);
    std::memcpy(p + 14, &bits, 2);
    std::memcpy(p + 16, &extra, 2);
    return 1;
}
ML_EXPORT uint32_t ArtistryGetData(uint8_t* buffer, uint32_t bytes) {
    if (!g_running) return 0;
    uint32_t n = bytes < 64 ? bytes : 64;
    for (uint32_t i = 0; i < n; ++i) buffer[i] = g_next++;
    return n;
}
ML_EXPORT int32_t ArtistryGetVolume() { return -250; }
