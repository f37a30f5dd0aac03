#pragma once
// The model module's part of the UI start and stop (UiStartHooks
// impostorStart and impostorStop).

// Creates the impostor atlas (when the device can render impostors) and
// loads the default model effects (archive file 206255); a missing or
// damaged file is logged and models draw with their own materials.
void ZvModelStart();
// Releases the impostor atlas and the model effects.
void ZvModelStop();
