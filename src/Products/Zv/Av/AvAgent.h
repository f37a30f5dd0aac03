#pragma once
// CAvAgent: the base of every agent view. It follows its agent's position
// and facing on the ground, owns the agent's model instance, keeps the view
// flags from which the name label's state follows (posting the label
// events), and fades with the distance from the camera. Views are made by
// the creators of AvApi and live in the registry (AvManager) until it
// unregisters them.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/List.h"
#include "Base/rtl/Partition.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/Map/MapOverlay.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/model/Model.h"

class CAvAgent;
namespace IAgentView {
struct CTrigger;
}

// Type codes.
constexpr uint32_t AV_TYPE_CHAR = 219;
constexpr uint32_t AV_TYPE_GADGET = 512;
constexpr uint32_t AV_TYPE_ITEM = 1024;

// View flags.
enum : uint32_t {
    AV_FLAG_ALTITUDE_FAILED = 0x1,
    AV_FLAG_DRAWN = 0x2,
    AV_FLAG_FADE_EXEMPT = 0x4,
    AV_FLAG_PICK_CANDIDATE = 0x8,
    AV_FLAG_HOVER = 0x10,
    AV_FLAG_NEAR_FOCUS = 0x20,
    AV_FLAG_GROUND_TILT = 0x40,
    AV_FLAG_TARGETED = 0x80,
    AV_FLAG_AUTO_TARGET = 0x100,
    AV_FLAG_HIDDEN = 0x200,
    AV_FLAG_NAME_FILTER = 0x400,
    AV_FLAG_RESERVED = 0x800,
    AV_FLAG_NEAR_NAME_FILTER = 0x1000,
    AV_FLAG_TURN_POSITIVE = 0x2000,
    AV_FLAG_TURN_NEGATIVE = 0x4000,
};

// Frame events of the base view.
enum : uint32_t {
    AV_EVENT_IMPACT = 0x1000000d,
    AV_EVENT_FLOAT_TEXT = 0x1000000f,
    AV_EVENT_TEXT11 = 0x10000011,
    AV_EVENT_LABEL_SHOW = 0x10000019,
    AV_EVENT_LABEL_HIDE = 0x1000001a,
    AV_EVENT_LABEL_CHANGE = 0x1000001b,
};

// The registry's links of a view (kept apart from the polymorphic view so the
// lists and the partition can name their offsets). The partition record's
// first owner word stamps the view for the registry's rectangle queries.
struct AvViewNode {
    CAvAgent* view = nullptr;
    ListLink<AvViewNode> typeLink;
    ListLink<AvViewNode> cycleLink;
    PartitionRecord part;
};

// The text is kept as the text store gave it; the label event carries it as
// one of its 32-bit words (the program is 32-bit).
struct AvLabel {
    EncodedText text;
    uint32_t flag;
    uint32_t colour;
    uint32_t proximityColour;
    uint32_t extra;
};

struct AvMarkerStyle {
    uint32_t colour;
    uint32_t kind;
};

class CAvAgent {
public:
    CAvAgent(uint32_t agentId, uint32_t typeCode);
    virtual ~CAvAgent();
    CAvAgent(const CAvAgent&) = delete;
    CAvAgent& operator=(const CAvAgent&) = delete;

    virtual void GetMarkerStyle(uint32_t highlighted, AvMarkerStyle* out);
    virtual void GetLabels(AvLabel* name, AvLabel* second);
    virtual void Update(float elapsed);
    virtual void Flush() {}
    virtual uint32_t HitTest(const Vector3* origin, const Vector3* direction, float* distance);
    virtual uint32_t Collect(uint32_t notVisible, float elapsed, Array<HGrModel>* pieces) = 0;
    virtual uint32_t MatchesFilter(uint32_t mask, float* penalty);
    virtual void OnTriggerFired(IAgentView::CTrigger* trigger) { (void)trigger; }

