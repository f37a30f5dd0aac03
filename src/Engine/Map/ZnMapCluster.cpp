// Groundcover clusters: every block of 4 x 4 level-0 cells draws its sprites
// as one graphics model over one shared texture atlas, faded with distance.
// A sprite whose model does not load draws as a white placeholder quad (32
// units wide and tall). On devices with shader programs the clusters take
// the light texture of their terrain chunk and, for swaying sprites, move
// with the wind; elsewhere they draw fixed-function, still and unlit.
#include <algorithm>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnTex.h"
#include "Engine/Map/ZnTypes.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrFvf.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/MdlPreload.h"

namespace {

#include "Engine/Map/ZnClusterPrograms.inc"

// Packs the textures of the sprites in use into one atlas and merges the level-0 items of each
// block into one model that draws from it. ZnAtlasBuild has to run before ZnClusterBuild, which
// needs the atlas and the slots' geometry to make a model. ZnClusterBuild reads its items through
// ZnZoneMapGetCell and takes a material from ZnClusterMaterial, which falls back to fixed-function
// when programs cannot be had. For each frame ZnClusterVisible has chosen the clusters,
// ZnClusterFade sets their alpha, ZnClusterTexMove their light coordinates and ZnAnimate the
// shared wind phase.
constexpr uint32_t kSettingCaps = 18;
constexpr uint32_t kCapPrograms = 0x80;  // the program form over the material images
constexpr uint32_t kCapPixelShaders = 0x1000, kCapVertexShaders = 0x100000;
// Not culled (bit 7): a sprite is seen from both sides.
constexpr uint32_t kShaderFlags = 0x80;
// The programs' constants, register i named by entry i.
const char* kClusterConsts[17] = {"grConstColor",  "lightAmbient",  "lightDiffusePlusAmbient",
                                  "znAfs",         "znConst3",      "znConst1",
                                  "znConst2",      "grZhot",        "grViewProjT0",
                                  "grViewProjT1",  "grViewProjT2",  "grViewProjT3",
                                  "grWorldViewT0", "grWorldViewT1", "grWorldViewT2",
                                  "grTexTrans0T0", "grTexTrans0T1"};

void pSetConstant(const char* name, float a, float b, float c, float d) {
    const float v[4] = {a, b, c, d};
    GrDevSetConstant(nullptr, GrMatConstGetId(name), v);
}

// The light texture of the terrain chunk under the block's centre (a new
// handle), 0 without a client terrain or a texture there.
HGrTexture pLightTexture(const ZoneMap* map, const ZoneCluster& c) {
    Terrain* t = map->set ? map->set->terrain : nullptr;
    if (t == nullptr || t->zero != 0) return nullptr;
    const float fx = (c.centreX - map->rect[0]) / 96.0f, fy = (map->rect[3] - c.centreY) / 96.0f;
    // Refuses a centre left of or above the map, and NaN, before the conversion to unsigned, which
    // is undefined for such values.
    if (!(fx >= 0.0f && fy >= 0.0f)) return nullptr;
    const uint32_t sample[2] = {static_cast<uint32_t>(fx), static_cast<uint32_t>(fy)};
    if (sample[0] > t->width || sample[1] > t->height) return nullptr;
    return TrnTexGetLightTexture(t, sample, nullptr);
}

// The material from programs: the pixel program and, for swaying sprites on
// a device with vertex shaders, the vertex program; light texture then atlas.
HGrMaterial pProgramMaterial(const HHandle textures[2], bool vertex) {
    HGrMaterialProgram pixel =
        GrMatProgramCreate(0, sizeof kZnPsProgram, kZnPsProgram, 17, kClusterConsts);
    HGrMaterialProgram vs =
        vertex ? GrMatProgramCreate(1, sizeof kZnVsProgram, kZnVsProgram, 17, kClusterConsts)
               : nullptr;
    HGrMaterial m = nullptr;
    // A wanted vertex program that could not be made means no material at all, so the caller can
    // fall back. The program handles are closed either way.
    if (pixel && (vs || !vertex)) {
        // The light map from the camera-space position through transform 0.
        const uint32_t perPass = 2, passBlend = 7;
        const uint32_t stageFlags[2] = {0x800, 0}, uvSets[2] = {0xFFFFFFFEu, 0},
                       transforms[2] = {0, 0xFFFFFFFFu};
        m = GrMatCreateFromPrograms(1, &pixel, vs ? &vs : nullptr, &perPass, textures, stageFlags,
                                    uvSets, transforms, &passBlend, kShaderFlags, 10);
    }
    if (pixel) HandleClose(pixel);
    if (vs) HandleClose(vs);
    return m;
}

// Each rank doubles the area, widening first: 0 is 8 x 8, 1 is 16 x 8, 2 is 16 x 16 and 16 is 2048
// x 2048. Halving an even rank across its height, or an odd one across its width, gives two of the
// rank below.
void pEntrySize(uint32_t k, uint32_t size[2]) {
    size[0] = 8u << ((k + 1) / 2);
    size[1] = 8u << (k / 2);
}

HGrGeoset pPlaceholderQuad() {
    // Position, normal (0, 0, -1), one texture set.
    const float v[4][8] = {{-16, 0, 0, 0, 0, -1, 0, 1},
                           {-16, 0, -32, 0, 0, -1, 0, 0},
                           {16, 0, 0, 0, 0, -1, 1, 1},
                           {16, 0, -32, 0, 0, -1, 1, 0}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    return GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEX0, v, 6, indices, 0);
}

// A DXT3 texture of one block repeated: opaque white, or transparent black.
HGrTexture pFilled(const uint32_t size[2], bool white) {
    // A DXT3 block covers 4 x 4 texels in 16 bytes: 8 of alpha, two end colours of 2 bytes each,
    // then the colour indices. Twelve bytes of 0xFF make alpha and both colours full, and the zero
    // indices pick the first colour.
    const uint32_t blocks = (size[0] / 4) * (size[1] / 4);
    Array<uint8_t> block;
    block.GrowCount(blocks * 16, true);
    if (white)
        for (uint32_t b = 0; b < blocks; ++b)
            for (uint32_t i = 0; i < 12; ++i) block[b * 16 + i] = 0xFF;
    const uint8_t* levels[1] = {block.Data()};
    return GrTextureCreate(levels, IMG_FORMAT_DXT3, size, 1, GR_TEX_LOCKABLE);
}
HGrTexture pWhite(const uint32_t size[2]) { return pFilled(size, true); }
HGrTexture pBlank(const uint32_t size[2]) { return pFilled(size, false); }

// The size a texture is packed as: its own when a square or 2:1 power of
// two of 8 to 512 texels, else 8 x 8.
void pPackedSize(uint32_t size[2]) {
    const uint32_t w = size[0], h = size[1];
    const bool pow2 = (w & (w - 1)) == 0 && (h & (h - 1)) == 0;
    // Width must be the height or twice it: 64 x 32 is kept, while 32 x 64 and 64 x 16 become 8 x
    // 8.
    if (!(pow2 && 8 <= h && h <= w && w <= 2 * h && w <= 512 && h <= 512)) size[0] = size[1] = 8;
}

// Holds for a block's first corner, where iy is a multiple of 4. In a grid 48 wide, column 8 and
// row 4 give 4 * 48 / 16 + 8 / 4 = 14.
uint32_t pClusterIndex(const ZoneLevelGrid& g, int32_t x, int32_t y) {
    const uint32_t ix = (static_cast<uint32_t>(x - g.originX) + g.offsetX) % g.width;
    const uint32_t iy = (static_cast<uint32_t>(y - g.originY) + g.offsetY) % g.height;
    return iy * g.width / 16 + ix / 4;
}

// Judges by the place in the wrapped grid, not by the map coordinate, so that the answer agrees
// with pClusterIndex after any scroll.
bool pAligned(const ZoneLevelGrid& g, int32_t x, int32_t y) {
    return ((static_cast<uint32_t>(x - g.originX) + g.offsetX) % g.width) % 4 == 0 &&
           ((static_cast<uint32_t>(y - g.originY) + g.offsetY) % g.height) % 4 == 0;
}

// The reset also clears the handle, so closing the same cluster twice closes its model once.
void pCloseCluster(ZoneCluster& c) {
    if (c.model) HandleClose(c.model);
    c = ZoneCluster{};
}

}  // namespace

