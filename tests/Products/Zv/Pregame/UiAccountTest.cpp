// The account creation wizard: the e-mail page's rules, the address rule,
// the country order, and the wizard's pages driven through their buttons
// with the server client's calls caught by hooks.
#include <gtest/gtest.h>

#include "ActFixtureTable.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Pregame/UiAccount.h"
#include "Products/Zv/PregameHooksPart.h"
#include "Products/Zv/Ui/UiNameCreator.h"
#include "client/game/ConstTable.h"
#include "client/net/GcApi.h"

namespace {

// Keeps only the low byte of each unit, which is enough for the ASCII test data, and turns a null
// pointer into an empty string. It serves the failure messages alone and takes no part in a
// comparison.
std::string Narrow(const char16_t* s) {
    std::string out;
    for (; s && *s; ++s) out += char(*s);
    return out;
}

TEST(ActEmailCheckTest, FourRulesInOrder) {
    constexpr uint32_t all = ACT_EMAIL_RULES_ALL;
    // What is left when both password rules fail while the address rules hold.
    constexpr uint32_t emailOnly = ACT_EMAIL_RULE_VALID | ACT_EMAIL_RULE_REPEATED;
    struct Case {
        const char16_t *email, *again, *password, *passwordAgain;
        uint32_t rules;
    };
    const Case cases[] = {
        {u"kim@example.org", u"kim@example.org", u"sevench", u"sevench", all},
        // Repetition is case-sensitive.
        {u"kim@example.org", u"Kim@example.org", u"sevench", u"sevench",
         all & ~ACT_EMAIL_RULE_REPEATED},
        // Six characters are too few: the repetition fails with it.
        {u"kim@example.org", u"kim@example.org", u"sixchr", u"sixchr", emailOnly},
        {u"kim@example.org", u"kim@example.org", u"sevench", u"sevencH",
         all & ~ACT_PASSWORD_RULE_REPEATED},
        // No dot after the at sign; an invalid address is never "repeated".
        {u"kim@example", u"kim@example", u"sevench", u"sevench",
         ACT_PASSWORD_RULE_VALID | ACT_PASSWORD_RULE_REPEATED},
        {u"", u"", u"", u"", 0},
    };
    // In the last case the two empty addresses and the two empty passwords are equal to each
    // other, yet the result is 0: a repetition counts only when the entry it repeats is valid.
    for (const Case& c : cases)
        EXPECT_EQ(ActEmailCheck(c.email, c.again, c.password, c.passwordAgain), c.rules)
            << Narrow(c.email) << " / " << Narrow(c.password);
}

TEST(ActAddressTest, CompleteNeedsNamesCityPostalAndOneLine) {
    // copy() writes no terminator, so the strings end properly only because the record starts
    // zeroed. The fixed lengths 3, 3 and 5 must follow the literals beside them.
    auto make = [](const char16_t* line1, const char16_t* line2, const char16_t* postal) {
        ActAddressRecord r{};
        std::u16string(u"Ada").copy(r.firstName, 3);
        std::u16string(u"Lee").copy(r.lastName, 3);
        std::u16string(u"Leeds").copy(r.city, 5);
        std::u16string(line1).copy(r.line1, std::u16string(line1).size());
        std::u16string(line2).copy(r.line2, std::u16string(line2).size());
        std::u16string(postal).copy(r.postal, std::u16string(postal).size());
        return r;
    };
    struct Case {
        ActAddressRecord r;
        uint32_t complete;
    };
    Case cases[] = {
        {make(u"1 High St", u"", u"LS1"), 1},
        {make(u"", u"Flat 2", u"LS1"), 1},  // line 2 alone will do
        {make(u"1 High St", u"", u""), 0},  // no postal code
        {make(u"", u"", u"LS1"), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ActAddressIsComplete(&c.r), c.complete);
    ActAddressRecord noName = make(u"1 High St", u"", u"LS1");
    // A zero first unit empties the last name and leaves the rest complete, so the missing name
    // alone turns the answer to 0.
    noName.lastName[0] = 0;
    EXPECT_EQ(ActAddressIsComplete(&noName), 0u);
    // These two pin the layout in bytes: a field added, resized or moved in the address record, or
    // ahead of the password in the e-mail entries, fails here.
    EXPECT_EQ(sizeof(ActAddressRecord), 380u);
    EXPECT_EQ(offsetof(ActEmailEntries, password), 128u);
}

TEST(ActCountryTest, FixedCodesFirstThenByName) {
    struct Item {
        const char* code;
        const char16_t* name;
    };
    // Shuffled; the names are chosen so that name order differs from the
    // fixed order (Canada before France before Germany, but Spain and
    // "United Kingdom" fall between them and the rest by name).
    std::vector<Item> items = {
        {"US", u"United States"}, {"ZW", u"Zimbabwe"},       {"ES", u"Spain"},
        {"AF", u"Afghanistan"},   {"GB", u"United Kingdom"}, {"__", u"-- choose --"},
        {"IT", u"Italy"},         {"DE", u"Germany"},        {"br", u"brazil"},
        {"FR", u"France"},        {"CA", u"Canada"},         {"BE", u"Belgium"},
    };
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        // a comes first when b sorts after a.
        return ActCountryCompare(b.name, ActCountryValue(b.code), a.name,
                                 ActCountryValue(a.code)) != 0;
    });
    std::vector<std::string> codes;
    for (const Item& i : items) codes.push_back(i.code);
    // The first eight follow the fixed order although Spain sorts after Italy and Canada before
    // Germany by name. The last four go by name without regard to case: by plain character values
    // "brazil" would come after "Zimbabwe", not between Belgium and it.
    const std::vector<std::string> expected = {"__", "CA", "FR", "DE", "IT", "ES",
                                               "GB", "US", "AF", "BE", "br", "ZW"};
    EXPECT_EQ(codes, expected);
}

