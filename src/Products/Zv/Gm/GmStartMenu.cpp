/*
 * Answers questions about the start menu's entries from one constant table and manages the icons
 * that can be dragged out of it. An entry is known by its table index, which leads to its title,
 * action, availability flags and window preference. Being offered, usable and enabled are worked
 * out anew from the current map, instance and party state, so nothing is cached here. Icon places
 * live in the window preferences: dropping an icon writes its preference, placing it reads the
 * same bits back, and removing it marks the preference as having no icon.
 */
#include "Products/Zv/Gm/GmStartMenu.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmStartMenuIcon.h"
#include "client/core/PrApi.h"
#include "client/game/CharCliTrade.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

// Availability flags.
enum : uint32_t {
    // The kOffer flags decide whether an entry appears at all, the kUse flags whether an offered
    // one can be used. Each flag is a condition that must hold, so an entry with flags 0 passes
    // both checks.
    kOfferFlag1 = 0x1,
    kOfferFlag1or2 = 0x2,
    kUseMapType = 0x4,
    kUseNotKind5 = 0x8,
    kOfferInstance1 = 0x10,
    kUseNotObserving = 0x40,
    kOfferNotObserving = 0x80,
    kOfferObserving = 0x100,
    kOfferInstance0 = 0x200,
    kUseInstance0 = 0x400,
    kUseInstance1Flag = 0x800,
    kUseNoFlag80000 = 0x1000,
    kUseScore = 0x2000,
};

struct Entry {
    uint32_t title;
    uint32_t action;
    uint32_t flags;
    uint32_t iconPref;
};
// The order is part of the meaning, because entries 2 and 14 are singled out by index below.
// Entries 10 and 11 share an action and a preference, and their observing flags let just one of
// them be offered at a time. Entries 13 and 14 are split in the same way by instance type 1 and 0.
constexpr Entry kEntries[GM_START_MENU_ENTRIES] = {
    {843, 184, 0x48, 34},    {844, 138, 0x48, 35}, {35893, 143, 0x40, 36},   {846, 135, 0, 37},
    {847, 185, 0, 38},       {848, 186, 0, 39},    {69098, 228, 0, 40},      {849, 139, 0x48, 41},
    {850, 140, 0, 42},       {851, 182, 0x4, 43},  {852, 194, 0x480, 44},    {853, 194, 0x100, 44},
    {854, 141, 0, 45},       {855, 191, 0x10, 46}, {47732, 191, 0x1200, 46}, {856, 142, 0x40, 48},
    {1151, 189, 0x2000, 49},
};
constexpr uint32_t kTitleKind5 = 78943;

// Lookups by index go through here, so a bad index is caught before the table is read.
const Entry& pEntry(uint32_t entry) {
    ASSERTMSG(entry < GM_START_MENU_ENTRIES, "GmStartMenu: an entry out of range");
    return kEntries[entry];
}

bool pInstance1WithFlag() { return MsCliGetInstanceType() == 1 && (MsCliGetMapFlags() & 0x40000); }

// One enumeration step from the start is enough to tell whether there is a score at all.
bool pHasScore() {
    uint32_t cursor = 0;
    return CharCliScoreEnum(&cursor) != 0;
}

}  // namespace

uint32_t GmStartMenuGetTitleId(uint32_t entry) {
    const Entry& e = pEntry(entry);
    if (entry == 2 && MsCliIsMapKind5()) return kTitleKind5;
    return e.title;
}

EncodedText GmStartMenuGetTitle(uint32_t entry) {
    return TextEncodeId(GmStartMenuGetTitleId(entry));
}

// The entry has to meet the condition of each flag it carries, and the first one that fails
// decides.
bool GmStartMenuIsEntryOffered(uint32_t entry) {
    const uint32_t f = pEntry(entry).flags;
    if ((f & kOfferFlag1) && !MsCliGetInstanceFlag1()) return false;
    if ((f & kOfferFlag1or2) && !MsCliGetInstanceFlag1() && !MsCliGetInstanceFlag2()) return false;
    if ((f & kOfferInstance1) && MsCliGetInstanceType() != 1) return false;
    if ((f & kOfferInstance0) && MsCliGetInstanceType() != 0) return false;
    if ((f & kOfferObserving) && !MsCliIsObserving()) return false;
    if ((f & kOfferNotObserving) && MsCliIsObserving()) return false;
    return true;
}

bool GmStartMenuIsEntryUsable(uint32_t entry) {
    const uint32_t f = pEntry(entry).flags;
    if ((f & kUseInstance1Flag) && !pInstance1WithFlag()) return false;
    if ((f & kUseInstance0) && MsCliGetInstanceType() != 0) return false;
    if ((f & kUseNotObserving) && MsCliIsObserving()) return false;
    if ((f & kUseMapType) && MsCliGetMapType() == 4) return false;
    if ((f & kUseNoFlag80000) && (MsCliGetMapFlags() & 0x80000)) return false;
    // Either condition is enough: the flagged instance of type 1, or at least one score.
    if ((f & kUseScore) && !pInstance1WithFlag() && !pHasScore()) return false;
    if ((f & kUseNotKind5) && MsCliGetInstanceType() == 1 && MsCliIsMapKind5()) return false;
    return true;
}

bool GmStartMenuIsEntryEnabled(uint32_t entry) {
    if (!GmStartMenuIsEntryOffered(entry) || !GmStartMenuIsEntryUsable(entry)) return false;
    // Entry 14 also needs the player to be in a party. This is tested only here, so the usable
    // check alone does not cover it.
    return entry != 14 || PyCliGetOwnPartyId() != 0;
}

