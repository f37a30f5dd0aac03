// The store's start page (promotion banner, featured panel and one column
// of featured products per product group), the banner with its caption
// tile, and the promotion page with its priced offer texts.
#include "Base/rtl/File.h"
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
#include "Products/Zv/Store/StorePages.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Engine/frame/FrFrame.h"

namespace {

// The top byte is 0xFF in both colours and the rest reads red, green, blue, so FF BA 00 is the
// orange. pText hands such a value to the text control by address.
constexpr uint32_t kWhite = 0xFFFFFFFFu, kOrange = 0xFFFFBA00u;
constexpr uint32_t kFileOrnament = 296965, kFileStrip = 296979;
constexpr uint32_t kFileLabelOver = 341296, kFileLabel = 341298;
constexpr uint32_t kTextLabel = 80950, kTextStartTitle = 73491, kTextMore = 73492;
// kGroupTitles is indexed by group number; the heading masks its group with 1 before the lookup,
// so a third group would need more than a longer array.
constexpr uint32_t kTextFeatured = 73493, kGroupTitles[2] = {73494, 73495};
constexpr uint32_t kStyleGroup0 = 0x1B00, kStyleGroup1 = 0xB00;

// The row index is the banner number that StoreBannerChoice returns, so inserting or reordering
// rows changes which picture a flag brings up. A title, text or picture of 0 means none. The last
// three values are the text box's left and right edges and the end of the text, as fractions of
// the picture. A right edge may pass 1: row 10 runs from 0.41 to 1.16, which on a 1024 wide
// picture is a 768 wide box ending near 1188.
const StoreBannerRow kBanners[22] = {
    {337049, 0, 0, 0, 0, 0, 0, 0},
    {347722, 78769, 78771, 9, kWhite, 0.05f, 0.425f, 0.85f},
    {341300, 80948, 80949, 9, kWhite, 0.667f, 0.95f, 0.6f},
    {0, 78770, 78772, 9, kWhite, 0.667f, 0.95f, 0.6f},
    {352364, 0, 88095, 10, kWhite, 0, 0.6f, 0.6f},
    {353690, 0, 88928, 9, kWhite, 0.625f, 0.975f, 0.28f},
    {354847, 0, 89037, 9, kWhite, 0.625f, 0.975f, 0.35f},
    {357498, 0, 90035, 9, kWhite, 0.625f, 0.975f, 0.5f},
    {361133, 0, 92286, 9, kWhite, 0.625f, 0.975f, 0.5f},
    {368340, 0, 92295, 9, kWhite, 0.625f, 0.975f, 0.5f},
    {353690, 93367, 92304, 10, kWhite, 0.41f, 1.16f, 0.33f},
    {365004, 0, 93056, 9, kWhite, 0.625f, 0.975f, 0.5f},
    {369093, 0, 94066, 9, kWhite, 0.625f, 0.975f, 0.5f},
    {369569, 0, 94706, 9, kOrange, 0.575f, 0.975f, 0.35f},
    {369567, 0, 94706, 9, kOrange, 0.575f, 0.975f, 0.35f},
    {369559, 0, 94706, 9, kOrange, 0.575f, 0.975f, 0.35f},
    {369565, 94703, 94699, 9, kOrange, 0.575f, 0.975f, 0.35f},
    {369563, 94704, 94699, 9, kOrange, 0.575f, 0.975f, 0.35f},
    {369561, 94705, 94699, 9, kOrange, 0.575f, 0.975f, 0.35f},
    {371688, 0, 96305, 9, kWhite, 0.625f, 0.975f, 0.5f},
    {373561, 0, 97690, 9, kWhite, 0.625f, 0.975f, 0.5f},
    {375812, 0, 97841, 9, kWhite, 0.625f, 0.975f, 0.5f},
};

// Product numbers in display order; 0 is a real entry here, not an end mark. StoreFeaturedLists
// reports the length as a literal 27, so the two must change together.
constexpr uint32_t kFeatured0[27] = {67, 63, 64, 0, 1, 2,  3,  4,  5,  31, 32, 33, 34, 35,
                                     36, 65, 7,  8, 9, 10, 11, 12, 66, 14, 16, 17, 18};
// One candidate list for group 1: the entry flag that selects it and its six products. A flag of 0
// matches whatever the entry flags are.
struct FeaturedRow {
    uint32_t flag;
    uint32_t products[6];
};
// Searched from the top with the first match winning, so the row with flag 0 has to stay last;
// placed earlier it would hide the rows after it.
constexpr FeaturedRow kFeatured1[6] = {
    {2048, {87, 49, 50, 51, 52, 53}},    {4096, {70, 79, 98, 100, 100, 100}},
    {8192, {19, 61, 87, 89, 58, 49}},    {16384, {59, 58, 87, 89, 61, 19}},
    {0x10000, {19, 87, 88, 89, 61, 58}}, {0, {61, 58, 49, 87, 89, 19}},
};

// The feature bit that turns entry flag 256 from the offer of product 17 to the next rules.
constexpr uint64_t kFeatureOwned17 = 0x20000;

// One text line of the promotion page. The texts are indexed by currency number, and style and
// font go to pText.
struct PromoRow {
    uint32_t texts[4];
    uint32_t style;
    uint32_t font;
};
// Row n belongs to child n + 5. Currencies 0 and 1 share a text in every row; the rows for
// children 7 and 13 have different texts for currencies 2 and 3, for example 75241 and 75242 for
// child 7.
constexpr PromoRow kPromo[12] = {
    {{63737, 63737, 63737, 63737}, 0x9300, 8}, {{75236, 75236, 75236, 75236}, 0x1300, 9},
    {{75240, 75240, 75241, 75242}, 0x1300, 7}, {{63494, 63494, 63494, 63494}, 0x300, 0},
    {{63611, 63611, 63611, 63611}, 0x300, 0},  {{63728, 63728, 63728, 63728}, 0x300, 0},
    {{63729, 63729, 63729, 63729}, 0x300, 0},  {{63438, 63438, 63438, 63438}, 0x300, 7},
    {{63731, 63731, 63732, 63733}, 0x300, 0},  {{63730, 63730, 63730, 63730}, 0x300, 7},
    {{63736, 63736, 63736, 63736}, 0x300, 0},  {{63735, 63735, 63735, 63735}, 0x300, 7},
};

// The caller must supply four units. They are zeroed first, so whatever FileMakeName leaves
// unwritten reads as a terminator.
void pMakeName(uint32_t file, char16_t name[4]) {
    name[0] = name[1] = name[2] = name[3] = 0;
    FileMakeName(file, name);
}

// Creates a text child and sets its font, colour and text style. With text 0 the child is still
// created but stays empty, so later lookups by id and layout code need no special case. The colour
// travels as the address of this function's own parameter, which is valid just until the call
// returns.
FrameId pText(FrameId parent, uint32_t id, uint32_t style, uint32_t text, uint32_t font,
              uint32_t colour, uint32_t classValue) {
    const FrameId t = FrCreate(parent, style, id, CtlTextProc, 0, nullptr);
    if (text) CtlTextSetText(t, TextEncodeId(text));
    FrSetFont(t, font);
    FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    FrSendMsg(t, CTLTEXT_SETSTYLE, classValue, 0);
    return t;
}

// The upper 32 x 24 part of the strip texture over a frame's rectangle.
void pPaintStrip(FrameId frame, const float rect[4], uint32_t layer) {
    char16_t name[4];
    pMakeName(kFileStrip, name);
    const uint32_t tex[2] = {32, 32}, origin[2] = {0, 0}, texels[2] = {32, 24};
    FrContentAddTexture(frame, rect, name, tex, origin, texels, 7, 18, layer, nullptr);
}

// Button 0 is the left one. A null payload gives false, so a handler that returns on false may
// read the mouse message afterwards without another check.
bool pLeftPress(FrWord w) { return w && reinterpret_cast<const FrameMouseMsg*>(w)->button == 0; }

// The size starts at zero, and callers such as the banner test for a width above 0 before relying
// on it.
FrSize pSize(FrameId frame) {
    FrSize s{};
    FrGetGeometry(frame, nullptr, &s, nullptr, nullptr);
    return s;
}

template <class T>
T* pObj(FrameMsg* msg) {
    return msg->instance && *msg->instance ? UiCtlInstanceGet<T>(msg) : nullptr;
}

// ---- Caption tile ---------------------------------------------------------------------

class CStoreTileLabelObj final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        // The caption is child 0, the id that layout and measuring look up. Its mouse flags are
        // cleared because the tile itself, not the text, is asked whether the mouse is over it.
        const FrameId t = FrCreate(frameId, 0x1300, 0, CtlTextProc, 0, nullptr);
        CtlTextSetText(t, TextEncodeId(kTextLabel));
        FrSetMouseFlags(t, 0, 0xFFFFFFFFu);
    }
    void OnPaint(FrWord w) override {
        // Paint handlers here draw just when bit 0 of the layer mask is set; without the test the
        // same content would be added again for other layers.
        if (!(StorePaintLayers(w) & 1)) return;
        const FrSize s = pSize(frameId);
        // Rectangles are left, bottom, right, top with y growing upward. The border reaches beyond
        // the tile by 9 on the left, 12 below, 25 on the right and 22 above: a 140 x 40 tile gets
        // a border from (-9, -12) to (165, 62).
        const float rect[4] = {-9.0f, -12.0f, s.width + 25.0f, s.height + 22.0f};
        const float border[4] = {16.6667f, 12.0f, 34.3333f, 12.0f};
        char16_t name[4];
        pMakeName(FrIsMouseOver(frameId) ? kFileLabelOver : kFileLabel, name);
        const uint32_t tex[2] = {64, 64};
        FrContentAddBorder(frameId, rect, border, name, tex, 7, 18, 5, nullptr);
    }
    // OnPaint picks its texture by the mouse state, so a change of that state has to force a
    // repaint or the old texture would stay.
    void OnMouseOver(FrWord) override { FrInvalidate(frameId); }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (m)
            FrSetPosition(FrGetChild(frameId, 0), FrPoint{0, 0},
                          FrSize{m->clientWidth, m->clientHeight});
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const FrSize t = FrMeasure(FrGetChild(frameId, 0), FrSize{m->maxWidth, m->maxHeight});
        const float line = FrGetFontHeight(frameId);
        // The text counts as at least 120 wide, and one font height is added in each direction.
        // With a font height of 16, a caption 90 wide gives a tile 136 wide, and one 150 wide
        // gives 166.
        m->size[0] = (t.width > 120 ? t.width : 120) + line;
        m->size[1] = t.height + line;
    }
};

