#pragma once
// The frontier's influence field: every outpost of a world with a side is a
// site whose influence falls off with distance; the border of a side lies
// where its own influence equals its rivals'. Map units, y up.
//
//   CFrontierField f;
//   f.SetFalloff(20, 500, 1000, 0);
//   f.SetSite(mapId, side, {x, -y});
//   FrontierSample s = f.Evaluate(0, p);   // s.value crosses 0 at the border

#include <cstdint>
#include <map>
#include <vector>

#include "Base/rtl/RtlMath.h"

struct FrontierSample {
    float value;        // own minus rival field, less the bias
    Vector2 direction;  // the field's direction (into the own side)
    float rivalWeight;  // summed weight of the rival sites
};

class CFrontierField {
public:
    CFrontierField() { SetFalloff(1, 0, 1000, 0); }

    // farRadius must exceed nearRadius. Returns whether anything changed.
    bool SetFalloff(float nearScale, float nearRadius, float farRadius, float bias);
    bool SetSite(uint32_t id, uint32_t kind, Vector2 at);
    bool RemoveSite(uint32_t id);
    uint32_t SiteCount() const { return uint32_t(m_sites.size()); }

    // The weight of one site at distance r and the factor that turns (p - s) into its direction.
    bool Weight(float r, float* w, float* directionScale) const;
    FrontierSample Evaluate(uint32_t kind, Vector2 p) const;

    // Cell size of the sampling grid and the rival weights over which a band fades in.
    void SetCellSize(float cell);
    void SetAlphaRamp(float low, float high);

    // The border of a kind (value 0) as chains of crossing nodes, each in walking order;
    // a closed loop repeats its first node at the end.
    struct Node {
        Vector2 at;
        Vector2 direction;
        float rivalWeight;
    };
    std::vector<std::vector<Node>> TraceBorders(uint32_t kind) const;

    // The band 32 units wide along the border on the kind's own side: vertices
    // {x, y, 0, ARGB, u, v} and triangles; uScale stretches the texture along it.
    struct BandVertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    void BuildBand(const std::vector<std::vector<Node>>& chains, float uScale,
                   std::vector<BandVertex>* vertices, std::vector<uint16_t>* indices) const;
    uint32_t BandAlpha(float rivalWeight) const;

    // Set by every change, cleared by the owner once it rebuilt its bands.
    bool dirty = true;

private:
    struct Site {
        uint32_t kind;
        Vector2 at;
    };
    std::map<uint32_t, Site> m_sites;
    float m_invNear = 1, m_near = 0, m_far = 1000, m_bias = 0;
    float m_far2 = 1e6f, m_slope = 0, m_offset = 0, m_e = 1;
    float m_cell = 100, m_alphaLow = 0, m_alphaHigh = 0;
};

// Reads the outposts of a world into the field (world 2 only has sides).
void GmMapFrontierReadSites(uint32_t world, CFrontierField* field);
