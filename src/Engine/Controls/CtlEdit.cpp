#include "Engine/Controls/CtlEdit.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEditImpl.h"
#include "Engine/Controls/CtlIme.h"
#include "Engine/Controls/CtlEditMultiLine.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kKeyCapsLock = 5, kKeyEscape = 9, kKeyBackspace = 18, kKeyDelete = 19,
                   kKeyReturn = 20, kKeyTab = 22, kKeyEnd = 23, kKeyHome = 24, kKeyLeft = 29,
                   kKeyRight = 30, kKeyC = 67, kKeyV = 86, kKeyX = 88, kKeyNumpadEnter = 105;

struct CEditState {
    CtlEditServices services{};
    FrameId focus = 0;
};

CEditState& pState() {
    static CEditState s;
    return s;
}

}  // namespace

// ---- Shared edit behaviour -----------------------------------------------------------

CCtlEdit::CCtlEdit(FrameId f, uint32_t style) : frame(f) { model.style = style; }

CCtlEdit::~CCtlEdit() { ImeEnd(false); }

const CtlEditServices& CCtlEdit::Services() { return pState().services; }

bool CCtlEdit::ImeOwner() const {
    return pState().focus == frame && FrTestStyle(frame, CTLEDIT_STYLE_IME) != 0;
}

void CCtlEdit::ImeCommand(uint32_t command) {
    if (ImeOwner() && Services().imeCommand) Services().imeCommand(command);
}

void CCtlEdit::ImeFinish() {
    if (model.composing) ImeCommand(6);
}

void CCtlEdit::ImeSendText() {
    if (!ImeOwner()) return;
    if (Services().imeSetText) Services().imeSetText(model.text.Data(), model.text.Count());
    ImeSendSelection();
}

void CCtlEdit::ImeSendSelection() {
    if (ImeOwner() && Services().imeSetSelection)
        Services().imeSetSelection(model.caret, model.caret, model.anchor);
}

void CCtlEdit::ImeStatus(uint32_t language) {
    if (ImeOwner() && Services().setImeStatus) Services().setImeStatus(imeStatus, language);
}

void CCtlEdit::ImeStart() {
    imeActive = 1;
    ImeCommand(1);
    ImeStatus(5);
}

void CCtlEdit::ImeEnd(bool notify) {
    if (!imeActive) return;
    if (model.composing) {
        model.composing = 0;
        clauses.Clear();
        ImeCommand(5);
    }
    if (FrIsValid(frame)) {
        if (FrameId c = FrGetChild(frame, CTLEDIT_CHILD_CANDIDATES)) {
            FrDestroy(c);
            ImeCommand(2);
        }
        if (FrameId r = FrGetChild(frame, CTLEDIT_CHILD_READING)) FrDestroy(r);
    }
    imeActive = 0;
    ImeCommand(0);
    imeOpen = 0;
    ImeStatus(0);
    if (!notify) return;
    FrInvalidate(frame);
    FrNotifyParent(frame, CTLEDIT_NOTIFY_CHANGED, 0, 0);
}

bool CCtlEdit::Normalize(bool prefiltered, bool force) {
    const bool tell = CtlEditNormalize(&model, prefiltered, force);
    if (tell) ImeSendText();
    return tell;
}

void CCtlEdit::Relayout() {
    FrInvalidate(frame);
    FrUpdateSize(frame);
}

bool CCtlEdit::HintShown() const {
    return model.Length() == 0 && !model.composing && hint.HasShown();
}

void CCtlEdit::Displayed(Array<char16_t>* out) const {
    out->Clear();
    if (HintShown()) {
        const char16_t* h = hint.Shown();
        out->Append(h, StrLenW(h));
    } else if (FrTestStyle(frame, CTLEDIT_STYLE_PASSWORD)) {
        for (uint32_t i = 0; i < model.Length(); ++i) out->Append(u'*');
    } else {
        out->Append(model.text.Data(), model.Length());
    }
    out->Append(u'\0');
}

float CCtlEdit::TextWidth(const char16_t* s, uint32_t n) const {
    if (n == 0) return 0;
    const float rect[4] = {0, 0, 1e6f, 1e6f};
    return FrMeasureText(frame, s, n, rect, FR_TEXT_ONE_LINE, FR_TEXT_FRAME_STYLE, 0, nullptr)
        .width;
}

uint32_t CCtlEdit::IndexAt(const char16_t* s, uint32_t n, float x) const {
    // Widths grow with the prefix length: search the last boundary left of x.
    uint32_t lo = 0, hi = n;
    while (lo < hi) {
        const uint32_t mid = (lo + hi + 1) / 2;
        if (TextWidth(s, mid) <= x)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo < n) {
        const float a = TextWidth(s, lo), b = TextWidth(s, lo + 1);
        if (b - x < x - a) ++lo;
    }
    return lo;
}

void CCtlEdit::SetCaret(uint32_t caret, bool anchorFollows) {
    model.caret = std::min(caret, model.Length());
    if (anchorFollows) model.anchor = model.caret;
}

