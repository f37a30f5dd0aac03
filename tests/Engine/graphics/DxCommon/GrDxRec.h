#pragma once
// Test helpers both Direct3D back ends' tests share: the record builder that
// writes command records (the records are the same for both back ends), the
// stand-in for the engine's front end behind the callback table, and the
// recording hooks' clock, sleeps and log, and the fixture both back ends'
// tests derive from (GrDxRecFixture over a back end's traits). Each back
// end's recording fixture defines RecBuf::Run (its command entry) and its
// traits. No Direct3D header is included here.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include <concepts>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrDdi.h"
#include "platform/OsInput.h"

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

inline const DdiCallbacks* RecCallbacks();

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

// ---- Front-end slots, log sink, clock and sleeps of the recording hooks ---------------

inline RecFront& Front() {
    static RecFront f;
    return f;
}
// Lines written to the log since the fixture started.
inline std::vector<std::string>& RecLogLines() {
    static std::vector<std::string> lines;
    return lines;
}
// Whether a logged line contains the text.
inline bool RecLogged(const std::string& text) {
    for (const std::string& l : RecLogLines())
        if (l.find(text) != std::string::npos) return true;
    return false;
}
// The sleeps the back end asked for, and the test clock (100-ns file time).
inline std::vector<uint32_t>& RecSleeps() {
    static std::vector<uint32_t> sleeps;
    return sleeps;
}
inline uint64_t& RecFileTime() {
    static uint64_t t = 0;
    return t;
}
// Tests set the clock through this.
inline void RecSetFileTime(uint64_t t) { RecFileTime() = t; }

// The callbacks the recording hooks and the front-end slots point at.
namespace rec_detail {

inline uint32_t fGetSetting(uint32_t, uint32_t id, uint32_t* value) {
    RecFront& f = Front();
    if (!f.Has(f.mode, id)) return 0;
    *value = f.settings[f.mode][id];
    return 1;
}
inline uint32_t fGetMode(uint32_t, uint32_t* mode) {
    *mode = Front().mode;
    return 1;
}
inline uintptr_t fParent(uint32_t) { return Front().parent; }
inline const char* fName(uint32_t) { return Front().name ? Front().name : "Untitled"; }
inline void fSetSetting(uint32_t, uint32_t mode, uint32_t id, uint32_t value, uint32_t) {
    Front().Set(mode, id, value);
}
inline void fSelectMode(uint32_t, uint32_t mode, uint32_t) { Front().mode = mode; }
inline void fNotifyReset(uint32_t) { ++Front().resets; }
inline void fPerf(uint32_t counter, uint32_t amount) {
    Front().counters.push_back({counter, amount});
}

inline void pLogSink(uint32_t, const char16_t* text) {
    std::string s;
    for (const char16_t* p = text; *p; ++p) s.push_back(static_cast<char>(*p));
    RecLogLines().push_back(s);
}

inline uint64_t pFileTime() { return RecFileTime(); }

inline void pSleep(uint32_t ms) { RecSleeps().push_back(ms); }
}  // namespace rec_detail

// The engine's callback table with the front-end slots filled in.
inline const DdiCallbacks* RecCallbacks() {
    using namespace rec_detail;
    static DdiCallbacks cb = [] {
        DdiCallbacks c{};
        c.deviceGetSetting = fGetSetting;
        c.deviceGetMode = fGetMode;
        c.deviceGetParentWindow = fParent;
        c.deviceGetName = fName;
        c.deviceSetSetting = fSetSetting;
        c.deviceSelectMode = fSelectMode;
        c.deviceNotifyReset = fNotifyReset;
        c.perfAddCounter = fPerf;
        return c;
    }();
    return &cb;
}

// What the shared fixture needs of a back end: its device record and hooks,
// the recorder's reset, the hook installation, the device table and the
// shutdown, and the settings ids of a windowed back buffer's size.
template <class T>
concept GrDxRecTraits = requires(typename T::Hooks* h, uint32_t u) {
    typename T::Device;
    typename T::Hooks;
    T::ResetRecorder();
    T::InstallRecorder(h);
    T::SetHooks(h);
    { T::GetDevice(u) } -> std::same_as<typename T::Device*>;
    T::Shutdown();
    { T::kModeWindowed } -> std::convertible_to<uint32_t>;
    { T::kSetWidth } -> std::convertible_to<uint32_t>;
    { T::kSetHeight } -> std::convertible_to<uint32_t>;
};

// The recording device installed before each test (a hardware adapter, the
// recorder's clock, sleeps and log) and every device destroyed after it.
template <GrDxRecTraits T>
class GrDxRecFixture : public testing::Test {
protected:
    void SetUp() override {
        T::ResetRecorder();
        Front() = RecFront{};
        RecLogLines().clear();
        RecSetFileTime(0);
        RecSleeps().clear();
        LogAddSink(rec_detail::pLogSink);
        m_hooks = typename T::Hooks{};
        T::InstallRecorder(&m_hooks);
        m_hooks.videoMemory = [] { return uint64_t(256) << 20; };
        m_hooks.osVersion = [] { return uint32_t(0x1db10106); };  // Windows 6.1
        m_hooks.fileTime = rec_detail::pFileTime;
        m_hooks.sleep = rec_detail::pSleep;
        T::SetHooks(&m_hooks);
    }
    void TearDown() override {
        for (uint32_t id = 0; id < 4; ++id)
            if (T::GetDevice(id)) Destroy(id);
        Pump();
        T::Shutdown();
        LogRemoveSink(rec_detail::pLogSink);
        OsInputQueueReset();
    }
    // Records 12 and 17 on device 1 with a windowed 64 x 32 back buffer.
    typename T::Device* CreateDevice(uint32_t applyResult = 0) {
        Front().Set(T::kModeWindowed, T::kSetWidth, 64);
        Front().Set(T::kModeWindowed, T::kSetHeight, 32);
        EXPECT_EQ(RecBuf().Create(0).Run(1), 0u);
        EXPECT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0xFFFFFFFFu}).Run(1), applyResult);
        return T::GetDevice(1);
    }
    void Destroy(uint32_t deviceId = 1) {
        EXPECT_EQ(RecBuf().Op(DDI_OP_DESTROY_DEVICE).Run(deviceId), 0u);
        Pump();
    }
    // Pending window messages are dispatched; the last window's WM_QUIT is taken.
    static void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            DispatchMessageW(&msg);
        }
    }
    typename T::Hooks m_hooks;
};
