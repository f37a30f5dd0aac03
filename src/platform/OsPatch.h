#pragma once
// Self-update: replaces the program's own executable while it runs. The new
// image is written beside the program as ".tmp" and started; the old process
// exits. The copy writes itself over the real ".exe", starts it and exits;
// the real program then clears the leftovers. The mutex "HV-Mutex-OsPatch"
// makes each step wait until the previous process has gone.
//
//   if (!OsPatchFinish(verify)) return 0;    // early at every start
//   ...
//   if (OsPatchRun(data, size, path, 0))     // a verified newer image
//       return 0;                            // the new process takes over
//
// Only an image that passed the download front end's signature check may be
// handed to OsPatchRun. The copy checks the bytes it is about to install
// once more with the same check, since the file may have been changed after
// the old program wrote it: an image that fails is not installed, and the
// copy runs on as the program.

#include <cstdint>

#include "Base/rtl/Array.h"

// Writes data (size 0: none) beside target (null or missing: the running
// executable) and starts it; nonzero when started. Failing to write or start
// the patch is fatal.
uint32_t OsPatchRun(const void* data, uint32_t size, const char16_t* target, uint32_t image);
// The check of an image before it is installed: 0 when it may be installed
// (the download front end's signature check answers so).
using OsPatchVerifyProc = uint32_t (*)(const uint8_t* image, uint32_t size);
// false when this process started the real executable and must exit.
bool OsPatchFinish(OsPatchVerifyProc verify);
void OsPatchLock();
void OsPatchUnlock();

// Steps, also for tests. OsPatchOpen returns the Windows file handle (as a
// pointer-sized value; INVALID_HANDLE_VALUE on failure).
bool OsPatchWriteFile(const char16_t* path, const void* data, uint32_t size, uint32_t waitMs);
void* OsPatchOpen(const char16_t* path, bool forWrite, uint32_t waitMs);
bool OsPatchReadFile(const char16_t* path, Array<uint8_t>* out);
bool OsPatchExecute(const char16_t* program, uint32_t image);
// The finishing step for an executable at exePath (OsPatchFinish passes the
// running program's own path).
bool OsPatchFinishFor(const char16_t* exePath, OsPatchVerifyProc verify);
// The arguments part of a command line: after the quoted program name, or
// from the first space on.
const char16_t* OsPatchCommandArgs(const char16_t* commandLine);
