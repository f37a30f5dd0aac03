/*
 * Draws a start-menu entry as a button picture and carries it through a drag to its drop.
 * GmStartMenuIcon answers two messages itself and passes the rest to the frame's CStartMenuIcon,
 * which hands moves and drag messages to GmStartMenuIconDrag and turns the answer into a
 * notification to the parent. Icons and drag picture draw from one shared image list, taken in
 * OnCreate and released in the destructor, so the drag picture needs a live icon to have cells to
 * show. A press has to be recorded before a move can be measured against it.
 */
#include "Products/Zv/Gm/GmStartMenuIcon.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Products/Zv/Gm/GmStartMenu.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiTip.h"

namespace {

// Indexed by entry, so the order must follow the entries. A picture's cells start at picture x 4:
// entry 2 has picture 3 and so cells 12 to 15. The highest picture, 17, ends at cell 71, the last
// of the 72 in kIconFiles. Entries 13 and 14 share picture 13.
constexpr uint32_t kPictures[GM_START_MENU_ENTRIES] = {2,  0,  3,  9,  8,  7,  17, 1, 6,
                                                       12, 14, 15, 11, 13, 13, 5,  10};
constexpr uint32_t kFileIcons = 143781, kFileArrow = 8957, kFileHand = 134684;
constexpr uint32_t kFileNamedCursor = 89820, kFileAccepted = 9075;
constexpr uint32_t kLayer = 5;
constexpr uint32_t kDragStageOp = 7, kDragStageArg = 18, kDragMaterialFlags = 992, kDragBlend = 9;
constexpr uint32_t kDragColour = 0x80808080;
constexpr float kDragExtent = 0.875f;

// The entry pictures, four 24 x 24 cells an entry on a 256 x 256 texture.
constexpr UiArtListFile kIconFiles[1] = {
    {0, UI_SKIN_BLEND_DEFAULT, 0, {24, 24}, {256, 256}, kFileIcons, 72}};
// The set is built at the first call, so it does not depend on the construction order of other
// statics.
UiArtListSet<1>& pList() {
    static UiArtListSet<1> l;
    return l;
}

void pAddRef() { pList().Take(kIconFiles); }

// Pairs with pAddRef: an extra or missing call would upset the count that GmStartMenuIconListRefs
// reports.
void pRelease() { pList().Release("GmStartMenuIcon: the image list is closed with no icon"); }

// The cursor image is set by name, so the file number is turned into one first; x and y are the
// hotspot within the image.
void pCursorImage(FrameId frame, uint32_t file, uint32_t x, uint32_t y) {
    char16_t name[16];
    FileMakeName(file, name);
    FrSetCursorImage(frame, name, FrCursorHotspot{x, y});
}

// The drag picture: the entry's idle cell, its texture extent scaled by
// 0.875, drawn half bright and half transparent (0x80808080) over the cursor frame.
uint32_t pDragPictureProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT) {
        const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
        // Draws only in the pass for layer 5, and only while the list has been loaded; otherwise
        // just the default handling below runs.
        if ((info->layerMask & (1u << kLayer)) && pList()[0]) {
            float uvSize[2] = {}, uvOrigin[2] = {};
            // The entry comes from the frame's user data, which GmStartMenuIconShowDragPicture
            // sets. Adding nothing to picture x 4 selects the idle cell.
            const uint32_t cell = kPictures[FrGetUserData(msg->frameId)] * 4;
            const HFrTexture texture = FrImageListGetUv(pList()[0], cell, uvSize, uvOrigin);
            const uint32_t op = kDragStageOp, arg = kDragStageArg;
            const HFrMaterial material = texture
                                             ? GrMatCreate(1, &texture, &op, &arg, nullptr, nullptr,
                                                           kDragMaterialFlags, kDragBlend)
                                             : nullptr;
            // Each handle is closed once the next step has used it: the texture after the
            // material, the material after the quad, the model after its colour. A step that
            // yields null ends the chain without drawing further.
            if (texture) HandleClose(texture);
            if (material) {
                const float r[4] = {0, 0, info->width, info->height};
                // 0.875 of a 24-unit cell is 21 units, so the quad shows 21 x 21 units of the cell
                // from its origin.
                const float extent[2] = {uvSize[0] * kDragExtent, uvSize[1] * kDragExtent};
                HFrModel model = nullptr;
                FrContentAddQuad(msg->frameId, r, material, extent, uvOrigin, kLayer, &model);
                HandleClose(material);
                if (model) {
                    GrModelSetColor(model, &kDragColour);
                    HandleClose(model);
                }
            }
        }
    }
    return FrDefProc(msg, w, l);
}

