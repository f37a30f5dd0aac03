#include "Products/Zv/Map/Compass.h"

#include <cmath>
#include <memory>
#include <cstring>
#include <vector>
#include <new>

#include "Base/rtl/Time.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/frame/FrContent.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Products/Zv/Map/CompassFlags.h"
#include "Products/Zv/Map/CompassMap.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Gm/GmCam.h"
#include "Products/Zv/Map/CompassCanvas.h"
#include "Products/Zv/Map/CompassQuestEffect.h"
#include "Products/Zv/Map/CompassTarget.h"
#include "client/game/CharCliQuest.h"
#include "client/game/CharCli.h"
#include "client/game/ConstMission.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kSlotNone = 4;

struct CCompass {
    uint32_t armedSlot = kSlotNone;
    Vector2 viewDir{1, 0};
    FrameId frame = 0;
    float smoothTime = 0.5f;
    Vector2 centre{0, 0};
    Vector2 targetCentre{0, 0};
    Vector2 centreVelocity{0, 0};
    float height = 0;  // frame height: mouse y turns into the disc rectangle's y down
    CCompassCanvas canvas;
    uint32_t questId = 0xFFFFFFFFu;
    CompassQuestMarker quest;
    std::vector<CompassDot> dots;
    std::unique_ptr<CCompassMap> map;  // made at the first paint with a map
    float mapRect[4] = {};
    HHandle disc = 0;  // the map picture's disc model
    explicit CCompass(FrameId f) : frame(f), canvas(CharCliSendCompassLine, TimeGetMs()) {}
};

uint32_t pAgentPosition(uint32_t agentId, Vector2* out) {
    if (!AvIsAgentValid(agentId)) return 0;
    Vector3 p{};
    AvGetPosition(&p, agentId);
    *out = {p.x, p.y};
    return 1;
}

// The camera's view direction on the ground, normalised; kept when the camera looks straight down.
void pViewDir(Vector2* dir) {
    Vector3 d{};
    GmCamGetViewVector(&d, 0);
    float len2 = d.x * d.x + d.y * d.y;
    if (len2 <= 0.001f) return;
    MathFastRsqrt(&len2);
    *dir = {d.x * len2, d.y * len2};
}

// The centre and direction that turn a mouse point into a world point: the
// focus agent and its camera, else the world's origin facing +x.
CompassView pInverseView() {
    CompassView v;
    const uint32_t focus = AvGetFocusAgent();
    if (!focus || !AvIsAgentValid(focus)) return v;
    Vector3 p{};
    AvGetPosition(&p, focus);
    v.centre = {p.x, p.y};
    pViewDir(&v.dir);
    return v;
}

Vector2 pDiscPoint(const CCompass& c, const FrameMouseMsg& m) { return {m.x, c.height - m.y}; }

bool pKnown(const FrameMouseMsg& m) { return std::isfinite(m.x) && std::isfinite(m.y); }

constexpr uint32_t kEventQuestCleared = 0x10000149u, kEventQuestRemoved = 0x1000014bu;
constexpr uint32_t kQuestEvents[] = {0x10000147u, 0x1000014au, 0x1000014cu, 0x1000014du};
constexpr uint32_t kChildQuestEffect = 0;
constexpr float kQuestEffectSide = 65;

void pClearQuest(CCompass& c) {
    c.quest.shown = false;
    if (const FrameId e = FrGetChild(c.frame, kChildQuestEffect)) FrDestroy(e);
}

// A new quest point starts the burst over the marker.
void pSetQuest(CCompass& c, uint32_t questId, Vector2 at, bool isNew) {
    c.questId = questId;
    c.quest.shown = true;
    c.quest.world = at;
    if (!isNew) return;
    if (const FrameId e = FrGetChild(c.frame, kChildQuestEffect)) FrDestroy(e);
    static const float side = kQuestEffectSide;
    const FrameId e = FrCreate(c.frame, 0, kChildQuestEffect, CompassQuestEffectProc,
                               reinterpret_cast<FrWord>(&side), nullptr);
    if (!e) return;
    FrSetZOrder(e, 1);
    FrSetPosition(e, {0, 0}, {kQuestEffectSide, kQuestEffectSide});
}

