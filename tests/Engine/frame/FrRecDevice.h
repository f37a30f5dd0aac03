#pragma once
// The graphics engine over the recording back end with one device, the
// default one, for the frame tests that run the driver: the device steps of
// a drawn frame (clear, present, display settings) show in its records.

#include <vector>

#include "Base/rtl/Handle.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/RecBackEnd.h"

class FrRecDevice {
public:
    // caps0: the capability word the device reports (bit 0x10: a hardware cursor).
    HGrDevice Start(uint32_t caps0 = 0x11) {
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
        return m_device;
    }
    void Stop() {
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

private:
    HGrDevice m_device = nullptr;
};
