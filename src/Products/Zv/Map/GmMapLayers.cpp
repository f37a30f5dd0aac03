// The map window's backdrops (the world map's high-detail tiles with the
// explored area, or the area's own picture) and its marker layer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTip.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDyn.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/Agent/Agent.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Av/AvTrail.h"
#include "Products/Zv/Map/Compass.h"
#include "Products/Zv/Map/CompassTarget.h"
#include "Products/Zv/Map/GmMapFrontier.h"
#include "Products/Zv/Map/GmMapMarkers.h"
#include "Products/Zv/Map/GmMapTiles.h"
#include "Products/Zv/Map/GmMapWindow.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliMove.h"
#include "client/game/CharCliQuest.h"
#include "client/game/ConstColor.h"
#include "client/game/ConstMission.h"
#include "client/game/MsCli.h"
#include "Products/Zv/Gm/AtText.h"
#include "client/game/GuCli.h"

namespace {

constexpr uint32_t kMaskFile = 52024;
constexpr uint32_t kMaterialFlags = 0x3E0;
// Seconds without a request before a tile is dropped, and the length of a new tile's fade-in.
constexpr float kPurgeSeconds = 10.0f, kFadeSeconds = 0.25f;
// Half the side, in map units, of the square around the player that is redone after exploring:
// about 104 units across before margins.
constexpr float kRefreshHalf = 52.083332f;

// Draws one batch, applying the view's transform before the models are given their camera. Callers
// that need one layer strictly over another use separate calls, since each call is its own draw.
void pDraw(const CMapWindowView& view, std::vector<HGrModel>& list) {
    if (list.empty()) return;
    view.ApplyViewTransform();
    GrModelListSetCamera(uint32_t(list.size()), list.data());
    GrDevDrawModels(nullptr, uint32_t(list.size()), list.data(), 0);
}

}  // namespace

// Makes a single-stage material from an archive file. The texture handle is released here once the
// material has been made, and the returned material belongs to the caller, who must close it.
HHandle GmMapMaterialFromFile(uint32_t fileId, uint32_t textureFlags, uint32_t stage,
                              uint32_t blend) {
    char16_t name[4] = {};
    FileMakeName(fileId, name);
    const HGrTexture tex = GrTextureCreateFromFile(name, textureFlags);
    const uint32_t op = 7;
    const HGrMaterial m =
        GrMatCreate(1, &tex, &op, &stage, nullptr, nullptr, kMaterialFlags, blend);
    HandleCloseSafe(tex);
    return m;
}

namespace {

struct QuadVertex {
    float x, y, z, u, v;
};

// Models are placed by their world transform: the map's models sit at the origin.
void pPlaceAtOrigin(HGrModel model) {
    // The identity is pushed, handed to the model and popped again, so the stack is left as it was
    // found. A null model is accepted, which lets callers pass the result of a failed creation.
    if (!model) return;
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrModelSetTransform(model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
}

// One model of grid cells over rect {l, t, r, b} (y up, t the lower edge), a
// part per cell in row-major order from the top; neighbouring images share
// `overlap` texels and every image is sampled half a texel inside its edge.
HGrModel pBuildGridModel(const float rect[4], uint32_t sw, uint32_t sh, uint32_t cols,
                         uint32_t rows, uint32_t overlap, const HGrMaterial* materials) {
    if (!cols || !rows || !sw || !sh) return 0;
    // Map units per texel, taken from the width alone and used for the height too, so texels stay
    // square. The rows run down from the top edge and the rectangle's lower edge is not read. Four
    // images of 256 texels over 1024 units give 1 unit a texel; with one shared texel each cell is
    // 255 wide and the grid ends at 1020.
    const float u = (rect[2] - rect[0]) / float(cols * sw);
    const float w = float(sw - overlap) * u, h = float(sh - overlap) * u;
    const float a = 0.5f / float(sw), b = 0.5f / float(sh);
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    std::vector<HGrGeoset> geosets;
    bool ok = true;
    // The row-major order is a contract: the geometry list must line up with the materials, and
    // the overview later replaces a part's material by the index row * columns + column.
    for (uint32_t j = 0; j < rows; ++j)
        for (uint32_t i = 0; i < cols; ++i) {
            const float x0 = rect[0] + w * float(i), y0 = rect[3] - h * float(j);
            const QuadVertex q[4] = {{x0, y0, 0, a, b},
                                     {x0 + w, y0, 0, 1 - a, b},
                                     {x0, y0 - h, 0, a, 1 - b},
                                     {x0 + w, y0 - h, 0, 1 - a, 1 - b}};
            geosets.push_back(GrGeosetCreate(4, 0x101, q, 6, idx, 0));
            // One missing geometry or material makes the whole grid fail, so callers must provide
            // a material for every cell, with a fallback where a picture is absent.
            ok = ok && geosets.back() && materials[j * cols + i];
        }
    HGrModel model =
        ok ? GrModelCreate(uint32_t(geosets.size()), geosets.data(), materials, nullptr, nullptr)
           : 0;
    // Closed on success and failure alike; the materials stay with the caller, who closes them.
    for (HGrGeoset g : geosets) HandleCloseSafe(g);
    pPlaceAtOrigin(model);
    return model;
}

// Builds the mesh of one tile from the explored cells, so it has to be made again when those cells
// change. The caller closes the result.
HGrGeoset pTileGeoset(int32_t x, int32_t y, const GmMapCells& cells) {
    std::vector<GmMapMeshVertex> v;
    std::vector<uint16_t> i;
    GmMapBuildTileMesh(x, y, cells, &v, &i);
    return GrGeosetCreate(uint32_t(v.size()), 0x301, v.data(), uint32_t(i.size()), i.data(), 0);
}

// ---- High-detail tiles ----------------------------------------------------------------------

struct MapTile {
    // Seconds of fade left, counting down from 0.25 to 0, not up.
    float fade = kFadeSeconds;
    HFile file = 0;
    float lastUse = 0;
    HGrModel model = 0;
    // A tile with neither a model nor loading set is a remembered miss: it stays in the map so
    // that the same picture is not opened again at each request, until the purge drops it.
    bool loading = false, fading = false;
};

// Streams the world's detail tiles. Request opens files and marks tiles as used, Update finishes
// at most one load a call, DrawTile lists what is ready and Purge drops what was not requested for
// a while. The same clock must feed Request and Purge.
class CMapTileCache {
public:
    explicit CMapTileCache(uint32_t world) : m_world(world) {
        char16_t name[4] = {};
        FileMakeName(kMaskFile, name);
        m_mask = GrTextureCreateFromFile(name, 16);
        // An unknown world keeps a grid of 0 by 0, and Request then turns down every cell.
        if (world < CONST_WORLDS) {
            const uint32_t* row = ConstWorldGet(world);
            m_w = row[1];
            m_h = row[2];
        }
    }
    ~CMapTileCache() {
        for (auto& [key, t] : m_tiles) pDestroy(t);
        HandleCloseSafe(m_mask);
    }

    uint32_t Width() const { return m_w; }
    uint32_t Height() const { return m_h; }

    void Request(int32_t x, int32_t y, float now) {
        // Only cells of the world's tile grid have a name to ask for.
        if (x < 0 || y < 0 || uint32_t(x) >= m_w || uint32_t(y) >= m_h) return;
        auto it = m_tiles.find({x, y});
        if (it == m_tiles.end()) {
            // With the device ruled out no new entries are made, though tiles already known still
            // have their time renewed.
            if (m_state == 0) return;
            MapTile t;
            // A tile without a name, or whose file does not open, is still entered below, with
            // loading false. The entry takes over the file handle from the local copy.
            if (const char16_t* name =
                    ConstWorldMapGetTileImage(m_world, uint32_t(x), uint32_t(y))) {
                uint32_t error = 0;
                t.file = FileOpen(name, FILE_FLAG_READ, &error);
                t.loading = t.file != 0;
            }
            it = m_tiles.emplace(std::make_pair(x, y), t).first;
        }
        // Renewed at each request, so a tile in view does not age towards the purge.
        it->second.lastUse = now;
    }

    void Update(float dt, const GmMapCells& cells) {
        for (auto& [key, t] : m_tiles) {
            if (!t.loading) continue;
            // A file that is not ready yet does not hold up the others: the loop moves on to the
            // next loading tile and tries this one again at a later call.
            if (!pLoad(key.first, key.second, t, cells)) continue;
            t.loading = false;
            // A tile that was given up has no model and does not fade.
            t.fading = t.model != 0;
            break;  // one tile a frame
        }
        // Fades run for all tiles, apart from the loading loop that stops early. A tile finished
        // in this call loses its first dt here too.
        for (auto& [key, t] : m_tiles)
            if (t.fading) {
                t.fade -= dt;
                if (t.fade <= 0) t.fading = false;
            }
    }

    // Drops the tiles whose last request is ten seconds old or more. The iterator must come from
    // erase, as the erased one is no longer valid.
    void Purge(float now) {
        for (auto it = m_tiles.begin(); it != m_tiles.end();) {
            if (now - it->second.lastUse >= kPurgeSeconds) {
                pDestroy(it->second);
                it = m_tiles.erase(it);
            } else {
                ++it;
            }
        }
    }

    void DrawTile(int32_t x, int32_t y, float weight, std::vector<HGrModel>& list) {
        auto it = m_tiles.find({x, y});
        if (it == m_tiles.end() || !it->second.model) return;
        const MapTile& t = it->second;
        // The alpha goes in the top byte over white, so the tile's own colours are kept. A tile
        // that has finished fading passes 0 seconds left.
        const uint32_t colour = (GmMapTileAlpha(weight, t.fading ? t.fade : 0) << 24) | 0xFFFFFFu;
        GrModelSetColor(t.model, &colour);
        list.push_back(t.model);
    }

    // Replaces the geometry of loaded tiles inside the half-open range x0..x1, y0..y1, with
    // negative lower bounds treated as 0. Tiles still loading need nothing here: they build their
    // mesh from the cells current when their load finishes.
    void RebuildMeshes(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const GmMapCells& cells) {
        for (auto& [key, t] : m_tiles) {
            if (!t.model || key.first < std::max(0, x0) || key.second < std::max(0, y0) ||
                key.first >= x1 || key.second >= y1)
                continue;
            const HGrGeoset g = pTileGeoset(key.first, key.second, cells);
            if (g) GrModelSetPartGeometry(t.model, 0, g);
            HandleCloseSafe(g);
        }
    }

private:
    // Clears the handles after closing them, so a tile that is destroyed but still reachable holds
    // no stale handle.
    static void pDestroy(MapTile& t) {
        HandleCloseSafe(t.model);
        HandleCloseSafe(t.file);
        t.model = t.file = 0;
    }

    // One pass over the tile and the mask: the tile's colour, its alpha the
    // mask's alpha sampled at the explored share (second texture set) times
    // the texture factor; blended by alpha.
    HGrMaterial pMaterial(HGrTexture tile) const {
        // The two-entry arrays run in parallel, entry 0 for the tile's picture and entry 1 for the
        // mask; an edit to one stage has to touch the same position in each.
        const uint32_t passBlend = 7, passStages = 2, args[2] = {9, 514}, colorOps[2] = {0, 0},
                       alphaOps[2] = {16, 13}, flags[2] = {384, 384}, uvSets[2] = {0, 1},
                       transforms[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
        const HHandle textures[2] = {tile, m_mask};
        return GrMatCreateMultiPass(1, &passBlend, &passStages, 2, args, textures, colorOps,
                                    alphaOps, flags, uvSets, transforms, kMaterialFlags, 0);
    }

    // True when the tile is done (built, or given up).
    bool pLoad(int32_t x, int32_t y, MapTile& t, const GmMapCells& cells) {
        // Reporting the tile as done when the device is ruled out or the file is gone lets Update
        // clear its loading mark.
        if (m_state == 0 || !t.file) return true;
        if (!FileIsReady(t.file)) return false;
        uint32_t size = 0;
        const void* data = FileLockData(t.file, &size);
        uint8_t* image = nullptr;
        uint32_t format = 0, dims[2] = {}, levels = 0;
        const bool ok = data && GrImageDecode(size, data, &image, nullptr, &format, dims, &levels);
        // The decoded picture lives in its own memory, so the file data is unlocked at once, also
        // when decoding failed.
        if (data) FileUnlockData(t.file, data);
        if (!ok) {
            LogPrintfA(2, "GmMap: the picture of tile %d, %d does not decode; it stays empty", x,
                       y);
            HandleCloseSafe(t.file);
            t.file = 0;
            return true;
        }
        const void* table[2] = {image, nullptr};
        const HGrTexture tex = GrTextureCreate(table, format, dims, levels ? levels : 1, 33);
        MemFree(image);
        const HGrMaterial mat = tex ? pMaterial(tex) : 0;
        HandleCloseSafe(tex);
        // The first material made from a real tile decides for the whole cache whether the device
        // can draw this kind. The answer is kept, so the test and its log line are not repeated
        // for later tiles.
        if (mat && m_state == 1) {
            m_state = GrDevPrecacheMaterial(nullptr, mat) ? 2 : 0;
            if (m_state == 0)
                LogPrintfA(2, "GmMap: the device cannot draw map tiles; they stay off");
        }
        if (mat && m_state == 2) {
            const HGrGeoset g = pTileGeoset(x, y, cells);
            t.model = g ? GrModelCreate(1, &g, &mat, nullptr, nullptr) : 0;
            // The mesh already holds the tile's place in the world, so the model needs no offset
            // of its own.
            pPlaceAtOrigin(t.model);
            HandleCloseSafe(g);
        }
        HandleCloseSafe(mat);
        return true;
    }

    uint32_t m_world;
    uint32_t m_w = 0, m_h = 0;
    // 1 means not tested yet, 2 that the device accepted the tile material, 0 that it did not and
    // tiles stay off.
    uint32_t m_state = 1;
    HGrTexture m_mask = 0;
    std::map<std::pair<int32_t, int32_t>, MapTile> m_tiles;
};

// ---- Edge fades -----------------------------------------------------------------------------

// The dark frame around a map: the ramp darkens what lies below it (the pass
// multiplies the ground by one minus the ramp).
class CMapEdgeFade {
public:
    // Fills a 32 x 32 picture whose shade depends on the row alone; each shade is repeated in red,
    // green and blue, so a ramp value of 0x40 becomes 0xFF404040. If the texture or material
    // cannot be made, Build does nothing and Model stays null.
    CMapEdgeFade() {
        std::vector<uint32_t> ramp(32 * 32);
        for (uint32_t r = 0; r < 32; ++r)
            for (uint32_t c = 0; c < 32; ++c) {
                const uint32_t l = GmMapEdgeFadeRamp(r);
                ramp[r * 32 + c] = 0xFF000000u | l << 16 | l << 8 | l;
            }
        const void* table[2] = {ramp.data(), nullptr};
        const uint32_t size[2] = {32, 32};
        const HGrTexture tex = GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 1, 16);
        const uint32_t passBlend = 15, stages = 1, args = 0x101, colorOp = 13, alphaOp = 16,
                       flags = 0, uvSet = 0, transform = 0xFFFFFFFFu;
        if (tex)
            m_material =
                GrMatCreateMultiPass(1, &passBlend, &stages, 1, &args, &tex, &colorOp, &alphaOp,
                                     &flags, &uvSet, &transform, kMaterialFlags, 0);
        HandleCloseSafe(tex);
    }
    ~CMapEdgeFade() {
        HandleCloseSafe(m_model);
        HandleCloseSafe(m_material);
    }
    // Made the first time, its geometry replaced afterwards.
    void Build(const float inner[4], const float outer[4], float w) {
        if (!m_material) return;
        GmMapFadeVertex v[12];
        uint16_t idx[48];
        GmMapEdgeFadeGeometry(inner, outer, w, v, idx);
        // The 48 indices are 16 triangles over the 12 vertices. The counts must match the array
        // sizes that GmMapEdgeFadeGeometry fills.
        const HGrGeoset g = GrGeosetCreate(12, 0x101, v, 48, idx, 0);
        if (!g) return;
        // Replacing the geometry keeps the model handle and the transform it was given when first
        // made.
        if (m_model) {
            GrModelSetPartGeometry(m_model, 0, g);
        } else {
            m_model = GrModelCreate(1, &g, &m_material, nullptr, nullptr);
            pPlaceAtOrigin(m_model);
        }
        HandleCloseSafe(g);
    }
    HGrModel Model() const { return m_model; }

private:
    HGrMaterial m_material = 0;
    HGrModel m_model = 0;
};

// ---- The frontier -----------------------------------------------------------------------------

constexpr uint32_t kFrontierWorld = 2;
constexpr uint32_t kFrontierTextures[2] = {265588, 265590};

// The bands between the sides' territories (world 2 only): one model a side.
class CMapFrontier {
public:
    // For other worlds the field is left unset and no material is loaded, and Rebuild returns at
    // once. The materials come before the first Rebuild because it skips a kind that has none.
    explicit CMapFrontier(uint32_t world) : m_world(world) {
        if (world != kFrontierWorld) return;
        m_field.SetFalloff(20, 500, 1000, 0);
        m_field.SetCellSize(25);
        m_field.SetAlphaRamp(0.17f, 0.18f);
        for (uint32_t kind = 0; kind < 2; ++kind) {
            m_materials[kind] = GmMapMaterialFromFile(kFrontierTextures[kind], 0, 322, 0);
        }
        Rebuild();
    }
    ~CMapFrontier() {
        pClose();
        for (HGrMaterial m : m_materials) HandleCloseSafe(m);
    }

    // Reads the sites again and does the costly tracing only if the field is marked dirty, so it
    // can be called for each territory event. Otherwise the present models stay.
    void Rebuild() {
        if (m_world != kFrontierWorld) return;
        GmMapFrontierReadSites(m_world, &m_field);
        if (!m_field.dirty) return;
        // Both old models go before the loop, so a kind that is skipped below ends up without a
        // band instead of keeping an outdated one.
        pClose();
        for (uint32_t kind = 0; kind < 2; ++kind) {
            std::vector<CFrontierField::BandVertex> v;
            std::vector<uint16_t> idx;
            // The world textures repeat every two band widths.
            m_field.BuildBand(m_field.TraceBorders(kind), 0.5f, &v, &idx);
            if (v.empty() || !m_materials[kind]) continue;
            const HGrDynaset d = GrDynasetCreate(0x109, 0);
            if (!d) continue;
            std::memcpy(GrDynasetLockVertices(d, uint32_t(v.size())), v.data(),
                        v.size() * sizeof(CFrontierField::BandVertex));
            // The bounds start inverted and shrink onto the vertices, and are handed over with the
            // unlock. The list is known not to be empty here, so they end up finite.
            Vector3 lo{INFINITY, INFINITY, 0}, hi{-INFINITY, -INFINITY, 0};
            for (const auto& p : v) {
                lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y);
                hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y);
            }
            GrDynasetUnlockVertices(d, &lo, &hi);
            GrDynasetSetIndices(d, uint32_t(idx.size()), idx.data());
            m_models[kind] = GrModelCreate(1, &d, &m_materials[kind], nullptr, nullptr);
            pPlaceAtOrigin(m_models[kind]);
            HandleCloseSafe(d);
        }
        m_field.dirty = false;
    }

