/*
 * Composes the text of an account promotion and runs the panel that shows it. Each panel keeps one
 * heap record, reached through the message's instance slot. Creation checks the caller's data,
 * picks the promotion once and starts a timer, and each tick lowers the remaining time and
 * composes the text again through the same refresh path. The text child answers by notification: a
 * ready text makes the panel refit itself, while a link broadcasts the store event and closes it.
 * The picking and composing functions don't touch the record, so they also work without a panel.
 */
#include "Products/Zv/Win/GmPromotion.h"

#include <cmath>

#include "Base/rtl/Array.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/AcctCli.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstText.h"
#include "client/net/GcAccount.h"

namespace {

// Allocated zeroed on create and freed on destroy, so a field that the mode doesn't fill stays 0.
struct PromoRec {
    FrameId frame;
    uint32_t endTime;
    uint32_t promotion;
    // Below kPromoRows once the data has been accepted; kPromoRows itself marks a record that was
    // not.
    uint32_t row;
    // Kept as a float because ticks subtract fractions of a second; it is rounded only for the
    // text.
    float remaining;
    uint32_t mode;
    uint32_t flag;
};

constexpr uint32_t kPromoFirst = 78, kPromoLast = 97, kPromoFeatureOffset = 11;
constexpr uint32_t kPromoRows = 10, kPromoTextStyle = 0x280, kPromoChildText = 0;
constexpr uint32_t kPromoTextFlagged = 83571, kPromoTextProduct = 82406, kPromoText79 = 82767,
                   kPromoText81 = 91505, kPromoTextStore = 82765;
constexpr float kPromoMaxWidth = 400, kPromoTick = 1.0f;
// Seconds from 1601-01-01 to 2001-01-01, the epoch of the offer's end time.
constexpr uint64_t kPromoEpochSeconds = 12622780800ull;

// Returns a reference so that create can fill the slot and destroy can clear it. The timer and
// notification handlers test it for null.
PromoRec*& pPromoSlot(FrameMsg* msg) { return *reinterpret_cast<PromoRec**>(msg->instance); }

// Copies a text into a buffer that owns it (terminated).
void pPromoCopy(Array<char16_t>* out, EncodedText text) {
    // The buffer is cleared before the source is read, so the text must not point into this same
    // buffer.
    out->Clear();
    if (!text) text = u"";
    for (const char16_t* p = text; *p; ++p) out->Append(*p);
    out->Append(u'\0');
}

// Appends a text to the buffer's text.
void pPromoAppend(Array<char16_t>* out, EncodedText text) {
    if (!text) return;
    // The first text is copied alone. Later ones are joined to the terminated text already held,
    // and the joined text replaces the content.
    pPromoCopy(out, out->Empty() ? text : TextConcat(out->Data(), text));
}

void pPromoRefresh(PromoRec* r) {
    const FrameId t = FrGetChild(r->frame, kPromoChildText);
    if (!t) return;
    // Rounds to the nearest second: 59.6 becomes 60, which GmPromotionText already shows in the
    // hours format, while 59.4 becomes 59.
    const uint32_t remaining = uint32_t(std::lround(r->remaining));
    Array<char16_t> text;
    GmPromotionText(&text, r->promotion, r->mode, r->row, remaining, r->endTime, r->flag);
    CtlTextMlSetText(t, text.Data());
}

// Modes 1 and 2 stand by their upper edge: once the text is decoded (or
// changes length) the panel takes its measured size and keeps that edge.
void pPromoFit(const PromoRec* r) {
    // The second test skips a rejected record, whose mode is still GM_PROMOTION_MODES.
    if (r->mode == GM_PROMOTION_PLAIN || r->mode >= GM_PROMOTION_MODES) return;
    FrPoint pos{};
    FrSize size{}, parent{};
    FrGetGeometry(r->frame, &pos, &size, &parent, nullptr);
    const FrSize want = FrMeasure(r->frame, parent);
    // This runs after every ready notification, so an unchanged size leaves the panel where it is.
    if (want.width == size.width && want.height == size.height) return;
    // y grows upwards, so the upper edge is pos.y + height. At y 100 and height 40, a wanted
    // height of 60 gives y 80, and the edge stays at 140.
    FrSetPosition(r->frame, {pos.x, pos.y + size.height - want.height}, want);
}

}  // namespace

uint32_t GmPromotionPick() {
    // The lowest promotion wins when the account holds several features: entitlements 68 and 70
    // give 79, not 81.
    for (uint32_t p = kPromoFirst; p <= kPromoLast; ++p)
        if (GcGetAccountEntitlement(uint16_t(p - kPromoFeatureOffset))) return p;
    return GM_PROMOTION_DEFAULT;
}

