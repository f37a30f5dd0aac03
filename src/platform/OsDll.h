#pragma once
// Libraries loaded by name at run time. Every optional or late-bound system
// library (debug help, Direct3D, DirectSound, GDI+, IMM32, the portal and
// music plug-ins) is reached through here: a missing library or entry point
// is a null result and one log line, never a failed start.
//
//   HOsDll lib = OsDllLoad("DbgHelp.dll");
//   auto write = OsDllProc<WriteDumpProc>(lib, "MiniDumpWriteDump");
//   if (write) write(...);
//   OsDllFree(lib);

#include <cstdint>

struct OsDll;
using HOsDll = OsDll*;

// The first step of the program: libraries that any code loads by bare name
// (this module's callers and the libraries they pull in) are looked for in
// the system folder and the program's folder only, never in the current
// folder. Off Windows: nothing.
void OsDllRestrictSearch();
// Loads the library; null (with a log line naming it) when it is missing. A
// bare name loads from the system folder when the library is there (every
// system library), else from the program's folder; a path loads as given.
// Off Windows there are no libraries to load: always null.
HOsDll OsDllLoad(const char* name);
// Loads the library file at a full path; null on failure with the system's
// error in *error (not logged: the caller names what failed).
HOsDll OsDllLoadPath(const char16_t* path, uint32_t* error);
// Loads the library file of that name from the program's own folder by its
// full path (never through the search path); null (with a log line naming
// it) when it is missing. Off Windows: always null.
HOsDll OsDllLoadFromProgramDir(const char* name);
// The entry point, or null (with a log line) when the library lacks it.
void* OsDllSymbol(HOsDll lib, const char* name);
// The entry point exported under an ordinal (1..65535), or null (with a log
// line) when the library lacks it.
void* OsDllSymbolOrdinal(HOsDll lib, uint32_t ordinal);
// Releases one load; null is ignored.
void OsDllFree(HOsDll lib);

// The entry point as the given function pointer type.
template <class T>
T OsDllProc(HOsDll lib, const char* name) {
    return reinterpret_cast<T>(OsDllSymbol(lib, name));
}
