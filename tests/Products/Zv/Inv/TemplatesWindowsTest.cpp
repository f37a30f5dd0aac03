// The folder list, the save and load dialogs and the manager over a
// temporary template folder. Codes were packed by hand as in the account
// client's code tests: "OEjExUJFAIAEVDAQG8PAQg7C" = skills of primary 1;
// "OIQUcAAAAAAAAAAAA" = skills of primary 2, attribute 5 at rank 7.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "client/game/AcctTemplate.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Inv/TemplatesCode.h"
#include "Products/Zv/Inv/TemplatesList.h"
#include "Products/Zv/Inv/TemplatesLoad.h"
#include "Products/Zv/Inv/TemplatesManage.h"
#include "Products/Zv/Inv/TemplatesSave.h"
#include "Products/Zv/Inv/TemplatesSummary.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmTipSkill.h"
#include "ConstTableFixture.h"
#include "TemplatesStoreFixture.h"
#include "client/game/ConstTable.h"

namespace {

constexpr char kTmplWinPrimary1[] = "OEjExUJFAIAEVDAQG8PAQg7C";
constexpr char kTmplWinPrimary2[] = "OIQUcAAAAAAAAAAAA";

class TemplatesWindowsTest : public TemplatesStoreTest {
protected:
    // The names the list shows, in its order.
    static std::string Shown(FrameId list) {
        const FrameId items = CtlQuery7FFFFFFC(FrGetChild(list, 0));
        std::string out;
        FrameId item = 0;
        CtlSend67Args4(items, CTLFRAMELIST_WALK_FIRST, 0, &item, nullptr);
        while (item) {
            Array<char16_t> text;
            CtlTextGetPlain(FrGetChild(item, 0), &text);
            std::u16string s = text.Count() ? text.Data() : u"";
            out += (out.empty() ? "" : " ") + std::string(s.begin(), s.end());
            const uint32_t child = FrGetChildId(item);
            item = 0;
            CtlSend67Args4(items, CTLFRAMELIST_WALK_NEXT, child, &item, nullptr);
        }
        return out;
    }
    static void Select(FrameId list, uint32_t id, uint32_t isFile) {
        const TemplatesListSelection s{id, isFile};
        FrSendMsg(list, TEMPLATES_LIST_SELECT, reinterpret_cast<FrWord>(&s), 0);
    }
    static uint32_t Find(uint32_t kind, const char16_t* folder, const char16_t* name) {
        uint32_t id = 0;
        while (AcctCliTemplateNextFile(kind, folder, &id))
            if (std::u16string(AcctCliTemplateName(id)) == name) return id;
        return 0;
    }
    static void Type(FrameId edit, const char16_t* text) {
        CtlEditSetText(edit, text);
        FrNotifyParent(edit, 6, 0, 0);
    }
    static void Click(FrameId button) { FrNotifyParent(button, 6, 0, 0); }
};

TEST_F(TemplatesWindowsTest, ListSortsFoldersFirstAndNamesNaturally) {
    for (const char* name : {"x10.txt", "x9.txt", "Alpha.txt", "Sub/Beta.txt", "Zed/Deep.txt"})
        Put(0, name, kTmplWinPrimary1);
    const FrameId list = Make(TemplatesList, 0, 300, 400);
    FrSendMsg(list, TEMPLATES_LIST_SET_KIND, 0, 0);
    EXPECT_EQ(Shown(list), "Sub Zed Alpha x9 x10");  // no ".." at the root
    // A template the character cannot use (another primary) sorts after the usable ones.
    Put(0, "Able.txt", kTmplWinPrimary2);
    FrSendMsg(list, TEMPLATES_LIST_REFRESH, 0, 0);
    FrSendMsg(list, TEMPLATES_LIST_SET_AGENT, kInvOwnAgent, 0);
    EXPECT_EQ(Shown(list), "Sub Zed Alpha x9 x10 Able");
    // Into Sub: ".." first; a template saved elsewhere in the kind joins the list.
    uint32_t sub = 0;
    ASSERT_TRUE(AcctCliTemplateNextFolder(0, u"", &sub));
    if (std::u16string(AcctCliTemplateFolderPath(sub)) != u"\\Sub") {
        ASSERT_TRUE(AcctCliTemplateNextFolder(0, u"", &sub));
    }
    Select(list, sub, 0);
    FrSendMsg(list, TEMPLATES_LIST_OPEN, 0, 0);
    EXPECT_EQ(Shown(list), ".. Beta");
    char16_t path[ACCT_TEMPLATE_PATH_CHARS] = {};
    FrSendMsg(list, TEMPLATES_LIST_GET_PATH, reinterpret_cast<FrWord>(path), 0);
    EXPECT_EQ(std::u16string(path), u"\\Sub\\");
    // Going up returns to the root.
    Select(list, 0, 0);
    FrSendMsg(list, TEMPLATES_LIST_OPEN, 0, 0);
    FrSendMsg(list, TEMPLATES_LIST_GET_PATH, reinterpret_cast<FrWord>(path), 0);
    EXPECT_EQ(std::u16string(path), u"\\");
    FrDestroy(list);
}

TEST_F(TemplatesWindowsTest, SaveSelectsByTypingAndWritesIntoTheFolder) {
    Put(0, "Sub/Old.txt", kTmplWinPrimary2);
    const uint32_t record[2] = {0, kInvOwnAgent};
    const FrameId w = Make(TemplatesSave, 0, 400, 400, reinterpret_cast<FrWord>(record));
    const FrameId name = FrGetChild(w, TEMPLATES_SAVE_NAME);
    const FrameId list = FrGetChild(w, TEMPLATES_SAVE_LIST);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(w, TEMPLATES_SAVE_OK)));  // empty name
    // "sub\" selects the folder Sub (case ignored), empties the field and shows the folder button.
    Type(name, u"sub\\");
    TemplatesListSelection s{};
    FrSendMsg(list, TEMPLATES_LIST_GET_SELECTION, reinterpret_cast<FrWord>(&s), 0);
    EXPECT_EQ(s.isFile, 0u);
    EXPECT_EQ(std::u16string(AcctCliTemplateFolderPath(s.id)), u"\\Sub");
    EXPECT_EQ(CtlQuery66Zero(name), 0u);
    EXPECT_TRUE(FrIsShown(FrGetChild(w, TEMPLATES_SAVE_FOLDER)));
    EXPECT_FALSE(FrIsShown(FrGetChild(w, TEMPLATES_SAVE_OK)));
    Click(FrGetChild(w, TEMPLATES_SAVE_FOLDER));
    EXPECT_EQ(Shown(list), ".. Old");
    // The exact name of a template there selects it; Save overwrites it.
    Type(name, u"old");
    FrSendMsg(list, TEMPLATES_LIST_GET_SELECTION, reinterpret_cast<FrWord>(&s), 0);
    EXPECT_EQ(s.isFile, 1u);
    EXPECT_EQ(s.id, Find(0, u"\\Sub", u"Old"));
    ASSERT_TRUE(FrIsEnabled(FrGetChild(w, TEMPLATES_SAVE_OK)));
    Click(FrGetChild(w, TEMPLATES_SAVE_OK));
    // The file now holds the character's build: primary 1, nothing else.
    uint32_t saved[ACCT_SKILL_TEMPLATE_WORDS] = {}, status = 3;
    // Disk writes finish in the background on Windows: wait for the new code.
    uint32_t decoded = 0;
    for (int i = 0; i < 400 && !decoded; ++i) {
        const std::string code = Read(0, "Sub/Old.txt");
        decoded = code != kTmplWinPrimary2 &&
                  AcctTemplateDecodeSkills(std::u16string(code.begin(), code.end()).c_str(), saved,
                                           &status);
        if (!decoded) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(decoded, 1u);
    std::vector<uint32_t> expect(ACCT_SKILL_TEMPLATE_WORDS, 0);
    expect[0] = 1;
    EXPECT_EQ(std::vector<uint32_t>(saved, saved + ACCT_SKILL_TEMPLATE_WORDS), expect);
    ASSERT_EQ(ITmplStore::ChatLines().size(), 1u);
    EXPECT_TRUE(LineIs(ITmplStore::ChatLines()[0], 50529));
    EXPECT_EQ(FrGetChild(m_parent, 1), 0u) << "the dialog closes";
}

