// The score box group and its boxes.
#include "Products/Zv/Pt/ScoreBox.h"

#include <algorithm>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Map/CompassQuestEffect.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTexProc.h"
#include "client/game/ConstColor.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"

namespace {

// The two line steps are how far box 3 stands from the edge line: kScoreLine vertically in a wide
// group, kScoreTallLine horizontally in a tall one.
constexpr float kScoreGap = 8, kScoreLabelGap = 4, kScoreLine = 108, kScoreTallLine = 158;
constexpr uint32_t kScoreBoxes = MS_SCORE_BOXES;
constexpr uint32_t kScoreClockTimer = 0;
constexpr float kScoreClockInterval = 0.5f;

bool pScoreHasText(const char16_t* text) { return text && text[0]; }

// The server's texts are shown only when they are well-formed encoded texts.
const char16_t* pScoreCheckedText(const char16_t* text, uint32_t boxId, const char* what) {
    // A null or empty text is normal and gives null without a log entry; only a malformed one is
    // logged.
    if (!pScoreHasText(text)) return nullptr;
    if (TextIsValidEncoded(text)) return text;
    LogPrintfA(kLogError, "ScoreBox: the %s of box %u is no valid text; not shown", what, boxId);
    return nullptr;
}

// ---- The icons ----

constexpr uint32_t kScoreIconFile = 332780, kScoreIconCells = 18;

// One sheet of 52 x 52 icons shared by every box while the box class runs.
UiArtListSet<1>& pScoreIconSet() {
    // A function-local static is constructed at first use. The icons themselves come and go with
    // pScoreIconsLoad and pScoreIconsFree, which ScoreBox calls at class start and stop.
    static UiArtListSet<1> set;
    return set;
}
HFrameImageList pScoreIcons() { return pScoreIconSet()[0]; }

void pScoreIconsLoad() {
    pScoreIconSet().Take({{2, 7, 0, {52, 52}, {512, 128}, kScoreIconFile, kScoreIconCells}});
}

void pScoreIconsFree() { pScoreIconSet().Release(); }

}  // namespace

uint32_t ScoreBoxIconNamesCell(uint32_t kind) {
    // Kinds 11, 12, 13, 15 and those from 18 up have no picture. The accepted kinds all lie below
    // kScoreIconCells, so a kind can serve directly as the cell index.
    return kind <= 10 || kind == 14 || kind == 16 || kind == 17;
}

namespace {

// The icon's cell tinted in the team's colour; 0 for kinds without a picture.
HFrMaterial pScoreIconMaterial(uint32_t kind, uint32_t teamColour) {
    // The kind is tested before it is used as a cell index, and the sheet must be loaded. The
    // caller owns the returned material and has to close it.
    if (!ScoreBoxIconNamesCell(kind) || !pScoreIcons()) return 0;
    float uv[2], half[2];
    const HFrTexture tex = FrImageListGetUv(pScoreIcons(), kind, uv, half);
    if (!tex) return 0;
    // Team colour 0 names no team (the colour table has none): the cell keeps its colours.
    if (const ConstTint* t = teamColour ? ConstColorGetTeamTint(teamColour) : nullptr)
        GrTextureAdjustColor(tex, t->brightness, t->contrast, t->hue, t->saturation, t->value);
    const uint32_t op = 7, stage = 18;
    const HGrMaterial m = GrMatCreate(1, &tex, &op, &stage, nullptr, nullptr, 992, 0);
    // Releases this function's own texture handle once the material has been created from it; the
    // early return above has no handle to close.
    HandleClose(tex);
    return m;
}

// ---- The group ----

struct ScoreGroupInst final : UiCtlInstance {
    // The SCORE_GROUP flags of the last known screen position. OnRectChanged updates them and
    // OnLayout hands them to ScoreBoxGroupCell.
    uint32_t placement = 0;

