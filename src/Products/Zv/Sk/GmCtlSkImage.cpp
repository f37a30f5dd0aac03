// The skill pictures' shared texture cache and its users.
#include "Products/Zv/Sk/GmCtlSkImage.h"

#include "Base/rtl/EdAssert.h"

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
