// The game's edit box: UiCtlEdit derives from the standard edit control and
// pushes the UiCtlEditBox skin, which paints background, caret, selection and
// the input-method mode indicator and hands the edit its candidate window,
// list and scroll-bar procedures. UiCtlImeCand is the candidate window's skin.

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/Controls/CtlIme.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

namespace {

enum : uint32_t {
    kFileBackground = 134716,
    kFileBackgroundLit = 134717,
    kFileImeIndicator = 8959,
    kTipText = 42,
};

// Valid cells run from 0 to 23; pIndicatorCell checks the conversion cells it works out against
// this count.
constexpr uint32_t kIndicatorCells = 24;
// Lies outside the cell range, so one comparison with it tells the painter that there is nothing
// to draw.
constexpr uint32_t kNoIndicator = ~0u;
// The input method's mode marks, 17 x 17 cells on a 128 x 128 texture.
constexpr UiArtListFile kIndicatorFiles[1] = {
    {17, 7, 0, {17, 17}, {128, 128}, kFileImeIndicator, kIndicatorCells}};

// The skin's resources (class start to class stop) and the input method's
// last reported mode and conversion state (message 19 on its way to the edit).
struct EditSkinState {
    // Both materials are null except between class start and class stop, and pQuad draws nothing
    // for a null one.
    HFrMaterial caret = nullptr;
    HFrMaterial selection = nullptr;
    UiArtListSet<1> indicator;
    // Held once for all edit boxes, not per frame: the input method's mode belongs to whichever
    // box has the focus, and painting tests the focus before it uses these two.
    uint32_t imeMode = 0;
    uint32_t imeState = 0;
};

// One state for the whole class, built on the first call. Every UiCtlEditBox frame shares it, so
// nothing that differs from box to box may be kept here.
EditSkinState& pState() {
    static EditSkinState s;
    return s;
}

// Runs on class start and must be paired with pFreeResources. A second run without a free between
// them would overwrite the open handles and lose them, which the assertion catches.
void pCreateResources() {
    EditSkinState& s = pState();
    ASSERTMSG(s.caret == nullptr && s.selection == nullptr && s.indicator.users == 0,
              "UiCtlEditBox: resources created twice");
    const uint8_t caret[4] = {240, 240, 240, 255};     // B, G, R, A
    // The fourth byte is alpha: 96 of 255 is about 38 percent, while the caret's 255 is full.
    const uint8_t selection[4] = {220, 150, 160, 96};  // B, G, R, A
    s.caret = GrMatCreateSolidColor(caret, 0, 0);
    s.selection = GrMatCreateSolidColor(selection, 0, 0);
    s.indicator.Take(kIndicatorFiles);
}

// Closes in class stop what pCreateResources opened. The closing assignment also returns the input
// method's mode and state to 0, so a later class start passes its assertion and shows no indicator
// until a new mode is reported.
void pFreeResources() {
    EditSkinState& s = pState();
    HandleCloseSafe(s.caret);
    HandleCloseSafe(s.selection);
    s.indicator.Release();
    s = EditSkinState{};
}

// A solid quad of a material over a part rectangle.
void pQuad(FrameId frame, HFrMaterial material, const FramePaintRectMsg* m) {
    // Without a material the part stays unpainted; the callers still report it as handled.
    if (!material) return;
    const float uvSize[2] = {1, 1}, uvOrigin[2] = {0, 0};
    FrContentAddQuad(frame, m->rect, material, uvSize, uvOrigin, m->layer, m->outItem);
}

// The indicator's cell for the input method's mode and conversion state;
// modes 2 and 3 (Chinese) carry the conversion's index in the upper half.
uint32_t pIndicatorCell(uint32_t mode, uint32_t state) {
    // Modes 0 and 5 have no mark at all, whatever the conversion state says.
    if (mode == 0 || mode == 5) return kNoIndicator;
    // Mode 2 with state 0x00030000 gives upper 3 and cell 3 + 4 = 7; the same state in mode 3
    // gives 3 + 15 = 18. The last cell, 23, is reached by index 19 in mode 2 and by index 8 in
    // mode 3; anything higher yields kNoIndicator.
    const uint32_t upper = state >> 16;
    if (upper) {
        ASSERTMSG(mode == 2 || mode == 3, "UiCtlEditBox: conversion index outside Chinese modes");
        // An input method the list has no image for shows none.
        const uint32_t cell = upper + (mode == 2 ? 4 : 15);
        return cell < kIndicatorCells ? cell : kNoIndicator;
    }
    // Without a conversion index the mode number is itself the cell, and a zero state falls back
    // to cell 0: mode 1 with state 1 shows cell 1, mode 1 with state 0 shows cell 0.
    return state ? mode : 0;
}

// ---- Candidate window parts --------------------------------------------------------------

// Page buttons: small square buttons captioned ">" (next) and "<" (previous).
uint32_t pPageButton(FrameMsg* msg, FrWord w, FrWord l, const char16_t* caption) {
    // Only the margins are answered in full here. The class query and the created message are
    // acted on and then still passed to FrDefProc, so the base button sees them too.
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = UiCtlBtnSmall;
            break;
        case FR_MSG_CREATED:
            FrSendMsg(msg->frameId, CTLBTN_SETPLAINTEXT, reinterpret_cast<FrWord>(caption), 0);
            break;
        case FR_MSG_GET_MARGINS:
            // In both sets the first and third values add up to 8, and so do the second and
            // fourth. The button therefore keeps its size when CtlQuery67 changes its answer, and
            // only the caption moves, by 2 units each way.
            ASSERTMSG(l != 0, "UiCtlImeCand: null margins");
            *reinterpret_cast<FrameRect*>(l) =
                CtlQuery67(msg->frameId) ? FrameRect{6, 2, 2, 6} : FrameRect{4, 4, 4, 4};
            return 0;
    }
    return FrDefProc(msg, w, l);
}

