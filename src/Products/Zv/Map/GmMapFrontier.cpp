/*
 * Computes the influence field of the sites and turns its zero line into a textured band. The
 * setters raise dirty only when a value moves past its tolerance. TraceBorders samples Evaluate on
 * a grid, finds the sign changes between neighbours and links them into chains. BuildBand then
 * turns those chains into triangles, and GmMapFrontierReadSites supplies the sites from the
 * mission table.
 */
#include "Products/Zv/Map/GmMapFrontier.h"

#include <algorithm>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Products/Zv/Map/GmMapHelpers.h"
#include "client/game/ConstMission.h"

// The m_slope test lets the constructor's call through: its arguments equal the member defaults,
// and an early return would leave slope and offset at 0, so the far part would weigh nothing. The
// reciprocal of a is stored, so a must not be 0.
bool CFrontierField::SetFalloff(float a, float b, float c, float d) {
    ASSERTMSG(c > b, "GmMapFrontier: the far radius must exceed the near radius");
    if (std::fabs(1 / a - m_invNear) <= 0.01f && std::fabs(b - m_near) <= 0.01f &&
        std::fabs(c - m_far) <= 0.01f && std::fabs(d - m_bias) <= 0.0001f && m_slope != 0)
        return false;
    m_invNear = 1 / a;
    m_near = b;
    m_far = c;
    m_bias = d;
    // m_e is the near curve's weight at radius b, where the straight far part takes over without a
    // step. With a = 20, b = 500, c = 1000 it is 1/26, and the line falls from there to 0 at 1000.
    m_e = 1 / (b / a + 1);
    m_far2 = c * c;
    m_slope = m_e / (c - b);
    m_offset = m_slope * c;
    dirty = true;
    return true;
}

// Adds the site or replaces the one with this id; a move within 0.001 on both axes is ignored and
// does not trigger a rebuild.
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

// Returns false at or beyond the far radius and leaves the outputs untouched. The direction factor
// is the weight's rate of fall divided by r, so multiplying (p - site) by it gives a vector away
// from the site whose length is that rate.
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