struct CStartMenuIcon {
    FrameId frame;
    // Kept between messages: the press fills it, and the moves and the drag's end read and change
    // it.
    GmStartMenuDrag drag;
    // Set from outside by GM_ICON_MSG_HIGHLIGHT, and makes the icon look hovered without the mouse
    // or the focus.
    uint32_t highlighted;
    uint32_t baseCell;
    uint32_t entry;

    static void ClassQuery(FrameClassInfo* info) {
        *info->baseProc = UiCtlBtn;
        *info->style |= 0x8000;
        // The create parameter is the entry, not the button's text.
        *info->baseCreateParam = 0;
    }

    void OnCreate(FrWord w) {
        entry = uint32_t(*reinterpret_cast<const FrWord*>(w));
        // Checked before kPictures is indexed and before the title is looked up, as both need an
        // entry below 17.
        ASSERTMSG(entry < GM_START_MENU_ENTRIES, "GmStartMenuIcon: an entry out of range");
        FrSetMouseFlags(frame, FR_MOUSE_DROP_TARGET, 0);
        pAddRef();
        baseCell = kPictures[entry] * 4;
        FrInvalidate(frame);
        if (!FrTestStyle(frame, GM_ICON_STYLE_NO_TIP)) {
            const EncodedText label = GmStartMenuGetTitle(entry);
            // The size is in bytes and counts the terminating zero: a label of 5 characters gives
            // (5 + 1) x 2 = 12.
            FrSetTip(frame, 0, UiTipText, label, (StrLenW(label) + 1) * sizeof(char16_t));
        }
    }

    ~CStartMenuIcon() { pRelease(); }

    bool Hot() const { return FrIsMouseOver(frame) || FrHasFocus(frame) || highlighted; }

    void Paint(const FramePaintInfo* info) {
        if (!(info->layerMask & (1u << kLayer)) || !pList()[0]) return;
        uint32_t pressed = 0;
        FrSendMsg(frame, CTLBTN_GETPRESSED, 0, reinterpret_cast<FrWord>(&pressed));
        // Adds up to the cell within the picture: 0 idle, 1 hot, 2 pressed, 3 both. For entry 2
        // (base cell 12) a pressed and hot icon shows cell 15.
        const uint32_t state = (pressed ? 2 : 0) + (Hot() ? 1 : 0);
        // The cell is drawn larger than the frame: at 24 x 24 the rectangle runs from 0 to about
        // 27.4 across and from -3 to 24 in height. That leaves about 21 of the cell's 24 units
        // inside the frame's width, the share the drag picture takes with kDragExtent.
        const float r[4] = {0, -3, info->width * 8 / 7, info->height};
        FrContentAddImage(frame, r, pList()[0], baseCell + state, kLayer, nullptr);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case FR_MSG_PAINT:
                Paint(reinterpret_cast<const FramePaintInfo*>(w));
                break;
            case FR_MSG_MOUSE_DOWN: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                if (m->button != 0) break;
                // A press of the first button starts afresh, with the dragging flag cleared; other
                // buttons leave the recorded press alone.
                drag = GmStartMenuDrag{FrPoint{m->x, m->y}, 0};
                break;
            }
            case FR_MSG_MOUSE_OVER: {
                const uint32_t over = w ? 1 : 0;
                if (FrTestStyle(frame, GM_ICON_STYLE_HAND)) {
                    if (over)
                        pCursorImage(frame, kFileHand, 7, 14);
                    else
                        pCursorImage(frame, kFileArrow, 0, 0);
                }
                FrInvalidate(frame);
                FrNotifyParent(frame, 10, over, 0);
                break;
            }
            case FR_MSG_MOUSE_MOVE:
            case FR_MSG_DRAG_MOVE:
            case FR_MSG_DRAG_END: {
                FrPoint p{};
                const FrWord answer =
                    GmStartMenuIconDrag(frame, msg->msgId, w, &drag, float(GM_ICON_DRAG_DISTANCE2),
                                        GM_DRAG_KIND_MENU_ICON, entry, &p);
                if (answer == 10) {
                    // The point lives on this stack frame, so the parent has to read it while it
                    // handles the notification.
                    const float xy[2] = {p.x, p.y};
                    FrNotifyParent(frame, 11, reinterpret_cast<FrWord>(xy), 0);
                } else if (answer == 9) {
                    FrNotifyParent(frame, 9, 0, 0);
                }
                break;
            }
            case FR_MSG_DRAG_QUERY: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                // Another shortcut dragged over this icon is answered with 10, as a place that
                // takes icons. Other kinds leave the result as it was. Here the result field is an
                // address to write to, while in the drag-move and drag-end messages it holds the
                // answer itself.
                if (d->kind == GM_DRAG_KIND_MENU_ICON) *reinterpret_cast<uint32_t*>(d->result) = 10;
                break;
            }
            case FR_MSG_RECT_CHANGED: {
                const FrameId parent = FrGetParent(frame);
                FrPoint pos{};
                FrSize s{}, ps{};
                FrGetGeometry(frame, &pos, &s, &ps, nullptr);
                // The tip's placement follows the icon's place in its parent, the second value
                // being the first with its vertical bit swapped. In an 800 x 600 parent an icon at
                // (700, 500) gives h = 4 and, as 524 is at least 300, upper: the values are 12 and
                // 5.
                const uint32_t h = pos.x <= ps.width / 2 ? 2 : 4;
                const bool upper = pos.y + s.height >= ps.height / 2;
                if (parent)
                    FrSetTipPlacement(frame, upper ? (h | 8) : (h | 1), upper ? (h | 1) : (h | 8),
                                      FrPoint{0, 0});
                break;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                m->size[0] = 24;
                m->size[1] = 24;
                break;
            }
            default:
                break;
        }
        (void)l;
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        if (msg->msgId == GM_ICON_MSG_HIGHLIGHT) {
            highlighted = w ? 1 : 0;
            FrInvalidate(frame);
        } else if (msg->msgId == GM_ICON_MSG_DRAG_PICTURE) {
            GmStartMenuIconShowDragPicture(entry);
            // The sender's FrameId is set to 0, so it receives no frame from this message.
            if (l) *reinterpret_cast<FrameId*>(l) = 0;
        }
    }
};

}  // namespace