TEST(ActPageBannerTest, FlagsChooseTheFileAndTheTint) {
    struct Case {
        uint32_t flags, file, index;
        float hue, saturation;
    };
    // Bit 0 picks 191400 and adds 3 to the index; bit 2 is tint 1, else
    // bit 3 tint 2 (bit 2 wins when both are set).
    const Case cases[] = {
        {0, 191398, 0, 0, 1.0f},      {1, 191400, 3, 0, 1.0f},      {4, 191398, 1, -3.0f, 1.0f},
        {5, 191400, 4, -3.0f, 1.0f},  {8, 191398, 2, -1.6f, 0.46f}, {9, 191400, 5, -2.5f, 1.0f},
        {12, 191398, 1, -3.0f, 1.0f}, {0x10, 191398, 0, 0, 1.0f},
    };
    // Flags 9 trace as follows: bit 0 gives file 191400 and index 3, bit 3 adds 2, so the index is
    // 5. Tint 2 has a different hue and saturation for each file (-1.6 and 0.46 against -2.5 and
    // 1), while tint 1 is the same for both. Bit 4 changes nothing.
    for (const Case& c : cases) {
        const ActPageBannerVariant v = ActPageBannerGetVariant(c.flags);
        EXPECT_EQ(v.file, c.file) << c.flags;
        EXPECT_EQ(v.index, c.index) << c.flags;
        EXPECT_FLOAT_EQ(v.hue, c.hue) << c.flags;
        EXPECT_FLOAT_EQ(v.saturation, c.saturation) << c.flags;
    }
    // {x0, y1 - 380, x1 - 8, y1} of {10, 20, 810, 620}.
    const float content[4] = {10, 20, 810, 620};
    float r[4];
    ActPageBannerRect(content, r);
    // The banner is anchored to the bottom edge: 620 - 380 = 240 for its top and 810 - 8 = 802 for
    // its right side. The content's own top, 20, does not enter.
    EXPECT_EQ(std::vector<float>(r, r + 4), (std::vector<float>{10, 240, 802, 620}));
}

// ---- The wizard -----------------------------------------------------------------------

struct Calls {
    std::vector<std::u16string> created;  // e-mail, then password
    std::vector<std::u16string> address;
    std::vector<uint32_t> cancelled;
    uint32_t logouts = 0;
    // Codes of 6 and above that the wizard sent to its parent, in order of arrival.
    std::vector<uint32_t> parentCodes;
    std::vector<uint32_t> pages;
    uint32_t contentQueries = 0;
};
// The hooks are lambdas without captures and cannot reach the fixture, so they record into this
// one object. It outlives each test, which is why SetUp has to empty it.
Calls& TheCalls() {
    static Calls c;
    return c;
}

