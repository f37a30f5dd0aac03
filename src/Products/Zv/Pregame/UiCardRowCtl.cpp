/*
 * Shows the card carousel in a frame: the row computes motion and choice, and this control turns
 * its results into models, captions, sounds and parent notices. Creation sets up the row, builds
 * the glow materials and subscribes to updates; class messages then add cards and captions, each
 * card holding one index across the row, the models and the captions. An update moves the row and
 * then places the drawn cards' models, and a later render draws them through the row's camera. The
 * row calls back through CUiCardRowHost for ray hits, notices and sounds. Caption text makes a
 * round trip through the text decoder and can only be laid out once a layout has given a real
 * size.
 */
#include "Products/Zv/Pregame/UiCardRowCtl.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrRay.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Products/Zv/Pregame/UiCardMesh.h"
#include "Products/Zv/Ui/UiStart.h"

namespace {

constexpr float kEyeDistance = 1.3032253f;
constexpr float kNear = 100.0f;
constexpr float kHalfPi = 1.5707963f;
constexpr uint32_t kMaterialFlags = 0x380;
// The card frame's and the glow's materials.
constexpr uint32_t kCardMaterialFlags = 384;
constexpr uint32_t kFrameBlend = 1, kGlowBlend = 15;
constexpr uint32_t kNoTransform = 0xFFFFFFFFu;

// Any of the three handles may be null: a card added without a material has no face, and a frame
// or glow that could not be built is left out. Placing and drawing therefore test each one.
struct CardModels {
    HGrModel face;
    HGrModel frame;  // a clone of the shared card frame
    HGrModel glow;   // two rings around the picture while the card is selected
};

// A card's caption: its encoded text, then once decoded the decoded text,
// and the models laid out from it.
struct Caption {
    // Both strings live in one buffer, each with its own terminator. The encoded "AB" takes 3
    // units, so decodedStart is 3; after "Hello" is decoded the size is 9 and the decoded length
    // is 9 - 3 - 1 = 5.
    std::u16string text;  // encoded, then decoded from decodedStart on
    // The value npos means that no decoded text is held, which keeps LayoutCaption from building
    // anything.
    size_t decodedStart = std::u16string::npos;
    uint32_t vertical = 0;
    std::vector<HGrModel> models;
    std::vector<std::array<float, 4>> glyphRects;  // stacked captions: one per model
    Vector3 offset{};
};

// Drops what is on show but keeps the text, so the caption can be laid out again from it.
void pCloseModels(Caption& c) {
    for (HGrModel& m : c.models) HandleCloseSafe(m);
    c.models.clear();
    c.glyphRects.clear();
}

// The card frame is built once and shared by every card in the process.
struct SharedFrame {
    HGrModel model = nullptr;
    // Counts cards, not successful clones: it rises even when the build failed, so each Add is
    // matched by one release in Clear.
    uint32_t cards = 0;
};
SharedFrame& pShared() {
    static SharedFrame s;
    return s;
}

HGrTexture pTextureFromFile(uint32_t file, uint32_t flags) {
    char16_t name[8];
    FileMakeName(file, name);
    HGrTexture t = GrTextureCreateFromFile(name, flags);
    if (!t) LogPrintfA(kLogError, "UiCardSelect: picture file %u missing", file);
    return t;
}

// The frame: the bevelled mesh over the card texture, lit by the radial
// texture in a second stage.
HGrModel pBuildFrame() {
    // The mesh has four bones, one for each corner. Place puts them at the corners of the card's
    // picture, which is how one shared mesh fits cards of different sizes.
    HGrTexture textures[2] = {pTextureFromFile(UI_CARDSEL_FRAME_FILE, 0), nullptr};
    uint32_t texels[UI_CARD_RADIAL_SIDE * UI_CARD_RADIAL_SIDE];
    for (uint32_t y = 0; y < UI_CARD_RADIAL_SIDE; ++y)
        for (uint32_t x = 0; x < UI_CARD_RADIAL_SIDE; ++x)
            texels[y * UI_CARD_RADIAL_SIDE + x] = UiCardSelectRadialTexel(x, y);
    const uint32_t side[2] = {UI_CARD_RADIAL_SIDE, UI_CARD_RADIAL_SIDE};
    // The block is a table of level pointers.
    uint8_t* levels[2] = {reinterpret_cast<uint8_t*>(texels), nullptr};
    textures[1] = GrTextureCreate(levels, IMG_FORMAT_ARGB8888, side, 1, 16);
    HGrModel model = nullptr;
    if (textures[0] && textures[1]) {
        const uint32_t ops[2] = {0, 3}, words[2] = {100, 3584};
        // The first stage has no texture transform; the second uses transform 0, which Place sets
        // on the frame with GrModelSetTexTransform. The two indices have to stay in step.
        const uint32_t uvSets[2] = {0, uint32_t(-3)}, transforms[2] = {kNoTransform, 0};
        HGrMaterial material = GrMatCreate(2, textures, ops, words, uvSets, transforms,
                                           kCardMaterialFlags, kFrameBlend);
        Array<CardVertex> vertices;
        Array<uint16_t> indices;
        UiCardSelectFrameMesh(&vertices, &indices);
        const uint32_t bones[4] = {0, 1, 2, 3};
        HGrGeoset geoset = GrGeosetCreateEx(
            vertices.Count(), GR_FVF_POSITION | GR_FVF_MATRIX_INDEX | GR_FVF_NORMAL | GR_FVF_TEX0,
            vertices.Data(), indices.Count(), indices.Data(), 4, nullptr, 4, bones, 0);
        if (geoset && material) model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
        if (!model) LogPrintfA(kLogError, "UiCardSelect: the card frame could not be built");
        // The local handles are closed on success and on failure alike; after this only the
        // returned model is handed on.
        HandleCloseSafe(geoset);
        HandleCloseSafe(material);
        vertices.Free();
        indices.Free();
    }
    HandleCloseSafe(textures[0]);
    HandleCloseSafe(textures[1]);
    return model;
}

// Builds the shared model for the first card and gives out clones, since each card needs its own
// bone transforms. If the build fails, later cards get null without another try until the count
// has gone back to 0.
HGrModel pFrameAcquire() {
    SharedFrame& s = pShared();
    if (s.cards == 0) s.model = pBuildFrame();
    ++s.cards;
    return s.model ? GrModelClone(s.model) : nullptr;
}
// Called once per card, after its clone is closed. The shared model goes with the last card of the
// process, not with the last card of one control.
void pFrameRelease() {
    SharedFrame& s = pShared();
    ASSERTMSG(s.cards > 0, "UiCardSelect: a card destroyed with none counted");
    if (--s.cards == 0) HandleCloseSafe(s.model);
}

// row.cards, models and captions run in parallel: Add appends to all three and Clear empties all
// three, so one index serves for them all. Code that changes one of them alone would pair cards
// with the wrong pictures or text.
struct CUiCardSelect : public CUiCardRowHost {
    FrameId frame = 0;
    UiCardRow row{};
    uint32_t ready = 0;
    Array<CardModels> models;
    std::vector<Caption> captions;  // one per card
    // The caption box's width and height in text units, and below it the factors from text units
    // to card units. Both come from LayoutCaptions and mean nothing while textReady is 0.
    float textBox[2] = {};
    float textToWorld[2] = {};
    uint32_t textReady = 0;  // a layout with a real size has set the caption box
    HGrMaterial glowMaterials[2] = {};
    float inner[4] = {};  // left, bottom, right, top (y up)
    // Borrowed handles, refilled by each Render; the member only saves allocating the list again
    // for every frame.
    Array<HGrModel> drawList;