void CCtlEdit::SetText(const char16_t* s) {
    CtlEditModelSetText(&model, s);
    ImeFinish();
    Normalize(false, true);
    Relayout();
}

void CCtlEdit::Created() { FrSetChildOffset(frame, FrPoint{0, 0}); }

uint32_t CCtlEdit::HitTest(float x, float /*y*/) {
    if (HintShown()) {
        SetCaret(0, false);
        return 1;
    }
    const FrameRect margins = FrGetMargins(frame);
    FrSize size{};
    FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
    const float clientWidth = size.width - margins.left - margins.right;
    const float xs = x - scrollX;
    Array<char16_t> shown;
    Displayed(&shown);
    const uint32_t n = shown.Count() - 1;
    if (xs <= 0)
        model.caret = 0;
    else if (x > clientWidth)
        model.caret = n;
    else
        model.caret = IndexAt(shown.Data(), n, xs);
    model.caret = std::min(model.caret, model.Length());
    return 1;
}

// ---- Clipboard ---------------------------------------------------------------------

bool CCtlEdit::Copy() {
    if (FrTestStyle(frame, CTLEDIT_STYLE_PASSWORD)) return false;
    if (!Services().clipboardSetText) return false;
    if (HintShown()) return Services().clipboardSetText(hint.Shown());
    if (model.caret == model.anchor) return false;
    Array<char16_t> sel;
    sel.Append(model.text.Data() + model.SelStart(), model.SelEnd() - model.SelStart());
    sel.Append(u'\0');
    return Services().clipboardSetText(sel.Data());
}

bool CCtlEdit::Cut() {
    if (readOnly || !Copy()) return false;
    CtlEditDeleteSelection(&model);
    Normalize(true, false);
    return true;
}

bool CCtlEdit::Paste() {
    if (readOnly || FrTestStyle(frame, CTLEDIT_STYLE_NOPASTE)) return false;
    const uint32_t room = CtlEditRoom(&model);
    if (room == 0) return false;
    ImeFinish();
    Array<char16_t> clip;
    if (Services().clipboardGetText) Services().clipboardGetText(room + 1, &clip);
    // The clipboard is outside input: take no more than the room whatever came back.
    uint32_t n = 0;
    while (n < clip.Count() && n < room && clip[n]) ++n;
    CtlEditInsertText(&model, clip.Data(), n);
    Normalize(false, false);
    return true;
}

// ---- Keys --------------------------------------------------------------------------

uint32_t CCtlEdit::ActionDown(const FrameActionMsg* a) {
    const uint32_t mods = a->modifiers;
    if (mods & FR_MOD_ALT) return 0;
    const bool ctrl = (mods & FR_MOD_CTRL) != 0, shift = (mods & FR_MOD_SHIFT) != 0;
    bool changed = false, repaint = false, moved = false;
    const uint32_t len = model.Length();
    switch (a->action) {
        case kKeyCapsLock: {
            const bool on = Services().isCapsLockOn && Services().isCapsLockOn();
            if (on)
                CapsWarningShow();
            else
                CapsWarningHide();
            repaint = true;
            break;
        }
        case kKeyEscape:
            FrNotifyParent(frame, CTLEDIT_NOTIFY_ESCAPE, 0, 0);
            break;
        case kKeyBackspace:
        case kKeyDelete:
            if (readOnly) break;
            ImeFinish();
            if (model.caret != model.anchor)
                CtlEditDeleteSelection(&model);
            else if (a->action == kKeyBackspace && model.caret > 0)
                CtlEditDeleteRange(&model, model.caret - 1, model.caret);
            else if (a->action == kKeyDelete && model.caret < len)
                CtlEditDeleteRange(&model, model.caret, model.caret + 1);
            Normalize(true, false);
            changed = repaint = true;
            break;
        case kKeyReturn:
        case kKeyNumpadEnter:
            FrNotifyParent(frame, CTLEDIT_NOTIFY_ENTER, 0, 0);
            break;
        case kKeyTab:
            FrNotifyParent(frame, CTLEDIT_NOTIFY_TAB, 0, 0);
            break;
        case kKeyEnd:
            model.caret = len;
            moved = repaint = true;
            break;
        case kKeyHome:
            model.caret = 0;
            moved = repaint = true;
            break;
        case kKeyLeft:
            if (ctrl) {
                if (model.caret) model.caret = CtlEditWordLeftFrom(&model, model.caret - 1);
            } else if (model.caret != model.anchor && !shift) {
                model.caret = model.SelStart();
            } else if (model.caret) {
                --model.caret;
            }
            moved = repaint = true;
            break;
        case kKeyRight:
            if (ctrl) {
                if (model.caret < len) model.caret = CtlEditWordRightFrom(&model, model.caret + 1);
            } else if (model.caret != model.anchor && !shift) {
                model.caret = model.SelEnd();
            } else if (model.caret < len) {
                ++model.caret;
            }
            moved = repaint = true;
            break;
        case kKeyC:
            if (ctrl) Copy();
            break;
        case kKeyV:
            if (ctrl)
                changed = repaint = Paste();
            else
                repaint = true;
            break;
        case kKeyX:
            if (ctrl)
                changed = repaint = Cut();
            else
                repaint = true;
            break;
        default:
            return 0;
    }
    if (!FrIsValid(frame)) return 1;
    if (moved) {
        if (!shift) model.anchor = model.caret;
        ImeSendSelection();
    }
    if (changed) {
        FrNotifyParent(frame, CTLEDIT_NOTIFY_CHANGED, 0, 0);
        if (!FrIsValid(frame)) return 1;
    }
    if (repaint) Relayout();
    return 0;
}

