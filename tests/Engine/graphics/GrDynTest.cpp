/*
 * Exercises dynamic geometry: vertices and indices written between lock and unlock calls, the
 * bounds taken from the box given at unlock, and the bone description in the base class. A dynaset
 * is reached in two ways, by handle from the engine's side and by id through the callback table
 * that back ends use. Each lock must be matched by an unlock of the same kind before the next, and
 * the vertex count given to a lock becomes the current count.
 */
#include "Engine/graphics/GrDyn.h"

#include "GrTestUtil.h"

namespace {

using GrDynTest = GrTest;

TEST_F(GrDynTest, LocksResizeAndKeepEarlierContents) {
    HGrDynaset d = GrDynasetCreate(0x109, 0);  // P C U0: 24 bytes a vertex
    GrGeometryBase* g = GrDynasetResolve(d);
    EXPECT_EQ(g->GetVertexCount(), 0u);
    EXPECT_EQ(g->GetIndexCount(), 0u);
    EXPECT_EQ(g->Type(), uint32_t(GR_ID_GEOMETRY));
    const Vector3 mn = {-1, -1, -1}, mx = {1, 1, 1};

    auto* v = static_cast<uint8_t*>(GrDynasetLockVertices(d, 10));
    // Ten vertices of 24 bytes make 240, so each byte can hold its own index without wrapping.
    for (uint32_t i = 0; i < 240; ++i) v[i] = static_cast<uint8_t>(i);
    GrDynasetUnlockVertices(d, &mn, &mx);
    // Four vertices: the first 96 bytes stay.
    v = static_cast<uint8_t*>(GrDynasetLockVertices(d, 4));
    GrDynasetUnlockVertices(d, &mn, &mx);
    EXPECT_EQ(g->GetVertexCount(), 4u);
    for (uint32_t i = 0; i < 96; ++i) ASSERT_EQ(v[i], i);
    // Twenty: still the first 96 bytes (the old count), the rest undefined.
    v = static_cast<uint8_t*>(GrDynasetLockVertices(d, 20));
    // Only the count before the lock matters: 4 * 24 = 96 bytes are promised, although ten
    // vertices had been written earlier.
    for (uint32_t i = 0; i < 96; ++i) ASSERT_EQ(v[i], i);
    GrDynasetUnlockVertices(d, &mn, &mx);

    // The bounds follow the box (radius: table root of 3).
    EXPECT_NEAR(g->Bounds().radius, 1.7320508f, 1.7320508f * 0.004f);
    // One box passes the accepted coordinate range and the other lies on its edge: -2000000 is
    // refused, 1000000 still counts.
    const Vector3 tooFar = {-2000000, -1, -1}, edge = {1, 1, 1000000};
    GrDynasetLockVertices(d, 1);
    GrDynasetUnlockVertices(d, &tooFar, &mx);
    // An out-of-range box does not fail the unlock; the bounds become the empty volume.
    EXPECT_EQ(g->Bounds().radius, 0.0f);
    EXPECT_EQ(g->Bounds().half.x, 0.0f);
    GrDynasetLockVertices(d, 1);
    GrDynasetUnlockVertices(d, &mn, &edge);
    // The box runs from -1 to 1000000 in z, so half its extent is 500000.5.
    EXPECT_EQ(g->Bounds().half.z, (1000000.0f + 1.0f) * 0.5f);

    // Indices: a copy; count 0 frees them; a lock allocates again.
    const uint16_t idx[3] = {0, 1, 2};
    GrDynasetSetIndices(d, 3, idx);
    EXPECT_EQ(g->GetIndexCount(), 3u);
    GrDynasetSetIndices(d, 0, nullptr);
    // The null pointer is accepted because the count is 0 and nothing is copied.
    EXPECT_EQ(g->GetIndexCount(), 0u);
    uint16_t* ip = GrDynasetLockIndices(d, 6);
    ASSERT_NE(ip, nullptr);
    GrDynasetUnlockIndices(d);
    EXPECT_EQ(g->GetIndexCount(), 6u);
    HandleClose(d);
}

TEST_F(GrDynTest, BoneDescriptions) {
    HGrDynaset a = GrDynasetCreate(0x101, 0), b = GrDynasetCreate(0x101, 3);
    EXPECT_EQ(GrDynasetResolve(a)->BoneLimit(), 1u);
    // The limit is the highest bone id plus one: bone 3 gives 4, and bone 0 gives 1.
    EXPECT_EQ(GrDynasetResolve(b)->BoneLimit(), 4u);
    uint32_t *counts, *bones;
    GrDynasetResolve(b)->GetParts(&counts, &bones);
    EXPECT_EQ(counts[0], 1u);
    EXPECT_EQ(bones[0], 3u);
    HandleClose(a);
    HandleClose(b);

    // A palette description: two count entries, three bone ids.
    class CGen : public GrGeometryBase {
    public:
        using GrGeometryBase::GrGeometryBase;
        GrFvfCode GetFvf() const override { return 0x1; }
        // The overrides are stubs that make the class concrete; the test is about the description
        // kept by the base.
        void OutputVertices(uint32_t, void*, GrFvfCode, uint32_t, uint16_t*, const GrTransform*,
                            const GrCamera*, uint32_t*, uint32_t) override {}
        uint32_t GetVertexCount() const override { return 0; }
    };
    const uint32_t c2[2] = {4, 5}, b3[3] = {2, 7, 1};
    auto* gen = new CGen(2, c2, 3, b3);
    // The object is reference counted, so it lives on the heap and is let go through Release
    // below.
    gen->AddRef();
    EXPECT_EQ(gen->CountEntries(), 2u);
    // The largest of the ids 2, 7 and 1 is 7, hence 8; the order of the ids does not matter.
    EXPECT_EQ(gen->BoneLimit(), 8u);
    // The nines show that the copy overwrites the parts.
    GrBoundingVolume parts[2] = {{{9, 9, 9}, 9, {9, 9, 9}}, {{9, 9, 9}, 9, {9, 9, 9}}};
    gen->CopyBoundsToParts(parts);
    EXPECT_EQ(parts[1].radius, 0.0f);  // the empty volume until set
    gen->Release();
    const uint32_t zero[1] = {0};
    // A count entry of zero is refused on construction.
    EXPECT_DEATH(CGen(1, zero, 0, nullptr), "no count");
}

TEST_F(GrDynTest, BackEndsReadTheDynasetByIdAndHearOfItsRelease) {
    HGrDevice dev = Create();
    GrDevice* device = GrDevResolve(dev);
    HGrDynaset d = GrDynasetCreate(0x101, 0);
    uint32_t id = GrDynasetResolve(d)->Id();
    auto* v = static_cast<float*>(GrDynasetLockVertices(d, 2));
    // Format 0x101 takes five floats a vertex, three for the position and two for the texture
    // coordinates, so two vertices hold ten.
    for (int i = 0; i < 10; ++i) v[i] = static_cast<float>(i);
    const Vector3 mn = {0, 0, 0}, mx = {9, 9, 9};
    GrDynasetUnlockVertices(d, &mn, &mx);
    const uint16_t idx[3] = {1, 0, 1};
    GrDynasetSetIndices(d, 3, idx);

    const DdiCallbacks& cb = GrDdiCallbackTable();
    EXPECT_EQ(cb.geometryGetFvf(id), 0x101u);
    EXPECT_EQ(cb.geometryGetIndexCount(id), 3u);
    EXPECT_EQ(cb.geometryGetVertexCount(id), 2u);
    GrCamera* cam = GrCameraGetCurrent();
    float out[10] = {};
    uint16_t outIdx[3] = {};
    // Starts non-zero so that the 0 checked below must have been written by the copy.
    uint32_t posed = 7;
    cb.geometryCopy(2, out, 0x101, 3, outIdx, id, cam->Id(), nullptr, &posed, 0);
    EXPECT_EQ(posed, 0u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], static_cast<float>(i));
    EXPECT_EQ(outIdx[0], 1u);
    EXPECT_EQ(outIdx[2], 1u);
    // The caller's format and index count must match the dynaset's exactly; neither is converted
    // or truncated.
    EXPECT_DEATH(cb.geometryCopy(2, out, 0x105, 3, outIdx, id, cam->Id(), nullptr, &posed, 0),
                 "another format");
    EXPECT_DEATH(cb.geometryCopy(2, out, 0x101, 2, outIdx, id, cam->Id(), nullptr, &posed, 0),
                 "index count differs");
    EXPECT_DEATH(cb.geometryGetFvf(id + 1), "beyond its table");

