/*
 * Runs a text label as a frame procedure: CtlTextProc makes the label object on creation, keeps
 * its address in the frame's instance word and frees it on destruction. Text goes into a
 * CtlTextStore; encoded text is shown once FR_MSG_TEXT_DECODED brings the decoded string, plain
 * text straight away. Painting and measuring read the same store with the same style bits, so the
 * measured size fits what is drawn. The free functions at the end wrap the label's messages, and
 * CtlTextNaturalCompare stands apart as a pure string comparison.
 */
#include "Engine/Controls/CtlText.h"

#include <cstring>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"

namespace {

uint32_t pLayoutOptions(uint32_t style) {
    uint32_t o = 0;
    if (style & CTLTEXT_STYLE_HCENTER) o |= FR_TEXT_CENTER;
    if (style & CTLTEXT_STYLE_RIGHT) o |= FR_TEXT_RIGHT;
    if (style & CTLTEXT_STYLE_BOTTOM) o |= FR_TEXT_BOTTOM;
    if (style & CTLTEXT_STYLE_VCENTER) o |= FR_TEXT_VCENTER;
    if (style & CTLTEXT_STYLE_ONELINE) o |= FR_TEXT_ONE_LINE;
    return o;
}

uint32_t pColourWord(FrWord w) {
    uint32_t c;
    std::memcpy(&c, reinterpret_cast<const uint8_t*>(w), 4);
    return c;
}

class CText {
public:
    // Virtual because the destroy case ends a label through a CText pointer; a label with kept
    // models must still reach ~CTextModels, which closes their handles.
    virtual ~CText() = default;
    virtual void Draw(FrameId frame, const FramePaintInfo* info) {
        if (!Drawable(info)) return;
        FrContentAddText(frame, store.Shown(), ~0u, info->clientRect,
                         pLayoutOptions(FrTestStyle(frame, 0xFFFFFFFFu)), FR_TEXT_FRAME_STYLE,
                         styleFlags, color, nullptr, nullptr, 6);
    }
    bool Drawable(const FramePaintInfo* info) const {
        return store.HasShown() && (info->layerMask & (1u << 6));
    }
    CtlTextStore store;
    uint32_t color = 0;
    uint32_t styleFlags = 0;
};

class CTextModels final : public CText {
public:
    ~CTextModels() override { pRelease(); }
    void Draw(FrameId frame, const FramePaintInfo* info) override {
        if (!Drawable(info)) return;
        // Handles from the last draw are closed before the array is handed out again, or they
        // would stay open beside the new ones.
        pRelease();
        FrContentAddText(frame, store.Shown(), ~0u, info->clientRect,
                         pLayoutOptions(FrTestStyle(frame, 0xFFFFFFFFu)), FR_TEXT_FRAME_STYLE,
                         styleFlags, color, nullptr, &models, 6);
        // Puts the stored colour on the models this draw has just made, so a colour set before the
        // first draw or before a repaint is not lost.
        SetModelColour(modelColor);
    }
    void SetModelColour(uint32_t c) {
        modelColor = c;
        if (models.Empty()) return;
        for (HFrModel m : models) GrModelSetColor(m, &c);
    }
    Array<HFrModel> models{ArrayStep{64}};
    uint32_t modelColor = 0xFFFFFFFFu;

private:
    void pRelease() {
        for (HFrModel m : models) HandleClose(m);
        models.Clear();
    }
};

CText* pGet(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "CtlText: no instance");
    return reinterpret_cast<CText*>(*msg->instance);
}

// Counts the units up to the 0 and appends n + 1 of them, so the terminator is part of the array:
// "Name" gives 5 entries. s must not point into out, which is cleared first.
void pCopyFrom(Array<char16_t>* out, const char16_t* s) {
    ASSERTMSG(out != nullptr, "CtlText: null out array");
    out->Clear();
    uint32_t n = 0;
    while (s[n]) ++n;
    out->Append(s, n + 1);
}

