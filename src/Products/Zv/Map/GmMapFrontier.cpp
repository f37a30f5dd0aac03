#include "Products/Zv/Map/GmMapFrontier.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Products/Zv/Map/GmMapHelpers.h"
#include "client/game/ConstMission.h"

bool CFrontierField::SetFalloff(float a, float b, float c, float d) {
    ASSERTMSG(c > b, "GmMapFrontier: the far radius must exceed the near radius");
    if (std::fabs(1 / a - m_invNear) <= 0.01f && std::fabs(b - m_near) <= 0.01f &&
        std::fabs(c - m_far) <= 0.01f && std::fabs(d - m_bias) <= 0.0001f && m_slope != 0)
        return false;
    m_invNear = 1 / a;
    m_near = b;
    m_far = c;
    m_bias = d;
    m_e = 1 / (b / a + 1);
    m_far2 = c * c;
    m_slope = m_e / (c - b);
    m_offset = m_slope * c;
    dirty = true;
    return true;
}

bool CFrontierField::SetSite(uint32_t id, uint32_t kind, Vector2 at) {
    auto it = m_sites.find(id);
    if (it != m_sites.end() && it->second.kind == kind &&
        std::fabs(it->second.at.x - at.x) <= 0.001f && std::fabs(it->second.at.y - at.y) <= 0.001f)
        return false;
    m_sites[id] = {kind, at};
    dirty = true;
    return true;
}

bool CFrontierField::RemoveSite(uint32_t id) {
    if (!m_sites.erase(id)) return false;
    dirty = true;
    return true;
}

bool CFrontierField::Weight(float r, float* w, float* directionScale) const {
    if (!(r * r < m_far2)) return false;
    if (r < m_near) {
        *w = 1 / (r * m_invNear + 1);
        // On the site itself the direction is undefined: it contributes none.
        *directionScale = r > 0 ? *w * *w * m_invNear / r : 0;
    } else {
        *w = m_offset - r * m_slope;
        *directionScale = r > 0 ? m_slope / r : 0;
    }
    return true;
}

FrontierSample CFrontierField::Evaluate(uint32_t kind, Vector2 p) const {
    float ws = 0, wo = 0;
    Vector2 gs{0, 0}, go{0, 0};
    for (const auto& [id, s] : m_sites) {
        const float dx = p.x - s.at.x, dy = p.y - s.at.y;
        const float d2 = dx * dx + dy * dy;
        if (!(d2 < m_far2)) continue;
        float w = 0, k = 0;
        if (!Weight(std::sqrt(d2), &w, &k)) continue;
        if (s.kind == kind) {
            ws += w;
            gs = {gs.x + dx * k, gs.y + dy * k};
        } else {
            wo += w;
            go = {go.x + dx * k, go.y + dy * k};
        }
    }
    const float fs = 1 - 1 / (ws + 1), fo = 1 - 1 / (wo + 1);
    // A group without a site in reach adds a zero term rather than 0 / 0.
    const float ks = ws > 0 ? fs / ws : 0, ko = wo > 0 ? fo / wo : 0;
    return {fs - fo - m_bias, {ks * gs.x - ko * go.x, ks * gs.y - ko * go.y}, wo};
}

void GmMapFrontierReadSites(uint32_t world, CFrontierField* field) {
    if (world >= 6) return;
    uint32_t count = 0;
    const uint32_t* maps = ConstMissionGetWorldMaps(world, &count);
    for (uint32_t i = 0; maps && i < count; ++i) {
        const uint32_t id = maps[i];
        if (id >= CONST_MAP_COUNT) continue;
        const ConstMapRow* row = ConstMissionGetMap(id);
        if (!row || !row[16] || !row[17]) continue;
        const uint32_t kind = MapGetFactionSide(id);
        if (kind == 4)
            field->RemoveSite(id);
        else
            field->SetSite(id, kind, {float(row[16]), -float(row[17])});
    }
}
