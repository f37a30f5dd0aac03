#pragma once
// Control defaults: the base procedure of every standard control
// (CtlDefProc) and the procedure of a focus group (CtlDefGroupProc), inside
// which Tab and Shift+Tab move the keyboard focus between tab stops. A
// control names CtlDefProc as its base when it answers the class query:
//
//   case FR_MSG_CLASS_QUERY:
//       *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
//       break;
//
// The records the controls send to their own handler stack so that a skin
// procedure pushed on top can change the look live here too, with a small
// text store shared by the controls that show an EncodedText or plain text.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMsg.h"

// Style bit of every control: focus by Tab and by a left mouse-down.
constexpr uint32_t CTL_STYLE_TABSTOP = 0x400;

// Actions the controls bind or test: the codes of their keys, which the key
// map gives as actions until the game maps other keys to them.
enum : uint32_t {
    CTL_ACTION_RETURN = 20,
    CTL_ACTION_SPACE = 21,
    CTL_ACTION_TAB = 22,
    CTL_ACTION_NUMPAD_ENTER = 105,
};

// Answer of a check-box metrics query {box height, box width, gap to the text}.
struct CtlCheckMetrics {
    float boxHeight, boxWidth, gap;
};

// Record of a control's draw-text request.
struct CtlDrawTextMsg {
    const char16_t* text;
    int32_t length;  // -1: up to the terminator
    float rect[4];
    uint32_t layoutOptions;
    uint32_t styleFlags;
    uint32_t flags;  // bit 0: blink phase, do not draw
    FrTextRecord* record;
    Array<HFrModel>* items;
};

uint32_t CtlDefProc(FrameMsg* msg, FrWord wparam, FrWord lparam);
// The base of CtlDefProc: answers message 1 by filling the rectangle with the
// layer's fixed colour, so that parts no skin draws still show.
uint32_t CtlSolidRectProc(FrameMsg* msg, FrWord wparam, FrWord lparam);
uint32_t CtlDefGroupProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

// Moves the focus to the next tab stop from start (forward or backward);
// skipOwn leaves start's own subtree out. Returns the focused frame or 0.
FrameId CtlFindTabStop(FrameId start, bool forward, bool skipOwn);

// Adds a solid-colour quad {R, G, B, A} over rect to a layer (paint-rect answers).
void CtlPaintSolidRect(FrameId frame, const float rect[4], uint8_t r, uint8_t g, uint8_t b,
                       uint8_t a, uint32_t layer, HFrModel* out);

// A text as it was set and as it is shown: the encoded words and their 0,
// followed once decoded by the decoded string and its 0; or a plain string
// and its 0. start is ~0 while an EncodedText waits for its decoding.
struct CtlTextStore {
    static constexpr uint32_t kNone = ~0u;
    Array<char16_t> text{ArrayStep{128}};
    uint32_t start = kNone;

    bool HasShown() const { return start != kNone && !text.Empty(); }
    const char16_t* Shown() const { return text.Data() + start; }
    // Stores an EncodedText and asks the frame system to decode it.
    void SetEncoded(FrameId frame, EncodedText encoded, uint32_t word);
    void SetPlain(const char16_t* plain);
    // Message 48: appends the decoded string; false (nothing kept) when no
    // EncodedText waits, as for a late decoding after plain text was set.
    bool OnDecoded(const char16_t* decoded);
    // An EncodedText is (or was) set.
    bool IsEncoded() const { return !text.Empty() && start != 0; }
    // Back to waiting for the decoding of the stored EncodedText.
    void DropDecoded();
    // A language change: drops the decoded string and asks for the stored
    // EncodedText again (word travels with the request).
    void Redecode(FrameId frame, uint32_t word);
};