    AvViewNode node;
    uint32_t stampA = 0xFFFFFFFFu, stampB = 0xFFFFFFFFu;
    uint32_t agentId;
    float groundZ = 0.0f;
    float extents[3][2] = {};  // [1] = (radius, height)
    float facingAngle = 0.0f;
    Vector2 facing{1.0f, 0.0f};
    uint32_t flags = 0;
    uint32_t plane = 0;
    HModel model = nullptr;
    Vector3 groundNormal{0.0f, 0.0f, -1.0f};
    uint8_t alpha = 255;
    uint8_t alphaTarget = 255;
    float cacheX, cacheY;
    uint32_t cachePlane = 0xFFFFFFFFu, cacheWord = 0;
    Vector3 position{0.0f, 0.0f, 0.0f};
    uint16_t pieceCount = 0, firstPiece = 0;
    float scale = 1.0f;
    HMapOverlay groundMarker = nullptr;  // hover or target ring, null when none
    uint32_t typeCode;
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    Vector3 forward{1.0f, 0.0f, 0.0f};
    Vector3 up{0.0f, 0.0f, -1.0f};

    float Radius() const { return extents[1][0]; }
    float Height() const { return extents[1][1]; }
};

void AvAgentUpdate(CAvAgent* view, float elapsed);
// Turns the facing toward the agent's direction; 1 when it turned.
uint32_t AvAgentTurn(CAvAgent* view, float elapsed);
// Follows the agent's position; 1 when it moved (*normal: the ground's).
uint32_t AvAgentMove(CAvAgent* view, Vector3* normal);
// The ground z under a point (cached per view), the normal when asked.
float AvAgentGroundHeight(CAvAgent* view, const float x, const float y, uint32_t plane,
                          uint32_t word, Vector3* normal);
void AvAgentSetModel(CAvAgent* view, HModel model);
void AvAgentSetScale(CAvAgent* view, float scale, uint32_t apply);
void AvAgentSetGroundTilt(CAvAgent* view, uint32_t on);
void AvAgentSetFadeExempt(CAvAgent* view, uint32_t on);
void AvAgentSetFlags(CAvAgent* view, uint32_t bits, uint32_t on);
void AvAgentFlagsChanged(CAvAgent* view, uint32_t oldFlags, uint32_t newFlags, uint32_t force);
// 1 when a flags word shows the label; *byProximity and *style when asked.
uint32_t AvAgentLabelShown(uint32_t flags, uint32_t* byProximity, int32_t* style);
void AvAgentSetAlphaTarget(CAvAgent* view, uint8_t alpha);
void AvAgentSetAutoTargetMark(CAvAgent* view, uint32_t on);
// The hover (flag 0x10: model highlight and ground ring) and the effective
// target (flag 0x80: the ring drawn highlighted) of the selection module.
void AvAgentSetHoverMark(CAvAgent* view, uint32_t on);
void AvAgentSetTargeted(CAvAgent* view, uint32_t on);
// Makes the view's ground ring in its marker style (only while shown).
void AvAgentMakeMarker(CAvAgent* view, uint32_t highlighted);
void AvAgentDeferModelRelease(CAvAgent* view);
// Hands the view a ground marker (the view closes it) or drops it (null).
void AvAgentSetGroundMarker(CAvAgent* view, HMapOverlay marker);
// Builds forward and up from the facing and the ground normal: tilted along
// the ground with flag 0x40 (up = normal) or when the model file asks for
// ground alignment (pitch only), else upright.
void AvAgentBuildBasis(CAvAgent* view, const Vector3* normal);
// 1 when the view's model file asks for ground alignment.
uint32_t AvAgentIsGroundAligned(const CAvAgent* view);
// The world point of a link of the drawn model, else the middle of the view
// (x, y, z - height / 2).
void AvAgentGetLinkPoint(CAvAgent* view, uint32_t linkId, Vector3* out);
// The distance fade the subclasses' Collect runs.
void AvAgentFade(CAvAgent* view);
uint32_t AvAgentHitTest(CAvAgent* view, const Vector3* origin, const Vector3* direction,
                        float* distance);
uint32_t AvAgentRayNear(CAvAgent* view, const Vector3* origin, const Vector3* direction,
                        float maxDistance, float tolerance);
uint32_t AvAgentHitPiece(CAvAgent* view, HGrModel piece, const Vector3* origin,
                         const Vector3* direction, float* distance);
void AvAgentGetVelocity3(CAvAgent* view, Vector3* out);
// Presentation events, posted only for shown views near the camera.
void AvAgentPostImpact(CAvAgent* view, uint32_t a, uint32_t b, const uint32_t* c, uint32_t d,
                       uint32_t e);
void AvAgentPostFloatText(CAvAgent* view, uint32_t a, uint32_t b, uint32_t c);
void AvAgentPostText11(CAvAgent* view, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
