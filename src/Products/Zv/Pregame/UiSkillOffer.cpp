/*
 * Runs a dialog frame that puts a question with two sample texts to the player and turns a button
 * press into stored preferences. Messages enter through ActDlgConciseSkillTextOffer, which hands
 * them to CtlInstance with COffer as the instance type. Child ids 0 to 4 double as indices into
 * the width and height arrays, so the id order, Sizes, Layout and ActSkillOfferSize have to agree.
 * Measuring and layout both go through Sizes, which keeps the wrap width and the text heights the
 * same in the two passes.
 */
#include "Products/Zv/Pregame/UiSkillOffer.h"
#include "Products/Zv/Pregame/PregameHooks.h"

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/core/PrApi.h"
#include "client/game/ConstSkill.h"

namespace {

constexpr uint32_t kTextConcise = 81865, kTextFull = 81866, kTextQuestion = 81867;
constexpr uint32_t kTextSampleConcise = 81868, kTextSampleFull = 81869;
constexpr uint32_t kStyleButton = 0x8300, kStyleText = 0x300;

const ActSkillOfferHooks& pHooks() { return PregameGetHooks().skillOffer; }

// Relies on ConstSkillGet returning a row for ACT_OFFER_SKILL, as the name is read from it at
// once. Without a description hook the second text parameter is left out.
EncodedText pSample(uint32_t textId, uint32_t concise) {
    const ConstSkillRow* row = ConstSkillGet(ACT_OFFER_SKILL);
    const EncodedText name = TextEncodeId(row[CONST_SKILL_WORD_NAME]);
    if (!pHooks().description) return TextEncodeFmt(textId, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END);
    return TextEncodeFmt(textId, TEXT_PARAM_TEXT1, name, TEXT_PARAM_TEXT2,
                         pHooks().description(ACT_OFFER_SKILL, concise), TEXT_PARAM_END);
}

struct COffer {
    FrameId frame;

    static void ClassQuery(FrameClassInfo* info) { *info->style |= 0x30; }

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    void OnCreate(FrWord) {
        const FrameId concise =
            FrCreate(frame, kStyleButton, ACT_OFFER_BTN_CONCISE, UiCtlBtn, 0, u"BtnConcise");
        CtlBtnSetText(concise, TextEncodeId(kTextConcise));
        const FrameId full =
            FrCreate(frame, kStyleButton, ACT_OFFER_BTN_FULL, UiCtlBtn, 0, u"BtnFull");
        CtlBtnSetText(full, TextEncodeId(kTextFull));
        const struct {
            uint32_t id;
            EncodedText text;
        } texts[3] = {{ACT_OFFER_QUESTION, TextEncodeId(kTextQuestion)},
                      {ACT_OFFER_CONCISE, pSample(kTextSampleConcise, 1)},
                      {ACT_OFFER_FULL, pSample(kTextSampleFull, 0)}};
        for (const auto& t : texts) {
            const FrameId f = FrCreate(frame, kStyleText, t.id, CtlTextMlProc, 0, nullptr);
            CtlTextMlSetText(f, t.text);
        }
    }

    // Both preferences are written before the parent is notified, so a parent that reads them in
    // its handler already sees the answer.
    void Answer(uint32_t concise) {
        PrSetFlag(ACT_PREF_CONCISE_SKILLS, concise);
        PrSetFlag(ACT_PREF_SKILL_OFFER, 0);
        // The parent may destroy this dialog while it handles the notification, and the instance
        // can go with it. The id is therefore kept in a local, and the frame is destroyed here
        // only if it still exists.
        const FrameId self = frame;
        FrNotifyParent(self, concise ? 6 : 7, 0, 0);
        if (FrIsValid(self)) FrDestroy(self);
    }

    float WrapWidth() const {
        // A limit this large lets each button report its natural width. Buttons of 120 and 90 give
        // a wrap width of 400, buttons of 120 and 450 give 450.
        const FrSize open{100000, 100000};
        return ActSkillOfferWrapWidth(FrMeasure(Child(ACT_OFFER_BTN_CONCISE), open).width,
                                      FrMeasure(Child(ACT_OFFER_BTN_FULL), open).width);
    }

    void Sizes(float widths[5], float heights[5]) const {
        const float wrap = WrapWidth();
        for (uint32_t i = 0; i < 5; ++i) {
            // Ids below 2 are the buttons, measured without a practical limit; the texts are
            // measured at the wrap width, which decides their height.
            const FrSize s = FrMeasure(Child(i), FrSize{i < 2 ? 100000 : wrap, 100000});
            widths[i] = s.width;
            heights[i] = s.height;
        }
    }

    // Top down: question, two lines, full sample, one line, button 1, two
    // lines, concise sample, one line, button 0; texts span the width,
    // buttons are centred.
    void Layout(const FrameLayoutMsg* m) {
        float widths[5], heights[5];
        Sizes(widths, heights);
        const float line = FrGetFontHeight(frame);
        const uint32_t order[5] = {ACT_OFFER_QUESTION, ACT_OFFER_FULL, ACT_OFFER_BTN_FULL,
                                   ACT_OFFER_CONCISE, ACT_OFFER_BTN_CONCISE};
        // These gaps add up to the six line heights that ActSkillOfferSize reserves; change both
        // together.
        const float gapAfter[5] = {2, 1, 2, 1, 0};
        // y grows upward and a position is a piece's bottom edge, so the height is subtracted
        // before placing. With a client height of 300, a line of 10 and a question 20 high, the
        // question sits at 280 and the next piece starts down from 260.
        float y = m->clientHeight;
        for (uint32_t i = 0; i < 5; ++i) {
            const uint32_t c = order[i];
            const bool button = c < 2;
            const float w = button ? widths[c] : m->clientWidth;
            const float x = button ? (m->clientWidth - w) / 2 : 0;
            y -= heights[c];
            FrSetPosition(Child(c), FrPoint{x, y}, FrSize{w, heights[c]});
            y -= gapAfter[i] * line;
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CREATED:
                FrPushHandler(frame, UiCtlDlg, 0);
                break;
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->code != FR_NOTIFY_ACTIVATED) break;
                if (n->childId == ACT_OFFER_BTN_CONCISE) Answer(1);
                if (n->childId == ACT_OFFER_BTN_FULL) Answer(0);
                break;
            }
            case FR_MSG_LAYOUT:
                if (w) Layout(reinterpret_cast<const FrameLayoutMsg*>(w));
                break;
            case FR_MSG_MEASURE: {
                auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
                if (!m || !m->size) break;
                float widths[5], heights[5];
                Sizes(widths, heights);
                ActSkillOfferSize(widths, heights, FrGetFontHeight(frame), m->size);
                break;
            }
            default:
                break;
        }
    }
};

}  // namespace

float ActSkillOfferWrapWidth(float button0, float button1) {
    const float button = button0 > button1 ? button0 : button1;
    return button > ACT_OFFER_TEXT_WIDTH ? button : ACT_OFFER_TEXT_WIDTH;
}

// Heights of 20, 20, 30, 40 and 60 with a line of 10 give 170 + 60 = 230.
void ActSkillOfferSize(const float widths[5], const float heights[5], float lineHeight,
                       float size[2]) {
    float width = 0, height = 6 * lineHeight;
    for (uint32_t i = 0; i < 5; ++i) {
        if (widths[i] > width) width = widths[i];
        height += heights[i];
    }
    size[0] = width;
    size[1] = height;
}

const ActSkillOfferHooks& ActSkillOfferGetHooks() { return pHooks(); }

uint32_t ActDlgConciseSkillTextOffer(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<COffer>::Proc(msg, w, l);
}
