/*
 * Runs a clickable text as a frame procedure. CtlTextBtnProc creates and frees the state kept in
 * the frame's instance word and hands the control's own messages to one handler, frame messages
 * such as painting, mouse and keys to another. Mouse and keys set or clear the pressed bit, and
 * the release of a press, or the press itself with PRESSCLICK, tells the parent. Since the parent
 * may destroy the button while being told, code that goes on after a notification first asks
 * FrIsValid.
 */
#include "Engine/Controls/CtlTextBtn.h"

#include <algorithm>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"

namespace {

constexpr uint32_t kPressed = 1;
constexpr uint32_t kReturn = 20, kSpace = 21, kNumpadEnter = 105;

struct CTextBtn {
    uint32_t state = 0;
    CtlTextStore text;
    // The numbers beside the colours are the bytes of the word with the top byte last: 0x64 is
    // 100, 0xBE 190, 0xEB 235 and 0xFF 255.
    uint32_t color = 0xFF64BEEBu;       // 100, 190, 235, 255
    uint32_t hoverColor = 0xFF78D2FFu;  // 120, 210, 255, 255
    uint32_t textStyle = 0x100;
    Array<HFrModel> models{ArrayStep{64}};
    uint32_t modelColor = 0;
};

CTextBtn* pGet(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "CtlTextBtn: no instance");
    return reinterpret_cast<CTextBtn*>(*msg->instance);
}

// Colours and style flags come by address, as in CtlTextBtnSetStyle, which passes &flags; w must
// point to an aligned uint32_t.
uint32_t pWord(FrWord w) {
    ASSERTMSG(w != 0, "CtlTextBtn: null argument");
    return *reinterpret_cast<const uint32_t*>(w);
}

bool pIsKey(uint32_t a) { return a == kReturn || a == kSpace || a == kNumpadEnter; }

// CTextBtn has no destructor that closes these handles, so this runs before each keeping repaint
// and before the object is destroyed. Clearing the array keeps a later call from closing a handle
// twice.
void pReleaseModels(CTextBtn* t) {
    for (HFrModel m : t->models) HandleClose(m);
    t->models.Clear();
}

void pColourModels(CTextBtn* t) {
    if (t->models.Empty()) return;
    for (HFrModel m : t->models) GrModelSetColor(m, &t->modelColor);
}

// The colour is chosen by where the mouse is at paint time, so a hover change needs no more than
// an invalidate. With KEEPMODELS the old models are closed first and the new ones get modelColor
// right after, so that a colour set earlier carries over to them.
void pPaint(FrameId frame, CTextBtn* t, const FramePaintInfo* info) {
    if (!t->text.HasShown() || !(info->layerMask & (1u << 6))) return;
    const bool keep = FrTestStyle(frame, CTLTEXTBTN_STYLE_KEEPMODELS) != 0;
    if (keep) pReleaseModels(t);
    FrContentAddText(frame, t->text.Shown(), ~0u, info->frameRect, FR_TEXT_VCENTER,
                     FR_TEXT_FRAME_STYLE, t->textStyle,
                     FrIsMouseOver(frame) ? t->hoverColor : t->color, nullptr,
                     keep ? &t->models : nullptr, 6);
    if (keep) pColourModels(t);
}

// Activation; the control may be gone afterwards.
void pClicked(FrameId frame) { FrNotifyParent(frame, CTLTEXTBTN_NOTIFY_CLICKED, 0, 0); }

// Repaints only when the bit changes, so the stream of mouse moves during a drag costs no repaint
// while the mouse stays on one side of the edge.
void pSetPressed(FrameId frame, CTextBtn* t, bool on) {
    const uint32_t s = on ? (t->state | kPressed) : (t->state & ~kPressed);
    if (s == t->state) return;
    t->state = s;
    FrInvalidate(frame);
}

// Cuts the text at maxLength units: "More..." with 4 becomes "More" and a 0, and ~0u sets no limit
// in practice. s needs its own 0 even if maxLength is shorter, since StrLenW runs first. Setting
// start to 0 makes the array's first unit the start of the shown string, with no encoded words
// before it.
void pSetPlain(CTextBtn* t, const char16_t* s, uint32_t maxLength) {
    const uint32_t n = std::min(StrLenW(s), maxLength);
    t->text.text.Clear();
    t->text.text.Append(s, n);
    t->text.text.Append(u'\0');
    t->text.start = 0;
}

