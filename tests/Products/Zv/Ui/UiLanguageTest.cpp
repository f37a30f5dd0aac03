// Languages: the language list and its name texts, which language is
// allowed when (before login, in the game, in the store, by territory),
// what a choice changes, the start-up choice, the preview key, and the
// registration of every language's text files.

#include "Products/Zv/Ui/UiLanguage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Prop.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/TextCache.h"
#include "Engine/frame/TextDecode.h"
#include "Engine/frame/TextTestUtil.h"
#include "Products/Zv/UiHooksPart.h"
#include "client/core/PrTestFixture.h"
#include "client/core/WebPage.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstTableFixture.h"
#include "client/game/MsCli.h"
#include "client/net/GcAccount.h"

namespace {

// What the language choice reads that the test puts in place of the UI
// state, the installation and the system.
struct World {
    static inline uint32_t state = 10;
    static inline int32_t install = -1;
    static inline uint32_t user = 0;
    static inline std::vector<std::pair<uint32_t, uint32_t>> locales;  // {language, preview}

    static uint32_t State() { return state; }
    static int32_t Install() { return install; }
    static uint32_t User() { return user; }
};

// The account's territory as the server client keeps it from the login.
void LoginTerritory(int32_t territory) {
    GcLoginAnswer a{};
    a.territory = uint32_t(territory);
    GcAccountApplyLogin(&a);
}
// The mission client's current instance, a developer one (flag 2) or not.
void InstanceFlag2(uint32_t flag2) {
    MsCliInstance i{};
    i.mapId = 100;
    i.flags = flag2 << 2;
    MsCliSetInstance(&i);
}

// Hears the frame system's locale broadcasts.
uint32_t LocaleListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_LOCALE_CHANGED) {
        const auto* words = reinterpret_cast<const uint32_t*>(w);
        World::locales.emplace_back(words[0], words[1]);
    }
    return FrDefProc(msg, w, l);
}

class UiLanguageTest : public PrFixture {
protected:
    void SetUp() override {
        PrFixture::SetUp();
        Load();
        World::state = 10;
        World::install = -1;
        World::user = 0;
        World::locales.clear();
        LoginTerritory(0);
        InstanceFlag2(0);
        UiLanguageHooks h{World::State, World::Install, World::User};
        UiSetHooksPart(&UiHooks::language, &h);
        TextServiceRegister();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        FrFrameSystemStart();
        m_listener = FrCreate(0, 0, 1, LocaleListener, 0, nullptr);
        FrSubscribe(m_listener, FR_MSG_LOCALE_CHANGED);
    }
    void TearDown() override {
        UiLanguageShutdown();
        UiSetHooksPart(&UiHooks::language, nullptr);
        MsCliShutdown();
        GcAccountClear();
        FrFrameSystemStop();
        PropSetCurrent(nullptr);
        PropDestroy(m_context);
        PrFixture::TearDown();
    }
    // The number preferences' events since the last call, as "index=value".
    static std::string NumberEvents() {
        std::string s;
        for (const PrRecorded& e : PrTestWorld::events)
            if (e.code == PR_EVENT_NUMBER)
                s += (s.empty() ? "" : " ") + std::to_string(e.word0) + "=" +
                     std::to_string(e.word1);
        PrTestWorld::events.Clear();
        return s;
    }
    PropContext* m_context = nullptr;
    FrameId m_listener = 0;
};

TEST_F(UiLanguageTest, ListPutsTheSystemLanguageFirst) {
    struct Case {
        uint32_t user;
        std::vector<uint32_t> list;
    } cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17}},
        {3, {3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 17}},
        {10, {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17}},
        {12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17}},  // no language of the list
    };
    for (const Case& c : cases) {
        World::user = c.user;
        LangInitialize();
        ASSERT_EQ(LangGetCount(), 12u);
        std::vector<uint32_t> list;
        for (uint32_t i = 0; i < LangGetCount(); ++i) list.push_back(LangGetByIndex(i));
        EXPECT_EQ(list, c.list) << c.user;
    }
}

