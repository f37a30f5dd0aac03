/*
 * Checks the effect-file reader against byte images from the included fixtures: what HmetCheck
 * accepts, what ModelEffectsConvertStages rewrites, how HmetLoad fetches a file by id and what
 * CHmetView reads. Tests copy an image into a vector, patch single words with Put, then hand an
 * Array copy to the code under test, so the vector still holds the state before the call for
 * comparison. Offsets inside an image are relative to the field that stores them, which is why
 * patches go through Target or subtract the field's own position. The HmetTest cases run with a
 * log sink installed; the view test needs none.
 */
#include "Engine/model/MdlHmet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "HmetFixtures.inc"

namespace {

// Kept at namespace scope because the sink is registered as a plain function and has no object to
// store into. The lines outlive a test, so SetUp has to clear them.
std::vector<std::string> g_mdlHmetLines;
void MdlHmetSink(uint32_t, const char16_t* text) {
    std::string s;
    // Narrows each 16-bit unit to one char, which keeps ASCII text intact but drops the upper byte
    // of anything above 0xFF.
    for (const char16_t* p = text; *p; ++p) s += char(*p);
    g_mdlHmetLines.push_back(s);
}

// N is deduced from the array, so the length is exact and zero bytes inside the image do not end
// it.
template <size_t N>
std::vector<uint8_t> Bytes(const uint8_t (&a)[N]) {
    return std::vector<uint8_t>(a, a + N);
}

// Makes a separate copy: later changes to the Array, such as an in-place conversion, do not show
// up in the vector.
Array<uint8_t> ToArray(const std::vector<uint8_t>& v) {
    Array<uint8_t> a;
    a.Append(v.data(), uint32_t(v.size()));
    return a;
}

// Where the self-relative offset at `field` points.
uint32_t Target(const std::vector<uint8_t>& d, uint32_t field) {
    // The sum is unsigned and wraps, so a stored offset of 0xFFFFFFFC leads to field - 4. The four
    // bytes at the field must lie inside the vector, since the index is not checked.
    return field + ByteLoad32(&d[field]);
}
// Overwrites four bytes and never grows the vector, so `at` + 4 must not exceed its size.
void Put(std::vector<uint8_t>* d, uint32_t at, uint32_t v) { ByteStore32(&(*d)[at], v); }

class HmetTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_mdlHmetLines.clear();
        // Installed after the clear, so each test starts from an empty list; TearDown removes the
        // same function, which keeps later tests from logging into it.
        LogAddSink(&MdlHmetSink);
    }
    void TearDown() override { LogRemoveSink(&MdlHmetSink); }
};

