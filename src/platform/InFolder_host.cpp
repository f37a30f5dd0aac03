// Host stand-in: the host builds have no install registry; the program's own
// folder is the install folder.
#include "Base/rtl/Str.h"
#include "platform/InFolder.h"

void InFolderGetDefault(uint32_t n, char16_t* path) {
    if (n) path[0] = 0;
}
