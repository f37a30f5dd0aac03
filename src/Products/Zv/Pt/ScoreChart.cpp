// The score chart window and its history graph.
#include "Products/Zv/Pt/ScoreChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDyn.h"
#include "Engine/graphics/GrFont.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/ChCli.h"
#include "client/game/ConstColor.h"

namespace {

// Draws per-team score histories as a scrolling graph, framed by a drop list for the mode and a
// horizontal scroll bar. The window turns notifications from the list and the bar into mode and
// offset messages for the graph, which marks its curves dirty and rebuilds them at the next update
// or render. In the other direction, the graph reports its largest useful offset to the window,
// which stretches the bar's range and follows new samples if the view was at the end. Graph x
// coordinates are absolute, two units per sample and 32 units per 30 seconds, so scrolling moves
// the projection and not the curves. The chosen mode lives in a function static, so it outlasts
// the window.
constexpr uint32_t kScoreChartModes = 3;
// Maps a drop list row to a mode: row 0 is mode 2, row 1 is mode 0, row 2 is mode 1. The texts
// below are indexed by row as well, so both tables must be reordered together.
constexpr uint32_t kScoreChartEntryModes[kScoreChartModes] = {2, 0, 1};
constexpr uint32_t kScoreChartEntryTexts[kScoreChartModes] = {53736, 53227, 53228};
constexpr uint32_t kScoreTeams = 8;
constexpr GrFvfCode kScoreCurveFvf = 0x101;  // position and one texture set
constexpr float kScoreHalfWidth = 1.5f;
// The grid's dash and tick textures and their material word.
constexpr uint32_t kScoreDashW = 8, kScoreDashH = 4, kScoreTickW = 32, kScoreTickH = 8;
constexpr uint32_t kScoreGridStage = 4195866;
constexpr float kScoreTickLow = 7, kScoreTickHigh = 15;
// The time labels: digits and colon of file 111770 in 7 x 7 cells.
constexpr uint32_t kScoreLabelFontFile = 111770, kScoreLabelFirst = 40, kScoreLabelLast = 62;
constexpr float kScoreLabelSize = 7;
constexpr uint32_t kScoreLabelColour = 0xFFFFEAB8u;  // bytes B8 EA FF FF

uint32_t& pScoreChartMode() {
    // Starts at 2, the mode of the list's first row.
    static uint32_t mode = 2;
    return mode;
}

// A one-stage material over a solid colour (B, G, R, A).
// Models are placed by their own transform: the graph's at its offset.
void pScorePlace(HGrModel model, float x) {
    if (!model) return;
    // The translation is built on a pushed world level and popped afterwards, so the caller's
    // world matrix is unchanged.
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    const Vector3 at{x, 0, 0};
    GrTransTranslate(GR_STACK_WORLD, &at);
    GrModelSetTransform(model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
}

HGrMaterial pScoreSolidMaterial(uint32_t argb, uint32_t flags, uint32_t blend) {
    // Shifts split the word independently of machine byte order: 0xC0112233 gives 33, 22, 11, C0.
    const uint8_t c[4] = {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16),
                          uint8_t(argb >> 24)};
    HHandle texture = GrTextureCreateSolidColor(c, 80);
    if (!texture) return nullptr;
    const uint32_t op = 7;
    HGrMaterial m = GrMatCreate(1, &texture, &op, &flags, nullptr, nullptr, 992, blend);
    // The local texture handle is given up once the material has been created; the material itself
    // passes to the caller, who closes it.
    HandleClose(texture);
    return m;
}

// A one-stage grid material over an ARGB picture.
HGrMaterial pScoreGridMaterial(const std::vector<uint32_t>& argb, uint32_t w, uint32_t h) {
    const void* table[2] = {argb.data(), nullptr};
    const uint32_t size[2] = {w, h};
    HGrTexture texture = GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 1, GR_TEX_NO_REDUCE);
    if (!texture) return nullptr;
    const uint32_t op = 7, stage = kScoreGridStage;
    HGrMaterial m = GrMatCreate(1, &texture, &op, &stage, nullptr, nullptr, 992, 5);
    HandleClose(texture);
    return m;
}