// ---- Banner ---------------------------------------------------------------------------

class CStorePromoBannerObj final : public UiCtlInstance {
public:
    // Set once in OnCreate. OnLayout uses it to decide whether there are texts to place, and
    // OnMouseDown sends it to the parent.
    uint32_t banner = 0;

    void OnCreate(FrWord arg) override {
        // The argument is the address of the creation value, not the value itself; a null address
        // selects banner 0, which has a picture and no texts.
        banner = arg ? uint32_t(*reinterpret_cast<const FrWord*>(arg)) : 0;
        const StoreBannerRow row = StoreBannerGet(banner);
        const FrameId picture = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT,
                                         STORE_BANNER_CHILD_PICTURE, CtlImgProc, 0, nullptr);
        FrSetMouseFlags(picture, 0, 0xFFFFFFFFu);
        StorePageSetImage(picture, row.picture, 1024, 256, 1, 1);
        // The two ornaments fill the space beside the picture on wide screens. They are ordered
        // behind it at -1, while texts and caption tile go in front at 1.
        for (uint32_t id : {STORE_BANNER_CHILD_LEFT, STORE_BANNER_CHILD_RIGHT}) {
            const FrameId o =
                FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, id, CtlImgProc, 0, nullptr);
            FrSetMouseFlags(o, 0, 0xFFFFFFFFu);
            FrSetZOrder(o, -1);
            StorePageSetImage(o, kFileOrnament, 64, 64, 1, 1);
        }
        // OnLayout repeats this range test and relies on both text children existing when it
        // holds, so the two tests must stay the same. The upper bound follows the size of
        // kBanners.
        if (banner >= 1 && banner <= 21) {
            const FrameId title =
                pText(frameId, STORE_BANNER_CHILD_TITLE, 0x1300, row.title, 9, kWhite, 16);
            const FrameId text =
                pText(frameId, STORE_BANNER_CHILD_TEXT, 0x1300, row.text, row.font, row.colour, 16);
            for (FrameId t : {title, text}) {
                FrSetMouseFlags(t, 0, 0xFFFFFFFFu);
                FrSetZOrder(t, 1);
            }
        }
        if (StoreBannerHasLabel(banner)) {
            const FrameId label = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT,
                                           STORE_BANNER_CHILD_LABEL, CStoreTileLabel, 0, nullptr);
            FrSetZOrder(label, 1);
            // Just the left-button flag is taken away here, not every mouse flag as with the
            // texts, because the tile still changes its look while the mouse is over it.
            FrSetMouseFlags(label, 0, FR_MOUSE_LEFT);
        }
        FrSetMouseFlags(frameId, FR_MOUSE_LEFT, 0);
    }

    // Reports code 6 to the parent, the code the start page waits for. The click sound plays
    // whether or not the parent then finds a product to open.
    void OnMouseDown(FrWord w) override {
        if (!pLeftPress(w)) return;
        FrNotifyParent(frameId, 6, banner, 0);
        StorePlayClick();
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const FrameId picture = FrGetChild(frameId, STORE_BANNER_CHILD_PICTURE);
        const FrSize ps = FrMeasure(picture, FrSize{1024, 256});
        const float pw = ps.width > 0 ? ps.width : 1024, ph = ps.height > 0 ? ps.height : 256;
        // Centring uses the root frame's width, the same width OnMeasure asks for, and falls back
        // to the client width when the root has none yet. With a root of 1920 and a 1024 picture,
        // left is 448 and each ornament is 448 wide. With a root of 800, left is -112: the picture
        // overhangs both sides equally and the ornaments shrink to zero width.
        const float screen =
            pSize(FrGetRoot()).width > 0 ? pSize(FrGetRoot()).width : m->clientWidth;
        const float left = (screen - pw) / 2, bottom = m->clientHeight - ph;
        FrSetPosition(picture, FrPoint{left, bottom}, FrSize{pw, ph});
        FrSetPosition(FrGetChild(frameId, STORE_BANNER_CHILD_LEFT), FrPoint{0, bottom},
                      FrSize{left > 0 ? left : 0, ph});
        FrSetPosition(FrGetChild(frameId, STORE_BANNER_CHILD_RIGHT), FrPoint{left + pw, bottom},
                      FrSize{left > 0 ? left : 0, ph});
        if (banner < 1 || banner > 21) return;
        const StoreBannerRow row = StoreBannerGet(banner);
        const float line = FrGetFontHeight(frameId);
        // For banner 1 on a 1024 x 256 picture the box starts 51.2 from the picture's left edge
        // and is 384 wide. Its text end of 0.85 puts the lower edge of the text 38.4 above the
        // picture's bottom.
        const float boxW = pw * (row.boxRight - row.boxLeft), boxX = left + row.boxLeft * pw;
        // Picture fractions count from its top; frame y grows upward.
        const float textBottom = bottom + ph - row.textEnd * ph;
        // The stack is built from the bottom up: text first, then the title above it, then the
        // caption tile. Each needs the measured height of the one below, so the order of these
        // steps matters.
        const FrameId text = FrGetChild(frameId, STORE_BANNER_CHILD_TEXT);
        const FrSize ts = FrMeasure(text, FrSize{boxW, ph});
        FrSetPosition(text, FrPoint{boxX, textBottom}, FrSize{boxW, ts.height});
        const FrameId title = FrGetChild(frameId, STORE_BANNER_CHILD_TITLE);
        const FrSize tt = FrMeasure(title, FrSize{boxW, ph});
        // The gap between text and title is one font height less 10, so a font height of 16 leaves
        // 6 units.
        const float titleBottom = textBottom + ts.height + line - 10;
        FrSetPosition(title, FrPoint{boxX, titleBottom}, FrSize{boxW, tt.height});
        // The tile exists just for the banners StoreBannerHasLabel accepts, so a missing child is
        // normal here. It is centred on the text box, not on the picture.
        if (const FrameId label = FrGetChild(frameId, STORE_BANNER_CHILD_LABEL)) {
            const FrSize ls = FrMeasure(label, FrSize{boxW, ph});
            FrSetPosition(
                label, FrPoint{boxX + (boxW - ls.width) / 2, titleBottom + tt.height + line}, ls);
        }
    }

    // Takes the full root width, so that the ornaments have room beside the picture, and the
    // picture's own height, or 256 if it measures as nothing.
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const FrSize root = pSize(FrGetRoot());
        const FrSize ps =
            FrMeasure(FrGetChild(frameId, STORE_BANNER_CHILD_PICTURE), FrSize{1024, 256});
        m->size[0] = root.width > 0 ? root.width : m->maxWidth;
        m->size[1] = ps.height > 0 ? ps.height : 256;
    }
};

