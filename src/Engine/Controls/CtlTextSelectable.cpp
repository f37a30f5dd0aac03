/*
 * Implements the text item as one frame procedure with a heap record per frame, made on create and
 * freed on destroy. Messages from FR_MSG_CLASS_FIRST up go to pClassMsg, the rest to the
 * procedure's own switch. Painting sends draw messages back to the frame itself, and pClassMsg
 * supplies the default drawing. Mouse input does not set the selected flag: it notifies the
 * parent, which answers with the select and unselect messages. A notification may destroy the
 * frame and with it the record, so FrIsValid has to be checked before the record is used again.
 */
#include "Engine/Controls/CtlTextSelectable.h"

#include <algorithm>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"

namespace {

// The value ~0 is reserved: pPaint prints numbers as signed, so 0xFFFFFFFE shows as -2 but -1
// cannot be shown.
constexpr uint32_t kNoNumber = ~0u;
// Bit 6 goes with the 6 that pDrawText passes last to FrContentAddText; keep the two in step.
constexpr uint32_t kTextLayer = 1u << 6;

// The instance word of the frame owns this record. The selected flag changes through
// CTLTEXTSEL_SELECT and CTLTEXTSEL_UNSELECT alone, so it can stay 1 for a while after the item
// became unselectable or disabled, until the parent reacts.
struct CTextSel {
    FrameId frame = 0;
    uint32_t selected = 0;
    uint32_t selectable = 1;
    CtlTextStore text;
    uint32_t layoutOptions = 0;
    uint32_t number = kNoNumber;
    float numberWidth = 0;
};

CTextSel* pGet(const FrameMsg* msg) { return CtlInstanceGet<CTextSel>(msg); }

template <class T>
T* pOut(FrWord word) {
    ASSERTMSG(word != 0, "CtlTextSelectable: null out pointer");
    return reinterpret_cast<T*>(word);
}

// For changes that can alter the item's extent as well as its look. The size update can reach
// other frames, so callers that go on afterwards check the frame first.
void pChanged(FrameId frame) {
    FrInvalidateLayers(frame, kTextLayer);
    FrUpdateSize(frame);
}

// Stores an EncodedText and asks for its decoding; the same words again change nothing.
void pSetEncoded(FrameId frame, CTextSel* t, EncodedText text) {
    // IsEncoded has to be tested first, because the same buffer also holds plain text, which must
    // not be compared with encoded words.
    if (t->text.IsEncoded() && StrCmpW(t->text.text.Data(), text) == 0) return;
    // No pChanged here: the repaint and the new size follow with FR_MSG_TEXT_DECODED.
    t->text.SetEncoded(frame, text, 0);
}

void pSetPlain(FrameId frame, CTextSel* t, const char16_t* text) {
    if (t->text.start == 0 && !t->text.text.Empty() && StrCmpW(t->text.text.Data(), text) == 0)
        return;
    // Plain text needs no decoding, so the item is repainted and resized at once.
    t->text.SetPlain(text);
    pChanged(frame);
}

// Frees the buffer and resets start together, so the store does not point into text that is gone.
// Clearing an empty item causes no repaint.
void pClearText(FrameId frame, CTextSel* t) {
    if (t->text.text.Empty()) return;
    t->text.text.Free();
    t->text.start = CtlTextStore::kNone;
    pChanged(frame);
}

// Default drawing for both the text and the number. A length of -1 turns into ~0u, the same length
// pMeasure passes for its zero-terminated string.
void pDrawText(FrameId frame, const CtlDrawTextMsg* d) {
    ASSERTMSG(d != nullptr, "CtlTextSelectable: null draw record");
    const uint32_t colour = FrIsEnabled(frame) ? 0 : 0xFF808080u;
    FrContentAddText(frame, d->text, static_cast<uint32_t>(d->length), d->rect, d->layoutOptions,
                     FR_TEXT_FRAME_STYLE, d->styleFlags, colour, d->record, d->items, 6);
}

// Draws on layer 0 only. Grey is 64 for an unselected item under the mouse, 128 for a selected one
// and 150 for both; an unselectable item gets nothing, even while its selected flag is still set.
void pDrawHighlight(FrameId frame, const CTextSel* t, const FramePaintInfo* info) {
    if (!(info->layerMask & 1u) || !t->selectable) return;
    const bool over = FrIsMouseOver(frame) != 0;
    uint8_t grey;
    if (!t->selected) {
        if (!over) return;
        grey = 64;
    } else {
        grey = over ? 150 : 128;
    }
    CtlPaintSolidRect(frame, info->clientRect, grey, grey, grey, 255, 0, nullptr);
}

// Draws the number column, then the text in what remains to its right. The draw records live on
// the stack, so a handler may use them only during the message.
void pPaint(FrameId frame, const CTextSel* t, const FramePaintInfo* info) {
    if (info->layerMask & kTextLayer) {
        float rect[4] = {info->frameRect[0], info->frameRect[1], info->frameRect[2],
                         info->frameRect[3]};
        if (t->number != kNoNumber) {
            CtlDrawTextMsg d{};
            // The longest result, -2147483648, takes 11 characters and the 0, so 20 are enough.
            char16_t buffer[20];
            StrPrintfW(buffer, 20, u"%i", static_cast<int32_t>(t->number));
            d.text = buffer;
            d.length = -1;
            d.rect[0] = rect[0];
            d.rect[1] = rect[1];
            // The column is cut at the item's right edge: in a rect from 0 to 100 a width of 30
            // ends at 30, a width of 120 at 100.
            d.rect[2] = std::min(rect[2], rect[0] + t->numberWidth);
            d.rect[3] = rect[3];
            FrSendMsg(frame, CTLTEXTSEL_DRAWNUMBER, reinterpret_cast<FrWord>(&d), 0);
            // A handler may have destroyed the item; t would then be freed memory.
            if (!FrIsValid(frame)) return;
            // Read back from the record after the message, so a handler that changes rect[2] also
            // moves the start of the text.
            rect[0] = d.rect[2];
        }
        if (t->text.HasShown()) {
            CtlDrawTextMsg d{};
            d.text = t->text.Shown();
            d.length = -1;
            std::copy(rect, rect + 4, d.rect);
            d.layoutOptions = t->layoutOptions;
            FrSendMsg(frame, CTLTEXTSEL_DRAWTEXT, reinterpret_cast<FrWord>(&d), 0);
            if (!FrIsValid(frame)) return;
        }
    }
    // Sent on every paint that gets this far, whatever the layers; a handler has to test layerMask
    // itself, as pDrawHighlight does.
    FrSendMsg(frame, CTLTEXTSEL_DRAWHIGHLIGHT, reinterpret_cast<FrWord>(info), 0);
}

// Adds the number column to the text's width: text 80 wide with a column of 30 gives 110, limited
// to maxWidth.
void pMeasure(FrameId frame, const CTextSel* t, const FrameMeasureMsg* m) {
    float size[2] = {0, 0};
    if (t->text.HasShown()) {
        const float rect[4] = {0, 0, m->maxWidth, m->maxHeight};
        const FrSize s = FrMeasureText(frame, t->text.Shown(), ~0u, rect, t->layoutOptions,
                                       FR_TEXT_FRAME_STYLE, 0, nullptr);
        size[0] = s.width;
        size[1] = s.height;
    } else if (FrTestStyle(frame, CTLTEXTSEL_STYLE_ONELINE)) {
        // Keeps a one-line item one line high while it has no text to show, for instance during
        // decoding; without the style it measures 0.
        size[1] = std::min(m->maxHeight, FrGetFontHeight(frame));
    }
    if (t->number != kNoNumber) {
        size[0] = std::min(t->numberWidth + size[0], m->maxWidth);
        size[1] = std::min(std::max(size[1], FrGetFontHeight(frame)), m->maxHeight);
    }
    m->size[0] = size[0];
    m->size[1] = size[1];
}

void pClassMsg(FrameMsg* msg, CTextSel* t, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case CTLTEXTSEL_UNSELECT:
            // Selecting and unselecting are strict: the parent has to know the current state, as a
            // repeated message asserts.
            ASSERTMSG(t->selected, "CtlTextSelectable: unselecting an item that is not selected");
            t->selected = 0;
            FrInvalidate(frame);
            break;
        case CTLTEXTSEL_SELECT:
            ASSERTMSG(!t->selected && t->selectable,
                      "CtlTextSelectable: selecting a selected or unselectable item");
            t->selected = 1;
            FrInvalidate(frame);
            break;
        case CTLTEXTSEL_GETNUMBER: {
            auto* out = pOut<CtlTextSelNumber>(w);
            out->number = t->number;
            out->width = t->numberWidth;
            break;
        }
        case CTLTEXTSEL_GETSELECTABLE:
            *pOut<uint32_t>(l) = t->selectable;
            break;
        case CTLTEXTSEL_GETSELECTED:
            *pOut<uint32_t>(l) = t->selected;
            break;
        case CTLTEXTSEL_GETTEXT: {
            auto* out = pOut<Array<char16_t>>(w);
            if (t->text.HasShown()) {
                const char16_t* s = t->text.Shown();
                // Appends without clearing the array and counts the closing 0, so "ab" adds three
                // elements.
                out->Append(s, StrLenW(s) + 1);
            } else {
                out->Append(u'\0');
            }
            break;
        }
        case CTLTEXTSEL_SETNUMBER: {
            const auto* n = reinterpret_cast<const CtlTextSelNumber*>(w);
            ASSERTMSG(n != nullptr, "CtlTextSelectable: null number record");
            // An unchanged record must not trigger another layout.
            if (n->number == t->number && n->width == t->numberWidth) break;
            t->number = n->number;
            t->numberWidth = n->width;
            pChanged(frame);
            break;
        }
        case CTLTEXTSEL_SETSELECTABLE: {
            // Reduced to 0 or 1 so that the comparison with the stored flag holds for any non-zero
            // word.
            const uint32_t flag = w ? 1 : 0;
            if (flag == t->selectable) break;
            t->selectable = flag;
            FrInvalidate(frame);
            // The selected flag is left for the parent to clear with CTLTEXTSEL_UNSELECT. The
            // notification comes last because t may be gone after it.
            if (!flag && t->selected) FrNotifyParent(frame, CTLTEXTSEL_NOTIFY_LOST, 0, 0);
            break;
        }
        case CTLTEXTSEL_SETTEXT:
            if (w)
                pSetEncoded(frame, t, reinterpret_cast<EncodedText>(w));
            else
                pClearText(frame, t);
            break;
        case CTLTEXTSEL_SETPLAINTEXT:
            if (w)
                pSetPlain(frame, t, reinterpret_cast<const char16_t*>(w));
            else
                pClearText(frame, t);
            break;
        case CTLTEXTSEL_DRAWTEXT:
        case CTLTEXTSEL_DRAWNUMBER:
            pDrawText(frame, reinterpret_cast<const CtlDrawTextMsg*>(w));
            break;
        case CTLTEXTSEL_DRAWHIGHLIGHT:
            ASSERTMSG(w != 0, "CtlTextSelectable: null paint record");
            pDrawHighlight(frame, t, reinterpret_cast<const FramePaintInfo*>(w));
            break;
    }
}

