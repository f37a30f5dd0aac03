/*
 * Runs the map window: GmMapWindow receives the frame's messages, keeps a CMapWindow in the
 * instance slot and passes input, layout, updates and drawing to the helpers. The view holds the
 * shown centre and converts between mouse, map and world coordinates; the layers get a pointer to
 * it and draw the content. Panning and recentring set the view's target, and each update moves the
 * shown centre towards it before the layers and the arrow follow. Creation has to come first,
 * since the other window messages do nothing without an instance.
 */
#include "Products/Zv/Map/GmMapWindow.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Map/Compass.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/ConstMission.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliQuest.h"
#include "client/game/GuCli.h"
#include "client/game/TrdCli.h"

// ---- The view ----------------------------------------------------------------------------

void CMapWindowView::Init(const int32_t r[4], const int32_t b[4], const float worldRect[4]) {
    for (int i = 0; i < 4; ++i) {
        mapRect[i] = r[i];
        bounds[i] = b[i];
        mapWorldRect[i] = worldRect[i];
    }
    // A world whose area misses the current map shows the map alone.
    const bool overlap =
        std::max(b[0], r[0]) < std::min(b[2], r[2]) && std::max(b[1], r[1]) < std::min(b[3], r[3]);
    // The test is strict, so an empty area or one that only touches the map counts as a miss.
    if (!overlap)
        for (int i = 0; i < 4; ++i) bounds[i] = r[i];
    // The middle of the map stands in until pFocus finds an agent or a marker.
    lastFocus = {float(r[0] + r[2]) / 2, float(r[1] + r[3]) / 2};
}

// The part of the map in sight, in map units: a view 600 wide at scale 2.5 shows 240.
Vector2 CMapWindowView::Extent() const {
    const float s = GetScale();
    return {viewSize.x / s, viewSize.y / s};
}

// The limits come from bounds rather than mapRect, so the centre may leave the current map for the
// rest of its world's area.
Vector2 CMapWindowView::ClampCenter(Vector2 wanted) const {
    const Vector2 e = Extent();
    return {GmMapClampAxis(wanted.x, float(bounds[0]), float(bounds[2]), e.x),
            GmMapClampAxis(wanted.y, float(bounds[1]), float(bounds[3]), e.y)};
}

// Mouse coordinates run from -1 to 1 with y up, while map y runs down, hence the minus. With
// centre (100, 100) and extent (40, 20), the corner (1, 1) is map point (120, 90). The shown
// centre is used, not the target, so the result matches the picture during a glide.
Vector2 CMapWindowView::NdcToMap(Vector2 p) const {
    const Vector2 e = Extent();
    return {follow.current.x + e.x / 2 * p.x, follow.current.y + e.y / 2 * -p.y};
}

Vector2 CMapWindowView::MapToLocalWorld(Vector2 m) const {
    return GmMapMapToWorldIn(mapRect, mapWorldRect, m);
}

Vector2 CMapWindowView::WorldToMap(Vector2 world) const {
    return GmMapWorldToMapIn(mapRect, mapWorldRect, world);
}

bool CMapWindowView::IsInsideView(Vector2 p, float margin) const {
    const Vector2 e = Extent(), c = follow.current;
    return p.x > c.x - e.x / 2 + margin && p.x < c.x + e.x / 2 - margin &&
           p.y > c.y - e.y / 2 + margin && p.y < c.y + e.y / 2 - margin;
}

void CMapWindowView::SetViewSize(Vector2 size) {
    viewSize = size;
    // A new size changes the extent and with it the permitted centres, so the target is clamped
    // again and applied without a glide.
    const Vector2 t = follow.target;
    SetCenter(&t, 1);
}

// The zoom is stored in the game context, not in the view, so it outlasts the window and
// CMapWindowViewZoom::GetScale reads it back from there. The centre is set afterwards because its
// clamping depends on the new scale.
void CMapWindowView::SetZoom(float zoom) {
    if (GmContextExists()) GmContextGet()->mapZoom = GmMapClampZoom(zoom);
    const Vector2 t = follow.target;
    SetCenter(&t, 1);
}