    // Lists the models without giving up ownership; the list is only for drawing.
    void Collect(std::vector<HGrModel>& list) const {
        for (HGrModel m : m_models)
            if (m) list.push_back(m);
    }

private:
    void pClose() {
        for (HGrModel& m : m_models) {
            HandleCloseSafe(m);
            m = 0;
        }
    }

    uint32_t m_world;
    CFrontierField m_field;
    HGrMaterial m_materials[2] = {};
    HGrModel m_models[2] = {};
};

// ---- The world backdrop ---------------------------------------------------------------------

constexpr uint32_t kMarkerSheetFile = 111829, kTrailDotFile = 66630, kPatternFile = 72168;
// Background A's two layers, then background B.
constexpr uint32_t kBackgroundFiles[3] = {78881, 78880, 72304};
// Events that share one record: word 0 is the quest's id, words 1 and 2 its position as floats,
// word 5 its map.
constexpr uint32_t kQuestEvents[] = {CHAR_EVENT_QUEST, CHAR_EVENT_QUEST_ACTIVE,
                                     CHAR_EVENT_QUEST_MADE_ACTIVE, CHAR_EVENT_QUEST_MARKER};

// The world map's backdrop, drawn from the ground up: middle level, detail tiles or overview,
// frontier bands, pattern, backgrounds, trail and dark frame. Update picks the tile window and
// advances the animations, Render uses that window and keeps the weights, and RenderOverlay reads
// those weights, so the three are meant to run in this order.
class CMapLayerWorld final : public CMapLayer {
public:
    explicit CMapLayerWorld(CMapWindowView* v)
        : CMapLayer(v), m_tiles(v->world), m_frontier(v->world) {
        if (v->world < CONST_WORLDS) {
            // The division comes first because each overview texture has a whole number of texels.
            // Width 30 with 4 textures gives 480 each and 1920 in all; with 7 textures 1920 / 7 is
            // cut to 274, and the total is 1918.
            const uint32_t* row = ConstWorldGet(v->world);
            // Overview grid width x its texture size (W x 64 / Ow).
            m_overviewTexels = row[6] ? row[6] * ((row[1] * 64) / row[6]) : 0;
        }
        // The cells must be read before the overview is built, since its alpha is composed from
        // them.
        m_cells = GmMapCellsFromCharCli(m_overviewTexels);
        pBuildMiddle();
        pBuildOverview();
        pBuildPatternAndBackgrounds();
        pInitFade();
        const HGrMaterial m = GmMapMaterialFromFile(kMarkerSheetFile, 16, 2458, 0);
        const float unit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
        if (m) {
            // Both icons are unit squares centred on the origin and share one material, so the
            // overlay can turn and scale them about their middle.
            m_target = GrBuildRectModel(unit, 1, 0, m);
            m_arrow = GrBuildRectModel(unit, 1, 0, m);
        }
        HandleCloseSafe(m);
        // The sheet's left half holds the target icon, its right half the arrow.
        pInitMarker(m_target, 0.0f);
        pInitMarker(m_arrow, 0.5f);
        uint32_t questId = 0, mapId = 0;
        float marker[4] = {};
        // A quest that is already active when the window opens sends no new event here, so its
        // marker is fetched once.
        if (CharCliQuestGetActiveMarker(&questId, marker, &mapId))
            pSetQuest(questId, mapId, {marker[0], marker[1]});
        // The footprint trail: one dynamic set of dots.
        m_trailMaterial = GmMapMaterialFromFile(kTrailDotFile, 16, 402, 15);
        m_trailDots = m_trailMaterial ? GrDynasetCreate(0x101, 0) : nullptr;
        if (m_trailDots)
            m_trailModel = GrModelCreate(1, &m_trailDots, &m_trailMaterial, nullptr, nullptr);
        if (m_trailModel) {
            // The same layer number as the quest icons, the markers and the flags use.
            GrModelSetLayer(m_trailModel, 6);
            pPlaceAtOrigin(m_trailModel);
        }
    }
    ~CMapLayerWorld() override {
        HandleCloseSafe(m_target);
        HandleCloseSafe(m_arrow);
        HandleCloseSafe(m_middle);
        for (HGrModel* m : {&m_overview, &m_pattern, &m_backA, &m_backB}) HandleCloseSafe(*m);
        HandleCloseSafe(m_trailModel);
        HandleCloseSafe(m_trailDots);
        HandleCloseSafe(m_trailMaterial);
    }

