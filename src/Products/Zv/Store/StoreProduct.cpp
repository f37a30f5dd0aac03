// The store's product page (the product grid beside two details panes that
// slide in and out) and the details page of one product: description,
// banner, price, the add and pay-by-phone buttons, the refusal note and the
// skills pop-up.
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreCtl.h"
#include "Products/Zv/Store/StorePages.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/net/GcAccount.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Drives the product side of the store. Choosing a shop group slides the grid in and shows the
// group's first available product; showing a product swaps two details panes, so that the new one
// fades in while the old one fades out. The incoming pane reads the product's row and the cart to
// set its description, banner, price, buttons and note, and refreshes itself when the cart
// changes. Its add button changes the cart directly, and its phone button records the product in
// the cart. Free functions hold the rules for link pages, prices, notes and regional variants.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// Private message numbers behind StoreProductPageGetView and StoreDetailsGetProduct. Those
// functions check the frame's handler before sending them.
constexpr uint32_t kMsgView = 0x7FFF0002, kMsgProduct = 0x7FFF0003;
constexpr float kPaneFade = 0.25f;
constexpr uint32_t kFileBadge = 366331;
constexpr uint32_t kTextAdd = 32948, kTextPhone = 71948, kTextSkills = 54218;
constexpr uint32_t kTextRefused = 54242, kTextNeedsGame = 78980, kTextNeedsGame1 = 57695;
constexpr uint32_t kTextNeedsGameOr = 78935;
constexpr uint32_t kNoteColour = 0xFFFC423Bu;
// The first and last web page a description link may open.
constexpr uint32_t kLinkFirst = 40, kLinkLast = 51;

// The order matters: SelectGroup walks the list from the front and shows the first product that is
// available. The lengths 25 and 41 are repeated there and have to change together with the lists.
constexpr uint32_t kShopList0[25] = {17, 66, 14, 65, 7, 8, 9, 10, 11, 12, 64, 31, 32,
                                     33, 34, 35, 36, 0, 1, 2, 3,  4,  5,  67, 63};
constexpr uint32_t kShopList1[41] = {90, 91, 92, 87, 88, 89, 83, 86, 84, 80, 85, 81, 82, 76,
                                     74, 75, 79, 77, 78, 73, 71, 72, 70, 68, 69, 61, 58, 59,
                                     60, 62, 56, 49, 54, 55, 37, 38, 39, 40, 41, 42, 19};

template <class T>
T* pObj(FrameMsg* msg) {
    // Null while the frame has no object, so the message handlers test the result before using it.
    return msg->instance && *msg->instance ? UiCtlInstanceGet<T>(msg) : nullptr;
}

// ---- Badge ----------------------------------------------------------------------------

uint32_t pBadgeProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // w points at the creation parameter. Zero, also used when w is null, gives text 88096
            // and a nonzero value gives 80522, so the two badges made with 0 and 1 differ in their
            // words.
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            const FrameId t = FrCreate(msg->frameId, 0x9000, 0, CtlTextProc, 0, nullptr);
            CtlTextSetText(t, TextEncodeId(arg ? 80522 : 88096));
            FrSendMsg(t, CTLTEXT_SETSTYLE, 8, 0);
            break;
        }
        case FR_MSG_PAINT:
            // Paints just in the pass whose layer bit 0 is set, stretching the 128 by 128 picture
            // over the frame. The default handler still runs afterwards.
            if (StorePaintLayers(w) & 1) {
                FrSize s{};
                FrGetGeometry(msg->frameId, nullptr, &s, nullptr, nullptr);
                const float rect[4] = {0, 0, s.width, s.height};
                char16_t name[4] = {};
                FileMakeName(kFileBadge, name);
                const uint32_t tex[2] = {128, 128}, origin[2] = {0, 0};
                FrContentAddTexture(msg->frameId, rect, name, tex, origin, tex, 7, 0, 0, nullptr);
            }
            break;
        case FR_MSG_LAYOUT:
            if (w) {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                FrSetPosition(FrGetChild(msg->frameId, 0), FrPoint{5, 5},
                              FrSize{m->clientWidth - 10, m->clientHeight - 10});
            }
            break;
        case FR_MSG_MEASURE:
            if (w) {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                // The size matches the picture, so an unscaled badge shows it one to one.
                // Returning 1 here keeps the default handler from being asked for a size.
                if (m->size) {
                    m->size[0] = 128;
                    m->size[1] = 128;
                }
                return 1;
            }
            break;
    }
    return FrDefProc(msg, w, l);
}

// ---- Details ----------------------------------------------------------------------------

// The banner's scroll offset, shared by every pane.
float g_bannerOffset = 0;