void CCtlEdit::Char(const FrameCharMsg* c) {
    if (readOnly) return;
    CapsWarningHide();
    if (CtlEditRoom(&model) == 0) return;
    const uint32_t first = model.SelStart();
    const char16_t prev = first ? model.At(first - 1) : u'\0';
    if (CtlEditFilterChar(model.style, char16_t(c->character), prev, model.At(model.SelEnd())) == 0)
        return;
    ImeFinish();
    CtlEditTypeChar(&model, char16_t(c->character));
    ImeSendText();
    Typed();
    Relayout();
    FrNotifyParent(frame, CTLEDIT_NOTIFY_CHANGED, 0, 0);
}

// ---- Mouse -------------------------------------------------------------------------

void CCtlEdit::MouseDown(const FrameMouseMsg* m) {
    if (model.composing) {
        ImeFinish();
        return;
    }
    if (m->button != 0) return;
    downX = m->x;
    downY = m->y;
    if (m->dbl) {
        model.anchor = CtlEditWordLeftFrom(&model, model.caret);
        model.caret = CtlEditWordRightFrom(&model, model.caret);
    } else if (HitTest(m->x, m->y) && !(m->modifiers & FR_MOD_SHIFT)) {
        model.anchor = model.caret;
    }
    Relayout();
    ImeSendSelection();
}

void CCtlEdit::MouseMove(const FrameMouseMsg* m) {
    if (!(m->buttons & 1) || model.composing) return;
    const float dx = m->x - downX, dy = m->y - downY;
    if (dx * dx + dy * dy <= std::ldexp(1.0f, -23)) return;
    HitTest(m->x, m->y);
    Relayout();
    ImeSendSelection();
}

// ---- Focus, Caps Lock warning ----------------------------------------------------------

void CCtlEdit::CapsWarningShow() {
    if (!FrTestStyle(frame, CTLEDIT_STYLE_PASSWORD)) return;
    FrameId w = FrGetChild(frame, CTLEDIT_CHILD_CAPSWARNING);
    if (!w) {
        CtlEditCapsWarningMsg q{};
        FrSendMsg(frame, CTLEDIT_GETCAPSWARNING, 0, reinterpret_cast<FrWord>(&q));
        if (q.createParam == 0) return;
        w = FrCreate(frame, FRAME_STYLE_TOPLEVEL | FRAME_STYLE_RELAYOUT_PARENT,
                     CTLEDIT_CHILD_CAPSWARNING, CtlTextProc, q.createParam, nullptr);
        if (!w) return;
        if (q.extraProc) FrPushHandler(w, q.extraProc, 0);
        FrSetAlpha(w, 0);
    }
    FrFadeAlpha(w, 0, FrGetAlpha(w), 1, 0.15f);
}

void CCtlEdit::CapsWarningHide() {
    if (FrameId w = FrGetChild(frame, CTLEDIT_CHILD_CAPSWARNING))
        FrFadeAlpha(w, FR_FADE_DESTROY, FrGetAlpha(w), 0, 0.15f);
}

void CCtlEdit::Focus(bool gained) {
    if (gained) {
        pState().focus = frame;
        if (Services().isCapsLockOn && Services().isCapsLockOn())
            CapsWarningShow();
        else
            CapsWarningHide();
        if (!readOnly && !FrTestStyle(frame, CTLEDIT_STYLE_KEEPSELECTION)) {
            model.anchor = 0;
            model.caret = model.Length();
        }
        FrInvalidate(frame);
        FrNotifyParent(frame, CTLEDIT_NOTIFY_FOCUS, 0, 0);
        if (!FrIsValid(frame)) return;
        if (FrTestStyle(frame, CTLEDIT_STYLE_IME) && pState().focus == frame) {
            ImeStart();
            ImeSendText();
        }
        return;
    }
    // The IME is ended while this edit still owns it.
    if (pState().focus == frame) ImeEnd(true);
    if (!FrIsValid(frame)) return;
    if (pState().focus == frame) pState().focus = 0;
    CapsWarningHide();
    if (!FrTestStyle(frame, CTLEDIT_STYLE_KEEPSELECTION)) model.anchor = model.caret;
    FrInvalidate(frame);
    FrNotifyParent(frame, CTLEDIT_NOTIFY_BLUR, 0, 0);
}

