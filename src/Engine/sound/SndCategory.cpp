/*
 * Keeps a table of sound categories by id and works out how many sounds each may play at once.
 * SndCategoryLoadFile passes a file's text to SndCategoryLoadText, which fills one category per
 * section, and SndCategoriesUpdate later recomputes the limits from the load factor. Two shared
 * flags steer this: solo cuts off categories not marked solo, and defaults decides the values a
 * newly created category starts with. Sounds are counted here, but the count is not compared with
 * the limit.
 */
#include "Engine/sound/SndCategory.h"

#include <cmath>
#include <memory>
#include <unordered_map>

#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Profile.h"
#include "Engine/sound/SndMain.h"

namespace {

// Digits of the letters a-z in a category id.
constexpr uint8_t kLetterDigit[26] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  9,  10, 11,
                                      12, 13, 14, 15, 16, 17, 18, 19, 15, 20, 21, 22, 21};

class CategoryImp final : public SndCategory {
public:
    uint32_t id = 0;
    int32_t volume = 0;
    int32_t effects = 0;
    uint32_t count = 0;
    int32_t maxSounds = 0;
    uint32_t limit = 0;
    int32_t minSounds = 0;
    uint32_t soundType = 0;
    uint32_t mode3d = 0;
    uint32_t solo = 0;
    uint32_t mute = 0;
    char name[8] = {};

    int32_t GetVolume() const override { return volume; }
    int32_t GetEffects() const override { return effects; }
    uint32_t GetLimit() const override { return limit; }
    uint32_t GetCount() const override { return count; }
    void AddSound() override { ++count; }
    // Each call must match an earlier AddSound; below 0 the unsigned count would wrap to
    // 4294967295.
    void RemoveSound() override { --count; }
    uint32_t GetSoundType() const override { return soundType; }
    uint32_t Get3dMode() const override { return mode3d; }
    uint32_t GetSolo() const override { return solo; }
    uint32_t GetMute() const override { return mute; }
    const char* GetName() const override { return name; }
};

struct CategoryState {
    std::unordered_map<uint32_t, std::unique_ptr<CategoryImp>> table;
    // Set when a loaded category has Solo and cleared only by SndCategoriesDestroy.
    bool solo = false;
    bool defaults = true;
};

CategoryState& State() {
    static CategoryState s;
    return s;
}

void UpdateLimit(CategoryImp& c) {
    CategoryState& s = State();
    if ((s.solo && !c.solo) || c.mute) {
        c.limit = 0;
        return;
    }
    // Signed, so that a file with MaxSounds below MinSounds gives a limit
    // toward MinSounds' side and never wraps; never below 0.
    double load = SndGetLoadFactor();
    // Runs from minSounds at load factor 0 to maxSounds at 1: with 4 and 12, a factor of 0.5 gives
    // 8.
    double t = double(int64_t(c.maxSounds) - c.minSounds) * load + c.minSounds;
    int64_t target = std::llround(t);
    if (target < 0) target = 0;
    int64_t diff = target - int64_t(c.limit);
    // A change of one is ignored, so the limit doesn't flicker with small load changes: from 8, a
    // target of 9 leaves 8, while 10 sets 10.
    if (diff > 1 || diff < -1) c.limit = static_cast<uint32_t>(target);
}

}  // namespace

// "music" is coded from its last letter: c 2, i 54, s 1259, u 28976, m 666459, which is 0xA2B5B
// and gives 0x300A2B5B. Seven digits stay below 23^7, so the sum fits in 32 bits. Ids are not
// unique: j and k share a digit, as do q and v, and x and z. A null name gives the bare base.
uint32_t SndCategoryMakeId(const char16_t* name) {
    uint32_t n = 0;
    while (name && name[n] && n < 7) ++n;
    uint32_t code = 0;
    for (uint32_t i = n; i-- > 0;) {
        char16_t ch = name[i];
        if (ch >= u'a' && ch <= u'z') code = code * 23 + kLetterDigit[ch - u'a'];
    }
    return 0x30000000u + code;
}

SndCategory* SndCategoryFindOrCreate(uint32_t id) {
    CategoryState& s = State();
    auto it = s.table.find(id);
    if (it != s.table.end()) return it->second.get();
    auto c = std::make_unique<CategoryImp>();
    c->id = id;
    // With defaults off, a new category starts with all three at 0 and allows no sounds until its
    // section fills it in.
    if (s.defaults) {
        c->minSounds = 4;
        c->limit = 8;
        c->maxSounds = 12;
    }
    // The table holds the category by pointer, so the returned address stays valid when the table
    // grows, until SndCategoriesDestroy.
    CategoryImp* p = c.get();
    s.table.emplace(id, std::move(c));
    return p;
}

