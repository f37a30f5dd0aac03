#pragma once
// The graphics engine over the recording back end with one device, the
// default one, for the frame tests that run the driver: the device steps of
// a drawn frame (clear, present, display settings) show in its records, and
// the viewports it executed in the stand-in table's calls.

#include <cstring>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/RecBackEnd.h"
#include "FrDrawTestUtil.h"

class FrRecDevice {
public:
    // caps0: the capability word the device reports (bit 0x10: a hardware cursor).
    HGrDevice Start(uint32_t caps0 = 0x11) {
        m_started = true;
        RecReset();
        for (auto& c : RecCfg(3).caps) {
            if (c.first == GR_SET_CAPS0) c.second = caps0;
        }
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        m_device = GrDevCreate(3, 0, nullptr);
        // Windowed, as the program runs: its settings answer the device's queries.
        if (m_device) GrDevSelectMode(m_device, GR_MODE_WINDOWED);
        FakeViewportReader() = TakeViewports;
        return m_device;
    }
    // Stops what Start began; once only (a second call, or one without a
    // start, does nothing).
    void Stop() {
        if (!m_started) return;
        m_started = false;
        FakeViewportReader() = nullptr;
        EvtGrShutdown();
        if (m_device) HandleClose(m_device);
        m_device = nullptr;
        GrDevShutdown();
        GrPerfShutdown();
        GrIdShutdown();
        GrSetBackEnds(nullptr);
    }
    HGrDevice Device() const { return m_device; }
    // The opcodes of the records executed since the last call.
    static std::vector<uint32_t> TakeOps() {
        std::vector<uint32_t> ops;
        for (const RecRecord& r : Rec().records) ops.push_back(r.opcode);
        Rec().records.clear();
        return ops;
    }

    // Submits what the default device queued and moves the viewports it
    // executed out of its records into the stand-in table's calls.
    static void TakeViewports() {
        GrDevice* device = GrDevResolve(nullptr);
        if (device == nullptr) return;
        GrDevSubmit(device);
        std::vector<RecRecord>& records = Rec().records;
        for (auto it = records.begin(); it != records.end();) {
            if (it->opcode != DDI_OP_VIEWPORT) {
                ++it;
                continue;
            }
            // Size and opcode, then left, bottom, right and top.
            float r[4];
            for (uint32_t i = 0; i < 4; ++i) {
                const uint32_t word = ByteLoad32(it->bytes.data() + 8 + 4 * i);
                std::memcpy(&r[i], &word, 4);
            }
            Fake().viewports.emplace_back(r, r + 4);
            Fake().calls.push_back(FakeFmt("vp(%g,%g,%g,%g)", r[0], r[1], r[2], r[3]));
            it = records.erase(it);
        }
    }

private:
    HGrDevice m_device = nullptr;
    bool m_started = false;
};
