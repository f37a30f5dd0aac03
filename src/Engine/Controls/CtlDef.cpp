/*
 * Gives controls their shared behaviour: CtlDefProc handles Tab, focus by mouse and part 0 of
 * painting, with CtlSolidRectProc as its base, while CtlDefGroupProc passes focus and enable
 * changes down to the frames inside a group. Tab and the group's focus hand-over both run through
 * CtlFindTabStop, which walks the frame tree in creation order and knows controls and groups by
 * their handlers. CtlTextStore keeps the encoded words and the decoded string in one array, and
 * start tells which stage the text is in.
 */
#include "Engine/Controls/CtlDef.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"

namespace {

// Whether an ancestor of frame (not frame itself) holds the group procedure.
bool pInGroup(FrameId frame) {
    for (FrameId p = FrGetParent(frame); p; p = FrGetParent(p))
        if (FrHasHandler(p, CtlDefGroupProc)) return true;
    return false;
}

// Outcome of testing one subtree: None lets the walk go on, Focused means the focus was moved, and
// Start means the walk came back to where it began.
enum class Found { None, Focused, Start };

// Children first in the chosen order, then the frame itself.
Found pTestSubtree(FrameId frame, FrameId start, bool forward) {
    // Tested before the children, so coming round to start ends the search without entering its
    // subtree.
    if (frame == start) return Found::Start;
    FrameId c = FrGetRelative(frame, forward ? FR_REL_FIRST_CREATED : FR_REL_LAST_CREATED, 0);
    while (c) {
        Found f = pTestSubtree(c, start, forward);
        if (f != Found::None) return f;
        c = FrGetRelative(c, forward ? FR_REL_NEXT_CREATED : FR_REL_PREV_CREATED, c);
    }
    if (FrHasHandler(frame, CtlDefProc) && FrIsEnabledInTree(frame) && FrIsShown(frame) &&
        FrTestStyle(frame, CTL_STYLE_TABSTOP)) {
        FrSetFocus(frame);
        return Found::Focused;
    }
    return Found::None;
}

// Sets the state on all descendants except top-level children, whose whole subtree is left as it
// is.
void pEnableTree(FrameId parent, uint32_t enable) {
    for (FrameId c = FrGetRelative(parent, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(c, FR_REL_NEXT_CREATED, c)) {
        if (FrTestStyle(c, FRAME_STYLE_TOPLEVEL)) continue;
        FrEnable(c, enable);
        pEnableTree(c, enable);
    }
}

// The first child is the starting point with its own subtree included. The walk wraps inside the
// group and ends on meeting that child again; a group without children is left alone.
void pFocusFirstInside(FrameId group) {
    FrameId first = FrGetRelative(group, FR_REL_FIRST_CREATED, 0);
    if (first) CtlFindTabStop(first, true, false);
}

}  // namespace

// Tries the siblings beyond start, then climbs to the parent and tries its siblings, until the
// parent is a group; there it wraps to the other end. In a group with children A, B, C, going
// forward from C tries A, then B, and returns 0 on reaching C. With no group above, the climb ends
// at the root with 0.
FrameId CtlFindTabStop(FrameId start, bool forward, bool skipOwn) {
    if (!skipOwn) {
        // The start is tested alone: the search ends only when it comes back.
        FrameId c = FrGetRelative(start, forward ? FR_REL_FIRST_CREATED : FR_REL_LAST_CREATED, 0);
        for (; c; c = FrGetRelative(c, forward ? FR_REL_NEXT_CREATED : FR_REL_PREV_CREATED, c)) {
            Found f = pTestSubtree(c, start, forward);
            // pTestSubtree does not say which frame took the focus, so it is read back.
            if (f == Found::Focused) return FrGetFocus();
            if (f == Found::Start) return 0;
        }
        if (FrHasHandler(start, CtlDefProc) && FrIsEnabledInTree(start) && FrIsShown(start) &&
            FrTestStyle(start, CTL_STYLE_TABSTOP)) {
            FrSetFocus(start);
            return start;
        }
    }
    FrameId current = start;
    for (;;) {
        FrameId parent = FrGetParent(current);
        if (!parent) return 0;
        FrameId next =
            FrGetRelative(current, forward ? FR_REL_NEXT_CREATED : FR_REL_PREV_CREATED, current);
        if (!next) {
            if (!FrHasHandler(parent, CtlDefGroupProc)) {
                current = parent;
                continue;
            }
            next = FrGetRelative(parent, forward ? FR_REL_FIRST_CREATED : FR_REL_LAST_CREATED, 0);
        }
        Found f = pTestSubtree(next, start, forward);
        if (f == Found::Focused) return FrGetFocus();
        if (f == Found::Start) return 0;
        current = next;
    }
}

void CtlPaintSolidRect(FrameId frame, const float rect[4], uint8_t r, uint8_t g, uint8_t b,
                       uint8_t a, uint32_t layer, HFrModel* out) {
    const uint8_t bgra[4] = {b, g, r, a};
    HFrMaterial material = GrMatCreateSolidColor(bgra, 0x3E0, 0);
    const float uvSize[2] = {1, 1};
    const float uvOrigin[2] = {0, 0};
    FrContentAddQuad(frame, rect, material, uvSize, uvOrigin, layer, out);
    HandleCloseSafe(material);
}

uint32_t CtlSolidRectProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT_RECT) {
        // Packed as 0xAARRGGBB, one per layer: layer 1 gives grey 32 at alpha 255, layer 8 black
        // at alpha 32.
        static const uint32_t kColours[FrContentLayerCount] = {
            0xFF000000, 0xFF202020, 0xFF808080, 0xFFFFFFFF, 0xFF808080,
            0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF, 0x20000000, 0x20000000};
        const auto* m = reinterpret_cast<const FramePaintRectMsg*>(w);
        ASSERTMSG(m->layer < FrContentLayerCount, "Content layer out of range");
        const uint32_t c = kColours[m->layer];
        CtlPaintSolidRect(msg->frameId, m->rect, static_cast<uint8_t>(c >> 16),
                          static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c),
                          static_cast<uint8_t>(c >> 24), m->layer, m->outItem);
        return 0;
    }
    return FrDefProc(msg, w, l);
}

