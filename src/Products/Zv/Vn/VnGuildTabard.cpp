// The guild tabard designer and its colour, pattern and emblem pickers.
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Gm/GmCtlColorPick.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnGuild.h"
#include "Products/Zv/Vn/VnGuildPane.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliTrade.h"
#include "client/game/ConstColor.h"
#include "client/game/GuCli.h"
#include "client/game/GuildCape.h"
#include "client/game/ItCli.h"

namespace {

// The tabard button strip: 10 cells of 21 x 21 in a 128 x 64 texture.
constexpr uint32_t kVnTabArtFile = 111776, kVnTabArtCells = 10;
// Built on first use and shared by the tabard buttons. VnTabardButtonArt fills it at class start
// and releases it at class stop.
UiArtListSet<1>& pVnTabArtSet() {
    static UiArtListSet<1> set;
    return set;
}
// This can be null when the art has not been loaded, so the paint code tests it before drawing.
HFrameImageList pVnTabArt() { return pVnTabArtSet()[0]; }

// Changed and clicked have the same value, 6, so a code means something only together with the
// child that sent it.
constexpr uint32_t kVnTabNotifyChanged = 6, kVnTabNotifyClicked = 6, kVnTabColours = 16;
constexpr uint32_t kVnTabShadeStart = 8;
// Emblem swatch message: word 1 selected or not.
constexpr uint32_t kVnTabSwatchSelect = 64;
// The events the full form listens to. BuildFull subscribes and Switch unsubscribes from this same
// table, which keeps the two in step; GU_EVENT_JOINED belongs to the empty form and is handled
// apart.
constexpr uint32_t kVnTabEvents[] = {CH_EVENT_VENDOR_FAILED, CH_EVENT_VENDOR_DONE,
                                     ITEM_EVENT_GOLD_CARRIED, GU_EVENT_RANK, GU_EVENT_LEFT};

// The guild's current cape, read as server data: null when the guild has
// none or its words are out of range (logged).
bool pVnTabCurrent(GuildCape* out) {
    // Guild id 0 means that the player has no guild. Callers use the output only when this returns
    // true.
    const uint32_t guild = GuCliGetOwnGuildId();
    if (!guild) return false;
    const uint32_t* words = GuCliGetGuildCape(guild);
    return words && GuildCapeDecode(words, out);
}

// The argument points at a word holding the cape pointer, which is null when the guild has no
// usable cape. The pickers copy what they need during OnCreate, because the cape itself is a local
// of BuildFull.
const GuildCape* pVnTabArg(FrWord arg) { return *reinterpret_cast<const GuildCape* const*>(arg); }

// ---- Colour picker ---------------------------------------------------------------------

class CVnGuildTabardColor final : public UiCtlInstance {
public:
    // Index 0 is the background, 1 the emblem and 2 the pattern. The three buttons are created
    // with the same numbers as child ids, so target is both the id of the pressed button and the
    // index of the choice that the slider and swatches edit.
    ConstColorShade choice[3] = {
        {0, kVnTabShadeStart}, {0, kVnTabShadeStart}, {0, kVnTabShadeStart}};
    uint32_t target = 1;
    // The packed colours given to the swatches: entry i is colour i at the shade of the current
    // target.
    uint32_t colours[kVnTabColours] = {};

    void OnCreate(FrWord arg) override {
        const uint32_t texts[3] = {1030, 1029, 1031};
        const uint32_t styles[3] = {0x10000, 0x30000, 0x10000};
        for (uint32_t i = 0; i < 3; ++i) {
            const FrameId b = FrCreate(frameId, styles[i], i, UiCtlBtn, 0, nullptr);
            CtlBtnSetText(b, TextEncodeId(texts[i]));
        }
        CtlSend65W(FrGetChild(frameId, VN_COLOR_BTN_EMBLEM), 1);
        const FrameId slider = FrCreate(frameId, 0, VN_COLOR_SLIDER, UiCtlSliderSkin, 0, nullptr);
        // The range matches the 16 shades, 0 to 15, that Random and the slider handler keep to.
        CtlSliderSetRange(slider, 0, 15);
        for (uint32_t i = 0; i < kVnTabColours; ++i) {
            const ConstColorShade c{i, kVnTabShadeStart};
            colours[i] = ConstColorPack(&c);
        }
        const GmColorPickCreate c{colours, 1, 0, kVnTabColours, 4, GM_COLOR_PICK_NONE};
        FrCreate(frameId, 0, VN_COLOR_SWATCHES, GmCtlColorPickProc, reinterpret_cast<FrWord>(&c),
                 nullptr);
        // Read sets the slider and retints the swatches. Without a cape the slider alone is
        // enough, since the choices and the swatches above already start at shade 8.
        if (const GuildCape* cape = pVnTabArg(arg))
            Read(cape);
        else
            CtlSliderSetValue(slider, kVnTabShadeStart);
        FrSetForm(frameId, u"VnGuildTabardColor");
    }

