// Windows test programs run under Wine on a virtual display: an unhandled
// exception there starts Wine's debugger, whose crash dialog waits for a click
// that never comes, and the test run hangs without output. Every test program
// reports the exception instead and stops with a failure code.

#include <windows.h>

#include <cstdio>

namespace {

LONG WINAPI pReportCrash(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    std::fflush(stdout);
    std::fprintf(stderr, "Unhandled exception 0x%08lx at %p: the test program stops\n",
                 static_cast<unsigned long>(r->ExceptionCode), r->ExceptionAddress);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Installed before main; a test of a program's own crash handler replaces it.
const bool s_installed = (SetUnhandledExceptionFilter(pReportCrash), true);

}  // namespace
