/*
 * Keeps the single in-game UI context and ties the help guide history and GmPerson to its
 * lifetime. Creation and reset share pDefaults, so a new field needs its starting value there.
 */
#include "Products/Zv/Gm/GmContext.h"

#include "Base/rtl/EdAssert.h"
#include "Products/Zv/Gm/GmViewSkillCalls.h"
#include "Products/Zv/Gm/GmPerson.h"
#include "Products/Zv/Gm/HelpGuideHistory.h"

namespace {

GmContext*& pContext() {
    static GmContext* context = nullptr;
    return context;
}

void pEmptyText(Array<char16_t>& text) {
    // The array then holds one element, the terminator, so its data always reads as a valid empty
    // string.
    text.Clear();
    text.Append(u'\0');
}

void pDefaults(GmContext* c) {
    for (uint32_t& w : c->deckState) w = 0;
    c->commanderRecords.Clear();
    for (uint32_t& s : c->commanderSlots) s = 0;
    c->mapZoom = 1.0f;
    c->battleGuideSelection = GM_BATTLE_GUIDE_NONE;
    pEmptyText(c->battleGuideTextA);
    pEmptyText(c->battleGuideTextB);
    c->partySearchTab = 0;
}

}  // namespace

void GmContextCreate() {
    ASSERTMSG(pContext() == nullptr, "GmContext: a second context");
    GmContext* c = new GmContext();
    c->commanderRecords.Reserve(7);
    pDefaults(c);
    // Set before the two calls below, so GmContextGet already works while they run.
    pContext() = c;
    HelpGuideHistoryCreate();
    GmPersonCreate();
}

void GmContextDestroy() {
    GmContext* c = pContext();
    // A second destroy returns here, before it can reach the help guide history or GmPerson.
    if (c == nullptr) return;
    HelpGuideHistoryDestroy();
    GmPersonDestroy();
    c->commanderRecords.Free();
    c->battleGuideTextA.Free();
    c->battleGuideTextB.Free();
    delete c;
    pContext() = nullptr;
}

void GmContextReset() {
    HelpGuideHistoryClear();
    GmPersonClear();
    // The hook is optional and is skipped while unset.
    if (GmViewGetSkillCalls().resetGroups) GmViewGetSkillCalls().resetGroups();
    ASSERTMSG(pContext() != nullptr, "GmContext: reset without a context");
    pDefaults(pContext());
}

GmContext* GmContextGet() {
    ASSERTMSG(pContext() != nullptr, "GmContext: no context");
    return pContext();
}

bool GmContextExists() { return pContext() != nullptr; }
