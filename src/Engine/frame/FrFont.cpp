/*
 * Stores font definitions by set, size class and index, and creates a font only when FrFontGet
 * first asks for its index. Created fonts sit in slots that belong to the current set and size
 * class, so changing either drops them all and later requests build anew. The same definitions
 * feed the interface scale: FrGetFontScale compares line heights, and FrUpdateInterfaceScale
 * combines the result with the screen size and passes the frame screen on to the layout.
 */
#include "Engine/frame/FrFont.h"

#include <cmath>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrLayout.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrFont.h"

namespace {

// Line height of the built-in font when no definition exists.
constexpr uint32_t kBuiltInHeight = 14;
// Below this screen size the frame screen is scaled up to fit it.
constexpr float kMinWidth = 792;
constexpr float kMinHeight = 536;
// Screens whose diagonal is below 1280 get a 0.9 scale.
constexpr float kSmallDiagonalSquared = 1638400;

// A null font marks a slot not filled yet. The cell height is in pixels; FrFontGet converts it.
struct FrFontSlot {
    HFrFont font = nullptr;
    uint32_t word = 0;
    uint32_t cellHeight = 0;
};

using DefArray = Array<FrFontDef>;
using ClassArray = Array<DefArray>;

struct FontState {
    Array<ClassArray> sets{ArrayStep{16}};
    // One pool of zero-terminated names for all definitions. A definition keeps a start index here
    // and in ranges, not a pointer, so both pools can grow freely.
    Array<char16_t> names{ArrayStep{256}};
    Array<uint32_t> ranges{ArrayStep{64}};  // {firstCode, endCode} pairs
    // Indexed like the definitions of the current set and class; each filled slot holds a handle
    // of its own.
    Array<FrFontSlot> slots{ArrayStep{16}};
    uint32_t set = 0;
    int32_t sizeClass = 0;
    // Pixel size at the last resize broadcast, kept to tell a real change from a mere rescale.
    uint32_t lastScreen[2] = {0, 0};
    float scale = 1;
    float unit = 1;
    float screen[2] = {0, 0};
};

FontState& pState() {
    static FontState s;
    return s;
}

// The definitions of a set and class; null when there are none at all.
const DefArray* pFindDefs(uint32_t set, int32_t sizeClass) {
    FontState& s = pState();
    // An unknown or empty set falls back to set 0, and only if that is empty too is there no
    // answer.
    if (set >= s.sets.Count() || s.sets[set].Empty()) set = 0;
    if (set >= s.sets.Count() || s.sets[set].Empty()) return nullptr;
    const ClassArray& classes = s.sets[set];
    // The class is clamped to those defined: with two classes, 5 gives class 1 and -2 gives class
    // 0.
    int32_t c = sizeClass < 0 ? 0 : sizeClass;
    if (static_cast<uint32_t>(c) >= classes.Count()) c = static_cast<int32_t>(classes.Count()) - 1;
    return &classes[static_cast<uint32_t>(c)];
}

HFrFont pBuiltIn() {
    HFrFont font = GrFontCreateBuiltIn();
    ASSERTMSG(font != nullptr, "The built-in font could not be created");
    return font;
}

// Creates the font of definition d into slot d.
void pCreateSlotFont(uint32_t d, const FrFontDef& def) {
    FontState& s = pState();
    FrFontSlot& slot = s.slots[d];
    slot.word = def.word;
    // A definition without ranges uses the built-in font but reports its own cell height.
    if (def.rangeCount == 0) {
        slot.font = pBuiltIn();
        slot.cellHeight = def.cellHeight;
        return;
    }
    const uint32_t cell[2] = {def.cellWidth, def.cellHeight};
    HFrFont font = GrFontCreate(0, cell);
    ASSERTMSG(font != nullptr, "A frame font could not be created");
    // The names lie one after another in the pool, so each step skips the length and the
    // terminator. An empty name adds no range but still uses up its terminator and its pair, which
    // keeps names and pairs in step.
    uint32_t name = def.firstName;
    for (uint32_t i = 0; i < def.rangeCount; ++i) {
        const char16_t* text = &s.names[name];
        uint32_t len = 0;
        while (text[len]) ++len;
        if (len) {
            // firstRange counts pairs while the array is flat: firstRange 3 and i 1 read elements
            // 8 and 9.
            const uint32_t r = (def.firstRange + i) * 2;
            GrFontAddRange(font, s.ranges[r], s.ranges[r + 1], text);
        }
        name += len + 1;
    }
    // The height comes from the created font, which may differ from the requested cell.
    uint32_t size[2] = {0, 0};
    GrFontGetSize(font, size);
    slot.font = font;
    slot.cellHeight = size[1];
}

// Fills slot index (and the slot it shares a font with); returns the slot to answer from.
uint32_t pFillSlot(uint32_t index) {
    FontState& s = pState();
    if (index < s.slots.Count() && s.slots[index].font) return index;
    // The array grows before any reference into it is taken, since growth may move the slots.
    s.slots.GrowCount(index + 1, true);
    const DefArray* defs = pFindDefs(s.set, s.sizeClass);
    // Without definitions every index is answered from slot 0 with the built-in font, and the
    // requested slot stays unfilled.
    if (!defs || defs->Empty()) {
        if (!s.slots[0].font) {
            s.slots[0].font = pBuiltIn();
            s.slots[0].cellHeight = kBuiltInHeight;
        }
        return 0;
    }
    uint32_t d = index < defs->Count() ? index : defs->Count() - 1;
    // A zero cell height marks a gap, as FrFontDefine accepts no such height. With four
    // definitions, index 9 starts at 3; if 3 and 2 are gaps, definition 1 is used.
    while ((*defs)[d].cellHeight == 0) {
        ASSERTMSG(d > 0, "No font definition at or below the index");
        --d;
    }
    if (!s.slots[d].font) pCreateSlotFont(d, (*defs)[d]);
    if (d != index) {
        // The slot gets a duplicate handle, so FrFontReleaseAll can close every slot alike.
        s.slots[index].font = HandleDuplicate(s.slots[d].font);
        s.slots[index].cellHeight = s.slots[d].cellHeight;
    }
    return index;
}

// Steps of the frame system driver.
}  // namespace

