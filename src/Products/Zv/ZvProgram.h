#pragma once
// The whole program's wiring: every start-up step and every table and hook
// set that the modules below the program call up through. The process entry
// runs it before the start-up order; the program's tests run it to check that
// nothing is left empty but the slots of later modules (ZvWaiting.h).

#include "Products/Zv/ZvStartup.h"

// Fills steps (start from ZvDefaultSteps) and installs the process-wide
// tables: graphics back ends, server client and download front end, game
// state, install integration, sound, user interface, edit and IME services.
void ZvWireProgram(ZvSteps* steps);
