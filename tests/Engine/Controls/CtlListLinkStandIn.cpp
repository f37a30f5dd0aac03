// The list control's procedure, which the drop-down's default popup names as
// its base class, stands in as the test list until the list control is built
// into this library.

#include "CtlListStandIn.h"

uint32_t CtlListProc(FrameMsg* msg, FrWord w, FrWord l) { return StandInListProc(msg, w, l); }
