/*
 * Runs a queued announcement panel from creation to fade-out, driven by messages and timers. The
 * create message builds the child controls, and the description's ready notice, or a timer when
 * there is no description, fixes the display time. After that the panel can start, either because
 * the parent queue agrees at that moment or because UI_QUEUED_SHOWN arrives later. Timer 0 ends
 * the display. The state lives in one heap record per frame, reached through the message's
 * instance slot, and its displaySeconds field marks whether the panel is ready.
 */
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
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiCtlMapImage.h"
#include "Products/Zv/Ui/UiFrameQueue.h"
#include "client/game/CommCli.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstSkill.h"

namespace {

// The per-frame state, allocated in FR_MSG_CREATE and freed in FR_MSG_DESTROY. kind stays below
// GM_UNLOCK_KINDS, which keeps the lookups in kBlurbHeader and kBlurbChatText in range.
struct BlurbRec {
    FrameId frame;
    uint32_t kind;
    float displaySeconds;  // 0 until the description is ready
    Array<char16_t> name;  // the encoded name, copied for the chat line
};

constexpr uint32_t kBlurbChildPortrait = 0, kBlurbChildDoll = 1, kBlurbChildSkill = 2,
                   kBlurbChildMap = 3;
constexpr uint32_t kBlurbChildHeader = 4, kBlurbChildName = 5, kBlurbChildDesc = 6;
constexpr uint32_t kBlurbHeaderStyle = 0x20300, kBlurbHeaderFont = 9, kBlurbNameStyle = 0x20300,
                   kBlurbNameFont = 8;
constexpr uint32_t kBlurbDescStyle = 0x300, kBlurbDescFont = 0;
constexpr uint8_t kBlurbNameColour[4] = {184, 234, 255, 255};
constexpr uint32_t kBlurbHeader[GM_UNLOCK_KINDS] = {55785, 1154, 1155, 1156};
constexpr uint32_t kBlurbChatText[GM_UNLOCK_KINDS] = {55786, 1157, 1158, 1159};
constexpr uint32_t kBlurbChatChannel = 10, kBlurbTextLiteral = 8;
constexpr uint32_t kBlurbHeroNameWord = 3, kBlurbHeroDescWord = 5, kBlurbMapNameWord = 29;
// Timer 0 is the display timer; the first two ids run beside it, for a blurb with nothing to read
// and for a bad record.
constexpr uint32_t kBlurbTimerFixed = 1, kBlurbTimerBad = 2, kBlurbSkillImageSet = 81;
constexpr float kBlurbFadeSeconds = 1.0f, kBlurbMinRead = 6.0f, kBlurbPicture = 64,
                kBlurbPortraitWidth = 52;
constexpr float kBlurbPictureGap = 8, kBlurbHeaderGap = 2, kBlurbTextGap = 4,
                kBlurbMinDescWidth = 200;

BlurbRec*& pBlurbSlot(FrameMsg* msg) { return *reinterpret_cast<BlurbRec**>(msg->instance); }

// Called from pBlurbReady or on UI_QUEUED_SHOWN, in both cases with displaySeconds already set.
// Killing timer 0 first makes the display time count from this call.
void pBlurbStart(BlurbRec* r) {
    FrKillTimer(r->frame, 0);
    FrFadeAlpha(r->frame, FR_FADE_FROM, 0, 1, kBlurbFadeSeconds);
    FrSetTimer(r->frame, 0, GmUnlockBlurbShownSeconds(r->displaySeconds));
    // A record without a name falls back to text 1, so the chat format still gets its parameter.
    const EncodedText name = r->name.Empty() ? TextEncodeId(1) : r->name.Data();
    CommCliPostMessage(kBlurbChatChannel, TextEncodeFmt(kBlurbChatText[r->kind], TEXT_PARAM_TEXT1,
                                                        name, TEXT_PARAM_END));
    FrSetZOrder(r->frame, 2);
}

// Fading from the present alpha avoids a jump when the blurb is dismissed halfway through its
// fade-in. Killing timer 0 keeps a dismissed blurb from running the end-of-display step as well.
void pBlurbHide(FrameId frame) {
    FrKillTimer(frame, 0);
    FrFadeAlpha(frame, FR_FADE_DESTROY, FrGetAlpha(frame), 0, kBlurbFadeSeconds);
}

// The display time is known: ask the queue and start when it agrees.
void pBlurbReady(BlurbRec* r, float readSeconds) {
    // A nonzero time means an earlier call got this far, so a repeated ready notice can't restart
    // the blurb or change its time.
    if (r->displaySeconds != 0) return;
    r->displaySeconds = std::max(readSeconds, kBlurbMinRead);
    // Preset to 1, so a parent that leaves the value alone lets the blurb start. On 0 the time
    // stays stored and UI_QUEUED_SHOWN starts the blurb later.
    FrWord mayStart = 1;
    FrNotifyParent(r->frame, UI_QUEUE_NOTIFY_IS_CURRENT, 0, reinterpret_cast<FrWord>(&mayStart));
    if (FrIsValid(r->frame) && mayStart) pBlurbStart(r);
}

// Reads the description back from its control as plain text to time it. A missing child or an
// empty text is timed as an empty string, not passed on as null.
void pBlurbDescribed(BlurbRec* r) {
    Array<char16_t> plain;
    if (const FrameId d = FrGetChild(r->frame, kBlurbChildDesc)) CtlTextMlMsg66(d, &plain);
    pBlurbReady(r, GmApiGetTextDuration(plain.Empty() ? u"" : plain.Data()));
}

// Copies the name with its terminator, since the chat line is posted after the create call that
// supplied the pointer. A null name leaves the array empty, which pBlurbStart tests; an empty
// string still leaves one element, the terminator.
void pBlurbKeepName(BlurbRec* r, EncodedText name) {
    r->name.Clear();
    if (!name) return;
    for (const char16_t* p = name; *p; ++p) r->name.Append(*p);
    r->name.Append(u'\0');
}

// The kind's name, description (null: none, the time is fixed) and picture.
bool pBlurbFill(BlurbRec* r, const void* record) {
    // Ids are checked before a child is made, so a false return leaves the frame without controls
    // and displaySeconds at 0. Such a blurb can't start, and FR_MSG_CREATE sets the timer that
    // removes it.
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
            name = TextEncodeId(row[kBlurbHeroNameWord]);
            desc = TextEncodeId(row[kBlurbHeroDescWord]);
            // The hero's doll shows a composite look this client cannot build
            // yet: the blurb goes without a picture.
            break;
        }
        case GM_UNLOCK_REWARD: {
            const auto* reward = static_cast<const GmUnlockReward*>(record);
            name = reward->name;
            // A null or empty description leaves desc null, which takes the fixed-time path below.
            // Other text is plain, so it is wrapped into encoded text for the control.
            if (reward->description && *reward->description)
                desc = TextEncodeFmt(kBlurbTextLiteral, TEXT_PARAM_STR1, reward->description,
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
            // A map sets no desc, so its blurb gets the minimum time.
            name = TextEncodeId(ConstMissionGetMap(words[0])[kBlurbMapNameWord]);
            FrCreate(frame, 0, kBlurbChildMap, UiCtlMapImage, words[0], nullptr);
            break;
        }
        case GM_UNLOCK_SKILL: {
            if (words[0] >= CONST_SKILL_COUNT) {
                LogPrintfA(kLogError, "GmUnlockBlurb: unknown skill %u", words[0]);
                return false;
            }
            name = TextEncodeId(ConstSkillGet(words[0])[CONST_SKILL_WORD_NAME]);
            // The skill family's description and picture control (taking the skill with message
            // 81).
            desc = GmSkGetDescription(words[0]);
            const FrameId image =
                FrCreate(frame, 0, kBlurbChildSkill, GmCtlSkImageProc, 0, nullptr);
            FrSendMsg(image, kBlurbSkillImageSet, words[0], 0);
            break;
        }
        default:
            return false;
    }
    pBlurbKeepName(r, name);
    const FrameId header =
        FrCreate(frame, kBlurbHeaderStyle, kBlurbChildHeader, CtlTextMlProc, 0, nullptr);
    FrSetFont(header, kBlurbHeaderFont);
    FrSetMouseFlags(header, 0, 0xFFFFFFFFu);
    CtlTextMlSetText(header, TextEncodeId(kBlurbHeader[r->kind]));
    const FrameId nameText =
        FrCreate(frame, kBlurbNameStyle, kBlurbChildName, CtlTextProc, 0, nullptr);
    FrSetFont(nameText, kBlurbNameFont);
    FrSendMsg(nameText, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(kBlurbNameColour), 0);
    FrSetUserData(nameText, r->kind);
    if (name) CtlTextSetText(nameText, name);
    const FrameId d = FrCreate(frame, kBlurbDescStyle, kBlurbChildDesc, CtlTextMlProc, 0, nullptr);
    FrSetFont(d, kBlurbDescFont);
    if (desc) {
        // The ready notice from this child later leads to pBlurbDescribed, which sets the display
        // time.
        CtlTextMlSetText(d, desc);
    } else {
        // Nothing to read: the blurb stays the minimum, starting as soon as it may.
        FrSetTimer(frame, kBlurbTimerFixed, 0);
    }
    return true;
}

