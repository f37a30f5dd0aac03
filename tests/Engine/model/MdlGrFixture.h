#pragma once
// Model records from the writer's test models in a default in-memory
// archive, over a graphics engine on the recording back end, with the
// logged lines kept. Records taken with Load are released after the test,
// before the engine shuts down.

#include <string>
#include <utility>
#include <vector>

#include "../graphics/GrTestUtil.h"
#include "Engine/graphics/GrCloth.h"
#include "Engine/graphics/GrCloud.h"
#include "Engine/model/MdlTex.h"
#include "MdlTestFixture.h"

class MdlGrTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        Create();
        GrCloudInit();
        GrClothInit();
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        MdlLogLines().clear();
        LogAddSink(&MdlLogSink);
    }
    void TearDown() override {
        for (auto& r : m_records) {
            pMdlDataRelease(r.first, 1);
            pMdlDataRelease(r.second, 1);
        }
        m_records.clear();
        MdlTexShutdown();
        LogRemoveSink(&MdlLogSink);
        ModelFileCacheShutdown();
        GrMatConstShutdown();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
        GrClothShutdown();
        GrCloudShutdown();
        GrTest::TearDown();
    }
    // The records of a test model stored under the file id.
    std::pair<CMdlGeomData*, CMdlAnimData*> Load(FileId id, const std::string& fixture) {
        const std::vector<uint8_t> bytes = MdlFixtureBytes(fixture);
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, &error);
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
        char16_t name[4];
        FileMakeName(id, name);
        CMdlGeomData* g = nullptr;
        CMdlAnimData* a = nullptr;
        ModelFileLoad(name, &g, &a, nullptr);
        EXPECT_NE(g, nullptr);
        EXPECT_NE(a, nullptr);
        pMdlDataAddRef(g);
        pMdlDataAddRef(a);
        m_records.push_back({g, a});
        return {g, a};
    }
    static bool Logged(const std::u16string& text) {
        for (const MdlLogLine& l : MdlLogLines())
            if (l.text.find(text) != std::u16string::npos) return true;
        return false;
    }

    HArchive m_archive = nullptr;
    std::vector<std::pair<CMdlGeomData*, CMdlAnimData*>> m_records;
};
