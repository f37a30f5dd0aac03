/*
 * Works out which group a skill falls into under a sort method, and runs an icon drop-down with
 * options from constant tables. GmCtlSkListGroupKey reads the skill's constant row and has a
 * helper build a key, a sort value and a title. The drop-down frame keeps a DropState and one menu
 * child. A set message or a menu choice looks up an option, stores it and refreshes the button,
 * and a choice is also reported to the parent. The item class paints button and entries from image
 * lists that live from its class start to its class stop.
 */
#include "Products/Zv/Sk/GmCtlSkList.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/CharCli.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"

namespace {

constexpr uint32_t kNoAttribute = 51, kTitles = 48;  // title track 48: none
constexpr uint32_t kChapters = 6, kEnergyCosts = 19;
// The kByte offsets are read through ConstRowByte, while the kWord offsets index the row directly.
// The two are not interchangeable.
constexpr uint32_t kByteEnergyCost = 53, kByteAdrenaline = 56, kByteCombo = 48;
constexpr uint32_t kWordAttackCompat = 9, kWordRecharge = 19;
constexpr uint32_t kRechargeNone = 0x7FFFFFFF;
constexpr uint32_t kTypeSpecial = 6, kTypeAttack = 14, kTypeFolded = 16, kTypeGlobal = 22;

// Skills with equal keys belong to one group. sortValue is a separate rank, which several groups
// may share.
struct Group {
    uint32_t key = 0;
    uint32_t sortValue = 0;
    EncodedText title = nullptr;
};

EncodedText pNumberText(uint32_t textId, uint32_t n) {
    return TextEncodeFmt(textId, TEXT_PARAM_NUM1, n, TEXT_PARAM_END);
}

EncodedText pNestedText(uint32_t textId, EncodedText nested) {
    return TextEncodeFmt(textId, TEXT_PARAM_TEXT1, nested, TEXT_PARAM_END);
}

// Keys cannot collide: attributes use 0-50, 51 means neither, and title tracks 0-47 use 52-99. The
// sort value puts attributes at 0, titles at 1 and the rest at 2. A title track counts only when
// the skill has no attribute.
Group pByAttribute(uint32_t skillId, const ConstSkillRow* row) {
    const uint32_t attribute = ConstRowByte(row, CONST_SKILL_BYTE_ATTRIBUTE);
    const uint32_t title = ConstRowByte(row, CONST_SKILL_BYTE_TITLE);
    if (attribute < kNoAttribute) return {attribute, 0, GmSkGetAttributeText(skillId)};
    if (title < kTitles)
        return {kNoAttribute + 1 + title, 1, TextEncodeId(ConstTitleGet(title)[1])};
    return {kNoAttribute, 2, TextEncodeId(886)};
}

// An unknown chapter is logged and put into group 0, so the skill still gets a valid group.
Group pByChapter(const ConstSkillRow* row) {
    uint32_t chapter = ConstRowByte(row, CONST_SKILL_BYTE_CHAPTER);
    if (chapter >= kChapters) {
        LogPrintfA(kLogError, "GmCtlSkList: skill chapter %u taken as 0", chapter);
        chapter = 0;
    }
    return {chapter, chapter, TextEncodeId(chapter == 0 ? 888 : ConstChapterGetGroupText(chapter))};
}

// Three key ranges keep the costs apart: free is 0, adrenaline starts at 0x10000 and energy at
// 0x20000. An energy cost of 10 gives 0x2000A. Energy wins if a skill has both.
Group pByCost(const ConstSkillRow* row) {
    const uint32_t index = ConstRowByte(row, kByteEnergyCost);
    const uint32_t energy = index < kEnergyCosts ? *ConstSkillGetEnergyCost(index) : 0;
    if (energy != 0) return {0x20000 + energy, 0x20000 + energy, pNumberText(58916, energy)};
    // The adrenaline cost is a 16-bit number, low byte first. Even its largest value gives 2622
    // strikes, too few to reach the energy range.
    const uint32_t adrenaline =
        ConstRowByte(row, kByteAdrenaline) | (ConstRowByte(row, kByteAdrenaline + 1) << 8);
    if (adrenaline != 0) {
        // Rounds up to whole strikes of 25: a cost of 25 gives 1, 26 gives 2 and 80 gives 4.
        const uint32_t strikes = (adrenaline + 24) / 25;  // ceil(adrenaline x 0.04)
        return {0x10000 + strikes, 0x10000 + strikes, pNumberText(58915, strikes)};
    }
    return {0, 0, TextEncodeId(892)};
}

// The key is the profession, and the sort value is how it relates to the agent: 0 no profession, 1
// primary, 2 secondary, 3 another one, 4 no agent to compare with. Under relation 3, different
// professions keep separate keys but get the same title text.
Group pByProfession(const ConstSkillRow* row, uint32_t agentId) {
    static constexpr uint32_t kTitleByRelation[5] = {57818, 57820, 57822, 57819, 57821};
    const uint32_t profession = ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION);
    uint32_t relation = 3;
    if (profession == 0)
        relation = 0;
    else if (agentId == 0)
        relation = 4;
    else if (profession == CharCliAgentGetPrimaryProfession(agentId))
        relation = 1;
    else if (profession == CharCliAgentGetSecondaryProfession(agentId))
        relation = 2;
    const uint32_t textId = kTitleByRelation[relation];
    // Without an agent the title has to name the profession itself, so only this text takes a
    // nested name.
    EncodedText title =
        relation == 4 ? pNestedText(textId, TextEncodeId(ConstCharGetProfessionName(profession)))
                      : TextEncodeId(textId);
    return {profession, relation, title};
}