// ---- IME messages ------------------------------------------------------------------

FrameProc CCtlEdit::ImeProc(uint32_t which) {
    // The controls' own IME windows and scroll bar; a skin's handler may swap them.
    CtlEditImeProcsMsg q{CtlImeCandProc, CtlImeReadingProc, CtlScrollProc};
    FrSendMsg(frame, CTLEDIT_GETIMEPROCS, 0, reinterpret_cast<FrWord>(&q));
    return which == 0 ? q.candidateProc : which == 1 ? q.readingProc : q.scrollProc;
}

void CCtlEdit::ImeMessage(uint32_t id, FrWord w) {
    switch (id) {
        case FR_MSG_IME_CANDIDATE_CHANGE:
            if (FrameId c = FrGetChild(frame, CTLEDIT_CHILD_CANDIDATES)) FrSendMsg(c, 64, w, 0);
            break;
        case FR_MSG_IME_CANDIDATE_CLOSE:
            if (FrameId c = FrGetChild(frame, CTLEDIT_CHILD_CANDIDATES)) FrDestroy(c);
            break;
        case FR_MSG_IME_CANDIDATE_OPEN: {
            FrameId c = FrGetChild(frame, CTLEDIT_CHILD_CANDIDATES);
            if (!c) {
                const FrameProc p = ImeProc(0);
                if (p)
                    c = FrCreate(frame, FRAME_STYLE_TOPLEVEL | FRAME_STYLE_RELAYOUT_PARENT,
                                 CTLEDIT_CHILD_CANDIDATES, p, 0, nullptr);
            }
            if (c) FrSendMsg(c, 64, w, 0);
            break;
        }
        case FR_MSG_INPUT_LANGUAGE: {
            const auto* l = reinterpret_cast<const FrInputLanguageMsg*>(w);
            if (!l) break;
            const bool differ = imeStatus != l->word || imeOpen != l->language;
            imeStatus = l->word;
            imeOpen = l->language;
            if (differ) Relayout();
            break;
        }
        case FR_MSG_IME_READING_CLOSE:
            if (FrameId r = FrGetChild(frame, CTLEDIT_CHILD_READING)) FrDestroy(r);
            break;
        case FR_MSG_IME_READING_CHANGE: {
            FrameId r = FrGetChild(frame, CTLEDIT_CHILD_READING);
            if (!r) {
                const FrameProc p = ImeProc(1);
                if (p) r = FrCreate(frame, 0, CTLEDIT_CHILD_READING, p, 0, nullptr);
            }
            if (r) FrSendMsg(r, 64, w, 0);
            break;
        }
        case FR_MSG_IME_COMPOSITION_CURSOR: {
            const auto* c = reinterpret_cast<const FrImeCursorMsg*>(w);
            if (!c) break;
            // The IME's positions are clamped to the text it was given.
            const uint32_t len = model.Length();
            model.caret = std::min(c->words[0], len);
            model.anchor = std::min(c->words[0] != c->words[2] ? c->words[2] : c->words[1], len);
            Relayout();
            break;
        }
        case FR_MSG_IME_COMPOSITION:
            Composition(reinterpret_cast<const FrImeCompositionMsg*>(w));
            break;
    }
}

void CCtlEdit::Composition(const FrImeCompositionMsg* c) {
    if (!c || readOnly || imeOpen == 0) return;
    // The length counts the terminator; a text without one is read to its length.
    uint32_t n = c->text ? c->length : 0;
    if (n && c->text) {
        uint32_t k = 0;
        while (k < n && c->text[k]) ++k;
        n = k;
    }
    CtlEditModelReserve(&model, n + 1);
    MemWipe(model.text.Data(), model.text.Count() * sizeof(char16_t));
    model.text.Clear();
    if (n) model.text.Append(c->text, n);
    model.text.Append(u'\0');
    const uint32_t len = model.Length();
    model.caret = std::min(c->words[0], len);
    model.anchor = std::min(c->words[1], len);
    model.composing = c->words[3];
    imeCursor = c->words[4];
    clauses.Clear();
    for (uint32_t i = 0; c->clauses && i < c->clauseCount; ++i) {
        CtlEditImeClause k = c->clauses[i];
        k.end = std::min(k.end, len);
        k.start = std::min(k.start, k.end);
        clauses.Append(k);
    }
    Normalize(true, false);
    Relayout();
    FrNotifyParent(frame, CTLEDIT_NOTIFY_CHANGED, 0, 0);
}

// ---- Painting ----------------------------------------------------------------------