// The full image (tools/mdlbuild/hmetbuild.py full_image): keys 3 and 0x0A;
// effect 0 stages {texture 1, colour 0}, effect 1 one stage without a
// texture; two binary names with an entry per key (entry 0 of key 3: effect
// texture 0 and own reference 0, a constant value {name 1, value 1} and an
// animation value); two constant names and values, two textures, two colours.
TEST_F(HmetTest, CheckAcceptsOnlyWholeFilesWithEveryIndexInsideItsTable) {
    const std::vector<uint8_t> good = Bytes(kHmetFull);
    using Spoil = void (*)(std::vector<uint8_t>*);
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture: an offset has to be a
        // constant or be read from the image passed in.
        Spoil spoil;
        uint32_t result;
    };
    // Each row spoils one thing in an otherwise whole image, so a wrong result points at one rule.
    // Keys must rise strictly: setting the second key to 3 makes it equal to the first and is
    // refused. The key count 0x40000000 times four bytes is 2^32, which becomes 0 in 32 bits, so a
    // size test done in that width would let it through. Rows expecting 1 mark values the check
    // deliberately leaves alone.
    const Case cases[] = {
        {"whole", [](std::vector<uint8_t>*) {}, 1},
        {"12 bytes", [](std::vector<uint8_t>* d) { d->resize(12); }, 0},
        {"13 bytes of a 76-byte header", [](std::vector<uint8_t>* d) { d->resize(13); }, 0},
        {"75 bytes", [](std::vector<uint8_t>* d) { d->resize(75); }, 0},
        {"version 2", [](std::vector<uint8_t>* d) { Put(d, 4, 2); }, 0},
        {"word 2 equal to the size",
         [](std::vector<uint8_t>* d) { Put(d, 8, uint32_t(d->size())); }, 0},
        {"wrong magic", [](std::vector<uint8_t>* d) { (*d)[0] = 'h'; }, 0},
        {"keys not ascending", [](std::vector<uint8_t>* d) { Put(d, Target(*d, 20) + 4, 3); }, 0},
        {"key count past the arrays", [](std::vector<uint8_t>* d) { Put(d, 16, 0x40000000); }, 0},
        {"effect entry before the start",
         [](std::vector<uint8_t>* d) { Put(d, Target(*d, 28), uint32_t(-1000)); }, 0},
        {"stage count past the arrays",
         [](std::vector<uint8_t>* d) { Put(d, kHmetFullAt_effect0 + 4, 1000); }, 0},
        {"stage texture kind 3", [](std::vector<uint8_t>* d) { Put(d, kHmetFullAt_effect0_12, 3); },
         0},
        {"texture index past the textures",
         [](std::vector<uint8_t>* d) { Put(d, kHmetFullAt_effect0_16, 2); }, 0},
        {"colour index past the colours",
         [](std::vector<uint8_t>* d) { Put(d, kHmetFullAt_effect0_16 + 4, 2); }, 0},
        {"any index of a stage without a texture",
         [](std::vector<uint8_t>* d) { Put(d, kHmetFullAt_effect1_16, 0xFFFFFFFF); }, 1},
        {"binary table past the end",
         [](std::vector<uint8_t>* d) { Put(d, Target(*d, 40) + 4, uint32_t(d->size())); }, 0},
        {"binary effect-texture index past the textures",
         [](std::vector<uint8_t>* d) { Put(d, Target(*d, kHmetFullAt_bintable0 + 12), 2); }, 0},
        {"binary texture kind 0",
         [](std::vector<uint8_t>* d) { Put(d, Target(*d, kHmetFullAt_bintable0 + 8), 0); }, 0},
        {"own-reference index (checked against the model)",
         [](std::vector<uint8_t>* d) { Put(d, Target(*d, kHmetFullAt_bintable0 + 12) + 4, 50); },
         1},
        {"constant name index past the names",
         [](std::vector<uint8_t>* d) { Put(d, Target(*d, kHmetFullAt_bintable0 + 20), 2); }, 0},
        {"constant value index past the values",
         [](std::vector<uint8_t>* d) { Put(d, Target(*d, kHmetFullAt_bintable0 + 28), 2); }, 0},
        {"value kind 5",
         [](std::vector<uint8_t>* d) { Put(d, Target(*d, kHmetFullAt_bintable0 + 24) + 4, 5); }, 0},
        {"binary file name without its end",
         [](std::vector<uint8_t>* d) {
             // Subtracting the field's position makes the target size - 1, the last byte of the
             // image. A 16-bit terminator needs two bytes, so none can fit there.
             Put(d, kHmetFullAt_bintable0, uint32_t(d->size()) - 1 - kHmetFullAt_bintable0);
         },
         0},
        {"constant names past their table", [](std::vector<uint8_t>* d) { Put(d, 44, 1000); }, 0},
        {"constant values past the end", [](std::vector<uint8_t>* d) { Put(d, 68, 3); }, 0},
        {"texture name without its end",
         [](std::vector<uint8_t>* d) {
             // Same arithmetic as for the binary file name: the name would start on the last byte.
             Put(d, kHmetFullAt_textures, uint32_t(d->size()) - 1 - kHmetFullAt_textures);
         },
         0},
        {"colours past the end", [](std::vector<uint8_t>* d) { Put(d, 60, 1000); }, 0},
        {"no keys, names, textures or colours",
         [](std::vector<uint8_t>* d) {
             // These six words are the table counts. With all of them 0 no entry is looked up, so
             // the wild offset written next must do no harm.
             for (uint32_t at : {16u, 32u, 44u, 52u, 60u, 68u}) Put(d, at, 0);
             Put(d, 28, 0x7FFFFFFF);  // an offset nothing reads
         },
         1},
    };
    for (const Case& c : cases) {
        // A fresh copy per row, because the spoilers resize and overwrite what they are given.
        std::vector<uint8_t> bytes = good;
        c.spoil(&bytes);
        Array<uint8_t> data = ToArray(bytes);
        // A non-null marker that is never dereferenced. It shows that a refusal stores null in the
        // header instead of leaving the caller's pointer as it was.
        uint8_t* header = reinterpret_cast<uint8_t*>(1);
        EXPECT_EQ(HmetCheck(&data, &header), c.result) << c.what;
        EXPECT_EQ(header, c.result ? data.Data() : nullptr) << c.what;
    }
    EXPECT_TRUE(g_mdlHmetLines.empty()) << "rejections are silent";
}

