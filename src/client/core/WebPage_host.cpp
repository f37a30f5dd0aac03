// Off Windows there is no browser to hand addresses to.

#include "client/core/WebPage.h"

void OsUrlOpen(uint32_t) {}
void OsUrlOpenAnsi(const char*) {}
void OsUrlOpenWide(const char16_t*) {}

// Off Windows there is no user locale to read a country from.
int32_t OsGetCountryGroup() { return -1; }
