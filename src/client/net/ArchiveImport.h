#pragma once
// Copies the stored files of one archive into another in their stored form,
// reading the source in offset order and putting each file in place under
// its ids once all its streams have arrived.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "client/net/ExeFile.h"

// Returns 0 to cancel, nonzero to go on.
using ExeFileImportProgressProc = uint32_t (*)(void* context, uint64_t done, uint64_t total);

enum : uint8_t {
    IMPORT_COPY = 1,
    IMPORT_PLACE = 2,
};

// records: the source's streams (ExeFileEnumStreams); sorted and their flags
// overwritten here.
void ExeFileImport(CArchiveFile* source, CArchiveFile* target, Array<ArchiveStreamRec>* records,
                   ExeFileImportProgressProc progress, void* context, uint32_t* cancelled);
