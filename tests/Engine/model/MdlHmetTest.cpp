#include "Engine/model/MdlHmet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"

namespace {

std::vector<std::string> g_lines;
void Sink(uint32_t, const char16_t* text) {
    std::string s;
    for (const char16_t* p = text; *p; ++p) s += char(*p);
    g_lines.push_back(s);
}

struct Stage {
    uint32_t op, flags;
    int32_t coord;
};

// An effect file as the description lays it out: the 76-byte header, the
// effect table, the effect records (28 bytes), their three stage arrays,
// the texture table with its path names, then the solid colours.
struct Image {
    uint32_t version = 1;
    uint32_t flags = 0;
    std::vector<std::vector<Stage>> effects{{{1, 0x3, 0}, {12, 0x5, -2}}, {{13, 0x10, 3}}};
    std::vector<std::u16string> names{u"a.dds", u"bb.dds"};
    std::vector<uint32_t> ids;  // with flag bit 0
    std::vector<uint32_t> colors{0xFF00FF00};

    std::vector<uint8_t> Build(uint32_t* effectAt = nullptr, uint32_t* opsAt = nullptr) const {
        std::vector<uint8_t> d(76, 0);
        auto put = [&](uint32_t at, uint32_t v) {
            if (d.size() < at + 4) d.resize(at + 4);
            for (int i = 0; i < 4; ++i) d[at + i] = uint8_t(v >> (8 * i));
        };
        put(0, 0x54454D48);  // 'H' 'M' 'E' 'T'
        put(4, version);
        put(12, flags);
        put(16, uint32_t(effects.size()));
        // Effect table.
        const uint32_t table = uint32_t(d.size());
        put(28, table - 28);
        d.resize(table + 4 * effects.size());
        for (uint32_t e = 0; e < effects.size(); ++e) {
            const uint32_t rec = uint32_t(d.size());
            if (e == 0 && effectAt) *effectAt = rec;
            put(table + 4 * e, rec - (table + 4 * e));
            d.resize(rec + 28);
            const uint32_t n = uint32_t(effects[e].size());
            put(rec + 4, n);
            const uint32_t ops = uint32_t(d.size());
            if (e == 0 && opsAt) *opsAt = ops;
            for (uint32_t s = 0; s < n; ++s) put(ops + 4 * s, effects[e][s].op);
            const uint32_t fl = uint32_t(d.size());
            for (uint32_t s = 0; s < n; ++s) put(fl + 4 * s, effects[e][s].flags);
            const uint32_t co = uint32_t(d.size());
            for (uint32_t s = 0; s < n; ++s) put(co + 4 * s, uint32_t(effects[e][s].coord));
            put(rec + 8, ops - (rec + 8));
            put(rec + 20, fl - (rec + 20));
            put(rec + 24, co - (rec + 24));
        }
        // Textures: ids, or offsets of the names that follow the table.
        const uint32_t count = uint32_t(flags & 1 ? ids.size() : names.size());
        put(52, count);
        const uint32_t tex = uint32_t(d.size());
        put(56, tex - 56);
        d.resize(tex + 4 * count);
        for (uint32_t i = 0; i < count; ++i) {
            if (flags & 1) {
                put(tex + 4 * i, ids[i]);
                continue;
            }
            const uint32_t at = uint32_t(d.size());
            put(tex + 4 * i, at - (tex + 4 * i));
            d.resize(at);
            for (char16_t c : names[i]) d.push_back(uint8_t(c)), d.push_back(uint8_t(c >> 8));
            d.push_back(0), d.push_back(0);
        }
        put(60, uint32_t(colors.size()));
        const uint32_t col = uint32_t(d.size());
        put(64, col - 64);
        for (uint32_t i = 0; i < colors.size(); ++i) put(col + 4 * i, colors[i]);
        put(8, uint32_t(d.size()) - 1);  // below the size
        return d;
    }
};

Array<uint8_t> ToArray(const std::vector<uint8_t>& v) {
    Array<uint8_t> a;
    a.Append(v.data(), uint32_t(v.size()));
    return a;
}

class HmetTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        LogAddSink(&Sink);
    }
    void TearDown() override { LogRemoveSink(&Sink); }
};