// Procedure of the frame that holds the wizard. It only listens: each message still goes on to
// FrDefProc, so recording does not change how the frame behaves.
uint32_t WizardParent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Child 1 is the id SetUp gives the wizard. Lower codes are dropped, so a test can demand
        // an empty list without minding them.
        if (n->childId == 1 && n->code >= 6) TheCalls().parentCodes.push_back(n->code);
    }
    return FrDefProc(msg, w, l);
}

class ActCreateTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TheCalls() = Calls{};
        // A fatal failure inside a helper ends only the helper; the macro makes SetUp return as
        // well, before frames are built on a table that did not load.
        ASSERT_NO_FATAL_FAILURE(ActLoadFixtureTable());
        // Static, so that the address handed over below stays valid after SetUp returns. The hooks
        // go in before the wizard exists, so calls it makes while being created are caught too.
        static const ActAccountHooks kHooks = {
            [](const char16_t* e, const char16_t* p) {
                TheCalls().created = {e, p};
            },
            [](const char16_t* const s[7]) { TheCalls().address.assign(s, s + 7); },
            [](uint32_t kind) { TheCalls().cancelled.push_back(kind); },
            [] { ++TheCalls().logouts; },
            [](uint32_t page) { TheCalls().pages.push_back(page); },
            [] { ++TheCalls().contentQueries; },
        };
        PregameSetHooksPart(&PregameHooks::account, &kHooks);
        m_host = FrCreate(m_parent, 0, 2, WizardParent, 0, nullptr);
        FrSetPosition(m_host, FrPoint{0, 0}, FrSize{800, 600});
        m_wizard = FrCreate(m_host, FRAME_STYLE_FILL_PARENT, 1, ActCreate, 0, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when m_host may still be 0, hence the check.
        // The frames go first, while the hooks and the table they may use are still in place; the
        // base class goes last.
        if (FrIsValid(m_host)) FrDestroy(m_host);
        PregameSetHooksPart(&PregameHooks::account, nullptr);
        ConstTableReset();
        ControlTextTest::TearDown();
    }

    FrameId Child(uint32_t id) const { return FrGetChild(m_wizard, id); }
    // Entries are children of a page, which is itself a child of the wizard, so this takes two
    // lookups; the navigation buttons hang directly from the wizard and need only Child.
    FrameId Page(uint32_t page, uint32_t id) const { return FrGetChild(Child(page), id); }
    // The text is set before the notice goes out, so the page finds the new text when it checks
    // its rules in answer to the notice.
    static void Type(FrameId entry, const char16_t* text) {
        CtlEditSetText(entry, text);
        FrNotifyParent(entry, CTLEDIT_NOTIFY_CHANGED, 0, 0);
    }
    void Press(uint32_t id) { CtlSend64(Child(id)); }
    bool Enabled(uint32_t id) const { return FrIsEnabled(Child(id)) != 0; }
    // A child that does not exist counts as not shown, so a false answer does not tell a hidden
    // page from one never created. Enabled has no such check and is meant for buttons that exist.
    bool Shown(uint32_t id) const { return Child(id) && FrIsShown(Child(id)); }

    // Finds the item by its value, not by a fixed index, because the position depends on the
    // sorted list. The selection is made first and then reported to the page. An unknown code
    // records a failure but lets the test go on.
    void SelectCountry(const char* code) {
        const FrameId list = Page(ACT_CREATE_ADDRESS, ACT_CRADDR_COUNTRY);
        const uint32_t want = ActCountryValue(code);
        for (uint32_t i = 0; i < CtlQuery68P(list); ++i) {
            if (CtlQuery72Args(list, i) != want) continue;
            FrSendMsg(list, CTLDROPLIST_SELECT, i, 0);
            FrNotifyParent(list, CTLDROPLIST_NOTIFY_SELECTED, i, 0);
            return;
        }
        ADD_FAILURE() << "no country " << code;
    }

    void FillAddress() {
        Type(Page(ACT_CREATE_ADDRESS, ACT_CRADDR_FIRST_NAME), u"Ada");
        Type(Page(ACT_CREATE_ADDRESS, ACT_CRADDR_LAST_NAME), u"Lee");
        Type(Page(ACT_CREATE_ADDRESS, ACT_CRADDR_LINE2), u"Flat 2");
        Type(Page(ACT_CREATE_ADDRESS, ACT_CRADDR_CITY), u"Leeds");
        Type(Page(ACT_CREATE_ADDRESS, ACT_CRADDR_POSTAL), u"LS1");
        SelectCountry("GB");
    }

    // Works only from the start page. The create choice comes first because Next is disabled until
    // something is chosen there.
    void ToEmailPage() {
        CtlSend64(Page(ACT_CREATE_START, ACT_START_BTN_CREATE));
        Press(ACT_CREATE_BTN_NEXT);
        FillAddress();
        Press(ACT_CREATE_BTN_NEXT);
    }

    // Both password entries get the same text, so once all four are typed only the password's
    // length decides whether Create is enabled.
    void FillEmail(const char16_t* password) {
        Type(Page(ACT_CREATE_EMAIL, ACT_CREMAIL_EMAIL), u"kim@example.org");
        Type(Page(ACT_CREATE_EMAIL, ACT_CREMAIL_VERIFY), u"kim@example.org");
        Type(Page(ACT_CREATE_EMAIL, ACT_CREMAIL_PASSWORD), password);
        Type(Page(ACT_CREATE_EMAIL, ACT_CREMAIL_PASSWORD_VERIFY), password);
    }

    // Plays the server's answer by broadcasting a platform event. The record and the message are
    // locals, so the wizard has to deal with them before the broadcast returns.
    void Result(uint32_t result) {
        GcCreateAccountRecord r{};
        r.result = result;
        FrPlatformEventMsg m{{GC_EVENT_CREATE_ACCOUNT, 0, uint32_t(sizeof(r))}, &r};
        FrMsgBroadcastSystem(FR_MSG_PLATFORM_EVENT, reinterpret_cast<FrWord>(&m), 0);
    }

    FrameId m_host = 0, m_wizard = 0;
};

