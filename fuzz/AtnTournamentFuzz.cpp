// Feeds fuzzed tournament records, round party lists and registrations, as
// the mission client keeps them from the server, to the tournament window:
// any state, round count, times, rules index and title text; parties with any
// opponent index, status, seed and standing; registrations for any round.
// Then opens each tournament, walks its rounds in both display modes, lets
// records vanish under the open page and goes back to the list. Nothing may
// crash.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Base/rtl/Time.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Win/AtnContext.h"
#include "Products/Zv/Win/AtnMain.h"
#include "client/core/PrApi.h"
#include "client/game/MsCli.h"
#include "client/game/MsCliTourn.h"
#include "FuzzFrames.h"

namespace {

uint32_t pWord(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // 32-byte records: {id, state, round count, rules index, kind, party count,
    // registered round, flags, start, end, next, title, then 12 party bytes}.
    constexpr size_t kRecord = 32;
    if (size < kRecord || size > kRecord * 16) return 0;
    const FuzzFrames frames = FuzzFramesStart();
    // The display mode is an account preference.
    PrHooks ph{};
    ph.timerSet = [](uint32_t, float) {};
    ph.timerKill = [](uint32_t) {};
    PrSetHooks(&ph);
    TimeSetContextTime(1000, 1);
    PrLoad();
    GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
    AtnContextCreate();
    MsCliTournListBegin();
    for (size_t at = 0; at + kRecord <= size; at += kRecord) {
        const uint8_t* d = data + at;
        TournamentRec t{};
        t.id = d[0] & 7;  // small ids repeat; 0 is refused
        t.state = d[1] & 7;
        t.roundCount = d[2];
        t.rulesIndex = d[3] & 63;
        t.kind = d[4];
        t.startTime = pWord(d + 8);
        t.endTime = pWord(d + 12);
        t.nextTime = pWord(d + 16);
        t.titleFormat = (d[7] & 1) ? 100267 : pWord(d + 20) & 0xFFFFF;
        t.nameId = d[7] >> 1;
        t.rulesCount = d[5];
        MsCliTournSet(&t);
    }
    MsCliTournListEnd();
    for (size_t at = 0; at + kRecord <= size; at += kRecord) {
        const uint8_t* d = data + at;
        const uint32_t id = d[0] & 7, round = d[6] & 7;
        if (d[7] & 2) {
            TournamentRegistration r{};
            r.tournamentId = id;
            r.round = round;
            r.state = d[7] >> 4;
            MsCliTournSetRegistration(&r);
        }
        MsCliTournRoundBegin(id, round);
        for (uint32_t i = 0; i < (d[5] & 7u); ++i) {
            const uint8_t* p = d + 24 + (i & 7);
            TournamentParty party{};
            party.id = p[0];
            party.name[0] = char16_t(u'A' + (p[0] % 26));
            party.opponent = (p[0] & 0x80) ? 0xFFFFFFFFu : uint32_t(p[0] & 15);
            party.status = p[0] & 15;
            party.seed = p[0] >> 4;
            party.standing = p[0] & 3;
            party.scoreA[0] = p[0];
            party.scoreB[0] = uint32_t(p[0]) << 8;
            MsCliTournRoundAddParty(id, round, &party);
        }
        MsCliTournRoundEnd(id, round);
    }

    const FrameId win = FrCreate(0, 0x20, 26, AtnMain, 0, nullptr);
    FrSetPosition(win, FrPoint{0, 0}, FrSize{600, 500});
    FrRectUpdateAll();
    FrTimerTick(0.016f);
    for (size_t at = 0; FrIsValid(win) && at + kRecord <= size; at += kRecord) {
        const uint8_t* d = data + at;
        const uint32_t rec[1] = {uint32_t(d[0] & 7)};
        FrSendMsg(win, 64, reinterpret_cast<FrWord>(rec), 0);
        if (!FrIsValid(win)) break;
        FrRectUpdateAll();
        const FrameId page = FrGetChild(win, 0);
        if (page) {
            // A chosen round (the round list's index + 1) and a display mode.
            FrNotifyParent(page, 8, 1 + (d[6] & 7), 0);
            if (FrIsValid(win) && FrIsValid(page)) FrNotifyParent(page, 9, d[7] & 1, 0);
        }
        if (!FrIsValid(win)) break;
        if (d[7] & 4) MsCliTournRemove(d[0] & 7);
        FrBroadcast(MS_EVENT_TOURN_CHANGED, 0, 0);
        FrTimerTick(0.016f);
        if (!FrIsValid(win)) break;
        FrRectUpdateAll();
        if ((d[7] & 8) && FrGetChild(win, 0)) FrNotifyParent(FrGetChild(win, 0), 6, 0, 0);
    }
    if (FrIsValid(win)) FrDestroy(win);
    AtnContextDestroy();
    MsCliTournShutdown();
    GameSetBroadcast(nullptr);
    MsCliShutdown();
    PrUnload();
    PrSetHooks(nullptr);
    FuzzFramesStop(frames);
    return 0;
}
