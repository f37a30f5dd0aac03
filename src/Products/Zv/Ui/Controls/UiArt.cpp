// Framed art: paint calls made while a content layer is repainted, and the
// frame procedures of the small button, the window buttons, the framed panel
// and the bullet mark. Every texture is an archive file named by its id.

#include "Products/Zv/Ui/Controls/UiArt.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrRect.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"

// Adds textured borders, bands and quads to a frame's content layers and answers the paint, margin
// and measure messages of four frame procedures. The drawing functions take a target layer from
// their caller, while the procedures react to messages and hand what they do not answer to
// FrDefProc. The small button and the window button keep their image lists in one static state:
// class start takes a list, part paints read one cell of it, class stop releases it. Painting
// before class start or after class stop therefore shows no image, and a second class start
// without a stop between is fatal.
UiArtFileName::UiArtFileName(uint32_t fileId) : text{} { FileMakeName(fileId, text); }

HFrameImageList UiArtLoadImageList(uint32_t format, uint32_t stageOp, uint32_t flags,
                                   const uint32_t (&cellSize)[2], const uint32_t (&textureSize)[2],
                                   uint32_t fileId, uint32_t count) {
    // The temporary file name lives until the end of this full expression, so its text is valid
    // for the whole call but must not be kept in a pointer past it.
    return FrImageListLoad(format, stageOp, flags, cellSize, textureSize,
                           UiArtFileName(fileId).text, count);
}

namespace {

// The class image lists of the small button and the window buttons.
struct ArtState {
    // Each set holds a single list, so painting reads index 0. The entry is 0 before class start,
    // after class stop and when the file could not be loaded.
    UiArtListSet<1> smallButton;
    UiArtListSet<1> windowButton;
};

// Built on the first call and shared by all frames of both button classes, so nothing that belongs
// to a single frame may be stored here.
ArtState& pState() {
    static ArtState s;
    return s;
}

// One cell of a class list over a part rectangle; nothing while the list is missing.
void pPaintCell(FrameId frame, HFrameImageList list, uint32_t cell, const FramePaintRectMsg* m) {
    // The rectangle, layer and item slot come from the paint request unchanged; the caller chooses
    // just the list and the cell.
    if (list) FrContentAddImage(frame, m->rect, list, cell, m->layer, m->outItem);
}

// Writes through l, which must point at a FrameRect. With zero margins the buttons' art can use
// the whole frame.
void pNoMargins(FrWord l) {
    ASSERTMSG(l != 0, "UiArt: null margins");
    *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 0, 0, 0};
}

}  // namespace

void UiArtDrawHighlight(FrameId frame, const float rect[4], uint32_t layer, uint32_t first,
                        uint32_t second, HFrModel* out) {
    // Cleared before the early return, so a caller that passed out reads null when nothing is
    // drawn instead of a stale handle.
    if (out) *out = nullptr;
    if (!first && !second) return;
    // The border lies two units outside the given rectangle on all four sides: {10, 20, 110, 40}
    // becomes {8, 18, 112, 42}.
    const float r[4] = {rect[0] - 2, rect[1] - 2, rect[2] + 2, rect[3] + 2};
    // Three textures cover the flag combinations. Both flags set has its own file and is not drawn
    // as two borders over each other.
    const uint32_t file = first && second ? UI_ART_FILE_HIGHLIGHT_BOTH
                          : first         ? UI_ART_FILE_HIGHLIGHT_FIRST
                                          : UI_ART_FILE_HIGHLIGHT_SECOND;
    const uint32_t tex[2] = {16, 16};
    FrContentAddBorderThirds(frame, r, UiArtFileName(file).text, tex, 7, 0, layer, out);
}

void UiArtDrawTitleBand(FrameId frame, const float size[2], uint32_t layer) {
    // The band starts at the frame's origin and takes its width from size[0]. Its height is fixed
    // at 64, the height of the texture, so the art stretches sideways only.
    const float r[4] = {0, 0, size[0], 64};
    const uint32_t tex[2] = {256, 64}, origin[2] = {0, 0}, texels[2] = {256, 64};
    FrContentAddTexture(frame, r, UiArtFileName(UI_ART_FILE_TITLE_BAND).text, tex, origin, texels,
                        7, 18, layer, nullptr);
}

