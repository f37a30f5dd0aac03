/*
 * Draws the map's location tags: a tag frame with an optional name and an optional icon, the icon
 * being a stack of image children. A rule table turns a map's row, progress, mode, highlight and
 * hover state into a list of layers. The icon frame compares that list with the one it shows and
 * touches just the children that differ. Events and mouse messages rerun the same build, so the
 * rules hold no state of their own. Icon frames share one set of image lists, which must be loaded
 * before a layer can get its picture.
 */
#include "Products/Zv/Map/GmMapLocation.h"

#include <cmath>
#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Random.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Products/Zv/Map/GmMapHelpers.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/CharCliMap.h"
#include "client/game/ConstColor.h"
#include "client/game/ConstMission.h"
#include "client/game/GuCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"
#include "Products/Zv/Gm/GmQuestComplete.h"
#include "client/game/CharCliQuest.h"

namespace {

// These bits are tested against word 4 of the map's row. The port list and special bits also
// decide whether a highlighted icon can be clicked.
constexpr uint32_t kLocFlagPortList = 0x10000u, kLocFlagSpecial = 0x8000000u;
constexpr uint32_t kLocFlagPartyMode = 0x10000000u, kLocFlagLockable = 0x100u;
// A row whose word 14 holds this value counts as unlocked without a look at the unlock bits.
constexpr uint32_t kLocUnlockAlways = 1440;
// Layer i of an icon lives in the child frame with id kLocLayerChild + i, so a layer's index is
// enough to find its frame.
constexpr uint32_t kLocLayerChild = 0x1000000u;
constexpr uint32_t kLocCursorFile = 36880;
constexpr uint32_t kLocMaterialFlags = 992;

// Gives null for an id past the table, GM_MAP_NONE being the default of a new icon or tag; callers
// test the result before reading words from it.
const ConstMapRow* pLocRow(uint32_t mapId) {
    return mapId < CONST_MAP_COUNT ? ConstMissionGetMap(mapId) : nullptr;
}

// A bit of a set of any length: bits past its end are clear.
bool pLocBit(const Array<uint32_t>* bits, uint32_t index) {
    // A set that does not exist reads as all clear. Index 70, for example, is bit 6 of word 2, and
    // reads as clear if the set holds only two words.
    if (!bits) return false;
    const uint32_t word = index / 32;
    return word < bits->Count() && (((*bits)[word] >> (index % 32)) & 1u) != 0;
}

// The mode is asked for on each call and not cached, so a build after PY_EVENT_MODE picks up the
// new one.
bool pLocAlt() { return PyCliIsFlag4() != 0; }

// Gives the progress count of the current mode; GmMapIsNewLocation and the progress stacks both
// read it, so the pulse and the stack agree.
uint32_t pLocProgress(uint32_t mapId) {
    return pLocAlt() ? CharCliMapGetProgressAlt(mapId) : CharCliMapGetProgress(mapId);
}

// The map's bit in progress set 1 (set 3 in the alternate mode).
bool pLocP1(uint32_t mapId) {
    return pLocBit(pLocAlt() ? CharCliMapGetProgressSet3() : CharCliMapGetProgressSet1(), mapId);
}
// The map's bit in progress set 2 (set 4 in the alternate mode).
bool pLocP2(uint32_t mapId) {
    return pLocBit(pLocAlt() ? CharCliMapGetProgressSet4() : CharCliMapGetProgressSet2(), mapId);
}

// The inputs of one build, fixed when GmMapLocationBuildLayers fills them in. The methods append
// to out, and the order of the calls matters: a layer's position becomes its child id and its
// z-order.
struct LocRules {
    uint32_t mapId, type, world, flags;
    bool hl, hovered, alt;
    std::vector<GmMapIconLayer>* out;

    // Cell 0 is the normal picture and cell 1 the hovered one, so the list must have at least two
    // cells. Lists marked single have one and must go through Image or Pulse, or the cell check in
    // pLocLayerMaterial fires.
    void Hover(uint32_t list) const {
        out->push_back({GM_MAP_LAYER_IMAGE, list, hovered ? 1u : 0u, 0});
    }
    void Image(uint32_t list, uint32_t cell = 0) const {
        out->push_back({GM_MAP_LAYER_IMAGE, list, cell, 0});
    }
    // The last member marks the layer as pulsing; pLocPulse then fades its child between two alpha
    // values.
    void Pulse(uint32_t list) const { out->push_back({GM_MAP_LAYER_IMAGE, list, 0, 1}); }
    void Placeholder() const {
        out->push_back({GM_MAP_LAYER_PLACEHOLDER, 0, hovered ? 1u : 0u, 0});
    }
    // These two kinds get their picture from the side or guild that holds the map, not from the
    // list member. It is set to GM_MAP_ICON_LISTS, one past the last valid index, as a mark for no
    // list.
    void Sides() const {
        out->push_back({GM_MAP_LAYER_SIDE, GM_MAP_ICON_LISTS, hovered ? 1u : 0u, 0});
        out->push_back({GM_MAP_LAYER_EMBLEM, GM_MAP_ICON_LISTS, hovered ? 1u : 0u, 0});
    }

