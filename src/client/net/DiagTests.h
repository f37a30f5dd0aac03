#pragma once
// The network diagnostic's worker ("Diag") and its tests: it runs the six
// steps of DiagReport in order, reports each step's status to the window by
// posted messages, collects the report and writes it to the log path with
// CR LF line ends. One run at a time per process (Windows builds only).
//
//   DiagRunStart(window, path);   // the window's opening
//   ...                           // DIAG_MSG_* arrive at the window
//   DiagRunFinish();              // the window's destruction: cancel, wait, close

#include <cstdint>

#include "Base/rtl/Array.h"

// Messages the worker posts to the window (none when the window is 0).
enum : uint32_t {
    DIAG_MSG_END = 0x8000,     // end the dialog with result 0 (after a cancelled run)
    DIAG_MSG_STATUS = 0x8001,  // step wParam: lParam 0 "Testing...", else "Complete"
    DIAG_MSG_BUTTON = 0x8002,  // button state wParam
};

// Opens a run (cancel flag cleared, both events created) and starts the
// worker with the window (a window handle, or 0) and the log path.
void DiagRunStart(uintptr_t window, const char16_t* logPath);
// Sets the cancel flag and the cancel event.
void DiagCancel();
// Cancels, waits for the worker without limit and closes the run.
void DiagRunFinish();
// Waits for the worker to end by itself and closes the run.
void DiagRunWait();

// The single steps, for a run opened without a worker (DiagRunOpen) or from
// the worker itself. They append to report.
void DiagRunOpen();
void DiagRunClose();
void DiagRunStep(Array<char>& report, uint32_t step, uint32_t osClass);
void DiagTestExternal(Array<char>& report, const char* host);
void DiagTestServer(Array<char>& report, const char* host);
void DiagTestTrace(Array<char>& report, const char* host, uint32_t osClass);
void DiagTestDirectX(Array<char>& report);
// The operating-system class of this system.
uint32_t DiagSystemOsClass();
