/*
 * Plays the part of a graphics back end for tests: it walks a buffer of records, checks their
 * bounds, stores their bytes and answers them from configured data. RecEntry8 and RecEntry9 lead
 * to pEntry, which validates and stores a record before pExecute carries it out and completes its
 * trace line. Everything lives in the one RecState behind Rec(), which the query functions at the
 * end read back. A create-device record has to come before records that call the engine, because
 * it delivers the callback table.
 */
#include "RecBackEnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Base/rtl/ByteIo.h"

namespace {

std::string pHex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof(b), "%x", v);
    return b;
}

// Tells which opcodes need a working device. The ones excluded here are still carried out while
// the configuration says the device is lost.
bool pDeviceOp(uint32_t op) {
    return op != DDI_OP_CREATE_DEVICE && op != DDI_OP_DESTROY_DEVICE &&
           op != DDI_OP_QUERY_ADAPTER && op != DDI_OP_ENUM_MODE && op != DDI_OP_RELEASE_ID &&
           op != DDI_OP_PERF_SAMPLE;
}

// Result addresses travel in the record as integers; 0 means the caller does not want that value.
template <class T>
void pOut(uintptr_t p, T v) {
    if (p) *reinterpret_cast<T*>(p) = v;
}

// Executes one record (r spans exactly the record); returns its result.
uint32_t pExecute(uint32_t be, uint32_t deviceId, uint32_t op, ByteReader r, std::string& line) {
    RecState& s = Rec();
    RecConfig& c = RecCfg(be);
    // Read before the switch, so it is still the old table, or null, while a create record runs.
    // That case must go through s.callbacks instead.
    const DdiCallbacks* cb = s.callbacks;
    // Tested before the lost state, so a bad opcode gets the same answer on a lost device.
    if (op >= DDI_OP_COUNT || op == DDI_OP_UNUSED_19 || op == DDI_OP_UNUSED_31 ||
        op == DDI_OP_MATERIAL)
        return DDI_RESULT_BAD_OPCODE;
    // Returns before any argument is read, so the trace line of a lost record shows only its
    // opcode and result.
    if (c.lost && pDeviceOp(op)) return DDI_RESULT_LOST;
    switch (op) {
        case DDI_OP_CREATE_DEVICE: {
            uint32_t adapter = r.U32();
            // Stored ahead of the failure checks, so the table is in place even when creation is
            // refused.
            s.callbacks = reinterpret_cast<const DdiCallbacks*>(DdiGetPtr(r));
            line += " adapter=" + std::to_string(adapter);
            if (!c.library) return DDI_RESULT_NO_LIBRARY;
            if (adapter >= c.adapterCount) return DDI_RESULT_NO_DEVICE;
            if (c.createStatus) return c.createStatus;
            // Every capability is reported for each of the modes 0 to 2.
            for (uint32_t mode = 0; mode < 3; ++mode)
                for (auto& cap : c.caps)
                    s.callbacks->deviceSetSetting(deviceId, mode, cap.first, cap.second, 0);
            return DDI_RESULT_OK;
        }
        case DDI_OP_RESET:
            cb->deviceNotifyReset(deviceId);
            return DDI_RESULT_OK;
        case DDI_OP_CLEAR_DEVICE_FLAGS: {
            uint32_t bits = r.U32();
            uint32_t flags = 0, mode = 0;
            if (cb->deviceGetMode(deviceId, &mode)) cb->deviceGetSetting(deviceId, 18, &flags);
            // Clearing 0x100000 takes 0x80000 with it: flags of 0x181000 become 0x1000. The trace
            // shows the widened bits.
            if (bits & 0x100000) bits |= 0x80000;
            cb->deviceSetSetting(deviceId, mode, 18, flags & ~bits, 0);
            line += " bits=" + pHex(bits);
            return DDI_RESULT_OK;
        }
        case DDI_OP_GET_WINDOW:
            pOut<uintptr_t>(DdiGetPtr(r), c.window);
            return DDI_RESULT_OK;
        case DDI_OP_APPLY_SETTINGS: {
            uint32_t mask = r.U32();
            // Mode 3 with size 0x0x0 appears in the trace when the engine has no current mode to
            // report; acceptMode is then asked about zeros.
            uint32_t mode = 3, w = 0, h = 0, bits = 0;
            if (cb->deviceGetMode(deviceId, &mode)) {
                cb->deviceGetSetting(deviceId, 10, &w);
                cb->deviceGetSetting(deviceId, 11, &h);
                cb->deviceGetSetting(deviceId, 0, &bits);
            }
            line += " mask=" + pHex(mask) + " mode=" + std::to_string(mode) + " " +
                    std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bits);
            if (mask & 0x10000) line += std::string(" name=") + cb->deviceGetName(deviceId);
            if (c.acceptMode && !c.acceptMode(w, h, bits)) return DDI_RESULT_SETTINGS_FAILED;
            return DDI_RESULT_OK;
        }
        case DDI_OP_RENDER_TARGET: {
            uint32_t id = r.U32(), depth = r.U32();
            line += " id=" + pHex(id) + " depth=" + std::to_string(depth);
            return c.driverError ? DDI_RESULT_DRIVER_ERROR : DDI_RESULT_OK;
        }
        case DDI_OP_READ_PIXELS: {
            auto conv = reinterpret_cast<DdiReadPixelsProc>(DdiGetPtr(r));
            uint32_t format = r.U32();
            // A braced list is evaluated left to right, so width is read before height.
            uint32_t size[2] = {r.U32(), r.U32()};
            void* buffer = reinterpret_cast<void*>(DdiGetPtr(r));
            line += " fmt=" + std::to_string(format) + " " + std::to_string(size[0]) + "x" +
                    std::to_string(size[1]);
            // The converter reads the whole back buffer of the configured
            // size: pixels a test did not give are black.
            const size_t bytes = size_t(c.backBuffer[0]) * c.backBuffer[1] * 4;
            if (s.backBufferPixels.size() < bytes) s.backBufferPixels.resize(bytes, 0);
            const void* src = c.readNull ? nullptr : s.backBufferPixels.data();
            // The source is tightly packed, so its pitch is the back buffer width times 4 bytes.
            conv(buffer, format, size, src, 0, c.backBuffer, c.backBuffer[0] * 4);
            return DDI_RESULT_OK;
        }
        case DDI_OP_QUERY_ADAPTER: {
            uint32_t adapter = r.U32(), capacity = r.U32();
            uintptr_t desc = DdiGetPtr(r), flags = DdiGetPtr(r), vmem = DdiGetPtr(r);
            line += " adapter=" + std::to_string(adapter);
            if (!c.library) return DDI_RESULT_NO_LIBRARY;
            if (adapter >= c.adapterCount) return DDI_RESULT_NO_DEVICE;
            if (desc && capacity) {
                auto* d = reinterpret_cast<char16_t*>(desc);
                // Capacity counts 16-bit units including the terminator: with capacity 4,
                // "Recorder" is cut to "Rec" plus a 0.
                uint32_t n =
                    std::min<uint32_t>(capacity - 1, static_cast<uint32_t>(c.description.size()));
                std::memcpy(d, c.description.data(), n * 2);
                d[n] = 0;
            }
            pOut<uint32_t>(flags, c.adapterFlags);
            pOut<uint32_t>(vmem, c.videoMemory);
            return DDI_RESULT_OK;
        }
        case DDI_OP_ENUM_MODE: {
            uint32_t adapter = r.U32(), index = r.U32();
            uintptr_t w = DdiGetPtr(r), h = DdiGetPtr(r), b = DdiGetPtr(r), rf = DdiGetPtr(r);
            line += " adapter=" + std::to_string(adapter) + " index=" + std::to_string(index);
            if (!c.library) return DDI_RESULT_NO_LIBRARY;
            if (adapter >= c.adapterCount) return DDI_RESULT_NO_DEVICE;
            // Callers can count the index up until this answer tells them the list has ended.
            if (index >= c.modes.size()) return DDI_RESULT_BAD_MODE;
            pOut<uint32_t>(w, c.modes[index].width);
            pOut<uint32_t>(h, c.modes[index].height);
            pOut<uint32_t>(b, c.modes[index].bits);
            pOut<uint32_t>(rf, c.modes[index].refresh);
            return DDI_RESULT_OK;
        }
        case DDI_OP_RELEASE_ID: {
            uint32_t type = r.U32(), id = r.U32();
            line += " type=" + std::to_string(type) + " id=" + std::to_string(id);
            return DDI_RESULT_OK;
        }
        case DDI_OP_PERF_SAMPLE: {
            uint32_t id = r.U32();
            auto* values = reinterpret_cast<const float*>(DdiGetPtr(r));
            line += " graph=" + std::to_string(id);
            // Only the first sample of a graph asks for its details and marks it resident. A graph
            // that reports a count of 0 is not remembered, so its next sample asks again.
            if (std::find(s.graphs.begin(), s.graphs.end(), id) == s.graphs.end()) {
                uint32_t n = 0, labels = 0;
                cb->perfGraphGetInfo(id, nullptr, &n, nullptr, nullptr, nullptr, &labels, nullptr,
                                     nullptr);
                if (n == 0) return DDI_RESULT_OK;
                s.graphs.push_back(id);
                cb->idSetResident(deviceId, 7, id);
            }
            char b[32];
            std::snprintf(b, sizeof(b), " v0=%g", static_cast<double>(values[0]));
            line += b;
            return DDI_RESULT_OK;
        }
        case DDI_OP_DRAW_BATCH: {
            line += " ambient=" + pHex(r.U32());
            uint32_t total = r.U32();
            line += " bytes=" + std::to_string(total);
            // The inner records follow; each is bounds-checked against the batch.
            ByteReader inner(r.Data() + r.Pos(), r.Left());
            // Starts behind the ambient and total words. In a batch of 64 bytes, 48 are left here,
            // enough for three records of 16. A tail shorter than a record header is ignored.
            while (inner.Left() >= 8) {
                uint32_t size = ByteLoad32(inner.Cursor());
                uint32_t sub = ByteLoad32(inner.Cursor() + 4);
                // A size of 0 would keep the loop on the same record for ever.
                if (size < 8 || size % 4 || size > inner.Left()) return DDI_RESULT_BAD_OPCODE;
                line += " [" + std::to_string(sub) + "]";
                inner.Skip(size);
            }
            return DDI_RESULT_OK;
        }
        case DDI_OP_PRECACHE:
            line += " " + pHex(r.U32());
            // This status reaches the caller unchanged, since pEntry exempts precache records from
            // its masking of results.
            return c.precacheStatus;
        default: {
            // Plain records: trace their argument words.
            while (r.Left() >= 4) line += " " + pHex(r.U32());
            return DDI_RESULT_OK;
        }
    }
}

