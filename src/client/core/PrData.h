#pragma once
// The preference record stream of the account and character stores: a u16
// version, then tagged records {u8 tag, u16 length, data} for flags ('f'),
// the key map ('k'), strings ('s'), numbers ('v') and window placements
// ('w'), each preference named by its wire id. Streams come back from the
// servers: reading checks every field and stops where the data is damaged.

#include <cstdint>

#include "Base/rtl/Array.h"

constexpr uint16_t PR_DATA_VERSION_ACCOUNT = 8;
constexpr uint16_t PR_DATA_VERSION_CHARACTER = 5;
// What the receivers accept: the writer keeps its streams within these.
constexpr uint32_t PR_DATA_LIMIT_ACCOUNT = 1024;
constexpr uint32_t PR_DATA_LIMIT_CHARACTER = 256;

// Builds the stream of store 0 or 1 into out (replacing its contents). A
// record that would take the stream past the receiver's limit is left out
// and logged.
void PrDataWrite(uint32_t store, Array<uint8_t>& out);
// Reads a stream into store 0 or 1 without saving.
void PrDataRead(uint32_t store, uint32_t size, const uint8_t* bytes);
// Converts an older stream to the current version: true with out holding
// the current-version stream, false when the stream is to be dropped.
bool PrDataConvert(uint32_t store, const uint8_t* bytes, uint32_t size, Array<uint8_t>& out);
