#pragma once
// The context clock for the mission client's tests: the default context's
// time can be set once per process, so every test shares this one start and
// advances it.
#include "Base/rtl/Time.h"

inline void MsCliTestUseClock() {
    TimeUseContextClock();
    static const bool set = (TimeSetContextTime(50000, 1), true);
    (void)set;
}
