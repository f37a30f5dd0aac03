// The selection screen's button states and the record that enters the game.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "Products/Zv/Pregame/UiCharSelPlay.h"

namespace {

TEST(UiChSelectButtonsTest, StatesFollowSelectionSlotsAndAccess) {
    struct Case {
        uint32_t enabled, named, characters, slots, restricted;
        UiChSelectButtons want;
    };
    const Case cases[] = {
        {1, 1, 1, 2, 0, {1, 1, 1, 1, 1}},
        {1, 1, 2, 2, 0, {1, 0, 1, 1, 1}},  // every slot taken: no creation
        {1, 1, 2, 3, 0, {1, 1, 1, 1, 1}},  // a bought slot allows it again
        {1, 0, 1, 2, 0, {0, 1, 0, 1, 0}},  // an empty slot selected
        {1, 0, 0, 2, 1, {0, 0, 0, 1, 0}},  // an account without chapters
        {1, 1, 1, 2, 1, {1, 0, 1, 1, 0}},
        {0, 1, 1, 2, 0, {1, 0, 0, 0, 0}},  // the screen disabled during a request
    };
    for (const Case& c : cases) {
        const UiChSelectButtons b =
            UiChSelectGetButtons(c.enabled, c.named, c.characters, c.slots, c.restricted);
        const std::string at = std::to_string(&c - cases);
        EXPECT_EQ(b.showWithCharacter, c.want.showWithCharacter) << at;
        EXPECT_EQ(b.createEnabled, c.want.createEnabled) << at;
        EXPECT_EQ(b.deleteEnabled, c.want.deleteEnabled) << at;
        EXPECT_EQ(b.accountEnabled, c.want.accountEnabled) << at;
        EXPECT_EQ(b.playEnabled, c.want.playEnabled) << at;
    }
}

TEST(UiChSelectPlayTest, RecordLayoutAndFill) {
    // Bytes 0-15 id, 16-55 name, 56-59 summary length, 60-123 summary, 124-127 status.
    EXPECT_EQ(offsetof(CharPlayRecord, id), 0u);
    EXPECT_EQ(offsetof(CharPlayRecord, name), 16u);
    EXPECT_EQ(offsetof(CharPlayRecord, summarySize), 56u);
    EXPECT_EQ(offsetof(CharPlayRecord, summary), 60u);
    EXPECT_EQ(offsetof(CharPlayRecord, statusOverride), 124u);

    GcCharInfo info;
    std::memset(&info, 0, sizeof(info));
    for (int i = 0; i < 16; ++i) info.description[i] = uint8_t(0xA0 + i);
    std::memcpy(info.name, u"Wanderer", 9 * sizeof(char16_t));
    info.dataSize = 5;
    for (int i = 0; i < 64; ++i) info.data[i] = uint8_t(i + 1);
    CharPlayRecord r;
    ASSERT_EQ(UiChSelectFillPlayRecord(&info, 3, &r), 1u);
    EXPECT_EQ(r.id[0], 0xA0);
    EXPECT_EQ(r.id[15], 0xAF);
    EXPECT_EQ(std::u16string(r.name), u"Wanderer");
    EXPECT_EQ(r.summarySize, 5u);
    EXPECT_EQ(r.summary[4], 5);
    EXPECT_EQ(r.summary[5], 0);  // only the summary's own bytes
    EXPECT_EQ(r.statusOverride, 3u);

    info.dataSize = 300;  // more than the entry holds: cut to 64
    ASSERT_EQ(UiChSelectFillPlayRecord(&info, 0, &r), 1u);
    EXPECT_EQ(r.summarySize, 64u);
    EXPECT_EQ(r.summary[63], 64);
    EXPECT_EQ(UiChSelectFillPlayRecord(&info, 4, &r), 0u);
    EXPECT_EQ(r.name[0], 0);
}

}  // namespace
