#pragma once
// The sound front end's way to the output devices: the FMOD device (kind 1,
// over a library loaded by name), the DirectSound device (kind 2, Windows
// only) and the mute device (kind 3, SndMuteDevice in SndDevice.h). The null
// device (kind 4, and the front end's device whenever no other is running)
// is the sound module's own and needs no slot.
//
// Filled by the program (src/Products/Zv) at start-up, before the sound
// system is initialised, with the accessors of the devices it links; called
// by the sound front end when it creates the chosen device. A null accessor
// is a device the program does not have: choosing it fails the sound
// initialisation, and the front end keeps the null device.
//
// The same table holds the map's services that the occlusion test needs
// (SndEnvironment.h); null: no map is loaded.

#include <cstdint>

// The device object behind the abstract device interface; opaque here.
struct SndDevice;

// Returns the device's one object (each device kind exists once).
using SndDeviceAccessor = SndDevice* (*)();

struct Vector3;

struct SndDevices {
    SndDeviceAccessor fmod;    // kind 1
    SndDeviceAccessor dsound;  // kind 2
    SndDeviceAccessor mute;    // kind 3
    // Whether a map is loaded, and the ray test against it: whether the ray
    // hits, and the hit fraction along the ray.
    bool (*mapIsLoaded)();
    bool (*mapTraceRay)(const Vector3* from, const Vector3* to, uint32_t flags, float* fraction);
};

// The table in force; every accessor is null until the program installs one.
inline SndDevices& SndDeviceTable() {
    static SndDevices table{};
    return table;
}

// Installs the program's table (null: empties it).
inline void SndSetDevices(const SndDevices* devices) {
    SndDeviceTable() = devices ? *devices : SndDevices{};
}
