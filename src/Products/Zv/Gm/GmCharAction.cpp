/*
 * Runs a button that opens a menu of actions, and the lines of that menu. A press creates the menu
 * as child 0 with one line per offered kind, and the layout step then sizes and places it. A
 * choice comes back in one of two ways: a clicked line notifies the list, which passes it on to
 * the button, or the button itself finds the line under the pointer when a drag ends. Both ways
 * send the button's parent the same code with the kind. The menu's existence is the only record of
 * its being open, and the lines' child ids are the action kinds.
 */
#include "Products/Zv/Gm/GmCharAction.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

namespace {

// Indexed by action kind. Each label is formatted with the character's name as its string
// parameter.
constexpr uint32_t kLabels[GM_CHAR_ACTION_KINDS] = {443, 439, 440, 441, 442};
constexpr uint32_t kMenuStyle = 0x1028, kLineTextStyle = 0x8280, kLineTextFont = 16;
constexpr uint32_t kColourLit = 0xFFFFEAB8u, kColourNormal = 0xFFF0F0F0u;
constexpr uint32_t kLayerHighlight = 5;
// A squared distance, compared without a root: the pointer must move at least 4 units.
constexpr float kDragDistance2 = 16;

// ---- Menu line -------------------------------------------------------------------------

struct CCharActionLine {
    FrameId frame;
    uint32_t flags = 0;  // bit 0: highlighted

    // w is the address of a word that holds the address of the create record.
    void OnCreate(FrWord w) {
        const auto* c =
            w ? reinterpret_cast<const GmCharActionLineCreate*>(*reinterpret_cast<const FrWord*>(w))
              : nullptr;
        ASSERTMSG(c && c->kind < GM_CHAR_ACTION_KINDS, "GmCharActionLine: action kind past 4");
        // The range is tested again after the assertion, so that a bad kind can't index past
        // kLabels if execution goes on. Such a line gets no text child.
        if (!c || c->kind >= GM_CHAR_ACTION_KINDS) return;
        const FrameId text = FrCreate(frame, kLineTextStyle, 0, CtlTextProc, 0, nullptr);
        CtlTextSetText(text, TextEncodeFmt(kLabels[c->kind], TEXT_PARAM_STR1,
                                           c->name ? c->name : u"", TEXT_PARAM_END));
        FrSendMsg(text, CTLTEXT_SETSTYLE, kLineTextFont, 0);
        // Needs the text child to exist, as Colour looks it up by id.
        Colour();
    }

    void Colour() {
        const uint32_t c = (flags & 1) ? kColourLit : kColourNormal;
        if (const FrameId text = FrGetChild(frame, 0))
            FrSendMsg(text, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&c), 0);
    }

    void Highlight(bool on) {
        const uint32_t f = on ? 1u : 0u;
        // Repeated calls with the same state stop here, without recolouring or repainting the
        // line.
        if ((flags & 1) == f) return;
        flags = (flags & ~1u) | f;
        Colour();
        FrInvalidate(frame);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case FR_MSG_PAINT: {
                const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
                // Painting comes with a mask of layers; the highlight is drawn only when bit 5
                // (0x20) is among them.
                if (p && (p->layerMask & (1u << kLayerHighlight))) {
                    const float r[4] = {0, 0, p->width, p->height};
                    UiArtDrawHighlight(frame, r, kLayerHighlight, 0, flags & 1, nullptr);
                }
                break;
            }
            case FR_MSG_GET_MARGINS:
                // Left 1, top 2... in the frame system's order {left, bottom, right, top}.
                if (l) *reinterpret_cast<FrameRect*>(l) = FrameRect{1, 2, 1, 0};
                break;
            // The highlight has two sources, the pointer over the line and the button's message
            // during a drag. Both go through Highlight and share one bit, so the last one to speak
            // decides.
            case FR_MSG_MOUSE_OVER:
                Highlight(w != 0);
                break;
            case FR_MSG_MOUSE_UP: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                // Goes to the list, whose own notice then reaches the button with this line's
                // child id, the kind.
                if (m && m->button == 0) FrNotifyParent(frame, FR_NOTIFY_ACTIVATED, 0, 0);
                break;
            }
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                if (const FrameId text = FrGetChild(frame, 0); text && m)
                    FrSetPosition(text, FrPoint{0, 0}, FrSize{m->clientWidth, m->clientHeight});
                break;
            }
            case FR_MSG_MEASURE:
                CtlMeasureAsChild0(frame, reinterpret_cast<const FrameMeasureMsg*>(w));
                break;
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == GM_CHAR_ACTION_LINE_HIGHLIGHT) Highlight(w != 0);
    }
};

