#pragma once
// Shared fixture of the preference tests: recording hooks, a fake clock and
// timers, and an in-memory default archive for the "Prefs" file.

#include <gtest/gtest.h>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "client/core/PrApi.h"

struct PrRecorded {
    uint32_t code, word0;
    uintptr_t word1;
};

struct PrTestWorld {
    static inline Array<PrRecorded> events;
    static inline uint32_t now = 0;
    // Due time on the fake clock for each store, or -1 when no timer runs. 64 bits keep -1 apart
    // from all clock values and let a due time pass the 32-bit range without wrapping.
    static inline int64_t timerDueMs[PR_STORES] = {-1, -1, -1};
    static inline uint32_t uploads[2] = {};
    static inline Array<uint8_t> lastUpload[2];
    static inline uint32_t keyMapPushes = 0;
    static inline uint32_t language = 1;
    // SetUp leaves these two and language as they are, so a test that depends on them sets them
    // first.
    static inline uint32_t caps = 0, memory = 0;

    static void Broadcast(uint32_t c, uint32_t w0, uintptr_t w1) {
        events.Append(PrRecorded{c, w0, w1});
    }
    static void TimerSet(uint32_t store, float s) {
        // The added half rounds to the nearest millisecond: 0.0016 s gives 1.6 + 0.5, cut to 2.
        // Setting a running timer replaces its due time.
        timerDueMs[store] = now + static_cast<int64_t>(s * 1000.0f + 0.5f);
    }
    static void TimerKill(uint32_t store) { timerDueMs[store] = -1; }
    static uint32_t Now() { return now; }
    static void UpAccount(const uint8_t* d, uint32_t n) {
        ++uploads[0];
        lastUpload[0].Clear();
        lastUpload[0].Append(d, n);
    }
    static void UpCharacter(const uint8_t* d, uint32_t n) {
        ++uploads[1];
        lastUpload[1].Clear();
        lastUpload[1].Append(d, n);
    }
    static void KeyMap(const uint32_t*, uint32_t) { ++keyMapPushes; }
    static uint32_t Language() { return language; }
    static void Adapter(uint32_t* c, uint32_t* m) {
        *c = caps;
        *m = memory;
    }
    static const PrMapPair* Table(uint32_t index, uint32_t* count) {
        static const PrMapPair sort[] = {{0, 0}, {1, 5}, {2, 2}};
        if (index == 0) {
            *count = 3;
            return sort;
        }
        *count = 0;
        return nullptr;
    }
    // Advances the clock to t, firing due save timers.
    static void AdvanceTo(uint32_t t) {
        // Takes the earliest due timer each round, the lower store first on a tie. With timers at
        // 1500 and 1200 and t = 2000, the saves run at 1200 and 1500, and the clock ends at 2000.
        for (;;) {
            int32_t next = -1;
            for (uint32_t s = 0; s < PR_STORES; ++s)
                if (timerDueMs[s] >= 0 && timerDueMs[s] <= t &&
                    (next < 0 || timerDueMs[s] < timerDueMs[next]))
                    next = static_cast<int32_t>(s);
            if (next < 0) break;
            now = static_cast<uint32_t>(timerDueMs[next]);
            // Disarmed before the save, so a timer set again during it survives and still fires in
            // this call if due by t.
            timerDueMs[next] = -1;
            PrSaveStore(static_cast<uint32_t>(next));
        }
        now = t;
    }
};

class PrFixture : public testing::Test {
protected:
    void SetUp() override {
        PrTestWorld::events.Clear();
        PrTestWorld::now = 1000;
        for (auto& d : PrTestWorld::timerDueMs) d = -1;
        PrTestWorld::uploads[0] = PrTestWorld::uploads[1] = 0;
        PrTestWorld::keyMapPushes = 0;
        PrHooks h{};
        h.broadcast = PrTestWorld::Broadcast;
        h.timerSet = PrTestWorld::TimerSet;
        h.timerKill = PrTestWorld::TimerKill;
        h.timeNowMs = PrTestWorld::Now;
        h.uploadAccount = PrTestWorld::UpAccount;
        h.uploadCharacter = PrTestWorld::UpCharacter;
        h.setKeyMap = PrTestWorld::KeyMap;
        h.getUserLanguage = PrTestWorld::Language;
        h.adapterQuery = PrTestWorld::Adapter;
        h.mappingTable = PrTestWorld::Table;
        PrSetHooks(&h);
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        PrUnload();
    }
    void TearDown() override {
        PrUnload();
        PrSetHooks(nullptr);
        // The default is dropped before the handle closes, so it does not name a closed archive.
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
    }
    void Load() {
        PrLoad();
        PrTestWorld::events.Clear();
    }
    // Writes the "Prefs" file with the given body lines.
    void WritePrefs(const char* body) {
        Array<uint8_t> bytes;
        // The file is UTF-16 little-endian: byte order mark FF FE, then each character followed by
        // a zero byte. The body must therefore be ASCII and bring its own line ends.
        bytes.Append(0xFF);
        bytes.Append(0xFE);
        const char* head = "[Prefs]\r\n";
        for (const char* p = head; *p; ++p) {
            bytes.Append(static_cast<uint8_t>(*p));
            bytes.Append(0);
        }
        for (const char* p = body; *p; ++p) {
            bytes.Append(static_cast<uint8_t>(*p));
            bytes.Append(0);
        }
        HFile f = FileOpenId(3, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        FileWrite(f, bytes.Data(), bytes.Count());
        HandleClose(f);
    }
    HArchive m_archive = nullptr;
};
