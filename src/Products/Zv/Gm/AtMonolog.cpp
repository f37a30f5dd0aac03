// Speech bubbles: what an agent says, cleaned of markup, filtered, perhaps
// shortened, drawn in a textured bubble whose tail points at the speaker,
// shown for its reading time and then faded out.
#include <algorithm>
#include <string>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrFvf.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Gm/AtText.h"
#include "Products/Zv/Gm/GmApi.h"
#include "client/core/PrApi.h"

namespace {

constexpr uint32_t kChildText = 3, kTextStyle = 0x40001;
constexpr uint32_t kBubbleFile = 144538;
constexpr uint32_t kTimerFade = 0;
constexpr float kMaxWidth = 256.0f;
constexpr uint32_t kNoTransform = 0xFFFFFFFFu;

// received keeps the text as the child delivered it and shown the processed copy that is measured
// and drawn, so a new filter level can start again from the unfiltered text.
struct AtMonolog : AtAvoid {
    using AtAvoid::AtAvoid;
    Array<char16_t> shown{ArrayStep{128}};
    Array<char16_t> received{ArrayStep{128}};
};

// Runs once the text child reports that it is active. The text is processed before the timer is
// set, because the reading time is taken from what is shown.
void pTakeText(FrameId f, AtMonolog* m) {
    const FrameId child = FrGetChild(f, kChildText);
    if (!child) return;
    CtlTextGetPlain(child, &m->received);
    m->shown.Assign(m->received);
    AtMonologProcess(&m->shown, PrGetChatFilterLevel(), (m->flags & AT_FLAG_SHORTEN) != 0);
    // With a fixed lifetime pSetUp has already started this timer, and the reading time must not
    // replace it.
    if (!(m->flags & AT_FLAG_LIFETIME))
        FrSetTimer(f, kTimerFade, GmApiGetTextDuration(m->shown.Data()));
    FrShow(f, 1);
    FrInvalidateLayers(f, ~0u);
}

// Before the text has arrived both arrays are empty and there is nothing to do; pTakeText will
// read the level itself. The running timer is left alone.
void pRefilter(FrameId f, AtMonolog* m, uint32_t level) {
    if (m->shown.Count() == 0 || m->received.Count() == 0) return;
    m->shown.Assign(m->received);
    AtMonologProcess(&m->shown, level, (m->flags & AT_FLAG_SHORTEN) != 0);
    FrInvalidateLayers(f, ~0u);
}

// The processed text ends with its 0 (AtMonologProcess); empty before it.
std::u16string pPlain(const Array<char16_t>& a) {
    return a.Count() > 1 ? std::u16string(a.Data(), a.Count() - 1) : std::u16string();
}

struct BubbleVertex {
    float x, y, z, u, v;
};

void pPaintBubble(FrameId f, AtMonolog* m, const FramePaintInfo* info) {
    const float* R = info->frameRect;
    const float t =
        AtMonologTail(m->anchor.x - m->pos.x, m->rect.right - m->rect.left, R[2] - R[0]);
    // Six columns and four rows cut the bubble into 15 patches. The 4-unit borders and the 8-unit
    // tail column keep their size while the patches between them stretch; t moves the tail column
    // along the bubble.
    const float xs[6] = {R[0], R[0] + 4, R[0] + t, R[0] + t + 8, R[2] - 4, R[2]};
    const float us[6] = {0, 0.0625f, 0.4375f, 0.5625f, 0.9375f, 1.0f};
    // The last row is the 10-unit strip that holds the tail, matching the margin of 10 in
    // FR_MSG_GET_MARGINS.
    const float ys[4] = {R[3], R[3] - 4, R[1] + 10, R[1]};
    const float vs[4] = {0, 0.0625f, 0.84375f, 1.0f};
    BubbleVertex v[24];
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 6; ++c) v[r * 6 + c] = {xs[c], ys[r], 0, us[c], vs[r]};
    uint16_t idx[90];
    uint32_t n = 0;
    for (uint16_t r = 0; r < 3; ++r)
        for (uint16_t c = 0; c < 5; ++c) {
            // b is the vertex one row on from a. Each patch has two triangles, so 15 patches fill
            // the 90 indices.
            const uint16_t a = static_cast<uint16_t>(r * 6 + c), b = static_cast<uint16_t>(a + 6);
            const uint16_t q[6] = {a, static_cast<uint16_t>(a + 1), b,
                                   b, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(b + 1)};
            for (uint16_t i : q) idx[n++] = i;
        }
    char16_t name[16];
    FileMakeName(kBubbleFile, name);
    HHandle tex = GrTextureCreateFromFile(name, 48);
    if (!tex) return;
    const uint32_t ops[1] = {7}, args[1] = {402}, uvSets[1] = {0}, transforms[1] = {kNoTransform};
    HHandle mat = GrMatCreate(1, &tex, ops, args, uvSets, transforms, 992, 0);
    HHandle geo = GrGeosetCreate(24, GR_FVF_POSITION | GR_FVF_TEX0, v, 90, idx, 0);
    HHandle model = (mat && geo) ? GrModelCreate(1, &geo, &mat, nullptr, nullptr) : nullptr;
    // Texture, material, geometry and model are made anew for each paint, and the local handles
    // are closed whether or not the model was built.
    HandleCloseSafe(geo);
    HandleCloseSafe(mat);
    HandleCloseSafe(tex);
    if (!model) return;
    // White with the frame's alpha in the top byte, so the bubble fades with the frame: alpha 0.5
    // gives 127, thus 0x7FFFFFFF. The clamp keeps the product within a byte.
    const uint32_t colour =
        0x00FFFFFFu | static_cast<uint32_t>(std::clamp(FrGetAlpha(f), 0.0f, 1.0f) * 255.0f) << 24;
    GrModelSetColor(model, &colour);
    FrContentAddItems(f, 1, &model, 0);
    HandleClose(model);
}