// Each distinct recharge is its own group. kRechargeNone is the largest signed 32-bit value, so
// its group ranks above ordinary times.
Group pByRecharge(const ConstSkillRow* row) {
    const uint32_t recharge = row[kWordRecharge];
    EncodedText title = recharge == 0               ? TextEncodeId(58917)
                        : recharge == kRechargeNone ? TextEncodeId(58918)
                                                    : pNumberText(58919, recharge);
    return {recharge, recharge, title};
}

// Packs the type and what sets it apart into one key: extra2 from bit 28, extra1 from bit 16, the
// type from bit 8 and third in the low byte. A plain type 5 gives 0x4000050B. The parts are added,
// so one too large for its field would spill into the next. The sort value is 0 for every type and
// ranks nothing.
Group pByType(uint32_t skillId, const ConstSkillRow* row) {
    uint32_t type = row[CONST_SKILL_WORD_TYPE];
    uint32_t extra1 = 0, extra2 = 4, third = 11;
    // Type 16 is grouped with type 10.
    if (type == kTypeFolded) type = 10;
    // Bit 23 of the flags splits this type into two groups.
    if (type == kTypeSpecial) extra1 = (row[CONST_SKILL_WORD_FLAGS] >> 23) & 1;
    if (type == kTypeAttack) {
        extra1 = row[kWordAttackCompat];
        extra2 = ConstRowByte(row, kByteCombo);
    }
    if (type == kTypeGlobal) third = ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION);
    const uint32_t key = ((((((extra2 << 12) + extra1) << 8) + type) << 8) + third);
    return {key, 0, GmSkGetTypeText(skillId)};
}

Group pByActivation(uint32_t skillId) {
    const float seconds = GmSkGetActivation(skillId);
    // Whole milliseconds make an exact key from a float: 0.75 s gives 750. Rounding keeps tiny
    // float errors from splitting a group. Zero and negative times share key 0.
    const uint32_t key =
        seconds > 0.0f ? static_cast<uint32_t>(std::lround(double(seconds) * 1000.0)) : 0;
    EncodedText title =
        seconds <= 0.0f ? TextEncodeId(58920) : pNestedText(58921, GmSkFormatQuarters(seconds));
    return {key, key, title};
}

}  // namespace

