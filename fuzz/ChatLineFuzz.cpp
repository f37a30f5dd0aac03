// Feeds arbitrary bytes to what the chat and friend clients take from the
// servers: a chat line {u8 channel, u8 field size, UTF-16 units} and a friend
// answer record. An accepted line must end within its field; the word filter
// and the name trimming must stay inside the text; the friend table must
// hold only records with a list type below 5 and terminated names.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzNoThreads.h"
#include "client/game/CharCli.h"
#include "client/game/CommCli.h"
#include "client/game/CtChat.h"
#include "client/game/CtFilter.h"
#include "client/game/Friend.h"
#include "client/net/GcApi.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

uint32_t g_lines = 0;
void pBroadcast(uint32_t code, uintptr_t, uintptr_t) {
    if (code == COMM_EVENT_LINE) ++g_lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 4096) return 0;
    GameSetBroadcast(pBroadcast);
    const char16_t* words[] = {u"bad", u"WORD"};
    CtFilterSetWords(words, 2);
    const uint32_t channel = data[0] & 0x1F;
    const uint32_t field = data[1];
    std::vector<char16_t> text((size - 2) / 2);
    std::memcpy(text.data(), data + 2, text.size() * 2);
    if (field <= text.size() && field > 0) {
        g_lines = 0;
        const uint32_t posted = CommCliOnServerText(channel, text.data(), field);
        pCheck(posted == g_lines);
        // The same units as the sender's name field.
        const uint32_t named =
            CommCliOnServerNamedText(channel, text.data(), field, text.data(), nullptr, field);
        pCheck(named == posted);
        if (posted) {
            uint32_t n = 0;
            while (text[n]) ++n;
            pCheck(n < field && channel < COMM_CHANNELS);
            std::vector<char16_t> copy(text.begin(), text.begin() + n + 1);
            CtFilterApply(copy.data(), 1);
            pCheck(copy[n] == 0);
            char16_t trimmed[8];
            CtNameTrimSuffix(trimmed, copy.data(), 8);
        }
    }
    if (size >= 2 + sizeof(GcFriendRecord)) {
        GcFriendRecord answer;
        std::memcpy(&answer, data + 2, sizeof(answer));
        FriendStart();
        FriendOnAuthAnswer(&answer);
        uint32_t cursor = 0;
        while (const FriendRecord* r = FriendEnum(&cursor)) {
            pCheck(r->type >= 1 && r->type < FRIEND_LIST_TYPES);
            bool ends = false;
            for (char16_t c : r->name) ends = ends || c == 0;
            pCheck(ends);
        }
    }
    FriendShutdown();
    CommCliShutdown();
    CtFilterShutdown();
    CharCliShutdown();
    return 0;
}
