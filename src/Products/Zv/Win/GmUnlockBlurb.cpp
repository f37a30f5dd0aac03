#include "Products/Zv/Win/GmUnlockBlurb.h"

#include <algorithm>
#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmApi.h"
#include "Products/Zv/Ui/UiCtlMapImage.h"
#include "Products/Zv/Ui/UiFrameQueue.h"
#include "client/game/CommCli.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstSkill.h"

namespace {

struct BlurbRec {
    FrameId frame;
    uint32_t kind;
    float displaySeconds;  // 0 until the description is ready
    Array<char16_t> name;  // the encoded name, copied for the chat line
};

constexpr uint32_t kChildPortrait = 0, kChildDoll = 1, kChildSkill = 2, kChildMap = 3;
constexpr uint32_t kChildHeader = 4, kChildName = 5, kChildDesc = 6;
constexpr uint32_t kHeaderStyle = 0x20300, kHeaderFont = 9, kNameStyle = 0x20300, kNameFont = 8;
constexpr uint32_t kDescStyle = 0x300, kDescFont = 0;
constexpr uint8_t kNameColour[4] = {184, 234, 255, 255};
constexpr uint32_t kHeader[GM_UNLOCK_KINDS] = {55785, 1154, 1155, 1156};
constexpr uint32_t kChatText[GM_UNLOCK_KINDS] = {55786, 1157, 1158, 1159};
constexpr uint32_t kChatChannel = 10, kTextLiteral = 8;
constexpr uint32_t kHeroNameWord = 3, kHeroDescWord = 5, kMapNameWord = 29;
constexpr uint32_t kTimerFixed = 1, kTimerBad = 2, kSkillImageSet = 81;
constexpr float kFadeSeconds = 1.0f, kMinRead = 6.0f, kPicture = 64, kPortraitWidth = 52;
constexpr float kPictureGap = 8, kHeaderGap = 2, kTextGap = 4, kMinDescWidth = 200;

struct SkillParts {
    FrameProc imageProc = nullptr;
    GmUnlockDescribeProc describe = nullptr;
};
SkillParts& pSkill() {
    static SkillParts p;
    return p;
}

BlurbRec*& pSlot(FrameMsg* msg) { return *reinterpret_cast<BlurbRec**>(msg->instance); }

void pStart(BlurbRec* r) {
    FrKillTimer(r->frame, 0);
    FrFadeAlpha(r->frame, FR_FADE_FROM, 0, 1, kFadeSeconds);
    FrSetTimer(r->frame, 0, GmUnlockBlurbShownSeconds(r->displaySeconds));
    const EncodedText name = r->name.Empty() ? TextEncodeId(1) : r->name.Data();
    CommCliPostMessage(kChatChannel,
                       TextEncodeFmt(kChatText[r->kind], TEXT_PARAM_TEXT1, name, TEXT_PARAM_END));
    FrSetZOrder(r->frame, 2);
}

void pHide(FrameId frame) {
    FrKillTimer(frame, 0);
    FrFadeAlpha(frame, FR_FADE_DESTROY, FrGetAlpha(frame), 0, kFadeSeconds);
}

// The display time is known: ask the queue and start when it agrees.
void pReady(BlurbRec* r, float readSeconds) {
    if (r->displaySeconds != 0) return;
    r->displaySeconds = std::max(readSeconds, kMinRead);
    FrWord mayStart = 1;
    FrNotifyParent(r->frame, UI_QUEUE_NOTIFY_IS_CURRENT, 0, reinterpret_cast<FrWord>(&mayStart));
    if (FrIsValid(r->frame) && mayStart) pStart(r);
}

void pDescribed(BlurbRec* r) {
    Array<char16_t> plain;
    if (const FrameId d = FrGetChild(r->frame, kChildDesc)) CtlTextMlMsg66(d, &plain);
    pReady(r, GmApiGetTextDuration(plain.Empty() ? u"" : plain.Data()));
}

void pKeepName(BlurbRec* r, EncodedText name) {
    r->name.Clear();
    if (!name) return;
    for (const char16_t* p = name; *p; ++p) r->name.Append(*p);
    r->name.Append(u'\0');
}

// The kind's name, description (null: none, the time is fixed) and picture.
bool pFill(BlurbRec* r, const void* record) {
    const FrameId frame = r->frame;
    const auto* words = static_cast<const uint32_t*>(record);
    EncodedText name = nullptr, desc = nullptr;
    switch (r->kind) {
        case GM_UNLOCK_HERO: {
            if (words[0] >= CONST_HEROES) {
                LogPrintfA(kLogError, "GmUnlockBlurb: unknown hero %u", words[0]);
                return false;
            }
            const uint32_t* row = ConstHeroGet(words[0]);
            name = TextEncodeId(row[kHeroNameWord]);
            desc = TextEncodeId(row[kHeroDescWord]);
            // The hero's doll shows a composite look this client cannot build
            // yet: the blurb goes without a picture.
            break;
        }
        case GM_UNLOCK_REWARD: {
            const auto* reward = static_cast<const GmUnlockReward*>(record);
            name = reward->name;
            if (reward->description && *reward->description)
                desc = TextEncodeFmt(kTextLiteral, TEXT_PARAM_STR1, reward->description,
                                     TEXT_PARAM_END);
            // The portrait texture comes from the composite look system, which
            // the client does not have yet: no picture.
            break;
        }
        case GM_UNLOCK_MAP: {
            if (words[0] >= CONST_MAP_COUNT) {
                LogPrintfA(kLogError, "GmUnlockBlurb: unknown map %u", words[0]);
                return false;
            }
            name = TextEncodeId(ConstMissionGetMap(words[0])[kMapNameWord]);
            FrCreate(frame, 0, kChildMap, UiCtlMapImage, words[0], nullptr);
            break;
        }
        case GM_UNLOCK_SKILL: {
            if (words[0] >= CONST_SKILL_COUNT) {
                LogPrintfA(kLogError, "GmUnlockBlurb: unknown skill %u", words[0]);
                return false;
            }
            name = TextEncodeId(ConstSkillGet(words[0])[CONST_SKILL_WORD_NAME]);
            if (pSkill().describe) desc = pSkill().describe(words[0]);
            if (pSkill().imageProc) {
                const FrameId image =
                    FrCreate(frame, 0, kChildSkill, pSkill().imageProc, 0, nullptr);
                FrSendMsg(image, kSkillImageSet, words[0], 0);
            }
            break;
        }
        default:
            return false;
    }
    pKeepName(r, name);
    const FrameId header = FrCreate(frame, kHeaderStyle, kChildHeader, CtlTextMlProc, 0, nullptr);
    FrSetFont(header, kHeaderFont);
    FrSetMouseFlags(header, 0, 0xFFFFFFFFu);
    CtlTextMlSetText(header, TextEncodeId(kHeader[r->kind]));
    const FrameId nameText = FrCreate(frame, kNameStyle, kChildName, CtlTextProc, 0, nullptr);
    FrSetFont(nameText, kNameFont);
    FrSendMsg(nameText, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(kNameColour), 0);
    FrSetUserData(nameText, r->kind);
    if (name) CtlTextSetText(nameText, name);
    const FrameId d = FrCreate(frame, kDescStyle, kChildDesc, CtlTextMlProc, 0, nullptr);
    FrSetFont(d, kDescFont);
    if (desc) {
        CtlTextMlSetText(d, desc);
    } else {
        // Nothing to read: the blurb stays the minimum, starting as soon as it may.
        FrSetTimer(frame, kTimerFixed, 0);
    }
    return true;
}

FrameId pPicture(FrameId frame, float* width) {
    for (const uint32_t id : {kChildPortrait, kChildDoll, kChildSkill, kChildMap})
        if (const FrameId p = FrGetChild(frame, id)) {
            *width = id == kChildPortrait ? kPortraitWidth : kPicture;
            return p;
        }
    *width = 0;
    return 0;
}

void pLayout(FrameId frame, float width, float height) {
    FrameRect rect{0, 0, width, height};
    float pictureWidth = 0;
    if (const FrameId p = pPicture(frame, &pictureWidth)) {
        MarginsConstraint c{
            MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, pictureWidth, kPicture, 0, 0, 0, 0};
        MarginsPlace(p, MARGINS_LEFT | MARGINS_TOP | MARGINS_CONSUME_WIDTH, &rect, &c);
        MarginsInset(MARGINS_LEFT, &rect, kPictureGap);
    }
    constexpr uint32_t kLine = MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT;
    if (const FrameId h = FrGetChild(frame, kChildHeader)) {
        MarginsPlace(h, kLine, &rect, nullptr);
        MarginsInset(MARGINS_TOP, &rect, kHeaderGap);
    }
    if (const FrameId n = FrGetChild(frame, kChildName)) {
        MarginsPlace(n, kLine, &rect, nullptr);
        MarginsInset(MARGINS_TOP, &rect, FrGetFontHeight(frame));
    }
    if (const FrameId d = FrGetChild(frame, kChildDesc))
        MarginsPlace(d, MARGINS_FILL_WIDTH | MARGINS_FILL_HEIGHT, &rect, nullptr);
}

float pMeasureWidth(FrameId child, float width, float* height) {
    FrSize extent{};
    if (child) {
        FrameRect rect{0, 0, width, 10000};
        MarginsMeasure(child, MARGINS_LEFT | MARGINS_TOP, &rect, &extent, nullptr);
    }
    *height = extent.height;
    return extent.width;
}

void pMeasure(FrameId frame, float width, float* size) {
    float pictureWidth = 0;
    pPicture(frame, &pictureWidth);
    float headerH = 0, nameH = 0, descH = 0;
    float textWidth = std::max(pMeasureWidth(FrGetChild(frame, kChildHeader), width, &headerH),
                               pMeasureWidth(FrGetChild(frame, kChildName), width, &nameH));
    textWidth = std::max(textWidth, pMeasureWidth(FrGetChild(frame, kChildDesc),
                                                  std::max(textWidth, kMinDescWidth), &descH));
    const float textHeight = headerH + nameH + kTextGap + FrGetFontHeight(frame) + descH;
    size[0] = pictureWidth + kPictureGap + textWidth;
    size[1] = std::max(pictureWidth > 0 ? kPicture : 0, textHeight);
}

}  // namespace

