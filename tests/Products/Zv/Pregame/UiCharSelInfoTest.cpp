// The info pane's reading of a character record, the pane frame's children
// and size, and the selection screen's restriction rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Pregame/UiCharSel.h"
#include "Products/Zv/Pregame/UiCharSelInfo.h"
#include "Products/Zv/Ui/UiChSummary.h"
#include "client/game/CharData.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstMission.h"
#include "client/net/GcAccount.h"

namespace {

struct SummaryIn {
    uint32_t profession, sex, campaign, level, map, secondary, pvpOnly;
    bool guild;
};

// A record whose summary bytes the summary codec writes from the fields.
GcCharInfo Record(const SummaryIn& in) {
    UiChSummary s;
    UiChSummaryInit(&s);
    s.appearance = CharDataAppearancePack(CHAR_APPEAR_PROFESSION, in.profession) |
                   CharDataAppearancePack(CHAR_APPEAR_SEX, in.sex);
    s.campaign = in.campaign;
    s.level = in.level;
    s.mapId = in.map;
    s.secondaryProfession = in.secondary;
    s.pvpOnly = in.pvpOnly;
    if (in.guild) s.guildKey[3] = 9;
    Array<uint8_t> bytes;
    UiChSummaryEncode(&s, &bytes);
    GcCharInfo info{};
    EXPECT_LE(bytes.Count(), GC_CHAR_DATA_BYTES);
    info.dataSize = bytes.Count();
    std::memcpy(info.data, bytes.Data(), bytes.Count());
    bytes.Free();
    UiChSummaryShutdown(&s);
    return info;
}

TEST(UiChInfoRead, ValidSummaries) {
    // A map whose row names it (any map below 877 with a name word).
    const uint32_t map = 5;
    const uint32_t mapName = ConstMissionGetMap(map)[29];
    UiChInfoFields f{};

    GcCharInfo r = Record({3, 1, 2, 15, map, 4, 0, false});
    UiChInfoRead(&r, &f);
    EXPECT_EQ(f.campaign, 2);
    EXPECT_EQ(f.infoFlags, uint32_t(UI_CHINFO_VALID));
    EXPECT_EQ(f.primary, 3u);
    EXPECT_EQ(f.secondary, 4u);
    EXPECT_EQ(f.level, 15u);
    EXPECT_EQ(f.sex, 1u);
    EXPECT_EQ(f.locationText, mapName);
    EXPECT_EQ(f.kindText, 456u);
    EXPECT_EQ(f.campaignLabel, ConstChapterGetLabel(2));

    // PvP-only: kind 457 and no campaign line; a guild hall wins over the map.
    r = Record({7, 0, 0, 20, map, 0, 1, true});
    UiChInfoRead(&r, &f);
    EXPECT_EQ(f.infoFlags, uint32_t(UI_CHINFO_VALID | UI_CHINFO_PVP_ONLY));
    EXPECT_EQ(f.kindText, 457u);
    EXPECT_EQ(f.campaignLabel, 0u);
    EXPECT_EQ(f.locationText, 511u);

    // No map and no guild: no location text.
    r = Record({1, 0, 1, 2, 0, 0, 0, false});
    UiChInfoRead(&r, &f);
    EXPECT_EQ(f.locationText, 0u);
}

TEST(UiChInfoRead, UnreadableSummaries) {
    GcCharInfo empty{};
    GcCharInfo junk{};
    junk.dataSize = 5;
    std::memset(junk.data, 0xEE, 5);
    GcCharInfo tooLong = Record({3, 0, 1, 1, 0, 0, 0, false});
    tooLong.dataSize = GC_CHAR_DATA_BYTES + 1;
    for (const GcCharInfo* info : {&empty, &junk, &tooLong}) {
        UiChInfoFields f{};
        UiChInfoRead(info, &f);
        EXPECT_EQ(f.campaign, -1);
        EXPECT_EQ(f.infoFlags, 0u);
        EXPECT_EQ(f.primary, 11u);
        EXPECT_EQ(f.secondary, 11u);
    }
}

// Text T and parameter P of the restriction check: owned chapters and
// unreadable summaries give none; chapter 0 85984, 1-5 459 with the chapter's
// name, 6 and up 1260; PvP-only characters go by their profession's chapter
// and the PvP mask.
TEST(UiChSelectRestriction, ByChapterAndMask) {
    struct Case {
        uint32_t valid, pvp;
        int32_t campaign;
        uint32_t profession, mask, pvpMask, text, parameter;
    };
    const uint32_t none = 100267;
    const Case cases[] = {
        {0, 0, 2, 3, 0, 0, none, none},
        {1, 0, 2, 11, 0, 0, none, none},
        {1, 0, 2, 3, 1u << 2, 0, none, none},
        {1, 0, 2, 3, 1u << 1, ~0u, 459, ConstChapterGetName(2)},
        {1, 0, 5, 3, 0, 0, 459, ConstChapterGetName(5)},
        {1, 0, 0, 3, 0, ~0u, 85984, none},
        {1, 0, 6, 3, 0, 0, 1260, none},
        // Profession 7 belongs to chapter 2.
        {1, 1, 0, 7, 0, 1u << 2, none, none},
        {1, 1, 0, 7, ~0u, 1u << 0, 459, ConstChapterGetName(2)},
        // Professions up to 6 belong to chapter 0.
        {1, 1, 4, 2, ~0u, 0, 85984, none},
    };
    for (const Case& c : cases) {
        uint32_t p = 0;
        EXPECT_EQ(
            UiChSelectRestriction(c.valid, c.pvp, c.campaign, c.profession, c.mask, c.pvpMask, &p),
            c.text)
            << c.campaign << " " << c.profession;
        EXPECT_EQ(p, c.parameter) << c.campaign << " " << c.profession;
    }
}

class UiChInfoPaneTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        GcAccountShutdown();
    }
    void TearDown() override {
        GcAccountShutdown();
        ControlTextTest::TearDown();
    }
    static std::u16string Source(FrameId text) {
        Array<char16_t> out;
        CtlTextGet(text, &out);
        std::u16string s(out.Data(), out.Count());
        out.Free();
        while (!s.empty() && s.back() == 0) s.pop_back();
        return s;
    }
    static void Store(const char16_t* name, const GcCharInfo& record) {
        GcCharInfo* c = GcAccountCharacter(name);
        c->dataSize = record.dataSize;
        std::memcpy(c->data, record.data, sizeof(c->data));
    }
    uint32_t Ask(FrameId pane, uint32_t msg) {
        uint32_t out = 77;
        FrSendMsg(pane, msg, 0, reinterpret_cast<FrWord>(&out));
        return out;
    }
};