// Quads {x0, y0, x1, y1, u0, v0, u1, v1} into a dynamic geometry set of
// positions and one texture set.
void pScoreFillQuads(HGrDynaset set, const std::vector<float>& quads) {
    // Eight floats make one quad. Indices are 16 bits wide and a quad takes four vertices, so one
    // set can address at most 16384 quads.
    const uint32_t n = static_cast<uint32_t>(quads.size() / 8);
    auto* v = static_cast<float*>(GrDynasetLockVertices(set, 4 * n));
    std::vector<uint16_t> ix;
    Vector3 lo{1e9f, 1e9f, 0}, hi{-1e9f, -1e9f, 0};
    for (uint32_t q = 0; q < n; ++q) {
        const float* r = &quads[8 * q];
        // Corners run upper left, upper right, lower left, lower right. The upper edge y1 gets v0,
        // because y grows upwards while picture rows run down.
        const float corner[4][4] = {{r[0], r[3], r[4], r[5]},
                                    {r[2], r[3], r[6], r[5]},
                                    {r[0], r[1], r[4], r[7]},
                                    {r[2], r[1], r[6], r[7]}};
        for (uint32_t k = 0; k < 4; ++k) {
            float* o = v + 5 * (4 * q + k);
            o[0] = corner[k][0], o[1] = corner[k][1], o[2] = 0;
            o[3] = corner[k][2], o[4] = corner[k][3];
        }
        // The bounds take x0, y0 as the minimum and x1, y1 as the maximum, so callers must pass
        // quads with x0 <= x1 and y0 <= y1.
        lo.x = std::min(lo.x, r[0]), lo.y = std::min(lo.y, r[1]);
        hi.x = std::max(hi.x, r[2]), hi.y = std::max(hi.y, r[3]);
        const uint16_t b = static_cast<uint16_t>(4 * q);
        // Two triangles share the diagonal 1-2; for the second quad the indices are 4, 5, 6, 6, 5,
        // 7.
        for (uint16_t k : {0, 1, 2, 2, 1, 3}) ix.push_back(static_cast<uint16_t>(b + k));
    }
    GrDynasetUnlockVertices(set, &lo, &hi);
    GrDynasetSetIndices(set, static_cast<uint32_t>(ix.size()), ix.data());
}

// State of one graph. Teams, curves, models and visibility flags are parallel arrays indexed by
// enumeration order, valid below teamCount. Handles may be null when there is no device or a
// creation failed, so drawing and release test them.
struct ScoreGraphInst final : UiCtlInstance {
    // OnCreate builds with this provisional size; OnLayout rebuilds whatever depends on it when
    // the real client size differs.
    float size[2] = {512, 256};
    uint32_t dirty = 0, firstLayout = 1, mode = 2, offset = 0;
    HGrModel background = nullptr;
    HGrModel grid = nullptr;
    HGrDynaset gridSets[2] = {};  // the dashed lines, the tick strip
    HGrFont font = nullptr;
    // Owns the label models. Seconds suffice as the key although x is baked into the model, since
    // labels stand at multiples of 32 and each such x has its own time. A null entry records a
    // failed build.
    std::unordered_map<uint32_t, HGrModel> labelCache;  // seconds -> label model
    // Borrowed from labelCache, so clearing this list closes nothing.
    std::vector<HGrModel> labels;                       // the labels in view
    HGrDynaset curves[kScoreTeams] = {};
    HGrModel curveModels[kScoreTeams] = {};
    uint32_t teams[kScoreTeams] = {};
    uint32_t visible[kScoreTeams] = {};
    uint32_t teamCount = 0;

