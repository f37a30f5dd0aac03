#pragma once
// A square toggle button with the icon of one character profession and a tip
// naming it; a row of them filters a vendor's goods by profession.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    VN_PROF_GET = 75,  // the profession
    VN_PROF_SET = 76,  // word 1: the profession (0 to 11); sets the tip and repaints
};
constexpr uint32_t VN_PROF_ANY = 11;

// The icon cell of a profession (0 to 11); the next cell is the pressed look.
uint32_t VnProfessionButtonCell(uint32_t profession);

uint32_t VnProfessionButton(FrameMsg* msg, FrWord w, FrWord l);