TEST_F(UiLanguageTest, NameTextsKindsAndAudioFallback) {
    struct Case {
        uint32_t id, name, alt;
        bool text, audio;
    } cases[] = {
        {0, 2563, 57796, true, true},      {1, 2564, 57797, true, true},
        {5, 2568, 57801, true, true},      {6, 2569, 57802, true, false},
        {7, 2570, 57803, false, true},     {8, 57795, 57804, true, false},
        {9, 44179, 57805, true, false},    {10, 58781, 58782, true, false},
        {17, 2572, 57806, true, false},    {11, 100267, 100267, true, false},
        {16, 100267, 100267, true, false}, {18, 100267, 100267, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LangGetNameText(c.id), c.name) << c.id;
        EXPECT_EQ(LangGetNameTextAlt(c.id), c.alt) << c.id;
        EXPECT_EQ(LangIsTextLanguage(c.id), c.text) << c.id;
        EXPECT_EQ(LangIsAudioLanguage(c.id), c.audio) << c.id;
    }
    struct Fallback {
        uint32_t id, user, result;
    } fallbacks[] = {{2, 3, 2}, {7, 3, 7}, {6, 3, 3}, {6, 8, 0}, {17, 7, 7}};
    for (const Fallback& f : fallbacks) {
        World::user = f.user;
        EXPECT_EQ(LangGetAudioFallback(f.id), f.result) << f.id << " " << f.user;
    }
}

TEST_F(UiLanguageTest, AllowedByStateAndTerritory) {
    struct Case {
        uint32_t state;
        int32_t install, account;
        uint32_t flag2, id, kind;
        bool allowed;
        uint32_t reason;
    } cases[] = {
        // Before login (login screen 1, or no game root 10).
        {1, 0, 0, 0, 0, 0, true, 0},
        {10, -1, 5, 0, 17, 0, true, 0},
        {1, 0, 0, 0, 7, 1, true, 0},
        {1, 0, 0, 0, 7, 0, false, 2},  // never a text language
        {1, 0, 0, 0, 6, 1, false, 2},  // no audio language
        {1, 0, 0, 0, 0, 2, false, 2},  // no such kind
        {1, 0, 0, 0, 18, 0, false, 2},
        {1, 0, 0, 0, 0xFFFFFFFFu, 1, false, 2},
        // Installation territories 5 and 6 before login.
        {10, 5, 0, 0, 0, 0, false, 0},
        {1, 6, 0, 0, 17, 0, false, 0},
        {1, 5, 0, 0, 0, 1, true, 0},
        {1, 5, 0, 0, 7, 1, true, 0},
        {1, 5, 0, 0, 1, 1, false, 0},
        // After login, with the instance's flag 2: anything of the kind.
        {8, 0, 5, 1, 3, 0, true, 0},
        {6, 0, 0, 1, 6, 0, true, 0},
        // In the store.
        {6, 0, 0, 0, 6, 0, false, 3},
        {6, 0, 0, 0, 17, 0, false, 3},
        {6, 0, 0, 0, 11, 0, false, 3},
        {6, 0, 0, 0, 10, 0, true, 0},
        {6, 0, 0, 0, 7, 1, false, 1},
        // Account territories 5 and 6.
        {8, 0, 5, 0, 7, 1, true, 0},
        {8, 0, 6, 0, 0, 1, true, 0},
        {8, 0, 5, 0, 0, 0, false, 4},
        {2, 0, 6, 0, 3, 1, false, 4},
        {6, 0, 5, 0, 6, 0, false, 3},  // the store's rule comes first
        // Elsewhere only 7 is refused.
        {2, 0, 0, 0, 7, 1, false, 1},
        {2, 0, 0, 0, 17, 0, true, 0},
        {8, 5, -2, 0, 4, 1, true, 0},
    };
    for (const Case& c : cases) {
        World::state = c.state;
        World::install = c.install;
        LoginTerritory(c.account);
        InstanceFlag2(c.flag2);
        uint32_t reason = 99;
        EXPECT_EQ(UiLanguageIsAllowed(c.id, c.kind, &reason), c.allowed)
            << "state " << c.state << " id " << c.id << " kind " << c.kind;
        EXPECT_EQ(reason, c.reason) << "state " << c.state << " id " << c.id;
        EXPECT_EQ(UiLanguageIsAllowed(c.id, c.kind, nullptr), c.allowed);
    }
}

