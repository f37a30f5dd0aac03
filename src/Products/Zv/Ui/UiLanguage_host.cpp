// Host stand-in: host builds install nothing, so no territory is stored.
#include <cstdint>

#include "Products/Zv/Ui/UiLanguage.h"

int32_t UiLanguageInstallTerritory() { return -1; }
