// The OS version word that the auth server receives after a login.

#include <windows.h>

#include "client/net/GcAuthCmd.h"

uint32_t GcOsVersionWord() { return uint32_t(GetVersion()); }