// One pane's view of a product. The product number is kNone until the first Show, and the methods
// compare it with STORE_PRODUCTS before using it as a row index. Cart events reach this object
// through CStoreDetails, which mostly answers them by calling Show again.
class CStoreDetailsObj final : public UiCtlInstance {
public:
    uint32_t product = kNone;
    uint32_t ticking = 0;
    uint32_t skillsShown = 0;

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    const ConstStoreRow* Row() const {
        return product < STORE_PRODUCTS ? ConstStoreGetRow(product) : nullptr;
    }
    // Also 0 when there is no row, so a pane without a product behaves like one of kind 0, without
    // banner scrolling or a skills box.
    uint32_t Kind() const { return Row() ? Row()[5] : 0; }

    void OnCreate(FrWord) override {
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_DETAILS_CHILD_BANNER, CtlImgProc, 0,
                 nullptr);
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_DETAILS_CHILD_DESCRIPTION, CtlTextMlProc,
                 0, nullptr);
        // The badges take child ids 5 and 6 and get their index as parameter, which selects their
        // text. They start hidden.
        for (uint32_t i = 0; i < 2; ++i) {
            const FrameId badge =
                FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, 5 + i, CStoreBadge, i, nullptr);
            FrShow(badge, 0);
        }
        const FrameId skills = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT,
                                        STORE_DETAILS_CHILD_SKILLS, CStoreSkillList, 0, nullptr);
        FrPushHandler(skills, UiCtlDlg, 1);
        FrSetZOrder(skills, 1);
        // The skills list is created once and then shown or hidden. It sits above the other
        // children in z order because its area overlaps them.
        FrShow(skills, 0);
        FrCreate(frameId, 8961, STORE_DETAILS_CHILD_SKILLS_BOX, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextSkills)), nullptr);
        FrCreate(frameId, 0x8302, STORE_DETAILS_CHILD_ADD, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextAdd)), nullptr);
        FrCreate(frameId, 0x8302, STORE_DETAILS_CHILD_PHONE, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextPhone)), nullptr);
        const FrameId note = FrCreate(frameId, FRAME_STYLE_HIDDEN | FRAME_STYLE_LAYOUT_PARENT,
                                      STORE_DETAILS_CHILD_NOTE, CtlTextProc, 0, nullptr);
        CtlTextSetText(note, TextEncodeId(kTextRefused));
        FrSetFont(note, 7);
        FrSendMsg(note, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kNoteColour), 0);
        StoreCart* cart = StorePageGetCart();
        // Gives the price text a valid record in the cart's currency until Show sends the real
        // price.
        StorePriceRecord zero{};
        zero.currency = cart ? cart->currency : 0;
        const FrameId price =
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_DETAILS_CHILD_PRICE, CStorePriceText,
                     reinterpret_cast<FrWord>(&zero), nullptr);
        FrSetFont(price, 7);
        for (uint32_t m : {uint32_t(StoreEvtCartAdded), uint32_t(StoreEvtCartRemoved),
                           uint32_t(StoreEvtCartReplaced), uint32_t(StoreEvtCartRegionDone),
                           uint32_t(StoreEvtCartQuantity)})
            FrSubscribe(frameId, m);
    }

    // Asks the cart once and derives the state of both buttons, the price and the note from that
    // answer. With no cart or no product the answer counts as STORE_ADD_REFUSED.
    void RefreshButtons() {
        StoreCart* cart = StorePageGetCart();
        const uint32_t r = cart && product < STORE_PRODUCTS ? StoreCartCanAdd(cart, product)
                                                            : uint32_t(STORE_ADD_REFUSED);
        FrEnable(Child(STORE_DETAILS_CHILD_ADD), r == STORE_ADD_OK);
        FrEnable(Child(STORE_DETAILS_CHILD_PHONE), r == STORE_ADD_OK);
        // Visibility and enabling are separate: the phone button can be visible for a product on
        // sale and still be disabled because the cart refuses it.
        FrShow(Child(STORE_DETAILS_CHILD_PHONE),
               product < STORE_PRODUCTS && StoreProductOnSale(product) ? 1 : 0);
        FrShow(Child(STORE_DETAILS_CHILD_PRICE), r == STORE_ADD_OK);
        const FrameId note = Child(STORE_DETAILS_CHILD_NOTE);
        // A product that is already in the cart may be refused for that reason alone, so the note
        // is left out in that case.
        const bool inCart = cart && product < STORE_PRODUCTS && StoreCartCount(cart, product) > 0;
        if (r != STORE_ADD_OK && !inCart) {
            uint32_t argument = 0;
            const uint32_t text = StoreDetailsNoteText(r, product, &argument);
            // Parameters are passed as pairs of key and value ended by 0. Key 10 carries an
            // already encoded text, and an argument of 0 means that the note has no parameter.
            CtlTextSetText(note, argument ? TextEncodeFmt(text, 10u, TextEncodeId(argument), 0u)
                                          : TextEncodeId(text));
            FrShow(note, 1);
        } else {
            FrShow(note, 0);
        }
    }

    // Also called for the product already on show, to bring price and buttons up to date after a
    // cart change. An invalid number leaves the pane as it is. The skills list is closed on each
    // pass.
    void Show(uint32_t p) {
        if (p >= STORE_PRODUCTS) return;
        product = p;
        RefreshButtons();
        const ConstStoreRow* row = Row();
        StoreCart* cart = StorePageGetCart();
        const StorePriceRecord price = StoreDetailsPrice(cart, p);
        for (uint32_t i = 0; i < 2; ++i) FrShow(Child(5 + i), 0);
        FrSendMsg(Child(STORE_DETAILS_CHILD_PRICE), STORE_PRICE_MSG_SET,
                  reinterpret_cast<FrWord>(&price), 0);
        const uint32_t kind = Kind();
        const FrameId description = Child(STORE_DETAILS_CHILD_DESCRIPTION);
        const FrameId box = Child(STORE_DETAILS_CHILD_SKILLS_BOX);
        const FrameId banner = Child(STORE_DETAILS_CHILD_BANNER);
        if (kind == 0 || kind == 1) {
            // Kinds 0 and 1 pass row[9] under key 3. Kind 3 uses keys 3 to 5 for skill counts and
            // passes row[9] under key 6, so the two calls cannot be merged as they stand.
            CtlTextMlSetText(description, TextEncodeFmt(row[6], 1u, row[7], 2u, row[8], 3u, row[9],
                                                        10u, TextEncodeId(row[4]), 0u));
            FrShow(box, 0);
            if (kind == 0) {
                FrShow(banner, 0);
            } else {
                SetBanner();
                FrShow(banner, 1);
            }
        } else if (kind == 3) {
            uint32_t counts[2] = {0, 0};
            // Filling the list comes before the description because it also returns the two
            // counts. With counts of 12 and 3 the text gets 15, 12 and 3 as parameters 3, 4 and 5.
            FrSendMsg(Child(STORE_DETAILS_CHILD_SKILLS), STORE_SKILLS_MSG_FILL, p,
                      reinterpret_cast<FrWord>(counts));
            CtlTextMlSetText(
                description,
                TextEncodeFmt(row[6], 1u, row[7], 2u, row[8], 3u, counts[0] + counts[1], 4u,
                              counts[0], 5u, counts[1], 6u, row[9], 10u, TextEncodeId(row[4]), 0u));
            FrShow(box, 1);
            skillsShown = 0;
            SetBanner();
            FrShow(banner, 1);
        }
        FrShow(Child(STORE_DETAILS_CHILD_SKILLS), 0);
        skillsShown = 0;
        // A step of 0 moves nothing but applies the shared offset to the new banner at once,
        // without waiting for the next tick.
        ApplyScroll(0);
        FrInvalidate(frameId);
        FrInvalidateLayout(frameId);
        // The flag keeps repeated calls from subscribing again. A pane that has not shown a
        // product yet gets no ticks.
        if (!ticking) {
            FrSubscribe(frameId, FR_MSG_TIME_TICK);
            ticking = 1;
        }
    }

    // Returns early when the row has no banner file, or when the texture or the material cannot be
    // made. In those cases the image control is not touched.
    void SetBanner() {
        const ConstStoreRow* row = Row();
        if (!row || !row[10]) return;
        char16_t name[4] = {};
        FileMakeName(row[10], name);
        HFrTexture texture = GrTextureCreateFromFile(name, 48);
        if (!texture) return;
        const bool wide = Kind() == 1;
        const uint32_t op = 7, word = wide ? 2578 : 402;
        HFrMaterial m = GrMatCreate(1, &texture, &op, &word, nullptr, nullptr, 992, 0);
        // The texture handle is closed after the material is created and before the material is
        // tested, so it is released on both paths. The material handle is closed once the image
        // control has been given it.
        HandleCloseSafe(texture);
        if (!m) return;
        // Kind 1 gets a strip 1024 wide whose u range runs past 1, other kinds a 128 by 128
        // picture with the plain range.
        const float size[2] = {wide ? 1024.0f : 128.0f, 128};
        const float uv[2] = {wide ? 1.23046875f : 1.0f, 1.0f}, origin[2] = {0, 0};
        CtlImgSetImage(Child(STORE_DETAILS_CHILD_BANNER), m, size, uv, origin);
        FrShow(Child(STORE_DETAILS_CHILD_BANNER), 1);
        HandleClose(m);
    }

    // Just kind 1 has a moving banner. The offset is shared by the panes, so a newly shown banner
    // continues where the last one was. It grows by 0.01 for each second passed in, so 100 seconds
    // shift the picture by one texture width.
    void ApplyScroll(float dt) {
        if (Kind() != 1) return;
        g_bannerOffset += dt * 0.01f;
        // The twelve numbers are the rows of a 3 by 4 matrix: an identity with the offset in the
        // fourth place of the first row, which shifts u and leaves v alone.
        CtlImgTexTransform t{0, {1, 0, 0, g_bannerOffset, 0, 1, 0, 0, 0, 0, 1, 0}};
        const CtlImgTransformsMsg msg{1, &t};
        FrSendMsg(Child(STORE_DETAILS_CHILD_BANNER), CTLIMG_SETTEXTRANSFORMS,
                  reinterpret_cast<FrWord>(&msg), 0);
    }

    void OnTimeTick(FrWord w) override { ApplyScroll(StorePageSeconds(w)); }

    // Runs when the cart has finished a region change. A product that already fits the account's
    // region stays, and so does one for which no valid variant is found.
    void RegionalCheck() {
        const ConstStoreRow* row = Row();
        if (!row) return;
        const uint32_t region = StoreAccountRegion();
        if (StoreRowRegion(row) == region) return;
        const uint32_t variant = StoreDetailsRegionalVariant(product, region);
        if (variant < STORE_PRODUCTS) Show(variant);
    }

    void OnChildNotify(FrWord w) override {
        auto* n = reinterpret_cast<FrameNotify*>(w);
        if (n->childId == STORE_DETAILS_CHILD_DESCRIPTION && n->code == CTLTEXTML_NOTIFY_LINK) {
            const uint32_t page =
                StoreDetailsLinkPage(product, uint32_t(n->word1), GcGetTerritory());
            // Page 0 means that the link leads nowhere and is ignored quietly. The range test
            // keeps a number outside 40 to 51 from being opened, should StoreDetailsLinkPage ever
            // return one.
            if (page >= kLinkFirst && page <= kLinkLast)
                UiUrlOpen(page);
            else if (page)
                LogPrintfA(kLogError, "Store: link page %u of product %u refused", page, product);
            return;
        }
        // The list is hidden and not destroyed, so the skills button can bring it back.
        // skillsShown has to follow, or the next press would hide a list that is already hidden.
        if (n->childId == STORE_DETAILS_CHILD_SKILLS && n->code == 1) {
            FrShow(Child(STORE_DETAILS_CHILD_SKILLS), 0);
            skillsShown = 0;
            n->handled = 1;
            return;
        }
        if (n->code != 6 || product >= STORE_PRODUCTS) return;
        StoreCart* cart = StorePageGetCart();
        switch (n->childId) {
            case STORE_DETAILS_CHILD_ADD: {
                // Asks again at the moment of the press, since the button's state dates from the
                // last refresh.
                if (!cart || StoreCartCanAdd(cart, product) != STORE_ADD_OK) return;
                FrPoint p{};
                FrSize s{};
                FrGetGeometry(Child(STORE_DETAILS_CHILD_DESCRIPTION), &p, &s, nullptr, nullptr);
                float record[5];
                const uint32_t file = StoreRowFile(Row(), 0);
                // The file number is copied bit by bit into the first float, not converted, so the
                // receiver has to copy it back the same way. The other four floats are the
                // description's position and size.
                __builtin_memcpy(&record[0], &file, 4);
                record[1] = p.x;
                record[2] = p.y;
                record[3] = s.width;
                record[4] = s.height;
                // The record lives on this stack frame and is valid during the notification, which
                // is sent before the cart changes. RefreshButtons then takes in the new cart
                // state.
                FrNotifyParent(frameId, 6, reinterpret_cast<FrWord>(record), 0);
                StoreCartAdd(cart, product);
                RefreshButtons();
                StorePlayClick();
                break;
            }
            case STORE_DETAILS_CHILD_PHONE:
                // The phone page and its entry panels read this product back from the cart through
                // StoreCartGetPhoneProduct.
                if (cart) StoreCartSetPhoneProduct(cart, product);
                StorePlayClick();
                break;
            case STORE_DETAILS_CHILD_SKILLS_BOX:
                skillsShown = !skillsShown;
                FrShow(Child(STORE_DETAILS_CHILD_SKILLS), skillsShown);
                FrInvalidateLayout(frameId);
                StorePlayClick();
                break;
        }
    }

    // Top to bottom by kind, half a line between the parts, 30 units kept free at the right.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // g is half a line, the gap between parts. A client width of 430 leaves 400 for the
        // content, and widths below 30 give 0 and not a negative number.
        const float g = FrGetFontHeight(frameId) / 2,
                    width = m->clientWidth - 30 > 0 ? m->clientWidth - 30 : 0;
        float top = m->clientHeight;
        // Puts a frame with its upper edge at top, y growing upwards, and returns its measured
        // size. Hidden or absent frames return a zero size, and so the callers below add no gap
        // for them.
        auto place = [&](FrameId f, float x, float maxW) {
            if (!f || !FrIsShown(f)) return FrSize{0, 0};
            const FrSize s = FrMeasure(f, FrSize{maxW, top > 0 ? top : 0});
            FrSetPosition(f, FrPoint{x, top - s.height},
                          FrSize{maxW < s.width ? maxW : s.width, s.height});
            return s;
        };
        auto stack = [&](uint32_t id) {
            const FrSize s = place(Child(id), 0, width);
            if (s.height > 0) top -= s.height + g;
        };
        stack(STORE_DETAILS_CHILD_DESCRIPTION);
        if (Kind() == 3) {
            stack(STORE_DETAILS_CHILD_SKILLS_BOX);
            const float saved = top;
            // Kind 3 puts the banner at the left and stacks buttons, price and note to its right.
            // When the banner is hidden, x is 0 and the column starts at the left edge.
            const FrSize b = place(Child(STORE_DETAILS_CHILD_BANNER), 0, 128);
            const float x = b.width > 0 ? 128 + g : 0;
            for (uint32_t id : {STORE_DETAILS_CHILD_ADD, STORE_DETAILS_CHILD_PHONE,
                                STORE_DETAILS_CHILD_PRICE, STORE_DETAILS_CHILD_NOTE}) {
                const FrSize s = place(Child(id), x, width - x);
                if (s.height > 0) top -= s.height + g;
            }
            if (saved - 128 < top) top = saved - 128;
        } else {
            if (Kind() == 1) stack(STORE_DETAILS_CHILD_BANNER);
            stack(STORE_DETAILS_CHILD_PRICE);
            stack(STORE_DETAILS_CHILD_NOTE);
            float x = 0;
            for (uint32_t id : {STORE_DETAILS_CHILD_ADD, STORE_DETAILS_CHILD_PHONE}) {
                const FrameId b = Child(id);
                if (!FrIsShown(b)) continue;
                const FrSize s = FrMeasure(b, FrSize{width, 32});
                FrSetPosition(b, FrPoint{x, top - 32}, FrSize{s.width, 32});
                x += s.width + g;
            }
        }
        // The pop-up covers the middle 80 percent of the pane in both directions, with a tenth
        // free on each side. It is placed even while hidden, ready to be shown.
        if (const FrameId skills = Child(STORE_DETAILS_CHILD_SKILLS))
            FrSetPosition(skills, FrPoint{m->clientWidth * 0.1f, m->clientHeight * 0.1f},
                          FrSize{m->clientWidth * 0.8f, m->clientHeight * 0.8f});
    }

    // Adds up the visible parts as one column with half a line after each, plus 32 for the line of
    // buttons. The width is measured 30 units narrower, as in OnLayout, so that texts wrap at the
    // same places.
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const float g = FrGetFontHeight(frameId) / 2,
                    width = m->maxWidth > 30 ? m->maxWidth - 30 : 0;
        float h = 0;
        for (uint32_t id :
             {STORE_DETAILS_CHILD_DESCRIPTION, STORE_DETAILS_CHILD_SKILLS_BOX,
              STORE_DETAILS_CHILD_BANNER, STORE_DETAILS_CHILD_PRICE, STORE_DETAILS_CHILD_NOTE}) {
            const FrameId f = Child(id);
            if (!f || !FrIsShown(f)) continue;
            h += FrMeasure(f, FrSize{width, m->maxHeight}).height + g;
        }
        m->size[0] = m->maxWidth;
        m->size[1] = h + 32;
    }
};

