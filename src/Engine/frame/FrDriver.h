#pragma once
// The frame system driver: starts and stops the frame system, registers its
// handlers with the current event context and turns time, draw and
// screen-size events into the work of every drawn frame.
//
//   FrInitialize(device);           // handlers, interface scale, root frame
//   ...                             // events drive it from here
//   FrShutdown();

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Engine/frame/FrFrame.h"

// Starts the frame system on the device (required); a second call is fatal.
void FrInitialize(HHandle device);
// Destroys every frame and releases what the frame system holds.
void FrShutdown();
uint32_t FrIsInitialized();

void FrSetFontSizeClass(int32_t sizeClass);
int32_t FrGetFontSizeClass();
uint32_t FrIsAutoFontSize();
// Selects the font set for value (unless flags bit 1), then broadcasts 58.
void FrSetLocale(uint32_t value, uint32_t flags);

// Last raw and smoothed frame times (seconds).
float FrGetFrameTime();
float FrGetRawFrameTime();

// Record of message 60: an unclaimed platform event.
struct FrPlatformEventMsg {
    uint32_t words[3];
    const void* rest;  // the data after the three words
};

// What the driver asks of the platform: whether a folder exists (null: none
// does), and a test's screen size.
struct FrDriverSteps {
    // A test's screen size in pixels (null: the default device's mode).
    void (*getScreenSize)(uint32_t* width, uint32_t* height);
    // Whether a folder exists (screen capture looks for "Capture").
    uint32_t (*folderExists)(const char16_t* path);
};
void FrSetDriverSteps(const FrDriverSteps* steps);
const FrDriverSteps& FrDriverGetSteps();
