/*
 * Implements the button as one message procedure over a heap instance kept in the frame's instance
 * word. Clicks from the mouse, from bound keys and from the click message all go through pClick,
 * which updates the checked state, clears the rest of a radio group and notifies the parent. The
 * parent may destroy the frame while it reacts, so FrIsValid is tested before the button is used
 * again. Painting sends messages back to the button's own frame, so that handlers stacked on top
 * can answer them. Plain text is shown at once, encoded text after a decode message, and the
 * mnemonic is taken only from shown text.
 */
#include "Engine/Controls/CtlBtn.h"

#include <algorithm>
#include <new>

#include "Base/rtl/CharClass.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"

namespace {

enum : uint32_t {
    // Must stay 1: CTLBTN_GETCHECK returns the masked bit as its 0 or 1 answer.
    kChecked = 1,
    kBlinkPhase = 2,
    kPressed = 4,
};

struct CBtn {
    uint32_t flags = 0;
    CtlTextStore text;
    // The button's own duplicate of the list it was given, closed on replacement and in the
    // destroy message; the handle is raw, so no destructor closes it.
    HFrameImageList imageList = nullptr;
    uint32_t imageIndex = 0;
    float blinkInterval = 0;
    uint32_t mnemonic = 0;  // the action bound for the shown text, 0 = none
};

CBtn* pGet(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "CtlBtn: no instance");
    return reinterpret_cast<CBtn*>(*msg->instance);
}

uint32_t pStyle(FrameId frame) { return FrTestStyle(frame, 0xFFFFFFFFu); }

bool pHasBox(uint32_t style) {
    return (style & (CTLBTN_STYLE_TOGGLE | CTLBTN_STYLE_RADIO)) && !(style & CTLBTN_STYLE_NOBOX);
}

// The first '_' of the string names the character after it: a digit or a
// letter (a-z upper-cased); its code is the action.
uint32_t pMnemonicOf(const char16_t* s) {
    // Only the first '_' counts. "Save _as" gives 'a' (97), upper-cased to 65; in "a__b" the
    // character after the first '_' is another '_', so the result is 0 and the search ends. A '_'
    // at the very end reads the terminator, which also gives 0.
    for (; *s; ++s) {
        if (*s != u'_') continue;
        char16_t c = s[1];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        if ((c >= u'0' && c <= u'9') || (c != 0 && StrIsLetterW(c))) return c;
        return 0;
    }
    return 0;
}

// Works from the stored code, not from the text, so it removes the right bindings even when the
// text is about to change.
void pUnbindMnemonic(FrameId frame, CBtn* b) {
    if (!b->mnemonic) return;
    FrUnbindAction(frame, b->mnemonic, 0);
    FrUnbindAction(frame, b->mnemonic, FR_BIND_HIGH_PRIORITY | FR_BIND_ALT);
    b->mnemonic = 0;
}

// Overwrites the stored code, so an earlier mnemonic must be unbound first. The key is bound
// twice, plain and with FR_BIND_ALT, and pUnbindMnemonic has to mirror both.
void pBindMnemonic(FrameId frame, CBtn* b) {
    if (!b->text.HasShown()) return;
    uint32_t m = pMnemonicOf(b->text.Shown());
    if (!m) return;
    b->mnemonic = m;
    FrBindAction(frame, m, 0);
    FrBindAction(frame, m, FR_BIND_HIGH_PRIORITY | FR_BIND_ALT);
}

// No change means no notification: a click on a radio button that is already checked reports only
// FR_NOTIFY_ACTIVATED. The notification comes last, as the parent may destroy the frame and b with
// it.
void pSetChecked(FrameId frame, CBtn* b, uint32_t checked, bool notify) {
    if (((b->flags & kChecked) != 0) == (checked != 0)) return;
    b->flags ^= kChecked;
    FrInvalidate(frame);
    FrInvalidateLayout(frame);
    if (notify)
        FrNotifyParent(frame, checked ? CTLBTN_NOTIFY_CHECKED : CTLBTN_NOTIFY_UNCHECKED, 0, 0);
}

