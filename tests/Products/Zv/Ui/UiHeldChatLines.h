#pragma once
// The chat lines the UI posted, as the chat client holds them while no chat
// log is open: channel and text (taken: the client holds none afterwards).

#include <string>
#include <utility>
#include <vector>

#include "client/game/CommCli.h"

inline std::vector<std::pair<uint32_t, std::u16string>> UiTakeHeldChatLines() {
    std::vector<std::pair<uint32_t, std::u16string>> lines;
    CommCliTakeHeldLines(
        [](const CommCliHeldLine* line, void* context) {
            static_cast<std::vector<std::pair<uint32_t, std::u16string>>*>(context)->emplace_back(
                line->channel, line->text);
        },
        &lines);
    return lines;
}
