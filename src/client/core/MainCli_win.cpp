// The platform steps of start-up and shutdown in the Windows build, and the
// body of the process entry.

#include <windows.h>

#include "Base/rtl/Log.h"
#include "client/core/MainCli.h"
#include "client/core/Param.h"
#include "client/core/WebPage.h"
#include "platform/ExeApi.h"
#include "Base/rtl/Token.h"
#include "platform/ExeThread.h"
#include "platform/OsCmd.h"
#include "platform/OsInput.h"
#include "platform/OsPath.h"

namespace {

// The install integration does not exist yet: the user folder stands in as
// the program's own folder.
void pUserDir(char16_t* out, uint32_t n) {
    MainCliStandIn("InGetUserDir.module", 0);
    PathGetModuleDir(out, n);
}

// The options are read from the process's own command line.
void pParse() {
    CmdSetProcessLineProc(OsCmdGetLine);
    ParamParse();
}

uint32_t pKeyDown(uint32_t key) {
    return OsIsKeyDown(key) ? 1u : 0u;
}

void pMediaCenter() {
    MainCliStandIn("OsRunMediaCenter", 0);
}

const MainCliHooks kHooks{SetDirToModule, OsGetUserLanguage, ExeWatchdogConfigure, pParse, pUserDir,
                          ExeSetUserDir, ExeMainWait, pKeyDown, pMediaCenter};

}  // namespace

const MainCliHooks& MainCliDefaultHooks() {
    return kHooks;
}
