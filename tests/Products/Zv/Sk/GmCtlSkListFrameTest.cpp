// The skill list control over the real frame system: its groups and their
// order, copies of a skill, the one selection across groups and its card,
// the group memory's closed groups, the sort preference followed by every
// list, the detailed row's status or stat columns, the icon grid and the
// skill card's own rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrTestUtil.h"
#include "Engine/Controls/CtlDropList.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Sk/GmCtlSkCard.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmCtlSkList.h"
#include "Products/Zv/Sk/GmCtlSkListContext.h"
#include "Products/Zv/Sk/GmCtlSkListGroup.h"
#include "Products/Zv/Sk/GmDeckBuilder.h"
#include "Products/Zv/Sk/GmSkBar.h"
#include "Products/Zv/Sk/GmSkTome.h"
#include "Engine/Controls/CtlTextMl.h"
#include "client/game/AcctCli.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"

namespace {

// One notice the host window received. rec is filled for GM_SKLIST_NOTIFY_SELECTED with a record
// attached and stays zero for other codes.
struct SkFrameNote {
    uint32_t code;
    SkillListRecord rec;
    uint32_t answer;
};

// The log outlives a single test because it is a function static, so SetUp clears it. Hosts made
// in the same test all write to it, which means a note does not tell which list sent it.
std::vector<SkFrameNote>& SkFrameNotes() {
    static std::vector<SkFrameNote> notes;
    return notes;
}
// The host's answer to the next drag question. SetUp puts it back to 0, so a test that wants a
// drag to start must set it to 1 itself.
uint32_t g_skFrameMayDrag = 0;

// The window that holds a list: records the selection notices and answers
// the drag questions.
uint32_t SkFrameHostProc(FrameMsg* msg, FrWord w, FrWord l) {
    // Child notices end here and return 0; other messages take the default path, which the host
    // needs to behave as an ordinary frame.
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        SkFrameNote note{n->code, {}, 0};
        // The record is copied by value, so the note stays good after the sender's own record is
        // gone. A null word1 leaves skill 0 and flags 0.
        if (n->code == GM_SKLIST_NOTIFY_SELECTED && n->word1)
            note.rec = *reinterpret_cast<const SkillListRecord*>(n->word1);
        // The answer travels back through the pointer in word2, not through the return value,
        // which is 0 for every notice.
        if (n->code == GM_SKLIST_NOTIFY_MAY_DRAG && n->word2)
            *reinterpret_cast<uint32_t*>(n->word2) = g_skFrameMayDrag;
        SkFrameNotes().push_back(note);
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// Adapter with the signature of the preference hook. It passes preference changes on to the frame
// system, which is how lists on different hosts can follow one setting.
void SkFrameBroadcast(uint32_t code, uint32_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); }

// Shared fixture. SetUp prepares the skill table in memory but does not load it: a test first
// edits rows, then calls Load, then makes its lists. The static helpers read a list back through
// the messages it answers, so the tests check what the control reports and not its private state.
class GmCtlSkListFrameTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        m_gr.SetUpEngine();
        SkFrameNotes().clear();
        g_skFrameMayDrag = 0;
        // Static because PrSetHooks is given its address and TearDown detaches it much later; a
        // local would be gone as soon as SetUp returned.
        static PrHooks hooks{};
        hooks.broadcast = SkFrameBroadcast;
        PrSetHooks(&hooks);
        // Unloading first drops preferences that an earlier test left behind, so the load starts
        // from the same state each time.
        PrUnload();
        PrLoad();
        // Number 17 is the sort method and 18 the view. Method 0 groups by attribute, which the
        // group keys 7, 51 and 55 in the tests depend on, and the tests of names and stat columns
        // need the view set here. A test that wants icons overrides number 18.
        PrSetNumber(17, 0);
        PrSetNumber(18, 2);
        GmCtlSkListContextCreate();
        CharCliInit();
        // Agent kAgent is controlled as player 7, the row number that later tests pass to
        // CharCliPlayerGetRow.
        CharCliSetControlled(kAgent, 7);
        // Skill names are texts 1-7, which the fixture decodes.
        Strings({u"", u"Aura", u"Bolt", u"Cleave", u"Dash", u"Echo", u"Flare", u"Gust"});
        // Skills 1 to 7 start alike. Attribute 51 lies just past the 51 attribute rows (0 to 50)
        // and title track 48 names no title, so a skill left unedited lands in the group with key
        // 51.
        for (uint32_t s = 1; s < 8; ++s) {
            Row(s)[37] = s;
            Row(s)[35] = 70000 + s;  // picture file
            SetByte(s, 41, 51);
            SetByte(s, 42, 48);
        }
    }
    // Frames are destroyed before the character data, the group memory and the tables are torn
    // down, since a living list could still reach for them. The game broadcast is cut first, so
    // the shutdown steps do not send notices into frames through it.
    void TearDown() override {
        GameSetBroadcast(nullptr);
        FrDestroyChildren(m_parent);
        CharCliShutdown();
        MsCliShutdown();
        GmCtlSkListContextDestroy();
        ConstTableReset();
        PrSetHooks(nullptr);
        PrUnload();
        ControlTextTest::TearDown();
        m_gr.TearDownEngine();
    }
    // A skill row is 40 words, so skill 2 starts at word 80. The pointer goes into the unloaded
    // copy; writing through it after Load does not change the loaded table.
    uint32_t* Row(uint32_t s) { return &skills.words[s * 40]; }
    // Writes one byte of a row, counted from the row's start with the low byte of a word first.
    // Byte 41 is word 10, shift 8: bits 8 to 15 are cleared and replaced, and the word's other
    // three bytes keep their values.
    void SetByte(uint32_t s, uint32_t byte, uint8_t v) {
        uint32_t& w = Row(s)[byte / 4];
        const uint32_t shift = 8 * (byte % 4);
        w = (w & ~(0xFFu << shift)) | (uint32_t{v} << shift);
    }
    // Builds the table file from the rows as they are now, so row edits must come before this
    // call. ConstTableLoad returning 1 means it accepted the file.
    void Load() {
        const std::vector<uint8_t> file = MakeTableFile({skills, attributes});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    }
    // Makes a list inside a new recording host, so two calls give two lists with separate windows.
    // Purpose and agent are sent after creation and before any skill is added, because together
    // with the sort method they pick which remembered closed groups apply.
    FrameId List(uint32_t style = 0, uint32_t purpose = GM_SKLIST_PURPOSE_DECK) {
        const FrameId host = Make(SkFrameHostProc, 0, 400, 500);
        const FrameId list = FrCreate(host, style, 3, GmCtlSkListProc, 0, nullptr);
        FrSetPosition(list, {0, 0}, {400, 500});
        FrSendMsg(list, GM_SKLIST_PURPOSE, purpose, 0);
        FrSendMsg(list, GM_SKLIST_AGENT, kAgent, 0);
        return list;
    }
    // Sends one record by pointer. The record lives on this function's stack, so it is good only
    // while the message is being handled.
    static void Add(FrameId list, uint32_t skill, uint32_t flags = 0) {
        const SkillListRecord r{skill, flags};
        FrSendMsg(list, GM_SKLIST_ADD, reinterpret_cast<FrWord>(&r), 0);
    }
    // Collects the group keys in display order by walking the frame list. Each step writes the
    // next frame to f and its key to id, and id is also the position the following step starts
    // from. A list without groups leaves f at 0 and gives an empty vector.
    static std::vector<uint32_t> Keys(FrameId list) {
        std::vector<uint32_t> keys;
        const FrameId groups = GmCtlSkListGetGroups(list);
        FrameId f = 0;
        uint32_t id = 0;
        CtlSend67Args4(groups, CTLFRAMELIST_WALK_FIRST, 0, &f, &id);
        while (f) {
            keys.push_back(id);
            CtlSend67Args4(groups, CTLFRAMELIST_WALK_NEXT, id, &f, &id);
        }
        return keys;
    }
    // Finds a group by its sort key; the result is 0 when the list has no such group.
    static FrameId Group(FrameId list, uint32_t key) {
        return CtlQuery69W(GmCtlSkListGetGroups(list), key);
    }
    // Finds an entry by its child id. The low 16 bits are the skill and the bits above count the
    // copies, so skill 4 is 4 and its second copy is 0x10004.
    static FrameId Entry(FrameId list, uint32_t key, uint32_t childId) {
        return CtlQuery69W(FrGetChild(Group(list, key), GM_SKLIST_GROUP_ENTRIES), childId);
    }
    // The record starts as 0xEE in both fields, so a message nobody answers cannot pass for an
    // empty selection, which reads as 0 and 0.
    static SkillListRecord Selected(FrameId list) {
        SkillListRecord r{0xEE, 0xEE};
        FrSendMsg(list, GM_SKLIST_GET_SELECTED, 0, reinterpret_cast<FrWord>(&r));
        return r;
    }
    // Sends a question whose answer comes back through a pointer. The 0xEE start value shows up in
    // a failed check when the list does not answer at all.
    static uint32_t Query(FrameId list, uint32_t msg, uint32_t word = 0) {
        uint32_t out = 0xEE;
        FrSendMsg(list, msg, word, reinterpret_cast<FrWord>(&out));
        return out;
    }
    // Returns a text frame's encoded source, not its decoded words, so it can be compared with
    // TextEncodeId directly. The array belongs to the caller: its contents are copied into the
    // string before Free, and a null Data reads as an empty string.
    static std::u16string Source(FrameId text) {
        Array<char16_t> a;
        CtlTextGet(text, &a);
        std::u16string s(a.Data() ? a.Data() : u"");
        a.Free();
        return s;
    }
    static constexpr uint32_t kAgent = 50;
    // Borrows the graphics setup of another fixture as a member. The wrappers open its SetUp and
    // TearDown to this class, and TestBody must be defined because it is pure virtual in
    // testing::Test and the object could not be created otherwise.
    struct Engine : GrTest {
        void SetUpEngine() { SetUp(); }
        void TearDownEngine() { TearDown(); }
        void TestBody() override {}
    } m_gr;
    // Rows 0 to 3409, which makes 3410 the first id out of range.
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    TableChunk attributes = ZeroTable("ATTR", 3, 51);
};