// ---- Action frame ----------------------------------------------------------------------

struct CCharAction {
    FrameId frame;
    // The kind whose line the drag has lit. GM_CHAR_ACTION_NONE is 5, one past the last kind, so
    // it can't match a line.
    uint32_t hot = GM_CHAR_ACTION_NONE;
    uint32_t mask = 0;
    FrPoint press{0, 0};
    // Set once the pointer has moved far enough and kept until the next press, even if the pointer
    // returns to where it started.
    uint32_t dragged = 0;
    // An own copy with room for the terminator, since the menu may be opened long after the create
    // record is gone.
    char16_t name[GM_CHAR_ACTION_NAME_CHARS + 1] = {};

    // Makes the frame a UiCtlBtn underneath. Each field of the query is an optional output, hence
    // the separate null tests.
    static void ClassQuery(FrameClassInfo* info) {
        if (info->baseProc) *info->baseProc = UiCtlBtn;
        if (info->style) {
            *info->style |= 0xE000;
            if (!info->parent) *info->style |= 2;
        }
        // The create parameter is the action record, not a button text.
        if (info->baseCreateParam) *info->baseCreateParam = 0;
    }

    void OnCreate(FrWord w) {
        const auto* c =
            w ? reinterpret_cast<const GmCharActionCreate*>(*reinterpret_cast<const FrWord*>(w))
              : nullptr;
        // With no record the mask stays 0, and Open then does nothing.
        if (!c) return;
        mask = c->mask;
        if (c->name) {
            // Stops at the terminator or at 19 characters: a name of 25 keeps its first 19, and
            // name[19] becomes 0.
            uint32_t n = 0;
            while (n < GM_CHAR_ACTION_NAME_CHARS && c->name[n]) ++n;
            std::memcpy(name, c->name, n * sizeof(char16_t));
            name[n] = 0;
        }
    }

    FrameId Menu() const { return FrGetChild(frame, GM_CHAR_ACTION_CHILD_MENU); }

    void Open() {
        // Only bits 0 to 4 name actions. A mask of 0x05 offers kinds 0 and 2, while 0x20 alone
        // opens no menu.
        if (!(mask & 0x1F)) return;
        const FrameId menu =
            FrCreate(frame, kMenuStyle, GM_CHAR_ACTION_CHILD_MENU, CtlFrameListProc, 0, nullptr);
        FrPushHandler(menu, UiCtlTip, 0);
        for (uint32_t kind = 0; kind < GM_CHAR_ACTION_KINDS; ++kind) {
            if (!(mask & (1u << kind))) continue;
            // The line record lives for one pass of the loop, but the name it points to is the
            // button's own copy. The item's id is the kind, on which HitTest, SetHot and the click
            // notice depend.
            const GmCharActionLineCreate line{kind, name};
            const CtlFrameListAddItem add{0, kind, GmCharActionLine,
                                          reinterpret_cast<FrWord>(&line)};
            FrSendMsg(menu, CTLFRAMELIST_ADDITEM, reinterpret_cast<FrWord>(&add), 0);
        }
        // A kind left over from an earlier menu would make SetHot return early and leave that line
        // unlit in the new one.
        hot = GM_CHAR_ACTION_NONE;
        // The menu gets its size and place in the layout step that this asks for.
        FrInvalidateLayout(frame);
    }

    // The kind of the menu line under a point of the frame, or none.
    uint32_t HitTest(FrPoint p) const {
        const FrameId menu = Menu();
        if (!menu) return GM_CHAR_ACTION_NONE;
        const FrPoint at = FrMapPoint(frame, p, menu);
        // The lines stand in kind order from the first.
        for (uint32_t kind = 0; kind < GM_CHAR_ACTION_KINDS; ++kind) {
            const FrameId item = FrGetChild(menu, kind);
            // Kinds outside the mask have no line and are passed over.
            if (!item) continue;
            FrPoint pos{};
            FrSize size{};
            FrGetGeometry(item, &pos, &size, nullptr, nullptr);
            // The left and lower edges count as inside, the right and upper ones don't, so a point
            // on the border of two touching lines belongs to one of them only.
            if (pos.x <= at.x && at.x < pos.x + size.width && pos.y <= at.y &&
                at.y < pos.y + size.height)
                return kind;
        }
        return GM_CHAR_ACTION_NONE;
    }