TEST_F(TemplatesWindowsTest, ManagerRenamesWithoutOverwritingAndDeletes) {
    Put(0, "One.txt", kTmplWinPrimary1);
    Put(0, "Two.txt", kTmplWinPrimary2);
    const FrameId w = Make(TemplatesManage, 0, 500, 400, 2);  // no preference
    // No preference opens the skills page (page 0).
    const FrameId pages = FrGetChild(w, 0);
    const FrameId page = CtlQuery68W(pages, 0);
    ASSERT_NE(page, 0u);
    const FrameId list = FrGetChild(page, TEMPLATES_PAGE_LIST);
    EXPECT_EQ(Shown(list), "One Two");
    EXPECT_FALSE(FrIsEnabled(FrGetChild(page, TEMPLATES_PAGE_DELETE)));
    // Rename with nothing selected does nothing.
    Click(FrGetChild(page, TEMPLATES_PAGE_RENAME));
    EXPECT_EQ(FrGetChild(page, TEMPLATES_PAGE_RENAME_DLG), 0u);
    const uint32_t one = Find(0, u"", u"One");
    Select(list, one, 1);
    EXPECT_TRUE(FrIsEnabled(FrGetChild(page, TEMPLATES_PAGE_DELETE)));
    Click(FrGetChild(page, TEMPLATES_PAGE_RENAME));
    FrameId dlg = FrGetChild(page, TEMPLATES_PAGE_RENAME_DLG);
    ASSERT_NE(dlg, 0u);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(dlg, TEMPLATES_RENAME_OK)));
    // Onto the existing "Two": refused with 63270, both files as they were.
    Type(FrGetChild(dlg, TEMPLATES_RENAME_FIELD), u"Two");
    EXPECT_TRUE(FrIsEnabled(FrGetChild(dlg, TEMPLATES_RENAME_OK)));
    Click(FrGetChild(dlg, TEMPLATES_RENAME_OK));
    ASSERT_EQ(ITmplStore::ChatLines().size(), 1u);
    EXPECT_TRUE(LineIs(ITmplStore::ChatLines()[0], 63270));
    // The store's own reading of "One" may still hold the file for a moment.
    EXPECT_EQ(Read(0, "One.txt", kTmplWinPrimary1), kTmplWinPrimary1);
    EXPECT_EQ(Read(0, "Two.txt", kTmplWinPrimary2), kTmplWinPrimary2);
    EXPECT_EQ(FrGetChild(page, TEMPLATES_PAGE_RENAME_DLG), 0u);
    // Onto a new name: 63269, the list shows the new name.
    Select(list, one, 1);
    Click(FrGetChild(page, TEMPLATES_PAGE_RENAME));
    dlg = FrGetChild(page, TEMPLATES_PAGE_RENAME_DLG);
    Type(FrGetChild(dlg, TEMPLATES_RENAME_FIELD), u"Three");
    Click(FrGetChild(dlg, TEMPLATES_RENAME_OK));
    ASSERT_EQ(ITmplStore::ChatLines().size(), 2u);
    EXPECT_TRUE(LineIs(ITmplStore::ChatLines()[1], 63269));
    // The store writes the code of what it read (skills off the bar table are cleared).
    std::string three = Read(0, "Three.txt");
    for (int i = 0; i < 400 && three.rfind("OEjExUJ", 0) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        three = Read(0, "Three.txt");
    }
    EXPECT_EQ(three.rfind("OEjExUJ", 0), 0u);
    EXPECT_FALSE(ITmplStore::fs::exists(KindDir(0) / "One.txt"));
    EXPECT_EQ(Shown(list), "Three Two");
    // Delete: 54102 and the entry leaves the list; a file already gone reports 54100.
    Select(list, Find(0, u"", u"Two"), 1);
    Click(FrGetChild(page, TEMPLATES_PAGE_DELETE));
    EXPECT_TRUE(LineIs(ITmplStore::ChatLines().back(), 54102));
    EXPECT_EQ(Shown(list), "Three");
    ITmplStore::fs::remove(KindDir(0) / "Three.txt");
    Select(list, Find(0, u"", u"Three"), 1);
    Click(FrGetChild(page, TEMPLATES_PAGE_DELETE));
    EXPECT_TRUE(LineIs(ITmplStore::ChatLines().back(), 54100));
    // The close button of a page closes the manager.
    Click(FrGetChild(page, TEMPLATES_PAGE_CLOSE));
    EXPECT_EQ(FrGetChild(m_parent, 1), 0u);
}

