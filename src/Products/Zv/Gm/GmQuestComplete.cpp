/*
 * Shows the outcome of a quest or mission as an animated 3D model, a title and a reward text, and
 * copies the texts to chat. An event picks the model and replaces the texts; rendering then starts
 * the model's animation once its data is there. Four timers drive the rest: 0 ends the model, 1
 * and 2 fade out the title and the rewards, and 3 checks each second whether anything is left.
 * When nothing is, the frame destroys itself.
 */
#include "Products/Zv/Gm/GmQuestComplete.h"

#include <algorithm>
#include <new>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/FrCache.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/Model.h"
#include "client/game/CommCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kQuestChildTitle = 0, kQuestChildRewards = 1;
constexpr uint32_t kQuestTitleStyle = 0x20100, kQuestRewardStyle = 0x100;
constexpr uint32_t kQuestChat = 10, kQuestKindCombined = 4;
// Indexed by reward kind. Kinds outside 1 to 3 are rejected before the lookup, so slot 0 is not
// used.
constexpr uint32_t kQuestKindNames[4] = {0, 33633, 33635, 33634};
constexpr uint32_t kQuestTextHeader = 33631, kQuestTextEntry = 33630, kQuestTextChatEntry = 33632;
constexpr uint32_t kQuestTextAll = 61803, kQuestText12 = 61802, kQuestText13 = 64899,
                   kQuestText1 = 1237, kQuestTextNone = 3;
constexpr uint32_t kQuestTextBit0 = 1235, kQuestTextBit1 = 1236;
// Seconds. A text fades in during the first of its 7 seconds, then takes one more to fade out, and
// the frame closes at a later check.
constexpr float kQuestShown = 7.0f, kQuestFade = 1.0f, kQuestCheck = 1.0f;
constexpr float kQuestTitleGap = 70, kQuestRewardGap = 60;

// The frame's model and light; a model whose data has not arrived yet
// waits for it before its animation is looked up.
struct QuestModel {
    HModel model;
    HGrLight light;
    // Kept because the lookup may come many renders after the event that chose it.
    uint32_t animation;
    // Nonzero from the model's creation until its data is ready, which makes the sequence start
    // once.
    uint32_t waiting;
    Array<HGrModel> draw;
};
constexpr uint32_t kQuestModelFlags = 18;
constexpr float kQuestFov = 1.309f, kQuestNear = 1000;

// The instance word points to a slot holding the state pointer. The reference lets creation fill
// the slot and destruction clear it.
QuestModel*& pQuestSlot(FrameMsg* msg) { return *reinterpret_cast<QuestModel**>(msg->instance); }

// Can be repeated, as it leaves null handles behind. Timer 0 is killed too, or the end of an old
// model's sequence would close the model that replaced it.
void pQuestRelease(FrameId frame, QuestModel* q) {
    FrKillTimer(frame, 0);
    HandleCloseSafe(q->model);
    HandleCloseSafe(q->light);
    q->model = nullptr;
    q->light = nullptr;
    q->waiting = 0;
}

// Starts the animation once the model's data is there: timer 0 ends the
// model with its sequence. A model without that sequence is logged and goes.
void pQuestStartAnimation(FrameId frame, QuestModel* q) {
    // A model still loading leaves here with waiting set, and the next render tries again.
    if (!q->model || !q->waiting || !ModelIsReady(q->model)) return;
    q->waiting = 0;
    uint32_t count = 0, first = 0;
    ModelFindSequence(q->model, q->animation, &count, &first);
    if (!count) {
        LogPrintfA(kLogError, "GmQuestComplete: the model has no animation 0x%08x", q->animation);
        pQuestRelease(frame, q);
        return;
    }
    ModelSetSequenceById(q->model, q->animation, MDL_PLAY_ONCE);
    ModelSequenceInfo info{};
    ModelGetSequenceInfo(q->model, first, &info);
    // The length of the first matching sequence decides how long the model stays.
    FrSetTimer(frame, 0, info.duration);
}

