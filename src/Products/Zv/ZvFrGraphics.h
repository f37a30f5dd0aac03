#pragma once
// The program's join of the frame system and the standard controls to the
// graphics engine: fills their graphics tables with the engine's functions on
// the default device.
//
//   ZvFrGraphicsInstall();   // before FrInitialize

#include "Engine/Controls/CtlGraphics.h"
#include "Engine/frame/FrGraphics.h"

// The tables the program installs (slots the engine cannot serve yet stay null).
FrGraphics ZvFrGraphicsTable();
CtlGraphics ZvCtlGraphicsTable();
// Installs both tables.
void ZvFrGraphicsInstall();
