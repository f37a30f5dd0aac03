#pragma once
// The model module's part of the UI start and stop (UiStartHooks
// impostorStart and impostorStop).

// Loads the default model effects (archive file 206255); a missing or
// damaged file is logged and models draw with their own materials.
void ZvModelStart();
// Releases the model effects.
void ZvModelStop();
