// Host stand-in: the host builds install nothing.
#include "platform/InInstall.h"

uint32_t InInstallTo(const void*, uint32_t, const char16_t*, uint32_t) { return 0; }