// ---- Product page ------------------------------------------------------------------------

class CStoreProductPageObj final : public UiCtlInstance {
public:
    // The number is used directly as a child id in ShowProduct, while pane[0] and pane[1] hold the
    // matching springs. Starting at 2 makes the first product appear in pane 1.
    uint32_t activePane = 2;
    // kNone differs from the groups 0, 1 and 2, so the first SelectGroup is not taken for a
    // repetition.
    uint32_t group = kNone;
    StoreSpring pane[2] = {{0.25f, 0, 0, 0}, {0.25f, 0, 0, 0}};
    uint32_t product = kNone;
    StoreSpring list{0.125f, 0, 0, 0};

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    void OnCreate(FrWord arg) override {
        const FrWord param = arg ? *reinterpret_cast<const FrWord*>(arg) : 0;
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_PAGE_CHILD_GRID, CStoreProductGrid,
                 param, nullptr);
        for (uint32_t id : {STORE_PAGE_CHILD_PANE1, STORE_PAGE_CHILD_PANE2}) {
            const CtlViewContent content{0x300, CStoreDetails, param};
            const FrameId view = FrCreate(frameId, 0x8300, id, CtlViewProc,
                                          reinterpret_cast<FrWord>(&content), nullptr);
            FrPushHandler(view, StoreFrameDecorate, 0);
            // Both panes start fully transparent, and ShowProduct fades in the one it makes
            // active.
            FrFadeAlpha(view, 4, 0.0f, 0.0f, 0.0f);
        }
        // Group 2 stands for no group and remains when nobody answers the broadcast, so the page
        // then starts with the grid out of view.
        uint32_t shown = 2;
        FrBroadcast(StoreEvtGetShopGroup, 0, reinterpret_cast<FrWord>(&shown));
        SelectGroup(shown);
        for (uint32_t m :
             {uint32_t(FR_MSG_UPDATE), uint32_t(StoreEvtShowProduct), uint32_t(StoreEvtShopGroup)})
            FrSubscribe(frameId, m);
    }

    // Groups 0 and 1 slide the grid in if at least one of their products is available. Another
    // value, or a list with nothing available, slides it out. The details panes are not touched in
    // those cases.
    void SelectGroup(uint32_t g) {
        if (g == group) return;
        group = g;
        if (g == 0 || g == 1) {
            const uint32_t* products = g == 0 ? kShopList0 : kShopList1;
            const uint32_t count = g == 0 ? 25 : 41;
            for (uint32_t i = 0; i < count; ++i)
                if (StoreProductIsAvailable(products[i])) {
                    list.target = 1;
                    ShowProduct(products[i]);
                    return;
                }
            list.target = 0;
        } else {
            list.target = 0;
        }
    }

    void ShowProduct(uint32_t p) {
        if (p == product) return;
        // Stored before the broadcast further down, because this page subscribes to that same
        // event. Its own message then finds the product unchanged and stops at the test above,
        // which ends the recursion.
        product = p;
        const FrameId one = Child(STORE_PAGE_CHILD_PANE1), two = Child(STORE_PAGE_CHILD_PANE2);
        if (activePane == 1) {
            pane[0].target = 0;
            pane[1].target = 1;
            activePane = 2;
            // Fades start from the present alpha and not from 1 or 0, so a quick second change
            // does not make a half-faded pane jump.
            FrFadeAlpha(one, 0, FrGetAlpha(one), 0.0f, kPaneFade);
            FrFadeAlpha(two, 0, FrGetAlpha(two), 1.0f, kPaneFade);
        } else {
            pane[0].target = 1;
            pane[1].target = 0;
            activePane = 1;
            FrFadeAlpha(two, 0, FrGetAlpha(two), 0.0f, kPaneFade);
            FrFadeAlpha(one, 0, FrGetAlpha(one), 1.0f, kPaneFade);
        }
        if (p < STORE_PRODUCTS) {
            // Sent after activePane has been switched, so the incoming pane gets the product and
            // the outgoing one keeps its old content while it fades.
            FrSendMsg(Child(activePane), STORE_DETAILS_MSG_SHOW, p, 0);
            FrBroadcast(StoreEvtShowProduct, p, 0);
        }
    }

    // Steps the springs and then places the grid and both panes from their values, since the page
    // has no layout handler of its own.
    void OnUpdate(FrWord w) override {
        const float dt = StorePageSeconds(w);
        StoreSpringStep(&list, dt);
        StoreSpringStep(&pane[0], dt);
        StoreSpringStep(&pane[1], dt);
        FrSize size{};
        FrGetGeometry(frameId, nullptr, &size, nullptr, nullptr);
        // At value 0 the 290-wide grid stands at x -340, out of view at the left; at 1 it stands
        // at x -10.
        FrSetPosition(Child(STORE_PAGE_CHILD_GRID), FrPoint{list.value * 330 - 340, 66},
                      FrSize{290, size.height > 66 ? size.height - 66 : 0});
        for (uint32_t i = 0; i < 2; ++i) {
            const FrameId view = Child(STORE_PAGE_CHILD_PANE1 + i);
            const float maxW = size.width > 340 ? size.width - 340 : 0;
            const float maxH = size.height > 185 ? size.height - 185 : 0;
            // A measured size of zero or beyond the limit is replaced by the largest allowed one.
            // For a page 700 high that is 515, which puts the pane's lower edge at 160 and its
            // upper edge 25 below the top.
            FrSize s = FrMeasure(view, FrSize{maxW, maxH});
            if (s.width > maxW || s.width <= 0) s.width = maxW;
            if (s.height > maxH || s.height <= 0) s.height = maxH;
            // A spring value of 1 puts the pane at x 315, beside the grid. At 0 it is one page
            // width further right: 1315 on a page 1000 wide.
            FrSetPosition(
                view, FrPoint{(1 - pane[i].value) * size.width + 315, size.height - s.height - 25},
                s);
        }
    }

    // A details pane asks for the flying cart picture: the cart's place comes from the root.
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if ((n->childId != STORE_PAGE_CHILD_PANE1 && n->childId != STORE_PAGE_CHILD_PANE2) ||
            n->code != 6 || !n->word1)
            return;
        float target[4] = {};
        FrNotifyParent(frameId, 6, 0, reinterpret_cast<FrWord>(target));
    }
};

}  // namespace