uint32_t pClassMsg(FrameMsg* msg, CTextBtn* t, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case CTLTEXTBTN_CLICK:
            // While a press is held this message is ignored, which also stops a parent that
            // answers a PRESSCLICK notification with CTLTEXTBTN_CLICK from looping.
            if (!(t->state & kPressed)) {
                pClicked(frame);
                if (!FrIsValid(frame)) return 0;
            }
            break;
        case CTLTEXTBTN_GETCOLOR:
            ASSERTMSG(w != 0, "CtlTextBtn: null out pointer");
            *reinterpret_cast<uint32_t*>(w) = t->color;
            break;
        case CTLTEXTBTN_GETHOVERCOLOR:
            ASSERTMSG(w != 0, "CtlTextBtn: null out pointer");
            *reinterpret_cast<uint32_t*>(w) = t->hoverColor;
            break;
        case CTLTEXTBTN_GETTEXT: {
            const auto* g = reinterpret_cast<const CtlTextBtnGetTextMsg*>(w);
            ASSERTMSG(g != nullptr && g->buffer != nullptr, "CtlTextBtn: null buffer");
            // size counts the terminator: "More..." with size 4 gives "Mor" and a 0. A size of 0
            // leaves no room even for that, and size - 1 would wrap to a huge count.
            if (g->size == 0) break;
            const char16_t* s = t->text.HasShown() ? t->text.Shown() : u"";
            const uint32_t n = std::min(StrLenW(s), g->size - 1);
            std::copy(s, s + n, g->buffer);
            g->buffer[n] = 0;
            break;
        }
        case CTLTEXTBTN_GETTEXTLENGTH:
            // Takes the length from the array instead of scanning: plain "More" has Count 5 and
            // start 0, so 5 - 0 - 1 = 4.
            ASSERTMSG(w != 0, "CtlTextBtn: null out pointer");
            *reinterpret_cast<uint32_t*>(w) =
                t->text.HasShown() ? t->text.text.Count() - t->text.start - 1 : 0;
            break;
        case CTLTEXTBTN_SETCOLOR:
            t->color = pWord(w);
            FrInvalidate(frame);
            break;
        case CTLTEXTBTN_SETSTYLE:
            t->textStyle = pWord(w);
            FrInvalidate(frame);
            FrUpdateSize(frame);
            break;
        case CTLTEXTBTN_SETHOVERCOLOR:
            t->hoverColor = pWord(w);
            FrInvalidate(frame);
            break;
        case CTLTEXTBTN_SETMODELCOLOR:
            t->modelColor = pWord(w);
            pColourModels(t);
            break;
        case CTLTEXTBTN_SETTEXT: {
            ASSERTMSG(w != 0, "CtlTextBtn: null text");
            // w is the address of the EncodedText, not the text itself as in CTLTEXT_SETTEXT.
            const auto text = *reinterpret_cast<const EncodedText*>(w);
            ASSERTMSG(text != nullptr, "CtlTextBtn: null text");
            t->text.SetEncoded(frame, text, 0);
            FrInvalidate(frame);
            FrUpdateSize(frame);
            break;
        }
        case CTLTEXTBTN_SETPLAINTEXT: {
            const auto* p = reinterpret_cast<const CtlTextBtnPlainMsg*>(w);
            ASSERTMSG(p != nullptr && p->text != nullptr, "CtlTextBtn: null text");
            pSetPlain(t, p->text, p->maxLength);
            FrInvalidate(frame);
            FrUpdateSize(frame);
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

// Returns 1 for a key press it has used, 0 once the parent has destroyed the button, and the
// default's result for the rest.
uint32_t pSystemMsg(FrameMsg* msg, CTextBtn* t, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    const bool pressClick = FrTestStyle(frame, CTLTEXTBTN_STYLE_PRESSCLICK) != 0;
    switch (msg->msgId) {
        case FR_MSG_PAINT:
            pPaint(frame, t, reinterpret_cast<const FramePaintInfo*>(w));
            break;
        case FR_MSG_MEASURE: {
            const uint32_t r = FrDefProc(msg, w, l);
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (t->text.HasShown()) {
                const float rect[4] = {0, 0, m->maxWidth, m->maxHeight};
                const FrSize s = FrMeasureText(frame, t->text.Shown(), ~0u, rect, 0,
                                               FR_TEXT_FRAME_STYLE, t->textStyle, nullptr);
                m->size[0] = s.width;
                m->size[1] = s.height;
            }
            return r;
        }
        case FR_MSG_MOUSE_DOWN:
            if (reinterpret_cast<const FrameMouseMsg*>(w)->button == 0) {
                pSetPressed(frame, t, true);
                if (pressClick) {
                    pClicked(frame);
                    if (!FrIsValid(frame)) return 0;
                }
            }
            break;
        case FR_MSG_MOUSE_MOVE: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // Dragging off the text clears the pressed bit and dragging back sets it again, so a
            // release outside it raises no click.
            if (m->buttons & 1) pSetPressed(frame, t, m->over != 0);
            break;
        }
        case FR_MSG_MOUSE_UP: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (m->button == 0 && (t->state & kPressed)) {
                // The bit is cleared before the parent hears of the click, because t may be gone
                // afterwards.
                pSetPressed(frame, t, false);
                if (m->over && !pressClick) {
                    pClicked(frame);
                    if (!FrIsValid(frame)) return 0;
                }
            }
            break;
        }
        case FR_MSG_MOUSE_OVER:
            FrInvalidate(frame);
            FrNotifyParent(frame, CTLTEXTBTN_NOTIFY_HOVER, w, 0);
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_ACTION_DOWN:
            if (pIsKey(reinterpret_cast<const FrameActionMsg*>(w)->action)) {
                pSetPressed(frame, t, true);
                // Nothing after this call touches the button, so no FrIsValid check is needed.
                if (pressClick) pClicked(frame);
                return 1;
            }
            break;
        // A key released without a press seen here first, such as one pressed before the focus
        // came, raises nothing.
        case FR_MSG_ACTION_UP:
            if (pIsKey(reinterpret_cast<const FrameActionMsg*>(w)->action) &&
                (t->state & kPressed)) {
                pSetPressed(frame, t, false);
                if (!pressClick) {
                    pClicked(frame);
                    if (!FrIsValid(frame)) return 0;
                }
            }
            break;
        case FR_MSG_FOCUS:
            FrInvalidate(frame);
            break;
        case FR_MSG_FONT_CHANGED:
            FrInvalidate(frame);
            FrUpdateSize(frame);
            break;
        case FR_MSG_TEXT_DECODED: {
            const auto* d = reinterpret_cast<const FrTextDecodedMsg*>(w);
            if (!t->text.OnDecoded(d->text)) break;
            FrInvalidate(frame);
            FrUpdateSize(frame);
            FrNotifyParent(frame, CTLTEXTBTN_NOTIFY_TEXTREADY, d->word, 0);
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case FR_MSG_LOCALE_CHANGED:
            if (t->text.IsEncoded())
                t->text.Redecode(frame, reinterpret_cast<const uint32_t*>(w)[1]);
            break;
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

uint32_t CtlTextBtnProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "CtlTextBtn: instance already present");
            auto* t = new (MemAlloc(sizeof(CTextBtn), 0, __FILE__, __LINE__)) CTextBtn{};
            *msg->instance = reinterpret_cast<uintptr_t>(t);
            // The instance is stored before the text is set, so a message that comes back during
            // SetEncoded passes the check in pGet.
            const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            if (param) t->text.SetEncoded(frame, reinterpret_cast<EncodedText>(param), 0);
            FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
            FrSetCursor(frame, 1);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                CTextBtn* t = pGet(msg);
                pReleaseModels(t);
                t->~CTextBtn();
                MemFree(t);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
    }
    CTextBtn* t = pGet(msg);
    if (msg->msgId >= FR_MSG_CLASS_FIRST) return pClassMsg(msg, t, w, l);
    return pSystemMsg(msg, t, w, l);
}