    // Closes the models before the geometry sets they were made from. Zeroing teamCount lets it be
    // called again without closing anything twice.
    void ReleaseTeams() {
        for (uint32_t i = 0; i < teamCount; ++i) {
            if (curveModels[i]) HandleClose(curveModels[i]);
            if (curves[i]) HandleClose(curves[i]);
            curveModels[i] = nullptr;
            curves[i] = nullptr;
        }
        teamCount = 0;
    }
    void EnumerateTeams() {
        ReleaseTeams();
        uint32_t cursor = 0;
        // A zero team ends the enumeration, so the loop also copes with there being no teams.
        while (const uint32_t team = ChCliScoreEnumTeams(&cursor)) {
            // Teams beyond the eighth are left out, which keeps the arrays within bounds.
            if (teamCount == kScoreTeams) break;
            const uint32_t i = teamCount++;
            teams[i] = team;
            // A new enumeration makes hidden teams visible again.
            visible[i] = 1;
            // The team still counts without a device, so its index and samples stay usable; it
            // just has no curve.
            if (!GrDevExists()) continue;
            curves[i] = GrDynasetCreate(kScoreCurveFvf, 0);
            // Keeps the team colour's low 24 bits and replaces its alpha with 0xC0, about three
            // quarters opaque.
            HGrMaterial m = pScoreSolidMaterial(
                (ConstColorGetTeamColor(team) & 0xFFFFFF) | 0xC0000000u, 1562, 6);
            if (curves[i] && m) curveModels[i] = GrModelCreate(1, &curves[i], &m, nullptr, nullptr);
            if (m) HandleClose(m);
            if (curveModels[i]) GrModelSetLayer(curveModels[i], 6);
        }
        dirty = 1;
    }
    // Depends on size, so size must be updated before the call. The grid is refreshed here too, as
    // its length and line heights follow the same size.
    void BuildBackground() {
        if (background) HandleClose(background);
        background = nullptr;
        if (!GrDevExists()) return;
        HGrMaterial m = pScoreSolidMaterial(0xC0000000u, 0, 4);
        const float rect[4] = {0, size[1], size[0], 0};
        if (m) background = GrBuildRectModel(rect, 1, 0, m);
        if (m) HandleClose(m);
        BuildGrid();
    }
    // Three dashed lines at a quarter, half and three quarters of the value
    // range and the tick strip under them, 32 units longer than the plot so
    // that the grid scrolls by whole 32-unit steps. Picture rows run from the
    // top (v 0 at the strip's upper edge).
    void BuildGrid() {
        // Model, materials and sets are made on the first successful call; later calls just refill
        // the two vertex sets for the new size.
        if (!grid) {
            std::vector<uint32_t> dash(kScoreDashW * kScoreDashH), tick(kScoreTickW * kScoreTickH);
            for (uint32_t i = 0; i < dash.size(); ++i)
                dash[i] = i % kScoreDashW < kScoreDashW / 2 ? 0xFF808080u : 0;
            for (uint32_t i = 0; i < tick.size(); ++i)
                tick[i] =
                    (i % kScoreTickW == 0 || i / kScoreTickW == kScoreTickH / 2) ? 0xFFFFFFFFu : 0;
            HGrMaterial mats[2] = {pScoreGridMaterial(dash, kScoreDashW, kScoreDashH),
                                   pScoreGridMaterial(tick, kScoreTickW, kScoreTickH)};
            for (HGrDynaset& g : gridSets) g = GrDynasetCreate(kScoreCurveFvf, 0);
            if (mats[0] && mats[1] && gridSets[0] && gridSets[1])
                grid = GrModelCreate(2, gridSets, mats, nullptr, nullptr);
            for (HGrMaterial mat : mats)
                if (mat) HandleClose(mat);
            if (!grid) return;
        }
        // The extra 32 units cover the right edge when the grid's start has been rounded down to
        // the left of the view.
        const float length = std::floor(size[0]) + 32;
        std::vector<float> lines;
        for (float f : {0.25f, 0.5f, 0.75f}) {
            const float y = SCORE_GRAPH_LABEL_BAND + (size[1] - SCORE_GRAPH_LABEL_BAND) * f;
            // Each line is one unit thick, and u counts picture repeats: a width of 512 gives a
            // length of 544 and 68 dashes.
            const float q[8] = {0, y - 0.5f, length, y + 0.5f, 0, 0, length / kScoreDashW, 1};
            lines.insert(lines.end(), q, q + 8);
        }
        pScoreFillQuads(gridSets[0], lines);
        // The grid material draws its triangles' edges only: each 32-unit cell
        // of the strip is two quads whose shared edge runs along the middle row
        // of the tick picture and whose sides run down its left column (both
        // at texel centres), so the edges show the axis line and the ticks.
        std::vector<float> ticks;
        // 15 - 4.5 = 10.5, and 4.5 / 8 = 0.5625 is the centre of picture row 4. The strip spans 8
        // units for 8 rows, so one row covers one unit.
        const float middle = kScoreTickHigh - (kScoreTickH / 2 + 0.5f);
        const float vMiddle = (kScoreTickHigh - middle) / kScoreTickH;
        // Starting at 0.5 gives u0 = 1/64, the centre of column 0; u1 is a whole repeat further
        // and lands on the same column, so both sides of a cell show the tick.
        for (float x = 0.5f; x < length; x += kScoreTickW) {
            const float u0 = x / kScoreTickW, u1 = u0 + 1;
            const float lower[8] = {x, kScoreTickLow, x + kScoreTickW, middle, u0, 1, u1, vMiddle};
            const float upper[8] = {x, middle, x + kScoreTickW, kScoreTickHigh, u0, vMiddle, u1, 0};
            ticks.insert(ticks.end(), lower, lower + 8);
            ticks.insert(ticks.end(), upper, upper + 8);
        }
        pScoreFillQuads(gridSets[1], ticks);
    }
    // The label of s seconds, built once and kept.
    HGrModel Label(uint32_t seconds, float x) {
        const auto it = labelCache.find(seconds);
        if (it != labelCache.end()) return it->second;
        HGrModel model = nullptr;
        // Without a font the null model is cached as well, so the font has to exist before the
        // first labels are built.
        if (font) {
            char16_t text[16];
            ScoreHistoryLabelText(seconds, text);
            const float origin[2] = {x, 0};
            const float clip[4] = {x, 0, x + 64, SCORE_GRAPH_LABEL_BAND};
            uint32_t length = 0;
            while (text[length]) ++length;
            model = GrFontBuildModel(font, text, length, kScoreLabelSize, origin, clip,
                                     &kScoreLabelColour, 0);
        }
        labelCache.emplace(seconds, model);
        return model;
    }
    // Must run after offset or width changes. Labels already seen come from the cache, so
    // scrolling back builds nothing new.
    void BuildLabels() {
        labels.clear();
        if (!GrDevExists()) return;
        Array<uint32_t> xs;
        ScoreHistoryLabelPositions(offset, size[0], &xs);
        for (uint32_t x : xs)
            if (HGrModel m = Label(ScoreHistoryLabelSeconds(x), static_cast<float>(x)))
                labels.push_back(m);
    }
    void RebuildCurves() {
        Array<uint32_t> samples;
        for (uint32_t i = 0; i < teamCount; ++i) {
            if (!curves[i]) continue;
            // The array is reused between teams, so it is emptied before the next team's samples
            // are fetched.
            samples.Clear();
            ChCliScoreGetSamples(teams[i], mode, &samples);
            Array<float> xy;
            Array<uint16_t> ix;
            const uint32_t v = ScoreHistoryBuildCurve(samples.Data(), samples.Count(), offset,
                                                      size[0], size[1], &xy, &ix);
            // A drawable curve has at least two points and thus four vertices. Anything less
            // empties the geometry, otherwise the curve of the previous mode or offset would stay
            // on screen.
            if (v < 4) {
                GrDynasetLockVertices(curves[i], 0);
                GrDynasetUnlockVertices(curves[i], nullptr, nullptr);
                GrDynasetSetIndices(curves[i], 0, nullptr);
                continue;
            }
            auto* out = static_cast<float*>(GrDynasetLockVertices(curves[i], v));
            for (uint32_t k = 0; k < v; ++k) {
                out[5 * k] = xy[2 * k];
                out[5 * k + 1] = xy[2 * k + 1];
                out[5 * k + 2] = 0;
                // The texture is a solid colour, so one fixed coordinate serves all vertices.
                out[5 * k + 3] = 0.5f;
                out[5 * k + 4] = 0.5f;
            }
            const Vector3 lo{static_cast<float>(offset), 0, 0}, hi{offset + size[0], size[1], 0};
            GrDynasetUnlockVertices(curves[i], &lo, &hi);
            GrDynasetSetIndices(curves[i], ix.Count(), ix.Data());
        }
        dirty = 0;
    }
    void OnCreate(FrWord arg) override {
        // The parameter points to a mode and is read here at once, so the creator may pass the
        // address of a local. A null pointer or an unknown mode gives mode 2.
        mode = arg ? *reinterpret_cast<const uint32_t*>(arg) : 2;
        if (mode >= kScoreChartModes) mode = 2;
        if (GrDevExists()) {
            const uint32_t cell[2] = {7, 7};
            font = GrFontCreate(0, cell);
            char16_t name[8] = {};
            FileMakeName(FileId(kScoreLabelFontFile), name);
            // Codes 40 to 62 include the digits (48-57) and the colon (58), which are all that the
            // label text uses.
            if (font) GrFontAddRange(font, kScoreLabelFirst, kScoreLabelLast + 1, name);
        }
        BuildBackground();
        BuildLabels();
        // Also marks the curves dirty, so they are first filled at the next update or render.
        EnumerateTeams();
        FrSubscribe(frameId, FR_MSG_UPDATE);
        FrSubscribe(frameId, SCORE_EVENT_HISTORY_RESET);
        FrSubscribe(frameId, SCORE_EVENT_SAMPLE_ADDED);
    }
    void OnDestroy() override {
        ReleaseTeams();
        if (background) HandleClose(background);
        background = nullptr;
        if (grid) HandleClose(grid);
        grid = nullptr;
        for (HGrDynaset& g : gridSets) {
            if (g) HandleClose(g);
            g = nullptr;
        }
        // Dropped before the cache closes the models, so no closed handle remains in the list.
        labels.clear();
        for (auto& [seconds, model] : labelCache)
            if (model) HandleClose(model);
        labelCache.clear();
        if (font) HandleClose(font);
        font = nullptr;
    }
    void OnUpdate(FrWord) override {
        // Several changes between two updates cost one rebuild, because messages merely set the
        // flag.
        if (dirty) RebuildCurves();
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        if (m->clientWidth != size[0] || m->clientHeight != size[1]) {
            size[0] = m->clientWidth;
            size[1] = m->clientHeight;
            BuildBackground();
            BuildLabels();
            dirty = 1;
        }
        // The plot width is first known here, so this is where the parent gets its initial offset
        // limit. It uses the first team's sample count, or 0 with no teams.
        if (firstLayout) {
            firstLayout = 0;
            uint32_t n = 0;
            if (teamCount) {
                Array<uint32_t> samples;
                ChCliScoreGetSamples(teams[0], mode, &samples);
                n = samples.Count();
            }
            FrNotifyParent(frameId, 6, ScoreHistoryMaxOffset(n, size[0]), 0);
        }
    }
    void OnRender(FrWord) override {
        if (!GrDevExists()) return;
        // A message may have marked the curves dirty since the last update.
        if (dirty) RebuildCurves();
        GrTransPush(GR_STACK_PROJECTION);
        GrTransPush(GR_STACK_VIEW);
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_VIEW);
        GrTransIdentity(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_PROJECTION);
        // The window starts at offset, so content with absolute x scrolls without being moved.
        const float view[4] = {static_cast<float>(offset), 0, offset + size[0], size[1]};
        GrTransOrtho(GR_STACK_PROJECTION, view, 1.0f);
        std::vector<HGrModel> draw;
        if (background) {
            // The background is built from x = 0, so it travels with the view and appears to stand
            // still.
            pScorePlace(background, static_cast<float>(offset));
            draw.push_back(background);
        }
        if (grid) {
            // Rounded down to a 32-unit step: at offset 70 the grid starts at 64, which keeps its
            // ticks at fixed times as the view moves.
            pScorePlace(grid, static_cast<float>(offset & ~31u));
            draw.push_back(grid);
        }
        // Labels need no placing because their x is already in the model. The list order is
        // background, grid, labels, curves.
        draw.insert(draw.end(), labels.begin(), labels.end());
        for (uint32_t i = 0; i < teamCount; ++i)
            if (visible[i] && curveModels[i]) {
                pScorePlace(curveModels[i], 0);
                draw.push_back(curveModels[i]);
            }
        if (!draw.empty()) {
            const uint32_t n = static_cast<uint32_t>(draw.size());
            GrModelListSetCamera(n, draw.data());
            GrDevDrawModels(nullptr, n, draw.data(), 0);
        }
        GrTransPop(GR_STACK_WORLD, 1);
        GrTransPop(GR_STACK_VIEW, 1);
        GrTransPop(GR_STACK_PROJECTION, 1);
    }
};