    // Has to run after a change of target or of its shade, as the swatches depend on both. With
    // the target at shade 3, swatch 5 becomes colour 5 at shade 3, and the target's own colour is
    // passed along as the chosen one.
    void Refresh() {
        for (uint32_t i = 0; i < kVnTabColours; ++i) {
            const ConstColorShade c{i, choice[target].shade};
            colours[i] = ConstColorPack(&c);
        }
        const GmColorPickColours r{colours, choice[target].colour};
        FrSendMsg(FrGetChild(frameId, VN_COLOR_SWATCHES), GM_COLOR_PICK_RETINT,
                  reinterpret_cast<FrWord>(&r), 0);
    }

    // Splits the low byte of each stored colour into colour and shade. The target stays as it was,
    // so the slider moves to the new shade of whichever part is being edited.
    void Read(const GuildCape* cape) {
        choice[0] = ConstColorSplit(cape->background & 0xFF);
        choice[1] = ConstColorSplit(cape->emblemColor & 0xFF);
        choice[2] = ConstColorSplit(cape->patternColor & 0xFF);
        CtlSliderSetValue(FrGetChild(frameId, VN_COLOR_SLIDER),
                          static_cast<int32_t>(choice[target].shade));
        Refresh();
    }

    // Sets the three colour fields and leaves the rest of the cape alone. The pickers share one
    // design, and each fills in its own part.
    void Write(GuildCape* cape) const {
        cape->background = ConstColorPack(&choice[0]);
        cape->emblemColor = ConstColorPack(&choice[1]);
        cape->patternColor = ConstColorPack(&choice[2]);
    }

    void Random() {
        for (ConstColorShade& c : choice) {
            // Masking with 15 keeps both values between 0 and 15, so they need no further check.
            c.shade = RandomInt() & 15;
            c.colour = RandomInt() & 15;
        }
        CtlSliderSetValue(FrGetChild(frameId, VN_COLOR_SLIDER),
                          static_cast<int32_t>(choice[target].shade));
        Refresh();
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // The button ids start at 0, so one comparison covers the three of them. Changing the
        // target alters no colour, which is why the parent is not told here, unlike in the two
        // branches below.
        if (n->childId <= VN_COLOR_BTN_PATTERN && n->code == kVnTabNotifyClicked) {
            target = n->childId;
            CtlSliderSetValue(FrGetChild(frameId, VN_COLOR_SLIDER),
                              static_cast<int32_t>(choice[target].shade));
            Refresh();
        } else if (n->childId == VN_COLOR_SLIDER &&
                   (n->code == CTLSLIDER_NOTIFY_CHANGED || n->code == CTLSLIDER_NOTIFY_RELEASED)) {
            const uint32_t v = static_cast<uint32_t>(n->word1);
            // The value is unsigned here, so one test covers both ends: 20 becomes 15, and so does
            // a negative value, which turns into a very large number.
            choice[target].shade = v < 16 ? v : 15;
            Refresh();
            FrNotifyParent(frameId, kVnTabNotifyChanged, 0, 0);
        } else if (n->childId == VN_COLOR_SWATCHES && n->code == GM_COLOR_PICK_NOTIFY_CHOSEN) {
            const uint32_t i = static_cast<uint32_t>(n->word1);
            // Refused before it is stored, because choice[target].colour is packed into the cape
            // later on. Valid swatches run from 0 to 15.
            if (i >= kVnTabColours) return;
            choice[target].colour = i;
            FrNotifyParent(frameId, kVnTabNotifyChanged, 0, 0);
        }
    }
};

// ---- Pattern picker --------------------------------------------------------------------

class CVnGuildTabardPattern final : public UiCtlInstance {
public:
    // Both values are kept within the cape limits wherever they are loaded or drawn at random, and
    // otherwise change only through VnGuildPatternStep.
    uint32_t pattern = 0, variant = 0;