void CCtlEdit::PlaceImeWindows(float clientWidth) {
    float x = imeWindowPos[0];
    const uint32_t ids[2] = {CTLEDIT_CHILD_READING, CTLEDIT_CHILD_CANDIDATES};
    for (uint32_t id : ids) {
        const FrameId c = FrGetChild(frame, id);
        if (!c) continue;
        const FrSize s = FrMeasure(c, FrSize{0, 0});
        x = std::min(x, clientWidth - s.width);
        if (x < 0) x = 0;
        FrSetPosition(c, FrPoint{x, imeWindowPos[1] - s.height}, s);
        x += s.width;
    }
    if (!ImeOwner() || !Services().imeSetCompositionPos) return;
    FrPoint pos{};
    FrSize size{}, screen{};
    FrGetGeometry(frame, &pos, &size, nullptr, nullptr);
    FrGetGeometry(0, nullptr, &screen, nullptr, nullptr);
    const FrPoint a = FrMapPoint(frame, FrPoint{imeWindowPos[0], pos.y + size.height}, 0);
    const FrPoint b = FrMapPoint(frame, FrPoint{pos.x + size.width, imeWindowPos[1]}, 0);
    const float s = FrGetSnapUnit();
    if (s <= 0) return;
    Services().imeSetCompositionPos(int32_t(a.x / s), int32_t((screen.height - a.y) / s),
                                    int32_t(b.x / s), int32_t((screen.height - b.y) / s + 0.5f));
}

void CCtlEdit::TargetRange(uint32_t* first, uint32_t* end) const {
    bool any = false;
    for (const CtlEditImeClause& k : clauses) {
        if (k.kind != 1 && k.kind != 3) continue;
        if (!any) *first = k.start;
        *end = k.end;
        any = true;
    }
    if (!any) {
        *first = model.SelStart();
        *end = model.SelEnd();
    }
}

void CCtlEdit::PaintMarks(const char16_t* s, uint32_t shown, float x0, float y0, float y1) {
    // Runs of equal nonzero marks, then the composition clauses, never past
    // the shown string.
    const uint32_t n = std::min(charMarks.Count(), shown);
    for (uint32_t i = 0; i < n;) {
        const uint32_t mark = charMarks[i];
        uint32_t j = i + 1;
        while (j < n && charMarks[j] == mark) ++j;
        if (mark) {
            const float r[4] = {x0 + TextWidth(s, i), y0 - 1, x0 + TextWidth(s, j), y1 + 1};
            FrPaintRect(frame, mark + 2, 0, r, 4, nullptr);
        }
        i = j;
    }
    for (const CtlEditImeClause& k : clauses) {
        if (k.kind > 6) continue;
        const uint32_t a = std::min(k.start, shown), b = std::min(k.end, shown);
        const float r[4] = {x0 + TextWidth(s, a) + 1, y0 - 1, x0 + TextWidth(s, b) - 1, y1 + 1};
        FrPaintRect(frame, k.kind + 5, 0, r, 4, nullptr);
    }
}

void CCtlEdit::Paint(const FramePaintInfo* info) {
    const float W = info->width, H = info->height;
    const float fh = FrGetFontHeight(frame);
    const float reserve = imeOpen ? 1.2f * fh : 0.0f;
    Array<char16_t> shown;
    Displayed(&shown);
    const char16_t* s = shown.Data();
    const uint32_t n = shown.Count() - 1;
    const float textWidth = TextWidth(s, n);

    uint32_t caret = model.caret, selA = model.anchor, selB = model.caret;
    uint32_t scroll1 = model.caret, scroll2 = model.caret;
    bool drawCaret = !readOnly && model.caret == model.anchor;
    uint32_t selLayer = 8;
    if (HintShown() && FrHasFocus(frame)) {
        selA = 0;
        selB = n;
        caret = n;
        drawCaret = true;
        scroll1 = scroll2 = 0;
    } else if (model.composing && !imeCursor) {
        uint32_t first = 0, end = 0;
        TargetRange(&first, &end);
        selA = first;
        selB = end;
        caret = scroll1 = first;
        scroll2 = end;
    } else if (imeCursor) {
        selLayer = 7;
        drawCaret = false;
        scroll1 = model.anchor;
        scroll2 = model.caret;
    }
    caret = std::min(caret, n);
    selA = std::min(selA, n);
    selB = std::min(selB, n);

    if (W - reserve <= textWidth) {
        const uint32_t points[2] = {std::min(scroll2, n), std::min(scroll1, n)};
        for (uint32_t p : points) {
            const float at = TextWidth(s, p) + scrollX;
            if (at - W > 0) scrollX -= std::ceil((at - W) / 80.0f) * 80.0f;
            if (reserve - at > 0) scrollX += std::ceil((reserve - at) / 80.0f) * 80.0f;
        }
        scrollX = std::max(scrollX, W - textWidth);
        scrollX = std::min(scrollX, reserve);
    } else {
        scrollX = reserve;
    }

    if (info->layerMask & (1u << 6)) {
        CtlDrawTextMsg d{s, int32_t(n), {scrollX, 0, W, H}, 20, 0, 0, nullptr, nullptr};
        FrSendMsg(frame, CTLEDIT_DRAWTEXT, reinterpret_cast<FrWord>(&d), 0);
    }
    const uint32_t lo = std::min(selA, selB), hi = std::max(selA, selB);
    if (lo < hi) {
        const float r[4] = {std::max(0.0f, TextWidth(s, lo) + scrollX), 0,
                            std::min(W, TextWidth(s, hi) + scrollX), H};
        FrPaintRect(frame, CTLEDIT_PART_SELECTION, 0, r, selLayer, nullptr);
    }
    const float caretX = TextWidth(s, caret) + scrollX;
    if (drawCaret) {
        const float u = FrGetSnapUnit();
        float x = caretX;
        if (x - u < 0)
            x += u;
        else if (x + u > W)
            x -= u;
        const float r[4] = {x - u, 0, x + u, H};
        FrPaintRect(frame, CTLEDIT_PART_CARET, 0, r, 7, nullptr);
    }
    if (imeOpen) {
        const float side = std::max(fh, 16 * FrGetSnapUnit());
        const float left = info->frameRect[0] + 1;
        const float r[4] = {left, (H - side) / 2, left + side, (H + side) / 2};
        FrPaintRect(frame, CTLEDIT_PART_IMEINDICATOR, 0, r, 9, nullptr);
        imeWindowPos[0] = caretX;
        imeWindowPos[1] = 0;
        PlaceImeWindows(W);
    }
    const float y0 = (H - fh) / 2;
    PaintMarks(s, n, scrollX, y0, y0 + fh);
}