    static void ClassQuery(FrameClassInfo* info) {
        // Mouse positions come normalised to -1..1 across the control.
        if (info && info->style) *info->style |= 64;
    }

    ~CUiCardSelect() {
        // The subscriptions exist only if OnCreate succeeded, which ready records.
        if (ready && FrIsValid(frame)) {
            FrUnsubscribe(frame, FR_MSG_UPDATE);
            FrUnsubscribe(frame, FR_MSG_RENDER);
            FrUnsubscribe(frame, FR_MSG_LOCALE_CHANGED);
        }
        // Must run before UiCardRowShutdown because it still clears the row, and it also gives
        // back the shared frame's card counts.
        Clear();
        models.Free();
        drawList.Free();
        for (HGrMaterial& m : glowMaterials) HandleCloseSafe(m);
        UiCardRowShutdown(&row);
    }

    // ---- What the row asks of the control ----

    uint32_t CardHit(uint32_t index, float x, float y) override {
        // The bound covers a row index with no models behind it, and a card without a face can
        // never be hit.
        if (index >= models.Count() || !models[index].face) return 0;
        PushCamera();
        Vector3 origin{}, direction{};
        // The pointer's y grows downward while the camera's grows upward, hence the minus sign: a
        // pointer at y = -1, the top edge, is unprojected at +1. Both calls need the camera that
        // PushCamera has just set.
        GrTransUnproject(&origin, 0, x, -y);
        GrTransUnprojectDir(&direction, x, -y);
        GrModelSetCamera(models[index].face);
        float distance = INFINITY;
        const uint32_t hit =
            GrModelIntersectRay(models[index].face, &origin, &direction, 0.01f, &distance, 0);
        PopCamera();
        return hit;
    }
    // The disabled notice passes the index itself as the message word. Other codes pass the
    // address of a two-word record on the stack, valid only during the call, and its first word is
    // copied back so that the row sees the parent's change.
    void CardNotify(uint32_t code, uint32_t* word, uint32_t index) override {
        if (code == UI_CARD_NOTIFY_DISABLED) {
            FrNotifyParent(frame, code, index, 0);
            return;
        }
        uint32_t record[2] = {*word, index};
        FrNotifyParent(frame, code, reinterpret_cast<FrWord>(record), 0);
        *word = record[0];
    }
    void CardSound(uint32_t soundId) override {
        char16_t name[8];
        FileMakeName(soundId, name);
        UiSoundPlay(name, 0);
    }

