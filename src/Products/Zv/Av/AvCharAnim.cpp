#include "Products/Zv/Av/AvCharAnim.h"

#include <algorithm>
#include <vector>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "Engine/model/MdlSeq.h"
#include "Products/Zv/Av/AvSeq.h"

namespace {

// animRef, animRefAlt, priority, firstOnly, holdFlags, entryFlags, keepFlags, seqFlags.
const AvAnimStateRow kStates[AV_ANIM_STATES] = {
    {0x33e48df5u, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0},       // 0 alternate idle 0 (charFlags 0x4000)
    {0x33e48d3cu, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0},       // 1 alternate idle 1 (charFlags 0x2000)
    {0x33e46f23u, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0},       // 2 idle
    {0x3712868au, 0xFFFFFFFFu, 1, 0, 0, 0, 0x20u, 0},   // 3 combat idle
    {0x372f7bdcu, 0xFFFFFFFFu, 16, 0, 0, 0, 0, 4},      // 4 idle variation of state 0
    {0x370d234du, 0x33e3fea7u, 16, 0, 0, 0, 0, 4},      // 5 idle variation of state 1
    {0x33e46e31u, 0xFFFFFFFFu, 16, 0, 0, 0, 0, 4},      // 6 idle variation of state 2
    {0x37128598u, 0xFFFFFFFFu, 17, 0, 0, 0, 0x20u, 4},  // 7 combat idle, second form
    {0x31b7057bu, 0xFFFFFFFFu, 24, 0, 0, 0, 0, 4},      // 8 entering alternate idle 0
    {0x372f7cceu, 0xFFFFFFFFu, 24, 0, 0, 0, 0, 4},      // 9 leaving alternate idle 0
    {0x300025fbu, 0xFFFFFFFFu, 24, 0, 0, 0, 0, 4},      // 10 entering alternate idle 1
    {0x370d243fu, 0xFFFFFFFFu, 24, 0, 0, 0, 0, 4},      // 11 leaving alternate idle 1
    {0xFFFFFFFDu, 0xFFFFFFFFu, 32, 0, 0x2u, 0, 0,
     4},  // 12 emote, once; also the random idle animation
    {0xFFFFFFFDu, 0xFFFFFFFFu, 32, 0, 0x2u, 0, 0, 0},  // 13 emote, looping
    {0x3001ce8eu, 0xFFFFFFFFu, 48, 0, 0, 0, 0, 4},     // 14 pose flag set while shown
    {0x30022d0du, 0xFFFFFFFFu, 48, 0, 0, 0, 0, 4},     // 15 transformation
    {0x33bbd495u, 0xFFFFFFFFu, 48, 0, 0, 0, 0, 4},     // 16 pose
    {0x365be353u, 0xFFFFFFFFu, 64, 0, 0x8u, 0, 0, 0},  // 17 walk forward and sideways
    {0x337428c9u, 0xFFFFFFFFu, 64, 0, 0x8u, 0, 0, 0},  // 18 move backward
    {0x3712c1c2u, 0xFFFFFFFFu, 64, 0, 0x8u, 0, 0, 0},  // 19 move backward, counter-clockwise side
    {0x372c6088u, 0xFFFFFFFFu, 64, 0, 0x8u, 0, 0, 0},  // 20 move backward, clockwise side
    {0x365bd0e4u, 0xFFFFFFFFu, 64, 0, 0x8u, 0, 0, 0},  // 21 run forward in stance
    {0x37136d6fu, 0xFFFFFFFFu, 64, 0, 0x8u, 0, 0, 0},  // 22 run forward counter-clockwise in stance
    {0x372d0c35u, 0xFFFFFFFFu, 64, 0, 0x8u, 0, 0, 0},  // 23 run forward clockwise in stance
    {0x365bea51u, 0xFFFFFFFFu, 64, 0, 0x8u, 0, 0, 0},  // 24 run forward
    {0x304ed229u, 0xFFFFFFFFu, 64, 0, 0x8u, 0, 0, 0},  // 25 run sideways counter-clockwise
    {0x304fef53u, 0xFFFFFFFFu, 64, 0, 0x8u, 0, 0, 0},  // 26 run sideways clockwise
    {0x371386dcu, 0xFFFFFFFFu, 64, 0, 0x8u, 0, 0, 0},  // 27 run forward counter-clockwise
    {0x372d25a2u, 0xFFFFFFFFu, 64, 0, 0x8u, 0, 0, 0},  // 28 run forward clockwise
    {0x35a3bf31u, 0, 64, 0, 0x8u, 0, 0, 0},            // 29 alternate movement (charFlags 0x8)
    {0x365bf223u, 0x37316ac3u, 64, 0, 0x8u, 0, 0, 0},  // 30 fast run of players
    {0x36ff1a97u, 0xFFFFFFFFu, 64, 0, 0x8u, 0, 0, 0},  // 31 standing with base flag 0x2000
    {0x304fef10u, 0xFFFFFFFFu, 64, 0, 0x8u, 0, 0, 0},  // 32 standing with base flag 0x4000
    {0x35b1c59cu, 0xFFFFFFFFu, 80, 0, 0, 0, 0, 4},     // 33 action kind 13
    {0x33d7112bu, 0x300f0b66u, 80, 0, 0x400u, 0, 0, 4},    // 34 resurrection
    {0x3712868au, 0xFFFFFFFFu, 272, 0, 0, 0x20u, 0, 0},    // 35 attack wind-up
    {0x30321b82u, 0xFFFFFFFFu, 272, 0, 0x1u, 0, 0, 0},     // 36 cast preparation on self
    {0x3158bd67u, 0xFFFFFFFFu, 272, 0, 0x1u, 0, 0, 0},     // 37 cast preparation on another
    {0x36557af2u, 0xFFFFFFFFu, 272, 0, 0x1u, 0, 0, 0},     // 38 preparation of a skill of type 22
    {0x3719e6e0u, 0xFFFFFFFFu, 272, 0, 0x1u, 0, 0, 0},     // 39 preparation of other special skills
    {0x305ea15bu, 0xFFFFFFFFu, 272, 0, 0, 0, 0, 0},        // 40 never entered by this subsystem
    {0x337c96c1u, 0xFFFFFFFFu, 288, 0, 0, 0x20u, 0, 4},    // 41 attack
    {0x3001dcfeu, 0xFFFFFFFFu, 288, 0, 0, 0x20u, 0, 4},    // 42 fast attack
    {0x3011e7b1u, 0xFFFFFFFFu, 288, 0, 0, 0x20u, 0, 4},    // 43 attack with a second value
    {0x34d2901fu, 0xFFFFFFFFu, 288, 1, 0, 0x20u, 0, 4},    // 44 follow-up attack
    {0xFFFFFFFCu, 0xFFFFFFFFu, 288, 0, 0, 0, 0, 4},        // 45 skill attack
    {0x34249693u, 0xFFFFFFFFu, 288, 0, 0x1u, 0, 0, 4},     // 46 cast of a skill of type 22
    {0x35621277u, 0xFFFFFFFFu, 288, 0, 0x1u, 0, 0, 4},     // 47 cast of other special skills
    {0x30398267u, 0xFFFFFFFFu, 288, 0, 0x1u, 0, 0, 4},     // 48 long cast on self
    {0x3160244cu, 0xFFFFFFFFu, 288, 0, 0x1u, 0, 0, 4},     // 49 long cast on another
    {0x305009beu, 0xFFFFFFFFu, 288, 0, 0x1u, 0, 0, 4},     // 50 medium cast on self
    {0x3176aba3u, 0xFFFFFFFFu, 288, 0, 0x1u, 0, 0, 4},     // 51 medium cast on another
    {0x37306e37u, 0x30500ff1u, 288, 0, 0x1u, 0, 0, 4},     // 52 short cast
    {0x338019b5u, 0xFFFFFFFFu, 384, 0, 0, 0, 0, 4},        // 53 flinch overlay
    {0x36738a6du, 0xFFFFFFFFu, 384, 0, 0, 0, 0, 4},        // 54 flinch overlay, second form
    {0x338019b5u, 0x36d2d133u, 512, 0, 0x410u, 0, 0, 4},   // 55 knocked down, first form
    {0x3001eff5u, 0xFFFFFFFFu, 513, 0, 0x410u, 0, 0, 4},   // 56 knockdown fall
    {0x33e47bf0u, 0xFFFFFFFFu, 512, 0, 0x410u, 0, 0, 0},   // 57 lying knocked down
    {0x33d7112bu, 0x300f0b66u, 513, 0, 0x410u, 0, 0, 4},   // 58 getting up
    {0xFFFFFFFEu, 0xFFFFFFFFu, 768, 0, 0, 0, 0, 4},        // 59 named animation, once
    {0xFFFFFFFEu, 0xFFFFFFFFu, 768, 0, 0, 0, 0, 0},        // 60 named animation, looping
    {0x30213bc4u, 0xFFFFFFFFu, 1280, 0, 0, 0, 0, 7},       // 61 dead
    {0x30213bc4u, 0xFFFFFFFFu, 1280, 0, 0x400u, 0, 0, 4},  // 62 dying
};

const AvWeaponLetter kLetters[AV_ANIM_LETTERS] = {
    {'u', 0, {1, 9, 5, 3, 4, 8, 7}},  {'s', 1, {9, 5, 0, 3, 4, 8, 7}},
    {'w', 2, {1, 9, 5, 0, 3, 4, 7}},  {'h', 3, {4, 2, 1, 9, 0, 8, 7}},
    {'b', 4, {1, 2, 9, 0, 3, 8, 7}},  {'t', 5, {1, 7, 8, 0, 4, 3, 9}},
    {'p', 6, {3, 4, 0, 1, 8, 7, 9}},  {'r', 7, {1, 2, 8, 9, 0, 4, 3}},
    {'c', 8, {7, 1, 2, 9, 0, 3, 4}},  {'d', 9, {1, 2, 5, 0, 3, 8, 4}},
    {'y', 10, {3, 8, 2, 1, 0, 7, 9}}, {'a', 11, {5, 1, 8, 2, 7, 3, 9}},
};

// Idle emotes: ascending, searched by bisection.
const uint32_t kIdleEmotes[] = {0x3036F616u, 0x313AC9D1u, 0x358F8A7Bu,
                                0x48A1B171u, 0x5E4178FFu, 0xBEC590C6u};

// Cache entries: 0 not computed, kNoAnim none, else group index + 1.
constexpr uint16_t kNoAnim = 0xFFFF;
constexpr uint32_t kMaxGroups = kNoAnim - 1;
constexpr uint32_t kSweepMs = 15000, kIdleMs = 60000;

struct Group {
    uint32_t id, first, count;
};

}  // namespace

