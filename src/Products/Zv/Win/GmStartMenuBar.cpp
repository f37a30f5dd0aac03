/*
 * Shows a button that opens a pop-up menu as its child frame and turns clicks, press-drag-releases
 * and dragged rows into notifications for the button's parent. Input climbs from row to menu to
 * bar, and the bar closes the menu before it tells its own parent. A press that began on the bar
 * travels the other way: the bar sends the menu a point, which the menu resolves to a row.
 * Creation, layout and hit testing walk one table, kOrder. The bar's place in its parent decides
 * which way the menu opens and how its margins and border are mirrored.
 */
#include "Products/Zv/Win/GmStartMenuBar.h"

#include <algorithm>
#include <utility>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmStartMenu.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Gm/GmStartMenuIcon.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t S = GM_START_MENU_SEPARATOR;
// Entries 0 to 16 appear once each, in four groups parted by three separators. The length must
// stay GM_START_MENU_ORDER_ROWS, the one thing that tells a caller of GmStartMenuOrder where the
// table ends.
constexpr uint32_t kOrder[GM_START_MENU_ORDER_ROWS] = {3,  12, 6, S, 16, 13, 14, 5, 4, S,
                                                       10, 11, 9, 8, S,  15, 2,  0, 7, 1};
constexpr uint32_t kFileBar = 143780, kFileBorder = 143778;
constexpr uint32_t kCaption = 0xFFF0F0F0u, kEnabled = 0xFFFFEAB8u, kDisabled = 0xFFA0A0A0u;
constexpr uint32_t kChildMenu = 0;
// Child ids inside a row. The key label exists only for an entry with a bound key, so code that
// fetches it must cope with 0.
constexpr uint32_t kRowIcon = 0, kRowLabel = 2, kRowKey = 3;
constexpr float kRowHeight = 24, kMinWidth = 180;
// The border lies behind the rows: the frame system keeps the caret's layer 7
// hidden on frames without focus, and the menu never takes focus.
constexpr uint32_t kBorderLayer = 0;

// Ids near the top of the unsigned range: n = 0 gives 0xFFFFFFF0, n = 2 gives 0xFFFFFFF2. They
// must not meet an entry number, because rows and separators are children of the same frame.
uint32_t pSeparatorId(uint32_t n) { return uint32_t(-16 + int32_t(n)); }

// The bar's four states, 128 x 27 cells on a 128 x 128 texture.
constexpr UiArtListFile kBarFiles[1] = {
    {0, UI_SKIN_BLEND_DEFAULT, 0, {128, 27}, {128, 128}, kFileBar, 4}};
// A function-local static, built at the first call and shared by all bars; ClassStart fills it and
// ClassStop releases it.
UiArtListSet<1>& pBarLists() {
    static UiArtListSet<1> l;
    return l;
}
HFrameImageList pBarList() { return pBarLists()[0]; }

