#pragma once
// Expands a downloaded single-level HTEX texture into its full mip chain and
// writes it back as HTEX, optionally one step per call so that the work can
// be spread over frames.

#include <cstdint>

#include "Base/rtl/Array.h"

struct DnBloatState;

// With state null every step runs in this call. Otherwise the job's state is
// created on the first call and kept through *state; each call does one step
// and returns 1 while work is left. The last call (or a failure) frees the
// state, clears *state and returns 1 when the file was written into out, 0 on
// failure.
uint32_t DnBloat(uint32_t size, const uint8_t* data, Array<uint8_t>* out, DnBloatState** state);