void CtlTextBtnGetText(FrameId frame, char16_t* buffer, uint32_t size) {
    ASSERT(buffer != nullptr);
    CtlTextBtnGetTextMsg m{buffer, size};
    FrSendMsg(frame, CTLTEXTBTN_GETTEXT, reinterpret_cast<FrWord>(&m), 0);
}

uint32_t CtlTextBtnGetTextLength(FrameId frame) {
    uint32_t n = 0;
    FrSendMsg(frame, CTLTEXTBTN_GETTEXTLENGTH, reinterpret_cast<FrWord>(&n), 0);
    return n;
}

void CtlTextBtnSetStyle(FrameId frame, uint32_t flags) {
    FrSendMsg(frame, CTLTEXTBTN_SETSTYLE, reinterpret_cast<FrWord>(&flags), 0);
}

void CtlTextBtnMsg73(FrameId frame, EncodedText text) {
    ASSERT(text != nullptr);
    // Sends the address of the parameter, which lives only for this call, so the receiver has to
    // read it before FrSendMsg returns.
    FrSendMsg(frame, CTLTEXTBTN_SETTEXT, reinterpret_cast<FrWord>(&text), 0);
}

void CtlTextBtnSetPlain(FrameId frame, const char16_t* text, uint32_t maxLength) {
    ASSERT(text != nullptr);
    CtlTextBtnPlainMsg m{text, maxLength};
    FrSendMsg(frame, CTLTEXTBTN_SETPLAINTEXT, reinterpret_cast<FrWord>(&m), 0);
}
