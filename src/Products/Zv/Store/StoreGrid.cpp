// The product grid of the store's product page: a scrolling list of
// product tiles sorted by a fixed order, its title bar, and the tile itself
// (also used alone by the start page for its featured products).
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreCtl.h"
#include "Products/Zv/Store/StoreFile.h"
#include "Products/Zv/Store/StorePages.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "client/game/MsCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Fills a sliding, scrolling list with product tiles and keeps it in step with the cart, the
// chosen group and the shown product. Events reach the CStore... procedures, which find the object
// behind the frame and call its methods. A group change first slides the view out; the per-frame
// update then refills the list while it is out of sight and slides it back. Tiles get their
// pictures when StoreFile reports the file ready, and report their product by message so the list
// can sort them. The remaining functions are page helpers for images, time steps and catalogue
// checks.
constexpr uint32_t kFileIcon = 200559;
constexpr uint32_t kGridTitles[2] = {32943, 32944};
// Private to this grid: StoreGridGetView sends it and CStoreProductGrid answers by filling a
// StoreGridView.
constexpr uint32_t kMsgView = 0x7FFF0001;
constexpr float kSlideTime = 0.125f;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Sort keys by product id.
constexpr uint8_t kOrderKeys[STORE_PRODUCTS] = {
    2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0,  10,  // 0-19
    99, 99, 99, 99, 99, 99, 99, 38, 39, 40, 41, 2,  3,  4,  5,  6,  7,  50, 50, 50,  // 20-39
    50, 50, 50, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 29, 50, 20, 21,  // 40-59
    22, 11, 61, 1,  2,  3,  4,  1,  30, 31, 0,  36, 37, 0,  45, 46, 0,  32, 33, 0,   // 60-79
    40, 41, 42, 0,  43, 44, 0,  23, 24, 25, 38, 39, 0,  47, 48, 0,  34, 35, 0,  0,   // 80-99
};

// Gives 1 only when a must come after b. Product 0 has key 2 and product 18 key 0, so comparing 0
// with 18 gives 1. Equal keys, such as 10 for products 8 and 19, give 0 both ways.
uint32_t pTileCompare(FrameId a, FrameId b) {
    uint32_t pa = STORE_PRODUCT_NONE, pb = STORE_PRODUCT_NONE;
    FrSendMsg(a, STORE_TILE_MSG_PRODUCT, 0, reinterpret_cast<FrWord>(&pa));
    FrSendMsg(b, STORE_TILE_MSG_PRODUCT, 0, reinterpret_cast<FrWord>(&pb));
    return StoreTileOrderKey(pa) > StoreTileOrderKey(pb) ? 1u : 0u;
}

// ---- Header ---------------------------------------------------------------------------

class CStoreGridHeaderObj final : public UiCtlInstance {
public:
    // The text is child 0 and the icon child 1; SetGroup and OnLayout find them by these ids. The
    // text starts fully transparent so that the first title can fade in.
    void OnCreate(FrWord) override {
        const FrameId icon =
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, 1, CtlImgProc, 0, nullptr);
        StorePageSetImage(icon, kFileIcon, 16, 16, 1, 1);
        const FrameId text =
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, 0, CtlTextProc, 0, nullptr);
        FrSetFont(text, 8);
        FrSetAlpha(text, 0.0f);
    }
    // Groups 0 and 1 have titles; any other value fades the title out and leaves its text in place
    // so it stays readable meanwhile. Fades start from the current alpha, so one that interrupts
    // another doesn't jump.
    void SetGroup(uint32_t group) {
        const FrameId text = FrGetChild(frameId, 0);
        if (group < 2) {
            CtlTextSetText(text, TextEncodeId(kGridTitles[group]));
            FrFadeAlpha(text, 0, FrGetAlpha(text), 1.0f, kSlideTime);
        } else {
            FrFadeAlpha(text, 0, FrGetAlpha(text), 0.0f, kSlideTime);
        }
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float half = FrGetFontHeight(frameId) / 2;
        const FrameId text = FrGetChild(frameId, 0);
        // The text is measured first because the icon sits after it. With font height 20 and a
        // text 80 wide, the text starts at 10 and the icon at 100.
        const FrSize s = FrMeasure(text, FrSize{m->clientWidth, m->clientHeight});
        FrSetPosition(text, FrPoint{half, 0}, FrSize{s.width, m->clientHeight});
        FrSetPosition(FrGetChild(frameId, 1),
                      FrPoint{half + s.width + half, (m->clientHeight - 16) / 2}, FrSize{16, 16});
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        m->size[0] = m->maxWidth;
        m->size[1] = FrGetFontHeight(frameId) * 1.5f;
    }
};

