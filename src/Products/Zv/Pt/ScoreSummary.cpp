/*
 * Shows a match score as one neutral text or two team texts, built as child text frames of a frame
 * whose instance word points to a SummaryInst. Creation with a record and later update messages
 * check the record's texts, then pBuild creates or reuses the children of the form the colours
 * select and destroys those of the other form. An update also compares the new team texts with
 * copies kept from the record before and starts a pulse where one changed. Layout and measure work
 * from the children that exist at that moment and count a missing one as zero height.
 */
#include "Products/Zv/Pt/ScoreSummary.h"

#include <algorithm>
#include <new>
#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Map/CompassQuestEffect.h"
#include "client/game/ConstColor.h"

namespace {

struct SummaryInst {
    FrameId frame = 0;
    // Copies, so that the next comparison does not depend on the record's memory still being
    // there.
    std::vector<char16_t> lastA, lastB;  // with the terminator; empty for none
};

// The server's texts are shown only when they are well-formed encoded texts.
const char16_t* pSummaryText(const char16_t* text, const char* side) {
    // Null, empty and rejected texts all come back as null; a text frame that already exists then
    // keeps what it shows.
    if (!text || !text[0]) return nullptr;
    if (!TextIsValidEncoded(text)) {
        LogPrintfA(kLogError, "ScoreSummary: text %s is no valid text; not shown", side);
        return nullptr;
    }
    return text;
}

std::vector<char16_t> pCopy(const char16_t* text) {
    if (!text) return {};
    // The + 1 takes the terminator along, which StrCmpW needs later: a text of 2 characters gives
    // 3 elements.
    return std::vector<char16_t>(text, text + StrLenW(text) + 1);
}

FrameId pText(FrameId parent, uint32_t child, uint32_t style, uint32_t font) {
    FrameId t = FrGetChild(parent, child);
    // Font and style are set at creation only, so a reused child ignores the arguments passed
    // here.
    if (!t) {
        t = FrCreate(parent, style, child, CtlTextProc, 0, nullptr);
        if (!t) return 0;
        FrSetFont(t, font);
        FrSendMsg(t, CTLTEXT_SETSTYLE, 8, 0);
    }
    return t;
}

void pSide(FrameId frame, uint32_t child, uint32_t style, uint32_t colour, const char16_t* text) {
    const FrameId t = pText(frame, child, style, 10);
    if (!t) return;
    if (text) CtlTextSetText(t, text);
    // A side without a colour keeps the one it has.
    if (colour) {
        const uint32_t c = ConstColorGetTeamColorLight(colour);
        FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&c), 0);
    }
}

void pBuild(SummaryInst& s, const ScoreSummaryRecord& r, const char16_t* a, const char16_t* b) {
    // One colour is enough for the two-text form: colours 3 and 0 give two texts, with B left in
    // the colour it has. In the single form text b is not used.
    if (r.colourA == 0 && r.colourB == 0) {
        FrDestroy(FrGetChild(s.frame, SCORE_SUMMARY_TEXT_A));
        FrDestroy(FrGetChild(s.frame, SCORE_SUMMARY_TEXT_B));
        const FrameId t = pText(s.frame, SCORE_SUMMARY_SINGLE, 0x29300, 8);
        if (!t) return;
        if (a) CtlTextSetText(t, a);
        const uint32_t white = 0xFFFFFFFFu;
        FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&white), 0);
    } else {
        FrDestroy(FrGetChild(s.frame, SCORE_SUMMARY_SINGLE));
        pSide(s.frame, SCORE_SUMMARY_TEXT_A, 0x28B00, r.colourA, a);
        pSide(s.frame, SCORE_SUMMARY_TEXT_B, 0x2A300, r.colourB, b);
    }
    // Children may have come, gone or changed height, so their positions must be worked out again.
    FrInvalidateLayout(s.frame);
}

// A pulse over the outer end of side i's text, half way up.
void pFlash(SummaryInst& s, uint32_t side) {
    // Adding the side to the A ids works because the A and B ids are consecutive: side 1 gives
    // text 1 and pulse 3.
    const FrameId text = FrGetChild(s.frame, SCORE_SUMMARY_TEXT_A + side);
    if (!text) return;
    FrPoint at{0, 0};
    FrSize size{0, 0};
    FrGetGeometry(text, &at, &size, nullptr, nullptr);
    FrDestroy(FrGetChild(s.frame, SCORE_SUMMARY_PULSE_A + side));
    // At least 48: a text 20 high gives 48, one 30 high gives 60.
    const float pulseSide = 2 * std::max(24.0f, size.height);
    const FrameId pulse =
        FrCreate(s.frame, FRAME_STYLE_TOPLEVEL, SCORE_SUMMARY_PULSE_A + side,
                 CompassQuestEffectProc, reinterpret_cast<FrWord>(&pulseSide), nullptr);
    if (!pulse) return;
    FrSetSize(pulse, FrSize{1, 1});
    // 12 units in from the outer edge: a side B text at x 400, 400 wide, puts the pulse at 788.
    const float x = side == 0 ? at.x + 12 : at.x + size.width - 12;
    FrMoveTo(pulse, FrPoint{x, at.y + size.height / 2});
}

