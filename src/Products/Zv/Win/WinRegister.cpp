/*
 * Joins window procedures to the ids under which the game view looks them up. WinRegisterRows
 * keeps no state: it makes one setter call per id, and the kind of id picks the setter,
 * GmViewSetPopupProc for popups, GmViewSetChildProc for children and GmWindowSetProc for window
 * rows.
 */
#include "Products/Zv/Win/WinRegister.h"

#include <cstdint>

#include "Products/Zv/Gm/GmHeroCommander.h"
#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Win/AtnMain.h"
#include "Products/Zv/Win/AttribFrame.h"
#include "Products/Zv/Win/Credits.h"
#include "Products/Zv/Win/GmAgentCommander.h"
#include "Products/Zv/Win/GmAgentDialogue.h"
#include "Products/Zv/Win/GmBundle.h"
#include "Products/Zv/Win/GmDyeWindow.h"
#include "Products/Zv/Win/GmHelpGuide.h"
#include "Products/Zv/Win/GmHint.h"
#include "Products/Zv/Win/GmMercenaryRoster.h"
#include "Products/Zv/Win/GmNotifyText.h"
#include "Products/Zv/Win/GmNpc.h"
#include "Products/Zv/Win/GmPetCommander.h"
#include "Products/Zv/Win/GmPromotion.h"
#include "Products/Zv/Win/GmSelectMission.h"
#include "Products/Zv/Win/GmStartMenuBar.h"
#include "Products/Zv/Win/GmStylistWindow.h"
#include "Products/Zv/Win/GmTrade.h"
#include "Products/Zv/Win/GmUnlockBlurb.h"
#include "Products/Zv/Win/PvpItemCreate.h"

void WinRegisterRows() {
    // What the view's events show.
    GmViewSetPopupProc(GM_POPUP_NOTIFY_TEXT, GmNotifyTextProc);
    GmViewSetPopupProc(GM_POPUP_UNLOCK_BLURB, GmUnlockBlurbProc);
    GmViewSetPopupProc(GM_POPUP_AGENT_DIALOGUE, GmAgentDialogueProc);
    GmViewSetPopupProc(GM_POPUP_HINT, GmHintProc);
    GmViewSetPopupProc(GM_POPUP_PROMOTION, GmPromotionProc);
    GmViewSetChildProc(GM_CHILD_START_MENU_BAR, GmStartMenu);
    // The roll and the window are separate children served by one procedure, so a change to
    // CreditsScreenProc reaches both.
    GmViewSetChildProc(GM_CHILD_CREDITS_ROLL, CreditsScreenProc);
    GmViewSetChildProc(GM_CHILD_CREDITS_WINDOW, CreditsScreenProc);
    GmWindowSetProc(GM_ROW_AUTO_TOURN, AtnMain);
    GmWindowSetProc(GM_ROW_TRADE, GmTrade);
    GmViewSetChildProc(GM_CHILD_BUNDLE, GmBundle);
    GmWindowSetProc(GM_ROW_NPC, GmNpc);
    GmWindowSetProc(GM_ROW_PVP_ITEM_CREATE, PvpItemCreate);
    GmWindowSetProc(GM_ROW_ATTRIBUTES, AttribFrameProc);
    GmWindowSetProc(GM_ROW_DYE, GmDye);
    GmWindowSetProc(GM_ROW_HAIR_STYLE, GmHairStyle);
    // GM_ROW_AGENT_COMMANDERS is a count, not a row id. The loop needs the commander rows to have
    // consecutive ids: a count of 3 would fill FIRST, FIRST + 1 and FIRST + 2.
    for (uint32_t i = 0; i < GM_ROW_AGENT_COMMANDERS; ++i)
        GmWindowSetProc(GM_ROW_AGENT_COMMANDER_FIRST + i, GmAgentCommander);
    // The player's row is the base of this run, so the other pet commander rows must follow it
    // directly.
    for (uint32_t i = 0; i < GM_PET_COMMANDER_ROWS; ++i)
        GmWindowSetProc(GM_ROW_PET_COMMANDER_PLAYER + i, GmPetCommander);
    GmWindowSetProc(GM_ROW_SELECT_MISSION, GmSelectMission);
    GmWindowSetProc(GM_ROW_MERCENARY_ROSTER, GmMercenaryRoster);
    GmWindowSetProc(GM_ROW_HELP_GUIDE, GmHelpGuide);
}
