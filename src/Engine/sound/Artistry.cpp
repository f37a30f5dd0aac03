#include "Engine/sound/Artistry.h"

#include <string>

#include "Base/rtl/EdAssert.h"
#include "Engine/sound/MusicPlugin.h"
#include "platform/OsDll.h"

namespace {

struct ArtistryState {
    HOsDll lib = nullptr;
    ArtistryApi api{};
    bool resolved = false;
    const ArtistryApi* override = nullptr;
    uint32_t streamId = 0;
    uint32_t lastId = 0;
};

ArtistryState& State() {
    static ArtistryState s;
    return s;
}

const char* const kEntries[] = {"ArtistryInitialize", "ArtistryDestroy",  "ArtistrySetLogging",
                                "ArtistryStart",      "ArtistryStop",     "ArtistryGetFormat",
                                "ArtistryGetData",    "ArtistryGetVolume"};
static_assert(sizeof kEntries / sizeof kEntries[0] == sizeof(ArtistryApi) / sizeof(void*),
              "one name per entry point");

bool Current(uint32_t id) { return id != 0 && id == State().streamId; }

}  // namespace

void ArtistrySetApi(const ArtistryApi* api) { State().override = api; }

bool ArtistryLoad() {
    ArtistryState& s = State();
    MusicPluginState = MUSIC_PLUGIN_NONE;
    if (s.override) {
        MusicPluginState = MUSIC_PLUGIN_FOUND;
        s.api = *s.override;
    } else {
        char16_t folder[512];
        if (!ArtistryReadMusicPath(folder, 512) || !folder[0]) return false;
        MusicPluginState = MUSIC_PLUGIN_FOUND;
        std::string path;
        for (const char16_t* p = folder; *p; ++p) path += char(*p < 0x100 ? *p : '?');
        if (path.back() != '\\' && path.back() != '/') path += '\\';
        path += "ml_Zarvane.dll";
        s.lib = OsDllLoad(path.c_str());
        if (!s.lib) {
            ArtistryUnload();
            return false;
        }
        void** slots = reinterpret_cast<void**>(&s.api);
        for (size_t i = 0; i < sizeof kEntries / sizeof kEntries[0]; ++i) {
            slots[i] = OsDllSymbol(s.lib, kEntries[i]);
            if (!slots[i]) {
                ArtistryUnload();
                return false;
            }
        }
    }
    s.resolved = true;
    if (!s.api.initialize || !s.api.initialize()) {
        ArtistryUnload();
        return false;
    }
    MusicPluginState = MUSIC_PLUGIN_LOADED;
    return true;
}

void ArtistryUnload() {
    ArtistryState& s = State();
    if (s.resolved && s.api.destroy) s.api.destroy();
    s.api = ArtistryApi{};
    s.resolved = false;
    s.streamId = 0;
    if (s.lib) OsDllFree(s.lib);
    s.lib = nullptr;
    if (MusicPluginState != MUSIC_PLUGIN_FOUND) MusicPluginState = MUSIC_PLUGIN_NONE;
}

uint32_t ArtistryStartStream(const uint32_t* musicState) {
    ArtistryState& s = State();
    if (!s.resolved || MusicPluginState < MUSIC_PLUGIN_LOADED) return 0;
    ASSERTMSG(s.api.start, "Artistry: start entry not resolved");
    if (!s.api.start(musicState)) return 0;
    MusicPluginState = MUSIC_PLUGIN_PLAYING;
    s.streamId = ++s.lastId;
    return s.streamId;
}

void ArtistryStopStream(uint32_t id) {
    ArtistryState& s = State();
    if (!Current(id)) return;
    ASSERTMSG(s.api.stop, "Artistry: stop entry not resolved");
    s.api.stop();
    s.streamId = 0;
    MusicPluginState = MUSIC_PLUGIN_LOADED;
}

bool ArtistryGetStreamFormat(uint32_t id, SndWaveFormat* format) {
    ArtistryState& s = State();
    if (!Current(id)) return false;
    ASSERTMSG(s.api.getFormat, "Artistry: format entry not resolved");
    return s.api.getFormat(format) != 0;
}

uint32_t ArtistryReadStream(uint32_t id, uint8_t* buffer, uint32_t bytes) {
    ArtistryState& s = State();
    if (!Current(id)) return 0;
    ASSERTMSG(s.api.getData, "Artistry: data entry not resolved");
    uint32_t done = 0;
    while (done < bytes) {
        uint32_t got = s.api.getData(buffer + done, bytes - done);
        if (got == 0) break;
        // A plug-in that reports more than it was asked for is taken at the
        // size asked: the count must not run past the buffer.
        if (got > bytes - done) got = bytes - done;
        done += got;
    }
    return done;
}

int32_t ArtistryGetStreamVolume(uint32_t id) {
    ArtistryState& s = State();
    if (!Current(id)) return 0;
    ASSERTMSG(s.api.getVolume, "Artistry: volume entry not resolved");
    return s.api.getVolume();
}

uint32_t SndGetMusicPluginStatus() { return MusicPluginState; }
