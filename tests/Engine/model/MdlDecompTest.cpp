// Expansion of packed models: the streams it writes against the expected
// streams that the model writer computes from the same fields, the chunk
// failures and their report, the decoders, the impostor streams, skeleton
// combining and the reduced index lists.
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Riff.h"
#include "Engine/graphics/GrFvf.h"
#include "Engine/model/MdlDecomp.h"
#include "Engine/model/MdlGeom.h"
#include "MdlTestFixture.h"

namespace {

std::string FixtureText(const std::string& file) {
    std::ifstream in(std::string(ZV_MDL_FIXTURES) + "/" + file);
    EXPECT_TRUE(in.good()) << file;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::u16string Utf16(const std::string& s) { return MdlUtf16(s.c_str()); }

bool StartsWith(const std::u16string& s, const std::u16string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

// A floats-within-tolerance range of a chunk.
struct FloatRange {
    uint32_t chunk, offset, size;
};

std::vector<FloatRange> Ranges(const std::string& fixture) {
    std::istringstream in(FixtureText(fixture + ".ranges"));
    std::vector<FloatRange> out;
    FloatRange r;
    while (in >> r.chunk >> r.offset >> r.size) out.push_back(r);
    return out;
}

class MdlDecompTest : public MdlArchiveTest {
protected:
    // Expands a fixture's packed bytes as file id; returns MdlBloat's result.
    uint32_t Bloat(FileId id, const std::string& fixture) {
        m_packed[id] = MdlFixtureBytes(fixture + ".pk");
        Put(id, m_packed[id], MDL_STREAM_PACKED_MODEL);
        const std::vector<uint8_t>& d = m_packed[id];
        return MdlBloat(id, uint32_t(d.size()), d.data(), nullptr);
    }
    std::vector<uint8_t> Stream(FileId id, uint32_t stream) {
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_READ, &error);
        if (!f) return {};
        uint32_t size = 0;
        const auto* p = static_cast<const uint8_t*>(FileLockData(f, &size));
        std::vector<uint8_t> out(p, p + size);
        if (p) FileUnlockData(f, p);
        HandleClose(f);
        return out;
    }
    static bool Exists(FileId id, uint32_t stream) {
        return FileStreamExists(nullptr, id, stream) != 0;
    }
    // The chunk's bytes in a riff (empty when absent).
    static std::vector<uint8_t> Chunk(const std::vector<uint8_t>& riffBytes, uint32_t id) {
        HRiff riff = RiffOpen(0, uint32_t(riffBytes.size()), riffBytes.data());
        EXPECT_NE(riff, nullptr);
        if (!riff) return {};
        uint32_t size = 0;
        const uint8_t* p = RiffLockChunk(riff, id, &size);
        std::vector<uint8_t> out;
        if (p) {
            out.assign(p, p + size);
            RiffUnlockChunk(riff, id);
        }
        HandleClose(riff);
        return out;
    }
    std::vector<std::u16string> Errors() {
        std::vector<std::u16string> out;
        for (const MdlLogLine& l : MdlLogLines())
            if (l.level == kLogError) out.push_back(l.text);
        return out;
    }

    std::map<FileId, std::vector<uint8_t>> m_packed;
};

// Every byte equal, except that inside a float range a word whose expected
// value is a normal float may differ by 1e-5 (computed in double apart).
void ExpectChunk(uint32_t id, const std::vector<uint8_t>& got, const std::vector<uint8_t>& want,
                 const std::vector<FloatRange>& ranges) {
    ASSERT_EQ(got.size(), want.size()) << "chunk " << id;
    std::vector<bool> tolerant(want.size(), false);
    for (const FloatRange& r : ranges) {
        if (r.chunk != id) continue;
        ASSERT_LE(r.offset + r.size, want.size());
        for (uint32_t k = 0; k < r.size; ++k) tolerant[r.offset + k] = true;
    }
    for (size_t i = 0; i < want.size();) {
        if (tolerant[i] && i + 4 <= want.size()) {
            uint32_t wb = ByteLoad32(&want[i]), gb = ByteLoad32(&got[i]);
            float w, g;
            std::memcpy(&w, &wb, 4);
            std::memcpy(&g, &gb, 4);
            if ((wb & 0x7F800000u) == 0)
                EXPECT_EQ(gb & 0x7FFFFFFFu, wb & 0x7FFFFFFFu) << "chunk " << id << " at " << i;
            else
                EXPECT_NEAR(g, w, 1e-5) << "chunk " << id << " at " << i;
            i += 4;
            continue;
        }
        EXPECT_EQ(got[i], want[i]) << "chunk " << id << " at " << i;
        ++i;
    }
}

TEST_F(MdlDecompTest, PackedModelExpandsIntoTheExpectedStreamsAndLoads) {
    const FileId id = 0x4001;
    ASSERT_EQ(Bloat(id, "packed-full"), 1u);
    // One sound effect names sequence 1 of id 7, which does not exist.
    const std::vector<std::u16string> dropped = {
        u"Model (0x004001): Sound effect missing sequence 7:1"};
    EXPECT_EQ(Errors(), dropped);
    MdlLogLines().clear();
    const std::vector<uint8_t> s2 = Stream(id, MDL_STREAM_BLOATED_MODEL);
    const std::vector<uint8_t> s11 = Stream(id, MDL_STREAM_COLLISION);
    const std::vector<uint8_t> want2 = MdlFixtureBytes("packed-full.s2");
    const std::vector<uint8_t> want11 = MdlFixtureBytes("packed-full.s11");
    ASSERT_EQ(RiffGetType(uint32_t(s2.size()), s2.data()), 2u);
    ASSERT_EQ(RiffGetType(uint32_t(s11.size()), s11.data()), 2u);
    // The same chunks in the same order: the whole riffs have one size.
    EXPECT_EQ(s2.size(), want2.size());
    EXPECT_EQ(s11.size(), want11.size());
    const std::vector<FloatRange> ranges = Ranges("packed-full");
    for (uint32_t chunk : {4000u, 4001u, 4005u, 4006u, 4008u, 4009u, 4013u, 4014u})
        ExpectChunk(chunk, Chunk(s2, chunk), Chunk(want2, chunk), ranges);
    for (uint32_t chunk : {4004u, 4007u, 4011u, 4012u})
        ExpectChunk(chunk, Chunk(s11, chunk), Chunk(want11, chunk), ranges);
    // The chunk of flag 0x400 is in the expanded geometry.
    ASSERT_GE(Chunk(s2, 4000).size(), 84u);
    EXPECT_EQ(ByteLoad16(Chunk(s2, 4000).data() + 78), 1u);

    // The loader reads the expanded file whole, the 0x400 records included.
    CMdlGeomData* g = nullptr;
    CMdlAnimData* a = nullptr;
    Load(Name(id), &g, &a);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(g->meshCount, 2u);
    EXPECT_EQ(g->posGeometryCount, 1u);
    EXPECT_EQ(g->cloths.Count(), 1u);
    EXPECT_EQ(a->sequenceCount, 2u);
    EXPECT_EQ(a->boneCount, 2u);
    EXPECT_EQ(a->tagCount, 3u);
    EXPECT_EQ(a->soundCount, 4u);
    Release(g, a);
}

// Each damaged packed model fails one chunk: the result is 0, the failure is
// logged with the chunk's id and size, the chunk is written empty and the
// other chunks are still expanded.
TEST_F(MdlDecompTest, DamagedChunksFailAloneAndAreReported) {
    struct Case {
        const char* fixture;
        uint32_t chunk;
        uint32_t otherChunk;  // still expanded
    };
    const Case cases[] = {
        {"packed-zero-run", 3000, 4001},        // a run of length 0
        {"packed-nine-sets", 3000, 4001},       // nine texture sets
        {"packed-bad-normal", 3000, 4001},      // x^2 + y^2 = 2
        {"packed-groups-short", 3000, 4001},    // groups cover 3 of 4 vertices
        {"packed-index-past", 3000, 4001},      // index 4 of 4 vertices
        {"packed-geom-extra", 3000, 4001},      // a byte after the last section
        {"packed-no-sequences", 3001, 4000},    // sequence count 0
        {"packed-time-backwards", 3001, 4000},  // a key time below its predecessor
        {"packed-list3-256", 3001, 4000},       // 256 records for an 8-bit count
    };
    FileId id = 0x4100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        MdlLogLines().clear();
        ++id;
        EXPECT_EQ(Bloat(id, c.fixture), 0u);
        const std::vector<uint8_t> s2 = Stream(id, MDL_STREAM_BLOATED_MODEL);
        EXPECT_TRUE(Chunk(s2, c.chunk + 1000).empty());
        EXPECT_FALSE(Chunk(s2, c.otherChunk).empty());
        EXPECT_FALSE(Chunk(s2, 4005).empty());
        EXPECT_TRUE(Exists(id, MDL_STREAM_COLLISION));
        const std::vector<std::u16string> errors = Errors();
        ASSERT_GE(errors.size(), 2u);
        char prefix[96];
        std::snprintf(prefix, sizeof(prefix), "Model Decomp failed on '0x%06x' chunk %u size ", id,
                      c.chunk);
        EXPECT_TRUE(StartsWith(errors[errors.size() - 2], Utf16(prefix))) << std::string(prefix);
        EXPECT_TRUE(StartsWith(errors.back(), u"checksum ")) << c.fixture;
    }
}

TEST_F(MdlDecompTest, NameListOfVersionTwoFailsWithItsChecksum) {
    const FileId id = 0x4201;
    EXPECT_EQ(Bloat(id, "packed-list-v2"), 0u);
    // Checksum and size computed by the model writer from the chunk's bytes.
    std::istringstream want(FixtureText("packed-list-v2.checksum"));
    std::string checksum;
    uint32_t size = 0;
    want >> checksum >> size;
    char line[96];
    std::snprintf(line, sizeof(line), "Model Decomp failed on '0x%06x' chunk 3003 size %u flags 0",
                  id, size);
    const std::vector<std::u16string> expect = {Utf16(line), Utf16("checksum " + checksum)};
    EXPECT_EQ(Errors(), expect);
    const std::vector<uint8_t> s2 = Stream(id, MDL_STREAM_BLOATED_MODEL);
    EXPECT_TRUE(Chunk(s2, 4005).empty());
    EXPECT_FALSE(Chunk(s2, 4000).empty());
    EXPECT_FALSE(Chunk(s2, 4001).empty());
}

TEST_F(MdlDecompTest, ChecksumFollowsItsRule) {
    // h = 0xA20B56F5; byte 0x01: ((4 ^ 1) ^ h) * 2 = (0xA20B56F0) * 2 = 0x4416ADE0;
    // then byte 0x00: (0 ^ 0 ^ h) * 2 = 0x882D5BC0.
    const uint8_t bytes[] = {0x01, 0x00};
    EXPECT_EQ(MdlDecompChecksum(bytes, 0), 0xA20B56F5u);
    EXPECT_EQ(MdlDecompChecksum(bytes, 1), 0x4416ADE0u);
    EXPECT_EQ(MdlDecompChecksum(bytes, 2), 0x882D5BC0u);
}

TEST_F(MdlDecompTest, ShortGeometryExpandsToNothingWithoutFailing) {
    const FileId id = 0x4202;
    EXPECT_EQ(Bloat(id, "packed-geom-4-bytes"), 1u);
    EXPECT_TRUE(Errors().empty());
    const std::vector<uint8_t> s2 = Stream(id, MDL_STREAM_BLOATED_MODEL);
    EXPECT_TRUE(Chunk(s2, 4000).empty());
    EXPECT_FALSE(Chunk(s2, 4001).empty());
}

// Nothing can be written: the result says so (it used to say success).
TEST_F(MdlDecompTest, DataThatIsNoModelWritesNothingAndFails) {
    const std::vector<uint8_t> type3 = MdlFixtureBytes("type3");
    EXPECT_EQ(MdlBloat(0x4203, uint32_t(type3.size()), type3.data(), nullptr), 0u);
    const uint8_t junk[] = {1, 2, 3};
    MdlBloatState* state = nullptr;
    EXPECT_EQ(MdlBloat(0x4203, sizeof(junk), junk, &state), 0u);
    EXPECT_EQ(state, nullptr);
    EXPECT_FALSE(Exists(0x4203, MDL_STREAM_BLOATED_MODEL));
    EXPECT_FALSE(Exists(0x4203, MDL_STREAM_COLLISION));
    EXPECT_TRUE(MdlLogLines().empty());
}

TEST_F(MdlDecompTest, ImpostorStreamsOfTypeFiveInOneCallOrTwo) {
    // One call.
    EXPECT_EQ(Bloat(0x4301, "packed-type5"), 1u);
    EXPECT_EQ(RiffGetType(5, Stream(0x4301, MDL_STREAM_BLOATED_MODEL).data()), 5u);
    const std::vector<uint8_t> one = Stream(0x4301, MDL_STREAM_UI_IMAGE);
    const std::vector<uint8_t> twelve = Stream(0x4301, MDL_STREAM_UI_IMPOSTOR);
    EXPECT_EQ(std::string(one.begin(), one.end()), "IMPOSTOR-1");
    EXPECT_EQ(std::string(twelve.begin(), twelve.end()), "IMPOSTOR-12");

    // Two calls: the first writes streams 2 and 11 and keeps the state.
    const std::vector<uint8_t> packed = MdlFixtureBytes("packed-type5.pk");
    MdlBloatState* state = nullptr;
    EXPECT_EQ(MdlBloat(0x4302, uint32_t(packed.size()), packed.data(), &state), 1u);
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(Exists(0x4302, MDL_STREAM_BLOATED_MODEL));
    EXPECT_TRUE(Exists(0x4302, MDL_STREAM_COLLISION));
    EXPECT_FALSE(Exists(0x4302, MDL_STREAM_UI_IMAGE));
    EXPECT_EQ(MdlBloat(0x4302, 0, nullptr, &state), 1u);
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(Stream(0x4302, MDL_STREAM_UI_IMAGE), one);
    EXPECT_EQ(Stream(0x4302, MDL_STREAM_UI_IMPOSTOR), twelve);

    // Without chunk 4003 neither impostor stream is written.
    EXPECT_EQ(Bloat(0x4303, "packed-type5-no-impostor"), 1u);
    EXPECT_FALSE(Exists(0x4303, MDL_STREAM_UI_IMAGE));
    EXPECT_FALSE(Exists(0x4303, MDL_STREAM_UI_IMPOSTOR));

    // The unpacker alone reads stream 0.
    Put(0x4304, MdlFixtureBytes("packed-type5.pk"), MDL_STREAM_PACKED_MODEL);
    EXPECT_EQ(IMdlDecompUnpackUiImpostor(0x4304), 1u);
    EXPECT_EQ(Stream(0x4304, MDL_STREAM_UI_IMAGE), one);
    EXPECT_EQ(Stream(0x4304, MDL_STREAM_UI_IMPOSTOR), twelve);
    EXPECT_EQ(IMdlDecompUnpackUiImpostor(0x4305), 0u);  // no stream 0
}

TEST(MdlDecompCodes, DeltaDeltaTimes) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t previous, before;
        uint32_t ok, value;
    };
    const Case cases[] = {
        // Times 0, 10, 20, 30 from magnitudes 0 (+), 10 (+), 0 (+), 0 (+).
        {{0x40}, 0, 0, 1, 0},
        {{0x4A}, 0, 0, 1, 10},
        {{0x40}, 10, 0, 1, 20},
        {{0x40}, 20, 10, 1, 30},
        {{0x00}, 20, 10, 1, 30},  // magnitude 0 subtracted
        {{0x0F}, 20, 10, 0, 0},   // 20 + 10 - 15 = 15 is below 20
        // 0x12345678: bits 0-5 0x38, 6-12 0x59, 13-19 0x22, 20-26 0x23, 27-31 2.
        {{0xF8, 0xD9, 0xA2, 0xA3, 0x02}, 0, 0, 1, 0x12345678},
        {{0x80}, 0, 0, 0, 0},                          // byte 1 missing
        {{0xC0, 0x80, 0x80, 0x80}, 0, 0, 0, 0},        // byte 4 missing
        {{0xC0, 0x80, 0x80, 0x80, 0x20}, 0, 0, 0, 0},  // byte 4 of 32
        {{}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const uint8_t* cursor = c.bytes.data();
        const uint8_t* end = c.bytes.data() + c.bytes.size();
        uint32_t v = 0xDEAD;
        EXPECT_EQ(ExpandUnsignedDeltaDeltaVLEToDword(&cursor, end, &v, c.previous, c.before), c.ok)
            << c.bytes.size();
        if (c.ok) {
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(cursor, end);
        }
    }
}