    void OnCreate(FrWord) override {
        FrSetMouseFlags(frameId, 0, FR_MOUSE_DEFAULT);
        FrSubscribe(frameId, MS_EVENT_SCORE_BOX);
        FrSubscribe(frameId, MS_EVENT_SCORE_BOX_GONE);
        // Boxes the mission client received before the group existed.
        for (uint32_t id = 0; id < kScoreBoxes; ++id)
            if (const ScoreBoxRecord* r = MsCliGetScoreBox(id)) {
                const ScoreBoxEvent e{id, r};
                FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, id, ScoreBox,
                         reinterpret_cast<FrWord>(&e), nullptr);
            }
    }
    void OnRectChanged(FrWord w) override {
        const auto* r = reinterpret_cast<const FrameRectMsg*>(w);
        if (!r) return;
        // The parent's centre in the group's own coordinates: half the parent's size minus the
        // group's offset in it. The side is thus judged by where the parent stands, not by where
        // the group sits inside it.
        const FrPoint centre{r->parentClientWidth / 2 - r->x, r->parentClientHeight / 2 - r->y};
        FrSize root{};
        FrGetGeometry(FrGetRoot(), nullptr, &root, nullptr, nullptr);
        const uint32_t flags =
            ScoreBoxGroupFlags(FrMapPoint(frameId, centre, 0), root,
                               FrSize{r->parentClientWidth, r->parentClientHeight});
        // Moves that keep the same side and orientation need no new layout.
        if (flags == placement) return;
        placement = flags;
        FrInvalidateLayout(frameId);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        for (uint32_t id = 0; id < kScoreBoxes; ++id) {
            const FrameId box = FrGetChild(frameId, id);
            FrPoint corner{};
            // Ids without a box are skipped and leave their cell empty; the other boxes do not
            // close up.
            if (!box || !ScoreBoxGroupCell(id, m->clientWidth, m->clientHeight, placement, &corner))
                continue;
            const FrSize s = FrMeasure(box, FrSize{SCORE_CELL_WIDTH, SCORE_CELL_HEIGHT});
            const float height = std::min(s.height, SCORE_CELL_HEIGHT);
            // The y axis grows upward, so adding the unused height puts the box against the top of
            // its cell. A box 60 high in a cell 100 high is raised by 40.
            FrSetPosition(box, FrPoint{corner.x, corner.y + SCORE_CELL_HEIGHT - height},
                          FrSize{SCORE_CELL_WIDTH, height});
        }
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const FrSize s = ScoreBoxGroupMeasure(m->maxWidth, m->maxHeight);
        m->size[0] = s.width;
        m->size[1] = s.height;
    }
};

// ---- A box ----

struct ScoreBoxInst final : UiCtlInstance {
    // Nonzero while the tip panel's handler is pushed on this frame. It is the value needed to pop
    // the handler, and it also switches the text measuring and the offset in OnLayout.
    uint32_t panelHandler = 0;
    // Starts one past the last valid id, meaning no box, until OnCreate or an update message
    // supplies the real one.
    uint32_t boxId = kScoreBoxes;
    uint32_t shownSeconds = 0;