// Packs by halving rectangles. Ranks are counted from small to large to find the atlas size, then
// the atlas is split from large to small and the textures take the pieces left over.
uint32_t ZnAtlasPack(uint32_t n, const uint32_t (*sizes)[2], uint32_t (*positions)[2],
                     uint32_t atlas[2]) {
    uint32_t count[17] = {};
    Array<uint32_t> keys;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t packed[2] = {sizes[i][0], sizes[i][1]};
        pPackedSize(packed);
        // The rank from the area: 8 x 8 has bit 6 set and gives 0, 512 x 512 gives 12.
        const uint32_t k = MathHighBit(packed[0] * packed[1]) - 6;
        ++count[k];
        // Rank above, index below, so sorting the keys downwards gives the largest textures first.
        // The index has 16 bits.
        keys.Append(k << 16 | i);
        positions[i][0] = positions[i][1] = 0;
    }
    // Two pieces of one rank fit into one of the next, and an odd one takes a whole piece. Three 8
    // x 8 textures need 2 pieces of rank 1 and then 1 of each higher rank.
    for (uint32_t k = 0; k < 16; ++k) count[k + 1] += (count[k] + 1) / 2;
    // Rank 16 is the largest atlas, and a second one is not to be had. The positions are then all
    // 0.
    if (count[16] > 1) {
        LogPrintfA(kLogError, "Maximum groundcover texture budget exceeded");
        pEntrySize(16, atlas);
        return 0;
    }
    uint32_t top = 16;
    while (count[top] == 1 && count[top - 1] == 1 && top > 1) --top;
    // top is now the smallest rank, not below 1, that holds everything in one piece; for three 8 x
    // 8 textures it is 2, an atlas of 16 x 16.
    pEntrySize(top, atlas);
    std::sort(keys.begin(), keys.end(), [](uint32_t a, uint32_t b) { return a > b; });
    struct Node {
        uint32_t x, y;
    };
    Array<Node> level;
    level.Append(Node{0, 0});
    uint32_t nextKey = 0;
    // level holds the pieces of rank k. The first ones are split to serve rank k - 1, and what
    // remains matches the textures of rank k in number, because count[k] was the sum of the two.
    // Three 8 x 8 textures split (0, 0) into (0, 0) and (0, 8), then into (0, 0), (8, 0) and (0,
    // 8), which go to indices 2, 1 and 0.
    for (uint32_t k = top + 1; k-- > 0;) {
        const uint32_t children = k > 0 ? count[k - 1] : 0;
        uint32_t size[2];
        pEntrySize(k, size);
        Array<Node> below;
        for (uint32_t j = 0; j < level.Count(); ++j) {
            const Node node = level[j];
            if (2 * j < children) {
                below.Append(node);
                if (2 * j + 1 < children)
                    below.Append(k % 2 == 0 ? Node{node.x, node.y + size[1] / 2}
                                            : Node{node.x + size[0] / 2, node.y});
            } else if (nextKey < keys.Count()) {
                const uint32_t index = keys[nextKey++] & 0xFFFFu;
                positions[index][0] = node.x;
                positions[index][1] = node.y;
            }
        }
        level.Swap(below);
    }
    return 1;
}

