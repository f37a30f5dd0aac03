#include "GrTestUtil.h"

namespace {

class CTestObject : public GrIdObject {};

CTestObject* New(uint32_t type) {
    auto* o = new CTestObject;
    GrIdRegister(o, type);
    o->AddRef();
    return o;
}

using GrIdTest = GrTest;

TEST_F(GrIdTest, IdsStartAtOneAndReuseTheLastFreedFirst) {
    // Three models, the second destroyed: the fourth takes id 2.
    CTestObject* a = New(GR_ID_MODEL);
    CTestObject* b = New(GR_ID_MODEL);
    CTestObject* c = New(GR_ID_MODEL);
    EXPECT_EQ(a->Id(), 1u);
    EXPECT_EQ(b->Id(), 2u);
    EXPECT_EQ(c->Id(), 3u);
    b->Release();
    CTestObject* d = New(GR_ID_MODEL);
    EXPECT_EQ(d->Id(), 2u);
    // Third then fourth destroyed: the next two take 2 (the fourth's), then 3.
    c->Release();
    d->Release();
    CTestObject* e = New(GR_ID_MODEL);
    CTestObject* f = New(GR_ID_MODEL);
    EXPECT_EQ(e->Id(), 2u);
    EXPECT_EQ(f->Id(), 3u);
    CTestObject* g = New(GR_ID_MODEL);
    EXPECT_EQ(g->Id(), 4u);
    // Each type has its own table.
    CTestObject* t = New(GR_ID_TEXTURE);
    EXPECT_EQ(t->Id(), 1u);
    for (CTestObject* o : {a, e, f, g, t}) o->Release();
}

TEST_F(GrIdTest, FreedIdsComeBackLastFreedFirst) {
    // Ids 1, 2, 3; release 2 then 3: the next three take 3, 2, then the new 4.
    CTestObject* o[3] = {New(GR_ID_GEOSET), New(GR_ID_GEOSET), New(GR_ID_GEOSET)};
    o[1]->Release();
    o[2]->Release();
    CTestObject* n[3] = {New(GR_ID_GEOSET), New(GR_ID_GEOSET), New(GR_ID_GEOSET)};
    EXPECT_EQ(n[0]->Id(), 3u);
    EXPECT_EQ(n[1]->Id(), 2u);
    EXPECT_EQ(n[2]->Id(), 4u);
    for (CTestObject* x : {o[0], n[0], n[1], n[2]}) x->Release();
}

TEST_F(GrIdTest, ReleaseNoticeSkipsDevicesNotHoldingTheId) {
    HGrDevice d1 = Create();
    HGrDevice d2 = Create();
    GrDevice* dev1 = GrDevResolve(d1);
    GrDevice* dev2 = GrDevResolve(d2);
    CTestObject* held = New(GR_ID_TEXTURE);
    // Device 2 holds another texture only.
    GrDdiCallbackTable().idSetResident(dev1->Id(), GR_ID_TEXTURE, held->Id());
    GrDdiCallbackTable().idSetResident(dev2->Id(), GR_ID_TEXTURE, held->Id() + 1);
    held->Release();
    Rec().records.clear();
    GrDevSubmit(dev1);
    GrDevSubmit(dev2);
    auto notes = RecOfOp(DDI_OP_RELEASE_ID);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].deviceId, dev1->Id());
    EXPECT_TRUE(GrIdIsResident(dev2->Id(), GR_ID_TEXTURE, 2));
}

TEST_F(GrIdTest, AnUnregisteredObjectUsesNoId) {
    auto* dup = new CTestObject;  // an interned duplicate, discarded unregistered
    EXPECT_EQ(dup->Id(), GR_ID_NONE);
    EXPECT_EQ(dup->Type(), uint32_t(GR_ID_NONE_TYPE));
    dup->AddRef();
    dup->Release();
    CTestObject* o = New(GR_ID_TEXTURE_SET);
    EXPECT_EQ(o->Id(), 1u);
    o->Release();
    EXPECT_TRUE(RecOfOp(DDI_OP_RELEASE_ID).empty());
}

TEST_F(GrIdTest, ReleaseNoticeGoesToEveryDeviceHoldingTheObject) {
    HGrDevice d1 = Create();
    HGrDevice d2 = Create();
    uint32_t id1 = GrDevResolve(d1)->Id(), id2 = GrDevResolve(d2)->Id();
    ASSERT_EQ(id1, 1u);
    ASSERT_EQ(id2, 2u);
    CTestObject* nobody = New(GR_ID_GEOSET);
    CTestObject* held = New(GR_ID_GEOSET);
    DdiIdSetResident(id1, GR_ID_GEOSET, held->Id());
    DdiIdSetResident(id2, GR_ID_GEOSET, held->Id());
    nobody->Release();
    uint32_t heldId = held->Id();
    held->Release();
    Rec().records.clear();
    GrDevSubmit(GrDevResolve(d1));
    GrDevSubmit(GrDevResolve(d2));
    auto notes = RecOfOp(DDI_OP_RELEASE_ID);
    ASSERT_EQ(notes.size(), 2u);
    for (auto& r : notes) {
        EXPECT_EQ(r.bytes.size(), 16u);
        EXPECT_EQ(Word(r, 0), 16u);
        EXPECT_EQ(Word(r, 8), uint32_t(GR_ID_GEOSET));
        EXPECT_EQ(Word(r, 12), heldId);
    }
    EXPECT_EQ(notes[0].deviceId, id1);
    EXPECT_EQ(notes[1].deviceId, id2);
    // The reused id is not resident until a back end reports it again.
    CTestObject* again = New(GR_ID_GEOSET);
    EXPECT_EQ(again->Id(), heldId);
    again->Release();
    Rec().records.clear();
    GrDevSubmit(GrDevResolve(d1));
    EXPECT_TRUE(RecOfOp(DDI_OP_RELEASE_ID).empty());
}