void FrFontDefine(uint32_t set, uint32_t sizeClass, uint32_t index, uint32_t word,
                  const uint32_t cellSize[2], uint32_t rangeCount, const char16_t* const* names,
                  const uint32_t (*ranges)[2]) {
    ASSERT(cellSize != nullptr);
    ASSERTMSG(cellSize[1] > 0, "A font definition needs a cell height");
    ASSERTMSG(rangeCount == 0 || (names && ranges), "Font ranges without names or code pairs");
    FontState& s = pState();
    s.sets.GrowCount(set + 1);
    ClassArray& classes = s.sets[set];
    classes.GrowCount(sizeClass + 1);
    DefArray& defs = classes[sizeClass];
    defs.GrowCount(index + 1, true);
    FrFontDef& def = defs[index];
    // Only a gap or a definition without ranges may be overwritten; one with ranges already has
    // names and pairs in the pools.
    ASSERTMSG(def.cellHeight == 0 || def.rangeCount == 0,
              "A font definition with ranges is defined again");
    def.word = word;
    def.cellWidth = cellSize[0];
    def.cellHeight = cellSize[1];
    def.rangeCount = rangeCount;
    def.firstName = s.names.Count();
    def.firstRange = s.ranges.Count() / 2;
    for (uint32_t i = 0; i < rangeCount; ++i) {
        if (const char16_t* n = names[i]) {
            while (*n) s.names.Append(*n++);
        }
        // Written even for a null name, because pCreateSlotFont counts on one terminator per
        // range.
        s.names.Append(u'\0');
        s.ranges.Append(ranges[i][0]);
        s.ranges.Append(ranges[i][1]);
    }
}

// Each output is optional. The caller receives a duplicate handle of its own, which stays apart
// from the one the slot closes on a change of set or class.
void FrFontGet(uint32_t index, HFrFont* font, float* height, uint32_t* word) {
    uint32_t i = pFillSlot(index);
    const FrFontSlot& slot = pState().slots[i];
    if (font) *font = HandleDuplicate(slot.font);
    if (height) *height = static_cast<float>(slot.cellHeight) * FrGetSnapUnit();
    if (word) *word = slot.word;
}

