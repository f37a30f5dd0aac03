/*
 * Pairs the view's child ids and one window row with the frame procedures that serve them, in a
 * single function that keeps no state of its own. Energy and health share GmAgentStatus, and the
 * quest row is set through GmWindowSetProc instead of GmViewSetChildProc.
 */
#include "Products/Zv/Gm/GmRegister.h"

#include <cstdint>

#include "Products/Zv/Gm/GmAgentStatus.h"
#include "Products/Zv/Gm/GmCinematic.h"
#include "Products/Zv/Gm/GmDownload.h"
#include "Products/Zv/Gm/GmLevelProgress.h"
#include "Products/Zv/Gm/GmMissionProgress.h"
#include "Products/Zv/Gm/GmQuest.h"
#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmTarget.h"
#include "Products/Zv/Gm/GmView.h"

void GmRegisterRows() {
    GmViewSetChildProc(GM_CHILD_CINEMATIC, GmCinematicEffects);
    GmViewSetChildProc(GM_CHILD_TARGET, GmAgentSelection);
    // The own energy and health bars.
    GmViewSetChildProc(GM_CHILD_STAT_ENERGY, GmAgentStatus);
    GmViewSetChildProc(GM_CHILD_STAT_HEALTH, GmAgentStatus);
    GmViewSetChildProc(GM_CHILD_LEVEL_PROGRESS, GmLevelProgress);
    GmViewSetChildProc(GM_CHILD_MISSION_PROGRESS, GmMissionProgress);
    GmViewSetChildProc(GM_CHILD_DOWNLOAD_STATUS, DnStat);
    GmWindowSetProc(GM_ROW_QUEST, QuestLog);
}