    void SetHot(uint32_t kind) {
        if (kind == hot) return;
        const FrameId menu = Menu();
        // The old line must be dimmed before hot changes, since hot is what finds it. Moving off
        // the lines passes the none value, which dims the old line and lights no other.
        if (menu && hot != GM_CHAR_ACTION_NONE)
            if (const FrameId old = FrGetChild(menu, hot))
                FrSendMsg(old, GM_CHAR_ACTION_LINE_HIGHLIGHT, 0, 0);
        hot = kind;
        if (menu && hot != GM_CHAR_ACTION_NONE)
            if (const FrameId line = FrGetChild(menu, hot))
                FrSendMsg(line, GM_CHAR_ACTION_LINE_HIGHLIGHT, 1, 0);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_MOUSE_DOWN: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                if (!m || m->button != 0) break;
                // The press toggles the menu. The press point and drag flag are reset either way,
                // so each press starts afresh.
                if (const FrameId menu = Menu())
                    FrDestroy(menu);
                else
                    Open();
                press = FrPoint{m->x, m->y};
                dragged = 0;
                break;
            }
            case FR_MSG_MOUSE_MOVE: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                // A drag counts only with button 0 held and the menu open.
                if (!m || !(m->buttons & 1) || !Menu()) break;
                const float dx = m->x - press.x, dy = m->y - press.y;
                // A move of (3, 2) gives 13 and is ignored as a shaky click; (4, 0) gives 16 and
                // starts the drag. After that the distance no longer matters.
                if (!dragged && dx * dx + dy * dy < kDragDistance2) break;
                SetHot(HitTest(FrPoint{m->x, m->y}));
                dragged = 1;
                break;
            }
            case FR_MSG_MOUSE_UP: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                // A release without a drag is ignored, which leaves the menu open for a click on a
                // line.
                if (!m || m->button != 0 || !dragged) break;
                // Tested again at the release point instead of trusting hot, which dates from the
                // last move.
                const uint32_t kind = HitTest(FrPoint{m->x, m->y});
                if (kind != GM_CHAR_ACTION_NONE)
                    FrNotifyParent(frame, GM_CHAR_ACTION_NOTIFY_CHOSEN, kind, 0);
                break;
            }
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (!n || n->childId != GM_CHAR_ACTION_CHILD_MENU) break;
                if (n->code == CTLFRAMELIST_NOTIFY_ITEM) {
                    const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                    // Other notices from the lines also arrive under this code, so the inner code
                    // and the child id are both checked.
                    if (item && item->code == FR_NOTIFY_ACTIVATED &&
                        item->childId < GM_CHAR_ACTION_KINDS) {
                        // The parent hears of the choice before the menu is destroyed.
                        FrNotifyParent(frame, GM_CHAR_ACTION_NOTIFY_CHOSEN, item->childId, 0);
                        FrDestroy(n->frame);
                    }
                } else if (n->code == FR_NOTIFY_DESTROYED) {
                    // Turns the menu's destruction into a message to the button itself, after a
                    // choice and after a closing press alike.
                    FrSendMsg(frame, GM_CHAR_ACTION_MSG_CLOSED, 0, 0);
                }
                break;
            }
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                const FrameId menu = Menu();
                if (!menu || !m) break;
                // Measured without limits and placed directly above the frame
                // (y grows upward), left edges aligned; the menu is a top-level
                // frame, placed in screen units.
                const FrSize size = FrMeasure(menu, FrSize{1e9f, 1e9f});
                FrSetPosition(menu, FrMapPoint(frame, FrPoint{0, m->clientHeight}, 0), size);
                break;
            }
            default:
                break;
        }
    }
};

}  // namespace

uint32_t GmCharActionLabel(uint32_t kind) {
    ASSERTMSG(kind < GM_CHAR_ACTION_KINDS, "GmCharAction: action kind past 4");
    // A kind out of range falls back to the label of kind 0 if execution passes the assertion.
    return kLabels[kind < GM_CHAR_ACTION_KINDS ? kind : 0];
}

uint32_t GmCharAction(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CCharAction>::Proc(msg, w, l);
}

uint32_t GmCharActionLine(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CCharActionLine>::Proc(msg, w, l);
}