// Any of the three out pointers may be null, and that result is then left out. agentId matters
// only when sorting by profession.
void GmCtlSkListGroupKey(uint32_t sortMethod, uint32_t skillId, uint32_t agentId, uint32_t* key,
                         uint32_t* sortValue, EncodedText* title) {
    ASSERTMSG(sortMethod < 8, "GmCtlSkList: sort method out of range");
    // The id is checked before it is used to fetch the row.
    ASSERTMSG(skillId < CONST_SKILL_COUNT, "GmCtlSkList: skill out of range");
    const ConstSkillRow* row = ConstSkillGet(skillId);
    Group g;
    switch (sortMethod) {
        case GM_SKLIST_SORT_ATTRIBUTE:
            g = pByAttribute(skillId, row);
            break;
        case GM_SKLIST_SORT_CHAPTER:
            g = pByChapter(row);
            break;
        case GM_SKLIST_SORT_COST:
            g = pByCost(row);
            break;
        case GM_SKLIST_SORT_ELITE: {
            // Elite skills get 0 and the others 1, so elite ranks first in rising order.
            const uint32_t plain = (row[CONST_SKILL_WORD_FLAGS] & CONST_SKILL_FLAG_ELITE) ? 0 : 1;
            g = {plain, plain, TextEncodeId(plain ? 59870 : 59869)};
            break;
        }
        case GM_SKLIST_SORT_PROFESSION:
            g = pByProfession(row, agentId);
            break;
        case GM_SKLIST_SORT_RECHARGE:
            g = pByRecharge(row);
            break;
        case GM_SKLIST_SORT_TYPE:
            g = pByType(skillId, row);
            break;
        // The range check above leaves only the activation method for this branch.
        default:
            g = pByActivation(skillId);
            break;
    }
    if (key) *key = g.key;
    if (sortValue) *sortValue = g.sortValue;
    if (title) *title = g.title;
}

// ---- Drop-down options -------------------------------------------------------------

namespace {

// `count` holds for both arrays. `order` lists positions in `options` in the sequence in which the
// menu shows them.
struct DropKind {
    const GmSkListDropOption* options;
    uint32_t count;
    const uint32_t* order;
};

// An option's value is its position in the array, and its first number is the icon. Reordering an
// array changes what existing values mean, so the display sequence is changed in the order arrays.
constexpr GmSkListDropOption kKind1[] = {{0, 57738, 57739}, {1, 57740, 57741}, {2, 57742, 57743}};
constexpr GmSkListDropOption kKind2[] = {{4, 57749, 57750}, {3, 57747, 57748}};
constexpr GmSkListDropOption kKind3[] = {{5, 901, 57811},    {6, 57812, 57813}, {7, 57814, 57815},
                                         {2, 59867, 59868},  {8, 57816, 57817}, {9, 57823, 57824},
                                         {10, 57825, 57826}, {11, 57827, 57828}};
constexpr GmSkListDropOption kKind4[] = {
    {12, 57753, 57754}, {13, 57755, 57756}, {14, 57751, 57752}};
constexpr GmSkListDropOption kKind5[] = {{16, 89072, 89073}, {15, 89070, 89071}};
// For kind 3 the menu shows value 0 first, then 4, 6 and so on. Each array must name every
// position of its kind once.
constexpr uint32_t kOrder1[] = {2, 1, 0}, kOrder2[] = {0, 1}, kOrder3[] = {0, 4, 6, 2, 7, 5, 3, 1};
constexpr uint32_t kOrder4[] = {2, 1, 0}, kOrder5[] = {1, 0};

// Indexed by kind. Entry 0 is the empty kind of a drop-down that has not been set up.
constexpr DropKind kKinds[GM_SKLIST_DROP_KINDS] = {
    {nullptr, 0, nullptr}, {kKind1, 3, kOrder1}, {kKind2, 2, kOrder2},
    {kKind3, 8, kOrder3},  {kKind4, 3, kOrder4}, {kKind5, 2, kOrder5},
};

}  // namespace

