// The DirectSound device against a small fake DirectSound (device, buffers
// and property sets written here), and once against Wine's own dsound.dll
// when this machine gives it an output.

#include "Engine/sound/SndDevice.h"
#include "Engine/sound/SndMain.h"

#include <initguid.h>

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <dsound.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Engine/sound/DsDev.h"
#include "platform/OsComObject_win.h"

namespace {

// What the fake device accepts and what it saw.
struct FakeConfig {
    bool refuse36 = false;  // description of 36 bytes refused
    uint32_t hw3d = 0;      // hardware 3D buffers it can make
    uint32_t hw2d = 0;      // hardware 2D buffers it can make
    DWORD speakers = DSSPEAKER_STEREO;
    std::set<std::string> eaxSets;  // property sets supported (as "guid:id")
    std::vector<DWORD> descSizes;
    std::vector<LONG> pans;
    uint32_t live3d = 0, live2d = 0;
};
FakeConfig* g_cfg = nullptr;

std::string Key(REFGUID g, ULONG id) {
    char s[64];
    std::snprintf(s, sizeof s, "%08lx:%lu", (unsigned long)g.Data1, (unsigned long)id);
    return s;
}

struct FakeProps final : COsComObject<IKsPropertySet> {
    HRESULT STDMETHODCALLTYPE Get(REFGUID, ULONG, void*, ULONG, void*, ULONG, ULONG*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Set(REFGUID, ULONG, void*, ULONG, void*, ULONG) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QuerySupport(REFGUID set, ULONG id, ULONG* support) override {
        *support = g_cfg->eaxSets.count(Key(set, id))
                       ? KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET
                       : 0;
        return S_OK;
    }
};

struct FakeBuffer final : COsComObject<IDirectSoundBuffer8> {
    DWORD flags = 0;
    DWORD bytes = 0;
    std::vector<uint8_t> data;
    uint32_t* live = nullptr;
    ~FakeBuffer() override {
        if (live) --*live;
    }
    // The property set is an object of its own, made for the caller.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IKsPropertySet) && (flags & DSBCAPS_LOCHARDWARE)) {
            *out = static_cast<IKsPropertySet*>(new FakeProps);
            return S_OK;
        }
        return COsComObject::QueryInterface(iid, out);
    }
    void* Interface(REFIID iid) override {
        const bool buffer =
            IsEqualIID(iid, IID_IDirectSoundBuffer8) || IsEqualIID(iid, IID_IDirectSoundBuffer);
        return buffer ? static_cast<IDirectSoundBuffer8*>(this) : nullptr;
    }
    HRESULT STDMETHODCALLTYPE GetCaps(LPDSBCAPS caps) override {
        caps->dwFlags = flags;
        caps->dwBufferBytes = bytes;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD play, LPDWORD) override {
        if (play) *play = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFormat(LPWAVEFORMATEX, DWORD, LPDWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetVolume(LPLONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPan(LPLONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetFrequency(LPDWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD s) override {
        *s = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Lock(DWORD, DWORD n, LPVOID* p1, LPDWORD s1, LPVOID* p2, LPDWORD s2,
                                   DWORD) override {
        data.resize(bytes);
        *p1 = data.data();
        *s1 = n < bytes ? n : bytes;
        if (p2) *p2 = nullptr;
        if (s2) *s2 = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Play(DWORD, DWORD, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetFormat(LPCWAVEFORMATEX) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetVolume(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetPan(LONG pan) override {
        g_cfg->pans.push_back(pan);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFrequency(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Restore() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetFX(DWORD, LPDSEFFECTDESC, LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AcquireResources(DWORD, DWORD, LPDWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetObjectInPath(REFGUID, DWORD, REFGUID, LPVOID*) override {
        return E_NOTIMPL;
    }
};

struct FakeDs final : COsComObject<IDirectSound8> {
    HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC d, LPLPDIRECTSOUNDBUFFER out,
                                                LPUNKNOWN) override {
        *out = nullptr;
        g_cfg->descSizes.push_back(d->dwSize);
        if (d->dwSize == 36 && g_cfg->refuse36) return DSERR_INVALIDPARAM;
        uint32_t* live = nullptr;
        if (d->dwFlags & DSBCAPS_LOCHARDWARE) {
            bool three = d->dwFlags & DSBCAPS_CTRL3D;
            live = three ? &g_cfg->live3d : &g_cfg->live2d;
            if (*live >= (three ? g_cfg->hw3d : g_cfg->hw2d)) return DSERR_ALLOCATED;
            ++*live;
        }
        auto* b = new FakeBuffer;
        b->flags = d->dwFlags;
        b->bytes = d->dwBufferBytes;
        b->live = live;
        *out = reinterpret_cast<IDirectSoundBuffer*>(static_cast<IDirectSoundBuffer8*>(b));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCaps(LPDSCAPS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER,
                                                   LPLPDIRECTSOUNDBUFFER out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Compact() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetSpeakerConfig(LPDWORD c) override {
        *c = g_cfg->speakers;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSpeakerConfig(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Initialize(LPCGUID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE VerifyCertification(LPDWORD) override { return S_OK; }
};

HRESULT WINAPI FakeCreate(LPCGUID, LPDIRECTSOUND8* out, LPUNKNOWN) {
    *out = new FakeDs;
    return S_OK;
}

HWND TestWindow() {
    static HWND w = CreateWindowExW(0, L"STATIC", L"snd", 0, 0, 0, 8, 8, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    return w;
}

class DsDevTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_cfg = &cfg;
        SndSetWindow(reinterpret_cast<uintptr_t>(TestWindow()));
        DsDevSetCreateProc(reinterpret_cast<void*>(&FakeCreate));
    }
    void TearDown() override {
        SndDsDevice()->Shutdown();
        SndDsDevice()->SetEaxLimit(5);
        DsDevSetCreateProc(nullptr);
        SndSetWindow(0);
        EXPECT_EQ(cfg.live3d + cfg.live2d, 0u);  // every fake buffer released
        g_cfg = nullptr;
    }
    FakeConfig cfg;
};

// EAX property-set ids (Data1 of each set) and their all-parameters ids.
const char* const kEax5[] = {"57e13437:1",     "91f9590f:65537", "8f5f7aca:65537",
                             "3c0f5252:65537", "e2eb0eaa:65537", "5edf82f0:1"};
const char* const kEax4[] = {"1d4870ad:1",     "c4d79f1e:65537", "08c00e96:65537",
                             "1d433b88:65537", "efff08ea:65537", "1b86b823:1"};
const char* const kEax3[] = {"a8fa6882:1", "a8fa6881:1"};
const char* const kEax2[] = {"0306a6a8:1", "0306a6a7:1"};

}  // namespace

TEST(DsDevUtil, SpeakerModesPansAndReportLines) {
    struct {
        uint32_t config, mode;
    } modes[] = {{3, 1}, {5, 2}, {6, 3}, {7, 4}, {2, 0}, {1, 0}, {4, 0}, {0x0106, 3}};
    for (auto m : modes) EXPECT_EQ(DsSpeakerMode(m.config), m.mode) << m.config;
    EXPECT_EQ(DsPanValue(-0.33335f), -3333);
    EXPECT_EQ(DsPanValue(0.99999f), 9999);
    EXPECT_EQ(DsPanValue(1.0f), 10000);
    EXPECT_EQ(SndDeviceReportLines(12, 30, 5, 2),
              "3D channels  = 12\r\n2D channels  = 30\r\nEAX support  = EAX 5\r\n"
              "Device count = 2\r\n");
}

TEST_F(DsDevTest, TwentyByteFallbackAndVoiceProbe) {
    cfg.refuse36 = true;
    cfg.hw3d = 7;
    cfg.hw2d = 300;  // more than the probe takes
    cfg.speakers = 6;
    ASSERT_TRUE(SndDsDevice()->Init());
    EXPECT_EQ(DsDevDescriptionSize(), 20u);
    EXPECT_EQ(SndDsDevice()->GetHardware3dChannels(), 7u);
    EXPECT_EQ(SndDsDevice()->GetHardware2dChannels(), 256u);
    EXPECT_EQ(SndDsDevice()->GetSpeakerMode(), 3u);
    // After the refused 36-byte primary every description had 20 bytes.
    ASSERT_GE(cfg.descSizes.size(), 3u);
    EXPECT_EQ(cfg.descSizes[0], 36u);
    for (size_t i = 1; i < cfg.descSizes.size(); ++i) EXPECT_EQ(cfg.descSizes[i], 20u) << i;
    SndWaveFormat f{1, 1, 22050, 44100, 2, 16, 0};
    SndBuffer b = SndDsDevice()->CreateSound(0x100, &f, 64, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(cfg.descSizes.back(), 20u);
    SndDsDevice()->SetPan(b, -0.33335f);
    SndDsDevice()->SetPan(b, 0.5f);
    EXPECT_EQ(cfg.pans, (std::vector<LONG>{-3333, 5000}));
    SndDsDevice()->ReleaseSound(b);
}

TEST_F(DsDevTest, EaxDetection) {
    struct Case {
        std::vector<const char*> sets;
        uint32_t limit, detected, inUse;
    } cases[] = {
        {{}, 5, 0, 0},
        {{kEax2[0], kEax2[1]}, 5, 2, 2},
        {{kEax3[0], kEax3[1], kEax2[0], kEax2[1]}, 5, 3, 3},
        {{kEax3[0], kEax3[1], kEax2[0], kEax2[1]}, 2, 2, 2},
        {{kEax4[0], kEax4[1], kEax4[2], kEax4[3], kEax4[4], kEax4[5]}, 5, 4, 3},
        {{kEax5[0], kEax5[1], kEax5[2], kEax5[3], kEax5[4], kEax5[5]}, 5, 5, 3},
        // Supported but above the limit: the next lower generation is checked.
        {{kEax5[0], kEax5[1], kEax5[2], kEax5[3], kEax5[4], kEax5[5], kEax3[0], kEax3[1]}, 4, 3, 3},
        {{kEax5[0], kEax5[1], kEax5[2], kEax5[3], kEax5[4]}, 5, 0, 0},  // no source set
    };
    cfg.hw3d = 4;
    for (const Case& k : cases) {
        cfg.eaxSets = std::set<std::string>(k.sets.begin(), k.sets.end());
        SndDsDevice()->SetEaxLimit(k.limit);
        ASSERT_TRUE(SndDsDevice()->Init());
        EXPECT_EQ(SndDsDevice()->GetEaxVersion(), k.detected) << k.sets.size() << " " << k.limit;
        EXPECT_EQ(DsDevEaxInUse(), k.inUse) << k.sets.size() << " " << k.limit;
        SndDsDevice()->Shutdown();
    }
}

TEST(DsDevReal, WineDirectSound) {
    // Wine's dsound.dll: Init needs an audio output; without one
    // DirectSoundCreate8 fails and the front end would keep the null device.
    HWND w = CreateWindowExW(0, L"STATIC", L"snd", 0, 0, 0, 8, 8, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    SndSetWindow(reinterpret_cast<uintptr_t>(w));
    DsDevSetCreateProc(nullptr);
    bool ok = SndDsDevice()->Init();
    if (!ok) {
        SndDsDevice()->Shutdown();
        SndSetWindow(0);
        GTEST_SKIP() << "Wine's DirectSoundCreate8 found no audio output on this machine";
    }
    const std::string& report = DsDevReportText();
    EXPECT_NE(report.find("3D channels  = "), std::string::npos) << report;
    EXPECT_NE(report.find("Device count = "), std::string::npos) << report;
    SndWaveFormat f{1, 2, 44100, 176400, 4, 16, 0};
    std::vector<uint8_t> pcm(17640, 0);
    SndBuffer b = SndDsDevice()->CreateSound(0, &f, uint32_t(pcm.size()), pcm.data());
    ASSERT_NE(b, nullptr);
    SndPlayParams p{};
    p.flags = 0x100;
    p.pan = 0.25f;
    SndDsDevice()->Play(&p, &f, b);
    SndDsDevice()->ReleaseSound(b);
    SndDsDevice()->Shutdown();
    SndSetWindow(0);
}