TEST_F(MdlDecompTest, DeltaDeltaErrorsAreLoggedWithTheirLevel) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {{0x0F},
         {u"ExpandUnsignedDeltaDeltaVLEToDword() decomp error 15 20 10 15",
          u"ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(5)"}},
        {{0x80}, {u"ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(0)"}},
        {{0x80, 0x80}, {u"ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(1)"}},
        {{0x80, 0x80, 0x80}, {u"ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(2)"}},
        {{0x80, 0x80, 0x80, 0x80}, {u"ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(3)"}},
        {{0x80, 0x80, 0x80, 0x80, 0x20},
         {u"ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(4)"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        MdlLogLines().clear();
        const uint8_t* cursor = c.bytes.data();
        uint32_t v = 0;
        EXPECT_EQ(ExpandUnsignedDeltaDeltaVLEToDword(&cursor, cursor + c.bytes.size(), &v, 20, 10),
                  0u);
        EXPECT_EQ(Texts(), c.lines);
    }
}

TEST_F(MdlDecompTest, SignedDeltaWords) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint16_t previous;
        uint32_t ok;
        uint16_t value;
        const char16_t* line;
    };
    const Case cases[] = {
        {{0x41}, 0, 1, 0xFFFF, nullptr},            // subtract 1 from 0
        {{0x05}, 0xFFFE, 1, 0x0003, nullptr},       // add 5, modulo 65536
        {{0x81, 0x01}, 0, 1, 65, nullptr},          // 1 + (1 << 6)
        {{0xC0, 0x80, 0x07}, 0, 1, 8192, nullptr},  // subtract 7 << 13 = 57344
        {{}, 0, 0, 0, u"ExpandSignedDeltaVLEToWord() parse error lvl(0)"},
        {{0x80}, 0, 0, 0, u"ExpandSignedDeltaVLEToWord() parse error lvl(1)"},
        {{0x80, 0x80}, 0, 0, 0, u"ExpandSignedDeltaVLEToWord() parse error lvl(2)"},
        {{0x80, 0x80, 0x08}, 0, 0, 0, u"ExpandSignedDeltaVLEToWord() parse error lvl(3)"},
    };
    for (const Case& c : cases) {
        MdlLogLines().clear();
        const uint8_t* cursor = c.bytes.data();
        uint16_t v = 0;
        EXPECT_EQ(ExpandSignedDeltaVLEToWord(&cursor, cursor + c.bytes.size(), &v, c.previous),
                  c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
        std::vector<std::u16string> want;
        if (c.line) want.push_back(c.line);
        EXPECT_EQ(Texts(), want);
    }
}

