#pragma once
// The skill pictures' shared texture cache. It exists while it has users:
// the game shell and the game UI API each take one, so pictures stay loaded
// between windows; the owner trims it when the player leaves a map.

#include <cstdint>

#include "Products/Zv/Sk/GmCtlTextureCache.h"

void GmCtlSkImageCacheAddRef();
void GmCtlSkImageCacheRelease();
// Makes sure each file has an entry (loading in the background) without a user.
void GmCtlSkImageCachePreload(uint32_t count, const uint32_t* fileIds);
// Trims the cache to 100 entries.
void GmCtlSkImageCacheTrim();
// The shell's trim to a count of entries.
void GmCtlSkImageCacheTrimTo(uint32_t entries);
// The cache while it has users, else null.
TextureCache* GmCtlSkImageCacheGet();
