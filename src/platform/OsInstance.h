#pragma once
// The single-instance check made at start-up. The first instance creates the
// mutex "HV-Mutex-Window-" + title and keeps it owned until it ends; a later
// start looks for the first one's window (class name beginning "Halvoric",
// the same title), brings it forward and answers 1. Windows builds only.

#include <cstdint>

// 0 when this process is the only instance; 1 when another one exists.
// *timedOut is 1 when that could not be settled within 60 seconds.
uint32_t OsSingleInstanceCheck(const char* title, uint32_t* timedOut);
// The same with the number of 250 ms rounds given (tests).
uint32_t OsSingleInstanceCheckRounds(const char* title, uint32_t* timedOut, uint32_t rounds,
                                     uint32_t roundMs);