// Mouse input; false when the item was destroyed by a notification.
bool pMouse(FrameId frame, CTextSel* t, uint32_t msgId, FrWord w) {
    // Returning true lets the message go on to FrDefProc although the item ignores it.
    if (!t->selectable) return true;
    const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
    const bool onUp = FrTestStyle(frame, CTLTEXTSEL_STYLE_CHOOSEONUP) != 0;
    switch (msgId) {
        case FR_MSG_MOUSE_DOWN:
            if (m->button != 0) break;
            if (!t->selected) {
                // The request for the selection goes out before the choice, so the parent can
                // already have selected the item when CTLTEXTSEL_NOTIFY_CHOSEN arrives. The choice
                // is reported even if the parent did not select it.
                FrNotifyParent(frame, CTLTEXTSEL_NOTIFY_SELECTME, 0, 0);
                if (!FrIsValid(frame)) return false;
            }
            if (!onUp) FrNotifyParent(frame, CTLTEXTSEL_NOTIFY_CHOSEN, w, 0);
            break;
        case FR_MSG_MOUSE_UP:
            if (m->button == 0 && m->over && onUp)
                FrNotifyParent(frame, CTLTEXTSEL_NOTIFY_CHOSEN, w, 0);
            break;
        case FR_MSG_MOUSE_MOVE:
            if (m->over && !t->selected && FrTestStyle(frame, CTLTEXTSEL_STYLE_HOVERSELECT))
                FrNotifyParent(frame, CTLTEXTSEL_NOTIFY_SELECTME, 0, 0);
            break;
        case FR_MSG_MOUSE_OVER:
            // The grey of the highlight depends on FrIsMouseOver, so it has to be painted again.
            FrInvalidate(frame);
            break;
    }
    return FrIsValid(frame) != 0;
}

}  // namespace

