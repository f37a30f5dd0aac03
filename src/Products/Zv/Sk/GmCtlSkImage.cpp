// The skill pictures' shared texture cache and its users.
#include "Products/Zv/Sk/GmCtlSkImage.h"

#include "Base/rtl/EdAssert.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"

namespace {

struct State {
    TextureCache* cache;
    uint32_t users;
};
State& pState() {
    static State s{};
    return s;
}

}  // namespace

void GmCtlSkImageCacheAddRef() {
    State& s = pState();
    if (s.users++ == 0) s.cache = TextureCacheCreate();
}

void GmCtlSkImageCacheRelease() {
    State& s = pState();
    ASSERTMSG(s.users, "GmCtlSkImage: the cache has no users");
    if (--s.users) return;
    TextureCacheDestroy(s.cache);
    s.cache = nullptr;
}

void GmCtlSkImageCachePreload(uint32_t count, const uint32_t* fileIds) {
    ASSERTMSG(pState().cache, "GmCtlSkImage: no cache");
    ASSERTMSG(count == 0 || fileIds, "GmCtlSkImage: no file ids");
    for (uint32_t i = 0; i < count; ++i) TextureCacheFindOrCreate(pState().cache, fileIds[i]);
}

void GmCtlSkImageCacheTrim() { GmCtlSkImageCacheTrimTo(100); }

void GmCtlSkImageCacheTrimTo(uint32_t entries) {
    if (pState().cache) TextureCacheTrim(pState().cache, entries);
}

TextureCache* GmCtlSkImageCacheGet() { return pState().cache; }

// ---- The picture's look ----------------------------------------------------------------

namespace {

constexpr uint32_t kBorderNone = 8;

struct Kind {
    uint32_t border;    // elite: border + 1
    uint8_t colour[4];  // B, G, R, A
};

// The skill's kind by type and profession byte: 4, 6 (profession not 10),
// 6 with profession 10, 8, any other.
Kind pKind(uint32_t type, uint32_t profession) {
    if (type == 4) return {4, {181, 61, 233, 255}};
    if (type == 6 && profession != 10) return {2, {56, 212, 168, 255}};
    if (type == 6) return {10, {73, 159, 190, 255}};
    if (type == 8) return {0, {62, 177, 223, 255}};
    return {6, {73, 156, 78, 255}};
}

}  // namespace

uint32_t GmCtlSkImageBorderIndex(uint32_t skillId, uint32_t style) {
    if (skillId == 0) return kBorderNone;
    ASSERTMSG(skillId < CONST_SKILL_COUNT, "GmCtlSkImage: skill id out of range");
    const ConstSkillRow* row = ConstSkillGet(skillId);
    const uint32_t elite = (row[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_ELITE) ? 1 : 0;
    if (!(style & GM_SK_IMAGE_KIND_LOOK)) return kBorderNone + elite;
    return pKind(row[CONST_SKILL_WORD_TYPE], ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION))
               .border +
           elite;
}

uint32_t GmCtlSkImageBorderCell(uint32_t border) {
    static const uint32_t kCells[12] = {4, 5, 6, 7, 8, 9, 2, 3, 0, 1, 10, 11};
    ASSERTMSG(border < 12, "GmCtlSkImage: border out of range");
    return kCells[border];
}

void GmCtlSkImageKindColour(uint32_t skillId, uint32_t style, uint8_t out[4]) {
    static const uint8_t kWhite[4] = {255, 255, 255, 255}, kNeutral[4] = {187, 193, 195, 255};
    const uint8_t* c = kWhite;
    Kind k{};
    if (skillId != 0 && !(style & GM_SK_IMAGE_KIND_LOOK)) {
        c = kNeutral;
    } else if (skillId != 0) {
        ASSERTMSG(skillId < CONST_SKILL_COUNT, "GmCtlSkImage: skill id out of range");
        const ConstSkillRow* row = ConstSkillGet(skillId);
        k = pKind(row[CONST_SKILL_WORD_TYPE], ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION));
        c = k.colour;
    }
    for (int i = 0; i < 4; ++i) out[i] = c[i];
}

GmSkImageShown GmCtlSkImageArbitrate(const GmSkImageOverlays& p) {
    GmSkImageShown s{};
    uint32_t shown = 0;
    if (p.cover) {
        s.cover = true;
        shown = 2;
    }
    if (p.clock && !p.cover) {
        s.clock = true;
        shown = 8;
    }
    if (p.pulse && shown == 0) {
        s.pulse = true;
        shown = 4;
    }
    if (p.fill && (shown == 0 || shown == 8)) {
        s.fill = true;
        shown |= 1;
    }
    if (p.unmet) shown |= 16;
    s.ready = p.idle && shown == 0;
    return s;
}