    // The back end holds it: closing the last handle sends record 28 for (2, id).
    cb.idSetResident(device->Id(), GR_ID_GEOMETRY, id);
    // The id was read earlier because the handle cannot be resolved once closed.
    HandleClose(d);
    // Clearing after the close shows that the release note waits in a queue and reaches the back
    // end with the submit.
    Rec().records.clear();
    GrDevSubmit(device);
    auto notes = RecOfOp(DDI_OP_RELEASE_ID);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(Word(notes[0], 8), uint32_t(GR_ID_GEOMETRY));
    EXPECT_EQ(Word(notes[0], 12), id);
}

TEST_F(GrDynTest, MisuseIsFatal) {
    HGrDynaset d = GrDynasetCreate(0x009, 0);
    // This lock stays open on purpose: the two death checks below start from it.
    GrDynasetLockVertices(d, 1);
    EXPECT_DEATH(GrDynasetLockVertices(d, 1), "already locked");
    // Vertex and index locks are tracked apart, so an open vertex lock does not permit an index
    // unlock.
    EXPECT_DEATH(GrDynasetUnlockIndices(d), "not locked");
    const Vector3 z = {0, 0, 0};
    GrDynasetUnlockVertices(d, &z, &z);
    // Texture sets with a gap (sets 0 and 2) are refused.
    EXPECT_DEATH(GrDynasetCreate(0x501, 0), "follow one another");
    HandleClose(d);
}

}  // namespace