void CCtlEdit::Measure(const FrameMeasureMsg* m) {
    Array<char16_t> shown;
    Displayed(&shown);
    if (shown.Count() <= 1) {
        const float fh = FrGetFontHeight(frame);
        m->size[0] = m->size[1] = fh;
        return;
    }
    const float rect[4] = {0, 0, m->maxWidth, m->maxHeight};
    const FrSize s = FrMeasureText(frame, shown.Data(), shown.Count() - 1, rect, FR_TEXT_ONE_LINE,
                                   FR_TEXT_FRAME_STYLE, 0, nullptr);
    m->size[0] = s.width;
    m->size[1] = s.height;
}

void CCtlEdit::Layout(const FrameLayoutMsg* l) {
    if (FrameId w = FrGetChild(frame, CTLEDIT_CHILD_CAPSWARNING)) {
        const FrSize s = FrMeasure(w, FrSize{200, 0});
        FrSetPosition(w, FrPoint{l->frameRect.left - s.width - 16, l->frameRect.bottom - s.height},
                      s);
    }
    PlaceImeWindows(l->clientWidth);
}

uint32_t CCtlEdit::PaintRect(const FramePaintRectMsg* m) {
    struct Colour {
        uint8_t r, g, b, a;
    };
    static const Colour kClause[7] = {
        {200, 200, 50, 128}, {100, 200, 100, 255}, {100, 200, 100, 128}, {50, 200, 200, 255},
        {250, 50, 50, 128},  {50, 200, 200, 64},   {200, 200, 50, 64}};
    Colour c{};
    float rect[4] = {m->rect[0], m->rect[1], m->rect[2], m->rect[3]};
    switch (m->partCode) {
        case CTLEDIT_PART_BACKGROUND: {
            const bool lit = FrHasFocus(frame) && !readOnly;
            c = lit ? Colour{85, 85, 85, 255} : Colour{70, 70, 70, 255};
            rect[0] += 1;
            rect[1] += 1;
            rect[2] -= 1;
            rect[3] -= 1;
            break;
        }
        case CTLEDIT_PART_CARET:
            c = {240, 240, 240, 255};
            break;
        case 2:
            ASSERTMSG(false, "CtlEdit: paint-rect part 2");
            return 0;
        case CTLEDIT_PART_MARK1:
            c = {250, 50, 50, 128};
            break;
        case CTLEDIT_PART_SELECTION:
            c = {160, 150, 220, 96};
            break;
        default:
            if (m->partCode >= CTLEDIT_PART_CLAUSE0 && m->partCode < CTLEDIT_PART_CLAUSE0 + 7) {
                c = kClause[m->partCode - CTLEDIT_PART_CLAUSE0];
                break;
            }
            return 0;
    }
    CtlPaintSolidRect(frame, rect, c.r, c.g, c.b, c.a, m->layer, m->outItem);
    return 0;
}

// ---- Class messages ----------------------------------------------------------------

