/*
 * Checks the map's answers while no instance is loaded, then how action, effect and trigger
 * records let go of each other when one of them ends. The record tests link records into intrusive
 * lists by hand, end one side and look at what the other still holds. Both free their remaining
 * records and shut the triggers down before they free the pools.
 */
#include "Products/Zv/Av/AvMap.h"

#include <gtest/gtest.h>

#include "Products/Zv/Av/AvTrigger.h"

namespace {

using IAgentView::ActionChar;
using IAgentView::EffectChar;

TEST(AvMap, BeforeTheFirstInstanceThereIsNoRow) {
    AvMapInit();
    // The mission client reports instance type 2 and the "no map" id 877
    // until the first instance.
    EXPECT_EQ(AvMapGetInstanceType(), 2u);
    EXPECT_EQ(AvMapGetRowWord2(), 0u);
    EXPECT_EQ(AvMapGetRowFlags(), 0u);
    const Vector2 at{12.0f, -7.0f};
    Vector3 p{};
    AvMapGroundPoint(&p, &at, 0);
    // With no map the point keeps the x and y asked for; z is left unchecked.
    EXPECT_EQ(p.x, 12.0f);
    EXPECT_EQ(p.y, -7.0f);
    AvMapShutdown();
    EXPECT_EQ(AvMapGetInstanceType(), 2u);
}

TEST(AvMap, FreeingAnActionLeavesItsListsAndUntiesItsEffects) {
    List<ActionChar> queue(LIST_OFFSET(ActionChar, queueLink));
    List<ActionChar> global(LIST_OFFSET(ActionChar, globalLink));
    List<EffectChar> effects(LIST_OFFSET(EffectChar, queueLink));
    IAgentView::CTrigger* trigger = nullptr;
    AvTriggerInit();
    trigger = AvTriggerCreate(3, 0, 10.0f, 0, 0);

    ActionChar* a = AvActionCharNew();
    EXPECT_FALSE(a->queueLink.IsLinked());
    EXPECT_TRUE(a->effects.Empty());
    queue.InsertTail(a);
    global.InsertTail(a);
    trigger->actions.InsertTail(a);
    EffectChar* e1 = AvEffectCharNew();
    EffectChar* e2 = AvEffectCharNew();
    for (EffectChar* e : {e1, e2}) {
        // An effect is tied both by this pointer and by its link in the action's list, so freeing
        // the action has to undo both.
        e->action = a;
        a->effects.InsertTail(e);
        effects.InsertTail(e);
    }
    // One action and two effects make 3; the trigger is not counted.
    EXPECT_EQ(AvMapGetLiveRecords(), 3u);

    AvActionCharFree(a);
    EXPECT_TRUE(queue.Empty());
    EXPECT_TRUE(global.Empty());
    EXPECT_TRUE(trigger->actions.Empty());
    // The effects live on in their queue, tied to nothing.
    EXPECT_EQ(effects.Count(), 2u);
    EXPECT_EQ(e1->action, nullptr);
    EXPECT_FALSE(e2->actionLink.IsLinked());
    AvEffectCharFree(e1);
    EXPECT_EQ(effects.Count(), 1u);
    EXPECT_EQ(effects.Head(), e2);
    AvEffectCharFree(e2);
    EXPECT_TRUE(effects.Empty());
    EXPECT_EQ(AvMapGetLiveRecords(), 0u);
    AvTriggerShutdown();
    AvMapFreePools();
}

TEST(AvMap, ATriggerEndingReleasesItsHeldActions) {
    AvTriggerInit();
    IAgentView::CTrigger* t = AvTriggerCreate(3, 0, 0.5f, 0, 0);
    ActionChar* a = AvActionCharNew();
    t->actions.InsertTail(a);
    // One step of 1.0 passes the trigger's 0.5, so t must not be used after this call.
    AvTriggerUpdate(1.0f);
    // The trigger fired and was freed; its action is out of its list.
    EXPECT_FALSE(a->triggerLink.IsLinked());
    AvActionCharFree(a);
    AvTriggerShutdown();
    AvMapFreePools();
}

}  // namespace
