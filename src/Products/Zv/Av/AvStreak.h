#pragma once
// Agent streaks: fading ribbons behind a moving model (a weapon swing, a
// projectile). A streak samples two link points of its source (base and
// tip), emits quads along a smoothed curve between the samples while its
// duration lasts, fades every quad in whole alpha steps and ends when
// nothing is left to show. Streaks live in one module list, are updated
// and handed to the draw list by AvStreakCollect once a frame.
//
//   AvStreakCreate(kind, weaponModel, 0.4f, 1);   // the list owns it
//   AvStreakCollect(&drawList, elapsed);          // each frame

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrDyn.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/model/MdlInst.h"
#include "client/game/ConstSkill.h"

using HStreak = HHandle;

constexpr uint32_t AV_STREAK_KINDS = 12;
constexpr uint32_t AV_STREAK_LINK = 1568802404u;
constexpr float AV_STREAK_DURATION_MAX = 60.0f;

// One vertex of the ribbon (position, colour with only alpha written, u, v).
struct AvStreakVertex {
    Vector3 position;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(AvStreakVertex) == 24, "streak vertex");

class CAvStreak : public CRefObject {
public:
    ~CAvStreak() override;
    float age = 0.0f;
    const ConstStreakRow* row = nullptr;
    uint32_t alpha = 0;
    float emitRate = 0.0f;
    HGrDynaset dynaset = nullptr;
    float fadeRate = 0.0f;
    float fadeTime = 0.0f;
    HGrModel model = nullptr;
    Vector3 prevBase{}, prevTip{}, curBase{}, curTip{};
    int32_t lastSegment = -1;
    Vector3 boundsMax{}, boundsMin{};
    uint32_t slotCount = 0;
    HModel source = nullptr;
    uint32_t emitted = 0;
    // Fade not yet taken: steps below one are carried to the next frame.
    float fadeCarry = 0.0f;
    // The vertices as last written (6 per slot).
    Array<AvStreakVertex> vertices;
};

// 0 when the source is null, the duration not positive or the source lacks
// the two streak link points; flags bit 0: the list owns the streak alone.
HStreak AvStreakCreate(uint32_t kind, HModel source, float duration, uint8_t flags);
// Updates every streak; appends the models of those still showing. 1 when
// any was appended.
uint32_t AvStreakCollect(Array<HGrModel>* list, float elapsed);
void AvStreakShutdown();
// The listed streaks, first to last (tests and diagnostics).
uint32_t AvStreakGetCount();
CAvStreak* AvStreakGet(uint32_t index);
