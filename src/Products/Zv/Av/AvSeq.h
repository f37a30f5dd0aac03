#pragma once
// Sequence knowledge shared by the agent views: the fixed table of animation
// ids with up to two substitute variants and an alias target for their
// lettered forms, queries over a model's sequences, the camera the views
// measure against, a ray-cylinder test for picking and an angle wrap.

#include <cstdint>

#include "Base/rtl/RtlMath.h"
#include "Base/rtl/Str.h"
#include "Engine/model/Model.h"

constexpr uint32_t AV_SEQ_NONE = 0xFFFFFFFFu;
constexpr uint32_t AV_SEQ_ROWS = 57;

// One row of the variant table: {animation id, variant 1, variant 2, alias target}.
struct AvSeqRow {
    uint32_t id, variant1, variant2, alias;
};

// The 57 fixed rows.
const AvSeqRow* AvSeqGetRows();
// Variant 0: the id itself; 1 and 2: the row's variant word, AV_SEQ_NONE
// without a row. A variant of 3 or more is the caller's error.
uint32_t AvSeqGetVariant(uint32_t animationId, uint32_t variant);
// The id with a letter prefixed ("a".."z" by the letter scheme of animation ids).
uint32_t AvSeqPrefixLetter(uint32_t animationId, char letter);
// The alias pairs {lettered id, alias target} of every row with a target,
// eight weapon letters each.
void AvSeqBuildAliases(Array<uint32_t>* pairs);
// Hands the alias pairs to the model system once.
void AvSeqRegisterAliases();
// The model's sequence of the id: -1 none; one: it; several: selector 0 a
// random one, else first + (selector - 1) mod count.
int32_t AvSeqFind(HModel model, uint32_t animationId, uint32_t selector);
// The sequence's duration in seconds; 1.0 for index -1.
float AvSeqDuration(HModel model, int32_t index);
// The time in seconds of the sequence's first event with the id; +infinity
// for index -1 or when the sequence has no such event.
float AvSeqEventTime(HModel model, int32_t index, uint32_t eventId);

// ---- Camera --------------------------------------------------------------------

void AvSetCamera(const Vector3* eye, const Vector3* target);
float AvCameraDistance(const Vector3* point);
const Vector3* AvCameraGetEye();
const Vector2* AvCameraGetForward2();
const Vector3* AvCameraGetDirection();

// ---- Utilities -----------------------------------------------------------------

// 1 when the ray hits the vertical cylinder (centre, radius, z from top to
// bottom, z growing downward) nearer than *best, which then takes the hit.
uint32_t AvCylinderRayTest(const Vector2* centre, const Vector3* origin, float radius, float top,
                           float bottom, const Vector3* direction, float* best);
// One step into [-pi, pi]: above pi loses 2 pi, else below -pi gains 2 pi.
void AvWrapAngle(float* angle);
// Formats at most 256 characters into the log at the level.
void AvLogPrintf(uint32_t level, const char* format, ...) ZV_PRINTF(2, 3);
// Formats at most 256 characters into the localized log text (text 1864, the
// number's text nested under tag 10 and the formatted text under tag 8) and
// logs the decoded text at the level once the text store has decoded it.
void AvLogText(uint32_t level, uint32_t number, const char* format, ...) ZV_PRINTF(3, 4);
