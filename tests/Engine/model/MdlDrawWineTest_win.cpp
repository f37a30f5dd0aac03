// A test-built model end to end on the real platform: written as stream 2 of
// an archive file on disk, loaded through the cache, turned into engine
// geosets and a graphics model, drawn by the Direct3D 9 back end under the
// test display (Wine over Mesa) and read back where its triangles lie.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/MdlLoad.h"
#include "MdlDx9Fixture_win.h"
#include "MdlTestFixture.h"
#include "client/net/ExeFile.h"
#include "client/net/FileProvider.h"

namespace {

std::u16string pTempPath(const char16_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wchar_t full[MAX_PATH];
    GetFullPathNameW(dir, MAX_PATH, full, nullptr);
    return std::u16string(reinterpret_cast<const char16_t*>(full)) + name;
}
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

constexpr uint32_t kSize = 32;

TEST(MdlDrawWineTest, ArchiveModelIsDrawnWhereItsTrianglesLie) {
    // The archive on disk, default for files by id.
    const std::u16string path = pTempPath(u"zv_mdl_draw.dat");
    DeleteFileW(W(path));
    uint32_t error = 99;
    CArchiveFile* file = ExeFileArchiveOpen(path.c_str(), FILE_FLAG_WRITE, &error, nullptr);
    ASSERT_NE(file, nullptr) << error;
    HArchive archive =
        FileArchiveAttach(FileProviderWrapArchive(file, FILE_FLAG_READ | FILE_FLAG_WRITE));
    FileArchiveSetDefault(archive);
    const FileId id = 0x4001;
    ASSERT_NO_FATAL_FAILURE(MdlDx9StoreModel(id, "basic"));

    // The records, read back from the archive.
    char16_t name[4];
    FileMakeName(id, name);
    CMdlGeomData* g = nullptr;
    CMdlAnimData* a = nullptr;
    ModelFileLoad(name, &g, &a, nullptr);
    ASSERT_NE(g, nullptr);
    pMdlDataAddRef(g);
    pMdlDataAddRef(a);
    ASSERT_EQ(g->meshCount, 1u);
    EXPECT_EQ(a->sequenceCount, 1u);

    // The device: Direct3D 9 through the engine's front end.
    GrDx9TestInit(false);
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));
    EXPECT_EQ(GrDevGetBackEnd(dev), uint32_t{GR_BACKEND_DX9});

    // One geoset per mesh with its bone groups, one white material each (the
    // flags the frame system's flat materials use).
    std::vector<HGrGeoset> geosets;
    std::vector<HGrMaterial> materials;
    const uint8_t white[4] = {255, 255, 255, 255};
    for (uint32_t i = 0; i < g->meshCount; ++i) {
        const ModelMesh& m = g->meshes[i];
        HGrGeoset s = GrGeosetCreateEx(m.vertexCount, m.fvf, m.vertices, m.indexCount, m.indices,
                                       m.groupCount, m.groupSizes, m.groupBoneTotal, m.bones, 0);
        ASSERT_NE(s, nullptr) << "mesh " << i;
        geosets.push_back(s);
        materials.push_back(GrMatCreateSolidColor(white, 0x3E0, 0));
    }
    HGrModel model = GrModelCreate(static_cast<uint32_t>(geosets.size()), geosets.data(),
                                   materials.data(), nullptr, nullptr);
    ASSERT_NE(model, nullptr);

    // Camera at the origin looking along +z, the view ±10 wide at depth 100:
    // the quad (±1) placed at depth 20 spans the middle half of the view.
    const float rect[4] = {-10, -10, 10, 10};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    const Vector3 at{0, 0, 20};
    GrTransTranslate(GR_STACK_WORLD, &at);
    GrModelSetTransform(model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    GrModelSetCamera(model);

    const std::vector<uint32_t> pixels = GrDx9TestDrawRead(dev, model, kSize, kSize);
    auto at2 = [&](uint32_t x, uint32_t y) { return pixels[y * kSize + x] & 0xFFFFFFu; };
    // Inside: the middle and points near the quad's corners (8..24 each way).
    for (auto [x, y] : {std::pair{16u, 16u}, {9u, 9u}, {22u, 9u}, {9u, 22u}, {22u, 22u}})
        EXPECT_EQ(at2(x, y), 0xFFFFFFu) << x << "," << y;
    // Outside: the corners and the edges' middles of the view.
    for (auto [x, y] : {std::pair{1u, 1u}, {30u, 30u}, {16u, 2u}, {2u, 16u}, {29u, 16u}})
        EXPECT_EQ(at2(x, y), 0u) << x << "," << y;

    HandleClose(model);
    for (HGrGeoset s : geosets) HandleClose(s);
    for (HGrMaterial m : materials) HandleClose(m);
    GrDx9TestShutdown(dev, false);

    pMdlDataRelease(g, 1);
    pMdlDataRelease(a, 1);
    ModelFileCacheShutdown();
    GrDx9TestArchiveDetach(archive);
    // The archive's OS handle closes on a worker thread just after the release.
    for (int i = 0; i < 200 && !DeleteFileW(W(path)); ++i) Sleep(10);
}

}  // namespace
