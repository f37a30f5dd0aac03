#pragma once
// Volume conversions: sound volumes are i32 hundredths of a decibel (0 full,
// -10000 silence); public calls take linear volumes 0 to 1.

#include <cstdint>

constexpr int32_t SND_VOLUME_SILENT = -10000;

// 2000 x log10(v) truncated toward zero; below 0.01 silence. v outside 0-1
// is fatal.
int32_t SndVolumeToMb(float v);
// 10^(mB / 2000).
float SndMbToVolume(int32_t mb);