// Sums weights and directions separately for own and rival sites. gs points away from own sites
// and go away from rivals; as go is subtracted, the result leans out of the own side, which is why
// BuildBand negates it.
FrontierSample CFrontierField::Evaluate(uint32_t kind, Vector2 p) const {
    float ws = 0, wo = 0;
    Vector2 gs{0, 0}, go{0, 0};
    for (const auto& [id, s] : m_sites) {
        const float dx = p.x - s.at.x, dy = p.y - s.at.y;
        const float d2 = dx * dx + dy * dy;
        // Skips distant sites before the root is taken.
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
    // Squashes each sum into 0 to 1, so many sites near 1 without reaching it: own weight 3
    // against rival weight 1 gives 0.75 - 0.5 = 0.25 before the bias.
    const float fs = 1 - 1 / (ws + 1), fo = 1 - 1 / (wo + 1);
    // A group without a site in reach adds a zero term rather than 0 / 0.
    const float ks = ws > 0 ? fs / ws : 0, ko = wo > 0 ? fo / wo : 0;
    return {fs - fo - m_bias, {ks * gs.x - ko * go.x, ks * gs.y - ko * go.y}, wo};
}

void CFrontierField::SetCellSize(float cell) {
    if (std::fabs(cell - m_cell) <= 0.01f) return;
    m_cell = cell;
    dirty = true;
}

void CFrontierField::SetAlphaRamp(float low, float high) {
    if (std::fabs(low - m_alphaLow) <= 0.01f && std::fabs(high - m_alphaHigh) <= 0.01f) return;
    m_alphaLow = low;
    m_alphaHigh = high;
    dirty = true;
}

// With low 1 and high 3, weight 2 gives 127. When both limits are equal, the two early returns
// catch every ordinary weight and the division by zero is not reached.
uint32_t CFrontierField::BandAlpha(float w) const {
    if (w <= m_alphaLow) return 0;
    if (w >= m_alphaHigh) return 255;
    return uint32_t(std::floor((w - m_alphaLow) / (m_alphaHigh - m_alphaLow) * 255));
}

// Works in four steps: sample the field, find crossings on grid edges, link the crossings within
// each cell, then walk the links. No sites or a cell size of 0 gives no chains.
std::vector<std::vector<CFrontierField::Node>> CFrontierField::TraceBorders(uint32_t kind) const {
    std::vector<std::vector<Node>> chains;
    if (m_sites.empty() || !(m_cell > 0)) return chains;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& [id, s] : m_sites) {
        x0 = std::min(x0, s.at.x), y0 = std::min(y0, s.at.y);
        x1 = std::max(x1, s.at.x), y1 = std::max(y1, s.at.y);
    }
    // Past the far radius a site weighs nothing, so this margin holds the whole field. One site
    // with radius 1000 and cell 100 gives 20 columns and 20 rows.
    x0 -= m_far, y0 -= m_far, x1 += m_far, y1 += m_far;
    const auto cols = uint32_t(std::ceil((x1 - x0) / m_cell));
    const auto rows = uint32_t(std::ceil((y1 - y0) / m_cell));
    // Samples at (i + 1, j + 1) cells from the box's corner; index 0 is the zero border.
    const uint32_t w = cols + 1;
    // Row 0 and column 0 keep value 0, so no product with them is negative and no crossing arises
    // there.
    std::vector<FrontierSample> grid(size_t(w) * (rows + 1), FrontierSample{0, {0, 0}, 0});
    for (uint32_t j = 1; j <= rows; ++j)
        for (uint32_t i = 1; i <= cols; ++i)
            grid[size_t(j) * w + i] =
                Evaluate(kind, {x0 + m_cell * float(i), y0 + m_cell * float(j)});
    auto at = [&](uint32_t i, uint32_t j) -> const FrontierSample& {
        return grid[size_t(j) * w + i];
    };
    // Crossings on the edges: vertical ones (between rows j - 1 and j at column i) and
    // horizontal ones (between columns i - 1 and i on row j).
    std::vector<Node> nodes;
    // Holds the node index of the crossing on the edge that ends at sample (i, j), or -1 for none.
    std::vector<int32_t> vEdge(grid.size(), -1), hEdge(grid.size(), -1);
    // Interpolates to where the value is 0: -1 and 3 give t = 0.25. The callers pass values of
    // opposite sign, so the divisor is not 0.
    auto cross = [&](const FrontierSample& a, const FrontierSample& b, Vector2 pa, Vector2 pb) {
        const float t = -a.value / (b.value - a.value);
        Node n;
        n.at = {pa.x + (pb.x - pa.x) * t, pa.y + (pb.y - pa.y) * t};
        n.direction = {a.direction.x + (b.direction.x - a.direction.x) * t,
                       a.direction.y + (b.direction.y - a.direction.y) * t};
        n.rivalWeight = a.rivalWeight + (b.rivalWeight - a.rivalWeight) * t;
        nodes.push_back(n);
        return int32_t(nodes.size() - 1);
    };
    for (uint32_t j = 1; j <= rows; ++j)
        for (uint32_t i = 1; i <= cols; ++i) {
            const FrontierSample& v = at(i, j);
            const Vector2 p{x0 + m_cell * float(i), y0 + m_cell * float(j)};
            if (v.value * at(i, j - 1).value < 0)
                vEdge[size_t(j) * w + i] = cross(at(i, j - 1), v, {p.x, p.y - m_cell}, p);
            if (v.value * at(i - 1, j).value < 0)
                hEdge[size_t(j) * w + i] = cross(at(i - 1, j), v, {p.x - m_cell, p.y}, p);
        }
    // Each cell pairs its crossings: two join; four join top with left and right with bottom.
    std::vector<std::vector<int32_t>> links(nodes.size());
    auto join = [&](int32_t a, int32_t b) {
        links[size_t(a)].push_back(b);
        links[size_t(b)].push_back(a);
    };
    for (uint32_t j = 1; j <= rows; ++j)
        for (uint32_t i = 1; i <= cols; ++i) {
            // The cell's lower right sample is (i, j), so its top and left edges are stored under
            // the neighbouring samples.
            const int32_t top = hEdge[size_t(j - 1) * w + i], left = vEdge[size_t(j) * w + i - 1];
            const int32_t right = vEdge[size_t(j) * w + i], bottom = hEdge[size_t(j) * w + i];
            int32_t e[4];
            uint32_t n = 0;
            for (int32_t c : {top, left, right, bottom})
                if (c >= 0) e[n++] = c;
            // A corner of exactly 0 can leave a single crossing, which joins nothing and ends its
            // chain here.
            if (n == 2) join(e[0], e[1]);
            if (n == 4) join(top, left), join(right, bottom);
        }
    // Walk the chains: open ones from an end, then the loops.
    std::vector<bool> used(nodes.size(), false);
    // Follows unused links without stepping straight back. The start may be met again only once
    // the chain has more than two nodes; it is then appended a second time to close the loop.
    auto walk = [&](int32_t start) {
        std::vector<Node> chain;
        int32_t prev = -1, cur = start;
        while (cur >= 0 && !used[size_t(cur)]) {
            used[size_t(cur)] = true;
            chain.push_back(nodes[size_t(cur)]);
            int32_t next = -1;
            for (int32_t l : links[size_t(cur)])
                if (l != prev && (!used[size_t(l)] || (l == start && chain.size() > 2))) {
                    next = l;
                    break;
                }
            if (next == start) {
                chain.push_back(nodes[size_t(start)]);
                break;
            }
            prev = cur;
            cur = next;
        }
        if (chain.size() >= 2) chains.push_back(std::move(chain));
    };
    // Ends must go first: starting in the middle of an open chain would split it in two. What is
    // left for the second pass is loops.
    for (size_t k = 0; k < nodes.size(); ++k)
        if (!used[k] && links[k].size() == 1) walk(int32_t(k));
    for (size_t k = 0; k < nodes.size(); ++k)
        if (!used[k] && !links[k].empty()) walk(int32_t(k));
    return chains;
}

