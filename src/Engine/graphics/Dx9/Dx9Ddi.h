#pragma once
// The Direct3D 9 back end's entry: the graphics engine hands it each filled
// command queue (GrDdi.h records) and the program installs it as back end 3
// in the engine's back-end table (GrBackEnd.h). Windows builds only.

#include <cstdint>

// Executes byteCount bytes of records on the device with that id, in order,
// on the one thread that drives the back end; the last record's result, with
// 2 (device lost) and 3 (driver error) reported as 0.
uint32_t Dx9DdiEntry(uint32_t deviceId, uint32_t byteCount, const uint32_t* records);
