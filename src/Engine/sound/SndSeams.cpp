#include "Engine/sound/SndSeams.h"

#include "Engine/sound/Artistry.h"
#include "Engine/sound/SndThread.h"

void SndPluginReady() { ArtistryLoad(); }
void SndPluginShutdown() { ArtistryUnload(); }
bool SndPluginInstalled() { return SndGetMusicPluginStatus() >= 2; }

bool SndPluginStartStream(const uint32_t* record, HHandle* task, int32_t* volume) {
    uint32_t id = ArtistryStartStream(record);
    if (!id) return false;
    // A format without a byte rate or block size cannot be streamed: the
    // music then plays from its file.
    SndWaveFormat f{};
    if (!ArtistryGetStreamFormat(id, &f) || !f.avgBytesPerSec || !f.blockAlign) {
        ArtistryStopStream(id);
        return false;
    }
    *task = SndStreamStart(id);
    *volume = ArtistryGetStreamVolume(id);
    return true;
}
