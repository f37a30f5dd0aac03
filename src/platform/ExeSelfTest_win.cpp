// Telling the user about a failed processor and memory check.

#include <windows.h>

#include "Base/rtl/Str.h"
#include "platform/ExeSelfTest.h"
#include "platform/ExeThread.h"

void ExeHardwareFail() {
    const char* app = ExeGetAppName();
    // The support page about hardware faults, when there is a product to name.
    if (app != nullptr && app[0] != 0) {
        if (ExeWebPageProc open = ExeGetWebPageProc()) open(7);
    }
    char text[512];
    StrPrintfA(text, sizeof(text),
               "%s detected a possible hardware malfunction. This may be due to a faulty or "
               "overheating processor "
               "or memory chip. The application will now terminate.",
               app);
    MessageBoxA(nullptr, text, app, MB_TASKMODAL);
    TerminateProcess(GetCurrentProcess(), 1);
    ExitProcess(1);
}