TEST(MdlDecompCodes, AnglesGiveQuaternions) {
    // Expected values computed apart in Python from the matrix product
    // Ma(a0) Mb(a1) Mc(a2), ai = wi * 2pi / 65535 - pi (tools/mdlbuild/mdlpack.py).
    struct Case {
        uint16_t w[3];
        float q[4];
    };
    const Case cases[] = {
        {{0x7FFF, 0x7FFF, 0x7FFF}, {-0.0000240f, -0.0000240f, -0.0000240f, 1.0f}},
        {{0x0000, 0x8000, 0xFFFF}, {0.0f, 1.0f, 0.0f, 0.0000240f}},
        {{0x4000, 0x1234, 0xC000}, {0.3768368f, -0.5983351f, -0.3767794f, 0.5983531f}},
        {{0x7FFF, 0x3FFF, 0x0001}, {0.7071322f, 0.0000170f, 0.7070814f, -0.0000169f}},
        {{0x7FFF, 0x7FFF, 0x0000}, {0.0000240f, -0.0000240f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        float q[4];
        MdlDecompAnglesToQuat(c.w[0], c.w[1], c.w[2], q);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(q[k], c.q[k], 2e-6) << c.w[0] << " " << k;
    }
}

TEST(MdlDecompCodes, PackedNormals) {
    struct Case {
        uint16_t a, b;
        uint32_t ok;
        float x, y, z;
    };
    const Case cases[] = {
        {0x7FFF, 0x3FFF, 1, 0, 0, 1},
        {0x7FFF, 0xBFFF, 1, 0, 0, -1},
        // a = 0xFFFF: x = 65535 / 32767.5 - 1 = 1; y = -1 + 0: z = sqrt(1 - min(1, 1)) = 0.
        {0xFFFF, 0x3FFF, 1, 1, 0, 0},
        // x^2 + y^2 = 2: not a packed unit vector.
        {0x0000, 0x0000, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t packed[4];
        ByteStore16(packed, c.a);
        ByteStore16(packed + 2, c.b);
        float v[3];
        EXPECT_EQ(MdlDecompNormal(1, packed, v), c.ok);
        if (!c.ok) continue;
        EXPECT_NEAR(v[0], c.x, 1e-4);
        EXPECT_NEAR(v[1], c.y, 1e-4);
        EXPECT_NEAR(v[2], c.z, 1e-2);
    }
}

// A flat grid reduces a great deal under a generous error limit; a second
// level that comes out the size of the first is not stored.
TEST(MdlDecompLod, ReducedListsAreKeptOnlyWhenSmaller) {
    const uint32_t n = 5;
    const GrFvfCode fvf = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEX0;
    const uint32_t stride = GrFvfGetStride(fvf);
    std::vector<float> v;
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x)
            v.insert(v.end(), {float(x), float(y), 0, 0, 0, -1, x / 4.0f, y / 4.0f});
    ASSERT_EQ(stride, 32u);
    std::vector<uint16_t> ix;
    for (uint32_t y = 0; y + 1 < n; ++y)
        for (uint32_t x = 0; x + 1 < n; ++x) {
            uint16_t a = uint16_t(y * n + x);
            ix.insert(ix.end(), {a, uint16_t(a + 1), uint16_t(a + n + 1), a, uint16_t(a + n + 1),
                                 uint16_t(a + n)});
        }
    Array<uint16_t> lod1, lod2;
    uint32_t c1 = 0, c2 = 0;
    MdlDecompMeshLod(n * n, fvf, 1000.0f, 1000.0f, stride, v.data(), uint32_t(ix.size()), ix.data(),
                     &lod1, &lod2, &c1, &c2, 0, nullptr);
    EXPECT_LT(double(c1), 0.9 * ix.size());
    EXPECT_EQ(c1, lod1.Count());
    EXPECT_EQ(c1 % 3, 0u);
    for (uint16_t i : lod1) EXPECT_LT(i, n * n);
    EXPECT_EQ(c2, c1);  // the same limit: the first list serves for both
    EXPECT_TRUE(lod2.Empty());

    // No limits: no lists.
    MdlDecompMeshLod(n * n, fvf, 0.0f, 0.0f, stride, v.data(), uint32_t(ix.size()), ix.data(),
                     &lod1, &lod2, &c1, &c2, 0, nullptr);
    EXPECT_EQ(c1, ix.size());
    EXPECT_EQ(c2, ix.size());
    EXPECT_TRUE(lod1.Empty());
}

// A (0x3001) names B and C; B names A back (a cycle) and D; C's signature
// differs. Sequences (id: tags): A 5:2, 8:1; B 5:1, 6:3; D 4:1, 6:1.
TEST_F(MdlDecompTest, SkeletonsCombineOnceEachAndLowerSourcesWin) {
    EXPECT_EQ(Bloat(0x3004, "combine-d"), 1u);
    EXPECT_EQ(Bloat(0x3003, "combine-c"), 1u);
    MdlLogLines().clear();
    // A is not expanded yet when B is: it is skipped with its message.
    EXPECT_EQ(Bloat(0x3002, "combine-b"), 1u);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"MdlBloat: unable to find anim file 0x3001",
                                                    u"failed to combine skeleton 0x003001"}));
    MdlLogLines().clear();
    EXPECT_EQ(Bloat(0x3001, "combine-a"), 1u);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"MdlBloat: Model signatures differ",
                                                    u"failed to combine skeleton 0x003003"}));
    const std::vector<uint8_t> s2 = Stream(0x3001, MDL_STREAM_BLOATED_MODEL);
    // Chunk 4008: B, then D (found through B's list).
    MdlNameList names;
    const std::vector<uint8_t> list = Chunk(s2, 4008);
    ASSERT_EQ(MdlNameListRead(list.data(), uint32_t(list.size()), &names), 2u);
    EXPECT_EQ(FileNameToId(names.names[0]), 0x3002u);
    EXPECT_EQ(FileNameToId(names.names[1]), 0x3004u);
    MemFree(names.names);

    // Sorted by id then source: D4 (source 2), A5 (0) over B5, B6 (1) over
    // D6, A8 (0). Tags follow in that order: D4's tick 20; A5's 0, 1; B6's
    // 11, 12, 13; A8's 2.
    const std::vector<uint8_t> skel = Chunk(s2, 4001);
    ASSERT_GE(skel.size(), 88u);
    ByteReader r(skel.data(), skel.size());
    r.Skip(24);
    EXPECT_EQ(r.U32(), 4u);  // sequence count
    r.Seek(60);
    EXPECT_EQ(r.U16(), 7u);  // tag count
    MdlSkeletonSource layout;
    ASSERT_EQ(PartialSkeleton(skel.data(), skel.data() + skel.size(), &layout), 1u);
    const uint32_t ticks[7] = {20, 0, 1, 11, 12, 13, 2};
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(ByteLoad32(layout.tagTicks + 4 * i), ticks[i]) << i;
        EXPECT_EQ(layout.tagValues[i], ticks[i]) << i;
    }
    struct Seq {
        uint8_t source;
        uint32_t id;
        uint8_t first, end;
    };
    const Seq want[4] = {{2, 4, 0, 1}, {0, 5, 1, 3}, {1, 6, 3, 6}, {0, 8, 6, 7}};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint8_t* q = layout.sequences + 23 * i;
        EXPECT_EQ(q[0], want[i].source) << i;
        EXPECT_EQ(ByteLoad32(q + 1), want[i].id) << i;
        EXPECT_EQ(q[13], want[i].first) << i;
        EXPECT_EQ(q[14], want[i].end) << i;
        EXPECT_EQ(ByteLoad32(q + 15), want[i].id) << i;  // the sequence word
    }
}