// Replaces the current view and projection matrices, so a caller that needs the old ones pushes
// them first, as pRender does.
void CMapWindowView::ApplyViewTransform() const {
    Vector2 extent = Extent(), centre = follow.current;
    AdjustExtent(&extent, &centre);
    const float left = centre.x - extent.x / 2, top = centre.y - extent.y / 2;
    GrTransIdentity(GR_STACK_VIEW);
    // Geometry carries negated map y. The shift puts the map row at the top of the view, y = -top,
    // at extent.y, and the bottom row at 0, which matches the projection rectangle.
    const Vector3 shift{-left, top + extent.y, 0};
    GrTransTranslate(GR_STACK_VIEW, &shift);
    GrTransIdentity(GR_STACK_PROJECTION);
    const float rect[4] = {0, 0, extent.x, extent.y};
    GrTransOrtho(GR_STACK_PROJECTION, rect, 1.0f);
}

float CMapWindowViewZoom::GetScale() const {
    return GmContextExists() ? GmMapClampZoom(GmContextGet()->mapZoom) : 1.0f;
}

// Without immediate only the target changes, and the follow step in pUpdate brings the shown
// centre there.
void CMapWindowViewZoom::SetCenter(const Vector2* centre, uint32_t immediate) {
    follow.target = ClampCenter(*centre);
    if (immediate) follow.current = follow.target;
}

// Narrows the extent to the visible part of the frame and moves the centre to the middle of that
// part.
void CMapWindowViewFixed::AdjustExtent(Vector2* extent, Vector2* centre) const {
    const FrameRect v = FrGetViewRect(frame);
    // The viewport's rows grow upward: its lower edge is the map's bottom.
    const float visW = v.right - v.left, visH = v.top - v.bottom;
    const float w = extent->x, h = extent->y, cx = centre->x;
    *extent = {visW, visH};
    // A cut on the left first shifts the centre by the whole hidden width, then half is taken back
    // below. With 150 of 200 visible that is +50 - 25 = +25; a cut on the right gives just -25.
    // The vertical axis works alike with the sign turned, as map y runs down.
    if (v.left < 1.0f) centre->x += w - visW;
    if (v.bottom < 1.0f) centre->y -= h - visH;
    if (visW < w) centre->x += centre->x >= cx ? (visW - w) * 0.5f : (visW - w) * -1.5f;
    if (visH < h) centre->y += (visH - h) * -0.5f;
}

// Ignores the wanted centre, so dragging and recentring leave a fixed map in the middle.
void CMapWindowViewFixed::SetCenter(const Vector2*, uint32_t) {
    const Vector2 mid{float(mapRect[0] + mapRect[2]) / 2, float(mapRect[1] + mapRect[3]) / 2};
    follow.current = follow.target = ClampCenter(mid);
}

// Returns true when the view should go back to the focus. A drag holds this off for a delay that
// runs down after release.
bool MapRecenter::Step(Vector2 focus, float dt, bool dragging, bool observing,
                       const CMapWindowView& view) {
    const float dx = focus.x - lastFocus.x, dy = focus.y - lastFocus.y;
    // The limit is 0.02 map units per call, squared. lastFocus changes on each call, so slower
    // drift doesn't count as movement.
    const bool moved = dx * dx + dy * dy > 0.0004f;
    lastFocus = focus;
    if (delay != 0) delay = std::max(0.0f, delay - dt);
    if (dragging) {
        if (moved)
            delay = observing ? 6.0f : 1.0f;
        else if (observing)
            delay = 6.0f;
        return false;
    }
    // In play only a moving focus recentres, so a map dragged aside stays there while the
    // character stands still.
    if (!observing) return moved && delay == 0;
    const Vector2 e = view.Extent();
    // While observing, the focus may roam until it comes within an eighth of the shorter side of
    // the edge: 30 units for a 400 x 240 view.
    const float margin = 0.125f * std::min(e.x, e.y);
    return !view.IsInsideView(focus, margin) && delay == 0;
}

