/*
 * Declares the state and behavior of one edit frame: public methods take the frame's messages by
 * kind, and protected ones do the shared work on caret, clipboard, painting and input method. The
 * text is kept apart in the model member, with scroll offset, composition state, hint and marks
 * beside it. Virtual methods are the places where a derived edit can differ.
 */
#pragma once
// The edit control's instance classes, shared by the single-line edit and the
// multi-line edit (CtlEditMultiLine.cpp). Only the edit's own sources include
// this; everyone else talks to the frame through CtlEdit.h.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlEditModel.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"

class CCtlEdit {
public:
    CCtlEdit(FrameId frame, uint32_t style);
    // Virtual, so that deleting a derived edit through a CCtlEdit pointer runs the derived
    // destructor too.
    virtual ~CCtlEdit();
    // Not copyable: a copy would claim the same frame id.
    CCtlEdit(const CCtlEdit&) = delete;
    CCtlEdit& operator=(const CCtlEdit&) = delete;

    // Point to caret; nonzero when it set the caret.
    virtual uint32_t HitTest(float x, float y);
    virtual void SetText(const char16_t* text);
    virtual void Paint(const FramePaintInfo* info);
    virtual void Created();
    virtual uint32_t ActionDown(const FrameActionMsg* action);
    virtual void MouseDown(const FrameMouseMsg* mouse);
    // Empty here, like ChildNotify and Typed, so a derived edit overrides only those it needs.
    virtual void MouseWheel(const FrameMouseMsg*) {}
    virtual void ChildNotify(const FrameNotify*) {}
    // After a typed character was stored.
    virtual void Typed() {}

    void Char(const FrameCharMsg* c);
    void MouseMove(const FrameMouseMsg* mouse);
    void Focus(bool gained);
    void ImeMessage(uint32_t id, FrWord w);
    void Measure(const FrameMeasureMsg* m);
    void Layout(const FrameLayoutMsg* l);
    uint32_t PaintRect(const FramePaintRectMsg* m);
    void ClassMsg(uint32_t id, FrWord w, FrWord l);
    void Relayout();

    FrameId frame;
    CtlEditModel model;
    // Ranges are half open: [0, 2) and [2, 5) cover five characters. A clause of kind 2 is painted
    // as part 5 + 2 = 7.
    Array<CtlEditImeClause> clauses{ArrayStep{21}};
    uint32_t imeActive = 0;
    uint32_t imeCursor = 0;
    uint32_t imeOpen = 0;
    uint32_t imeStatus = 0;
    float imeWindowPos[2] = {0, 0};
    float scrollX = 0;
    uint32_t readOnly = 0;
    CtlTextStore hint;
    Array<uint32_t> charMarks{ArrayStep{64}};
    float downX = 0, downY = 0;

protected:
    // Slots of the table may be empty, so a pointer has to be tested before it is called.
    static const CtlEditServices& Services();
    bool ImeOwner() const;
    void ImeCommand(uint32_t command);
    void ImeFinish();
    void ImeSendText();
    void ImeSendSelection();
    void ImeStatus(uint32_t language);
    void ImeStart();
    void ImeEnd(bool notify);
    FrameProc ImeProc(uint32_t which);
    void Composition(const FrImeCompositionMsg* c);
    void PlaceImeWindows(float clientWidth);
    bool Normalize(bool prefiltered, bool force);
    bool HintShown() const;
    void Displayed(Array<char16_t>* out) const;
    // Takes the characters as arguments because the displayed text can differ from the stored one,
    // as with a masked password.
    float TextWidth(const char16_t* s, uint32_t n) const;
    uint32_t IndexAt(const char16_t* s, uint32_t n, float x) const;
    void SetCaret(uint32_t caret, bool anchorFollows);
    void TargetRange(uint32_t* first, uint32_t* end) const;
    void PaintMarks(const char16_t* s, uint32_t shown, float x0, float y0, float y1);
    bool Copy();
    bool Cut();
    bool Paste();
    void CapsWarningShow();
    void CapsWarningHide();
};
