#pragma once
// The graphics engine over the recording back end with one device, the
// default one, for the frame tests that run the driver: the device steps of
// a drawn frame (clear, present, display settings) show in its records, and
// the viewports and draw batches it executed in the stand-in table's calls.
//
// Every frame and controls fixture that lays out, paints or draws content
// runs over one: the frame system binds the engine's cameras and draws on the
// default device. The frame system keeps cursor images only when a screen is
// there as its root is made, so a fixture that tests no cursor starts the
// device after the root, and cursor tests before it.

#include <cstring>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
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
        m_context = PropGetCurrent();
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
        FakeRecordReader() = TakeRecords;
        return m_device;
    }
    // Stops what Start began, in the context it began in; once only (a
    // second call, or one without a start, does nothing).
    void Stop() {
        if (!m_started) return;
        m_started = false;
        FakeRecordReader() = nullptr;
        PropContext* current = PropGetCurrent();
        PropSetCurrent(m_context);
        EvtGrShutdown();
        if (m_device) HandleClose(m_device);
        m_device = nullptr;
        GrDevShutdown();
        GrPerfShutdown();
        GrIdShutdown();
        GrSetBackEnds(nullptr);
        PropSetCurrent(current);
    }
    HGrDevice Device() const { return m_device; }
    // The opcodes of the records executed since the last call.
    static std::vector<uint32_t> TakeOps() {
        std::vector<uint32_t> ops;
        for (const RecRecord& r : Rec().records) ops.push_back(r.opcode);
        Rec().records.clear();
        return ops;
    }

    // Submits what the default device queued and moves the viewports and
    // draw batches it executed out of its records into the stand-in table's
    // calls; a batch's draw records name the models it drew.
    static void TakeRecords() {
        GrDevice* device = GrDevResolve(nullptr);
        if (device == nullptr) return;
        GrDevSubmit(device);
        std::vector<RecRecord>& records = Rec().records;
        for (auto it = records.begin(); it != records.end();) {
            // Size and opcode, then the record's words.
            const uint8_t* words = it->bytes.data() + 8;
            switch (it->opcode) {
                case DDI_OP_VIEWPORT: {
                    // Left, bottom, right and top.
                    float r[4];
                    for (uint32_t i = 0; i < 4; ++i) {
                        const uint32_t word = ByteLoad32(words + 4 * i);
                        std::memcpy(&r[i], &word, 4);
                    }
                    Fake().viewports.emplace_back(r, r + 4);
                    Fake().calls.push_back(FakeFmt("vp(%g,%g,%g,%g)", r[0], r[1], r[2], r[3]));
                    break;
                }
                case DDI_OP_DRAW_BATCH: {
                    // The batch's header, then its inner records; a draw
                    // record names its model first.
                    std::vector<CFakeGrObject*> batch;
                    const std::vector<uint8_t>& bytes = it->bytes;
                    for (size_t at = kDdiSizeDrawBatch; at + 12 <= bytes.size();) {
                        const uint32_t size = ByteLoad32(&bytes[at]);
                        const uint32_t op = ByteLoad32(&bytes[at + 4]);
                        if (size < 8 || at + size > bytes.size()) break;
                        if (op == DDI_OP_DRAW_GEOSET || op == DDI_OP_DRAW_DYNAMIC) {
                            GrIdObject* model = GrIdFind(GR_ID_MODEL, ByteLoad32(&bytes[at + 8]));
                            batch.push_back(model ? FakeRecordOf(model) : nullptr);
                        }
                        at += size;
                    }
                    Fake().calls.push_back("draw" + std::to_string(batch.size()));
                    Fake().batches.push_back(std::move(batch));
                    break;
                }
                default:
                    ++it;
                    continue;
            }
            it = records.erase(it);
        }
    }

private:
    HGrDevice m_device = nullptr;
    PropContext* m_context = nullptr;
    bool m_started = false;
};
