#pragma once
// Markup of the multi-line rich text control: the tag and parameter tables,
// the value conversions (hex, named and style colours, numbers, coordinate
// pairs), a scanner that splits a decoded string into text runs and tags, and
// the style that a stack of open tags gives. Markup strings carry names and
// chat of other players, so every fault is logged at level 2 and skipped.
//
//   CtlTextMlScanner scan(u"a<b>b</b>c");
//   CtlTextMlItem item;
//   while (scan.Next(&item)) { ... }   // text "a", tag 0x40000006, text "b", ...

#include <cstdint>

enum : uint32_t {
    CTLTEXTML_TAG_BR = 0,
    CTLTEXTML_TAG_BRX = 1,
    CTLTEXTML_TAG_IMG = 2,
    CTLTEXTML_TAG_P = 3,
    CTLTEXTML_TAG_QUOTE = 4,
    CTLTEXTML_TAG_A = 5,
    CTLTEXTML_TAG_B = 6,
    CTLTEXTML_TAG_C = 7,
    CTLTEXTML_TAG_FONT = 8,
    CTLTEXTML_TAG_INDENT = 9,
    CTLTEXTML_TAG_LI = 10,
    CTLTEXTML_TAG_U = 11,
    CTLTEXTML_TAG_S = 12,
    // Bits of a tag code above its number.
    CTLTEXTML_TAG_PAIRED = 0x40000000,
    CTLTEXTML_TAG_CLOSING = 0x80000000,
    CTLTEXTML_TAG_NUMBER = 0x3FFFFFFF,
};

// Parameter ids; bit n of CtlTextMlParams::present marks parameter n.
enum : uint32_t {
    CTLTEXTML_PARAM_HALIGN = 0,
    CTLTEXTML_PARAM_ARTSIZE = 1,
    CTLTEXTML_PARAM_CONSUMEV = 2,
    CTLTEXTML_PARAM_FILEID = 3,
    CTLTEXTML_PARAM_COLOR = 4,
    CTLTEXTML_PARAM_SIZE = 5,
    CTLTEXTML_PARAM_HOVERCOLOR = 6,
    CTLTEXTML_PARAM_TEXTFLOW = 7,
    CTLTEXTML_PARAM_VIEWPOS = 8,
    CTLTEXTML_PARAM_VIEWSIZE = 9,
    CTLTEXTML_PARAM_VALUE = 10,
    CTLTEXTML_PARAMS = 11,
};

// Horizontal alignment words of "halign=".
enum : uint32_t {
    CTLTEXTML_ALIGN_CENTER = 1,
    CTLTEXTML_ALIGN_LEFT = 2,
    CTLTEXTML_ALIGN_RIGHT = 3,
};

// Run flags of a markup style.
enum : uint32_t {
    CTLTEXTML_RUN_BOLD = 1,
    CTLTEXTML_RUN_STRIKE = 0x80,
    CTLTEXTML_RUN_UNDERLINE = 0x100,
};

struct CtlTextMlParams {
    uint32_t present;
    float artSize[2];
    uint32_t halign;
    uint32_t consumeV;
    uint32_t fileId;
    uint32_t textFlow;
    uint32_t color;
    float size[2];
    uint32_t hoverColor;
    float viewPos[2];
    float viewSize[2];
    uint32_t value;
};

struct CtlTextMlStyle {
    uint32_t linkId;
    uint32_t linkColor;
    uint32_t linkStyle;
    uint32_t hoverColor;
    uint32_t textColor;  // alpha 0: the font's colour
    uint32_t runFlags;
    uint32_t fontIndex;  // ~0: the frame's font
    uint32_t indent;
    uint32_t inLink;
};

// One entry of a style stack: an open paired tag and its parameters.
struct CtlTextMlStackEntry {
    uint32_t tag;
    CtlTextMlParams params;
};

enum : uint32_t {
    CTLTEXTML_ITEM_TEXT = 1,  // text, length: a run of characters to lay out
    CTLTEXTML_ITEM_TAG = 2,   // tag (code) and params; text points at its '<'
};

struct CtlTextMlItem {
    uint32_t kind;
    const char16_t* text;
    uint32_t length;
    uint32_t tag;
    CtlTextMlParams params;
};

namespace CtlTextMl {

// Converts the value at *cursor (see the control's header for the forms) and
// moves the cursor past it. Returns false on a malformed value. In a
// coordinate a ',' or '.' ends the number silently.
bool ConvertParamUnsigned(const char16_t** cursor, uint32_t* out, bool inCoordinate = false);
// "(" x "," y ")" with blanks allowed; a failed pair is (0, 0).
bool ConvertParamCoordinateFloat(const char16_t** cursor, float out[2]);
// Parses the parameters of a tag up to its '>' (left at the cursor, or the
// end of the text) into params, which it clears first.
void ConvertParamSeries(const char16_t** cursor, CtlTextMlParams* params);
// Matches a tag at *cursor (a '<'): its code, the cursor past the tag name.
bool MatchTag(const char16_t** cursor, uint32_t* code);
// Logs one markup fault at level 2: the message, then the context cut after
// its first '>', as  message Context: "context".  (or Full Context:).
void Report(const char* message, const char16_t* context, bool fullContext = false);
// Checks an image tag's parameters against the count of the control's image
// files and, for a file id, whether the archive holds the file; logs each
// fault. On success out holds the parameters with their defaults filled in
// and the index or file id to load (index present: fileId unused).
bool MarkupTagImage(const CtlTextMlParams& params, uint32_t imageCount,
                    bool (*fileExists)(uint32_t fileId), const char16_t* context,
                    CtlTextMlParams* out);
// The style that the default gives with the stack entries applied in order.
CtlTextMlStyle ApplyStack(const CtlTextMlStyle& def, const CtlTextMlStackEntry* entries,
                          uint32_t count);

}  // namespace CtlTextMl

// The colour of a name of the named-colour table (case ignored); false for
// any other name.
bool CtlTextMlColorName(const char16_t* name, uint32_t length, uint32_t* colour);

// Splits a zero-terminated decoded string into text runs and tags; unknown
// tags are logged and dropped up to their '>'.
class CtlTextMlScanner {
public:
    explicit CtlTextMlScanner(const char16_t* text) : m_cursor(text) {}
    // The next item; false at the end of the text.
    bool Next(CtlTextMlItem* item);
    // Position of the scan in the text.
    const char16_t* Cursor() const { return m_cursor; }

private:
    const char16_t* m_cursor;
    uint32_t m_quote = 0;  // literal characters still to come
    bool m_quoteOpen = false;
    bool m_quoteForever = false;
};
