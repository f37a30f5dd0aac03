// The skill stat texts.
#include "Products/Zv/Sk/GmCtlSkStat.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/UiTip.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Indexed by stat kind, each entry holding the icon's image and the tooltip's text id. Kind 5, the
// activation time, takes image 2 and text 910. The order must match the cases in
// GmCtlSkStatGetValueText.
constexpr GmSkStatKind kKinds[GM_SK_STAT_KINDS] = {
    {8, 3}, {4, 905}, {5, 906}, {1, 907}, {7, 73188}, {2, 910}, {3, 908}, {0, 909}, {6, 3}, {10, 3},
};

// Places in the skill row.
enum : uint32_t {
    // The kWord places index the row directly, while the kByte places are byte positions read
    // through ConstRowByte.
    kWordAdrenaline = 14,
    kWordRecharge = 19,
    kByteCount = 52,
    kByteEnergy = 53,
    kByteHealth = 54,
};
// Valid indices into the energy cost table are 0 to 18.
constexpr uint32_t kEnergyEntries = 19;

EncodedText pNumber(uint32_t n) { return TextEncodeFmt(4, TEXT_PARAM_NUM1, n, TEXT_PARAM_END); }

}  // namespace

// The reference is to the constant table, so it stays valid and the caller frees nothing.
const GmSkStatKind& GmCtlSkStatGetKind(uint32_t kind) {
    ASSERTMSG(kind < GM_SK_STAT_KINDS, "GmCtlSkStat: stat kind out of range");
    return kKinds[kind];
}

// Turns one property of the skill's row into text. Both arguments are asserted before the row is
// read.
EncodedText GmCtlSkStatGetValueText(uint32_t skillId, uint32_t kind) {
    ASSERTMSG(skillId < CONST_SKILL_COUNT, "GmCtlSkStat: skill id out of range");
    ASSERTMSG(kind < GM_SK_STAT_KINDS, "GmCtlSkStat: stat kind out of range");
    const ConstSkillRow* row = ConstSkillGet(skillId);
    switch (kind) {
        case 1:  // adrenaline in strikes of 25 units
            // A part of a strike counts as a whole one: 130 units give 5.2 and show as 6, while
            // 100 units show as 4.
            return pNumber(uint32_t(std::ceil(float(row[kWordAdrenaline]) * 0.04f)));
        case 2:
            // The same for every skill: a fixed 5 in the text that the health cost also uses.
            return TextEncodeFmt(858, TEXT_PARAM_TEXT1, pNumber(5), TEXT_PARAM_END);
        case 3: {
            // The row's byte is an index into the cost table, not the cost itself.
            const uint32_t index = ConstRowByte(row, kByteEnergy);
            // A damaged table's index past the cost table shows no cost.
            return pNumber(index < kEnergyEntries ? *ConstSkillGetEnergyCost(index) : 0);
        }
        case 4:
            return TextEncodeFmt(858, TEXT_PARAM_TEXT1, pNumber(ConstRowByte(row, kByteHealth)),
                                 TEXT_PARAM_END);
        case 5:
            // A negative activation time shows as 0, and so does NaN, because fmax returns its
            // other argument then.
            return GmSkFormatQuarters(std::fmax(GmSkGetActivation(skillId), 0.0f));
        case 6:
            return pNumber(row[kWordRecharge]);
        case 7:
            return TextEncodeFmt(5, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_END);
        case 9:
            return pNumber(ConstRowByte(row, kByteCount));
        default:  // kinds 0 and 8
            return TextEncodeId(3);
    }
}

// Nests the value text inside the kind's own text, so the tooltip and the control show the same
// value.
EncodedText GmCtlSkStatGetTipText(uint32_t skillId, uint32_t kind) {
    return TextEncodeFmt(GmCtlSkStatGetKind(kind).tipText, TEXT_PARAM_TEXT1,
                         GmCtlSkStatGetValueText(skillId, kind), TEXT_PARAM_END);
}

// ---- The control ---------------------------------------------------------------------