// Fills the view from the current map. Local mode measures the map itself and starts at (0, 0);
// world mode places it on its world's map and takes the bounds from the world's table.
void GmMapViewFromGame(CMapWindowView* view, bool localMode) {
    const uint32_t mapId = MsCliGetMapId();
    const ConstMapRow* row = mapId < CONST_MAP_COUNT ? ConstMissionGetMap(mapId) : nullptr;
    MapRect m{};
    if (MapIsLoaded()) MapGetRect(&m);
    const float worldRect[4] = {m.minX, m.minY, m.maxX, m.maxY};
    view->world = row ? row[1] : 0;
    if (localMode) {
        const auto w = int32_t(std::floor((m.maxX - m.minX) / GM_MAP_WORLD_PER_UNIT));
        const auto h = int32_t(std::floor((m.maxY - m.minY) / GM_MAP_WORLD_PER_UNIT));
        const int32_t r[4] = {0, 0, w, h};
        view->Init(r, r, worldRect);
        return;
    }
    uint32_t u[4] = {};
    MapGetWorldRect(u, mapId);
    // An empty rectangle falls back to a single point from the map's row. It has no area, so Init
    // narrows the bounds to it and pRender leaves out the arrow.
    if (row && !(u[0] || u[1] || u[2] || u[3])) u[0] = u[2] = row[16], u[1] = u[3] = row[17];
    const int32_t r[4] = {int32_t(u[0]), int32_t(u[1]), int32_t(u[2]), int32_t(u[3])};
    int32_t b[4] = {};
    // For a world out of range b stays zero, and Init then keeps to the map alone.
    if (view->world < CONST_WORLDS) {
        const uint32_t* wr = ConstWorldGet(view->world);
        for (int i = 0; i < 4; ++i) b[i] = int32_t(wr[8 + i]);
    }
    view->Init(r, b, worldRect);
    // This has to follow Init, which may have replaced the bounds with the map's rectangle.
    if (!row) {
        // Before the first map the window shows the whole of the world's map.
        for (int i = 0; i < 4; ++i) view->bounds[i] = b[i];
        view->lastFocus = {float(b[0] + b[2]) / 2, float(b[1] + b[3]) / 2};
    }
}

// ---- The window ---------------------------------------------------------------------------

namespace {

constexpr uint32_t kArrowFile = 23867, kArrowObservingFile = 158487, kDragCursorFile = 89821;
constexpr uint32_t kTextCaption = 699, kTextCaptionWithMap = 55784;
// pCreate subscribes to these, and the default case of GmMapWindow hands them to the layers.
constexpr uint32_t kEvents[] = {CHAR_EVENT_EXPLORED,      CHAR_EVENT_HERO_FLAG,
                                CHAR_EVENT_PARTY_FLAG,    GU_EVENT_TERRITORIES,
                                CHAR_EVENT_QUEST,         CHAR_EVENT_QUEST_NONE,
                                CHAR_EVENT_QUEST_ACTIVE,  CHAR_EVENT_QUEST_MADE_ACTIVE,
                                CHAR_EVENT_QUEST_REMOVED, CHAR_EVENT_QUEST_MARKER};
constexpr uint32_t kFirstGameEvent = 0x10000000u;

struct ArrowVertex {
    float x, y, z, u, v;
};

// Owns its layers, arrow and view. The layers were created with a pointer to the view, so they are
// deleted before it.
struct CMapWindow {
    FrameId frame = 0;
    Vector2 layoutSize{0, 0};
    uint32_t dragging = 0;
    Vector2 lastMouse{0, 0};
    std::vector<CMapLayer*> layers;
    HGrModel arrow = 0;
    MapRecenter recenter;
    CMapWindowView* view = nullptr;
    Vector2 anchor{0, 0};

