#pragma once
// What the inventory's windows need around them in a test: a text service
// for captions and tips, the toggle button of the drop menus, and a player
// whose controlled character is agent kInvOwnAgent in an outpost.
#include <gtest/gtest.h>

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

class InvWorldTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_oldContext = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        UiCtlToggleBtnSetProc(UiCtlToggleBtn);
        MsCliInstance instance{};
        instance.type = 0;
        instance.playerId = kInvPlayer;
        MsCliSetInstance(&instance);
        CharCliSetControlled(kInvOwnAgent, kInvPlayer);
        CharCliPlayerSet(kInvPlayer, kInvOwnAgent, u"Own");
    }
    void TearDown() override {
        ControlTest::TearDown();
        PyCliShutdown();
        ItCliShutdown();
        CharCliShutdown();
        MsCliShutdown();
        UiCtlToggleBtnSetProc(nullptr);
        TextReleaseTempBuffers();
        PropSetCurrent(m_oldContext);
        PropDestroy(m_context);
    }
    PropContext* m_oldContext = nullptr;
    PropContext* m_context = nullptr;
};