void pQuestShowModel(FrameId frame, QuestModel* q, uint32_t file, uint32_t animation) {
    pQuestRelease(frame, q);
    char16_t name[8];
    FileMakeName(file, name);
    const Vector3 origin{0, 0, 0};
    q->model = ModelCreate(name, &origin, kQuestModelFlags, nullptr);
    if (!q->model) {
        LogPrintfA(kLogError, "GmQuestComplete: no model of file 0x%x", file);
        return;
    }
    const uint8_t white[3] = {255, 255, 255};
    q->light = GrLightCreate(GR_LIGHT_DIRECTIONAL, white, 1.0f);
    const float direction[3] = {1, -1, 1};
    GrLightSetDirection(q->light, direction, 0);
    GrLightSetAmbient(q->light, white, 0.5f);
    // The light stays off between draws, and pQuestRender switches it on around its own.
    GrLightDisable(q->light);
    q->animation = animation;
    q->waiting = 1;
    // Starts at once if the data is already loaded; otherwise rendering picks it up.
    pQuestStartAnimation(frame, q);
}

void pQuestRender(FrameId frame, QuestModel* q, const FrameRenderMsg* r) {
    if (!q->model) return;
    pQuestStartAnimation(frame, q);
    // Tested again because starting the animation releases a model that lacks the sequence.
    if (!q->model) return;
    const Vector3 eye{0, 250, -35}, at{0, 0, 0}, up{0, 0, -1};
    // The depths are read before the pushes, so the final call can bring both stacks back to where
    // they were.
    const uint32_t marks0 = GrTransGetMarkCount(GR_STACK_PROJECTION);
    const uint32_t marks1 = GrTransGetMarkCount(GR_STACK_VIEW);
    GrTransPush(GR_STACK_PROJECTION);
    GrTransPush(GR_STACK_VIEW);
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &eye, &at, &up);
    FrSetPerspective(frame, kQuestFov, kQuestNear);
    // Takes the eye and the viewing direction, here (0, -250, 35), and not the target point.
    ModelViewChanged(eye.x, eye.y, eye.z, at.x - eye.x, at.y - eye.y, at.z - eye.z);
    q->draw.Clear();
    // Advances the animation by the frame's time and collects what to draw. Without a render
    // message the step is 0.
    ModelUpdate(q->model, &q->draw, r ? r->dt : 0, 0);
    if (!q->draw.Empty()) {
        GrModelListSetCamera(q->draw.Count(), q->draw.Data());
        // The light shines on this draw only.
        if (q->light) GrLightEnable(q->light);
        GrDevDrawModels(nullptr, q->draw.Count(), q->draw.Data(), 0);
        if (q->light) GrLightDisable(q->light);
    }
    FrRectPopProjections(marks0, marks1);
}

// A null or empty text still leaves a terminator, so the count is then 1. The output is cleared
// first, so the text must not lie in it.
void pQuestCopy(Array<char16_t>* out, EncodedText text) {
    out->Clear();
    for (const char16_t* p = text ? text : u""; *p; ++p) out->Append(*p);
    out->Append(u'\0');
}

void pQuestAppend(Array<char16_t>* out, EncodedText text) {
    if (!text) return;
    // A count of 0 or 1 means there is no text yet, so the new one is copied instead of joined.
    if (out->Count() <= 1) {
        pQuestCopy(out, text);
        return;
    }
    // The joined text is held apart while out, which was one of its inputs, is overwritten.
    Array<char16_t> joined;
    pQuestCopy(&joined, TextConcat(out->Data(), text));
    pQuestCopy(out, joined.Data());
}

// Nests the kind's name as a text parameter. The kind must be 1 to 3, as it indexes a table of
// four.
EncodedText pQuestEntry(uint32_t textId, const GmQuestReward& r) {
    return TextEncodeFmt(textId, TEXT_PARAM_NUM1, r.value[0], TEXT_PARAM_NUM2, r.value[1],
                         TEXT_PARAM_NUM3, r.value[2], TEXT_PARAM_TEXT1,
                         TextEncodeId(kQuestKindNames[r.kind]), TEXT_PARAM_END);
}

// Tests the fullest combination first. {100, 50, 0} gives text 61802, {100, 0, 3} gives 64899 and
// {100, 0, 0} gives 1237.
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