// Finds the blurb's picture and its column width: 52 for the portrait, 64 for the others, 0 with
// no picture. pBlurbFill makes at most one, so the search order never has to choose between two.
FrameId pBlurbPicture(FrameId frame, float* width) {
    for (const uint32_t id :
         {kBlurbChildPortrait, kBlurbChildDoll, kBlurbChildSkill, kBlurbChildMap})
        if (const FrameId p = FrGetChild(frame, id)) {
            *width = id == kBlurbChildPortrait ? kBlurbPortraitWidth : kBlurbPicture;
            return p;
        }
    *width = 0;
    return 0;
}

// Each placement takes its space out of rect, so the order of the calls is the order on screen.
// With a 64 wide picture in a 300 wide area the text starts at 72 and is 228 wide; without a
// picture it has the full 300.
void pBlurbLayout(FrameId frame, float width, float height) {
    FrameRect rect{0, 0, width, height};
    float pictureWidth = 0;
    if (const FrameId p = pBlurbPicture(frame, &pictureWidth)) {
        MarginsConstraint c{
            MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, pictureWidth, kBlurbPicture, 0, 0, 0, 0};
        MarginsPlace(p, MARGINS_LEFT | MARGINS_TOP | MARGINS_CONSUME_WIDTH, &rect, &c);
        MarginsInset(MARGINS_LEFT, &rect, kBlurbPictureGap);
    }
    constexpr uint32_t kBlurbLine = MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT;
    if (const FrameId h = FrGetChild(frame, kBlurbChildHeader)) {
        MarginsPlace(h, kBlurbLine, &rect, nullptr);
        MarginsInset(MARGINS_TOP, &rect, kBlurbHeaderGap);
    }
    if (const FrameId n = FrGetChild(frame, kBlurbChildName)) {
        MarginsPlace(n, kBlurbLine, &rect, nullptr);
        // One line of the frame's font separates the name from the description.
        MarginsInset(MARGINS_TOP, &rect, FrGetFontHeight(frame));
    }
    if (const FrameId d = FrGetChild(frame, kBlurbChildDesc))
        MarginsPlace(d, MARGINS_FILL_WIDTH | MARGINS_FILL_HEIGHT, &rect, nullptr);
}