// ---- Group heading, column and featured panel ------------------------------------------

class CStoreGroupHeadingObj final : public UiCtlInstance {
public:
    // Always 0 or 1, because OnCreate masks it; that keeps the lookup in kGroupTitles inside its
    // two entries.
    uint32_t group = 0;
    void OnCreate(FrWord arg) override {
        group = arg ? uint32_t(*reinterpret_cast<const FrWord*>(arg)) & 1 : 0;
        // The title is child 1 and the "more" text child 0. OnChildNotify, OnLayout and OnMeasure
        // use these bare numbers, so a change of ids has to reach all of them.
        const FrameId title = pText(frameId, 1, 0x300, kGroupTitles[group], 8, kWhite, 64);
        FrSetMouseFlags(title, FR_MOUSE_LEFT | FR_MOUSE_HOVER, 0);
        pText(frameId, 0, 0x8300, kTextMore, 1, kWhite, 64);
        FrSetMouseFlags(frameId, FR_MOUSE_LEFT, 0);
    }
    // Reached by a left press on the heading and by the notification from the "more" text, so both
    // announce the same group and play the same sound.
    void Open() {
        FrBroadcast(StoreEvtShowGroup, group, 0);
        StorePlayClick();
    }
    void OnMouseDown(FrWord w) override {
        if (pLeftPress(w)) Open();
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == 0 && n->code == 7) Open();
    }
    void OnPaint(FrWord w) override {
        if (!(StorePaintLayers(w) & 1)) return;
        const FrSize s = pSize(frameId);
        const float rect[4] = {0, 0, s.width, s.height};
        pPaintStrip(frameId, rect, 0);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // Half a font height stays free above the title; OnMeasure adds a full font height, which
        // leaves the other half below it.
        const float g = FrGetFontHeight(frameId) / 2, top = m->clientHeight - g;
        const FrameId title = FrGetChild(frameId, 1), more = FrGetChild(frameId, 0);
        const FrSize ts = FrMeasure(title, FrSize{m->clientWidth, top});
        const float tx = (m->clientWidth - ts.width) / 2;
        FrSetPosition(title, FrPoint{tx, top - ts.height}, ts);
        // The "more" text starts 50 units right of the centred title and is measured against what
        // is left of the row. In a 600 wide client with a title 200 wide, the title starts at 200
        // and the text at 450 with 150 to spare; past the right edge the limit becomes 0, not
        // negative.
        const float mx = tx + ts.width + 50;
        const FrSize ms =
            FrMeasure(more, FrSize{m->clientWidth > mx ? m->clientWidth - mx : 0, top});
        FrSetPosition(more, FrPoint{mx, (top - ms.height) / 2}, ms);
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const float g = FrGetFontHeight(frameId) / 2;
        const FrSize ts = FrMeasure(FrGetChild(frameId, 1), FrSize{m->maxWidth, m->maxHeight});
        m->size[0] = m->maxWidth;
        m->size[1] = ts.height + 2 * g;
    }
};