    // Rules for worlds 0, 1 and 3. The other worlds fall back on them for port list maps,
    // highlighted icons and some types.
    void Base() const {
        const bool isNew = GmMapIsNewLocation(mapId);
        // Tested before highlight and type, so a port list map shows list 3 or 4 whatever its type
        // is.
        if (flags & kLocFlagPortList) return Hover(hl ? 4 : 3);
        // Highlighted icons come from the 16 cells of list 1: 0 to 4, 5 to 9 and 10 to 14 for
        // three groups of types, and 15 for type 4.
        if (hl) {
            uint32_t first = 0, count = 0;
            switch (type) {
                case 1:
                case 12:
                case 15:
                    first = 10, count = 5;
                    break;
                case 4:
                    first = 15, count = 1;
                    break;
                case 5:
                case 6:
                case 7:
                case 9:
                    first = 0, count = 5;
                    break;
                case 13:
                case 19:
                    first = 5, count = 5;
                    break;
                // Other types get no layer at all while highlighted, which leaves the icon empty
                // with a size of 0 by 0.
                default:
                    return;
            }
            // The map id picks a fixed variant within the group. Map 38 with type 13 gives 5 + 38
            // % 5 = 8, and with count 1 the remainder is 0, so the cell stays below 16.
            const uint32_t cell = first + mapId % count;
            Image(1, cell);
            // List 2 has the same cell layout as list 1, so the same cell number gives the
            // matching pulsing picture on the next layer.
            if (isNew) out->push_back({GM_MAP_LAYER_IMAGE, 2, cell, 1});
            return;
        }
        const bool p1 = pLocP1(mapId), p2 = pLocP2(mapId);
        switch (type) {
            case 1:
            case 12:
            case 15:
                return Hover(11);
            // Type 2 has a picture just in the alternate mode: cell 0 when the map is in the extra
            // set, cell 1 when it is not.
            case 2:
                if (alt) Image(49, pLocBit(CharCliMapGetExtraSet(), mapId) ? 0 : 1);
                return;
            case 4:
                return Hover(0);
            case 10:
                return Hover(12);
            case 11:
                return Hover(5);
            case 13:
                return Hover(13);
            case 19:
                return Hover(6);
            case 17:
                return Image(alt ? 56 : 47, p1 ? 1 : 0);
            case 18:
                return Image(alt ? 57 : 48, p1 ? 1 : 0);
            case 5:
                // The two progress pictures are added before the main one and the pulse after it.
                // Outside the alternate mode, with both bits set, the stack is 10, 9, 7.
                if (p2) Image(alt ? 53 : 10);
                if (p1) Image(alt ? 52 : 9);
                Hover(alt ? (p1 && p2 ? 55 : 50) : 7);
                if (isNew) Pulse(alt ? 51 : 8);
                return;
            default:
                return Placeholder();
        }
    }

    // The progress stack of an outpost of worlds 2, 4 and 5.
    void Progress(uint32_t first, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t pulse,
                  bool sides) const {
        // Layers add up with progress. For World4 at p = 2 the stack is 30, 31, 32 in the normal
        // mode and 52, 53, 50 in the alternate one, where the main picture goes last and becomes
        // 55 once p reaches 3.
        const uint32_t p = pLocProgress(mapId);
        if (!alt) Hover(first);
        if (sides) Sides();
        if (p >= 1) Image(alt ? 52 : l1);
        if (p >= 2) Image(alt ? 53 : l2);
        if (p >= 3) Image(alt ? 54 : l3);
        if (GmMapIsNewLocation(mapId)) Pulse(alt ? 51 : pulse);
        if (alt) Hover(p < 3 ? 50 : 55);
    }

    // Same idea as Base, with side and emblem layers added for maps held by a side. Side 4 is the
    // value that gets neither.
    void World2() const {
        if ((flags & kLocFlagPortList) || hl) return Base();
        const bool side = MapGetFactionSide(mapId) != 4;
        switch (type) {
            case 1:
            case 12:
            case 15:
                return Hover(21);
            case 2:
            case 18:
                return Base();
            case 5:
            case 6:
                // The side layers go in through Progress because they belong between the main
                // picture and the progress pictures, not at the end of the stack.
                return Progress(16, 18, 19, 20, 17, side);
            case 7:
            case 9:
                Hover(15);
                break;
            case 10:
                Hover(22);
                break;
            case 13:
                Hover(23);
                break;
            default:
                return Placeholder();
        }
        // Reached just by the types that break out of the switch above (7, 9, 10 and 13); the
        // others have returned by then.
        if (side) Sides();
    }

    void World4() const {
        if ((flags & kLocFlagPortList) || hl) return Base();
        switch (type) {
            case 1:
                return Hover(34);
            case 2:
            case 18:
                return Base();
            case 5:
                return Progress(30, 31, 32, 33, 24, false);
            case 9:
                return Hover(29);
            case 10:
                return Hover(35);
            case 13:
                return Hover(36);
            default:
                return Placeholder();
        }
    }

