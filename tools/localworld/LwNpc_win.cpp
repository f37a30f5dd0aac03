#include "LwNpc_win.h"

namespace {

constexpr uint32_t kRowMerchant = 3;
constexpr uint32_t kMerchantModel = 0x3442;  // the content set's merchant
constexpr uint32_t kAllegianceNpc = 6;       // an NPC: talking is its action
constexpr uint32_t kOptionPlain = 0, kOptionButton = 12;

// A literal text as the game server sends texts: text 8 ("%str1%") with the
// characters as its first string.
std::u16string pLiteral(const std::u16string& chars) {
    return std::u16string(u"\x108\x107") + chars + u"\x1";
}

}  // namespace

void LwNpcAdd(const TsWorldMap& map, std::vector<TsWorldAgent>* agents, CTsFight* fight,
              CTsNpc* npc) {
    if (map.instanceType != 0) return;  // the merchant stands in the outpost
    TsWorldAgent a;
    a.id = kLwNpcMerchant;
    a.key = 0x20000000u + kRowMerchant;
    a.allegiance = kAllegianceNpc;
    // Beside the collector (150 east, 200 north), not on him: each can be clicked.
    a.x = map.start[0] + 250.0f;
    a.y = map.start[1] + 250.0f;
    a.fx = 0.0f;
    a.fy = -1.0f;
    a.level = 10;
    a.name = u"Merchant Hale";
    agents->push_back(a);
    TsFightType t{kRowMerchant, {}};
    t.words[0] = kMerchantModel;
    t.words[4] = 0x10;  // the record's flags: the character talks
    t.words[7] = a.level;
    fight->types.push_back(t);
    npc->npcs.push_back(
        {a.id,
         {{pLiteral(u"Well met, traveller. Beyond the gate a grey wolf prowls, and a brute of "
                    u"stone keeps the way south."),
           {{kOptionPlain, 0x81, 1, pLiteral(u"Tell me more.")},
            {kOptionPlain, kLwNpcWaresAnswer, kTsNpcEnd, pLiteral(u"Show me your wares.")},
            {kOptionPlain, kLwNpcWaresAnswer + 1, kTsNpcEnd, pLiteral(u"Open my storage.")},
            {kOptionButton, 0x82, kTsNpcEnd, pLiteral(u"Farewell.")}}},
          {pLiteral(u"The wolf is the weaker: start with it. What they carry falls where they "
                    u"fall; pick it up before you go on. The brute hits hard."),
           {{kOptionPlain, 0x83, 0, pLiteral(u"Tell me again.")},
            {kOptionPlain, 0x85, kTsNpcVote, pLiteral(u"Let the party vote on resting first.")},
            {kOptionButton, 0x84, kTsNpcEnd, pLiteral(u"I will. Farewell.")}}}},
         pLiteral(a.name),
         pLiteral(u"Over here, traveller! A word before you go on.")});
    npc->announcement = pLiteral(u"The wilds are restless: keep your heroes close.");
    npc->voteSubject = u"Rest at the camp";
    for (char16_t choice = u'1'; choice <= u'6'; ++choice)
        npc->voteResults.push_back(
            pLiteral(std::u16string(u"The party has voted on resting: choice ") + choice + u"."));
}
