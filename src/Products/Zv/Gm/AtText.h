#pragma once
// Overhead texts: the child frames of the game view that show names, party
// markers, speech bubbles and floating texts and numbers over the agents.
// Every one is a frame with an AtBase instance object; child ids are a kind
// base plus the agent id (GmViewOverheadChildId). Coordinates are the game
// view's: x to the right, y up, rectangles {left, lower, right, upper}.
//
// Name plates, party markers and bubbles are AtAvoid objects: once a frame,
// AtAvoidUpdate projects every one and pushes overlapping ones upward, lowest
// first. Floats are pushed sideways when they are created instead.
//
//   AtInit();                      // the view starts
//   FrCreate(view, FRAME_STYLE_RELAYOUT_PARENT, GmViewOverheadChildId(3, agent), AtNameProc, word,
//   nullptr); AtAvoidUpdate(elapsed);        // every frame start, camera transforms pushed
//   AtShutdown();                  // the view closes

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"

enum : uint32_t {
    AT_KIND_FLOAT = 0x1000000,
    AT_KIND_MONOLOG = 0x2000000,
    AT_KIND_NAME = 0x3000000,
    AT_KIND_PARTY = 0x4000000,
};

// Flags of AtBase.
enum : uint32_t {
    AT_FLAG_PLATE = 0x01,
    AT_FLAG_PLATE_STRONG = 0x02,
    AT_FLAG_HIDDEN = 0x04,
    AT_FLAG_SHORTEN = 0x08,
    AT_FLAG_INTERACTIVE = 0x10,
    AT_FLAG_ANCHOR_TOP = 0x20,
    AT_FLAG_ANCHOR_UPPER = 0x40,
    AT_FLAG_LIFETIME = 0x80,
};

// Events the overhead texts send or hear.
enum : uint32_t {
    AT_EVENT_AGENT_CHOSEN = 0x100000b0,  // words: mode 2 (click) or 3 (double), agent
    AT_EVENT_HOVER = 0x10000183,         // word: the agent, 0 when the mouse leaves
    AT_EVENT_NAME_UPDATE = 0x1000001c,   // an AtNameDesc, sent to the plate
    AT_EVENT_FILTER_LEVEL = 0x1000013c,  // {level}
    AT_EVENT_PREF_CHANGED = 0x1000013d,  // {id, value}
};

struct AtRect {
    float left, lower, right, upper;
};
// Strict overlap: touching edges do not overlap.
bool AtRectsOverlap(const AtRect& a, const AtRect& b);

struct AtBase {
    explicit AtBase(FrameId f);
    virtual ~AtBase();
    AtBase(const AtBase&) = delete;
    AtBase& operator=(const AtBase&) = delete;
    // Projects the anchor and places the rectangle (and the frame's size).
    virtual void UpdatePosition();

    uint32_t agent = 0;
    FrPoint pos{0, 0};
    AtRect rect{0, 0, 0, 0};
    FrPoint anchor{0, 0};
    uint32_t flags = 0;
    FrameId frame = 0;
    FrPoint offset{0, 0};
    float scale = 1.0f;
    uint32_t kind = 2;
    int32_t value = 0;
    // The frame's own size, given with its position.
    FrSize size{0, 0};
};

struct AtAvoid : AtBase {
    explicit AtAvoid(FrameId f);
    ~AtAvoid() override;
    uint32_t key = 0;
    AtAvoid* regPrev = nullptr;
    AtAvoid* regNext = nullptr;
    AtAvoid* passPrev = nullptr;
    AtAvoid* passNext = nullptr;
    bool inPass = false;
    bool registered = false;
};

// The normalized point of a projected anchor: false when behind the camera
// (a depth of 0 or less) or outside -1..1 (the edges count as inside).
bool AtProjectClip(const Vector3& projected, FrPoint* normalized);
// The rectangle of a size around the anchor plus offset, clamped into a view
// of width viewWidth (right edge at most viewWidth - 1, else left at least 1).
AtRect AtPlaceRectAt(FrPoint anchor, FrPoint offset, float width, float height, float viewWidth);

// The instance object of a text's frame, made on message 9 (a second one
// for one frame is fatal), and the create record the game view passed.
template <class T>
T* AtInstanceCreate(FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance == 0, "AtBase: a second instance for one frame");
    T* t = new T(msg->frameId);
    *msg->instance = reinterpret_cast<uintptr_t>(t);
    return t;
}
template <class D>
const D* AtCreateRecord(FrWord w) {
    return w ? *reinterpret_cast<const D* const*>(w) : nullptr;
}

bool AtBaseProject(AtBase* b);
void AtBasePlaceRect(AtBase* b, float width, float height);
void AtBaseMoveFrame(AtBase* b);
void AtBaseHide(AtBase* b);
void AtBaseShow(AtBase* b);
uint32_t AtBaseProc(FrameMsg* msg, FrWord w, FrWord l);