    // Returns the existing text child or creates it. Style and font take effect only at creation,
    // so a property that can change later must be set by the caller, as Update does with the
    // value's font.
    FrameId Text(uint32_t child, uint32_t style, uint32_t font) {
        FrameId t = FrGetChild(frameId, child);
        if (!t) {
            t = FrCreate(frameId, style, child, CtlTextProc, 0, nullptr);
            if (font) FrSetFont(t, font);
            FrSendMsg(t, CTLTEXT_SETSTYLE, 8, 0);
        }
        return t;
    }
    void RefreshClock(bool force) {
        const uint32_t seconds = MsCliGetScoreBoxTime(boxId) / 1000;
        // The timer runs at half-second steps but the text is rebuilt only when the whole second
        // changes: times 61200 and 61700 both give 61. The force argument covers a clock that
        // starts at 0, which would otherwise equal shownSeconds and stay blank.
        if (force || seconds != shownSeconds) {
            shownSeconds = seconds;
            if (const FrameId clock = FrGetChild(frameId, SCORE_BOX_CLOCK))
                CtlTextSetText(clock, ConstTimeFormatClock(seconds));
        }
        FrSetTimer(frameId, kScoreClockTimer, kScoreClockInterval);
    }
    // Brings the children in line with the record: a part the record has is created or refreshed,
    // one it lacks is destroyed. The record must not be null, which both callers ensure, and its
    // pointer is not kept. With flash set, a changed value also gets a pulse.
    void Update(const ScoreBoxRecord* r, bool flash) {
        // The tip panel behind the box.
        if (r->flags & 4) {
            // Updates repeat, so the handler is pushed only when none is there; a second push
            // would overwrite the id needed to pop the first.
            if (!panelHandler) {
                panelHandler = FrPushHandler(frameId, UiCtlTip, 0);
                FrInvalidateLayout(frameId);
            }
        } else if (panelHandler) {
            FrPopHandler(frameId, panelHandler);
            panelHandler = 0;
            FrInvalidateLayout(frameId);
        }
        // The clock.
        FrKillTimer(frameId, kScoreClockTimer);
        if (r->flags & 2) {
            shownSeconds = 0;
            Text(SCORE_BOX_CLOCK, 0x20300, 8);
            RefreshClock(true);
        } else {
            FrDestroy(FrGetChild(frameId, SCORE_BOX_CLOCK));
        }
        // The value text.
        const char16_t* valueText = pScoreCheckedText(r->value, boxId, "value");
        const char16_t* labelText = pScoreCheckedText(r->label, boxId, "label");
        if (valueText) {
            FrameId value = FrGetChild(frameId, SCORE_BOX_VALUE);
            // A value that had no text child before counts as changed.
            bool changed = true;
            if (value) {
                Array<char16_t> old;
                CtlTextGet(value, &old);
                // The old text has to be read before CtlTextSetText replaces it. An unchanged
                // value, such as an update that only alters the label, causes no pulse.
                changed = old.Count() == 0 || StrCmpW(old.Data(), valueText) != 0;
            } else {
                value = Text(SCORE_BOX_VALUE, 0x8300, 0);
            }
            CtlTextSetText(value, valueText);
            FrSendMsg(value, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&r->valueColour), 0);
            // Set on each update because flag 1 can change while the text child lives on.
            FrSetFont(value, (r->flags & 1) ? 10 : 0);
            if (flash && changed) {
                // Removes a pulse that may still be there, so the new one can take its child id
                // and start afresh.
                FrDestroy(FrGetChild(frameId, SCORE_BOX_PULSE));
                // Measured after FrSetFont, so the pulse's size follows the font just chosen.
                const float side = 2 * FrGetFontHeight(value);
                const FrameId pulse =
                    FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, SCORE_BOX_PULSE,
                             CompassQuestEffectProc, reinterpret_cast<FrWord>(&side), nullptr);
                if (pulse) FrSetZOrder(pulse, 1);
            }
        } else {
            FrDestroy(FrGetChild(frameId, SCORE_BOX_VALUE));
        }
        // The icon.
        if (const HFrMaterial m = pScoreIconMaterial(r->iconKind, r->iconTeamColour)) {
            FrameId icon = FrGetChild(frameId, SCORE_BOX_ICON);
            if (!icon)
                icon = FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, SCORE_BOX_ICON, CtlImgProc, 0,
                                nullptr);
            CtlImgImage image{m, {1, 1}, {0, 0}, {SCORE_ICON_SIZE, SCORE_ICON_SIZE}};
            if (icon) FrSendMsg(icon, CTLIMG_SETIMAGE, reinterpret_cast<FrWord>(&image), 0);
            // This function owns the material handle and closes it whether or not the icon frame
            // could be created.
            HandleClose(m);
        } else {
            FrDestroy(FrGetChild(frameId, SCORE_BOX_ICON));
        }
        // The label.
        if (labelText) {
            const FrameId label = Text(SCORE_BOX_LABEL, 0x1300, 8);
            CtlTextSetText(label, labelText);
            FrSendMsg(label, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&r->labelColour), 0);
        } else {
            FrDestroy(FrGetChild(frameId, SCORE_BOX_LABEL));
        }
        // Both calls come last, when the set of children is final, because OnLayout and OnMeasure
        // work from the children that exist and not from the record.
        FrInvalidateLayout(frameId);
        FrUpdateSize(frameId);
    }
    void OnCreate(FrWord arg) override {
        FrSetMouseFlags(frameId, 0, FR_MOUSE_DEFAULT);
        // The argument points to the creation parameter, which is itself the event pointer, hence
        // the double indirection. Update messages pass the event pointer directly.
        const auto* e = arg ? *reinterpret_cast<const ScoreBoxEvent* const*>(arg) : nullptr;
        if (!e) return;
        ASSERTMSG(e->record != nullptr, "ScoreBox: a box without its record");
        boxId = e->boxId;
        // No flash here: a box that has just appeared shows its first value without a pulse.
        Update(e->record, false);
    }
    void OnTimer(FrWord w) override {
        const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
        if (t && t->timerId == kScoreClockTimer) RefreshClock(false);
    }
    // The text line: the value text or else the clock, 0 for none.
    FrameId TextLine() const {
        if (const FrameId v = FrGetChild(frameId, SCORE_BOX_VALUE)) return v;
        return FrGetChild(frameId, SCORE_BOX_CLOCK);
    }
    FrSize MeasureText(FrameId text, float w, float h, bool icon) const {
        // Without the panel the text is measured against 0 x 0 instead of the box's size. With it,
        // the text gets the box's width less the icon's, held at 0 in a box narrower than the
        // icon.
        if (!panelHandler) return FrMeasure(text, FrSize{0, 0});
        return FrMeasure(text, FrSize{icon ? std::max(0.0f, w - SCORE_ICON_SIZE) : w, h});
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // The upper edge of the room still free. It starts at the full height, since y grows
        // upward, and drops by the label's height and the gap.
        float top = m->clientHeight;
        const float width = m->clientWidth;
        if (const FrameId label = FrGetChild(frameId, SCORE_BOX_LABEL)) {
            const FrSize s = FrMeasure(label, FrSize{width, top});
            top -= s.height;
            FrSetPosition(label, FrPoint{0, top}, FrSize{width, s.height});
            top -= kScoreLabelGap;
        }
        const FrameId text = TextLine();
        const FrameId icon = FrGetChild(frameId, SCORE_BOX_ICON);
        const FrameId pulse = FrGetChild(frameId, SCORE_BOX_PULSE);
        // With no text the icon is centred alone under the label, and nothing else is left to
        // place.
        if (!text) {
            if (icon)
                FrSetPosition(icon, FrPoint{(width - SCORE_ICON_SIZE) / 2, top - SCORE_ICON_SIZE},
                              FrSize{SCORE_ICON_SIZE, SCORE_ICON_SIZE});
            return;
        }
        const FrSize s = MeasureText(text, width, top, icon != 0);
        // Text and icon are centred as one unit, the icon to the right. In a width of 150 with a
        // text of 40 and an icon of 30, left is (150 - 70) / 2 = 40 and the icon starts at 80.
        float left = (width - (icon ? s.width + SCORE_ICON_SIZE : s.width)) / 2;
        if (icon && panelHandler) left -= 26;
        const FrPoint at{left, top - s.height};
        FrSetPosition(text, at, s);
        if (icon)
            FrSetPosition(icon, FrPoint{left + s.width, top - SCORE_ICON_SIZE},
                          FrSize{SCORE_ICON_SIZE, SCORE_ICON_SIZE});
        // The pulse covers exactly the text's rectangle.
        if (pulse) FrSetPosition(pulse, at, s);
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        float height = 0, width = 0;
        if (const FrameId label = FrGetChild(frameId, SCORE_BOX_LABEL)) {
            const FrSize s = FrMeasure(label, FrSize{m->maxWidth, m->maxHeight});
            // Heights add up because the label stands above the text line, while the width is that
            // of the wider part. The gap matches the one OnLayout leaves.
            height += s.height + kScoreLabelGap;
            width = s.width;
        }
        const FrameId text = TextLine();
        const FrameId icon = FrGetChild(frameId, SCORE_BOX_ICON);
        if (text && icon) {
            const FrSize s = FrMeasure(
                text, FrSize{std::max(0.0f, m->maxWidth - SCORE_ICON_SIZE), m->maxHeight});
            // Side by side, the taller of text and icon decides the line's height.
            height += std::max(s.height, SCORE_ICON_SIZE);
            width = std::max(width, s.width + SCORE_ICON_SIZE);
        } else if (text) {
            const FrSize s = FrMeasure(text, FrSize{m->maxWidth, m->maxHeight});
            height += s.height;
            width = std::max(width, s.width);
        } else if (icon) {
            height += SCORE_ICON_SIZE;
            width = std::max(width, SCORE_ICON_SIZE);
        }
        m->size[0] = width;
        m->size[1] = height;
    }
};

}  // namespace