// Sets the items side by side from the left, each at its own measured size on the bottom edge. It
// must measure with the same limits as pRowMeasure, or the row would not fit the size reported for
// it.
void pRowLayout(const Array<FrameId>* items, const FrameLayoutMsg*) {
    float x = 0;
    for (FrameId item : *items) {
        const FrSize s = FrMeasure(item, FrSize{10000, 10000});
        FrSetPosition(item, FrPoint{x, 0}, s);
        x += s.width;
    }
}

// The row is as wide as its items together and as high as the tallest: 100 x 140 and 120 x 150
// give 220 x 150.
void pRowMeasure(const Array<FrameId>* items, const FrameMeasureMsg* m) {
    if (!m->size) return;
    float w = 0, h = 0;
    for (FrameId item : *items) {
        const FrSize s = FrMeasure(item, FrSize{10000, 10000});
        w += s.width;
        if (s.height > h) h = s.height;
    }
    m->size[0] = w;
    m->size[1] = h;
}

class CStoreGroupColumnObj final : public UiCtlInstance {
public:
    uint32_t group = 0;
    void OnCreate(FrWord arg) override {
        group = arg ? uint32_t(*reinterpret_cast<const FrWord*>(arg)) & 1 : 0;
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_COLUMN_CHILD_HEADING, CStoreGroupHeading,
                 group, nullptr);
        const FrameId list = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_COLUMN_CHILD_LIST,
                                      CtlFrameListProc, 0, nullptr);
        // The list gets both its layout and its measure function before Fill adds tiles, so the
        // first tiles are already arranged as a row.
        CtlSend76W(list, reinterpret_cast<FrWord>(&pRowLayout));
        FrSendMsg(list, CTLFRAMELIST_SETMEASUREPROC, reinterpret_cast<FrWord>(&pRowMeasure), 0);
        Fill();
    }
    // Rebuilds the row from scratch. The list is cleared first, so calling this again does not
    // double the tiles. Without a cart the entry flags count as 0, which for group 1 selects the
    // last row of kFeatured1.
    void Fill() {
        const FrameId list = FrGetChild(frameId, STORE_COLUMN_CHILD_LIST);
        StoreCart* cart = StorePageGetCart();
        FrSendMsg(list, CTLFRAMELIST_CLEAR, 0, 0);
        const uint32_t region = StoreAccountRegion();
        uint32_t count = 0;
        const uint32_t* products = StoreFeaturedLists(group, cart ? cart->entryFlags : 0, &count);
        const uint32_t style = group == 0 ? kStyleGroup0 : kStyleGroup1;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t p = products[i];
            // The range check has to come before the row lookup, which takes the product number as
            // its index.
            if (p >= STORE_PRODUCTS) continue;
            const uint32_t r = StoreRowRegion(ConstStoreGetRow(p));
            // A product is shown if its region is the account's or 0, which fits every region, and
            // if it is also available. Products that fail are left out without a gap, so a row may
            // hold fewer tiles than its list has entries, or none.
            if ((r == region || r == 0) && StoreProductIsAvailable(p))
                CtlQuery65Args4(list, style, p, CStoreProductTile, p);
        }
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const FrameId heading = FrGetChild(frameId, STORE_COLUMN_CHILD_HEADING);
        const FrameId list = FrGetChild(frameId, STORE_COLUMN_CHILD_LIST);
        const FrSize hs = FrMeasure(heading, FrSize{m->clientWidth, m->clientHeight});
        FrSetPosition(heading, FrPoint{0, m->clientHeight - hs.height},
                      FrSize{m->clientWidth, hs.height});
        const float rest = m->clientHeight - hs.height;
        const FrSize ls = FrMeasure(list, FrSize{m->clientWidth, rest});
        // The list is centred straight under the heading. If it is wider than the column, x turns
        // negative and it overhangs both sides equally: 700 in 600 starts at -50.
        FrSetPosition(list, FrPoint{(m->clientWidth - ls.width) / 2, rest - ls.height}, ls);
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        // The bare ids 0 and 1 stand for heading and list, so they have to agree with the
        // STORE_COLUMN_CHILD constants used above.
        const FrSize hs = FrMeasure(FrGetChild(frameId, 0), FrSize{m->maxWidth, m->maxHeight});
        const FrSize ls = FrMeasure(FrGetChild(frameId, 1), FrSize{m->maxWidth, m->maxHeight});
        m->size[0] = m->maxWidth > ls.width ? m->maxWidth : ls.width;
        m->size[1] = hs.height + ls.height;
    }
};

