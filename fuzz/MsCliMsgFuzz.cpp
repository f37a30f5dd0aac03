// Feeds fuzzed packed forms of the mission client's incoming messages
// (observable matches, the list's end, score boxes) to their readers. Each
// step is one selector byte and the message's packed bytes (zero-padded,
// texts possibly unterminated). Held matches must stay within the list's cap
// and carry only valid map ids, types, team colours and bounded names; held
// boxes only valid ids and bounded texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzNoThreads.h"
#include "Base/rtl/Str.h"
#include "client/game/MsCli.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

void pNoBroadcast(uint32_t, uintptr_t, uintptr_t) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    GameSetBroadcast(pNoBroadcast);
    std::vector<uint32_t> packed(std::max(MS_MSG_OBSERVE_SIZE, MS_MSG_SCORE_BOX_SIZE) / 4);
    size_t at = 0;
    while (at < size) {
        const uint32_t kind = data[at++] % 3;
        const uint32_t full = kind == 0   ? MS_MSG_OBSERVE_SIZE
                              : kind == 2 ? MS_MSG_SCORE_BOX_SIZE
                                          : 4;
        const size_t n = std::min<size_t>(full - 4, size - at);
        std::fill(packed.begin(), packed.end(), 0);
        packed[0] = kind == 0 ? 0x19f : kind == 1 ? 0x1a0 : 0x1a6;
        std::memcpy(reinterpret_cast<uint8_t*>(packed.data()) + 4, data + at, n);
        at += n;
        const uint32_t go = kind == 0   ? MsCliOnObserveMatch(packed.data(), nullptr)
                            : kind == 1 ? MsCliOnObserveEnd(packed.data(), nullptr)
                                        : MsCliOnScoreBox(packed.data(), nullptr);
        pCheck(go == 1);
    }
    MsCliOnObserveEnd(nullptr, nullptr);
    pCheck(MsCliObserveGetCount() <= MS_OBSERVE_MAX);
    for (uint32_t i = 0; i < MsCliObserveGetCount(); ++i) {
        const ObserveMatch* m = MsCliObserveGetMatchAt(i);
        pCheck(m && m->id != 0 && m->mapId < MS_MAP_NONE && m->type < MS_OBSERVE_TYPES);
        for (const ObserveTeam& t : m->teams)
            pCheck(t.colour < MS_TEAM_COLORS && StrLenW(t.name) <= MS_TEAM_NAME_CHARS);
    }
    for (uint32_t id = 0; id < MS_SCORE_BOXES + 2; ++id) {
        const ScoreBoxRecord* r = MsCliGetScoreBox(id);
        pCheck(!r || id < MS_SCORE_BOXES);
        if (r)
            pCheck(StrLenW(r->label) <= MS_SCORE_TEXT_CHARS &&
                   StrLenW(r->value) <= MS_SCORE_TEXT_CHARS && r->iconTeamColour < MS_TEAM_COLORS);
    }
    MsCliShutdown();
    return 0;
}
