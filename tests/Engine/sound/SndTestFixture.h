// What the sound tests share: a memory archive as the default one, the sound
// clock on a test clock, the mute device and frames of the sound module. Base
// is the fixture it extends (gtest's by default):
//
//   class SndMusicTest : public SndFixture<> {
//       void SetUp() override { StartWorld(9000000); StartMute(); }
//       void TearDown() override { StopWorld(); }
//   };
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Base/rtl/File.h"
#include "Engine/sound/MuteDev.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndMain.h"

template <class Base = ::testing::Test>
class SndFixture : public Base {
protected:
    // A fresh memory archive as the default one; the clock at startMs.
    void StartWorld(uint32_t startMs) {
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        s_now = startMs;
        SndSetClockProc(Clock);
    }
    // The mute device as the chosen one.
    void SelectMute() {
        SndDevices table{nullptr, nullptr, SndMuteDevice, nullptr, nullptr};
        SndSetDevices(&table);
        SndSetDevice(SND_DEVICE_MUTE);
    }
    // The mute device, started.
    void StartMute() {
        SelectMute();
        SndInit(1);
        ASSERT_FALSE(SndIsNullDevice());
    }
    // Ends the sound module and puts back the device choice, the clock and
    // the default archive.
    void StopWorld() {
        SndShutdown();
        SndSetDevice(SND_DEVICE_AUTO);
        SndSetDevices(nullptr);
        SndSetClockProc(nullptr);
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
        m_archive = nullptr;
    }
    // Writes the bytes as file id's stream 0 of the archive; its name.
    std::u16string Put(FileId id, const std::vector<uint8_t>& bytes) {
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, 0, FILE_FLAG_WRITE, &error);
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
        char16_t name[3];
        FileMakeName(id, name);
        return name;
    }
    // The clock moves on by ms, then the sound module's frame runs.
    void Frame(uint32_t ms) {
        s_now += ms;
        SndUpdate();
    }
    // Frames of 20 ms until pred holds, giving the decode thread real time.
    template <class Pred>
    bool PumpUntil(Pred pred, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (pred()) return true;
            Frame(20);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    // The clock alone.
    static void Advance(uint32_t ms) { s_now += ms; }
    static uint32_t Now() { return s_now; }

    HArchive m_archive = nullptr;

private:
    static uint32_t Clock() { return s_now; }
    static inline uint32_t s_now = 0;
};
