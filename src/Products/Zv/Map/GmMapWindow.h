#pragma once
// The map window: the area around the player as a flat top-down map, either
// the current area's own picture (local map mode) or the stretch of the world
// map that holds the current map, under the layers that draw on it and an
// arrow for the player. The game view opens it from its window table (row
// 23, "MapWindow"), where it pans and zooms; created with style bit 0x400 it
// keeps a scale of 1 and stays on the current map.
//
//   GmWindowSetProc(GM_ROW_MAP_WINDOW, GmMapWindow);

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Map/GmMapHelpers.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t GM_MAP_WINDOW_ROW = GM_ROW_MAP_WINDOW;
constexpr uint32_t GM_MAP_STYLE_FIXED = 0x400;
constexpr uint32_t GM_MAP_MSG_SET_ANCHOR = 64;

uint32_t GmMapWindow(FrameMsg* msg, FrWord w, FrWord l);

// What the view shows: the current map's rectangle and the area the view may
// show, in map units (y down), and the centre that glides to its target.
class CMapWindowView {
public:
    virtual ~CMapWindowView() = default;
    virtual void AdjustExtent(Vector2* extent, Vector2* centre) const = 0;
    virtual float GetScale() const = 0;
    virtual uint32_t IsZoomable() const { return 0; }
    virtual void SetCenter(const Vector2* centre, uint32_t immediate) = 0;

    void Init(const int32_t mapRect[4], const int32_t bounds[4], const float mapWorldRect[4]);
    Vector2 ClampCenter(Vector2 wanted) const;
    Vector2 Extent() const;  // view size / scale
    Vector2 NdcToMap(Vector2 p) const;
    Vector2 MapToLocalWorld(Vector2 m) const;
    Vector2 WorldToMap(Vector2 world) const;
    bool IsInsideView(Vector2 p, float margin) const;
    void SetViewSize(Vector2 size);
    void SetZoom(float zoom);
    // View and projection stacks set so that a map point (x, y) drawn at (x, -y) shows.
    void ApplyViewTransform() const;

    FrameId frame = 0;
    Vector2 lastFocus{0, 0};
    Vector2 viewSize{0, 0};
    MapSmoothFollow follow{1.0f, {0, 0}, {0, 0}, {0, 0}};
    int32_t bounds[4] = {};
    uint32_t world = 0;
    int32_t mapRect[4] = {};
    float mapWorldRect[4] = {};    // the current map's world rectangle {minX, minY, maxX, maxY}
    uint32_t questAcrossMaps = 0;  // a quest on another map shows as an arrow (world map)
    // How the world backdrop draws: the detail blend (0 the overview level
    // only .. 1 the high-detail tiles only), the opacity of every level, the
    // markers' size factor and the world map's scrolling background layers.
    float detailBlend = 1.0f, opacity = 1.0f, markerScale = 1.0f;
    uint32_t backgrounds = 0;
};

// The stand-alone window's view: the shared map zoom, panned by the user.
class CMapWindowViewZoom final : public CMapWindowView {
public:
    void AdjustExtent(Vector2*, Vector2*) const override {}
    float GetScale() const override;
    uint32_t IsZoomable() const override { return 1; }
    void SetCenter(const Vector2* centre, uint32_t immediate) override;
};

// The world map's inset: scale 1, always on the current map.
class CMapWindowViewFixed final : public CMapWindowView {
public:
    void AdjustExtent(Vector2* extent, Vector2* centre) const override;
    float GetScale() const override { return 1.0f; }
    void SetCenter(const Vector2* centre, uint32_t immediate) override;
};

// The automatic recentring on the focus: after the user drags, a focus move
// waits 1 s (6 s while observing) before the view follows it.
struct MapRecenter {
    Vector2 lastFocus{0, 0};
    float delay = 0;
    // Whether the view should glide to focus now.
    bool Step(Vector2 focus, float dt, bool dragging, bool observing, const CMapWindowView& view);
};

// The world-map window's view rectangle and the view construction from the game state.
void GmMapViewFromGame(CMapWindowView* view, bool localMode);

// The layers of the map window (drawing order), each over the window's view.
class CMapLayer {
public:
    explicit CMapLayer(CMapWindowView* v) : view(v) {}
    virtual ~CMapLayer() = default;
    virtual void Update(float) {}
    virtual uint32_t OnMouseDown(const FrameMouseMsg*) { return 0; }
    virtual void OnMouseMove(const FrameMouseMsg*) {}
    virtual void OnEvent(uint32_t, const void*) {}
    virtual void OnZoomChanged() {}
    virtual void Render() {}
    virtual void RenderOverlay() {}

protected:
    CMapWindowView* view;
};

// A one-stage material over the texture of an archive file.
HHandle GmMapMaterialFromFile(uint32_t fileId, uint32_t textureFlags, uint32_t stage,
                              uint32_t blend);

CMapLayer* GmMapLayerLocalImageCreate(CMapWindowView* view);
CMapLayer* GmMapLayerWorldCreate(CMapWindowView* view);
CMapLayer* GmMapLayerMarkersCreate(CMapWindowView* view);
CMapLayer* GmMapLayerFlagsCreate(CMapWindowView* view);
CMapLayer* GmMapLayerObserverCreate(CMapWindowView* view);