    void Update(float dt) override {
        m_time += dt;
        if (m_targetShown) m_targetAngle = GmMapTargetSpin(m_targetAngle, dt);
        // The arrow's heading waits for the first known player position.
        if (m_arrowShown && m_arrowPlayer.x == 0 && m_arrowPlayer.y == 0) pAimArrow();
        const Vector2 e = view->Extent(), c = view->follow.current;
        // Loading runs before this frame's requests, so a newly requested tile is first looked at
        // in the next call.
        m_tiles.Update(dt, m_cells);
        // Floor rather than truncation: a view whose left edge lies just below 0 starts at column
        // -1, not 0, which keeps the window aligned. Request discards the cells outside the grid.
        m_first = {int32_t(std::floor((c.x - e.x / 2) / GM_MAP_DETAIL_UNITS)),
                   int32_t(std::floor((c.y - e.y / 2) / GM_MAP_DETAIL_UNITS))};
        m_count = {int32_t(GmMapStreamTiles(e.x)), int32_t(GmMapStreamTiles(e.y))};
        for (int32_t j = 0; j < m_count.second; ++j)
            for (int32_t i = 0; i < m_count.first; ++i)
                m_tiles.Request(m_first.first + i, m_first.second + j, m_time);
        // Purged after the requests, so the tiles in view have just had their time renewed.
        m_tiles.Purge(m_time);
        // The fade's outer edge grows to take in every rectangle the view showed.
        const float shown[4] = {c.x - e.x / 2, -(c.y + e.y / 2), c.x + e.x / 2, -(c.y - e.y / 2)};
        bool grown = false;
        for (int i = 0; i < 2; ++i)
            if (shown[i] < m_fadeOuter[i]) m_fadeOuter[i] = shown[i], grown = true;
        for (int i = 2; i < 4; ++i)
            if (shown[i] > m_fadeOuter[i]) m_fadeOuter[i] = shown[i], grown = true;
        // The geometry is remade only in a frame where the view went past the outer edge; panning
        // inside it costs nothing. Without a content rectangle from pInitFade there is no fade to
        // build.
        if (grown && m_fadeReady) m_fade.Build(m_fadeInner, m_fadeOuter, m_fadeWidth);
        pScrollBackgrounds();
        pUpdateTrail();
    }

    void OnEvent(uint32_t id, const void* payload) override {
        // The tests are not exclusive: an id falls through to the later ones, and just the
        // explored event reaches the part after the quest loop.
        if (id == GU_EVENT_TERRITORIES) m_frontier.Rebuild();
        if (id == CHAR_EVENT_QUEST_NONE) m_targetShown = m_arrowShown = false;
        // The removal's word is the quest's id itself, not an address.
        if (id == CHAR_EVENT_QUEST_REMOVED &&
            uint32_t(reinterpret_cast<uintptr_t>(payload)) == m_questId)
            m_targetShown = m_arrowShown = false;
        for (uint32_t q : kQuestEvents)
            if (id == q && payload) {
                const auto* rec = static_cast<const uint32_t*>(payload);
                uint32_t active = 0, mapId = 0;
                float marker[4] = {};
                // While a quest is active, only its own events move the marker.
                if (CharCliQuestGetActiveMarker(&active, marker, &mapId) && active != rec[0])
                    return;
                float xy[2];
                // Copied as bytes because the record is addressed as integers while these two
                // words hold floats.
                std::memcpy(xy, rec + 1, sizeof xy);
                pSetQuest(rec[0], rec[5], {xy[0], xy[1]});
            }
        if (id != CHAR_EVENT_EXPLORED) return;
        // Replaced before the meshes and the overview are redone, as both read the new cells.
        m_cells = GmMapCellsFromCharCli(m_overviewTexels);
        const Vector2 p = view->lastFocus;
        const float l = p.x - kRefreshHalf, t = p.y - kRefreshHalf, r = p.x + kRefreshHalf,
                    b = p.y + kRefreshHalf;
        // Tiles within 128 map units of the refreshed square are included. The lower bounds round
        // down and the upper ones up, because RebuildMeshes leaves the upper tile out.
        const float d = float(GM_MAP_DETAIL_UNITS);
        m_tiles.RebuildMeshes(int32_t(std::floor((l - 128) / d)),
                              int32_t(std::floor((t - 128) / d)), int32_t(std::ceil((r + 128) / d)),
                              int32_t(std::ceil((b + 128) / d)), m_cells);
        // The overview's texels around the change, 16 of margin (4 a cell).
        const float p0 = float(GM_MAP_DETAIL_UNITS) * float(m_tiles.Width()) /
                         float(std::max(1u, m_overviewTexels));
        const int32_t texels[4] = {int32_t(std::floor(std::max(0.0f, l / p0 - 16))),
                                   int32_t(std::floor(std::max(0.0f, t / p0 - 16))),
                                   int32_t(std::ceil(r / p0 + 16)),
                                   int32_t(std::ceil(b / p0 + 16))};
        pComposeOverview(texels);
    }

    void Render() override {
        const bool arrowPlaced = m_arrowShown && m_arrow;
        // The detail blend and the window's opacity decide which levels are drawn and how
        // strongly. The result is kept for RenderOverlay.
        const GmMapViewWeights w =
            GmMapViewGetWeights(view->detailBlend, view->opacity, arrowPlaced);
        m_weights = w;
        const uint32_t white = 0xFFFFFFu;
        // Draws the given models as one batch, leaving out the null ones, so levels that could not
        // be built need no test at the call.
        auto batch = [&](std::initializer_list<HGrModel> models) {
            m_list.clear();
            for (HGrModel m : models)
                if (m) m_list.push_back(m);
            pDraw(*view, m_list);
        };
        auto tint = [&](HGrModel m, uint32_t colour) {
            if (m) GrModelSetColor(m, &colour);
        };
        // Set once, before either use: the middle level may be drawn under the tiles, under the
        // overview, or both.
        tint(m_middle, w.frame << 24 | white);
        // The middle level under the tiles, each level a batch of its own so
        // that the layers keep their order.
        if (w.detail) {
            batch({m_middle});
            m_list.clear();
            for (int32_t j = 0; j < m_count.second; ++j)
                for (int32_t i = 0; i < m_count.first; ++i)
                    m_tiles.DrawTile(m_first.first + i, m_first.second + j, w.tileWeight, m_list);
            pDraw(*view, m_list);
        }
        if (w.overview) {
            // The middle level can go under the overview too, in a batch before it, so that it
            // shows through where the overview is transparent.
            if (w.middleUnderOverview) batch({m_middle});
            tint(m_overview, w.overviewAlpha << 24 | white);
            batch({m_overview});
        }
        // The frontier's bands over the ground.
        m_list.clear();
        m_frontier.Collect(m_list);
        // The models are listed before they are tinted so that the bands fade together with the
        // rest of the window.
        for (HGrModel m : m_list) tint(m, w.frame << 24 | white);
        pDraw(*view, m_list);
        // Copies the weight byte into all four channels: 0x80 becomes 0x80808080. The colour fades
        // along with the alpha here, whereas the levels tinted over white fade by alpha alone.
        const uint32_t pattern = w.pattern * 0x01010101u;
        tint(m_pattern, pattern);
        batch({m_pattern});
        // Last, the scrolling backgrounds, the trail and the dark frame around
        // the world's content.
        tint(m_backB, pattern);
        tint(m_backA, w.backgroundA << 24 | white);
        tint(m_trailModel, pattern);
        tint(m_fade.Model(), w.frame * 0x01010101u);
        // The order in this list is back to front. The trail takes part only when it has dots, as
        // its model exists even while the set is empty.
        batch({m_backB, m_backA, m_trailCount ? m_trailModel : HGrModel(0), m_fade.Model()});
    }