TEST_F(GmCtlSkListFrameTest, AttributeMethodOrdersAttributesTitlesThenTheRest) {
    SetByte(2, 41, 7);  // attribute 7
    SetByte(3, 42, 3);  // title track 3: key 52 + 3
    Load();
    // The skills go in as 1, 3, 2, an order that differs from the expected one, so the result
    // shows sorting. Skill 2 gives key 7, skill 3 gives 52 + 3 = 55 and skill 1 stays in 51. Group
    // 51 comes last although 51 is less than 55, so the order is not the plain order of the keys.
    const FrameId list = List();
    Add(list, 1);
    Add(list, 3);
    Add(list, 2);
    EXPECT_EQ(Keys(list), (std::vector<uint32_t>{7, 55, 51}));
    // The first skill added to the empty list became the selection, and the
    // host heard of it with its record.
    EXPECT_EQ(Selected(list).skillId, 1u);
    // The notes are searched as a whole because the selection notice need not be the last one
    // recorded.
    bool heard = false;
    for (const SkFrameNote& n : SkFrameNotes())
        if (n.code == GM_SKLIST_NOTIFY_SELECTED && n.rec.skillId == 1) heard = true;
    EXPECT_TRUE(heard);
}

TEST_F(GmCtlSkListFrameTest, CopiesOfASkillStandApartAndLeaveLastFirst) {
    Load();
    const FrameId list = List();
    Add(list, 4);
    // The second copy carries other flags and still counts towards skill 4.
    Add(list, 4, 1);
    EXPECT_NE(Entry(list, 51, 4), 0u);
    EXPECT_NE(Entry(list, 51, 0x10004), 0u);
    EXPECT_EQ(Query(list, GM_SKLIST_COUNT, 4), 2u);
    // Removal names the skill, not the copy. The list drops the highest copy, 0x10004, and the
    // entry with the plain id 4 stays.
    FrSendMsg(list, GM_SKLIST_REMOVE, 4, 0);
    EXPECT_EQ(Query(list, GM_SKLIST_COUNT, 4), 1u);
    EXPECT_EQ(Entry(list, 51, 0x10004), 0u);
    EXPECT_NE(Entry(list, 51, 4), 0u);
    EXPECT_EQ(Query(list, GM_SKLIST_IS_EMPTY), 0u);
    // The last entry takes its group with it; an empty list has no selection.
    FrSendMsg(list, GM_SKLIST_REMOVE, 4, 0);
    EXPECT_EQ(Group(list, 51), 0u);
    EXPECT_EQ(Query(list, GM_SKLIST_IS_EMPTY), 1u);
    const SkillListRecord none = Selected(list);
    EXPECT_EQ(none.skillId, 0u);
    EXPECT_EQ(none.flags, 0u);
    // Out-of-range ids from a server record are logged and not listed.
    Add(list, 3410);
    Add(list, 0);
    FrSendMsg(list, GM_SKLIST_REMOVE, 5, 0);
    EXPECT_EQ(Query(list, GM_SKLIST_IS_EMPTY), 1u);
}

