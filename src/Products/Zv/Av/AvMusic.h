#pragma once
// The agent views' music: once a second it weighs the hostile characters
// around the player against the player's party, switches the music into and
// out of its battle state with hysteresis, tells the music how a fight ended
// and forwards the game server's music cues. Emotes of player characters
// near the camera are remembered for the quiet music states.
//
//   AvMusicInit();            // at agent-view start
//   AvMusicUpdate(elapsed);   // once a frame from the views' update
//   AvMusicExit();

#include <cstdint>

#include "Base/rtl/RtlMath.h"

constexpr uint32_t AV_MUSIC_CUES = 23;

// Sound settings the module writes.
enum : uint32_t {
    AV_MUSIC_PARAM_GLOW_SEEN = 0xCCBDD8BD,
    AV_MUSIC_PARAM_STRONG = 0x44F40CE5,
    AV_MUSIC_PARAM_BATTLE = 0x8F249BB0,
    AV_MUSIC_PARAM_CHECK = 0x4F262824,
};

// One hostile character as the danger measure sees it.
struct AvMusicHostile {
    uint32_t level;
    uint32_t glowing;  // view flag 0x800
    float distance;    // from the camera eye
};

void AvMusicInit();
void AvMusicExit();
void AvMusicUpdate(float elapsed);
void AvMusicNoteCombat();
void AvMusicBattleCheck(uint32_t user);
void AvMusicPlayCue(uint32_t index);
void AvMusicNoteEmote(uint32_t agentId, const Vector3* position, uint32_t animationId);
void AvMusicForgetEmote(uint32_t agentId);

// The danger one hostile adds (*glowSeen set when a glowing one counts).
uint32_t AvMusicHostileDanger(const AvMusicHostile* hostile, uint32_t* glowSeen);
// The battle request after a frame: battle ends without active characters
// after 30 s of calm, or at a ratio of 0.1 or below after 5 s; it starts
// with active characters, less than 30 s of calm and a ratio of 0.5 or more.
uint32_t AvMusicBattleNext(uint32_t battle, uint32_t anyActive, float calmTimer, float ratio);

// Inspection.
uint32_t AvMusicIsBattle();
float AvMusicGetRatio();
float AvMusicGetCalmTimer();
uint32_t AvMusicEmoteCount();
