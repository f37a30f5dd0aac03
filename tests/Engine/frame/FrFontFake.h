#pragma once
// Frame fonts are the engine's; measuring and building text go through the
// recording graphics table of FrDrawTestUtil.h: a monospaced stand-in whose
// narrow characters are half a cell height wide and whose wide characters
// (U+3000 and up) a whole cell height, so tests can work out by hand what
// fits. Built text models record their arguments.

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
    CFakeGrObject* model;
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

// Width of one character in units when a cell is size units tall.
inline float FakeCharWidth(char16_t c, float size) { return c >= 0x3000 ? size : size / 2; }

inline void FakeFontSlots(FrGraphics* g) {
    g->fontMeasure = [](HFrFont f, const char16_t* text, uint32_t length, float maxWidth,
                        float size, uint32_t, uint32_t* count, float* width) {
        ASSERT(f && f->accessKey == HANDLE_KEY_GRFONT);
        uint32_t n = 0;
        float w = 0;
        while (n < length && text[n]) {
            float next = w + FakeCharWidth(text[n], size);
            if (next > maxWidth) break;
            w = next;
            ++n;
        }
        if (count) *count = n;
        if (width) *width = w;
    };
    g->fontBuildModel = [](HFrFont f, const char16_t* text, uint32_t length, float size,
                           const float origin[2], const float clip[4], const uint32_t* colour,
                           uint32_t flags) -> HFrModel {
        ASSERT(f && f->accessKey == HANDLE_KEY_GRFONT);
        HHandle h = FakeEngineModel("text", {}, {}, nullptr);
        FakeTextModel m{FakeGet(h),
                        std::u16string(text, length),
                        size,
                        {origin[0], origin[1]},
                        {clip[0], clip[1], clip[2], clip[3]},
                        *colour,
                        flags};
        FontLog().models.push_back(m);
        return h;
    };
}

// The recording table with font slots.
inline void FakeFontInstall() {
    Fake() = FakeGr{};
    FakeEngineRecordsClear();
    FakeEngineInstall();
    GrTransShutdown();
    FontLog() = FakeFontLog{};
    static FrGraphics table;
    table = FakeTable();
    FakeFontSlots(&table);
    FrSetGraphics(&table);
}
