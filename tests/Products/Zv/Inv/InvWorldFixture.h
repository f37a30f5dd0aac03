#pragma once
// What the inventory's windows need around them in a test: a text service
// for captions and tips, the toggle button of the drop menus, and a player
// whose controlled character is agent kInvOwnAgent in an outpost.
#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Prop.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "client/game/CharCli.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

constexpr uint32_t kInvOwnAgent = 0x31, kInvPlayer = 4;

// An item the server reported in full, of a type.
inline void InvWorldItem(uint32_t id, uint32_t type = 0) {
    ItCliItemInfo i{};
    i.id = id;
    i.data.type = static_cast<uint8_t>(type);
    i.quantity = 1;
    i.complete = 1;
    i.constIndex = ITEM_CONST_NONE;
    i.profession = ITEM_PROFESSION_NONE;
    i.material = ITEM_MATERIAL_NONE;
    ItCliItemSet(&i);
}

// An active hero of the player with its own inventory.
inline void InvWorldHero(uint32_t heroId, uint32_t agent, uint32_t inventory) {
    ItCliInventorySet(inventory, 0);
    CharCliActiveHero h{};
    h.heroId = heroId;
    h.agentId = agent;
    h.inventoryId = inventory;
    CharCliHeroSetActive(&h);
}

// The equip requests {item, agent} the game view would hear (event 0x1000019b).
inline std::vector<std::vector<uint32_t>>& InvWorldEquips() {
    static std::vector<std::vector<uint32_t>> e;
    return e;
}
inline uint32_t InvWorldEquipListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == 0x1000019b && w) {
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        InvWorldEquips().push_back({r[0], r[1]});
        return 0;
    }
    return FrDefProc(msg, w, l);
}

class InvWorldTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_oldContext = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        MsCliInstance instance{};
        instance.type = 0;
        instance.playerId = kInvPlayer;
        MsCliSetInstance(&instance);
        CharCliSetControlled(kInvOwnAgent, kInvPlayer);
        CharCliPlayerSet(kInvPlayer, kInvOwnAgent, u"Own");
        InvWorldEquips().clear();
        m_equipListener = FrCreate(0, 0, 0x7E, InvWorldEquipListener, 0, nullptr);
        FrSubscribe(m_equipListener, 0x1000019b);
    }
    void TearDown() override {
        FrDestroy(m_equipListener);
        ControlTest::TearDown();
        PyCliShutdown();
        ItCliShutdown();
        CharCliShutdown();
        MsCliShutdown();
        TextReleaseTempBuffers();
        PropSetCurrent(m_oldContext);
        PropDestroy(m_context);
    }
    FrameId m_equipListener = 0;
    PropContext* m_oldContext = nullptr;
    PropContext* m_context = nullptr;
};