TEST_F(GmCtlSkListFrameTest, OneSelectionAcrossGroupsShownOnTheCard) {
    SetByte(2, 41, 7);
    Row(2)[15] = ConstFloatBits(2.0f);  // an activation time: the card shows its column
    Load();
    const FrameId list = List();
    Add(list, 1);
    // Flags 4 is bit 2 alone. It has to survive the trip through the list to the selection record
    // and on to the card's tag.
    Add(list, 2, 4);
    EXPECT_EQ(Selected(list).skillId, 1u);
    FrSendMsg(list, GM_SKLIST_SELECT, 2, 0);
    const SkillListRecord sel = Selected(list);
    EXPECT_EQ(sel.skillId, 2u);
    EXPECT_EQ(sel.flags, 4u);
    // Skill 1 was selected in group 51. Each group has its own frame list, so choosing skill 2 in
    // group 7 must also clear the selection in group 51, or two entries would look selected.
    uint32_t other = 0;
    EXPECT_EQ(
        CtlFrameListGetSelection(FrGetChild(Group(list, 51), GM_SKLIST_GROUP_ENTRIES), &other), 0u);
    // The card shows skill 2 with its tag (flags bit 2: text 904) and its activation.
    const FrameId card = FrGetChild(list, GM_SKLIST_CHILD_CARD);
    ASSERT_NE(card, 0u);
    EXPECT_EQ(Source(FrGetChild(card, GM_SKCARD_NAME)), std::u16string(TextEncodeId(2)));
    EXPECT_TRUE(FrIsVisible(FrGetChild(card, GM_SKCARD_TAG)));
    EXPECT_EQ(Source(FrGetChild(card, GM_SKCARD_TAG)), std::u16string(TextEncodeId(904)));
    // Of the timing columns, child 2 exists because the row has an activation time; child 3 is
    // absent because its value was left at zero.
    EXPECT_NE(FrGetChild(card, 2), 0u);
    EXPECT_EQ(FrGetChild(card, 3), 0u);
    EXPECT_EQ(SkFrameNotes().back().code, GM_SKLIST_NOTIFY_SELECTED);
    EXPECT_EQ(SkFrameNotes().back().rec.skillId, 2u);
}

TEST_F(GmCtlSkListFrameTest, ClosedGroupsHideTheirEntriesAndFollowTheMemory) {
    // Under the deck builder's attribute sort an attribute group starts closed.
    SetByte(2, 41, 7);
    Load();
    const FrameId list = List();
    Add(list, 2);
    Add(list, 1);
    const FrameId attr = Group(list, 7), rest = Group(list, 51);
    EXPECT_FALSE(FrIsVisible(FrGetChild(attr, GM_SKLIST_GROUP_ENTRIES)));
    EXPECT_TRUE(FrIsVisible(FrGetChild(rest, GM_SKLIST_GROUP_ENTRIES)));
    // A closed group measures as its header alone.
    const float header = FrMeasure(FrGetChild(attr, GM_SKLIST_GROUP_HEADER), {400, 1000}).height;
    EXPECT_FLOAT_EQ(FrMeasure(attr, {400, 1000}).height, header);
    // A toggle in the memory reaches every list of that agent, purpose and method.
    const FrameId second = List();
    Add(second, 2);
    // The arguments are agent, purpose, sort method 0 and group key 7. The call goes to the shared
    // memory and to neither list, yet both must open the group.
    GmCtlSkListContextToggle(kAgent, GM_SKLIST_PURPOSE_DECK, 0, 7);
    EXPECT_TRUE(FrIsVisible(FrGetChild(attr, GM_SKLIST_GROUP_ENTRIES)));
    EXPECT_TRUE(FrIsVisible(FrGetChild(Group(second, 7), GM_SKLIST_GROUP_ENTRIES)));
    // The open group adds its entry row (26 high) below the header.
    EXPECT_GT(FrMeasure(attr, {400, 1000}).height, header);
    // Purpose 5 (none set) remembers nothing: every group is open.
    const FrameId plain = List(0, GM_SKLIST_PURPOSES);
    Add(plain, 2);
    // This second toggle closes group 7 for the deck purpose again. The plain list must not follow
    // it, so its group stays visible.
    GmCtlSkListContextToggle(kAgent, GM_SKLIST_PURPOSE_DECK, 0, 7);
    EXPECT_TRUE(FrIsVisible(FrGetChild(Group(plain, 7), GM_SKLIST_GROUP_ENTRIES)));
}

TEST_F(GmCtlSkListFrameTest, SortPreferenceRegroupsEveryListAndKeepsTheSelection) {
    Row(3)[4] = CONST_SKILL_FLAG_ELITE;
    Load();
    // The two lists share nothing but the preferences and the group memory. Skill 3 is selected in
    // a alone, so its survival there is checked against a change of group.
    const FrameId a = List(), b = List();
    for (FrameId l : {a, b}) {
        Add(l, 1);
        Add(l, 3);
    }
    FrSendMsg(a, GM_SKLIST_SELECT, 3, 0);
    // A choice in a's sort drop-down only writes the preference.
    FrameNotify n{
        FrGetChild(a, GM_SKLIST_CHILD_SORT), GM_SKLIST_CHILD_SORT, 8, GM_SKLIST_SORT_ELITE, 0, 0};
    FrMsgSendTop(a, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    EXPECT_EQ(PrGetNumber(17), GM_SKLIST_SORT_ELITE);
    // Elite group key 0 sorts before the non-elite key 1 in both lists.
    EXPECT_EQ(Keys(a), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(Keys(b), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(Selected(a).skillId, 3u);
    // Regrouping must move the records, not add them again: a count of 2 here would mean skill 1
    // was listed twice.
    EXPECT_EQ(Query(a, GM_SKLIST_COUNT, 1), 1u);
}

TEST_F(GmCtlSkListFrameTest, DetailedRowShowsStatusOrStatColumns) {
    for (uint32_t s : {5u, 6u}) {
        // Byte 53 falls in word 13, bits 8 to 15, so the rest of that word stays zero.
        SetByte(s, 53, 3);  // energy 3: cost column
        Row(s)[19] = 8;     // recharge column
    }
    Load();
    const FrameId list = List();
    // Flags 2 is bit 1 without bit 0 and flags 3 is both. Bit 0 decides between the two looks of a
    // row: without it the status replaces the stat columns.
    Add(list, 5, 2);  // not known, status 903: no stat columns
    Add(list, 6, 3);  // known: its stat columns, no status
    // The names must be decoded first, because the row wraps the decoded word, here "Echo" or
    // "Flare", in a format text.
    Decode();
    const FrameId status = Entry(list, 51, 5), known = Entry(list, 51, 6);
    ASSERT_NE(FrGetChild(status, GM_SKLIST_ENTRY_STATUS), 0u);
    for (uint32_t c = 2; c <= 5; ++c) EXPECT_EQ(FrGetChild(status, c), 0u) << c;
    EXPECT_EQ(Source(FrGetChild(status, GM_SKLIST_ENTRY_NAME)),
              std::u16string(TextEncodeFmt(31485, TEXT_PARAM_STR1, u"Echo", TEXT_PARAM_TEXT1,
                                           TextEncodeId(903), TEXT_PARAM_END)));
    // The cost and the recharge fill children 2 and 4. Children 3 and 5 stay absent, since a
    // column whose value is zero gets no frame.
    EXPECT_EQ(FrGetChild(known, GM_SKLIST_ENTRY_STATUS), 0u);
    EXPECT_NE(FrGetChild(known, 2), 0u);
    EXPECT_EQ(FrGetChild(known, 3), 0u);
    EXPECT_NE(FrGetChild(known, 4), 0u);
    EXPECT_EQ(FrGetChild(known, 5), 0u);
    EXPECT_EQ(Source(FrGetChild(known, GM_SKLIST_ENTRY_NAME)),
              std::u16string(TextEncodeFmt(8, TEXT_PARAM_STR1, u"Flare", TEXT_PARAM_END)));
}

TEST_F(GmCtlSkListFrameTest, NamesOrderEntriesOnceDecoded) {
    Load();
    const FrameId list = List();
    // Added as 7, 2, 5, so neither the order of adding nor its reverse matches the expected 2, 5,
    // 7. Until the names are decoded there is nothing to compare alphabetically.
    for (uint32_t s : {7u, 2u, 5u}) Add(list, s);
    Decode();
    std::vector<uint32_t> order;
    const FrameId entries = FrGetChild(Group(list, 51), GM_SKLIST_GROUP_ENTRIES);
    FrameId f = 0;
    uint32_t id = 0;
    CtlSend67Args4(entries, CTLFRAMELIST_WALK_FIRST, 0, &f, &id);
    while (f) {
        order.push_back(id);
        CtlSend67Args4(entries, CTLFRAMELIST_WALK_NEXT, id, &f, &id);
    }
    // "Bolt" (2), "Echo" (5), "Gust" (7).
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 5, 7}));
}