TEST_F(ActCreateTest, ForwardButtonsFollowTheRulesOfEachPage) {
    EXPECT_TRUE(Shown(ACT_CREATE_START));
    EXPECT_TRUE(Shown(ACT_CREATE_BTN_CANCEL));
    EXPECT_FALSE(Enabled(ACT_CREATE_BTN_NEXT)) << "nothing chosen on the start page";
    EXPECT_EQ(FrGetFont(Page(ACT_CREATE_START, ACT_START_HEADER)), 8u);
    EXPECT_TRUE(Page(ACT_CREATE_START, ACT_START_BANNER)) << "the start page's banner";
    CtlSend64(Page(ACT_CREATE_START, ACT_START_BTN_CREATE));
    EXPECT_TRUE(Enabled(ACT_CREATE_BTN_NEXT));
    Press(ACT_CREATE_BTN_NEXT);
    EXPECT_TRUE(Shown(ACT_CREATE_ADDRESS));
    EXPECT_FALSE(Shown(ACT_CREATE_START));
    EXPECT_FALSE(Shown(ACT_CREATE_BTN_CANCEL)) << "cancelling only from the start page";
    EXPECT_EQ(FrGetFont(Page(ACT_CREATE_ADDRESS, ACT_CRADDR_EXPLAIN)), 8u);
    EXPECT_FALSE(Enabled(ACT_CREATE_BTN_NEXT));

    // The country list opens with "__" selected, then the fixed codes.
    const FrameId list = Page(ACT_CREATE_ADDRESS, ACT_CRADDR_COUNTRY);
    // Fatal, because the loop below reads the first eight items.
    ASSERT_EQ(CtlQuery68P(list), 197u) << "the none item and 196 countries";
    EXPECT_EQ(CtlQuery70P(list), 0u);
    const char* first[] = {"__", "CA", "FR", "DE", "IT", "ES", "GB", "US"};
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(CtlQuery72Args(list, i), ActCountryValue(first[i])) << i;

    FillAddress();
    EXPECT_TRUE(Enabled(ACT_CREATE_BTN_NEXT));
    // The rest of the address is complete at this point, so the country alone decides the state of
    // Next.
    SelectCountry("__");
    EXPECT_FALSE(Enabled(ACT_CREATE_BTN_NEXT)) << "no country chosen";
    SelectCountry("");
    EXPECT_FALSE(Enabled(ACT_CREATE_BTN_NEXT)) << "a country without a code";
    SelectCountry("GB");
    Press(ACT_CREATE_BTN_NEXT);
    EXPECT_TRUE(Shown(ACT_CREATE_EMAIL));
    // On the last page Create takes the place of Next.
    EXPECT_FALSE(Shown(ACT_CREATE_BTN_NEXT));
    EXPECT_FALSE(Enabled(ACT_CREATE_BTN_CREATE));
    FillEmail(u"sixchr");
    EXPECT_FALSE(Enabled(ACT_CREATE_BTN_CREATE)) << "six characters are too few";
    FillEmail(u"sevench");
    EXPECT_TRUE(Enabled(ACT_CREATE_BTN_CREATE));
    // Typing keeps the focus in the entry typed into.
    const FrameId verify = Page(ACT_CREATE_EMAIL, ACT_CREMAIL_PASSWORD_VERIFY);
    FrSetFocus(verify);
    Type(verify, u"sevencx");
    EXPECT_EQ(FrGetFocus(), verify);
    EXPECT_FALSE(Enabled(ACT_CREATE_BTN_CREATE));
    // Restores the matching password; the check that Create is enabled after going back and forth
    // depends on it.
    Type(verify, u"sevench");

    // Back to the address page and forth again: the entries stay.
    Press(ACT_CREATE_BTN_PREV);
    EXPECT_TRUE(Shown(ACT_CREATE_ADDRESS));
    char16_t typed[28] = {};
    CtlEditGetText(Page(ACT_CREATE_ADDRESS, ACT_CRADDR_CITY), 28, typed);
    EXPECT_EQ(std::u16string(typed), u"Leeds");
    EXPECT_TRUE(Enabled(ACT_CREATE_BTN_NEXT));
    Press(ACT_CREATE_BTN_NEXT);
    EXPECT_TRUE(Shown(ACT_CREATE_EMAIL));
    EXPECT_TRUE(Enabled(ACT_CREATE_BTN_CREATE));
    // Two steps back, from the e-mail page over the address page to the start page.
    Press(ACT_CREATE_BTN_PREV);
    Press(ACT_CREATE_BTN_PREV);
    EXPECT_TRUE(Shown(ACT_CREATE_START));
}