// The look record in UiCtlImeCand takes bare procedures with no room for an argument, so each
// caption needs a procedure of its own.
uint32_t pNextPageProc(FrameMsg* msg, FrWord w, FrWord l) { return pPageButton(msg, w, l, u">"); }
uint32_t pPrevPageProc(FrameMsg* msg, FrWord w, FrWord l) { return pPageButton(msg, w, l, u"<"); }

// A candidate row: the text-row skin with its numbers centred.
uint32_t pCandidateRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = UiCtlTextRowSkin;
            break;
        case CTLTEXTSEL_DRAWNUMBER: {
            const auto* d = reinterpret_cast<const CtlDrawTextMsg*>(w);
            ASSERTMSG(d != nullptr, "UiCtlImeCand: null text record");
            // The record arrives read-only, so the centring flag goes into a copy. The copy lives
            // on the stack and is valid only until FrDefProc returns.
            CtlDrawTextMsg centred = *d;
            centred.layoutOptions |= FR_TEXT_CENTER;
            return FrDefProc(msg, reinterpret_cast<FrWord>(&centred), l);
        }
    }
    return FrDefProc(msg, w, l);
}

// The candidate window's label: the standard text in text style 17.
uint32_t pCandidateTextProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlTextProc;
            break;
        case FR_MSG_CREATED:
            // This style message takes its number by value in the first word, not by address.
            FrSendMsg(msg->frameId, CTLTEXT_SETSTYLE, 17, 0);
            break;
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

// Only sets up the two layers: the standard edit as base class and UiCtlEditBox as the handler on
// top. Looks and answers to the edit's questions belong in UiCtlEditBox.
uint32_t UiCtlEdit(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlEditProc;
            break;
        case FR_MSG_CREATE:
            // Pushed before the create message travels on, so the skin is already on the frame
            // when the base edit handles its creation.
            FrPushHandler(msg->frameId, UiCtlEditBox, 0);
            break;
    }
    return FrDefProc(msg, w, l);
}

