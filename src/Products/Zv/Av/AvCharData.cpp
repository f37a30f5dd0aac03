/*
 * Keeps one record per agent id in a function-local map and moves each record's energy and health
 * over time. AvCharDataGet creates a missing record, while AvCharDataFind and the getters built on
 * it never add one. The map owns the records through unique_ptr and no entry is erased singly, so
 * a returned pointer holds until AvCharDataShutdown. Vitals are fractions, so AvVitalSetMaximum
 * converts them when the maximum changes.
 */
#include "Products/Zv/Av/AvCharData.h"

#include <map>
#include <memory>

namespace {

float pClamp(float value, float addend) {
    float out;
    AvClampFraction(&out, nullptr, value, addend);
    return out;
}

struct AvCharDataState {
    std::map<uint32_t, std::unique_ptr<IAgentView::CCharData>> records;
};

AvCharDataState& pState() {
    static AvCharDataState state;
    return state;
}

}  // namespace

void AvVitalInit(AvVital* v) { *v = {0.0f, 0.0f, 1.0f, 1.0f, 0}; }

void AvVitalAdvance(AvVital* v, float elapsed) {
    if (v->rate != 0.0f) v->target = pClamp(v->target, v->rate * elapsed);
    if (v->currentRate != 0.0f) v->current = pClamp(v->current, v->currentRate * elapsed);
}

void AvVitalSetMaximum(AvVital* v, uint32_t maximum) {
    if (maximum == 0) {
        AvVitalInit(v);
        return;
    }
    const uint32_t old = v->maximum;
    // A new maximum shifts the absolute amount by the same difference: half of 100 raised to 120
    // becomes 50 + 20 = 70, stored as 70/120. The first maximum after 0 leaves the fractions
    // alone.
    if (old != 0 && old != maximum) {
        const float o = float(old), n = float(maximum);
        for (float* f : {&v->current, &v->target}) {
            float amount = *f * o;
            if (maximum > old) {
                amount += n - o;
                if (amount > n) amount = n;
            } else {
                amount -= o - n;
            }
            *f = amount / n;
        }
        // Rates are fractions per second, so they shrink as the maximum grows, keeping points per
        // second equal: 0.1 of 100 becomes 0.05 of 200.
        v->currentRate *= o / n;
        v->rate *= o / n;
    }
    v->maximum = maximum;
}

float AvVitalShown(const AvVital* v) { return v->current < v->target ? v->current : v->target; }

void AvClampFraction(float* out, float* change, float value, float addend) {
    float sum = value + addend;
    if (sum > 1.0f) sum = 1.0f;
    // A value already below zero may rise but not sink: -0.2 with addend -0.1 stays -0.2, and the
    // change is 0.
    const float floor = value < 0.0f ? value : 0.0f;
    if (sum < floor) sum = floor;
    *out = sum;
    if (change) *change = sum - value;
}

IAgentView::CCharData* AvCharDataGet(uint32_t agentId) {
    auto& slot = pState().records[agentId];
    if (!slot) slot = std::make_unique<IAgentView::CCharData>();
    return slot.get();
}

IAgentView::CCharData* AvCharDataFind(uint32_t agentId) {
    auto& records = pState().records;
    auto it = records.find(agentId);
    return it == records.end() ? nullptr : it->second.get();
}

void AvCharDataAdvance(float elapsed) {
    for (auto& [id, data] : pState().records) {
        if (id == 0) continue;
        AvVitalAdvance(&data->energy, elapsed);
        AvVitalAdvance(&data->health, elapsed);
    }
}

void AvCharDataReset(IAgentView::CCharData* d) {
    d->guildId = 0;
    d->primaryProfession = d->secondaryProfession = 0;
    d->teamColor = 0;
    d->flags = 0;
    d->level = 255;
    AvVitalInit(&d->energy);
    AvVitalInit(&d->health);
}

uint32_t AvCharDataExists(uint32_t agentId) {
    const IAgentView::CCharData* d = AvCharDataFind(agentId);
    return d && d->level != 255 ? 1u : 0u;
}

uint32_t AvCharDataGetLevel(uint32_t agentId) {
    const IAgentView::CCharData* d = AvCharDataFind(agentId);
    return d ? d->level : 255u;
}

uint32_t AvCharDataGetFlags(uint32_t agentId) {
    const IAgentView::CCharData* d = AvCharDataFind(agentId);
    return d ? d->flags : 0u;
}

uint32_t AvCharDataGetCount() { return uint32_t(pState().records.size()); }

void AvCharDataShutdown() { pState().records.clear(); }