TEST_F(UiLanguageTest, ChoosingATextLanguageReachesEveryModule) {
    EXPECT_EQ(UiLanguageGetChosen(UI_LANGUAGE_TEXT), -1);
    UiLanguageSet(3, UI_LANGUAGE_TEXT);
    EXPECT_EQ(UiLanguageGet(UI_LANGUAGE_TEXT), 3);
    EXPECT_EQ(NumberEvents(), "10=3");
    EXPECT_EQ(PrGetNumber(10), 3u);
    EXPECT_EQ(TextGetLanguage(), 3u);
    EXPECT_EQ(OsUrlGetLanguage(), 3u);
    EXPECT_EQ(MsCliGetTextLanguage(), 3u);
    EXPECT_EQ(World::locales, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 0}}));

    // Language 17: no server or web language of its own.
    UiLanguageSet(17, UI_LANGUAGE_TEXT);
    EXPECT_EQ(NumberEvents(), "10=17");
    EXPECT_EQ(TextGetLanguage(), 17u);
    EXPECT_EQ(OsUrlGetLanguage(), 0u);
    EXPECT_EQ(MsCliGetTextLanguage(), 3u);

    // The chosen language again changes nothing, preferences included.
    World::locales.clear();
    UiLanguageSet(17, UI_LANGUAGE_TEXT);
    EXPECT_EQ(NumberEvents(), "");
    EXPECT_TRUE(World::locales.empty());

    UiLanguageSet(7, UI_LANGUAGE_AUDIO);
    EXPECT_EQ(UiLanguageGet(UI_LANGUAGE_AUDIO), 7);
    EXPECT_EQ(MsCliGetAudioLanguage(), 7u);
    EXPECT_EQ(NumberEvents(), "11=7");
    EXPECT_EQ(TextGetLanguage(), 17u);
}

TEST_F(UiLanguageTest, TrySetRefusesWithTheReason) {
    World::state = 2;
    uint32_t reason = 0;
    EXPECT_FALSE(UiLanguageTrySet(7, UI_LANGUAGE_AUDIO, &reason));
    EXPECT_EQ(reason, 1u);
    EXPECT_EQ(UiLanguageGetChosen(UI_LANGUAGE_AUDIO), -1);
    EXPECT_TRUE(UiLanguageTrySet(4, UI_LANGUAGE_AUDIO, &reason));
    EXPECT_EQ(reason, 0u);
    EXPECT_EQ(UiLanguageGetChosen(UI_LANGUAGE_AUDIO), 4);
}

TEST_F(UiLanguageTest, DefaultsFollowTheSystemLanguage) {
    struct Case {
        uint32_t user, state;
        int32_t install;
        uint32_t text, audio;
    } cases[] = {
        {3, 1, 0, 3, 3},
        {8, 1, 0, 8, 0},  // no audio in language 8 or in the system's language
        {9, 1, 0, 9, 0},
        {7, 1, 0, 0, 0},  // 7 is no text language: the first allowed one
        // Territory 5 before login allows no text language: the system's
        // language is set anyway, and its preference is left alone.
        {7, 1, 5, 7, 7},
    };
    for (const Case& c : cases) {
        UiLanguageShutdown();
        World::user = c.user;
        World::state = c.state;
        World::install = c.install;
        const uint32_t before = PrGetNumber(10);
        EXPECT_EQ(UiLanguageGetDefault(), c.text) << c.user;
        UiLanguageResetToDefaults();
        EXPECT_EQ(UiLanguageGetChosen(UI_LANGUAGE_TEXT), static_cast<int32_t>(c.text)) << c.user;
        EXPECT_EQ(UiLanguageGetChosen(UI_LANGUAGE_AUDIO), static_cast<int32_t>(c.audio)) << c.user;
        EXPECT_EQ(TextGetLanguage(), c.text);
        EXPECT_EQ(PrGetNumber(10), c.text == 7 ? before : c.text);
    }
}