// Link 1 depends on the territory alone, links 2 and 3 on the product. Product 59 gives page 42
// for link 2 and 46 for link 3, while product 70 gives 50 and 0. A result of 0 means that there is
// no page.
uint32_t StoreDetailsLinkPage(uint32_t product, uint32_t link, uint32_t territory) {
    if (link == 1) return territory == 2 ? 49 : 48;
    if (link != 2 && link != 3) return 0;
    const bool second = link == 2;
    switch (product) {
        case 58:
            return second ? 41 : 46;
        case 59:
            return second ? 42 : 46;
        case 60:
            return second ? 43 : 45;
        case 61:
            return second ? 40 : 0;
        case 62:
            return second ? 44 : 47;
    }
    if ((product >= 68 && product <= 86) || (product >= 90 && product <= 99))
        return second ? 50 : 0;
    if (product >= 87 && product <= 89) return second ? 51 : 0;
    return 0;
}

// Without a cart the list price is returned with no regular price, and an invalid product gives an
// empty record. For most discounted products the amount stays the list price and the regular price
// is worked out from it.
StorePriceRecord StoreDetailsPrice(const StoreCart* cart, uint32_t product) {
    StorePriceRecord r{};
    if (product >= STORE_PRODUCTS) return r;
    const float* list = StorePriceGet(STORE_PRICE_LIST, product);
    for (uint32_t i = 0; i < STORE_CURRENCIES; ++i) r.amount[i] = list[i];
    if (!cart) return r;
    const uint32_t c = cart->currency < STORE_CURRENCIES ? cart->currency : 0;
    r.currency = cart->currency;
    if (!StoreCartIsDiscounted(cart, product, 0)) return r;
    if (product != 63) {
        r.regular = StoreRegularPrice(c, r.amount[c]);
    } else if (StoreCartIsDiscounted(cart, product, 1)) {
        // Product 63 works the other way round: its list price is the regular one and the amounts
        // are halved. The regular price has to be saved first, so 20 becomes a regular price of 20
        // and an amount of 10.
        r.regular = r.amount[c];
        for (float& a : r.amount) a /= 2;
    }
    return r;
}