void GmUnlockBlurbSetSkillParts(FrameProc imageProc, GmUnlockDescribeProc describe) {
    pSkill() = SkillParts{imageProc, describe};
}
bool GmUnlockBlurbHasSkillParts() { return pSkill().imageProc && pSkill().describe; }

float GmUnlockBlurbShownSeconds(float readSeconds) {
    return std::max(readSeconds, kMinRead) + kFadeSeconds;
}

uint32_t GmUnlockBlurbProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The create parameter arrives by address: the address of {kind, record}.
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            const auto* create = reinterpret_cast<const GmUnlockBlurbCreate*>(arg);
            auto* r = new (ALLOCZERO(sizeof(BlurbRec))) BlurbRec{};
            r->frame = msg->frameId;
            pSlot(msg) = r;
            FrSetAlpha(msg->frameId, 0);
            if (!create || !create->record || create->kind >= GM_UNLOCK_KINDS) {
                LogPrintfA(kLogError, "GmUnlockBlurb: a bad unlock record");
                FrSetTimer(msg->frameId, kTimerBad, 0);
                return 0;
            }
            r->kind = create->kind;
            // An unknown id leaves the queue at once, shown to no one.
            if (!pFill(r, create->record)) FrSetTimer(msg->frameId, kTimerBad, 0);
            return 0;
        }
        case FR_MSG_DESTROY:
            if (BlurbRec* r = pSlot(msg)) {
                r->~BlurbRec();
                FREE(r);
            }
            pSlot(msg) = nullptr;
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n && n->childId == kChildDesc && n->code == CTLTEXTML_NOTIFY_READY && pSlot(msg))
                pDescribed(pSlot(msg));
            return 0;
        }
        case UI_QUEUED_SHOWN:
            if (pSlot(msg) && pSlot(msg)->displaySeconds != 0) pStart(pSlot(msg));
            return 0;
        case UI_QUEUED_DISMISS_QUERY:
            pHide(msg->frameId);
            if (w) *reinterpret_cast<uint32_t*>(w) = 0;
            return 0;
        case FR_MSG_TIMER: {
            const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
            if (!t) return 0;
            if (t->timerId == kTimerFixed) {
                FrKillTimer(msg->frameId, kTimerFixed);
                if (pSlot(msg)) pReady(pSlot(msg), 0);
                return 0;
            }
            if (t->timerId == kTimerBad) {
                FrKillTimer(msg->frameId, kTimerBad);
                FrNotifyParent(msg->frameId, UI_QUEUE_NOTIFY_RELEASE, 0, 0);
                FrDestroy(msg->frameId);
                return 0;
            }
            if (t->timerId != 0) return 0;
            pHide(msg->frameId);
            FrNotifyParent(msg->frameId, UI_QUEUE_NOTIFY_RELEASE, 0, 0);
            return 0;
        }
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            if (m && m->button == 0 && m->dbl && m->over) FrDestroy(msg->frameId);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pLayout(msg->frameId, m->clientWidth, m->clientHeight);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) pMeasure(msg->frameId, m->maxWidth, m->size);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
