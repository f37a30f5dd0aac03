/*
 * Turns perf graph descriptions and samples into vertex lists in back-buffer pixels, ready for a
 * back end to draw. Describing a graph copies its texts and colours and marks it for layout; the
 * layout sizes one row of points per series and rebuilds the lines and label quads; a sample then
 * moves one point in each row. Samples that arrive before the first successful layout are dropped,
 * because the rows are still empty. A toggle flip changes only the mask and the dirty flag, and
 * the next layout shows it.
 */
#include "Engine/graphics/GrPerfHud.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGrid = 0xFF7F7F7Fu;
constexpr uint32_t kToggleOff = 0xFFC0C0C0u;
// The legend and toggle boxes run from W - 124 to W - 4, which makes them 120 pixels wide.
constexpr uint32_t kLegendInset = 124;
// One toggle per bit of the 32-bit mask; the clamp to this count keeps the shift by toggle index
// below 32.
constexpr uint32_t kMaxToggles = 32;

std::u16string pWiden(const char* s) {
    std::u16string out;
    // Going through unsigned char keeps a byte of 0x80 or above from being sign-extended to
    // 0xFFxx.
    for (; *s; ++s) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
    return out;
}

void pLine(PerfHudGraph* g, float x0, float y0, float x1, float y1, uint32_t color) {
    g->lines.push_back({x0, y0, 0.0f, 1.0f, color});
    g->lines.push_back({x1, y1, 0.0f, 1.0f, color});
}

void pBox(PerfHudGraph* g, float left, float top, float right, float bottom, uint32_t color) {
    pLine(g, left, top, right, top, color);
    pLine(g, right, top, right, bottom, color);
    pLine(g, right, bottom, left, bottom, color);
    pLine(g, left, bottom, left, top, color);
}

// The tick of a set toggle inside its square.
void PerfHudAddTick(PerfHudGraph* g, float x0, float y0, float x1, float y1) {
    // y grows downwards: in a 16-pixel square at 0, 0 the stroke runs from (1, 8) down to (5.33,
    // 14) and then up to (15, 1).
    const float middle = (y0 + y1) * 0.5f;
    const float bend = x0 + (x1 - x0) / 3.0f;
    pLine(g, x0 + 1, middle, bend, y1 - 2, kWhite);
    pLine(g, bend, y1 - 2, x1 - 1, y0 + 1, kWhite);
}

// A 128 x 16 quad at (x, y) showing line `line` of the set's texture.
void PerfHudAddLabel(PerfHudGraph* g, uint32_t set, uint32_t line, float x, float y,
                     uint32_t color) {
    const float h =
        static_cast<float>(PerfHudTextHeight(static_cast<uint32_t>(g->text[set].size())));
    const float v0 = static_cast<float>(line * kPerfHudLineHeight) / h;
    const float v1 = static_cast<float>((line + 1) * kPerfHudLineHeight) / h;
    const float w = static_cast<float>(kPerfHudTextWidth);
    const float lh = static_cast<float>(kPerfHudLineHeight);
    const PerfHudTexVertex c[4] = {{x, y, 0, 1, color, 0, v0},
                                   {x + w, y, 0, 1, color, 1, v0},
                                   {x, y + lh, 0, 1, color, 0, v1},
                                   {x + w, y + lh, 0, 1, color, 1, v1}};
    for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u}) g->quads[set].push_back(c[i]);
}

}  // namespace

uint32_t PerfHudTextHeight(uint32_t lines) {
    // An empty set counts as one line, so the height never falls below 16; three lines need 48 and
    // get 64.
    uint32_t need = kPerfHudLineHeight * (lines ? lines : 1);
    uint32_t h = 1;
    while (h < need) h <<= 1;
    return h;
}

std::u16string PerfHudValueLabel(const float range[2], uint32_t k) {
    const float span = range[1] - range[0];
    const float value = range[0] + static_cast<float>(k) * 0.1f * span;
    char buf[64];
    // A span of 100 leaves remainder 0 and prints whole numbers; a span of 25 leaves 5 and prints
    // two decimals, so its first label is 2.50.
    const bool whole = std::fmod(static_cast<double>(span), 10.0) < 0.01;
    std::snprintf(buf, sizeof(buf), whole ? "%0.0f" : "%0.2f", static_cast<double>(value));
    buf[16] = '\0';  // 16 characters at most
    return pWiden(buf);
}