void pUpdate(SummaryInst& s, const ScoreSummaryRecord& r) {
    const char16_t* a = pSummaryText(r.textA, "A");
    const char16_t* b = pSummaryText(r.textB, "B");
    // Built before the flash, which takes its place from the text child.
    pBuild(s, r, a, b);
    if (r.colourA != 0 || r.colourB != 0) {
        const auto changed = [](const std::vector<char16_t>& last, const char16_t* now) {
            // A first text and a vanished text do not count as changes; both an old and a new text
            // are needed.
            return now && !last.empty() && StrCmpW(last.data(), now) != 0;
        };
        if (changed(s.lastA, a)) pFlash(s, 0);
        if (changed(s.lastB, b)) pFlash(s, 1);
    }
    // Stored in the single form too, so after a switch to team texts A is compared with the last
    // neutral text.
    s.lastA = pCopy(a);
    s.lastB = pCopy(b);
}

FrSize pMeasured(FrameId child, FrSize max) { return child ? FrMeasure(child, max) : FrSize{0, 0}; }

}  // namespace

uint32_t ScoreSummary(FrameMsg* msg, FrWord w, FrWord l) {
    auto* s = msg->instance ? reinterpret_cast<SummaryInst*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            if (!msg->instance) return 0;
            s = new (std::nothrow) SummaryInst;
            if (!s) return 0;
            *msg->instance = reinterpret_cast<uintptr_t>(s);
            s->frame = msg->frameId;
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            // On creation w points to a word holding the record pointer, whereas the update
            // message carries the record pointer itself.
            const auto* r = w ? *reinterpret_cast<const ScoreSummaryRecord* const*>(w) : nullptr;
            if (r) {
                s->lastA = pCopy(pSummaryText(r->textA, "A"));
                s->lastB = pCopy(pSummaryText(r->textB, "B"));
                pBuild(*s, *r, s->lastA.empty() ? nullptr : s->lastA.data(),
                       s->lastB.empty() ? nullptr : s->lastB.data());
            }
            return 0;
        }
        case FR_MSG_DESTROY:
            delete s;
            if (msg->instance) *msg->instance = 0;
            return 0;
        default:
            break;
    }
    if (!s) return FrDefProc(msg, w, l);
    switch (msg->msgId) {
        case SCORE_SUMMARY_MSG_UPDATE:
            if (const auto* r = reinterpret_cast<const ScoreSummaryRecord*>(w)) pUpdate(*s, *r);
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) return 0;
            const FrSize max{m->clientWidth, m->clientHeight};
            const FrameId single = FrGetChild(s->frame, SCORE_SUMMARY_SINGLE);
            const FrameId a = FrGetChild(s->frame, SCORE_SUMMARY_TEXT_A);
            const FrameId b = FrGetChild(s->frame, SCORE_SUMMARY_TEXT_B);
            const float h4 = pMeasured(single, max).height;
            if (single) FrSetPosition(single, FrPoint{0, 0}, FrSize{max.width, h4});
            // Both halves get the taller height: at width 800 with heights 20 and 24, each is 400
            // wide and 24 high.
            const float h = std::max(pMeasured(a, max).height, pMeasured(b, max).height);
            if (a) FrSetPosition(a, FrPoint{0, h4}, FrSize{max.width / 2, h});
            if (b) FrSetPosition(b, FrPoint{max.width / 2, h4}, FrSize{max.width / 2, h});
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (!m || !m->size) return 0;
            const FrSize max{m->maxWidth, m->maxHeight};
            m->size[0] = m->maxWidth;
            // The same sum the layout uses: the single text's height plus the taller of the two
            // team texts.
            m->size[1] =
                std::max(pMeasured(FrGetChild(s->frame, SCORE_SUMMARY_TEXT_A), max).height,
                         pMeasured(FrGetChild(s->frame, SCORE_SUMMARY_TEXT_B), max).height) +
                pMeasured(FrGetChild(s->frame, SCORE_SUMMARY_SINGLE), max).height;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