    // The quest's target icon over everything, turning; it fades out under the player.
    // With a quest on another map, the arrow on this map's edge takes its place.
    void RenderOverlay() override {
        // The arrow stands in only while the weights ask for no target icon; otherwise the target
        // is drawn if it has a place.
        const bool arrow = m_arrowShown && m_arrow && !m_weights.targetIcon;
        if (!arrow && (!m_target || !m_targetShown)) return;
        const HGrModel model = arrow ? m_arrow : m_target;
        const Vector2 at2 = arrow ? m_arrowAt : m_targetAt;
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        // Map positions run down and models run up, hence the sign on y. The rotation axis points
        // along negative z.
        const Vector3 at{at2.x, -at2.y, 0}, axis{0, 0, -1};
        GrTransTranslate(GR_STACK_WORLD, &at);
        // The icon is a unit square, so this is its side in map units: 24 at a marker scale of 1.
        GrTransScale(GR_STACK_WORLD, 24.0f * view->markerScale);
        GrTransRotate(GR_STACK_WORLD, &axis, arrow ? m_arrowAngle : m_targetAngle);
        GrModelSetTransform(model, 0);
        GrTransPop(GR_STACK_WORLD, 1);
        const Vector2 p = view->lastFocus;
        // The distance to the player is measured in map units, with both points y down, and drives
        // the fade together with the zoom's blend.
        const float d = std::sqrt((p.x - at2.x) * (p.x - at2.x) + (p.y - at2.y) * (p.y - at2.y));
        const uint32_t colour =
            GmMapMarkerFade(m_weights.markerAlpha, d, view->detailBlend) << 24 | 0xFFFFFFu;
        GrModelSetColor(model, &colour);
        std::vector<HGrModel> list{model};
        pDraw(*view, list);
    }

private:
    // The world's content rectangle (y up) inset by the middle level's shared texels.
    void pInitFade() {
        if (view->world >= CONST_WORLDS) return;
        const uint32_t* row = ConstWorldGet(view->world);
        const float l = float(row[8]), t = float(row[9]), r = float(row[10]), b = float(row[11]);
        // An empty or reversed content rectangle leaves m_fadeReady false, and Update then does
        // not build the fade either.
        if (!(r > l && b > t)) return;
        // Four units for each join between middle images along the longer side: a grid of 4 by 3
        // has three joins and gives 12. The condition keeps an empty grid at 0, since subtracting
        // 1 from an unsigned 0 would wrap.
        const float inset = 4.0f * float(std::max(row[3], row[4]) - (row[3] || row[4] ? 1 : 0));
        // Turning y up also swaps top and bottom: the lower edge is the negated bottom, the upper
        // edge the negated top.
        m_fadeOuter[0] = l, m_fadeOuter[1] = -b, m_fadeOuter[2] = r, m_fadeOuter[3] = -t;
        m_fadeInner[0] = l + inset, m_fadeInner[1] = -b + inset;
        m_fadeInner[2] = r - inset, m_fadeInner[3] = -t - inset;
        m_fadeWidth = 85.0f;
        m_fadeReady = true;
        m_fade.Build(m_fadeInner, m_fadeOuter, m_fadeWidth);
    }

    // The middle level: one image a cell of the middle grid, opaque black where a cell has none.
    void pBuildMiddle() {
        const uint32_t world = view->world;
        if (world >= CONST_WORLDS) return;
        const uint32_t* row = ConstWorldGet(world);
        const uint32_t mw = row[3], mh = row[4], size = row[5];
        // Worlds without a middle level are left with no model. The limit of 64 bounds the number
        // of textures a table row can ask for.
        if (!mw || !mh || !size || mw > 64 || mh > 64 || !row[1] || !row[2]) return;
        std::vector<HGrMaterial> materials;
        const uint8_t black[4] = {0, 0, 0, 255};
        const uint32_t op = 7, stage = 410;
        for (uint32_t y = 0; y < mh; ++y)
            for (uint32_t x = 0; x < mw; ++x) {
                const char16_t* name =
                    world < 7 ? ConstWorldMapGetMiddleImage(world, x, y) : nullptr;
                HGrTexture tex = name ? GrTextureCreateFromFile(name, 48) : 0;
                // The fallback is needed for more than looks: a cell without a material would make
                // the grid builder return no model at all.
                if (!tex) tex = GrTextureCreateSolidColor(black, 0);
                materials.push_back(
                    GrMatCreate(1, &tex, &op, &stage, nullptr, nullptr, kMaterialFlags, 0));
                HandleCloseSafe(tex);
            }
        // The grid spans the detail tiles' area with its upper left corner at the origin, so the
        // levels lie over each other.
        const float rect[4] = {0, -float(GM_MAP_DETAIL_UNITS * row[2]),
                               float(GM_MAP_DETAIL_UNITS * row[1]), 0};
        // Neighbouring middle images share one texel, so the cells are placed one texel closer
        // together than their size.
        m_middle = pBuildGridModel(rect, size, size, mw, mh, 1, materials.data());
        for (HGrMaterial m : materials) HandleCloseSafe(m);
    }

    // The overview level: per cell of the overview grid a DXT3 picture of
    // T x T (4 texels an explored cell) with the overview image's colours
    // and the explored alpha; a cell without an image keeps only the alpha.
    void pBuildOverview() {
        const uint32_t world = view->world;
        if (world >= CONST_WORLDS) return;
        const uint32_t* row = ConstWorldGet(world);
        const uint32_t side = GmMapOverviewTexSize(row[1], row[6]);
        // Returning before m_ovSide is set also switches off pComposeOverview, which tests it.
        if (!side || !row[7] || row[6] > 64 || row[7] > 64 || !row[1] || !row[2]) return;
        m_ovSide = side, m_ovW = row[6], m_ovH = row[7];
        // DXT3 stores a block of 4 x 4 texels in 16 bytes: a side of 480 gives 120 x 120 blocks
        // and 230400 bytes.
        const size_t bytes = size_t(side / 4) * (side / 4) * 16;
        const uint32_t size[2] = {side, side};
        for (uint32_t y = 0; y < m_ovH; ++y)
            for (uint32_t x = 0; x < m_ovW; ++x) {
                // Starts at zero, so a cell whose picture is missing has black colour and its
                // alpha is filled in later like the others.
                std::vector<uint8_t> data(bytes, 0);
                const char16_t* name =
                    world < 7 ? ConstWorldMapGetOverviewImage(world, x, y) : nullptr;
                uint8_t *image = nullptr, *palette = nullptr;
                uint32_t format = 0, isize[2] = {}, levels = 0;
                if (name && GrImageLoadFile(name, &image, FILE_FLAG_READ, &palette, &format, isize,
                                            &levels)) {
                    if (uint8_t* dxt = GrImageAlloc(IMG_FORMAT_DXT3, size, 1, nullptr)) {
                        // A picture of the right size is only converted to DXT3; another size is
                        // scaled on the way.
                        if (isize[0] == side && isize[1] == side)
                            GrImageBlt(dxt, nullptr, IMG_FORMAT_DXT3, image, palette, format, size,
                                       1, 0);
                        else
                            GrImageScale(dxt, nullptr, IMG_FORMAT_DXT3, size, image, palette,
                                         format, isize, 1);
                        // The allocated image begins with its table of level pointers, and the
                        // first one leads to the texels. The copy has to finish before the image
                        // is freed.
                        const auto* level0 = *reinterpret_cast<uint8_t* const*>(dxt);
                        // Only the colour halves: the alpha is the explored area's.
                        for (size_t b = 0; b < bytes; b += 16)
                            std::memcpy(&data[b + 8], level0 + b + 8, 8);
                        MemFree(dxt);
                    }
                    MemFree(image);
                }
                // Pushed for each cell, with or without a picture, so that the index row * columns
                // + column holds.
                m_ovData.push_back(std::move(data));
            }
        // In explored cells, four texels each, covering the whole overview: 4 textures of side 480
        // make 480 cells across.
        const int32_t all[4] = {0, 0, int32_t(m_ovW * side / 4), int32_t(m_ovH * side / 4)};
        for (uint32_t y = 0; y < m_ovH; ++y)
            for (uint32_t x = 0; x < m_ovW; ++x)
                GmMapOverviewAlpha(m_cells, side, x, y, all, m_ovData[y * m_ovW + x].data());
        // Materials are made only after the alpha is written, because each texture is created from
        // the data as it stands then.
        std::vector<HGrMaterial> materials;
        for (const auto& data : m_ovData) materials.push_back(pOverviewMaterial(data));
        const float rect[4] = {0, -float(GM_MAP_DETAIL_UNITS * row[2]),
                               float(GM_MAP_DETAIL_UNITS * row[1]), 0};
        // No shared texels here, unlike the middle level, so the cell size is the full side of the
        // texture.
        m_overview = pBuildGridModel(rect, side, side, m_ovW, m_ovH, 0, materials.data());
        for (HGrMaterial m : materials) HandleCloseSafe(m);
    }

    // Makes a texture from the bytes in memory, wraps it in a material and closes the texture. The
    // caller owns the material; 0 means that the texture or material could not be made.
    HGrMaterial pOverviewMaterial(const std::vector<uint8_t>& data) const {
        const void* table[2] = {data.data(), nullptr};
        const uint32_t size[2] = {m_ovSide, m_ovSide};
        const HGrTexture tex = GrTextureCreate(table, IMG_FORMAT_DXT3, size, 1, 0x20);
        if (!tex) return 0;
        const uint32_t op = 7, stage = 410;
        const HGrMaterial m =
            GrMatCreate(1, &tex, &op, &stage, nullptr, nullptr, kMaterialFlags, 0);
        HandleCloseSafe(tex);
        return m;
    }

    // The explored alpha of the overview texels {x0, y0, x1, y1} (4 a cell)
    // written again; each overview texture they meet is made anew.
    void pComposeOverview(const int32_t texels[4]) {
        if (!m_overview || !m_ovSide) return;
        // Starts round down and ends round up, so partly touched cells count: texels 5 to 9 become
        // cells 1 to 3, the end not included.
        const int32_t cells[4] = {texels[0] / 4, texels[1] / 4, (texels[2] + 3) / 4,
                                  (texels[3] + 3) / 4};
        const int32_t per = int32_t(m_ovSide / 4);
        for (uint32_t y = 0; y < m_ovH; ++y)
            for (uint32_t x = 0; x < m_ovW; ++x) {
                const int32_t bx = int32_t(x) * per, by = int32_t(y) * per;
                // Both ranges leave their end out, so a texture that merely touches the changed
                // area is skipped and keeps its material.
                if (cells[2] <= bx || cells[0] >= bx + per || cells[3] <= by ||
                    cells[1] >= by + per)
                    continue;
                std::vector<uint8_t>& data = m_ovData[y * m_ovW + x];
                // The alpha is rewritten inside the kept bytes, leaving the colours alone, so no
                // picture has to be loaded again.
                GmMapOverviewAlpha(m_cells, m_ovSide, x, y, cells, data.data());
                // If the new material cannot be made, the part goes on showing its earlier one
                // while the bytes in memory already hold the new alpha. The next change that meets
                // this texture writes it out again.
                if (const HGrMaterial m = pOverviewMaterial(data)) {
                    GrModelSetPartMaterial(m_overview, y * m_ovW + x, m);
                    HandleClose(m);
                }
            }
    }

    // A quad over the world's tile grid with a material of the given stages
    // over archive files, made only when every file is in the archive: a
    // missing picture's fallback would darken the whole map.
    HGrModel pWorldQuad(uint32_t stages, const uint32_t* files, const uint32_t* ops,
                        const uint32_t* transforms, float vSpan) const {
        if (!FileArchiveHasDefault()) return 0;
        for (uint32_t i = 0; i < stages; ++i)
            if (!FileStreamExists(nullptr, FileId(files[i]), 0)) return 0;
        // Two entries, so a call may ask for one or two stages and no more. The unused entry stays
        // 0.
        HGrTexture textures[2] = {};
        const uint32_t words[2] = {3610, 3610}, uvSets[2] = {0, 0};
        for (uint32_t i = 0; i < stages; ++i) {
            char16_t name[4] = {};
            FileMakeName(files[i], name);
            textures[i] = GrTextureCreateFromFile(name, 16);
        }
        const HGrMaterial m =
            textures[0] && (stages < 2 || textures[1])
                ? GrMatCreate(stages, textures, ops, words, uvSets, transforms, kMaterialFlags, 0)
                : 0;
        for (HGrTexture& t : textures) HandleCloseSafe(t);
        if (!m) return 0;
        const float w = float(GM_MAP_DETAIL_UNITS * m_tiles.Width()),
                    h = float(GM_MAP_DETAIL_UNITS * m_tiles.Height());
        // The quad hangs from the origin down to -h while the texture's v runs from 0 to vSpan,
        // matching the map's downward y.
        const QuadVertex q[4] = {
            {0, 0, 0, 0, 0}, {w, 0, 0, 1, 0}, {0, -h, 0, 0, vSpan}, {w, -h, 0, 1, vSpan}};
        const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
        const HGrGeoset g = GrGeosetCreate(4, 0x101, q, 6, idx, 0);
        const HGrModel model = g ? GrModelCreate(1, &g, &m, nullptr, nullptr) : 0;
        HandleCloseSafe(g);
        HandleClose(m);
        pPlaceAtOrigin(model);
        return model;
    }

