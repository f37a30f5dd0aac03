// The rename dialog's enable rule and the delete dialog's name confirmation.
#include <gtest/gtest.h>

#include <string>

#include "Products/Zv/Pregame/UiCharSelDlg.h"

namespace {

TEST(UiChDeleteTest, TypedNameConfirmsWhenBothNormalisedFormsAgree) {
    struct Case {
        const char16_t* typed;
        const char16_t* stored;
        uint32_t match;
    };
    const Case cases[] = {
        {u"Lantern Keeper", u"Lantern Keeper", 1},
        {u"  lantern   keeper ", u"Lantern Keeper", 1},  // blanks and case
        {u"LANTERN KEEPER", u"Lantern Keeper", 1},
        {u"mcdonald of the hill", u"McDonald Of The Hill", 1},  // a capital inside a word
        {u"McDonald Of The Hill", u"McDonald Of The Hill", 1},
        {u"Lantern", u"Lantern Keeper", 0},
        {u"Lantern Keeperx", u"Lantern Keeper", 0},
        {u"LanternKeeper", u"Lantern Keeper", 0},  // a blank is a word break
        {u"", u"Lantern Keeper", 0},
        {u"   ", u"", 0},  // nothing typed never confirms
        {nullptr, u"Wanderer", 0},
    };
    for (const Case& c : cases) {
        const std::u16string t = c.typed ? c.typed : u"(null)";
        EXPECT_EQ(UiChDeleteNameMatches(c.typed, c.stored), c.match)
            << std::string(t.begin(), t.end());
    }
    // Input longer than any name does not match (and is not cut to match).
    std::u16string longer(200, u'a');
    EXPECT_EQ(UiChDeleteNameMatches(longer.c_str(), u"Aaaa"), 0u);
}

TEST(UiChRenameTest, RenameNeedsAValidDifferentName) {
    struct Case {
        const char16_t* typed;
        uint32_t passes, enabled, can;
    };
    const Case cases[] = {
        {u"Lamplighter", 1, 1, 1}, {u"Wanderer", 1, 1, 0},  // the current name again
        {u"wanderer", 1, 1, 1},                             // case counts
        {u"Lamplighter", 0, 1, 0}, {u"Lamplighter", 1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiChRenameCanSend(c.typed, u"Wanderer", c.passes, c.enabled), c.can);
}

}  // namespace
