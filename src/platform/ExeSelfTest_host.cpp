// Telling the user about a failed processor and memory check, on a host
// without message boxes: the line goes to the log and to standard error.

#include <cstdio>
#include <cstdlib>

#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "platform/ExeSelfTest.h"
#include "platform/ExeThread.h"

void ExeHardwareFail() {
    char text[512];
    StrPrintfA(text, sizeof(text),
               "%s detected a possible hardware malfunction. This may be due to a faulty or "
               "overheating processor "
               "or memory chip. The application will now terminate.",
               ExeGetAppName());
    LogPrintfA(kLogError, "%s", text);
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    std::_Exit(1);
}
