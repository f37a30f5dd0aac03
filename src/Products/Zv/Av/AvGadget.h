#pragma once
// CAvGadget (type code 512): the view of a gadget of the gadget client, a
// placed object with an idle and an active animation. Activating it shows
// the items that wait for it with their drop animation; it takes its team's
// colour on its textures.
//
//   AvManagerRegister(new CAvGadget(agent, gadgetId));
//   AvGadgetAddDrop(itemAgent, agent);     // the item waits for the gadget
//   AvGadgetSetActive(view, 2);            // plays the active animation

#include <cstdint>

#include "Base/rtl/List.h"
#include "Products/Zv/Av/AvAgent.h"
#include "Products/Zv/Av/AvMap.h"
#include "Products/Zv/Av/AvTrigger.h"

// Animation ids of the gadget models.
constexpr uint32_t AV_GADGET_ANIM_IDLE = 921722417;
constexpr uint32_t AV_GADGET_ANIM_ACTIVE = 904310313;

// View flags of a gadget.
enum : uint32_t {
    AV_GADGET_ACTIVE = 0x8000,
    AV_GADGET_UNSELECTABLE = 0x20000,
};

class CAvGadget : public CAvAgent {
public:
    CAvGadget(uint32_t agentId, uint32_t gadgetId);
    ~CAvGadget() override;

    void GetMarkerStyle(uint32_t highlighted, AvMarkerStyle* out) override;
    void GetLabels(AvLabel* name, AvLabel* second) override;
    void Flush() override;
    uint32_t Collect(uint32_t notVisible, float elapsed, Array<HGrModel>* pieces) override;
    uint32_t MatchesFilter(uint32_t mask, float* penalty) override;
    void OnTriggerFired(IAgentView::CTrigger* trigger) override;

    List<IAgentView::ActionChar> actions{LIST_OFFSET(IAgentView::ActionChar, queueLink)};
    uint32_t gadgetId;
    uint32_t gadgetFlags = 0;
    List<IAgentView::CTrigger> triggers{LIST_OFFSET(IAgentView::CTrigger, link)};
};

CAvGadget* AvGetGadget(uint32_t agentId);
// State bits from the gadget client: 8 plays without cross-fade; the active
// state loops unless bit 2, the idle state unless bit 4.
void AvGadgetSetActive(CAvGadget* view, uint32_t state);
void AvGadgetSetIdle(CAvGadget* view, uint32_t state);
// Team colour 0 (none) to 7 on texture slot 2, else 1.
void AvGadgetTint(CAvGadget* view, uint32_t teamColour);
// The team colour of the agent's team; an agent without a team is logged and
// refused (0 returned).
uint32_t AvGadgetSetTeam(CAvGadget* view, uint32_t agentId);
void AvGadgetSetUnselectable(CAvGadget* view, uint32_t on);
// The item waits for the gadget's activation before it is shown.
// A gadget that fires projectiles: the launch animation (its launch trigger
// at the execute event), the projectile's data attached to that trigger
// (or to one of its own at once), and the impact's marker on the template
// view, released when the projectile arrives.
void AvGadgetPlayLaunch(CAvGadget* view);
void AvGadgetQueueLaunch(CAvGadget* view, const MapPoint* target, float flightTime,
                         uint32_t effectId, uint32_t tag);
void AvGadgetQueueImpact(CAvGadget* view, uint32_t tag, uint32_t value);
void AvGadgetAddDrop(uint32_t itemAgent, uint32_t gadgetAgent);
uint32_t AvGadgetGetDropCount();
void AvGadgetShutdown();