    // ---- Camera ----

    void PushCamera() {
        // Both stacks are pushed here and popped in PopCamera, so the two calls must be paired on
        // every path. The eye sits on the negative z axis, looking at the origin with y up.
        GrTransPush(0);
        GrTransPush(1);
        GrTransIdentity(1);
        const Vector3 eye{0, 0, -kEyeDistance}, target{0, 0, 0}, up{0, 1, 0};
        GrTransLookAt(1, &eye, &target, &up);
        GrTransIdentity(0);
        const float w = row.viewSize[0], h = row.viewSize[1];
        const float t = std::tan(row.fovX * 0.5f) * kNear;
        // The window's height follows the frame's shape: a frame of 1000 by 500 gives th = t / 2.
        // A zero or non-finite size falls back to a square window instead of dividing by zero.
        const float th = (w > 0 && h > 0 && std::isfinite(w / h)) ? t * h / w : t;
        const float window[4] = {-t, -th, t, th};
        GrTransPerspective(0, window, kNear);
    }
    void PopCamera() {
        GrTransPop(1, 1);
        GrTransPop(0, 1);
    }

    // ---- Cards ----

    HGrModel BuildGlow() const {
        // Without both materials the card simply has no glow; this happens when the glow picture
        // is missing.
        if (!glowMaterials[0] || !glowMaterials[1]) return nullptr;
        HGrGeoset rings[2] = {};
        for (uint32_t part = 0; part < 2; ++part) {
            CardQuadVertex v[UI_CARD_GLOW_VERTICES];
            UiCardSelectGlowRing(inner, part, v);
            rings[part] = GrGeosetCreate(UI_CARD_GLOW_VERTICES, GR_FVF_POSITION | GR_FVF_TEX0, v,
                                         UI_CARD_GLOW_INDICES, kUiCardGlowIndices, 0);
        }
        HGrModel glow = rings[0] && rings[1]
                            ? GrModelCreate(2, rings, glowMaterials, nullptr, nullptr)
                            : nullptr;
        HandleCloseSafe(rings[0]);
        HandleCloseSafe(rings[1]);
        return glow;
    }

    // The picture quad over the card's rectangle with the card's texture rectangle.
    HGrModel BuildFace(const UiCardSelectAdd* a) const {
        // The material belongs to the caller and is not closed here; only the quad made in this
        // method is.
        if (!a->face) return nullptr;
        CardQuadVertex v[UI_CARD_FACE_VERTICES];
        const float uv[4] = {a->uMin, a->vMin, a->uMax, a->vMax};
        UiCardSelectFaceQuad(inner, uv, v);
        HGrGeoset quad = GrGeosetCreate(UI_CARD_FACE_VERTICES, GR_FVF_POSITION | GR_FVF_TEX0, v,
                                        UI_CARD_FACE_INDICES, kUiCardFaceIndices, 0);
        if (!quad) return nullptr;
        HGrMaterial material = a->face;
        HGrModel face = GrModelCreate(1, &quad, &material, nullptr, nullptr);
        HandleCloseSafe(quad);
        return face;
    }