uint32_t CtlTextSelectableProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0,
                      "CtlTextSelectable: instance already present");
            // Placement new on MemAlloc memory; FR_MSG_DESTROY must therefore call the destructor
            // itself and then MemFree.
            auto* t = new (MemAlloc(sizeof(CTextSel), 0, __FILE__, __LINE__)) CTextSel{};
            *msg->instance = reinterpret_cast<uintptr_t>(t);
            t->frame = frame;
            // Read once here; pPaint and pMeasure both use the stored options, so measuring and
            // drawing agree.
            if (FrTestStyle(frame, CTLTEXTSEL_STYLE_ONELINE)) t->layoutOptions = FR_TEXT_ONE_LINE;
            const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
            if (param) pSetEncoded(frame, t, reinterpret_cast<EncodedText>(param));
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                CTextSel* t = pGet(msg);
                t->~CTextSel();
                MemFree(t);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
    }
    // Fetched only after the cases above, which include those that run before the record exists or
    // that end it.
    CTextSel* t = pGet(msg);
    if (msg->msgId >= FR_MSG_CLASS_FIRST) {
        pClassMsg(msg, t, w, l);
        if (!FrIsValid(frame)) return 0;
        return FrDefProc(msg, w, l);
    }
    switch (msg->msgId) {
        case FR_MSG_PAINT:
            pPaint(frame, t, reinterpret_cast<const FramePaintInfo*>(w));
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_ENABLE_CHANGED:
            FrInvalidateLayers(frame, kTextLayer);
            // Disabling costs the item its selection just as CTLTEXTSEL_SETSELECTABLE with 0 does.
            if (!FrIsEnabled(frame) && t->selected) {
                FrNotifyParent(frame, CTLTEXTSEL_NOTIFY_LOST, 0, 0);
                if (!FrIsValid(frame)) return 0;
            }
            break;
        // FrameRect runs left, bottom, right, top: 1 at both sides, 0 below and 2 above.
        case FR_MSG_GET_MARGINS:
            *pOut<FrameRect>(l) = FrameRect{1, 0, 1, 2};
            return 0;
        case FR_MSG_MOUSE_DOWN:
        case FR_MSG_MOUSE_OVER:
        case FR_MSG_MOUSE_MOVE:
        case FR_MSG_MOUSE_UP:
            if (!pMouse(frame, t, msg->msgId, w)) return 0;
            break;
        case FR_MSG_MEASURE: {
            // The default runs first because pMeasure then overwrites the size it left.
            const uint32_t r = FrDefProc(msg, w, l);
            pMeasure(frame, t, reinterpret_cast<const FrameMeasureMsg*>(w));
            return r;
        }
        case FR_MSG_FONT_CHANGED:
            pChanged(frame);
            break;
        case FR_MSG_TEXT_DECODED: {
            const auto* d = reinterpret_cast<const FrTextDecodedMsg*>(w);
            // A decoding that the store turns down causes neither a repaint nor a notification.
            if (!t->text.OnDecoded(d->text)) break;
            pChanged(frame);
            if (!FrIsValid(frame)) return 0;
            FrNotifyParent(frame, CTLTEXTSEL_NOTIFY_DECODED, d->word, 0);
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case FR_MSG_LOCALE_CHANGED:
            // Plain text does not depend on the language and stays as it is.
            if (t->text.IsEncoded())
                t->text.Redecode(frame, reinterpret_cast<const uint32_t*>(w)[1]);
            break;
    }
    return FrDefProc(msg, w, l);
}

