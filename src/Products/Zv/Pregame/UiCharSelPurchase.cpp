/*
 * Chooses one purchase offer for the account and shows it as a panel with two texts, a button and
 * a picture. OnCreate takes the first row of the offer table that the account meets; a later class
 * message brings flags that can replace the offer's texts and picture. Until SetFlags has stored a
 * real value, painting, layout and measuring are skipped. pFlagCase ranks the flags for both texts
 * and picture, and Layout repeats that ranking in its own branches. A press of mouse button 0 on
 * the panel and a click on the purchase button reach the parent as the same code 6.
 */
#include "Products/Zv/Pregame/UiCharSelPurchase.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/ConstMission.h"
#include "client/net/GcAccount.h"

namespace {

// An entitlement id and the count at which it blocks an offer. Lists of these end with id 0, so
// the closing {0, 0} can't be left out.
struct Held {
    uint16_t id;
    uint16_t count;
};
// Holding 2 of entitlement 91 blocks the offer, holding 1 does not.
const Held kHeld91Twice[] = {{91, 2}, {0, 0}};
const Held kHeld90Twice[] = {{90, 2}, {0, 0}};
const Held kHeld93[] = {{93, 1}, {0, 0}};
const Held kHeldFiveSlots[] = {{1, 5}, {0, 0}};
// One entry reached is enough: any of these four entitlements blocks the offer.
const Held kHeldAnyOf49[] = {{28, 1}, {15, 1}, {17, 1}, {18, 1}, {0, 0}};
const Held kHeld50[] = {{29, 1}, {15, 1}, {0, 0}};
const Held kHeld51[] = {{30, 1}, {17, 1}, {0, 0}};
const Held kHeld52[] = {{31, 1}, {18, 1}, {0, 0}};
const Held kHeld53[] = {{32, 1}, {0, 0}};

// One way to qualify for an offer. The conditions in a row must all hold, and a zero or null field
// sets no condition. Several rows with the same offer are alternatives.
struct OfferRow {
    uint32_t offer;
    // A needed mask is satisfied by any one of its bits. A missing mask is satisfied as long as at
    // least one of its bits is absent from the account.
    uint64_t accessNeeded, featuresNeeded, accessMissing, featuresMissing;
    uint16_t entitlementNeeded;
    const Held* unless;
};
constexpr uint64_t kFeatureX = 0x20000;
// The order is the priority, since the first row that fits wins. The bound is written out and must
// match the number of rows: a spare row would be all zero, set no condition and so offer 0 to any
// account that reached it.
const OfferRow kOffers[35] = {
    {31, 0, 0, 0x1, 0x3f80, 0, nullptr},
    {14, 0, 0, 0x4, 0, 0, nullptr},
    {7, 0, 0, 0x2, 0, 0, nullptr},
    {17, 0x1, 0, 0, kFeatureX, 0, nullptr},
    {17, 0x2, 0, 0, kFeatureX, 0, nullptr},
    {17, 0x4, 0, 0, kFeatureX, 0, nullptr},
    {87, 0x1, 0, 0, 0, 0, kHeld91Twice},
    {87, 0x2, 0, 0, 0, 0, kHeld91Twice},
    {87, 0x4, 0, 0, 0, 0, kHeld91Twice},
    {61, 0x1, 0, 0, 0, 0, kHeld90Twice},
    {61, 0x2, 0, 0, 0, 0, kHeld90Twice},
    {61, 0x4, 0, 0, 0, 0, kHeld90Twice},
    {58, 0x1, 0, 0, 0, 0, kHeld91Twice},
    {58, 0x2, 0, 0, 0, 0, kHeld91Twice},
    {58, 0x4, 0, 0, 0, 0, kHeld91Twice},
    {62, 0x1, 0, 0, 0, 0, kHeld93},
    {62, 0x2, 0, 0, 0, 0, kHeld93},
    {62, 0x4, 0, 0, 0, 0, kHeld93},
    {19, 0x1, 0, 0, 0, 0, kHeldFiveSlots},
    {19, 0x2, 0, 0, 0, 0, kHeldFiveSlots},
    {19, 0x4, 0, 0, 0, 0, kHeldFiveSlots},
    {56, 0x1, 0, 0, 0x200000000ull, 0, nullptr},
    {56, 0x2, 0, 0, 0x200000000ull, 0, nullptr},
    {56, 0x4, 0, 0, 0x200000000ull, 0, nullptr},
    {49, 0x1, 0, 0, 0, 0, kHeldAnyOf49},
    {49, 0x2, 0, 0, 0, 0, kHeldAnyOf49},
    {49, 0x4, 0, 0, 0, 0, kHeldAnyOf49},
    {50, 0x1, 0, 0, 0, 0, kHeld50},
    {50, 0, 0, 0, 0, 27, kHeld50},
    {51, 0x2, 0, 0, 0, 0, kHeld51},
    {51, 0, 0, 0, 0, 27, kHeld51},
    {52, 0x4, 0, 0, 0, 0, kHeld52},
    {52, 0, 0, 0, 0, 27, kHeld52},
    {53, 0, kFeatureX, 0, 0, 0, kHeld53},
    {53, 0, 0, 0, 0, 27, kHeld53},
};
// Only these entitlement ids are looked at in the lists.
constexpr uint16_t kHeldFirst = 1, kHeldLast = 133;

// Looks for a reason to refuse the row and accepts it when none is found.
bool pMeets(const OfferRow& r, const UiChBuyAccount* a) {
    if (r.accessNeeded && !(a->access & r.accessNeeded)) return false;
    if (r.featuresNeeded && !(a->features & r.featuresNeeded)) return false;
    if (r.accessMissing && (a->access & r.accessMissing) == r.accessMissing) return false;
    // Holding only 0x80 of the mask 0x3f80 still counts as missing; the row is refused once the
    // whole mask is held.
    if (r.featuresMissing && (a->features & r.featuresMissing) == r.featuresMissing) return false;
    // Without a lookup function a needed entitlement counts as not held, and the row fails.
    if (r.entitlementNeeded && (!a->entitlement || !a->entitlement(r.entitlementNeeded)))
        return false;
    // Without a lookup function the list is passed over and blocks nothing.
    if (r.unless && a->entitlement) {
        for (const Held* h = r.unless; h->id; ++h)
            if (h->id >= kHeldFirst && h->id <= kHeldLast && a->entitlement(h->id) >= h->count)
                return false;
    }
    return true;
}

// The margin is cut from both sides of a 256 wide picture, so 48 leaves 160 and 6 leaves 244.
struct OfferArt {
    uint32_t offer, file, margin;
};
// The last row doubles as the fallback in pArt, so new offers go above it.
const OfferArt kOfferArt[] = {
    {7, 344374, 48},  {14, 344376, 48},  {17, 344378, 48}, {19, 344382, 48}, {31, 344372, 48},
    {49, 344380, 48}, {50, 344380, 48},  {51, 344380, 48}, {52, 344380, 48}, {53, 344380, 48},
    {56, 344370, 48}, {58, 350614, 48},  {61, 350610, 48}, {62, 350612, 48}, {68, 354845, 6},
    {87, 369091, 6},  {100, 344384, 20},
};
const OfferArt& pArt(uint32_t offer) {
    for (const OfferArt& a : kOfferArt)
        if (a.offer == offer) return a;
    // An offer without a row gets the last one, so callers need no check for a missing result.
    return kOfferArt[sizeof(kOfferArt) / sizeof(kOfferArt[0]) - 1];
}

// A flag's case: 0x100 without feature 0x20000 ranks above 0x80 and 0x80000.
struct FlagCase {
    uint32_t flag;
    // Nonzero makes the row apply only to accounts without kFeatureX.
    uint32_t needsNoFeature;
    // Text ids for the two lines. SetTexts would hide the second line for 0, which no row here
    // uses.
    uint32_t first, second;
    uint32_t picture;  // 244 x 256 picture, 0: another rule
};
// Rank is the position in the table, not the value of the bit: flags 0x24 give the 0x4 row. Flag
// 0x100 has two rows for this reason. With flags 0x180, an account without kFeatureX gets picture
// 353692 from the upper 0x100 row, and one with it gets 368342 from the 0x80 row.
const FlagCase kFlagCases[] = {
    {0x4, 0, 78771, 78769, 0},         {0x20, 0, 90032, 1, 357496},
    {0x8, 0, 88095, 1, 350610},        {0x40, 0, 92292, 1, 361131},
    {0x40000, 0, 97696, 1, 373559},    {0x100, 1, 92305, 1, 353692},
    {0x80, 0, 92301, 1, 368342},       {0x80000, 0, 97847, 1, 375814},
    {0x100, 0, 92305, 1, 353692},      {0x200, 0, 93070, 1, 365006},
    {0x800, 0, 94065, 88094, 0},       {0x1000, 0, 1, 88094, 0},
    {0x2000, 0, 88093, 88094, 0},      {0x4000, 0, 94707, 94706, 369579},
    {0x8000, 0, 94707, 94706, 369577}, {0x10000, 0, 94707, 94706, 369573},
    {0x20000, 0, 96311, 1, 371690},
};
// Null means that no listed flag is set, and the callers then fall back to the offer.
const FlagCase* pFlagCase(uint32_t flags, uint64_t features) {
    for (const FlagCase& c : kFlagCases) {
        if (!(flags & c.flag)) continue;
        if (c.needsNoFeature && (features & kFeatureX)) continue;
        return &c;
    }
    return nullptr;
}

// Flags whose panel is 244 x 256 whatever the offer.
constexpr uint32_t kSmallPanelFlags =
    0x20 | 0x8 | 0x40 | 0x40000 | 0x100 | 0x80 | 0x80000 | 0x200 | 0x20000;
constexpr uint32_t kSideBottom = 1, kSideLeft = 4, kSideRight = 8, kSideTop = 16;
constexpr uint32_t kPlaceLower = MARGINS_BOTTOM | MARGINS_CENTRE | MARGINS_CONSUME_HEIGHT;  // 259
constexpr uint32_t kPlaceUpper = MARGINS_TOP | MARGINS_CENTRE | MARGINS_CONSUME_HEIGHT;     // 274
constexpr uint32_t kTextButton = 60, kTextStoreName = 81805;

// Gives the account lookup the plain function form that UiChBuyAccount holds.
uint32_t pAccountEntitlement(uint16_t id) { return GcGetAccountEntitlement(id); }

struct CUiChPurchase {
    FrameId frame;
    uint32_t offer;
    uint32_t flags;

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    // The store name text is the one id that takes a parameter, so texts must go through here and
    // not straight to TextEncodeId. A missing store row, or a 0 in its entry 3, puts the blank
    // text in its place.
    EncodedText Text(uint32_t id) const {
        if (id == kTextStoreName) {
            const ConstStoreRow* row = ConstStoreGetRow(offer);
            return TextEncodeFmt(id, TEXT_PARAM_TEXT1,
                                 TextEncodeId(row && row[3] ? row[3] : UI_CHBUY_TEXT_BLANK),
                                 TEXT_PARAM_END);
        }
        return TextEncodeId(id);
    }
    void SetTexts(uint32_t first, uint32_t second) {
        CtlTextSetText(Child(1), Text(first));
        // A second id of 0 hides the line; its old text stays in the hidden child.
        FrShow(Child(2), second != 0);
        if (second) CtlTextSetText(Child(2), Text(second));
    }