    // The record is read only during the call. The models are built before the row learns of the
    // card, so the card's index already has its entries in models and captions when UiCardRowAdd
    // runs.
    void Add(const UiCardSelectAdd* a) {
        ASSERTMSG(a != nullptr, "UiCardSelect: no card record");
        CardModels m{};
        m.face = BuildFace(a);
        m.frame = pFrameAcquire();
        m.glow = BuildGlow();
        models.Append(m);
        captions.emplace_back();
        UiCardRowAdd(&row, a->enabled);
    }

    // pFrameRelease runs for each card even if its clone is null, matching the count pFrameAcquire
    // took. The clones are closed first, so the shared model outlives them.
    void Clear() {
        for (CardModels& m : models) {
            HandleCloseSafe(m.face);
            HandleCloseSafe(m.frame);
            HandleCloseSafe(m.glow);
            pFrameRelease();
        }
        for (Caption& c : captions) pCloseModels(c);
        captions.clear();
        models.Clear();
        UiCardRowClear(&row);
    }

    // ---- Captions ----

    static uint32_t How(const Caption& c) {
        // Worked out from the current language at each use rather than stored, so a language
        // change affects placement at once, even before the text has been decoded and laid out
        // again.
        if (!c.vertical) return UI_CARD_CAPTION_ACROSS;
        return TextGetLanguage() == UI_CARD_STACKED_LANGUAGE ? UI_CARD_CAPTION_STACKED
                                                             : UI_CARD_CAPTION_TURNED;
    }

    // An empty or null text takes the caption off immediately. Otherwise the old models stay on
    // show until the new text has been decoded and laid out.
    void SetCaption(const UiCardSelectCaption* s) {
        ASSERTMSG(s && s->index < captions.size(), "UiCardSelect: card index out of range");
        Caption& c = captions[s->index];
        c.decodedStart = std::u16string::npos;
        c.text.clear();
        if (!s->text || !s->text[0]) {
            // No caption: nothing to decode.
            pCloseModels(c);
            return;
        }
        c.text.assign(s->text);
        c.text.push_back(0);
        c.vertical = s->flags & 1u;
        row.cards[s->index].flags = (row.cards[s->index].flags & ~UI_CARD_VERTICAL) |
                                    (c.vertical ? uint32_t(UI_CARD_VERTICAL) : 0u);
        // The card's index goes along as the request's word and returns in the decoded message,
        // which is how OnDecoded finds the caption. The state is complete before the request is
        // made.
        FrRequestText(frame, c.text.c_str(), s->index);
    }

    void OnDecoded(const FrTextDecodedMsg* d) {
        if (!d || d->word >= captions.size()) return;
        Caption& c = captions[d->word];
        if (c.text.empty()) return;  // the caption was taken away meanwhile
        // A repeated reply replaces the earlier decoded text instead of growing the buffer:
        // cutting at decodedStart leaves just the encoded part and its terminator.
        if (c.decodedStart != std::u16string::npos) c.text.resize(c.decodedStart);
        c.decodedStart = c.text.size();
        c.text.append(d->text ? d->text : u"");
        c.text.push_back(0);
        LayoutCaption(d->word);
    }

    // Cuts the buffer back to the encoded text, which does not depend on the language, and asks
    // for it to be decoded again. The models already built stay until the reply comes.
    void OnLocale() {
        for (uint32_t i = 0; i < captions.size(); ++i) {
            Caption& c = captions[i];
            if (c.text.empty()) continue;
            if (c.decodedStart != std::u16string::npos) c.text.resize(c.decodedStart);
            c.decodedStart = std::u16string::npos;
            FrRequestText(frame, c.text.c_str(), i);
        }
    }