    void OnCreate(FrWord arg) override {
        FrCreate(frameId, 0x1000, 1, CtlTextProc, reinterpret_cast<FrWord>(TextEncodeId(1028)),
                 u"TxtPattern");
        const char16_t* names[] = {u"BtnLeftLarge", u"BtnLeft", u"BtnRight", u"BtnRightLarge"};
        // Picture styles for VnTabardButtonCell, in the order of the names above. Style 1 uses
        // cells 0 and 1, style 0 cells 2 and 3, style 2 cells 4 and 5, and style 4 cells 6 and 7.
        const uint32_t art[] = {1, 0, 2, 4};
        // The child ids run on from VN_PATTERN_LEFT_LARGE in the order of the names. OnChildNotify
        // accepts them as one range and passes the id on to tell the step.
        for (uint32_t i = 0; i < 4; ++i)
            FrPushHandler(
                FrCreate(frameId, 0x8000, VN_PATTERN_LEFT_LARGE + i, UiCtlBtn, 0, names[i]),
                VnTabardButtonArt, art[i]);
        if (const GuildCape* cape = pVnTabArg(arg)) {
            // The remainder brings a value beyond the limit back into range, so whatever the cape
            // holds, the picker starts on an existing pattern and variant.
            pattern = cape->pattern % GUILD_CAPE_PATTERNS;
            variant = cape->variant % GUILD_CAPE_VARIANTS;
        }
        FrSetForm(frameId, u"VnGuldTabardPattern");
    }

    void Write(GuildCape* cape) const {
        cape->pattern = pattern;
        cape->variant = variant;
        GuildCape current{};
        // The picker has no control for the layer, so it carries over the layer of the guild's
        // present cape, read afresh on each write, or 0 when there is none.
        cape->layer = pVnTabCurrent(&current) ? current.layer : 0;
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code != kVnTabNotifyClicked || n->childId < VN_PATTERN_LEFT_LARGE ||
            n->childId > VN_PATTERN_RIGHT_LARGE)
            return;
        // Changes pattern and variant in place. The parent then fetches them with VN_PICKER_WRITE,
        // as the notification carries no values.
        VnGuildPatternStep(n->childId, &pattern, &variant);
        FrNotifyParent(frameId, kVnTabNotifyChanged, 0, 0);
    }
};

// ---- Emblem picker ---------------------------------------------------------------------

// Shared by the emblem swatches while the class is in use: one 64 x 64 cell
// an emblem, composed from the emblem and the frame pictures of file 61201
// (3 cells of 64 x 64: 0 the rim, 1 the selection, 2 the backing).
constexpr uint32_t kVnEmblemFrameFile = 61201, kVnEmblemCell = 64;
// One record for the whole swatch class: ClassStart fills it and ClassStop empties it.
// missingLogged limits the message about missing pictures to one for that span.
struct VnEmblemLists {
    HFrameImageList emblems = nullptr;
    UiArtListSet<1> frames;
    bool missingLogged = false;
};
VnEmblemLists& pVnEmblemLists() {
    static VnEmblemLists l;
    return l;
}

class CVnGuildTabardEmblemSwatch final : public UiCtlInstance {
public:
    // Each swatch owns one cell of the shared emblem list and one texture. OnCreate acquires them,
    // OnPaint composes the picture into the cell, and OnDestroy gives them back.
    uint32_t emblem = 0;
    bool selected = false;
    // The value 0xFFFFFFFF means that no cell is held; both OnPaint and OnDestroy test for it.
    uint32_t cell = 0xFFFFFFFFu;
    HGrTexture texture = nullptr;

    static void ClassStart() {
        VnEmblemLists& l = pVnEmblemLists();
        const uint32_t cellSize[2] = {kVnEmblemCell, kVnEmblemCell};
        // The list has as many cells as the emblem table has entries, because each swatch composes
        // its own picture and cannot share a cell.
        l.emblems = FrImageListCreate(19, 0, 0, cellSize, ConstCapeEmblemCount());
        if (l.emblems) FrImageListAddSource(l.emblems, 19, 7, 0);
        l.frames.Take(
            {{19, 7, 0, {kVnEmblemCell, kVnEmblemCell}, {256, 64}, kVnEmblemFrameFile, 3}});
        // Without a device there are no pictures; on one the frames are game data.
        if (!l.frames[0] && GrDevExists())
            LogPrintfA(kLogError, "VnGuildTabardEmblem: the emblem frames do not load");
    }
    static void ClassStop() {
        VnEmblemLists& l = pVnEmblemLists();
        if (l.emblems) FrImageListDestroy(l.emblems);
        l.frames.Release();
        // Resetting the record sets emblems to null, which OnDestroy checks before freeing a cell,
        // and allows the missing picture message again at the next class start.
        l = VnEmblemLists{};
    }