uint32_t StoreDetailsNoteText(uint32_t refusal, uint32_t product, uint32_t* argument) {
    *argument = 0;
    // An argument is set for STORE_ADD_NEEDS_GAME_OR_54 alone, where it names a second text to
    // insert. For product 52 the result is text 78935 with argument 51655. Refusals not listed
    // fall back to the general note.
    switch (refusal) {
        case STORE_ADD_NEEDS_GAME:
            return kTextNeedsGame;
        case STORE_ADD_NEEDS_GAME1:
            return kTextNeedsGame1;
        case STORE_ADD_NEEDS_GAME_OR_54:
            *argument = product == 51   ? 32950
                        : product == 52 ? 51655
                        : product == 53 ? 71951
                                        : 82763;
            return kTextNeedsGameOr;
    }
    return kTextRefused;
}

// Looks for the counterpart of a product in another region within its own group. A product that
// already has the wanted region is returned unchanged.
uint32_t StoreDetailsRegionalVariant(uint32_t product, uint32_t region) {
    if (product >= STORE_PRODUCTS) return STORE_PRODUCT_NONE;
    const ConstStoreRow* row = ConstStoreGetRow(product);
    const uint32_t shownRegion = StoreRowRegion(row);
    if (shownRegion == region) return product;
    uint32_t first = 0, last = 0;
    ConstStoreGetGroup(StoreRowGroup(row), &first, &last);
    const uint32_t code = StoreItemCode(product);
    // The first pass wants the same item code and either the wanted region or region 0, which fits
    // every region. The first match in row order wins.
    for (uint32_t r = first; r <= last && r < STORE_PRODUCTS; ++r) {
        const ConstStoreRow* other = ConstStoreGetRow(r);
        const uint32_t rr = StoreRowRegion(other);
        if (StoreItemCode(StoreRowId(other)) == code && (rr == region || rr == 0))
            return StoreRowId(other);
    }
    // The second pass gives up the item code and the new region and takes the group's first row
    // with the product's own region or region 0. The product's own row meets this, so the
    // assertion is reached only if the group's range leaves that row out.
    for (uint32_t r = first; r <= last && r < STORE_PRODUCTS; ++r) {
        const uint32_t rr = StoreRowRegion(ConstStoreGetRow(r));
        if (rr == shownRegion || rr == 0) return StoreRowId(ConstStoreGetRow(r));
    }
    ASSERTMSG(false, "StoreDetails: a product group without a row of its region");
    return STORE_PRODUCT_NONE;
}