namespace {

constexpr uint32_t kIconFile = 9131;

struct SkStatRec {
    FrameId frameId;
    uint32_t skillId;
    uint32_t kind;
};

// The stat icons, 16 x 16 cells on a 128 x 32 texture.
constexpr UiArtListFile kIconFiles[1] = {{19, 7, 18, {16, 16}, {128, 32}, kIconFile, 11}};
// One icon list serves all controls of the class. It is taken at class start and released at class
// stop; being a local static, the set is constructed on first use.
UiArtListSet<1>& pIconSet() {
    static UiArtListSet<1> l;
    return l;
}
HFrameImageList pIcons() { return pIconSet()[0]; }

void pClassStart() { pIconSet().Take(kIconFiles, "GmCtlSkStat: the icon list is loaded twice"); }

void pClassStop() { pIconSet().Release(); }

// Builds the record, the icon (child 0), the value text (child 1) and the tooltip. Skill and kind
// are fixed from here on, as no message changes them; another skill needs a new control.
void pCreate(FrameMsg* msg, FrWord w) {
    auto** slot = reinterpret_cast<SkStatRec**>(msg->instance);
    ASSERTMSG(slot && !*slot, "GmCtlSkStat: created twice");
    // The word is the address of a word that in turn holds the record's address, hence two steps.
    const auto* c =
        w ? reinterpret_cast<const GmSkStatCreate*>(*reinterpret_cast<const FrWord*>(w)) : nullptr;
    ASSERTMSG(c, "GmCtlSkStat: no skill and kind");
    // The memory comes from ALLOCZERO, so destroy gives it back with FREE and not with delete. No
    // destructor is needed for three plain integers.
    auto* r = new (ALLOCZERO(sizeof(SkStatRec))) SkStatRec{msg->frameId, c->skillId, c->kind};
    *slot = r;
    const GmSkStatKind& k = GmCtlSkStatGetKind(c->kind);
    const FrameId icon =
        FrCreate(msg->frameId, FRAME_STYLE_LAYOUT_PARENT, 0, CtlImageListProc, 0, nullptr);
    // Without a loaded list the icon child still exists but is given no image.
    if (pIcons()) CtlSend67Args2(icon, pIcons(), k.image);
    const FrameId text = FrCreate(msg->frameId, 0x22300, 1, CtlTextProc, 0, nullptr);
    CtlTextSetText(text, GmCtlSkStatGetValueText(c->skillId, c->kind));
    const EncodedText tip = GmCtlSkStatGetTipText(c->skillId, c->kind);
    // The size is in bytes and includes the terminator: a tip of 5 characters passes 12.
    FrSetTip(msg->frameId, 0, UiTipText, tip, (StrLenW(tip) + 1) * sizeof(char16_t));
}

void pLayout(FrameId frame, const FrameLayoutMsg* m) {
    FrameRect rect{0, 0, m->clientWidth, m->clientHeight};
    const uint32_t flags = MARGINS_RIGHT | MARGINS_CENTRE | MARGINS_CONSUME_WIDTH;
    // The icon goes first, against the right edge, and uses up its width in rect, so the text
    // lands to its left. Swapping the two calls would swap their places.
    if (const FrameId icon = FrGetChild(frame, 0)) MarginsPlace(icon, flags, &rect, nullptr);
    // Inset after the icon is placed, so only the text moves down by 4.
    MarginsInset(MARGINS_TOP, &rect, 4);
    if (const FrameId text = FrGetChild(frame, 1)) MarginsPlace(text, flags, &rect, nullptr);
}

// Asks for room for both children side by side: widths add up and the taller one sets the height.
// A 16 x 16 icon and a 20 x 14 text give 36 x 16.
void pMeasure(FrameId frame, const FrameMeasureMsg* m) {
    float width = 0, height = 0;
    for (uint32_t id : {0u, 1u}) {
        const FrameId c = FrGetChild(frame, id);
        if (!c) continue;
        // Each child is measured against the full maximum, not against what the other leaves.
        const FrSize s = FrMeasure(c, {m->maxWidth, m->maxHeight});
        width += s.width;
        height = std::max(height, s.height);
    }
    m->size[0] = width;
    m->size[1] = height;
}

}  // namespace

uint32_t GmCtlSkStatProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            pClassStart();
            return 0;
        case FR_MSG_CLASS_STOP:
            pClassStop();
            return 0;
        case FR_MSG_CREATE:
            pCreate(msg, w);
            return 0;
        case FR_MSG_DESTROY: {
            auto** slot = reinterpret_cast<SkStatRec**>(msg->instance);
            // The slot is cleared after the free, so a repeated destroy finds nothing to release.
            if (slot && *slot) {
                FREE(*slot);
                *slot = nullptr;
            }
            return 0;
        }
        case FR_MSG_LAYOUT:
            if (w) pLayout(msg->frameId, reinterpret_cast<const FrameLayoutMsg*>(w));
            return 0;
        case FR_MSG_MEASURE:
            if (w) pMeasure(msg->frameId, reinterpret_cast<const FrameMeasureMsg*>(w));
            return 0;
        default:
            return 0;
    }
}