    // Builds the caption's models in the caption box: grey on a disabled card.
    void LayoutCaption(uint32_t index) {
        Caption& c = captions[index];
        // Text and size may arrive in either order. If the text comes first, LayoutCaptions builds
        // it later; if the size comes first, OnDecoded does.
        if (!textReady || c.decodedStart == std::u16string::npos) return;
        const uint32_t colour =
            (row.cards[index].flags & UI_CARD_ENABLED) ? 0xFFFFFFFFu : 0xFFA0A0A0u;
        const char16_t* text = c.text.c_str() + c.decodedStart;
        const uint32_t length = uint32_t(c.text.size() - c.decodedStart - 1);
        const uint32_t how = How(c);
        // Vertical captions are laid out in a box with its sides exchanged: a text box of 80 by
        // 120 becomes 120 by 80, so that a turned run has the card's long side to fill.
        const float box[4] = {0, 0, how == UI_CARD_CAPTION_ACROSS ? textBox[0] : textBox[1],
                              how == UI_CARD_CAPTION_ACROSS ? textBox[1] : textBox[0]};
        Array<HFrModel> built;
        std::vector<std::array<float, 4>> rects;
        auto build = [&](const char16_t* t, uint32_t n) {
            float bounds[4] = {};
            FrTextRecord rec{FR_TEXT_REC_BOUNDS, bounds, nullptr, nullptr, nullptr};
            const uint32_t before = built.Count();
            FrBuildText(frame, t, n, box, FR_TEXT_CENTER, FR_TEXT_FRAME_STYLE, 64, colour, &rec,
                        &built);
            // The bounds are stored once for each model the call added, not once for each call, so
            // the rectangles stay parallel to the models even if a character yields none or
            // several.
            for (uint32_t k = before; k < built.Count(); ++k)
                rects.push_back({bounds[0], bounds[1], bounds[2], bounds[3]});
        };
        if (how == UI_CARD_CAPTION_STACKED) {
            for (uint32_t k = 0; k < length; ++k) build(text + k, 1);
        } else if (length > 0) {
            build(text, length);
        }
        // The old models are closed only after the new ones are built. This also empties
        // glyphRects, so it has to come before the new rectangles are stored.
        pCloseModels(c);
        c.offset =
            UiCardRowCaptionOffset(textBox, reinterpret_cast<const float(*)[4]>(rects.data()),
                                   uint32_t(rects.size()), how);
        // Ownership of the handles passes to the caption, and pCloseModels closes them later;
        // freeing the array below gives up only its storage.
        for (HFrModel m : built) c.models.push_back(m);
        if (how == UI_CARD_CAPTION_STACKED) c.glyphRects = rects;
        built.Free();
    }

    void LayoutCaptions() {
        float box[4];
        // A layout without a real size leaves the old models and scales untouched but stops new
        // captions from being built until a usable size arrives.
        textReady = UiCardRowCaptionBox(&row, box);
        if (!textReady) return;
        textBox[0] = box[0], textBox[1] = box[1];
        textToWorld[0] = box[2], textToWorld[1] = box[3];
        for (uint32_t i = 0; i < captions.size(); ++i) LayoutCaption(i);
    }

    // The caption's models over the card: scaled to card units, then turned,
    // stacked downward or placed across as the caption runs.
    void PlaceCaption(const Caption& c) {
        if (c.models.empty()) return;
        GrTransPush(GR_STACK_WORLD);
        const Vector3 scale{textToWorld[0], textToWorld[1], 1};
        // The scale comes first so that the offsets and glyph heights applied after it can stay in
        // text units.
        GrTransScale3(GR_STACK_WORLD, &scale);
        const uint32_t how = How(c);
        if (how == UI_CARD_CAPTION_STACKED) {
            GrTransTranslate(GR_STACK_WORLD, &c.offset);
            if (!c.glyphRects.empty()) {
                const Vector3 half{(c.glyphRects[0][2] - c.glyphRects[0][0]) * 0.5f, 0, 0};
                GrTransTranslate(GR_STACK_WORLD, &half);
            }
            for (size_t k = 0; k < c.models.size(); ++k) {
                // The moves add up, since the stack is not popped between characters: heights of
                // 10 and 12 place the first at -10 and the second at -22 below the offset. The
                // bound matters when the language has just changed and the models were laid out
                // without glyph rectangles.
                const float h =
                    k < c.glyphRects.size() ? c.glyphRects[k][3] - c.glyphRects[k][1] : 0.0f;
                const Vector3 down{0, -h, 0};
                GrTransTranslate(GR_STACK_WORLD, &down);
                GrModelSetTransform(c.models[k], 0);
            }
        } else {
            if (how == UI_CARD_CAPTION_TURNED) {
                const Vector3 zAxis{0, 0, 1};
                // The turn precedes the offset, so the offset is measured along the turned
                // caption's axes.
                GrTransRotate(GR_STACK_WORLD, &zAxis, -kHalfPi);
            }
            GrTransTranslate(GR_STACK_WORLD, &c.offset);
            for (HGrModel m : c.models) GrModelSetTransform(m, 0);
        }
        GrTransPop(GR_STACK_WORLD, 1);
    }

