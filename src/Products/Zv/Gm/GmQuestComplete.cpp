#include "Products/Zv/Gm/GmQuestComplete.h"

#include <algorithm>

#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "client/game/CommCli.h"

namespace {

constexpr uint32_t kQuestChildTitle = 0, kQuestChildRewards = 1;
constexpr uint32_t kQuestTitleStyle = 0x20100, kQuestRewardStyle = 0x100;
constexpr uint32_t kQuestChat = 10, kQuestKindCombined = 4;
constexpr uint32_t kQuestKindNames[4] = {0, 33633, 33635, 33634};
constexpr uint32_t kQuestTextHeader = 33631, kQuestTextEntry = 33630, kQuestTextChatEntry = 33632;
constexpr uint32_t kQuestTextAll = 61803, kQuestText12 = 61802, kQuestText13 = 64899,
                   kQuestText1 = 1237, kQuestTextNone = 3;
constexpr uint32_t kQuestTextBit0 = 1235, kQuestTextBit1 = 1236;
constexpr float kQuestShown = 7.0f, kQuestFade = 1.0f, kQuestCheck = 1.0f;
constexpr float kQuestTitleGap = 70, kQuestRewardGap = 60;

void pQuestCopy(Array<char16_t>* out, EncodedText text) {
    out->Clear();
    for (const char16_t* p = text ? text : u""; *p; ++p) out->Append(*p);
    out->Append(u'\0');
}

void pQuestAppend(Array<char16_t>* out, EncodedText text) {
    if (!text) return;
    if (out->Count() <= 1) {
        pQuestCopy(out, text);
        return;
    }
    Array<char16_t> joined;
    pQuestCopy(&joined, TextConcat(out->Data(), text));
    pQuestCopy(out, joined.Data());
}

EncodedText pQuestEntry(uint32_t textId, const GmQuestReward& r) {
    return TextEncodeFmt(textId, TEXT_PARAM_NUM1, r.value[0], TEXT_PARAM_NUM2, r.value[1],
                         TEXT_PARAM_NUM3, r.value[2], TEXT_PARAM_TEXT1,
                         TextEncodeId(kQuestKindNames[r.kind]), TEXT_PARAM_END);
}

EncodedText pQuestCombined(const GmQuestReward& r) {
    const uint32_t* v = r.value;
    if (v[0] && v[1] && v[2])
        return TextEncodeFmt(kQuestTextAll, TEXT_PARAM_NUM1, v[0], TEXT_PARAM_NUM2, v[1],
                             TEXT_PARAM_NUM3, v[2], TEXT_PARAM_END);
    if (v[0] && v[1])
        return TextEncodeFmt(kQuestText12, TEXT_PARAM_NUM1, v[0], TEXT_PARAM_NUM2, v[1],
                             TEXT_PARAM_END);
    if (v[0] && v[2])
        return TextEncodeFmt(kQuestText13, TEXT_PARAM_NUM1, v[0], TEXT_PARAM_NUM2, v[2],
                             TEXT_PARAM_END);
    if (v[0]) return TextEncodeFmt(kQuestText1, TEXT_PARAM_NUM1, v[0], TEXT_PARAM_END);
    return TextEncodeId(kQuestTextNone);
}

FrameId pQuestText(FrameId frame, uint32_t style, uint32_t childId, EncodedText text) {
    const FrameId t = FrCreate(frame, style, childId, CtlTextMlProc, 0, nullptr);
    FrSetMouseFlags(t, 0, 0xFFFFFFFFu);
    CtlTextMlSetText(t, text);
    FrFadeAlpha(t, FR_FADE_FROM, 0, 1, kQuestFade);
    return t;
}

void pQuestShow(FrameId frame, uint32_t event, const GmQuestResult* r) {
    FrKillTimer(frame, 1);
    if (const FrameId old = FrGetChild(frame, kQuestChildTitle)) FrDestroy(old);
    if (r->title) {
        pQuestText(frame, kQuestTitleStyle, kQuestChildTitle, r->title);
        FrSetTimer(frame, 1, kQuestShown);
        CommCliPostMessage(kQuestChat, r->title);
    }
    if (event == GM_QUEST_EVENT_RESULT) {
        if (r->word4 & 1) CommCliPostMessage(kQuestChat, TextEncodeId(kQuestTextBit0));
        if (r->word4 & 2) CommCliPostMessage(kQuestChat, TextEncodeId(kQuestTextBit1));
    }
    if (!r->rewardCount) return;
    FrKillTimer(frame, 2);
    if (const FrameId old = FrGetChild(frame, kQuestChildRewards)) FrDestroy(old);
    Array<char16_t> text;
    Array<char16_t> chat;
    GmQuestRewardText(r, &text, &chat);
    if (text.Count() <= 1) return;
    pQuestText(frame, kQuestRewardStyle, kQuestChildRewards, text.Data());
    FrSetTimer(frame, 2, kQuestShown);
    if (event == GM_QUEST_EVENT_FIRST) return;
    for (uint32_t at = 0; at < chat.Count(); at += StrLenW(chat.Data() + at) + 1)
        CommCliPostMessage(kQuestChat, chat.Data() + at);
}

void pQuestLayout(FrameId frame, float width, float height) {
    FrSize root{};
    FrGetGeometry(0, nullptr, &root, nullptr, nullptr);
    const float m = GmQuestLetterbox(root.width, root.height);
    if (const FrameId t = FrGetChild(frame, kQuestChildTitle)) {
        const FrSize s = FrMeasure(t, FrSize{width, height});
        FrSetPosition(t, {width / 2 - s.width / 2, height - m - kQuestTitleGap - s.height}, s);
    }
    if (const FrameId t = FrGetChild(frame, kQuestChildRewards)) {
        const FrSize s = FrMeasure(t, FrSize{width, height});
        FrSetPosition(t, {width / 2 - s.width / 2, m + kQuestRewardGap}, s);
    }
}

}  // namespace