// The window around the graph. It holds no state of its own: the scroll position and range are
// read back from the bar and the mode from the shared static.
struct ScoreChartInst final : UiCtlInstance {
    void OnCreate(FrWord) override {
        const FrameId modes =
            FrCreate(frameId, 0, SCORE_CHART_MODES, CtlDropListProc, 0, u"ScoreDroplist");
        FrPushHandler(modes, UiCtlDropListSkin, 0);
        uint32_t chosen = 0;
        for (uint32_t e = 0; e < kScoreChartModes; ++e) {
            CtlDropListAddItem(modes, TextEncodeId(kScoreChartEntryTexts[e]),
                               kScoreChartEntryModes[e]);
            // The list selection is a row and not a mode, so the stored mode is searched for in
            // the table: mode 0 selects row 1.
            if (kScoreChartEntryModes[e] == pScoreChartMode()) chosen = e;
        }
        CtlSend75W(modes, chosen);
        const uint32_t mode = pScoreChartMode();
        FrCreate(frameId, 0, SCORE_CHART_HISTORY, ScoreHistoryGraph,
                 reinterpret_cast<FrWord>(&mode), u"History");
        const FrameId bar = FrCreate(frameId, CTLSCROLL_STYLE_HORZ, SCORE_CHART_SCROLL,
                                     CtlScrollProc, 0, u"Scrollbar");
        FrPushHandler(bar, UiCtlScrollSkin, 0);
        // The bar stays empty until the graph's first layout reports a limit.
        const uint32_t range[2] = {0, 0};
        FrSendMsg(bar, CTLSCROLL_SETRANGE, reinterpret_cast<FrWord>(range), 0);
        FrSendMsg(bar, CTLSCROLL_SETPOS, 0, 0);
    }
    FrameId Bar() const { return FrGetChild(frameId, SCORE_CHART_SCROLL); }
    uint32_t Query(uint32_t msgId) const {
        // Stays 0 if the bar writes no answer.
        uint32_t v = 0;
        FrSendMsg(Bar(), msgId, 0, reinterpret_cast<FrWord>(&v));
        return v;
    }
    void Scroll(int64_t position) {
        // Positions arrive as signed 64-bit values so that stepping back from 16 by 32 gives -16
        // and is held at 0 instead of wrapping to a huge offset.
        const uint32_t p = position < 0 ? 0u : static_cast<uint32_t>(position);
        FrSendMsg(Bar(), CTLSCROLL_SETPOS, p, 0);
        // The graph gets the position read back from the bar, not the requested one, so the two
        // agree even if the bar adjusts it.
        FrSendMsg(FrGetChild(frameId, SCORE_CHART_HISTORY), SCORE_GRAPH_SET_OFFSET,
                  Query(CTLSCROLL_GETPOS), 0);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        if (n->childId == SCORE_CHART_MODES && n->code == 6) {
            // The notification carries the chosen row. The mode is stored as well as sent, so the
            // next window opens with it.
            const uint32_t mode = ScoreChartEntryMode(static_cast<uint32_t>(n->word1));
            pScoreChartMode() = mode;
            FrSendMsg(FrGetChild(frameId, SCORE_CHART_HISTORY), SCORE_GRAPH_SET_MODE, mode, 0);
        } else if (n->childId == SCORE_CHART_SCROLL) {
            const int64_t p = Query(CTLSCROLL_GETPOS);
            switch (n->code) {
                case CTLSCROLL_NOTIFY_LINEFWD:
                    // One line is a label step of 32 units, or 30 seconds; a page of 128 units is
                    // two minutes.
                    Scroll(p + 32);
                    break;
                case CTLSCROLL_NOTIFY_LINEBACK:
                    Scroll(p - 32);
                    break;
                case CTLSCROLL_NOTIFY_PAGEFWD:
                    Scroll(p + 128);
                    break;
                case CTLSCROLL_NOTIFY_PAGEBACK:
                    Scroll(p - 128);
                    break;
                case CTLSCROLL_NOTIFY_SETPOS:
                    Scroll(static_cast<int64_t>(n->word1));
                    break;
            }
        } else if (n->childId == SCORE_CHART_HISTORY && n->code == 6) {
            CtlScrollRange range{};
            FrSendMsg(Bar(), CTLSCROLL_GETRANGE, 0, reinterpret_cast<FrWord>(&range));
            uint32_t end = range.max, pos = Query(CTLSCROLL_GETPOS);
            const uint32_t oldEnd = end;
            const bool moved = ScoreChartFollow(static_cast<uint32_t>(n->word1), &end, &pos) != 0;
            if (end != oldEnd) {
                // The range is widened before scrolling, since the followed position can lie
                // beyond the old end.
                const uint32_t r[2] = {0, end};
                FrSendMsg(Bar(), CTLSCROLL_SETRANGE, reinterpret_cast<FrWord>(r), 0);
            }
            if (moved) Scroll(pos);
        }
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // The order matters: the list takes its height from the top of r and the bar from the
        // bottom, and the graph fills what is left.
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        MarginsPlace(FrGetChild(frameId, SCORE_CHART_MODES),
                     MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT, &r, nullptr);
        MarginsPlace(Bar(), MARGINS_BOTTOM | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &r,
                     nullptr);
        MarginsPlace(FrGetChild(frameId, SCORE_CHART_HISTORY),
                     MARGINS_FILL_WIDTH | MARGINS_FILL_HEIGHT, &r, nullptr);
    }
};

}  // namespace