// Replaces the model, title and rewards separately. An event that picks no model leaves the
// running one, and one without rewards leaves the earlier reward text and its timer, but an old
// title goes in either case.
void pQuestShow(FrameId frame, QuestModel* q, uint32_t event, const GmQuestResult* r) {
    uint32_t file = 0, animation = 0;
    if (GmQuestCompleteModel(event, r, MsCliGetMapWord1(), PyCliGetFlags(), &file, &animation))
        pQuestShowModel(frame, q, file, animation);
    // Without this, a title replaced after 5 seconds would pass its timer on and the new one would
    // fade after 2. The old child goes as well, even if still fading, since the new one takes its
    // id.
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
    // At most a terminator is left when the reward list was refused.
    if (text.Count() <= 1) return;
    pQuestText(frame, kQuestRewardStyle, kQuestChildRewards, text.Data());
    FrSetTimer(frame, 2, kQuestShown);
    // For this event the rewards appear on screen but not in chat.
    if (event == GM_QUEST_EVENT_FIRST) return;
    // The buffer holds zero-terminated lines back to back. With "ab" and "cde" the offsets are 0
    // and 3, and the next, 7, equals the count and ends the loop.
    for (uint32_t at = 0; at < chat.Count(); at += StrLenW(chat.Data() + at) + 1)
        CommCliPostMessage(kQuestChat, chat.Data() + at);
}

// Centres both texts and keeps them clear of the letterbox margin, which comes from the root
// frame's size and not this frame's. With a height of 900 and a margin of 56.25 the rewards start
// at 116.25 and the title ends at 773.75.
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

// Builds one joined text for the screen and a run of separately terminated lines for chat. Both
// are cleared first, so a refused list leaves them with a count of 0.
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
    // A combined reward is looked for in first place only; one further down fails the range check
    // in the loop and is logged there.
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
        // Also guards the kind's use as a table index in pQuestEntry.
        if (reward.kind < 1 || reward.kind > 3) {
            LogPrintfA(kLogError, "GmQuestComplete: a reward of kind %u left out", reward.kind);
            continue;
        }
        pQuestAppend(text, pQuestEntry(kQuestTextEntry, reward));
        // Appended by hand because pQuestCopy would clear the lines already gathered.
        for (const char16_t* p = pQuestEntry(kQuestTextChatEntry, reward); *p; ++p)
            chat->Append(*p);
        chat->Append(u'\0');
    }
}

// Returns true with both outputs set, or false with both 0. The result is read just for the
// mission and result events.
bool GmQuestCompleteModel(uint32_t event, const GmQuestResult* r, uint32_t mapType,
                          uint32_t partyFlags, uint32_t* file, uint32_t* animation) {
    constexpr uint32_t kShared = 0x1047db3, kQuestAnimation = 904310313;
    constexpr uint32_t kRank2 = 0x36375250, kRank3 = 0x3000a470;
    // Bit 4 of the flags, so 0x10 sets it.
    const bool party = (partyFlags >> 4) & 1;
    *file = 0;
    *animation = 0;
    switch (event) {
        case GM_QUEST_EVENT_FIRST:
            *file = 0x1049d25;
            *animation = kQuestAnimation;
            return true;
        case GM_QUEST_EVENT_QUEST:
            *file = 0x1049d32;
            *animation = kQuestAnimation;
            return true;
        case GM_QUEST_EVENT_LAST:
            *file = kShared;
            *animation = 0xd08981e2;
            return true;
        case GM_QUEST_EVENT_MISSION: {
            const uint32_t rank = r->word3;
            const bool known = mapType == 2 || mapType == 4 || mapType == 5;
            if (rank < 1 || rank > 3 || !known) {
                LogPrintfA(kLogError, "GmQuestComplete: no model for rank %u on map type %u", rank,
                           mapType);
                return false;
            }
            // The party flag changes the file for all three ranks but the animation for rank 1
            // alone. Rank 3 on map type 4 without it gives file 0x1038474 and kRank3.
            const uint32_t first = party ? 0xeed59343 : 837081651;
            *file = party ? kShared : mapType == 2 ? 0x102af55 : 0x1038474;
            *animation = rank == 1 ? first : rank == 2 ? kRank2 : kRank3;
            return true;
        }
        case GM_QUEST_EVENT_RESULT: {
            if (mapType > 1) {
                LogPrintfA(kLogError, "GmQuestComplete: no result model on map type %u", mapType);
                return false;
            }
            if (party) {
                // Here the low two bits of both words are merged: word3 = 1 and word4 = 2 give 3
                // and so kRank2.
                const uint32_t f = (r->word3 | r->word4) & 3;
                if (!f) {
                    LogPrintfA(kLogError, "GmQuestComplete: a result without its flags");
                    return false;
                }
                *file = kShared;
                *animation = f == 3 ? kRank2 : f == 1 ? 0xeed59343 : 0xeffc3528;
                return true;
            }
            if (!(r->word4 & 3)) {
                LogPrintfA(kLogError, "GmQuestComplete: a result without its flags");
                return false;
            }
            *file = 0x10024da;
            // Bit 0 of word4 picks the pair of animations, and one bit of word3 picks within it.
            // word4 = 1 with word3 = 2 gives 0xcb8a2e7f, while word4 = 2 with word3 = 0 gives
            // 0xeffc3528.
            if (!(r->word4 & 1))
                *animation = (r->word3 & 1) ? 0xb23844d1 : 0xeffc3528;
            else
                *animation = (r->word3 & 2) ? 0xcb8a2e7f : 0xeed59343;
            return true;
        }
        default:
            return false;
    }
}