TEST_F(ActCreateTest, CreationSendsTheEntriesThenTheAddress) {
    ToEmailPage();
    FillEmail(u"sevench");
    Press(ACT_CREATE_BTN_CREATE);
    EXPECT_EQ(TheCalls().created, (std::vector<std::u16string>{u"kim@example.org", u"sevench"}));
    EXPECT_TRUE(Child(ACT_CREATE_WAIT));
    // The page is locked while the request runs, so the entries cannot change under it.
    EXPECT_FALSE(FrIsEnabled(Child(ACT_CREATE_EMAIL)));
    EXPECT_TRUE(TheCalls().address.empty()) << "the address waits for the account";
    Result(GC_OK);
    EXPECT_FALSE(Child(ACT_CREATE_WAIT));
    EXPECT_EQ(TheCalls().address, (std::vector<std::u16string>{u"Ada", u"Lee", u"", u"Flat 2",
                                                               u"LS1", u"Leeds", u"GB"}));
    ASSERT_TRUE(Child(ACT_CREATE_CONFIRM));
    // The confirmation's answer 6 ends the wizard: its parent gets one code 6 and the client logs
    // out once.
    FrNotifyParent(Child(ACT_CREATE_CONFIRM), 6, 0, 0);
    EXPECT_EQ(TheCalls().parentCodes, std::vector<uint32_t>{6});
    EXPECT_EQ(TheCalls().logouts, 1u);
    // The finished wizard keeps no password in its entries.
    for (uint32_t entry : {ACT_CREMAIL_PASSWORD, ACT_CREMAIL_PASSWORD_VERIFY}) {
        // The buffer starts with an x so that a read that writes nothing fails the test instead of
        // passing as empty.
        char16_t left[ACT_PASSWORD_CHARS] = {u'x'};
        CtlEditGetText(Page(ACT_CREATE_EMAIL, entry), ACT_PASSWORD_CHARS, left);
        EXPECT_EQ(std::u16string(left), u"") << entry;
    }
}