    void World5() const {
        if ((flags & kLocFlagPortList) || hl) return Base();
        switch (type) {
            case 2:
                return Base();
            case 5:
                return Progress(39, 40, 41, 42, 24, false);
            case 8:
                return Hover(37);
            case 9:
                return Hover(38);
            case 10:
                return Hover(43);
            case 13:
                return Hover(44);
            default:
                return Placeholder();
        }
    }
};

// ---- Icon image lists -----------------------------------------------------------------------

struct LocIconStyle {
    // Sizes are in pixels of the texture; cells is the count for a full texture and is ignored for
    // lists marked single.
    uint32_t texW, texH, cellW, cellH, cells;
    uint32_t margins[4];
    int32_t anchor[2];
};

const LocIconStyle kLocStyles[23] = {
    {256, 128, 128, 128, 2, {40, 27, 40, 27}, {64, 64}},
    {128, 64, 64, 64, 2, {8, 2, 8, 2}, {30, 40}},
    {128, 128, 32, 32, 16, {2, 0, 2, 0}, {16, 2}},
    {64, 32, 32, 32, 2, {3, 2, 3, 2}, {15, 20}},
    {256, 128, 128, 128, 2, {15, 23, 23, 15}, {64, 64}},
    {128, 64, 64, 64, 2, {10, 10, 10, 10}, {32, 32}},
    {128, 64, 64, 64, 2, {16, 13, 16, 13}, {32, 32}},
    {256, 128, 128, 128, 2, {30, 30, 30, 30}, {64, 64}},
    {256, 128, 128, 128, 2, {28, 22, 28, 22}, {64, 64}},
    {128, 64, 64, 64, 2, {7, 2, 7, 2}, {32, 32}},
    {256, 128, 128, 128, 2, {21, 21, 21, 21}, {64, 64}},
    {256, 128, 128, 128, 2, {23, 16, 23, 16}, {64, 64}},
    {256, 128, 128, 128, 2, {18, 18, 18, 18}, {64, 64}},
    {256, 128, 128, 128, 2, {17, 17, 17, 17}, {64, 64}},
    {128, 64, 64, 64, 2, {8, 8, 8, 8}, {32, 32}},
    {256, 128, 128, 128, 2, {36, 36, 36, 36}, {64, 64}},
    {256, 128, 128, 128, 2, {20, 20, 20, 20}, {64, 64}},
    {128, 64, 64, 64, 2, {0, 0, 0, 0}, {32, 32}},
    {64, 32, 32, 32, 2, {0, 0, 0, 0}, {16, 16}},
    {128, 64, 64, 64, 2, {16, 9, 16, 9}, {32, 32}},
    {128, 64, 64, 64, 2, {12, 12, 12, 12}, {32, 32}},
    {256, 128, 128, 128, 2, {18, 18, 18, 18}, {64, 64}},
    {256, 128, 256, 64, 2, {0, 0, 0, 0}, {128, 56}},
};

// Ties an image file to its load format and to a row of kLocStyles. With single set, the texture
// is exactly one cell.
struct LocListRow {
    uint32_t file, single, format, style, option;
};

// The row number is the list number used in LocRules, so rows can't be reordered or inserted
// without changing the rules. A file may appear twice with different cell sizes: lists 25 and 27
// share one, at 128 and 64 pixels, for the normal and the highlighted icon.
const LocListRow kLocLists[] = {
    {55410, 0, 17, 1, 7},   {79517, 0, 17, 2, 7},   {79518, 0, 21, 2, 4},   {164508, 0, 17, 4, 7},
    {164510, 0, 19, 5, 7},  {164512, 0, 17, 0, 7},  {337393, 0, 17, 1, 7},  {175139, 0, 17, 0, 7},
    {175141, 1, 21, 0, 4},  {175143, 1, 17, 0, 7},  {175145, 1, 17, 0, 7},  {175147, 0, 17, 1, 7},
    {175149, 0, 17, 3, 7},  {175151, 0, 17, 1, 7},  {175153, 0, 19, 6, 7},  {175155, 0, 19, 8, 7},
    {175157, 0, 19, 7, 7},  {175159, 1, 19, 7, 4},  {175161, 1, 19, 7, 7},  {175163, 1, 19, 7, 7},
    {175165, 1, 19, 7, 7},  {175167, 0, 19, 8, 7},  {175169, 0, 19, 9, 7},  {175171, 0, 19, 7, 7},
    {265592, 1, 21, 12, 4}, {265594, 1, 19, 13, 7}, {265596, 0, 19, 13, 4}, {265594, 1, 19, 14, 7},
    {265596, 0, 19, 14, 4}, {229446, 0, 19, 11, 7}, {229448, 0, 19, 12, 7}, {229452, 1, 19, 12, 7},
    {229454, 1, 19, 12, 7}, {229456, 1, 19, 12, 7}, {229458, 0, 19, 12, 7}, {205483, 0, 19, 15, 7},
    {205485, 0, 19, 16, 7}, {275558, 0, 19, 10, 7}, {229462, 0, 19, 11, 7}, {229464, 0, 19, 12, 7},
    {229468, 1, 19, 12, 7}, {229470, 1, 19, 12, 7}, {229472, 1, 19, 12, 7}, {205487, 0, 19, 15, 7},
    {205489, 0, 19, 16, 7}, {329775, 0, 0, 17, 7},  {329775, 0, 0, 18, 7},  {329777, 0, 0, 19, 7},
    {329776, 0, 0, 20, 7},  {284001, 0, 19, 22, 7}, {284003, 0, 19, 21, 7}, {284005, 1, 21, 21, 4},
    {284007, 1, 19, 21, 7}, {284009, 1, 19, 21, 7}, {284011, 1, 19, 21, 7}, {284013, 0, 19, 21, 7},
    {329779, 0, 0, 19, 7},  {329778, 0, 0, 20, 7},
};
static_assert(sizeof(kLocLists) / sizeof(kLocLists[0]) == GM_MAP_ICON_LISTS,
              "the icon list table holds one row per list");

// A handle is 0 while its list isn't loaded, and the material functions then give no picture.
struct LocIconLists {
    HFrameImageList lists[GM_MAP_ICON_LISTS] = {};
    bool loaded = false;
};

LocIconLists& pLocLists() {
    static LocIconLists s;
    return s;
}

// Loading again would overwrite live handles, so callers test loaded first. The handles are kept
// until pLocFreeLists.
void pLocLoadLists() {
    LocIconLists& s = pLocLists();
    ASSERTMSG(!s.loaded, "the location icon lists are loaded once");
    uint32_t count = 0;
    for (const LocListRow& row : kLocLists) {
        const LocIconStyle& st = kLocStyles[row.style];
        const uint32_t cell[2] = {st.cellW, st.cellH};
        // For a single list the texture is as large as the cell, and the cell count passed on
        // below is 1 in place of the style's count.
        const uint32_t tex[2] = {row.single ? st.cellW : st.texW, row.single ? st.cellH : st.texH};
        s.lists[count++] = UiArtLoadImageList(row.format, row.option, 18, cell, tex, row.file,
                                              row.single ? 1 : st.cells);
    }
    ASSERT(count == GM_MAP_ICON_LISTS);
    s.loaded = true;
}

void pLocFreeLists() {
    LocIconLists& s = pLocLists();
    // Destroys in reverse order of loading. The decrement sits in the test, so the unsigned index
    // runs from the last list to 0 and stops without being used after it wraps.
    for (uint32_t i = GM_MAP_ICON_LISTS; i-- > 0;) {
        if (s.lists[i]) FrImageListDestroy(s.lists[i]);
        // Clearing the handle lets a second call skip this list, and clearing loaded at the end
        // lets the next icon load the set again.
        s.lists[i] = 0;
    }
    s.loaded = false;
}

}  // namespace

// ---- Rules ----------------------------------------------------------------------------------

uint32_t GmMapGetEffectiveType(uint32_t mapId) {
    const ConstMapRow* row = pLocRow(mapId);
    if (!row) return 0;
    // Each of the three maps may count from either mode's set. With 116 and 117 in set 1 and 118
    // in set 3 the result is 5; with one of them in neither set it is 10.
    if (mapId == 38) {
        // Reached once its three missions are.
        for (uint32_t m : {116u, 117u, 118u})
            if (!pLocBit(CharCliMapGetProgressSet1(), m) &&
                !pLocBit(CharCliMapGetProgressSet3(), m))
                return 10;
        return 5;
    }
    // A lockable map of world 4 or 5 stays type 10 until it has progress or is unlocked. Either
    // one is enough.
    if ((row[1] == 4 || row[1] == 5) && (row[4] & kLocFlagLockable)) {
        const bool unlocked =
            row[14] == kLocUnlockAlways || pLocBit(CharCliGetUnlockBits(), row[14]);
        // Reads the normal mode's progress in both modes, unlike pLocProgress.
        if (CharCliMapGetProgress(mapId) == 0 && !unlocked) return 10;
    }
    return row[3];
}

