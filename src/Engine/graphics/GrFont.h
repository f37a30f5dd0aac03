#pragma once
// Fonts of the graphics engine: a cell size and an ordered list of character
// ranges. Each range is a file of RLE glyph images for consecutive codes,
// loaded on first use and unloaded after five minutes without use; the
// built-in range lives in the program. A range file that cannot be opened
// or is damaged is logged once and answers no glyphs from then on.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/FntHash.h"
#include "Engine/graphics/GrModel.h"

using HGrFont = HHandle;

enum GrFontRangeState : uint32_t {
    GR_FONT_RANGE_LOADED = 0,
    GR_FONT_RANGE_FAILED = 1,  // never retried
    GR_FONT_RANGE_NOT_LOADED = 2,
    GR_FONT_RANGE_BUILT_IN = 3,  // data given in memory, never unloaded
    GR_FONT_RANGE_UNLOADED = 4,  // unloaded after disuse
};

struct GrFontRange {
    uint32_t state = GR_FONT_RANGE_NOT_LOADED;
    Array<char16_t> fileName;  // with its terminating zero
    uint16_t firstCode = 0;
    uint32_t lastUse = 0;  // font clock at the last lookup that hit this range
    uint16_t endCode = 0;  // one past the last code
    Array<uint8_t> data;
    FntHashTable glyphs;
};

// Decodes the glyph images in the range's data into its glyph table, one per
// code from firstCode. False (table emptied) when an image is damaged, runs
// past the data, or there are more images than codes below endCode.
bool GrFontRangeDecode(GrFontRange* range, uint32_t rangeIndex);

// mode 0: derive outline and space widths with thresholds {0, 255, 255, 255};
// other modes derive everything.
HGrFont GrFontCreate(uint32_t mode, const uint32_t cellSize[2]);
// The font of the built-in range (codes from 33, cell 18 x 21).
HGrFont GrFontCreateBuiltIn();
void GrFontAddRange(HGrFont font, uint32_t firstCode, uint32_t endCode, const char16_t* fileName);
void GrFontGetSize(HGrFont font, uint32_t size[2]);

// Run flags of measuring and building. Other bits go to the glyph colouring.
enum : uint32_t {
    GR_FONT_RUN_WIDE = 0x1,         // one more pixel between glyphs
    GR_FONT_RUN_MNEMONIC = 0x2,     // an underscore underlines the next character
    GR_FONT_RUN_STRIKE = 0x80,      // a line through the middle row
    GR_FONT_RUN_UNDERLINE = 0x100,  // the whole run underlined
};

// How many characters of text (length, or up to a zero) fit into maxWidth
// output units when one font cell is size units tall, and the width they
// take. Either out pointer may be null, not both.
void GrFontMeasure(HGrFont font, const char16_t* text, uint32_t length, float maxWidth, float size,
                   uint32_t flags, uint32_t* count, float* width);
// A new model (layer 6) of the text drawn size units tall with the minimum
// corner of its line box at origin, clipped to clip {minX, minY, maxX, maxY}
// (y up); colour[0] is the glyph colour 0xAARRGGBB. The glyphs go into the
// shared 256 x 256 glyph pages, one quad, geoset and material per strip of
// at most 255 texels. 0 when nothing of the run is visible.
HGrModel GrFontBuildModel(HGrFont font, const char16_t* text, uint32_t length, float size,
                          const float origin[2], const float clip[4], const uint32_t* colour,
                          uint32_t flags);
// What one GrFontBuildModel call was asked to draw and the model it made
// (0: nothing visible); text points into the caller's run.
struct GrFontBuildRecord {
    HGrFont font;
    const char16_t* text;
    uint32_t length;
    float size;
    float origin[2];
    float clip[4];
    uint32_t colour;
    uint32_t flags;
    HGrModel model;
};
using GrFontBuildTraceProc = void (*)(const GrFontBuildRecord& record);
// Diagnostics: proc hears of every text model built, after it is made (null:
// none). The tests of the frame system read the lines it drew through it.
void GrFontSetBuildTrace(GrFontBuildTraceProc proc);
// Glyph pages in the shared cache (diagnostics and tests); the cache lives
// from the first font created to the last destroyed.
uint32_t GrFontGetPageCount();
// Fonts alive (diagnostics and tests).
uint32_t GrFontGetCount();
// Stamps the font clock (end of every drawn frame).
void GrFontEndFrame();
// Unloads the loaded ranges unused for more than 300000 ms of font clock.
void GrFontSweep();

// The glyph of code and its range's data (null: no glyph); loads the range
// and updates the font's metrics when needed.
const FntGlyph* GrFontFindGlyph(HGrFont font, uint32_t code, const GrFontRange** range);
// Coverage thresholds and the derived widths (after GrFontFindGlyph).
struct GrFontMetrics {
    uint8_t thresholds[4];
    uint32_t outlineWidth;
    uint32_t spaceWidth;
    uint32_t inkThreshold;
};
void GrFontGetMetrics(HGrFont font, GrFontMetrics* out);
// The font's range i (tests and diagnostics).
const GrFontRange* GrFontGetRange(HGrFont font, uint32_t i);
