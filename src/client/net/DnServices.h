#pragma once
// What the download front end, its splash screen, its dialogs and the
// expansion of packed files need from the layers above the network: the
// game's built-in constants, the expanders of packed textures, models and
// maps, and the game window.
//
// Filled by the program (src/Products/Zv) during start-up, before the front
// end is initialised, with the functions of the modules that exist; called
// only by the download front end's modules in this folder. A null slot is a
// module the program does not have: the caller treats it as described at the
// slot. The front end never includes a header of those modules.

#include <cstdint>

#include "Base/rtl/Array.h"

struct DnServices {
    // ---- Game state constants
    // Built-in 8-bit text of a row below 61 in the user's language.
    const char* (*constTxtEmbGetText)(uint32_t row);
    // The file ids of fetch list 0, 1 or 2 and their count.
    const uint32_t* (*constManifestGetList)(uint32_t list, uint32_t* count);
    // The file id of this program's own start file.
    uint32_t (*constManifestGetStartFileId)();

    // ---- Expanders of packed files; nonzero when the expanded data was written
    // into the archive. A null slot leaves the file packed (result 0). Textures
    // need none: the front end expands them itself (DnBloatFile).
    uint32_t (*modelBloat)(uint32_t fileId, uint32_t size, const uint8_t* data,
                           const uint32_t* stop);
    // The front end asks for no output array and no progress.
    uint32_t (*mapBloat)(uint32_t fileId, uint32_t size, const uint8_t* data);
    // A terrain texture source: its bloated form into out (nonzero), or 0 to
    // store the file as received (already bloated, or not a usable source:
    // the terrain then draws it white).
    uint32_t (*mapBloatTerrainTexture)(uint32_t size, const uint8_t* data, Array<uint8_t>* out);

    // ---- Graphics device
    // Whether the default graphics device exists (null: never).
    uint32_t (*devExists)();
    // The game window's handle (only while a device exists).
    void* (*devGetWindow)();
};

// The table in force; every slot is null until the program installs one.
inline DnServices& DnServicesTable() {
    static DnServices table{};
    return table;
}

// Installs the program's table (null: empties it).
inline void DnSetServices(const DnServices* services) {
    DnServicesTable() = services ? *services : DnServices{};
}
