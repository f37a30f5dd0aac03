// The installation's territory as the installer stored it.
#include "Products/Zv/Ui/UiLanguage.h"
#include "platform/InInstall.h"

int32_t UiLanguageInstallTerritory() { return InGetTerritory(); }