// Returns null for kind 0, an unknown kind or a value past the end.
const GmSkListDropOption* GmCtlSkListDropOption(uint32_t kind, uint32_t value) {
    if (kind == 0 || kind >= GM_SKLIST_DROP_KINDS) return nullptr;
    // Kind 2 is a yes/no choice, so any non-zero value means option 1: a value of 3 finds the same
    // option as 1.
    if (kind == 2 && value != 0) value = 1;
    return value < kKinds[kind].count ? &kKinds[kind].options[value] : nullptr;
}

// For an unknown kind the count is 0 and the order null, so a loop over the count never touches
// the pointer.
const uint32_t* GmCtlSkListDropOrder(uint32_t kind, uint32_t* count) {
    const bool known = kind > 0 && kind < GM_SKLIST_DROP_KINDS;
    if (count) *count = known ? kKinds[kind].count : 0;
    return known ? kKinds[kind].order : nullptr;
}

// A disabled drop-down has a fixed tip that depends on the kind alone, and the value is not looked
// at. Text 3 also serves when no option is found.
uint32_t GmCtlSkListDropTip(uint32_t kind, uint32_t value, uint32_t enabled) {
    if (!enabled) return kind == 1 || kind == 2 ? 58762 : 3;
    const GmSkListDropOption* o = GmCtlSkListDropOption(kind, value);
    return o ? o->tip : 3;
}

// ---- Drop-down frame ---------------------------------------------------------------