void pSetPressed(FrameId frame, CBtn* b, uint32_t pressed) {
    // Only pressing needs an enabled frame; a button disabled while held down can still be
    // released.
    if (pressed && !FrIsEnabled(frame)) return;
    if (((b->flags & kPressed) != 0) == (pressed != 0)) return;
    b->flags ^= kPressed;
    FrInvalidate(frame);
    FrInvalidateLayout(frame);
}

bool pIsButton(FrameId frame) { return FrHasHandler(frame, CtlBtnProc) != 0; }

// A group is an unbroken run of buttons in creation order whose first member has
// CTLBTN_STYLE_GROUP. With A(group) B C D(group), all radio buttons, a click on C clears B and A
// going back and stops at D going forward. CTLBTN_SETCHECK does not notify, so the parent hears
// only of the button that was clicked.
void pClearRadioGroup(FrameId frame, uint32_t style) {
    if (!(style & CTLBTN_STYLE_GROUP)) {
        for (FrameId s = FrGetRelative(frame, FR_REL_PREV_CREATED, frame); s;
             s = FrGetRelative(s, FR_REL_PREV_CREATED, s)) {
            if (!pIsButton(s)) break;
            uint32_t st = pStyle(s);
            if (st & CTLBTN_STYLE_RADIO) FrSendMsg(s, CTLBTN_SETCHECK, 0, 0);
            // Tested after the clearing, since the button with this style is still part of the
            // group; in the forward walk it starts the next group and is tested first.
            if (st & CTLBTN_STYLE_GROUP) break;
        }
    }
    for (FrameId s = FrGetRelative(frame, FR_REL_NEXT_CREATED, frame); s;
         s = FrGetRelative(s, FR_REL_NEXT_CREATED, s)) {
        if (!pIsButton(s)) break;
        uint32_t st = pStyle(s);
        if (st & CTLBTN_STYLE_GROUP) break;
        if (st & CTLBTN_STYLE_RADIO) FrSendMsg(s, CTLBTN_SETCHECK, 0, 0);
    }
}

void pClick(FrameId frame, CBtn* b) {
    if (!FrIsEnabled(frame)) return;
    uint32_t style = pStyle(frame);
    if (style & CTLBTN_STYLE_TOGGLE) {
        pSetChecked(frame, b, (b->flags & kChecked) ? 0 : 1, true);
    } else if (style & CTLBTN_STYLE_RADIO) {
        pSetChecked(frame, b, 1, true);
        if (!FrIsValid(frame)) return;
        pClearRadioGroup(frame, style);
    }
    // The button may be gone after a parent reacted to 7 or 8.
    if (FrIsValid(frame)) FrNotifyParent(frame, FR_NOTIFY_ACTIVATED, 0, 0);
}

CtlCheckMetrics pCheckMetrics(FrameId frame) {
    // Zeroed first, so that without an answer the box size and gap are 0. pClassMsg has no case
    // for this message and passes it on to FrDefProc.
    CtlCheckMetrics m{};
    FrSendMsg(frame, CTLBTN_GETCHECKMETRICS, 0, reinterpret_cast<FrWord>(&m));
    return m;
}