// Returns the child's width and writes its height. The 10000 high rectangle leaves the height
// practically unlimited, and a missing child counts as 0 by 0.
float pBlurbMeasureWidth(FrameId child, float width, float* height) {
    FrSize extent{};
    if (child) {
        FrameRect rect{0, 0, width, 10000};
        MarginsMeasure(child, MARGINS_LEFT | MARGINS_TOP, &rect, &extent, nullptr);
    }
    *height = extent.height;
    return extent.width;
}

// The header and name set the text width first, and the description is then measured at that width
// or 200, whichever is larger. With a header of 120, a name of 150 and a description that comes
// back 190 wide, the panel is 64 + 8 + 190 = 262 wide.
void pBlurbMeasure(FrameId frame, float width, float* size) {
    float pictureWidth = 0;
    pBlurbPicture(frame, &pictureWidth);
    float headerH = 0, nameH = 0, descH = 0;
    float textWidth =
        std::max(pBlurbMeasureWidth(FrGetChild(frame, kBlurbChildHeader), width, &headerH),
                 pBlurbMeasureWidth(FrGetChild(frame, kBlurbChildName), width, &nameH));
    textWidth =
        std::max(textWidth, pBlurbMeasureWidth(FrGetChild(frame, kBlurbChildDesc),
                                               std::max(textWidth, kBlurbMinDescWidth), &descH));
    const float textHeight = headerH + nameH + kBlurbTextGap + FrGetFontHeight(frame) + descH;
    size[0] = pictureWidth + kBlurbPictureGap + textWidth;
    // A short text beside a picture still gets the picture's height of 64.
    size[1] = std::max(pictureWidth > 0 ? kBlurbPicture : 0, textHeight);
}

}  // namespace

