/*
 * Forwards the preference stream to the message layer while a character is current, and keeps
 * score samples per team in the order they were added. The state is created on first use and freed
 * by ChCliShutdown. A later call starts again with an empty one, so the current character must be
 * set again before preferences go out.
 */
#include "client/game/ChCli.h"

#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "client/game/CharMsg.h"

namespace {

struct Sample {
    uint32_t v[3];
};

struct State {
    uint32_t characterCurrent = 0;
    std::vector<Sample> scores[CH_SCORE_TEAMS];
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}

State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

}  // namespace

void ChCliSetCharacterCurrent(uint32_t current) { pS().characterCurrent = current; }

void ChCliSendPrefs(uint32_t size, const uint8_t* data) {
    if (!pS().characterCurrent) return;
    if (size > CH_PREFS_MAX) {
        LogPrintfA(kLogError, "ChCli: preference stream of %u bytes dropped", size);
        return;
    }
    const uintptr_t w[] = {76, size, reinterpret_cast<uintptr_t>(data)};
    CharMsgSend(w, 3);
}

void ChCliScoreAddSample(uint32_t team, uint32_t v0, uint32_t v1, uint32_t v2) {
    if (team == 0 || team >= CH_SCORE_TEAMS) {
        LogPrintfA(kLogError, "ChCli: score team %u out of range", team);
        return;
    }
    pS().scores[team].push_back({{v0, v1, v2}});
}

// Start with *cursor at 0. With samples for teams 2 and 5, successive calls return 2, 5 and then
// 0, which marks the end.
uint32_t ChCliScoreEnumTeams(uint32_t* cursor) {
    State& s = pS();
    for (uint32_t t = *cursor + 1; t < CH_SCORE_TEAMS; ++t)
        if (!s.scores[t].empty()) {
            *cursor = t;
            return t;
        }
    *cursor = CH_SCORE_TEAMS;
    return 0;
}

void ChCliScoreGetSamples(uint32_t team, uint32_t mode, Array<uint32_t>* out) {
    ASSERTMSG(mode < 3, "ChCli: score mode out of range");
    if (team >= CH_SCORE_TEAMS) return;
    for (const Sample& sm : pS().scores[team]) out->Append(sm.v[mode]);
}

void ChCliShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}