TEST_F(TemplatesWindowsTest, LoadIsOfferedOnlyForAUsableTemplate) {
    Put(0, "Mine.txt", kTmplWinPrimary1);
    Put(0, "Other.txt", kTmplWinPrimary2);
    Put(0, "Broken.txt", "not a code");
    const uint32_t record[2] = {0, kInvOwnAgent};
    const FrameId w = Make(TemplatesLoad, 0, 400, 400, reinterpret_cast<FrWord>(record));
    const FrameId list = FrGetChild(w, TEMPLATES_LOAD_LIST);
    const FrameId load = FrGetChild(w, TEMPLATES_LOAD_OK);
    // Nothing selected: shown, disabled.
    EXPECT_TRUE(FrIsShown(load));
    EXPECT_FALSE(FrIsEnabled(load));
    Select(list, Find(0, u"", u"Other"), 1);
    EXPECT_FALSE(FrIsEnabled(load));
    EXPECT_TRUE(FrHasTip(load)) << "another primary profession is explained";
    Select(list, Find(0, u"", u"Broken"), 1);
    EXPECT_FALSE(FrIsEnabled(load));
    EXPECT_FALSE(FrHasTip(load)) << "an unreadable template has no tip";
    Select(list, Find(0, u"", u"Mine"), 1);
    EXPECT_TRUE(FrIsEnabled(load));
    EXPECT_FALSE(FrHasTip(load));
    // Usable first, the unusable and unreadable after, by name.
    EXPECT_EQ(Shown(list), "Mine Broken Other");
}

}  // namespace

