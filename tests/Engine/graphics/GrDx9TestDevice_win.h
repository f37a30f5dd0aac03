#pragma once
// The Direct3D set-up and shutdown the tests on the real platform share:
// the back ends ({none, Direct3D 9} unless the test names others), the
// engine tables, a windowed device of a size drawn under the test display
// (Wine over Mesa), files written into the
// default archive, and the shutdown that empties the tables again and lets
// the back ends go. Helpers that assert are run inside
// ASSERT_NO_FATAL_FAILURE, so a failure ends the caller too.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/Dx9/Dx9Ddi.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrCloth.h"
#include "Engine/graphics/GrCloud.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"

// An in-memory archive, made the default for files by id.
inline HArchive GrDx9TestArchiveAttach() {
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    return archive;
}

// The default archive let go and closed.
inline void GrDx9TestArchiveDetach(HArchive archive) {
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}

// The back ends given and the engine tables started; with withClouds the
// cloud and cloth tables too.
inline void GrDxTestInit(const GrBackEnds* backEnds, bool withClouds = false) {
    GrSetBackEnds(backEnds);
    GrDevInit();
    GrTransInit();
    GrMatInternInit();
    GrModelInit();
    if (withClouds) {
        GrCloudInit();
        GrClothInit();
    }
}

// The Direct3D 9 back end chosen and the engine tables started.
inline void GrDx9TestInit(bool withClouds = false) {
    static const GrBackEnds kBackEnds = {nullptr, Dx9DdiEntry};
    GrDxTestInit(&kBackEnds, withClouds);
}

// A device in windowed mode of width x height, its settings applied.
inline void GrDx9TestDeviceCreate(HGrDevice* dev, uint32_t width, uint32_t height) {
    *dev = GrDevCreate(GR_BACKEND_CHOOSE, 0, nullptr);
    ASSERT_NE(*dev, nullptr) << "Direct3D is not available (is Mesa installed for Wine?)";
    GrDevSetModeSetting(*dev, GR_MODE_WINDOWED, GR_SET_WIDTH, width);
    GrDevSetModeSetting(*dev, GR_MODE_WINDOWED, GR_SET_HEIGHT, height);
    GrDevSelectMode(*dev, GR_MODE_WINDOWED);
    ASSERT_TRUE(GrDevApplySettings(*dev));
}

// The model moved to the point (the world stack left as it was) and its
// camera set.
inline void GrDx9TestModelPlace(HGrModel model, const Vector3& at) {
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &at);
    GrModelSetTransform(model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    GrModelSetCamera(model);
}

// The top-left width x height pixels of the frame drawn so far read back
// (0xAARRGGBB, rows from the top; a pixel the read leaves keeps 0x12345678),
// the frame then ended.
inline std::vector<uint32_t> GrDx9TestReadEnd(HGrDevice dev, uint32_t width, uint32_t height) {
    const uint32_t size[2] = {width, height};
    std::vector<uint32_t> pixels(size_t(width) * height, 0x12345678u);
    GrDevReadPixels(dev, IMG_FORMAT_ARGB8888, size, pixels.data());
    GrDevEndFrame(dev);
    return pixels;
}

// Colour and depth cleared to `clear`, draw() run, then read back and ended
// as GrDx9TestReadEnd does. Checks that must end the test belong after the
// call, not inside draw.
template <class Draw>
inline std::vector<uint32_t> GrDx9TestClearDrawRead(HGrDevice dev, GrColor clear, uint32_t width,
                                                    uint32_t height, Draw&& draw) {
    GrDevClear(dev, 3, &clear);
    draw();
    return GrDx9TestReadEnd(dev, width, height);
}

// The models drawn over a black clear and read back as GrDx9TestClearDrawRead does.
inline std::vector<uint32_t> GrDx9TestDrawRead(HGrDevice dev, uint32_t count,
                                               const HGrModel* models, uint32_t width,
                                               uint32_t height) {
    return GrDx9TestClearDrawRead(dev, 0xFF000000u, width, height,
                                  [&] { GrDevDrawModels(dev, count, models, 0); });
}
inline std::vector<uint32_t> GrDx9TestDrawRead(HGrDevice dev, HGrModel model, uint32_t width,
                                               uint32_t height) {
    return GrDx9TestDrawRead(dev, 1, &model, width, height);
}

// Bytes written as stream `stream` of the id in the default archive.
inline void GrDx9TestFileStore(FileId id, uint32_t stream, const uint8_t* data, uint32_t size) {
    uint32_t error = 0;
    HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_WRITE, &error);
    ASSERT_NE(f, nullptr) << error;
    ASSERT_EQ(FileWrite(f, data, size), 1u);
    HandleClose(f);
}
inline void GrDx9TestFileStore(FileId id, uint32_t stream, const std::vector<uint8_t>& bytes) {
    GrDx9TestFileStore(id, stream, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The window messages waiting for this thread handled, so a closed device's
// window is gone before the next test.
inline void GrDx9TestMessagesDrain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// The device closed (if any), its window messages handled, the engine tables
// emptied in the reverse order of GrDx9TestInit (with withClouds the cloud
// and cloth tables too) and the material constants forgotten; the id table
// and the back ends stay for a caller that still has textures to let go.
inline void GrDx9TestTablesShutdown(HGrDevice dev, bool withClouds = false) {
    if (dev) HandleClose(dev);
    GrDx9TestMessagesDrain();
    if (withClouds) {
        GrClothShutdown();
        GrCloudShutdown();
    }
    GrModelShutdown();
    GrMatInternShutdown();
    GrMatConstShutdown();
    GrTransShutdown();
    GrDevShutdown();
    GrPerfShutdown();
}

// GrDx9TestTablesShutdown, then the id table emptied and the back ends let go.
inline void GrDx9TestShutdown(HGrDevice dev, bool withClouds = false) {
    GrDx9TestTablesShutdown(dev, withClouds);
    GrIdShutdown();
    GrSetBackEnds(nullptr);
}