uint32_t ScoreChartEntryMode(uint32_t entry) {
    ASSERTMSG(entry < kScoreChartModes, "ScoreChartTop: a chart mode out of range");
    return kScoreChartEntryModes[entry];
}

uint32_t ScoreChartGetMode() { return pScoreChartMode(); }

float ScoreHistoryValueY(uint32_t value, float height) {
    // Values above 255 are drawn at the top edge. Value 0 lies on the upper edge of the label
    // band, and 51 a fifth of the way from there to the top.
    const uint32_t v = std::min<uint32_t>(value, 255);
    return SCORE_GRAPH_LABEL_BAND + v * (height - SCORE_GRAPH_LABEL_BAND) / 255;
}

uint32_t ScoreHistoryMaxOffset(uint32_t samples, float width) {
    // 300 samples cover 600 units, so a width of 512 leaves 88 to scroll. Signed arithmetic lets a
    // history shorter than the view come out negative and become 0.
    const int64_t m = 2 * int64_t(samples) - int64_t(std::floor(width));
    return m > 0 ? static_cast<uint32_t>(m) : 0;
}

uint32_t ScoreChartFollow(uint32_t m, uint32_t* rangeEnd, uint32_t* position) {
    const uint32_t end = *rangeEnd;
    // The range end is kept 32 units past the largest offset m; an unchanged end needs no action.
    if (m + 32 == end) return 0;
    *rangeEnd = m + 32;
    // A view that sat at the end (within 32 units of it) moves to the new end,
    // which the bar can hold, so that it keeps following new samples.
    if (*position + 32 >= end && m + 32 > end) {
        *position = m + 32;
        // With end 132, position 110 and m 102, the end becomes 134 and the view moves there; from
        // position 90 it would stay. A first report on an empty bar also counts as being at the
        // end. A shrinking end never moves the position here.
        return 1;
    }
    return 0;
}