namespace {

TEST_F(TemplatesWindowsTest, SummaryShowsAnEntryOrWhyItCannot) {
    Put(0, "Good.txt", kTmplWinPrimary1);
    Put(0, "Gone.txt", kTmplWinPrimary1);
    AcctCliTemplateScan(0);
    const uint32_t good = Find(0, u"", u"Good"), gone = Find(0, u"", u"Gone");
    ITmplStore::fs::remove(KindDir(0) / "Gone.txt");
    const FrameId s = Make(TemplatesSummary, 0x500, 300, 200);
    // The encoded texts the title and the multi-line lines were given.
    auto source = [](FrameId f) {
        Array<char16_t> text;
        CtlTextGet(f, &text);
        return std::u16string(text.Count() ? text.Data() : u"");
    };
    auto encoded = [](FrameId f) {
        Array<char16_t> text;
        FrSendMsg(f, CTLTEXTML_GETENCODED, 0, reinterpret_cast<FrWord>(&text));
        return std::u16string(text.Count() ? text.Data() : u"");
    };
    // A file gone from the disk: the entry's name, error 47351, no content and no button.
    FrSendMsg(s, TEMPLATES_SUMMARY_SET_ENTRY, gone, 0);
    EXPECT_EQ(source(FrGetChild(s, TEMPLATES_SUMMARY_TITLE)),
              std::u16string(TextEncodeFmt(8, TEXT_PARAM_STR1, u"Gone", TEXT_PARAM_END)));
    ASSERT_NE(FrGetChild(s, TEMPLATES_SUMMARY_ERROR), 0u);
    EXPECT_EQ(FrGetChild(s, TEMPLATES_SUMMARY_SKILLS), 0u);
    EXPECT_EQ(FrGetChild(s, TEMPLATES_SUMMARY_BUTTON), 0u);
    EXPECT_EQ(encoded(FrGetChild(s, TEMPLATES_SUMMARY_ERROR)), std::u16string(TextEncodeId(47351)));
    // A readable entry: the skill part and the code button, no error.
    FrSendMsg(s, TEMPLATES_SUMMARY_SET_ENTRY, good, 0);
    const FrameId inner = FrGetChild(s, TEMPLATES_SUMMARY_SKILLS);
    EXPECT_NE(inner, 0u);
    EXPECT_NE(FrGetChild(s, TEMPLATES_SUMMARY_BUTTON), 0u);
    EXPECT_EQ(FrGetChild(s, TEMPLATES_SUMMARY_ERROR), 0u);
    // A template without a primary profession reads text 3; the same kind keeps its part.
    uint32_t none[ACCT_SKILL_TEMPLATE_WORDS] = {};
    FrSendMsg(s, TEMPLATES_SUMMARY_SET_SKILLS, reinterpret_cast<FrWord>(none), 0);
    EXPECT_EQ(FrGetChild(s, TEMPLATES_SUMMARY_SKILLS), inner);
    EXPECT_EQ(encoded(FrGetChild(inner, TEMPLATES_SKILL_PROFESSION_LINE)),
              std::u16string(TextEncodeId(3)));
    FrDestroy(s);
}

}  // namespace

