#pragma once
// Textures of image files by file id with a count of users per entry. The
// list of all entries runs in order of use (least recently used first);
// entries without users leave only when the owner trims the cache, so a
// picture that scrolls out of sight stays ready until then. The cache can
// copy every texture it loads into one fixed pixel format and size.
//
//   TextureCache* c = TextureCacheCreate();
//   HGrTexture t;
//   TextureCacheAddRef(c, fileId, &t);   // one user, a handle of our own
//   HandleClose(t);
//   TextureCacheRelease(c, fileId);      // the entry stays until a trim
//   TextureCacheTrim(c, 100);
//   TextureCacheDestroy(c);              // every entry without users

#include <cstdint>

#include "Base/rtl/Hash.h"
#include "Engine/graphics/GrTex2d.h"

struct TextureCacheConversion {
    uint32_t format;  // ImgFormat
    uint32_t width;
    uint32_t height;
};

struct TextureCacheEntry {
    uint32_t key;  // file id
    HashNode<TextureCacheEntry> node;
    HGrTexture texture;
    uint32_t users;
};

struct TextureCache {
    Hash<TextureCacheEntry, uint32_t> table;
    uint32_t count;
    TextureCacheConversion* conversion;
};

TextureCache* TextureCacheCreate();
void TextureCacheDestroy(TextureCache* cache);
// One more user; with an out address a new handle of the texture (the caller
// closes it), and the entry becomes the most recently used.
void TextureCacheAddRef(TextureCache* cache, uint32_t fileId, HGrTexture* texture);
// A new handle of a used entry's texture; the entry becomes the most recently used.
void TextureCacheGet(TextureCache* cache, uint32_t fileId, HGrTexture* texture);
void TextureCacheRelease(TextureCache* cache, uint32_t fileId);
// The entry, loaded when missing, without a user and without a move.
TextureCacheEntry* TextureCacheFindOrCreate(TextureCache* cache, uint32_t fileId);
// Applies to entries loaded afterwards; null drops the conversion.
void TextureCacheSetConversion(TextureCache* cache, const TextureCacheConversion* conversion);
// Drops least recently used entries without users until at most limit remain
// or none without users is left.
void TextureCacheTrim(TextureCache* cache, uint32_t limit);
