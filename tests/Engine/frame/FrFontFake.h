#pragma once
// Font slots for the recording graphics table of FrDrawTestUtil.h: a
// monospaced stand-in whose narrow characters are half a cell height wide and
// whose wide characters (U+3000 and up) a whole cell height, so tests can
// work out by hand what fits. Built text models record their arguments.

#include <string>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "FrDrawTestUtil.h"

class CFakeFont final : public CRefObject {
public:
    CFakeFont(uint32_t w, uint32_t h, bool builtIn) : cell{w, h}, builtIn(builtIn) { ++FakeLive(); }
    ~CFakeFont() override { --FakeLive(); }
    uint32_t cell[2];
    bool builtIn;
    std::vector<std::u16string> ranges;  // "first-end:name"
};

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
    uint32_t created = 0;  // fonts made (built-in ones too)
    std::vector<FakeTextModel> models;
};

inline FakeFontLog& FontLog() {
    static FakeFontLog log;
    return log;
}

inline CFakeFont* FakeFontGet(HHandle h) { return HandleGetAs<CFakeFont>(h, 0); }

// Width of one character in units when a cell is size units tall.
inline float FakeCharWidth(char16_t c, float size) { return c >= 0x3000 ? size : size / 2; }

inline void FakeFontSlots(FrGraphics* g) {
    g->fontCreate = [](uint32_t, const uint32_t cell[2]) -> HFrFont {
        ++FontLog().created;
        return HandleCreate(new CFakeFont(cell[0], cell[1], false), "Font", 0, nullptr, nullptr);
    };
    g->fontCreateBuiltIn = []() -> HFrFont {
        ++FontLog().created;
        return HandleCreate(new CFakeFont(18, 21, true), "Font", 0, nullptr, nullptr);
    };
    g->fontAddRange = [](HFrFont f, uint32_t first, uint32_t end, const char16_t* name) {
        std::string head = std::to_string(first) + "-" + std::to_string(end) + ":";
        FakeFontGet(f)->ranges.push_back(std::u16string(head.begin(), head.end()) + name);
    };
    g->fontGetSize = [](HFrFont f, uint32_t size[2]) {
        size[0] = FakeFontGet(f)->cell[0];
        size[1] = FakeFontGet(f)->cell[1];
    };
    g->fontMeasure = [](HFrFont f, const char16_t* text, uint32_t length, float maxWidth,
                        float size, uint32_t, uint32_t* count, float* width) {
        ASSERT(FakeFontGet(f) != nullptr);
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
        ASSERT(FakeFontGet(f) != nullptr);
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
