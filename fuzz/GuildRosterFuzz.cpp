// Feeds arbitrary bytes as member records from the server to the roster's
// rules: a record taken must have a rank of 1-5 and terminated names, and
// the member order of the records taken must be a strict order (no member
// after itself, none both before and after another).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Products/Zv/Gu/GuildRoster.h"
#include "client/game/GuCli.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

bool pEnds(const char16_t* s, uint32_t n) { return std::find(s, s + n, u'\0') != s + n; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 16 * sizeof(GuCliMember)) return 0;
    uint32_t now = 0;
    std::memcpy(&now, data, 4);
    std::vector<GuCliMember> taken;
    for (size_t at = 4; at + sizeof(GuCliMember) <= size; at += sizeof(GuCliMember)) {
        GuCliMember m;
        std::memcpy(&m, data + at, sizeof m);
        if (!GuildMemberIsValid(&m)) continue;
        pCheck(m.rank >= 1 && m.rank <= 5);
        pCheck(pEnds(m.name, GU_PLAYER_CHARS) && pEnds(m.characterName, GU_PLAYER_CHARS));
        pCheck(GuildMemberCategorySortKey(m.rank) < 5);
        taken.push_back(m);
    }
    for (const GuCliMember& a : taken) {
        pCheck(!GuildMemberAfter(&a, &a, now));
        for (const GuCliMember& b : taken)
            pCheck(!(GuildMemberAfter(&a, &b, now) && GuildMemberAfter(&b, &a, now)));
    }
    return 0;
}
