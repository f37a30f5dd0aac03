#pragma once
// The recording back end of the graphics tests: an entry with the signature
// of the Direct3D back ends' entries that walks a record buffer with bounds
// checks, keeps every record's bytes and a deterministic trace line, answers
// the adapter and display-mode queries from test data, calls the engine's
// callback table as a real back end does (slot 7 with its capabilities after
// creating a device, slot 18 for the perf graphs it keeps, slot 9 after a
// reset) and fails on request (creation 4 or 5, settings 1, device lost 2,
// driver error 3 on a render-target switch).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/graphics/GrDdi.h"

struct RecMode {
    uint32_t width, height, bits, refresh;
};

// Test data of one back end (2 or 3).
struct RecConfig {
    bool library = true;  // false: every query and creation answers 5
    uint32_t adapterCount = 1;
    uint32_t adapterFlags = DDI_ADAPTER_VERTEX_SHADERS;
    uint32_t videoMemory = 64u << 20;
    std::u16string description = u"Recorder";
    std::vector<RecMode> modes;
    uint32_t createStatus = 0;  // 4 or 5 makes creation fail
    // Settings record 17: answers 1 when this rejects the mode read back
    // through slots 3 and 4 (width, height, bits).
    std::function<bool(uint32_t, uint32_t, uint32_t)> acceptMode;
    bool lost = false;                // device records answer 2
    uint32_t precacheStatus = 0;      // the answer to record 32 (7: no program)
    bool driverError = false;         // record 18 answers 3
    bool readNull = false;            // record 16 passes no back buffer
    uint32_t backBuffer[2] = {4, 2};  // ARGB 8888 back buffer size for record 16
    uintptr_t window = 0x1234;
    // Capabilities reported through slot 7 after creation: {setting id, value}.
    std::vector<std::pair<uint32_t, uint32_t>> caps = {
        {16, 0x11}, {17, 0x22}, {18, 0x181000}, {23, 64u << 20}};
    // Called for every record before it is executed (tests append records here).
    std::function<void(uint32_t deviceId, uint32_t opcode)> onRecord;
};

struct RecRecord {
    uint32_t backEnd;
    uint32_t deviceId;
    uint32_t opcode;
    std::vector<uint8_t> bytes;
};

struct RecState {
    RecConfig config[2];             // [0] back end 2, [1] back end 3
    std::vector<RecRecord> records;  // every record executed, in order
    std::vector<std::string> trace;  // one line per record and per entry call
    std::vector<uint32_t> callsPerEntry;
    const DdiCallbacks* callbacks = nullptr;
    std::vector<uint32_t> graphs;  // perf graph ids seen (per device id 0 for simplicity)
    std::vector<uint8_t> backBufferPixels;
};

RecState& Rec();
void RecReset();
RecConfig& RecCfg(uint32_t backEnd);

uint32_t RecEntry8(uint32_t deviceId, uint32_t byteCount, const uint32_t* records);
uint32_t RecEntry9(uint32_t deviceId, uint32_t byteCount, const uint32_t* records);

// Records of one opcode, in order.
std::vector<RecRecord> RecOfOp(uint32_t opcode);
// The trace lines joined with " | ", then cleared.
std::string RecTakeTrace();

// The draw batches executed so far, flattened in order: each batch's header
// (record 21, its own 16 bytes) followed by its inner records 22 to 25.
std::vector<RecRecord> RecDrawRecords();
