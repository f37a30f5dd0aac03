#pragma once
// The precision control of the x87 FPU (bits 8-9 of its control word): code
// that calls out to foreign code (window procedures, drivers) takes the bits
// before and puts them back after, so the precision is the same on return.
//
//   uint32_t bits = OsFpuGetPrecision();
//   DispatchMessageA(&msg);
//   OsFpuRestorePrecision(bits);

#include <cstdint>

constexpr uint32_t OS_FPU_PRECISION_MASK = 0x300;

// The precision-control bits of the control word (mask 0x300).
uint32_t OsFpuGetPrecision();
// When the current bits differ from bits (masked by 0x300), writes them,
// leaving the other control bits, and returns the previous ones; otherwise
// returns bits.
uint32_t OsFpuRestorePrecision(uint32_t bits);
