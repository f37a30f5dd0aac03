/*
 * Collects damage hits in a monitor frame and shows them as row frames inside a child list, one
 * per skill. A hit event goes through pHit, which asks the rows for their state with class
 * messages and then refreshes a matching row, refills a free one, adds one or takes over the row
 * idle longest. The rows keep their own record and age themselves on the update event; a row whose
 * skill is 0 counts as free, while its frame stays in the list. Layout stores the monitor's
 * height, which pHit needs before it can add rows.
 */
#include "Products/Zv/Sk/GmDmgMonitor.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/HelpGuideHistory.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmEffectFloater.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "Products/Zv/Sk/GmTipSkill.h"
#include "client/game/ConstSkill.h"

namespace {

constexpr uint32_t kTextCount = 55319;
constexpr uint32_t kStyleCount = 8449, kStyleName = 256, kStyleIcon = 256;
constexpr uint32_t kFontRow = 7, kTextStyle = 16;
constexpr float kFadeSeconds = 0.25f, kFreeBelow = 0.05f, kIconSide = 32, kCountWidth = 25,
                kNameMinWidth = 100;

// Two words in the order of the event's {damage, skill}; for a row the first word is the sum so
// far. Row messages pass it by address, so both sides rely on this layout.
struct Hit {
    uint32_t total, skill;
};
struct MonitorRec {
    FrameId frame;
    float width, height;
    uint32_t nextRow;
};
// State of one row. skill 0 marks the row free, idle is the seconds since the last fill, and
// fading keeps the fade-out from being started again on each update.
struct RowRec {
    FrameId frame;
    float idle;
    uint32_t count;
    uint32_t total, skill;
    bool fading;
};

float pFontHeight(FrameId frame) { return FrGetFontHeight(frame); }

FrameId pList(FrameId monitor) { return FrGetChild(monitor, GM_DMG_CHILD_LIST); }

void pCountText(RowRec* r) {
    if (const FrameId t = FrGetChild(r->frame, GM_DMG_ROW_COUNT))
        CtlTextSetText(t, TextEncodeFmt(kTextCount, TEXT_PARAM_NUM1, r->count, 0u));
}

// A row's picture pops in, then rests at its place.
void pIcon(RowRec* r) {
    // An old picture goes first, because the new one takes the same child id; so each fill plays
    // the pop again.
    if (const FrameId old = FrGetChild(r->frame, GM_DMG_ROW_ICON)) FrDestroy(old);
    // The picture's model comes from a skill picture made for the moment.
    const FrameId source =
        FrCreate(r->frame, FRAME_STYLE_FILL_PARENT, 0xFFFFFF, GmCtlSkImageProc, 0, nullptr);
    if (!source) return;
    FrShow(source, 0);
    FrSendMsg(source, GM_SK_IMAGE_SKILL, r->skill, 0);
    uint32_t out[8] = {};
    FrSendMsg(source, GM_SK_IMAGE_GET_MODEL, reinterpret_cast<FrWord>(out), 0);
    FrDestroy(source);
    HGrModel model = nullptr;
    std::memcpy(&model, out, sizeof model);
    if (!model) return;
    const GmFloaterKey opacity[] = {{0, 0, 1}};
    const GmFloaterKey size[] = {
        {0, 0, 8}, {0.05f, GM_FLOATER_EASE_IN, 48}, {0.1f, GM_FLOATER_EASE_IN, 32}};
    // Held at (16, 16) through ten key frames, so the animation lasts 2.25 s.
    static constexpr float kSteps[] = {0,     0.05f, 0.1f,  0.15f, 0.2f,
                                       0.25f, 0.3f,  0.35f, 0.4f,  0.45f};
    GmFloaterPosKey position[10];
    for (uint32_t i = 0; i < 10; ++i) position[i] = {kSteps[i], GM_FLOATER_EASE_IN, 16, 16};
    const FloaterParams p{model, {0, 0, 1, 1}, {1, 1}, opacity, 1, position, 10, size, 3};
    const FrameId icon = FrCreate(r->frame, kStyleIcon, GM_DMG_ROW_ICON, GmEffectFloaterProc,
                                  reinterpret_cast<FrWord>(&p), nullptr);
    // This handle is closed whether or not the floater was created, so both ways out below have
    // given it up.
    HandleCloseSafe(model);
    if (!icon) return;
    const SkTipData tip{r->skill, 0, SK_TIP_LEVEL_RANGE, 0, 0};
    FrSetTip(icon, 0, GmTipSkillProc, &tip, sizeof tip);
    // The picture takes the hover only, for its tip and to hold the fade.
    FrSetMouseFlags(icon, FR_MOUSE_HOVER, 0xFFFFFFFFu);
    FrInvalidateLayout(r->frame);
}

// Puts a skill and its total into the row and makes it visible again: the fade from 1 to 1
// replaces a fade-out that is under way, and idle starts over at 0. count is left alone, so
// callers send a reset for a new skill or a hit for a repeated one.
void pFill(RowRec* r, const Hit& h) {
    FrFadeAlpha(r->frame, FR_FADE_FROM, 1, 1, kFadeSeconds);
    r->fading = false;
    r->idle = 0;
    r->total = h.total;
    r->skill = h.skill;
    if (const FrameId name = FrGetChild(r->frame, GM_DMG_ROW_NAME)) {
        const ConstSkillRow* row = h.skill < CONST_SKILL_COUNT ? ConstSkillGet(h.skill) : nullptr;
        CtlTextSetText(name, TextEncodeId(row ? row[CONST_SKILL_WORD_NAME] : 0));
    }
    pIcon(r);
    pCountText(r);
}

FrameId pCreateText(FrameId row, uint32_t style, uint32_t childId) {
    const FrameId t = FrCreate(row, style, childId, CtlTextProc, 0, nullptr);
    if (!t) return 0;
    const uint8_t colour[4] = {128, 128, 255, 255};
    FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(colour), 0);
    FrSetFont(t, kFontRow);
    FrSendMsg(t, CTLTEXT_SETSTYLE, kTextStyle, 0);
    FrSetMouseFlags(t, 0, 0xFFFFFFFFu);
    return t;
}