// Decides whether the pulsing layer is added. It works on the effective type, so a map still shown
// as type 10 is not new.
bool GmMapIsNewLocation(uint32_t mapId) {
    const ConstMapRow* row = pLocRow(mapId);
    if (!row) return false;
    const uint32_t t = GmMapGetEffectiveType(mapId);
    // World 0 keeps its progress as bits, so a clear first bit means new; worlds 2, 4 and 5 keep a
    // count, and there 0 means new. Other worlds have no new maps.
    switch (row[1]) {
        case 0:
            return t == 5 && !pLocP1(mapId);
        case 2:
            return (t == 5 || t == 6) && pLocProgress(mapId) == 0;
        case 4:
        case 5:
            return t == 5 && pLocProgress(mapId) == 0;
        default:
            return false;
    }
}

// Fills out with the layers for one state of the icon, first layer at the back of the z-order
// numbering. It changes nothing on screen; pLocApplyLayers does that.
void GmMapLocationBuildLayers(uint32_t mapId, uint32_t highlight, uint32_t hovered,
                              std::vector<GmMapIconLayer>* out) {
    // Emptied before the row is looked up, so a map without a row ends with no layers and not with
    // those of an earlier call.
    out->clear();
    const ConstMapRow* row = pLocRow(mapId);
    if (!row) return;
    // Highlight counts for the value 1 alone, while hovered may be any nonzero value.
    const LocRules r{mapId,          GmMapGetEffectiveType(mapId),
                     row[1],         row[4],
                     highlight == 1, hovered != 0,
                     pLocAlt(),      out};
    // Special maps are settled by id before the world is looked at. Lists 27, 28 and 46 are the
    // smaller cuts of the same files as 25, 26 and 45.
    if (r.flags & kLocFlagSpecial) {
        if (mapId == 383 || mapId == 374) {
            r.Image(r.hl ? 27 : 25);
            r.Hover(r.hl ? 28 : 26);
        } else if (mapId >= 756 && mapId <= 758) {
            r.Hover(r.hl ? 46 : 45);
        } else {
            r.Placeholder();
        }
        return;
    }
    switch (r.world) {
        case 0:
        case 1:
        case 3:
            return r.Base();
        case 2:
            return r.World2();
        case 4:
            return r.World4();
        case 5:
            return r.World5();
        default:
            return r.Placeholder();
    }
}

// The list number must be valid. A single list reports one cell even though its style may say two,
// which is what the cell check in pLocLayerMaterial relies on.
GmMapIconListGeometry GmMapIconListGetGeometry(uint32_t list) {
    ASSERT(list < GM_MAP_ICON_LISTS);
    const LocIconStyle& s = kLocStyles[kLocLists[list].style];
    return {s.anchor[0],  s.anchor[1],  kLocLists[list].single ? 1u : s.cells,
            s.cellW,      s.cellH,      s.margins[0],
            s.margins[1], s.margins[2], s.margins[3]};
}

namespace {

// Geometry of a layer (what layout and measure need).
GmMapIconListGeometry pLocLayerGeometry(const GmMapIconLayer& layer) {
    switch (layer.kind) {
        case GM_MAP_LAYER_IMAGE:
            return GmMapIconListGetGeometry(layer.list);
        case GM_MAP_LAYER_SIDE:
            return GmMapIconListGetGeometry(14);
        case GM_MAP_LAYER_EMBLEM:
            return {12, 12, 1, 24, 24, 0, 0, 0, 0};
        default:
            return {32, 32, 1, 64, 64, 0, 0, 0, 0};
    }
}

}  // namespace

// The size without the margins. List 4 has 64 by 64 cells with margins of 10, so it measures 44 by
// 44, although its child frame is still laid out at 64 by 64.
void GmMapIconLayerSize(const GmMapIconLayer& layer, float size[2]) {
    const GmMapIconListGeometry g = pLocLayerGeometry(layer);
    size[0] = float(g.width) - float(g.marginLeft + g.marginRight);
    size[1] = float(g.height) - float(g.marginTop + g.marginBottom);
}

// ---- The icon frame -------------------------------------------------------------------------

