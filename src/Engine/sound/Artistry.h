#pragma once
// The outside music plug-in "ml_Zarvane.dll", found through the registry
// value MusicPath of HKEY_LOCAL_MACHINE\Software\MusicLink: loaded when the
// decode thread starts, it composes music from the music state record; a
// music stream starts it, the plug-in stream task reads its format and PCM
// data, and the stream reads its volume. The load state is the frame
// layer's MusicPluginState word (0 none, 1 found, 2 running, 3 playing).

#include <cstdint>

#include "Engine/sound/SndDevice.h"

// The plug-in's eight C entry points, in their order.
struct ArtistryApi {
    int (*initialize)();
    void (*destroy)();
    void (*setLogging)(int on);
    int (*start)(const uint32_t* musicState);
    void (*stop)();
    int (*getFormat)(SndWaveFormat* format);
    uint32_t (*getData)(uint8_t* buffer, uint32_t bytes);
    int32_t (*getVolume)();
};

bool ArtistryLoad();
void ArtistryUnload();
uint32_t ArtistryStartStream(const uint32_t* musicState);
void ArtistryStopStream(uint32_t id);
bool ArtistryGetStreamFormat(uint32_t id, SndWaveFormat* format);
uint32_t ArtistryReadStream(uint32_t id, uint8_t* buffer, uint32_t bytes);
int32_t ArtistryGetStreamVolume(uint32_t id);
uint32_t SndGetMusicPluginStatus();

// Test and fuzz seam: a table used in place of the library (null: the
// registry and the library). With a table, ArtistryLoad skips the registry.
void ArtistrySetApi(const ArtistryApi* api);

// The registered plug-in folder (empty when none); Windows reads the
// registry, other hosts have none.
bool ArtistryReadMusicPath(char16_t* out, uint32_t size);