void pPaint(FrameId frame, CBtn* b, const FramePaintInfo* info) {
    const CtlCheckMetrics cm = pCheckMetrics(frame);
    const bool box = pHasBox(pStyle(frame));
    const float w = info->width, h = info->height;
    float pic[4] = {0, 0, 0, 0};
    if (b->imageList) {
        float cell[2];
        FrImageListGetCellSize(b->imageList, cell);
        // Centred vertically at the left edge: with h 30 and a cell 16 high, the top is 7 and the
        // bottom 23. pic holds left, top, right and bottom, so the text below starts from pic[2];
        // that stays 0 with neither image nor box.
        pic[1] = h / 2 - cell[1] / 2;
        pic[2] = cell[0];
        pic[3] = pic[1] + cell[1];
    } else if (box) {
        pic[1] = h / 2 - cm.boxHeight / 2;
        pic[2] = cm.boxWidth;
        pic[3] = pic[1] + cm.boxHeight;
    }
    if (info->layerMask & (1u << 4)) {
        if (b->imageList)
            FrContentAddImage(frame, pic, b->imageList, b->imageIndex, 4, nullptr);
        else if (box)
            FrPaintRect(frame, 1, 0, pic, 4, nullptr);
    }
    if ((info->layerMask & (1u << 6)) && b->text.HasShown()) {
        CtlDrawTextMsg d{};
        d.text = b->text.Shown();
        d.length = -1;
        d.rect[0] = pic[2] + (box ? cm.gap : 0);
        d.rect[1] = 0;
        d.rect[2] = w;
        d.rect[3] = h;
        d.layoutOptions = box ? 4 : 5;
        d.styleFlags = 2;
        // Flag 1 marks the hidden half of the blink; the CTLBTN_DRAWTEXT case then draws nothing.
        d.flags = (b->flags & kBlinkPhase) ? 1 : 0;
        FrSendMsg(frame, CTLBTN_DRAWTEXT, reinterpret_cast<FrWord>(&d), 0);
    }
}

void pMeasure(FrameId frame, CBtn* b, const FrameMeasureMsg* m) {
    const CtlCheckMetrics cm = pCheckMetrics(frame);
    const uint32_t style = pStyle(frame);
    const bool box = pHasBox(style);
    const float left = box ? cm.boxWidth + cm.gap : 0;
    float size[2];
    if (!b->text.HasShown()) {
        if (b->imageList) {
            FrImageListGetCellSize(b->imageList, size);
        } else {
            size[0] = size[1] = FrGetFontHeight(frame);
        }
    } else {
        const float rect[4] = {left, 0, m->maxWidth, m->maxHeight};
        FrSize s = FrMeasureText(frame, b->text.Shown(), ~0u, rect, box ? 0 : 16,
                                 FR_TEXT_FRAME_STYLE, 0, nullptr);
        size[0] = s.width;
        size[1] = s.height;
    }
    static const float kFactor[4] = {1, 3, 4.5f, 6};
    // The two style bits select the smallest width as a multiple of the height: 0x80000 >> 18 is
    // 2, factor 4.5, so text 20 high gets a width of at least 90. The box and gap are added
    // afterwards and do not count towards it.
    size[0] = std::max(size[0], kFactor[(style & CTLBTN_STYLE_WIDTHFACTOR) >> 18] * size[1]);
    if (box) {
        size[0] += cm.gap + cm.boxWidth;
        if (size[1] <= cm.boxHeight) size[1] = cm.boxHeight;
    }
    m->size[0] = size[0];
    m->size[1] = size[1];
}

// Binds no new mnemonic: that waits for FR_MSG_TEXT_DECODED, when there is shown text to take it
// from.
void pSetEncoded(FrameId frame, CBtn* b, EncodedText text) {
    pUnbindMnemonic(frame, b);
    b->text.SetEncoded(frame, text, 0);
}

void pSetPlain(FrameId frame, CBtn* b, const char16_t* text) {
    pUnbindMnemonic(frame, b);
    b->text.SetPlain(text);
    FrInvalidateLayers(frame, 1u << 6);
    FrUpdateSize(frame);
    pBindMnemonic(frame, b);
}