void PerfHudGraphDescribe(PerfHudGraph* g, uint32_t id, const char16_t* title, uint32_t seriesCount,
                          const char16_t* const* seriesNames, const uint32_t* colours,
                          const float range[2], uint32_t toggleCount,
                          const char16_t* const* toggleNames, uint32_t toggleMask) {
    g->id = id;
    g->seriesCount = seriesCount;
    g->colours.assign(colours, colours + seriesCount);
    g->range[0] = range[0];
    g->range[1] = range[1];
    // The text loop below uses the clamped count, so toggle names past the 32nd are never read.
    g->toggleCount = toggleCount < kMaxToggles ? toggleCount : kMaxToggles;
    g->toggleMask = toggleMask;
    g->text[PERFHUD_TITLES] = {title ? title : u"", u"Legend", u"Toggles"};
    g->text[PERFHUD_VALUES].clear();
    for (uint32_t k = 1; k <= 10; ++k)
        g->text[PERFHUD_VALUES].push_back(PerfHudValueLabel(range, k));
    g->text[PERFHUD_SERIES].clear();
    for (uint32_t i = 0; i < seriesCount; ++i)
        g->text[PERFHUD_SERIES].push_back(seriesNames && seriesNames[i] ? seriesNames[i] : u"");
    g->text[PERFHUD_TOGGLES].clear();
    for (uint32_t i = 0; i < g->toggleCount; ++i)
        g->text[PERFHUD_TOGGLES].push_back(toggleNames && toggleNames[i] ? toggleNames[i] : u"");
    g->series.assign(seriesCount, {});
    g->cursor = 0;
    // No accepted buffer has width 0, so clearing the size makes the next layout take its resize
    // path, the only place where the emptied series rows get their points back.
    g->width = g->height = 0;
    g->dirty = 1;
}

void PerfHudSample(PerfHudGraph* g, const float* samples) {
    if (g->series.empty() || g->series[0].empty() || g->cursor >= g->series[0].size()) return;
    const float top = g->rect[3], bottom = g->rect[1];
    for (uint32_t i = 0; i < g->seriesCount; ++i) {
        // With range 0 to 100, top 96 and bottom 384, a sample of 25 gives t 0.25 and y 312.
        float t = (samples[i] - g->range[0]) / (g->range[1] - g->range[0]);
        // An empty range with a sample equal to it divides 0 by 0. This test has to come before
        // the clamp, since NaN fails both comparisons there and would reach the vertex.
        if (std::isnan(t)) t = 1.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        g->series[i][g->cursor].y = top + (1.0f - t) * (bottom - top);
    }
    // All series share one cursor, so it moves once per call, after every row has been written.
    if (++g->cursor >= g->series[0].size()) g->cursor = 0;
}