// ---- Tile -----------------------------------------------------------------------------

class CStoreProductTileObj final : public UiCtlInstance {
public:
    // Either a valid product id or STORE_PRODUCT_NONE; OnCreate turns out-of-range ids into the
    // latter, and Row then returns null.
    uint32_t product = STORE_PRODUCT_NONE;

    bool Featured() const { return FrTestStyle(frameId, STORE_TILE_STYLE_FEATURED) != 0; }
    const ConstStoreRow* Row() const {
        return product < STORE_PRODUCTS ? ConstStoreGetRow(product) : nullptr;
    }

    void OnCreate(FrWord arg) override {
        // The create argument is a pointer to the word holding the id, not the id itself. Child
        // ids used throughout the tile are 0 picture, 1 caption, 2 selection frame (made by
        // Select) and 3 icon, which featured tiles lack.
        product = arg ? uint32_t(*reinterpret_cast<const FrWord*>(arg)) : STORE_PRODUCT_NONE;
        if (product >= STORE_PRODUCTS) product = STORE_PRODUCT_NONE;
        const FrameId caption = FrCreate(frameId, 0x1300, 1, CtlTextProc, 0, nullptr);
        FrSetFont(caption, 1);
        if (const ConstStoreRow* row = Row())
            CtlTextSetText(caption, TextEncodeId(StoreRowName(row)));
        if (!Featured()) {
            const FrameId icon =
                FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, 3, CtlImgProc, 0, nullptr);
            StorePageSetImage(icon, kFileIcon, 16, 16, 1, 1);
        }
        const FrameId picture =
            FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, 0, CtlImgProc, 0, u"ImgItem");
        FrPushHandler(picture, StoreHoverFrame, 0);
        FrSetMouseFlags(picture, FR_MOUSE_HOVER, 0);
        // This query also starts the download if needed. A file found ready here is announced
        // before the tile subscribes below, so the picture is set directly; otherwise
        // StoreEvtFileReady brings it later.
        if (const ConstStoreRow* row = Row())
            if (StoreFileIsReady(StoreRowFile(row, 0))) SetPicture();
        FrSubscribe(frameId, StoreEvtFileReady);
        FrSubscribe(frameId, StoreEvtShowProduct);
        FrSetMouseFlags(frameId, FR_MOUSE_LEFT, 0);
    }

    void SetPicture() {
        const ConstStoreRow* row = Row();
        if (!row || !StoreRowFile(row, 0)) return;
        uint32_t size[2];
        StoreTilePictureSize(product, size);
        // The last two arguments are the used share of a 256-unit texture: a picture 185 wide uses
        // 185 / 256, about 0.72, of its width.
        StorePageSetImage(FrGetChild(frameId, 0), StoreRowFile(row, 0), float(size[0]),
                          float(size[1]), float(size[0]) / 256, float(size[1]) / 256);
    }

    void Select(uint32_t shown) {
        if (Featured()) return;
        const FrameId frame = FrGetChild(frameId, 2);
        // The range test keeps a tile without a product from matching a shown id of
        // STORE_PRODUCT_NONE. The frame is made only if absent, so selecting the same tile twice
        // is harmless, and any other id removes it.
        if (shown == product && product < STORE_PRODUCTS) {
            if (!frame) {
                const FrameId f = FrCreate(frameId, 1920, 2, StoreHoverFrame, 0, nullptr);
                FrSetZOrder(f, 1);
                FrSetMouseFlags(f, 0, 0xFFFFFFFFu);
            }
        } else if (frame) {
            FrDestroy(frame);
        }
        FrInvalidate(frameId);
    }

    void OnMouseDown(FrWord w) override {
        if (!w || reinterpret_cast<const FrameMouseMsg*>(w)->button != 0) return;
        const ConstStoreRow* row = Row();
        if (!row) return;
        // Copied out before the broadcasts, so the second one doesn't depend on the tile's member
        // after handlers of the first have run.
        const uint32_t id = product;
        FrBroadcast(StoreEvtShowGroup, StoreRowGroup(row), 0);
        FrBroadcast(StoreEvtShowProduct, id, 0);
        StorePlayClick();
    }

    // The picture's displayed size: at most 128 x 128 (200 x 200 large) for
    // featured tiles, 96 x 96 in the grid.
    float PictureSide() const {
        if (!Featured()) return 96;
        return FrTestStyle(frameId, STORE_TILE_STYLE_LARGE) ? 200.0f : 128.0f;
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float half = FrGetFontHeight(frameId) / 2, side = PictureSide();
        const FrameId caption = FrGetChild(frameId, 1), picture = FrGetChild(frameId, 0);
        const FrSize cs = FrMeasure(caption, FrSize{m->clientWidth, m->clientHeight});
        if (Featured()) {
            // A featured tile has its caption at the top and its picture centred at the bottom:
            // 148 wide with a 128 picture puts the picture at x = 10.
            FrSetPosition(picture, FrPoint{(m->clientWidth - side) / 2, m->clientHeight - side},
                          FrSize{side, side});
            FrSetPosition(caption, FrPoint{0, 0}, FrSize{m->clientWidth, cs.height});
            return;
        }
        // Runs left to right with half a font height between items. With font height 20 the icon
        // is at 10, the picture at 36 and the caption at 142; a tile 400 wide leaves 258 for the
        // caption, and one narrower than 142 gives it width 0.
        float x = half;
        if (const FrameId icon = FrGetChild(frameId, 3)) {
            FrSetPosition(icon, FrPoint{x, (m->clientHeight - 16) / 2}, FrSize{16, 16});
            x += 16 + half;
        }
        FrSetPosition(picture, FrPoint{x, (m->clientHeight - side) / 2}, FrSize{side, side});
        x += side + half;
        FrSetPosition(caption, FrPoint{x, (m->clientHeight - cs.height) / 2},
                      FrSize{m->clientWidth > x ? m->clientWidth - x : 0, cs.height});
        if (const FrameId sel = FrGetChild(frameId, 2))
            FrSetPosition(sel, FrPoint{0, 0}, FrSize{m->clientWidth, m->clientHeight});
    }

    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const float half = FrGetFontHeight(frameId) / 2, side = PictureSide();
        const FrSize cs = FrMeasure(FrGetChild(frameId, 1), FrSize{m->maxWidth, m->maxHeight});
        // With font height 20 and a caption 20 high, a featured tile with a 128 picture measures
        // 148 x 158. A grid tile takes the full width and is 96 + 20 = 116 high, whatever its
        // caption.
        if (Featured()) {
            m->size[0] = side + 2 * half;
            m->size[1] = side + half + cs.height;
        } else {
            m->size[0] = m->maxWidth;
            m->size[1] = side + 2 * half;
        }
    }
};

