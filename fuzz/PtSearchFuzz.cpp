// Feeds the party client's party search entries, relations and restarts and
// the character client's available henchmen, as their receive sides fill
// them, to the party search window: any category, sizes past the map's
// limit, repeated and zero ids, unterminated texts, professions outside the
// table, entries changing category or leaving while selected. Then selects
// rows, switches pages and presses what a player could press. Nothing may
// crash.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Pt/PtSearch.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "FuzzFrames.h"

namespace {

void pSearchFuzzEntry(const uint8_t* d) {
    PyCliSearchEntry e{};
    e.id = d[0] & 15;  // small ids repeat
    e.category = d[1] & 7;
    e.flags = d[1] >> 3;
    e.districtNumber = d[2] & 3;
    e.districtRegion = d[2] >> 2;
    e.partySize = d[3];
    e.secondCount = d[3] & 1;
    for (uint32_t i = 0; i < PY_SEARCH_TEXT_CHARS; ++i)
        e.description[i] = (d[2] & 1) ? char16_t(u'a' + (d[0] + i) % 26) : u'\0';
    for (uint32_t i = 0; i < PY_NAME_CHARS; ++i) e.leader[i] = char16_t(u'A' + (d[1] + i) % 26);
    e.primary = d[0] >> 4;
    e.secondary = d[3] >> 4;
    e.level = d[2];
    e.sortKey = d[3] & 7;
    PyCliSearchSetEntry(&e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // {flags, own entry id, then 4-byte items}.
    if (size < 2 || size > 4 * 200) return 0;
    const FuzzFrames frames = FuzzFramesStart();
    TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
    PrUnload();
    PrLoad();
    auto broadcast = [](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); };
    GameSetBroadcast(broadcast);
    PyCliSetOwnParty(9);
    PyCliPartyAddPlayer(9, 1, 1);
    PyCliSetFlags(data[0] & 1 ? uint32_t{PY_FLAG_MAY_REQUEST} : 0u);
    GmContextCreate();
    GmContextGet()->partySearchTab = (data[0] >> 1) % 3;
    MsCliInstance inst{};
    inst.playerId = 1;
    MsCliSetInstance(&inst);
    PyCliSearchRestart(data[1] & 15);
    for (size_t at = 2; at + 4 <= size; at += 4) {
        pSearchFuzzEntry(data + at);
        if (data[at + 3] & 0x80) CharCliHenchmanSetAvailable(0x40 + (data[at] & 3), 1);
    }

    const FrameId w = FrCreate(0, 0, 1, PtSearch, 0, nullptr);
    FrSetPosition(w, FrPoint{0, 0}, FrSize{700, 500});
    FrRectUpdateAll();
    FrTimerTick(0.016f);
    for (size_t at = 2; FrIsValid(w) && at + 4 <= size; at += 4) {
        const uint8_t op = data[at + 3];
        const uint32_t id = data[at] & 15;
        switch (op & 7) {
            case 0:
                pSearchFuzzEntry(data + at);
                break;
            case 1:
                PyCliSearchRemoveEntry(id);
                break;
            case 2:
                PyCliSearchSetRelation(id, data[at + 1] % 3);
                break;
            case 3:
                PyCliSearchRestart(id);
                break;
            case 4:
                CharCliHenchmanSetAvailable(0x40 + (data[at] & 3), data[at + 1] & 1);
                break;
            case 5: {
                const FrameId pages = FrGetChild(w, PT_SEARCH_CHILD_PAGES);
                const uint32_t page = data[at + 1] % 3;
                if (FrIsEnabled(FrGetChild(pages, ~page))) {
                    FrSendMsg(pages, CTLPAGE_SELECT, page, 0);
                    FrNotifyParent(pages, CTLPAGE_NOTIFY_SELECTED, page, 0);
                }
                break;
            }
            case 6: {
                // Pick the id on the current page as a row click would.
                uint32_t page = 0;
                const FrameId pages = FrGetChild(w, PT_SEARCH_CHILD_PAGES);
                FrSendMsg(pages, CTLPAGE_GETCURRENT, 0, reinterpret_cast<FrWord>(&page));
                // Only listed rows can be clicked: entries on page 0, the
                // available henchmen on page 2; the hero pool is empty here.
                uint32_t pickId = 0;
                if (page == 0 && PyCliSearchGetEntry(id)) pickId = id;
                if (page == 2) {
                    uint32_t cursor = 0;
                    while (const uint32_t agent = CharCliHenchmanEnumAvailable(&cursor))
                        if (agent == 0x40 + (id & 3)) pickId = agent;
                }
                CtlPageNotify pick{page, 7, pickId};
                FrNotifyParent(pages, CTLPAGE_NOTIFY_PAGE, reinterpret_cast<FrWord>(&pick), 0);
                break;
            }
            case 7:
                PyCliSetFlags(data[at + 1] & 1 ? uint32_t{PY_FLAG_MAY_REQUEST} : 0u);
                break;
        }
        if (!FrIsValid(w)) break;
        // Press the buttons a player could press: shown and enabled ones.
        for (uint32_t child = 0; child <= PT_SEARCH_CHILD_WHISPER; ++child) {
            if (child == PT_SEARCH_CHILD_CLOSE || !((op >> 3) & 1)) continue;
            const FrameId b = FrGetChild(w, child);
            if (b && FrIsVisible(b) && FrIsEnabled(b)) FrNotifyParent(b, 6, 0, 0);
        }
        if (op & 0x40) FrNotifyParent(FrGetChild(w, PT_SEARCH_CHILD_PUBLISH), 7, 0, 0);
        FrRectUpdateAll();
    }
    if (FrIsValid(w)) FrDestroy(w);
    GmContextDestroy();
    PyCliShutdown();
    GameSetBroadcast(nullptr);
    CharCliShutdown();
    GameSetBroadcast(nullptr);
    MsCliShutdown();
    PrUnload();
    FuzzFramesStop(frames);
    return 0;
}