uint32_t pEntry(uint32_t be, uint32_t deviceId, uint32_t byteCount, const uint32_t* records) {
    RecState& s = Rec();
    // Counts calls, not records: an empty buffer adds an entry too.
    s.callsPerEntry.push_back(be);
    ByteReader r(records, byteCount);
    uint32_t result = DDI_RESULT_OK;
    while (r.Left() > 0) {
        if (r.Left() < 8) {
            s.trace.push_back("truncated header");
            return DDI_RESULT_BAD_OPCODE;
        }
        const uint8_t* at = r.Cursor();
        uint32_t size = ByteLoad32(at);
        uint32_t op = ByteLoad32(at + 4);
        // Guarantees that the walk moves forward, stays on 4-byte steps and never reads beyond the
        // buffer. A failure ends the walk, as the start of the next record is unknown.
        if (size < 8 || size % 4 != 0 || size > r.Left()) {
            s.trace.push_back("bad size " + std::to_string(size));
            return DDI_RESULT_BAD_OPCODE;
        }
        uint32_t advance = size;
        // The size field of a batch covers only its own header; the word at offset 12 gives the
        // length with the inner records. The size test ensures that word is present.
        if (op == DDI_OP_DRAW_BATCH && size >= kDdiSizeDrawBatch) {
            uint32_t total = ByteLoad32(at + 12);
            if (total < size || total > r.Left()) {
                s.trace.push_back("bad batch " + std::to_string(total));
                return DDI_RESULT_BAD_OPCODE;
            }
            advance = total;
        } else if (op >= DDI_OP_TEXTURE_SET && op <= DDI_OP_DRAW_GEOSET) {
            s.trace.push_back("draw record outside of a batch");
            return DDI_RESULT_BAD_OPCODE;
        }
        // The bytes are copied before the hook and the execution, so the record is kept even if it
        // fails, and a hook that changes the configuration affects this very record.
        s.records.push_back(RecRecord{be, deviceId, op, std::vector<uint8_t>(at, at + advance)});
        if (RecCfg(be).onRecord) RecCfg(be).onRecord(deviceId, op);
        std::string line =
            std::to_string(be) + ":" + std::to_string(deviceId) + " op" + std::to_string(op);
        // Starts behind the size and opcode words. For a batch it spans the inner records as well.
        ByteReader rec(at + 8, (op == DDI_OP_DRAW_BATCH ? advance : size) - 8);
        result = pExecute(be, deviceId, op, rec, line);
        if (result) line += " -> " + std::to_string(result);
        s.trace.push_back(line);
        r.Skip(advance);
        // Lost and driver errors stay visible in the trace but count as success for the caller.
        // Since each record overwrites result, only the last one decides the return value.
        if ((result == DDI_RESULT_LOST || result == DDI_RESULT_DRIVER_ERROR) &&
            op != DDI_OP_PRECACHE)
            result = DDI_RESULT_OK;
    }
    return result;
}

}  // namespace