bool PerfHudLayout(PerfHudGraph* g, uint32_t W, uint32_t H) {
    // The graph needs two points per series and the title row above it;
    // smaller buffers would wrap the unsigned sizes below.
    const uint32_t h = 60 * H / 100;
    // A height of 480 gives a graph 288 pixels high with 96 above and below it.
    const uint32_t top = (H - h) / 2;
    // Returning before any field changes leaves the dirty flag set, so the layout still happens
    // once the buffer is large enough.
    if (W < kPerfHudSideWidth + 4 || top < kPerfHudLineHeight) return false;
    const bool resized = W != g->width || H != g->height;
    if (!resized && !g->dirty) return true;
    g->dirty = 0;
    const float left = 4.0f;
    const float right = static_cast<float>(W - kPerfHudSideWidth) + 4.0f;
    const float ftop = static_cast<float>(top);
    const float bottom = static_cast<float>(top + h);
    g->rect[0] = left;
    g->rect[1] = bottom;
    g->rect[2] = right;
    g->rect[3] = ftop;
    // Only a new size resets the points to the bottom line; a layout caused by a toggle keeps the
    // curve drawn so far.
    if (resized) {
        g->width = W;
        g->height = H;
        // Points lie two pixels apart: a width of 640 gives 224 of them, at x 4 to 450.
        const uint32_t n = (W - kPerfHudSideWidth) / 2;
        for (uint32_t i = 0; i < g->seriesCount; ++i) {
            std::vector<PerfHudVertex>& s = g->series[i];
            s.resize(n);
            for (uint32_t k = 0; k < n; ++k)
                s[k] = {left + 2.0f * static_cast<float>(k), bottom, 0.0f, 1.0f, g->colours[i]};
        }
        // A shorter sweep restarts at the left edge.
        if (g->cursor >= n) g->cursor = 0;
    }
    // The lists are appended to from here on, so leftovers from the last layout would be drawn
    // twice.
    g->lines.clear();
    for (auto& q : g->quads) q.clear();
    pBox(g, left, ftop, right, bottom, kWhite);
    for (uint32_t k = 1; k <= 9; ++k) {
        const float y = ftop + static_cast<float>(k) * 0.1f * (bottom - ftop);
        pLine(g, left + 1.0f, y, right, y, kGrid);
    }
    for (uint32_t i = 0; i < 10; ++i) {
        const float y = std::floor(ftop + static_cast<float>(i) * 0.1f * (bottom - ftop)) - 8.0f;
        PerfHudAddLabel(g, PERFHUD_VALUES, 9 - i, std::floor(right) + 1.0f, y, kWhite);
    }
    const float boxLeft = static_cast<float>(W - kLegendInset);
    const float boxRight = static_cast<float>(W - 4);
    const float legendBottom = ftop + static_cast<float>(kPerfHudLineHeight * g->seriesCount);
    pBox(g, boxLeft, ftop, boxRight, legendBottom, kWhite);
    for (uint32_t i = 0; i < g->seriesCount; ++i)
        PerfHudAddLabel(g, PERFHUD_SERIES, i, std::floor(boxLeft) + 2.0f,
                        std::floor(ftop) + static_cast<float>(16 * i), g->colours[i]);
    // The gap of 20 pixels holds the 16-pixel "Toggles" title above the box.
    const float toggleTop = legendBottom + 20.0f;
    const float toggleBottom = toggleTop + static_cast<float>(20 * g->toggleCount);
    if (g->toggleCount) {
        pBox(g, boxLeft, toggleTop, boxRight, toggleBottom, kWhite);
        for (uint32_t i = 0; i < g->toggleCount; ++i) {
            const float y = std::floor(toggleTop) + 2.0f + static_cast<float>(20 * i);
            const float x0 = boxLeft + 2.0f, x1 = boxLeft + 18.0f;
            pBox(g, x0, y, x1, y + 16.0f, kWhite);
            const bool on = (g->toggleMask >> i) & 1u;
            if (on) PerfHudAddTick(g, x0, y, x1, y + 16.0f);
            PerfHudAddLabel(g, PERFHUD_TOGGLES, i, std::floor(boxLeft) + 20.0f, y,
                            on ? kWhite : kToggleOff);
        }
    }
    PerfHudAddLabel(g, PERFHUD_TITLES, 0, std::floor(left), std::floor(ftop) - 16.0f, kWhite);
    PerfHudAddLabel(g, PERFHUD_TITLES, 1, std::floor(boxLeft), std::floor(ftop) - 16.0f, kWhite);
    if (toggleBottom > toggleTop)
        PerfHudAddLabel(g, PERFHUD_TITLES, 2, std::floor(boxLeft), std::floor(toggleTop) - 16.0f,
                        kWhite);
    return true;
}

void PerfHudSelect(PerfHud* hud, bool forward) {
    const uint32_t n = static_cast<uint32_t>(hud->graphs.size());
    // The list must have at least one slot, which the empty slot 0 provides; otherwise the modulo
    // below divides by zero. A stale index restarts at 0.
    const uint32_t start = hud->current < n ? hud->current : 0;
    uint32_t i = start;
    do {
        if (forward)
            i = (i + 1) % n;
        else
            i = i == 0 ? n - 1 : i - 1;
    } while (hud->graphs[i] == nullptr && i != start);
    // The scan stops after one full turn. With slots {null, A, null, B} and 3 current, forward
    // passes 0 and stops at 1; with no graph left the index becomes 0.
    hud->current = hud->graphs[i] ? i : 0;
}

int32_t PerfHudToggleBit(uint32_t ch) {
    if (ch >= '0' && ch <= '9') return static_cast<int32_t>(ch - '0');
    // 'a' is bit 10 and 'v' bit 31; 'w' to 'z' wrap round to bits 0 to 3, which they share with
    // '0' to '3'.
    if (ch >= 'a' && ch <= 'z') return static_cast<int32_t>((ch - 87) % 32);
    return -1;
}

bool PerfHudToggle(PerfHud* hud, uint32_t ch) {
    const int32_t bit = PerfHudToggleBit(ch);
    if (bit < 0 || hud->current >= hud->graphs.size() || hud->graphs[hud->current] == nullptr)
        return false;
    PerfHudGraph* g = hud->graphs[hud->current];
    g->toggleMask ^= 1u << bit;
    g->dirty = 1;
    return true;
}

PerfHudGraph* PerfHudRemove(PerfHud* hud, uint32_t id) {
    if (id >= hud->graphs.size() || hud->graphs[id] == nullptr) return nullptr;
    PerfHudGraph* g = hud->graphs[id];
    // The slot is emptied before the selection moves, so the search cannot settle on the removed
    // graph. The slot itself stays, because the other graphs are indexed by id.
    hud->graphs[id] = nullptr;
    if (hud->current == id) PerfHudSelect(hud, true);
    return g;
}