// ---- Grid -----------------------------------------------------------------------------

class CStoreProductGridObj final : public UiCtlInstance {
public:
    // Position of the view: 0 is fully above its place, 1 is in place. OnUpdate moves it towards
    // the target, which is 0 while sliding out.
    StoreSpring slide{kSlideTime, 0, 0, 0};
    // Starts at a value that Refill ignores, so the list stays empty until a group of 0 or 1 is
    // chosen.
    uint32_t group = 2;
    uint32_t selected = kNone;

    FrameId View() const { return FrGetChild(frameId, STORE_GRID_CHILD_VIEW); }
    FrameId List() const { return View() ? CtlQuery7FFFFFFC(View()) : 0; }
    FrameId Header() const { return View() ? CtlViewGetHeader(View()) : 0; }

    void OnCreate(FrWord) override {
        const CtlViewContent content{0x300, CtlFrameListProc, 0};
        const FrameId view = FrCreate(frameId, 0x8300, STORE_GRID_CHILD_VIEW, CtlViewProc,
                                      reinterpret_cast<FrWord>(&content), nullptr);
        CtlViewSetHeader(view, 0x300, CStoreGridHeader, 0);
        CtlViewShowHeader(view, 1);
        // The sort function is set before any tile exists, since tiles are added only by Refill.
        if (const FrameId list = List()) CtlSend78W(list, reinterpret_cast<FrWord>(&pTileCompare));
        for (uint32_t m : std::initializer_list<uint32_t>{
                 uint32_t(FR_MSG_UPDATE), MS_EVENT_CHAPTERS, uint32_t(StoreEvtCartAdded),
                 uint32_t(StoreEvtShopGroup), uint32_t(StoreEvtShowProduct),
                 uint32_t(StoreEvtCartRemoved), uint32_t(StoreEvtCartQuantity),
                 uint32_t(StoreEvtCartRegionDone)})
            FrSubscribe(frameId, m);
    }