uint32_t pClassMsg(FrameMsg* msg, CText* t, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    static const char16_t kEmpty[1] = {0};
    switch (msg->msgId) {
        case CTLTEXT_GETSOURCE:
            pCopyFrom(reinterpret_cast<Array<char16_t>*>(l),
                      t->store.text.Empty() ? kEmpty : t->store.text.Data());
            break;
        case CTLTEXT_GETCOLOR:
            ASSERTMSG(l != 0, "CtlText: null out pointer");
            *reinterpret_cast<uint32_t*>(l) = t->color;
            break;
        case CTLTEXT_GETSHOWN:
            pCopyFrom(reinterpret_cast<Array<char16_t>*>(l),
                      t->store.HasShown() ? t->store.Shown() : kEmpty);
            break;
        case CTLTEXT_SETMODELCOLOR: {
            // CREATE picks CTextModels by this same style bit, and the cast relies on that;
            // setting the bit later on a label made without it would make the cast wrong.
            ASSERTMSG(FrTestStyle(frame, CTLTEXT_STYLE_MODELS), "CtlText: not a model label");
            auto* m = static_cast<CTextModels*>(t);
            uint32_t c = pColourWord(w);
            if (c != m->modelColor) m->SetModelColour(c);
            break;
        }
        case CTLTEXT_SETCOLOR: {
            uint32_t c = pColourWord(w);
            if (c != t->color) {
                t->color = c;
                // A colour leaves the size as it is, so a repaint of the layer is enough; SETSTYLE
                // below also asks for a new size because its flags go into FrMeasureText.
                FrInvalidateLayers(frame, 1u << 6);
            }
            break;
        }
        case CTLTEXT_SETSTYLE:
            if (static_cast<uint32_t>(w) != t->styleFlags) {
                t->styleFlags = static_cast<uint32_t>(w);
                FrInvalidateLayers(frame, 1u << 6);
                FrUpdateSize(frame);
            }
            break;
        case CTLTEXT_SETTEXT:
            ASSERTMSG(w != 0, "CtlText: null text");
            t->store.SetEncoded(frame, reinterpret_cast<EncodedText>(w), 0);
            break;
        case CTLTEXT_SETPLAINTEXT:
            ASSERTMSG(w != 0, "CtlText: null text");
            t->store.SetPlain(reinterpret_cast<const char16_t*>(w));
            FrInvalidateLayers(frame, 1u << 6);
            FrUpdateSize(frame);
            break;
    }
    return FrDefProc(msg, w, l);
}

// Without a string the width is 0, yet a one-line label keeps the height of one font line, so its
// row does not collapse while the text is being decoded.
void pMeasure(FrameId frame, CText* t, const FrameMeasureMsg* m) {
    const uint32_t style = FrTestStyle(frame, 0xFFFFFFFFu);
    if (!t->store.HasShown()) {
        m->size[0] = 0;
        m->size[1] = (style & CTLTEXT_STYLE_ONELINE) ? FrGetFontHeight(frame) : 0;
        return;
    }
    const float rect[4] = {0, 0, m->maxWidth, m->maxHeight};
    FrSize s = FrMeasureText(frame, t->store.Shown(), ~0u, rect, pLayoutOptions(style),
                             FR_TEXT_FRAME_STYLE, t->styleFlags, nullptr);
    m->size[0] = s.width;
    m->size[1] = s.height;
}

}  // namespace

