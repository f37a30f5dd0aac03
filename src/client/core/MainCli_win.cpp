// The platform functions of start-up and shutdown in the Windows build.

#include <windows.h>

#include "Base/rtl/Log.h"
#include "client/core/MainCli.h"
#include "client/core/Param.h"
#include "client/core/WebPage.h"
#include "platform/ExeApi.h"
#include "platform/ExeThread.h"
#include "platform/OsCmd.h"
#include "platform/OsInput.h"
#include "platform/OsPath.h"
#include "platform/OsShell.h"

namespace {

// The install integration does not exist yet: the user folder is the
// program's own folder.
void pUserDir(char16_t* out, uint32_t n) { PathGetModuleDir(out, n); }

// The options are read from the process's own command line, which then
// loses the password (an update passes the line on to the new program).
void pParse() {
    CmdSetProcessLineProc(OsCmdGetLine);
    ParamParse();
    uint32_t starts[PARAM_SECRET_SPANS], ends[PARAM_SECRET_SPANS];
    const uint32_t n = ParamGetSecretSpans(starts, ends);
    for (uint32_t i = 0; i < n; ++i) OsCmdErase(starts[i], ends[i]);
}

uint32_t pKeyDown(uint32_t key) { return OsIsKeyDown(key) ? 1u : 0u; }

const MainCliHooks kHooks{SetDirToModule, OsGetUserLanguage, ExeWatchdogConfigure,
                          pParse,         pUserDir,          ExeSetUserDir,
                          ExeMainWait,    pKeyDown,          OsRunMediaCenter};

}  // namespace

const MainCliHooks& MainCliDefaultHooks() { return kHooks; }
