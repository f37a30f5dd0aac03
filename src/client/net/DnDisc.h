#pragma once
// The install of the data archive from installation discs: each disc holds a
// "CDROM.ini" beside its data folder (section "CDROM": "Bytes" this disc's
// and all discs' bytes, "Disc" this disc's number and the disc count,
// "Chapter") and the archive "Zv.dat", "Zv2.dat", ... in the data folder,
// whose stored files are imported into the local archive behind the disc
// install window, prompting for each disc in turn.

#include <cstdint>
#include <vector>

class CArchiveFile;

// Installs from the source folder that the install recorded ("CD"); true when
// there is none or every disc was imported, false when the user cancelled.
bool DnArchiveInstallFromDisc();
// The same from a given source folder into a given archive (the install
// source's reader and the chapter record are the front end's hooks).
bool DnDiscInstall(const char16_t* source, CArchiveFile* target);

// The percentage shown while importing disc bytes: done of total of this
// disc, with the bytes of the earlier discs, of all discs' bytes.
uint32_t DnDiscPercent(uint64_t done, uint64_t total, uint32_t discBytes, uint64_t earlierBytes,
                       uint32_t allBytes);

// Per platform: the install source ("CD" of the install key; empty when
// none) and the record of an installed chapter.
void DnDiscGetSource(char16_t* out, uint32_t size);
void DnDiscSetChapter(uint32_t chapter);
// The full, normalised form of a path (the file layer accepts no other);
// false when it has none.
bool DnDiscFullPath(char16_t* out, const char16_t* path, uint32_t size);
// Reads a whole small file (a disc's description); false when it cannot.
bool DnDiscReadFile(const char16_t* path, std::vector<uint8_t>* out);
// The front end's error display: the error dialog (the host build logs).
void DnDiscShowError(const char* text);
