#pragma once
// The Direct3D 8 back end's entry, for the program's back-end table (it
// includes no Direct3D header, so it can sit beside the Direct3D 9 entry).

#include <cstdint>

uint32_t DxDdiExecute(uint32_t deviceId, uint32_t byteCount, const uint32_t* records);