    // Doesn't touch the list itself; it only starts the slide out and fades the title with group
    // 2. OnUpdate refills when the view is gone. Further changes during the slide only replace the
    // group, so the last one wins.
    void SetGroup(uint32_t g) {
        if (g == group) return;
        group = g;
        if (slide.target != 0) {
            slide.target = 0;
            if (const FrameId h = Header()) FrSendMsg(h, 64, 2, 0);
        }
    }

    void Refill() {
        if (group > 1) return;
        const FrameId list = List();
        if (!list) return;
        FrSendMsg(list, CTLFRAMELIST_CLEAR, 0, 0);
        // Scrolls back to the top; RefillKeep undoes this for refills that should not move the
        // list.
        CtlSend7FFFFFF4W(View(), 0);
        uint32_t first = 0, last = 0;
        ConstStoreGetGroup(group, &first, &last);
        for (uint32_t r = first; r <= last && r < STORE_PRODUCTS; ++r) {
            const uint32_t p = StoreRowId(ConstStoreGetRow(r));
            // Checked before the id is used for anything else; a bad row is logged and skipped,
            // and the rest of the group still fills.
            if (p >= STORE_PRODUCTS) {
                LogPrintfA(kLogError, "Store: row %u names product %u", r, p);
                continue;
            }
            // The product id is also what OnUpdate passes to FrGetChild to find a tile in the
            // list.
            if (StoreProductIsAvailable(p)) CtlQuery65Args4(list, 0x300, p, CStoreProductTile, p);
        }
        if (const FrameId h = Header()) FrSendMsg(h, 64, group, 0);
    }

    void RefillKeep() {
        // The scroll position has to be read before Refill resets it, and is put back once the new
        // tiles are in.
        CtlViewScrollInfo info{};
        if (View()) CtlViewGetVScroll(View(), &info);
        Refill();
        if (View()) CtlSend7FFFFFF4W(View(), info.pos);
    }

