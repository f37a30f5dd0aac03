#include "Products/Zv/Map/Compass.h"

#include <cmath>
#include <new>

#include "Base/rtl/Time.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Gm/GmCam.h"
#include "Products/Zv/Map/CompassCanvas.h"
#include "client/game/CharCli.h"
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
    explicit CCompass(FrameId f) : frame(f), canvas(CharCliSendCompassLine, TimeGetMs()) {}
};

uint32_t pAgentPosition(uint32_t agentId, Vector2* out) {
    if (!AvIsAgentValid(agentId)) return 0;
    Vector3 p{};
    AvGetPosition(&p, agentId);
    *out = {p.x, p.y};
    return 1;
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
    Vector3 d{};
    GmCamGetViewVector(&d, 0);
    const float len2 = d.x * d.x + d.y * d.y;
    if (len2 > 0.001f) {
        const float k = 1.0f / std::sqrt(len2);
        v.dir = {d.x * k, d.y * k};
    }
    return v;
}

Vector2 pDiscPoint(const CCompass& c, const FrameMouseMsg& m) { return {m.x, c.height - m.y}; }

bool pKnown(const FrameMouseMsg& m) { return std::isfinite(m.x) && std::isfinite(m.y); }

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
        const float omega = 2.0f / c.smoothTime, x = omega * dt;
        const float e = 1.0f / (1.0f + x + x * x / 2 + x * x * x / 6);
        const Vector2 change{c.centre.x - c.targetCentre.x, c.centre.y - c.targetCentre.y};
        const Vector2 temp{(c.centreVelocity.x + omega * change.x) * dt,
                           (c.centreVelocity.y + omega * change.y) * dt};
        c.centre = {c.targetCentre.x + (change.x + temp.x) * e,
                    c.targetCentre.y + (change.y + temp.y) * e};
        c.centreVelocity = {(c.centreVelocity.x - omega * temp.x) * e,
                            (c.centreVelocity.y - omega * temp.y) * e};
    } else {
        c.centre = c.targetCentre;
    }
    Vector3 d{};
    GmCamGetViewVector(&d, 0);
    const float len2 = d.x * d.x + d.y * d.y;
    if (len2 > 0.001f) {
        const float k = 1.0f / std::sqrt(len2);
        c.viewDir = {d.x * k, d.y * k};
    }
    c.canvas.Update({c.centre, c.viewDir}, TimeGetMs(), pAgentPosition);
}

}  // namespace

uint32_t CompassIsLocalMapMode() { return 1; }

uint32_t CompassFrameProc(FrameMsg* msg, FrWord w, FrWord l) {
    auto* c = reinterpret_cast<CCompass*>(*msg->instance);
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            c = new (std::nothrow) CCompass(msg->frameId);
            if (!c) return 0;
            *msg->instance = reinterpret_cast<uintptr_t>(c);
            FrSubscribe(msg->frameId, FR_MSG_UPDATE);
            FrSubscribe(msg->frameId, COMPASS_EVENT_LINE);
            FrSubscribe(msg->frameId, COMPASS_EVENT_PING);
            FrSubscribe(msg->frameId, COMPASS_EVENT_MARK);
            FrSetMouseFlags(msg->frameId, FR_MOUSE_DROP_TARGET, 0);
            return 0;
        case FR_MSG_DESTROY:
            delete c;
            *msg->instance = 0;
            return 0;
        default:
            break;
    }
    if (!c) return 0;
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            c->height = p->height;
            c->canvas.SetRect(CompassDiscRect(p->width, p->height, nullptr));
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
            if (h->result && CompassInDisc(r, {h->x, h->height - h->y})) *h->result = 1;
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
        case 70:
            return c->armedSlot;
        default:
            return 0;
    }
}
