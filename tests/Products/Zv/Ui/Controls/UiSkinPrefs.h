#pragma once
// Loaded preferences for the skin tests, whose flag events reach the frames
// as frame broadcasts.

#include <cstdint>

void UiSkinPrefsStart();
void UiSkinPrefsStop();
void UiSkinPrefSetFlag(uint32_t index, uint32_t value);