TEST_F(HmetTest, ArchiveFormNeedsNoNames) {
    // Texture entries, binary names and binary files are file ids.
    Array<uint8_t> data = ToArray(Bytes(kHmetIds));
    uint8_t* header = nullptr;
    EXPECT_EQ(HmetCheck(&data, &header), 1u);
    // An id outside the archive's range is no file id.
    for (uint32_t at : {kHmetIdsAt_textures, kHmetIdsAt_bintable0}) {
        // Copied again for each offset, so the second round tests the binary name entry alone and
        // not together with a bad texture entry.
        std::vector<uint8_t> bytes = Bytes(kHmetIds);
        Put(&bytes, at, 0xFFFFFFFF);
        Array<uint8_t> bad = ToArray(bytes);
        EXPECT_EQ(HmetCheck(&bad, &header), 0u) << at;
    }
}

TEST_F(HmetTest, ConvertTranslatesEveryStageInPlaceOnce) {
    const std::vector<uint8_t> bytes = Bytes(kHmetFull);
    Array<uint8_t> data = ToArray(bytes);
    // Converts inside `data`, while `bytes` keeps the file's values for the byte-by-byte
    // comparison further down.
    ASSERT_EQ(ModelEffectsConvertStages(data.Data(), data.Count()), 1u);
    struct Want {
        uint32_t at, value;
    };
    const Want want[] = {
        {kHmetFullAt_effect0_8, 3},                  // operation 1 -> 3
        {kHmetFullAt_effect0_8 + 4, 6},              // operation 12 -> 6
        {kHmetFullAt_effect0_20, 0},                 // flags 0x3: bits 0 and 1 cancel
        {kHmetFullAt_effect0_20 + 4, 0x9},           // flags 0x5 -> 0x1 | 0x8
        {kHmetFullAt_effect0_24, 0},                 // source 0 stays
        {kHmetFullAt_effect0_24 + 4, uint32_t(-2)},  // source -2 stays
        {kHmetFullAt_effect1_8, 0},                  // operation 13 is outside the table
        {kHmetFullAt_effect1_20, 0x200000},          // flags 0x10 -> 0x200000
        {kHmetFullAt_effect1_24, 3},                 // source 3 stays
    };
    for (const Want& w : want) EXPECT_EQ(ByteLoad32(data.Data() + w.at), w.value) << w.at;
    // Nothing outside the operation, A and B arrays moved (kinds and indexes neither).
    auto converted = [](uint32_t i) {
        // Covers n words of four bytes starting at `at`; n is the stage count, 2 for effect 0 and
        // 1 for effect 1.
        auto in = [i](uint32_t at, uint32_t n) { return i >= at && i < at + 4 * n; };
        return in(kHmetFullAt_effect0_8, 2) || in(kHmetFullAt_effect0_20, 2) ||
               in(kHmetFullAt_effect0_24, 2) || in(kHmetFullAt_effect1_8, 1) ||
               in(kHmetFullAt_effect1_20, 1) || in(kHmetFullAt_effect1_24, 1);
    };
    for (uint32_t i = 0; i < bytes.size(); ++i)
        if (!converted(i)) {
            EXPECT_EQ(data[i], bytes[i]) << i;
        }
    // A damaged file converts nothing.
    std::vector<uint8_t> bad = bytes;
    // The same stage count that HmetCheck refuses. The comparison after the call proves the
    // refusal comes before the first write, so no half-converted image is left.
    Put(&bad, kHmetFullAt_effect0 + 4, 1000);
    Array<uint8_t> badData = ToArray(bad);
    EXPECT_EQ(ModelEffectsConvertStages(badData.Data(), badData.Count()), 0u);
    for (uint32_t i = 0; i < bad.size(); ++i) EXPECT_EQ(badData[i], bad[i]) << i;
}