namespace {

constexpr uint32_t kDropMenuStyle = 640, kChildMenu = 0;
constexpr uint32_t kDisabledTipKinds12 = 58762, kDisabledTip = 3;

// Kind 0 marks a drop-down that was never set. Icon 17 lies one past the last picture, 16, and is
// replaced by the first pDropTake.
struct DropState {
    uint32_t kind = 0;
    uint32_t icon = 17;
    uint32_t label = 100267;
    uint32_t tip = 100267;
};

DropState* pDrop(FrameMsg* msg) { return reinterpret_cast<DropState*>(*msg->instance); }

// Brings the menu in line with the state: the icon goes in as the menu's value, and the tip goes
// on the menu's button, which has to be asked for first.
void pDropRefresh(FrameId frame, const DropState& s) {
    const FrameId menu = FrGetChild(frame, kChildMenu);
    FrSendMsg(menu, UI_DROPMENU_SET_VALUE, s.icon, 0);
    FrameId button = 0;
    FrSendMsg(menu, UI_DROPMENU_GET_BUTTON, 0, reinterpret_cast<FrWord>(&button));
    ASSERTMSG(button != 0, "GmCtlSkListDrop: the menu has no button");
    // The tip depends on the enabled state, so this must also run when that changes, not only
    // after a new choice.
    const uint32_t tip = FrIsEnabled(frame)             ? s.tip
                         : (s.kind == 1 || s.kind == 2) ? kDisabledTipKinds12
                                                        : kDisabledTip;
    const EncodedText text = TextEncodeId(tip);
    // The size is in bytes and includes the terminator: a text of 5 units passes 12.
    FrSetTip(button, 0, UiTipText, text, (StrLenW(text) + 1) * sizeof(char16_t));
}

// Copies the option into the state without touching the menu, so pDropRefresh has to follow.
void pDropTake(DropState& s, uint32_t value) {
    const GmSkListDropOption* o = GmCtlSkListDropOption(s.kind, value);
    ASSERTMSG(o != nullptr, "GmCtlSkListDrop: option outside its kind");
    s.icon = o->icon;
    s.label = o->label;
    s.tip = o->tip;
}

void pDropSet(FrameId frame, DropState& s, uint32_t kind, uint32_t value) {
    ASSERTMSG(kind < GM_SKLIST_DROP_KINDS, "GmCtlSkListDrop: kind out of range");
    if (kind != s.kind) {
        // The kind is stored before the refill, because pDropFill takes the entries from s.kind.
        s.kind = kind;
        FrSendMsg(FrGetChild(frame, kChildMenu), UI_DROPMENU_REFILL, 0, 0);
    }
    pDropTake(s, value);
    pDropRefresh(frame, s);
}

// Adds the entries in display order, each carrying its option value. That value comes back as
// word1 when the entry is chosen.
void pDropFill(FrameId menu, const DropState& s) {
    uint32_t count = 0;
    const uint32_t* order = GmCtlSkListDropOrder(s.kind, &count);
    for (uint32_t i = 0; i < count; ++i) {
        const GmSkListDropOption* o = GmCtlSkListDropOption(s.kind, order[i]);
        const UiCtlDropMenuEntryRec e{
            order[i], {nullptr, GmCtlSkListDropItem, o->icon, TextEncodeId(o->label)}};
        FrSendMsg(menu, UI_DROPMENU_ADD, reinterpret_cast<FrWord>(&e), 0);
    }
}

// Kinds 4 and 5 share code 9, so the parent cannot tell them apart by the code.
uint32_t pDropCode(uint32_t kind) { return kind == 1 ? 6 : kind == 2 ? 7 : kind == 3 ? 8 : 9; }

// Image lists of the icons: background, icons and frame, in that order.
enum : size_t { kDropBackground, kDropIcons, kDropFrame };
constexpr UiArtListFile kDropFiles[3] = {
    {0, UI_SKIN_BLEND_DEFAULT, 0, {24, 24}, {64, 64}, 293022, 3},
    {0, UI_SKIN_BLEND_DEFAULT, 0, {24, 24}, {256, 128}, 277156, 36},
    {0, UI_SKIN_BLEND_DEFAULT, 0, {32, 32}, {32, 32}, 152636, 1}};
// One set for all items, filled and released by the item class.
UiArtListSet<3>& pImages() {
    static UiArtListSet<3> images;
    return images;
}

// The cell of each icon when off; the next cell is its on picture. Icon 0 uses cells 16 and 17,
// and icon 15 uses 34 and 35, the last of the 36. Cells 6 and 11 are left free here for the greyed
// pictures.
constexpr uint32_t kIconBaseCell[17] = {16, 14, 12, 9, 7, 18, 20, 22, 24,
                                        26, 28, 30, 4, 2, 0,  34, 32};

// Picks a list and a cell for one part of a toggle button. For content parts, p->word is the icon
// number. Unknown parts draw nothing.
void pPaintPart(FrameId frame, const FramePaintRectMsg* p) {
    const UiArtListSet<3>& im = pImages();
    const bool enabled = FrIsEnabled(frame) != 0;
    HFrameImageList list = nullptr;
    uint32_t cell = 0;
    switch (p->partCode) {
        case UI_TOGGLE_PART_BACK_ON:
        case UI_TOGGLE_PART_BACK_OFF:
            list = im[kDropBackground];
            // Disabled comes first, so a disabled button shows cell 0 whether it is on or off.
            cell = !enabled ? 0 : p->partCode == UI_TOGGLE_PART_BACK_ON ? 2 : 1;
            break;
        case UI_TOGGLE_PART_HIGHLIGHT:
            list = im[kDropFrame];
            break;
        case UI_TOGGLE_PART_CONTENT_ON:
        case UI_TOGGLE_PART_CONTENT_OFF:
            list = im[kDropIcons];
            ASSERTMSG(p->word < 17, "GmCtlSkListDrop: icon out of range");
            // Only icons 0-4 have a greyed picture; the others keep theirs.
            if (!enabled && p->word <= 4)
                cell = p->word <= 2 ? 11 : 6;
            else
                cell = kIconBaseCell[p->word] + (p->partCode == UI_TOGGLE_PART_CONTENT_ON ? 1 : 0);
            break;
        default:
            return;
    }
    if (list) FrContentAddImage(frame, p->rect, list, cell, p->layer, p->outItem);
}

}  // namespace