// The bubble goes in before the text, and also when there is no text to draw.
void pPaint(FrameId f, AtMonolog* m, const FramePaintInfo* info) {
    if (!info || !(info->layerMask & 1)) return;
    pPaintBubble(f, m, info);
    const std::u16string s = pPlain(m->shown);
    if (!s.empty())
        FrContentAddText(f, s.data(), static_cast<uint32_t>(s.size()), info->clientRect, 0,
                         FrGetFont(f), 0, 0xFFFFFFFFu, nullptr, nullptr, 6);
}

void pSetUp(FrameId f, AtMonolog* m, const AtMonologDesc* d) {
    ASSERTMSG(d != nullptr, "AtMonolog: a bubble without its record");
    m->agent = d->agent;
    // The flags are set before the child gets its text, because pTakeText reads them when the
    // child reports back.
    if (d->shorten) m->flags |= AT_FLAG_SHORTEN;
    if (d->lifetime) {
        // lifetime is in milliseconds and the timer in seconds: 4000 becomes 4. This time runs
        // from creation, not from the arrival of the text.
        FrSetTimer(f, kTimerFade, static_cast<float>(d->lifetime) * 0.001f);
        m->flags |= AT_FLAG_LIFETIME;
    }
    // The child supplies the plain text to pTakeText; the visible text is drawn by pPaint from
    // shown.
    const FrameId t = FrCreate(f, kTextStyle, kChildText, CtlTextProc, 0, nullptr);
    if (d->text) CtlTextSetText(t, d->text);
    const uint8_t white[4] = {255, 255, 255, 255};
    FrSendMsg(t, CTLTEXT_SETMODELCOLOR, reinterpret_cast<FrWord>(white), 0);
    FrSubscribe(f, AT_EVENT_FILTER_LEVEL);
    FrEnable(f, 0);
    m->flags |= AT_FLAG_ANCHOR_TOP;
    // Hidden until the text is ready and the anchor on screen.
    AtBaseHide(m);
}

}  // namespace

uint32_t AtMonologProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    AtMonolog* m = reinterpret_cast<AtMonolog*>(msg->instance ? *msg->instance : 0);
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            if (const auto* q = reinterpret_cast<const FrameClassInfo*>(w))
                if (q->style) *q->style |= FRAME_STYLE_HIDDEN;
            return 0;
        case FR_MSG_PAINT:
            if (m) pPaint(f, m, reinterpret_cast<const FramePaintInfo*>(w));
            return 0;
        case FR_MSG_CREATE:
            pSetUp(f, AtInstanceCreate<AtMonolog>(msg), AtCreateRecord<AtMonologDesc>(w));
            return 0;
        case FR_MSG_DESTROY:
            delete m;
            *msg->instance = 0;
            return 0;
        // Keeps the text clear of the 4-unit borders and the tail strip that pPaintBubble draws.
        case FR_MSG_GET_MARGINS: {
            if (auto* r = reinterpret_cast<FrameRect*>(l)) *r = {4, 10, 4, 4};
            return 0;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (m && n && n->childId == kChildText && n->code == FR_NOTIFY_ACTIVATED)
                pTakeText(f, m);
            return 0;
        }
        // Text is measured within a width of 256 or less if the caller allows less. Before any
        // text has arrived the size is 2 by 2.
        case FR_MSG_MEASURE: {
            auto* mm = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (!m || !mm) return 0;
            const std::u16string s = pPlain(m->shown);
            FrSize sz{0, 0};
            if (!s.empty()) {
                const float rect[4] = {0, 0, std::min(kMaxWidth, mm->maxWidth), mm->maxHeight};
                sz = FrMeasureText(f, s.data(), static_cast<uint32_t>(s.size()), rect, 0,
                                   FrGetFont(f), 0, nullptr);
            }
            mm->size[0] = sz.width + 2;
            mm->size[1] = sz.height + 2;
            return 0;
        }
        case FR_MSG_TIMER:
            if (w == kTimerFade) {
                // The timer is stopped first so that it cannot fire again and restart the fade.
                FrKillTimer(f, kTimerFade);
                FrFadeAlpha(f, FR_FADE_DESTROY, 1.0f, 0.0f, 1.0f);
            }
            return 0;
        // The new level comes with the event, so pRefilter need not ask for the preference.
        case AT_EVENT_FILTER_LEVEL: {
            const auto* rec = reinterpret_cast<const uint32_t*>(w);
            if (m && rec) pRefilter(f, m, rec[0]);
            return 0;
        }
        default:
            return AtBaseProc(msg, w, l);
    }
}
