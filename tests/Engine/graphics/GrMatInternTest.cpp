// Interned texture sets, constant-name lists and programs; the state word.

#include <gtest/gtest.h>

#include <cstring>

#include "Engine/graphics/GrMatIntern.h"
#include "GrTestUtil.h"

namespace {

// A texture stand-in: an id object of type 11 whose readiness tests set.
class FakeTexture final : public GrIdObject {
public:
    FakeTexture() : GrIdObject(GR_ID_TEXTURE) {}
    uint32_t ready = 1;
};

// Counts the readiness questions, which lets a test see where a set stopped asking.
uint32_t g_asked = 0;
uint32_t g_generation = 0;
uint32_t g_idOffset = 0;
uint32_t FakeReady(GrIdObject* t) {
    ++g_asked;
    return static_cast<FakeTexture*>(t)->ready;
}
// Depends on ids being given out from 1 in order of creation: SetUp makes tex[1] second, so it has
// id 2 and is the one reported as a cube.
uint32_t FakeKind(GrIdObject* t) { return t->Id() == 2 ? 2 : 0; }
uint32_t FakeId(GrIdObject* t) { return t->Id() + g_idOffset; }
uint32_t FakeGeneration() { return g_generation; }
const GrTexSetTextureOps kFakeOps = {FakeReady, FakeKind, FakeId, FakeGeneration};

class GrMatInternTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        GrMatInternInit();
        GrTexSetSetTextureOps(&kFakeOps);
        // These are globals and would otherwise carry values over from the test before.
        g_asked = g_generation = g_idOffset = 0;
        for (auto*& t : tex) {
            t = new FakeTexture;
            // The test's own reference. It is the 1 that remains in the counts below after the
            // sets are gone.
            t->AddRef();
        }
    }
    void TearDown() override {
        // The tables are shut down while the textures still exist, because a set that a test
        // leaves behind, such as s4 below, refers to them.
        GrMatInternShutdown();
        for (auto* t : tex) t->Release();
        GrTest::TearDown();
    }
    FakeTexture* tex[4] = {};
};

TEST_F(GrMatInternTest, TextureSetsAreSharedByContentAndOrder) {
    GrIdObject* ab[2] = {tex[0], tex[1]};
    GrIdObject* ba[2] = {tex[1], tex[0]};
    GrTexSet* s1 = GrTexSetCreate(2, ab);
    // Creating a set gives the caller no reference. This one AddRef and the one Release further
    // down are enough to free s1, although it was asked for twice.
    s1->AddRef();
    GrTexSet* s2 = GrTexSetCreate(2, ab);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(s1->Id(), 1u);
    GrTexSet* s3 = GrTexSetCreate(2, ba);
    s3->AddRef();
    EXPECT_NE(s3, s1);
    EXPECT_EQ(s3->Id(), 2u);
    // Texture 1 (id 2) is the cube one: bit 1 of the first set, bit 0 of the second.
    EXPECT_EQ(s1->cubeMask, 0x2u);
    EXPECT_EQ(s3->cubeMask, 0x1u);
    // The set holds one reference per texture; the duplicate gave its own back.
    EXPECT_EQ(tex[0]->RefCount(), 3u);

    // Ids follow the generation lazily.
    uint32_t n;
    const uint32_t* ids;
    // tex[0] would now report 101, but the generation is still 0, so the set answers with the 1 it
    // stored earlier. Raising the generation makes the next query, here by set id, fetch the ids
    // again.
    g_idOffset = 100;
    GrTexSetGetIds(s1, &n, &ids);
    EXPECT_EQ(ids[0], 1u);
    g_generation = 1;
    DdiTextureSetGetTextures(s1->Id(), &n, &ids);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(ids[0], 101u);
    EXPECT_EQ(ids[1], 102u);

    // s3 is released first and s1 last, which makes id 1 the most recently freed one when s4 is
    // created. tex[0] goes from 3 references to 2 and then to 1.
    s3->Release();
    EXPECT_EQ(tex[0]->RefCount(), 2u);
    s1->Release();
    EXPECT_EQ(tex[0]->RefCount(), 1u);
    // A released set left its table: the same textures give a new set.
    GrTexSet* s4 = GrTexSetCreate(2, ab);
    EXPECT_EQ(s4->Id(), 1u);  // the most recently freed id
}

TEST_F(GrMatInternTest, ReadinessStopsAtTheFirstTextureNotReady) {
    GrIdObject* all[4] = {tex[0], tex[1], tex[2], tex[3]};
    // The set asks textures 0, 1 and 2 and stops there, giving three questions; tex[3] is not
    // asked. The negative answer is not stored, so the set can become ready on a later call.
    tex[2]->ready = 0;
    GrTexSet* s = GrTexSetCreate(4, all);
    EXPECT_EQ(GrTexSetIsReady(s), 0u);
    EXPECT_EQ(g_asked, 3u);
    tex[2]->ready = 1;
    EXPECT_EQ(GrTexSetIsReady(s), 1u);
    g_asked = 0;
    tex[2]->ready = 0;  // never cleared once set
    EXPECT_EQ(GrTexSetIsReady(s), 1u);
    EXPECT_EQ(g_asked, 0u);
}

