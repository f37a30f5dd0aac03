#pragma once
// The product's identity: its names and build number.

#include <cstdint>

const char16_t* ProductGetShortName();  // "Zv"
const char16_t* AppGetProductName();    // "Zarvane"
uint32_t ProductGetBuild();             // 36652