void CCtlEdit::ClassMsg(uint32_t id, FrWord w, FrWord l) {
    switch (id) {
        case CTLEDIT_GETREADONLY:
            ASSERTMSG(l != 0, "CtlEdit: null out pointer");
            *reinterpret_cast<uint32_t*>(l) = readOnly;
            break;
        case CTLEDIT_GETTEXT: {
            ASSERTMSG(l != 0, "CtlEdit: null buffer");
            auto* buffer = reinterpret_cast<char16_t*>(l);
            const uint32_t size = uint32_t(w);
            if (size == 0) break;
            const uint32_t n = std::min(CtlEditReadLength(&model), size - 1);
            std::copy(model.text.Data(), model.text.Data() + n, buffer);
            buffer[n] = 0;
            break;
        }
        case CTLEDIT_GETLENGTH:
            ASSERTMSG(l != 0, "CtlEdit: null out pointer");
            ASSERTMSG(!model.text.Empty(), "CtlEdit: no text");
            *reinterpret_cast<uint32_t*>(l) = CtlEditReadLength(&model);
            break;
        case CTLEDIT_SETCHARMARKS: {
            const auto* m = reinterpret_cast<const CtlEditCharMarksMsg*>(w);
            ASSERTMSG(m != nullptr, "CtlEdit: null marks");
            const uint32_t count = m->marks ? m->count : 0;
            const bool same = count == charMarks.Count() &&
                              std::equal(charMarks.begin(), charMarks.end(), m->marks);
            if (same) break;
            charMarks.Clear();
            if (count) charMarks.Append(m->marks, count);
            FrInvalidate(frame);
            break;
        }
        case CTLEDIT_SETMAXLENGTH:
            ASSERTMSG(w != 0, "CtlEdit: zero maximum length");
            if (w == 0) break;
            model.maxLength = uint32_t(w);
            Normalize(true, false);
            Relayout();
            break;
        case CTLEDIT_SETREADONLY:
            readOnly = uint32_t(w);
            ImeFinish();
            Relayout();
            break;
        case CTLEDIT_SETHINT: {
            hint.start = CtlTextStore::kNone;
            const auto text = reinterpret_cast<EncodedText>(w);
            if (text && text[0]) {
                FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
                hint.SetEncoded(frame, text, 0);
            } else {
                hint.text.Clear();
                Relayout();
            }
            break;
        }
        case CTLEDIT_SETSELECTION: {
            const auto* s = reinterpret_cast<const CtlEditSelectionMsg*>(w);
            ASSERTMSG(s != nullptr, "CtlEdit: null selection");
            const uint32_t len = model.Length();
            ASSERTMSG(s->caret <= len && s->anchor <= len, "CtlEdit: selection beyond the text");
            model.caret = std::min(s->caret, len);
            model.anchor = std::min(s->anchor, len);
            Relayout();
            ImeSendSelection();
            break;
        }
        case CTLEDIT_SETTEXT:
            ASSERTMSG(w != 0, "CtlEdit: null text");
            if (w) SetText(reinterpret_cast<const char16_t*>(w));
            break;
        case CTLEDIT_DRAWTEXT: {
            const auto* d = reinterpret_cast<const CtlDrawTextMsg*>(w);
            FrContentAddText(frame, d->text, uint32_t(d->length), d->rect, d->layoutOptions,
                             FR_TEXT_FRAME_STYLE, d->styleFlags, 0, d->record, d->items, 6);
            break;
        }
    }
}

// ---- Frame procedure ---------------------------------------------------------------------

namespace {

CCtlEdit* pGet(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "CtlEdit: no instance");
    return reinterpret_cast<CCtlEdit*>(*msg->instance);
}

void pClassQuery(FrameClassInfo* info) {
    *info->baseProc = CtlDefProc;
    const uint32_t st = *info->style;
    ASSERTMSG(!((st & CTLEDIT_STYLE_IME) && (st & CTLEDIT_STYLE_PASSWORD)),
              "CtlEdit: IME with password");
    ASSERTMSG(
        !(st & CTLEDIT_STYLE_SINGLESPACE) || (st & (CTLEDIT_STYLE_LETTERS | CTLEDIT_STYLE_DIGITS)),
        "CtlEdit: single space without letters or digits");
    ASSERTMSG(!((st & CTLEDIT_STYLE_SINGLESPACE) && (st & CTLEDIT_STYLE_NOSPACE)),
              "CtlEdit: single space with no space");
    *info->style |= CTL_STYLE_TABSTOP;
}

template <class T>
CCtlEdit* pMake(FrameId frame, uint32_t style) {
    return new (MemAlloc(sizeof(T), 0, __FILE__, __LINE__)) T(frame, style);
}

}  // namespace

