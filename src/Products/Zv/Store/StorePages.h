#pragma once
// The store's shopping pages: the start page with its promotion banner and
// featured products, the promotion page, the product page with its product
// grid and the two sliding details panes, and the skill list that a details
// pane pops up for products that unlock skills. The store root creates the
// pages from its page table (children 15, 17 and 18); the pages reach the
// cart with StoreEvtGetCart and talk to each other with the store events.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

struct StoreCart;

// What the pages share: the root's cart (null without a root), a store
// picture (archive file) set on an image control with its texture extent,
// and the elapsed seconds of an update or time tick word (0 when outside 0-1 s).
StoreCart* StorePageGetCart();
void StorePageSetImage(FrameId img, uint32_t file, float width, float height, float u, float v);
float StorePageSeconds(FrWord w);

// 1 when the catalogue answer gave the product a list price in some
// currency: the program's answer to which products the store offers.
uint32_t StoreProductInCatalog(uint32_t product);

// ---- Product grid and tiles ----------------------------------------------------------

uint32_t CStoreProductGrid(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStoreGridHeader(FrameMsg* msg, FrWord w, FrWord l);
// Create argument = product id. Style bit 2048: a featured tile (picture
// above the caption, no icon, no selection frame); 4096 makes it larger.
uint32_t CStoreProductTile(FrameMsg* msg, FrWord w, FrWord l);
enum : uint32_t {
    STORE_TILE_STYLE_FEATURED = 2048,
    STORE_TILE_STYLE_LARGE = 4096,
    STORE_TILE_MSG_PRODUCT = 64,  // word 2: uint32_t* that receives the product id
    STORE_TILE_MSG_SELECT = 65,   // word 1: the product on show
    STORE_GRID_CHILD_VIEW = 0,
};
// The sort key of a product's tile (smaller first).
uint32_t StoreTileOrderKey(uint32_t product);
// The part of the 256 x 256 picture a product's tile shows (width, height).
void StoreTilePictureSize(uint32_t product, uint32_t out[2]);

// The grid's observable state (tests): 0 for a frame that is not a grid.
struct StoreGridView {
    uint32_t group;     // 0, 1, or 2 = none
    uint32_t selected;  // product id, or 0xFFFFFFFF
    float value, target, velocity;
};
uint32_t StoreGridGetView(FrameId grid, StoreGridView* out);
// The grid's list of tiles (the scrolling view's content).
FrameId StoreGridGetList(FrameId grid);

// ---- Promotion banner ----------------------------------------------------------------

// Create argument = banner id 0-21.
uint32_t CStorePromoBanner(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStoreTileLabel(FrameMsg* msg, FrWord w, FrWord l);
struct StoreBannerRow {
    uint32_t picture;  // archive file id, 0 = none
    uint32_t title;    // text id, 0 = none
    uint32_t text;     // text id, 0 = none
    uint32_t font;
    uint32_t colour;
    float boxLeft, boxRight, textEnd;  // fractions of the picture's width and height
};
// The row of a banner id (ids above 21 give a row without picture or texts).
StoreBannerRow StoreBannerGet(uint32_t banner);
// 1 when the banner carries the caption tile (ids 2, 3 and above 21).
uint32_t StoreBannerHasLabel(uint32_t banner);
enum : uint32_t {
    STORE_BANNER_CHILD_PICTURE = 0,
    STORE_BANNER_CHILD_LABEL = 1,
    STORE_BANNER_CHILD_LEFT = 2,
    STORE_BANNER_CHILD_RIGHT = 3,
    STORE_BANNER_CHILD_TITLE = 4,
    STORE_BANNER_CHILD_TEXT = 5,
};

// ---- Start and promotion pages -------------------------------------------------------

uint32_t CStoreStartPage(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStoreGroupHeading(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStoreGroupColumn(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStoreFeaturedPanel(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStorePromoPage(FrameMsg* msg, FrWord w, FrWord l);
enum : uint32_t {
    STORE_START_CHILD_BANNER = 0,
    STORE_START_CHILD_FEATURED = 1,
    STORE_START_CHILD_VIEW = 2,
    STORE_START_CHILD_TITLE = 4,
    STORE_COLUMN_CHILD_HEADING = 0,
    STORE_COLUMN_CHILD_LIST = 1,
    STORE_PROMO_CHILD_OFFER = 5,
};
// The banner a store visit's entry flags choose, and the product a click on
// it opens (STORE_PRODUCT_NONE: none); features = the account's feature bits.
uint32_t StoreBannerChoice(uint32_t entryFlags, uint64_t features);
uint32_t StoreBannerTarget(uint32_t entryFlags, uint64_t features);
// The featured products of a group's column (6 or 27; 100 = an empty slot).
const uint32_t* StoreFeaturedLists(uint32_t group, uint32_t entryFlags, uint32_t* count);
// The text of a promotion page child (5-16) for a currency index.
uint32_t StorePromoText(uint32_t child, uint32_t currency);

// ---- Product page ----------------------------------------------------------------------

uint32_t CStoreProductPage(FrameMsg* msg, FrWord w, FrWord l);
enum : uint32_t {
    STORE_PAGE_CHILD_GRID = 0,
    STORE_PAGE_CHILD_PANE1 = 1,
    STORE_PAGE_CHILD_PANE2 = 2,
    STORE_PAGE_MSG_RESET = 64,
};
struct StoreProductPageView {
    uint32_t activePane;
    uint32_t group;    // 0, 1, 2 = none, 0xFFFFFFFF before the first selection
    uint32_t product;  // 0xFFFFFFFF = none
    float listTarget, pane1Target, pane2Target;
};
uint32_t StoreProductPageGetView(FrameId page, StoreProductPageView* out);
// The details page inside a pane (child 1 or 2) of the product page.
FrameId StoreProductPageGetDetails(FrameId page, uint32_t pane);

// ---- Details page ----------------------------------------------------------------------

uint32_t CStoreDetails(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStoreBadge(FrameMsg* msg, FrWord w, FrWord l);
enum : uint32_t {
    STORE_DETAILS_CHILD_ADD = 0,
    STORE_DETAILS_CHILD_PHONE = 1,
    STORE_DETAILS_CHILD_BANNER = 2,
    STORE_DETAILS_CHILD_NOTE = 3,
    STORE_DETAILS_CHILD_PRICE = 4,
    STORE_DETAILS_CHILD_SKILLS_BOX = 8,
    STORE_DETAILS_CHILD_DESCRIPTION = 7,
    STORE_DETAILS_CHILD_SKILLS = 9,
    STORE_DETAILS_MSG_SHOW = 64,  // word 1: product id
};
// The web page (UiUrlOpen key) of a description link for a product, or 0
// when the link opens nothing; territory = the account's territory.
uint32_t StoreDetailsLinkPage(uint32_t product, uint32_t link, uint32_t territory);
// The note's text for a refusal (StoreCartCanAdd's answer, not 0) of a
// product, with the product text it names for answer 4 in *argument (0: none).
uint32_t StoreDetailsNoteText(uint32_t refusal, uint32_t product, uint32_t* argument);
// The price record the details page shows for a product: its list prices in
// the cart's currency; when discounted in this visit, the regular price
// (product 63: only for a strict discount, with its four amounts halved).
struct StorePriceRecord StoreDetailsPrice(const StoreCart* cart, uint32_t product);
// The product a details page shows (0xFFFFFFFF: none; also for other frames).
uint32_t StoreDetailsGetProduct(FrameId details);
// The regional variant the details page shows after a change of region:
// the shown row's product again when its region is the current one.
uint32_t StoreDetailsRegionalVariant(uint32_t product, uint32_t region);

// ---- Skill list ------------------------------------------------------------------------

uint32_t CStoreSkillList(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStoreSkillHeader(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CStoreSkillRow(FrameMsg* msg, FrWord w, FrWord l);
constexpr uint32_t STORE_SKILL_NAME_CHARS = 128;
struct StoreSkillEntry {
    uint32_t chapter;
    char16_t name[STORE_SKILL_NAME_CHARS];
    uint32_t profession;
    uint32_t skill;
};
enum : uint32_t {
    STORE_SKILLS_MSG_FILL = 64,  // word 1 product, word 2 uint32_t[2] {chapter 0 count, count}
    STORE_SKILLS_CHILD_VIEW = 0,
    STORE_SKILLS_CHILD_NOTE = 1,
    STORE_SKILL_ROW_MSG_SET = 64,  // word 1: const StoreSkillEntry[2]
};
// The list's frame list of headers and rows.
FrameId StoreSkillListGetItems(FrameId list);
// A row's skills (left, right; 0 = empty cell); 0 for another frame.
uint32_t StoreSkillRowGet(FrameId row, uint32_t skills[2]);
