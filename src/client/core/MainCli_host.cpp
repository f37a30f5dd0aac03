// The platform functions of start-up in the host (non-Windows) build: the
// process stays in its folder, has no watchdog, no user folder and no media
// centre; the main wait returns at once.

#include "client/core/MainCli.h"
#include "client/core/Param.h"

namespace {

void pSetDir() {}
uint32_t pLanguage() { return 0; }
void pWatchdog(uint32_t, uint32_t) {}
void pUserDir(char16_t* out, uint32_t n) {
    if (n) out[0] = 0;
}
void pSetUserDir(const char16_t*) {}
void pMainWait() {}
uint32_t pKeyDown(uint32_t) { return 0; }
void pMediaCenter() {}

const MainCliHooks kHooks{pSetDir,     pLanguage, pWatchdog, ParamParse,  pUserDir,
                          pSetUserDir, pMainWait, pKeyDown,  pMediaCenter};

}  // namespace

const MainCliHooks& MainCliDefaultHooks() { return kHooks; }
