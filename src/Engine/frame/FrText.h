#pragma once
// Frame text: picks the font and colour of a text style, breaks text into
// lines that fit a rectangle (word wrap with the line-break rules of East
// Asian text), aligns the lines and builds one glyph model per line. It also
// keeps each frame's text style and decodes encoded texts for frames, which
// later receive message 48 with the decoded string.
//
//   const uint32_t white = 0xFFFFFFFF;
//   FrTextDefineStyle(0, 0, 0, &white, u"Default");
//   ...
//   case FR_MSG_PAINT:   // content coordinates, y up; lines run down from y1
//       FrContentAddText(id, u"Hello world", 11, info->clientRect, FR_TEXT_VCENTER,
//                        FR_TEXT_FRAME_STYLE, 0, 0, nullptr, nullptr, 6);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrRect.h"

struct FrTextStyle {
    uint32_t fontIndex;
    uint32_t runFlags;     // ORed into every layout with the style
    uint32_t colour;       // 0xAARRGGBB; alpha nonzero
    const char16_t* name;  // or null
};

// One laid-out line.
struct FrTextLine {
    const char16_t* first;
    uint32_t drawn;     // characters drawn
    uint32_t consumed;  // drawn plus the break characters skipped
    float box[4];       // {x0, y0, x1, y1}
};

// Optional in/out record of a layout; each flag asks for its pointer.
struct FrTextRecord {
    uint32_t flags;
    float* bounds;             // FR_TEXT_REC_BOUNDS: {x0, y0, x1, y1}
    uint32_t* consumed;        // FR_TEXT_REC_CONSUMED: characters used up
    Array<FrTextLine>* lines;  // FR_TEXT_REC_LINES: the lines are appended
    float* continuation;       // FR_TEXT_REC_CONTINUATION: in/out {x, y}
};

enum : uint32_t {
    FR_TEXT_REC_BOUNDS = 1,
    FR_TEXT_REC_CONSUMED = 2,
    FR_TEXT_REC_LINES = 4,
    FR_TEXT_REC_CONTINUATION = 8,
};

// Layout flags.
enum : uint32_t {
    FR_TEXT_CENTER = 1,     // centre lines horizontally
    FR_TEXT_RIGHT = 2,      // align lines to x1
    FR_TEXT_VCENTER = 4,    // centre the block between y0 and y1
    FR_TEXT_BOTTOM = 8,     // align the block to the y0 edge
    FR_TEXT_ONE_LINE = 16,  // one line, cut at the last character that fits
};

// Style index meaning the frame's own style.
constexpr uint32_t FR_TEXT_FRAME_STYLE = 0xFFFFFFFFu;

// Record of message 48.
struct FrTextDecodedMsg {
    uint32_t word;
    const char16_t* text;
};

void FrTextDefineStyle(uint32_t index, uint32_t fontIndex, uint32_t runFlags,
                       const uint32_t* colour, const char16_t* name);
// The style at min(index, count - 1), walking down to one with a colour.
const FrTextStyle* FrTextGetStyle(uint32_t index);
// Index of the first style named so (case ignored), or -1.
int32_t FrTextFindStyle(const char16_t* name);

// Lays text out in rect {x0, y0, x1, y1} (content coordinates); frameStyle
// stands for FR_TEXT_FRAME_STYLE. Colour alpha 0 takes the style's colour.
// At least one of record and models; one model per visible line is appended to
// models. Returns the number of lines laid out.
uint32_t FrTextLayout(uint32_t frameStyle, const char16_t* text, uint32_t length,
                      const float rect[4], uint32_t layoutFlags, uint32_t styleIndex,
                      uint32_t runFlags, uint32_t colour, FrTextRecord* record,
                      Array<HFrModel>* models);

// Layout with the frame's style.
uint32_t FrBuildText(FrameId frame, const char16_t* text, uint32_t length, const float rect[4],
                     uint32_t layoutFlags, uint32_t styleIndex, uint32_t runFlags, uint32_t colour,
                     FrTextRecord* record, Array<HFrModel>* models);
// Width and height of the laid-out text ({0, 0} when no line was laid out).
FrSize FrMeasureText(FrameId frame, const char16_t* text, uint32_t length, const float rect[4],
                     uint32_t layoutFlags, uint32_t styleIndex, uint32_t runFlags,
                     FrTextRecord* record);
// Line height of the frame's style's font, and of a style index.
float FrGetFontHeight(FrameId frame);
float FrQueryFontHeight(uint32_t styleIndex);
// Sets the frame's style index, then sends message 47.
void FrSetFont(FrameId frame, uint32_t styleIndex);
uint32_t FrGetFont(FrameId frame);

// Decodes text for the frame, which later receives message 48 with the
// word; an outstanding request of the same frame and word is replaced.
void FrRequestText(FrameId frame, EncodedText text, uint32_t word);

// ---- For the other modules of the frame system ----------------------------------

// Cancels the frame's outstanding requests (frame destruction).
void FrTextFrameDestroy(FrameId frame);
// Outstanding requests (tests and diagnostics).
uint32_t FrTextRequestCount();
// Cancels every request and forgets every style (program end and tests).
void FrTextShutdown();
