#pragma once
// Shared by the constant-table modules of this folder only: the rows every
// table keeps whatever the table file says, and the revision that tells
// modules with derived rows to rebuild them.

#include <cstdint>

#include "client/game/ConstTable.h"

namespace IConst {

// Writes the rows of the table that the program fixes over words (the
// table's full row storage).
void ConstTableApplyFixed(ConstTableId table, uint32_t* words);

// Counts table replacements; starts at 1.
void ConstTableBumpRevision();
uint32_t ConstTableRevision();

}  // namespace IConst
