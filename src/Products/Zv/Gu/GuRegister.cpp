/*
 * Connects the guild window and the feat board procedures to their rows of the window table.
 */
#include "Products/Zv/Gu/GuRegister.h"

#include <cstdint>

#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Gu/FeatBoard.h"
#include "Products/Zv/Gu/GuildWindow.h"

void GuRegisterRows() {
    GmWindowSetProc(GM_ROW_GUILD, GuildWindow);
    GmWindowSetProc(GM_ROW_FEAT_BOARD, FeatBoard);
}