TEST_F(GmCtlSkListFrameTest, IconGridPlacesRowsFromTheTopCentred) {
    Load();
    // A group without a title has no header and no indent: its entries fill it.
    const GmSkListGroupCreate c{0, nullptr, GmCtlSkListEntryCompare};
    const FrameId group = Make(GmCtlSkListGroup, 0, 200, 168, reinterpret_cast<FrWord>(&c));
    EXPECT_EQ(FrGetChild(group, GM_SKLIST_GROUP_HEADER), 0u);
    FrSendMsg(group, GM_SKLIST_GROUP_VIEW, GM_SKLIST_VIEW_LARGE, 0);
    FrSendMsg(group, GM_SKLIST_GROUP_OPEN, 1, 0);
    for (uint32_t s : {1u, 2u, 3u}) {
        const SkillListRecord r{s, 0};
        FrSendMsg(group, GM_SKLIST_GROUP_ADD, reinterpret_cast<FrWord>(&r), 0);
    }
    const FrameId entries = FrGetChild(group, GM_SKLIST_GROUP_ENTRIES);
    // Positions are worked out in this pass, so the geometry read below needs it.
    FrRectUpdateAll();
    // 84-unit cells in a list 200 wide: two a row, (200 - 168) / 2 = 16 at the
    // left, the first row at the top (y 168 - 84).
    struct Case {
        uint32_t skill;
        float x, y;
    };
    // Skill 2 sits one cell further right, 16 + 84 = 100. Skill 3 starts the second row at y 0,
    // because y counts upward from the bottom.
    for (const Case& k : {Case{1, 16, 84}, Case{2, 100, 84}, Case{3, 16, 0}}) {
        FrPoint at{};
        FrSize size{};
        FrGetGeometry(CtlQuery69W(entries, k.skill), &at, &size, nullptr, nullptr);
        EXPECT_FLOAT_EQ(at.x, k.x) << k.skill;
        EXPECT_FLOAT_EQ(at.y, k.y) << k.skill;
        EXPECT_FLOAT_EQ(size.width, 84) << k.skill;
    }
    // Two columns and two rows of 84 give 168 by 168; the width is that of the columns, not the
    // 200 on offer.
    EXPECT_FLOAT_EQ(FrMeasure(entries, {200, 1000}).width, 168);
    EXPECT_FLOAT_EQ(FrMeasure(entries, {200, 1000}).height, 168);
    // Narrower than a cell: still one a row.
    EXPECT_FLOAT_EQ(FrMeasure(entries, {50, 1000}).height, 3 * 84);
    // The small icons are 44 square: four a row in 200.
    FrSendMsg(group, GM_SKLIST_GROUP_VIEW, GM_SKLIST_VIEW_SMALL, 0);
    // 200 / 44 gives 4 columns, and 4 * 44 = 176. The width counts all four although there are
    // only three entries, and one row makes the height 44.
    EXPECT_FLOAT_EQ(FrMeasure(entries, {200, 1000}).width, 176);
    EXPECT_FLOAT_EQ(FrMeasure(entries, {200, 1000}).height, 44);
}

TEST_F(GmCtlSkListFrameTest, BrowseOnlyListHasNoCardButSelects) {
    Load();
    // Style 0x400 leaves out the card. Selection and its notice must not depend on the card being
    // there.
    const FrameId list = List(0x400);
    EXPECT_EQ(FrGetChild(list, GM_SKLIST_CHILD_CARD), 0u);
    Add(list, 1);
    Add(list, 2);
    FrSendMsg(list, GM_SKLIST_SELECT, 2, 0);
    EXPECT_EQ(Selected(list).skillId, 2u);
    EXPECT_EQ(SkFrameNotes().back().code, GM_SKLIST_NOTIFY_SELECTED);
    EXPECT_EQ(SkFrameNotes().back().rec.skillId, 2u);
}

