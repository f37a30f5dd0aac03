/*
 * Reads the plug-in folder from the machine registry; a missing, non-string or oversized value
 * leaves an empty string and returns false.
 */
#include <windows.h>

#include "Engine/sound/Artistry.h"

bool ArtistryReadMusicPath(char16_t* out, uint32_t size) {
    if (!size) return false;
    out[0] = 0;
    DWORD bytes = DWORD(size * sizeof(char16_t));
    LSTATUS rc = RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\MusicLink", L"MusicPath",
                              RRF_RT_REG_SZ, nullptr, out, &bytes);
    if (rc != ERROR_SUCCESS) {
        out[0] = 0;
        return false;
    }
    out[size - 1] = 0;
    return out[0] != 0;
}