// Computes a box's lower left corner in two abstract coordinates: "along" runs along the row of
// boxes and "line" across it. A wide group maps them to x and y, a tall one to y and x, so one set
// of formulas serves both. Returns 0, leaving the corner untouched, for an id out of range or a
// null corner.
uint32_t ScoreBoxGroupCell(uint32_t boxId, float width, float height, uint32_t flags,
                           FrPoint* corner) {
    if (boxId >= kScoreBoxes || !corner) return 0;
    const bool tall = (flags & SCORE_GROUP_TALL) != 0;
    const bool lower = (flags & SCORE_GROUP_LOWER) != 0, right = (flags & SCORE_GROUP_RIGHT) != 0;
    const float cell = tall ? SCORE_CELL_HEIGHT : SCORE_CELL_WIDTH;
    const float centre = tall ? height / 2 : width / 2;
    // The row lies against the screen edge the group is near: at y 0 when low on the screen,
    // otherwise at the top, and in a tall group at the left or right side.
    const float edge =
        tall ? (right ? width - SCORE_CELL_WIDTH : 0) : (lower ? 0 : height - SCORE_CELL_HEIGHT);
    float along = 0, line = edge;
    switch (boxId) {
        case 1:
        case 0:
        case 2: {
            // Box 0 takes the middle slot, with 1 before it and 2 after it. For cells of 150 in a
            // width of 466 the first starts at 233 - (225 + 8) = 0, the others at 158 and 316, and
            // the last ends at 466.
            const uint32_t slot = boxId == 1 ? 0 : boxId == 0 ? 1 : 2;
            along = centre - (1.5f * cell + kScoreGap) + slot * (cell + kScoreGap);
            break;
        }
        case 4:
        case 5:
            // A pair centred on the same line as the row of three; 4 is half of kScoreGap. With
            // cells of 150 in a width of 466 they start at 79 and 237.
            along = centre - (cell + 4) + (boxId - 4) * (cell + kScoreGap);
            break;
        default:  // box 3, one line towards the middle of the screen
            along = centre - cell / 2;
            // The sign follows the edge, so that box 3 moves inward. A wide group 208 high with
            // cells of 100 has its upper edge line at 108, which puts box 3 at 0; near the lower
            // edge it goes from 0 to 108.
            if (tall)
                line = right ? edge - kScoreTallLine : edge + kScoreTallLine;
            else
                line = lower ? edge + kScoreLine : edge - kScoreLine;
            break;
    }
    *corner = tall ? FrPoint{line, along} : FrPoint{along, line};
    return 1;
}