void GmQuestRewardText(const GmQuestResult* r, Array<char16_t>* text, Array<char16_t>* chat) {
    text->Clear();
    chat->Clear();
    if (!r || !r->rewardCount) return;
    // The rewards come from the server: a missing list, a combined reward that
    // is not alone and unknown kinds are logged and left out.
    if (!r->rewards) {
        LogPrintfA(kLogError, "GmQuestComplete: %u rewards without a list", r->rewardCount);
        return;
    }
    if (r->rewards[0].kind == kQuestKindCombined) {
        if (r->rewardCount != 1) {
            LogPrintfA(kLogError, "GmQuestComplete: a combined reward among %u", r->rewardCount);
            return;
        }
        pQuestCopy(text, pQuestCombined(r->rewards[0]));
        pQuestCopy(chat, text->Data());
        return;
    }
    pQuestCopy(text, TextEncodeId(kQuestTextHeader));
    for (uint32_t i = 0; i < r->rewardCount; ++i) {
        const GmQuestReward& reward = r->rewards[i];
        if (reward.kind < 1 || reward.kind > 3) {
            LogPrintfA(kLogError, "GmQuestComplete: a reward of kind %u left out", reward.kind);
            continue;
        }
        pQuestAppend(text, pQuestEntry(kQuestTextEntry, reward));
        for (const char16_t* p = pQuestEntry(kQuestTextChatEntry, reward); *p; ++p)
            chat->Append(*p);
        chat->Append(u'\0');
    }
}

float GmQuestLetterbox(float rootWidth, float rootHeight) {
    return std::max(rootHeight / 8, std::min(rootHeight / 2, rootHeight - 0.5405405f * rootWidth)) /
           2;
}

uint32_t GmQuestCompleteProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            FrSetTimer(msg->frameId, 3, kQuestCheck);
            return 0;
        case GM_QUEST_EVENT_FIRST:
        case GM_QUEST_EVENT_QUEST:
        case GM_QUEST_EVENT_MISSION:
        case GM_QUEST_EVENT_RESULT:
        case GM_QUEST_EVENT_LAST:
            if (w) pQuestShow(msg->frameId, msg->msgId, reinterpret_cast<const GmQuestResult*>(w));
            return 0;
        case FR_MSG_TIMER: {
            const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
            if (!t) return 0;
            FrKillTimer(msg->frameId, t->timerId);
            if (t->timerId == 1 || t->timerId == 2) {
                const uint32_t child = t->timerId == 1 ? kQuestChildTitle : kQuestChildRewards;
                if (const FrameId c = FrGetChild(msg->frameId, child))
                    FrFadeAlpha(c, FR_FADE_DESTROY, 1, 0, kQuestFade);
            } else if (t->timerId == 3) {
                // Closes once nothing is left; a child fading out still counts.
                if (!FrGetChild(msg->frameId, kQuestChildTitle) &&
                    !FrGetChild(msg->frameId, kQuestChildRewards)) {
                    FrDestroy(msg->frameId);
                    return 0;
                }
                FrSetTimer(msg->frameId, 3, kQuestCheck);
            }
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pQuestLayout(msg->frameId, m->clientWidth, m->clientHeight);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