// Sends the address of its own parameter, which is valid only until FrSendMsg returns.
void pSetColour(FrameId text, uint32_t colour) {
    FrSendMsg(text, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
}

// Whether the frame's centre lies right of / below its parent's middle.
void pSides(FrameId frame, bool* right, bool* low) {
    // Positions count y upward, so a small y is low in the parent. A bar of 84 x 21 at (10, 700)
    // in a parent of 1000 x 750 has its centre at (52, 710.5) and is neither right nor low. A
    // centre exactly in the middle is neither as well.
    FrPoint pos{};
    FrSize size{}, parent{};
    FrGetGeometry(frame, &pos, &size, &parent, nullptr);
    *right = pos.x + size.width / 2 > parent.width / 2;
    *low = pos.y + size.height / 2 < parent.height / 2;
}

// The menu's border rectangle, mirrored the way its margins are toward the bar.
void pBorderRect(FrameId bar, const float rect[4], float out[4]) {
    // Both rectangles hold left, bottom, right, top. For an upper bar on the right, {0, 0, 200,
    // 450} becomes {200, 0, 0, 450}: the same area, with its side edges exchanged.
    bool right = false, low = false;
    pSides(bar, &right, &low);
    // A rectangle given from its right (or upper) edge draws the art mirrored.
    out[0] = right ? rect[2] : rect[0];
    out[2] = right ? rect[0] : rect[2];
    out[1] = low ? rect[3] : rect[1];
    out[3] = low ? rect[1] : rect[3];
}

// ---- Row ----------------------------------------------------------------------------------

struct CStartMenuRow {
    FrameId frame;
    GmStartMenuDrag drag;
    uint32_t entry;

    void OnCreate(FrWord w) {
        // The word is the address of the creation parameter, not the parameter itself.
        entry = uint32_t(*reinterpret_cast<const FrWord*>(w));
        const FrameId icon = FrCreate(frame, GM_ICON_STYLE_NO_TIP | GM_ICON_STYLE_HAND | 0x300,
                                      kRowIcon, GmStartMenuIcon, entry, nullptr);
        // The icon keeps hover but gives up the left button, so press, click and drag are handled
        // by the row.
        FrSetMouseFlags(icon, FR_MOUSE_HOVER, FR_MOUSE_LEFT);
        const FrameId label = FrCreate(frame, 0x8B00, kRowLabel, CtlTextProc, 0, nullptr);
        // The texts leave the mouse to the row.
        FrSetMouseFlags(label, 0, ~0u);
        FrSetFont(label, 7);
        FrSendMsg(label, CTLTEXT_SETSTYLE, 16, 0);
        CtlTextSetText(label, GmStartMenuGetTitle(entry));
        // Usability picks the colours here. The row is created either way, and Choose makes its
        // own check when the entry is clicked.
        const bool usable = GmStartMenuIsEntryUsable(entry);
        pSetColour(label, usable ? kEnabled : kDisabled);
        // Preset so that an entry whose binding is not filled in counts as having no key and gets
        // no key label.
        uint32_t key = GM_START_MENU_NO_KEY;
        GmStartMenuGetBinding(entry, nullptr, &key);
        if (key < GM_START_MENU_NO_KEY) {
            const FrameId k = FrCreate(frame, 0x9300, kRowKey, CtlTextProc, 0, nullptr);
            FrSetMouseFlags(k, 0, ~0u);
            FrSetFont(k, 7);
            FrSendMsg(k, CTLTEXT_SETSTYLE, 16, 0);
            CtlTextSetText(k, ConstKeyGetName(key));
            if (!usable) pSetColour(k, kDisabled);
        }
    }

    // Reached both when the mouse passes over the row and through message 64, by which the menu
    // lights rows during a press-drag from the bar.
    void SetHot(uint32_t on) {
        if (const FrameId icon = FrGetChild(frame, kRowIcon))
            FrSendMsg(icon, GM_ICON_MSG_HIGHLIGHT, on, 0);
    }

    // Returns -1 for a row without a key label, which Measure tells apart from a label of width 0.
    float KeyWidth() const {
        const FrameId k = FrGetChild(frame, kRowKey);
        return k ? FrMeasure(k, FrSize{1000, kRowHeight}).width : -1;
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                const float W = m->clientWidth, H = m->clientHeight;
                FrSetPosition(FrGetChild(frame, kRowIcon), FrPoint{0, (H - 21) / 2},
                              FrSize{21, 21});
                const float kw = KeyWidth();
                float labelRight = W;
                if (const FrameId k = FrGetChild(frame, kRowKey)) {
                    // A key up to 26 wide is centred 13 units from the right edge, so short names
                    // line up in a column; a wider one ends 4 units from the edge. In a row 180
                    // wide, a key of 10 starts at 180 - 13 - 5 = 162 and a key of 40 at 136.
                    const float x = kw <= 26 ? W - 13 - kw / 2 : W - 4 - kw;
                    FrSetPosition(k, FrPoint{x, 0}, FrSize{kw, H});
                    labelRight = x;
                }
                // The label starts right of the icon and ends where the key begins; in too narrow
                // a row its width is held at 0.
                FrSetPosition(FrGetChild(frame, kRowLabel), FrPoint{28, 0},
                              FrSize{labelRight - 28 > 0 ? labelRight - 28 : 0, kRowHeight});
                break;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                const float lw = FrMeasure(FrGetChild(frame, kRowLabel), FrSize{1000, 24}).width;
                const float kw = KeyWidth();
                // Has to agree with the layout above. With a label of 100 and a key of 10 the row
                // asks for 28 + 100 + 30 = 158; layout then puts the key at 140 and leaves the
                // label 112. A key of 26 or more still leaves the label 4 units to spare.
                float width = 24 + lw + 4;
                if (kw >= 0) width += kw <= 26 ? 30 : kw + 8;
                m->size[0] = width;
                m->size[1] = kRowHeight;
                break;
            }
            case FR_MSG_MOUSE_OVER:
                SetHot(w ? 1 : 0);
                break;
            case FR_MSG_MOUSE_DOWN: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                // Clears the dragging flag too, or a drag made earlier would swallow the next
                // click.
                drag = GmStartMenuDrag{FrPoint{m->x, m->y}, 0};
                break;
            }
            case FR_MSG_MOUSE_UP:
                // A release that ends a drag must not also count as a click on the entry.
                if (!drag.dragging) FrNotifyParent(frame, 7, entry, 0);
                break;
            case FR_MSG_MOUSE_MOVE:
            case FR_MSG_DRAG_MOVE:
            case FR_MSG_DRAG_END: {
                FrPoint p{};
                if (!GmStartMenuIconDrag(frame, msg->msgId, w, &drag, 16, GM_DRAG_KIND_MENU_ENTRY,
                                         entry, &p))
                    break;
                // The point is in the row's own coordinates and lives on the stack, so the
                // receiver has to read it before it returns.
                const float xy[2] = {p.x, p.y};
                FrNotifyParent(frame, 6, entry, reinterpret_cast<FrWord>(xy));
                break;
            }
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == 64) SetHot(uint32_t(w));
    }
};

