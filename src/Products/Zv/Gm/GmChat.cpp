/*
 * Looks up a chat line's text and sender colours in one table, with one shared fallback for
 * unknown channels, and walks the key map's bindings of an input action until it finds a key that
 * is down.
 */
#include "Products/Zv/Gm/GmChat.h"

#include "Engine/frame/FrKey.h"
#include "client/core/EvtInput.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kChannels = 15;
constexpr uint32_t kFallback = 0xFFCCCCCC;
constexpr uint32_t kReportAction = 148;

// {message colour, sender colour} per channel.
constexpr uint32_t kColors[kChannels][2] = {
    {0xFFE0E0E0, 0xFFFFC060}, {0xFFE0E0E0, 0xFF60A0FF}, {0xFFC0D0FF, 0xFFC0D0FF},
    {0xFFFFFFFF, 0xFFFFFF80}, {0xFFB0B0B0, 0xFFCCCCCC}, {0xFF50FFDF, 0xFF50FFDF},
    {0xFFFFFFFF, 0xFFFFFFFF}, {0xFFCCCCCC, 0xFFCCCCCC}, {0xFF50FFDF, 0xFFCCCCCC},
    {0xFFE0E0E0, 0xFF00FF60}, {0xFF80FF80, 0xFF80FF80}, {0xFFE0E0E0, 0xFF80C0FF},
    {0xFFFFC4C0, 0xFFFFC0C4}, {0xFFFF9020, 0xFFFF9020}, {0xFFE0E0E0, 0xFF80C0FF},
};

}  // namespace

// Channels 0 to 14 have a row; 15 and above take the fallback, so the index never leaves the
// table.
uint32_t GmChatMessageColor(uint32_t* out, uint32_t channel) {
    *out = channel < kChannels ? kColors[channel][0] : kFallback;
    return *out;
}

uint32_t GmChatSenderColor(uint32_t* out, uint32_t channel) {
    *out = channel < kChannels ? kColors[channel][1] : kFallback;
    return *out;
}

uint32_t GmActionKeyHeld(uint32_t action) {
    // The iterator must start at 0 and keep its value between calls, since FrFindActionKey
    // advances through the bindings with it.
    uint32_t iterator = 0, key = 0;
    while (FrFindActionKey(action, &iterator, &key))
        if (EvtIsKeyDown(key)) return 1;
    return 0;
}

uint32_t GmReportModifierHeld() { return MsCliIsObserving() ? 0 : GmActionKeyHeld(kReportAction); }
