/*
 * Runs two windows opened by the game server: a vote with six answers about a named subject, and a
 * plain announcement. The vote window builds its children on create, and a click on a choice
 * writes that answer to the number preference and redraws from it. The selection therefore lives
 * in the preference and not in the window, and the vote button reads it back from there before
 * sending. The announcement keeps no state of its own and finds its view again by child id.
 */
#include "Products/Zv/Chat/GmVote.h"

#include <string>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"

namespace {

// One row per choice button. The row index is both the button number and its child id, while
// answer is the value that is stored and sent; the two differ, so convert between them with the
// lookups below.
struct Choice {
    uint32_t answer;
    uint32_t text;
    uint32_t description;
};
// The answers must stay a permutation of 0-5, or the search from answer to button stops being the
// inverse of the table. Button 0 stands for answer 2, for example, and button 3 for answer 0.
constexpr Choice kChoices[GM_VOTE_CHOICES] = {
    {2, 77613, 77614}, {1, 77610, 77611}, {4, 77617, 77618},
    {0, 77608, 77609}, {5, 83740, 83741}, {3, 77615, 77616},
};
constexpr uint32_t kTextQuestion = 77607, kTextVote = 77606;
constexpr uint32_t kLastButton = 5;
constexpr float kGap = 8, kRow = 28;

struct CVote {
    FrameId frame;
    std::u16string subject;
    bool lastOffered = true;

    // The message word points to a slot that holds the request pointer, hence the double
    // indirection. The subject is copied because it is needed again when the vote is sent, long
    // after this call.
    void OnCreate(FrWord w) {
        const auto* r = w ? *reinterpret_cast<const GmVoteRequest* const*>(w) : nullptr;
        ASSERTMSG(r != nullptr && r->subject != nullptr, "GmVote: no subject");
        // The server's field is full without a terminator: read 32 characters at most.
        uint32_t n = 0;
        while (n < GM_VOTE_SUBJECT_CHARS && r->subject[n]) ++n;
        subject.assign(r->subject, n);
        lastOffered = r->flag != 0;
        const FrameId question = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, GM_VOTE_CHILD_QUESTION,
                                          CtlTextMlProc, 0, nullptr);
        const std::u16string text =
            TextEncodeFmt(kTextQuestion, TEXT_PARAM_STR1, subject.c_str(), TEXT_PARAM_END);
        CtlTextMlSetText(question, text.c_str());
        for (uint32_t b = 0; b < GM_VOTE_CHOICES; ++b) {
            const FrameId button =
                FrCreate(frame, 0x10300, b, UiCtlBtn,
                         reinterpret_cast<FrWord>(TextEncodeId(kChoices[b].text)), nullptr);
            // A choice that is not offered is disabled but still created, so child ids and the
            // layout stay the same either way.
            if (b == kLastButton && !lastOffered) FrEnable(button, 0);
        }
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, GM_VOTE_CHILD_DESCRIPTION, CtlTextMlProc, 0,
                 nullptr);
        FrCreate(frame, 0x8B00, GM_VOTE_CHILD_CANCEL, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(TEXT_CANCEL)), nullptr);
        FrCreate(frame, 0x8300, GM_VOTE_CHILD_VOTE, UiCtlBtn,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextVote)), nullptr);
        // Comes last because it looks up the choice buttons and the description by child id.
        Refresh();
    }

    void Refresh() {
        const uint32_t b = GmVoteShownButton(PrGetNumber(GM_VOTE_PREF), lastOffered);
        CtlSend65W(FrGetChild(frame, b), 1);
        CtlTextMlSetText(FrGetChild(frame, GM_VOTE_CHILD_DESCRIPTION),
                         TextEncodeId(kChoices[b].description));
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_LAYOUT) {
            Layout();
            return;
        }
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code != 6) return;
        if (n->childId < GM_VOTE_CHOICES) {
            // Stored at the click and not at the vote, so cancelling afterwards leaves the new
            // choice in the preference.
            PrSetNumber(GM_VOTE_PREF, kChoices[n->childId].answer);
            Refresh();
        } else if (n->childId == GM_VOTE_CHILD_CANCEL) {
            FrDestroy(frame);
        } else if (n->childId == GM_VOTE_CHILD_VOTE) {
            const uint32_t answer = PrGetNumber(GM_VOTE_PREF);
            // Sent before the frame is destroyed, since the subject belongs to this instance.
            if (answer < GM_VOTE_CHOICES) CharCliSendVote(subject.c_str(), answer);
            FrDestroy(frame);
        }
    }

    // The question, the six choices and the description from the top; the
    // two buttons at the bottom, cancel at the left.
    void Layout() {
        FrPoint at{};
        FrSize size{};
        FrGetGeometry(frame, &at, &size, nullptr, nullptr);
        // Heights count upwards, so y starts under the top margin and falls. In a window 420 high
        // the question's lower edge is at 356 and the first choice's at 320. The description ends
        // 368 below the top and the bottom buttons reach up to 36, so below a height of 404 they
        // overlap.
        float y = size.height - kGap;
        auto place = [&](uint32_t child, float h) {
            y -= h;
            if (const FrameId c = FrGetChild(frame, child))
                FrSetPosition(c, FrPoint{2 * kGap, y}, FrSize{size.width - 3 * kGap, h});
            y -= kGap;
        };
        place(GM_VOTE_CHILD_QUESTION, 2 * kRow);
        for (uint32_t b = 0; b < GM_VOTE_CHOICES; ++b) place(b, kRow);
        place(GM_VOTE_CHILD_DESCRIPTION, 80);
        // Three gaps frame the two buttons: at width 300 each is 138 wide, cancel from 8 to 146
        // and vote from 154 to 292.
        const float half = (size.width - 3 * kGap) / 2;
        if (const FrameId c = FrGetChild(frame, GM_VOTE_CHILD_CANCEL))
            FrSetPosition(c, FrPoint{kGap, kGap}, FrSize{half, kRow});
        if (const FrameId c = FrGetChild(frame, GM_VOTE_CHILD_VOTE))
            FrSetPosition(c, FrPoint{2 * kGap + half, kGap}, FrSize{half, kRow});
    }
};

}  // namespace