TEST_F(GrMatInternTest, ConstantListsJoinNamesForTheHashButCompareThemApart) {
    const char* a[2] = {"a", "bc"};
    const char* b[2] = {"ab", "c"};
    // Both lists join to "abc". Equal hashes are therefore no proof of equal lists, and the lookup
    // has to compare name by name to keep them apart.
    EXPECT_EQ(GrConstListHash(2, a), GrConstListHash(2, b));
    GrConstList* la = GrMatConstNamesCreate(2, a);
    GrConstList* lb = GrMatConstNamesCreate(2, b);
    EXPECT_NE(la, lb);
    // A separate buffer has another address than the literal, so finding la again shows that names
    // are compared by content and not by pointer.
    char copy[3] = "bc";
    const char* a2[2] = {"a", copy};
    EXPECT_EQ(GrMatConstNamesCreate(2, a2), la);
    EXPECT_NE(la->names[1], copy);  // the strings are copied
}

TEST_F(GrMatInternTest, ProgramsAreSharedByKindAndBytes) {
    const uint32_t code[3] = {0xFFFF0101u, 7, 0x0000FFFFu};
    const char* names[1] = {"c0"};
    GrConstList* list = GrMatConstNamesCreate(1, names);
    GrProgram* pixel = GrMatProgramIntern(0, 12, code, list);
    GrProgram* vertex = GrMatProgramIntern(1, 12, code, nullptr);
    EXPECT_NE(pixel, vertex);
    EXPECT_EQ(pixel->Type(), GR_ID_PIXEL_PROGRAM);
    EXPECT_EQ(vertex->Type(), GR_ID_VERTEX_PROGRAM);
    EXPECT_EQ(pixel->Id(), 1u);
    EXPECT_EQ(vertex->Id(), 1u);
    // Names are not part of the key: the same kind and bytes find the first program even with no
    // list. The length is part of it, so the first 8 of the same bytes make another program.
    EXPECT_EQ(GrMatProgramIntern(0, 12, code, nullptr), pixel);
    EXPECT_NE(GrMatProgramIntern(0, 8, code, nullptr), pixel);
    // The one reference is the pixel program's; finding that program again added none.
    EXPECT_EQ(list->RefCount(), 1u);

    uint32_t bytes, count;
    const uint8_t* tokens;
    const char* const* got;
    GrMatProgramGetCode(pixel, &bytes, &tokens, &count, &got);
    EXPECT_EQ(bytes, 12u);
    EXPECT_EQ(std::memcmp(tokens, code, 12), 0);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(got[0], "c0");
    // The variables still hold the pixel program's answer, so this also shows that a program
    // without names resets both outputs.
    GrMatProgramGetCode(vertex, &bytes, &tokens, &count, &got);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(got, nullptr);
}

// Two choices are made in order. Bit 7 gives 0x10, else bit 21 gives 0x8, else 0x4. Then the first
// set bit of 20, 21, 22 and 16 gives 0x800000, 0x1000000, 0x2000000 or 0x10000. The other listed
// bits add up independently: flags 0x80 with blend 1 make 0x10 + 0x2000 = 0x2010.
TEST(GrMatTranslateFlags, BuildsTheStateWord) {
    struct Case {
        uint32_t flags, blend, word;
    } cases[] = {
        {0x80, 1, 0x2010},
        {0x400, 0, 0x4 | 0x800 | 0x20000000},
        {0x0, 0, 0x4},
        {0x200000, 0, 0x8 | 0x1000000},                      // bit 21 gives both of its bits
        {0x80 | 0x200000, 0, 0x10 | 0x1000000},              // bit 7 wins the first choice
        {0x100000 | 0x400000 | 0x10000, 0, 0x4 | 0x800000},  // first of 20, 21, 22, 16
        {0x400000 | 0x10000, 0, 0x4 | 0x2000000},
        {0x10000, 0, 0x4 | 0x10000},
        {0x1 | 0x8 | 0x10 | 0x20 | 0x40, 0, 0x4 | 0x2 | 0x20 | 0x40 | 0x80 | 0x100},
        {0x1000000 | 0x800000 | 0x8000, 2, 0x4 | 0x80000 | 0x20000 | 0x8000 | 0x20000000},
        {0x2 | 0x4 | 0x100 | 0x200, 0, 0x4},  // unlisted bits do nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrMatTranslateFlags(c.flags, c.blend), c.word) << std::hex << c.flags;
}

}  // namespace
