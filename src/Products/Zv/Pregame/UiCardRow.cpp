/*
 * Moves a row of cards along a curved path and tracks which one is selected. Each card's place is
 * a path parameter t, derived from its index, the card count and a scroll spring shared by the
 * row; only cards with t from 0 to 1 are on the path. UiCardRowInit has to succeed first, since
 * the other calls rely on its params and host. UiCardRowUpdate then advances the springs,
 * positions and highlights once per frame, while clicks and keys end in UiCardRowChoose, which
 * tells the host and sets the scroll target that later updates approach.
 */
#include "Products/Zv/Pregame/UiCardRow.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"

namespace {

constexpr float kPi = 3.14159265f;
// tan(37.5 degrees) / 2: the view shows at least 2 units of width and 1.2
// card heights at the origin's depth.
constexpr float kHalfTan = 0.3836635f;
constexpr float kFov75 = 1.3089969f;

uint32_t pCount(const UiCardRow* row) { return row->cards.Count(); }

bool pPlaced(float t) { return t >= 0.0f && t <= 1.0f; }

bool pEnabled(const UiCardRow* row, uint32_t i) {
    return (row->cards[i].flags & UI_CARD_ENABLED) != 0;
}

Vector3 pAdd(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 pScale(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// Derives the view width, the horizontal field of view and the path from the aspect. With
// cardHeight 1, k is 1.2: an aspect of 1 keeps the width at 2, while an aspect of 2 gives 2.4, so
// that the height stays 1.2. Both branches meet at a width of 2, where the field of view is 75
// degrees.
void pCameraAndPath(UiCardRow* row, float width, float height) {
    const UiCardSelectParams& p = row->params;
    const float a = width / height;
    const float k = 1.2f * p.cardHeight;
    if (2.0f / a <= k) {
        row->viewWidth = a * k;
        row->fovX = 2.0f * std::atan(kHalfTan * row->viewWidth);
    } else {
        row->viewWidth = 2.0f;
        row->fovX = kFov75;
    }
    const uint32_t n = row->pathCount;
    // The path ends lie half a card beyond the view's half-width, so cards enter and leave at the
    // sides.
    const float r = (p.cardWidth + row->viewWidth) * 0.5f;
    for (uint32_t i = 0; i < n; ++i) {
        // Runs from 0 to pi, so x goes from -r to r. The divisor is at least 1 because
        // UiCardRowInit demands three visible cards, hence two points.
        const float angle = float(i) / float(n - 1) * kPi;
        row->pathPoints[i] = {-std::cos(angle) * r, 0.0f,
                              p.depthEnds + std::sin(angle) * (p.depthMiddle - p.depthEnds) * r};
    }
}

// Among count cards starting after start (wrapping, start itself last), the
// first enabled one stepping by dir (+1 or -1); UI_CARD_NONE when none.
uint32_t pFindEnabled(const UiCardRow* row, int64_t start, int64_t dir) {
    const int64_t n = pCount(row);
    for (int64_t k = 1; k <= n; ++k) {
        // The second modulo keeps the index positive: with n = 5, start 0 and dir -1, the first
        // step gives (-1 + 5) % 5 = 4. At k = n the search is back at start. An empty row skips
        // the loop, so nothing is divided by zero.
        const uint32_t j = uint32_t(((start + dir * k) % n + n) % n);
        if (pEnabled(row, j)) return j;
    }
    return UI_CARD_NONE;
}

}  // namespace

uint32_t UiCardRowInit(UiCardRow* row, const UiCardSelectParams* params, CUiCardRowHost* host) {
    ASSERT(row != nullptr && params != nullptr);
    // The path has one point fewer than there are visible cards, so these bounds keep pathCount
    // between 2 and UI_CARD_PATH_MAX. A refused call leaves the row untouched.
    if (host == nullptr || params->visibleCount < 3 ||
        params->visibleCount > UI_CARD_PATH_MAX + 1) {
        LogPrintfA(kLogError, "UiCardRow: %u visible cards refused (3 to %u)", params->visibleCount,
                   UI_CARD_PATH_MAX + 1);
        return 0;
    }
    row->params = *params;
    row->host = host;
    row->cards.Free();
    row->viewSize[0] = row->viewSize[1] = 0.0f;
    row->pathCount = params->visibleCount - 1;
    row->pointer[0] = row->pointer[1] = 0.0f;
    row->pointerInside = 0;
    row->selected = UI_CARD_NONE;
    row->scroll = {0.5f, 0.0f, 0.0f, 0.0f};
    row->updateState = 0;
    row->introClock = 0.0f;
    // A square view stands in until UiCardRowLayout supplies the real size.
    pCameraAndPath(row, 1.0f, 1.0f);
    return 1;
}

void UiCardRowShutdown(UiCardRow* row) {
    row->cards.Free();
    row->host = nullptr;
}

void UiCardRowLayout(UiCardRow* row, float width, float height) {
    row->viewSize[0] = width;
    row->viewSize[1] = height;
    // The negated comparisons also catch NaN. An unusable size is still stored, but the camera and
    // path keep their last good values; UiCardRowCaptionBox tests the stored size itself.
    if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height))
        return;
    pCameraAndPath(row, width, height);
}

