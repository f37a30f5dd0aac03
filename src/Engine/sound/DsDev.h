#pragma once
// The DirectSound device (Windows only): DirectSound 8 loaded by name from
// "dsound.dll", one primary buffer playing, a probe of the hardware voices,
// EAX 2.0/3.0 reverb and occlusion through property sets, and the
// "DirectSound Device Info" crash-report section. The portable helpers below
// are shared with the tests and the FMOD device.

#include <cstdint>
#include <string>

struct SndDevice;

// The device's one object (Windows builds only).
SndDevice* SndDsDevice();

// Speaker mode (0 stereo/other, 1 quad, 2 surround, 3 5.1, 4 7.1) of a
// DirectSound speaker configuration's low byte.
uint32_t DsSpeakerMode(uint32_t config);
// DirectSound pan of a pan factor -1..1: times 10000, truncated toward zero.
int32_t DsPanValue(float pan);
// The display name of an EAX version 0-5 ("None", "EAX 1" ... "EAX 5").
const char* SndEaxName(uint32_t version);
// The report lines every device ends its "DirectSound Device Info" with.
std::string SndDeviceReportLines(uint32_t channels3d, uint32_t channels2d, uint32_t eax,
                                 uint32_t devices);

// Test seam: replaces DirectSoundCreate8 (null: the library's own); the
// address of a procedure with DirectSoundCreate8's signature.
void DsDevSetCreateProc(void* proc);
// The device state a test looks at: description size, EAX in use, the text
// of the last device report.
uint32_t DsDevDescriptionSize();
uint32_t DsDevEaxInUse();
const std::string& DsDevReportText();