namespace {

// The state behind one icon frame, owned through the frame's instance word. The layers member must
// match the children: entry i describes what child kLocLayerChild + i shows, since the next build
// is compared against it.
struct CMapLocationIcon {
    FrameId frame = 0;
    uint32_t mapId = GM_MAP_NONE;
    std::vector<GmMapIconLayer> layers;
    uint32_t highlight = 0;
};

// The cell of list 14 tinted with the team colour of the side holding the map.
HFrMaterial pLocSideMaterial(uint32_t mapId, uint32_t cell) {
    const HFrameImageList l = pLocLists().lists[14];
    if (!l) return 0;
    float uv[2], half[2];
    const HHandle tex = FrImageListGetUv(l, cell, uv, half);
    if (!tex) return 0;
    const ConstTint* tint =
        ConstColorGetTeamTint(MapFactionSideToTeamColor(MapGetFactionSide(mapId)));
    // Without a tint for the team colour the texture goes into the material as it is.
    if (tint)
        GrTextureAdjustColor(tex, tint->brightness, tint->contrast, tint->hue, tint->saturation,
                             tint->value);
    const uint32_t op = 7, stage = 18;
    const HGrMaterial m = GrMatCreate(1, &tex, &op, &stage, nullptr, nullptr, kLocMaterialFlags, 0);
    // The local texture handle is given up once the material has been made from it; the order
    // can't be swapped. The other material functions here do the same.
    HandleClose(tex);
    return m;
}

// The emblem of the guild holding the outpost, in grey (lighter while
// hovered); 0 without a holding guild or an emblem picture.
HFrMaterial pLocEmblemMaterial(uint32_t mapId, bool hovered) {
    const GuCliOutpost* g = GuCliGetOutpostGuild(mapId);
    if (!g) return 0;
    const uint32_t* file = ConstCapeEmblemGetFile(g->words[27]);
    if (!file || !*file) return 0;
    char16_t name[8] = {};
    FileMakeName(FileId(*file), name);
    const HGrTexture tex = GrTextureCreateFromFile(name, 80);
    if (!tex) return 0;
    GrTextureRemoveLevel(tex, 0);
    GrTextureUnpackAlpha(tex, 1);
    // The fifth argument is the saturation, and 0 there is what takes the colour out. The second
    // is the brightness, 0.9 while hovered and 0.7 otherwise.
    GrTextureAdjustColor(tex, hovered ? 0.9f : 0.7f, 1.0f, 0.0f, 0.0f, 1.0f);
    const uint32_t op = 7, stage = 2066, transform = 0;
    const HGrMaterial m =
        GrMatCreate(1, &tex, &op, &stage, nullptr, &transform, kLocMaterialFlags, 0);
    HandleClose(tex);
    return m;
}

// The layer's material and its cell's texture rectangle; 0 when the layer has no picture.
HFrMaterial pLocLayerMaterial(uint32_t mapId, const GmMapIconLayer& layer, float uv[2],
                              float origin[2]) {
    // Defaults that cover the whole texture. List images overwrite them with the rectangle of
    // their cell; the other kinds use a texture of their own and keep them.
    uv[0] = uv[1] = 1, origin[0] = origin[1] = 0;
    if (layer.kind == GM_MAP_LAYER_IMAGE) {
        ASSERT(layer.list < GM_MAP_ICON_LISTS);
        // Catches a hovered cell asked of a list with a single cell, since cell 1 is past its end.
        ASSERT(layer.cell < GmMapIconListGetGeometry(layer.list).cells);
        const HFrameImageList l = pLocLists().lists[layer.list];
        return l ? FrImageListGetImage(l, layer.cell, uv, origin) : 0;
    }
    if (layer.kind == GM_MAP_LAYER_SIDE) return pLocSideMaterial(mapId, layer.cell);
    if (layer.kind == GM_MAP_LAYER_PLACEHOLDER) {
        // The placeholder is a plain magenta square, brighter while hovered: 255 in place of 176
        // for both coloured channels.
        const uint8_t colour[4] = {uint8_t(layer.cell ? 255 : 176), 0,
                                   uint8_t(layer.cell ? 255 : 176), 255};
        const HHandle tex = GrTextureCreateSolidColor(colour, 0);
        if (!tex) return 0;
        const uint32_t op = 7, stage = 18;
        const HGrMaterial m =
            GrMatCreate(1, &tex, &op, &stage, nullptr, nullptr, kLocMaterialFlags, 0);
        HandleClose(tex);
        return m;
    }
    return pLocEmblemMaterial(mapId, layer.cell != 0);
}

// Gives a child its picture, texture transform and alpha. It sets all three each time because the
// child may have shown a layer of another kind before.
void pLocSetLayerImage(FrameId control, uint32_t mapId, const GmMapIconLayer& layer) {
    const GmMapIconListGeometry g = pLocLayerGeometry(layer);
    CtlImgImage image{};
    image.material = pLocLayerMaterial(mapId, layer, image.texSize, image.texOrigin);
    image.imageSize[0] = float(g.width), image.imageSize[1] = float(g.height);
    FrSendMsg(control, CTLIMG_SETIMAGE, reinterpret_cast<FrWord>(&image), 0);
    // The emblem's picture is turned on its texture slot.
    static const CtlImgTexTransform kEmblemTurn{0, {0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
    // The turn applies just to an emblem that has a picture. Other layers send a count of 0 with
    // no pointer, which replaces a turn left by an emblem that held this child before.
    const bool emblem = layer.kind == GM_MAP_LAYER_EMBLEM && image.material;
    const CtlImgTransformsMsg transforms{emblem ? 1u : 0u, emblem ? &kEmblemTurn : nullptr};
    FrSendMsg(control, CTLIMG_SETTEXTRANSFORMS, reinterpret_cast<FrWord>(&transforms), 0);
    // The material belongs to this function, and it can still be 0 here when the layer has no
    // picture.
    HandleCloseSafe(image.material);
    // Pulsing layers start at 0.2, the low end of the fade in pLocPulse, and other layers go back
    // to full alpha.
    FrSetAlpha(control, layer.pulsing ? 0.2f : 1.0f);
}

// Takes the largest width and the largest height separately, so they may come from different
// layers. Without layers the size is 0 by 0.
FrSize pLocMeasure(const std::vector<GmMapIconLayer>& layers) {
    FrSize s{0, 0};
    for (const GmMapIconLayer& l : layers) {
        float size[2];
        GmMapIconLayerSize(l, size);
        s.width = std::fmax(s.width, size[0]);
        s.height = std::fmax(s.height, size[1]);
    }
    return s;
}

bool pLocAnyPulse(const std::vector<GmMapIconLayer>& layers) {
    for (const GmMapIconLayer& l : layers)
        if (l.pulsing) return true;
    return false;
}

// Brings the children from the shown list to the next one: changes those in both, creates the
// extra ones, destroys the surplus. Going from three layers to five updates the first three where
// they differ and creates children 3 and 4.
void pLocApplyLayers(CMapLocationIcon& icon, std::vector<GmMapIconLayer>&& next) {
    // The old pulse state, size and count must be read here, before icon.layers is replaced
    // further down.
    const bool pulsed = pLocAnyPulse(icon.layers);
    const FrSize before = pLocMeasure(icon.layers);
    const size_t old = icon.layers.size();
    for (size_t i = 0; i < next.size() && i < old; ++i)
        if (!(next[i] == icon.layers[i]))
            if (const FrameId c = FrGetChild(icon.frame, kLocLayerChild + uint32_t(i)))
                pLocSetLayerImage(c, icon.mapId, next[i]);
    for (size_t i = old; i < next.size(); ++i) {
        const uint32_t id = kLocLayerChild + uint32_t(i);
        // An id past the old count must be free. Whoever clears icon.layers therefore has to
        // destroy the children too, as the territories event does.
        ASSERT(!FrGetChild(icon.frame, id));
        const FrameId c =
            FrCreate(icon.frame, FRAME_STYLE_LAYOUT_PARENT, id, CtlImgProc, 0, nullptr);
        FrSetZOrder(c, int32_t(i));
        pLocSetLayerImage(c, icon.mapId, next[i]);
    }
    for (size_t i = next.size(); i < old; ++i)
        if (const FrameId c = FrGetChild(icon.frame, kLocLayerChild + uint32_t(i))) FrDestroy(c);
    icon.layers = std::move(next);
    // The timer starts just on the change from no pulse to some pulse, so a rebuild such as a
    // hover leaves a running pulse in step.
    const bool pulses = pLocAnyPulse(icon.layers);
    // Icons start their pulse at random phases.
    if (!pulsed && pulses) FrSetTimer(icon.frame, 0, float(RandomFloat() * 1.3));
    // Either phase may be waiting, so both timers are stopped.
    if (pulsed && !pulses) {
        FrKillTimer(icon.frame, 0);
        FrKillTimer(icon.frame, 1);
    }
    // The parent is asked for a new size just when the measured size really changed; a hover swaps
    // cells of the same list and so costs no new layout.
    const FrSize after = pLocMeasure(icon.layers);
    if (std::fabs(after.width - before.width) > 0.01f ||
        std::fabs(after.height - before.height) > 0.01f)
        FrUpdateSize(icon.frame);
}

// Rebuilds from the current state, with the hover read from the frame itself, so callers need to
// pass nothing about what changed. The map id and the frame must be set before the first call.
void pLocBuild(CMapLocationIcon& icon) {
    std::vector<GmMapIconLayer> next;
    GmMapLocationBuildLayers(icon.mapId, icon.highlight, FrIsMouseOver(icon.frame), &next);
    pLocApplyLayers(icon, std::move(next));
}

// One half of the pulse. Timer 0 raises the alpha from 0.2 to 0.5 over 0.2 and then arms timer 1;
// timer 1 lowers it again over 1.1 and arms timer 0. A full cycle takes 1.3, the same figure that
// scales the random first delay.
void pLocPulse(CMapLocationIcon& icon, bool up) {
    for (size_t i = 0; i < icon.layers.size(); ++i)
        if (icon.layers[i].pulsing)
            if (const FrameId c = FrGetChild(icon.frame, kLocLayerChild + uint32_t(i)))
                FrFadeAlpha(c, 0, up ? 0.2f : 0.5f, up ? 0.5f : 0.2f, up ? 0.2f : 1.1f);
    FrSetTimer(icon.frame, up ? 1 : 0, up ? 0.2f : 1.1f);
}

// The create word is the address of a map id, which is read at once; the frame keeps its own copy
// of the number.
uint32_t pLocMapArg(FrWord w) {
    ASSERT(w != 0);
    const uint32_t map = *reinterpret_cast<const uint32_t*>(w);
    ASSERTMSG(map < CONST_MAP_COUNT, "a location tag needs a map id below 877");
    return map;
}

}  // namespace

// Handles messages in two steps: the first switch takes those that can come without an instance,
// and the second relies on icon being set.
uint32_t GmMapLocationIconProc(FrameMsg* msg, FrWord w, FrWord l) {
    auto* icon = msg->instance ? reinterpret_cast<CMapLocationIcon*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            if (!pLocLists().loaded) pLocLoadLists();
            return 0;
        case FR_MSG_CLASS_STOP:
            // The lists are shared, so they go when the class stops and not when a single icon is
            // destroyed.
            pLocFreeLists();
            return 0;
        case FR_MSG_CREATE: {
            if (!msg->instance) return 0;
            // The create message carries the address of the create word.
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            icon = new (std::nothrow) CMapLocationIcon;
            if (!icon) return 0;
            *msg->instance = reinterpret_cast<uintptr_t>(icon);
            icon->frame = msg->frameId;
            icon->mapId = pLocMapArg(arg);
            // Covers an icon created while the lists are not loaded, as after a class stop; the
            // build below needs them for its pictures.
            if (!pLocLists().loaded) pLocLoadLists();
            if (MapGetLocationFlags(icon->mapId) & GM_MAP_LOC_TRAVEL) {
                char16_t name[8] = {};
                FileMakeName(FileId(kLocCursorFile), name);
                FrSetCursorImage(icon->frame, name, {0, 0});
            }
            pLocBuild(*icon);
            // These events change what the rules read: the holder of a territory, the mode, the
            // unlock bits and the progress of the current mission.
            for (uint32_t e : std::initializer_list<uint32_t>{
                     GU_EVENT_TERRITORIES, PY_EVENT_MODE, CHAR_EVENT_QUEST_REMOVED,
                     GM_QUEST_EVENT_MISSION, GM_QUEST_EVENT_RESULT})
                FrSubscribe(icon->frame, e);
            return 0;
        }
        case FR_MSG_DESTROY:
            delete icon;
            // Clearing the word sends later messages for this frame to FrDefProc and not to the
            // deleted object.
            if (msg->instance) *msg->instance = 0;
            return 0;
        default:
            break;
    }
    if (!icon) return FrDefProc(msg, w, l);
    const ConstMapRow* row = pLocRow(icon->mapId);
    switch (msg->msgId) {
        case FR_MSG_CLIENT_HIT_TEST: {
            // Type 2 icons let the mouse through. A highlighted icon takes it just on port list
            // and special maps.
            bool hit = GmMapGetEffectiveType(icon->mapId) != 2;
            if (hit && icon->highlight)
                hit = row && (row[4] & (kLocFlagPortList | kLocFlagSpecial)) != 0;
            // The result is cleared on a miss and otherwise left alone, so this can turn down a
            // hit but not create one.
            if (const auto* h = reinterpret_cast<const FrameHitTestMsg*>(w); h && h->result && !hit)
                *h->result = 0;
            return 0;
        }
        case FR_MSG_MOUSE_DOWN:
            // Button 0 alone counts. Code 6 is a single click and 7 a double one; the tag frame
            // passes both on to its own parent.
            if (const auto* m = reinterpret_cast<const FrameMouseMsg*>(w); m && m->button == 0)
                FrNotifyParent(icon->frame, m->dbl & 1u ? 7 : 6, 0, 0);
            return 0;
        case FR_MSG_MOUSE_OVER:
            // One path serves entering and leaving, because pLocBuild asks the frame whether the
            // mouse is over it.
            pLocBuild(*icon);
            return FrDefProc(msg, w, l);
        case FR_MSG_LAYOUT:
            if (const auto* lm = reinterpret_cast<const FrameLayoutMsg*>(w)) {
                for (size_t i = 0; i < icon->layers.size(); ++i) {
                    const FrameId c = FrGetChild(icon->frame, kLocLayerChild + uint32_t(i));
                    if (!c) continue;
                    // Puts the cell's anchor on the centre of the client area. A 32 by 32 cell
                    // with anchor (16, 2) in a 64 by 64 client goes to x = 32 - 16 = 16 and y = 32
                    // + 2 - 32 = 2.
                    const GmMapIconListGeometry g = pLocLayerGeometry(icon->layers[i]);
                    // The anchor counts from the cell's top-left; frames grow upward.
                    const FrPoint at{lm->clientWidth / 2 - float(g.anchorX),
                                     lm->clientHeight / 2 + float(g.anchorY) - float(g.height)};
                    FrSetPosition(c, at, {float(g.width), float(g.height)});
                }
            }
            return 0;
        case FR_MSG_MEASURE:
            if (const auto* mm = reinterpret_cast<const FrameMeasureMsg*>(w); mm && mm->size) {
                const FrSize s = pLocMeasure(icon->layers);
                mm->size[0] = s.width, mm->size[1] = s.height;
            }
            return 0;
        case FR_MSG_TIMER:
            // Timer 0 starts the rising half and timer 1 the falling one.
            if (const auto* t = reinterpret_cast<const FrTimerMsg*>(w))
                pLocPulse(*icon, t->timerId == 0);
            return 0;
        case GM_MAP_TAG_MSG_GET_MAP:
            ASSERT(w != 0);
            *reinterpret_cast<uint32_t*>(w) = icon->mapId;
            return 0;
        case GM_MAP_TAG_MSG_COMPACT:
            // The highlight can swap in lists with other anchors but the same measured size, which
            // pLocApplyLayers would not report, so the layout is invalidated here as well.
            if (uint32_t(w) != icon->highlight) {
                icon->highlight = uint32_t(w);
                pLocBuild(*icon);
                FrInvalidateLayout(icon->frame);
            }
            return 0;
        case GU_EVENT_TERRITORIES:
            // A new holder changes the tint and the emblem but not the layer entries, so a
            // comparison would find nothing to do. Dropping the children and the list forces the
            // pictures to be made again.
            if (row && row[10]) {
                for (size_t i = 0; i < icon->layers.size(); ++i)
                    if (const FrameId c = FrGetChild(icon->frame, kLocLayerChild + uint32_t(i)))
                        FrDestroy(c);
                icon->layers.clear();
                pLocBuild(*icon);
            }
            return 0;
        case PY_EVENT_MODE:
            pLocBuild(*icon);
            return 0;
        case CHAR_EVENT_QUEST_REMOVED:
            // Word 14 of the row is the id of the quest that unlocks the map; other quests don't
            // affect this icon, nor does a removal that left the unlock bit clear.
            if (w && row && *reinterpret_cast<const uint32_t*>(w) == row[14] &&
                pLocBit(CharCliGetUnlockBits(), row[14]))
                pLocBuild(*icon);
            return 0;
        case GM_QUEST_EVENT_MISSION:
        case GM_QUEST_EVENT_RESULT:
            // The mission events concern the map being played, so icons of other maps skip the
            // rebuild.
            if (MsCliGetMapId() == icon->mapId) pLocBuild(*icon);
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}

// ---- The tag frame --------------------------------------------------------------------------

namespace {

// The state behind one tag frame. It holds no child ids; the icon and the label are looked up by
// child id each time, and either may be absent.
struct CMapLocationTag {
    FrameId frame = 0;
    uint32_t mapId = GM_MAP_NONE;
};

constexpr uint32_t kLocChildIcon = 0, kLocChildLabel = 1;

// Creates or destroys the icon so that it matches what is wanted, and does nothing when it already
// does. That makes it usable both at creation and on each mode change.
void pLocUpdateIcon(CMapLocationTag& tag) {
    const ConstMapRow* row = pLocRow(tag.mapId);
    // An icon is wanted when the location flags ask for one, or when a type 2 map with the party
    // mode bit is seen in the alternate mode. In that second case leaving the mode removes it
    // again.
    const uint32_t flags = MapGetLocationFlags(tag.mapId);
    const bool wanted = (flags & GM_MAP_LOC_ICON) ||
                        (row && row[3] == 2 && (row[4] & kLocFlagPartyMode) && PyCliIsFlag4());
    const FrameId icon = FrGetChild(tag.frame, kLocChildIcon);
    if (wanted && !icon) {
        const FrameId c =
            FrCreate(tag.frame, FRAME_STYLE_LAYOUT_PARENT, kLocChildIcon, GmMapLocationIconProc,
                     reinterpret_cast<FrWord>(&tag.mapId), nullptr);
        FrSetZOrder(c, 0);
        // An icon without a label gets the name as a tip; with a label the name is already on the
        // map.
        if ((flags & GM_MAP_LOC_ICON) && !(flags & GM_MAP_LOC_LABEL) && row) {
            const EncodedText t = TextEncodeId(row[29]);
            // Counts the characters up to the terminator. The tip data includes the terminator, so
            // a text of 3 characters is passed as 4 * 2 = 8 bytes.
            uint32_t n = 0;
            while (t[n]) ++n;
            FrSetTip(c, 0, UiTipText, t, (n + 1) * sizeof(char16_t));
        }
    } else if (!wanted && icon) {
        FrDestroy(icon);
    }
}

// Turns the name green while the active quest leads to this map. Map 17 also answers for quest map
// 837.
void pLocUpdateLabelColour(const CMapLocationTag& tag) {
    const FrameId label = FrGetChild(tag.frame, kLocChildLabel);
    if (!label) return;
    const uint32_t quest = MapGetActiveQuestMap();
    const bool green = quest == tag.mapId || (tag.mapId == 17 && quest == 837);
    // Red, green, blue, alpha; all zero is the control's own colour.
    const uint8_t rgba[4] = {0, uint8_t(green ? 255 : 0), 0, uint8_t(green ? 255 : 0)};
    FrSendMsg(label, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(rgba), 0);
}

}  // namespace

// Like the icon's procedure, with a first switch for creation and destruction and a second one
// that needs the tag.
uint32_t GmMapLocationTagProc(FrameMsg* msg, FrWord w, FrWord l) {
    auto* tag = msg->instance ? reinterpret_cast<CMapLocationTag*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            if (!msg->instance) return 0;
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            tag = new (std::nothrow) CMapLocationTag;
            if (!tag) return 0;
            *msg->instance = reinterpret_cast<uintptr_t>(tag);
            tag->frame = msg->frameId;
            tag->mapId = pLocMapArg(arg);
            FrSetMouseFlags(tag->frame, 0, 0xFFFFFFFFu);
            const ConstMapRow* row = pLocRow(tag->mapId);
            const uint32_t flags = MapGetLocationFlags(tag->mapId);
            // The label exists from creation or not at all; later messages show, hide or colour it
            // but do not create it.
            if ((flags & GM_MAP_LOC_LABEL) && row) {
                const FrameId label = FrCreate(tag->frame, FRAME_STYLE_LAYOUT_PARENT,
                                               kLocChildLabel, CtlTextProc, 0, nullptr);
                CtlTextSetText(label, TextEncodeId(row[29]));
                FrSetZOrder(label, 1);
                // A name standing alone uses font 7, one under an icon font 8.
                FrSetFont(label, flags & GM_MAP_LOC_ICON ? 8 : 7);
            }
            pLocUpdateIcon(*tag);
            // Has to come after the label is created, as it does nothing without one.
            pLocUpdateLabelColour(*tag);
            for (uint32_t e : std::initializer_list<uint32_t>{
                     PY_EVENT_MODE, CHAR_EVENT_QUEST_MADE_ACTIVE, CHAR_EVENT_QUEST_NONE})
                FrSubscribe(tag->frame, e);
            return 0;
        }
        case FR_MSG_DESTROY:
            delete tag;
            if (msg->instance) *msg->instance = 0;
            return 0;
        default:
            break;
    }
    if (!tag) return FrDefProc(msg, w, l);
    switch (msg->msgId) {
        case FR_MSG_CHILD_NOTIFY:
            // The icon's clicks arrive here as notifications and are passed up with the same code,
            // so the tag's parent sees them as clicks on the tag.
            if (const auto* n = reinterpret_cast<const FrameNotify*>(w);
                n && n->childId == kLocChildIcon && (n->code == 6 || n->code == 7))
                FrNotifyParent(tag->frame, n->code, 0, 0);
            return 0;
        case FR_MSG_LAYOUT:
            // An empty client area is skipped and the children keep their old places.
            if (const auto* lm = reinterpret_cast<const FrameLayoutMsg*>(w);
                lm && lm->clientWidth != 0 && lm->clientHeight != 0) {
                const FrameId icon = FrGetChild(tag->frame, kLocChildIcon);
                const FrameId label = FrGetChild(tag->frame, kLocChildLabel);
                // Each child is measured against the whole client area, not against what the other
                // one leaves free.
                const FrSize big{lm->clientWidth, lm->clientHeight};
                const FrSize li = label ? FrMeasure(label, big) : FrSize{0, 0};
                const FrSize ic = icon ? FrMeasure(icon, big) : FrSize{0, 0};
                // The icon in the upper part, the name under it; both centred.
                if (label) FrSetPosition(label, {(lm->clientWidth - li.width) / 2, 0}, li);
                if (icon)
                    FrSetPosition(
                        icon, {(lm->clientWidth - ic.width) / 2, lm->clientHeight - ic.height}, ic);
            }
            return 0;
        case FR_MSG_MEASURE:
            if (const auto* mm = reinterpret_cast<const FrameMeasureMsg*>(w); mm && mm->size) {
                const FrameId icon = FrGetChild(tag->frame, kLocChildIcon);
                const FrameId label = FrGetChild(tag->frame, kLocChildLabel);
                const FrSize big{mm->maxWidth, mm->maxHeight};
                const FrSize li = label ? FrMeasure(label, big) : FrSize{0, 0};
                // A name alone needs just its own size, without the room set aside for an icon.
                if (!icon) {
                    mm->size[0] = li.width, mm->size[1] = li.height;
                } else {
                    const FrSize ic = FrMeasure(icon, big);
                    mm->size[0] = std::fmax(ic.width, li.width);
                    // Twice the label's height is added. An icon 44 high with a name 12 high gives
                    // 68, so the icon sits at y = 24, the name fills 0 to 12 and a gap of 12 stays
                    // between them.
                    mm->size[1] = ic.height + 2 * li.height;
                }
            }
            return 0;
        case GM_MAP_TAG_MSG_GET_MAP:
            ASSERT(w != 0);
            *reinterpret_cast<uint32_t*>(w) = tag->mapId;
            return 0;
        case GM_MAP_TAG_MSG_COMPACT: {
            // With 1 the name is hidden and the icon gets the same word, which it keeps as its
            // highlight; 0 undoes both.
            ASSERTMSG(w == 0 || w == 1, "a location tag shows or hides its name");
            if (const FrameId label = FrGetChild(tag->frame, kLocChildLabel)) FrShow(label, w == 0);
            if (const FrameId icon = FrGetChild(tag->frame, kLocChildIcon))
                FrSendMsg(icon, GM_MAP_TAG_MSG_COMPACT, w, 0);
            return 0;
        }
        case PY_EVENT_MODE:
            // Just decides whether the icon should exist. An icon that stays is subscribed to the
            // same event and rebuilds its own layers.
            pLocUpdateIcon(*tag);
            return 0;
        case CHAR_EVENT_QUEST_MADE_ACTIVE:
        case CHAR_EVENT_QUEST_NONE:
            pLocUpdateLabelColour(*tag);
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}
