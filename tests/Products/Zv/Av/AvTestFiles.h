#pragma once
// The agent view tests' files: fixture files read whole, streams written
// into the default archive, and a fixture that holds that archive in memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"

namespace av_test {

// The whole file (empty when it cannot be read).
inline std::vector<uint8_t> ReadFixtureFile(const std::string& dir, const char* name) {
    const std::string path = dir + "/" + name;
    std::vector<uint8_t> out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            out.insert(out.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return out;
}

// The bytes as the stream of the file id in the default archive.
inline void WriteStream(FileId id, uint8_t stream, const std::vector<uint8_t>& bytes) {
    ASSERT_FALSE(bytes.empty()) << "file " << id;
    HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_WRITE, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileWrite(f, bytes.data(), uint32_t(bytes.size())), 1u);
    HandleClose(f);
}

// A default archive for the test (in memory unless MakeArchive says else),
// detached after everything else.
class MemArchiveTest : public testing::Test {
protected:
    void SetUp() override {
        m_archive = FileArchiveAttach(MakeArchive());
        FileArchiveSetDefault(m_archive);
    }
    void TearDown() override {
        FileArchiveSetDefault(nullptr);
        if (m_archive) HandleClose(m_archive);
        m_archive = nullptr;
    }
    virtual IFileArchive* MakeArchive() { return FileMemArchiveCreate(); }
    HArchive m_archive = nullptr;
};

}  // namespace av_test
