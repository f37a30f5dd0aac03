#pragma once
// The program's join of the frame system to the graphics engine: fills its
// graphics table with the engine's functions on the default device.
//
//   ZvFrGraphicsInstall();   // before FrInitialize

#include "Engine/frame/FrGraphics.h"

// The table the program installs (slots the engine cannot serve yet stay null).
FrGraphics ZvFrGraphicsTable();
// Installs the table.
void ZvFrGraphicsInstall();