FrSize ScoreBoxGroupMeasure(float width, float height) {
    // A square space counts as wide, as in ScoreBoxGroupFlags. The sizes match three cells by two
    // with gaps of 8: 466 = 3 * 150 + 2 * 8 and 208 = 2 * 100 + 8, or upright 308 = 2 * 150 + 8
    // and 316 = 3 * 100 + 2 * 8.
    return height <= width ? FrSize{466, 208} : FrSize{308, 316};
}

uint32_t ScoreBoxGroupFlags(FrPoint centre, FrSize root, FrSize parent) {
    uint32_t flags = 0;
    // Strict comparisons: a point exactly at the middle of the screen sets neither flag, which
    // leaves the group on the left and upper side.
    if (centre.x > root.width / 2) flags |= SCORE_GROUP_RIGHT;
    if (centre.y < root.height / 2) flags |= SCORE_GROUP_LOWER;
    if (parent.height > parent.width) flags |= SCORE_GROUP_TALL;
    return flags;
}

// Takes the two score events itself and passes other messages to the group's instance.
uint32_t ScoreBoxGroup(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case MS_EVENT_SCORE_BOX: {
            // The mission client broadcasts {box id, record}.
            const ScoreBoxEvent e{static_cast<uint32_t>(w),
                                  reinterpret_cast<const ScoreBoxRecord*>(l)};
            if (!e.record) return 0;
            // The event lives on this stack frame, so the box has to read it during the call; both
            // of its receiving paths do, and keep just the id.
            const FrWord payload = reinterpret_cast<FrWord>(&e);
            // An existing box gets the update message and may pulse; a new one goes through
            // OnCreate, which does not.
            if (const FrameId box = FrGetChild(msg->frameId, e.boxId))
                FrSendMsg(box, SCORE_BOX_MSG_UPDATE, payload, 0);
            else
                FrCreate(msg->frameId, FRAME_STYLE_RELAYOUT_PARENT, e.boxId, ScoreBox, payload,
                         nullptr);
            FrInvalidateLayout(msg->frameId);
            return 0;
        }
        case MS_EVENT_SCORE_BOX_GONE:
            FrDestroy(FrGetChild(msg->frameId, static_cast<uint32_t>(w)));
            return 0;
        default:
            return UiCtlInstanceProc<ScoreGroupInst>(msg, w, l);
    }
}

uint32_t ScoreBox(FrameMsg* msg, FrWord w, FrWord l) {
    // Class start and stop load and free the shared icon sheet, then still go on to the instance
    // procedure below, unlike the update message, which ends here.
    if (msg->msgId == FR_MSG_CLASS_START) pScoreIconsLoad();
    if (msg->msgId == FR_MSG_CLASS_STOP) pScoreIconsFree();
    if (msg->msgId == SCORE_BOX_MSG_UPDATE) {
        const auto* e = reinterpret_cast<const ScoreBoxEvent*>(w);
        if (!e || !e->record) return 0;
        auto* box = UiCtlInstanceGet<ScoreBoxInst>(msg);
        // Set before Update, which uses the id to fetch the clock's time and to name the box in
        // log entries.
        box->boxId = e->boxId;
        box->Update(e->record, true);
        return 0;
    }
    return UiCtlInstanceProc<ScoreBoxInst>(msg, w, l);
}