TEST_F(UiLanguageTest, StartChoosesFromThePreferences) {
    struct Case {
        uint32_t language, audio, match;
        int32_t install;
        uint32_t user;
        int32_t text, chosenAudio;
    } cases[] = {
        {4, 2, 0, 0, 0, 4, 2},   {4, 2, 1, 0, 0, 4, 4},  // audio matches the text preference
        {8, 2, 1, 0, 0, 8, 0},                           // 8 has no voices: the first allowed audio
        {17, 7, 0, 0, 0, 17, 7},                         //
        {3, 3, 0, 5, 0, 0, 0},                           // territory 5: no text language; audio 0
        {3, 3, 0, 5, 7, 7, 0},  // ... the system's 7 becomes the text language
    };
    for (const Case& c : cases) {
        UiLanguageShutdown();
        World::install = -1;
        PrSetNumber(10, c.language);
        PrSetNumber(11, c.audio);
        PrSetFlag(19, c.match);
        World::install = c.install;
        World::user = c.user;
        // The text files can be registered once per text store.
        PropSetCurrent(nullptr);
        PropDestroy(m_context);
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        UiLanguageStart();
        EXPECT_EQ(UiLanguageGetChosen(UI_LANGUAGE_TEXT), c.text) << c.language << c.match;
        EXPECT_EQ(UiLanguageGetChosen(UI_LANGUAGE_AUDIO), c.chosenAudio) << c.audio << c.match;
        EXPECT_EQ(TextGetLanguage(), static_cast<uint32_t>(c.text));
    }
}

TEST_F(UiLanguageTest, PreviewKeyShowsTheDefaultForAMoment) {
    World::user = 3;
    UiLanguageSet(0, UI_LANGUAGE_TEXT);
    World::locales.clear();
    NumberEvents();
    // English in effect: the key shows the default language...
    UiLanguageSetDefaultText();
    EXPECT_EQ(UiLanguageGet(UI_LANGUAGE_TEXT), 3);
    EXPECT_EQ(UiLanguageGetChosen(UI_LANGUAGE_TEXT), 0);
    EXPECT_EQ(TextGetLanguage(), 3u);
    // ...and its release English again; the preference never changes.
    UiLanguageRestore(UI_LANGUAGE_TEXT);
    EXPECT_EQ(UiLanguageGet(UI_LANGUAGE_TEXT), 0);
    EXPECT_EQ(TextGetLanguage(), 0u);
    EXPECT_EQ(World::locales, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 1}, {0, 1}}));
    EXPECT_EQ(NumberEvents(), "");

    // With the default in effect the key shows English, keeping the fonts
    // (flags 3: word 1 still says preview).
    UiLanguageSet(3, UI_LANGUAGE_TEXT);
    World::locales.clear();
    UiLanguageSetDefaultText();
    EXPECT_EQ(UiLanguageGet(UI_LANGUAGE_TEXT), 0);
    EXPECT_EQ(World::locales, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}}));
    // A new choice drops the preview.
    UiLanguageSet(5, UI_LANGUAGE_TEXT);
    EXPECT_EQ(UiLanguageGet(UI_LANGUAGE_TEXT), 5);
    World::locales.clear();
    UiLanguageRestore(UI_LANGUAGE_TEXT);
    EXPECT_TRUE(World::locales.empty());
}

TEST_F(UiLanguageTest, PreviewIgnoresWhatIsInEffectOrRefused) {
    UiLanguageSet(2, UI_LANGUAGE_TEXT);
    World::locales.clear();
    UiLanguagePreview(2, 2, UI_LANGUAGE_TEXT);  // both in effect
    UiLanguagePreview(7, 7, UI_LANGUAGE_TEXT);  // refused
    EXPECT_EQ(UiLanguageGet(UI_LANGUAGE_TEXT), 2);
    EXPECT_TRUE(World::locales.empty());
    UiLanguagePreview(2, 9, UI_LANGUAGE_TEXT);
    EXPECT_EQ(UiLanguageGet(UI_LANGUAGE_TEXT), 9);
    // A chosen language no longer allowed keeps the preview in place.
    World::state = 8;
    LoginTerritory(5);
    UiLanguageRestore(UI_LANGUAGE_TEXT);
    EXPECT_EQ(UiLanguageGet(UI_LANGUAGE_TEXT), 9);
    LoginTerritory(0);
    UiLanguageReload();
    EXPECT_EQ(UiLanguageGet(UI_LANGUAGE_TEXT), 2);
    EXPECT_EQ(TextGetLanguage(), 2u);
    // An audio preview changes no text.
    UiLanguageSet(1, UI_LANGUAGE_AUDIO);
    World::locales.clear();
    UiLanguagePreview(4, 4, UI_LANGUAGE_AUDIO);
    EXPECT_EQ(UiLanguageGet(UI_LANGUAGE_AUDIO), 4);
    EXPECT_EQ(TextGetLanguage(), 2u);
    EXPECT_TRUE(World::locales.empty());
}