RecState& Rec() {
    static RecState s;
    return s;
}

void RecReset() {
    // Assigns in place, so references from Rec() stay valid, while the configuration, records,
    // trace and callback table return to their defaults.
    Rec() = RecState{};
    for (uint32_t i = 0; i < 8; ++i) Rec().backBufferPixels.push_back(0);
}

// Any number other than 3 selects the first configuration.
RecConfig& RecCfg(uint32_t backEnd) { return Rec().config[backEnd == 3 ? 1 : 0]; }

uint32_t RecEntry8(uint32_t deviceId, uint32_t byteCount, const uint32_t* records) {
    return pEntry(2, deviceId, byteCount, records);
}

uint32_t RecEntry9(uint32_t deviceId, uint32_t byteCount, const uint32_t* records) {
    return pEntry(3, deviceId, byteCount, records);
}

// Returns copies and leaves the stored records alone, so repeated calls see the same history.
std::vector<RecRecord> RecOfOp(uint32_t opcode) {
    std::vector<RecRecord> out;
    for (auto& r : Rec().records)
        if (r.opcode == opcode) out.push_back(r);
    return out;
}

std::string RecTakeTrace() {
    std::string all;
    for (auto& l : Rec().trace) all += (all.empty() ? "" : " | ") + l;
    // Clearing makes the next call return only lines added since this one.
    Rec().trace.clear();
    return all;
}

std::vector<RecRecord> RecDrawRecords() {
    std::vector<RecRecord> out;
    for (const RecRecord& r : Rec().records) {
        // A batch too short for its header has nothing to flatten.
        if (r.opcode != DDI_OP_DRAW_BATCH || r.bytes.size() < kDdiSizeDrawBatch) continue;
        const uint8_t* at = r.bytes.data();
        out.push_back(RecRecord{r.backEnd, r.deviceId, r.opcode,
                                std::vector<uint8_t>(at, at + kDdiSizeDrawBatch)});
        size_t pos = kDdiSizeDrawBatch;
        while (pos + 8 <= r.bytes.size()) {
            uint32_t size = ByteLoad32(at + pos);
            // Batches are stored before their inner records are checked, so a malformed one can
            // turn up here; the rest of that batch is dropped.
            if (size < 8 || pos + size > r.bytes.size()) break;
            out.push_back(RecRecord{r.backEnd, r.deviceId, ByteLoad32(at + pos + 4),
                                    std::vector<uint8_t>(at + pos, at + pos + size)});
            pos += size;
        }
    }
    return out;
}
