#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"
#include "Engine/graphics/GrTexFixture.h"
#include "Engine/model/MdlUiTex.h"

namespace {

using grtex_test::g_files;
using grtex_test::HtexFile;
using grtex_test::kRed;

// A riff of the model file format: "ffvh", the type byte, then chunks
// {u32 id, u32 size, bytes}.
std::vector<uint8_t> Riff(uint8_t type, uint32_t id, const std::vector<uint8_t>& chunk) {
    std::vector<uint8_t> out = {'f', 'f', 'v', 'h', type};
    uint8_t head[8];
    ByteStore32(head, id);
    ByteStore32(head + 4, uint32_t(chunk.size()));
    out.insert(out.end(), head, head + 8);
    out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

// Chunk 4003: {u32 one; u32 any; u32 two; u32 image offset} and the image.
std::vector<uint8_t> UiChunk(const std::vector<uint8_t>& image, uint32_t one = 1, uint32_t two = 1,
                             uint32_t offset = 16) {
    std::vector<uint8_t> out(16);
    ByteStore32(out.data(), one);
    ByteStore32(out.data() + 4, 0x55);
    ByteStore32(out.data() + 8, two);
    ByteStore32(out.data() + 12, offset);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

class MdlUiTexTest : public grtex_test::GrTexTest {
protected:
    void SetUp() override {
        GrTexTest::SetUp();
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
    }
    void TearDown() override {
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
        GrTexTest::TearDown();
    }
    void Put(FileId id, uint32_t stream, const std::vector<uint8_t>& bytes) {
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_WRITE, &error);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), uint32_t(bytes.size())), 1u);
        HandleClose(f);
    }
    static std::u16string Name(FileId id) {
        char16_t buf[4];
        FileMakeName(id, buf);
        return buf;
    }
    HArchive m_archive = nullptr;
};

// Something to see that the outputs are written: not a handle.
HGrTexture Garbage() { return reinterpret_cast<HGrTexture>(uintptr_t(0x1234)); }

TEST_F(MdlUiTexTest, ArchiveModelReadsItsTwoStreams) {
    Put(0x4001, 2, {1});
    Put(0x4001, MDL_STREAM_UI_IMAGE, HtexFile(8, 8, 1, kRed));
    Put(0x4001, MDL_STREAM_UI_IMPOSTOR, HtexFile(4, 4, 1, kRed));
    HGrTexture image = Garbage(), impostor = Garbage();
    ModelLoadUiTextures(Name(0x4001).c_str(), &image, 0, &impostor, 0);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(impostor, nullptr);
    Keep(image);
    Keep(impostor);
    EXPECT_EQ(Describe(image).w, 8u);
    EXPECT_EQ(Describe(impostor).w, 4u);

    // Either output may be left out.
    HGrTexture only = Garbage();
    ModelLoadUiTextures(Name(0x4001).c_str(), nullptr, 0, &only, 0);
    ASSERT_NE(only, nullptr);
    Keep(only);
    EXPECT_EQ(Describe(only).w, 4u);
}

TEST_F(MdlUiTexTest, ArchiveModelWithoutItsImageStreamGivesNothing) {
    // Stream 12 alone does not count: the image stream must be there.
    Put(0x4002, 2, {1});
    Put(0x4002, MDL_STREAM_UI_IMPOSTOR, HtexFile(4, 4, 1, kRed));
    HGrTexture image = Garbage(), impostor = Garbage();
    ModelLoadUiTextures(Name(0x4002).c_str(), &image, 0, &impostor, 0);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(impostor, nullptr);
}

TEST_F(MdlUiTexTest, ArchiveModelExpandedWithoutItsImageStreamUnpacksItFirst) {
    // The packed file in stream 0 carries the picture as chunk 4003.
    Put(0x4003, 0, Riff(5, MDL_CHUNK_UI_IMAGE, HtexFile(8, 8, 1, kRed)));
    HGrTexture image = Garbage();
    ModelLoadUiTextures(Name(0x4003).c_str(), &image, 0, nullptr, 0);
    ASSERT_NE(image, nullptr);
    Keep(image);
    EXPECT_EQ(Describe(image).w, 8u);

    // Without a packed file to unpack there is nothing to show.
    Put(0x4004, 2, {1});
    image = Garbage();
    ModelLoadUiTextures(Name(0x4004).c_str(), &image, 0, nullptr, 0);
    EXPECT_EQ(image, nullptr);
}

TEST_F(MdlUiTexTest, DiskModelDecodesItsImageChunk) {
    const std::vector<uint8_t> htex = HtexFile(8, 4, 1, kRed);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        uint32_t width;   // 0: no texture
        uint32_t levels;  // a decoded image keeps its full chain: 8, 4, 2, 1 wide
    };
    const Case cases[] = {
        {"type 2", Riff(2, MDL_CHUNK_UI_IMAGE, UiChunk(htex)), 8, 4},
        {"type 5", Riff(5, MDL_CHUNK_UI_IMAGE, UiChunk(htex)), 8, 4},
        // The image may start past the head.
        {"image further in",
         Riff(2, MDL_CHUNK_UI_IMAGE,
              [&] {
                  std::vector<uint8_t> c = UiChunk({9, 9, 9, 9}, 1, 1, 20);
                  c.insert(c.end(), htex.begin(), htex.end());
                  return c;
              }()),
         8, 4},
        // Bytes that do not decode: the built-in 4 x 4 picture of 3 levels.
        {"undecodable image", Riff(2, MDL_CHUNK_UI_IMAGE, UiChunk({1, 2, 3})), 4, 3},
        {"riff type 3", Riff(3, MDL_CHUNK_UI_IMAGE, UiChunk(htex)), 0, 0},
        {"no chunk 4003", Riff(2, 4004, UiChunk(htex)), 0, 0},
        {"first word not 1", Riff(2, MDL_CHUNK_UI_IMAGE, UiChunk(htex, 2, 1)), 0, 0},
        {"third word not 1", Riff(2, MDL_CHUNK_UI_IMAGE, UiChunk(htex, 1, 0)), 0, 0},
        {"image inside the head", Riff(2, MDL_CHUNK_UI_IMAGE, UiChunk(htex, 1, 1, 15)), 0, 0},
        {"image past the end", Riff(2, MDL_CHUNK_UI_IMAGE, UiChunk(htex, 1, 1, 0x10000)), 0, 0},
        {"head cut short", Riff(2, MDL_CHUNK_UI_IMAGE, {1, 0, 0, 0, 0, 0, 0, 0, 1}), 0, 0},
        {"not a riff", {1, 2, 3, 4, 5, 6}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_files[u"/models/guy.mdl"].bytes = c.file;
        HGrTexture image = Garbage(), impostor = Garbage();
        ModelLoadUiTextures(u"/models/guy.mdl", &image, 0, &impostor, 0);
        // A disk model has no impostor picture.
        EXPECT_EQ(impostor, nullptr);
        if (c.width == 0) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        Keep(image);
        EXPECT_EQ(Describe(image).w, c.width);
        EXPECT_EQ(Describe(image).levels, c.levels);
    }
    // A missing file gives nothing either.
    HGrTexture image = Garbage();
    ModelLoadUiTextures(u"/models/none.mdl", &image, 0, nullptr, 0);
    EXPECT_EQ(image, nullptr);
}

}  // namespace
