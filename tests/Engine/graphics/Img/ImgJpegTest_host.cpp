// Builds without GDI+ have no JPEG writer: saving fails, and says why in the log.
#include <gtest/gtest.h>

#include <string>

#include "Base/rtl/Log.h"
#include "Engine/graphics/Img/ImgFile.h"
#include "Engine/graphics/Img/ImgJpeg.h"
#include "ImgFileTestUtil.h"

using namespace imgtest;

namespace {

std::u16string s_logged;

void pSink(uint32_t, const char16_t* text) { s_logged += text; }

TEST(ImgJpegTest, HostBuildHasNoJpegWriter) {
    Image img(IMG_FORMAT_XRGB8888, 8, 8, 1);
    Array<uint8_t> out;
    s_logged.clear();
    LogAddSink(pSink);
    EXPECT_EQ(
        ImgFileEncode(u"shot.jpg", img.table, nullptr, IMG_FORMAT_XRGB8888, &img.size, 1, &out),
        0u);
    LogRemoveSink(pSink);
    EXPECT_NE(s_logged.find(u"no JPEG writer"), std::u16string::npos);
}

}  // namespace
