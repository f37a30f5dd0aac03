/*
 * Makes BkMain the procedure of the game view's book child.
 */
#include "Products/Zv/Bk/BkRegister.h"

#include "Products/Zv/Bk/BkMain.h"
#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"

void BkRegisterRows() { GmViewSetChildProc(GM_CHILD_BOOK, BkMain); }
