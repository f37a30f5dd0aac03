// The text store reads its files from the archive through the program's file
// access: an archive that reads a stream only while it stays open.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/TextCache.h"
#include "Engine/frame/TextDecode.h"
#include "Engine/frame/TextTestUtil.h"
#include "Products/Zv/ZvUi.h"
#include "Base/rtl/MemArchiveOver.h"

namespace {

// An archive in memory whose streams read in the background: a stream is
// ready at the second readiness check of one open, and a close abandons the
// read.
class CSlowArchive : public CMemArchiveOver {
public:
    bool StreamOpen(FileId id, uint8_t stream, uint32_t flags, uint32_t* mark) override {
        m_checks[id] = 0;
        ++opens;
        return m_inner->StreamOpen(id, stream, flags, mark);
    }
    void StreamClose(FileId id, uint8_t stream, uint32_t mark) override {
        m_checks[id] = 0;
        m_inner->StreamClose(id, stream, mark);
    }
    bool StreamIsReady(FileId id, uint8_t stream, uint32_t mark) override {
        return ++m_checks[id] >= 2 && m_inner->StreamIsReady(id, stream, mark);
    }
    uint32_t opens = 0;

private:
    std::map<FileId, uint32_t> m_checks;
};

std::vector<std::pair<uint32_t, std::u16string>> g_texts;
void OnText(uint32_t param, const char16_t* text) { g_texts.emplace_back(param, text); }
void OnFileRequest(uint32_t) {}

constexpr FileId kTextFile = 0x3200;
constexpr uint32_t kPerFile = 1024;

class ZvUiTextFilesTest : public testing::Test {
protected:
    void SetUp() override {
        m_archive = new CSlowArchive;
        // Strings 0 to 1023 of language 0: string 173 reads "Log in".
        std::vector<std::u16string> strings(kPerFile);
        strings[173] = u"Log in";
        const std::vector<uint8_t> file = FileOf(strings);
        uint32_t mark = 0;
        m_archive->StreamWrite(kTextFile, 0, file.data(), static_cast<uint32_t>(file.size()),
                               &mark);
        m_handle = FileArchiveAttach(m_archive);
        FileArchiveSetDefault(m_handle);
        TextServiceRegister();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        g_texts.clear();
        ZvUiInstallTextFiles();
        TextSetFileSource(OnFileRequest, kPerFile);
        char16_t name[4];
        FileMakeName(kTextFile, name);
        const char16_t* names[1] = {name};
        TextSetLanguageFiles(0, 1, names);
        TextSetLanguage(0);
    }
    void TearDown() override {
        PropSetCurrent(nullptr);
        PropDestroy(m_context);
        FileArchiveSetDefault(nullptr);
        HandleClose(m_handle);
    }
    CSlowArchive* m_archive = nullptr;
    HArchive m_handle = nullptr;
    PropContext* m_context = nullptr;
};

// A file whose data is not ready at its first check stays open, so that its
// read completes and the waiting text arrives; it is opened only once.
TEST_F(ZvUiTextFilesTest, AFileNotReadyAtOnceDeliversItsTextsOnceRead) {
    TextRequestDecode(TextEncodeId(173), OnText, 7);
    EXPECT_TRUE(g_texts.empty());
    for (int frame = 0; frame < 20 && g_texts.empty(); ++frame) TextPump(40);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(g_texts[0].first, 7u);
    EXPECT_EQ(g_texts[0].second, u"Log in");
    EXPECT_EQ(m_archive->opens, 1u);
    EXPECT_EQ(TextCacheGetStats().loadingFiles, 0u);
}

}  // namespace
