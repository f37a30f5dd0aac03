/*
 * Maps DirectSound and EAX values to engine values and text, without state or Windows headers.
 */
#include <cstdio>

#include "Engine/sound/DsDev.h"

uint32_t DsSpeakerMode(uint32_t config) {
    // The speaker geometry sits in the higher bits, so it is masked off first.
    switch (config & 0xFF) {
        case 3:  // quadraphonic
            return 1;
        case 5:  // surround
            return 2;
        case 6:  // 5.1
            return 3;
        case 7:  // 7.1
            return 4;
        default:
            return 0;
    }
}

// For example -0.5 gives -5000; a pan outside -1..1 is not clamped here.
int32_t DsPanValue(float pan) { return static_cast<int32_t>(pan * 10000.0f); }

const char* SndEaxName(uint32_t version) {
    static const char* const kNames[] = {"None", "EAX 1", "EAX 2", "EAX 3", "EAX 4", "EAX 5"};
    // Version 6 and above reads as "None".
    return version < 6 ? kNames[version] : "None";
}

std::string SndDeviceReportLines(uint32_t channels3d, uint32_t channels2d, uint32_t eax,
                                 uint32_t devices) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "3D channels  = %i\r\n2D channels  = %i\r\nEAX support  = %s\r\nDevice count "
                  "= %i\r\n",
                  int(channels3d), int(channels2d), SndEaxName(eax), int(devices));
    return text;
}
