// Host stand-in: the host builds run only tests and fuzz targets, which bring
// their own file providers, so no folder is made or listed on the host disk.

#include "platform/OsPath.h"

uint32_t PathCreateDirectory(const char16_t*, uint32_t) { return PATH_CREATE_FAILED; }

void PathFindFiles(Array<PathFindRecord>* records, const char16_t*, uint32_t) { records->Clear(); }
