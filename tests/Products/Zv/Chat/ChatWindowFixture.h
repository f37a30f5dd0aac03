#pragma once
// The windows of the chat family over the real frame system, controls and
// text store: text ids below a count decode to "t" unless a test gives them
// their own strings; the preferences are loaded and the character client
// broadcasts to the frames.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"

class ChatWindowTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
        // The preferences stamp their changes with the context's time.
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        PrUnload();
        PrLoad();
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        ControlTest::TearDown();
        CharCliShutdown();
        PrUnload();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    // Text ids 0 to count - 1, "t" but for the given ones.
    static void Texts(uint32_t count,
                      const std::vector<std::pair<uint32_t, std::u16string>>& own = {}) {
        FakeFiles::Reset();
        TextSetFileSource(FakeFiles::Request, count);
        TextSetFileAccess(FakeFiles::Access());
        static const char16_t* const names[1] = {u"#0"};
        TextSetLanguageFiles(0, 1, names);
        std::vector<std::u16string> strings(count, u"t");
        for (const auto& [id, text] : own) strings[id] = text;
        FakeFiles::Files()[u"#0"] = FileOf(strings);
    }
    // Decodes the texts asked for and lays out and paints, three times.
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            TextPump(40);
            Paint();
        }
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};