// Ages the row by dt seconds. idle keeps growing under the pointer, only the steps after the
// return wait; a row hovered for 10 s starts to fade on the first update after the pointer leaves.
void pRowUpdate(RowRec* r, float dt) {
    r->idle += dt;
    const FrameId icon = FrGetChild(r->frame, GM_DMG_ROW_ICON);
    if (icon && FrGetMouseOver() == icon) return;
    if (r->idle > GM_DMG_FADE_AFTER && !r->fading) {
        FrFadeAlpha(r->frame, 0, 1, 0, kFadeSeconds);
        r->fading = true;
    }
    // The row is free once alpha is below 0.05, a little before the 0.25 s fade ends; until then a
    // new hit of the same skill still finds the row and revives it with its count.
    if (r->skill && FrGetAlpha(r->frame) < kFreeBelow) r->skill = 0;
}

void pRowLayout(RowRec* r, float w, float h) {
    const float fh = pFontHeight(r->frame);
    // Rows in the right quarter of the screen lie mirrored.
    const FrameRect screen = FrRectGetFrame(r->frame);
    // Mirrored when the right edge passes three quarters of the screen: on a 1600 wide screen a
    // row at 1000 with width 250 ends at 1250, past 1200.
    const bool right = screen.left + w > 0.75f * FrRectGetScreen().width;
    const float bottom = fh / 2, top = h;
    // With a font height of 16 the picture takes 0 to 32, the count starts at 40 and the name at
    // 56, so the name shows from a row width of 156.
    float inset = fh / 2 + kIconSide;
    if (const FrameId icon = FrGetChild(r->frame, GM_DMG_ROW_ICON)) {
        FrSetPosition(icon, {right ? w - kIconSide : 0, bottom}, {kIconSide, kIconSide});
        FrSetTipPlacement(icon, right ? 10 : 12, right ? 12 : 10, {right ? -32.0f : 32.0f, 0});
    }
    if (const FrameId count = FrGetChild(r->frame, GM_DMG_ROW_COUNT))
        FrSetPosition(count, {right ? w - inset - kCountWidth : inset, bottom},
                      {kCountWidth, std::max(top - bottom, 0.0f)});
    inset += fh;
    if (const FrameId name = FrGetChild(r->frame, GM_DMG_ROW_NAME)) {
        const float left = std::max(w - inset, 0.0f);
        FrShow(name, left >= kNameMinWidth);
        FrSetPosition(name, {right ? 0 : inset, bottom}, {left, std::max(top - bottom, 0.0f)});
    }
}

