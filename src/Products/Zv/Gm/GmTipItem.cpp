// The item tooltips.
#include "Products/Zv/Gm/GmTipItem.h"

#include <algorithm>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "client/game/ConstMission.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/ItemText.h"

namespace {

constexpr uint32_t kLineStyle = 0x300, kNameFont = 7, kTextEmpty = 1;
constexpr uint32_t kTextUnits = 1060, kTextNoUnit = 1061;
constexpr uint32_t kTextMaterialPlain = 2457, kTextMaterialFlagged = 2458;
// Valid material indices are 0 to 40.
constexpr uint32_t kMaterials = 41;
constexpr float kGap = 5;

// Selects how the create parameter is read, which lines exist and how they are filled. The
// exported procedures differ only in the value they pass.
enum class Kind : uint32_t { Material, Item, Pvp, Unlock, Pair, Quantity, Units };

// One tooltip's state, allocated in pCreate, reached through the frame's instance word and freed
// at FR_MSG_DESTROY. It keeps ids and not texts, so the lines can be filled again when an item
// changes.
struct TipItemRec {
    FrameId frame;
    Kind kind;
    uint32_t style;
    uint32_t first, second;  // item ids (the material, PvP index or unlock id in first)
    uint32_t number;         // quantity or unit size
    uint32_t flags;
};

// Null before pCreate has run and after the record is freed, so handlers check the result before
// using it.
TipItemRec* pRec(FrameMsg* msg) {
    return msg->instance ? reinterpret_cast<TipItemRec*>(*msg->instance) : nullptr;
}

FrameId pLine(FrameId parent, uint32_t childId, uint32_t style) {
    const FrameId t = FrCreate(parent, style, childId, CtlTextMlProc, 0, nullptr);
    FrSetMouseFlags(t, 0, 0xFFFFFFFFu);
    return t;
}

// Fills one name and description pair, skipping a line that does not exist. A null text is
// replaced by kTextEmpty, so a refill also overwrites what the line showed before.
void pSetLines(FrameId frame, uint32_t nameId, uint32_t descId, ConstEncodedText name,
               ConstEncodedText description) {
    if (const FrameId n = FrGetChild(frame, nameId)) {
        // Only the name gets its own font; the description keeps the line's default.
        FrSetFont(n, kNameFont);
        CtlTextMlSetText(n, name ? name : TextEncodeId(kTextEmpty));
    }
    if (const FrameId d = FrGetChild(frame, descId))
        CtlTextMlSetText(d, description ? description : TextEncodeId(kTextEmpty));
}

// The owner's level for requirement texts: of the agent whose inventory holds the item.
// An item in no bag (a vendor's, a trade partner's) has no owner and no level.
uint32_t pOwnerLevel(uint32_t item) {
    const uint32_t owner = ItCliItemGetOwner(item);
    if (!owner) return 0;
    const uint32_t agent = GmItemAgentOfOwner(owner);
    // A level is read only from a character; no agent, or one of another type, gives 0.
    return agent && AvIsCharacter(agent) ? AvGetLevel(agent) : 0;
}

// Fills one pair of lines from an item. A quantity of 0 is what the kinds without a quantity of
// their own pass, and without the level flag the owner is not looked up and the level is 0.
void pFillItem(const TipItemRec& r, uint32_t item, uint32_t quantity, bool level, uint32_t nameId,
               uint32_t descId) {
    ConstEncodedText name = nullptr, description = nullptr;
    ItCliItemGetTexts(item, r.flags, quantity, level ? pOwnerLevel(item) : 0, &name, &description);
    pSetLines(r.frame, nameId, descId, name, description);
}

void pFillUnits(const TipItemRec& r) {
    const FrameId line = FrGetChild(r.frame, GM_TIP_ITEM_DESCRIPTION2);
    if (!line) return;
    // Whole units only: 250 items in units of 100 give 2, and the text names 2 and 100. With 60
    // items the result is 0, and the other text names only the unit size. The divisor cannot be 0,
    // because pCreate asserts it for this kind.
    const uint32_t units = ItCliItemGetQuantity(r.first) / r.number;
    const EncodedText name = ItCliItemGetName(r.first, r.flags, 0);
    const EncodedText text =
        units >= 1 ? TextEncodeFmt(kTextUnits, TEXT_PARAM_TEXT1, name, TEXT_PARAM_NUM1, units,
                                   TEXT_PARAM_NUM2, r.number, TEXT_PARAM_END)
                   : TextEncodeFmt(kTextNoUnit, TEXT_PARAM_TEXT1, name, TEXT_PARAM_NUM1, r.number,
                                   TEXT_PARAM_END);
    CtlTextMlSetText(line, text);
}

// The two switches matter only to a pair, where one item can change without the other being
// fetched again. The other kinds refill everything they show.
void pFill(const TipItemRec& r, bool firstToo, bool secondToo) {
    switch (r.kind) {
        case Kind::Material: {
            const uint32_t* row = ConstItemGetMaterial(r.first);
            // Without a table row the name stays null, which pSetLines turns into the empty text,
            // and the description is the plain one.
            const EncodedText name = row ? TextEncodeId(row[0]) : nullptr;
            const uint32_t desc = row && (row[1] & 1) ? kTextMaterialFlagged : kTextMaterialPlain;
            pSetLines(r.frame, GM_TIP_ITEM_NAME, GM_TIP_ITEM_DESCRIPTION, name, TextEncodeId(desc));
            return;
        }
        case Kind::Item:
            // The only kind that can ask for the owner's level, and only when the frame was
            // created with GM_TIP_ITEM_LEVEL.
            pFillItem(r, r.first, 0, (r.style & GM_TIP_ITEM_LEVEL) != 0, GM_TIP_ITEM_NAME,
                      GM_TIP_ITEM_DESCRIPTION);
            return;
        case Kind::Pvp:
        case Kind::Unlock: {
            ConstEncodedText name = nullptr, description = nullptr;
            if (r.kind == Kind::Pvp)
                ItCliPvpItemGetTexts(r.first, r.flags, &name, &description);
            else
                AcctCliUnlockGetTexts(r.first, r.flags, &name, &description);
            pSetLines(r.frame, GM_TIP_ITEM_NAME, GM_TIP_ITEM_DESCRIPTION, name, description);
            return;
        }
        case Kind::Pair:
            if (firstToo)
                pFillItem(r, r.first, 0, false, GM_TIP_ITEM_NAME, GM_TIP_ITEM_DESCRIPTION);
            if (secondToo)
                pFillItem(r, r.second, 0, false, GM_TIP_ITEM_NAME2, GM_TIP_ITEM_DESCRIPTION2);
            return;
        case Kind::Quantity:
            pFillItem(r, r.first, r.number, false, GM_TIP_ITEM_NAME, GM_TIP_ITEM_DESCRIPTION);
            return;
        case Kind::Units:
            pFillItem(r, r.first, 0, false, GM_TIP_ITEM_NAME, GM_TIP_ITEM_DESCRIPTION);
            pFillUnits(r);
            return;
    }
}

// Follows two addresses: w points to a word, and that word holds the address of the record. Either
// one being null fails the assertion.
const uint32_t* pRecord(FrWord w) {
    const auto* p =
        w ? reinterpret_cast<const uint32_t*>(*reinterpret_cast<const FrWord*>(w)) : nullptr;
    ASSERTMSG(p, "GmTipItem: no tip record");
    return p;
}

// Reads the create parameter into a record, makes the lines, fills them and then subscribes. The
// lines have to exist before pFill, which finds them by id and skips missing ones without a word.
void pCreate(FrameMsg* msg, FrWord w, Kind kind) {
    ASSERTMSG(!pRec(msg), "GmTipItem: created twice");
    // The full flag set given here remains only for a material; the other kinds overwrite it with
    // the last word of their record.
    TipItemRec r{msg->frameId, kind, msg->style, 0, 0, 0, GM_TIP_ITEM_FLAGS_ALL};
    if (kind == Kind::Material) {
        // The material index is the registration's data word itself.
        r.first = uint32_t(w ? *reinterpret_cast<const FrWord*>(w) : 0);
        ASSERTMSG(r.first < kMaterials, "GmTipItem: material out of range");
    } else {
        const uint32_t* p = pRecord(w);
        // The record's layout depends on the kind: two item ids and flags for a pair, an item, a
        // number and flags for quantity and units, and an id with flags for the rest. Reading
        // three words from a two-word record would run past its end.
        switch (kind) {
            case Kind::Pair:
                r.first = p[0], r.second = p[1], r.flags = p[2];
                break;
            case Kind::Quantity:
            case Kind::Units:
                r.first = p[0], r.number = p[1], r.flags = p[2];
                // The number is the divisor in pFillUnits, so 0 is refused here. A quantity of 0
                // is allowed, as nothing divides by it.
                ASSERTMSG(kind != Kind::Units || r.number, "GmTipItem: a unit size of 0");
                break;
            default:
                r.first = p[0], r.flags = p[1];
                break;
        }
    }
    auto* rec = new (ALLOCZERO(sizeof(TipItemRec))) TipItemRec(r);
    *msg->instance = reinterpret_cast<uintptr_t>(rec);
    pLine(msg->frameId, GM_TIP_ITEM_NAME, kLineStyle);
    pLine(msg->frameId, GM_TIP_ITEM_DESCRIPTION, kLineStyle);
    if (kind == Kind::Pair) {
        pLine(msg->frameId, GM_TIP_ITEM_NAME2, kLineStyle);
        pLine(msg->frameId, GM_TIP_ITEM_DESCRIPTION2, kLineStyle);
    }
    // The unit line reuses the second description's id, without a second name, and has no line
    // style.
    if (kind == Kind::Units) pLine(msg->frameId, GM_TIP_ITEM_DESCRIPTION2, 0);
    pFill(*rec, true, true);
    // Material texts come from a constant table and not from an item, so they need no refresh.
    if (kind != Kind::Material) FrSubscribe(msg->frameId, ITEM_EVENT_ITEM_CHANGED);
}

FrSize pMeasureLine(FrameId frame, uint32_t id, float w, float h) {
    const FrameId line = FrGetChild(frame, id);
    // A missing line takes no room, and a negative remaining height is measured as 0.
    return line ? FrMeasure(line, {w, std::max(h, 0.0f)}) : FrSize{0, 0};
}

void pMeasurePair(FrameId frame, uint32_t nameId, uint32_t descId, float w, float h, float out[2]) {
    const FrSize n = pMeasureLine(frame, nameId, w, h);
    // The name is limited first, and only the height it leaves is offered to the description. With
    // 40 available and a name 12 high, the description is measured against 28.
    const float name[2] = {std::min(std::max(n.width, 0.0f), w), std::min(n.height, h)};
    const FrSize d = pMeasureLine(frame, descId, w, h - name[1]);
    const float description[2] = {d.width, d.height};
    GmTipItemMeasurePair(name, description, w, h, out);
}

// Adds up the same blocks that pLayout stacks, so a spacing changed in one has to change in the
// other. The width is capped at GM_TIP_ITEM_MAX_WIDTH, whatever the offer.
void pMeasure(const TipItemRec& r, const FrameMeasureMsg* m) {
    const float w = std::min(m->maxWidth, GM_TIP_ITEM_MAX_WIDTH), h = m->maxHeight;
    float size[2] = {};
    pMeasurePair(r.frame, GM_TIP_ITEM_NAME, GM_TIP_ITEM_DESCRIPTION, w, h, size);
    const float font = FrGetFontHeight(r.frame);
    if (r.kind == Kind::Pair) {
        float second[2] = {};
        pMeasurePair(r.frame, GM_TIP_ITEM_NAME2, GM_TIP_ITEM_DESCRIPTION2, w,
                     std::max(h - size[1], 0.0f), second);
        size[0] = std::max(size[0], second[0]);
        // Half a font height separates the two items: pairs 41 and 30 high with a font height of
        // 14 make 41 + 30 + 7 = 78.
        size[1] += second[1] + font / 2;
    } else if (r.kind == Kind::Units) {
        size[1] = std::min(size[1] + font, h);
        const FrSize unit = pMeasureLine(r.frame, GM_TIP_ITEM_DESCRIPTION2, w, h - size[1]);
        size[0] = std::min(std::max(size[0], unit.width), w);
        size[1] = std::min(size[1] + unit.height, h);
    }
    m->size[0] = size[0];
    m->size[1] = size[1];
}

void pPlace(FrameId frame, uint32_t id, FrameRect* rect) {
    // Takes the line's height off the top of the shared rectangle, so the next line lands below
    // it.
    if (const FrameId line = FrGetChild(frame, id))
        MarginsPlace(line, MARGINS_CONSUME_HEIGHT | MARGINS_TOP | MARGINS_LEFT, rect, nullptr);
}

// The order of the calls is the order on screen, since each placement and inset shrinks the same
// rectangle.
void pLayout(const TipItemRec& r, float w, float h) {
    FrameRect rect{0, 0, w, h};
    const float font = FrGetFontHeight(r.frame);
    pPlace(r.frame, GM_TIP_ITEM_NAME, &rect);
    MarginsInset(MARGINS_TOP, &rect, kGap);
    pPlace(r.frame, GM_TIP_ITEM_DESCRIPTION, &rect);
    if (r.kind == Kind::Pair) {
        MarginsInset(MARGINS_TOP, &rect, font / 2);
        pPlace(r.frame, GM_TIP_ITEM_NAME2, &rect);
        MarginsInset(MARGINS_TOP, &rect, kGap);
        pPlace(r.frame, GM_TIP_ITEM_DESCRIPTION2, &rect);
    } else if (r.kind == Kind::Units) {
        MarginsInset(MARGINS_TOP, &rect, font);
        pPlace(r.frame, GM_TIP_ITEM_DESCRIPTION2, &rect);
    }
}

void pOnItemChanged(const TipItemRec& r, FrWord w) {
    // The payload is the address of a record whose first word is the item.
    if (!w) return;
    const uint32_t item = *reinterpret_cast<const uint32_t*>(w);
    // PvP indices and unlock ids are numbered apart from items, so an equal number would be a
    // false match. An item of 0 is dropped before it can match a field that holds 0.
    if (r.kind == Kind::Pvp || r.kind == Kind::Unlock || !item) return;
    // Both are true when a pair shows the same item twice, and then both halves are filled again.
    const bool first = item == r.first, second = r.kind == Kind::Pair && item == r.second;
    if (first || second) pFill(r, first, second);
}

// Handles the messages of all seven kinds. The kind argument counts only at creation; afterwards
// the one stored in the record decides. Class query, create and destroy go on to FrDefProc, while
// layout, measure and item changes end here.
uint32_t pProc(FrameMsg* msg, FrWord w, FrWord l, Kind kind) {
    TipItemRec* r = pRec(msg);
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            UiCtlTipInherit(reinterpret_cast<FrameClassInfo*>(w));
            break;
        case FR_MSG_CREATE:
            pCreate(msg, w, kind);
            break;
        case FR_MSG_DESTROY:
            if (r) {
                // The instance word is cleared along with the record, so a later message finds no
                // record instead of a freed one.
                FREE(r);
                *msg->instance = 0;
            }
            break;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (r && m) pLayout(*r, m->clientWidth, m->clientHeight);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (r && m && m->size) pMeasure(*r, m);
            return 0;
        }
        case ITEM_EVENT_ITEM_CHANGED:
            if (r) pOnItemChanged(*r, w);
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

// Stacks a name and a description, with the gap only when the description has height. A name of
// 100 x 12 and a description of 150 x 24 give 150 x 41; a description of height 0 leaves the
// height at 12. Both results are limited to w and h.
void GmTipItemMeasurePair(const float name[2], const float description[2], float w, float h,
                          float out[2]) {
    out[1] = std::min(name[1] + (description[1] != 0 ? kGap : 0) + description[1], h);
    out[0] = std::min(std::max(name[0], description[0]), w);
}

uint32_t GmTipMaterial(FrameMsg* msg, FrWord w, FrWord l) {
    return pProc(msg, w, l, Kind::Material);
}
uint32_t GmTipItem(FrameMsg* msg, FrWord w, FrWord l) { return pProc(msg, w, l, Kind::Item); }
uint32_t GmTipItemPvp(FrameMsg* msg, FrWord w, FrWord l) { return pProc(msg, w, l, Kind::Pvp); }
uint32_t GmTipItemUnlock(FrameMsg* msg, FrWord w, FrWord l) {
    return pProc(msg, w, l, Kind::Unlock);
}
uint32_t GmTipItemPair(FrameMsg* msg, FrWord w, FrWord l) { return pProc(msg, w, l, Kind::Pair); }
uint32_t GmTipItemQuantity(FrameMsg* msg, FrWord w, FrWord l) {
    return pProc(msg, w, l, Kind::Quantity);
}
uint32_t GmTipItemUnits(FrameMsg* msg, FrWord w, FrWord l) { return pProc(msg, w, l, Kind::Units); }