SndCategory* SndCategoryGet(uint32_t id) {
    CategoryState& s = State();
    auto it = s.table.find(id);
    if (it != s.table.end()) return it->second.get();
    // An unknown id adds no entry of its own; only the default category is created if it isn't
    // there yet.
    return SndCategoryFindOrCreate(SND_CATEGORY_DEFAULT_ID);
}

uint32_t SndCategoryGetDefaultId() { return SND_CATEGORY_DEFAULT_ID; }
uint32_t SndCategoryGetMusicId() { return SND_CATEGORY_MUSIC_ID; }

bool SndCategoryLoadText(const char16_t* text, uint32_t count) {
    CategoryState& s = State();
    s.defaults = false;
    HProfile profile = ProfileCreate();
    if (!ProfileParseText(profile, text, count)) {
        HandleClose(profile);
        s.defaults = true;
        return false;
    }
    HProfSectionEnum e = ProfileSectionEnumCreate(profile);
    while (const char16_t* section = ProfileSectionEnumNext(e)) {
        uint32_t len = 0;
        while (section[len]) ++len;
        // The id uses just seven characters, so a longer name would land on the category of its
        // first seven, and name has room for seven plus the final zero.
        if (len >= 8) {
            LogPrintfW(kLogError, u"Sound: Category name '%s' is longer than seven characters",
                       section);
            continue;
        }
        auto* c = static_cast<CategoryImp*>(SndCategoryFindOrCreate(SndCategoryMakeId(section)));
        c->volume = ProfileGetInt(profile, section, u"Volume", 0, 0);
        c->effects = ProfileGetInt(profile, section, u"Effects", -10000, 0);
        c->minSounds = ProfileGetInt(profile, section, u"MinSounds", 4, 0);
        c->maxSounds = ProfileGetInt(profile, section, u"MaxSounds", 8, 0);
        c->soundType = static_cast<uint32_t>(ProfileGetInt(profile, section, u"SoundType", 0, 0));
        c->mode3d = static_cast<uint32_t>(ProfileGetInt(profile, section, u"3DMode", 0, 0));
        c->solo = static_cast<uint32_t>(ProfileGetInt(profile, section, u"Solo", 0, 0));
        c->mute = static_cast<uint32_t>(ProfileGetInt(profile, section, u"Mute", 0, 0));
        // Starts from the maximum so that UpdateLimit has a base to move from: with 4 and 8 at
        // factor 0.5 the target is 6, two away, and is taken.
        c->limit = c->maxSounds > 0 ? static_cast<uint32_t>(c->maxSounds) : 0;
        for (uint32_t i = 0; i < 8; ++i) c->name[i] = i < len ? static_cast<char>(section[i]) : 0;
        // Sections read before the first solo one keep their limit until the next
        // SndCategoriesUpdate.
        if (c->solo) s.solo = true;
        UpdateLimit(*c);
    }
    HandleClose(e);
    HandleClose(profile);
    return true;
}

void SndCategoryLoadFile(const char16_t* name) {
    CategoryState& s = State();
    s.defaults = false;
    if (!name || !name[0]) {
        s.defaults = true;
        return;
    }
    uint32_t error = 0;
    HFile file = FileOpen(name, FILE_FLAG_READ, &error);
    const char16_t* text = nullptr;
    uint32_t length = 0;
    if (file) text = FileReadText(file, &length);
    if (!text || !SndCategoryLoadText(text, length)) {
        if (FileId id = FileNameToId(name))
            LogPrintfW(kLogError, u"Sound: Failed to load category init file %#08x", id);
        else
            LogPrintfW(kLogError, u"Sound: Failed to load category init file %s", name);
        s.defaults = true;
    }
    // The text is locked in the file, so it is released before the handle closes.
    if (text) FileUnlockData(file, text);
    HandleCloseSafe(file);
}

void SndCategoriesUpdate() {
    for (auto& [id, c] : State().table) UpdateLimit(*c);
}

void SndCategoriesDestroy() {
    CategoryState& s = State();
    // Every category pointer handed out earlier is invalid from here on.
    s.table.clear();
    s.solo = false;
    s.defaults = true;
}