TEST_F(HmetTest, CheckAcceptsOnlyWholeFilesOfTheCurrentVersion) {
    const std::vector<uint8_t> good = Image().Build();
    uint32_t effectAt = 0, opsAt = 0;
    Image().Build(&effectAt, &opsAt);
    struct Case {
        const char* what;
        void (*spoil)(std::vector<uint8_t>*, uint32_t effectAt);
        uint32_t result;
    };
    const Case cases[] = {
        {"whole", [](std::vector<uint8_t>*, uint32_t) {}, 1},
        {"12 bytes", [](std::vector<uint8_t>* d, uint32_t) { d->resize(12); }, 0},
        {"13 bytes of a 76-byte header", [](std::vector<uint8_t>* d, uint32_t) { d->resize(13); },
         0},
        {"version 2", [](std::vector<uint8_t>* d, uint32_t) { ByteStore32(&(*d)[4], 2); }, 0},
        {"word at 8 equal to the size",
         [](std::vector<uint8_t>* d, uint32_t) { ByteStore32(&(*d)[8], uint32_t(d->size())); }, 0},
        {"wrong magic", [](std::vector<uint8_t>* d, uint32_t) { (*d)[0] = 'h'; }, 0},
        {"effect table past the end",
         [](std::vector<uint8_t>* d, uint32_t) { ByteStore32(&(*d)[28], uint32_t(d->size())); }, 0},
        {"effect count past the table",
         [](std::vector<uint8_t>* d, uint32_t) { ByteStore32(&(*d)[16], 0x40000000); }, 0},
        {"effect record before the start",
         [](std::vector<uint8_t>* d, uint32_t) { ByteStore32(&(*d)[76], uint32_t(-100)); }, 0},
        {"stage count past the arrays",
         [](std::vector<uint8_t>* d, uint32_t e) { ByteStore32(&(*d)[e + 4], 1000); }, 0},
        {"coordinate sources past the end",
         [](std::vector<uint8_t>* d, uint32_t e) {
             ByteStore32(&(*d)[e + 24], uint32_t(d->size()) - e - 24 - 4);
         },
         0},
        {"texture name without its end",
         [](std::vector<uint8_t>* d, uint32_t) {
             d->resize(d->size() - 4);  // drop the colour
             ByteStore32(&(*d)[60], 0);
             d->resize(d->size() - 2);  // and the last name's terminator
             ByteStore32(&(*d)[8], 0);
         },
         0},
        {"colours past the end",
         [](std::vector<uint8_t>* d, uint32_t) { ByteStore32(&(*d)[60], 2); }, 0},
        {"no effects, textures or colours",
         [](std::vector<uint8_t>* d, uint32_t) {
             ByteStore32(&(*d)[16], 0);
             ByteStore32(&(*d)[28], 0x7FFFFFFF);  // an offset nothing reads
             ByteStore32(&(*d)[52], 0);
             ByteStore32(&(*d)[60], 0);
         },
         1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.spoil(&bytes, effectAt);
        Array<uint8_t> data = ToArray(bytes);
        uint8_t* header = reinterpret_cast<uint8_t*>(1);
        EXPECT_EQ(HmetCheck(&data, &header), c.result) << c.what;
        EXPECT_EQ(header, c.result ? data.Data() : nullptr) << c.what;
    }
    EXPECT_TRUE(g_lines.empty()) << "rejections are silent";
}

TEST_F(HmetTest, TextureIdsNeedNoNames) {
    Image image;
    image.flags = MDL_HMET_TEXTURE_IDS;
    image.ids = {0x12345678, 0xFFFFFFFF};  // ids, not offsets
    Array<uint8_t> data = ToArray(image.Build());
    uint8_t* header = nullptr;
    EXPECT_EQ(HmetCheck(&data, &header), 1u);
}

TEST_F(HmetTest, ConvertTranslatesEveryStageInPlaceOnce) {
    uint32_t effectAt = 0, opsAt = 0;
    std::vector<uint8_t> bytes = Image().Build(&effectAt, &opsAt);
    Array<uint8_t> data = ToArray(bytes);
    ASSERT_EQ(ModelEffectsConvertStages(data.Data(), data.Count()), 1u);
    // Effect 0: ops at opsAt, flags and coordinates after them (2 stages);
    // effect 1 (1 stage) follows its 28-byte record.
    struct Want {
        uint32_t at, value;
    };
    const uint32_t e1 = opsAt + 24;
    const Want want[] = {
        {opsAt, 3},                  // operation 1 -> 3
        {opsAt + 4, 6},              // operation 12 -> 6
        {opsAt + 8, 0},              // flags 0x3: bits 0 and 1 cancel
        {opsAt + 12, 0x9},           // flags 0x5 -> 0x1 | 0x8
        {opsAt + 16, 0},             // source 0 stays
        {opsAt + 20, uint32_t(-2)},  // source -2 stays
        {e1 + 28, 0},                // operation 13 is outside the table
        {e1 + 32, 0x200000},         // flags 0x10 -> 0x200000, which no rule clears
        {e1 + 36, 3},                // source 3 stays
    };
    for (const Want& w : want) EXPECT_EQ(ByteLoad32(data.Data() + w.at), w.value) << w.at;
    // Nothing outside the stage arrays moved.
    for (uint32_t i = 0; i < bytes.size(); ++i) {
        const bool stage = (i >= opsAt && i < opsAt + 24) || (i >= e1 + 28 && i < e1 + 40);
        if (!stage) {
            EXPECT_EQ(data[i], bytes[i]) << i;
        }
    }
    // A damaged file converts nothing.
    Array<uint8_t> bad = ToArray(bytes);
    ByteStore32(bad.Data() + effectAt + 4, 1000);
    EXPECT_EQ(ModelEffectsConvertStages(bad.Data(), bad.Count()), 0u);
    bad[effectAt + 4] = 2, bad[effectAt + 5] = 0, bad[effectAt + 6] = 0, bad[effectAt + 7] = 0;
    for (uint32_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bad[i], bytes[i]) << i;
}

TEST_F(HmetTest, ArraysOverOffsetFieldsAreLocatedBeforeConverting) {
    uint32_t effectAt = 0, opsAt = 0;
    std::vector<uint8_t> bytes = Image().Build(&effectAt, &opsAt);
    // Effect 0's operations lie over the effect table (76: its two entries),
    // so converting them rewrites the offset of effect 1.
    ByteStore32(&bytes[effectAt + 8], uint32_t(76 - int32_t(effectAt + 8)));
    Array<uint8_t> data = ToArray(bytes);
    ASSERT_EQ(ModelEffectsConvertStages(data.Data(), data.Count()), 1u);
    // Effect 1 is still the one the file named: operation 13 -> 0, flags
    // 0x10 -> 0x200000, source 3.
    const uint32_t e1 = opsAt + 24;
    EXPECT_EQ(ByteLoad32(data.Data() + e1 + 28), 0u);
    EXPECT_EQ(ByteLoad32(data.Data() + e1 + 32), 0x200000u);
    EXPECT_EQ(ByteLoad32(data.Data() + e1 + 36), 3u);
}

TEST_F(HmetTest, LoadReadsTheFileAndChecksIt) {
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    const std::vector<uint8_t> bytes = Image().Build();
    const FileId good = 0x10001, bad = 0x10002;
    for (FileId id : {good, bad}) {
        HFile f = FileOpenStream(nullptr, id, 0, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), id == good ? uint32_t(bytes.size()) : 40u), 1u);
        HandleClose(f);
    }
    struct Case {
        FileId id;
        uint32_t result;
    };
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
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}

}  // namespace
