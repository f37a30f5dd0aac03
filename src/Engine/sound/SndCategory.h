#pragma once
// Sound categories: every sound belongs to one (its play request's category
// id). A category gives its sounds a volume offset, a reverb send level, a
// default volume group and 3D mode, and a limit on how many may play at once,
// which shrinks when voices run short. Categories come from the category file
// read at start-up; without one every category allows 4 to 12 sounds.

#include <cstdint>

class SndCategory {
public:
    virtual ~SndCategory() = default;
    virtual int32_t GetVolume() const = 0;
    virtual int32_t GetEffects() const = 0;
    virtual uint32_t GetLimit() const = 0;
    virtual uint32_t GetCount() const = 0;
    virtual void AddSound() = 0;
    virtual void RemoveSound() = 0;
    virtual uint32_t GetSoundType() const = 0;
    virtual uint32_t Get3dMode() const = 0;
    virtual uint32_t GetSolo() const = 0;
    virtual uint32_t GetMute() const = 0;
    virtual const char* GetName() const = 0;
};

constexpr uint32_t SND_CATEGORY_DEFAULT_ID = 0xD2FA8D3Fu;
constexpr uint32_t SND_CATEGORY_MUSIC_ID = 0x300A2B5Bu;  // "music"

// The id of a category name: 0x30000000 plus a base-23 code of its letters
// (at most 7 characters, last to first; other characters skipped).
uint32_t SndCategoryMakeId(const char16_t* name);

// Loads the category file (archive name or path). Empty or null: defaults.
void SndCategoryLoadFile(const char16_t* name);
// Loads category profile text (byte-order mark first): the file's content.
// False when the text is not a profile (the defaults stay in force).
bool SndCategoryLoadText(const char16_t* text, uint32_t count);

SndCategory* SndCategoryFindOrCreate(uint32_t id);
// The category of the id, else the default category.
SndCategory* SndCategoryGet(uint32_t id);
uint32_t SndCategoryGetDefaultId();
uint32_t SndCategoryGetMusicId();
// Once per sound frame: every category's limit from the load factor.
void SndCategoriesUpdate();
// Sound shutdown: destroys every category; the defaults flag is set again.
void SndCategoriesDestroy();