struct AvAnimSet {
    uint32_t refs = 0;
    char16_t key[260] = {};
    std::vector<uint16_t> cache;
    std::vector<Group> groups;
    std::vector<uint32_t> emotes;
    std::vector<uint32_t> links;
    uint32_t lastUsed = 0;
    bool idle = false;
};

namespace {

struct AvAnimCache {
    uint32_t lastSweep = 0;
    std::vector<AvAnimSet*> sets;  // every set
    std::vector<AvAnimSet*> idle;  // sets held by the cache alone, oldest first
};

AvAnimCache& pCache() {
    static AvAnimCache cache;
    return cache;
}

void pDestroy(AvAnimSet* set) {
    AvAnimCache& c = pCache();
    ASSERT(set->refs == 0);
    c.sets.erase(std::remove(c.sets.begin(), c.sets.end(), set), c.sets.end());
    c.idle.erase(std::remove(c.idle.begin(), c.idle.end(), set), c.idle.end());
    delete set;
}

void pSweep() {
    AvAnimCache& c = pCache();
    const uint32_t now = TimeGetMs();
    if (c.idle.empty() || now - c.lastSweep < kSweepMs) return;
    c.lastSweep = now;
    std::vector<AvAnimSet*> old;
    for (AvAnimSet* s : c.idle)
        if (now - s->lastUsed > kIdleMs) old.push_back(s);
    for (AvAnimSet* s : old) {
        s->refs = 0;
        pDestroy(s);
    }
}

bool pIsIdleEmote(uint32_t id) {
    if ((id - 0x30000000u) % 23u != 4u) return false;
    return std::binary_search(std::begin(kIdleEmotes), std::end(kIdleEmotes), id);
}

// The group of an exact id, -1 none.
int32_t pFindGroup(const AvAnimSet* set, uint32_t id) {
    auto it = std::lower_bound(set->groups.begin(), set->groups.end(), id,
                               [](const Group& g, uint32_t v) { return g.id < v; });
    if (it == set->groups.end() || it->id != id) return -1;
    return int32_t(it - set->groups.begin());
}

bool pIsLetterId(uint32_t id) { return id < 0xFFFFFFFCu; }

uint16_t pSearch(const AvAnimSet* set, uint32_t letter, uint32_t state) {
    const AvAnimStateRow& row = kStates[state];
    for (uint32_t ref : {row.animRef, row.animRefAlt}) {
        if (!pIsLetterId(ref)) continue;
        for (uint32_t variant = 0; variant < 3; ++variant) {
            const uint32_t vid = AvSeqGetVariant(ref, variant);
            if (vid == AV_SEQ_NONE) continue;
            bool tried[AV_ANIM_LETTERS] = {};
            const bool single = variant == 0 && (row.firstOnly & 1);
            auto attempt = [&](uint32_t l) -> int32_t {
                tried[l] = true;
                return pFindGroup(set, AvSeqPrefixLetter(vid, char(kLetters[l].letter)));
            };
            int32_t g = attempt(letter);
            if (g >= 0) return uint16_t(g + 1);
            if (single) continue;
            for (uint32_t f : kLetters[letter].fallback) {
                if (tried[f]) continue;
                if ((g = attempt(f)) >= 0) return uint16_t(g + 1);
            }
            for (uint32_t l = 0; l < AV_ANIM_LETTERS; ++l) {
                if (tried[l]) continue;
                if ((g = attempt(l)) >= 0) return uint16_t(g + 1);
            }
        }
    }
    return kNoAnim;
}

AvAnimSet* pCreate(HModel model, const char16_t* key, uint32_t wantEmotes) {
    auto* set = new AvAnimSet;
    StrCopyW(set->key, key, 260);
    Array<uint32_t> ids;
    ModelGetAnimationIds(model, &ids);
    uint32_t dropped = 0;
    for (uint32_t i = 0; i < ids.Count(); ++i) {
        if (!set->groups.empty() && set->groups.back().id == ids[i]) {
            ++set->groups.back().count;
            continue;
        }
        // The cache keeps a group as its index + 1 in 16 bits, 0xFFFF meaning
        // none: the model file's groups past that are left out.
        if (set->groups.size() >= kMaxGroups) {
            ++dropped;
            continue;
        }
        set->groups.push_back({ids[i], i, 1});
    }
    if (dropped) {
        char name[260];
        StrUtf16ToUtf8(name, key, sizeof(name));
        LogPrintfA(2, "AvCharAnim: %s has more than %u animation groups; %u sequences left out",
                   name, kMaxGroups, dropped);
    }
    if (wantEmotes)
        for (const Group& g : set->groups)
            if (pIsIdleEmote(g.id)) set->emotes.push_back(g.id);
    Array<uint32_t> links;
    ModelGetLinkIds(model, &links);
    set->links.assign(links.Data(), links.Data() + links.Count());
    std::sort(set->links.begin(), set->links.end());
    set->cache.assign(AV_ANIM_CACHE_SIZE, 0);
    return set;
}

}  // namespace

