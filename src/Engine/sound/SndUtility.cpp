/*
 * Converts volumes between linear and logarithmic form: 0.5 becomes -602 and comes back as about
 * 0.5, while anything under 0.01 becomes silence.
 */
#include "Engine/sound/SndUtility.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"

int32_t SndVolumeToMb(float v) {
    ASSERTMSG(v >= 0.0f && v <= 1.0f, "SndUtility: volume outside 0-1");
    if (v < 0.01f) return SND_VOLUME_SILENT;
    int32_t mb = static_cast<int32_t>(2000.0 * std::log10(static_cast<double>(v)));
    return mb > 0 ? 0 : mb;
}

float SndMbToVolume(int32_t mb) { return static_cast<float>(std::pow(10.0, mb / 2000.0)); }