TEST_F(GmCtlSkListFrameTest, DragAsksTheHostFirst) {
    Load();
    const FrameId list = List();
    Add(list, 3);
    const FrameId entry = Entry(list, 51, 3);
    // Adding skill 3 already produced a selection notice, so the log is cleared to leave just what
    // the press causes.
    SkFrameNotes().clear();
    Mouse(entry, FR_MSG_MOUSE_DOWN, 5, 5);
    std::vector<uint32_t> codes;
    for (const SkFrameNote& n : SkFrameNotes()) codes.push_back(n.code);
    EXPECT_EQ(codes, (std::vector<uint32_t>{GM_SKLIST_NOTIFY_MAY_DRAG}));
    SkFrameNotes().clear();
    // The same press again, now with consent. The size question follows the permission, so a
    // refusal must end the exchange after the first notice.
    g_skFrameMayDrag = 1;
    Mouse(entry, FR_MSG_MOUSE_DOWN, 5, 5);
    codes.clear();
    for (const SkFrameNote& n : SkFrameNotes()) codes.push_back(n.code);
    EXPECT_EQ(codes,
              (std::vector<uint32_t>{GM_SKLIST_NOTIFY_MAY_DRAG, GM_SKLIST_NOTIFY_DRAG_SIZE}));
    // The second press started a drag. Cancelling it and closing the cursor frame keeps that
    // global state out of the next test.
    FrCancelDrag();
    FrCloseCursorFrame();
}

TEST_F(GmCtlSkListFrameTest, CardWithoutSkillAndWithoutTimings) {
    // The largest signed value in the recharge word counts as no recharge, so the card must not
    // show it as a time.
    Row(4)[19] = 0x7FFFFFFF;  // no recharge, no activation
    Load();
    const FrameId card = Make(GmCtlSkCardProc, 0, 350, 145);
    // A card that was never given a skill shows text 1 as its name and keeps the tag hidden.
    EXPECT_EQ(Source(FrGetChild(card, GM_SKCARD_NAME)), std::u16string(TextEncodeId(1)));
    EXPECT_FALSE(FrIsVisible(FrGetChild(card, GM_SKCARD_TAG)));
    g_skFrameMayDrag = 1;
    CtlNotes().clear();
    // A press on a card without a skill has nothing to drag, so the notes must stay empty.
    Mouse(card, FR_MSG_MOUSE_DOWN, 5, 5);
    EXPECT_EQ(CtlNotesJoin(), "");
    FrSendMsg(card, GM_SKCARD_SKILL, 4, 0);
    for (uint32_t c = 1; c <= 4; ++c) EXPECT_EQ(FrGetChild(card, c), 0u) << c;
    EXPECT_EQ(Source(FrGetChild(card, GM_SKCARD_NAME)), std::u16string(TextEncodeId(4)));
    // Bit 1 shows tag 903.
    FrSendMsg(card, GM_SKCARD_FLAGS, 2, 0);
    EXPECT_TRUE(FrIsVisible(FrGetChild(card, GM_SKCARD_TAG)));
    EXPECT_EQ(Source(FrGetChild(card, GM_SKCARD_TAG)), std::u16string(TextEncodeId(903)));
    FrSendMsg(card, GM_SKCARD_FLAGS, 0, 0);
    EXPECT_FALSE(FrIsVisible(FrGetChild(card, GM_SKCARD_TAG)));
}

}  // namespace

// ---- The deck builder ------------------------------------------------------------------

std::vector<uint32_t>& DeckAgents() {
    static std::vector<uint32_t> agents;
    return agents;
}

uint32_t DeckAgentProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == GM_DECK_EVENT_AGENT) DeckAgents().push_back(uint32_t(w));
    return FrDefProc(msg, w, l);
}

// Adds a player row, the game context and a listener to the list fixture. Tests still call Load
// themselves when they need the skill table.
class GmDeckBuilderTest : public GmCtlSkListFrameTest {
protected:
    void SetUp() override {
        GmCtlSkListFrameTest::SetUp();
        DeckAgents().clear();
        GmContextCreate();
        // The character: primary profession 3, no secondary; professions 2 and 5 unlocked.
        CharCliPlayerSet(7, kAgent, u"Ann");
        CharCliPlayerGetRow(7)->words[5] = 3;
        // Word 5 of the player row is the primary profession and word 6 the secondary.
        CharCliPlayerGetRow(7)->words[6] = 0;
        // Bit 3, the primary itself, is set as well, so the drop-down has to leave it out on its
        // own.
        CharCliAgentSetSecondaryBits(kAgent, (1u << 2) | (1u << 5) | (1u << 3));
        // The listener subscribes before any deck exists, so it hears the announcement a deck
        // makes while it is being created.
        const FrameId listener = Make(DeckAgentProc, 0, 1, 1);
        FrSubscribe(listener, GM_DECK_EVENT_AGENT);
    }
    // The base TearDown destroys the frames, so the game context is destroyed after it and
    // outlives the windows that may use it.
    void TearDown() override {
        GameSetBroadcast(nullptr);
        GmCtlSkListFrameTest::TearDown();
        GmContextDestroy();
    }
    FrameId Deck() {
        const FrameId deck = FrCreate(m_parent, 0x20, 27, GmDeckBuilder, 0, u"DeckBuilder");
        FrSetPosition(deck, {0, 0}, {500, 600});
        return deck;
    }
    static FrameId DeckList(FrameId deck) {
        return FrGetChild(FrGetChild(deck, GM_DECK_CHILD_PANE), GM_DECK_PANE_LIST);
    }
};

// The fixture does not clear this log, so the test that uses it does so first.
std::vector<std::pair<uint32_t, uint32_t>> g_deckMenuMsgs;
// Records message 64, which carries the agent, and 65, which carries the kind, then lets the
// default handling run.
uint32_t pDeckMenuProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == 64 || msg->msgId == 65) g_deckMenuMsgs.emplace_back(msg->msgId, uint32_t(w));
    return FrDefProc(msg, w, l);
}

// The skill templates' storage menu is child 6, told kind 0 and the agent shown.
TEST_F(GmDeckBuilderTest, TheTemplateMenuFollowsTheAgent) {
    g_deckMenuMsgs.clear();
    GmDeckBuilderSetStorageMenuProc(pDeckMenuProc);
    const FrameId deck = Deck();
    // The procedure is taken up when a deck is created, so it can be reset at once. That also
    // keeps it from reaching decks made later, such as the one at the end of this test.
    GmDeckBuilderSetStorageMenuProc(nullptr);
    EXPECT_NE(FrGetChild(deck, GM_DECK_CHILD_TEMPLATES), 0u);
    EXPECT_EQ(g_deckMenuMsgs, (std::vector<std::pair<uint32_t, uint32_t>>{{65, 0}, {64, kAgent}}));
    FrDestroy(deck);
    EXPECT_EQ(FrGetChild(Deck(), GM_DECK_CHILD_TEMPLATES), 0u);  // no menu without its procedure
}