    // The pattern over the whole grid (both owners) and, for the world map,
    // its two scrolling background layers.
    void pBuildPatternAndBackgrounds() {
        const uint32_t w = m_tiles.Width(), h = m_tiles.Height();
        // Also keeps the division for vSpan away from a width of 0.
        if (!w || !h) return;
        // The height as a share of the width, so the picture repeats evenly both ways: a grid of
        // 30 by 20 gives 0.667.
        const float vSpan = float(h) / float(w);
        const uint32_t op15 = 15, slot0 = 0;
        const uint32_t patternFile = kPatternFile;
        m_pattern = pWorldQuad(1, &patternFile, &op15, &slot0, vSpan);
        // The scale sets how often the pattern repeats across the width. With a shorter side of 20
        // it is 20 * 512 / 192, about 53.3 repeats.
        pSetTexTransform(m_pattern, 0, 0, 0, float(std::min(w, h)) * 512.0f / 192.0f);
        if (!view->backgrounds) return;
        const uint32_t filesA[2] = {kBackgroundFiles[0], kBackgroundFiles[1]}, opsA[2] = {7, 7},
                       slotsA[2] = {0, 1};
        m_backA = pWorldQuad(2, filesA, opsA, slotsA, vSpan);
        m_backB = pWorldQuad(1, &kBackgroundFiles[2], &op15, &slot0, vSpan);
        // Gives the new layers their first transforms, so they are right even before Update has
        // run.
        pScrollBackgrounds();
    }

    void pScrollBackgrounds() {
        if (!m_backA && !m_backB) return;
        // The offsets come from the total time rather than being added up frame by frame, so a
        // slow frame causes no drift between the layers.
        const GmMapScroll s = GmMapBackgroundScroll(m_time, m_tiles.Width(), m_tiles.Height());
        // Layer A has two stages moving on their own, slots 0 and 1. Layer B shares the first
        // stage's offset but has its own scale.
        pSetTexTransform(m_backA, 0, s.ax, s.ay, s.aScale);
        pSetTexTransform(m_backA, 1, s.a1x, s.a1y, s.a1Scale);
        pSetTexTransform(m_backB, 0, s.ax, s.ay, s.bScale);
    }

    // Sets the texture transform of one slot through the texture stack and leaves the stack as it
    // was. A null model is ignored, so the callers need not know which layers were made.
    static void pSetTexTransform(HGrModel model, uint32_t slot, float x, float y, float scale) {
        if (!model) return;
        GrTransPush(GR_STACK_TEXTURE);
        GrTransIdentity(GR_STACK_TEXTURE);
        const Vector3 shift{x, y, 0};
        GrTransTranslate(GR_STACK_TEXTURE, &shift);
        GrTransScale(GR_STACK_TEXTURE, scale);
        GrModelSetTexTransform(model, slot);
        GrTransPop(GR_STACK_TEXTURE, 1);
    }

    // The trail's dots, rebuilt when the player enters another trail cell;
    // shown in explorable areas whose map allows it.
    void pUpdateTrail() {
        uint32_t cols = 0, rows = 0;
        const uint16_t* grid = AvTrailGetGrid(&cols, &rows);
        // Hiding the trail also forgets the last cell, so the dots are rebuilt as soon as the
        // trail may show again, even if the player has not moved.
        if (!m_trailDots || !grid || !cols || !rows ||
            !GmMapIsTrailShown(MsCliGetInstanceType(), MsCliGetMapFlags())) {
            m_trailCount = 0;
            m_trailCell[0] = m_trailCell[1] = ~0u;
            return;
        }
        uint32_t cell[2];
        GmMapTrailCell(view->mapRect, view->lastFocus, cols, rows, cell);
        // The grid is turned into dots only on entering another cell. Standing still costs just
        // this comparison.
        if (cell[0] == m_trailCell[0] && cell[1] == m_trailCell[1]) return;
        m_trailCell[0] = cell[0], m_trailCell[1] = cell[1];
        std::vector<Vector2> points;
        GmMapTrailPoints(view->mapRect, grid, cols, rows, &points);
        // At most 16383 dots of four vertices fit the 16-bit indices.
        if (points.size() > 16383) points.resize(16383);
        m_trailCount = uint32_t(points.size());
        // With nothing to draw, the old contents stay in the dynamic set, and Render leaves the
        // model out because the count is 0.
        if (!m_trailCount) return;
        std::vector<QuadVertex> v;
        std::vector<uint16_t> idx;
        // Each dot is a square of 8 map units around its point, in the order lower left, lower
        // right, upper left, upper right. The lower edge gets v 1, so the picture stands upright.
        for (const Vector2& p : points) {
            const uint16_t b = uint16_t(v.size());
            v.push_back({p.x - 4, -p.y - 4, 0, 0, 1});
            v.push_back({p.x + 4, -p.y - 4, 0, 1, 1});
            v.push_back({p.x - 4, -p.y + 4, 0, 0, 0});
            v.push_back({p.x + 4, -p.y + 4, 0, 1, 0});
            for (uint16_t k : {0, 3, 2, 0, 1, 3}) idx.push_back(uint16_t(b + k));
        }
        std::memcpy(GrDynasetLockVertices(m_trailDots, uint32_t(v.size())), v.data(),
                    v.size() * sizeof(QuadVertex));
        // The bounds are the whole map rectangle widened by 4, half a dot, instead of being
        // gathered from the points.
        const Vector3 lo{float(view->mapRect[0]) - 4, -float(view->mapRect[3]) - 4, 0},
            hi{float(view->mapRect[2]) + 4, -float(view->mapRect[1]) + 4, 0};
        GrDynasetUnlockVertices(m_trailDots, &lo, &hi);
        GrDynasetSetIndices(m_trailDots, uint32_t(idx.size()), idx.data());
    }

    static void pInitMarker(HGrModel model, float uOffset) {
        if (!model) return;
        GrModelSetLayer(model, 6);
        GrTransPush(GR_STACK_TEXTURE);
        GrTransIdentity(GR_STACK_TEXTURE);
        // Each icon fills half the sheet's width: u 0..1 becomes 0..0.5 with an offset of 0, and
        // 0.5..1 with an offset of 0.5.
        const Vector3 shift{uOffset, 0, 0}, half{0.5f, 1, 1};
        GrTransTranslate(GR_STACK_TEXTURE, &shift);
        GrTransScale3(GR_STACK_TEXTURE, &half);
        GrModelSetTexTransform(model, 0);
        GrTransPop(GR_STACK_TEXTURE, 1);
    }

    // The map window takes the quest's position as a point of the current map;
    // the world map shows a quest on another map by an arrow at the position
    // given on this map and the target icon on the other map's place.
    void pSetQuest(uint32_t questId, uint32_t mapId, Vector2 world) {
        m_questId = questId;
        // A quest may have no position; it is then passed on as infinite, the value that stands
        // for not placed, and is not converted to map units.
        const bool placed = std::isfinite(world.x) && std::isfinite(world.y);
        const Vector2 none{INFINITY, INFINITY};
        const Vector2 here = placed ? view->WorldToMap(world) : none;
        const MapQuestMarkers q =
            GmMapQuestMarkers(view->mapRect, mapId, here, view->questAcrossMaps != 0);
        const Vector2 arrow = q.arrow, target = q.target;
        // Being finite is what decides visibility, so a marker that is not placed needs no flag of
        // its own in the result.
        m_arrowShown = std::isfinite(arrow.x) && std::isfinite(arrow.y);
        m_arrowAt = arrow;
        m_targetShown = std::isfinite(target.x) && std::isfinite(target.y);
        m_targetAt = target;
        // Called after the arrow's place and visibility are stored, since the heading is computed
        // from them.
        pAimArrow();
    }

    void pAimArrow() {
        // Remembers the player position the angle was made for. While that is still (0, 0), Update
        // calls this again.
        m_arrowPlayer = view->lastFocus;
        m_arrowAngle = m_arrowShown ? GmMapArrowAngle(m_arrowAt, m_arrowPlayer, view->mapRect) : 0;
    }

    CMapTileCache m_tiles;
    CMapFrontier m_frontier;
    HGrModel m_target = 0, m_arrow = 0, m_middle = 0;
    // The overview level: one DXT3 texture of side m_ovSide per cell of the
    // overview grid, kept in memory so that the explored alpha can be redone.
    HGrModel m_overview = 0;
    uint32_t m_ovSide = 0, m_ovW = 0, m_ovH = 0;
    // One block of DXT3 data per overview texture, row by row, in the order of the model's parts.
    std::vector<std::vector<uint8_t>> m_ovData;
    HGrModel m_pattern = 0, m_backA = 0, m_backB = 0;
    // Written by Render and read by RenderOverlay; this value covers an overlay drawn before the
    // first Render.
    GmMapViewWeights m_weights = GmMapViewGetWeights(1, 1, false);
    bool m_arrowShown = false;
    Vector2 m_arrowAt{0, 0}, m_arrowPlayer{0, 0};
    float m_arrowAngle = 0;
    CMapEdgeFade m_fade;
    // Both rectangles are left, lower, right, upper with y up. The outer one only grows during the
    // layer's life.
    float m_fadeInner[4] = {}, m_fadeOuter[4] = {}, m_fadeWidth = 16;
    bool m_fadeReady = false;
    bool m_targetShown = false;
    Vector2 m_targetAt{0, 0};
    float m_targetAngle = 0;
    uint32_t m_questId = 0;
    uint32_t m_overviewTexels = 0;
    GmMapCells m_cells;
    float m_time = 0;
    // The first tile and the number of tiles across and down, set by Update for the view of that
    // frame and used by Render.
    std::pair<int32_t, int32_t> m_first{0, 0}, m_count{0, 0};
    std::vector<HGrModel> m_list;
    HGrMaterial m_trailMaterial = 0;
    HGrDynaset m_trailDots = 0;
    HGrModel m_trailModel = 0;
    // All ones means no cell yet, which no clamped cell equals, so the first comparison always
    // rebuilds.
    uint32_t m_trailCell[2] = {~0u, ~0u};
    uint32_t m_trailCount = 0;
};

// ---- The local map picture ------------------------------------------------------------------