    void OnCreate(FrWord arg) override {
        // The word holds the emblem number itself and not a pointer, unlike the creation argument
        // of the pickers.
        emblem = static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(arg));
        const VnEmblemLists& l = pVnEmblemLists();
        if (!l.emblems) return;
        // Taken before the picture is looked up. A swatch whose emblem has no picture therefore
        // still has a cell, in which OnPaint can draw the backing and the rim.
        cell = FrImageListAllocIndex(l.emblems);
        const uint32_t* file = ConstCapeEmblemGetFile(emblem);
        if (!file || !*file) {
            // Game data without emblem pictures: said once, the swatches stay plain.
            if (!pVnEmblemLists().missingLogged)
                LogPrintfA(kLogError, "VnGuildTabardEmblem: emblem %u has no picture", emblem);
            pVnEmblemLists().missingLogged = true;
            return;
        }
        char16_t name[8] = {};
        FileMakeName(FileId(*file), name);
        texture = GrTextureCreateFromFile(name, 80);
        if (!texture) return;
        GrTextureRemoveLevel(texture, 0);
        // Swatches show the emblem in the lightest white of the colour table.
        const ConstColorShade white{15, 15};
        ConstTint t{};
        ConstColorGetAdjust(&white, &t);
        GrTextureAdjustColor(texture, t.brightness, t.contrast, t.hue, t.saturation, t.value);
    }
    // The cell goes back only if the shared list still exists. Both fields return to their empty
    // values, so a second call would release nothing twice.
    void OnDestroy() override {
        if (texture) HandleClose(texture);
        texture = nullptr;
        if (cell != 0xFFFFFFFFu && pVnEmblemLists().emblems)
            FrImageListFreeIndex(pVnEmblemLists().emblems, cell);
        cell = 0xFFFFFFFFu;
    }
    void OnPaint(FrWord w) override {
        const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
        const VnEmblemLists& l = pVnEmblemLists();
        // Drawing happens for layer bit 0 alone; without the shared list or a cell there is
        // nowhere to compose the picture.
        if (!info || !(info->layerMask & 1u) || !l.emblems || cell == 0xFFFFFFFFu) return;
        // The backing, the emblem over it, the selection when selected and
        // the rim, composed in the swatch's cell.
        if (l.frames[0]) FrImageListCopyImage(l.emblems, cell, l.frames[0], 2, 0);
        if (texture) {
            const uint32_t at[2] = {0, 0};
            FrImageListSetImage(l.emblems, cell, texture, at, 0, 1);
        }
        if (l.frames[0]) {
            if (selected) FrImageListCopyImage(l.emblems, cell, l.frames[0], 1, 2);
            // The last argument counts the steps of the composition: 0 backing, 1 emblem, then 2
            // selection and 3 rim when selected. When not selected the selection step is missing,
            // and the rim moves up to 2.
            FrImageListCopyImage(l.emblems, cell, l.frames[0], 0, selected ? 3 : 2);
        }
        const float rect[4] = {0, 0, info->width, info->height};
        HFrModel item = nullptr;
        FrContentAddImage(frameId, rect, l.emblems, cell, 0, &item);
        if (!item) return;
        // The cell stands a quarter turn round within its 64 units.
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        // Each row holds the factors for x, y and z and then an offset, so x becomes 64 - y and y
        // becomes x. The point (10, 20) lands on (44, 10), and the corner (0, 0) on (64, 0), which
        // keeps the turned picture inside its 64 units.
        const float r0[4] = {0, -1, 0, 64}, r1[4] = {1, 0, 0, 0}, r2[4] = {0, 0, 1, 0};
        GrTransMultiply(GR_STACK_WORLD, r0, r1, r2);
        // This belongs between the multiplication and the pop, while the turn is still on top of
        // the world stack.
        GrModelSetTransform(item, 0);
        GrTransPop(GR_STACK_WORLD, 1);
        // FrContentAddImage handed out this handle through item, so it is closed here once the
        // transform is set.
        HandleClose(item);
    }
    // The emblem number travels as word 1. The list passes it on inside its own item notification,
    // which CVnGuildTabardEmblem unpacks.
    void OnMouseDown(FrWord) override { FrNotifyParent(frameId, kVnTabNotifyChanged, emblem, 0); }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (m && m->size) m->size[0] = m->size[1] = 64;
    }
};

class CVnGuildTabardEmblem final : public UiCtlInstance {
public:
    // The chosen emblem, which is also the child id of its swatch in the list.
    uint32_t selected = 0;

    FrameId List() const { return FrGetChild(frameId, VN_EMBLEM_LIST); }

    void OnCreate(FrWord arg) override {
        const FrameId list =
            FrCreate(frameId, 0x2800, VN_EMBLEM_LIST, CtlFrameListProc, 0, u"Emblems");
        for (uint32_t e = 0; e < GUILD_CAPE_EMBLEMS; ++e)
            CtlQuery65Args4(list, 0, e, VnGuildTabardEmblemSwatch, e);
        FrSetForm(frameId, u"VnGuildTabardEmblem");
        // The swatches must exist by now, because Select sends messages to them. Without a cape
        // the picker starts on emblem 0.
        Select(pVnTabArg(arg) ? pVnTabArg(arg)->emblem : 0);
    }