// ---- Text files ----------------------------------------------------------------------

std::map<std::u16string, std::vector<uint8_t>>& Archive() {
    static std::map<std::u16string, std::vector<uint8_t>> files;
    return files;
}
uint32_t ArchiveRead(const char16_t* name, Array<uint8_t>& data) {
    auto it = Archive().find(name);
    if (it == Archive().end()) return 0;
    data.Append(it->second.data(), static_cast<uint32_t>(it->second.size()));
    return 1;
}
std::u16string FileName(uint32_t id) {
    char16_t name[3];
    FileMakeName(id, name);
    return name;
}
std::vector<std::pair<uint32_t, std::u16string>>& Decoded() {
    static std::vector<std::pair<uint32_t, std::u16string>> d;
    return d;
}
void OnDecoded(uint32_t param, const char16_t* text) { Decoded().emplace_back(param, text); }

TEST_F(UiLanguageTest, EveryLanguageGetsTheFilesOfItsRow) {
    // Rows of the text language table: language 0 with files 300 and 301,
    // language 17 with 400 only; the others none.
    // 99 words a row: file i holds the strings 1024 * i on, up to id 101375.
    TableChunk t = ZeroTable("TLNG", 99, 18);
    t.words[0 * 99 + 0] = 300;
    t.words[0 * 99 + 1] = 301;
    t.words[17 * 99 + 0] = 400;
    t.words[17 * 99 + 2] = 402;  // after an empty entry: not taken
    // Language 1 with 98 files 500..597: the last covers 97 * 1024 = 99328 on,
    // where the "no text" id 100267 and the highest interface texts lie.
    for (uint32_t i = 0; i < 98; ++i) t.words[1 * 99 + i] = 500 + i;
    const std::vector<uint8_t> file = MakeTableFile({t});
    ASSERT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u);

    Archive().clear();
    Decoded().clear();
    Archive()[FileName(300)] = FileOf({u"zero", u"one"});
    Archive()[FileName(301)] = FileOf({u"a", u"b", u"c"});
    Archive()[FileName(400)] = FileOf({u"cero", u"uno"});
    Archive()[FileName(402)] = FileOf({u"x", u"y", u"z"});
    Archive()[FileName(597)] = FileOf({u"first", u"second", u"third"});
    static const TextFileAccess access{FileNameToId, ArchiveRead};
    UiLanguageRegisterFiles();
    TextSetFileAccess(&access);

    // 1024 strings per file: string 1026 is the third of the second file.
    TextSetLanguage(0);
    TextRequestDecode(TextEncodeId(1026), OnDecoded, 1);
    TextRequestDecode(TextEncodeId(1), OnDecoded, 2);
    TextSetLanguage(17);
    TextRequestDecode(TextEncodeId(1), OnDecoded, 3);
    TextRequestDecode(TextEncodeId(2049), OnDecoded, 4);  // no third file
    TextSetLanguage(1);
    TextRequestDecode(TextEncodeId(99328 + 2), OnDecoded, 5);
    for (int i = 0; i < 4; ++i) TextPump(40);
    std::map<uint32_t, std::u16string> got(Decoded().begin(), Decoded().end());
    EXPECT_EQ(got[1], u"c");
    EXPECT_EQ(got[2], u"one");
    EXPECT_EQ(got[3], u"uno");
    EXPECT_NE(got[4], u"y");
    EXPECT_EQ(got[5], u"third");
    // Every language was registered: a second registration is refused.
    EXPECT_EXIT(TextSetLanguageFiles(10, 0, nullptr), testing::ExitedWithCode(1), "");
    TextSetFileAccess(nullptr);
    ConstTableReset();
}

}  // namespace