bool GmStartMenuHasIcon(uint32_t entry) {
    PrWindow w{};
    PrGetWindow(pEntry(entry).iconPref, &w);
    // Bit 0x2 of the preference means that there is no icon; GmStartMenuRemoveIcon sets it and
    // GmStartMenuDropIcon leaves it clear.
    return (w.flags & 0x2) == 0;
}

void GmStartMenuGetBinding(uint32_t entry, uint32_t* action, uint32_t* key) {
    const Entry& e = pEntry(entry);
    if (action) *action = e.action;
    if (key) {
        // The search starts from the beginning and takes the first key found for the action.
        // Either output pointer may be null.
        uint32_t iterator = 0, found = 0;
        *key = FrFindActionKey(e.action, &iterator, &found) ? found : GM_START_MENU_NO_KEY;
    }
}

// The counter says how many matches to skip and moves on with each hit, so repeated calls walk
// through entries sharing an action. For action 194, starting at 0, the calls return 10, then 11,
// then GM_START_MENU_NONE with the counter left at 2.
uint32_t GmStartMenuFindByAction(uint32_t action, uint32_t* counter) {
    uint32_t seen = 0;
    for (uint32_t i = 0; i < GM_START_MENU_ENTRIES; ++i) {
        if (kEntries[i].action != action) continue;
        if (seen++ == *counter) {
            ++*counter;
            return i;
        }
    }
    return GM_START_MENU_NONE;
}

uint32_t GmStartMenuIconPref(uint32_t entry) { return pEntry(entry).iconPref; }

FrameId GmStartMenuPlaceIcon(uint32_t entry, FrameId parent, uint32_t childId) {
    const Entry& e = pEntry(entry);
    // The new icon takes the same child id, so the old one has to go first.
    if (const FrameId old = FrGetChild(parent, childId)) FrDestroy(old);
    const FrameId icon = FrCreate(parent, 0, childId, GmStartMenuIcon, entry, nullptr);
    PrWindow w{};
    PrGetWindow(e.iconPref, &w);
    // Preference bits 0x2, 0x4, 0x8, 0x10, 0x20 are the anchors 0x1 (default),
    // left, top, right and bottom; the offsets come as p1, p4, p3, p2.
    FramePlacement p{};
    // This mapping is the reverse of the one in GmStartMenuDropIcon, and the two must change
    // together or saved icons return at the wrong edge.
    if (w.flags & 0x2) p.anchors |= 0x1;
    if (w.flags & 0x4) p.anchors |= 0x2;
    if (w.flags & 0x8) p.anchors |= 0x10;
    if (w.flags & 0x10) p.anchors |= 0x8;
    if (w.flags & 0x20) p.anchors |= 0x4;
    p.left = w.rect[0];
    p.bottom = w.rect[3];
    p.right = w.rect[2];
    p.top = w.rect[1];
    FrSetPlacement(icon, &p);
    return icon;
}

FrameId GmStartMenuDropIcon(uint32_t entry, FrameId parent, uint32_t childId,
                            const float point[2]) {
    const Entry& e = pEntry(entry);
    if (const FrameId old = FrGetChild(parent, childId)) FrDestroy(old);
    const FrameId icon = FrCreate(parent, 0, childId, GmStartMenuIcon, entry, nullptr);
    // The icon must exist before it can be measured, and its size is needed to choose the anchors.
    const FrSize size = FrMeasure(icon, FrSize{1000, 1000});
    FrSize whole{};
    FrGetGeometry(parent, nullptr, &whole, nullptr, nullptr);
    const uint32_t anchors = GmStartMenuDropAnchors(point[0], point[1], size.width, size.height,
                                                    whole.width, whole.height);
    FrSetPositionAnchored(icon, FrPoint{point[0], point[1]}, size, anchors);
    // The placement is read back after positioning, so the saved offsets are those relative to the
    // chosen anchors and not the raw drop point.
    FramePlacement p{};
    FrGetPlacement(icon, &p);
    PrWindow w{0x1, {p.left, p.top, p.right, p.bottom}};
    if (p.anchors & 0x2) w.flags |= 0x4;
    if (p.anchors & 0x4) w.flags |= 0x20;
    if (p.anchors & 0x8) w.flags |= 0x10;
    if (p.anchors & 0x10) w.flags |= 0x8;
    PrSetWindow(e.iconPref, &w);
    return icon;
}

void GmStartMenuRemoveIcon(uint32_t entry, FrameId parent, uint32_t childId) {
    const Entry& e = pEntry(entry);
    if (const FrameId old = FrGetChild(parent, childId)) FrDestroy(old);
    // Besides 0x1, which a dropped icon has as well, this sets 0x2, the bit GmStartMenuHasIcon
    // tests.
    const PrWindow none{0x3, {0, 0, 0, 0}};
    PrSetWindow(e.iconPref, &none);
}

// Each axis picks the closest of near edge, far edge and centre, where 0 stands for the centre.
// For an icon of 100 in a view of 1000, position 50 is 50 from the near edge and 400 from the
// centre, so it takes the near edge; position 450 is centred and gives 0.
uint32_t GmStartMenuDropAnchors(float x, float y, float w, float h, float W, float H) {
    auto axis = [](float pos, float size, float whole, uint32_t nearAnchor, uint32_t farAnchor) {
        const float nearD = std::fabs(pos);
        const float farD = std::fabs(size + pos - whole);
        const float centre = std::fabs(size / 2 + pos - whole / 2);
        // A tie between the edges goes to the near one, and below a tie with the centre goes to
        // the edge. Position 225 in the same view is 225 from both edge and centre and still takes
        // the near edge.
        const bool nearer = nearD <= farD;
        const float edge = nearer ? nearD : farD;
        return edge <= centre ? (nearer ? nearAnchor : farAnchor) : 0u;
    };
    return axis(x, w, W, 0x2, 0x8) | axis(y, h, H, 0x4, 0x10);
}
