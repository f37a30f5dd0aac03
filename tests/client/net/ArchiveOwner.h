#pragma once
// The owner's side of an archive over a disk of the tests or the benchmarks.
// A Disk has an `ExeArchive* archive` and a Pump() that runs its queued
// requests and reports their completions to the archive.

#include <cstdint>

#include "client/net/ExeArchive.h"

// Opens the archive of fileSize bytes over io and lets the commit that a
// new or repaired archive starts complete; true when the archive is open.
template <class Disk>
bool ArchiveOwnerOpen(Disk& d, bool create, uint64_t fileSize, const ArchiveIo& io) {
    d.archive = nullptr;
    ExeArchiveOpen(create ? 1 : 0, fileSize, io, &d.archive);
    if (d.archive) d.Pump();
    return d.archive != nullptr;
}

// Runs what is queued and closes the archive; returns the end of used space,
// where the owner truncates the file.
template <class Disk>
uint64_t ArchiveOwnerClose(Disk& d) {
    d.Pump();
    uint64_t end = 0;
    ExeArchiveClose(d.archive, &end);
    d.archive = nullptr;
    return end;
}