namespace {

uint32_t pTmplWinSaveAsked(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == TEMPLATES_EVENT_SAVE) {
        // Plays the view: the save dialog of the kind, without an agent.
        const uint32_t record[2] = {static_cast<uint32_t>(w), static_cast<uint32_t>(l)};
        FrCreate(FrGetParent(msg->frameId), 0, 7, TemplatesSave, reinterpret_cast<FrWord>(record),
                 nullptr);
        return 0;
    }
    return FrDefProc(msg, w, l);
}

TEST_F(TemplatesWindowsTest, CodeWindowSavesItsTemplateThroughTheSaveDialog) {
    const FrameId view = FrCreate(m_parent, 0, 6, pTmplWinSaveAsked, 0, nullptr);
    FrSubscribe(view, TEMPLATES_EVENT_SAVE);
    const std::string code = kTmplWinPrimary2;
    TemplatesCodeRequest r{0, 0, {}, u"Pasted"};
    const std::u16string wide(code.begin(), code.end());
    r.code.Append(wide.c_str(), uint32_t(wide.size() + 1));
    const FrameId w = Make(TemplatesCode, 0, 500, 300, reinterpret_cast<FrWord>(&r));
    r.code.Free();
    Click(FrGetChild(w, TEMPLATES_CODE_SAVE));
    const FrameId save = FrGetChild(m_parent, 7);
    ASSERT_NE(save, 0u);
    Type(FrGetChild(save, TEMPLATES_SAVE_NAME), u"Pasted");
    ASSERT_TRUE(FrIsEnabled(FrGetChild(save, TEMPLATES_SAVE_OK)));
    Click(FrGetChild(save, TEMPLATES_SAVE_OK));
    // The file holds the pasted template: primary 2, attribute 5 at rank 7.
    std::vector<uint32_t> expect(ACCT_SKILL_TEMPLATE_WORDS, 0);
    expect[0] = 2, expect[2] = 1, expect[3] = 5, expect[15] = 7;
    uint32_t saved[ACCT_SKILL_TEMPLATE_WORDS] = {}, status = 3, decoded = 0;
    for (int i = 0; i < 400 && !decoded; ++i) {
        const std::string text = Read(0, "Pasted.txt");
        decoded = AcctTemplateDecodeSkills(std::u16string(text.begin(), text.end()).c_str(), saved,
                                           &status);
        if (!decoded) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(decoded, 1u);
    EXPECT_EQ(std::vector<uint32_t>(saved, saved + ACCT_SKILL_TEMPLATE_WORDS), expect);
    // A later save dialog without an agent has nothing to save.
    const uint32_t record[2] = {0, 0};
    const FrameId empty = Make(TemplatesSave, 0, 400, 400, reinterpret_cast<FrWord>(record));
    Type(FrGetChild(empty, TEMPLATES_SAVE_NAME), u"Again");
    EXPECT_FALSE(FrIsEnabled(FrGetChild(empty, TEMPLATES_SAVE_OK)));
    FrDestroy(empty);
    FrDestroy(w);
    FrDestroy(view);
}

}  // namespace