void CFrontierField::BuildBand(const std::vector<std::vector<Node>>& chains, float uScale,
                               std::vector<BandVertex>* vertices,
                               std::vector<uint16_t>* indices) const {
    vertices->clear();
    indices->clear();
    vertices->reserve(chains.size() * 100);
    struct Point {
        Vector2 node, inner, middle;
        uint32_t colour;
    };
    // The inner point lies 32 units against the field direction, inside the own side. A zero
    // direction leaves the inner point on the node, so the band has no width there.
    auto point = [&](const Node& n) {
        Point p;
        p.node = n.at;
        Vector2 o{0, 0};
        const float len = std::sqrt(n.direction.x * n.direction.x + n.direction.y * n.direction.y);
        if (len > 0) o = {n.direction.x / len * -32, n.direction.y / len * -32};
        p.inner = {n.at.x + o.x, n.at.y + o.y};
        p.middle = {n.at.x + o.x / 2, n.at.y + o.y / 2};
        p.colour = BandAlpha(n.rivalWeight) << 24 | 0xFFFFFFu;
        return p;
    };
    auto dist = [](Vector2 a, Vector2 b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
    };
    auto emit = [&](const Point& p, float u) {
        vertices->push_back({p.inner.x, p.inner.y, 0, p.colour, u, 1.0f});
        vertices->push_back({p.node.x, p.node.y, 0, p.colour, u, 0.0f});
    };
    for (const std::vector<Node>& chain : chains) {
        float u = 0;
        bool restart = true;
        for (size_t k = 0; k + 1 < chain.size(); ++k) {
            // Indices are 16 bits and a segment adds up to four vertices; at the limit the rest of
            // the band is left out.
            if (vertices->size() + 4 > 65535) return;
            const Point a = point(chain[k]), b = point(chain[k + 1]);
            // Keeps u small by whole numbers. The restart writes a's vertices again with the new
            // u; sharing the old ones would stretch the texture back over 1000 units.
            if (u > 1000) u -= 1000, restart = true;
            if (u < -1000) u += 1000, restart = true;
            const Vector2 borderMid{(a.node.x + b.node.x) / 2, (a.node.y + b.node.y) / 2};
            const Vector2 innerMid{(a.inner.x + b.inner.x) / 2, (a.inner.y + b.inner.y) / 2};
            const float across = dist(borderMid, innerMid);
            // Length along the band's middle line over its width: a 64-unit segment of a 32-unit
            // band advances u by 2 when uScale is 1.
            const float step = across > 0 ? dist(a.middle, b.middle) / across * uScale : 0;
            // A segment transparent at both ends is not drawn, but u still advances so the texture
            // keeps its place after the gap.
            if ((a.colour >> 24) == 0 && (b.colour >> 24) == 0) {
                u += step;
                restart = true;
                continue;
            }
            if (restart) emit(a, u);
            restart = false;
            u += step;
            emit(b, u);
            // The last four vertices are a's inner and border points, then b's. For the first
            // segment the triangles are 0 1 2 and 2 1 3.
            const auto n = uint16_t(vertices->size());
            for (uint16_t d : {4, 3, 2, 2, 3, 1}) indices->push_back(uint16_t(n - d));
        }
    }
}

// Touches only the ids listed for this world, so sites read from another world stay. A map without
// a side (4) loses its site, while a row with a zero coordinate is skipped and keeps any earlier
// one.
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