// Builds the main line for the mode, then appends up to two closing texts. The row and product
// texts are held in buffers of their own because several encode calls use them.
void GmPromotionText(Array<char16_t>* text, uint32_t promotion, uint32_t mode, uint32_t row,
                     uint32_t remaining, uint32_t endTime, uint32_t flag) {
    Array<char16_t> rowText, product;
    Array<char16_t>& out = *text;
    out.Clear();
    pPromoCopy(&rowText, TextEncodeId(ConstAccountRowText(row)));
    const uint32_t productId = ConstAccountGetProduct(promotion);
    pPromoCopy(&product, TextEncodeId(productId));
    const uint32_t number = ConstAccountRowNumber(row);
    bool tail = false;
    switch (mode) {
        case GM_PROMOTION_PLAIN:
            pPromoAppend(&out, TextEncodeFmt(ConstAccountGetTitle(promotion), TEXT_PARAM_NUM1,
                                             number, TEXT_PARAM_TEXT1, rowText.Data(),
                                             TEXT_PARAM_TEXT2, product.Data(), TEXT_PARAM_END));
            break;
        case GM_PROMOTION_OFFER: {
            // A file time counts 100 ns units from 1601, hence the factor of ten million. An
            // endTime of 86400 gives 2001-01-02. The sum is done in 64 bits and then passed as low
            // and high halves.
            const uint64_t fileTime = (kPromoEpochSeconds + endTime) * 10000000ull;
            Array<char16_t> date, hours;
            pPromoCopy(&date,
                       ConstTimeFormatDateText(uint32_t(fileTime), uint32_t(fileTime >> 32)));
            pPromoCopy(&hours, ConstTimeFormatHours(remaining));
            pPromoAppend(
                &out, TextEncodeFmt(ConstAccountGetOfferText(promotion), TEXT_PARAM_NUM1, number,
                                    TEXT_PARAM_TEXT1, rowText.Data(), TEXT_PARAM_TEXT2, date.Data(),
                                    TEXT_PARAM_TEXT3, hours.Data(), TEXT_PARAM_END));
            tail = true;
            break;
        }
        default:
            // A flagged countdown shows no time left and leaves tail false, so neither the product
            // text nor the store text follows it.
            if (flag) {
                pPromoAppend(&out, TextEncodeFmt(kPromoTextFlagged, TEXT_PARAM_NUM1, number,
                                                 TEXT_PARAM_TEXT1, product.Data(), TEXT_PARAM_TEXT2,
                                                 rowText.Data(), TEXT_PARAM_END));
                break;
            }
            {
                Array<char16_t> left;
                const ConstTimeCountUnit seconds{0, remaining};
                // Exactly 60 seconds already takes the hours format; 59 is shown as a count of
                // seconds.
                pPromoCopy(&left, remaining < 60 ? ConstTimeFormatCountUnit(&seconds)
                                                 : ConstTimeFormatHours(remaining));
                pPromoAppend(
                    &out, TextEncodeFmt(ConstAccountGetCountdownText(promotion), TEXT_PARAM_NUM1,
                                        number, TEXT_PARAM_TEXT1, rowText.Data(), TEXT_PARAM_TEXT2,
                                        left.Data(), TEXT_PARAM_END));
            }
            tail = true;
            break;
    }
    // For an offer, promotion 80 gets the product and store texts, 79 gets the product text and
    // its own numbered text, and 78 gets neither. The texts of 79 and 81 don't depend on tail, so
    // they also follow a plain line.
    if (tail && promotion != kPromoFirst)
        pPromoAppend(&out, TextEncodeFmt(kPromoTextProduct, TEXT_PARAM_TEXT1, product.Data(),
                                         TEXT_PARAM_END));
    if (promotion == 79) {
        pPromoAppend(&out, TextEncodeFmt(kPromoText79, TEXT_PARAM_NUM1,
                                         ConstAccountGetNumber(promotion), TEXT_PARAM_END));
    } else if (promotion == 81) {
        pPromoAppend(&out, TextEncodeFmt(kPromoText81, TEXT_PARAM_NUM1,
                                         ConstAccountGetNumber(promotion), TEXT_PARAM_END));
    } else if (tail && promotion != kPromoFirst) {
        pPromoAppend(&out, TextEncodeId(kPromoTextStore));
    }
}

