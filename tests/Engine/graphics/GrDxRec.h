#pragma once
// Test helpers both Direct3D back ends' tests share: the record builder that
// writes command records (the records are the same for both back ends), the
// stand-in for the engine's front end behind the callback table, and the
// recording hooks' clock, sleeps and log. Each back end's recording fixture
// defines RecBuf::Run (its command entry), Front(), RecCallbacks() and the
// clock, sleep and log functions. No Direct3D header is included here.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/GrDdi.h"

// ---- Front-end stand-in ---------------------------------------------------------------

struct RecFront {
    uint32_t settings[3][24] = {};
    uint32_t valid[3] = {};
    uint32_t mode = 2;
    const char* name = nullptr;
    uint32_t resets = 0;
    std::vector<std::pair<uint32_t, uint32_t>> counters;  // slot 20
    uintptr_t parent = 0;
    void Set(uint32_t m, uint32_t id, uint32_t v) {
        settings[m][id] = v;
        valid[m] |= 1u << id;
    }
    bool Has(uint32_t m, uint32_t id) const { return (valid[m] >> id) & 1; }
};
RecFront& Front();
const DdiCallbacks* RecCallbacks();

// ---- Record builders ------------------------------------------------------------------

// The bits of a float, for records.
inline uint32_t RecBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class RecBuf {
public:
    RecBuf& Op(uint32_t op, std::initializer_list<uint32_t> words = {},
               std::initializer_list<uintptr_t> ptrs = {}) {
        uint32_t size =
            DdiRecordSize(static_cast<uint32_t>(words.size()), static_cast<uint32_t>(ptrs.size()));
        std::vector<uint32_t> rec(size / 4);
        ByteWriter w(rec.data(), size);
        w.U32(size);
        w.U32(op);
        for (uint32_t v : words) w.U32(v);
        for (uintptr_t p : ptrs) DdiPutAddr(w, p);
        m_words.insert(m_words.end(), rec.begin(), rec.end());
        return *this;
    }
    RecBuf& Raw(std::initializer_list<uint32_t> words) {
        m_words.insert(m_words.end(), words.begin(), words.end());
        return *this;
    }
    RecBuf& Fog(uint32_t color, float start, float end) {
        return Op(DDI_OP_FOG, {color, RecBits(start), RecBits(end), 0});
    }
    RecBuf& FogHeight(float low, float high, uint32_t apply) {
        return Op(DDI_OP_FOG_HEIGHT, {RecBits(low), RecBits(high), apply});
    }
    RecBuf& Viewport(float l, float b, float r, float t, uint32_t apply) {
        return Op(DDI_OP_VIEWPORT, {RecBits(l), RecBits(b), RecBits(r), RecBits(t), apply});
    }
    RecBuf& Create(uint32_t adapter) {
        return Op(DDI_OP_CREATE_DEVICE, {adapter}, {reinterpret_cast<uintptr_t>(RecCallbacks())});
    }
    RecBuf& Query(uint32_t adapter, uint32_t capacity, char16_t* desc, uint32_t* flags,
                  uint32_t* vidmem) {
        return Op(DDI_OP_QUERY_ADAPTER, {adapter, capacity},
                  {reinterpret_cast<uintptr_t>(desc), reinterpret_cast<uintptr_t>(flags),
                   reinterpret_cast<uintptr_t>(vidmem)});
    }
    RecBuf& Mode(uint32_t adapter, uint32_t index, uint32_t* w, uint32_t* h, uint32_t* bits,
                 uint32_t* refresh) {
        return Op(DDI_OP_ENUM_MODE, {adapter, index},
                  {reinterpret_cast<uintptr_t>(w), reinterpret_cast<uintptr_t>(h),
                   reinterpret_cast<uintptr_t>(bits), reinterpret_cast<uintptr_t>(refresh)});
    }
    RecBuf& Read(DdiReadPixelsProc proc, uint32_t format, uint32_t w, uint32_t h, void* buffer) {
        uint32_t size = kDdiSizeReadPixels;
        std::vector<uint32_t> rec(size / 4);
        ByteWriter wr(rec.data(), size);
        wr.U32(size);
        wr.U32(DDI_OP_READ_PIXELS);
        DdiPutAddr(wr, reinterpret_cast<uintptr_t>(proc));
        wr.U32(format);
        wr.U32(w);
        wr.U32(h);
        DdiPutAddr(wr, reinterpret_cast<uintptr_t>(buffer));
        m_words.insert(m_words.end(), rec.begin(), rec.end());
        return *this;
    }
    // Hands the records to the back end under test (defined by its fixture).
    uint32_t Run(uint32_t deviceId = 1) const;
    uint32_t Bytes() const { return static_cast<uint32_t>(m_words.size() * 4); }
    const uint32_t* Data() const { return m_words.data(); }

private:
    std::vector<uint32_t> m_words;
};

// Runs one record list on device 1.
inline uint32_t Run(const RecBuf& b) { return b.Run(1); }

// The test clock (100-ns file time) and the sleeps the back end asked for.
void RecSetFileTime(uint64_t t);
std::vector<uint32_t>& RecSleeps();

// Lines written to the log since the fixture started.
std::vector<std::string>& RecLogLines();