// The first switch takes the messages that can come without a label object; past it pGet insists
// on one. Numbers from FR_MSG_CLASS_FIRST up are the label's own messages, the rest are frame
// messages, and both kinds pass on to FrDefProc unless the frame has been destroyed meanwhile.
uint32_t CtlTextProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "CtlText: instance already present");
            CText* t;
            if (FrTestStyle(frame, CTLTEXT_STYLE_MODELS))
                t = new (MemAlloc(sizeof(CTextModels), 0, __FILE__, __LINE__)) CTextModels();
            else
                t = new (MemAlloc(sizeof(CText), 0, __FILE__, __LINE__)) CText();
            *msg->instance = reinterpret_cast<uintptr_t>(t);
            // w may be null, and so may the word it points to; either way the label starts empty.
            // The instance is already stored, so a message sent to the frame during SetEncoded
            // finds the label.
            FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            if (param) t->store.SetEncoded(frame, reinterpret_cast<EncodedText>(param), 0);
            FrSetMouseFlags(frame, 0, ~0u);
            FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                CText* t = pGet(msg);
                t->~CText();
                MemFree(t);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
    }
    CText* t = pGet(msg);
    if (msg->msgId >= FR_MSG_CLASS_FIRST) return pClassMsg(msg, t, w, l);
    switch (msg->msgId) {
        case FR_MSG_PAINT:
            t->Draw(frame, reinterpret_cast<const FramePaintInfo*>(w));
            break;
        case FR_MSG_MEASURE: {
            uint32_t r = FrDefProc(msg, w, l);
            pMeasure(frame, t, reinterpret_cast<const FrameMeasureMsg*>(w));
            return r;
        }
        case FR_MSG_FONT_CHANGED:
            FrInvalidate(frame);
            FrUpdateSize(frame);
            break;
        case FR_MSG_TEXT_DECODED: {
            const auto* d = reinterpret_cast<const FrTextDecodedMsg*>(w);
            if (!t->store.OnDecoded(d->text)) break;
            FrInvalidateLayers(frame, 1u << 6);
            FrUpdateSize(frame);
            FrNotifyParent(frame, FR_NOTIFY_ACTIVATED, d->word, 0);
            // The parent may destroy the label while it handles the notification; then neither t
            // nor the frame may be touched, the default handling included.
            if (!FrIsValid(frame)) return 0;
            break;
        }
        case FR_MSG_LOCALE_CHANGED:
            if (t->store.IsEncoded())
                t->store.Redecode(frame, reinterpret_cast<const uint32_t*>(w)[1]);
            break;
    }
    return FrDefProc(msg, w, l);
}

void CtlTextSetText(FrameId frame, EncodedText text) {
    ASSERT(text != nullptr);
    FrSendMsg(frame, CTLTEXT_SETTEXT, reinterpret_cast<FrWord>(text), 0);
}

void CtlTextSetPlain(FrameId frame, const char16_t* text) {
    ASSERT(text != nullptr);
    FrSendMsg(frame, CTLTEXT_SETPLAINTEXT, reinterpret_cast<FrWord>(text), 0);
}

void CtlTextGet(FrameId frame, Array<char16_t>* out) {
    FrSendMsg(frame, CTLTEXT_GETSOURCE, 0, reinterpret_cast<FrWord>(out));
}

void CtlTextGetPlain(FrameId frame, Array<char16_t>* out) {
    ASSERT(out != nullptr);
    out->Clear();
    FrSendMsg(frame, CTLTEXT_GETSHOWN, 0, reinterpret_cast<FrWord>(out));
}

namespace {

bool pNaturalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// Walks both texts in step. For "x9" and "x10" the x matches, then the runs have lengths 1 and 2,
// giving -1. No number is ever built, so long runs cannot overflow. Zeros in front are skipped, so
// "x007" and "x7" compare as 0: a result of 0 does not mean equal strings.
int CtlTextNaturalCompare(const char16_t* a, const char16_t* b) {
    ASSERTMSG(a != nullptr && b != nullptr, "CtlTextNaturalCompare: texts");
    while (*a != 0 || *b != 0) {
        if (pNaturalDigit(*a) && pNaturalDigit(*b)) {
            // Values of any length: without leading zeros the longer run is
            // larger, runs of one length compare digit by digit.
            while (*a == u'0') ++a;
            while (*b == u'0') ++b;
            const char16_t* ea = a;
            const char16_t* eb = b;
            while (pNaturalDigit(*ea)) ++ea;
            while (pNaturalDigit(*eb)) ++eb;
            if (ea - a != eb - b) return ea - a < eb - b ? -1 : 1;
            for (; a < ea; ++a, ++b)
                if (*a != *b) return *a < *b ? -1 : 1;
            continue;
        }
        // When one text ends first its 0 is the smaller unit, so "ab" comes before "abc" and
        // neither pointer steps past its end.
        if (*a != *b) return *a < *b ? -1 : 1;
        ++a;
        ++b;
    }
    return 0;
}
