// Host stand-in: host builds install nothing, so no territory is stored.
#include <cstdint>

int32_t UiLanguageInstallTerritory() { return -1; }