TEST_F(GmDeckBuilderTest, OffersTheLearnedSkillsAsOftenAsLearned) {
    Load();
    // The second argument is how often the skill was learned, and the list must show that many
    // copies.
    CharCliSkillSetUnlocked(2, 3);
    CharCliSkillSetUnlocked(5, 1);
    const FrameId deck = Deck();
    const FrameId list = DeckList(deck);
    ASSERT_NE(list, 0u);
    EXPECT_EQ(Query(list, GM_SKLIST_COUNT, 2), 3u);
    EXPECT_EQ(Query(list, GM_SKLIST_COUNT, 5), 1u);
    EXPECT_EQ(FrGetChild(FrGetChild(deck, GM_DECK_CHILD_PANE), GM_DECK_PANE_EMPTY), 0u);
    // A removed skill leaves one copy; a skill learned now joins the list.
    FrBroadcast(0x10000060, 2, 0);
    EXPECT_EQ(Query(list, GM_SKLIST_COUNT, 2), 2u);
    FrBroadcast(0x10000051, 6, 0);
    EXPECT_EQ(Query(list, GM_SKLIST_COUNT, 6), 1u);
    // The window told of its agent, and tells of none when it closes.
    FrDestroy(deck);
    EXPECT_EQ(DeckAgents(), (std::vector<uint32_t>{kAgent, 0}));
}

TEST_F(GmDeckBuilderTest, EmptyListShowsTheNotice) {
    Load();
    // Flag 12 chooses between the skill bar and its descriptions. No skill is unlocked here, so
    // the list frame exists but is hidden behind the notice.
    PrSetFlag(12, 1);
    const FrameId deck = Deck();
    const FrameId pane = FrGetChild(deck, GM_DECK_CHILD_PANE);
    ASSERT_NE(FrGetChild(pane, GM_DECK_PANE_EMPTY), 0u);
    EXPECT_FALSE(FrIsVisible(FrGetChild(pane, GM_DECK_PANE_LIST)));
    // The flag clear shows the bar's descriptions instead.
    PrSetFlag(12, 0);
    EXPECT_TRUE(FrIsVisible(FrGetChild(pane, GM_DECK_PANE_DESCRIPTIONS)));
    EXPECT_FALSE(FrIsVisible(FrGetChild(pane, GM_DECK_PANE_BAR)));
}

TEST_F(GmDeckBuilderTest, SecondaryProfessionChoices) {
    Load();
    const FrameId deck = Deck();
    const FrameId drop = FrGetChild(deck, GM_DECK_CHILD_PROFESSION);
    // Without a secondary: the item for 0 (the primary alone), then 2 and 5
    // (3 is the primary); disabled outside an outpost.
    uint32_t count = 0;
    FrSendMsg(drop, CTLDROPLIST_GETCOUNT, reinterpret_cast<FrWord>(&count), 0);
    ASSERT_EQ(count, 3u);
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < count; ++i) {
        // The index goes in and the value comes out of the same struct; 0xEE would show an item
        // that was not answered.
        CtlDropListValue v{i, 0xEE};
        FrSendMsg(drop, CTLDROPLIST_GETVALUE, reinterpret_cast<FrWord>(&v), 0);
        values.push_back(v.value);
    }
    EXPECT_EQ(values, (std::vector<uint32_t>{0, 2, 5}));
    EXPECT_FALSE(FrIsEnabled(drop));
    // A secondary equal to the primary is logged and offers nothing.
    CharCliPlayerGetRow(7)->words[6] = 3;
    // Writing the player row tells nobody, so this message makes the window read the professions
    // again. Even the item for 0 must then be gone.
    FrBroadcast(0x1000004e, kAgent, 0);
    FrSendMsg(drop, CTLDROPLIST_GETCOUNT, reinterpret_cast<FrWord>(&count), 0);
    EXPECT_EQ(count, 0u);
}

TEST_F(GmDeckBuilderTest, SkillsFromTheBarDropOnTheWindowInAnOutpost) {
    Load();
    const FrameId deck = Deck();
    struct Case {
        uint32_t instanceType, source, answer;
    };
    // The window accepts with 5 only for instance type 0 and source 3. Another source or another
    // instance type must leave the answer at 0.
    for (const Case& c : {Case{0, 3, 5}, Case{0, 8, 0}, Case{1, 3, 0}}) {
        MsCliInstance inst{};
        inst.type = c.instanceType;
        inst.mapId = 10;
        MsCliSetInstance(&inst);
        const SkBarDragData d{2, kAgent, c.source};
        uint32_t result = 0;
        FrameDragMsg m{};
        m.kind = 8;
        m.data = &d;
        m.result = reinterpret_cast<FrWord>(&result);
        FrMsgSendTop(deck, FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&m), 0);
        EXPECT_EQ(result, c.answer) << c.instanceType << "/" << c.source;
    }
}

TEST_F(GmDeckBuilderTest, SelectionIsRememberedPerAgent) {
    Load();
    CharCliSkillSetUnlocked(2, 1);
    CharCliSkillSetUnlocked(5, 1);
    FrameId deck = Deck();
    // The list frame goes away with the deck, so the selection found in the second window must
    // have been kept outside both.
    FrSendMsg(DeckList(deck), GM_SKLIST_SELECT, 5, 0);
    FrDestroy(deck);
    deck = Deck();
    EXPECT_EQ(Selected(DeckList(deck)).skillId, 5u);
}

TEST_F(GmDeckBuilderTest, ASkillDraggedFromTheListLandsOnTheBar) {
    Load();
    MsCliInstance inst{};
    inst.type = 0;
    inst.mapId = 10;
    MsCliSetInstance(&inst);
    // Routes the game client's notices to the frames, so that windows and client keep in step
    // while the drop is carried out.
    GameSetBroadcast([](uint32_t code, uintptr_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); });
    CharCliSkillbarCreate(kAgent);
    CharCliSkillSetUnlocked(2, 1);
    // With the flag set the pane shows the bar, which is the drop target; the large view gives the
    // entry an icon to grab.
    PrSetFlag(12, 1);
    PrSetNumber(18, GM_SKLIST_VIEW_LARGE);
    const FrameId deck = Deck();
    FrRectUpdateAll();
    const FrameId pane = FrGetChild(deck, GM_DECK_CHILD_PANE);
    const FrameId bar = FrGetChild(pane, GM_DECK_PANE_BAR);
    const FrameId entry = Entry(FrGetChild(pane, GM_DECK_PANE_LIST), 51, 2);
    ASSERT_NE(entry, 0u);
    // Takes the middle of the frame in its own coordinates and maps it to frame 0, the space the
    // mouse positions are counted in.
    auto centre = [](FrameId f) {
        FrSize size{};
        FrGetGeometry(f, nullptr, &size, nullptr, nullptr);
        return FrMapPoint(f, {size.width / 2, size.height / 2}, 0);
    };
    const FrSize screen = FrRectGetScreen();
    // Mouse events carry positions as fractions of the screen, so x 200 on a screen 800 wide is
    // sent as 0.25. held is 1 while the button is down.
    auto mouse = [&](void (*on)(const FrMouseEvent*), FrPoint at, uint32_t held) {
        const FrMouseEvent e{0, 0, at.x / screen.width, at.y / screen.height, held, 0};
        on(&e);
    };
    const FrPoint from = centre(entry), to = centre(FrGetChild(bar, 1));
    // The order matters: the pointer must be over the entry before the press, and it must move to
    // the slot with the button held before the release drops the skill there.
    mouse(FrMouseOnMove, from, 0);
    mouse(FrMouseOnDown, from, 1);
    mouse(FrMouseOnMove, to, 1);
    mouse(FrMouseOnUp, to, 0);
    uint32_t skill = 0, word = 0;
    // The slot is read back from the client and not from the bar frame, which shows the drop
    // reached the game state.
    CharCliSkillbarGetSlotTiming(kAgent, 1, &skill, &word);
    EXPECT_EQ(skill, 2u);
}