class CMapLayerLocalImage final : public CMapLayer {
public:
    // Loads the area's own picture and cuts it into square textures that form one model. Each
    // early return leaves the model null, and Render then draws nothing, not even the fade.
    explicit CMapLayerLocalImage(CMapWindowView* v) : CMapLayer(v) {
        const uint32_t mapId = MsCliGetMapId();
        const ConstMapRow* row = mapId < CONST_MAP_COUNT ? ConstMissionGetMap(mapId) : nullptr;
        if (!row || !row[26]) return;
        char16_t name[4] = {};
        FileMakeName(row[26], name);
        uint8_t* image = nullptr;
        uint32_t format = 0, size[2] = {}, levels = 0;
        if (!GrImageLoadFile(name, &image, 0, nullptr, &format, size, &levels)) return;
        GmMapDxtTiles tiles;
        // DXT1 takes 8 bytes for each block of 4 x 4 texels, with partial blocks counted whole:
        // 1000 x 600 gives 250 x 150 blocks and 300000 bytes.
        const uint32_t bytes = ((size[0] + 3) / 4) * ((size[1] + 3) / 4) * 8;
        // Only DXT1 is accepted, as the splitter works on its blocks without decoding them; a
        // picture in another format leaves the layer empty.
        const bool ok =
            format == IMG_FORMAT_DXT1 && GmMapSplitDxt1(image, bytes, size[0], size[1], &tiles);
        // Freed on both outcomes. The textures below are made from the blocks held in tiles.
        MemFree(image);
        if (!ok) return;
        std::vector<HGrMaterial> materials;
        const uint32_t side[2] = {GM_MAP_TILE_TEXELS, GM_MAP_TILE_TEXELS};
        for (uint32_t r = 0; r < tiles.rows; ++r)
            for (uint32_t c = 0; c < tiles.cols; ++c) {
                const void* table[2] = {tiles.tiles[r * tiles.cols + c].data(), nullptr};
                const HGrTexture tex = GrTextureCreate(table, IMG_FORMAT_DXT1, side, 1, 0x20);
                const uint32_t op = 7, stage = 410;
                materials.push_back(
                    GrMatCreate(1, &tex, &op, &stage, nullptr, nullptr, kMaterialFlags, 0));
                HandleCloseSafe(tex);
            }
        // One texel a map unit: x 0 .. cols x 256, y (up) -(rows x 256) .. 0.
        const float s = float(GM_MAP_TILE_TEXELS);
        const float rect[4] = {0, -float(tiles.rows) * s, float(tiles.cols) * s, 0};
        m_model = pBuildGridModel(rect, GM_MAP_TILE_TEXELS, GM_MAP_TILE_TEXELS, tiles.cols,
                                  tiles.rows, 0, materials.data());
        for (HGrMaterial m : materials) HandleCloseSafe(m);
    }
    ~CMapLayerLocalImage() override { HandleCloseSafe(m_model); }

    // The fade around the area's bounds is made again only when the visible
    // rectangle grows past the last one.
    void Update(float) override {
        const Vector2 e = view->Extent(), c = view->follow.current;
        const float v[4] = {c.x - e.x / 2, -c.y - e.y / 2, c.x + e.x / 2, -c.y + e.y / 2};
        // A view still inside the remembered rectangle needs no new fade. When one side goes past
        // it, the whole rectangle is replaced by the present view, not joined with the old one.
        if (m_built && v[0] >= m_cached[0] && v[1] >= m_cached[1] && v[2] <= m_cached[2] &&
            v[3] <= m_cached[3])
            return;
        for (int i = 0; i < 4; ++i) m_cached[i] = v[i];
        m_built = true;
        const int32_t* b = view->bounds;
        // The inner edge is the area's bounds with y turned up, so the bottom bound, negated,
        // comes second.
        const float inner[4] = {float(b[0]), -float(b[3]), float(b[2]), -float(b[1])};
        m_fade.Build(inner, m_cached, 32.0f);
    }

    void Render() override {
        if (!m_model) return;
        std::vector<HGrModel> list{m_model};
        // The fade comes after the picture, because it darkens what has been drawn below it.
        if (m_fade.Model()) list.push_back(m_fade.Model());
        pDraw(*view, list);
    }

private:
    HGrModel m_model = 0;
    CMapEdgeFade m_fade;
    float m_cached[4] = {};
    bool m_built = false;
};

// ---- Map markers ----------------------------------------------------------------------------

constexpr uint32_t kHighlightFile = 191421;

// Markers as one model with a part per sheet of 16 icons; a marker in an
// unexplored cell is left out of its sheet and cannot be hit.
class CMapLayerMarkers final : public CMapLayer {
public:
    explicit CMapLayerMarkers(CMapWindowView* v) : CMapLayer(v) {
        // A solid picture for a sheet whose own texture could not be made.
        const uint8_t colour[4] = {40, 200, 255, 255};  // B, G, R, A
        // Needed even when all sheets have their own texture, because pRebuild makes no model
        // without it.
        m_material = GrMatCreateSolidColor(colour, kMaterialFlags, 0);
        // The highlight under the marker that the world view shows.
        const HGrMaterial h = GmMapMaterialFromFile(kHighlightFile, 16, 0, 0);
        const float unit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
        if (h) m_highlight = GrBuildRectModel(unit, 2, 0, h);
        if (m_highlight) GrModelSetLayer(m_highlight, 6);
        HandleCloseSafe(h);
        // Changes to single markers arrive through this subscription; pAddAll then takes in those
        // that exist already.
        FrSubscribe(v->frame, CHAR_EVENT_MARKER);
        pAddAll();
    }
    ~CMapLayerMarkers() override {
        HandleCloseSafe(m_highlight);
        HandleCloseSafe(m_model);
        HandleCloseSafe(m_material);
        for (HGrMaterial& m : m_sheetMaterials) HandleCloseSafe(m);
        for (HGrTexture& t : m_sheetTextures) HandleCloseSafe(t);
    }

    void Update(float) override {
        // A change in one sheet rebuilds the model for all sheets. A missing model counts as a
        // change, so a failed build is tried again at the next call.
        bool any = m_slots.ModelDirty() || !m_model;
        for (uint32_t i = 0; i < m_slots.SheetCount(); ++i) any = any || m_slots.SheetDirty(i);
        if (any && m_slots.SheetCount()) pRebuild();
        // The highlight is set up anew each call, so it follows a marker that moves and disappears
        // when the active marker is gone or has no finite position.
        m_active = 0;
        const uint32_t active = AvGetActiveMarker();
        CharCliMarker m{};
        if (m_highlight && active && CharCliMarkerGet(active, &m) && std::isfinite(m.x) &&
            std::isfinite(m.y)) {
            const Vector2 p = view->WorldToMap({m.x, m.y});
            GrTransPush(GR_STACK_WORLD);
            GrTransIdentity(GR_STACK_WORLD);
            const Vector3 at{p.x, -p.y, 0};
            GrTransTranslate(GR_STACK_WORLD, &at);
            // Dividing the icon's size in pixels by the view's scale keeps it the same size on
            // screen at each zoom.
            GrTransScale(GR_STACK_WORLD, GM_MAP_ICON_PIXELS / view->GetScale());
            GrModelSetTransform(m_highlight, 0);
            GrTransPop(GR_STACK_WORLD, 1);
            m_active = active;
        }
    }

    uint32_t OnMouseDown(const FrameMouseMsg* m) override {
        const uint32_t hit = pHitTest({m->x, m->y});
        if (!hit) return 0;
        if (MsCliIsObserving()) CharCliSendMsg74(hit);
        return 1;  // a click on a marker never starts a drag
    }

    // The label of the marker under the mouse as the frame's tip.
    void OnMouseMove(const FrameMouseMsg* m) override {
        const uint32_t hit = pHitTest({m->x, m->y});
        // The tip is touched only when the marker under the mouse changes, not at each movement.
        if (hit == m_hovered) return;
        CharCliMarker marker{};
        // A marker without a label counts as none: it clears the earlier tip and is not remembered
        // as hovered.
        if (hit && CharCliMarkerGet(hit, &marker) && marker.label) {
            m_hovered = hit;
            // The length is in bytes and includes the terminator: a label of 4 characters passes
            // 10.
            FrSetTip(view->frame, 0, UiTipText, marker.label,
                     (StrLenW(marker.label) + 1) * sizeof(char16_t));
            const float w = view->viewSize.x, h = view->viewSize.y;
            // The mouse position runs from -1 to 1 and is turned into pixels. In a view of 800 by
            // 600 the middle gives x 432 and y -332.
            FrSetTipPlacement(view->frame, 10, 10,
                              {(m->x + 1) / 2 * w + 32, (m->y + 1) / 2 * h - h - 32});
        } else if (m_hovered) {
            m_hovered = 0;
            FrClearTip(view->frame);
        }
    }

    void OnEvent(uint32_t id, const void* payload) override {
        // Newly explored ground may reveal markers, so each one's visibility is worked out again.
        if (id == CHAR_EVENT_EXPLORED)
            pAddAll();
        else if (id == CHAR_EVENT_MARKER && payload)
            pAddOrUpdate(*static_cast<const uint32_t*>(payload));
    }
    // The quads are sized for a fixed size on screen, so a new zoom makes each of them outdated.
    void OnZoomChanged() override { m_slots.DirtyAll(); }

    void Render() override {
        std::vector<HGrModel> list;
        if (m_active) list.push_back(m_highlight);
        if (m_model) list.push_back(m_model);
        pDraw(*view, list);
    }

private:
    // Markers in unexplored cells stay hidden, unless the map shows its own picture.
    bool pVisible(Vector2 p) const {
        if (CompassIsLocalMapMode()) return true;
        const CharCliGridSize* grid = CharCliGetMapCellGridSize();
        // Without a grid there is nothing to say what is explored, and markers are shown rather
        // than hidden.
        if (!grid || grid->width == 0) return true;
        GmMapCells cells;
        const Array<uint32_t>* bits = CharCliGetMapCellBits();
        cells.bits = bits->Data();
        cells.words = bits->Count();
        cells.width = grid->width;
        cells.height = grid->height;
        // Floor keeps a point just below 0 out of cell 0.
        return GmMapCellExplored(cells, int32_t(std::floor(p.x / GM_MAP_CELL_UNITS)),
                                 int32_t(std::floor(p.y / GM_MAP_CELL_UNITS))) != 0;
    }

