#pragma once
// Character view tests' fixture: a default archive held in memory with the
// character model writer's models (tools/avcharbuild) under file ids, and
// model instances made from them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AvCharFixtures.inc"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"

namespace avchar_test {

constexpr FileId kCharAnimFile = 0x4100, kWalkSkeletonFile = 0x4200;
constexpr uint32_t kStreakLink = 1568802404u;

inline std::vector<uint8_t> ReadFixture(const char* name) {
    std::string path = std::string(ZV_AVCHAR_FIXTURES) + "/" + name;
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

class AvCharModelTest : public testing::Test {
protected:
    void SetUp() override {
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        ASSERT_NO_FATAL_FAILURE(Put(kCharAnimFile, "char-anim.mdl"));
    }
    void TearDown() override {
        for (HModel h : m_models) HandleClose(h);
        m_models.clear();
        ModelShutdown();
        MdlTexShutdown();
        ModelFileCacheShutdown();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
    }
    void Put(FileId id, const char* fixture) {
        std::vector<uint8_t> bytes = ReadFixture(fixture);
        ASSERT_FALSE(bytes.empty()) << fixture;
        HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), uint32_t(bytes.size())), 1u);
        HandleClose(f);
    }
    // An instance of the file at the point, kept until the test ends.
    HModel Create(FileId id, const Vector3& at = {0, 0, 0}) {
        char16_t name[8];
        FileMakeName(id, name);
        HModel h = ModelCreate(name, &at, 2, nullptr);
        m_models.push_back(h);
        return h;
    }
    HArchive m_archive = nullptr;
    std::vector<HModel> m_models;
};

}  // namespace avchar_test