// Half of the height left over beside the width, with that height held between an eighth and a
// half of the root's. A root of 1600 by 900 leaves about 35, is raised to 112.5 and gives 56.25;
// 1000 by 1000 gives about 229.7.
float GmQuestLetterbox(float rootWidth, float rootHeight) {
    return std::max(rootHeight / 8, std::min(rootHeight / 2, rootHeight - 0.5405405f * rootWidth)) /
           2;
}

uint32_t GmQuestCompleteProc(FrameMsg* msg, FrWord w, FrWord l) {
    // The state is null before creation and after destruction, so the handlers below test it.
    QuestModel* q = msg->instance ? pQuestSlot(msg) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            // Built in place in allocated memory, so the destroy case must call the destructor and
            // free the block itself instead of using delete.
            q = new (ALLOCZERO(sizeof(QuestModel))) QuestModel{};
            pQuestSlot(msg) = q;
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            FrSubscribe(msg->frameId, FR_MSG_RENDER);
            FrSetTimer(msg->frameId, 3, kQuestCheck);
            return 0;
        case FR_MSG_DESTROY:
            if (q) {
                pQuestRelease(msg->frameId, q);
                q->~QuestModel();
                FREE(q);
                pQuestSlot(msg) = nullptr;
            }
            return 0;
        case GM_QUEST_EVENT_FIRST:
        case GM_QUEST_EVENT_QUEST:
        case GM_QUEST_EVENT_MISSION:
        case GM_QUEST_EVENT_RESULT:
        case GM_QUEST_EVENT_LAST:
            if (w && q)
                pQuestShow(msg->frameId, q, msg->msgId, reinterpret_cast<const GmQuestResult*>(w));
            return 0;
        case FR_MSG_RENDER:
            if (q) pQuestRender(msg->frameId, q, reinterpret_cast<const FrameRenderMsg*>(w));
            return FrDefProc(msg, w, l);
        case FR_MSG_TIMER: {
            const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
            if (!t) return 0;
            // Makes each timer fire once; timer 3 is set again below while something remains.
            FrKillTimer(msg->frameId, t->timerId);
            if (t->timerId == 0) {
                if (q) pQuestRelease(msg->frameId, q);
            } else if (t->timerId == 1 || t->timerId == 2) {
                const uint32_t child = t->timerId == 1 ? kQuestChildTitle : kQuestChildRewards;
                if (const FrameId c = FrGetChild(msg->frameId, child))
                    FrFadeAlpha(c, FR_FADE_DESTROY, 1, 0, kQuestFade);
            } else if (t->timerId == 3) {
                const bool texts = FrGetChild(msg->frameId, kQuestChildTitle) ||
                                   FrGetChild(msg->frameId, kQuestChildRewards);
                // A model whose data never came does not outlast the texts.
                if (q && q->waiting && !texts) pQuestRelease(msg->frameId, q);
                // Closes once nothing is left; a child fading out still counts.
                if (!texts && !(q && q->model)) {
                    FrDestroy(msg->frameId);
                    // Destroying the frame frees the state, so nothing may touch q or set the
                    // timer again after it.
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
