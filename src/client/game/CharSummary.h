#pragma once
// The character summary: the compact record of a character's look and place
// that the account's character list carries.

#include <cstdint>

#include "Base/rtl/Array.h"

constexpr uint32_t CHAR_SUMMARY_VERSION = 6;
constexpr uint32_t CHAR_SUMMARY_HEADER = 37;
constexpr uint32_t CHAR_SUMMARY_MAX_COMPONENTS = 5;

struct CharSummaryComponent {
    uint16_t id;
    uint16_t value;
    uint8_t dye;
};

struct CharSummary {
    uint32_t appearance;
    uint32_t campaign;  // 4 bits
    uint8_t guildKey[16];
    uint32_t componentCount;  // at most 5
    CharSummaryComponent components[CHAR_SUMMARY_MAX_COMPONENTS];
    uint32_t level;  // 5 bits
    uint32_t mapId;  // 16 bits
    uint32_t location;
    uint32_t pvpOnly;              // 1 bit
    uint32_t secondaryProfession;  // 4 bits
    uint32_t flag;                 // 1 bit
};

// Reads a summary into out; *converted is set when the bytes were of an older
// version (callers treat that as invalid). 0 when too short, of a version it
// does not read, or with more components than the record holds.
uint32_t CharSummaryDecode(uint32_t size, const uint8_t* data, CharSummary* out,
                           uint32_t* converted);
// Appends the summary's byte form: 37 + 5 x count bytes.
void CharSummaryEncode(const CharSummary* summary, Array<uint8_t>* out);
