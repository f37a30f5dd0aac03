// The platform steps of start-up in the host (non-Windows) build: stand-ins
// that log and record their call; the main wait returns at once.

#include "client/core/MainCli.h"
#include "client/core/Param.h"

namespace {

void pSetDir() {
    MainCliStandIn("SetDirToModule.host", 0);
}
uint32_t pLanguage() {
    return 0;
}
void pWatchdog(uint32_t, uint32_t) {
    MainCliStandIn("ExeWatchdog.host", 0);
}
void pUserDir(char16_t* out, uint32_t n) {
    if (n) out[0] = 0;
}
void pSetUserDir(const char16_t*) {}
void pMainWait() {}
uint32_t pKeyDown(uint32_t) {
    return 0;
}
void pMediaCenter() {
    MainCliStandIn("OsRunMediaCenter.host", 0);
}

const MainCliHooks kHooks{pSetDir, pLanguage, pWatchdog, ParamParse, pUserDir, pSetUserDir,
                          pMainWait, pKeyDown, pMediaCenter};

}  // namespace

const MainCliHooks& MainCliDefaultHooks() {
    return kHooks;
}