// Builds a three-piece strip as a model of its own, 128 units high along the top of the area. The
// right piece runs the texture columns backwards, which makes it a mirror image of the left one,
// and the middle repeats the single column u across its width.
void UiArtDrawBanner(FrameId frame, const float size[2], uint32_t layer) {
    const float w = size[0], h = size[1];
    HGrTexture texture = GrTextureCreateFromFile(UiArtFileName(UI_ART_FILE_BANNER).text, 32);
    const uint32_t op = 7, word = 18;
    HGrMaterial material = GrMatCreate(1, &texture, &op, &word, nullptr, nullptr, 0x3E0, 0);
    // Nothing below uses the texture directly, so this function's handle is closed here, ahead of
    // the early return further down.
    HandleCloseSafe(texture);

    // Edge pieces run the texture to column U; narrower than 768 there is no middle.
    float edge = 384, u = 0.75f;
    // True for widths under 768. Both edge pieces then take half the width, so x1 equals x2 and
    // the middle quad has no area: at w = 600 both are 300. At w = 1000 they are 384 and 616, with
    // a middle of 232.
    if (w - 384 < 384) {
        edge = w * 0.5f;
        u = edge * 0.0026041667f;
    }
    const float x0 = FrSnapToGrid(0), x3 = FrSnapToGrid(w);
    const float top = FrSnapToGrid(h), bottom = FrSnapToGrid(h - 128);
    const float x1 = edge, x2 = w - edge;
    // The rows run from 1/256 to 255/256, one texel inside the 256-row range, which keeps
    // filtering away from the texture's outer edge.
    const float vTop = 1.0f / 256, vBottom = 255.0f / 256;
    const float vertices[8 * 5] = {
        x0, top, 0, 1.0f / 1024, vTop, x0, bottom, 0, 1.0f / 1024, vBottom,
        x1, top, 0, u,           vTop, x1, bottom, 0, u,           vBottom,
        x2, top, 0, u,           vTop, x2, bottom, 0, u,           vBottom,
        x3, top, 0, 0,           vTop, x3, bottom, 0, 0,           vBottom,
    };
    // Vertices come in top and bottom pairs from left to right, so quad k uses vertices 2k to 2k +
    // 3 as two triangles. Changing the vertex order means changing this table too.
    const uint16_t indices[18] = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 4, 6, 7, 4, 7, 5};
    HGrGeoset geoset = GrGeosetCreate(8, GR_FVF_POSITION | GR_FVF_TEX0, vertices, 18, indices, 0);
    HGrModel model = nullptr;
    // A failed geoset or material leaves model null. Both handles are closed on either path before
    // the function returns.
    if (geoset && material) model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    HandleCloseSafe(geoset);
    HandleCloseSafe(material);
    if (!model) return;
    // The model's transform is set while the world stack holds identity, so a transform left there
    // by earlier work does not enter it. The pop puts the caller's state back.
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrModelSetTransform(model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    FrContentAddItems(frame, 1, &model, layer);
    // Releases this function's own handle once the model has been added to the frame's layer.
    HandleClose(model);
}