    void pAddOrUpdate(uint32_t markerId) {
        CharCliMarker m{};
        // Records with a position that is not a number are skipped.
        if (!CharCliMarkerGet(markerId, &m) || !std::isfinite(m.x) || !std::isfinite(m.y)) {
            // A marker that no longer exists, or lost its position, gives up its slot, so updates
            // and removals can share one event.
            m_slots.Remove(markerId);
            return;
        }
        const Vector2 p = view->WorldToMap({m.x, m.y});
        // Flag bit 0 shows the marker on unexplored cells too.
        if (!m_slots.Set(markerId, (m.flags & 1) != 0 || pVisible(p)) && m_slots.Find(markerId)) {
            // Set reporting false for a known marker is not enough to skip the rebuild: the
            // position is kept outside the slots, so a move has to be noticed here and marked.
            const MapMarkerEntry* e = m_slots.Find(markerId);
            if (e->slot < m_positions.size() &&
                (m_positions[e->slot].x != p.x || m_positions[e->slot].y != p.y))
                m_slots.DirtyAll();
        }
        if (const MapMarkerEntry* e = m_slots.Find(markerId)) {
            // Positions are indexed by slot and grow on demand. This follows the comparison above,
            // which needs the old value.
            if (m_positions.size() <= e->slot) m_positions.resize(e->slot + 1, Vector2{0, 0});
            m_positions[e->slot] = p;
            // The icon is copied at each update, so a changed picture or team colour appears
            // without a rebuild of the model.
            pCopyIcon(e->slot, m);
        }
    }

    // The sheet of a slot: an empty 128 x 128 texture and its material, made
    // when the slot's sheet first comes up.
    HGrTexture pSheet(uint32_t slot) {
        const uint32_t sheet = slot / GM_MAP_SHEET_ICONS;
        // Fills the list up to the wanted sheet. A failed texture or material is entered as null,
        // which keeps both lists in step with the sheet numbers and avoids trying again for each
        // icon.
        while (m_sheetTextures.size() <= sheet) {
            const uint32_t size[2] = {128, 128};
            const HGrTexture tex = GrTextureCreateEmpty(IMG_FORMAT_ARGB8888, size, 0, 0x70);
            const uint32_t op = 7, stage = 66;
            const HGrMaterial m =
                tex ? GrMatCreate(1, &tex, &op, &stage, nullptr, nullptr, kMaterialFlags, 0)
                    : nullptr;
            m_sheetTextures.push_back(tex);
            m_sheetMaterials.push_back(m);
        }
        // A texture without a material is treated as missing, because pRebuild would not draw from
        // it.
        return m_sheetMaterials[sheet] ? m_sheetTextures[sheet] : nullptr;
    }

    // The marker's icon, tinted by its team colour, into its slot's cell.
    void pCopyIcon(uint32_t slot, const CharCliMarker& m) {
        const HGrTexture sheet = pSheet(slot);
        if (!sheet || !m.iconFile) return;
        char16_t name[16] = {};
        FileMakeName(FileId(m.iconFile), name);
        const HGrTexture icon = GrTextureCreateFromFile(name, 0x70);
        if (!icon) return;
        // The tint is applied to the icon before the copy, so the sheet holds the coloured result
        // and one material serves differently coloured markers.
        if (m.teamColour)
            if (const ConstTint* t = ConstColorGetTeamTint(m.teamColour))
                GrTextureAdjustColor(icon, t->brightness, t->contrast, t->hue, t->saturation,
                                     t->value);
        // Four icons of 32 texels a row, 16 a sheet. Slot 37 is on sheet 2, in column 37 % 4 = 1
        // and row (37 % 16) / 4 = 1, at texel (32, 32).
        const uint32_t cell[2] = {(slot % 4) * 32, ((slot % GM_MAP_SHEET_ICONS) / 4) * 32};
        const uint32_t rect[4] = {0, 0, 32, 32};
        GrTextureCopyRect(sheet, icon, cell, rect, 0, 0);
        HandleClose(icon);
    }

    void pAddAll() {
        uint32_t cursor = 0;
        CharCliMarker m{};
        while (CharCliMarkerEnum(&cursor, &m)) pAddOrUpdate(m.id);
    }

    uint32_t pHitTest(Vector2 ndc) const {
        const Vector2 at = view->NdcToMap(ndc);
        // The reach is 13 pixels at each zoom: at a scale of 2 it is 6.5 map units, and the first
        // best is 42.25, compared as a square to avoid the root.
        const float r = 13.0f / view->GetScale();
        float best = r * r;
        uint32_t hit = 0;
        for (const MapMarkerEntry& e : m_slots.Entries()) {
            if (!e.markerId || !e.visible || e.slot >= m_positions.size()) continue;
            const Vector2 p = m_positions[e.slot];
            const float d = (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y);
            // The nearest marker wins, and on equal distance the earlier entry. Since 0 means no
            // hit, entries with id 0 are skipped above.
            if (d < best) best = d, hit = e.markerId;
        }
        return hit;
    }

    void pRebuild() {
        const uint32_t sheets = m_slots.SheetCount();
        // The vertices are gathered by sheet, because a model part can have just one material.
        std::vector<std::vector<MapMarkerVertex>> v(sheets);
        for (const MapMarkerEntry& e : m_slots.Entries()) {
            if (!e.markerId || !e.visible || e.slot >= m_positions.size()) continue;
            MapMarkerVertex q[4];
            GmMapMarkerQuad(e.slot, m_positions[e.slot], view->GetScale(), q);
            v[e.slot / GM_MAP_SHEET_ICONS].insert(v[e.slot / GM_MAP_SHEET_ICONS].end(), q, q + 4);
        }
        HandleCloseSafe(m_model);
        // Cleared before the new build, so a failure leaves no model instead of a closed handle,
        // and Update will try again.
        m_model = 0;
        std::vector<HGrGeoset> geosets(sheets, nullptr);
        // Each sheet draws over its own icon texture.
        std::vector<HGrMaterial> materials(sheets, m_material);
        for (uint32_t s = 0; s < sheets; ++s)
            if (s < m_sheetMaterials.size() && m_sheetMaterials[s])
                materials[s] = m_sheetMaterials[s];
        std::vector<uint32_t> shown(sheets, 1);
        bool ok = m_material != nullptr;
        for (uint32_t s = 0; s < sheets && ok; ++s) {
            // A sheet with nothing shown keeps a part, hidden.
            if (v[s].empty()) {
                // One quad of no size, so that the geometry can be created and the part numbers
                // still match the sheet numbers.
                v[s].assign(4, MapMarkerVertex{0, 0, 0, 0, 0});
                shown[s] = 0;
            }
            std::vector<uint16_t> idx;
            // A sheet has at most 16 quads of four vertices, far below what a 16-bit index can
            // reach.
            for (uint16_t q = 0; q < v[s].size(); q += 4)
                for (uint16_t k : {0, 1, 2, 2, 1, 3}) idx.push_back(uint16_t(q + k));
            geosets[s] = GrGeosetCreate(uint32_t(v[s].size()), 0x101, v[s].data(),
                                        uint32_t(idx.size()), idx.data(), 0);
            ok = geosets[s] != nullptr;
        }
        if (ok)
            m_model =
                GrModelCreate(sheets, geosets.data(), materials.data(), shown.data(), nullptr);
        if (m_model) {
            GrModelSetLayer(m_model, 6);
            pPlaceAtOrigin(m_model);
        }
        // The list starts out null, so this loop also covers a build that stopped halfway.
        for (HGrGeoset g : geosets) HandleCloseSafe(g);
        // The marks are cleared even after a failed build; the missing model is what makes Update
        // try again.
        m_slots.Clean();
    }

    CMapMarkerSlots m_slots;
    std::vector<Vector2> m_positions;  // by slot, map units
    HGrModel m_highlight = 0;
    uint32_t m_active = 0;
    uint32_t m_hovered = 0;  // the marker whose label the tip shows
    HGrMaterial m_material = 0;
    HGrModel m_model = 0;
    std::vector<HGrTexture> m_sheetTextures;  // by sheet, with their materials
    std::vector<HGrMaterial> m_sheetMaterials;
};

// ---- Party and hero flags -------------------------------------------------------------------

constexpr uint32_t kFlagSheetFile = 256682;
constexpr float kNearMarker2 = 147456.0f;  // 384 world units, squared

// Four flags in fixed places: 0 is the party's, 1 to 3 belong to the first three active heroes in
// the order they are listed. Flags keep a constant size on screen, and an infinite position means
// not set.
class CMapLayerFlags final : public CMapLayer {
public:
    explicit CMapLayerFlags(CMapWindowView* v) : CMapLayer(v) {
        m_material = GmMapMaterialFromFile(kFlagSheetFile, 16, 402, 0);
        CharCliPartyFlag party{};
        CharCliGetPartyFlag(&party);
        SetFlag(0, {party.x, party.y});
        uint32_t cursor = 0, i = 1;
        while (const CharCliActiveHero* h = CharCliHeroEnumActive(&cursor)) {
            // Heroes past the third have no place in the array and are ignored.
            if (i > 3) break;
            SetFlag(i++, {h->flagX, h->flagY});
        }
        for (; i <= 3; ++i) SetFlag(i, {INFINITY, INFINITY});
    }
    ~CMapLayerFlags() override {
        for (Flag& f : m_flags) HandleCloseSafe(f.model);
        HandleCloseSafe(m_material);
    }

    void OnEvent(uint32_t id, const void* payload) override {
        if (!payload) return;
        const auto* w = static_cast<const uint32_t*>(payload);
        if (id == CHAR_EVENT_PARTY_FLAG) {
            float xy[2];
            // The positions arrive as float bits inside integer words. For the party they start at
            // word 0, for a hero at word 1, after the agent's id.
            std::memcpy(xy, w, sizeof xy);
            SetFlag(0, {xy[0], xy[1]});
        } else if (id == CHAR_EVENT_HERO_FLAG) {
            // The agents are collected in the same order as in the constructor, so a hero's event
            // lands on the place its flag was given there.
            std::vector<uint32_t> agents;
            uint32_t cursor = 0;
            while (const CharCliActiveHero* h = CharCliHeroEnumActive(&cursor))
                agents.push_back(h->agentId);
            const uint32_t i = GmMapHeroFlagIndex(agents.data(), uint32_t(agents.size()), w[0]);
            // An agent that is not among the flagged heroes yields an index outside the array and
            // is dropped.
            if (i >= 4) return;
            float xy[2];
            std::memcpy(xy, w + 1, sizeof xy);
            SetFlag(i, {xy[0], xy[1]});
        }
    }

    void OnZoomChanged() override {
        // A flag's size depends on the scale, so each one that is set is placed again; its
        // geometry does not change.
        for (uint32_t i = 0; i < 4; ++i)
            if (m_flags[i].model && !std::isinf(m_flags[i].at.x)) pPlace(i);
    }

    void Render() override {
        std::vector<HGrModel> list;
        for (const Flag& f : m_flags)
            if (f.model && !(std::isinf(f.at.x) && std::isinf(f.at.y))) list.push_back(f.model);
        pDraw(*view, list);
    }

private:
    struct Flag {
        HGrModel model = 0;
        // World units, not map units; pPlace converts on each call.
        Vector2 at{INFINITY, INFINITY};
    };

    // Tells whether a marker with a finite position lies less than 384 world units away. It looks
    // at all of the game's markers, including those that the marker layer hides.
    bool pNearShownMarker(Vector2 p) const {
        uint32_t cursor = 0;
        CharCliMarker m{};
        while (CharCliMarkerEnum(&cursor, &m)) {
            if (!std::isfinite(m.x) || !std::isfinite(m.y)) continue;
            const float dx = m.x - p.x, dy = m.y - p.y;
            if (dx * dx + dy * dy < kNearMarker2) return true;
        }
        return false;
    }

