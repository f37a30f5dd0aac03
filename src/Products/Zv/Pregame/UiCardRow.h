#pragma once
// The card carousel's motion and choice: a row of cards on a half-ellipse
// path in front of its own camera, the flip-in of the cards one after
// another, the scroll spring with edge scrolling and its clamp, the zoom of
// the highlighted and selected cards, and choosing a card by click or arrow
// key. The control that draws the cards binds it to its frame and models
// through CUiCardRowHost (ray hits, parent notices, sounds).
//
//   UiCardRow row;
//   if (!UiCardRowInit(&row, &params, &host)) fail();
//   UiCardRowLayout(&row, width, height);
//   UiCardRowAdd(&row, 1);  ...
//   each frame: UiCardRowUpdate(&row, dt);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"
#include "Products/Zv/Pregame/UiPregameCamera.h"

// The six words the parent creates the carousel with.
struct UiCardSelectParams {
    float cardWidth;
    float cardHeight;
    float depthEnds;    // depth of the path at its ends
    float depthMiddle;  // depth of the path in its middle
    float textScale;    // divisor of the caption box
    uint32_t visibleCount;
};

// Card flag bits.
enum : uint32_t {
    UI_CARD_FLIPPED = 1,  // the flip-in sound has played
    UI_CARD_ENABLED = 2,
    UI_CARD_HIGHLIGHTED = 4,
    UI_CARD_SELECTED = 8,
    UI_CARD_VERTICAL = 16,
    UI_CARD_DRAWN = 32,
};

// Notices to the parent.
enum : uint32_t {
    UI_CARD_NOTIFY_HIGHLIGHT = 6,  // {by pointer, index}
    UI_CARD_NOTIFY_CHOSEN = 7,     // {double-click word, index}; the parent may change the word
    UI_CARD_NOTIFY_DISABLED = 8,   // a click hit a disabled card
};

// Arrow-key action codes.
enum : uint32_t {
    UI_CARD_KEY_DOWN = 28,
    UI_CARD_KEY_LEFT = 29,
    UI_CARD_KEY_RIGHT = 30,
    UI_CARD_KEY_UP = 31,
};

constexpr uint32_t UI_CARD_NONE = 0xFFFFFFFFu;
constexpr uint32_t UI_CARD_SOUND_HIGHLIGHT = 175324;
constexpr uint32_t UI_CARD_SOUND_FLIP = 175326;
constexpr uint32_t UI_CARD_SOUND_CHOOSE = 175330;
// At most this many path control points (visible counts up to 33).
constexpr uint32_t UI_CARD_PATH_MAX = 32;

// What the row needs from the control that shows it.
class CUiCardRowHost {
public:
    virtual ~CUiCardRowHost() = default;
    // 1 when the ray through the normalised position (-1..1) hits the face of
    // the card as it is placed now.
    virtual uint32_t CardHit(uint32_t index, float x, float y) = 0;
    // A notice to the parent; word is the record's first word (the parent may
    // change it for UI_CARD_NOTIFY_CHOSEN).
    virtual void CardNotify(uint32_t code, uint32_t* word, uint32_t index) = 0;
    virtual void CardSound(uint32_t soundId) = 0;
};

struct UiCardRowCard {
    uint32_t flags;
    UiSpring flip;  // 0 flat, 1 upright
    UiSpring zoom;
    float glowPhase;  // 0..1, the moving selection border
    Vector3 position;
    Vector3 tangent;  // unit direction of the path at the card
};

struct UiCardRow {
    UiCardSelectParams params;
    CUiCardRowHost* host;
    Array<UiCardRowCard> cards;
    float viewSize[2];
    float viewWidth;  // width of the view at the path's end depth
    float fovX;       // radians
    Vector3 pathPoints[UI_CARD_PATH_MAX];
    uint32_t pathCount;
    float pointer[2];  // -1..1, y from top to bottom
    uint32_t pointerInside;
    uint32_t selected;
    UiSpring scroll;
    uint32_t updateState;  // 0 before the first update, 1 after it, 2 from the second on
    float introClock;
};

// Sets the row up for a view of aspect 1. 0, with a log line, for fewer than
// 3 visible positions (2 would make a path of one point and divide 0 by 0)
// or more than UI_CARD_PATH_MAX + 1, or without a host.
uint32_t UiCardRowInit(UiCardRow* row, const UiCardSelectParams* params, CUiCardRowHost* host);
void UiCardRowShutdown(UiCardRow* row);

// Field of view and path for a frame of width and height; a size that is
// zero or not a number keeps the camera of the last real size.
void UiCardRowLayout(UiCardRow* row, float width, float height);
// Position parameter of card index (any index: the row's spacing goes on).
float UiCardRowPosition(const UiCardRow* row, int32_t index);
// Uniform Catmull-Rom over the path at t in 0..1.
void UiCardRowPathEval(const UiCardRow* row, float t, Vector3* position, Vector3* tangent);

void UiCardRowAdd(UiCardRow* row, uint32_t enabled);
void UiCardRowClear(UiCardRow* row);
// Disabling the selected card chooses the next enabled one.
void UiCardRowDisable(UiCardRow* row, uint32_t index);
void UiCardRowEnable(UiCardRow* row, uint32_t index);
void UiCardRowRestartIntro(UiCardRow* row);
void UiCardRowSetPointer(UiCardRow* row, float x, float y, uint32_t inside);

void UiCardRowUpdate(UiCardRow* row, float dt);
// A click at the normalised position: the first placed card it hits.
void UiCardRowClick(UiCardRow* row, float x, float y, uint32_t doubleClick);
// An arrow key: the previous or next enabled card, wrapping around.
void UiCardRowAction(UiCardRow* row, uint32_t code);
void UiCardRowChoose(UiCardRow* row, uint32_t index, uint32_t doubleClick);
// Makes index the selected one (UI_CARD_NONE: none) and scrolls it into view.
void UiCardRowSelect(UiCardRow* row, uint32_t index);
void UiCardRowScrollIntoView(UiCardRow* row);

// How a caption sits on its card.
enum : uint32_t {
    UI_CARD_CAPTION_ACROSS = 0,   // one run across the card
    UI_CARD_CAPTION_TURNED = 1,   // a vertical caption turned by 90 degrees
    UI_CARD_CAPTION_STACKED = 2,  // a vertical caption, one character under the other
};
// Text language whose vertical captions are stacked rather than turned.
constexpr uint32_t UI_CARD_STACKED_LANGUAGE = 7;

// The caption box of the laid-out row: the picture's width and height as the
// camera shows them at the path's middle depth, in the frame's text units
// (out[0], out[1]), and the scale from text units to card units (out[2],
// out[3]). 0 while the last layout had no real size.
uint32_t UiCardRowCaptionBox(const UiCardRow* row, float out[4]);
// Where the caption's models go on the card (in text units) for its laid-out
// rectangles {left, top, right, bottom} (y up: top is the lower edge): one
// rectangle for the whole caption, or one per character when stacked.
Vector3 UiCardRowCaptionOffset(const float textBox[2], const float (*rects)[4], uint32_t count,
                               uint32_t how);
