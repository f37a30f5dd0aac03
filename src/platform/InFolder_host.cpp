// Host stand-in: the host builds have no install registry and no folder
// dialog; every folder can take the installation.
#include "Base/rtl/Str.h"
#include "platform/InFolder.h"

void InFolderGetDefault(uint32_t n, char16_t* path) {
    if (n) path[0] = 0;
}

uint32_t InFolderBrowse(uint32_t, char16_t*) { return 0; }

uint32_t InFolderCheck(void*, uint32_t, char16_t*) { return 1; }