// A reading time of 4 gives 6 + 1 = 7 seconds, and one of 9 gives 10. pBlurbStart passes a time
// already raised to the minimum, so the max here leaves that one as it is.
float GmUnlockBlurbShownSeconds(float readSeconds) {
    return std::max(readSeconds, kBlurbMinRead) + kBlurbFadeSeconds;
}

uint32_t GmUnlockBlurbProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            // Drawn as a closable tip panel.
            auto* q = reinterpret_cast<FrameClassInfo*>(w);
            if (q && q->baseProc) *q->baseProc = UiCtlTip;
            if (q && q->baseFlags) *q->baseFlags = UI_TIP_CLOSABLE;
            if (q && q->style) *q->style |= 0x20u;
            return 0;
        }
        case FR_MSG_CREATE: {
            // The create parameter arrives by address: the address of {kind, record}.
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            const auto* create = reinterpret_cast<const GmUnlockBlurbCreate*>(arg);
            auto* r = new (ALLOCZERO(sizeof(BlurbRec))) BlurbRec{};
            r->frame = msg->frameId;
            pBlurbSlot(msg) = r;
            // Invisible until pBlurbStart fades it in, so the frame can wait in the queue while
            // its description is prepared.
            FrSetAlpha(msg->frameId, 0);
            if (!create || !create->record || create->kind >= GM_UNLOCK_KINDS) {
                LogPrintfA(kLogError, "GmUnlockBlurb: a bad unlock record");
                // The record stays in place with displaySeconds at 0, so UI_QUEUED_SHOWN can't
                // start the blurb before this timer removes it.
                FrSetTimer(msg->frameId, kBlurbTimerBad, 0);
                return 0;
            }
            r->kind = create->kind;
            // An unknown id leaves the queue at once, shown to no one.
            if (!pBlurbFill(r, create->record)) FrSetTimer(msg->frameId, kBlurbTimerBad, 0);
            return 0;
        }
        case FR_MSG_DESTROY:
            if (BlurbRec* r = pBlurbSlot(msg)) {
                // The record was built by placement new, so its destructor has to be run by hand
                // before the block is freed; otherwise the name array would not be destroyed.
                r->~BlurbRec();
                FREE(r);
            }
            pBlurbSlot(msg) = nullptr;
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // The header is a CtlTextMl control too, so the child id is checked along with the
            // code.
            if (n && n->childId == kBlurbChildDesc && n->code == CTLTEXTML_NOTIFY_READY &&
                pBlurbSlot(msg))
                pBlurbDescribed(pBlurbSlot(msg));
            return 0;
        }
        case UI_QUEUED_SHOWN:
            // If the queue shows the blurb before the description is ready, nothing happens here;
            // pBlurbReady asks the queue itself later.
            if (pBlurbSlot(msg) && pBlurbSlot(msg)->displaySeconds != 0)
                pBlurbStart(pBlurbSlot(msg));
            return 0;
        case UI_QUEUED_DISMISS_QUERY:
            pBlurbHide(msg->frameId);
            if (w) *reinterpret_cast<uint32_t*>(w) = 0;
            return 0;
        case FR_MSG_TIMER: {
            const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
            if (!t) return 0;
            if (t->timerId == kBlurbTimerFixed) {
                // Killed on arrival so that it acts once. The reading time of 0 is raised to 6,
                // which gives 7 seconds until the fade-out.
                FrKillTimer(msg->frameId, kBlurbTimerFixed);
                if (pBlurbSlot(msg)) pBlurbReady(pBlurbSlot(msg), 0);
                return 0;
            }
            if (t->timerId == kBlurbTimerBad) {
                FrKillTimer(msg->frameId, kBlurbTimerBad);
                // Still invisible: it fades out of the frame tree unseen.
                pBlurbHide(msg->frameId);
                FrNotifyParent(msg->frameId, UI_QUEUE_NOTIFY_RELEASE, 0, 0);
                return 0;
            }
            if (t->timerId != 0) return 0;
            // The display time is over. The queue is told as the fade begins, not when it ends.
            pBlurbHide(msg->frameId);
            FrNotifyParent(msg->frameId, UI_QUEUE_NOTIFY_RELEASE, 0, 0);
            return 0;
        }
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // A double click with button 0 over the blurb destroys it at once, with no fade.
            if (m && m->button == 0 && m->dbl && m->over) FrDestroy(msg->frameId);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pBlurbLayout(msg->frameId, m->clientWidth, m->clientHeight);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) pBlurbMeasure(msg->frameId, m->maxWidth, m->size);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