uint32_t CStoreBadge(FrameMsg* msg, FrWord w, FrWord l) { return pBadgeProc(msg, w, l); }

uint32_t CStoreDetails(FrameMsg* msg, FrWord w, FrWord l) {
    auto* d = pObj<CStoreDetailsObj>(msg);
    switch (msg->msgId) {
        case STORE_DETAILS_MSG_SHOW:
            if (d) d->Show(uint32_t(w));
            return 1;
        case kMsgProduct:
            if (d && l) *reinterpret_cast<uint32_t*>(l) = d->product;
            return 1;
        // These cart changes can alter the price, the buttons and the note, so the product is
        // simply shown again. A pane that has no product yet is left alone.
        case StoreEvtCartAdded:
        case StoreEvtCartRemoved:
        case StoreEvtCartQuantity:
            if (d && d->product < STORE_PRODUCTS) d->Show(d->product);
            return 0;
        case StoreEvtCartReplaced:
            if (d && w) {
                const auto* pair = reinterpret_cast<const StoreCartPair*>(w);
                // The event carries an old and a new product. Just the pane showing the old one
                // moves on to the new one.
                if (pair->first == d->product) d->Show(pair->second);
            }
            return 0;
        case StoreEvtCartRegionDone:
            if (d) d->RegionalCheck();
            return 0;
    }
    return UiCtlInstanceProc<CStoreDetailsObj>(msg, w, l);
}