    // Places every drawn card's models: the path's frame at the card, the
    // flip about x; the frame's four corners at the picture's corners, all
    // grown by the card's zoom; the glow's texture moving along the ring.
    void Place() {
        for (uint32_t i = 0; i < models.Count(); ++i) {
            const UiCardRowCard& c = row.cards[i];
            // Render applies the same test. A skipped card keeps old transforms, so drawing it
            // would show it where it last stood.
            if (!(c.flags & UI_CARD_DRAWN)) continue;
            const Vector3 T = c.tangent;
            // N is the horizontal direction across the path and U = N x T completes the card's
            // axes. For T = (1, 0, 0) this gives N = (0, 0, 1) and U = (0, 1, 0), a card facing
            // straight along z. A path direction with almost no horizontal part is not divided by
            // its tiny length.
            Vector3 N{-T.z, 0, T.x};
            const float len = std::sqrt(N.x * N.x + N.z * N.z);
            if (len > 1e-6f) N.x /= len, N.z /= len;
            const Vector3 U{N.y * T.z - N.z * T.y, N.z * T.x - N.x * T.z, N.x * T.y - N.y * T.x};
            const Vector3& P = c.position;
            const float r0[4] = {T.x, U.x, N.x, P.x}, r1[4] = {T.y, U.y, N.y, P.y},
                        r2[4] = {T.z, U.z, N.z, P.z};
            const CardModels& m = models[i];
            GrTransPush(GR_STACK_WORLD);
            GrTransIdentity(GR_STACK_WORLD);
            GrTransMultiply(GR_STACK_WORLD, r0, r1, r2);
            const Vector3 xAxis{1, 0, 0};
            // A flip of 0 gives -90 degrees, the card lying flat; 0.5 gives -45 degrees and 1
            // gives no turn, the card upright.
            GrTransRotate(GR_STACK_WORLD, &xAxis, c.flip.value * kHalfPi - kHalfPi);
            if (m.frame) {
                // -1..1 to 0..1 with v reversed.
                GrTransPush(GR_STACK_TEXTURE);
                GrTransIdentity(GR_STACK_TEXTURE);
                // The scale acts on the coordinate before the shift: (-1, 1) becomes (0, 0) and
                // (1, -1) becomes (1, 1).
                const Vector3 half{0.5f, 0.5f, 0}, flip{0.5f, -0.5f, 1};
                GrTransTranslate(GR_STACK_TEXTURE, &half);
                GrTransScale3(GR_STACK_TEXTURE, &flip);
                GrModelSetTexTransform(m.frame, 0);
                GrTransPop(GR_STACK_TEXTURE, 1);
                GrTransPush(GR_STACK_WORLD);
                // This zoom is confined to the frame's own push and pop. The face, caption and
                // glow get theirs from the scale further down, and without the pop they would be
                // zoomed twice.
                GrTransScale(GR_STACK_WORLD, c.zoom.value);
                const float k = UI_CARD_CORNER;
                // Bones 0 to 3 are top left, top right, bottom left and bottom right, each moved
                // inward by the corner size. The order has to agree with the bone indices in the
                // frame mesh.
                const Vector3 corners[4] = {{inner[0] + k, inner[3] - k, 0},
                                            {inner[2] - k, inner[3] - k, 0},
                                            {inner[0] + k, inner[1] + k, 0},
                                            {inner[2] - k, inner[1] + k, 0}};
                for (uint32_t bone = 0; bone < 4; ++bone) {
                    GrTransPush(GR_STACK_WORLD);
                    GrTransTranslate(GR_STACK_WORLD, &corners[bone]);
                    GrModelSetTransform(m.frame, bone);
                    GrTransPop(GR_STACK_WORLD, 1);
                }
                GrTransPop(GR_STACK_WORLD, 1);
            }
            GrTransScale(GR_STACK_WORLD, c.zoom.value);
            if (m.face) GrModelSetTransform(m.face, 0);
            if (i < captions.size()) PlaceCaption(captions[i]);
            // The glow is placed on any drawn card that has one, selected or not, so a selection
            // made between an update and the next render finds its glow already in position.
            if (m.glow) {
                GrModelSetTransform(m.glow, 0);
                GrTransPush(GR_STACK_TEXTURE);
                GrTransIdentity(GR_STACK_TEXTURE);
                const Vector3 along{-c.glowPhase, 0, 0};
                GrTransTranslate(GR_STACK_TEXTURE, &along);
                GrModelSetTexTransform(m.glow, 0);
                GrTransPop(GR_STACK_TEXTURE, 1);
            }
            GrTransPop(GR_STACK_WORLD, 1);
        }
    }