// The rows of the list in order.
template <class F>
void pEachRow(FrameId list, F&& f) {
    // The next row is fetched before f runs, so f may destroy the row it is given; returning false
    // ends the walk.
    for (FrameId c = FrGetRelative(list, FR_REL_FIRST_CREATED, 0); c;) {
        const FrameId next = FrGetRelative(list, FR_REL_NEXT_CREATED, c);
        if (!f(c)) return;
        c = next;
    }
}

void pHit(MonitorRec* r, FrWord w, FrWord l) {
    const auto* words = reinterpret_cast<const uint32_t*>(w);
    // Skill 0 is refused because 0 marks a free row and would match one below.
    if (!words || uint32_t(l) < 2 || words[1] == 0) return;
    const uint32_t damage = words[0], skill = words[1];
    if (skill >= CONST_SKILL_COUNT || !ConstSkillGet(skill)) {
        LogPrintfA(kLogError, "GmDmgMonitor: skill %u not in the tables", skill);
        return;
    }
    HelpGuideNoteSkill(skill);
    const FrameId list = pList(r->frame);
    if (!list) return;
    FrameId same = 0, freeRow = 0;
    uint32_t rows = 0;
    // One walk finds the row of this skill and the first free row; rows is a full count only when
    // no match ends the walk early, and is used only then.
    pEachRow(list, [&](FrameId c) {
        ++rows;
        Hit h{};
        FrSendMsg(c, GM_DMG_ROW_GET, reinterpret_cast<FrWord>(&h), 0);
        if (h.skill == skill) {
            same = c;
            return false;
        }
        if (h.skill == 0 && !freeRow) freeRow = c;
        return true;
    });
    if (same) {
        Hit h{};
        FrSendMsg(same, GM_DMG_ROW_GET, reinterpret_cast<FrWord>(&h), 0);
        // The fill restarts the idle time and the hit raises the count: a row with total 30 and
        // count 1 hit for 12 ends at total 42 and count 2.
        h.total += damage;
        FrSendMsg(same, GM_DMG_ROW_FILL, reinterpret_cast<FrWord>(&h), 0);
        FrSendMsg(same, GM_DMG_ROW_HIT, 0, 0);
        return;
    }
    const Hit fresh{damage, skill};
    auto reuse = [&](FrameId row) {
        // The reset comes first: the fill writes the count text from the stored count, which must
        // be 1 again by then.
        FrSendMsg(row, GM_DMG_ROW_RESET, 0, 0);
        FrSendMsg(row, GM_DMG_ROW_FILL, reinterpret_cast<FrWord>(&fresh), 0);
    };
    if (freeRow) {
        reuse(freeRow);
        return;
    }
    const float rowHeight = GmDmgRowHeight(pFontHeight(r->frame));
    // Adds a row only if it fits whole: at height 200 and row height 40 a fifth row is added, a
    // sixth is not.
    if (r->height >= float(rows + 1) * rowHeight) {
        const CtlFrameListAddItem add{0, r->nextRow++, DmgRowProc,
                                      reinterpret_cast<FrWord>(&fresh)};
        FrSendMsg(list, CTLFRAMELIST_ADDITEM, reinterpret_cast<FrWord>(&add), 0);
        return;
    }
    FrameId oldest = 0;
    float longest = -1;
    pEachRow(list, [&](FrameId c) {
        float idle = 0;
        FrSendMsg(c, GM_DMG_ROW_GET_IDLE, reinterpret_cast<FrWord>(&idle), 0);
        if (idle > longest) {
            longest = idle;
            oldest = c;
        }
        return true;
    });
    if (oldest) reuse(oldest);
}