void pQuestEvent(CCompass& c, const uint32_t* rec) {
    if (!rec) return;
    uint32_t active = 0;
    float marker[4] = {};
    uint32_t mapId = 0;
    if (CharCliQuestGetActiveMarker(&active, marker, &mapId) && active != rec[0]) return;
    float xy[2];
    std::memcpy(xy, rec + 1, sizeof xy);
    if (std::isinf(xy[0]) && std::isinf(xy[1]))
        pClearQuest(c);
    else
        pSetQuest(c, rec[0], {xy[0], xy[1]}, true);
}

// The map picture: a black disc until the first texture is made over the
// texel window; the disc's texture transform turns the picture with the view.
void pMapPaint(CCompass& c, float height) {
    // A new map (another rectangle) starts the picture afresh.
    if (!MapIsLoaded()) return;
    MapRect r{};
    MapGetRect(&r);
    if (!(r.maxX > r.minX && r.maxY > r.minY)) return;
    const float rect[4] = {r.minX, r.minY, r.maxX, r.maxY};
    if (!c.map || std::memcmp(rect, c.mapRect, sizeof rect) != 0) {
        std::memcpy(c.mapRect, rect, sizeof rect);
        c.map = std::make_unique<CCompassMap>(rect, CompassDxtImage{}, CompassDxtImage{});
    }
    if (!c.disc) {
        const uint8_t black[4] = {0, 0, 0, 255};
        const HHandle m = GrMatCreateSolidColor(black, 0x3E0, 0);
        const Vector3 zero{0, 0, 0};
        c.disc = GrBuildDiscModel(&zero, 16, COMPASS_DISC_RADIUS, 0, m);
        HandleClose(m);
        if (!c.disc) return;
        GrModelSetLayer(c.disc, 6);
    }
    // The disc's middle in frame units, which grow upward.
    const CompassRect& d = c.canvas.Rect();
    const float side = std::fmin(d.Width(), d.Height());
    const Vector3 scale{side, side, 1},
        at{d.left + d.Width() / 2, height - (d.top + d.Height() / 2), 0};
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransScaleTranslate(GR_STACK_WORLD, &scale, &at);
    GrModelSetTransform(c.disc, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    HFrModel item = c.disc;
    FrContentAddItems(c.frame, 1, &item, 4);
}

void pMapUpdate(CCompass& c, const CompassView& view) {
    if (!c.map || !c.disc) return;
    if (c.map->Update(view.centre)) {
        const uint32_t size[2] = {COMPASS_MAP_SIZE, COMPASS_MAP_SIZE};
        const void* table[2] = {c.map->Blocks(), nullptr};
        const HHandle tex = GrTextureCreate(table, IMG_FORMAT_DXT1, size, 1, 16);
        const uint32_t op = 0, stage = 3584;
        const HHandle m = GrMatCreate(1, &tex, &op, &stage, nullptr, nullptr, 0x3E0, 0);
        GrModelSetPartMaterial(c.disc, 0, m);
        HandleClose(m);
        HandleClose(tex);
    }
    float rows[2][4], scale = 1;
    c.map->TextureTransform(view.centre, view.dir, rows, &scale);
    const float row2[4] = {0, 0, 1, 0};
    GrTransPush(GR_STACK_TEXTURE);
    GrTransIdentity(GR_STACK_TEXTURE);
    GrTransMultiply(GR_STACK_TEXTURE, rows[0], rows[1], row2);
    GrTransScale(GR_STACK_TEXTURE, scale);
    GrModelSetTexTransform(c.disc, 0);
    GrTransPop(GR_STACK_TEXTURE, 1);
}

void pFindAgents(uint32_t mask, std::vector<uint32_t>* out) {
    Array<uint32_t> found;
    AvFindAgents(mask, &found);
    for (uint32_t i = 0; i < found.Count(); ++i) out->push_back(found[i]);
}

void pUpdate(CCompass& c, float dt) {
    const uint32_t focus = AvGetFocusAgent();
    Vector2 at;
    if (focus && pAgentPosition(focus, &at)) {
        c.targetCentre = at;
    } else if (const uint32_t markerId = AvGetActiveMarker()) {
        CharCliMarker marker{};
        if (CharCliMarkerGet(markerId, &marker)) c.targetCentre = {marker.x, marker.y};
    }
    if (MsCliIsObserving()) {
        // A critically damped spring: the centre glides to the target without overshooting.
        SmoothValue x{c.smoothTime, c.centre.x, c.targetCentre.x, c.centreVelocity.x};
        SmoothValue y{c.smoothTime, c.centre.y, c.targetCentre.y, c.centreVelocity.y};
        SmoothDampStep(&x, dt);
        SmoothDampStep(&y, dt);
        c.centre = {x.current, y.current};
        c.centreVelocity = {x.velocity, y.velocity};
    } else {
        c.centre = c.targetCentre;
    }
    pViewDir(&c.viewDir);
    const CompassView view{c.centre, c.viewDir};
    c.canvas.Update(view, TimeGetMs(), pAgentPosition);
    pMapUpdate(c, view);
    c.dots = CompassTargetCollectDots(view, c.canvas.Rect(), pFindAgents, pAgentPosition);
    if (c.quest.shown) {
        const CompassRect& r = c.canvas.Rect();
        const float side = std::fmin(r.Width(), r.Height());
        const CompassQuestPose pose = CompassQuestMarkerUpdate(&c.quest, view, side, dt);
        // The burst follows the marker (frame coordinates grow upward).
        if (const FrameId e = FrGetChild(c.frame, kChildQuestEffect))
            FrSetPosition(e, {pose.pos.x - 32.5f, c.height - (pose.pos.y + r.top) - 32.5f},
                          {kQuestEffectSide, kQuestEffectSide});
    }
}

}  // namespace

