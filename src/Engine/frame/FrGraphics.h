#pragma once
// The frame system's way into the graphics engine, which sits above it: the
// driver binds the device to the event context and runs each drawn frame's
// device steps through this table; fonts, content layers and the render
// cache add their slots here as they arrive (grouped by the module that
// calls them), never by including a graphics header.
//
// Filled by the program (src/Products/Zv) at UI start, before FrInitialize,
// with the graphics engine's functions; called only by the frame system. An
// unfilled slot is a fault of the program: the callers assert on it.

#include <cstdint>

// The graphics device object behind the engine's device handle; opaque here.
struct GrDevice;

struct FrGraphics {
    // ---- Frame system driver
    // Binds the device to the current event context (validation failure is fatal there).
    void (*bindDevice)(GrDevice* device);
    // Applies pending display-setting changes on the default device.
    void (*applySettings)();
    // Clears the screen of the default device (flags 2: to black).
    void (*clear)(uint32_t flags);
    // Ends the frame on the default device.
    void (*endFrame)();
};

// The table in force; every slot is null until the program installs one.
inline FrGraphics& FrGraphicsTable() {
    static FrGraphics table{};
    return table;
}

// Installs the program's table (null: empties it).
inline void FrSetGraphics(const FrGraphics* graphics) {
    FrGraphicsTable() = graphics ? *graphics : FrGraphics{};
}