    void Select(uint32_t e) {
        // The number may come from a cape given by VN_PICKER_READ. One that is out of range has no
        // swatch, so the earlier selection stays.
        if (e >= GUILD_CAPE_EMBLEMS) {
            LogPrintfA(kLogError, "VnGuildTabardEmblem: emblem %u out of range", e);
            return;
        }
        // The old swatch is cleared before the new one is marked. If emblem 5 is chosen again, it
        // is switched off and then on and stays marked; in the opposite order it would end up
        // unmarked.
        FrSendMsg(CtlQuery69W(List(), selected), kVnTabSwatchSelect, 0, 0);
        selected = e;
        FrSendMsg(CtlQuery69W(List(), selected), kVnTabSwatchSelect, 1, 0);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId != VN_EMBLEM_LIST || n->code != CTLFRAMELIST_NOTIFY_ITEM) return;
        const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
        if (!item || item->code != kVnTabNotifyChanged) return;
        Select(static_cast<uint32_t>(item->word1));
        // The parent is told after a press on a swatch and not from Select, so choices set by
        // VN_PICKER_READ or VN_PICKER_RANDOM raise no notification.
        FrNotifyParent(frameId, kVnTabNotifyChanged, 0, 0);
    }
};

// ---- The designer ----------------------------------------------------------------------

class CVnGuildTabard final : public UiCtlInstance {
public:
    // The designer holds the one design being edited. A picker reports a change, ReadPicker lets
    // it write its part into design, Show puts the result on the doll, and UpdateButton decides
    // whether it can be bought. Buy then sends the design, and Answer closes the window or shows
    // the failure.
    bool pending = false, zoomed = true;
    // The price comes from the offer and stays fixed. form is 1 for the empty form without a
    // guild, 2 for the full designer and 0 while Switch is between the two.
    uint32_t price = 0, form = 0;
    GuildCape design{};

    void OnCreate(FrWord arg) override {
        const auto* record = *reinterpret_cast<const VnOpenRecord* const*>(arg);
        ASSERTMSG(record && record->kind == VN_KIND_GUILD_TABARD,
                  "VnGuildTabard: not a tabard offer");
        price = record->word;
        if (GuCliGetOwnGuildId())
            BuildFull();
        else
            BuildEmpty();
    }

    FrameId Button(uint32_t child, uint32_t style, uint32_t text, const char16_t* name) {
        const FrameId b = FrCreate(frameId, style, child, UiCtlBtn, 0, name);
        // Text 0 leaves the button without a label, as for the zoom button, which shows a picture
        // instead.
        if (text) CtlBtnSetText(b, TextEncodeId(text));
        return b;
    }