    void SetFlag(uint32_t i, Vector2 p) {
        Flag& f = m_flags[i];
        f.at = p;
        // Taking a flag away just records the position. The model is kept for the next time and
        // Render passes over it.
        if (std::isinf(p.x) && std::isinf(p.y)) return;
        // A position that is only partly usable, or a missing material, is turned into the plain
        // unset value, so the other methods need to know just one such state.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !m_material) {
            f.at = {INFINITY, INFINITY};
            return;
        }
        MapMarkerVertex q[4];
        // Whether a marker is near is decided when the flag is set and built into its quad; a
        // marker that appears later does not alter it.
        GmMapFlagQuad(i, pNearShownMarker(p), q);
        const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
        const HGrGeoset g = GrGeosetCreate(4, 0x101, q, 6, idx, 0);
        if (!g) return;
        if (f.model)
            GrModelSetPartGeometry(f.model, 0, g);
        else
            f.model = GrModelCreate(1, &g, &m_material, nullptr, nullptr);
        HandleCloseSafe(g);
        if (f.model) GrModelSetLayer(f.model, 6);
        pPlace(i);
    }

    void pPlace(uint32_t i) {
        const Vector2 q = view->WorldToMap(m_flags[i].at);
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        const Vector3 at{q.x, -q.y, 0};
        GrTransTranslate(GR_STACK_WORLD, &at);
        // The quad is measured in pixels, so the inverse of the scale brings it to map units: at a
        // scale of 2 a 32 pixel quad covers 16 units.
        GrTransScale(GR_STACK_WORLD, 1.0f / view->GetScale());
        GrModelSetTransform(m_flags[i].model, 0);
        GrTransPop(GR_STACK_WORLD, 1);
    }

    HGrMaterial m_material = 0;
    Flag m_flags[4];
};

// ---- Observed agents ------------------------------------------------------------------------

constexpr uint32_t kDotFile = 50465, kRingFile = 50466;

// While observing: every agent of interest as a coloured dot, a ring on the
// followed one; a click selects an agent.
class CMapLayerObserver final : public CMapLayer {
public:
    explicit CMapLayerObserver(CMapWindowView* v) : CMapLayer(v) {
        m_material = GmMapMaterialFromFile(kDotFile, 16, 482, 10);
        // One dynamic set holds all the dots; Update refills it, so the model is made once here.
        m_dots = GrDynasetCreate(0x109, 0);
        if (m_dots && m_material) {
            m_model = GrModelCreate(1, &m_dots, &m_material, nullptr, nullptr);
            if (m_model) GrModelSetLayer(m_model, 6);
            pPlaceAtOrigin(m_model);
        }
        const HGrMaterial rm = GmMapMaterialFromFile(kRingFile, 16, 482, 10);
        const float unit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
        if (rm) m_ring = GrBuildRectModel(unit, 1, 0, rm);
        HandleCloseSafe(rm);
        // Lets OnEvent recentre the view when the followed agent changes.
        FrSubscribe(v->frame, AV_EVENT_FOCUS_AGENT);
    }
    ~CMapLayerObserver() override {
        HandleCloseSafe(m_model);
        HandleCloseSafe(m_ring);
        HandleCloseSafe(m_dots);
        HandleCloseSafe(m_material);
    }

    void Update(float) override {
        // The agents and positions run in parallel, one entry per dot, and pHitTest reads both.
        // They are refilled at each call, so clicks are tested against the last positions
        // gathered.
        m_agents.clear();
        m_positions.clear();
        m_focus = AvGetFocusAgent();
        // Cleared first and set again only if the followed agent turns up among those found, so
        // the ring vanishes with its agent.
        m_ringShown = false;
        std::vector<MapDotVertex> v;
        for (const CompassDotPass& pass : COMPASS_DOT_PASSES) {
            Array<uint32_t> found;
            AvFindAgents(pass.mask, &found);
            for (uint32_t i = 0; i < found.Count(); ++i) {
                const uint32_t agent = found[i];
                AgVector2 w{};
                AgAgentGetPosition2d(&w, agent);
                const Vector2 m = view->WorldToMap({w.x, w.y});
                const Vector2 p{m.x, -m.y};
                uint32_t colour = 0xFFFFFFFFu;
                AvGetAgentColor(&colour, agent, 0);
                MapDotVertex q[4];
                GmMapObserverDot(p, view->GetScale(), colour, pass.style, q);
                v.insert(v.end(), q, q + 4);
                m_agents.push_back(agent);
                m_positions.push_back(p);
                // The style's second bit picks the ring picture that goes with the dot's shape,
                // half a sheet to the right.
                if (agent == m_focus) pPlaceRing(p, (pass.style & 2) ? 0.5f : 0.0f);
            }
        }
        // 65532 vertices are 16383 dots, the most that 16-bit indices allow. At 65536 the 16-bit
        // loop counter below would wrap to 0 and never reach the end.
        if (!m_dots || v.empty() || v.size() > 65532) {
            m_count = 0;
            return;
        }
        std::memcpy(GrDynasetLockVertices(m_dots, uint32_t(v.size())), v.data(),
                    v.size() * sizeof(MapDotVertex));
        Vector3 lo{INFINITY, INFINITY, 0}, hi{-INFINITY, -INFINITY, 0};
        for (const MapDotVertex& d : v) {
            lo.x = std::min(lo.x, d.x), lo.y = std::min(lo.y, d.y);
            hi.x = std::max(hi.x, d.x), hi.y = std::max(hi.y, d.y);
        }
        GrDynasetUnlockVertices(m_dots, &lo, &hi);
        std::vector<uint16_t> idx;
        for (uint16_t q = 0; q < v.size(); q += 4)
            for (uint16_t k : {0, 1, 2, 2, 1, 3}) idx.push_back(uint16_t(q + k));
        GrDynasetSetIndices(m_dots, uint32_t(idx.size()), idx.data());
        m_count = uint32_t(m_agents.size());
    }

    uint32_t OnMouseDown(const FrameMouseMsg* m) override {
        const uint32_t hit = pHitTest({m->x, m->y});
        if (!hit) return 0;
        // Set before the broadcast, because the focus event may come while it is still running.
        // Clicking an agent therefore does not move the map under the mouse.
        m_ignoreFocusEvent = 1;
        // The first word tells a double click, 3, from a single one, 6; the second is the agent.
        const uint32_t rec[2] = {m->dbl ? 3u : 6u, hit};
        FrBroadcast(AT_EVENT_AGENT_CHOSEN, reinterpret_cast<FrWord>(rec), 0);
        return 1;
    }

    void OnEvent(uint32_t id, const void*) override {
        if (id != AV_EVENT_FOCUS_AGENT) return;
        // The mark holds for one event only; the next change of focus recentres the view again.
        if (m_ignoreFocusEvent) {
            m_ignoreFocusEvent = 0;
            return;
        }
        // Recentre on the new focus (the view keeps the last known focus position).
        const uint32_t focus = AvGetFocusAgent();
        // With no agent, or one that is no longer valid, the view stays where it is.
        if (!focus || !AvIsAgentValid(focus)) return;
        Vector3 p{};
        AvGetPosition(&p, focus);
        const Vector2 m = view->WorldToMap({p.x, p.y});
        view->SetCenter(&m, 0);
    }

    void Render() override {
        std::vector<HGrModel> list;
        if (m_model && m_count) list.push_back(m_model);
        if (m_ring && m_ringShown) list.push_back(m_ring);
        pDraw(*view, list);
    }

private:
    void pPlaceRing(Vector2 p, float uOffset) {
        if (!m_ring) return;
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        // The position already has y turned up, so unlike the other layers it is not negated here.
        const Vector3 at{p.x, p.y, 0};
        GrTransTranslate(GR_STACK_WORLD, &at);
        // The ring is 21 pixels across at each zoom, three times the 7 pixel radius used for
        // clicks.
        GrTransScale(GR_STACK_WORLD, 3 * 7.0f / view->GetScale());
        GrModelSetTransform(m_ring, 0);
        GrTransPop(GR_STACK_WORLD, 1);
        GrTransPush(GR_STACK_TEXTURE);
        GrTransIdentity(GR_STACK_TEXTURE);
        // Shows a quarter of the picture: the offset chooses its left or right half, and v covers
        // 0 to 0.5.
        const Vector3 shift{uOffset, 0, 0}, half{0.5f, 0.5f, 1};
        GrTransTranslate(GR_STACK_TEXTURE, &shift);
        GrTransScale3(GR_STACK_TEXTURE, &half);
        GrModelSetTexTransform(m_ring, 0);
        GrTransPop(GR_STACK_TEXTURE, 1);
        const uint32_t yellow = 0xFFFFFF00u;
        GrModelSetColor(m_ring, &yellow);
        m_ringShown = true;
    }

    uint32_t pHitTest(Vector2 ndc) const {
        const Vector2 m = view->NdcToMap(ndc);
        // Brought to the same upward y as m_positions before the distances are taken.
        const Vector2 at{m.x, -m.y};
        const float r = 7.0f / view->GetScale();
        float best = r * r;
        uint32_t hit = 0;
        for (size_t i = 0; i < m_agents.size(); ++i) {
            const float dx = m_positions[i].x - at.x, dy = m_positions[i].y - at.y;
            const float d = dx * dx + dy * dy;
            // Agents may have gone since the last Update, so validity is checked before one is
            // accepted; an invalid agent does not hide a valid one behind it.
            if (d < best && AvIsAgentValid(m_agents[i])) best = d, hit = m_agents[i];
        }
        return hit;
    }

    HGrMaterial m_material = 0;
    HGrDynaset m_dots = 0;
    HGrModel m_model = 0, m_ring = 0;
    std::vector<uint32_t> m_agents;
    std::vector<Vector2> m_positions;  // map units, y negated
    // m_count is 0 when the dots could not be written, which keeps Render from drawing old
    // contents.
    uint32_t m_count = 0, m_focus = 0, m_ignoreFocusEvent = 0;
    bool m_ringShown = false;
};

}  // namespace

// Like the other creators below, returns a layer made with new, which the caller takes over. The
// layer keeps the view's pointer, so the view must outlive it.
CMapLayer* GmMapLayerLocalImageCreate(CMapWindowView* view) {
    return new CMapLayerLocalImage(view);
}
CMapLayer* GmMapLayerWorldCreate(CMapWindowView* view) { return new CMapLayerWorld(view); }
CMapLayer* GmMapLayerMarkersCreate(CMapWindowView* view) { return new CMapLayerMarkers(view); }
CMapLayer* GmMapLayerFlagsCreate(CMapWindowView* view) { return new CMapLayerFlags(view); }
CMapLayer* GmMapLayerObserverCreate(CMapWindowView* view) { return new CMapLayerObserver(view); }
