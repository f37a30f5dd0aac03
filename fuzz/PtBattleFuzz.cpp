// Feeds the party client's battle records and minions and the mission
// client's progress entries, as their receive sides fill them, to the battle
// guide and the minion roster: any battle type, repeated and zero ids,
// progress keys past the list, map types outside the guide's two, minions
// without a non-player row. Then selects each entry, presses the action
// button, confirms, and rebuilds with records gone. Nothing may crash.
#include <cstddef>
#include <cstdint>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Pt/PtBattleGuide.h"
#include "Products/Zv/Pt/PtMinion.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "FuzzFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // {map type, instance type, progress count, then 4-byte items {id, type, key, flags}}.
    if (size < 3 || size > 4 * 200) return 0;
    const FuzzFrames frames = FuzzFramesStart();
    GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
    PyCliSetOwnParty(9);
    PyCliSetFlags(PY_FLAG_6 | PY_FLAG_MAY_REQUEST);
    GmContextCreate();
    MsCliInstance inst{};
    inst.mapType = data[0] & 0x1F;
    inst.type = data[1] & 1;
    MsCliSetInstance(&inst);
    static uint32_t progress[16][MS_PROGRESS_WORDS];
    for (uint32_t i = 0; i < 16; ++i) {
        progress[i][2] = 1 + i;
        progress[i][18] = i;
        progress[i][19] = (data[2] >> (i & 7)) & 1 ? i : 1;
    }
    MsCliProgressSetEntries(data[2] & 15, progress);
    for (size_t at = 3; at + 4 <= size; at += 4) {
        PyCliBattleRecord r{};
        r.id = data[at] & 15;  // small ids repeat
        r.type = data[at + 1] & 15;
        r.progressKey = data[at + 2] & 31;
        for (uint32_t i = 0; i < 32; ++i)
            r.name[i] = static_cast<char16_t>(u'A' + (data[at + 3] + i) % 26);
        if (r.id) PyCliRecordSet(&r);
        const uint32_t agent = 100 + (data[at] & 7);
        if (data[at + 3] & 1) {
            uint32_t words[CHAR_NPC_ROW_WORDS] = {};
            words[CHAR_RECORD_FLAGS] = uint32_t(data[at + 3]) << 7;
            CharCliNpcRowSet(agent, words);
            CharCliAgentSetKey(agent, CHAR_KEY_TYPE + agent);
        }
        PyCliPartyAddMinion(9, agent);
    }

    const FrameId minions = FrCreate(0, 0, 2, PtMinionWindowProc, 0, nullptr);
    FrSetPosition(minions, FrPoint{0, 0}, FrSize{300, 300});
    const FrameId guide = FrCreate(0, 0, 1, PtBattleGuide, 0, nullptr);
    FrSetPosition(guide, FrPoint{0, 0}, FrSize{500, 560});
    FrRectUpdateAll();
    FrTimerTick(0.016f);
    for (size_t at = 3; FrIsValid(guide) && at + 4 <= size; at += 4) {
        const FrameId view = FrGetChild(guide, PT_BATTLE_CHILD_LIST);
        const FrameId list = view ? CtlQuery7FFFFFFC(view) : 0;
        const uint32_t id = data[at] & 15;
        if (list && CtlQuery69W(list, id)) CtlSend82W(list, id);
        if (data[at + 3] & 2) PyCliRecordsClear();
        if (data[at + 3] & 4) FrBroadcast(PY_EVENT_BATTLE_RECORDS, 0, 0);
        if (data[at + 3] & 8) PyCliPartyRemoveMinion(9, 100 + (data[at] & 7));
        if (data[at + 3] & 16) FrNotifyParent(FrGetChild(guide, PT_BATTLE_CHILD_ACTION), 6, 0, 0);
        if (!FrIsValid(guide)) break;
        if (const FrameId confirm = FrGetChild(guide, PT_BATTLE_CHILD_CONFIRM))
            if (data[at + 3] & 32) FrNotifyParent(confirm, DLGMSG_NOTIFY_BTN6, 0, 0);
        FrRectUpdateAll();
    }
    if (FrIsValid(guide)) FrDestroy(guide);
    FrDestroy(minions);
    GmContextDestroy();
    PyCliShutdown();
    GameSetBroadcast(nullptr);
    MsCliShutdown();
    CharCliShutdown();
    FuzzFramesStop(frames);
    return 0;
}
