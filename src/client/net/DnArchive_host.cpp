// The host build keeps the archive in the current folder and has no
// files-by-id handle over it.
#include "Base/rtl/Str.h"
#include "client/net/DnApi.h"

void DnArchivePath(char16_t* out, uint32_t size) { StrCopyW(out, u"Zv.dat", size); }

HArchive DnArchiveAttach(CArchiveFile*) { return nullptr; }