uint32_t GmPromotionProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            auto* q = reinterpret_cast<FrameClassInfo*>(w);
            const auto* c =
                q ? reinterpret_cast<const GmPromotionCreate*>(q->createParam) : nullptr;
            if (q && q->baseProc) *q->baseProc = UiCtlHint;
            // Only the plain mode lacks the closable flag; a missing create parameter counts as
            // closable.
            if (q && q->baseFlags)
                *q->baseFlags = c && c->mode == GM_PROMOTION_PLAIN
                                    ? UI_HINT_ALT_B
                                    : UI_HINT_ALT_B | UI_HINT_CLOSABLE;
            return 0;
        }
        case FR_MSG_CREATE: {
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            const auto* c = reinterpret_cast<const GmPromotionCreate*>(arg);
            auto* r = static_cast<PromoRec*>(ALLOCZERO(sizeof(PromoRec)));
            // The defaults and the slot are set before the data is checked, so a rejected panel
            // still has a record that later messages can read and destroy can free.
            r->frame = msg->frameId;
            r->promotion = GM_PROMOTION_DEFAULT;
            r->row = kPromoRows;
            r->mode = GM_PROMOTION_MODES;
            pPromoSlot(msg) = r;
            // Modes and rows come from the server: a bad one closes the panel unseen.
            if (!c || !c->data || c->mode >= GM_PROMOTION_MODES || c->data[0] >= kPromoRows) {
                LogPrintfA(kLogError, "GmPromotion: a bad promotion record");
                // Timer 1 destroys the frame from the timer message rather than inside its own
                // creation.
                FrSetTimer(msg->frameId, 1, 0);
                return 0;
            }
            r->mode = c->mode;
            r->row = c->data[0];
            // The mode decides how long the caller's array must be: one word for plain, four for
            // an offer and three for a countdown.
            if (r->mode != GM_PROMOTION_PLAIN) r->remaining = float(c->data[1]);
            if (r->mode == GM_PROMOTION_OFFER) r->endTime = c->data[3];
            if (r->mode == GM_PROMOTION_COUNTDOWN) {
                r->flag = c->data[2];
                // With the flag set, the account's own offer row replaces the given one, but only
                // if it is in range.
                if (r->flag && AcctCliGetOfferRow() < kPromoRows) r->row = AcctCliGetOfferRow();
            }
            r->promotion = GmPromotionPick();
            // The text child must exist before the refresh, which looks it up by id and does
            // nothing without it.
            FrCreate(msg->frameId, kPromoTextStyle, kPromoChildText, CtlTextMlProc, 0, nullptr);
            pPromoRefresh(r);
            if (r->mode != GM_PROMOTION_PLAIN) FrSetTimer(msg->frameId, 0, kPromoTick);
            return 0;
        }
        case FR_MSG_DESTROY:
            if (pPromoSlot(msg)) FREE(pPromoSlot(msg));
            pPromoSlot(msg) = nullptr;
            return 0;
        case FR_MSG_TIMER: {
            const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
            PromoRec* r = pPromoSlot(msg);
            if (!t || !r) return 0;
            FrKillTimer(msg->frameId, t->timerId);
            if (t->timerId == 1) {
                FrDestroy(msg->frameId);
                return 0;
            }
            // Subtracts the time that really passed and stops at 0: 0.4 left after a tick of 1.0
            // gives 0, so the unsigned conversion in the refresh never sees a negative value.
            r->remaining = r->remaining > t->elapsed ? r->remaining - t->elapsed : 0.0f;
            pPromoRefresh(r);
            // Each tick arms the next one. At 0 the timer stays off and the panel remains open
            // with its last text.
            if (r->remaining > 0) FrSetTimer(msg->frameId, 0, kPromoTick);
            return 0;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            PromoRec* r = pPromoSlot(msg);
            if (n && r && n->childId == kPromoChildText && n->code == CTLTEXTML_NOTIFY_READY) {
                pPromoFit(r);
                return 0;
            }
            if (!n || !r || n->childId != kPromoChildText || n->code != CTLTEXTML_NOTIFY_LINK)
                return 0;
            // The retailers' pages of promotions 79 and 81 have no address here.
            if (r->promotion == 79 || r->promotion == 81) return 0;
            FrBroadcast(GM_PROMOTION_EVENT_STORE, 1, 0);
            // Comes last because destroying the frame frees the record.
            FrDestroy(msg->frameId);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (const FrameId t = FrGetChild(msg->frameId, kPromoChildText); t && m)
                FrSetPosition(t, {0, 0}, {m->clientWidth, m->clientHeight});
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            const FrameId t = FrGetChild(msg->frameId, kPromoChildText);
            if (!m || !m->size || !t) return 0;
            // Limits the width to 400 and leaves the height practically free, so long text wraps
            // and grows downwards. pPromoFit gets its wanted size through this answer.
            const FrSize s = FrMeasure(t, FrSize{kPromoMaxWidth, 10000});
            m->size[0] = s.width;
            m->size[1] = s.height;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