const AvAnimStateRow* AvAnimStateGet(uint32_t state) {
    ASSERT(state < AV_ANIM_STATES);
    return &kStates[state];
}

void AvAnimStateFlags(uint32_t previous, uint32_t next, uint32_t* raise, uint32_t* clear) {
    const AvAnimStateRow& n = kStates[next];
    *raise = n.holdFlags | n.entryFlags;
    *clear = ~n.keepFlags & AV_ANIM_ATTACK_SHOWN;
    if (previous != AV_ANIM_STATE_NONE) *clear |= kStates[previous].holdFlags;
}

const AvWeaponLetter* AvAnimGetLetter(uint32_t index) {
    ASSERT(index < AV_ANIM_LETTERS);
    return &kLetters[index];
}

AvAnimSet* AvAnimSetAcquire(HModel model, uint32_t wantEmotes) {
    pSweep();
    char16_t key[260] = {};
    ModelGetFileName(model, 260, key);
    AvAnimCache& c = pCache();
    for (AvAnimSet* s : c.sets) {
        if (StrCmpIW(s->key, key) != 0) continue;
        if (s->idle) {
            c.idle.erase(std::remove(c.idle.begin(), c.idle.end(), s), c.idle.end());
            s->idle = false;
        }
        ++s->refs;
        return s;
    }
    AvAnimSet* s = pCreate(model, key, wantEmotes);
    s->refs = 2;
    c.sets.push_back(s);
    return s;
}