    void OnCreate(FrWord) {
        // Marks the panel as not ready, which is what OnSystem tests before it paints, places or
        // measures.
        flags = UI_CHBUY_NO_FLAGS;
        const UiChBuyAccount account{GcGetAccountAccess(0), GcGetAccountFeatures(0),
                                     pAccountEntitlement};
        // Chosen from the account as it stands at creation; SetFlags doesn't choose again.
        offer = UiChBuyChooseOffer(&account);
        const FrameId first = FrCreate(frame, 0x1300, 1, CtlTextProc, 0, u"TxtFirst");
        const FrameId second = FrCreate(frame, 0x1300, 2, CtlTextProc, 0, u"TxtSecond");
        // Offer 87 swaps the fonts of the two lines.
        FrSetFont(first, offer == 87 ? 7 : 9);
        FrSetFont(second, offer == 87 ? 9 : 7);
        const uint32_t white = 0xFFFFFFFFu;
        for (FrameId t : {first, second})
            if (t != (offer == 87 ? second : 0))
                FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&white), 0);
        const FrameId button = FrCreate(frame, 0x88100, 0, UiCtlBtn, 0, u"BtnPurchase");
        CtlBtnSetText(button, TextEncodeId(kTextButton));
        uint32_t a = 0, b = 0;
        UiChBuyOfferTexts(offer, &a, &b);
        SetTexts(a, b);
    }

    void SetFlags(uint32_t value) {
        flags = value;
        uint32_t a = 0, b = 0;
        // When no flag case applies, the texts already shown stay.
        if (UiChBuyFlagTexts(flags, GcGetAccountFeatures(0), &a, &b)) SetTexts(a, b);
        // The picture, the placement and the panel size all depend on flags, so each is renewed.
        FrInvalidate(frame);
        FrInvalidateLayout(frame);
        FrUpdateSize(frame);
    }

    void Paint(const FramePaintInfo* info) {
        UiChBuyPicture p{};
        if (!UiChBuyGetPicture(flags, GcGetAccountFeatures(0), &offer, &p)) return;
        char16_t name[8];
        FileMakeName(p.file, name);
        const float rect[4] = {0, 0, info->width, info->height};
        const uint32_t tex[2] = {p.texSize, p.texSize};
        // The picture region given by origin and size is drawn over the whole frame.
        FrContentAddTexture(frame, rect, name, tex, p.origin, p.size, 7, 0, 0, nullptr);
    }

    // The branches follow the ranking in kFlagCases, including the two places for 0x100, and a
    // change to that order has to be made here too. left stands for the arrangement with a left
    // inset and the texts stacked up from the button.
    void Layout(float width, float height) {
        FrameRect r{0, 0, width, height};
        MarginsInset(kSideBottom | kSideTop, &r, 15);
        const uint64_t features = GcGetAccountFeatures(0);
        bool left = false;
        if (flags & 0x4) {
            MarginsInset(kSideLeft, &r, 20);
            MarginsInset(kSideRight, &r, 15);
            MarginsInset(kSideBottom, &r, 110);
        } else if (flags & (0x20 | 0x8 | 0x40 | 0x40000)) {
            left = true;
        } else if ((flags & 0x100) && !(features & kFeatureX)) {
            MarginsInset(kSideBottom, &r, 15);
            left = true;
        } else if (flags & (0x80 | 0x80000)) {
            left = true;
        } else if (flags & 0x100) {
            MarginsInset(kSideBottom, &r, 15);
            left = true;
        } else if (flags & (0x200 | 0x20000)) {
            left = true;
        } else {
            // With no ranking flag the offer decides: those named here stack from the top, while
            // others such as 58 or 87 stack from the bottom.
            left = !(offer == 7 || offer == 14 || offer == 17 || offer == 19 || offer == 31 ||
                     offer == 56 || (offer >= 49 && offer <= 53));
        }
        if (left) MarginsInset(kSideLeft, &r, 15);
        // The button takes its strip at the bottom first, so the texts can only use what remains
        // above it and the half line of gap.
        MarginsPlace(Child(0), kPlaceLower, &r, nullptr);
        MarginsInset(kSideBottom, &r, FrGetFontHeight(frame) * 0.5f);
        const uint32_t place = left ? kPlaceLower : kPlaceUpper;
        // The text placed first gets the outer edge. For flag 0x4 that is child 1 at the top. For
        // offer 58 with no flags, child 2 lands just above the button and child 1 above that.
        const bool firstFirst = (flags & 0x4) || (offer >= 49 && offer <= 53);
        MarginsPlace(Child(firstFirst ? 1 : 2), place, &r, nullptr);
        MarginsPlace(Child(firstFirst ? 2 : 1), place, &r, nullptr);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_PAINT:
                if (w && flags != UI_CHBUY_NO_FLAGS)
                    Paint(reinterpret_cast<const FramePaintInfo*>(w));
                return;
            case FR_MSG_LAYOUT:
                if (w && flags != UI_CHBUY_NO_FLAGS) {
                    const auto* lm = reinterpret_cast<const FrameLayoutMsg*>(w);
                    Layout(lm->clientWidth, lm->clientHeight);
                }
                return;
            case FR_MSG_MEASURE:
                if (w && flags != UI_CHBUY_NO_FLAGS) {
                    const auto* mm = reinterpret_cast<const FrameMeasureMsg*>(w);
                    // These sizes match the picture regions in UiChBuyGetPicture, so the picture
                    // isn't stretched.
                    if (flags & 0x4) {
                        mm->size[0] = 263, mm->size[1] = 392;
                    } else if (flags & kSmallPanelFlags) {
                        mm->size[0] = 244, mm->size[1] = 256;
                    } else {
                        // Offer 7 has margin 48 and gives 160; an offer without an art row has
                        // margin 20 and gives 216.
                        mm->size[0] = float(256 - 2 * UiChBuyOfferMargin(offer));
                        mm->size[1] = 256;
                    }
                }
                return;
            case FR_MSG_MOUSE_DOWN:
                // The whole panel acts as the button, and the parent can't tell the two apart.
                if (w && reinterpret_cast<const FrameMouseMsg*>(w)->button == 0)
                    FrNotifyParent(frame, 6, 0, 0);
                return;
            case FR_MSG_CHILD_NOTIFY:
                if (w) {
                    const auto* n = reinterpret_cast<const FrameNotify*>(w);
                    if (n->childId == 0 && n->code == 6) FrNotifyParent(frame, 6, 0, 0);
                }
                return;
            default:
                return;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        // The flags travel in the message word itself, not behind a pointer.
        if (msg->msgId == UI_CHBUY_MSG_SET_FLAGS) SetFlags(uint32_t(w));
    }
};

}  // namespace