class CStoreFeaturedPanelObj final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        const FrameId t = pText(frameId, 0, 0x300, kTextFeatured, 9, kWhite, 64);
        // The text is created and laid out but hidden, so what the panel shows is the strip.
        FrShow(t, 0);
    }
    void OnPaint(FrWord w) override {
        if (!(StorePaintLayers(w) & 1)) return;
        const FrSize s = pSize(frameId);
        const float rect[4] = {0, 0, s.width, s.height};
        pPaintStrip(frameId, rect, 0);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float top = m->clientHeight - FrGetFontHeight(frameId);
        const FrameId t = FrGetChild(frameId, 0);
        const FrSize ts = FrMeasure(t, FrSize{m->clientWidth, top});
        FrSetPosition(t, FrPoint{(m->clientWidth - ts.width) / 2, top - ts.height}, ts);
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        m->size[0] = m->maxWidth;
        // The height depends on the font alone, not on the hidden text: a font height of 16 gives
        // 24.
        m->size[1] = FrGetFontHeight(frameId) * 1.5f;
    }
};

// The content of the start page's view: the two group columns side by side.
uint32_t pColumns(FrameMsg* msg, FrWord w, FrWord l) {
    // A plain frame procedure with no object behind it. The child id is also the group number, and
    // each message goes on to FrDefProc even when it was handled here.
    if (msg->msgId == FR_MSG_CREATE) {
        for (uint32_t g = 0; g < 2; ++g)
            FrCreate(msg->frameId, FRAME_STYLE_LAYOUT_PARENT, g, CStoreGroupColumn, g, nullptr);
    } else if (msg->msgId == FR_MSG_LAYOUT && w) {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        const float half = m->clientWidth / 2;
        for (uint32_t g = 0; g < 2; ++g)
            FrSetPosition(FrGetChild(msg->frameId, g), FrPoint{g * half, 0},
                          FrSize{half, m->clientHeight});
    } else if (msg->msgId == FR_MSG_MEASURE && w) {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (m->size) {
            float h = 0;
            for (uint32_t g = 0; g < 2; ++g) {
                // Each column is measured at half the width because that is what the layout branch
                // gives it. The taller column sets the height, so the shorter one is stretched to
                // match.
                const FrSize s =
                    FrMeasure(FrGetChild(msg->frameId, g), FrSize{m->maxWidth / 2, m->maxHeight});
                if (s.height > h) h = s.height;
            }
            m->size[0] = m->maxWidth;
            m->size[1] = h;
        }
    }
    return FrDefProc(msg, w, l);
}

