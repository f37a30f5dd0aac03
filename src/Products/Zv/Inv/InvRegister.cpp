/*
 * Binds window procedures to rows of the game view, one call per row, and creates no window
 * itself. The equip and skill rows of the code, load and save template windows share one procedure
 * each, so a change to such a procedure affects both rows. The template manager has a single row.
 * The calls use distinct rows, so their order among themselves carries no meaning.
 */
#include "Products/Zv/Inv/InvRegister.h"

#include <cstdint>

#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Inv/Inv.h"
#include "Products/Zv/Inv/InvAccount.h"
#include "Products/Zv/Inv/InvAux.h"
#include "Products/Zv/Inv/InvEquipSet.h"
#include "Products/Zv/Inv/InvSalvage.h"
#include "Products/Zv/Inv/TemplatesCode.h"
#include "Products/Zv/Inv/TemplatesLoad.h"
#include "Products/Zv/Inv/TemplatesManage.h"
#include "Products/Zv/Inv/TemplatesSave.h"

void InvRegisterRows() {
    GmWindowSetProc(GM_ROW_INVENTORY, Inv);
    GmWindowSetProc(GM_ROW_INV_ACCOUNT, InvAccount);
    GmWindowSetProc(GM_ROW_INV_EQUIP_SET, InvEquipSet);
    GmWindowSetProc(GM_ROW_INV_AGGREGATE, InvAggregate);
    GmWindowSetProc(GM_ROW_INV_AUXILIARY, InvAux);
    GmWindowSetProc(GM_ROW_SALVAGE, InvSalvage);
    GmWindowSetProc(GM_ROW_INV_UPGRADE, InvUpgrade);
    GmWindowSetProc(GM_ROW_TEMPLATE_CODE_EQUIP, TemplatesCode);
    GmWindowSetProc(GM_ROW_TEMPLATE_CODE_SKILL, TemplatesCode);
    GmWindowSetProc(GM_ROW_TEMPLATE_LOAD_EQUIP, TemplatesLoad);
    GmWindowSetProc(GM_ROW_TEMPLATE_LOAD_SKILL, TemplatesLoad);
    GmWindowSetProc(GM_ROW_TEMPLATE_MANAGE, TemplatesManage);
    GmWindowSetProc(GM_ROW_TEMPLATE_SAVE_EQUIP, TemplatesSave);
    GmWindowSetProc(GM_ROW_TEMPLATE_SAVE_SKILL, TemplatesSave);
}
