#pragma once
// The agent dialogue panel: a speaking agent's portrait, name and words,
// queued in the game view's "NpcDialogue1" (portrait left) or "NpcDialogue2"
// (style 0x400, portrait right) pane. Once the spoken text is ready it asks
// its queue whether it may start, fades in, stays for the display time plus a
// second (4 s when another line waits behind a long one), then fades out and
// tells the queue it is done. The queue may hurry it (class message 66).
//
//   GmAgentDialogueLine line{agent, name, spoken, 0, 1};
//   UiPlacementChild c{0, agent, GmAgentDialogueProc, reinterpret_cast<FrWord>(&line)};
//   FrSendMsg(pane, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&c), 0);

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

// The dialogue record of the view's event and the panel's create parameter.
// Word for word the five record words the view passes on.
struct GmAgentDialogueLine {
    FrWord speaker;       // agent id
    EncodedText name;     // the speaker's name
    EncodedText spoken;   // the words
    FrWord displayMs;     // 0: the spoken text's reading time
    FrWord leftPortrait;  // nonzero: the "NpcDialogue1" pane
};
static_assert(sizeof(GmAgentDialogueLine) == 5 * sizeof(FrWord));

constexpr uint32_t GM_DIALOGUE_STYLE_RIGHT = 0x400;

// The display clock (milliseconds), the platform clock unless a test sets one.
void GmAgentDialogueSetClock(uint32_t (*clock)());

// The timer a started panel arms: 4 s while another panel waits behind a line
// longer than 4 s, else the display time plus the 1 s fade.
float GmAgentDialogueTimerSeconds(float displaySeconds, bool otherWaiting);

uint32_t GmAgentDialogueProc(FrameMsg* msg, FrWord w, FrWord l);
