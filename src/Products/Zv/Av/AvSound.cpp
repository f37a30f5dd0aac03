/*
 * Starts the 3D sounds of fights and movement, with files picked from fixed tables or from the
 * model's own sound list, or named by the caller. Sounds that may carry parameters are started
 * with the held flags, given their values through the handle, detached and then closed; others are
 * closed right after the start or, from AvSoundPlayFile, handed to the caller. Impacts are also
 * counted in a sliding window kept in AvSoundState, whose total lets AvSoundPlayImpact add a
 * massed sound in a busy fight.
 */
#include "Products/Zv/Av/AvSound.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Random.h"
#include "Products/Zv/Av/AvTrigger.h"

namespace {

// Impact files by weapon class 1..7 and material bit index 0..9.
constexpr uint32_t kImpact[7][10] = {
    {79815, 87269, 79822, 79828, 175198, 89729, 79839, 79840, 175204, 79839},
    {78310, 111855, 78332, 78343, 175210, 111855, 78354, 78522, 175214, 78354},
    {78959, 78970, 78981, 78986, 175220, 111856, 79008, 79019, 175221, 79008},
    {175238, 175249, 175260, 175271, 175272, 175283, 175294, 175300, 175311, 175294},
    {205556, 205567, 205578, 205589, 205590, 205601, 205612, 205623, 205634, 205612},
    {205645, 205656, 205667, 205678, 205679, 205690, 205701, 205712, 205723, 205701},
    {80405, 79041, 79050, 79504, 175316, 111857, 79085, 79096, 175320, 79085},
};
// Used when kImpact has no row or column for the impact. Classes 0 to 7 hold 0, which means no
// file.
constexpr uint32_t kImpactDefault[AV_SOUND_CLASSES] = {
    0, 0, 0, 0, 0, 0, 0, 0, 111858, 107746, 111859, 107738, 111861, 107742, 111860};
constexpr uint32_t kMassed[AV_SOUND_CLASSES] = {0, 0, 78952, 78953, 175227, 205545, 0, 35027,
                                                0, 0, 0,     0,     0,      0,      0};
// Model impact events by material bit index, tried in order.
constexpr uint32_t kModelImpact[10][2] = {{0x301369CE, 0x314AC299}, {0x34BCBF43, 0x33D97C67},
                                          {0x3002959E, 0x314AC299}, {0x32F8E42D, 0x4C0EC2AB},
                                          {0x3732DB6D, 0x32F8E42D}, {0x33D97C67, 0x34BCBF43},
                                          {0x4C0EC2AB, 0x32F8E42D}, {0x314AC299, 0x301369CE},
                                          {0x300F55E9, 0x314AC299}, {0x4C0EC2AB, 0x32F8E42D}};
constexpr uint32_t kModelImpactLast = 0x371374D6;
constexpr uint32_t kModelEvents[6] = {0x300F0AA8, 0xC0933155, 0x9D240AA8,
                                      0x4FA575C2, 0x7F99CF5D, 0x3282286F};
// Footstep event ids: the first two are the models' (foot 0 and 1 of class 1
// on surface 1); the rest follow the same step.
constexpr uint32_t kFootstepBase = 0xD5197425, kFootstepStep = 0x8A;
// The order is the priority: AvSoundRustleFile takes the first of these bits that is set, so 66
// (64 + 2) counts as 2 and gives 230040 for kind 0.
constexpr uint32_t kRustleBits[4] = {32, 2, 512, 64};
constexpr uint32_t kRustle[2][4] = {{230139, 230040, 230106, 230073},
                                    {230128, 230029, 230095, 230062}};
constexpr uint32_t kSwingFile = 301114, kFixedFile = 230194, kEffectFile = 276806;
constexpr uint32_t kMassedThreshold = 16;

// A ring of four buckets, each length seconds long. The oldest is current and begins at start;
// total must stay the sum of counts, and inverse 1 / length.
struct ImpactCounter {
    uint32_t counts[4] = {};
    uint32_t current = 0;
    float length = 0.25f;
    float inverse = 4.0f;
    double start = 0.0;
    uint32_t total = 0;
};

struct AvSoundState {
    ImpactCounter impacts;
    Array<const char16_t*> names;  // scratch of the model sound lookup
    uint32_t started = 0;
};

AvSoundState& pState() {
    static AvSoundState state;
    return state;
}

// Position of the highest set bit: 0x20 gives 5, and both 0 and 1 give 0.
uint32_t pBitIndex(uint32_t bit) {
    uint32_t i = 0;
    while (bit > 1) {
        bit >>= 1;
        ++i;
    }
    return i;
}

// One of the model's sound files of an event, chosen at random; null when none.
const char16_t* pModelSound(HModel model, uint32_t eventId) {
    if (!model) return nullptr;
    Array<const char16_t*>& names = pState().names;
    names.Clear();
    ModelGetSoundNames(model, eventId, &names);
    if (names.Count() == 0) return nullptr;
    return names[names.Count() == 1 ? 0u : RandomRange(0, names.Count())];
}

void pRelease(HSound sound) {
    if (sound) HandleClose(sound);
}

HSound pPlayId(uint32_t fileId, uint32_t flags, const Vector3* position, float distance) {
    char16_t name[8];
    FileMakeName(fileId, name);
    return SndPlay3d(name, flags, position, distance);
}

}  // namespace

