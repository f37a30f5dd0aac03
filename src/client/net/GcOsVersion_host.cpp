// Host stand-in: no Windows version to report.

#include "client/net/GcAuthCmd.h"

uint32_t GcOsVersionWord() { return 0; }