    void BuildEmpty() {
        form = 1;
        FrCreate(frameId, 0x10000, VN_TABARD_TXT_HELP, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(1037)), u"TxtHelp");
        Button(VN_TABARD_BTN_CANCEL, 0x88000, 967, u"BtnCancel");
        // The one game event that matters without a guild: joining one replaces this form with the
        // full designer.
        FrSubscribe(frameId, GU_EVENT_JOINED);
        FrSetForm(frameId, u"VnGuildTabard-Empty");
    }

    void BuildFull() {
        form = 2;
        for (uint32_t e : kVnTabEvents) FrSubscribe(frameId, e);
        const FrameId help = FrCreate(frameId, 0x10000, VN_TABARD_TXT_HELP, CtlTextProc,
                                      reinterpret_cast<FrWord>(TextEncodeId(1027)), u"TxtHelp");
        FrSetFont(help, 8);
        const FrameId doll = FrCreate(frameId, 0, VN_TABARD_DOLL, GmAgentDoll, 0, u"Doll");
        FrSendMsg(doll, GM_AGENT_DOLL_SHOW, CharCliGetControlledAgentId(), 0);
        GuildCape current{};
        const bool hasCape = pVnTabCurrent(&current);
        // Points at a local, so the pickers have to read the cape while they are being created.
        // Null tells them to begin with their own defaults.
        const GuildCape* arg = hasCape ? &current : nullptr;
        FrCreate(frameId, 0, VN_TABARD_COLOR, VnGuildTabardColor, reinterpret_cast<FrWord>(arg),
                 u"ColorPicker");
        FrCreate(frameId, 0, VN_TABARD_EMBLEM, VnGuildTabardEmblem, reinterpret_cast<FrWord>(arg),
                 u"EmblemPicker");
        FrCreate(frameId, 0, VN_TABARD_PATTERN, VnGuildTabardPattern, reinterpret_cast<FrWord>(arg),
                 u"PatternPicker");
        FrPushHandler(Button(VN_TABARD_BTN_ZOOM, 0x8000, 0, u"BtnZoom"), VnTabardButtonArt, 8);
        Button(VN_TABARD_BTN_ACCEPT, 0x8000, 35, u"BtnAccept");
        Button(VN_TABARD_BTN_RANDOM, 0x8000, 34, u"BtnRandom");
        Button(VN_TABARD_BTN_CANCEL, 0x8000, 967, u"BtnCancel");
        const FrameId gold = FrCreate(frameId, 0x8000, VN_TABARD_GOLD, GmGold, 0, u"Gold");
        FrSendMsg(gold, GM_GOLD_MSG_SET, price, 0);
        View();
        // With a cape, the pickers were created from the same values as design and the two agree
        // already. Without one, Random sets the pickers first and then reads design back from
        // them.
        if (hasCape) {
            design = current;
            Show();
        } else {
            Random();
        }
        UpdateButton();
        FrSetForm(frameId, u"VnGuildTabard-Full");
    }

    // zoomed is a member that Switch does not reset, so a form built again opens in the view last
    // used.
    void View() {
        const uint32_t view[2] = {zoomed ? 1u : 6u, 0};
        FrSendMsg(FrGetChild(frameId, VN_TABARD_DOLL), GM_AGENT_DOLL_FOCUS,
                  reinterpret_cast<FrWord>(view), 0);
    }

    void Show() {
        // The doll takes the cape in its packed word form, so design is converted on each call;
        // the array lasts for the message only.
        uint32_t words[GUILD_CAPE_WORDS];
        GuildCapeGetWords(&design, words);
        FrSendMsg(FrGetChild(frameId, VN_TABARD_DOLL), GM_AGENT_DOLL_CAPE,
                  reinterpret_cast<FrWord>(words), 0);
    }

    // The picker writes straight into design and changes only its own fields. The address goes in
    // the last message word, where the pickers look for it on VN_PICKER_WRITE; VN_PICKER_READ
    // takes its cape from the first.
    void ReadPicker(uint32_t child) {
        FrSendMsg(FrGetChild(frameId, child), VN_PICKER_WRITE, 0,
                  reinterpret_cast<FrWord>(&design));
    }

    void Random() {
        // The pickers do not notify their parent about a random choice, so design is read back
        // explicitly in the second loop. The doll is then redrawn once and not once per picker.
        for (uint32_t child : {VN_TABARD_COLOR, VN_TABARD_EMBLEM, VN_TABARD_PATTERN})
            FrSendMsg(FrGetChild(frameId, child), VN_PICKER_RANDOM, 0, 0);
        for (uint32_t child : {VN_TABARD_COLOR, VN_TABARD_EMBLEM, VN_TABARD_PATTERN})
            ReadPicker(child);
        Show();
        UpdateButton();
    }

    void UpdateButton() {
        const FrameId b = FrGetChild(frameId, VN_TABARD_BTN_ACCEPT);
        // The empty form has no accept button, so there is nothing to update.
        if (!b) return;
        GuildCape current{};
        const bool hasCape = pVnTabCurrent(&current);
        FrEnable(b, VnGuildTabardBuyEnabled(pending, GuCliGetOwnGuildId() != 0, price,
                                            ItCliGetGoldCharacter(), GuCliGetOwnRank(), &design,
                                            hasCape ? &current : nullptr)
                        ? 1
                        : 0);
    }

    void Buy() {
        const FrameId b = FrGetChild(frameId, VN_TABARD_BTN_ACCEPT);
        // The purchase rules are not worked out again here: the disabled state left by
        // UpdateButton decides. Any new way to change the design, the gold or the rank must
        // therefore call UpdateButton as well.
        if (pending || !b || (FrGetState(b) & FRAME_STATE_DISABLED)) return;
        uint32_t words[GUILD_CAPE_WORDS];
        GuildCapeGetWords(&design, words);
        CharCliGuildCapeBuy(price, words);
        pending = true;
        FrEnable(b, 0);
    }

    void Answer(uint32_t event, const uintptr_t* r) {
        // Vendor answers for other kinds of transaction arrive here too and are told apart by the
        // first word.
        if (!r || !pending || r[0] != VN_KIND_GUILD_TABARD) return;
        // Cleared before UpdateButton, which takes pending as an input and would otherwise leave
        // the button disabled after a failure.
        pending = false;
        if (event == CH_EVENT_VENDOR_DONE) {
            FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
            return;
        }
        UpdateButton();
        UiErrorMsgBoxCreate(
            frameId, 10,
            TextEncodeId(VnItemResultText(VN_KIND_GUILD_TABARD, static_cast<uint32_t>(r[1]))), 0,
            0);
    }

    // The children and the subscriptions of the old form go first, because the build functions
    // create and subscribe without checking what is already there. The design and zoom members
    // live in the object and outlast the children.
    void Switch(bool toFull) {
        FrDestroyChildren(frameId);
        if (toFull) {
            FrUnsubscribe(frameId, GU_EVENT_JOINED);
        } else {
            for (uint32_t e : kVnTabEvents) FrUnsubscribe(frameId, e);
        }
        form = 0;
        if (toFull)
            BuildFull();
        else
            BuildEmpty();
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case VN_TABARD_COLOR:
            case VN_TABARD_EMBLEM:
            case VN_TABARD_PATTERN:
                if (n->code != kVnTabNotifyChanged) return;
                // Only the picker that reported the change is read; the parts written by the
                // others are still valid in design.
                ReadPicker(n->childId);
                Show();
                UpdateButton();
                return;
            case VN_TABARD_BTN_ZOOM:
                if (n->code != kVnTabNotifyClicked) return;
                zoomed = !zoomed;
                View();
                return;
            case VN_TABARD_BTN_ACCEPT:
                if (n->code == kVnTabNotifyClicked) Buy();
                return;
            case VN_TABARD_BTN_RANDOM:
                if (n->code == kVnTabNotifyClicked) Random();
                return;
            case VN_TABARD_BTN_CANCEL:
                if (n->code == kVnTabNotifyClicked) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
                return;
            default:
                return;
        }
    }
};

