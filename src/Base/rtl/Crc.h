#pragma once
// CRC-32 (reflected, polynomial 0xEDB88320) as stored on archive streams and
// verified by the file client.

#include <cstdint>

// CRC of size bytes at data, continuing from previous (0 to start).
uint32_t CrcCompute(uint32_t previous, const uint8_t* data, uint32_t size);
