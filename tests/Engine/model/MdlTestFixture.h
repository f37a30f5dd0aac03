#pragma once
// A default in-memory archive holding the writer's test models in stream 2,
// and a log sink that keeps the lines logged while a test runs.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/model/MdlLoad.h"
#include "TestFile.h"

#ifndef ZV_MDL_FIXTURES
#error "ZV_MDL_FIXTURES names the folder of the test models"
#endif

struct MdlLogLine {
    uint32_t level;
    std::u16string text;
};

inline std::vector<MdlLogLine>& MdlLogLines() {
    static std::vector<MdlLogLine> lines;
    return lines;
}

inline void MdlLogSink(uint32_t level, const char16_t* text) {
    MdlLogLines().push_back({level, text});
}

// The bytes of a test model written by the model writer.
inline std::vector<uint8_t> MdlFixtureBytes(const std::string& name) {
    std::vector<uint8_t> bytes = TestReadFile(std::string(ZV_MDL_FIXTURES) + "/" + name + ".mdl");
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

inline std::u16string MdlUtf16(const char* s) {
    std::u16string out;
    while (*s) out += static_cast<char16_t>(static_cast<unsigned char>(*s++));
    return out;
}

class MdlArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        MdlLogLines().clear();
        LogAddSink(&MdlLogSink);
    }
    void TearDown() override {
        LogRemoveSink(&MdlLogSink);
        ModelFileCacheShutdown();
        GrMatConstShutdown();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
    }
    // Writes bytes as stream `stream` of the id; returns the archive name.
    std::u16string Put(FileId id, const std::vector<uint8_t>& bytes, uint32_t stream = 2) {
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_WRITE, &error);
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
        return Name(id);
    }
    std::u16string PutModel(FileId id, const std::string& fixture) {
        return Put(id, MdlFixtureBytes(fixture));
    }
    static std::u16string Name(FileId id) {
        char16_t buf[4];
        FileMakeName(id, buf);
        return buf;
    }
    // Loads both parts and takes a reference on each.
    void Load(const std::u16string& name, CMdlGeomData** g, CMdlAnimData** a) {
        ModelFileLoad(name.c_str(), g, a, nullptr);
        ASSERT_NE(*g, nullptr);
        ASSERT_NE(*a, nullptr);
        pMdlDataAddRef(*g);
        pMdlDataAddRef(*a);
    }
    static void Release(CMdlGeomData* g, CMdlAnimData* a) {
        if (g) pMdlDataRelease(g, 1);
        if (a) pMdlDataRelease(a, 1);
    }
    // The logged lines' texts.
    static std::vector<std::u16string> Texts() {
        std::vector<std::u16string> out;
        for (const MdlLogLine& l : MdlLogLines()) out.push_back(l.text);
        return out;
    }

    HArchive m_archive = nullptr;
};

// The tables of an animation record that combining replaces. The combine
// leaves them to their owner; here the loaded record owns them, so a test
// frees each one that was replaced.
struct MdlReplacedTables {
    void* links;
    void* bones;
    void* boneLists;
    void* texAnims;
    explicit MdlReplacedTables(const CMdlAnimData* a)
        : links(a->links),
          bones(a->bones),
          boneLists(a->boneLists.records),
          texAnims(a->texAnims) {}
    void Free(const CMdlAnimData* a) const {
        const void* now[4] = {a->links, a->bones, a->boneLists.records, a->texAnims};
        const void* was[4] = {links, bones, boneLists, texAnims};
        for (uint32_t i = 0; i < 4; ++i) {
            if (was[i] && was[i] != now[i]) MemFree(const_cast<void*>(was[i]));
        }
    }
};
