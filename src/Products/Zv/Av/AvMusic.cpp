/*
 * Turns the fighting around the player into requests for music states. Each frame advances the
 * timers, refreshes the danger ratio when a second has passed, derives the battle request from it
 * and moves the music between states 0 and 2. Combat notes reset the calm timer, and a sound event
 * can end a battle between frames. A separate clock ages the remembered emotes. Everything shares
 * one static state, which must be initialised before updates and released by the exit call.
 */
#include "Products/Zv/Av/AvMusic.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/sound/SndMain.h"
#include "Engine/sound/SndMusic.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvMap.h"
#include "Products/Zv/Av/AvSeq.h"

namespace {

constexpr uint32_t kPartyFilter = 0x1F981, kHostileFilter = 0x1F808;
constexpr float kHostileRange = 2400.0f, kHostileNear = 1200.0f;
// The calm timer starts at the very limit that bars a battle, so none can begin before
// AvMusicNoteCombat has set it back to 0.
constexpr float kCalmStart = 30.0f, kCalmLong = 30.0f, kCalmShort = 5.0f;
constexpr float kEmoteRange = 1800.0f, kEmoteLife = 12.0f;
constexpr uint32_t kCueState = 4, kEmoteKinds = 7, kEmotesPerKind = 4;
constexpr uint32_t kEmoteIds[8] = {0x363540B9, 0x303BDCAA, 0x31939CBB, 0x43394F1D,
                                   0x36B83630, 0x31D95054, 0xBD7C136B, 0x9D210D0E};
// Parallel to kEmoteIds: the third and fourth ids share kind 2, which makes seven kinds out of
// eight ids.
constexpr uint32_t kEmoteKindOf[8] = {0, 1, 2, 2, 3, 4, 5, 6};

struct Emote {
    uint32_t agent;
    float expiry;
};

struct AvMusicState {
    uint32_t battle = 0;
    float calmTimer = kCalmStart;
    float ratioTimer = 0.0f;
    float ratio = 0.0f;
    Array<uint32_t> candidates;
    // Runs only in music states 1 and 3; expiry times are measured on this clock.
    float emoteClock = 0.0f;
    Array<Emote> emotes[kEmoteKinds];  // oldest first
    uint32_t started = 0;
};

AvMusicState& pState() {
    static AvMusicState state;
    return state;
}

// The filters passed to AvFindAgents must yield only agents whose view is a CAvChar, as the
// callers use the result without a null check.
CAvChar* pCharView(uint32_t agent) {
    auto* v = dynamic_cast<CAvChar*>(AvGetCharView(agent));
    ASSERT(v != nullptr);
    return v;
}

// An agent without data, or with level 255, weighs nothing.
uint32_t pLevel(uint32_t agent) {
    const uint32_t level = AvCharDataExists(agent) ? AvCharDataGetLevel(agent) : 0u;
    return level == 255 ? 0u : level;
}

// Hostile danger over party strength, and whether a glowing hostile counted.
float pComputeRatio(uint32_t* glowSeen) {
    AvMusicState& s = pState();
    uint32_t strength = 0;
    s.candidates.Clear();
    AvFindAgents(kPartyFilter, &s.candidates);
    for (uint32_t agent : s.candidates)
        if (pCharView(agent)->viewFlags & AV_CHAR_VIEW_PARTY) strength += pLevel(agent);
    // Keeps the division below defined when no party member has a known level; the ratio then
    // equals the danger itself.
    if (strength == 0) strength = 1;
    uint32_t danger = 0;
    s.candidates.Clear();
    AvFindAgents(kHostileFilter, &s.candidates);
    for (uint32_t agent : s.candidates) {
        CAvChar* v = pCharView(agent);
        const AvMusicHostile h{pLevel(agent), (v->flags & AV_FLAG_RESERVED) ? 1u : 0u,
                               AvCameraDistance(&v->position)};
        // With a party strength of 40, a plain level 20 hostile at 1000 adds 20 and a glowing
        // level 24 one at 2000 adds 96 / 3 = 32, so the ratio is 52 / 40 = 1.3.
        danger += AvMusicHostileDanger(&h, glowSeen);
    }
    return float(danger) / float(strength);
}

void pClearEmotes() {
    for (Array<Emote>& list : pState().emotes) list.Clear();
}

// Stopping at the first hit is enough, because AvMusicNoteEmote removes an agent's old entry
// before adding a new one.
void pRemoveAgentEmote(uint32_t agent) {
    for (Array<Emote>& list : pState().emotes)
        for (uint32_t i = 0; i < list.Count(); ++i)
            if (list[i].agent == agent) {
                list.RemoveOrdered(i);
                return;
            }
}

void pUpdateEmotes(float elapsed) {
    AvMusicState& s = pState();
    const uint32_t state = SndGetMusicState();
    // Every entry gets the same lifetime, so each list is sorted by expiry and only its head needs
    // testing. Removal must keep the order for this to hold.
    if (state == 1 || state == 3) {
        s.emoteClock += elapsed;
        for (Array<Emote>& list : s.emotes)
            while (list.Count() && list[0].expiry <= s.emoteClock) list.RemoveOrdered(0);
    } else if (AvMusicEmoteCount()) {
        pClearEmotes();
    }
}

}  // namespace

void AvMusicInit() {
    AvMusicState& s = pState();
    s.battle = 0;
    s.calmTimer = kCalmStart;
    s.ratioTimer = 0.0f;
    s.ratio = 0.0f;
    s.emoteClock = 0.0f;
    pClearEmotes();
    s.candidates.SetCapacity(64, 0);
    SndAddEventHandler(AvMusicBattleCheck, AV_MUSIC_PARAM_CHECK, 0);
    s.started = 1;
}

