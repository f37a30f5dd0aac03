#pragma once
// The quest and mission completion display: a transparent full-view frame of
// the game view that plays a short animation of the event's model in the
// middle of the screen and shows a completed quest's, mission's or match's
// title and reward summary for seven seconds each, posts both to the chat log, and
// closes itself once everything has faded. The view creates it on the first
// of its five events and passes each event on (class message = event id).
//
//   const GmQuestResult r{title, 1, rewards, 0, 0};
//   FrSendMsg(display, GM_QUEST_EVENT_QUEST, reinterpret_cast<FrWord>(&r), 0);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    GM_QUEST_EVENT_FIRST = 0x1000014e,  // title only in the chat log
    GM_QUEST_EVENT_QUEST = 0x1000014f,
    GM_QUEST_EVENT_MISSION = 0x10000150,
    GM_QUEST_EVENT_RESULT = 0x10000151,  // adds texts 1235/1236 for word 4's bits 0/1
    GM_QUEST_EVENT_LAST = 0x10000152,
};

// One reward: kind 1-3 (named by texts 33633, 33635, 33634) or 4 (a combined
// reward, alone in its list), three values, four words not read here.
struct GmQuestReward {
    uint32_t kind;
    uint32_t value[3];
    uint32_t unused[4];
};

// The record of the five events.
struct GmQuestResult {
    EncodedText title;  // null: none
    uint32_t rewardCount;
    const GmQuestReward* rewards;
    uint32_t word3;  // rank 1-3 or flag bits
    uint32_t word4;  // flag bits
};

// The reward summary (terminated; empty when there is nothing to show) and
// the chat lines it posts, one after another, each terminated.
void GmQuestRewardText(const GmQuestResult* r, Array<char16_t>* text, Array<char16_t>* chat);

// The model file and animation an event plays: the map type (word 1 of the
// current map's row) and the party client's flag word choose them for the
// mission and result events. False (with a log line) for map types, ranks
// and flag combinations the events do not name: the record comes from the
// server, and the display then shows its texts without a model.
bool GmQuestCompleteModel(uint32_t event, const GmQuestResult* r, uint32_t mapType,
                          uint32_t partyFlags, uint32_t* file, uint32_t* animation);

// The height of one cinematic letterbox bar for a root of W x H.
float GmQuestLetterbox(float rootWidth, float rootHeight);

uint32_t GmQuestCompleteProc(FrameMsg* msg, FrWord w, FrWord l);
