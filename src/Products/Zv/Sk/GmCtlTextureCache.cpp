// The texture cache of the skill pictures.
#include "Products/Zv/Sk/GmCtlTextureCache.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrTexProc.h"

namespace {

// Both the texture made from the file and the converted copy get these same flags.
constexpr uint32_t kTextureFlags = 48;

// The returned handle belongs to the caller, which stores it in the entry. With a conversion set,
// the picture is copied into a new texture of that format and size, and the file's own handle is
// closed here because only the copy is kept.
HGrTexture pLoad(const TextureCache* cache, uint32_t fileId) {
    char16_t name[4] = {};
    FileMakeStreamName(fileId, 0, name);
    HGrTexture file = GrTextureCreateFromFile(name, kTextureFlags);
    const TextureCacheConversion* conv = cache->conversion;
    if (!conv) return file;
    const uint32_t size[2] = {conv->width, conv->height};
    HGrTexture converted = GrTextureCreateEmpty(conv->format, size, 0, kTextureFlags);
    const uint32_t origin[2] = {0, 0};
    GrTextureCopy(converted, file, origin, 0);
    HandleClose(file);
    return converted;
}

void pMoveToRecent(TextureCache* cache, TextureCacheEntry* e) {
    // The hash is read while the entry is still linked, so the insert can reuse it instead of
    // hashing the key again.
    const uint32_t hash = cache->table.Node(e)->hash;
    cache->table.Remove(e);
    cache->table.Insert(e, hash);
}

TextureCacheEntry* pUsedEntry(TextureCache* cache, uint32_t fileId) {
    TextureCacheEntry* e = cache->table.Find(fileId);
    ASSERTMSG(e, "TextureCache: no entry for the file");
    ASSERTMSG(e->users, "TextureCache: the entry has no users");
    return e;
}

}  // namespace

TextureCache* TextureCacheCreate() {
    auto* cache = new (ALLOCZERO(sizeof(TextureCache))) TextureCache{};
    cache->table.Init(LIST_OFFSET(TextureCacheEntry, node));
    return cache;
}

void TextureCacheDestroy(TextureCache* cache) {
    ASSERT(cache);
    // Each pass takes the current head, so no pointer to a removed entry is followed.
    while (TextureCacheEntry* e = cache->table.Head()) {
        ASSERTMSG(e->users == 0, "TextureCache: destroyed while an entry has users");
        HandleClose(e->texture);
        cache->table.Remove(e);
        // The entry was built by placement new in zeroed memory, so its destructor and FREE are
        // separate steps.
        e->~TextureCacheEntry();
        FREE(e);
        --cache->count;
    }
    ASSERTMSG(cache->count == 0, "TextureCache: the count does not come out at 0");
    if (cache->conversion) FREE(cache->conversion);
    cache->~TextureCache();
    FREE(cache);
}

// A new entry starts with 0 users, so the returned pointer holds only until a trim or destroy
// drops the entry.
TextureCacheEntry* TextureCacheFindOrCreate(TextureCache* cache, uint32_t fileId) {
    if (TextureCacheEntry* e = cache->table.Find(fileId)) return e;
    auto* e = new (ALLOCZERO(sizeof(TextureCacheEntry))) TextureCacheEntry{};
    e->key = fileId;
    e->texture = pLoad(cache, fileId);
    cache->table.InsertKey(e, fileId);
    ++cache->count;
    return e;
}

void TextureCacheAddRef(TextureCache* cache, uint32_t fileId, HGrTexture* texture) {
    TextureCacheEntry* e = TextureCacheFindOrCreate(cache, fileId);
    ++e->users;
    if (!texture) return;
    *texture = HandleDuplicate(e->texture);
    pMoveToRecent(cache, e);
}

void TextureCacheGet(TextureCache* cache, uint32_t fileId, HGrTexture* texture) {
    ASSERT(texture);
    TextureCacheEntry* e = pUsedEntry(cache, fileId);
    *texture = HandleDuplicate(e->texture);
    pMoveToRecent(cache, e);
}

void TextureCacheRelease(TextureCache* cache, uint32_t fileId) {
    --pUsedEntry(cache, fileId)->users;
}

// The values are copied into a block the cache owns, so the caller's struct may go away after the
// call.
void TextureCacheSetConversion(TextureCache* cache, const TextureCacheConversion* conversion) {
    if (!conversion) {
        if (cache->conversion) FREE(cache->conversion);
        cache->conversion = nullptr;
        return;
    }
    if (!cache->conversion)
        cache->conversion =
            static_cast<TextureCacheConversion*>(ALLOC(sizeof(TextureCacheConversion)));
    *cache->conversion = *conversion;
}

// With 5 entries and limit 3 the excess is 2. If the oldest has a user and the next three have
// none, the second and third go and the other three stay.
void TextureCacheTrim(TextureCache* cache, uint32_t limit) {
    if (cache->count <= limit) return;
    uint32_t excess = cache->count - limit;
    TextureCacheEntry* e = cache->table.Head();
    while (e && excess) {
        // Read before the entry may be freed, as its node links go with it.
        TextureCacheEntry* next = cache->table.Next(e);
        if (e->users == 0) {
            HandleClose(e->texture);
            cache->table.Remove(e);
            e->~TextureCacheEntry();
            FREE(e);
            --cache->count;
            --excess;
        }
        e = next;
    }
}