// Gives null as long as no object is attached to the frame. The message procedures then skip their
// own cases and leave the message, creation included, to UiCtlInstanceProc.
template <class T>
T* pVnTabSelf(FrameMsg* msg) {
    return msg->instance && *msg->instance ? UiCtlInstanceGet<T>(msg) : nullptr;
}

}  // namespace

// The colour, pattern and emblem pickers answer the same three messages: VN_PICKER_RANDOM makes a
// new choice, VN_PICKER_WRITE fills in the cape given in l, and VN_PICKER_READ takes over the cape
// given in w. A null cape is ignored.
uint32_t VnGuildTabardColor(FrameMsg* msg, FrWord w, FrWord l) {
    if (auto* self = pVnTabSelf<CVnGuildTabardColor>(msg)) {
        switch (msg->msgId) {
            case VN_PICKER_RANDOM:
                self->Random();
                return 0;
            case VN_PICKER_WRITE:
                if (l) self->Write(reinterpret_cast<GuildCape*>(l));
                return 0;
            case VN_PICKER_READ:
                if (w) self->Read(reinterpret_cast<const GuildCape*>(w));
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnGuildTabardColor>(msg, w, l);
}

uint32_t VnGuildTabardPattern(FrameMsg* msg, FrWord w, FrWord l) {
    if (auto* self = pVnTabSelf<CVnGuildTabardPattern>(msg)) {
        switch (msg->msgId) {
            case VN_PICKER_RANDOM:
                // Storing the numbers is enough, because this picker displays neither of them; the
                // result becomes visible on the designer's doll.
                self->pattern = RandomInt() % GUILD_CAPE_PATTERNS;
                self->variant = RandomInt() % GUILD_CAPE_VARIANTS;
                return 0;
            case VN_PICKER_WRITE:
                if (l) self->Write(reinterpret_cast<GuildCape*>(l));
                return 0;
            case VN_PICKER_READ:
                if (const auto* c = reinterpret_cast<const GuildCape*>(w)) {
                    // The same wrapping as in OnCreate, so a cape that arrives later is held to
                    // the same limits.
                    self->pattern = c->pattern % GUILD_CAPE_PATTERNS;
                    self->variant = c->variant % GUILD_CAPE_VARIANTS;
                }
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnGuildTabardPattern>(msg, w, l);
}

uint32_t VnGuildTabardEmblemSwatch(FrameMsg* msg, FrWord w, FrWord l) {
    // Class start and stop concern the shared lists and not one swatch, so they are handled before
    // an object is looked for.
    if (msg->msgId == FR_MSG_CLASS_START) {
        CVnGuildTabardEmblemSwatch::ClassStart();
        return 0;
    }
    if (msg->msgId == FR_MSG_CLASS_STOP) {
        CVnGuildTabardEmblemSwatch::ClassStop();
        return 0;
    }
    if (auto* self = pVnTabSelf<CVnGuildTabardEmblemSwatch>(msg)) {
        if (msg->msgId == kVnTabSwatchSelect) {
            // Repaints on a real change only, since a paint composes the whole cell again.
            if (self->selected != (w != 0)) {
                self->selected = w != 0;
                FrInvalidate(msg->frameId);
            }
            return 0;
        }
    }
    return UiCtlInstanceProc<CVnGuildTabardEmblemSwatch>(msg, w, l);
}

uint32_t VnGuildTabardEmblem(FrameMsg* msg, FrWord w, FrWord l) {
    if (auto* self = pVnTabSelf<CVnGuildTabardEmblem>(msg)) {
        switch (msg->msgId) {
            case VN_PICKER_RANDOM:
                // The current emblem goes in along with the random number, and Select checks the
                // result like any other choice.
                self->Select(VnGuildRandomEmblem(RandomInt(), self->selected));
                return 0;
            case VN_PICKER_WRITE:
                if (l) reinterpret_cast<GuildCape*>(l)->emblem = self->selected;
                return 0;
            case VN_PICKER_READ:
                if (w) self->Select(reinterpret_cast<const GuildCape*>(w)->emblem);
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnGuildTabardEmblem>(msg, w, l);
}

uint32_t VnGuildTabard(FrameMsg* msg, FrWord w, FrWord l) {
    if (auto* self = pVnTabSelf<CVnGuildTabard>(msg)) {
        switch (msg->msgId) {
            case CH_EVENT_VENDOR_FAILED:
            case CH_EVENT_VENDOR_DONE:
                self->Answer(msg->msgId, reinterpret_cast<const uintptr_t*>(w));
                return 0;
            case GU_EVENT_JOINED:
                // The form check makes a repeated event harmless: joining rebuilds only the empty
                // form, and leaving only the full one.
                if (self->form == 1) self->Switch(true);
                return 0;
            case GU_EVENT_LEFT:
                if (self->form == 2) self->Switch(false);
                return 0;
            // Rank and carried gold are both inputs of the purchase check, so either can switch
            // the accept button on or off.
            case GU_EVENT_RANK:
            case ITEM_EVENT_GOLD_CARRIED:
                self->UpdateButton();
                return 0;
            case VN_TABARD_GET_FORM:
                return self->form;
            case VN_TABARD_GET_DESIGN:
                // Copies the whole design out, so later edits do not reach the caller's cape.
                if (w) *reinterpret_cast<GuildCape*>(w) = self->design;
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnGuildTabard>(msg, w, l);
}

// The strip holds pairs of cells, released and then pressed. Style 4 pressed gives 6 + 1 = 7, and
// style 0, like any style not listed, gives 2 or 3. The highest result is 9, the last of the ten
// cells.
uint32_t VnTabardButtonCell(uint32_t style, bool pressed) {
    uint32_t base = 2;
    switch (style) {
        case 1:
            base = 0;
            break;
        case 2:
            base = 4;
            break;
        case 4:
            base = 6;
            break;
        case 8:
            base = 8;
            break;
        default:
            break;
    }
    return base + (pressed ? 1 : 0);
}

// Pushed onto the tabard buttons with FrPushHandler to replace their look. It answers the margins
// itself and passes painting on after adding its picture, so the handlers below still run.
uint32_t VnTabardButtonArt(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_START:
            pVnTabArtSet().Take({{3, 7, 18, {21, 21}, {128, 64}, kVnTabArtFile, kVnTabArtCells}});
            return 0;
        case FR_MSG_CLASS_STOP:
            pVnTabArtSet().Release();
            return 0;
        case FR_MSG_GET_MARGINS:
            // Zero margins let the picture fill the button. Returning 1 ends the message here, so
            // FrDefProc does not put in its own values.
            if (l) *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 0, 0, 0};
            return 1;
        case FR_MSG_PAINT:
            if (w && pVnTabArt() && (reinterpret_cast<const FramePaintInfo*>(w)->layerMask & 1u)) {
                const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
                // Starts at 0 so that a button that does not answer the query is drawn as
                // released.
                uint32_t pressed = 0;
                FrSendMsg(msg->frameId, CTLBTN_GETPRESSED, 0, reinterpret_cast<FrWord>(&pressed));
                // The top bit is not part of the picture style and is masked off: 0x80000008 still
                // selects style 8 and its cells 8 and 9.
                const uint32_t style = msg->flags & 0x7FFFFFFFu;
                FrContentAddImage(msg->frameId, info->frameRect, pVnTabArt(),
                                  VnTabardButtonCell(style, pressed != 0), 0, nullptr);
            }
            break;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
