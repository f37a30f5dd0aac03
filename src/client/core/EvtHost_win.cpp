// The scheduler's platform functions: the worker pool's poll callbacks and
// the exit event of the main wait.

#include "client/core/EvtApi.h"

void EvtHostPollAdd(ExePollProc proc) { ExePollAdd(proc); }
void EvtHostPollRemove(ExePollProc proc) { ExePollRemove(proc); }
void EvtHostPollWake() { ExePollWake(); }
void EvtHostExit() { ExeExit(); }
