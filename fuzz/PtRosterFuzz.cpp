// Feeds the party client's players, heroes, henchmen and minions and the
// character client's hero pool and active heroes, as their receive sides
// fill them, to the own party's roster with the controlled player's row:
// ids of any size (also 65535 and up), more than seven heroes a player,
// repeated members, calls for targets, presence changes and the party
// client's session. Between steps it clicks rows, chooses menu and add-list
// items and removes members again. Nothing may crash.
#include <cstddef>
#include <cstdint>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "FuzzFrames.h"

namespace {

constexpr uint32_t kParty = 9, kMe = 1;

// A small id, or one past what the packed selection can name.
uint32_t pId(uint8_t b) { return (b & 0x80) ? 0xfff0u + (b & 15) : 1u + (b & 15); }

void pNotify(FrameId parent, uint32_t child, uint32_t code, FrWord word1) {
    if (!parent || !FrGetChild(parent, child)) return;
    FrameNotify n{FrGetChild(parent, child), child, code, word1, 0, 0};
    FrMsgSendTop(parent, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // {hero limit, then 4-byte steps {op, a, b, c}}.
    if (size < 1 || size > 1 + 4 * 256) return 0;
    const FuzzFrames frames = FuzzFramesStart();
    auto broadcast = [](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); };
    GameSetBroadcast(broadcast);
    MsCliInstance inst{};
    inst.playerId = kMe;
    MsCliSetInstance(&inst);
    CharCliPlayerSet(kMe, 0x100, u"Me");
    CharCliSetControlled(0x100, kMe);
    CharCliHeroSetLimit(data[0] & 15);
    PyCliSetOwnParty(kParty);
    PyCliSetFlags(PY_FLAG_MAY_REQUEST);
    PyCliPartyAddPlayer(kParty, kMe, 1);

    const FrameId roster = FrCreate(0, 0, 1, PtRosterProc, 0, nullptr);
    FrSetPosition(roster, FrPoint{0, 0}, FrSize{300, 500});
    FrRectUpdateAll();
    for (size_t at = 1; at + 4 <= size; at += 4) {
        const uint8_t op = data[at], a = data[at + 1], b = data[at + 2], c = data[at + 3];
        const uint32_t player = (a & 0x40) ? kMe : pId(a);
        switch (op & 15) {
            case 0:
                PyCliPartyAddPlayer(kParty, pId(a), b & 3);
                break;
            case 1:
                PyCliPartyRemovePlayer(kParty, pId(a));
                break;
            case 2: {
                const PartyClient::Hero h{pId(b), player, 1u + (c % 38), {}};
                if (op & 0x10)
                    FrBroadcast(PY_EVENT_HERO_ADDED, 0, reinterpret_cast<FrWord>(&h));
                else
                    PyCliPartyAddHero(kParty, &h);
                break;
            }
            case 3:
                PyCliPartyRemoveHero(kParty, pId(b));
                break;
            case 4: {
                const PartyClient::Henchman h{pId(b), {u'H'}, {}};
                PyCliPartyAddHenchman(kParty, &h);
                break;
            }
            case 5:
                PyCliPartySetPlayerTarget(kParty, player, (b & 1) ? pId(c) : 0);
                break;
            case 6:
                PyCliPartySetPlayerFlags(kParty, player, b & 3);
                break;
            case 7: {
                uint32_t words[30] = {};
                words[0] = 1u + (b % 40);
                words[1] = (c & 1) ? pId(c) : 0;
                words[2] = c;
                words[3] = b & 15;
                words[4] = c & 15;
                words[8] = c >> 7;
                words[9] = (b >> 6) & 1;
                for (uint32_t i = 20; i < 30; ++i) words[i] = 0x00410041u;
                CharCliHeroPoolSet(words[0], words);
                break;
            }
            case 8: {
                CharCliActiveHero h{};
                h.heroId = 1u + (b % 40);
                h.agentId = pId(c);
                if (op & 0x10)
                    CharCliHeroOnLeft(h.heroId);
                else
                    CharCliHeroOnActive(&h);
                break;
            }
            case 9:
                if (op & 0x10)
                    PyCliOnSessionEnd(nullptr, nullptr);
                else
                    PyCliOnSessionBegin(nullptr, nullptr);
                break;
            case 10: {
                // A click on a player row or one of its hero rows.
                const FrameId row = CtlQuery69W(FrGetChild(roster, PT_ROSTER_PLAYERS), player);
                const FrameId target = row && (b & 1) ? FrGetChild(row, pId(c) + 4) : row;
                if (target) {
                    FrameMouseMsg m{0, 0, 1, 1, 1, 1, 0};
                    FrMsgSendTop(target, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&m), 0);
                }
                break;
            }
            case 11: {
                // The own row's menu and add list.
                const FrameId row = CtlQuery69W(FrGetChild(roster, PT_ROSTER_PLAYERS), kMe);
                pNotify(row, 1, UI_DROPMENU_NOTIFY_CHOSEN, 1u + (b & 1));
                pNotify(row, 2, FR_NOTIFY_ACTIVATED, 0);
                // The list reports only its own items.
                const FrameId add = row ? FrGetChild(row, 3) : 0;
                if (const uint32_t n = add ? CtlQuery68P(FrGetChild(add, 0)) : 0)
                    pNotify(add, 0, CTLDROPLIST_NOTIFY_SELECTED, c % n);
                break;
            }
            default:
                PyCliPartySetExtraCount(kParty, b);
                break;
        }
        FrRectUpdateAll();
    }
    FrDestroy(roster);
    PyCliShutdown();
    GameSetBroadcast(nullptr);
    CharCliShutdown();
    GameSetBroadcast(nullptr);
    MsCliShutdown();
    FuzzFramesStop(frames);
    return 0;
}