// With access 0x3 the row for 31 fails because 0x1 is held, and the row for 14 fits because 0x4 is
// missing, so the result is 14. With access 0x7 the first three rows fail, and 17 follows if
// kFeatureX is missing.
uint32_t UiChBuyChooseOffer(const UiChBuyAccount* account) {
    ASSERT(account != nullptr);
    for (const OfferRow& r : kOffers)
        if (pMeets(r, account)) return r.offer;
    return UI_CHBUY_OFFER_NONE;
}

void UiChBuyOfferTexts(uint32_t offer, uint32_t* first, uint32_t* second) {
    *second = 0;
    switch (offer) {
        // These two share one text, into which CUiChPurchase::Text puts the name from the offer's
        // store row.
        case 7:
        case 14:
            *first = kTextStoreName;
            return;
        case 17:
            *first = 82399;
            return;
        case 19:
            *first = 82394, *second = 82397;
            return;
        case 31:
            *first = 82398;
            return;
        case 49:
        case 50:
        case 51:
        case 52:
        case 53:
            *first = 82393, *second = 82396;
            return;
        case 56:
            *first = 82392, *second = 82395;
            return;
        case 58:
            *first = 87710, *second = 82396;
            return;
        case 61:
            *first = 87712, *second = 82396;
            return;
        case 62:
            *first = 87711, *second = 82396;
            return;
        case 87:
            *first = 82397, *second = 94065;
            return;
        // Offers without a case, 68 among them, get a single line.
        default:
            *first = 33141;
            return;
    }
}