uint32_t GmVoteAnswerOfButton(uint32_t button) {
    ASSERTMSG(button < GM_VOTE_CHOICES, "GmVote: button out of range");
    return kChoices[button].answer;
}

uint32_t GmVoteButtonOfAnswer(uint32_t answer) {
    for (uint32_t b = 0; b < GM_VOTE_CHOICES; ++b)
        if (kChoices[b].answer == answer) return b;
    // One past the last button means that no button has this answer; callers must test for it
    // before indexing the table.
    return GM_VOTE_CHOICES;
}

// Stored answer 5 shows button 4. Stored answer 3 shows button 5, or button 0 when the last choice
// is not offered.
uint32_t GmVoteShownButton(uint32_t storedAnswer, bool lastOffered) {
    const uint32_t b = GmVoteButtonOfAnswer(storedAnswer);
    if (b >= GM_VOTE_CHOICES || (b == kLastButton && !lastOffered)) return 0;
    return b;
}

uint32_t GmVote(FrameMsg* msg, FrWord w, FrWord l) { return CtlInstance<CVote>::Proc(msg, w, l); }

uint32_t GmAnnouncement(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            break;
        case FR_MSG_CREATE: {
            const auto* text = w ? *reinterpret_cast<const char16_t* const*>(w) : nullptr;
            ASSERTMSG(text != nullptr, "GmAnnouncement: no text");
            CtlViewContent content{0, CtlTextMlProc, 0};
            const FrameId view = FrCreate(msg->frameId, 0x8080, 0, UiCtlView,
                                          reinterpret_cast<FrWord>(&content), nullptr);
            // The text goes to the frame that the query returns for the view, not to the view
            // itself.
            CtlTextMlSetText(CtlQuery7FFFFFFC(view), text);
            break;
        }
        case FR_MSG_LAYOUT: {
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(msg->frameId, &at, &size, nullptr, nullptr);
            if (const FrameId view = FrGetChild(msg->frameId, 0))
                FrSetPosition(view, FrPoint{0, 0}, size);
            break;
        }
    }
    return FrDefProc(msg, w, l);
}