void AvMusicExit() {
    AvMusicState& s = pState();
    // Without this guard a second exit would remove the event handler again.
    if (!s.started) return;
    SndRemoveEventHandler(AV_MUSIC_PARAM_CHECK);
    s.candidates.Free();
    for (Array<Emote>& list : s.emotes) list.Free();
    s.battle = 0;
    s.ratio = 0.0f;
    s.started = 0;
}

uint32_t AvMusicHostileDanger(const AvMusicHostile* h, uint32_t* glowSeen) {
    // Written as a negated test so that a NaN distance is also refused. A glowing hostile out of
    // range does not set *glowSeen either.
    if (!(h->distance < kHostileRange)) return 0;
    uint32_t d = h->level;
    if (h->glowing) {
        d *= 4;
        if (glowSeen) *glowSeen = 1;
    }
    // Dividing after the multiplication keeps more of the integer value: a glowing level 20 at
    // 1500 gives 80 / 3 = 26, while 20 / 3 * 4 would give 24.
    if (h->distance > kHostileNear) d /= 3;
    return d;
}

// The gap between the thresholds stops flicker: with active characters a ratio of 0.3 keeps a
// running battle going but cannot start one.
uint32_t AvMusicBattleNext(uint32_t battle, uint32_t anyActive, float calmTimer, float ratio) {
    if (battle) {
        if (!anyActive && calmTimer >= kCalmLong) return 0;
        if (ratio <= 0.1f && calmTimer >= kCalmShort) return 0;
        return 1;
    }
    return anyActive && calmTimer < kCalmLong && ratio >= 0.5f ? 1u : 0u;
}

void AvMusicUpdate(float elapsed) {
    AvMusicState& s = pState();
    uint32_t glowSeen = 0;
    s.ratioTimer += elapsed;
    // A ratio of 0 cannot start a battle and lets a running one end after 5 s of calm. The timer
    // still runs on, so the first update under another instance type can measure at once.
    if (AvMapGetInstanceType() == 0) {
        s.ratio = 0.0f;
    } else if (s.ratioTimer >= 1.0f) {
        s.ratioTimer = 0.0f;
        s.ratio = pComputeRatio(&glowSeen);
    }
    s.calmTimer += elapsed;
    s.battle = AvMusicBattleNext(s.battle, AvActiveCountAny(), s.calmTimer, s.ratio);
    const uint32_t state = SndGetMusicState();
    // The battle request only takes the music from state 0. In any other state, such as a cue, the
    // request stands and is tried again each frame.
    if (s.battle && state == 0) {
        SndSetParam(AV_MUSIC_PARAM_GLOW_SEEN, 0);
        SndSetParam(AV_MUSIC_PARAM_STRONG, 0);
        SndSetMusicState(2, 0);
    }
    if (!s.battle && state == 2) {
        SndSetParam(AV_MUSIC_PARAM_GLOW_SEEN, glowSeen);
        SndSetParam(AV_MUSIC_PARAM_STRONG, s.ratio >= 1.5f ? 1u : 0u);
        SndSetMusicState(0, 0);
    }
    SndSetParam(AV_MUSIC_PARAM_BATTLE, s.battle);
    pUpdateEmotes(elapsed);
}

// Call this whenever fighting happens: it opens the 30 s window in which a battle may start and
// holds off both ways AvMusicBattleNext can end one.
void AvMusicNoteCombat() { pState().calmTimer = 0.0f; }

// Runs as the sound event handler added in AvMusicInit. It ends a battle at a ratio of 0.2 or
// below without waiting for calm, where the frame update would wait for 0.1 and 5 s.
void AvMusicBattleCheck(uint32_t user) {
    (void)user;
    AvMusicState& s = pState();
    if (s.battle && SndGetMusicState() == 2 && s.ratio <= 0.2f) {
        s.battle = 0;
        SndSetMusicState(0, 0);
    }
}

void AvMusicPlayCue(uint32_t index) {
    // Every cue asks for the cue state; the cue's number tells the music which.
    if (index < AV_MUSIC_CUES) SndSetMusicState(kCueState, index);
}

void AvMusicNoteEmote(uint32_t agentId, const Vector3* position, uint32_t animationId) {
    AvMusicState& s = pState();
    const uint32_t state = SndGetMusicState();
    if (state != 1 && state != 3) return;
    if (!(AvCameraDistance(position) < kEmoteRange)) return;
    for (uint32_t i = 0; i < 8; ++i) {
        if (kEmoteIds[i] != animationId) continue;
        // Done only after the id has matched, so an unlisted animation leaves the agent's earlier
        // emote in place. The old entry may sit in the list of another kind.
        pRemoveAgentEmote(agentId);
        Array<Emote>& list = s.emotes[kEmoteKindOf[i]];
        // The head is the oldest entry, so a full list loses that one to make room for the new
        // one.
        if (list.Count() >= kEmotesPerKind) list.RemoveOrdered(0);
        list.Append(Emote{agentId, s.emoteClock + kEmoteLife});
        return;
    }
}

void AvMusicForgetEmote(uint32_t agentId) { pRemoveAgentEmote(agentId); }

uint32_t AvMusicIsBattle() { return pState().battle; }
float AvMusicGetRatio() { return pState().ratio; }
float AvMusicGetCalmTimer() { return pState().calmTimer; }
uint32_t AvMusicEmoteCount() {
    uint32_t n = 0;
    for (const Array<Emote>& list : pState().emotes) n += list.Count();
    return n;
}
