#pragma once
// Music streams: background music played as streams from music files (or the
// music plug-in's generated music). At most one stream is audible; later
// requests queue behind it and replace it with fades. The module also keeps
// the music state that the game sets and scripts read. Game thread only.

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Engine/sound/SndMain.h"

using HMusic = HHandle;

// Request flags the module reads.
enum : uint32_t {
    SND_MUSIC_FILE_ONLY = 0x10000000,  // never the plug-in
    SND_MUSIC_KEEP = 0x8000,           // not interrupted by a newer request
};

// Sound parameters that mirror the music state record.
constexpr uint32_t SND_PARAM_MUSIC_STATE = 0x4dd95b92;
constexpr uint32_t SND_PARAM_MUSIC_VALUE = 0x9735747c;
constexpr uint32_t SND_PARAM_MUSIC_SELECTOR = 0x9f0460ba;

HMusic SndMusicPlay(const char16_t* name, const SndPlayParams* request);
bool SndMusicIsPlaying(HMusic music);
void SndMusicSetVolume(HMusic music, float volume);
// Ends every queued stream and fades the current one with its own fade time
// (the argument is the front end's stop-all fade, not used here).
void SndMusicStopAll(uint32_t fadeMs);
// The same with the fade time given, at most 3500 ms.
void SndMusicFadeOut(uint32_t fadeMs);
// Called when a group volume changes: group 3 is music.
void SndMusicRefreshVolume(uint32_t group);
void SndMusicUpdate();
void SndMusicShutdown();
// Releases the file data of destroyed streams; after the decode thread has
// stopped (every task is gone then).
void SndMusicReleaseData();

void SndSetMusicState(uint32_t state, uint32_t value);
uint32_t SndGetMusicState();
uint32_t SndGetMusicValue();
void SndSetMusicSelector(uint32_t value);
void SndSetMusicScriptValues(uint32_t a, uint32_t b, uint32_t c);
void SndMusicSyncParams(const uint32_t* state, const uint32_t* selector);
// The six-word record handed to the plug-in: {1, state, selector, a, b, c}.
const uint32_t* SndGetMusicStateRecord();

// Inspection for tests: streams queued (current first) and the current
// stream's state (0 opening, 1 waiting, 2 playing, 3 stopping, 4 done;
// 0xFFFFFFFF without one), its fade time and extra volume.
uint32_t SndMusicQueueLength();
uint32_t SndMusicCurrentState();
uint32_t SndMusicCurrentFadeMs();
int32_t SndMusicCurrentExtraVolume();
const char16_t* SndMusicCurrentName();