void pMonitorLayout(MonitorRec* r, float w, float h) {
    // An empty size is ignored, so the last usable height stays in force for pHit.
    if (w == 0 || h == 0) return;
    r->width = w;
    r->height = h;
    const FrameId list = pList(r->frame);
    if (!list) return;
    FrSetPosition(list, {0, 0}, {w, h});
    const uint32_t keep = GmDmgKeptRows(h, GmDmgRowHeight(pFontHeight(r->frame)));
    // Rows are collected first and then destroyed from the end, latest created first, until keep
    // are left, so the walk is not disturbed. At most 256 are collected.
    FrameId rows[256];
    uint32_t n = 0;
    pEachRow(list, [&](FrameId c) {
        if (n < std::size(rows)) rows[n++] = c;
        return true;
    });
    while (n > keep) FrDestroy(rows[--n]);
}

}  // namespace

float GmDmgRowHeight(float fontHeight) { return fontHeight / 2 + 32; }

// Height 200 with row height 40 gives 6; a row height of 0 or less gives 1 and avoids the
// division.
uint32_t GmDmgKeptRows(float height, float rowHeight) {
    return rowHeight > 0 ? uint32_t(height / rowHeight) + 1 : 1;
}

uint32_t GmDmgMonitorProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            GmSkRecMake<MonitorRec>(msg);
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            FrSubscribe(msg->frameId, GM_DMG_EVENT_HIT);
            const FrameId list =
                FrCreate(msg->frameId, 0, GM_DMG_CHILD_LIST, CtlFrameListProc, 0, nullptr);
            if (list) FrSetMouseFlags(list, 0, 0xFFFFFFFFu);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<MonitorRec>(msg);
            return 0;
        case GM_DMG_EVENT_HIT:
            pHit(GmSkRecGet<MonitorRec>(msg), w, l);
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pMonitorLayout(GmSkRecGet<MonitorRec>(msg), m->clientWidth, m->clientHeight);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t DmgRowProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The create parameter arrives by address.
            const FrWord pw = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            const auto* hit = reinterpret_cast<const Hit*>(pw);
            ASSERTMSG(hit, "DmgRow: no hit");
            RowRec* r = GmSkRecMake<RowRec>(msg);
            r->count = 1;
            // The texts must exist before pFill, which looks them up by child id and skips missing
            // ones.
            pCreateText(msg->frameId, kStyleCount, GM_DMG_ROW_COUNT);
            pCreateText(msg->frameId, kStyleName, GM_DMG_ROW_NAME);
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            pFill(r, *hit);
            // A count of 1 is not shown; the first hit message shows the count, by then 2.
            if (const FrameId c = FrGetChild(msg->frameId, GM_DMG_ROW_COUNT)) FrShow(c, 0);
            FrSubscribe(msg->frameId, FR_MSG_UPDATE);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<RowRec>(msg);
            return 0;
        case GM_DMG_ROW_RESET: {
            RowRec* r = GmSkRecGet<RowRec>(msg);
            r->count = 1;
            if (const FrameId c = FrGetChild(msg->frameId, GM_DMG_ROW_COUNT)) FrShow(c, 0);
            return 0;
        }
        case GM_DMG_ROW_GET_IDLE:
            if (w) *reinterpret_cast<float*>(w) = GmSkRecGet<RowRec>(msg)->idle;
            return 0;
        case GM_DMG_ROW_GET:
            if (w) {
                const RowRec* r = GmSkRecGet<RowRec>(msg);
                *reinterpret_cast<Hit*>(w) = {r->total, r->skill};
            }
            return 0;
        case GM_DMG_ROW_HIT: {
            RowRec* r = GmSkRecGet<RowRec>(msg);
            ++r->count;
            pCountText(r);
            if (const FrameId c = FrGetChild(msg->frameId, GM_DMG_ROW_COUNT)) FrShow(c, 1);
            return 0;
        }
        case GM_DMG_ROW_FILL:
            if (w) pFill(GmSkRecGet<RowRec>(msg), *reinterpret_cast<const Hit*>(w));
            return 0;
        case FR_MSG_UPDATE: {
            float dt = 0;
            if (w) std::memcpy(&dt, reinterpret_cast<const void*>(w), sizeof dt);
            pRowUpdate(GmSkRecGet<RowRec>(msg), dt);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pRowLayout(GmSkRecGet<RowRec>(msg), m->clientWidth, m->clientHeight);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                m->size[0] = m->maxWidth;
                m->size[1] = GmDmgRowHeight(pFontHeight(msg->frameId));
            }
            return 0;
        }
        case FR_MSG_CHILD_NOTIFY:
            // The picture's pop ended: it stays at its place.
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}
