#pragma once
// Runs one console command of the network diagnostic to its end and appends
// everything it writes (output and error streams, interleaved by whole lines)
// to the report. The command's first word names a tool of the system folder:
// it runs from that folder by its full path, never through the search path.

#include <cstdint>

#include "Base/rtl/Array.h"

// The process command line of a diagnostic command: the first word (letters,
// digits, '-' and '_' only) becomes "\"<systemDir>\\<word>.exe\"", the rest
// is kept as it stands. The application path (unquoted) goes to appPath.
// False when the command has no such first word.
bool DiagExecBuildCommandLine(const char16_t* systemDir, const char* command,
                              Array<char16_t>& commandLine, Array<char16_t>& appPath);

// The running of commands and threads below exists in the Windows builds only.

// Runs the command and appends "*--> <command> <--*\n" and its output; a
// failure to start appends "<call>() failed <error>\n<system text>", a nonzero
// exit code "'<command>' exit code <n>". cancelEvent (a Windows event handle,
// or null) ends the command early: it is terminated with exit code 1.
void DiagExecCommand(const char* command, Array<char>& report, void* cancelEvent);
// The same on a thread "Exec" of its own (the command is copied); returns the
// thread handle for the caller to wait on and close, or 0 after appending
// the failure text for "ThreadCreate". report must outlive the thread.
uintptr_t DiagExecAsync(const char* command, Array<char>& report, void* cancelEvent);

// Starts a program thread (ExeThreadCreate) that runs proc(context); returns
// its handle or 0. The diagnostic's threads hand their records over this way.
uintptr_t DiagThreadStart(void (*proc)(void* context), void* context, const char16_t* name);