uint32_t pRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CStartMenuRow>::Proc(msg, w, l);
}

// ---- Menu ---------------------------------------------------------------------------------

struct CStartMenuList {
    FrameId frame;
    // The entry lit by SetHot, or GM_START_MENU_NONE. It follows the press-drag from the bar; a
    // row under a free mouse lights its own icon without changing this.
    uint32_t hot;
    // Separators created so far. It has to begin at 0, or their ids would not match the ones
    // EachChild counts out.
    uint32_t separators;

    template <class F>
    void EachChild(F f) {
        // Counts separators as OnCreate did, so the nth S of kOrder finds the nth divider. Entries
        // without a row are skipped, and f is called from the top of the menu downward.
        uint32_t sep = 0;
        for (uint32_t e : kOrder) {
            const uint32_t id = e == S ? pSeparatorId(sep++) : e;
            if (const FrameId c = FrGetChild(frame, id)) f(c, e);
        }
    }

    void OnCreate(FrWord) {
        hot = GM_START_MENU_NONE;
        for (uint32_t e : kOrder) {
            if (e == S) {
                // Separators are created whichever entries are offered, which keeps their
                // numbering in step with EachChild.
                FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, pSeparatorId(separators++), UiCtlDivider,
                         0, nullptr);
                continue;
            }
            // An entry that is not offered gets no row at all, whereas one that is offered but not
            // usable gets a row in the disabled colour.
            if (GmStartMenuIsEntryOffered(e))
                FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, e, pRowProc, e, nullptr);
        }
    }

    void SetHot(uint32_t entry) {
        if (entry == hot) return;
        // The old row is put out before the new one is lit. GM_START_MENU_NONE as the new entry
        // just clears the highlight.
        if (hot != GM_START_MENU_NONE)
            if (const FrameId old = FrGetChild(frame, hot)) FrSendMsg(old, 64, 0, 0);
        hot = entry;
        if (hot != GM_START_MENU_NONE)
            if (const FrameId now = FrGetChild(frame, hot)) FrSendMsg(now, 64, 1, 0);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                // As wide as the widest child, but at least 180; as high as all children together.
                // Seventeen rows of 24 alone take 408.
                float width = kMinWidth, height = 0;
                EachChild([&](FrameId c, uint32_t) {
                    const FrSize s = FrMeasure(c, FrSize{1000, 1000});
                    if (s.width > width) width = s.width;
                    height += s.height;
                });
                m->size[0] = width;
                m->size[1] = height;
                break;
            }
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                // As y grows upward, placing starts at the client height and works down: with a
                // height of 432 the first row lies at 408 and a second at 384.
                float top = m->clientHeight;
                EachChild([&](FrameId c, uint32_t) {
                    const float h = FrMeasure(c, FrSize{m->clientWidth, 1000}).height;
                    top -= h;
                    FrSetPosition(c, FrPoint{0, top}, FrSize{m->clientWidth, h});
                });
                break;
            }
            case FR_MSG_GET_MARGINS: {
                bool right = false, low = false;
                // Asks about the bar, not the menu, as Open and pBorderRect do. If these three
                // judged different frames, margins, border and placement could point to different
                // sides.
                pSides(FrGetParent(frame), &right, &low);
                FrameRect r{4, 10, 10, 24};  // left, bottom, right, top
                // The 24-unit margin has to face the bar. A menu opened downward has its top at 15
                // in the bar's coordinates, so its rows begin at 15 - 24 = -9, 9 units clear of
                // the bar. Opened upward, the swap leaves the same gap above it.
                if (right) std::swap(r.left, r.right);
                if (low) std::swap(r.bottom, r.top);
                *reinterpret_cast<FrameRect*>(l) = r;
                break;
            }
            case FR_MSG_PAINT: {
                const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
                if (!(info->layerMask & (1u << kBorderLayer))) break;
                char16_t name[16];
                FileMakeName(kFileBorder, name);
                const uint32_t tex[2] = {128, 128};
                float r[4];
                pBorderRect(FrGetParent(frame), info->frameRect, r);
                FrContentAddBorderThirds(frame, r, name, tex, UI_SKIN_BLEND_DEFAULT, 0,
                                         kBorderLayer, nullptr);
                break;
            }
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->code == 7) FrNotifyParent(frame, 7, n->word1, 0);
                if (n->code == 6 && n->word2) {
                    const auto* p = reinterpret_cast<const float*>(n->word2);
                    const FrPoint q = FrMapPoint(n->frame, FrPoint{p[0], p[1]}, frame);
                    // The entry travels inside the record as a float, which is exact for numbers
                    // this small, and the point is now in the menu's coordinates. The record is on
                    // the stack, so the bar must be done with it when the notification returns.
                    const float rec[3] = {float(n->word1), q.x, q.y};
                    FrNotifyParent(frame, 6, reinterpret_cast<FrWord>(rec), 0);
                }
                break;
            }
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        // The point is read before the message id is looked at, so the word has to be 0 or the
        // address of two floats whichever class message it comes with. Without a point there is no
        // row, and message 65 then clears the highlight.
        const auto* p = reinterpret_cast<const float*>(w);
        const uint32_t entry = p ? GmStartMenuHitTest(frame, p[0], p[1]) : GM_START_MENU_NONE;
        // A release over a row becomes the same notification 7 as a click. Over a separator or
        // outside the rows nothing is sent and the menu stays open.
        if (msg->msgId == 64 && entry != GM_START_MENU_NONE) FrNotifyParent(frame, 7, entry, 0);
        if (msg->msgId == 65) SetHot(entry);
    }
};