// Centres the row on t = 0.5, with neighbours 1 / (visibleCount - 1) apart. With 5 visible, 3
// cards and no scroll, the cards sit at 0.25, 0.5 and 0.75. The result may lie outside 0 to 1, so
// test it before passing it to UiCardRowPathEval.
float UiCardRowPosition(const UiCardRow* row, int32_t index) {
    const float v1 = float(row->params.visibleCount - 1);
    const float n = float(pCount(row));
    return 0.5f - (n - 1.0f) * 0.5f / v1 + float(index) / v1 + row->scroll.value;
}

// Catmull-Rom interpolation through the path points, with the neighbour indices clamped at both
// ends. The tangent is the derivative within the segment and is not normalised. Where t falls
// exactly on a point, i0 equals i1 and s is 0, so the position is that point; at t = 0 all four
// indices are 0 and the tangent is zero.
void UiCardRowPathEval(const UiCardRow* row, float t, Vector3* position, Vector3* tangent) {
    ASSERT(pPlaced(t));
    const uint32_t n = row->pathCount;
    const float f = float(n - 1) * t;
    const uint32_t i0 = uint32_t(std::floor(f));
    const uint32_t i1 = uint32_t(std::ceil(f));
    ASSERT(i0 < n && i1 < n);
    const uint32_t i2 = i1 + 1 < n ? i1 + 1 : i1;
    const uint32_t im = i0 == 0 ? 0 : i0 - 1;
    const float s = f - float(i0);
    const Vector3* P = row->pathPoints;
    const Vector3 c3 = pScale(
        pAdd(pAdd(pScale(P[im], -1.0f), pScale(P[i0], 3.0f)), pAdd(pScale(P[i1], -3.0f), P[i2])),
        0.5f);
    const Vector3 c2 =
        pAdd(pAdd(P[im], pScale(P[i0], -2.5f)), pAdd(pScale(P[i1], 2.0f), pScale(P[i2], -0.5f)));
    const Vector3 c1 = pScale(pAdd(P[i1], pScale(P[im], -1.0f)), 0.5f);
    const Vector3 c0 = P[i0];
    *position = pAdd(c0, pScale(pAdd(c1, pScale(pAdd(c2, pScale(c3, s)), s)), s));
    *tangent = pAdd(c1, pScale(pAdd(pScale(c2, 2.0f), pScale(c3, 3.0f * s)), s));
}

// Because the row is centred, each added card shifts the earlier ones half a step to the left.
void UiCardRowAdd(UiCardRow* row, uint32_t enabled) {
    UiCardRowCard card = {};
    card.flags = enabled ? uint32_t(UI_CARD_ENABLED) : 0u;
    card.flip = {0.2f, 0.0f, 1.0f, 0.0f};
    card.zoom = {0.1f, 1.0f, 1.0f, 0.0f};
    row->cards.Append(card);
}

void UiCardRowClear(UiCardRow* row) { row->cards.Clear(); }