uint32_t GmStartMenuIcon(FrameMsg* msg, FrWord w, FrWord l) {
    // The icon draws its own picture: the button base neither paints its
    // background parts (message 1) nor keeps margins (message 13).
    if (msg->msgId == FR_MSG_PAINT_RECT) return 0;
    if (msg->msgId == FR_MSG_GET_MARGINS) {
        if (l) *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 0, 0, 0};
        return 0;
    }
    return CtlInstance<CStartMenuIcon>::Proc(msg, w, l);
}

uint32_t GmStartMenuIconPicture(uint32_t entry) {
    ASSERTMSG(entry < GM_START_MENU_ENTRIES, "GmStartMenuIcon: an entry out of range");
    return kPictures[entry];
}

uint32_t GmStartMenuIconListRefs() { return pList().users; }

void GmStartMenuIconShowDragPicture(uint32_t entry) {
    const FrameId f = FrCreateCursorFrame(0, pDragPictureProc, 0, FrSize{24, 24}, FrPoint{12, 12});
    // The entry is stored after creation because the create call here has no place for it; without
    // a frame there is nothing to store.
    if (f) FrSetUserData(f, entry);
}

FrWord GmStartMenuIconDrag(FrameId frame, uint32_t msgId, FrWord w, GmStartMenuDrag* drag,
                           float minDistance2, uint32_t kind, uint32_t entry, FrPoint* drop) {
    switch (msgId) {
        case FR_MSG_MOUSE_MOVE: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // Moves without the first button held do nothing, and the flag stops later moves of
            // the same drag from starting it again.
            if (!(m->buttons & 1) || drag->dragging) return 0;
            const float dx = m->x - drag->press.x, dy = m->y - drag->press.y;
            // Compares squares and so needs no root. With a limit of 64, a move of (6, 5) gives 61
            // and waits, while (6, 6) gives 72 and starts the drag.
            if (dx * dx + dy * dy < minDistance2) return 0;
            GmStartMenuIconShowDragPicture(entry);
            // Set before FrDragStart, so a move handled during that call returns at the check
            // above.
            drag->dragging = 1;
            FrDragStart(frame, 0, 0, kind, &entry, sizeof entry);
            return 0;
        }
        case FR_MSG_DRAG_MOVE: {
            const FrWord answer = reinterpret_cast<const FrameDragMsg*>(w)->result;
            // A refusal sets both an image and a named cursor; answers other than 0, 9 and 10
            // leave the cursor as it is.
            if (answer == 0) {
                pCursorImage(frame, kFileArrow, 0, 0);
                char16_t name[16];
                FileMakeName(kFileNamedCursor, name);
                FrSetCursorName(frame, name);
            } else if (answer == 9 || answer == 10) {
                pCursorImage(frame, kFileAccepted, 0, 0);
            }
            return 0;
        }
        case FR_MSG_DRAG_END: {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            // The picture, cursor and flag are reset whatever the answer, so a refused drop also
            // leaves the icon ready for a new drag.
            FrCloseCursorFrame();
            FrClearCursor(frame);
            drag->dragging = 0;
            // For a refused drop the output is left unwritten, so callers must look at the answer
            // before reading it. The 12 units are half the picture's size.
            if (d->result != 0)
                *drop = FrMapPoint(frame, FrPoint{d->x - 12, d->y + 12}, FrGetParent(frame));
            return d->result;
        }
        default:
            return 0;
    }
}
