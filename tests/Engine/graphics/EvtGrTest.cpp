#include "Engine/graphics/EvtGr.h"

#include "GrTestUtil.h"

namespace {

class EvtGrTest : public GrTest {
protected:
    void TearDown() override {
        EvtGrShutdown();
        GrTest::TearDown();
    }
};

TEST_F(EvtGrTest, HoldsItsOwnHandleUntilTheContextEnds) {
    HGrDevice d = Create();
    RecTakeTrace();
    EvtGrSetDevice(d);
    HGrDevice held = EvtGrGetDevice();
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, d);  // a duplicate, not the caller's handle
    EXPECT_EQ(GrDevResolve(held), GrDevResolve(d));
    // The pending display settings were applied.
    EXPECT_NE(RecTakeTrace().find("op17"), std::string::npos);
    EXPECT_DEATH(EvtGrSetDevice(d), "already set");
    // The caller's handle can go; the device lives on behind the held one.
    GrDevice* device = GrDevResolve(d);
    device->AddRef();
    Close(d);
    EXPECT_EQ(GrDevResolve(held), device);
    EvtGrReleaseDevice();
    EXPECT_EQ(EvtGrGetDevice(), nullptr);
    EXPECT_DEATH(EvtGrReleaseDevice(), "no graphics device");
    device->Release();
}

TEST_F(EvtGrTest, ADeviceThatCannotApplyItsSettingsIsFatal) {
    EXPECT_DEATH(EvtGrSetDevice(nullptr), "no graphics device");
    HGrDevice d = Create();
    RecCfg(3).acceptMode = [](uint32_t, uint32_t, uint32_t) { return false; };
    EXPECT_DEATH(EvtGrSetDevice(d), "Failed to validate Gr device");
}

}  // namespace