    // Within a card the face goes in first, then the caption, the glow if it is the selected card,
    // and the frame last. The camera is set on the whole list after it is filled, because the
    // models are drawn with the camera they were given.
    void Render() {
        drawList.Clear();
        for (uint32_t i = 0; i < models.Count(); ++i) {
            if (!(row.cards[i].flags & UI_CARD_DRAWN)) continue;
            if (models[i].face) drawList.Append(models[i].face);
            if (i < captions.size())
                for (HGrModel c : captions[i].models) drawList.Append(c);
            if (models[i].glow && i == row.selected) drawList.Append(models[i].glow);
            if (models[i].frame) drawList.Append(models[i].frame);
        }
        if (drawList.Empty()) return;
        PushCamera();
        GrModelListSetCamera(drawList.Count(), drawList.Data());
        const GrColor black = 0;
        GrDevClear(nullptr, 2, &black);
        GrDevDrawModels(nullptr, drawList.Count(), drawList.Data(), 0);
        PopCamera();
    }

    // ---- Messages ----

    void OnCreate(FrWord w) {
        // The message word points to a pointer to the parameters, so it is followed twice. On
        // failure ready stays 0, and OnSystem and OnClassMsg then ignore whatever arrives.
        const auto* params = w ? *reinterpret_cast<const UiCardSelectParams* const*>(w) : nullptr;
        if (!params || !UiCardRowInit(&row, params, this)) {
            LogPrintfA(kLogError, "UiCardSelect: created without usable parameters");
            return;
        }
        ready = 1;
        // The picture takes 0.875 of the card: a card 1 wide gives hw = 0.4375, which leaves
        // 0.0625 on either side for the frame.
        const float hw = params->cardWidth * 0.5f * 0.875f, hh = params->cardHeight * 0.5f * 0.875f;
        inner[0] = -hw, inner[1] = -hh, inner[2] = hw, inner[3] = hh;
        // The glow's two rings: the second moves its texture along the ring.
        if (HGrTexture glow = pTextureFromFile(UI_CARDSEL_GLOW_FILE, 32)) {
            const uint32_t op = 3, words[2] = {768, 0x0B00}, uvSet = 0,
                           transforms[2] = {kNoTransform, 0};
            for (uint32_t part = 0; part < 2; ++part)
                glowMaterials[part] =
                    GrMatCreate(1, &glow, &op, &words[part], &uvSet, &transforms[part],
                                kCardMaterialFlags, kGlowBlend);
            // The texture handle is needed only while the two materials are made; the materials
            // themselves live until the destructor.
            HandleCloseSafe(glow);
        }
        FrSubscribe(frame, FR_MSG_UPDATE);
        FrSubscribe(frame, FR_MSG_RENDER);
        FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
        for (uint32_t action :
             {UI_CARD_KEY_DOWN, UI_CARD_KEY_LEFT, UI_CARD_KEY_RIGHT, UI_CARD_KEY_UP})
            FrBindAction(frame, action, 4);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (!ready) return;
        switch (msg->msgId) {
            case FR_MSG_LAYOUT:
                if (w) {
                    const auto* lm = reinterpret_cast<const FrameLayoutMsg*>(w);
                    // The row must be laid out first, as the caption box is derived from its
                    // camera and path.
                    UiCardRowLayout(&row, lm->clientWidth, lm->clientHeight);
                    LayoutCaptions();
                }
                return;
            case FR_MSG_TEXT_DECODED:
                OnDecoded(reinterpret_cast<const FrTextDecodedMsg*>(w));
                return;
            case FR_MSG_LOCALE_CHANGED:
                OnLocale();
                return;
            case FR_MSG_UPDATE:
                if (w) {
                    // Placing follows the update so that the models match the row's new positions.
                    // The ray tests made during the update still meet the models as the last Place
                    // left them.
                    UiCardRowUpdate(&row, *reinterpret_cast<const float*>(w));
                    Place();
                }
                return;
            case FR_MSG_RENDER:
                Render();
                return;
            case FR_MSG_MOUSE_MOVE:
                if (w) {
                    const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                    UiCardRowSetPointer(&row, m->x, m->y, m->over);
                }
                return;
            case FR_MSG_MOUSE_DOWN:
                if (w) {
                    const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                    if (m->button == 0) UiCardRowClick(&row, m->x, m->y, m->dbl);
                }
                return;
            case FR_MSG_ACTION_DOWN:
                if (w) UiCardRowAction(&row, reinterpret_cast<const FrameActionMsg*>(w)->action);
                return;
            default:
                return;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l) {
        if (!ready) return;
        // Meaningful only for the messages whose word is a card index; the others read w as a
        // record pointer and leave this value alone.
        const uint32_t index = uint32_t(w);
        switch (msg->msgId) {
            case UI_CARDSEL_MSG_ADD:
                Add(reinterpret_cast<const UiCardSelectAdd*>(w));
                return;
            case UI_CARDSEL_MSG_CLEAR:
                Clear();
                return;
            case UI_CARDSEL_MSG_DISABLE:
                ASSERTMSG(index < row.cards.Count(), "UiCardSelect: card index out of range");
                UiCardRowDisable(&row, index);
                // The caption's colour is fixed when its models are built, so a change of the
                // enabled state needs a new layout to turn it grey or white.
                LayoutCaption(index);
                return;
            case UI_CARDSEL_MSG_ENABLE:
                ASSERTMSG(index < row.cards.Count(), "UiCardSelect: card index out of range");
                UiCardRowEnable(&row, index);
                LayoutCaption(index);
                return;
            case UI_CARDSEL_MSG_GET_SELECTED:
                if (l) *reinterpret_cast<uint32_t*>(l) = row.selected;
                return;
            case UI_CARDSEL_MSG_IS_PLACED:
                if (l) {
                    // Both ends of the path count as placed: t = 1 answers 1 and t = 1.2 answers
                    // 0. The index is not checked, since the row's spacing is defined beyond its
                    // cards.
                    const float t = UiCardRowPosition(&row, int32_t(index));
                    *reinterpret_cast<uint32_t*>(l) = t >= 0.0f && t <= 1.0f ? 1 : 0;
                }
                return;
            case UI_CARDSEL_MSG_RESTART:
                UiCardRowRestartIntro(&row);
                return;
            case UI_CARDSEL_MSG_SELECT:
                // No range assertion here, because UI_CARD_NONE is a valid word that takes the
                // selection away.
                UiCardRowSelect(&row, index);
                return;
            case UI_CARDSEL_MSG_SET_MATERIAL: {
                const auto* s = reinterpret_cast<const UiCardSelectMaterial*>(w);
                ASSERTMSG(s && s->index < models.Count(), "UiCardSelect: card index out of range");
                // A card added without a material has no face model, so a material set later has
                // no effect on it.
                if (models[s->index].face)
                    GrModelSetPartMaterial(models[s->index].face, 0, s->face);
                return;
            }
            case UI_CARDSEL_MSG_SET_CAPTION:
                SetCaption(reinterpret_cast<const UiCardSelectCaption*>(w));
                return;
            default:
                return;
        }
    }
};

}  // namespace

// Returns null when the picture cannot be loaded. The texture handle is closed here, while the
// material is the caller's to close.
HGrMaterial UiCardSelectMaterialFromFile(uint32_t file, uint32_t textureFlags, uint32_t blend) {
    HGrTexture texture = pTextureFromFile(file, textureFlags);
    if (!texture) return nullptr;
    HGrMaterial m = UiCardSelectMaterialFromTexture(texture, blend);
    HandleCloseSafe(texture);
    return m;
}

// The texture stays the caller's: this function does not close it, and
// UiCardSelectMaterialFromFile relies on that when it closes its own handle afterwards.
HGrMaterial UiCardSelectMaterialFromTexture(HGrTexture texture, uint32_t blend) {
    // Drawn as the interface draws its textures.
    const uint32_t op = 7, word = 18;
    return GrMatCreate(1, &texture, &op, &word, nullptr, nullptr, kMaterialFlags, blend);
}

uint32_t UiCardSelectProc(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CUiCardSelect>::Proc(msg, w, l);
}
