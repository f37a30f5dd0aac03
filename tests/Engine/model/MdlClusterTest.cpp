// Cluster loading over the writer's cluster models (tools/mdlbuild/animmodels.py):
// single-quad models in one material, named textures shared between them.

#include "Engine/graphics/GrGeoset.h"
#include "Engine/model/MdlPreload.h"
#include "MdlGrFixture.h"

namespace {

class MdlClusterTest : public MdlGrTest {
protected:
    void TearDown() override {
        for (HHandle h : m_handles) HandleCloseSafe(h);
        MdlGrTest::TearDown();
    }
    std::u16string Put(FileId id, const std::string& fixture) {
        const std::vector<uint8_t> bytes = MdlFixtureBytes(fixture);
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, &error);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
        char16_t name[4];
        FileMakeName(id, name);
        return name;
    }
    void Keep(uint32_t n, const HHandle* handles) {
        for (uint32_t i = 0; i < n; ++i) m_handles.push_back(handles[i]);
    }

    std::vector<HHandle> m_handles;
};

}  // namespace

TEST_F(MdlClusterTest, TexturesAreSharedByNameAndOtherModelsGiveNothing) {
    const std::u16string names[] = {Put(0x3301, "cluster-grass"),
                                    Put(0x3302, "cluster-rock"),
                                    Put(0x3303, "cluster-grass2"),
                                    Put(0x3304, "cluster-two"),
                                    u"\u0500\u0500" /* not in the archive */,
                                    Put(0x3305, "cluster-culled")};
    const uint32_t n = 6;
    const char16_t* list[n];
    for (uint32_t i = 0; i < n; ++i) list[i] = names[i].c_str();
    HGrGeoset geosets[n];
    HGrTexture textures[n];
    uint32_t index[n], flags[n], textureCount = 99;
    for (uint32_t i = 0; i < n; ++i) textures[i] = reinterpret_cast<HGrTexture>(1);
    ModelLoadClusters(n, list, geosets, &textureCount, index, textures, flags);
    Keep(n, geosets);
    Keep(textureCount, textures);

    // grass.tex and GRASS.tex are one texture; rock and moss are two more.
    EXPECT_EQ(textureCount, 3u);
    const struct {
        bool geoset;
        uint32_t index, flags;
    } expect[n] = {{true, 0, 3},  {true, 1, 2},  {true, 0, 3},
                   {false, 0, 0}, {false, 0, 0}, {true, 2, 3}};
    for (uint32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(geosets[i] != nullptr, expect[i].geoset);
        EXPECT_EQ(index[i], expect[i].index);
        EXPECT_EQ(flags[i], expect[i].flags);
    }
    for (uint32_t i = 0; i < 3; ++i) EXPECT_NE(textures[i], nullptr) << i;
    EXPECT_NE(textures[0], textures[1]);
    for (uint32_t i = 3; i < n; ++i) EXPECT_EQ(textures[i], nullptr) << i;
    // The quad's two triangles at full detail.
    EXPECT_EQ(GrGeosetResolve(geosets[0])->indices.Count(), 6u);

    // The model with two parts is refused; the one with culling left on is
    // taken with one line at level 1.
    uint32_t failed = 0, culling = 0;
    for (const MdlLogLine& l : MdlLogLines()) {
        if (l.text.find(u"GetClusterInfo failed on '0x003304' (undefined)") != std::u16string::npos)
            ++failed;
        if (l.text.find(u"ClusterModel '0x003305' doesn't use GR_MATERIAL_DISABLE_CULLING") !=
            std::u16string::npos) {
            ++culling;
            EXPECT_EQ(l.level, kLogPerf);
        }
    }
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(culling, 1u);
}