void AvSoundInit() {
    AvSoundState& s = pState();
    s.impacts = ImpactCounter{};
    // Follows the reset, which puts the window back to 1 second.
    AvSoundSetImpactWindow(6.0f);
    s.started = 1;
}

void AvSoundExit() {
    AvSoundState& s = pState();
    s.names.Free();
    s.impacts = ImpactCounter{};
    AvSoundSetImpactWindow(1.0f);
    s.started = 0;
}

uint32_t AvSoundImpactFile(uint32_t weaponClass, uint32_t materialBit) {
    if (weaponClass >= AV_SOUND_CLASSES) return 0;
    const uint32_t bit = pBitIndex(materialBit);
    // The last test turns away values with several bits. Class 2 with 0x10 reads row 1, column 4:
    // 175210. Two bits at once, or an index of 10 or more, fall through to the default.
    if (weaponClass >= 1 && weaponClass <= 7 && bit < 10 && (materialBit & (materialBit - 1)) == 0)
        return kImpact[weaponClass - 1][bit];
    return kImpactDefault[weaponClass];
}

uint32_t AvSoundMassedFile(uint32_t weaponClass) {
    return weaponClass < AV_SOUND_CLASSES ? kMassed[weaponClass] : 0u;
}

uint32_t AvSoundPickBit(uint32_t bits) {
    ASSERT(bits != 0);
    uint32_t n = 0;
    // Each b & (b - 1) removes the lowest set bit. For 0x16 three bits are counted; a draw of k =
    // 1 skips 0x2 and returns 0x4. With no bit set there is nothing to return, hence the
    // assertion.
    for (uint32_t b = bits; b; b &= b - 1) ++n;
    uint32_t k = n == 1 ? 0u : RandomRange(0, n);
    for (uint32_t b = bits;; b &= b - 1) {
        if (k-- == 0) return b & (~b + 1);
    }
}

// The counts stay when the window changes. The time must be above 0, since the length is divided
// by.
void AvSoundSetImpactWindow(float seconds) {
    ImpactCounter& c = pState().impacts;
    c.length = seconds / 4.0f;
    c.inverse = 1.0f / c.length;
}