void pSetBlink(FrameId frame, CBtn* b, const float* interval) {
    // Starting flips the phase at once, and each expiry flips it again. While already blinking, a
    // new interval is only stored and takes effect when the running timer expires: from 0.5 to
    // 0.25, the current wait still lasts 0.5.
    if (interval && b->blinkInterval == 0) {
        b->flags ^= kBlinkPhase;
        FrSetTimer(frame, 0, *interval);
    } else if (!interval && b->blinkInterval != 0) {
        // Stopping leaves the text shown, whatever phase the last expiry left.
        FrKillTimer(frame, 0);
        b->flags &= ~kBlinkPhase;
    }
    b->blinkInterval = interval ? *interval : 0;
    FrInvalidateLayers(frame, 1u << 6);
}

void pCreate(FrameId frame, CBtn* b, FrWord param) {
    if (param) pSetEncoded(frame, b, reinterpret_cast<EncodedText>(param));
    FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
    const uint32_t style = pStyle(frame);
    if (style & CTLBTN_STYLE_KEYS) {
        FrBindAction(frame, CTL_ACTION_RETURN, 0);
        FrBindAction(frame, CTL_ACTION_NUMPAD_ENTER, 0);
        FrBindAction(frame, CTL_ACTION_SPACE, 0);
    }
    // The styles add up: with both KEYS and DEFAULT, Return and numpad Enter get a normal and a
    // high-priority binding. Bound keys arrive as message 24 and click, so a CANCEL button reports
    // Escape as FR_NOTIFY_ACTIVATED too.
    if (style & CTLBTN_STYLE_DEFAULT) {
        FrBindAction(frame, CTL_ACTION_RETURN, FR_BIND_HIGH_PRIORITY);
        FrBindAction(frame, CTL_ACTION_NUMPAD_ENTER, FR_BIND_HIGH_PRIORITY);
        FrBindAction(frame, CTL_ACTION_SPACE, 0);
    }
    if (style & CTLBTN_STYLE_CANCEL) FrBindAction(frame, FR_KEY_ESCAPE, FR_BIND_HIGH_PRIORITY);
}