void ZnAtlasBuild(Zones* zones) {
    ZoneMap* map = &zones->map;
    Array<const char16_t*> names;
    ZnDefSetListSprites(&zones->defs, 1, &names);
    if (names.Empty()) return;
    const uint32_t n = names.Count();
    Array<uint32_t> sizes;
    for (const char16_t* name : names) {
        const ZoneSprite* s = ZnModelSetFindSprite(&zones->models, name);
        // A name without a sprite record still gets a size, the smallest one.
        sizes.Append(s ? s->width : 8);
        sizes.Append(s ? s->height : 8);
    }
    // The sprites' models: geometry, de-duplicated textures and flags.
    Array<HGrGeoset> geometry;
    Array<uint32_t> texIndex, flags;
    Array<HGrTexture> textures;
    geometry.GrowCount(n, true);
    texIndex.GrowCount(n, true);
    flags.GrowCount(n, true);
    textures.GrowCount(2 * n, true);  // room for a placeholder texture per sprite
    uint32_t texCount = 0;
    ModelLoadClusters(n, names.Data(), geometry.Data(), &texCount, texIndex.Data(), textures.Data(),
                      flags.Data());
    ASSERTMSG(texCount <= n, "ZnMapCluster");
    for (uint32_t i = 0; i < n; ++i) {
        if (geometry[i]) continue;
        // A sprite whose model does not load draws as a white quad.
        geometry[i] = pPlaceholderQuad();
        // Placeholders go behind the loaded textures. There are at most n of each, so 2 * n
        // entries are enough.
        textures[texCount] = pWhite(&sizes[2 * i]);
        texIndex[i] = texCount++;
        flags[i] = 0;
    }
    // Each texture takes the declared size of the last sprite that uses it.
    Array<uint32_t> texSizes, positions;
    texSizes.GrowCount(2 * texCount, true);
    positions.GrowCount(2 * texCount, true);
    for (uint32_t i = 0; i < n; ++i) {
        ASSERTMSG(texIndex[i] < texCount, "ZnMapCluster");
        texSizes[2 * texIndex[i]] = sizes[2 * i];
        texSizes[2 * texIndex[i] + 1] = sizes[2 * i + 1];
    }
    uint32_t atlas[2];
    ZnAtlasPack(texCount, reinterpret_cast<const uint32_t(*)[2]>(texSizes.Data()),
                reinterpret_cast<uint32_t(*)[2]>(positions.Data()), atlas);
    // Each texture fills the rectangle it was packed as (8 x 8 for a size
    // the packing refuses), so no sprite reaches into a neighbour's texels.
    for (uint32_t k = 0; k < texCount; ++k) pPackedSize(&texSizes[2 * k]);
    // Starts out transparent, so the space between packed textures does not show.
    map->atlas = pBlank(atlas);
    for (uint32_t k = 0; k < texCount; ++k) {
        if (!textures[k]) continue;
        const uint32_t rect[4] = {0, 0, texSizes[2 * k], texSizes[2 * k + 1]};
        if (map->atlas) GrTextureCopyRect(map->atlas, textures[k], &positions[2 * k], rect, 0, 0);
    }
    // Slots by the sprite records' slot numbers, matched by name.
    map->slots.Clear();
    map->slots.GrowCount(zones->models.sprites.Count() + 1, true);
    const float aw = static_cast<float>(atlas[0]), ah = static_cast<float>(atlas[1]);
    for (uint32_t i = 0; i < n; ++i) {
        const ZoneSprite* s = ZnModelSetFindSprite(&zones->models, names[i]);
        // Geometry that finds no slot, or a slot that is already filled, is closed here because
        // nothing else would hold it.
        if (!s || s->slot >= map->slots.Count() || map->slots[s->slot].geometry) {
            HandleClose(geometry[i]);
            continue;
        }
        ZoneSpriteSlot& slot = map->slots[s->slot];
        const uint32_t k = texIndex[i];
        slot.geometry = geometry[i];
        // Each row is scale, cross term and shift, taking a sprite's own 0 to 1 coordinates to its
        // part of the atlas. A texture 64 wide at x = 128 in an atlas of 512 gets scale 0.125 and
        // shift 0.25.
        slot.uRow[0] = static_cast<float>(texSizes[2 * k]) / aw;
        slot.uRow[1] = 0.0f;
        slot.uRow[2] = static_cast<float>(positions[2 * k]) / aw;
        slot.vRow[0] = 0.0f;
        slot.vRow[1] = static_cast<float>(texSizes[2 * k + 1]) / ah;
        slot.vRow[2] = static_cast<float>(positions[2 * k + 1]) / ah;
        slot.flags = flags[i];
    }
    // The texels have been copied into the atlas, so the single textures can go; the geometry
    // stays with the slots.
    for (uint32_t k = 0; k < texCount; ++k)
        if (textures[k]) HandleClose(textures[k]);
}

