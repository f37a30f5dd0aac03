/*
 * Exercises vertex conversion between layouts described by a bit code, from the stride a code
 * gives up to skinning, plane distances and texture coordinate transforms. Vertices are built as
 * raw bytes, so an offset is the sum of the sizes of the elements placed before it. One test
 * drives a table of registered converters with random vertices and demands the same bytes from the
 * dedicated, the generic and the ConvertFvf route. That only proves agreement, so the tests after
 * it pin actual values worked by hand. The last test checks that forbidden combinations end the
 * process with a given message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Engine/graphics/GrFvf.h"

namespace {

class GrFvfTest : public testing::Test {
protected:
    // Runs before each test, so within one process the registration has to bear being repeated.
    void SetUp() override { GrFvfRegisterConverters(); }
};

// Copies n floats to byte offset at. There is no bounds check: the caller sizes v for at + 4 * n
// bytes.
void Put(std::vector<uint8_t>& v, uint32_t at, const float* f, uint32_t n) {
    std::memcpy(v.data() + at, f, 4 * n);
}
// Copying the bytes out avoids reading a float through a pointer into byte storage, with its
// aliasing and alignment rules.
float GetF(const std::vector<uint8_t>& v, uint32_t at) {
    float f;
    std::memcpy(&f, v.data() + at, 4);
    return f;
}
uint32_t GetU(const std::vector<uint8_t>& v, uint32_t at) {
    uint32_t u;
    std::memcpy(&u, v.data() + at, 4);
    return u;
}

// A code's stride is the plain sum of its elements, without padding. 0x337 holds P, I, N, T, B and
// two texture sets: 12 + 4 + 12 + 12 + 12 + 16 = 68.
TEST_F(GrFvfTest, StridesCountEveryElementBit) {
    // P 12, I 4, N 12, C 4, T 12, B 12, K 12, each texture set 8.
    const uint32_t cases[][2] = {
        {0x000, 0},
        {0x001, 12},
        {0x003, 16},
        {0x105, 32},
        {0x109, 24},
        {0x135, 56},
        {0x337, 68},
        {0xF37, 84},
        {0xF41, 56},
        {0xF43, 60},
        {0x081, 12},  // bit 7 carries nothing
        {0xFF7F, 12 + 4 + 12 + 4 + 12 + 12 + 12 + 64},
    };
    for (auto& c : cases) EXPECT_EQ(GrFvfGetStride(c[0]), c[1]) << std::hex << c[0];
    struct Make {
        uint32_t normal, sets, matrices, code, stride;
    };
    // One matrix needs no index element, two do: {1, 0, 1} gives 0x005 without bit 0x002, while
    // {0, 0, 2} gives 0x003 and four more bytes.
    const Make makes[] = {{1, 2, 1, 0x305, 40}, {0, 0, 2, 0x003, 16}, {1, 0, 1, 0x005, 24}};
    for (auto& m : makes) {
        GrFvfCode code = 0;
        uint32_t stride = 0;
        GrFvfMake(m.normal, m.sets, m.matrices, &code, &stride);
        EXPECT_EQ(code, m.code);
        EXPECT_EQ(stride, m.stride);
    }
}

// The first component lands in bits 16 to 23, the second in 8 to 15, the third in the low byte,
// and the top byte stays 0. The factor just under one half keeps 1 in range: 0.99999952 x 256
// floors to 255, where an exact half would give 256 and overflow the byte. Zero gives 128, or
// 0x80.
TEST_F(GrFvfTest, PackedVectors) {
    // Byte = floor((c x 0.49999952 + 0.5) x 256), computed in Python from the
    // float bit pattern of c x 0.49999952 + 1.5.
    struct Case {
        float v[3];
        uint32_t packed;
    };
    const Case cases[] = {{{1, 0, -1}, 0x00FF8000u},
                          {{0, 0, 0}, 0x00808080u},
                          {{0, 0, 1}, 0x008080FFu},
                          {{-1, -1, -1}, 0x00000000u}};
    for (const Case& c : cases) EXPECT_EQ(GrFvfPackVector(c.v), c.packed);
}

// The registered keys: {destination, source, transform}.
const uint32_t kKeys[44][3] = {
    {0x001, 0x005, 0}, {0x005, 0x001, 0}, {0x005, 0x007, 1}, {0x101, 0x105, 0}, {0x105, 0x101, 0},
    {0x105, 0x105, 1}, {0x101, 0x103, 1}, {0x105, 0x107, 1}, {0x301, 0x305, 0}, {0x305, 0x301, 0},
    {0x305, 0x305, 1}, {0x305, 0x307, 1}, {0x701, 0x705, 0}, {0x705, 0x701, 0}, {0x705, 0x705, 1},
    {0x705, 0x707, 1}, {0xF01, 0xF05, 0}, {0xF05, 0xF01, 0}, {0xF05, 0xF05, 1}, {0xF05, 0xF07, 1},
    {0x005, 0x105, 0}, {0x005, 0x305, 0}, {0x005, 0x705, 0}, {0x005, 0xF05, 0}, {0x005, 0x107, 1},
    {0x005, 0x307, 1}, {0x005, 0x707, 1}, {0x005, 0xF07, 1}, {0x705, 0x105, 0}, {0x705, 0x305, 0},
    {0x105, 0x305, 0}, {0x705, 0x105, 1}, {0x705, 0x305, 1}, {0x105, 0x305, 1}, {0x141, 0x135, 0},
    {0x341, 0x335, 0}, {0x341, 0x337, 1}, {0x343, 0x337, 0}, {0x741, 0x735, 0}, {0x741, 0x737, 1},
    {0x743, 0x737, 0}, {0xF41, 0xF37, 1}, {0xF43, 0xF37, 0}, {0xF41, 0xF35, 0},
};

TEST_F(GrFvfTest, EveryDedicatedConverterMatchesTheGenericPath) {
    // The fixed seed makes a failure repeatable. The draws run on from key to key, so adding or
    // moving a row in kKeys changes the data of the rows after it.
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const uint32_t kMatrices = 5, kCount = 7;
    GrTransform matrices[kMatrices];
    for (GrTransform& m : matrices) {
        for (auto& row : m.rows)
            for (float& v : row) v = unit(rng) * 3.0f;
        m.flags = 7;
    }
    // In these rows a transform of 1 goes with a destination that has no index, and a source index
    // that the destination lacks goes with a transform of 1. The last test shows both rules being
    // enforced.
    for (auto& key : kKeys) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << key[0] << " <- " << key[1] << " t" << key[2]);
        FvfConverterRegistration* c = GrFvfFindConverter(key[0], key[1], key[2]);
        ASSERT_NE(c, nullptr);
        uint32_t ss = GrFvfGetStride(key[1]), ds = GrFvfGetStride(key[0]);
        std::vector<uint8_t> src(ss * kCount);
        for (uint32_t at = 0; at < src.size(); at += 4) {
            float f = unit(rng);
            std::memcpy(&src[at], &f, 4);
        }
        if (key[1] & GR_FVF_MATRIX_INDEX) {
            // Index words with junk above the low byte, which alone selects.
            for (uint32_t v = 0; v < kCount; ++v) {
                uint32_t word = (rng() & 0xFFFFFF00u) | (v % kMatrices);
                // The index follows the 12-byte position directly. The remainder keeps it inside
                // the five matrices, so vertices 5 and 6 use matrices 0 and 1 again.
                std::memcpy(&src[v * ss + 12], &word, 4);
            }
        }
        // Both outputs start from different junk, so every byte must be written.
        std::vector<uint8_t> dedicated(ds * kCount, 0xAB), generic(ds * kCount, 0xCD);
        // The second argument is the end of the destination, one past its last byte.
        c->Convert(dedicated.data(), dedicated.data() + dedicated.size(), src.data(), kCount,
                   matrices);
        GrFvfConvertGeneric(generic.data(), key[0], src.data(), key[1], kCount, matrices, key[2]);
        // The comparison is by bytes, without tolerance. A dedicated converter that sums its
        // products in another order can round differently and fail here although its result is
        // numerically close.
        EXPECT_EQ(dedicated, generic);
        // ConvertFvf reaches the same result for the key (at vertex 2 of a larger array).
        std::vector<uint8_t> viaConvert(ds * (kCount + 2), 0xEE);
        ConvertFvf(viaConvert.data(), 2, key[0], src.data(), key[1], kCount, matrices, key[2]);
        EXPECT_TRUE(std::equal(generic.begin(), generic.end(), viaConvert.begin() + 2 * ds));
        // The destination position counts vertices, not bytes, so output starts at 2 * ds and ends
        // exactly at the end of the array. Byte 0 belongs to vertex 0 and must keep its filler.
        EXPECT_EQ(viaConvert[0], 0xEE);
    }
    // A count of 0 writes nothing and passes the end check.
    uint8_t untouched = 0x5A;
    // The null source is acceptable because no vertex is read.
    ConvertFvf(&untouched, 0, 0x105, nullptr, 0x107, 0, matrices, 0);
    EXPECT_EQ(untouched, 0x5A);
}

// The index word 0x103 is 259 as a whole, far past the four matrices, so only its low byte 3 gives
// a valid choice. The normal is scaled but not moved, and its length is not restored to 1.
TEST_F(GrFvfTest, SkinningUsesTheMatrixOfTheIndexLowByte) {
    // 0x107 -> 0x105 without transform asked: dropping the index skins.
    // Matrix 3 scales by 2 and moves by (10, 20, 30): (1, 2, 3) -> (12, 24, 36),
    // normal (0, 1, 0) -> (0, 2, 0); U0 copied.
    GrTransform m[4] = {};
    m[3] = {{{2, 0, 0, 10}, {0, 2, 0, 20}, {0, 0, 2, 30}}, 2};
    std::vector<uint8_t> src(36), dst(32);
    const float p[3] = {1, 2, 3}, n[3] = {0, 1, 0}, uv[2] = {0.25f, 0.75f};
    Put(src, 0, p, 3);
    const uint32_t index = 0x00000103;
    std::memcpy(&src[12], &index, 4);
    Put(src, 16, n, 3);
    Put(src, 28, uv, 2);
    ConvertFvf(dst.data(), 0, 0x105, src.data(), 0x107, 1, m, 0);
    const float expect[8] = {12, 24, 36, 0, 2, 0, 0.25f, 0.75f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(GetF(dst, 4 * i), expect[i]) << i;
}

// Neither pair of codes here is in kKeys. The outputs start as 0xFF bytes, so an expected zero
// proves that the converter wrote it. Null matrices are enough since no transform is asked and
// neither source has an index.
TEST_F(GrFvfTest, GenericPathFillsMissingElements) {
    // 0x009 -> 0x105: position copied, normal zero, colour dropped, U0 zero.
    std::vector<uint8_t> src(16), dst(32, 0xFF);
    const float p[3] = {4, 5, 6};
    Put(src, 0, p, 3);
    const uint32_t colour = 0x80112233;
    std::memcpy(&src[12], &colour, 4);
    ConvertFvf(dst.data(), 0, 0x105, src.data(), 0x009, 1, nullptr, 0);
    const float expect[8] = {4, 5, 6, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(GetF(dst, 4 * i), expect[i]) << i;

    // 0x135 -> 0x143: index written as 0, basis packed from N, T, B.
    std::vector<uint8_t> tb(56), out(36, 0xFF);
    const float pos[3] = {1, 2, 3}, nn[3] = {1, 0, -1}, tt[3] = {0, 0, 1}, bb[3] = {-1, -1, -1},
                u0[2] = {0.5f, 0.125f};
    Put(tb, 0, pos, 3);
    Put(tb, 12, nn, 3);
    Put(tb, 24, tt, 3);
    Put(tb, 36, bb, 3);
    Put(tb, 48, u0, 2);
    ConvertFvf(out.data(), 0, 0x143, tb.data(), 0x135, 1, nullptr, 0);
    EXPECT_EQ(GetF(out, 8), 3.0f);
    EXPECT_EQ(GetU(out, 12), 0u);
    // In 0x143 the index takes bytes 12 to 15, then the packed normal, tangent and binormal take
    // one word each at 16, 20 and 24, which puts U0 at 28.
    EXPECT_EQ(GetU(out, 16), 0x00FF8000u);
    EXPECT_EQ(GetU(out, 20), 0x008080FFu);
    EXPECT_EQ(GetU(out, 24), 0x00000000u);
    EXPECT_EQ(GetF(out, 28), 0.5f);
    EXPECT_EQ(GetF(out, 32), 0.125f);
}

TEST_F(GrFvfTest, PlaneDistancesAndTextureTransforms) {
    // 0x003: the whole index word 0x100 picks plane 256 (not plane 0).
    std::vector<float> planes(257 * 4, 0.0f);
    planes[0] = 1;            // plane 0: x
    planes[256 * 4 + 1] = 2;  // plane 256: 2y + 1
    planes[256 * 4 + 3] = 1;
    std::vector<uint8_t> v(32);
    const float p0[3] = {3, 4, 5}, p1[3] = {6, 7, 8};
    Put(v, 0, p0, 3);
    Put(v, 16, p1, 3);
    const uint32_t i0 = 0, i1 = 0x100;
    std::memcpy(&v[12], &i0, 4);
    std::memcpy(&v[28], &i1, 4);
    float out[2];
    auto* pl = reinterpret_cast<const float(*)[4]>(planes.data());
    // A plane is four floats, and the distance is the dot product with the first three plus the
    // fourth. Vertex 1 is (6, 7, 8), so plane 256 gives 2 x 7 + 1 = 15.
    DdiVertexPlaneDistances(out, v.data(), 0x003, 2, pl);
    EXPECT_EQ(out[0], 3.0f);
    EXPECT_EQ(out[1], 15.0f);

    // Texture set 1 of 0x305 (after P, N and set 0: byte 32), three kinds of transform.
    std::vector<uint8_t> t(40);
    const float uv[2] = {2, 3};
    Put(t, 32, uv, 2);
    // The three transforms run in place, each on the result of the one before, so their order
    // matters. With flags 0 only the last column counts: (2, 3) becomes (2.5, 3.25).
    GrTransform move = {{{1, 0, 0, 0.5f}, {0, 1, 0, 0.25f}, {0, 0, 1, 0}}, 0};
    GrFvfTransformTexCoords(t.data(), 0, 0x305, 1, 1, &move);
    EXPECT_EQ(GetF(t, 32), 2.5f);
    EXPECT_EQ(GetF(t, 36), 3.25f);
    // Flag 2 uses the diagonal and the last column: 2 x 2.5 + 1 = 6 and 4 x 3.25 + 0 = 13. The two
    // 9s would show up in the result if they were read.
    GrTransform scale = {{{2, 9, 0, 1}, {9, 4, 0, 0}, {0, 0, 1, 0}}, 2};  // off-diagonal ignored
    GrFvfTransformTexCoords(t.data(), 0, 0x305, 1, 1, &scale);
    EXPECT_EQ(GetF(t, 32), 6.0f);
    EXPECT_EQ(GetF(t, 36), 13.0f);
    // Flag 1 brings in the off-diagonal terms: u = -1 x 13 and v = 1 x 6.
    GrTransform rot = {{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}, 1};
    GrFvfTransformTexCoords(t.data(), 0, 0x305, 1, 1, &rot);
    EXPECT_EQ(GetF(t, 32), -13.0f);
    EXPECT_EQ(GetF(t, 36), 6.0f);
}

// A converter from 0x003 to 0x001 loses the index, yet its key says no transform. Constructing it
// is already fatal, so the empty Convert exists only to make the class concrete.
class CDropsIndex : public FvfConverterRegistration {
public:
    CDropsIndex() : FvfConverterRegistration(0x001, 0x003, 0) {}
    void Convert(void*, void*, const void*, uint32_t, const GrTransform*) override {}
};

TEST_F(GrFvfTest, ProgrammingErrorsAreFatal) {
    uint8_t buf[64] = {};
    GrTransform m[1] = {};
    // EXPECT_DEATH runs its statement in a child process, so the test goes on after each expected
    // end. Here a transform is asked for while the destination 0x003 still holds an index.
    EXPECT_DEATH(ConvertFvf(buf, 0, 0x003, buf, 0x001, 1, m, 1), "cannot keep a matrix index");
    // 0x105 has one texture set, number 0, so set 1 does not exist.
    EXPECT_DEATH(GrFvfTransformTexCoords(buf, 0, 0x105, 1, 1, m), "no such texture set");
    EXPECT_DEATH(CDropsIndex(), "needs a transform");
}

}  // namespace