void AtInit();
void AtShutdown();
void AtAvoidUpdate(float elapsed);
// The live AtAvoid objects.
uint32_t AtAvoidCount();

// ---- Name plates and party markers ---------------------------------------------

struct AtNameDesc {
    uint32_t agent;
    uint32_t plate;
    uint32_t interactive;
    EncodedText name;
    int32_t z;
    uint8_t nameColor[4];
    uint32_t nameFont;
    uint32_t nameStyle;
    EncodedText desc;
    uint8_t descColor[4];
    uint32_t descFont;
};
// The name plate record carried by the agent views' 11 (pointer-size) event words.
AtNameDesc AtNameDescFromWords(const FrWord* words);

struct AtPartyDesc {
    uint32_t player;
    uint32_t value;
    uint8_t color[4];
};

// The plate's opacity at a squared distance from the camera's eye; always
// opaque with preference 60.
float AtNameOpacity(float distanceSquared, bool alwaysOpaque);
// The plate's measured size from its lines' sizes (second 0 x 0 when hidden).
FrSize AtNameMeasureSize(FrSize name, FrSize second);

uint32_t AtNameProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AtPartyProc(FrameMsg* msg, FrWord w, FrWord l);

// ---- Speech bubbles --------------------------------------------------------------

struct AtMonologDesc {
    uint32_t agent;
    EncodedText text;
    uint32_t lifetime;  // milliseconds, 0: the reading time
    uint32_t shorten;
};

// Cleans what another player said for the bubble, in place (text ends with
// its 0, which the count includes): chat links "[name;code]" lose the code,
// "<p>" marks go, the chat filter of the level runs, and with shorten a text
// over 31 characters becomes its first 28 and "...".
void AtMonologProcess(Array<char16_t>* text, uint32_t filterLevel, bool shorten);
// The tail's start from the left edge of a bubble of width w whose speaker's
// anchor lies a units right of the frame (the object's rectangle rectWidth wide).
float AtMonologTail(float a, float rectWidth, float w);

uint32_t AtMonologProc(FrameMsg* msg, FrWord w, FrWord l);

// ---- Floating texts and numbers ------------------------------------------------

struct AtFloatDesc {
    uint32_t agent;
    uint32_t kind;
    EncodedText text;
    uint8_t color[4];
    uint32_t font;
    uint32_t slow;
};
struct AtModelTextDesc {
    uint32_t agent;
    uint32_t kind;
    EncodedText text;
    uint32_t color;
    uint32_t font;
    uint32_t unused[3];
    uint32_t source;
};
struct AtModelNumberDesc {
    uint32_t agent;
    uint32_t kind;
    EncodedText label;
    uint32_t unused0;
    uint32_t labelFont;
    uint32_t unused1;
    uint32_t icon;
    uint32_t iconMode;
    uint32_t source;
    int32_t value;
};

// Floats in creation order; each is shifted sideways on creation.
struct AtFloatBase : AtBase {
    explicit AtFloatBase(FrameId f);
    ~AtFloatBase() override;
    AtFloatBase* prev = nullptr;
    AtFloatBase* next = nullptr;
    bool linked = false;
};
void AtFloatsAppend(AtFloatBase* f);
uint32_t AtFloatsCount();
const AtFloatBase* AtFloatsFirst();
// Pushes the float, alternately left and right, until it overlaps no float of
// the list; a pushed float moves gap further.
void AtFloatAvoid(AtFloatBase* f, float gap);

// The alpha byte of a floating text's path fraction in its style (0 or 1).
uint32_t AtFloatAlpha(float p, uint32_t style);

struct AtCurveKey {
    float t, v;
};
struct AtCurve {
    const AtCurveKey* keys;
    uint32_t count;
    uint32_t cubic;
};
float AtCurveEval(const AtCurve& c, float t);
// Profile 0-2, curve 0 scale, 1 alpha, 2 rise.
const AtCurve& AtProfileCurve(uint32_t profile, uint32_t curve);
float AtProfileDuration(uint32_t profile);

// The glyphs of a number (0-9 digits, 10 minus, 11 plus); returns their count.
uint32_t AtNumberGlyphs(int32_t value, uint8_t glyphs[6]);
// The digit material's data file of a number.
uint32_t AtNumberMaterialFile(uint32_t kind, int32_t value, bool sourceFriendly);
// The model floats' size factor before the distance term, and with it.
float AtModelFloatFactor(float textScale, uint32_t floaterScale, bool agentValid,
                         float distanceSquared);

uint32_t AtFloatProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AtModelFloatProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AtModelTextProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AtModelNumberProc(FrameMsg* msg, FrWord w, FrWord l);

// Module parts of AtInit and AtShutdown (AtFloat.cpp, AtName.cpp).
void AtFloatInit();
void AtFloatShutdown();
void AtPartyInit();
void AtPartyShutdown();