    void OnUpdate(FrWord w) override {
        StoreSpringStep(&slide, StorePageSeconds(w));
        // The spring only approaches 0, so a small threshold counts as out. Setting the target to
        // 1 makes this run once per slide, and the old tiles are swapped where they can't be seen.
        if (slide.target == 0 && slide.value < 0.01f) {
            slide.target = 1.0f;
            Refill();
            // Tiles made by Refill have no selection frame, so the remembered product is sent to
            // each of them again.
            if (const FrameId list = List())
                for (uint32_t id = 0; id < STORE_PRODUCTS; ++id)
                    if (const FrameId tile = FrGetChild(list, id))
                        FrSendMsg(tile, STORE_TILE_MSG_SELECT, selected, 0);
        }
        FrSize size{};
        FrGetGeometry(frameId, nullptr, &size, nullptr, nullptr);
        FrSize root{};
        FrGetGeometry(FrGetRoot(), nullptr, &root, nullptr, nullptr);
        // Without a usable root height the view would not move off at all, so the screen size
        // stands in.
        if (root.height <= 0) root = FrRectGetScreen();
        // For a root height of 1080, slide values 0, 0.5 and 1 put the view at y = -1080, -540 and
        // 0.
        FrSetPosition(View(), FrPoint{10.0f, (slide.value - 1.0f) * root.height}, size);
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m || !View()) return;
        // OnUpdate owns the view's position, so layout reads it back and changes only the size;
        // setting a fixed position here would break a running slide.
        FrPoint p{};
        FrGetGeometry(View(), &p, nullptr, nullptr, nullptr);
        FrSetPosition(View(), p, FrSize{m->clientWidth, m->clientHeight});
    }
};

template <class T>
T* pObj(FrameMsg* msg) {
    // The slot is empty while no object is attached to the frame, so callers must test the result
    // for null.
    return msg->instance && *msg->instance ? UiCtlInstanceGet<T>(msg) : nullptr;
}

}  // namespace

// The address of a local goes out with the broadcast for a listener to fill in; with no answer the
// result stays null.
StoreCart* StorePageGetCart() {
    StoreCart* cart = nullptr;
    FrBroadcast(StoreEvtGetCart, 0, reinterpret_cast<FrWord>(&cart));
    return cart;
}

// File id 0 or a picture that can't be loaded leaves the image as it was. The material belongs to
// this function, so it is closed after being handed to the image.
void StorePageSetImage(FrameId img, uint32_t file, float width, float height, float u, float v) {
    if (!file) return;
    char16_t name[4] = {};
    FileMakeName(file, name);
    HHandle material = StoreImageMaterial(name, 0);
    if (!material) return;
    const float size[2] = {width, height}, uv[2] = {u, v}, origin[2] = {0, 0};
    CtlImgSetImage(img, material, size, uv, origin);
    HandleClose(material);
}

float StorePageSeconds(FrWord w) {
    float dt = 0;
    if (w) __builtin_memcpy(&dt, reinterpret_cast<const void*>(w), sizeof(dt));
    // Steps of a second or more, negative steps and NaN all become 0, which leaves the spring
    // where it is instead of making it leap after a long pause.
    return dt > 0 && dt < 1.0f ? dt : 0.0f;
}

// One positive list price in any currency is enough; the id is checked before the price table is
// read.
uint32_t StoreProductInCatalog(uint32_t product) {
    if (product >= STORE_PRODUCTS) return 0;
    const float* prices = StorePriceGet(STORE_PRICE_LIST, product);
    for (uint32_t c = 0; c < STORE_CURRENCIES; ++c)
        if (prices[c] > 0) return 1;
    return 0;
}

// The table holds bytes, so 0xFFFFFFFF puts an unknown product after every known one.
uint32_t StoreTileOrderKey(uint32_t product) {
    return product < STORE_PRODUCTS ? kOrderKeys[product] : 0xFFFFFFFFu;
}