uint32_t pClassMsg(FrameMsg* msg, CBtn* b, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case CTLBTN_CLICK:
            // Ignored while a mouse press is in progress, so a sent click does not add to the one
            // the mouse gives.
            if (!(b->flags & kPressed)) pClick(frame, b);
            return 0;
        case CTLBTN_SETCHECK:
            pSetChecked(frame, b, w ? 1 : 0, false);
            return 0;
        case CTLBTN_GETCHECK:
            ASSERTMSG(l != 0, "CtlBtn: null out pointer");
            *reinterpret_cast<uint32_t*>(l) = b->flags & kChecked;
            return 0;
        case CTLBTN_GETPRESSED:
            ASSERTMSG(l != 0, "CtlBtn: null out pointer");
            *reinterpret_cast<uint32_t*>(l) = (b->flags & kPressed) ? 1 : 0;
            return 0;
        case CTLBTN_SETIMAGEINDEX:
            b->imageIndex = static_cast<uint32_t>(w);
            FrInvalidateLayers(frame, 1u << 4);
            return 0;
        case CTLBTN_SETIMAGELIST: {
            HFrameImageList list = reinterpret_cast<HFrameImageList>(w);
            HandleCloseSafe(b->imageList);
            b->imageList = list ? HandleDuplicate(list) : nullptr;
            FrInvalidateLayers(frame, 1u << 4);
            FrUpdateSize(frame);
            return 0;
        }
        case CTLBTN_SETTEXT:
            ASSERTMSG(w != 0, "CtlBtn: null text");
            pSetEncoded(frame, b, reinterpret_cast<EncodedText>(w));
            return 0;
        case CTLBTN_SETBLINK:
            pSetBlink(frame, b, reinterpret_cast<const float*>(w));
            return 0;
        case CTLBTN_SETPLAINTEXT:
            ASSERTMSG(w != 0, "CtlBtn: null text");
            pSetPlain(frame, b, reinterpret_cast<const char16_t*>(w));
            return 0;
        case CTLBTN_DRAWTEXT: {
            const auto* d = reinterpret_cast<const CtlDrawTextMsg*>(w);
            if (d->flags & 1) return 0;
            uint32_t colour = !FrIsEnabled(frame)    ? 0xFF808080u
                              : FrIsMouseOver(frame) ? 0xFFFFFFFFu
                                                     : 0xFFDCDCDCu;
            FrContentAddText(frame, d->text, static_cast<uint32_t>(d->length), d->rect,
                             d->layoutOptions, FR_TEXT_FRAME_STYLE, d->styleFlags, colour,
                             d->record, d->items, 6);
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

uint32_t CtlBtnProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "CtlBtn: instance already present");
            auto* b = new (MemAlloc(sizeof(CBtn), 0, __FILE__, __LINE__)) CBtn{};
            *msg->instance = reinterpret_cast<uintptr_t>(b);
            pCreate(frame, b, w ? *reinterpret_cast<const FrWord*>(w) : 0);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                CBtn* b = pGet(msg);
                HandleCloseSafe(b->imageList);
                b->~CBtn();
                MemFree(b);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
        default:
            break;
    }
    // Passed on before pGet, which asserts an instance; the class query, create and destroy are
    // handled above it for the same reason.
    if (msg->msgId == FR_MSG_CLASS_START || msg->msgId == FR_MSG_CLASS_STOP)
        return FrDefProc(msg, w, l);
    CBtn* b = pGet(msg);
    if (msg->msgId >= FR_MSG_CLASS_FIRST) return pClassMsg(msg, b, w, l);
    switch (msg->msgId) {
        case FR_MSG_PAINT_RECT: {
            const auto* r = reinterpret_cast<const FramePaintRectMsg*>(w);
            if (r->partCode != 0) break;
            const float rect[4] = {r->rect[0] + 1, r->rect[1] + 1, r->rect[2] - 1, r->rect[3] - 1};
            if (b->flags & (kChecked | kPressed))
                CtlPaintSolidRect(frame, rect, 128, 128, 255, 255, r->layer, r->outItem);
            else if (FrIsMouseOver(frame))
                CtlPaintSolidRect(frame, rect, 128, 128, 128, 255, r->layer, r->outItem);
            else
                CtlPaintSolidRect(frame, rect, 64, 64, 64, 255, r->layer, r->outItem);
            return 0;
        }
        case FR_MSG_PAINT:
            pPaint(frame, b, reinterpret_cast<const FramePaintInfo*>(w));
            break;
        case FR_MSG_ENABLE_CHANGED:
        case 25:
        case 29:
        case FR_MSG_SHOW_CHANGED:
            FrInvalidate(frame);
            break;
        case FR_MSG_GET_MARGINS: {
            auto* m = reinterpret_cast<FrameRect*>(l);
            *m = FrameRect{4, 4, 4, 4};
            return 0;
        }
        case 24: {
            // Tab belongs to the focus group's navigation, not to the click.
            const auto* a = reinterpret_cast<const FrameActionMsg*>(w);
            if (a->action != CTL_ACTION_TAB) pClick(frame, b);
            // The parent may have destroyed the frame, and b with it, in reaction to the click;
            // the message then ends here and is not passed on to FrDefProc.
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case 28: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (m->button == 0) {
                pSetPressed(frame, b, 1);
                // With this style the click comes on the press, and case 38 leaves it out on the
                // release, so one press gives one click.
                if (pStyle(frame) & CTLBTN_STYLE_PRESSCLICK) {
                    pClick(frame, b);
                    if (!FrIsValid(frame)) return 0;
                }
            }
            break;
        }
        case 36: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // While the mouse button is held, the pressed state follows the pointer: dragging off
            // clears it, dragging back sets it.
            if (m->buttons & 1) pSetPressed(frame, b, m->over);
            break;
        }
        case 38: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // A release after dragging off finds kPressed already clear and does nothing.
            // Otherwise the flag is cleared before the click, while b is certain to exist.
            if (m->button == 0 && (b->flags & kPressed)) {
                pSetPressed(frame, b, 0);
                if (m->over && !(pStyle(frame) & CTLBTN_STYLE_PRESSCLICK)) {
                    pClick(frame, b);
                    if (!FrIsValid(frame)) return 0;
                }
            }
            break;
        }
        case FR_MSG_MEASURE: {
            uint32_t r = FrDefProc(msg, w, l);
            pMeasure(frame, b, reinterpret_cast<const FrameMeasureMsg*>(w));
            return r;
        }
        case FR_MSG_FONT_CHANGED:
            FrInvalidateLayers(frame, 1u << 0);
            FrUpdateSize(frame);
            break;
        case FR_MSG_TEXT_DECODED:
            if (!b->text.OnDecoded(reinterpret_cast<const FrTextDecodedMsg*>(w)->text)) break;
            FrInvalidateLayers(frame, 1u << 6);
            FrUpdateSize(frame);
            pBindMnemonic(frame, b);
            break;
        case FR_MSG_TIMER:
            if (reinterpret_cast<const FrTimerMsg*>(w)->timerId == 0) {
                b->flags ^= kBlinkPhase;
                FrSetTimer(frame, 0, b->blinkInterval);
                FrInvalidateLayers(frame, 1u << 6);
            }
            break;
        case FR_MSG_LOCALE_CHANGED:
            // Plain text does not change with the locale. Encoded text is requested again and
            // comes back as FR_MSG_TEXT_DECODED, which binds the new mnemonic; the old one has to
            // go first, as pBindMnemonic overwrites its code.
            if (b->text.IsEncoded()) {
                if (b->text.start != CtlTextStore::kNone) {
                    pUnbindMnemonic(frame, b);
                    b->text.DropDecoded();
                }
                FrRequestText(frame, b->text.text.Data(), 0);
            }
            break;
    }
    return FrDefProc(msg, w, l);
}