// Multiplying before dividing keeps the integer result exact at label positions: 32 gives 30 and
// 64 gives 60.
uint32_t ScoreHistoryLabelSeconds(uint32_t x) { return x * 30 / 32; }

void ScoreHistoryLabelPositions(uint32_t offset, float width, Array<uint32_t>* out) {
    out->Clear();
    const uint32_t first = offset & ~31u;
    // The end is inclusive and one step beyond the width: offset 70 and width 100 give 64, 96,
    // 128, 160 and 192, so the partly scrolled right edge is covered.
    const uint32_t last = first + (width > 0 ? static_cast<uint32_t>(std::floor(width)) : 0) + 32;
    for (uint32_t x = first; x <= last; x += 32) out->Append(x);
}

void ScoreHistoryLabelText(uint32_t seconds, char16_t out[16]) {
    char buf[16];
    // 90 becomes 01:30 and 3725 becomes 1:02:05. Even the largest 32-bit value takes 13
    // characters, within the buffer.
    if (seconds < 3600)
        std::snprintf(buf, sizeof buf, "%02u:%02u", seconds / 60, seconds % 60);
    else
        std::snprintf(buf, sizeof buf, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    for (int i = 0; i < 16; ++i) {
        out[i] = static_cast<char16_t>(buf[i]);
        // Tested after the copy, so the terminator is written too.
        if (!buf[i]) break;
    }
}

uint32_t ScoreHistoryBuildCurve(const uint32_t* samples, uint32_t count, uint32_t offset,
                                float width, float height, Array<float>* xy,
                                Array<uint16_t>* indices) {
    xy->Clear();
    indices->Clear();
    // Two units per sample: offset 100 starts at sample 50.
    const uint32_t first = offset / 2;
    if (!samples || first >= count) return 0;
    const uint32_t fit = width > 0 ? static_cast<uint32_t>(std::floor(width)) : 0;
    // 21000 points make 3 * 21000 - 2 = 62998 vertices, which still fit the 16-bit indices.
    const uint32_t n = std::min({count - first, fit, 21000u});
    if (n < 2) return 0;
    std::vector<float> px(n), py(n);
    for (uint32_t j = 0; j < n; ++j) {
        px[j] = offset + j * SCORE_GRAPH_SAMPLE_STEP;
        py[j] = ScoreHistoryValueY(samples[first + j], height);
    }
    // Each segment's normal, 1.5 units long.
    std::vector<float> nx(n - 1), ny(n - 1);
    for (uint32_t s = 0; s + 1 < n; ++s) {
        const float dx = px[s + 1] - px[s], dy = py[s + 1] - py[s];
        const float len = std::sqrt(dx * dx + dy * dy);
        // Turning the direction (dx, dy) into (-dy, dx) points the normal upwards for a curve
        // running right, so adding it gives the upper edge and subtracting it the lower.
        nx[s] = -dy / len * kScoreHalfWidth;
        ny[s] = dx / len * kScoreHalfWidth;
    }
    auto put = [&](float x, float y) {
        xy->Append(x);
        xy->Append(y);
    };
    // Point j: the upper edge's end of the incoming segment and start of the
    // outgoing one (one vertex at the ends), then the lower edge's joint.
    std::vector<uint16_t> upIn(n), upOut(n), low(n);
    uint16_t v = 0;
    for (uint32_t j = 0; j < n; ++j) {
        // Segments a and b come into and leave point j. The end points have one segment, which
        // serves as both: with 5 points, the last has a = b = 3.
        const uint32_t a = j == 0 ? 0 : j - 1, b = j + 1 == n ? n - 2 : j;
        if (j > 0) {
            put(px[j] + nx[a], py[j] + ny[a]);
            upIn[j] = v++;
        }
        if (j + 1 < n) {
            put(px[j] + nx[b], py[j] + ny[b]);
            upOut[j] = v++;
        } else {
            upOut[j] = upIn[j];
        }
        // The first point has no incoming segment, so both names refer to its single upper vertex,
        // as they do at the last point.
        if (j == 0) upIn[j] = upOut[j];
        // The lower joint: the two offset edges meet at the mitre; nearly
        // straight joints, and sharp ones, take the averaged normal.
        float mx = (nx[a] + nx[b]) / 2, my = (ny[a] + ny[b]) / 2;
        const float riseA = j > 0 ? py[j] - py[j - 1] : 0,
                    riseB = j + 1 < n ? py[j + 1] - py[j] : 0;
        const float ml = std::sqrt(mx * mx + my * my);
        if (j > 0 && j + 1 < n && std::fabs(riseA - riseB) >= SCORE_GRAPH_SAMPLE_STEP &&
            ml > 0.5f) {
            // The averaged normal shortens as the bend sharpens, while the mitre lengthens. For a
            // 60 degree turn ml squared is 1.6875, so the scale is 2.25 / 1.6875 = 1.33. The cap
            // of 2 stops sharp bends from growing long spikes.
            const float scale = std::min(kScoreHalfWidth * kScoreHalfWidth / (ml * ml), 2.0f);
            mx *= scale;
            my *= scale;
        }
        put(px[j] - mx, py[j] - my);
        low[j] = v++;
    }
    for (uint32_t j = 0; j + 1 < n; ++j) {
        const uint16_t quad[6] = {upOut[j], low[j], upIn[j + 1], upIn[j + 1], low[j], low[j + 1]};
        indices->Append(quad, 6);
        // At inner points a triangle fills the wedge between the two upper vertices. The last
        // point has a single upper vertex and needs none.
        if (j + 1 < n - 1) {
            const uint16_t joint[3] = {upIn[j + 1], low[j + 1], upOut[j + 1]};
            indices->Append(joint, 3);
        }
    }
    // Three points give 2 + 3 + 2 = 7 vertices and 6 + 3 + 6 = 15 indices, which is 3 * 7 - 6.
    ASSERTMSG(indices->Count() == 3u * v - 6, "ScoreHistory: a curve of the wrong index count");
    return v;
}

uint32_t ScoreHistoryGraph(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            if (const auto* q = reinterpret_cast<const FrameClassInfo*>(w))
                if (q->style) *q->style |= 0x40;
            return 0;
        case SCORE_GRAPH_SET_VISIBLE: {
            auto* g = UiCtlInstanceGet<ScoreGraphInst>(msg);
            const auto* r = reinterpret_cast<const uint32_t*>(w);
            if (!r) return 0;
            ASSERTMSG(r[0] < g->teamCount, "ScoreHistory: a team index beyond the teams");
            // Addressed by enumeration index, not by team id. Render reads the flag directly, so
            // no rebuild is needed.
            g->visible[r[0]] = r[1] ? 1 : 0;
            return 0;
        }
        case SCORE_GRAPH_SET_MODE: {
            auto* g = UiCtlInstanceGet<ScoreGraphInst>(msg);
            g->mode = static_cast<uint32_t>(w) < kScoreChartModes ? static_cast<uint32_t>(w) : 2;
            g->dirty = 1;
            g->BuildLabels();
            return 0;
        }
        case SCORE_GRAPH_SET_OFFSET: {
            auto* g = UiCtlInstanceGet<ScoreGraphInst>(msg);
            // Cleared to an even value so that the left edge falls exactly on a sample: 71 becomes
            // 70.
            g->offset = static_cast<uint32_t>(w) & ~1u;
            g->dirty = 1;
            g->BuildLabels();
            return 0;
        }
        case SCORE_EVENT_HISTORY_RESET:
            UiCtlInstanceGet<ScoreGraphInst>(msg)->EnumerateTeams();
            return 0;
        case SCORE_EVENT_SAMPLE_ADDED: {
            auto* g = UiCtlInstanceGet<ScoreGraphInst>(msg);
            g->dirty = 1;
            // The event's word is used as the sample count. The graph does not scroll itself; the
            // parent decides whether to follow and sends an offset back.
            FrNotifyParent(msg->frameId, 6,
                           ScoreHistoryMaxOffset(static_cast<uint32_t>(w), g->size[0]), 0);
            return 0;
        }
    }
    return UiCtlInstanceProc<ScoreGraphInst>(msg, w, l);
}

uint32_t ScoreChartTop(FrameMsg* msg, FrWord w, FrWord l) {
    // Forwards a {team index, visible} pair to the graph, and does nothing if the graph does not
    // exist.
    if (msg->msgId == 64) {
        if (const FrameId g = FrGetChild(msg->frameId, SCORE_CHART_HISTORY))
            FrSendMsg(g, SCORE_GRAPH_SET_VISIBLE, w, l);
        return 0;
    }
    return UiCtlInstanceProc<ScoreChartInst>(msg, w, l);
}
