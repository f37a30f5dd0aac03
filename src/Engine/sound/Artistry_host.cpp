// Off Windows there is no registry: no plug-in is ever registered.
#include "Engine/sound/Artistry.h"

bool ArtistryReadMusicPath(char16_t* out, uint32_t size) {
    if (size) out[0] = 0;
    return false;
}