namespace {

TEST_F(TemplatesWindowsTest, EntryTipHoldsTheSummaryInTipForm) {
    Put(0, "Tipped.txt", kTmplWinPrimary1);
    const FrameId list = Make(TemplatesList, 0, 300, 400);
    FrSendMsg(list, TEMPLATES_LIST_SET_KIND, 0, 0);
    const uint32_t entry = Find(0, u"", u"Tipped");
    const FrameId items = CtlQuery7FFFFFFC(FrGetChild(list, 0));
    EXPECT_TRUE(FrHasTip(FrGetChild(items, 2 * entry + 1)));
    const TemplatesTipData data{entry, kInvOwnAgent};
    const FrameId tip = Make(TemplatesTip, 0, 300, 200, reinterpret_cast<FrWord>(&data));
    const FrameId summary = FrGetChild(tip, 0);
    ASSERT_NE(summary, 0u);
    EXPECT_NE(FrGetChild(summary, TEMPLATES_SUMMARY_SKILLS), 0u);
    EXPECT_EQ(FrGetChild(summary, TEMPLATES_SUMMARY_BUTTON), 0u) << "no button in tip form";
    FrDestroy(tip);
    FrDestroy(list);
}

}  // namespace

namespace {

TEST_F(TemplatesWindowsTest, EquipmentSaveWaitsForTheRecordAndWarnsWhenTheHeroLeaves) {
    constexpr uint32_t kOwnInventory = 0x50, kHeroAgent = 0x66, kHeroInventory = 0x61;
    ItCliInventorySet(kOwnInventory, 1);
    const uint32_t own[2] = {1, kInvOwnAgent};
    const FrameId w = Make(TemplatesSave, 0, 400, 400, reinterpret_cast<FrWord>(own));
    Type(FrGetChild(w, TEMPLATES_SAVE_NAME), u"Gear");
    EXPECT_FALSE(FrIsEnabled(FrGetChild(w, TEMPLATES_SAVE_OK))) << "the record has not arrived";
    // One row: slot 2, PvP item 20, upgrade 30, dye 5.
    uint32_t record[ITEM_RECORD_WORDS] = {1, 2, 20, 1, 30, 0, 0, 5};
    ItCliEquipRecordSet(kOwnInventory, record);
    ASSERT_TRUE(FrIsEnabled(FrGetChild(w, TEMPLATES_SAVE_OK)));
    Click(FrGetChild(w, TEMPLATES_SAVE_OK));
    uint32_t saved[ACCT_EQUIP_TEMPLATE_WORDS] = {}, status = 3, decoded = 0;
    for (int i = 0; i < 400 && !decoded; ++i) {
        const std::string text = Read(1, "Gear.txt");
        decoded = AcctTemplateDecodeEquip(std::u16string(text.begin(), text.end()).c_str(), saved,
                                          &status);
        if (!decoded) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(decoded, 1u);
    EXPECT_EQ(std::vector<uint32_t>(saved, saved + ACCT_EQUIP_TEMPLATE_WORDS),
              std::vector<uint32_t>(record, record + ITEM_RECORD_WORDS));

    // A hero who leaves before the record arrives: the warning shows, Save stays off.
    InvWorldHero(5, kHeroAgent, kHeroInventory);
    CharCliPlayerSet(9, kHeroAgent, u"Hero");
    const uint32_t hero[2] = {1, kHeroAgent};
    const FrameId h = Make(TemplatesSave, 0, 400, 400, reinterpret_cast<FrWord>(hero));
    Type(FrGetChild(h, TEMPLATES_SAVE_NAME), u"HeroGear");
    const uint32_t left[2] = {0, kHeroAgent};
    FrBroadcast(TEMPLATES_EVENT_HERO_LEFT, reinterpret_cast<FrWord>(left), 0);
    EXPECT_NE(FrGetChild(h, TEMPLATES_SAVE_WARNING), 0u);
    ItCliEquipRecordSet(kHeroInventory, record);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(h, TEMPLATES_SAVE_OK)));
    FrDestroy(h);
}

}  // namespace