// An unreadable summary shows the name and text 460 (male form, 11) only; a
// PvP-only character shows its kind and no campaign line; the pane answers
// the screen's questions and is never smaller than 256 x 140.
TEST_F(UiChInfoPaneTest, ShowsTheSelectedCharacter) {
    GcAccountCharacter(u"Abel Rook");
    Store(u"Cara Vel", Record({7, 1, 0, 20, 0, 2, 1, false}));
    const FrameId pane =
        FrCreate(m_parent, 0, 14, UiChInfoProc, reinterpret_cast<FrWord>(u"Abel Rook"), u"Info");
    EXPECT_TRUE(FrIsShown(FrGetChild(pane, UI_CHINFO_CHILD_NAME)));
    EXPECT_TRUE(FrIsShown(FrGetChild(pane, UI_CHINFO_CHILD_NO_SUMMARY)));
    for (uint32_t id : {0u, 1u, 2u, 4u, 6u}) EXPECT_FALSE(FrIsShown(FrGetChild(pane, id))) << id;
    EXPECT_EQ(Source(FrGetChild(pane, UI_CHINFO_CHILD_NO_SUMMARY)),
              std::u16string(TextAppendId(TextEncodeId(460), 11)));
    EXPECT_EQ(Source(FrGetChild(pane, UI_CHINFO_CHILD_NAME)),
              std::u16string(TextEncodeFmt(8, TEXT_PARAM_STR1, u"Abel Rook", TEXT_PARAM_END)));
    EXPECT_EQ(Ask(pane, UI_CHINFO_MSG_VALID), 0u);
    EXPECT_EQ(Ask(pane, UI_CHINFO_MSG_CAMPAIGN), uint32_t(-1));
    EXPECT_EQ(Ask(pane, UI_CHINFO_MSG_PRIMARY), 11u);

    FrSendMsg(pane, UI_CHINFO_MSG_SHOW, reinterpret_cast<FrWord>(u"Cara Vel"), 0);
    EXPECT_FALSE(FrIsShown(FrGetChild(pane, UI_CHINFO_CHILD_NO_SUMMARY)));
    EXPECT_FALSE(FrIsShown(FrGetChild(pane, UI_CHINFO_CHILD_CAMPAIGN)));
    EXPECT_TRUE(FrIsShown(FrGetChild(pane, UI_CHINFO_CHILD_KIND)));
    // Female form (10) on the kind; two professions in text 767.
    EXPECT_EQ(Source(FrGetChild(pane, UI_CHINFO_CHILD_KIND)),
              std::u16string(TextAppendId(TextEncodeId(457), 10)));
    EXPECT_EQ(Source(FrGetChild(pane, UI_CHINFO_CHILD_PROFESSIONS)),
              std::u16string(TextAppendId(
                  TextEncodeFmt(767, TEXT_PARAM_TEXT1, TextEncodeId(ConstCharGetProfessionName(7)),
                                TEXT_PARAM_TEXT2, TextEncodeId(ConstCharGetProfessionName(2)),
                                TEXT_PARAM_END),
                  10)));
    EXPECT_EQ(Ask(pane, UI_CHINFO_MSG_VALID), 1u);
    EXPECT_EQ(Ask(pane, UI_CHINFO_MSG_PVP_ONLY), 1u);
    EXPECT_EQ(Ask(pane, UI_CHINFO_MSG_PRIMARY), 7u);
    EXPECT_EQ(Ask(pane, UI_CHINFO_MSG_SECONDARY), 2u);

    float size[2] = {0, 0};
    FrameMeasureMsg m{1000, 1000, size};
    FrMsgSendTop(pane, FR_MSG_MEASURE, reinterpret_cast<FrWord>(&m), 0);
    EXPECT_GE(size[0], 256.0f);
    EXPECT_GE(size[1], 140.0f);
    FrDestroy(pane);
}