void AvSoundCountImpact(double clock) {
    ImpactCounter& c = pState().impacts;
    const double dt = clock - c.start;
    // After two whole windows nothing counted can still matter, so the ring starts afresh at this
    // clock.
    if (dt >= 8.0 * c.length) {
        c = ImpactCounter{{}, 0, c.length, c.inverse, clock, 0};
    } else {
        // With buckets of 1.5 seconds and start 0, an impact at 7.0 gives k = 4: bucket 0 is
        // dropped, start moves to 1.5, and k = 3 lands in the emptied slot, now the newest. A
        // clock before start counts into the oldest bucket.
        uint32_t k = dt > 0.0 ? uint32_t(dt * c.inverse) : 0u;
        while (k >= 4) {
            c.start += c.length;
            const uint32_t oldest = c.current;
            c.total -= c.counts[oldest];
            c.counts[oldest] = 0;
            c.current = (c.current + 1) % 4;
            --k;
        }
        c.counts[(c.current + k) % 4] += 1;
        c.total += 1;
        return;
    }
    c.counts[c.current] += 1;
    c.total += 1;
}

uint32_t AvSoundImpactTotal() { return pState().impacts.total; }

void AvSoundPlayImpact(HModel attacker, uint32_t weaponClass, uint32_t materialBits,
                       const Vector3* position, float distance, uint32_t critical, uint32_t killing,
                       uint32_t loud) {
    ASSERT(materialBits != 0);
    if (weaponClass >= AV_SOUND_CLASSES) return;
    AvSoundCountImpact(AvTriggerGetClock());
    // The impact just counted is included. From 16 in the window, one draw in six adds the massed
    // sound; the ordinary one below still plays.
    if (AvSoundImpactTotal() >= kMassedThreshold && kMassed[weaponClass] != 0 &&
        RandomRange(0, 6) == 0)
        pRelease(pPlayId(kMassed[weaponClass], 0x41, position, distance));

    const uint32_t bit = AvSoundPickBit(materialBits);
    const uint32_t index = pBitIndex(bit);
    HSound sound = nullptr;
    // Class 0 uses the attacker's own sounds: two events by material, then the common last event,
    // then the files of class 3.
    if (weaponClass == 0) {
        const char16_t* name = nullptr;
        if (index < 10) {
            name = pModelSound(attacker, kModelImpact[index][0]);
            if (!name) name = pModelSound(attacker, kModelImpact[index][1]);
        }
        if (!name) name = pModelSound(attacker, kModelImpactLast);
        if (name) {
            sound = SndPlay3d(name, AvSoundFlagsHeld(loud), position, distance);
        } else if (const uint32_t file = AvSoundImpactFile(3, bit)) {
            sound = pPlayId(file, AvSoundFlagsHeld(loud), position, distance);
        }
    } else if (const uint32_t file = AvSoundImpactFile(weaponClass, bit)) {
        sound = pPlayId(file, AvSoundFlagsHeld(loud), position, distance);
    }
    if (!sound) return;
    // The parameters need the open handle, so they come before the detach and the close.
    if (critical) SndSetSoundParam(sound, AV_SOUND_PARAM_CRITICAL, 1);
    if (killing) SndSetSoundParam(sound, AV_SOUND_PARAM_KILLING, 1);
    SndDetachSound(sound);
    HandleClose(sound);
}

int32_t AvSoundFootstepIndex(uint32_t foot, uint32_t creatureClass, uint32_t surface) {
    ASSERT(surface != 0);
    if (creatureClass == 0) creatureClass = 2;
    // Each surface takes 20 places, two feet for ten classes. Foot 1, class 2, surface 3 give 1 +
    // 4 + 60 - 22 = 43. A result below 0 wraps to a huge unsigned value and fails the range check
    // too.
    const uint32_t index = foot + 2 * creatureClass + 20 * surface - 22;
    return index < AV_SOUND_FOOTSTEPS ? int32_t(index) : -1;
}

uint32_t AvSoundFootstepEvent(uint32_t index) {
    return index < AV_SOUND_FOOTSTEPS ? kFootstepBase + kFootstepStep * index : 0u;
}

void AvSoundPlayFootstep(HModel model, uint32_t foot, uint32_t creatureClass, uint32_t surface,
                         const Vector3* position, uint32_t loud) {
    const int32_t index = AvSoundFootstepIndex(foot, creatureClass, surface);
    if (index < 0) return;
    if (const char16_t* name = pModelSound(model, AvSoundFootstepEvent(uint32_t(index))))
        pRelease(SndPlay3d(name, AvSoundFlags(loud), position, 0.0f));
}

