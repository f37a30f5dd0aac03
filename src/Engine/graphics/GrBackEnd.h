#pragma once
// The graphics engine's way to its device back ends. The front end records
// device command records into byte queues and hands each filled queue to the
// back end of the device in one call; it never includes a back-end header.
// The back ends (the Direct3D 9 and 8 libraries on Windows, the recording
// back end of the tests) reach the engine only through the callback table of
// the command interface.
//
// Filled by the program (src/Products/Zv) at start-up, before the first
// device is created, with the entries of the back ends it links (tests:
// with the recording back end); called by the device front end when it
// submits a queue or sends a single query record. A null entry is a back end
// the program does not have: the front end does not choose it.

#include <cstdint>

// Runs the records (byteCount bytes from records) on the device with that
// id, in order, on the calling thread; the result of the last record.
using GrBackEndEntry = uint32_t (*)(uint32_t deviceId, uint32_t byteCount, const uint32_t* records);

// Back-end numbers as the device stores them.
enum : uint32_t {
    GR_BACKEND_DX8 = 2,
    GR_BACKEND_DX9 = 3,
};

struct GrBackEnds {
    GrBackEndEntry dx8;  // back end 2
    GrBackEndEntry dx9;  // back end 3
};

// The table in force; both entries are null until the program installs one.
inline GrBackEnds& GrBackEndTable() {
    static GrBackEnds table{};
    return table;
}

// Installs the program's table (null: empties it).
inline void GrSetBackEnds(const GrBackEnds* backEnds) {
    GrBackEndTable() = backEnds ? *backEnds : GrBackEnds{};
}