float FrGetFontScale() {
    FontState& s = pState();
    // Negative classes shrink by a tenth each, so -2 gives 0.8. The limit of -9 leaves 0.1; -10
    // would give zero, and FrUpdateInterfaceScale divides by the scale.
    if (s.sizeClass < 0) {
        ASSERTMSG(s.sizeClass >= -9, "Text size class below -9");
        return 1.0f + 0.1f * static_cast<float>(s.sizeClass);
    }
    const DefArray* base = pFindDefs(0, 0);
    const DefArray* current = pFindDefs(s.set, s.sizeClass);
    // Equal pointers mean the current choice is, or fell back to, the base itself. The empty
    // checks guard the reads of element 0 below.
    if (!base || !current || base == current || base->Empty() || current->Empty()) return 1;
    float baseHeight = static_cast<float>((*base)[0].cellHeight);
    float currentHeight = static_cast<float>((*current)[0].cellHeight);
    // An empty first definition in either array gives no ratio (and never a zero scale).
    if (baseHeight == 0 || currentHeight == 0) return 1;
    // A base height of 14 and a current one of 21 give 1.5.
    return currentHeight / baseHeight;
}

// Empties the slots but keeps the definitions, so the next FrFontGet creates its font again.
void FrFontReleaseAll() {
    FontState& s = pState();
    for (FrFontSlot& slot : s.slots) HandleCloseSafe(slot.font);
    s.slots.Free();
}

void FrFontSetLocale(uint32_t set) {
    pState().set = set;
    FrFontReleaseAll();
}

void FrFontSetSizeClass(int32_t sizeClass) {
    ASSERTMSG(sizeClass >= -9, "Text size class below -9");
    FontState& s = pState();
    // The driver calls this on every scale update; the early return keeps the fonts when the class
    // is unchanged.
    if (s.sizeClass == sizeClass) return;
    s.sizeClass = sizeClass;
    FrFontReleaseAll();
}

int32_t FrFontGetSizeClass() { return pState().sizeClass; }

// Both sides must reach a step, so the weaker one decides: 1920 by 1080 gives 1 because 1080 is
// below 1200.
int32_t FrFontSizeClassFromScreen() {
    uint32_t mode = GrDevGetMode(nullptr);
    uint32_t w = GrDevGetModeSetting(nullptr, mode, GR_SET_WIDTH);
    uint32_t h = GrDevGetModeSetting(nullptr, mode, GR_SET_HEIGHT);
    if (w < 1024 || h < 768) return -1;
    if (w < 1280 || h < 1024) return 0;
    if (w < 1600 || h < 1200) return 1;
    return 2;
}

void FrUpdateInterfaceScale(const uint32_t screenSize[2]) {
    FontState& s = pState();
    const float w = static_cast<float>(screenSize[0]);
    const float h = static_cast<float>(screenSize[1]);
    float size[2] = {w, h};
    float scale = FrGetFontScale();
    if (w < kMinWidth || h < kMinHeight) {
        // The smaller ratio brings both sides up to the minimum: 396 by 536 gives 0.5 and a size
        // of 792 by 1072. A zero side gives 0, and the test below then avoids the division.
        float k = std::fmin(w / kMinWidth, h / kMinHeight);
        if (k > 0) {
            size[0] = w / k;
            size[1] = h / k;
        }
    } else if (w * w + h * h < kSmallDiagonalSquared) {
        // 800 by 600 falls here with a squared diagonal of 1000000, while 1024 by 768 gives
        // exactly 1638400 and keeps its scale.
        scale *= 0.9f;
    }
    s.scale = scale;
    // For 800 by 600 and a font scale of 1, the scale is 0.9, the unit about 1.11 and the frame
    // screen about 889 by 667.
    s.unit = 1.0f / scale;
    s.screen[0] = size[0] * s.unit;
    s.screen[1] = size[1] * s.unit;
    FrRectSetScreen(s.screen[0], s.screen[1], s.unit);
    // Sent after FrRectSetScreen, so receivers find the new screen in place. A new text size on
    // the same screen sends nothing.
    if (screenSize[0] != s.lastScreen[0] || screenSize[1] != s.lastScreen[1]) {
        s.lastScreen[0] = screenSize[0];
        s.lastScreen[1] = screenSize[1];
        FrMsgBroadcastSystem(FR_MSG_SCREEN_RESIZED, 0, 0);
    }
}

// Returns the module to its starting state, definitions included. With the last screen at zero,
// the next nonzero size is broadcast again.
void FrFontShutdown() {
    FrFontReleaseAll();
    FontState& s = pState();
    s.sets.Free();
    s.names.Free();
    s.ranges.Free();
    s.set = 0;
    s.sizeClass = 0;
    s.lastScreen[0] = s.lastScreen[1] = 0;
    s.scale = s.unit = 1;
    s.screen[0] = s.screen[1] = 0;
}
