/*
 * Binds window procedures to the ids of the game view's children and window rows, so that the view
 * can run these windows through its tables. It goes straight through the list once and keeps no
 * state of its own.
 */
#include "Products/Zv/Pt/PtRegister.h"

#include <cstdint>

#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Pt/GmMissionStatus.h"
#include "Products/Zv/Pt/ObGame.h"
#include "Products/Zv/Pt/ObHud.h"
#include "Products/Zv/Pt/PtBattleGuide.h"
#include "Products/Zv/Pt/PtFrame.h"
#include "Products/Zv/Pt/PtMinion.h"
#include "Products/Zv/Pt/PtSearch.h"
#include "Products/Zv/Pt/ScoreChart.h"
#include "Products/Zv/Pt/ScoreSummary.h"

// GM_CHILD ids go through GmViewSetChildProc and GM_ROW ids through GmWindowSetProc; a new entry
// needs the call that fits its id.
void PtRegisterRows() {
    GmViewSetChildProc(GM_CHILD_PARTY, PtFrameProc);
    GmViewSetChildProc(GM_CHILD_PARTY_REDIRECT, PtRedirectProc);
    GmWindowSetProc(GM_ROW_PARTY_MINIONS, PtMinionWindowProc);
    GmWindowSetProc(GM_ROW_PARTY_BATTLE, PtBattleGuide);
    GmWindowSetProc(GM_ROW_PARTY_SEARCH, PtSearch);
    GmWindowSetProc(GM_ROW_OBSERVE_SELECT, ObGameSelectProc);
    GmViewSetChildProc(GM_CHILD_OBSERVE_AUTO, ObObserveAuto);
    GmViewSetChildProc(GM_CHILD_OBSERVED_PARTIES, PtObservedPartiesHud);
    GmWindowSetProc(GM_ROW_SCORE_CHART, ScoreChartTop);
    GmViewSetChildProc(GM_CHILD_SCORE_SUMMARY, ScoreSummary);
    // The mission status area with its score boxes.
    GmViewSetChildProc(GM_CHILD_MISSION_STATUS, GmMissionStatus);
}