uint32_t CompassIsLocalMapMode() {
    if (MsCliIsObserving()) return 1;
    // A map with its own local map picture (row word 26) and flag 0x40000, in an instance.
    const uint32_t mapId = MsCliGetMapId();
    if (mapId >= CONST_MAP_COUNT) return 0;
    const ConstMapRow* row = ConstMissionGetMap(mapId);
    return row && row[26] && (MsCliGetMapFlags() & 0x40000u) && MsCliGetInstanceType() != 0 ? 1u
                                                                                            : 0u;
}

uint32_t CompassFrameProc(FrameMsg* msg, FrWord w, FrWord l) {
    auto* c = msg->instance ? reinterpret_cast<CCompass*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            if (!msg->instance) return 0;
            c = new (std::nothrow) CCompass(msg->frameId);
            if (!c) return FrDefProc(msg, w, l);
            *msg->instance = reinterpret_cast<uintptr_t>(c);
            FrSubscribe(msg->frameId, FR_MSG_UPDATE);
            FrSubscribe(msg->frameId, COMPASS_EVENT_LINE);
            FrSubscribe(msg->frameId, COMPASS_EVENT_PING);
            FrSubscribe(msg->frameId, COMPASS_EVENT_MARK);
            FrSubscribe(msg->frameId, kEventQuestCleared);
            FrSubscribe(msg->frameId, kEventQuestRemoved);
            for (uint32_t e : kQuestEvents) FrSubscribe(msg->frameId, e);
            FrSetMouseFlags(msg->frameId, FR_MOUSE_DROP_TARGET, 0);
            {
                // The active quest's marker shows at once, without the burst.
                uint32_t questId = 0, mapId = 0;
                float marker[4] = {};
                if (CharCliQuestGetActiveMarker(&questId, marker, &mapId) && !std::isinf(marker[0]))
                    pSetQuest(*c, questId, {marker[0], marker[1]}, false);
            }
            return 0;
        case FR_MSG_DESTROY:
            if (c) HandleCloseSafe(c->disc);
            delete c;
            if (msg->instance) *msg->instance = 0;
            return 0;
        default:
            break;
    }
    if (!c) return FrDefProc(msg, w, l);
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            c->height = p->height;
            c->canvas.SetRect(CompassDiscRect(p->width, p->height, nullptr));
            pMapPaint(*c, p->height);
            pUpdate(*c, 0);
            return 0;
        }
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            CompassMeasure(m->maxWidth, m->maxHeight, m->size);
            return 0;
        }
        case FR_MSG_CLIENT_HIT_TEST: {
            auto* h = reinterpret_cast<FrameHitTestMsg*>(w);
            const CompassRect r = CompassDiscRect(h->width, h->height, nullptr);
            // Points off the disc fall through to what lies behind the compass.
            if (h->result) *h->result = CompassInDisc(r, {h->x, h->height - h->y}) ? 1 : 0;
            return 0;
        }
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (pKnown(*m) && m->button == 0)
                c->canvas.MouseDown(pInverseView(), pDiscPoint(*c, *m), TimeGetMs());
            return 0;
        }
        case FR_MSG_MOUSE_MOVE: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (pKnown(*m)) c->canvas.MouseMove(pInverseView(), pDiscPoint(*c, *m), TimeGetMs());
            return 0;
        }
        case FR_MSG_MOUSE_UP: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (pKnown(*m)) c->canvas.MouseUp(pInverseView(), pDiscPoint(*c, *m), TimeGetMs());
            return 0;
        }
        case FR_MSG_UPDATE:
            pUpdate(*c, *reinterpret_cast<const float*>(w));
            return 0;
        case COMPASS_EVENT_LINE: {
            CompassLineMsg line{};
            if (CompassLineDecode(reinterpret_cast<const uint8_t*>(w), uint32_t(l), &line))
                c->canvas.ReceiveLine(line, TimeGetMs());
            return 0;
        }
        case COMPASS_EVENT_PING: {
            const auto* p = reinterpret_cast<const uint32_t*>(w);
            if (!p) return 0;
            const CharCliCompassPoint mp{int32_t(p[0]), int32_t(p[1])};
            c->canvas.PointPing(CompassFromMessagePoint(mp), p[2]);
            return 0;
        }
        case COMPASS_EVENT_MARK: {
            const auto* p = reinterpret_cast<const uint32_t*>(w);
            if (p && p[1]) c->canvas.AgentPing(p[1], COMPASS_RED);
            return 0;
        }
        case kEventQuestCleared:
            pClearQuest(*c);
            return 0;
        case kEventQuestRemoved:
            if (w && *reinterpret_cast<const uint32_t*>(w) == c->questId) pClearQuest(*c);
            return 0;
        case 0x10000147u:
        case 0x1000014au:
        case 0x1000014cu:
        case 0x1000014du:
            pQuestEvent(*c, reinterpret_cast<const uint32_t*>(w));
            return 0;
        case 66:  // a flag armed
            return c->armedSlot != kSlotNone ? 1 : 0;
        case 67: {  // another window's line
            const auto* rec = reinterpret_cast<const CompassLineShow*>(w);
            if (!rec || !rec->points) return 0;
            std::vector<Vector2> world;
            for (uint32_t i = 0; i < rec->count; ++i)
                world.push_back({rec->points[i * 4], rec->points[i * 4 + 1]});
            c->canvas.ShowLine(uint32_t(world.size()), world.data());
            return 0;
        }
        case 65: {  // the armed flag at a world point {x, y}
            const auto* at = reinterpret_cast<const float*>(w);
            if (at && c->armedSlot != kSlotNone) CompassRequestFlag(c->armedSlot, at[0], at[1], 0);
            c->armedSlot = kSlotNone;
            return 0;
        }
        case 69:  // clear every flag, disarm
            CompassClearFlags(COMPASS_SLOT_NONE);
            if (c->armedSlot != kSlotNone) {
                c->armedSlot = kSlotNone;
                FrInvalidate(c->frame);
            }
            FrCancelDrag();
            return 0;
        case 70:
            return c->armedSlot;
        case 71:
            return CompassFlagIsSet(uint32_t(w));
        default:
            return FrDefProc(msg, w, l);
    }
}