TEST_F(GrIdTest, MarkUsedHonoursTheMaskBelowThirtyTwoEntries) {
    const uint32_t three[3] = {5, 6, 7};
    GrIdMarkUsed(1, 3, three, 0x5, 0.0f);
    EXPECT_EQ(GrIdUsedCount(1), 2u);  // 5 and 7
    GrIdMarkUsed(1, 3, three, 0x5, 1.0f);
    EXPECT_EQ(GrIdUsedCount(1), 2u);  // marking twice counts once
    std::vector<uint32_t> forty(40);
    for (uint32_t i = 0; i < 40; ++i) forty[i] = 100 + i;
    forty[3] = GR_ID_NONE;
    GrIdMarkUsed(2, 40, forty.data(), 0, 0.0f);
    EXPECT_EQ(GrIdUsedCount(2), 39u);  // mask ignored, 0xFFFFFFFF skipped
}

TEST_F(GrIdTest, UsedSetTravelsBeforeEverySubmitOnceGrown) {
    HGrDevice d = Create();
    GrDevice* dev = GrDevResolve(d);
    Rec().records.clear();
    GrDevSubmit(dev);
    EXPECT_TRUE(RecOfOp(DDI_OP_USED_TEXTURES).empty());
    const uint32_t ids[2] = {3, 33};
    GrIdMarkUsed(dev->Id(), 2, ids, 0x3, 0.0f);
    GrDevSubmit(dev);
    GrDevSubmit(dev);
    auto used = RecOfOp(DDI_OP_USED_TEXTURES);
    ASSERT_EQ(used.size(), 2u);
    // {12 + 4n, 33, n, words}: bit 3 in word 0, bit 33 in word 1.
    EXPECT_EQ(used[0].bytes.size(), 20u);
    EXPECT_EQ(Word(used[0], 0), 20u);
    EXPECT_EQ(Word(used[0], 8), 2u);
    EXPECT_EQ(Word(used[0], 12), 0x8u);
    EXPECT_EQ(Word(used[0], 16), 0x2u);
    // The next submit sends the same length, all zero.
    EXPECT_EQ(Word(used[1], 8), 2u);
    EXPECT_EQ(Word(used[1], 12), 0u);
    EXPECT_EQ(Word(used[1], 16), 0u);
}

TEST_F(GrIdTest, TextureChangeGoesToHoldingDevicesInQueueOne) {
    HGrDevice d = Create();
    GrDevice* dev = GrDevResolve(d);
    DdiIdSetResident(dev->Id(), GR_ID_TEXTURE, 9);
    const uint32_t rect[4] = {1, 2, 3, 4};
    GrIdNotifyTextureDirty(9, rect);
    GrIdNotifyTextureDirty(8, rect);
    Rec().records.clear();
    GrDevSubmit(dev);
    auto changed = RecOfOp(DDI_OP_TEXTURE_CHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].bytes.size(), 28u);
    EXPECT_EQ(Word(changed[0], 8), 9u);
    EXPECT_EQ(Word(changed[0], 12), 1u);
    EXPECT_EQ(Word(changed[0], 24), 4u);
    EXPECT_TRUE(GrIdIsResident(dev->Id(), GR_ID_TEXTURE, 9));
}

TEST_F(GrIdTest, LookupFailuresAreFatal) {
    CTestObject* o = New(GR_ID_MODEL);
    EXPECT_EQ(GrIdLookup(GR_ID_MODEL, o->Id()), o);
    EXPECT_EQ(GrIdFind(GR_ID_MODEL, 7), nullptr);
    EXPECT_DEATH(GrIdLookup(GR_ID_MODEL, 0), "Dereferenced id object");
    EXPECT_DEATH(GrIdLookup(GR_ID_MODEL, 5), "beyond its table");
    EXPECT_DEATH(GrIdRegister(o, GR_ID_MODEL), "already registered");
    EXPECT_DEATH(DdiIdSetResident(1, 12, 1), "id type out of range");
    EXPECT_DEATH(GrIdMarkUsed(1, 0, nullptr, 0, -1.0f), "negative");
    HHandle h = HandleCreate(o, "HGrModel", HANDLE_KEY_GRPERFGRAPH, nullptr, nullptr);
    EXPECT_DEATH(GrIdLookupHandle(GR_ID_PERF_GRAPH, h), "Unexpected type on id object");
    HandleClose(h);  // drops the handle's reference; o keeps its own
    o->Release();
}

}  // namespace