// ---- Start page -----------------------------------------------------------------------

class CStoreStartPageObj final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        pText(frameId, STORE_START_CHILD_TITLE, 0x300, kTextStartTitle, 9, kWhite, 64);
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_START_CHILD_FEATURED,
                 CStoreFeaturedPanel, 0, nullptr);
        StoreCart* cart = StorePageGetCart();
        const uint32_t flags = cart ? cart->entryFlags : 0;
        const uint64_t features = StoreGetAccountHooks().features(1);
        // The banner number is settled once, when the page is created, whereas OnChildNotify works
        // out the product from the flags and features at the moment of the click.
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, STORE_START_CHILD_BANNER, CStorePromoBanner,
                 StoreBannerChoice(flags, features), nullptr);
        // The view receives the address of this local, which is gone once OnCreate returns, so it
        // has to take what it needs during creation.
        const CtlViewContent content{0x300, pColumns, 0};
        FrCreate(frameId, 0x8300, STORE_START_CHILD_VIEW, CtlViewProc,
                 reinterpret_cast<FrWord>(&content), nullptr);
        FrSubscribe(frameId, FR_MSG_TIME_TICK);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId != STORE_START_CHILD_BANNER || n->code != 6) return;
        StoreCart* cart = StorePageGetCart();
        const uint32_t p =
            StoreBannerTarget(cart ? cart->entryFlags : 0, StoreGetAccountHooks().features(1));
        // This also catches STORE_PRODUCT_NONE, the answer when no flag names a product; the click
        // then opens nothing. It must precede ConstStoreGetRow, which needs a valid number. The
        // group is announced before the product.
        if (p >= STORE_PRODUCTS) return;
        FrBroadcast(StoreEvtShowGroup, StoreRowGroup(ConstStoreGetRow(p)), 0);
        FrBroadcast(StoreEvtShowProduct, p, 0);
    }

    // Top to bottom: title, featured panel, banner, and the columns' view
    // over the rest (overlapping the banner by 3 units).
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        const float g = FrGetFontHeight(frameId) / 2;
        // top is the upper edge of the space still free and moves down with each part. With a
        // client height of 700, a font height of 16, a title of 20, a panel of 24 and a banner of
        // 256 it goes 692, 672, 648, 392; the view then gets 395 after the overlap.
        float top = m->clientHeight - g;
        const FrameId title = FrGetChild(frameId, STORE_START_CHILD_TITLE);
        const FrSize ts = FrMeasure(title, FrSize{m->clientWidth - g, top});
        FrSetPosition(title, FrPoint{g, top - ts.height}, ts);
        top -= ts.height;
        const FrameId panel = FrGetChild(frameId, STORE_START_CHILD_FEATURED);
        const FrSize fs = FrMeasure(panel, FrSize{m->clientWidth, top});
        FrSetPosition(panel, FrPoint{0, top - fs.height}, FrSize{m->clientWidth, fs.height});
        top -= fs.height;
        const FrameId banner = FrGetChild(frameId, STORE_START_CHILD_BANNER);
        const FrSize bs = FrMeasure(banner, FrSize{m->clientWidth, top});
        FrSetPosition(banner, FrPoint{(m->clientWidth - bs.width) / 2, top - bs.height}, bs);
        top -= bs.height;
        top += 3;
        FrSetPosition(FrGetChild(frameId, STORE_START_CHILD_VIEW), FrPoint{0, 0},
                      FrSize{m->clientWidth, top > 0 ? top : 0});
    }
};