TEST_F(MdlDecompTest, CombinedTagsPastTheEightBitFieldsFailTheSkeleton) {
    EXPECT_EQ(Bloat(0x3012, "combine-many-b"), 1u);
    MdlLogLines().clear();
    EXPECT_EQ(Bloat(0x3011, "combine-many-a"), 0u);
    const std::vector<std::u16string> errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(StartsWith(errors[0], u"Model Decomp failed on '0x003011' chunk 3001 size "));
    const std::vector<uint8_t> s2 = Stream(0x3011, MDL_STREAM_BLOATED_MODEL);
    EXPECT_TRUE(Chunk(s2, 4001).empty());
    EXPECT_TRUE(Chunk(s2, 4008).empty());
    EXPECT_FALSE(Chunk(s2, 4000).empty());
}

TEST(MdlDecompLayout, PartialSkeletonRefusesTruncationAndTrailingBytes) {
    // An expanded skeleton with one bone without keys, one sequence of one tag.
    Array<uint8_t> chunk;
    ByteWriter w(&chunk);
    w.Zeros(88);
    w.Bytes("0123456789abcdef", 16);  // bone record
    w.Zeros(6);                       // no keys
    w.U32(5);                         // tag tick
    w.U8(9);                          // tag value
    w.U8(0);                          // sequence: source, id, start, end
    w.U32(3);
    w.U32(0);
    w.U32(10);
    w.U8(0);
    w.U8(1);
    w.U32(0);
    w.U32(0);
    uint8_t* h = chunk.Data();
    ByteStore32(h + 24, 1);
    ByteStore32(h + 44, 1);
    ByteStore16(h + 60, 1);
    MdlSkeletonSource s;
    ASSERT_EQ(PartialSkeleton(chunk.Data(), chunk.Data() + chunk.Count(), &s), 1u);
    EXPECT_EQ(s.tagCount, 1u);
    EXPECT_EQ(s.sequenceCount, 1u);
    EXPECT_EQ(s.sequences, chunk.Data() + 88 + 22 + 5);
    EXPECT_EQ(PartialSkeleton(chunk.Data(), chunk.Data() + chunk.Count() - 1, &s), 0u);
    chunk.Append(0);
    EXPECT_EQ(PartialSkeleton(chunk.Data(), chunk.Data() + chunk.Count(), &s), 0u);
    chunk.SetCount(chunk.Count() - 1);
    // A sequence whose tags run past the table.
    chunk[chunk.Count() - 9] = 2;
    EXPECT_EQ(PartialSkeleton(chunk.Data(), chunk.Data() + chunk.Count(), &s), 0u);
}

}  // namespace