uint32_t AvSoundRustleFile(uint32_t kind, uint32_t bits) {
    if (kind > 1) return 0;
    for (uint32_t i = 0; i < 4; ++i)
        if (bits & kRustleBits[i]) return kRustle[kind][i];
    return 0;
}

void AvSoundPlayRustle(uint32_t kind, uint32_t bits, const Vector3* position, uint32_t loud) {
    const int32_t level = SndGetChannelLevel();
    // Level 1 lets through loud rustles only; from level 2 quiet ones are played as well.
    if (level < 1 || (!loud && level < 2)) return;
    if (const uint32_t file = AvSoundRustleFile(kind, bits))
        pRelease(pPlayId(file, AvSoundFlags(loud), position, 0.0f));
}

void AvSoundPlaySwing(const Vector3* from, const Vector3* to, float duration, uint32_t loud) {
    const Vector3 at{from->x + 0.9f * (to->x - from->x), from->y + 0.9f * (to->y - from->y),
                     from->z + 0.9f * (to->z - from->z)};
    HSound sound = pPlayId(kSwingFile, AvSoundFlagsHeld(loud), &at, 0.0f);
    if (!sound) return;
    const float ms = (duration - 0.22f) * 1000.0f;
    // A duration of 0.5 gives about 280. Comparing as float first keeps a negative time from being
    // turned into an unsigned number; 100 is the least that is passed on.
    const uint32_t value = ms > 100.0f ? uint32_t(ms) : 100u;
    SndSetSoundParam(sound, AV_SOUND_PARAM_SWING_MS, value);
    SndDetachSound(sound);
    HandleClose(sound);
}

void AvSoundPlayFixed(uint32_t index, const Vector3* position, uint32_t loud) {
    ASSERT(index == 0);
    pRelease(pPlayId(kFixedFile, AvSoundFlags(loud), position, 0.0f));
}

HSound AvSoundPlayFile(const char16_t* name, const Vector3* position, uint32_t loud) {
    return SndPlay3d(name, AvSoundFlags(loud), position, 0.0f);
}

void AvSoundPlayModelEvent(HModel model, uint32_t eventIndex, const Vector3* position,
                           uint32_t loud) {
    if (!model || eventIndex >= 6) return;
    if (const char16_t* name = pModelSound(model, kModelEvents[eventIndex]))
        pRelease(SndPlay3d(name, AvSoundFlags(loud), position, 0.0f));
}

void AvSoundPlayEffect(uint32_t a, uint32_t bits, uint32_t c, const Vector3* position,
                       uint32_t loud) {
    HSound sound = pPlayId(kEffectFile, AvSoundFlagsHeld(loud), position, 0.0f);
    if (!sound) return;
    SndSetSoundParam(sound, AV_SOUND_PARAM_EFFECT_A, a);
    SndSetSoundParam(sound, AV_SOUND_PARAM_EFFECT_C, c);
    // The highest set bit is passed on: 0x12 gives 4. No bits at all give 0, the same as bit 0.
    uint32_t high = 0;
    for (uint32_t i = 0; i < 32; ++i)
        if (bits & (1u << i)) high = i;
    SndSetSoundParam(sound, AV_SOUND_PARAM_EFFECT_BIT, high);
    SndDetachSound(sound);
    HandleClose(sound);
}

// Results 8 to 14 are the classes with a file in kImpactDefault; the remaining damage types share
// 3, which has a row in kImpact.
uint32_t AvSoundDamageKind(uint32_t damageType) {
    switch (damageType) {
        case 3:
            return 9;
        case 4:
            return 12;
        case 5:
            return 13;
        case 6:
            return 8;
        case 7:
            return 10;
        case 8:
            return 14;
        case 11:
            return 11;
        default:
            return 3;
    }
}
