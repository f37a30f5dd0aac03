#pragma once
// A fresh graphics engine per test over the recording back end, with a
// test clock (milliseconds and 100-ns file time move together).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Time.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "RecBackEnd.h"

inline uint64_t& GrTestClockMs() {
    static uint64_t ms = 0;
    return ms;
}
inline uint32_t GrTestMs() { return static_cast<uint32_t>(GrTestClockMs()); }
inline uint64_t GrTestFileTime() { return GrTestClockMs() * 10000u; }

// The u32 word at byte offset `at` of a record.
inline uint32_t Word(const RecRecord& r, uint32_t at) {
    return at + 4 <= r.bytes.size() ? ByteLoad32(r.bytes.data() + at) : 0xDEADBEEFu;
}
inline float FWord(const RecRecord& r, uint32_t at) {
    uint32_t b = Word(r, at);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}
inline uint32_t FBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class GrTest : public testing::Test {
protected:
    void SetUp() override {
        RecReset();
        GrTestClockMs() = 5000;
        TimeSetRealClock(GrTestMs, GrTestFileTime);
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        GrTransInit();
    }
    void TearDown() override {
        for (HGrDevice d : m_devices) HandleClose(d);
        m_devices.clear();
        GrTransShutdown();
        GrDevShutdown();
        GrPerfShutdown();
        GrIdShutdown();
        GrSetBackEnds(nullptr);
        TimeSetRealClock(nullptr, nullptr);
    }
    // A device kept until the end of the test.
    HGrDevice Create(uint32_t backEnd = 3) {
        HGrDevice d = GrDevCreate(backEnd, 0, nullptr);
        if (d) m_devices.push_back(d);
        return d;
    }
    void Close(HGrDevice d) {
        for (size_t i = 0; i < m_devices.size(); ++i)
            if (m_devices[i] == d) m_devices.erase(m_devices.begin() + i);
        HandleClose(d);
    }
    std::vector<HGrDevice> m_devices;
};
