// The installation's territory as the installer stored it.
#include "platform/InInstall.h"

int32_t UiLanguageInstallTerritory() { return InGetTerritory(); }
