#pragma once
// Character animation choice: the 63-row animation state table, the twelve
// weapon letters with their fallbacks, and the animation sets (one per model
// file, reference counted, cached for a minute after their last user) that
// turn (weapon letter, state) into an animation id and a sequence index of
// the model, computing each pair once.
//
//   AvAnimSet* set = AvAnimSetAcquire(model, 0);
//   uint32_t id; int32_t seq;
//   if (AvAnimSetGetAnimation(set, letter, state, &id, &seq)) ...
//   AvAnimSetRelease(set);
//   AvAnimSetExit();               // presentation shutdown

#include <cstdint>

#include "Engine/model/Model.h"

constexpr uint32_t AV_ANIM_STATES = 63;
constexpr uint32_t AV_ANIM_STATE_NONE = 63;
constexpr uint32_t AV_ANIM_LETTERS = 12;
constexpr uint32_t AV_ANIM_CACHE_SIZE = AV_ANIM_LETTERS * AV_ANIM_STATES;  // 756
constexpr uint32_t AV_ANIM_ID_NONE = 0xFFFFFFFFu;

// animFlags bits.
enum : uint32_t {
    AV_ANIM_CASTING = 0x1,
    AV_ANIM_EMOTE = 0x2,
    AV_ANIM_LOOPS = 0x4,
    AV_ANIM_MOVING = 0x8,
    AV_ANIM_KNOCKED_DOWN = 0x10,
    AV_ANIM_ATTACK_SHOWN = 0x20,
    AV_ANIM_END_PENDING = 0x40,
    AV_ANIM_FOOTSTEP_PENDING = 0x80,
    AV_ANIM_QUEUE_BLOCKED = 0x400,
};

struct AvAnimStateRow {
    uint32_t animRef, animRefAlt, priority, firstOnly, holdFlags, entryFlags, keepFlags, seqFlags;
};
// The row of a state below 63.
const AvAnimStateRow* AvAnimStateGet(uint32_t state);
// The animFlags bits raised (*raise) and cleared (*clear) on switching from
// previous (63: none) to next.
void AvAnimStateFlags(uint32_t previous, uint32_t next, uint32_t* raise, uint32_t* clear);

struct AvWeaponLetter {
    uint32_t letter;  // character code
    uint32_t index;
    uint32_t fallback[7];
};
const AvWeaponLetter* AvAnimGetLetter(uint32_t index);

struct AvAnimSet;
AvAnimSet* AvAnimSetAcquire(HModel model, uint32_t wantEmotes);
void AvAnimSetRelease(AvAnimSet* set);
// Drops every idle set (all must be idle).
void AvAnimSetExit();
// 1 and the id and sequence of (letter, state); 0 with AV_ANIM_ID_NONE and 0.
uint32_t AvAnimSetGetAnimation(AvAnimSet* set, uint32_t letter, uint32_t state, uint32_t* id,
                               int32_t* sequence);
// The base id prefixed with the letter, its first two fallbacks and "u".
uint32_t AvAnimSetFindLettered(AvAnimSet* set, uint32_t letter, uint32_t baseId, int32_t* first);
uint32_t AvAnimSetRandomEmote(AvAnimSet* set);
uint32_t AvAnimSetHasLink(const AvAnimSet* set, uint32_t linkId);
// The sets alive, idle ones included.
uint32_t AvAnimSetGetCount();
