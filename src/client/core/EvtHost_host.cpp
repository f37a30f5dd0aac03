// The scheduler's platform functions in the host (non-Windows) build, where
// no worker pool runs: the tests turn the scheduler themselves.

#include "Base/rtl/Log.h"
#include "client/core/EvtApi.h"

void EvtHostPollAdd(ExePollProc) {}
void EvtHostPollRemove(ExePollProc) {}
void EvtHostPollWake() {}
void EvtHostExit() { LogPrintfA(0, "EvtApi: exit requested"); }