void CtlTextSelectableGetText(FrameId frame, Array<char16_t>* out) {
    ASSERTMSG(out != nullptr, "CtlTextSelectable: null array");
    // CTLTEXTSEL_GETTEXT appends, so old contents would otherwise stay in front.
    out->Clear();
    FrSendMsg(frame, CTLTEXTSEL_GETTEXT, reinterpret_cast<FrWord>(out), 0);
}

void CtlTextSelectableSetNumber(FrameId frame, uint32_t number, float width) {
    CtlTextSelNumber n{number, width};
    FrSendMsg(frame, CTLTEXTSEL_SETNUMBER, reinterpret_cast<FrWord>(&n), 0);
}

uint32_t CtlTextSelectableIsSelectable(FrameId frame) {
    // Stays 0 if the frame does not answer the message.
    uint32_t v = 0;
    FrSendMsg(frame, CTLTEXTSEL_GETSELECTABLE, 0, reinterpret_cast<FrWord>(&v));
    return v;
}

uint32_t CtlTextSelectableIsSelected(FrameId frame) {
    uint32_t v = 0;
    FrSendMsg(frame, CTLTEXTSEL_GETSELECTED, 0, reinterpret_cast<FrWord>(&v));
    return v;
}

uint32_t CtlTextSelectableCompare(FrameId a, FrameId b) {
    Array<char16_t> ta, tb;
    CtlTextSelectableGetText(a, &ta);
    CtlTextSelectableGetText(b, &tb);
    // An item that answered nothing compares as an empty text.
    const char16_t* sa = ta.Empty() ? u"" : ta.Data();
    const char16_t* sb = tb.Empty() ? u"" : tb.Data();
    // Equal texts and a before b both give 0; only a after b gives 1.
    return CtlTextSelectableCompareText(sa, sb) > 0 ? 1 : 0;
}

// Walks both strings in step and keeps the last pair of numbers undecided until the text behind
// them is known. "a2" and "a10" match up to their ends, then 2 < 10 gives -1. In "a2c" and "a10b"
// the c after the b decides first and gives 1.
int32_t CtlTextSelectableCompareText(const char16_t* a, const char16_t* b) {
    ASSERTMSG(a != nullptr && b != nullptr, "CtlTextSelectable: null text to compare");
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    uint32_t numberA = 0, numberB = 0;
    for (;;) {
        if (isDigit(*a) && isDigit(*b)) {
            // Earlier numbers decide only when the text since them was equal.
            if (numberA != numberB) return numberA > numberB ? 1 : -1;
            // Both pointers move past their digits, so runs of different length line up again:
            // "a07" and "a7" compare as equal.
            numberA = StrToUintW(a, &a, 0);
            numberB = StrToUintW(b, &b, 0);
        }
        // Compares character codes, so case matters, and the closing 0 puts "ab" before "abc".
        if (*a != *b) return *a > *b ? 1 : -1;
        if (*a == 0) break;
        ++a;
        ++b;
    }
    if (numberA != numberB) return numberA > numberB ? 1 : -1;
    return 0;
}