namespace {

// The skill and rank of the skill tip a summary's image carries; {0, -1} for none.
std::pair<uint32_t, int32_t> pTmplWinTipOf(FrameId image) {
    const void* data = nullptr;
    if (FrGetTip(image, &data) != GmTipSkillProc || !data) return {0, -1};
    const auto* d = static_cast<const SkTipData*>(data);
    EXPECT_EQ(d->levelMode, SK_TIP_LEVEL_FIXED);
    return {d->skillId, d->level};
}

// A skill summary gives each skill a tip at the template's rank in the skill's
// attribute (row byte 41): skill 20 of attribute 5 (rank 7 in the template),
// skill 21 of attribute 9 (not in the template: rank 0) and skill 22 of no
// attribute (51: rank 0); empty slots keep no tip. In tip mode no skill gets one.
TEST_F(TemplatesWindowsTest, SummarySkillsCarryTipsAtTheTemplatesRanks) {
    TableChunk rows = ZeroTable("SKIL", 40, 3410);
    // Byte 41 is byte 1 of word 10.
    rows.words[20 * 40 + 10] = 5u << 8;
    rows.words[21 * 40 + 10] = 9u << 8;
    rows.words[22 * 40 + 10] = 51u << 8;
    const std::vector<uint8_t> table = MakeTableFile({rows});
    ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
    uint32_t t[ACCT_SKILL_TEMPLATE_WORDS] = {};
    t[0] = 1;
    t[2] = 2;  // attributes 3 at rank 2, 5 at rank 7
    t[3] = 3, t[4] = 5;
    t[15] = 2, t[16] = 7;
    t[27 + 0] = 20, t[27 + 2] = 21, t[27 + 5] = 22;
    const FrameId s = Make(TemplatesSummary, 0, 300, 200);
    FrSendMsg(s, TEMPLATES_SUMMARY_SET_SKILLS, reinterpret_cast<FrWord>(t), 0);
    const FrameId inner = FrGetChild(s, TEMPLATES_SUMMARY_SKILLS);
    ASSERT_NE(inner, 0u);
    // Each slot is the skill UI's image of its skill.
    for (uint32_t slot = 0; slot < 8; ++slot) {
        const FrameId image = FrGetChild(inner, slot);
        ASSERT_TRUE(FrHasHandler(image, GmCtlSkImageProc)) << slot;
        EXPECT_EQ(FrSendMsg(image, GM_SK_IMAGE_GET_SKILL, 0, 0), t[27 + slot]) << slot;
    }
    EXPECT_EQ(pTmplWinTipOf(FrGetChild(inner, 0)), (std::pair<uint32_t, int32_t>{20, 7}));
    EXPECT_EQ(pTmplWinTipOf(FrGetChild(inner, 2)), (std::pair<uint32_t, int32_t>{21, 0}));
    EXPECT_EQ(pTmplWinTipOf(FrGetChild(inner, 5)), (std::pair<uint32_t, int32_t>{22, 0}));
    for (uint32_t slot : {1u, 3u, 4u, 6u, 7u}) EXPECT_FALSE(FrHasTip(FrGetChild(inner, slot)));
    // A slot emptied by the next template loses its tip.
    t[27 + 0] = 0;
    FrSendMsg(s, TEMPLATES_SUMMARY_SET_SKILLS, reinterpret_cast<FrWord>(t), 0);
    EXPECT_FALSE(FrHasTip(FrGetChild(inner, 0)));
    EXPECT_TRUE(FrHasTip(FrGetChild(inner, 2)));
    FrDestroy(s);

    const FrameId tipMode = Make(TemplatesSummary, TEMPLATES_SUMMARY_STYLE_TIP, 300, 200);
    FrSendMsg(tipMode, TEMPLATES_SUMMARY_SET_SKILLS, reinterpret_cast<FrWord>(t), 0);
    const FrameId tipInner = FrGetChild(tipMode, TEMPLATES_SUMMARY_SKILLS);
    ASSERT_NE(tipInner, 0u);
    for (uint32_t slot = 0; slot < 8; ++slot) EXPECT_FALSE(FrHasTip(FrGetChild(tipInner, slot)));
    FrDestroy(tipMode);
}

}  // namespace
