#pragma once
// The seams of a Direct3D back end, over its library entry and texture-surface
// provider types: each null member falls back to the system's (tests install
// stand-ins before the first record).

#include <windows.h>

#include <cstdint>

#include "Base/rtl/Time.h"
#include "Engine/graphics/DxCommon/GrDxBuf.h"
#include "Engine/graphics/DxCommon/GrDxVidMem.h"

template <class CreateProc, class TexSurfaceProc>
struct GrDxHooks {
    CreateProc create = nullptr;            // null: the version's library by name
    uint64_t (*videoMemory)() = nullptr;    // null: DxDiag, then DirectDraw
    uint32_t (*osVersion)() = nullptr;      // null: the system's version word
    uint64_t (*fileTime)() = nullptr;       // null: the system clock
    void (*sleep)(uint32_t ms) = nullptr;   // null: the system's sleep
    TexSurfaceProc texSurface = nullptr;    // null: the device textures
    GrDxPaletteProc partPalette = nullptr;  // null: the model module's part palette

    // The system's version word, the video memory, the clock (100-ns file
    // time) and a sleep, through the seams.
    uint32_t OsVersion() const {
        return osVersion ? osVersion() : static_cast<uint32_t>(GetVersion());
    }
    uint64_t VideoMemory() const { return videoMemory ? videoMemory() : GrDxQueryVideoMemory(); }
    uint64_t Now() const { return fileTime ? fileTime() : TimeGetFileTime(); }
    void Sleep(uint32_t ms) const {
        if (sleep)
            sleep(ms);
        else
            ::Sleep(ms);
    }
};