uint32_t pMenuProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CStartMenuList>::Proc(msg, w, l);
}

// ---- Bar ----------------------------------------------------------------------------------

struct CStartMenuBar {
    FrameId frame;
    FrPoint press;
    // Set once a press has moved far enough, cleared by the next press or the release. While it is
    // 0 a release does nothing, which lets a plain click leave the menu open.
    uint32_t dragged;
    // Read by both Paint and DrawCaption, so that art and caption agree on their sides.
    uint32_t mirrored;

    static void ClassQuery(FrameClassInfo* info) {
        *info->baseProc = UiCtlBtn;
        *info->style |= 0xE000;
        *info->baseCreateParam = 0;
    }
    static void ClassStart() {
        pBarLists().Take(kBarFiles, "GmStartMenu: the bar's image list is loaded twice");
    }
    static void ClassStop() { pBarLists().Release(); }

    void OnCreate(FrWord) {
        FrSetMouseFlags(frame, FR_MOUSE_DROP_TARGET, 0);
        FrSetFont(frame, 7);
        FrSendMsg(frame, CTLBTN_SETTEXT, reinterpret_cast<FrWord>(TextEncodeId(842)), 0);
    }

    FrameId Menu() const { return FrGetChild(frame, kChildMenu); }

    void Open() {
        // The menu has to exist before it can be placed, because its size comes from measuring the
        // rows it creates.
        const FrameId menu =
            FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, kChildMenu, pMenuProc, 0, nullptr);
        FrPoint pos{};
        FrSize size{}, parent{};
        FrGetGeometry(frame, &pos, &size, &parent, nullptr);
        // The measured size includes the menu's margins.
        const FrSize m = FrMeasure(menu, FrSize{1000, 1000});
        const float mw = m.width, mh = m.height;
        bool right = false, low = false;
        pSides(frame, &right, &low);
        // Upper half: the menu hangs below, its top 15 units above the bar's
        // bottom edge; lower half: it stands above, its bottom 15 units below
        // the bar's top edge.
        const float y = low ? size.height - 15 : 15 - mh;
        // On the right the two right edges line up: a menu 200 wide under a bar 84 wide gets x =
        // 84 - 200 = -116 in the bar's coordinates.
        const float x = right ? size.width - mw : 0;
        FrSetPosition(menu, FrPoint{x, y}, FrSize{mw, mh});
    }

    void Choose(uint32_t entry) {
        // A number beyond the entries or a disabled entry is ignored and the menu stays open.
        // Otherwise the menu closes before the parent is told; entry is a copy and outlives its
        // row.
        if (entry >= GM_START_MENU_ENTRIES || !GmStartMenuIsEntryEnabled(entry)) return;
        if (const FrameId menu = Menu()) FrDestroy(menu);
        FrNotifyParent(frame, 10, entry, 0);
    }

    void Paint(const FramePaintInfo* info) {
        if (!(info->layerMask & (1u << 4)) || !pBarList()) return;
        uint32_t pressed = 0;
        FrSendMsg(frame, CTLBTN_GETPRESSED, 0, reinterpret_cast<FrWord>(&pressed));
        const bool hot = FrIsMouseOver(frame) || FrHasFocus(frame);
        // Cell 0 is plain, 1 hot, 2 pressed or open, 3 both. An open menu keeps the pressed look
        // after the button is let go, so opening and closing must invalidate the bar.
        const uint32_t state = (pressed || Menu() ? 2 : 0) + (hot ? 1 : 0);
        // The art scales with the bar's height. At 84 x 21 the unit is 1, and the unmirrored quad
        // runs from x = 84 - 128 = -44 to 84 and from y = -3 to 24, the cell's full 27 units.
        const float unit = info->height / 21;
        const float w = 128 * unit;
        const float r[4] = {mirrored ? 0 : info->width - w, -3 * unit, mirrored ? w : info->width,
                            info->height + 3 * unit};
        // Mirrored, the art runs from the left edge; else it is flipped and
        // runs from the right edge.
        float uvSize[2], uvOrigin[2];
        HFrMaterial material = FrImageListGetImage(pBarList(), state, uvSize, uvOrigin);
        // Starting at the far end with a negative width flips the picture: origin 0 and size 1
        // become origin 1 and size -1.
        if (!mirrored) {
            uvOrigin[0] += uvSize[0];
            uvSize[0] = -uvSize[0];
        }
        FrContentAddQuad(frame, r, material, uvSize, uvOrigin, 4, nullptr);
        HandleClose(material);
    }

    // The caption: 9 units from the edge without art, s = min(22, room) on
    // the art's side. The message stops here: the skinned base would draw
    // the caption a second time in its own place.
    void DrawCaption(CtlDrawTextMsg* d) {
        if (d->flags & 1) return;
        const float full[4] = {d->rect[0], d->rect[1], d->rect[2], d->rect[3]};
        const float textWidth = FrMeasureText(frame, d->text, uint32_t(d->length), full, 64,
                                              FR_TEXT_FRAME_STYLE, 0, nullptr)
                                    .width;
        // In a rectangle 84 wide, a text of 40 leaves 35 and s is 22; a text of 60 leaves 15 and s
        // is 15. Beyond 75 s turns negative, and the rectangle reaches past the edge on the art's
        // side.
        const float s = std::min(22.0f, full[2] - 9 - textWidth);
        float r[4] = {full[0], full[1], full[2], full[3]};
        if (mirrored) {
            r[0] += s;
            r[2] -= 9;
        } else {
            r[0] += 9;
            r[2] -= s;
        }
        // Keeps the rectangle from turning inside out; at worst it is empty.
        if (r[2] < r[0]) r[2] = r[0];
        FrContentAddText(frame, d->text, uint32_t(d->length), r, 64, FR_TEXT_FRAME_STYLE,
                         d->styleFlags, kCaption, d->record, d->items, 6);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_PAINT:
                Paint(reinterpret_cast<const FramePaintInfo*>(w));
                break;
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                m->size[0] = 84;
                m->size[1] = 21;
                break;
            }
            case FR_MSG_RECT_CHANGED: {
                FrPoint pos{};
                FrSize size{}, parent{};
                FrGetGeometry(frame, &pos, &size, &parent, nullptr);
                // Goes by the bar's left edge, unlike pSides, which goes by its centre.
                const uint32_t m = parent.width / 2 > pos.x ? 1 : 0;
                if (m != mirrored) FrInvalidate(frame);
                mirrored = m;
                break;
            }
            case FR_MSG_MOUSE_DOWN: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                if (m->button != 0) break;
                press = FrPoint{m->x, m->y};
                dragged = 0;
                // The menu toggles on the press rather than the release, so the same press can
                // carry on into the menu as a drag.
                if (const FrameId menu = Menu())
                    FrDestroy(menu);
                else
                    Open();
                FrInvalidate(frame);
                break;
            }
            case FR_MSG_MOUSE_MOVE: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                const FrameId menu = Menu();
                if (!menu || !(m->buttons & 1)) break;
                const float dx = m->x - press.x, dy = m->y - press.y;
                // Below 4 units of movement the press is still a click: (3, 2) gives 13 and is
                // ignored, (4, 0) gives 16 and counts. Once dragged is set, moving back to the
                // start no longer stops the tracking.
                if (!dragged && dx * dx + dy * dy < 16) break;
                const FrPoint p = FrMapPoint(frame, FrPoint{m->x, m->y}, menu);
                const float xy[2] = {p.x, p.y};
                FrSendMsg(menu, 65, reinterpret_cast<FrWord>(xy), 0);
                dragged = 1;
                break;
            }
            case FR_MSG_MOUSE_UP: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                const FrameId menu = Menu();
                if (!menu || !dragged) break;
                const FrPoint p = FrMapPoint(frame, FrPoint{m->x, m->y}, menu);
                const float xy[2] = {p.x, p.y};
                // Cleared before the message goes out, because message 64 can lead to Choose,
                // which destroys the menu and notifies the parent.
                dragged = 0;
                FrSendMsg(menu, 64, reinterpret_cast<FrWord>(xy), 0);
                break;
            }
            case FR_MSG_DRAG_QUERY: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                // For other kinds of drag the result is left as it was.
                if (d->kind == GM_DRAG_KIND_MENU_ICON) *reinterpret_cast<uint32_t*>(d->result) = 9;
                break;
            }
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId != kChildMenu) break;
                if (n->code == 7) Choose(uint32_t(n->word1));
                if (n->code == 6 && n->word1) {
                    const auto* r = reinterpret_cast<const float*>(n->word1);
                    const FrameId parent = FrGetParent(frame);
                    // Mapped and copied while the menu still exists: n->frame is the menu, and r
                    // points into a record that belongs to its notification.
                    const FrPoint p = FrMapPoint(n->frame, FrPoint{r[1], r[2]}, parent);
                    const float rec[3] = {r[0], p.x, p.y};
                    if (const FrameId menu = Menu()) FrDestroy(menu);
                    FrNotifyParent(frame, 9, uint32_t(rec[0]), reinterpret_cast<FrWord>(rec + 1));
                }
                if (n->code == FR_NOTIFY_DESTROYED) {
                    FrSendMsg(frame, 65, 0, 0);
                    // The cell chosen by Paint depends on whether a menu exists, so its end calls
                    // for a redraw however it was closed.
                    FrInvalidate(frame);
                }
                break;
            }
            default:
                break;
        }
    }
};

}  // namespace