// The listed ids are tested before the row's own kind. Products 37 to 42 are 185 x 256, 54 is 230
// x 230 and 56 keeps 256 x 256; for the others element 5 of the row decides, with 1 or 3 giving
// width 185. Ids out of range also keep 256 x 256.
void StoreTilePictureSize(uint32_t product, uint32_t out[2]) {
    out[0] = out[1] = 256;
    if (product >= 37 && product <= 42) {
        out[0] = 185;
    } else if (product == 54) {
        out[0] = out[1] = 230;
    } else if (product != 56 && product < STORE_PRODUCTS) {
        const uint32_t kind = ConstStoreGetRow(product)[5];
        if (kind == 1 || kind == 3) out[0] = 185;
    }
}

uint32_t CStoreGridHeader(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == 64) {
        if (auto* h = pObj<CStoreGridHeaderObj>(msg)) h->SetGroup(uint32_t(w));
        return 1;
    }
    return UiCtlInstanceProc<CStoreGridHeaderObj>(msg, w, l);
}

uint32_t CStoreProductTile(FrameMsg* msg, FrWord w, FrWord l) {
    auto* tile = pObj<CStoreProductTileObj>(msg);
    switch (msg->msgId) {
        case STORE_TILE_MSG_PRODUCT:
            if (tile && l) *reinterpret_cast<uint32_t*>(l) = tile->product;
            return 1;
        case STORE_TILE_MSG_SELECT:
        case StoreEvtShowProduct:
            if (tile) tile->Select(uint32_t(w));
            return msg->msgId == STORE_TILE_MSG_SELECT ? 1 : 0;
        case StoreEvtFileReady:
            // The test of w keeps a row without a picture, whose file id is 0, from matching an
            // event that carries 0.
            if (tile && tile->Row() && uint32_t(w) == StoreRowFile(tile->Row(), 0) && w)
                tile->SetPicture();
            return 0;
    }
    return UiCtlInstanceProc<CStoreProductTileObj>(msg, w, l);
}

uint32_t CStoreProductGrid(FrameMsg* msg, FrWord w, FrWord l) {
    auto* grid = pObj<CStoreProductGridObj>(msg);
    switch (msg->msgId) {
        case StoreEvtShowProduct:
            // Only remembered here, for the next slide in; the tiles get the same event themselves
            // and update their own selection.
            if (grid) grid->selected = uint32_t(w);
            return 0;
        case StoreEvtShopGroup:
            if (grid) grid->SetGroup(uint32_t(w));
            return 0;
        case StoreEvtCartAdded:
        case StoreEvtCartRemoved:
        case StoreEvtCartQuantity:
        case MS_EVENT_CHAPTERS:
            // Cart and chapter changes can alter which products are available, so the list is
            // rebuilt in place at the same scroll position; the region event below rebuilds it
            // from the top.
            if (grid) grid->RefillKeep();
            return 0;
        case StoreEvtCartRegionDone:
            if (grid) grid->Refill();
            return 0;
        case kMsgView:
            if (!grid || !l) return 0;
            *reinterpret_cast<StoreGridView*>(l) = {grid->group, grid->selected, grid->slide.value,
                                                    grid->slide.target, grid->slide.velocity};
            return 1;
    }
    return UiCtlInstanceProc<CStoreProductGridObj>(msg, w, l);
}

uint32_t StoreGridGetView(FrameId grid, StoreGridView* out) {
    *out = StoreGridView{};
    // The handler test comes before the send because kMsgView has this meaning only for
    // CStoreProductGrid. On failure the caller gets 0 and a default view.
    if (!FrIsValid(grid) || !FrHasHandler(grid, CStoreProductGrid)) return 0;
    return FrSendMsg(grid, kMsgView, 0, reinterpret_cast<FrWord>(out));
}

FrameId StoreGridGetList(FrameId grid) {
    const FrameId view = FrGetChild(grid, STORE_GRID_CHILD_VIEW);
    return view ? CtlQuery7FFFFFFC(view) : 0;
}
