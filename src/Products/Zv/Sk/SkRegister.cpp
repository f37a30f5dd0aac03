/*
 * Binds this family's window procedures to slots the game view looks up by id, with
 * GmWindowSetProc for the rows and GmViewSetChildProc for the child frames, so the view can fill
 * them once this function has run.
 */
#include "Products/Zv/Sk/SkRegister.h"

#include <cstdint>

#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Sk/GmBlurb.h"
#include "Products/Zv/Sk/GmDeckBuilder.h"
#include "Products/Zv/Sk/GmDmgMonitor.h"
#include "Products/Zv/Sk/GmEffect.h"
#include "Products/Zv/Sk/GmSkBar.h"
#include "Products/Zv/Sk/GmSkMonitor.h"
#include "Products/Zv/Sk/GmSkTome.h"
#include "Products/Zv/Sk/GmWeaponBar.h"

void SkRegisterRows() {
    GmWindowSetProc(GM_ROW_DECK_BUILDER, GmDeckBuilder);
    GmWindowSetProc(GM_ROW_SKILL_CAPTURE, GmSkCapture);
    GmWindowSetProc(GM_ROW_SKILL_PLACE, GmSkPlace);
    GmWindowSetProc(GM_ROW_SKILL_TOME, GmSkTome);
    GmViewSetChildProc(GM_CHILD_SKILL_BAR, GmSkBarProc);
    GmViewSetChildProc(GM_CHILD_WEAPON_BAR, GmWeaponBarProc);
    GmViewSetChildProc(GM_CHILD_SKILL_MONITOR, GmSkMonitorProc);
    GmViewSetChildProc(GM_CHILD_SKILL_WARMUP, GmSkWarmupProc);
    GmViewSetChildProc(GM_CHILD_EFFECTS, GmEffectProc);
    // Effects and upkeep share one procedure, so a change in GmEffectProc reaches both children.
    GmViewSetChildProc(GM_CHILD_SKILL_UPKEEP, GmEffectProc);
    GmViewSetChildProc(GM_CHILD_DAMAGE_MONITOR, GmDmgMonitorProc);
    GmViewSetChildProc(GM_CHILD_BLURB, GmBlurbProc);
}