uint32_t GmStartMenu(FrameMsg* msg, FrWord w, FrWord l) {
    // This message bypasses CtlInstance, so the test for an instance is made here; without one the
    // message goes on to Proc like the others.
    if (msg->msgId == CTLBTN_DRAWTEXT && w && msg->instance && *msg->instance) {
        CtlInstanceGet<CStartMenuBar>(msg)->DrawCaption(reinterpret_cast<CtlDrawTextMsg*>(w));
        return 0;
    }
    const uint32_t r = CtlInstance<CStartMenuBar>::Proc(msg, w, l);
    // The bar has no margins, whatever the skinned button base answers: the
    // menu hangs from its own edges.
    if (msg->msgId == FR_MSG_GET_MARGINS && l)
        *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 0, 0, 0};
    return r;
}

const uint32_t* GmStartMenuOrder() { return kOrder; }

FrameId GmStartMenuGetMenu(FrameId bar) { return FrGetChild(bar, kChildMenu); }

uint32_t GmStartMenuHitTest(FrameId menu, float x, float y) {
    for (uint32_t e : kOrder) {
        if (e == S) continue;
        const FrameId row = FrGetChild(menu, e);
        // Entries that were not offered have no row, and a hidden row cannot be hit.
        if (!row || !FrIsShown(row)) continue;
        FrPoint pos{};
        FrSize size{};
        FrGetGeometry(row, &pos, &size, nullptr, nullptr);
        // The lower bounds are inclusive and the upper ones exclusive, so an edge shared by two
        // rows belongs to one: with rows at 384 and 408, each 24 high, y = 408 hits the upper row.
        if (pos.x <= x && x < pos.x + size.width && pos.y <= y && y < pos.y + size.height) return e;
    }
    return GM_START_MENU_NONE;
}