// ---- Promotion page ---------------------------------------------------------------------

class CStorePromoPageObj final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        // Children 0 to 4 are pictures and 5 to 16 are texts, one for each row of kPromo. OnLayout
        // counts through the same two ranges.
        for (uint32_t id = 0; id < 5; ++id) {
            const FrameId img =
                FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, id, CtlImgProc, 0, nullptr);
            StorePageSetImage(img, id == 0 ? 327193 : 327191, 256, 256, 1, 1);
        }
        StoreCart* cart = StorePageGetCart();
        // With no cart, or a currency outside the known range, the texts of currency 0 are used.
        const uint32_t currency = cart && cart->currency < STORE_CURRENCIES ? cart->currency : 0;
        for (uint32_t id = 5; id <= 16; ++id) {
            const PromoRow& row = kPromo[id - 5];
            pText(frameId, id, row.style | 0x300, StorePromoText(id, currency), row.font, kWhite,
                  16);
        }
        const FrameId offer = FrGetChild(frameId, STORE_PROMO_CHILD_OFFER);
        FrPushHandler(offer, StoreHoverFrame, 0);
        // The offer keeps just its hover flag. Left presses are taken by the page, which compares
        // them with the offer's rectangle in OnMouseDown.
        FrSetMouseFlags(offer, FR_MOUSE_HOVER, 0xFFFFFFFFu);
        FrPushHandler(frameId, StoreFrameDecorate, 0);
        FrSetMouseFlags(frameId, FR_MOUSE_LEFT, 0);
    }

    void OnMouseDown(FrWord w) override {
        if (!pLeftPress(w)) return;
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        FrPoint p{};
        FrSize s{};
        FrGetGeometry(FrGetChild(frameId, STORE_PROMO_CHILD_OFFER), &p, &s, nullptr, nullptr);
        // The right and upper edges are excluded, so a zero-sized offer can never be hit. A press
        // elsewhere on the page plays the sound but sends no notification.
        if (m->x >= p.x && m->x < p.x + s.width && m->y >= p.y && m->y < p.y + s.height)
            FrNotifyParent(frameId, 6, 0, 0);
        StorePlayClick();
    }

    // The children sit on a 1024 x 256 design grid scaled to the page's width,
    // below the top picture.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // A client width of 1029 gives width 1024 and k = 1; 517 gives 512 and k = 0.5, so the top
        // picture becomes 512 x 128.
        const float width = m->clientWidth - 5, k = width / 1024.0f;
        const float top = m->clientHeight - 10;
        FrSetPosition(FrGetChild(frameId, 0), FrPoint{5, top - 256 * k}, FrSize{width, 256 * k});
        for (uint32_t id = 1; id < 5; ++id)
            FrSetPosition(FrGetChild(frameId, id), FrPoint{5 + (id - 1) * 256 * k, 5},
                          FrSize{256 * k, 200 * k});
        // The texts start 24 grid units below the picture, the height of the strip that OnPaint
        // draws there.
        float y = top - 256 * k - 24 * k;
        for (uint32_t id = 5; id <= 16; ++id) {
            const FrameId t = FrGetChild(frameId, id);
            const FrSize s = FrMeasure(t, FrSize{width - 40 * k, y});
            // Each line takes at least its own font height, so an empty text still keeps its
            // place. y is lowered before placing because a position names the lower edge.
            const float line = FrGetFontHeight(t), h = s.height > line ? s.height : line;
            y -= h;
            FrSetPosition(t, FrPoint{5 + 20 * k, y}, FrSize{width - 40 * k, h});
        }
    }

    void OnPaint(FrWord w) override {
        if (!(StorePaintLayers(w) & 1)) return;
        const FrSize s = pSize(frameId);
        const float left = 5, bottom = 5, right = s.width, top = s.height - 10;
        const float width = right - left;
        char16_t name[4];
        pMakeName(341300, name);
        const uint32_t big[2] = {1024, 256}, origin[2] = {0, 0};
        // The three textures are stacked without gaps, each starting at the lower edge of the one
        // above. The factors repeat the layout's grid: 0.25 is 256 / 1024 and 0.0234375 is 24 /
        // 1024. Changing one of them means changing OnLayout too, or the texts would no longer
        // line up with the background.
        const float head[4] = {left, top - width * 0.25f, right, top};
        FrContentAddTexture(frameId, head, name, big, origin, big, 0, 18, 5, nullptr);
        const float strip[4] = {left, head[1] - width * 0.0234375f, right, head[1]};
        char16_t stripName[4];
        pMakeName(kFileStrip, stripName);
        const uint32_t st[2] = {32, 32}, stTexels[2] = {32, 24};
        FrContentAddTexture(frameId, strip, stripName, st, origin, stTexels, 0, 18, 5, nullptr);
        const float body[4] = {left, bottom, right, strip[1]};
        pMakeName(327189, name);
        const uint32_t sq[2] = {256, 256};
        FrContentAddTexture(frameId, body, name, sq, origin, sq, 0, 18, 5, nullptr);
    }
};

}  // namespace