uint32_t CtlDefProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_PAINT_RECT:
            // Part 0 is answered without drawing; other parts go on to the base's solid colours.
            if (reinterpret_cast<const FramePaintRectMsg*>(w)->partCode == 0) return 0;
            break;
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlSolidRectProc;
            break;
        case FR_MSG_CREATE:
            ASSERTMSG(FrHasHandler(msg->frameId, CtlDefProc), "CtlDefProc: not in the stack");
            break;
        case FR_MSG_ACTION_DOWN: {
            const auto* a = reinterpret_cast<const FrameActionMsg*>(w);
            // The modifiers must match exactly: with anything but none or Shift alone, Tab moves
            // nothing here.
            if (a->action == CTL_ACTION_TAB && pInGroup(msg->frameId)) {
                if (a->modifiers == 0)
                    CtlFindTabStop(msg->frameId, true, true);
                else if (a->modifiers == FR_MOD_SHIFT)
                    CtlFindTabStop(msg->frameId, false, true);
            }
            break;
        }
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (m->button == 0 && FrTestStyle(msg->frameId, CTL_STYLE_TABSTOP))
                FrSetFocus(msg->frameId);
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t CtlDefGroupProc(FrameMsg* msg, FrWord w, FrWord l) {
    FrameId self = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_ACTIVATE:
        case FR_MSG_MOUSE_DOWN:
            if (msg->msgId == FR_MSG_MOUSE_DOWN || w != 0) {
                FrameId focus = FrGetFocus();
                if (!focus || !FrIsAncestorOf(self, focus)) pFocusFirstInside(self);
            }
            break;
        case FR_MSG_CREATE:
            ASSERTMSG(FrHasHandler(self, CtlDefGroupProc), "CtlDefGroupProc: not in the stack");
            break;
        case FR_MSG_ENABLE_CHANGED:
            pEnableTree(self, static_cast<uint32_t>(w));
            break;
        case FR_MSG_FOCUS:
            if (w) {
                pFocusFirstInside(self);
                // The group does not keep the focus itself: if no tab stop inside took it, it is
                // cleared.
                if (FrGetFocus() == self) FrSetFocus(0);
            }
            break;
    }
    return FrDefProc(msg, w, l);
}

// ---- Text store ----------------------------------------------------------------------

void CtlTextStore::SetEncoded(FrameId frame, EncodedText encoded, uint32_t word) {
    // Set before the request, so that OnDecoded accepts the answer however soon it comes.
    start = kNone;
    text.Clear();
    text.Append(encoded, StrLenW(encoded) + 1);
    FrRequestText(frame, text.Data(), word);
}

void CtlTextStore::SetPlain(const char16_t* plain) {
    start = 0;
    text.Clear();
    text.Append(plain, StrLenW(plain) + 1);
}

bool CtlTextStore::OnDecoded(const char16_t* decoded) {
    if (start != kNone || text.Empty()) return false;
    // Four encoded words and their 0 fill entries 0 to 4, so the decoded string starts at 5.
    start = text.Count();
    text.Append(decoded, StrLenW(decoded) + 1);
    return true;
}

void CtlTextStore::DropDecoded() {
    // Keeps the encoded words and their 0. This fits encoded text only: after SetPlain start is 0,
    // and the cut would empty the store.
    if (start != kNone) text.SetCount(start);
    start = kNone;
}

void CtlTextStore::Redecode(FrameId frame, uint32_t word) {
    DropDecoded();
    FrRequestText(frame, text.Data(), word);
}