TEST_F(HmetTest, ArraysOverOffsetFieldsAreLocatedBeforeConverting) {
    std::vector<uint8_t> bytes = Bytes(kHmetFull);
    // Effect 1's operations lie over the effect table (entry 0, the offset
    // of effect 0), so converting them moves an entry that later lookups read.
    const uint32_t table = Target(bytes, 28);
    // Stores the distance from this field to the table, so that Target of the field gives `table`.
    // A table lying before the field gives a wrapped distance, which adds back correctly.
    Put(&bytes, kHmetFullAt_effect1 + 8, table - (kHmetFullAt_effect1 + 8));
    Array<uint8_t> data = ToArray(bytes);
    ASSERT_EQ(ModelEffectsConvertStages(data.Data(), data.Count()), 1u);
    // Effect 0 is still the one the file named: operations 1 -> 3 and 12 -> 6.
    EXPECT_EQ(ByteLoad32(data.Data() + kHmetFullAt_effect0_8), 3u);
    EXPECT_EQ(ByteLoad32(data.Data() + kHmetFullAt_effect0_8 + 4), 6u);
    // And the table entry under effect 1's operations (offset 8) was converted.
    EXPECT_EQ(ByteLoad32(&bytes[table]), 8u);
    // The entry's value 8, read as an operation, maps to something else. This proves the overlap
    // really took place; without it the checks on effect 0 could pass with nothing overwritten.
    EXPECT_NE(ByteLoad32(data.Data() + table), 8u);
}

TEST_F(HmetTest, LoadReadsTheFileAndChecksIt) {
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    // HmetLoad gets only a name, so the file has to be reachable through the default archive.
    FileArchiveSetDefault(archive);
    const std::vector<uint8_t> bytes = Bytes(kHmetFull);
    const FileId good = 0x10001, bad = 0x10002;
    for (FileId id : {good, bad}) {
        HFile f = FileOpenStream(nullptr, id, 0, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        // The bad file gets the first 40 bytes of a valid image, less than the 76-byte header, so
        // it can be opened and read but fails the check.
        EXPECT_EQ(FileWrite(f, bytes.data(), id == good ? uint32_t(bytes.size()) : 40u), 1u);
        HandleClose(f);
    }
    struct Case {
        FileId id;
        uint32_t result;
    };
    // The third id was never written, so it covers a missing file, where the result is also 0 and
    // the header null.
    for (const Case& c : {Case{good, 1}, Case{bad, 0}, Case{0x10003, 0}}) {
        char16_t name[4];
        FileMakeName(c.id, name);
        Array<uint8_t> data;
        uint8_t* header = reinterpret_cast<uint8_t*>(1);
        EXPECT_EQ(HmetLoad(name, &data, &header), c.result) << c.id;
        EXPECT_EQ(header, c.result ? data.Data() : nullptr);
        if (c.result) {
            EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), bytes);
        }
    }
    // Cleared before the handle is closed, so the default does not go on naming a closed archive.
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}

TEST(HmetView, ReadsStopAtTheEndOfTheImage) {
    const std::vector<uint8_t> bytes = Bytes(kHmetFull);
    const CHmetView v(bytes.data(), uint32_t(bytes.size()));
    EXPECT_EQ(v.U32(0), uint32_t(MDL_HMET_MAGIC));
    // Starts two bytes before the end, so a four-byte read would run two bytes over; the view
    // answers 0 instead of a partial value.
    EXPECT_EQ(v.U32(bytes.size() - 2), 0u);
    EXPECT_EQ(v.Elem(MDL_HMET_AT_KEYS, 1), 0x0Au);
    char16_t name[16];
    ASSERT_TRUE(v.Name16(v.ElemTarget(MDL_HMET_AT_TEXTURES, 1), name, 16));
    EXPECT_EQ(std::u16string(name), u"fx\\bb.dds");
    // The name has 9 characters and needs 10 units with its terminator: 16 are enough, 4 are not,
    // and the call fails instead of cutting the name short.
    EXPECT_FALSE(v.Name16(v.ElemTarget(MDL_HMET_AT_TEXTURES, 1), name, 4));  // does not fit
    char cname[16];
    ASSERT_TRUE(v.Name8(v.ElemTarget(MDL_HMET_AT_CONST_NAMES, 0), cname, 16));
    EXPECT_EQ(std::string(cname), "mdlGlowColor");
    // Byte 20 from the start of the value table is its sixth 32-bit word.
    EXPECT_FLOAT_EQ(v.F32(v.Target(MDL_HMET_AT_CONST_VALUES) + 20), 3.0f);
}

}  // namespace
