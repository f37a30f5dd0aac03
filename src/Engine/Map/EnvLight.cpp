// The environment's lights: the world sun with its ambient term, the same
// sun in light zone 2 and a fill light following the camera in light zone 1.
#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Prop.h"
#include "Engine/Map/Env.h"
#include "Engine/graphics/GrLight.h"

namespace {

// The fill light's intensity is this share of the sun's, so a sun at 0.8 gives a fill of 0.28.
constexpr float kFillShare = 0.35f;
const uint8_t kWhite[3] = {255, 255, 255};

// The sun moves in the XZ plane only: elevation 0 gives (1,0,0) and a quarter turn gives (0,0,1).
Vector3 pSunDirection(float elevation) {
    return Vector3{std::cos(elevation), 0.0f, std::sin(elevation)};
}

void pSetDirection(HHandle light, const Vector3& d) {
    const float v[3] = {d.x, d.y, d.z};
    GrLightSetDirection(light, v, 0);
}

void pSetSun(HHandle light, const EnvLightGroup* g, const Vector3& d) {
    GrLightSetColor(light, g->sunColour, g->sunIntensity);
    GrLightSetAmbient(light, g->ambientColour, g->ambientIntensity);
    pSetDirection(light, d);
}

}  // namespace

// The axis must have unit length for a pure rotation. Positive angles turn clockwise when seen
// from the axis tip: a quarter turn about +Z takes (1,0,0) to (0,-1,0). The input is copied first,
// so out may be the same vector as v.
void EnvRotateAroundAxis(Vector3* out, const Vector3* v, const Vector3* axis, float angle) {
    ASSERT(out && v && axis);
    const float c = std::cos(angle), s = std::sin(angle), k = 1.0f - c;
    const float x = axis->x, y = axis->y, z = axis->z;
    const Vector3 in = *v;
    out->x = (x * x * k + c) * in.x + (x * y * k + z * s) * in.y + (x * z * k - y * s) * in.z;
    out->y = (x * y * k - z * s) * in.x + (y * y * k + c) * in.y + (y * z * k + x * s) * in.z;
    out->z = (x * z * k + y * s) * in.x + (y * z * k - x * s) * in.y + (z * z * k + c) * in.z;
}

// Takes the reversed view and tilts it by 60 degrees about a horizontal axis perpendicular to it.
// A view of (1,0,0) gives about (-0.5, 0, 0.87). A vertical view leaves the axis zero, so the
// result is the reversed view at half length.
Vector3 EnvFillDirection(const Vector3* view) {
    ASSERT(view != nullptr);
    Vector3 axis{view->y, -view->x, 0.0f};
    float length2 = axis.x * axis.x + axis.y * axis.y;
    // A view straight up or down has no horizontal axis: the rotation only scales.
    if (length2 > 0.0f) {
        MathFastRsqrt(&length2);
        axis.x *= length2;
        axis.y *= length2;
    }
    const Vector3 back{-view->x, -view->y, -view->z};
    Vector3 out;
    EnvRotateAroundAxis(&out, &back, &axis, 3.14159265f / 3.0f);
    return out;
}

void EnvLightInit(EnvLight* light, const MapRect* rect, const EnvLightGroup* group) {
    ASSERT(light && rect && group);
    // Set before the early return, so the direction is valid even when no lights are created.
    light->sunDirection = pSunDirection(group->sunElevation);
    // Lights belong to the interactive context; a map of another has none.
    if (!PropIsInteractive()) return;
    light->sun = GrLightCreate(GR_LIGHT_DIRECTIONAL, group->sunColour, group->sunIntensity);
    if (light->sun) pSetSun(light->sun, group, light->sunDirection);
    // Each zone has to exist before the light created in it. The fill gets no direction here;
    // EnvLightUpdate sets it from the view.
    light->zone1 = GrLightZoneCreate(0);
    light->fill = GrLightCreateInZone(light->zone1, GR_LIGHT_DIRECTIONAL, kWhite,
                                      kFillShare * group->sunIntensity);
    light->zone2 = GrLightZoneCreate(1);
    light->sun2 = GrLightCreateInZone(light->zone2, GR_LIGHT_DIRECTIONAL, group->sunColour,
                                      group->sunIntensity);
    if (light->sun2) pSetSun(light->sun2, group, light->sunDirection);
    const float bounds[4] = {rect->minX, rect->minY, rect->maxX, rect->maxY};
    GrLightZoneSetGrid(nullptr, bounds, 32.0f);
}

// Sends only the values that differ between the two groups, so previous must be what the lights
// were last given, or a change is missed. Missing lights are skipped, which lets this run after an
// init that created none.
void EnvLightUpdate(EnvLight* light, const Vector3* view, const EnvLightGroup* previous,
                    const EnvLightGroup* next) {
    ASSERT(light && view && previous && next);
    light->sunDirection = pSunDirection(next->sunElevation);
    HHandle suns[2] = {light->sun, light->sun2};
    if (std::memcmp(previous->sunColour, next->sunColour, 3) != 0 ||
        previous->sunIntensity != next->sunIntensity) {
        for (HHandle s : suns)
            if (s) GrLightSetColor(s, next->sunColour, next->sunIntensity);
        if (light->fill) GrLightSetColor(light->fill, kWhite, kFillShare * next->sunIntensity);
    }
    if (std::memcmp(previous->ambientColour, next->ambientColour, 3) != 0 ||
        previous->ambientIntensity != next->ambientIntensity) {
        for (HHandle s : suns)
            if (s) GrLightSetAmbient(s, next->ambientColour, next->ambientIntensity);
    }
    if (previous->sunElevation != next->sunElevation) {
        for (HHandle s : suns)
            if (s) pSetDirection(s, light->sunDirection);
    }
    // Not tied to a change in the group, because the fill direction depends on the view.
    if (light->fill) pSetDirection(light->fill, EnvFillDirection(view));
}

void EnvLightRelease(EnvLight* light) {
    ASSERT(light != nullptr);
    // Lights are closed before the zones that hold them. Clearing each handle makes a second call
    // do nothing.
    for (HHandle* h : {&light->fill, &light->sun2, &light->sun, &light->zone1, &light->zone2}) {
        if (*h) HandleClose(*h);
        *h = nullptr;
    }
}

void EnvSelectLightZone(EnvState* env, uint32_t mode) {
    ASSERT(env != nullptr);
    ASSERTMSG(mode <= 2, "EnvSelectLightZone: mode");
    // Mode 1 selects the zone with the camera's fill light, mode 2 the one with the second sun.
    if (mode == 0)
        GrLightZoneSelectDefault();
    else
        GrLightZoneSelect(mode == 1 ? env->light.zone1 : env->light.zone2);
}
