#pragma once
// CRC-32 (reflected, polynomial 0xEDB88320) as stored on archive streams and
// verified by the file client.
//
// Two implementations give the same values: a portable one that handles
// eight bytes per step with lookup tables, and one that folds 64 bytes per
// step with carry-less multiplies on processors that have them. CrcCompute
// picks once, by a CPU check; the other names exist so that the two can be
// compared with each other and timed.

#include <cstdint>

// CRC of size bytes at data, continuing from previous (0 to start).
uint32_t CrcCompute(uint32_t previous, const uint8_t* data, uint32_t size);

// The table-driven implementation, on every processor.
uint32_t CrcComputePortable(uint32_t previous, const uint8_t* data, uint32_t size);
// True when the processor has carry-less multiply (PCLMULQDQ).
bool CrcHasCarrylessMultiply();
// The carry-less multiply implementation; only when CrcHasCarrylessMultiply.
uint32_t CrcComputeCarryless(uint32_t previous, const uint8_t* data, uint32_t size);