TEST_F(GmCtlSkListFrameTest, APictureTakesANewSkillOrLookAfterItWasDrawn) {
    // A list or bar changes the skill of pictures already drawn: the picture
    // builds its model again instead of painting the closed one.
    Load();
    const FrameId img = Make(GmCtlSkImageProc, 0, 56, 56);
    FrSendMsg(img, GM_SK_IMAGE_SKILL, 1, 0);
    Paint();
    FrSendMsg(img, GM_SK_IMAGE_SKILL, 2, 0);
    Paint();
    // Greying alters the look while the skill stays the same, so it has to renew the model as
    // well.
    FrSendMsg(img, GM_SK_IMAGE_GREYED, 1, 0);
    Paint();
    HGrModel model = nullptr;
    float out[5] = {};
    FrSendMsg(img, GM_SK_IMAGE_GET_MODEL, reinterpret_cast<FrWord>(out), 0);
    // The handle occupies the first bytes of the answer. memcpy reads it without treating the
    // float array as a pointer, and the caller has to close the handle it receives.
    std::memcpy(&model, out, sizeof model);
    EXPECT_NE(model, nullptr);
    HandleCloseSafe(model);
}

// ---- The skill tome and the capture window -----------------------------------------------

TEST_F(GmCtlSkListFrameTest, TomeOffersItsProfessionsSkillsOfItsChapters) {
    // Skills 1-5 unlocked on the account; profession 4 for 1, 2, 3 and 5; 3 is
    // elite; 5 is of chapter 2, which the account lacks; the character knows 2.
    for (uint32_t s : {1u, 2u, 3u, 5u}) SetByte(s, 40, 4);
    Row(3)[4] = CONST_SKILL_FLAG_ELITE;
    SetByte(5, 8, 2);
    Load();
    // 0x3E is binary 00111110: bit 0 is clear and bits 1 to 5 are set, one bit for each skill id.
    const uint8_t unlocked[1] = {0x3E};  // skills 1-5
    AcctCliSetUnlockedSkills(unlocked, 1);
    MsCliSetChapterMasks(1u << 0, 0, 0);
    CharCliSkillSetUnlocked(2, 1);
    // Item 900 and profession 4.
    const GmSkTomeCreate tome{900, 4, 0};
    const FrameId win = Make(GmSkTome, 0, 400, 500, reinterpret_cast<FrWord>(&tome));
    ASSERT_TRUE(FrIsValid(win));
    const FrameId list = FrGetChild(win, GM_SKTOME_LIST);
    struct Case {
        uint32_t skill, count;
    };
    // Skill 1 passes every test, and skill 2 is listed although known. Skill 3 fails as an elite,
    // skill 4 because its profession byte is 0 and not 4, and skill 5 for its chapter.
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 0}, Case{4, 0}, Case{5, 0}})
        EXPECT_EQ(Query(list, GM_SKLIST_COUNT, c.skill), c.count) << c.skill;
    // A known skill (flags 3) cannot be learned again.
    FrSendMsg(list, GM_SKLIST_SELECT, 2, 0);
    EXPECT_EQ(Selected(list).flags, 3u);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(win, GM_SKTOME_LEARN)));
    FrSendMsg(list, GM_SKLIST_SELECT, 1, 0);
    EXPECT_TRUE(FrIsEnabled(FrGetChild(win, GM_SKTOME_LEARN)));
    // The character keeps profession 4 as its secondary: the tome stays; without it, it goes.
    CharCliPlayerSet(7, kAgent, u"Ann");
    CharCliPlayerGetRow(7)->words[5] = 1;
    CharCliPlayerGetRow(7)->words[6] = 4;
    FrBroadcast(0x1000004e, kAgent, 0);
    EXPECT_TRUE(FrIsValid(win));
    // With professions 1 and 2 neither matches the tome's 4, so the window closes while the
    // message is being handled, without waiting for a tick.
    CharCliPlayerGetRow(7)->words[6] = 2;
    FrBroadcast(0x1000004e, kAgent, 0);
    EXPECT_FALSE(FrIsValid(win));
}

TEST_F(GmCtlSkListFrameTest, RefusedTomeAndCaptureRecordsLeaveNoWindow) {
    Load();
    // Logged; each window shows nothing and goes at the next tick.
    const GmSkTomeCreate tome{900, 11, 0}, noItem{0, 3, 0};
    const uint32_t skills[1] = {2};
    const GmSkCaptureCreate offer{0, nullptr, 1, skills};
    const FrameId wins[3] = {Make(GmSkTome, 0, 400, 500, reinterpret_cast<FrWord>(&tome)),
                             Make(GmSkTome, 0, 400, 500, reinterpret_cast<FrWord>(&noItem)),
                             Make(GmSkCapture, 0, 400, 500, reinterpret_cast<FrWord>(&offer))};
    for (FrameId w : wins) EXPECT_EQ(FrGetChild(w, 2), 0u);
    const float dt = 0.016f;
    // The tick carries a pointer to the elapsed seconds. The refused windows are still there until
    // it arrives, which is why child 2 can be looked up on them above.
    FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(&dt), 0);
    for (FrameId w : wins) EXPECT_FALSE(FrIsValid(w));
}