void CtlBtnSetText(FrameId frame, EncodedText text) {
    ASSERT(frame != 0 && text != nullptr);
    FrSendMsg(frame, CTLBTN_SETTEXT, reinterpret_cast<FrWord>(text), 0);
}

void CtlBtnSetPlain(FrameId frame, const char16_t* text) {
    ASSERT(frame != 0 && text != nullptr);
    FrSendMsg(frame, CTLBTN_SETPLAINTEXT, reinterpret_cast<FrWord>(text), 0);
}

// This sender and the next three use bare numbers; for a button 64 to 67 are click, set check, get
// check and get pressed. The query results start at 0, so a frame that does not answer reads as 0.
uint32_t CtlSend64(FrameId frame) { return FrSendMsg(frame, 64, 0, 0); }

uint32_t CtlSend65W(FrameId frame, FrWord value) { return FrSendMsg(frame, 65, value, 0); }

uint32_t CtlQuery66(FrameId frame) {
    uint32_t result = 0;
    FrSendMsg(frame, 66, 0, reinterpret_cast<FrWord>(&result));
    return result;
}

uint32_t CtlQuery67(FrameId frame) {
    uint32_t result = 0;
    FrSendMsg(frame, 67, 0, reinterpret_cast<FrWord>(&result));
    return result;
}

uint32_t CtlBtnInherit(FrameMsg* msg, FrWord w, FrWord l) {
    ASSERTMSG(msg->msgId == FR_MSG_CLASS_QUERY && w, "CtlBtnInherit: not a class query");
    *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlBtnProc;
    return FrDefProc(msg, w, l);
}

uint32_t CtlMeasure32(FrameMsg* msg, FrWord w, FrWord l) {
    ASSERTMSG(msg->msgId == FR_MSG_MEASURE && w, "CtlMeasure32: not a measure");
    const uint32_t r = FrDefProc(msg, w, l);
    const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
    // Written after the base has answered, so 32 by 32 replaces whatever size it measured.
    if (m->size) {
        m->size[0] = 32.0f;
        m->size[1] = 32.0f;
    }
    return r;
}