// The rows stand one under the other, half a line apart, whatever their
// state when the pane was laid out before: a row that was empty then (and
// so outside every visible area) takes its place once it has a text, and a
// pane faded out to nothing still stacks its rows.
TEST_F(UiChInfoPaneTest, RowsStackOnceTheirTextsArrive) {
    Store(u"Abel Rook", Record({3, 0, 1, 12, 0, 0, 0, false}));
    const FrameId pane =
        FrCreate(m_parent, 0, 14, UiChInfoProc, reinterpret_cast<FrWord>(u"Abel Rook"), u"Info");
    FrSetPosition(pane, FrPoint{0, 0}, FrSize{300, 220});
    FrRectUpdateAll();
    const uint32_t rows[] = {UI_CHINFO_CHILD_NAME,  UI_CHINFO_CHILD_PROFESSIONS,
                             UI_CHINFO_CHILD_KIND,  UI_CHINFO_CHILD_CAMPAIGN,
                             UI_CHINFO_CHILD_LEVEL, UI_CHINFO_CHILD_LOCATION};
    const float half = FrGetFontHeight(pane) * 0.5f;
    ASSERT_GT(half, 0.0f);
    for (const bool faded : {false, true}) {
        if (faded) FrSetAlpha(pane, 0);
        for (uint32_t id : rows)
            CtlTextSetPlain(FrGetChild(pane, id), faded ? u"Another line" : u"A line");
        FrRectUpdateAll();
        float above = 220;  // the pane's top edge (y up)
        for (uint32_t id : rows) {
            const FrameId row = FrGetChild(pane, id);
            ASSERT_TRUE(FrIsVisible(row)) << id;
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(row, &at, &size, nullptr, nullptr);
            EXPECT_GT(size.height, 0.0f) << "row " << id << (faded ? " faded" : "");
            EXPECT_FLOAT_EQ(at.y + size.height, above - half)
                << "row " << id << (faded ? " faded" : "");
            above = at.y;
        }
    }
    FrDestroy(pane);
}

}  // namespace
