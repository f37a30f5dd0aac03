#include "Products/Zv/Pregame/UiCardMesh.h"

#include <cmath>

namespace {

// Each corner is a quarter circle around a centre inside the square's
// corner; the frame's cross-section is sampled at these distances from that
// centre and these depths (front is negative z): an inner lip over the
// picture's edge, the front ridge, the outer bevel, the outer edge, the back.
constexpr float kArcCentre = 0.1546f;
struct ProfilePoint {
    float radius, z;
    float normalOut, normalZ;  // the cross-section's normal
};
constexpr ProfilePoint kProfile[] = {
    {0.0134f, -0.0080f, -0.45f, -0.89f}, {0.0220f, -0.0191f, 0.0f, -1.0f},
    {0.0340f, -0.0120f, 0.70f, -0.71f},  {0.0400f, 0.0000f, 1.0f, 0.0f},
    {0.0360f, 0.0159f, 0.45f, 0.89f},
};
constexpr uint32_t kProfileCount = sizeof(kProfile) / sizeof(kProfile[0]);
constexpr uint32_t kArcSamples = 9;
constexpr uint32_t kPerCorner = kProfileCount * kArcSamples;
constexpr float kHalfPi = 1.5707963f;
// Texture coordinates stay half a thousandth inside the texture.
constexpr float kOuter = kArcCentre + 0.04f;

// The corners counter-clockwise from the upper right, with the bone and the
// angle where each corner's arc starts.
struct Corner {
    uint32_t bone;
    float sx, sy, start;
};
constexpr Corner kCorners[4] = {
    {1, 1, 1, 0},
    {0, -1, 1, kHalfPi},
    {2, -1, -1, 2 * kHalfPi},
    {3, 1, -1, 3 * kHalfPi},
};

uint16_t pIndex(uint32_t bone, uint32_t sample, uint32_t profile) {
    return uint16_t(bone * kPerCorner + sample * kProfileCount + profile);
}

// Both windings of a quad, so that the frame shows whichever way it faces.
void pQuad(Array<uint16_t>* out, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    for (uint16_t i : {a, b, c, c, b, d, a, c, b, c, d, b}) out->Append(i);
}

}  // namespace

void UiCardSelectFrameMesh(Array<CardVertex>* vertices, Array<uint16_t>* indices) {
    vertices->Clear();
    indices->Clear();
    vertices->GrowCount(4 * kPerCorner, true);
    for (const Corner& c : kCorners)
        for (uint32_t a = 0; a < kArcSamples; ++a) {
            const float angle = c.start + kHalfPi * float(a) / float(kArcSamples - 1);
            const float ca = std::cos(angle), sa = std::sin(angle);
            for (uint32_t p = 0; p < kProfileCount; ++p) {
                const ProfilePoint& q = kProfile[p];
                CardVertex& v = (*vertices)[pIndex(c.bone, a, p)];
                const float x = c.sx * kArcCentre + ca * q.radius;
                const float y = c.sy * kArcCentre + sa * q.radius;
                v.position[0] = x, v.position[1] = y, v.position[2] = q.z;
                v.bone = c.bone;
                v.normal[0] = ca * q.normalOut, v.normal[1] = sa * q.normalOut;
                v.normal[2] = q.normalZ;
                v.u = 0.5f + 0.4995f * x / kOuter;
                v.v = 0.5f - 0.4995f * y / kOuter;
            }
        }
    // The rounded corners, then the straight edges from each corner's last
    // sample to the next corner's first.
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t bone = kCorners[k].bone, next = kCorners[(k + 1) % 4].bone;
        for (uint32_t p = 0; p + 1 < kProfileCount; ++p) {
            for (uint32_t a = 0; a + 1 < kArcSamples; ++a)
                pQuad(indices, pIndex(bone, a, p), pIndex(bone, a + 1, p), pIndex(bone, a, p + 1),
                      pIndex(bone, a + 1, p + 1));
            pQuad(indices, pIndex(bone, kArcSamples - 1, p), pIndex(next, 0, p),
                  pIndex(bone, kArcSamples - 1, p + 1), pIndex(next, 0, p + 1));
        }
    }
}

uint32_t UiCardSelectRadialTexel(uint32_t x, uint32_t y) {
    const float u = 2 * (float(x) / float(UI_CARD_RADIAL_SIDE) - 0.5f);
    const float v = 2 * (float(y) / float(UI_CARD_RADIAL_SIDE) - 0.5f);
    const float r = std::sqrt(u * u + v * v);
    const float s = r < 1 ? 1 - r : 0;
    const uint32_t grey = uint32_t(std::floor(200 * s * s));
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

const uint16_t kUiCardGlowIndices[UI_CARD_GLOW_INDICES] = {0, 1, 6, 0, 6, 5, 6, 1, 2, 6, 2, 7,
                                                           8, 7, 2, 8, 2, 3, 4, 9, 8, 4, 8, 3};

void UiCardSelectGlowRing(const float rect[4], uint32_t part,
                          CardQuadVertex out[UI_CARD_GLOW_VERTICES]) {
    const float l = rect[0], t = rect[1], r = rect[2], b = rect[3];
    const float d = UI_CARD_GLOW_INSET;
    // From (left, bottom) through (right, bottom), (right, top), (left, top)
    // back to (left, bottom); then the same on the inset rectangle.
    const float outline[5][2] = {{l, b}, {r, b}, {r, t}, {l, t}, {l, b}};
    const float inset[5][2] = {
        {l + d, b - d}, {r - d, b - d}, {r - d, t + d}, {l + d, t + d}, {l + d, b - d}};
    const float vOut = part == 0 ? 0.5f : 0.0f, vIn = part == 0 ? 1.0f : 0.5f;
    for (uint32_t i = 0; i < 5; ++i) {
        out[i] = CardQuadVertex{{outline[i][0], outline[i][1], UI_CARD_GLOW_Z}, 0.25f * i, vOut};
        out[5 + i] = CardQuadVertex{{inset[i][0], inset[i][1], UI_CARD_GLOW_Z}, 0.25f * i, vIn};
    }
}

const uint16_t kUiCardFaceIndices[UI_CARD_FACE_INDICES] = {0, 1, 2, 2, 1, 3};

void UiCardSelectFaceQuad(const float rect[4], const float uv[4],
                          CardQuadVertex out[UI_CARD_FACE_VERTICES]) {
    const float l = rect[0], t = rect[1], r = rect[2], b = rect[3];
    const float u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
    out[0] = CardQuadVertex{{l, t, UI_CARD_FACE_Z}, u0, v1};
    out[1] = CardQuadVertex{{l, b, UI_CARD_FACE_Z}, u0, v0};
    out[2] = CardQuadVertex{{r, t, UI_CARD_FACE_Z}, u1, v1};
    out[3] = CardQuadVertex{{r, b, UI_CARD_FACE_Z}, u1, v0};
}