// Returns kNone for a frame that is not a details pane, and also for a pane that has not shown a
// product yet.
uint32_t StoreDetailsGetProduct(FrameId details) {
    uint32_t p = kNone;
    if (FrIsValid(details) && FrHasHandler(details, CStoreDetails))
        FrSendMsg(details, kMsgProduct, 0, reinterpret_cast<FrWord>(&p));
    return p;
}

uint32_t CStoreProductPage(FrameMsg* msg, FrWord w, FrWord l) {
    auto* page = pObj<CStoreProductPageObj>(msg);
    switch (msg->msgId) {
        case STORE_PAGE_MSG_RESET:
            // Group 2 slides the grid out, while the active pane keeps its product. Because the
            // group number changes, choosing the earlier group afterwards works again.
            if (page) page->SelectGroup(2);
            FrBroadcast(StoreEvtShopReset, 0, 0);
            return 1;
        case StoreEvtShopGroup:
            if (page) page->SelectGroup(uint32_t(w));
            return 0;
        case StoreEvtShowProduct:
            if (page) page->ShowProduct(uint32_t(w));
            return 0;
        case kMsgView:
            if (!page || !l) return 0;
            *reinterpret_cast<StoreProductPageView*>(l) = {
                page->activePane,  page->group,          page->product,
                page->list.target, page->pane[0].target, page->pane[1].target};
            return 1;
    }
    return UiCtlInstanceProc<CStoreProductPageObj>(msg, w, l);
}

uint32_t StoreProductPageGetView(FrameId page, StoreProductPageView* out) {
    *out = StoreProductPageView{};
    // The view is cleared before this test, so a caller that ignores the result reads zeros and no
    // leftovers. The handler test keeps the private message away from other frames.
    if (!FrIsValid(page) || !FrHasHandler(page, CStoreProductPage)) return 0;
    return FrSendMsg(page, kMsgView, 0, reinterpret_cast<FrWord>(out));
}

// pane is the child id of one of the two views, and the details frame is the content inside that
// view. Returns 0 when the page has no such child.
FrameId StoreProductPageGetDetails(FrameId page, uint32_t pane) {
    const FrameId view = FrGetChild(page, pane);
    return view ? CtlQuery7FFFFFFC(view) : 0;
}