uint32_t UiChBuyFlagTexts(uint32_t flags, uint64_t features, uint32_t* first, uint32_t* second) {
    const FlagCase* c = pFlagCase(flags, features);
    // The outputs are left untouched here, so the caller must look at the result before using
    // them.
    if (!c) return 0;
    *first = c->first;
    *second = c->second;
    return 1;
}

uint32_t UiChBuyOfferMargin(uint32_t offer) { return pArt(offer).margin; }

// A flag case with its own picture wins; otherwise the art of the offer is used. The offer is both
// input and output, because three flags replace it.
uint32_t UiChBuyGetPicture(uint32_t flags, uint64_t features, uint32_t* offer,
                           UiChBuyPicture* out) {
    if (flags == UI_CHBUY_NO_FLAGS) return 0;
    const FlagCase* c = pFlagCase(flags, features);
    // The one picture cut from a 512 texture: starting at 249 with width 263, it ends exactly at
    // the right edge.
    if (c && c->flag == 0x4) {
        *out = UiChBuyPicture{347724, 512, {249, 0}, {263, 392}};
        return 1;
    }
    if (c && c->picture) {
        *out = UiChBuyPicture{c->picture, 256, {6, 0}, {244, 256}};
        return 1;
    }
    // These three cases have no picture of their own and borrow an offer's. Flag 0x2000 sets the
    // offer to 61, which gives file 350610 with origin 48 and width 160. The caller's variable
    // keeps the new offer.
    if (c && c->flag == 0x800) *offer = 87;
    if (c && c->flag == 0x1000) *offer = 68;
    if (c && c->flag == 0x2000) *offer = 61;
    const OfferArt& a = pArt(*offer);
    *out = UiChBuyPicture{a.file, 256, {a.margin, 0}, {256 - 2 * a.margin, 256}};
    return 1;
}

uint32_t UiChPurchaseProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CUiChPurchase>::Proc(msg, w, l);
}