void ZnClusterBuild(ZoneMap* map, int32_t bx, int32_t by) {
    const ZoneLevelGrid& g = map->levels[0];
    if (map->clusters.Empty() || !pAligned(g, bx, by)) return;
    ZoneCluster& c = map->clusters[pClusterIndex(g, bx, by)];
    // A rebuild drops the earlier model first. On the early returns below the cluster is left
    // without one, and ZnClusterVisible passes over it.
    pCloseCluster(c);
    Array<ZoneItem*>& items = map->clusterScratch;
    items.Clear();
    float sum = 0.0f;
    uint32_t all = 0;
    for (int32_t y = by; y < by + 4; ++y)
        for (int32_t x = bx; x < bx + 4; ++x) {
            const int32_t cell[2] = {x, y};
            uint32_t n = 0;
            ZoneItem* first = nullptr;
            ZnZoneMapGetCell(map, 0, cell, &n, &first, nullptr);
            for (uint32_t i = 0; i < n; ++i) {
                // The mean height counts all items of the block, also those that have no geometry
                // and are not drawn.
                sum += first[i].z;
                ++all;
                // For an item in use at level 0, slot is the index of its sprite in map->slots.
                const uint32_t s = first[i].slot;
                if (s < map->slots.Count() && map->slots[s].geometry) items.Append(first + i);
            }
        }
    c.centreX = static_cast<float>(bx) * 96.0f + 192.0f;
    c.centreY = static_cast<float>(by) * 96.0f + 192.0f;
    c.height = all ? sum / static_cast<float>(all) : 0.0f;
    // Chunks are 3072 units wide and count from the left and top edges of the map.
    const int32_t chunkX = static_cast<int32_t>(std::floor((c.centreX - map->rect[0]) / 3072.0f));
    const int32_t chunkY = static_cast<int32_t>(std::floor((map->rect[3] - c.centreY) / 3072.0f));
    // The negated lower left corner of the chunk, so adding it gives a place within the chunk.
    // With a top edge of 6144 and a centre at y = 5000, the chunk row is 0 and offsetY is -3072.
    c.offsetX = -(map->rect[0] + 3072.0f * static_cast<float>(chunkX));
    c.offsetY = -(map->rect[3] - 3072.0f * static_cast<float>(chunkY + 1));
    if (items.Empty() || !map->atlas) return;
    const uint32_t n = items.Count();
    Array<HGrGeoset> geometry;
    Array<float> rows[5];
    uint32_t all_flags = 0;
    for (ZoneItem* it : items) {
        const ZoneSpriteSlot& s = map->slots[it->slot];
        // One swaying sprite is enough to give the whole cluster the animated material.
        all_flags |= s.flags;
        const float* f = it->forward;
        const float* u = it->up;
        geometry.Append(s.geometry);
        // The three rows hold the cross product of forward and up, then forward, then up, with the
        // first and third number of each negated. The fourth number is the item's place, so the
        // merged vertices are already in map coordinates.
        const float a[4] = {f[2] * u[1] - f[1] * u[2], f[2] * u[0] - f[0] * u[2],
                            f[1] * u[0] - f[0] * u[1], it->x};
        const float b[4] = {-f[0], f[1], -f[2], it->y};
        const float cr[4] = {-u[0], u[1], -u[2], it->z};
        rows[0].Append(a, 4);
        rows[1].Append(b, 4);
        rows[2].Append(cr, 4);
        rows[3].Append(s.uRow, 3);
        rows[4].Append(s.vRow, 3);
    }
    HGrTexture light = pLightTexture(map, c);
    uint8_t flags = 0;
    HGrMaterial material = ZnClusterMaterial(map, light, (all_flags & 1u) != 0, &flags);
    // Closes this method's own handle, whether or not a material came out.
    if (light) HandleClose(light);
    if (!material) return;
    // Swaying sprites: set 1 of a sprite without one reads (0, 0) (no
    // sway), set 2 the sprite's place.
    c.model = GrModelCreateMerged(
        n, geometry.Data(), material, reinterpret_cast<const float(*)[4]>(rows[0].Data()),
        reinterpret_cast<const float(*)[4]>(rows[1].Data()),
        reinterpret_cast<const float(*)[4]>(rows[2].Data()),
        reinterpret_cast<const float(*)[3]>(rows[3].Data()),
        reinterpret_cast<const float(*)[3]>(rows[4].Data()), (all_flags & 1u) ? 0x120u : 0u);
    HandleClose(material);
    if (!c.model) return;
    // Must agree with the white set below: ZnClusterFade writes the colour just when its byte
    // differs from this one.
    c.alpha = 255;
    c.flags = flags;
    const uint32_t white = 0xFFFFFFFFu;
    GrModelSetPartColor(c.model, 0, &white);
    GrTransPush(GR_STACK_WORLD);
    // The rows have placed the vertices, so the model takes an identity transform; the push and
    // pop leave the caller's world matrix as it was.
    GrTransIdentity(GR_STACK_WORLD);
    GrModelSetTransform(c.model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    GrModelSetLayer(c.model, 8);
}

// Tries the device's best form first and ends at fixed-function. Bit 1 of flags tells the caller
// that the material takes light coordinates, bit 0 that it sways; ZnRender goes by bit 1 when it
// calls ZnClusterTexMove.
HHandle ZnClusterMaterial(ZoneMap* map, HHandle light, bool animated, uint8_t* flags) {
    const uint32_t caps = GrDevExists() ? GrDevGetSetting(nullptr, kSettingCaps) : 0u;
    const bool capable = (caps & kCapPixelShaders) && (caps & kCapVertexShaders);
    const HHandle textures[2] = {light, map->atlas};
    if (!(caps & kCapPrograms) && capable && light) {
        // The material images; one image serves both forms of the map.
        const uint32_t slot = 0;
        HGrMaterial m = animated ? GrMatCreateShader(sizeof kZnMatAnimated, kZnMatAnimated, 2,
                                                     textures, 1, &slot, kShaderFlags)
                                 : GrMatCreateShader(sizeof kZnMatPlain, kZnMatPlain, 2, textures,
                                                     1, &slot, kShaderFlags);
        if (m) {
            *flags |= animated ? 3u : 2u;
            return m;
        }
    } else if (map->materialFlags != 0 && light && capable) {
        const bool vertex = animated && (caps & kCapVertexShaders);
        HGrMaterial m = pProgramMaterial(textures, vertex);
        if (m && !(map->materialFlags & 1u)) {
            *flags |= vertex ? 3u : 2u;
            return m;
        }
        // The trial counts as made before its outcome is known, so it is not repeated.
        map->materialFlags &= ~1u;
        if (m && GrDevPrecacheMaterial(nullptr, m)) {
            map->materialFlags |= 2u;
            *flags |= vertex ? 3u : 2u;
            // These constants go to the device once, after the first material that it accepts.
            // ZnAnimate replaces znAfs as time runs.
            pSetConstant("znConst1", 6.2831855f, -3.1415927f, 1.0f, -0.5f);
            pSetConstant("znConst2", -2.5239851e-07f, 2.476090e-05f, -0.0013888397f, 0.041666642f);
            pSetConstant("znConst3", 0.15915494f, 0.25f, 0.001f, 0.0f);
            pSetConstant("znAfs", 0.0f, 0.0f, 0.0f, 0.0f);
            return m;
        }
        if (m) HandleClose(m);
        map->materialFlags &= ~2u;
    }
    // The fixed-function material over the atlas alone.
    *flags &= static_cast<uint8_t>(~2u);
    const HHandle texture = map->atlas;
    const uint32_t op = 7, value = 18;
    return GrMatCreate(1, &texture, &op, &value, nullptr, nullptr, 0x10080, 10);
}

void ZnClusterTexMove(ZoneCluster* c) {
    ASSERTMSG(c->flags & 2u, "ZnMapCluster: light coordinates of a fixed-function cluster");
    GrTransPush(GR_STACK_TEXTURE);
    GrTransIdentity(GR_STACK_TEXTURE);
    // Takes a place within the chunk to 0 to 1 with v pointing down: 768 units right and 768 up
    // from the lower left corner give (0.25, 0.75).
    const Vector3 scale{1.0f / 3072.0f, -1.0f / 3072.0f, 1.0f}, offset{0.0f, 1.0f, 0.0f};
    GrTransScaleTranslate(GR_STACK_TEXTURE, &scale, &offset);
    const Vector3 chunk{c->offsetX, c->offsetY, 0.0f};
    GrTransTranslate(GR_STACK_TEXTURE, &chunk);
    // The light coordinates start from camera space, so the view is undone before the chunk offset
    // applies. They therefore have to be set again whenever the camera moves.
    GrTransMultiplyInverseView(GR_STACK_TEXTURE);
    GrModelSetTexTransform(c->model, 0);
    GrTransPop(GR_STACK_TEXTURE, 1);
}

void ZnAnimate(ZoneMap* map, float elapsed, float rate) {
    // Wrapping keeps the phase small, so adding a short frame time does not get lost in rounding.
    // It advances even without a device.
    map->phase = std::fmod(map->phase + elapsed * rate, 6.2831855f);
    if (!GrDevExists()) return;
    // The name is looked up once; 0xFFFFFFFF marks an id not yet known.
    if (map->afsConst == 0xFFFFFFFFu) map->afsConst = GrMatConstGetId("znAfs");
    const float afs[4] = {16.0f, 0.2f, 0.0f, map->phase};
    GrDevSetConstant(nullptr, map->afsConst, afs);
}

// A block is closed when its first corner lies in r. Like the release of cells, this needs the
// origin and offset under which the cluster was built.
void ZnClusterRelease(ZoneMap* map, const int32_t r[4]) {
    const ZoneLevelGrid& g = map->levels[0];
    if (map->clusters.Empty()) return;
    for (int32_t y = r[1]; y < r[3]; ++y)
        for (int32_t x = r[0]; x < r[2]; ++x)
            if (pAligned(g, x, y)) pCloseCluster(map->clusters[pClusterIndex(g, x, y)]);
}

// Models go before the geometry and the atlas they were made from. The cluster entries stay,
// emptied, and dirty is set because the visible lists may still point at them.
void ZnClustersReleaseAll(ZoneMap* map) {
    for (ZoneCluster& c : map->clusters) pCloseCluster(c);
    for (ZoneSpriteSlot& s : map->slots)
        if (s.geometry) HandleClose(s.geometry);
    map->slots.Free();
    if (map->atlas) HandleClose(map->atlas);
    map->atlas = nullptr;
    map->clusterScratch.Free();
    map->dirty = 1;
}

void ZnClusterFade(ZoneMap* map, ZoneCluster* c) {
    // Solid up to 1440 units and gone at 2208, the radius of level 0. At 1632 a quarter of the way
    // is done: 0.75 * 255 rounds to 191.
    const float R = 2208.0f, inner = 1440.0f;
    const float dx = c->centreX - map->eye.x, dy = c->centreY - map->eye.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    float a = 0.0f;
    if (d <= inner)
        a = 1.0f;
    else if (d <= R)
        a = std::max(0.0f, 1.0f - (d - inner) / (R - inner));
    const uint32_t byte = MathRoundU(a * 255.0f);
    // Comparing the rounded byte spares the model a call while the camera stands still or moves
    // within the solid range.
    if (byte != c->alpha) {
        c->alpha = static_cast<uint8_t>(byte);
        const uint32_t colour = byte << 24 | 0xFFFFFFu;
        GrModelSetPartColor(c->model, 0, &colour);
    }
}

// tx and ty are the eye's tile from pRebuildVisible, so that clusters and items read the
// visibility bits from the same corner.
void ZnClusterVisible(ZoneMap* map, int32_t tx, int32_t ty) {
    map->visibleClusters[0].Clear();
    map->visibleClusters[1].Clear();
    const ZoneLevelGrid& g = map->levels[0];
    if (map->clusters.Empty() || g.window[2] <= g.window[0] || g.window[3] <= g.window[1]) return;
    // A block is 384 units wide, as a cell of level 2 is, so it reads that level's bits; 8 blocks
    // make a tile.
    const uint32_t* bits[2] = {MapVisGetBits(0, 1), MapVisGetBits(1, 1)};
    const int32_t n = static_cast<int32_t>(MAP_VIS_CELLS >> 1);
    const int32_t words = (n + 31) / 32;
    for (int32_t y = g.window[3] - 4; y >= g.window[1]; y -= 4)
        for (int32_t x = g.window[0]; x + 4 <= g.window[2]; x += 4) {
            if (!pAligned(g, x, y)) continue;
            ZoneCluster& c = map->clusters[pClusterIndex(g, x, y)];
            if (!c.model) continue;
            // One 384-unit cell of the visibility grid per block; rows from the top.
            const int32_t col = (x - g.bounds[0]) / 4 - (tx - 8) * 8;
            // Rows count from the top: with an upper bound of 64, the block at y = 60 is 0 blocks
            // down before the tile shift.
            const int32_t row = (g.bounds[3] - y - 4) / 4 - (ty - 8) * 8;
            if (col < 0 || row < 0 || col >= n || row >= n) continue;
            for (uint32_t layer = 0; layer < 2; ++layer)
                if (bits[layer] && ((bits[layer][row * words + col / 32] >> (col % 32)) & 1u))
                    map->visibleClusters[layer].Append(&c);
        }
}