void UiCardRowDisable(UiCardRow* row, uint32_t index) {
    // Cleared before the search, which tries its start last and would otherwise return this same
    // card. If no other card is enabled, the selection stays where it is.
    row->cards[index].flags &= ~UI_CARD_ENABLED;
    if (index != row->selected) return;
    const uint32_t next = pFindEnabled(row, index, 1);
    if (next != UI_CARD_NONE) UiCardRowChoose(row, next, 0);
}

void UiCardRowEnable(UiCardRow* row, uint32_t index) { row->cards[index].flags |= UI_CARD_ENABLED; }

void UiCardRowRestartIntro(UiCardRow* row) {
    row->updateState = 0;
    row->introClock = 0.0f;
    for (UiCardRowCard& c : row->cards) {
        c.flip.value = 0.0f;
        c.flip.target = 1.0f;
        // Lets the flip sound play again for each card.
        c.flags &= ~UI_CARD_FLIPPED;
    }
}

void UiCardRowSetPointer(UiCardRow* row, float x, float y, uint32_t inside) {
    row->pointer[0] = x;
    row->pointer[1] = y;
    row->pointerInside = inside;
}

void UiCardRowUpdate(UiCardRow* row, float dt) {
    const uint32_t n = pCount(row);
    const float v = float(row->params.visibleCount);
    // The first two updates only advance the state, so their dt never counts towards the intro;
    // the clock starts with the third.
    if (row->updateState == 0)
        row->updateState = 1;
    else if (row->updateState == 1)
        row->updateState = 2;
    else
        row->introClock += dt;

    // Flip-in: card i starts 0.5 i / (n - 1) seconds after the first.
    for (uint32_t i = 0; i < n; ++i) {
        UiCardRowCard& c = row->cards[i];
        const float delay = n > 1 ? 0.5f * float(i) / float(n - 1) : 0.0f;
        if (row->introClock - delay <= 0.0f) continue;
        UiSpringUpdate(&c.flip, dt);
        if (!(c.flags & UI_CARD_FLIPPED)) {
            c.flags |= UI_CARD_FLIPPED;
            row->host->CardSound(UI_CARD_SOUND_FLIP);
        }
    }

    UiSpringUpdate(&row->scroll, dt);

    // The outer eighth of the width on each side scrolls, faster toward the edge.
    UiSpring& s = row->scroll;
    // Edge scrolling waits until the spring has settled. It moves value and target together, so
    // the spring stays at rest and the next frame passes this test again. With 5 visible cards, x
    // = -1 gives d = 1 and 1.6 units of t per second; x = -0.875 gives a quarter of that.
    if (row->pointerInside && std::fabs(s.value - s.target) < 0.001f) {
        const float x = row->pointer[0];
        if (x < -0.75f) {
            const float d = (-0.75f - x) * 4.0f;
            s.value = s.target = s.value + 8.0f / v * dt * d * d;
        } else if (x > 0.75f) {
            const float d = (x - 0.75f) * 4.0f;
            s.value = s.target = s.value - 8.0f / v * dt * d * d;
        }
    }

    // At the limit the first card stands at t = 0.5 - (v / 2 - 2) / (v - 1), whatever the card
    // count. With v = 5 and n = 7 the limit is 0.625 and that place is 0.375. Rows of up to v - 2
    // cards do not scroll. Clamping sets the target too, or the spring would pull past the limit
    // again.
    const float limit = ((float(n) - 1.0f) * 0.5f - (v * 0.5f - 2.0f)) / (v - 1.0f);
    if (limit < 0.0f || float(n) <= v - 2.0f) {
        s.value = s.target = 0.0f;
    } else if (s.value > limit) {
        s.value = s.target = limit;
    } else if (s.value < -limit) {
        s.value = s.target = -limit;
    }

    for (uint32_t i = 0; i < n; ++i) {
        UiCardRowCard& c = row->cards[i];
        const float t = UiCardRowPosition(row, int32_t(i));
        // Cards off the path keep their zoom, glow phase and highlight unchanged until they
        // return.
        if (!pPlaced(t)) {
            c.flags &= ~UI_CARD_DRAWN;
            continue;
        }
        if (c.flip.value > 0.0f)
            c.flags |= UI_CARD_DRAWN;
        else
            c.flags &= ~UI_CARD_DRAWN;
        // Uses the highlight flag left by the previous update, since this one's hit test comes
        // further down; the zoom therefore reacts one update later.
        c.zoom.target = (c.flags & UI_CARD_SELECTED)      ? 1.2f
                        : (c.flags & UI_CARD_HIGHLIGHTED) ? 1.1f
                                                          : 1.0f;
        UiSpringUpdate(&c.zoom, dt);
        c.glowPhase = std::fmod(c.glowPhase + 0.5f * dt, 1.0f);

        UiCardRowPathEval(row, t, &c.position, &c.tangent);
        const Vector3 T = c.tangent;
        const float len2 = T.x * T.x + T.y * T.y + T.z * T.z;
        if (len2 > 0.0f) c.tangent = pScale(T, 1.0f / std::sqrt(len2));
        const Vector3 U = c.tangent;
        // The tangent is zero at t = 0, where normalising is skipped, so a card there gets the x
        // axis as its direction.
        if (U.x * U.x + U.y * U.y + U.z * U.z < 1e-8f) c.tangent = {1.0f, 0.0f, 0.0f};

        const uint32_t hit =
            row->pointerInside && row->host->CardHit(i, row->pointer[0], row->pointer[1]) != 0;
        const uint32_t lit = hit || i == row->selected;
        // The host hears only of changes. The selected card stays lit without the pointer, and
        // byPointer is then 0. The first update after a start or an intro restart makes no
        // highlight sound.
        if (lit != ((c.flags & UI_CARD_HIGHLIGHTED) != 0)) {
            c.flags ^= UI_CARD_HIGHLIGHTED;
            uint32_t byPointer = hit;
            row->host->CardNotify(UI_CARD_NOTIFY_HIGHLIGHT, &byPointer, i);
            if (row->updateState != 1) row->host->CardSound(UI_CARD_SOUND_HIGHLIGHT);
        }
    }
}

