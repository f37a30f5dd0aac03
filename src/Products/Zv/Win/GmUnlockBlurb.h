#pragma once
// The unlock blurb: a panel queued in the game view's "UnlockBlurb" pane that
// announces a hero, a reward, a map or a skill the player has just unlocked,
// with a header, the name, a description and a picture. It asks its queue
// whether it may start once the description is ready, fades in, stays for the
// description's reading time (at least 6 s) plus a second, posts one chat line
// on channel 10 as it starts, then fades out and tells the queue it is done.
//
//   const uint32_t skill[1] = {skillId};
//   GmUnlockBlurbCreate create{GM_UNLOCK_SKILL, skill};
//   UiPlacementChild c{0, 0, GmUnlockBlurbProc, reinterpret_cast<FrWord>(&create)};
//   FrSendMsg(queue, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&c), 0);

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    GM_UNLOCK_HERO = 0,    // record: const uint32_t* {hero id, look word, look word}
    GM_UNLOCK_REWARD = 1,  // record: const GmUnlockReward*
    GM_UNLOCK_MAP = 2,     // record: const uint32_t* {map id, ...}
    GM_UNLOCK_SKILL = 3,   // record: const uint32_t* {skill id}
    GM_UNLOCK_KINDS = 4,
};

struct GmUnlockReward {
    EncodedText name;
    const char16_t* description;  // may be empty or null
    FrWord portrait;
};

// The create parameter: the queue passes its address on to the panel.
struct GmUnlockBlurbCreate {
    uint32_t kind;
    const void* record;
};

// How long a blurb whose description reads in readSeconds stays before its
// fade-out: at least 6 s of display time, plus a second.
float GmUnlockBlurbShownSeconds(float readSeconds);

uint32_t GmUnlockBlurbProc(FrameMsg* msg, FrWord w, FrWord l);
