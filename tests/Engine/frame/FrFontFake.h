#pragma once
// Frame fonts are the engine's, and so are measuring and building text. The
// fixtures define their fonts over "Font.fnt" (TestFontInstall puts it on the
// memory disk): codes from 32, cell 8 x 16, every code below U+3000 a solid
// 6 x 16 box and every code from U+3000 a solid 14 x 16 box. At a 16-unit
// line (one pixel a unit) a letter takes its 6 pixels and an outline pixel
// after it, and one more before it unless it starts the run: n letters are
// 8 n - 1 units wide. Other characters (digits, punctuation, everything from
// U+3000) are plain boxes without outline: n narrow ones 6 n, n wide ones
// 14 n ("a1" 13, "1a" 14). A space is (16 + 3) / 4 = 4. The engine's build
// trace logs what each text model was asked to draw.

#include <string>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrFont.h"
#include "FrDrawTestUtil.h"

// What the engine holds of a font: its object (shared by duplicates), cell
// size, whether it is the built-in one, and its ranges as "first-end:name".
struct FontFacts {
    const CRefObject* object = nullptr;
    uint32_t cell[2] = {0, 0};
    bool builtIn = false;
    std::vector<std::u16string> ranges;
};

inline FontFacts FontFactsOf(HHandle font) {
    FontFacts f;
    f.object = HandleGet(font, HANDLE_KEY_GRFONT);
    if (!f.object) return f;
    GrFontGetSize(font, f.cell);
    for (uint32_t i = 0; const GrFontRange* r = GrFontGetRange(font, i); ++i) {
        if (r->state == GR_FONT_RANGE_BUILT_IN) {
            f.builtIn = true;
            continue;
        }
        std::string head = std::to_string(r->firstCode) + "-" + std::to_string(r->endCode) + ":";
        std::u16string name(r->fileName.Data(), r->fileName.Count() - 1);
        f.ranges.push_back(std::u16string(head.begin(), head.end()) + name);
    }
    return f;
}

struct FakeTextModel {
    CFakeGrObject* model;  // null: nothing of the line was visible
    std::u16string text;
    float size;
    float origin[2];
    float clip[4];
    uint32_t colour;
    uint32_t flags;
};

struct FakeFontLog {
    std::vector<FakeTextModel> models;
};

inline FakeFontLog& FontLog() {
    static FakeFontLog log;
    return log;
}

// One glyph image of the font file as nibbles (low nibble first): top 0;
// width - 1 and height - 1 as small numbers (below 8 one nibble, else
// (n & 7) + 8 x the next: 13 is 13, 1 and 15 is 15, 1); mode 15 (two-tone
// from 255); then one run of 16 w pixels of intensity 255: a first 15 stands
// for 16 pixels, each further 15 for 15 more, and the last nibble for the
// rest (6 x 16: 16 + 5 x 15 + 5 = 96; 14 x 16: 16 + 13 x 15 + 13 = 224). A
// glyph ends on a whole byte.
inline void TestFontGlyph(uint32_t width, std::vector<uint8_t>* out) {
    std::vector<uint8_t> n = {0};
    if (width - 1 < 8) {
        n.push_back(uint8_t(width - 1));
    } else {
        n.push_back(uint8_t(8 | ((width - 1) & 7)));
        n.push_back(uint8_t((width - 1) / 8));
    }
    n.insert(n.end(), {15, 1, 15, 15});
    uint32_t left = 16 * width - 16;
    for (; left >= 15; left -= 15) n.push_back(15);
    n.push_back(uint8_t(left));
    if (n.size() % 2) n.push_back(0);
    for (size_t i = 0; i < n.size(); i += 2) out->push_back(uint8_t(n[i] | n[i + 1] << 4));
}

// The range data of "Font.fnt": glyphs for the codes 32 to U+30FF.
inline const std::vector<uint8_t>& TestFontFile() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b;
        for (uint32_t code = 32; code < 0x3100; ++code) TestFontGlyph(code < 0x3000 ? 6 : 14, &b);
        return b;
    }();
    return bytes;
}

// The test font on the memory disk and the build trace into FontLog.
inline void TestFontInstall() {
    FontLog() = FakeFontLog{};
    grtex_test::g_files[u"Font.fnt"].bytes = TestFontFile();
    GrFontSetBuildTrace([](const GrFontBuildRecord& r) {
        CFakeGrObject* record = r.model ? FakeGet(r.model) : nullptr;
        // Records follow engine objects by address: an earlier line whose
        // record this is lost its model, which the new one replaced.
        for (FakeTextModel& m : FontLog().models)
            if (record && m.model == record) m.model = nullptr;
        FontLog().models.push_back(FakeTextModel{record,
                                                 std::u16string(r.text, r.length),
                                                 r.size,
                                                 {r.origin[0], r.origin[1]},
                                                 {r.clip[0], r.clip[1], r.clip[2], r.clip[3]},
                                                 r.colour,
                                                 r.flags});
    });
}

// A fresh engine install with the test font.
inline void FakeFontInstall() {
    Fake() = FakeGr{};
    FakeEngineRecordsClear();
    FakeEngineInstall();
    GrTransShutdown();
    TestFontInstall();
}