void AvAnimSetRelease(AvAnimSet* set) {
    pSweep();
    ASSERTMSG(set->refs != 0, "An animation set released once too often");
    if (--set->refs == 0) {
        pDestroy(set);
        return;
    }
    if (set->refs == 1) {
        set->idle = true;
        set->lastUsed = TimeGetMs();
        pCache().idle.push_back(set);
    }
}

void AvAnimSetExit() {
    AvAnimCache& c = pCache();
    const std::vector<AvAnimSet*> idle = c.idle;
    for (AvAnimSet* s : idle) {
        ASSERTMSG(s->refs == 1, "An animation set is still held at shutdown");
        s->refs = 0;
        pDestroy(s);
    }
    c.lastSweep = 0;
}

uint32_t AvAnimSetGetAnimation(AvAnimSet* set, uint32_t letter, uint32_t state, uint32_t* id,
                               int32_t* sequence) {
    const uint32_t index = letter + AV_ANIM_LETTERS * state;
    ASSERT(letter < AV_ANIM_LETTERS && index < AV_ANIM_CACHE_SIZE);
    if (set->cache[index] == 0) set->cache[index] = pSearch(set, letter, state);
    if (set->cache[index] == kNoAnim) {
        *id = AV_ANIM_ID_NONE;
        *sequence = 0;
        return 0;
    }
    const Group& g = set->groups[set->cache[index] - 1u];
    *id = g.id;
    *sequence = int32_t(g.count >= 2 ? g.first + RandomInt() % g.count : g.first);
    return 1;
}

uint32_t AvAnimSetFindLettered(AvAnimSet* set, uint32_t letter, uint32_t baseId, int32_t* first) {
    const AvWeaponLetter& l = kLetters[letter];
    for (uint32_t li : {letter, l.fallback[0], l.fallback[1], 0u}) {
        const int32_t g = pFindGroup(set, AvSeqPrefixLetter(baseId, char(kLetters[li].letter)));
        if (g >= 0) {
            *first = int32_t(set->groups[uint32_t(g)].first);
            return 1;
        }
    }
    *first = 0;
    return 0;
}

uint32_t AvAnimSetRandomEmote(AvAnimSet* set) {
    if (set->emotes.empty()) return AV_ANIM_ID_NONE;
    return set->emotes[RandomInt() % set->emotes.size()];
}

uint32_t AvAnimSetHasLink(const AvAnimSet* set, uint32_t linkId) {
    return std::binary_search(set->links.begin(), set->links.end(), linkId) ? 1u : 0u;
}

uint32_t AvAnimSetGetCount() { return uint32_t(pCache().sets.size()); }