TEST_F(ActCreateTest, EitherAnswerOfTheErrorBoxGivesThePagesBack) {
    for (uint32_t answer : {6u, 7u}) {
        SCOPED_TRACE(answer);
        // The second round reuses the same wizard, which is still on the e-mail page; ToEmailPage
        // would start from the wrong page.
        if (!Child(ACT_CREATE_EMAIL)) ToEmailPage();
        FillEmail(u"sevench");
        Press(ACT_CREATE_BTN_CREATE);
        ASSERT_FALSE(FrIsEnabled(Child(ACT_CREATE_EMAIL)));
        Result(104);
        ASSERT_TRUE(Child(ACT_CREATE_ERROR));
        EXPECT_FALSE(FrIsEnabled(Child(ACT_CREATE_BTN_PREV)));
        FrNotifyParent(Child(ACT_CREATE_ERROR), answer, 0, 0);
        EXPECT_FALSE(Child(ACT_CREATE_ERROR));
        EXPECT_TRUE(FrIsEnabled(Child(ACT_CREATE_EMAIL)));
        EXPECT_TRUE(FrIsEnabled(Child(ACT_CREATE_BTN_PREV)));
        EXPECT_TRUE(Enabled(ACT_CREATE_BTN_CREATE)) << "the entries still hold";
    }
    // Neither failed creation may send the address.
    EXPECT_TRUE(TheCalls().address.empty());
}

TEST_F(ActCreateTest, CancelledRequestAndCancelButton) {
    ToEmailPage();
    FillEmail(u"sevench");
    Press(ACT_CREATE_BTN_CREATE);
    FrNotifyParent(Child(ACT_CREATE_WAIT), 7, 0, 0);
    EXPECT_EQ(TheCalls().cancelled, std::vector<uint32_t>{GC_REQ_CREATE_ACCOUNT});
    // The hook only records the cancellation, so the test has to deliver the cancelled result
    // itself. The pages come back and the wizard stays open, with no code sent to its parent.
    Result(GC_CANCELLED);
    EXPECT_TRUE(FrIsEnabled(Child(ACT_CREATE_EMAIL)));
    EXPECT_TRUE(TheCalls().parentCodes.empty());
    Press(ACT_CREATE_BTN_PREV);
    Press(ACT_CREATE_BTN_PREV);
    // The Cancel button is shown on the start page only, hence the two steps back. It ends the
    // wizard as the confirmation does, with code 6 and one logout.
    Press(ACT_CREATE_BTN_CANCEL);
    EXPECT_EQ(TheCalls().parentCodes, std::vector<uint32_t>{6});
    EXPECT_EQ(TheCalls().logouts, 1u);
}

TEST_F(ActCreateTest, StateMarksAreTheNameChecksList) {
    // The address and e-mail pages hold the valid and invalid marks: 32 x 32
    // cells of a 64 x 64 sheet, four of them (the recording back end stands in
    // for the file).
    ToEmailPage();
    const HFrameImageList marks = UiNameCheckImages();
    ASSERT_NE(marks, nullptr);
    float cell[2] = {};
    uint32_t page[2] = {};
    FrImageListGetCellSize(marks, cell);
    FrImageListGetPageSize(marks, page);
    // One comparison of all four values, so a failure prints them together. A 64 x 64 sheet of 32
    // x 32 cells holds 2 x 2 = 4 images, the count checked next.
    EXPECT_EQ((std::vector<float>{cell[0], cell[1], float(page[0]), float(page[1])}),
              (std::vector<float>{32, 32, 64, 64}));
    EXPECT_EQ(FrImageListAllocIndex(marks), 4u);

    // A name-check user takes the same list without loading another, and its
    // release leaves the list to the pages.
    EXPECT_FALSE(UiNameCheckImagesTake());
    EXPECT_EQ(UiNameCheckImages(), marks);
    // Pairs with the take above. The list must survive it, since the pages still show its marks.
    UiNameCheckImagesRelease();
    EXPECT_EQ(UiNameCheckImages(), marks);
}

}  // namespace