// The first hit card in index order takes the click, so at most one card reacts. A disabled card
// is reported to the host but not chosen.
void UiCardRowClick(UiCardRow* row, float x, float y, uint32_t doubleClick) {
    for (uint32_t i = 0; i < pCount(row); ++i) {
        if (!pPlaced(UiCardRowPosition(row, int32_t(i)))) continue;
        if (!row->host->CardHit(i, x, y)) continue;
        if (!pEnabled(row, i)) {
            uint32_t word = i;
            row->host->CardNotify(UI_CARD_NOTIFY_DISABLED, &word, i);
        } else {
            UiCardRowChoose(row, i, doubleClick);
        }
        return;
    }
}

void UiCardRowAction(UiCardRow* row, uint32_t code) {
    if (pCount(row) == 0) return;
    // With nothing selected, stepping right from -1 tries card 0 first. Stepping left starts from
    // 0 instead, so that it wraps to the last card; from -1 it would begin at the one before it.
    const int64_t sel = row->selected == UI_CARD_NONE ? -1 : int64_t(row->selected);
    uint32_t pick = UI_CARD_NONE;
    if (code == UI_CARD_KEY_DOWN || code == UI_CARD_KEY_LEFT)
        pick = pFindEnabled(row, sel < 0 ? 0 : sel, -1);
    else if (code == UI_CARD_KEY_RIGHT || code == UI_CARD_KEY_UP)
        pick = pFindEnabled(row, sel, 1);
    if (pick != UI_CARD_NONE) UiCardRowChoose(row, pick, 0);
}

// The host receives word by pointer and can change it. If it is nonzero afterwards, as after a
// double click the host leaves alone, the selected index is updated but the flags and the scroll
// stay as they were. The index must name an existing card.
void UiCardRowChoose(UiCardRow* row, uint32_t index, uint32_t doubleClick) {
    row->host->CardSound(UI_CARD_SOUND_CHOOSE);
    uint32_t word = doubleClick;
    row->host->CardNotify(UI_CARD_NOTIFY_CHOSEN, &word, index);
    row->selected = index;
    if (word != 0) return;
    for (UiCardRowCard& c : row->cards) c.flags &= ~UI_CARD_SELECTED;
    row->cards[index].flags |= UI_CARD_SELECTED;
    UiCardRowScrollIntoView(row);
}

