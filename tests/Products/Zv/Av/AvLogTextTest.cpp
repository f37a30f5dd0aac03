// The localized log line: text 1864 with the number's text under tag 10 and
// the formatted text under tag 8, logged once the text store decodes it.
#include <string>
#include <vector>

#include "../../../Engine/frame/TextTestUtil.h"
#include "Engine/frame/TextDecode.h"
#include "Products/Zv/Av/AvSeq.h"

namespace {

constexpr uint32_t kStrings = 2000;

class AvLogTextTest : public TextContextTest {
protected:
    void SetUp() override {
        TextContextTest::SetUp();
        FakeFiles::Reset();
        TextSetFileSource(FakeFiles::Request, kStrings);
        TextSetFileAccess(FakeFiles::Access());
        static const char16_t* const names[1] = {u"#0"};
        TextSetLanguageFiles(0, 1, names);
    }
};

TEST_F(AvLogTextTest, TheLineIsLoggedWhenTheTextArrives) {
    std::vector<std::u16string> strings(kStrings, u"-");
    // Tag 10 fills the first string placeholder, tag 8 the second.
    strings[1864] = u"Agent view %str1%: %str2%";
    strings[9] = u"sword";
    AvLogText(2, 9, "agent %u lost %s", 17u, "its model");
    // The file is not there yet: nothing is logged.
    EXPECT_EQ(TakeLog().find("Agent view"), std::string::npos);
    FakeFiles::Files()[u"#0"] = FileOf(strings);
    TextPump(40);
    const std::string first = TakeLog();
    EXPECT_NE(first.find("Agent view sword: agent 17 lost its model"), std::string::npos) << first;
    // At most 256 characters of the formatted text are kept.
    const std::string longText(300, 'x');
    AvLogText(2, 9, "%s", longText.c_str());
    TextPump(40);
    const std::string log = TakeLog();
    EXPECT_NE(log.find("sword: " + std::string(256, 'x')), std::string::npos);
    EXPECT_EQ(log.find(std::string(257, 'x')), std::string::npos);
}

}  // namespace