TEST_F(GmCtlSkListFrameTest, CaptureOfferFollowsWhatTheCharacterKnows) {
    SetByte(2, 8, 0);
    SetByte(3, 8, 0);
    Load();
    MsCliSetChapterMasks(1u << 0, 0, 0);
    CharCliSkillSetUnlocked(3, 1);
    const uint32_t agents[1] = {77}, skills[2] = {2, 3};
    const GmSkCaptureCreate offer{1, agents, 2, skills};
    const FrameId win = Make(GmSkCapture, 0, 400, 500, reinterpret_cast<FrWord>(&offer));
    ASSERT_TRUE(FrIsValid(win));
    const FrameId list = FrGetChild(win, GM_SKCAPTURE_LIST);
    FrSendMsg(list, GM_SKLIST_SELECT, 2, 0);
    EXPECT_TRUE(FrIsEnabled(FrGetChild(win, GM_SKCAPTURE_CAPTURE)));
    // Learnt elsewhere meanwhile: the entry becomes a known one and the button goes off.
    FrBroadcast(0x10000051, 2, 0);
    // The count stays at 1: the new entry is replaced by the known one and not added beside it.
    EXPECT_EQ(Query(list, GM_SKLIST_COUNT, 2), 1u);
    FrSendMsg(list, GM_SKLIST_SELECT, 2, 0);
    EXPECT_EQ(Selected(list).flags, 3u);
    EXPECT_FALSE(FrIsEnabled(FrGetChild(win, GM_SKCAPTURE_CAPTURE)));
    // The summary says whether anything offered is new: 865, or 866 when all are known.
    Array<char16_t> enc;
    FrSendMsg(FrGetChild(win, GM_SKCAPTURE_SUMMARY), CTLTEXTML_GETENCODED, 0,
              reinterpret_cast<FrWord>(&enc));
    // This window offered skill 2 as new when it opened, and its summary still reads 865 after the
    // message about that skill.
    EXPECT_EQ(std::u16string(enc.Data()), std::u16string(TextEncodeId(865)));
    enc.Free();
    // Offers skill 3 alone by pointing at the second array element; the character already knows
    // it.
    const GmSkCaptureCreate known{1, agents, 1, &skills[1]};
    const FrameId second = Make(GmSkCapture, 0, 400, 500, reinterpret_cast<FrWord>(&known));
    FrSendMsg(FrGetChild(second, GM_SKCAPTURE_SUMMARY), CTLTEXTML_GETENCODED, 0,
              reinterpret_cast<FrWord>(&enc));
    EXPECT_EQ(std::u16string(enc.Data()), std::u16string(TextEncodeId(866)));
    enc.Free();
    EXPECT_FALSE(FrIsEnabled(FrGetChild(second, GM_SKCAPTURE_CAPTURE)));
    // The end of the offer closes the windows.
    FrBroadcast(0x10000053, 0, 0);
    EXPECT_FALSE(FrIsValid(win));
    EXPECT_FALSE(FrIsValid(second));
}

// The messages handed to the sender, one vector of words each; the fixture's SetUp clears them.
std::vector<std::vector<uintptr_t>>& PlaceSent() {
    static std::vector<std::vector<uintptr_t>> sent;
    return sent;
}

// Sets up a character with a skill bar and an open question about where to place a skill, and
// records what is sent to the server instead of sending it.
class GmSkPlaceTest : public GmCtlSkListFrameTest {
protected:
    void SetUp() override {
        GmCtlSkListFrameTest::SetUp();
        PlaceSent().clear();
        // The words are copied because the pointer is good only during the call. The lambda
        // captures nothing, so it can be passed as a plain function pointer.
        CharMsgSetSender([](const uintptr_t* words, uint32_t count) {
            PlaceSent().emplace_back(words, words + count);
        });
        Load();
        CharCliSkillbarCreate(kAgent);
        CharCliSkillPlaceAsk();
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        // The recorder is removed before the base TearDown destroys the frames, so a window that
        // closes there adds nothing to the log.
        CharMsgSetSender(nullptr);
        GmCtlSkListFrameTest::TearDown();
    }
    FrameId Place(uint32_t owned = 1) {
        const GmSkPlaceCreate c{4, 0, owned};
        return Make(GmSkPlace, 0, 400, 300, reinterpret_cast<FrWord>(&c));
    }
    // Sends a notice to the window as if one of its children had raised it, which spares the test
    // real mouse events.
    static void Notify(FrameId win, uint32_t child, uint32_t code) {
        FrameNotify n{FrGetChild(win, child), child, code, 0, 0, 0};
        FrMsgSendTop(win, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    }
};

TEST_F(GmSkPlaceTest, EquipAnswersTheChosenSlotOnce) {
    const FrameId win = Place();
    const FrameId equip = FrGetChild(win, GM_SKPLACE_EQUIP);
    EXPECT_FALSE(FrIsEnabled(equip));
    EXPECT_FALSE(FrIsVisible(FrGetChild(win, GM_SKPLACE_MARKER)));
    // Slot 1 is chosen, then slot 3 twice. The last choice stands, and pressing the chosen slot
    // again does not clear it.
    Notify(win, GM_SKPLACE_SLOT_FIRST + 1, FR_NOTIFY_MOUSE_DOWN);
    Notify(win, GM_SKPLACE_SLOT_FIRST + 3, FR_NOTIFY_MOUSE_DOWN);
    Notify(win, GM_SKPLACE_SLOT_FIRST + 3, FR_NOTIFY_MOUSE_DOWN);
    EXPECT_TRUE(FrIsEnabled(equip));
    EXPECT_TRUE(FrIsVisible(FrGetChild(win, GM_SKPLACE_MARKER)));
    Notify(win, GM_SKPLACE_EQUIP, FR_NOTIFY_ACTIVATED);
    EXPECT_FALSE(FrIsValid(win));
    // Exactly one message: the window closes after answering, and that close must not send the
    // refusal as well. The words are message 67 and slot 3, counted from GM_SKPLACE_SLOT_FIRST.
    ASSERT_EQ(PlaceSent().size(), 1u);
    EXPECT_EQ(PlaceSent()[0], (std::vector<uintptr_t>{67, 3}));
}

TEST_F(GmSkPlaceTest, ClosingOrCancellingLeavesTheSkillForLater) {
    FrameId win = Place(0);
    FrClose(win);
    EXPECT_FALSE(FrIsValid(win));
    ASSERT_EQ(PlaceSent().size(), 1u);
    // The same message 67 carries 0xFFFFFFFF where a slot number would stand, so no slot is
    // chosen.
    EXPECT_EQ(PlaceSent()[0], (std::vector<uintptr_t>{67, 0xFFFFFFFFu}));
    // The first window's close used up the question the fixture asked, so the second window needs
    // a new one to answer.
    CharCliSkillPlaceAsk();
    win = Place();
    Notify(win, GM_SKPLACE_CANCEL, FR_NOTIFY_ACTIVATED);
    EXPECT_FALSE(FrIsValid(win));
    ASSERT_EQ(PlaceSent().size(), 2u);
    EXPECT_EQ(PlaceSent()[1], (std::vector<uintptr_t>{67, 0xFFFFFFFFu}));
}