// Builds four vertices of 3 + 2n floats each, a position followed by n coordinate pairs; with n =
// 2 that is 7 floats per vertex and 28 in all. texSize and texOrigin must both hold at least n
// entries.
HGrGeoset UiArtMakeQuadGeoset(const float size[2], uint32_t n, const float (*texSize)[2],
                              const float (*texOrigin)[2]) {
    ASSERTMSG(n >= 1 && n <= 8, "UiArt: texture set count");
    const float w = size[0], h = size[1];
    // Top left, top right, bottom left, bottom right, with y growing upwards. The reach table
    // below uses the same order, and its second coordinate grows downwards, so the top corners get
    // the set's origin.
    const float corners[4][2] = {{0, h}, {w, h}, {0, 0}, {w, 0}};
    // Texture offsets of the corners in units of the set's size.
    const float reach[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    Array<float> vertices;
    for (uint32_t v = 0; v < 4; ++v) {
        vertices.Append(corners[v][0]);
        vertices.Append(corners[v][1]);
        vertices.Append(0.0f);
        for (uint32_t i = 0; i < n; ++i) {
            // A set with origin 0.25 and size 0.5 runs from 0.25 at the left corners to 0.75 at
            // the right ones.
            vertices.Append(texOrigin[i][0] + reach[v][0] * texSize[i][0]);
            vertices.Append(texOrigin[i][1] + reach[v][1] * texSize[i][1]);
        }
    }
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    // Sets bit 0 for the position and n bits from bit 8 upwards for the coordinate sets: n = 1
    // gives 0x101, n = 2 gives 0x301. It has to agree with the number of pairs appended above.
    const GrFvfCode format = (256u << n) - 255u;
    HGrGeoset geoset = GrGeosetCreate(4, format, vertices.Data(), 6, indices, 0);
    vertices.Free();
    return geoset;
}

uint32_t UiArtSmallButton(FrameMsg* msg, FrWord w, FrWord l) {
    ArtState& s = pState();
    switch (msg->msgId) {
        case FR_MSG_PAINT_RECT: {
            const auto* m = reinterpret_cast<const FramePaintRectMsg*>(w);
            // Parts other than 0 are left to FrDefProc.
            if (m->partCode != 0) break;
            const FrameId f = msg->frameId;
            // Cell 2 is the disabled picture and wins over hover and the two control queries. An
            // enabled button shows cell 0 at rest and cell 1 when at least one of the three holds.
            uint32_t cell = 2;
            if (FrIsEnabled(f)) {
                const bool resting = !FrIsMouseOver(f) && !CtlQuery66(f) && !CtlQuery67(f);
                cell = resting ? 0 : 1;
            }
            pPaintCell(f, s.smallButton[0], cell, m);
            return 0;
        }
        case FR_MSG_CLASS_START:
            // Three cells of 32 by 16, matching the cells 0 to 2 chosen in the paint case. The
            // second argument makes a take fatal while the list is still held.
            s.smallButton.Take({{19, 7, 0, {32, 16}, {64, 32}, UI_ART_FILE_SMALL_BUTTON, 3}},
                               "UiArtSmallButton: image list loaded twice");
            break;
        case FR_MSG_CLASS_STOP:
            s.smallButton.Release();
            break;
        case FR_MSG_GET_MARGINS:
            pNoMargins(l);
            return 0;
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            // The size of one image cell, so the art fits its natural size without scaling.
            m->size[0] = 32;
            m->size[1] = 16;
            return 0;
        }
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiArtWindowButton(FrameMsg* msg, FrWord w, FrWord l) {
    ArtState& s = pState();
    switch (msg->msgId) {
        case FR_MSG_PAINT_RECT: {
            const auto* m = reinterpret_cast<const FramePaintRectMsg*>(w);
            if (m->partCode != 0) break;
            const FrameId f = msg->frameId;
            // The cells form pairs: 0 and 1 for a button with neither style, 2 and 3 for restore,
            // 4 and 5 for minimise. Minimise is tested first and wins if both styles are set.
            uint32_t cell = 0;
            if (FrTestStyle(f, UI_ART_WINDOW_BUTTON_MIN))
                cell = 4;
            else if (FrTestStyle(f, UI_ART_WINDOW_BUTTON_RESTORE))
                cell = 2;
            // Moves to the second picture of the pair, so a restore button goes from cell 2 to 3.
            // The highest result is 5, the last of the six cells loaded at class start.
            if (CtlQuery67(f)) ++cell;
            pPaintCell(f, s.windowButton[0], cell, m);
            return 0;
        }
        // Names CtlBtnProc as the procedure below this one, which supplies the button behaviour
        // that is not answered here.
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlBtnProc;
            break;
        case FR_MSG_CLASS_START:
            s.windowButton.Take({{17, 7, 18, {21, 21}, {128, 32}, UI_ART_FILE_WINDOW_BUTTON, 6}},
                                "UiArtWindowButton: image list loaded twice");
            break;
        case FR_MSG_CLASS_STOP:
            s.windowButton.Release();
            break;
        case FR_MSG_GET_MARGINS:
            pNoMargins(l);
            return 0;
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiArtPanel(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            // Bit 0 stands for layer 0, the layer the border is added to. Drawing it in passes for
            // other layers would add it again.
            if (p->layerMask & 1u) {
                const uint32_t tex[2] = {128, 128};
                FrContentAddBorderThirds(msg->frameId, p->frameRect,
                                         UiArtFileName(UI_ART_FILE_PANEL).text, tex, 7, 0, 0,
                                         nullptr);
            }
            break;
        }
        case FR_MSG_GET_MARGINS:
            ASSERTMSG(l != 0, "UiArtPanel: null margins");
            *reinterpret_cast<FrameRect*>(l) = FrameRect{8, 14, 16, 10};
            return 0;
        // Answered without touching the message's result and without asking FrDefProc.
        case FR_MSG_HIT_TEST:
            return 0;
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiArtBullet(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT) {
        const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
        if (p->layerMask & 1u) {
            const float* r = p->frameRect;
            // A square of 16 by 16 directly left of the frame, reaching 4 units above its top: the
            // frame {20, 0, 120, 30} gets its mark at {4, 18, 20, 34}. The frame's own content
            // needs no indent for it.
            const float mark[4] = {r[0] - 16, r[3] - 12, r[0], r[3] + 4};
            const uint32_t tex[2] = {16, 16}, origin[2] = {0, 0};
            FrContentAddTexture(msg->frameId, mark, UiArtFileName(UI_ART_FILE_BULLET).text, tex,
                                origin, tex, 4, 0, 0, nullptr);
        }
    }
    return FrDefProc(msg, w, l);
}