uint32_t CtlEditProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            pClassQuery(reinterpret_cast<FrameClassInfo*>(w));
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "CtlEdit: instance already present");
            // The style as the frame has it (tests every bit the rules use).
            uint32_t style = 0;
            for (uint32_t bit = 0x800; bit <= CTLEDIT_STYLE_KEEPSELECTION; bit <<= 1)
                if (FrTestStyle(frame, bit)) style |= bit;
            CCtlEdit* e = (style & CTLEDIT_STYLE_MULTILINE) ? pMake<CCtlEditMultiLine>(frame, style)
                                                            : pMake<CCtlEdit>(frame, style);
            *msg->instance = reinterpret_cast<uintptr_t>(e);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                CCtlEdit* e = pGet(msg);
                // The destructor switches the IME off while this edit still owns it.
                e->~CCtlEdit();
                MemFree(e);
                if (pState().focus == frame) pState().focus = 0;
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
    }
    CCtlEdit* e = pGet(msg);
    if (msg->msgId >= FR_MSG_CLASS_FIRST) {
        e->ClassMsg(msg->msgId, w, l);
        return FrDefProc(msg, w, l);
    }
    switch (msg->msgId) {
        case FR_MSG_PAINT_RECT:
            return e->PaintRect(reinterpret_cast<const FramePaintRectMsg*>(w));
        case FR_MSG_CHAR:
            e->Char(reinterpret_cast<const FrameCharMsg*>(w));
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_PAINT:
            e->Paint(reinterpret_cast<const FramePaintInfo*>(w));
            break;
        case FR_MSG_CREATED:
            e->Created();
            break;
        case FR_MSG_GET_MARGINS:
            ASSERTMSG(l != 0, "CtlEdit: null margins");
            *reinterpret_cast<FrameRect*>(l) = FrameRect{4, 4, 4, 4};
            return 0;
        case FR_MSG_IME_CANDIDATE_CHANGE:
        case FR_MSG_IME_CANDIDATE_CLOSE:
        case FR_MSG_IME_CANDIDATE_OPEN:
        case FR_MSG_INPUT_LANGUAGE:
        case FR_MSG_IME_READING_CLOSE:
        case FR_MSG_IME_READING_CHANGE:
        case FR_MSG_IME_COMPOSITION_CURSOR:
        case FR_MSG_IME_COMPOSITION:
            e->ImeMessage(msg->msgId, w);
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_ACTION_DOWN:
            e->ActionDown(reinterpret_cast<const FrameActionMsg*>(w));
            if (!FrIsValid(frame)) return 1;
            break;
        case FR_MSG_FOCUS:
            e->Focus(w != 0);
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_MOUSE_DOWN:
            e->MouseDown(reinterpret_cast<const FrameMouseMsg*>(w));
            break;
        case FR_MSG_MOUSE_MOVE:
            e->MouseMove(reinterpret_cast<const FrameMouseMsg*>(w));
            break;
        case FR_MSG_MOUSE_WHEEL:
            e->MouseWheel(reinterpret_cast<const FrameMouseMsg*>(w));
            break;
        case FR_MSG_CHILD_NOTIFY:
            e->ChildNotify(reinterpret_cast<const FrameNotify*>(w));
            break;
        case FR_MSG_LAYOUT:
            e->Layout(reinterpret_cast<const FrameLayoutMsg*>(w));
            break;
        case FR_MSG_MEASURE: {
            const uint32_t r = FrDefProc(msg, w, l);
            e->Measure(reinterpret_cast<const FrameMeasureMsg*>(w));
            return r;
        }
        case FR_MSG_FONT_CHANGED:
            e->Relayout();
            break;
        case FR_MSG_TEXT_DECODED: {
            const auto* d = reinterpret_cast<const FrTextDecodedMsg*>(w);
            if (d->word == 0 && e->hint.IsEncoded()) {
                e->hint.DropDecoded();
                if (e->hint.OnDecoded(d->text) && e->model.Length() == 0) e->Relayout();
            }
            break;
        }
        case FR_MSG_LOCALE_CHANGED:
            if (e->hint.IsEncoded()) {
                e->hint.DropDecoded();
                FrRequestText(frame, e->hint.text.Data(), 0);
            }
            break;
    }
    return FrDefProc(msg, w, l);
}

void CtlEditSetServices(const CtlEditServices* services) {
    pState().services = services ? *services : CtlEditServices{};
}

const CtlEditServices& CtlEditGetServices() { return pState().services; }

FrameId CtlEditFocusFrame() { return pState().focus; }

void CtlEditGetText(FrameId frame, uint32_t size, char16_t* buffer) {
    ASSERT(buffer != nullptr);
    FrSendMsg(frame, CTLEDIT_GETTEXT, size, reinterpret_cast<FrWord>(buffer));
}

uint32_t CtlQuery66Zero(FrameId frame) {
    uint32_t n = 0;
    FrSendMsg(frame, CTLEDIT_GETLENGTH, 0, reinterpret_cast<FrWord>(&n));
    return n;
}

void CtlEditSetSelection(FrameId frame, uint32_t caret, uint32_t anchor) {
    CtlEditSelectionMsg m{caret, anchor};
    FrSendMsg(frame, CTLEDIT_SETSELECTION, reinterpret_cast<FrWord>(&m), 0);
}

void CtlEditSetText(FrameId frame, const char16_t* text) {
    ASSERT(text != nullptr);
    FrSendMsg(frame, CTLEDIT_SETTEXT, reinterpret_cast<FrWord>(text), 0);
}

void CtlSend68W(FrameId frame, uint32_t maxLength) {
    FrSendMsg(frame, CTLEDIT_SETMAXLENGTH, maxLength, 0);
}