// The instance slot owns the DropState from create to destroy. The other cases use it unchecked,
// so they rely on the frame having been created.
uint32_t GmCtlSkListDrop(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            *msg->instance = reinterpret_cast<uintptr_t>(new DropState());
            // The state is already in place at this point, so a notice sent while the menu is
            // being created finds it.
            const UiCtlDropMenuCreate rec{GmCtlSkListDropItem, 0};
            FrCreate(frame, kDropMenuStyle, kChildMenu, UiCtlDropMenu,
                     reinterpret_cast<FrWord>(&rec), nullptr);
            return 0;
        }
        case FR_MSG_DESTROY:
            delete pDrop(msg);
            *msg->instance = 0;
            return 0;
        case FR_MSG_ENABLE_CHANGED:
            FrEnable(FrGetChild(frame, kChildMenu), w ? 1 : 0);
            // With kind 0 there is no option whose icon and tip could be shown yet.
            if (pDrop(msg)->kind) pDropRefresh(frame, *pDrop(msg));
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            DropState& s = *pDrop(msg);
            if (n->childId != kChildMenu || s.kind == 0) return 0;
            // Entries are made when the menu opens, from the kind it has at that moment.
            if (n->code == UI_DROPMENU_NOTIFY_OPENED) pDropFill(n->frame, s);
            if (n->code == UI_DROPMENU_NOTIFY_CHOSEN) {
                const uint32_t value = static_cast<uint32_t>(n->word1);
                // State and button are updated before the parent is told, so a parent that sets
                // the drop-down again in its handler is not overwritten.
                pDropTake(s, value);
                pDropRefresh(frame, s);
                FrNotifyParent(frame, pDropCode(s.kind), value, 0);
            }
            return 0;
        }
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            const FrSize size =
                FrMeasure(FrGetChild(frame, kChildMenu), FrSize{m->maxWidth, m->maxHeight});
            m->size[0] = size.width;
            m->size[1] = size.height;
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* r = reinterpret_cast<const FrameLayoutMsg*>(w);
            FrameRect rect{0, 0, r->clientWidth, r->clientHeight};
            MarginsPlace(FrGetChild(frame, kChildMenu), 0x60, &rect, nullptr);
            return 0;
        }
        case GM_SKLIST_DROP_KIND1:
        case GM_SKLIST_DROP_KIND2:
        case GM_SKLIST_DROP_SORT:
        case GM_SKLIST_DROP_VIEW:
            // The kind is computed from the message number, giving 1 to 4. The four message values
            // must therefore stay consecutive and in the order of the kinds.
            pDropSet(frame, *pDrop(msg), msg->msgId - GM_SKLIST_DROP_KIND1 + 1,
                     static_cast<uint32_t>(w));
            return 0;
        case GM_SKLIST_DROP_SEALED:
            // Kind 5 always starts at option 0, and the message's own word is ignored.
            pDropSet(frame, *pDrop(msg), 5, 0);
            return 0;
    }
    return FrDefProc(msg, w, l);
}

// Serves as the class of both the menu's button and the icons of its entries.
uint32_t GmCtlSkListDropItem(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            // The menu's button must toggle; entry icons are created inert.
            UiCtlToggleBtnInherit(reinterpret_cast<FrameClassInfo*>(w));
            return 0;
        case FR_MSG_CLASS_START:
            // Paint relies on these lists, so Take and Release must stay paired with class start
            // and stop.
            pImages().Take(kDropFiles);
            return 0;
        case FR_MSG_CLASS_STOP:
            pImages().Release();
            return 0;
        case FR_MSG_PAINT_RECT:
            pPaintPart(msg->frameId, reinterpret_cast<const FramePaintRectMsg*>(w));
            return 1;
        case FR_MSG_ENABLE_CHANGED:
            // The cells depend on the enabled state, so a change needs a repaint. The default
            // handling still follows.
            FrInvalidate(msg->frameId);
            break;
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            // The size is fixed and ignores the space offered.
            m->size[0] = 23;
            m->size[1] = 23;
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}