    ~CMapWindow() {
        for (CMapLayer* l : layers) delete l;
        HandleCloseSafe(arrow);
        delete view;
    }
};

// Looks for a valid focus agent first, then the active marker. When neither gives a position, the
// last one found stays in use, so the map doesn't jump when the focus is lost.
Vector2 pFocus(CMapWindowView& v) {
    const uint32_t focus = AvGetFocusAgent();
    if (focus && AvIsAgentValid(focus)) {
        Vector3 p{};
        AvGetPosition(&p, focus);
        v.lastFocus = v.WorldToMap({p.x, p.y});
    } else if (const uint32_t markerId = AvGetActiveMarker()) {
        CharCliMarker marker{};
        if (CharCliMarkerGet(markerId, &marker) && std::isfinite(marker.x) &&
            std::isfinite(marker.y))
            v.lastFocus = v.WorldToMap({marker.x, marker.y});
    }
    return v.lastFocus;
}

// The quad is 32 units square and turns about the origin, 4.5 units below its middle. The picture
// is chosen here once, by whether the game is being observed at creation. Returns 0 when the
// geoset or material is missing; pUpdateArrow and pRender both check for that.
HGrModel pBuildArrow() {
    constexpr float a = 1.0f / 64, b = 63.0f / 64;
    const ArrowVertex vertices[4] = {
        {-16, 20.5f, 0, a, a}, {16, 20.5f, 0, b, a}, {-16, -11.5f, 0, a, b}, {16, -11.5f, 0, b, b}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    const HGrGeoset g = GrGeosetCreate(4, 0x101, vertices, 6, indices, 0);
    const HGrMaterial m =
        GmMapMaterialFromFile(MsCliIsObserving() ? kArrowObservingFile : kArrowFile, 16, 402, 0);
    const HGrModel model = g && m ? GrModelCreate(1, &g, &m, nullptr, nullptr) : 0;
    HandleCloseSafe(m);
    HandleCloseSafe(g);
    return model;
}

// The game camera's eye on the map (the alternate eye when one is active);
// the focus while the camera has no view yet.
Vector2 pCameraPosition(CMapWindowView& v) {
    Vector3 eye{}, lookAt{};
    float fov = 0;
    GmCamGetView(&eye, &lookAt, &fov);
    if (!(fov > 0) || !std::isfinite(eye.x) || !std::isfinite(eye.y)) return pFocus(v);
    return v.WorldToMap({eye.x, eye.y});
}

void pUpdateArrow(CMapWindow& w) {
    if (!w.arrow) return;
    CMapWindowView& v = *w.view;
    // While observing the arrow stands where the camera is.
    const Vector2 at = MsCliIsObserving() ? pCameraPosition(v) : pFocus(v);
    Vector3 d{};
    GmCamGetViewVector(&d, MsCliIsObserving() ? 1 : 0);
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    Vector2 dir{0, 1};
    // Looking almost straight down leaves no usable direction on the ground, so the arrow keeps
    // pointing to +y and the division by a tiny length is avoided.
    if (len > 1e-6f) dir = {d.x / len, d.y / len};
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    const Vector3 pos{at.x, -at.y, 0};
    GrTransTranslate(GR_STACK_WORLD, &pos);
    // Turns the arrow's up vector (0, 1) into dir: for dir (1, 0) the rows are (0, 1) and (-1, 0),
    // which take it to (1, 0).
    const float r0[4] = {dir.y, dir.x, 0, 0}, r1[4] = {-dir.x, dir.y, 0, 0}, r2[4] = {0, 0, 1, 0};
    GrTransMultiply(GR_STACK_WORLD, r0, r1, r2);
    // Cancels the view's scale, so the arrow keeps its screen size: at zoom 2.5 it shrinks to 0.4.
    GrTransScale(GR_STACK_WORLD, 1.0f / v.GetScale());
    GrModelSetTransform(w.arrow, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    // The frame's alpha goes into the top byte: 0.5 gives 0x7FFFFFFF.
    const uint32_t colour = (uint32_t(FrGetAlpha(w.frame) * 255.0f) << 24) | 0xFFFFFFu;
    GrModelSetColor(w.arrow, &colour);
}

void pSetCaption(FrameId frame) {
    const uint32_t mapId = MsCliGetMapId();
    const ConstMapRow* row = mapId < CONST_MAP_COUNT ? ConstMissionGetMap(mapId) : nullptr;
    if (row && row[29])
        FrSetCaption(
            frame, TextEncodeFmt(kTextCaptionWithMap, TEXT_PARAM_TEXT1, TextEncodeId(kTextCaption),
                                 TEXT_PARAM_TEXT2, TextEncodeId(row[29]), TEXT_PARAM_END));
    else
        FrSetCaption(frame, TextEncodeId(kTextCaption));
}

// Builds the view before the layers, which need it. The order of the layers is the drawing order,
// with the picture at the bottom, and pMouseDown asks them in reverse.
CMapWindow* pCreate(FrameId frame) {
    auto* w = new (std::nothrow) CMapWindow;
    if (!w) return nullptr;
    w->frame = frame;
    const bool fixed = FrTestStyle(frame, GM_MAP_STYLE_FIXED) != 0;
    w->view = fixed ? static_cast<CMapWindowView*>(new CMapWindowViewFixed)
                    : static_cast<CMapWindowView*>(new CMapWindowViewZoom);
    w->view->frame = frame;
    const bool local = CompassIsLocalMapMode() != 0;
    GmMapViewFromGame(w->view, local);
    w->recenter.lastFocus = w->view->lastFocus;
    if (local) {
        // This also changes the zoom in the game context, so the value remains after the window
        // closes.
        w->view->SetZoom(2.5f);
        w->layers.push_back(GmMapLayerLocalImageCreate(w->view));
    } else {
        w->layers.push_back(GmMapLayerWorldCreate(w->view));
    }
    // Hero and party flags where the player commands heroes or henchmen.
    if (MsCliGetInstanceType() != 0 &&
        ((PyCliIsFlag7() && PyCliGetHenchmanCount()) || CharCliHeroGetActiveCount()))
        w->layers.push_back(GmMapLayerFlagsCreate(w->view));
    w->layers.push_back(GmMapLayerMarkersCreate(w->view));
    if (MsCliIsObserving()) w->layers.push_back(GmMapLayerObserverCreate(w->view));
    FrSetMouseFlags(frame, 34 | FR_MOUSE_RIGHT, 0);
    pSetCaption(frame);
    FrSetMouseFlags(frame, FR_MOUSE_DROP_TARGET, 0);
    FrSubscribe(frame, FR_MSG_UPDATE);
    FrSubscribe(frame, FR_MSG_RENDER);
    for (uint32_t e : kEvents) FrSubscribe(frame, e);
    w->arrow = pBuildArrow();
    pUpdateArrow(*w);
    // Centred at once, so the window opens on the focus instead of gliding there.
    const Vector2 focus = pFocus(*w->view);
    w->view->SetCenter(&focus, 1);
    return w;
}

void pZoomChanged(CMapWindow& w) {
    for (CMapLayer* l : w.layers) l->OnZoomChanged();
}

// Writes world even when it returns false. The far edges are excluded, so a point exactly on the
// maximum is outside.
bool pInsideMap(const CMapWindow& w, Vector2 ndc, Vector2* world) {
    *world = w.view->MapToLocalWorld(w.view->NdcToMap(ndc));
    const float* r = w.view->mapWorldRect;
    return world->x >= r[0] && world->y >= r[1] && world->x < r[2] && world->y < r[3];
}

void pMouseDown(CMapWindow& w, const FrameMouseMsg& m) {
    const Vector2 ndc{m.x, m.y};
    // Both modifier bits must be set; the click then moves the character and starts no drag.
    if (MsCliGetInstanceFlag1() && (m.modifiers & 6u) == 6u) {
        const Vector2 p = w.view->MapToLocalWorld(w.view->NdcToMap(ndc));
        CharCliMoveToPoint(p.x, p.y, 0);
        return;
    }
    // The topmost layer is asked first, and one that takes the click stops the search and the
    // drag.
    for (size_t i = w.layers.size(); i-- > 0;)
        if (w.layers[i]->OnMouseDown(&m)) return;
    // The first move is measured from here, so the map doesn't jump when a drag begins.
    w.lastMouse = ndc;
    w.dragging = 1;
    char16_t name[4] = {};
    FileMakeName(kDragCursorFile, name);
    FrSetCursorImage(w.frame, name, {6, 6});
}

void pMouseMove(CMapWindow& w, const FrameMouseMsg& m) {
    if (!w.dragging) {
        for (CMapLayer* l : w.layers) l->OnMouseMove(&m);
        return;
    }
    CMapWindowView& v = *w.view;
    const Vector2 ndc{m.x, m.y};
    if (m.buttons & FR_MOUSE_LEFT) {
        // The centre moves against the mouse, keeping the grabbed point under the cursor until the
        // bounds stop it. A move of 0.1 to the right in an extent of 200 shifts the centre 10
        // units left.
        const Vector2 a = v.NdcToMap(w.lastMouse), b = v.NdcToMap(ndc);
        const Vector2 c{v.follow.current.x + a.x - b.x, v.follow.current.y + a.y - b.y};
        v.SetCenter(&c, 1);
    }
    if (m.buttons & FR_MOUSE_RIGHT) {
        // Moving up by 0.4 adds 0.1 to the zoom.
        v.SetZoom(v.GetScale() + (m.y - w.lastMouse.y) * 0.25f);
        pZoomChanged(w);
    }
    w.lastMouse = ndc;
}

// The follow step runs before recentring, so a new target takes effect from the next update. The
// layers and the arrow come last and see this update's centre.
void pUpdate(CMapWindow& w, float dt) {
    CMapWindowView& v = *w.view;
    const Vector2 focus = pFocus(v);
    const bool observing = MsCliIsObserving() != 0;
    MapSmoothFollowStep(&v.follow, dt);
    if (w.recenter.Step(focus, dt, w.dragging != 0, observing, v)) v.SetCenter(&focus, 0);
    for (CMapLayer* l : w.layers) l->Update(dt);
    pUpdateArrow(w);
}

void pRender(CMapWindow& w) {
    GrTransPush(GR_STACK_PROJECTION);
    GrTransPush(GR_STACK_VIEW);
    // The map draws flat over whatever depth the frames behind it left.
    const GrColor black = 0;
    GrDevClear(nullptr, 2, &black);
    for (CMapLayer* l : w.layers) l->Render();
    // A second pass puts the overlays of the lower layers above the main drawing of the upper
    // ones.
    for (CMapLayer* l : w.layers) l->RenderOverlay();
    const int32_t* r = w.view->mapRect;
    if (w.arrow && r[2] > r[0] && r[3] > r[1]) {
        // Set again for the arrow, since drawing the layers may have left other transforms.
        w.view->ApplyViewTransform();
        GrModelSetCamera(w.arrow);
        GrDevDrawModels(nullptr, 1, &w.arrow, 0);
    }
    GrTransPop(GR_STACK_VIEW, 1);
    GrTransPop(GR_STACK_PROJECTION, 1);
}

}  // namespace

// The first switch takes the messages that must work without a window; the second is reached only
// with one. A failed creation stores 0, so later messages return early.
uint32_t GmMapWindow(FrameMsg* msg, FrWord w, FrWord) {
    auto* win = msg->instance ? reinterpret_cast<CMapWindow*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            if (const auto* q = reinterpret_cast<const FrameClassInfo*>(w))
                if (q->style) *q->style |= 0x40;
            return 0;
        case FR_MSG_CREATE:
            if (!msg->instance) return 0;
            win = pCreate(msg->frameId);
            *msg->instance = reinterpret_cast<uintptr_t>(win);
            return 0;
        case FR_MSG_DESTROY:
            // Done before the delete because it reads the window's frame.
            if (win) FrUnsubscribe(win->frame, FR_MSG_RENDER);
            delete win;
            // Cleared so that a later message doesn't reach the deleted window.
            if (msg->instance) *msg->instance = 0;
            return 0;
        default:
            break;
    }
    if (!win) return 0;
    switch (msg->msgId) {
        case FR_MSG_MOUSE_DOWN:
            if (w) pMouseDown(*win, *reinterpret_cast<const FrameMouseMsg*>(w));
            return 0;
        case FR_MSG_MOUSE_MOVE:
            if (w) pMouseMove(*win, *reinterpret_cast<const FrameMouseMsg*>(w));
            return 0;
        case FR_MSG_MOUSE_UP:
            win->dragging = 0;
            FrClearCursor(win->frame);
            return 0;
        case FR_MSG_MOUSE_WHEEL:
            if (w) {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                // The wheel's movement arrives in the button field and is read as signed: 120 adds
                // 0.5 to the zoom, -120 takes 0.5 away.
                const auto delta = float(int32_t(m->button));
                win->view->SetZoom(win->view->GetScale() + delta / 240.0f);
                pZoomChanged(*win);
            }
            return 0;
        case FR_MSG_DRAG_QUERY:
        case FR_MSG_DROP: {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            if (!d) return 0;
            Vector2 world{};
            const bool inside = pInsideMap(*win, {d->x, d->y}, &world);
            // A query only reports whether the point is on the map. A drop is passed to the
            // parent, and just inside the map; world is a local, so the pointer holds only during
            // that call.
            if (msg->msgId == FR_MSG_DRAG_QUERY) {
                if (d->result) *reinterpret_cast<uint32_t*>(d->result) = inside ? 1 : 0;
            } else if (inside) {
                FrNotifyParent(win->frame, 6, reinterpret_cast<FrWord>(&world), 0);
            }
            return 0;
        }
        case FR_MSG_RENDER:
            pRender(*win);
            return 0;
        case FR_MSG_LAYOUT:
            if (const auto* lm = reinterpret_cast<const FrameLayoutMsg*>(w)) {
                win->layoutSize = {lm->clientWidth, lm->clientHeight};
                win->view->SetViewSize(win->layoutSize);
            }
            return 0;
        case FR_MSG_UPDATE:
            if (w) pUpdate(*win, *reinterpret_cast<const float*>(w));
            return 0;
        case GM_MAP_MSG_SET_ANCHOR:
            if (const auto* p = reinterpret_cast<const float*>(w)) win->anchor = {p[0], p[1]};
            return 0;
        default:
            // Game events are forwarded to each layer; other messages that reach this point are
            // ignored.
            if (msg->msgId >= kFirstGameEvent && msg->msgId <= TRD_EVENT_SUCCEEDED)
                for (CMapLayer* l : win->layers)
                    l->OnEvent(msg->msgId, reinterpret_cast<const void*>(w));
            return 0;
    }
}
