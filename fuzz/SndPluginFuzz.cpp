// The music plug-in's format and data through a stand-in table: the input
// gives the format record and then, per data call, a 16-bit count the
// stand-in reports (possibly more than asked) and the bytes it writes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Base/rtl/Handle.h"
#include "Engine/sound/Artistry.h"
#include "Engine/sound/SndSeams.h"
#include "Engine/sound/SndThread.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0, g_at = 0;

int Init() { return 1; }
void Destroy() {}
void Logging(int) {}
int Start(const uint32_t*) { return 1; }
void Stop() {}
int Format(SndWaveFormat* f) {
    std::memset(f, 0, sizeof *f);
    std::memcpy(f, g_data, std::min<size_t>(g_size, 18));
    return g_size >= 18;
}
uint32_t Data(uint8_t* buffer, uint32_t bytes) {
    if (g_at + 2 > g_size) return 0;
    uint32_t reported = uint32_t(g_data[g_at] | g_data[g_at + 1] << 8);
    g_at += 2;
    // The stand-in writes only what fits; it may report more.
    size_t n = std::min<size_t>({bytes, reported, g_size - g_at});
    std::memcpy(buffer, g_data + g_at, n);
    g_at += n;
    return reported;
}
int32_t Volume() { return 0; }
const ArtistryApi kApi = {Init, Destroy, Logging, Start, Stop, Format, Data, Volume};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    g_data = data;
    g_size = size;
    g_at = 18;
    ArtistrySetApi(&kApi);
    if (!ArtistryLoad()) __builtin_trap();
    const uint32_t record[6] = {1, 0, 0, 0, 0, 0};
    HHandle task = nullptr;
    int32_t volume = 0;
    if (SndPluginStartStream(record, &task, &volume)) HandleClose(task);
    SndDecodeThreadStop();  // destroys the task; unloads the plug-in
    ArtistryLoad();
    uint32_t id = ArtistryStartStream(record);
    std::vector<uint8_t> buf(4096);
    for (uint32_t ask : {1u, 7u, 100u, 4096u}) {
        uint32_t got = ArtistryReadStream(id, buf.data(), ask);
        if (got > ask) __builtin_trap();
    }
    ArtistryUnload();
    ArtistrySetApi(nullptr);
    return 0;
}