// Makes no sound, sends no notification and leaves the card flags alone; the next update lights
// the card if it is on the path. UI_CARD_NONE is accepted and scrolls nothing.
void UiCardRowSelect(UiCardRow* row, uint32_t index) {
    row->selected = index;
    UiCardRowScrollIntoView(row);
}

// Cards between t = 0.1 and 0.9 cause no scrolling. Otherwise the selected card is sent to the
// place another card holds now. With 5 visible of 9 and no scroll, card 2 is the first on the path
// and card 6 sits at 1; it takes the place of card 5 + 2 - 3 = 4, at 0.5, so the target becomes
// -0.5.
void UiCardRowScrollIntoView(UiCardRow* row) {
    if (row->selected == UI_CARD_NONE) return;
    int32_t first = -1;
    for (uint32_t i = 0; i < pCount(row); ++i) {
        if (pPlaced(UiCardRowPosition(row, int32_t(i)))) {
            first = int32_t(i);
            break;
        }
    }
    const int32_t v = int32_t(row->params.visibleCount);
    const float ts = UiCardRowPosition(row, int32_t(row->selected));
    float d;
    if (ts > 0.9f)
        d = ts - UiCardRowPosition(row, v + first - 3);
    else if (ts < 0.1f)
        d = ts - UiCardRowPosition(row, first + 1);
    else
        return;
    row->scroll.target = row->scroll.value - d;
}

// Fills out with the caption box's width and height in text units, then the world size of one unit
// across and up. With a cardWidth of 0.8 and a perUnit of 0.001, the width is 0.7 / 0.001 = 700
// units. On a result of 0, out is not written.
uint32_t UiCardRowCaptionBox(const UiCardRow* row, float out[4]) {
    const float W = row->viewSize[0], H = row->viewSize[1];
    if (!(W > 0.0f) || !(H > 0.0f) || !std::isfinite(W) || !std::isfinite(H)) return 0;
    const UiCardSelectParams& p = row->params;
    // Depth of the middle of the path in front of the eye; one text unit (a
    // pixel of the frame) spans 2 tan(fovX / 2) depth / W there, across and up.
    const float depth = p.depthMiddle + 1.3032253f;
    // The 1.3032253 in depth equals 1 / (2 kHalfTan), the distance at which fovX spans exactly
    // viewWidth, so the two constants must change together.
    const float perUnit = 2.0f * std::tan(row->fovX * 0.5f) * depth * p.textScale / W;
    if (!(perUnit > 0.0f) || !std::isfinite(perUnit)) return 0;
    const float innerW = p.cardWidth * 0.875f, innerH = p.cardHeight * 0.875f;
    out[0] = innerW / perUnit;
    out[1] = innerH / perUnit;
    out[2] = innerW / out[0];
    out[3] = innerH / out[1];
    return 1;
}

Vector3 UiCardRowCaptionOffset(const float textBox[2], const float (*rects)[4], uint32_t count,
                               uint32_t how) {
    // Also protects the reads of rects[0] and rects[count - 1] below.
    if (count == 0) return {0.0f, 0.0f, 0.0f};
    constexpr float kDrop = 0.46875f;  // the caption's base sits this far below the centre
    if (how == UI_CARD_CAPTION_STACKED) {
        float height = 0.0f;
        for (uint32_t i = 0; i < count; ++i) height += rects[i][3] - rects[i][1];
        const float* last = rects[count - 1];
        // Centres on the last rectangle and raises it by the height of the whole stack: two
        // rectangles {0, 0, 80, 20} in a box 400 high give x = -40 and y = 40 - 187.5 = -147.5.
        return {-(last[0] + last[2]) * 0.5f, height - last[1] - kDrop * textBox[1], 0.0f};
    }
    const float* r = rects[0];
    // Turned text swaps the box's sides: the drop along x comes from its height, the one along y
    // from its width.
    if (how == UI_CARD_CAPTION_TURNED)
        return {-r[0] - kDrop * textBox[1], -r[1] - kDrop * textBox[0], 0.0f};
    return {-(r[0] + r[2]) * 0.5f, -r[1] - kDrop * textBox[1], 0.0f};
}