// Returns a copy. A number past the table yields a row of zeros, that is, no picture and no texts.
StoreBannerRow StoreBannerGet(uint32_t banner) {
    return banner < 22 ? kBanners[banner] : StoreBannerRow{};
}

uint32_t StoreBannerHasLabel(uint32_t banner) { return banner == 2 || banner == 3 || banner > 21; }

// The order of the tests is the priority when several flags are set. Flag 256 is tested twice:
// with 256 and 128 both set the result is 10 without the feature bit but 9 with it, and 256 alone
// gives 10 either way. With no known flag the result is 12, the same as for 1024.
uint32_t StoreBannerChoice(uint32_t f, uint64_t features) {
    const bool owns17 = (features & kFeatureOwned17) != 0;
    if (f & 4) return 1;
    if (f & 8) return 4;
    if (f & 32) return 7;
    if (f & 64) return 8;
    if (f & 0x40000) return 20;
    if ((f & 256) && !owns17) return 10;
    if (f & 128) return 9;
    if (f & 0x80000) return 21;
    if (f & 256) return 10;
    if (f & 512) return 11;
    if (f & 1024) return 12;
    if (f & 16384) return 16;
    if (f & 32768) return 17;
    if (f & 0x10000) return 18;
    if (f & 0x20000) return 19;
    return 12;
}

// Has its own order of tests, separate from StoreBannerChoice: 32 comes before 8 here and after it
// there. Flags without a test of their own, such as 4 or 16384, give STORE_PRODUCT_NONE, and so
// does 256 alone once the feature bit is set.
uint32_t StoreBannerTarget(uint32_t f, uint64_t features) {
    const bool owns17 = (features & kFeatureOwned17) != 0;
    if (f & 32) return 73;
    if (f & 8) return 61;
    if (f & 64) return 76;
    if (f & 0x40000) return 95;
    if ((f & 256) && !owns17) return 17;
    if (f & 128) return 79;
    if (f & 0x80000) return 98;
    if (f & 512) return 83;
    if (f & 1024) return 87;
    if (f & 0x20000) return 92;
    return STORE_PRODUCT_NONE;
}

// The result points into a constant table, so the caller neither frees nor changes it, and count
// must not be null. Any group other than 0 is treated as group 1. With flags 2048 and 4096 both
// set, the 2048 row is returned because it comes first.
const uint32_t* StoreFeaturedLists(uint32_t group, uint32_t entryFlags, uint32_t* count) {
    if (group == 0) {
        *count = 27;
        return kFeatured0;
    }
    *count = 6;
    for (const FeaturedRow& row : kFeatured1)
        if (row.flag == 0 || (entryFlags & row.flag)) return row.products;
    return kFeatured1[5].products;
}

// Child 13 with currency 3 reads row 8, column 3, which is 63733. A currency of 4 or more falls
// back to column 0, and a child outside 5 to 16 gives 0, which pText takes as no text.
uint32_t StorePromoText(uint32_t child, uint32_t currency) {
    if (child < 5 || child > 16) return 0;
    return kPromo[child - 5].texts[currency < 4 ? currency : 0];
}

// This and the procedures below are what FrCreate receives; each ties its frame's messages to one
// of the classes above through UiCtlInstanceProc. They sit outside the unnamed namespace so that
// other sources can create these frames.
uint32_t CStoreTileLabel(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CStoreTileLabelObj>(msg, w, l);
}
uint32_t CStorePromoBanner(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CStorePromoBannerObj>(msg, w, l);
}
uint32_t CStoreGroupHeading(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CStoreGroupHeadingObj>(msg, w, l);
}
uint32_t CStoreGroupColumn(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CStoreGroupColumnObj>(msg, w, l);
}
uint32_t CStoreFeaturedPanel(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CStoreFeaturedPanelObj>(msg, w, l);
}
uint32_t CStoreStartPage(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CStoreStartPageObj>(msg, w, l);
}
uint32_t CStorePromoPage(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CStorePromoPageObj>(msg, w, l);
}
