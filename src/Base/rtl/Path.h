#pragma once
// Path manipulation on 16-bit paths. Both '\' and '/' separate; results use
// '\'. Taking a path apart (PathSplit) and building one (PathMake) is done
// character by character here; the routines that need the operating system
// (full paths, folders, directories, file search) live in platform/OsPath.h.
//
// Every routine that writes a path takes the destination's size n in
// characters (terminator included) and always terminates.

#include <cstdint>

constexpr uint32_t PATH_MAX_CHARS = 260;   // the working limit of a path
constexpr uint32_t PATH_PART_CHARS = 256;  // a part of PathSplit, terminator included

// Splits path into the drive (a UNC root \\server\share, or a drive letter
// and colon), the directory (ending with its separator), the name and the
// extension (from the last '.' of the name). Outputs may be null and hold
// PATH_PART_CHARS characters; none may be the path itself.
void PathSplit(const char16_t* path, char16_t* drive, char16_t* dir, char16_t* name, char16_t* ext);
// Joins the parts (any may be null or empty) into out, turning '/' into '\':
// the drive, the dir with a separator after it, the name without one
// leading separator and the extension with a '.' before it.
void PathMake(char16_t* out, uint32_t size, const char16_t* drive, const char16_t* dir,
              const char16_t* name, const char16_t* ext);

// The name part of path (after the last '\', '/' or ':'); *end (when not
// null) receives the terminator.
const char16_t* PathFindFileName(const char16_t* path, const char16_t** end = nullptr);
// The last '.' of the name part, or the terminator.
const char16_t* PathFindExtension(const char16_t* path);
// The character after the next separator at or after p, or the terminator.
const char16_t* PathNextComponent(const char16_t* p);
// Length of the leading components that a and b share (A-Z folded).
uint32_t PathCommonPrefix(const char16_t* a, const char16_t* b);
// True for an empty path and one that neither starts with a separator nor
// has ':' as its second character.
bool PathIsRelative(const char16_t* path);

// OsPathMakeRelative base flag: the base names a directory.
constexpr uint32_t PATH_REL_BASE_IS_DIR = 2;
// The relative path from base to target ("..\t\u.tga", ".\t.tga"); false
// when they share no leading component or the result does not fit.
bool OsPathMakeRelative(char16_t* out, uint32_t baseFlags, const char16_t* base,
                        uint32_t targetFlags, const char16_t* target, uint32_t size);

// dir and file joined with one separator; dst may be dir or file.
void PathCombine(char16_t* dst, const char16_t* dir, const char16_t* file, uint32_t n);
// Drive and directory of src, ending with its separator.
void PathGetDir(char16_t* dst, const char16_t* src, uint32_t n);
// src without its extension.
void PathRemoveExtension(char16_t* dst, const char16_t* src, uint32_t n);
// src with ext (with or without its dot) as the extension.
void PathSetExtension(char16_t* dst, const char16_t* src, const char16_t* ext, uint32_t n);
// src unchanged when it has an extension, else src with ext.
void PathSetDefaultExtension(char16_t* dst, const char16_t* src, const char16_t* ext, uint32_t n);