// A case that returns 0 has answered the message itself; a case that breaks has only taken note,
// and the message goes on through FrDefProc. Keep that difference when adding cases, since the
// edit below still needs the messages that break.
uint32_t UiCtlEditBox(FrameMsg* msg, FrWord w, FrWord l) {
    EditSkinState& s = pState();
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            pCreateResources();
            break;
        case FR_MSG_CLASS_STOP:
            pFreeResources();
            break;
        case FR_MSG_PAINT_RECT: {
            const auto* m = reinterpret_cast<const FramePaintRectMsg*>(w);
            switch (m->partCode) {
                case CTLEDIT_PART_BACKGROUND: {
                    // Starts at 0, so a frame that leaves the question unanswered counts as
                    // editable.
                    uint32_t readOnly = 0;
                    FrSendMsg(frame, CTLEDIT_GETREADONLY, 0, reinterpret_cast<FrWord>(&readOnly));
                    // The lit background needs both conditions: a read-only box keeps the plain
                    // one even with the focus.
                    const bool lit = FrHasFocus(frame) && readOnly == 0;
                    const uint32_t tex[2] = {32, 16};
                    FrContentAddBorderThirds(
                        frame, m->rect,
                        UiArtFileName(lit ? kFileBackgroundLit : kFileBackground).text, tex, 7, 0,
                        m->layer, m->outItem);
                    return 0;
                }
                case CTLEDIT_PART_CARET:
                    pQuad(frame, s.caret, m);
                    return 0;
                case CTLEDIT_PART_IMEINDICATOR: {
                    // The mode is shared by all boxes, so without the focus test each of them
                    // would show the mark at once. A missing image list also ends here with
                    // nothing drawn.
                    if (!FrHasFocus(frame) || !s.indicator[0]) return 0;
                    const uint32_t cell = pIndicatorCell(s.imeMode, s.imeState);
                    if (cell != kNoIndicator)
                        FrContentAddImage(frame, m->rect, s.indicator[0], cell, m->layer,
                                          m->outItem);
                    return 0;
                }
                case CTLEDIT_PART_SELECTION:
                    pQuad(frame, s.selection, m);
                    return 0;
            }
            // Part codes not listed above are left to the handlers below.
            break;
        }
        case FR_MSG_INPUT_LANGUAGE:
            if (const auto* r = reinterpret_cast<const FrInputLanguageMsg*>(w)) {
                // Only remembered for the next paint of the indicator; the message then carries on
                // to the edit. A null record leaves the last known values alone.
                s.imeState = r->word;
                s.imeMode = r->language;
            }
            break;
        case FR_MSG_ENABLE_CHANGED:
            // The text colour depends on the enabled state, so the old picture is wrong as soon as
            // that changes.
            FrInvalidate(frame);
            break;
        case FR_MSG_GET_MARGINS:
            ASSERTMSG(l != 0, "UiCtlEditBox: null margins");
            *reinterpret_cast<FrameRect*>(l) = FrameRect{6, 3, 6, 3};
            return 0;
        case CTLEDIT_DRAWTEXT: {
            const auto* d = reinterpret_cast<const CtlDrawTextMsg*>(w);
            ASSERTMSG(d != nullptr, "UiCtlEditBox: null text record");
            // Light grey (240) when enabled, darker grey (160) when disabled, both with full
            // alpha.
            const uint32_t colour = FrIsEnabled(frame) ? 0xFFF0F0F0u : 0xFFA0A0A0u;
            FrContentAddText(frame, d->text, static_cast<uint32_t>(d->length), d->rect,
                             d->layoutOptions, FR_TEXT_FRAME_STYLE, d->styleFlags, colour,
                             d->record, d->items, 6);
            // The text is drawn above in full; passing the message on as well would hand the same
            // text to the handler below.
            return 0;
        }
        case CTLEDIT_GETCAPSWARNING: {
            auto* q = reinterpret_cast<CtlEditCapsWarningMsg*>(l);
            ASSERTMSG(q != nullptr, "UiCtlEditBox: null tip record");
            // The record's parameter holds the encoded text itself, cast to a word, and UiCtlTip
            // is the procedure that goes with it.
            q->createParam = reinterpret_cast<FrWord>(TextEncodeId(kTipText));
            q->extraProc = UiCtlTip;
            return 0;
        }
        case CTLEDIT_GETIMEPROCS: {
            auto* q = reinterpret_cast<CtlEditImeProcsMsg*>(l);
            ASSERTMSG(q != nullptr, "UiCtlEditBox: null procedure record");
            // The reading window keeps the procedure the edit pre-filled: it
            // reads reading-string records, which a list cannot take.
            q->candidateProc = UiCtlImeCand;
            q->scrollProc = UiCtlScrollSkin;
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiCtlImeCand(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlImeCandProc;
            break;
        case FR_MSG_CREATE: {
            // The reverse of the order in UiCtlEdit: the base window is created first, then the
            // frame skin goes on top. The base's result is kept, because it is what the creator
            // must receive.
            const uint32_t r = FrDefProc(msg, w, l);
            FrPushHandler(msg->frameId, UiCtlFrameSkin, 0x04);
            return r;
        }
        case FR_MSG_PAINT:
            // Ends the paint message here, so it does not go on to CtlImeCandProc from this
            // procedure.
            return 0;
        case CTLIMECAND_GETPARAMS: {
            // The whole record is replaced, and its fields are filled by position. The list must
            // follow the declaration order of CtlImeCandParams: five procedures, then six
            // measures.
            auto* p = reinterpret_cast<CtlImeCandParams*>(w);
            ASSERTMSG(p != nullptr, "UiCtlImeCand: null look record");
            *p = CtlImeCandParams{pNextPageProc,
                                  pPrevPageProc,
                                  pCandidateRowProc,
                                  UiCtlScrollSkin,
                                  pCandidateTextProc,
                                  2.0f,
                                  3.0f,
                                  6.0f,
                                  16.0f,
                                  60.0f,
                                  24.0f};
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}
