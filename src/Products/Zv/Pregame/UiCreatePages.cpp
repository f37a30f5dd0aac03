/*
 * Runs the pages on which a player chooses mode, chapter, profession, sex and name for a new
 * character, each as a frame procedure that switches on messages. The four choice pages build a
 * card carousel from shared helpers, and its notices come back as child notifications that are
 * turned into context changes or notifications to the parent. The chapter, profession, sex and
 * name pages get a creation context when made and keep it in a static map keyed by frame id,
 * filled on create and erased on destroy, so a handler looks its page up before using it. Context
 * events flow the other way and make pages rebuild cards, texts or previews. The sex pages also
 * share one set of render targets, remade after a device reset and freed with the last such page.
 */
#include "Products/Zv/Pregame/UiCreatePages.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/FrText.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Products/Zv/Pregame/UiCardPortrait.h"
#include "Products/Zv/Pregame/UiCardRowCtl.h"
#include "Products/Zv/Pregame/UiChModel.h"
#include "Products/Zv/Av/UiCharModel.h"
#include "Products/Zv/Pregame/UiCreate.h"
#include "Products/Zv/Pregame/UiCreateArt.h"
#include "Products/Zv/Pregame/UiCreateContext.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/GmName.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/ConstChar.h"
#include "client/game/MsCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Played by the name page on every change of the edit field.
constexpr uint32_t kFileSoundType = 175334;
// Card pictures indexed by chapter - 1.
constexpr uint32_t kFileFaces[3] = {164429, 164431, 205456};
// Indexed by profession - 1, like kProfessionDescriptions below; the two tables must keep the same
// order and length, since profession numbers run from 1 to 10.
constexpr uint32_t kFileProfessions[10] = {164455, 164451, 164447, 164449, 164445,
                                           164443, 164441, 164453, 205464, 205462};
constexpr uint32_t kProfessionDescriptions[10] = {425, 428, 429, 430,   431,
                                                  432, 426, 427, 31546, 31547};
// Indexed by sex, 0 or 1. The same files serve as the first card pictures and as the static
// portraits behind the live models.
constexpr uint32_t kFileSexes[2] = {164467, 164465};
constexpr uint32_t kTextSexes[2] = {421, 420};
// Indexed by card: 0 is role-playing, 1 is PvP, the same order as the texts below and as
// pPvpRestrictTip expects.
constexpr uint32_t kFilePvp[2] = {164471, 164473};
constexpr uint32_t kTextPvp[2] = {380, 382};
constexpr uint32_t kNameLanguageLatin = 2;
constexpr uint32_t kCardRowChild = 0;

// The create message's w does not hold the creation argument itself: it points to a word that
// holds it, so two steps are needed to reach the context. A null w gives a null context, which
// trips the assertion.
CrContext* pContextArg(FrWord w) {
    auto* cx = w ? reinterpret_cast<CrContext*>(*reinterpret_cast<const FrWord*>(w)) : nullptr;
    ASSERTMSG(cx != nullptr, "CharCreate: a page without its creation context");
    return cx;
}

// ---- Card row -----------------------------------------------------------------------------
// The choice pages' cards: the card carousel with one card per choice, its
// picture (greyed when it cannot be chosen) and its caption. The carousel
// notifies the page with code 6 {&{by pointer, index}} when a card is
// highlighted, 7 {&{double click, index}} when a selectable card is chosen
// and 8 {index} when an unselectable one is clicked.

struct CardDef {
    // 0 or 1. A 0 greys the picture, and a click on the card then arrives as code 8 instead of 7.
    uint32_t selectable;
    uint32_t fileId;
    uint32_t text;
    uint32_t vertical;  // the caption runs down the card
};

// Picture rectangles of the cards in texture coordinates.
constexpr float kWholePicture[4] = {0, 0, 1, 1};
// The far corner stays below 1, so a strip along two edges of each profession texture is left out
// of the card.
constexpr float kProfessionPicture[4] = {0, 0, 0.8984375f, 0.876953125f};

constexpr UiCardSelectParams kPvpCards = {0.6f, 0.6f, -0.2f, 0.0f, 1.0f, 4};
constexpr UiCardSelectParams kChapterCards = {0.5f, 0.5f, 0.0f, 0.5f, 1.0f, 5};
constexpr UiCardSelectParams kSexCards = {0.4f, 0.4f * 512 / 256, -0.2f, 0.0f, 1.0f, 4};
constexpr uint32_t kCardFont = 9;
constexpr uint32_t kTexLockable = 0x40;

// Chapter 1 gets 8 in the last field, other chapters 10. The result is a temporary, so its address
// holds good only until the pCardRowCreate call that receives it has finished.
UiCardSelectParams pProfessionCards(uint32_t chapter) {
    return {0.33296f, 1.3f, 0.0f, 0.98899f, 1.0f, chapter == 1 ? 8u : 10u};
}

// A page shown again flips its cards in anew.
void pCardsShown(FrameId page) {
    if (FrIsShown(page))
        if (const FrameId row = FrGetChild(page, kCardRowChild))
            FrSendMsg(row, UI_CARDSEL_MSG_RESTART, 0, 0);
}

// Destroys the child with this id first, so a page can call it again to rebuild its cards from
// nothing. The params are handed on by address; the profession page passes a temporary, so the row
// may read them during creation but must not keep the pointer.
FrameId pCardRowCreate(FrameId page, uint32_t childId, const UiCardSelectParams& params) {
    FrDestroy(FrGetChild(page, childId));
    const FrameId row = FrCreate(page, FRAME_STYLE_FILL_PARENT, childId, UiCardSelectProc,
                                 reinterpret_cast<FrWord>(&params), u"Cards");
    FrSetFont(row, kCardFont);
    return row;
}

// Adds one card at the end of the row. A picture that fails to load is logged and the card is
// still added with a null face, because skipping it would shift the index of every later card away
// from the page's own numbering.
void pCardAdd(FrameId row, const CardDef& def, const float picture[4], uint32_t textureFlags) {
    char16_t name[16];
    FileMakeName(def.fileId, name);
    // A greyed picture is changed in memory: it must be lockable.
    HGrTexture texture =
        GrTextureCreateFromFile(name, textureFlags | (def.selectable ? 0u : kTexLockable));
    if (!texture) LogPrintfA(kLogError, "CharCreate: card picture %u missing", def.fileId);
    // Greying has to come after loading with the lockable flag and before the material is made and
    // our texture handle is closed.
    if (texture && !def.selectable) GrTextureAdjustColor(texture, 0.0f, 1.0f, 0.0f, 0.3f, 0.8f);
    HGrMaterial face = texture ? UiCardSelectMaterialFromTexture(texture, 0) : nullptr;
    // The handles made here belong to this function: the texture is closed once the material
    // exists, the material once the row has handled the add message.
    HandleCloseSafe(texture);
    const UiCardSelectAdd card{def.selectable, face,       picture[0],
                               picture[1],     picture[2], picture[3]};
    FrSendMsg(row, UI_CARDSEL_MSG_ADD, reinterpret_cast<FrWord>(&card), 0);
    HandleCloseSafe(face);
}

void pCardCaption(FrameId row, uint32_t index, const CardDef& def) {
    const UiCardSelectCaption caption{index, def.vertical, 0, TextEncodeId(def.text)};
    FrSendMsg(row, UI_CARDSEL_MSG_SET_CAPTION, reinterpret_cast<FrWord>(&caption), 0);
}

// Expects a freshly made, empty row: captions are addressed by i, which matches the card just
// added only when counting starts at 0.
void pCardsAdd(FrameId row, const CardDef* defs, uint32_t n, const float picture[4],
               uint32_t textureFlags) {
    for (uint32_t i = 0; i < n; ++i) {
        pCardAdd(row, defs[i], picture, textureFlags);
        pCardCaption(row, i, defs[i]);
    }
}

void pCardSetCurrent(FrameId row, uint32_t index) {
    FrSendMsg(row, UI_CARDSEL_MSG_SELECT, index, 0);
}

// Asks the row for its selected card. The index starts as UI_CARD_NONE, so a missing row or a row
// without a selection ends up as 0, the first card.
uint32_t pCardCurrent(FrameId row) {
    uint32_t index = UI_CARD_NONE;
    if (row) FrSendMsg(row, UI_CARDSEL_MSG_GET_SELECTED, 0, reinterpret_cast<FrWord>(&index));
    return index == UI_CARD_NONE ? 0 : index;
}

// A carousel notice: the record's first word and the card index.
struct CardNotice {
    // Meaning depends on the notice code: for 6 whether the pointer caused the highlight, for 7
    // whether it was a double click, for 8 not used and set to 0.
    uint32_t word;
    uint32_t index;
};
CardNotice pCardNotice(const FrameNotify* n) {
    // This code carries the index directly in word1, while the others carry a pointer to two
    // words. It must be tested first, or a card index would be read as an address.
    if (n->code == UI_CARD_NOTIFY_DISABLED) return {0, uint32_t(n->word1)};
    const auto* record = reinterpret_cast<const uint32_t*>(n->word1);
    // A missing record gives UI_CARD_NONE with a zero word, so it can never pass for a double
    // click.
    return record ? CardNotice{record[0], record[1]} : CardNotice{0, UI_CARD_NONE};
}

// The carousel fills the page where the form leaves it without a size.
uint32_t pLayoutWithRow(FrameMsg* msg, FrWord w, FrWord l, uint32_t rowChild) {
    // The default layout runs first, since only afterwards is it known whether the form gave the
    // row a width. Its result is returned whether or not the row was then stretched over the page.
    const uint32_t r = FrDefProc(msg, w, l);
    const FrameId row = FrGetChild(msg->frameId, rowChild);
    if (row && CrFrameSize(row).width <= 0)
        FrSetPosition(row, FrPoint{0, 0}, CrFrameSize(msg->frameId));
    return r;
}

void pPlayFile(uint32_t fileId) {
    char16_t name[32];
    FileMakeName(fileId, name);
    UiSoundPlay(name, 0);
}

// ---- Chapter page --------------------------------------------------------------------------

struct ChapterPage {
    // Borrowed: erasing the map entry does not free the context.
    CrContext* context;
};
std::unordered_map<FrameId, ChapterPage>& pChapters() {
    static std::unordered_map<FrameId, ChapterPage> pages;
    return pages;
}

// Builds the three chapter cards from a bit mask in which bit k opens chapter k, shown as card k -
// 1. With mask 6 (bits 1 and 2) cards 0 and 1 can be chosen, card 2 is grey, card 1 becomes
// current and the context is set to chapter 2. It runs on create and again on MS_EVENT_CHAPTERS,
// and each run sets the context's chapter from the mask.
void pChapterBuild(FrameId page, CrContext* cx) {
    // PvP characters have their own chapter mask, so the same page can open different cards for
    // each mode.
    const uint32_t mask = CrContextIsPvp(cx) ? MsCliGetChapterMaskAlt() : MsCliGetChapterMask();
    const FrameId row = pCardRowCreate(page, kCardRowChild, kChapterCards);
    CardDef defs[3] = {};
    for (uint32_t k = 1; k <= 3; ++k)
        defs[k - 1] = CardDef{(mask >> k) & 1u, kFileFaces[k - 1], ConstChapterGetCardText(k), 0};
    pCardsAdd(row, defs, 3, kWholePicture, 0);
    const uint32_t current = CrChapterCurrentCard(mask);
    pCardSetCurrent(row, current);
    CrContextSetChapter(cx, current + 1);
}

// ---- Profession page -----------------------------------------------------------------------

struct ProfessionPage {
    CrContext* context;
    // Maps a card index to its profession number. It is refilled with every rebuild of the row,
    // because the notices report only card positions.
    std::vector<uint32_t> professions;
};
std::unordered_map<FrameId, ProfessionPage>& pProfessions() {
    static std::unordered_map<FrameId, ProfessionPage> pages;
    return pages;
}

// Fills the row with the professions of the current chapter and records which card stands for
// which. If the list were 1, 2, 7, card 2 would mean profession 7 and take entry 6 of the picture
// table. It selects the card of the context's profession; if that profession is not in the list,
// nothing is selected here.
void pProfessionBuild(FrameId page, ProfessionPage& p) {
    const uint32_t chapter = CrContextGetChapter(p.context);
    const FrameId row = pCardRowCreate(page, kCardRowChild, pProfessionCards(chapter));
    uint32_t list[10];
    const uint32_t n = CrProfessionCards(chapter, list, 10);
    p.professions.assign(list, list + n);
    CardDef defs[10] = {};
    for (uint32_t i = 0; i < n; ++i)
        defs[i] =
            CardDef{1, kFileProfessions[list[i] - 1], ConstCharGetProfessionCardText(list[i]), 1};
    pCardsAdd(row, defs, n, kProfessionPicture, 32);
    for (uint32_t i = 0; i < n; ++i)
        if (list[i] == CrContextGetProfession(p.context)) pCardSetCurrent(row, i);
}

// Writes the profession's name into child 2 and its description into child 1, with the name
// inserted as the description's text parameter. Either child may be absent and is then skipped.
void pProfessionTexts(FrameId page, const ProfessionPage& p) {
    const uint32_t prof = CrContextGetProfession(p.context);
    // Guards the description table, which is read at prof - 1. An out-of-range value leaves the
    // present texts as they are.
    if (prof < 1 || prof > 10) return;
    const EncodedText name = TextEncodeId(ConstCharGetProfessionName(prof));
    if (const FrameId n = FrGetChild(page, 2)) CtlTextSetText(n, name);
    if (const FrameId d = FrGetChild(page, 1)) {
        CtlTextSetText(d, TextEncodeFmt(kProfessionDescriptions[prof - 1], TEXT_PARAM_TEXT1, name,
                                        TEXT_PARAM_END));
    }
}

// ---- Sex page ------------------------------------------------------------------------------

// The sex cards' live portraits: one preview model per sex rendered into a
// 256 x 512 target over the sex's static portrait. The targets are shared by
// all sex pages and remade after a device reset.
constexpr uint32_t kSexPortraitLink = 36543;
constexpr UiCardPortraitCamera kSexCamera = {
    kSexPortraitLink, 67.06707f,       1.4014f, 0.7007f, 0.3126f,
    1000.0f,          256.0f / 512.0f, 1,       1,       {0, 0, 0}};
// Tested in the device flags; without it the sex page stays with its static pictures.
constexpr uint32_t kRenderTargetsBit = 0x10000;

struct SexTargets {
    HGrTexture targets[2];
    HGrMaterial materials[2];
    // The device's reset count when pSexTargetsCreate last succeeded. pSexUpdate compares it with
    // the current count to notice that the targets must be remade.
    uint32_t resetCount;
};
SexTargets& pSexTargets() {
    static SexTargets t{};
    return t;
}

// Closes both pairs and nulls the entries. The nulls matter, because pSexTargetsCreate skips every
// target that is already set.
void pSexTargetsRelease() {
    SexTargets& t = pSexTargets();
    for (uint32_t i = 0; i < 2; ++i) {
        HandleCloseSafe(t.materials[i]);
        HandleCloseSafe(t.targets[i]);
        t.materials[i] = nullptr;
        t.targets[i] = nullptr;
    }
}

// Makes the missing targets with their materials, which the device must be
// able to prepare; false (and none kept) when it cannot.
bool pSexTargetsCreate() {
    SexTargets& t = pSexTargets();
    static const uint32_t kSize[2] = {256, 512};
    // Materials are prepared outside a scene.
    if (GrDevice* device = GrDevResolve(nullptr)) {
        GrDevBeginFrame(device);
        GrDevEndScene(nullptr);
    }
    bool ok = true;
    for (uint32_t i = 0; i < 2 && ok; ++i) {
        // The targets are shared, so a second sex page finds them already made and uses them as
        // they are.
        if (t.targets[i]) continue;
        t.targets[i] = GrTextureCreateRenderTarget(kSize, 0);
        if (t.targets[i]) t.materials[i] = UiCardSelectMaterialFromTexture(t.targets[i], 0);
        // The null test comes first so that a failed target or material never reaches the device.
        // Any failure also ends the loop through ok.
        ok = t.materials[i] && GrDevPrecacheMaterial(nullptr, t.materials[i]);
    }
    if (!ok) {
        LogPrintfA(kLogError, "CharCreate: no render targets for the sex portraits");
        pSexTargetsRelease();
        return false;
    }
    t.resetCount = GrDevGetResetCount(nullptr);
    return true;
}

// State of one sex page. It owns a reference to each model, the portrait models and the static
// materials, all given up in pSexDestroy; the context is borrowed.
struct SexPage {
    CrContext* cx = nullptr;
    CUiChModel* models[2] = {};
    HGrModel portraits[2] = {};   // the static portraits over the whole target
    HGrMaterial statics[2] = {};  // their materials, for the cards without targets
    // Passed to the portrait renderer for both sexes on each update and freed only with the page.
    Array<HGrModel> drawList;
    // Set once in pSexCreate and cleared when the targets cannot be remade after a reset. Nothing
    // sets it again, so the page then keeps its static portraits until it is destroyed.
    uint32_t live = 0;   // render targets are in use
    // Cleared after the targets are remade, because the cards must then be given the new
    // materials.
    uint32_t shown = 0;  // the cards show the targets
};

std::unordered_map<FrameId, SexPage*>& pSexes() {
    static std::unordered_map<FrameId, SexPage*> pages;
    return pages;
}

// The cards show the targets' materials, or the static portraits.
void pSexCardsUse(FrameId page, const HGrMaterial* materials) {
    // Expects two materials, indexed by sex. A null one is skipped, so that card keeps the face it
    // has.
    const FrameId row = FrGetChild(page, kCardRowChild);
    for (uint32_t i = 0; i < 2; ++i) {
        const UiCardSelectMaterial m{i, materials[i]};
        if (row && m.face)
            FrSendMsg(row, UI_CARDSEL_MSG_SET_MATERIAL, reinterpret_cast<FrWord>(&m), 0);
    }
}

// Each sex's preview wears the current looks with that sex and the chapter's
// default outfit in creation slot 0's dye.
void pSexRefreshPreviews(SexPage* p) {
    // A PvP character takes its outfit from the chapter set, which counts from 0, so set 2 gives
    // chapter 3. Otherwise the chosen chapter is used as it is, and 0, meaning none chosen yet,
    // falls back to 1.
    uint32_t chapter =
        CrContextIsPvp(p->cx) ? CrContextGetChapterSet(p->cx) + 1 : CrContextGetChapter(p->cx);
    if (chapter == 0) chapter = 1;
    for (uint32_t sex = 0; sex < 2; ++sex) {
        if (!p->models[sex]) continue;
        UiChModelSetAppearance(p->models[sex], CrContextGetAppearanceForSex(p->cx, sex));
        // Without the player assets there is no composite to dress.
        if (p->models[sex]->composite)
            UiChModelEquipDefaults(p->models[sex], chapter, CrContextGetSlotDye(p->cx, 0));
    }
}

// Builds the page's previews and registers it in the map. The context and both models must be in
// place before pSexRefreshPreviews runs, which dresses them for the first time. Whatever is
// acquired here, the lights reference included, has its counterpart in pSexDestroy.
void pSexCreate(FrameId page, CrContext* cx) {
    auto* p = new SexPage();
    p->cx = cx;
    pSexes()[page] = p;
    UiCharModelLightsAddRef();
    for (uint32_t sex = 0; sex < 2; ++sex) {
        p->models[sex] = UiChModelCreate();
        // The page's own reference, given back by Release in pSexDestroy.
        p->models[sex]->AddRef();
        char16_t name[16];
        FileMakeName(kFileSexes[sex], name);
        HGrTexture texture = GrTextureCreateFromFile(name, 0);
        HGrMaterial m = texture ? UiCardSelectMaterialFromTexture(texture, 0) : nullptr;
        // Opposite corners (-1, 1) and (1, -1), so the portrait spans the full width and height of
        // the target.
        const float whole[4] = {-1, 1, 1, -1};
        if (m) p->portraits[sex] = GrBuildRectModel(whole, 1, 0.5f, m);
        // The page keeps this handle, so unlike the texture it is not closed here. pSexUpdate
        // needs it to put the static portraits back when the targets are lost.
        p->statics[sex] = m;
        HandleCloseSafe(texture);
    }
    if (GrDevExists() && (GrDevGetSetting(nullptr, GR_SET_DEVICE_FLAGS) & kRenderTargetsBit))
        p->live = pSexTargetsCreate() ? 1 : 0;
    pSexRefreshPreviews(p);
    // The update message drives the live rendering; the profession event makes the previews change
    // their looks and clothes.
    FrSubscribe(page, FR_MSG_UPDATE);
    FrSubscribe(page, CR_EVENT_PROFESSION);
}

// Undoes pSexCreate. A page that never reached the map is ignored, so nothing is released twice.
void pSexDestroy(FrameId page) {
    const auto it = pSexes().find(page);
    if (it == pSexes().end()) return;
    SexPage* p = it->second;
    pSexes().erase(it);
    for (uint32_t sex = 0; sex < 2; ++sex) {
        if (p->models[sex]) p->models[sex]->Release();
        HandleCloseSafe(p->portraits[sex]);
        HandleCloseSafe(p->statics[sex]);
    }
    p->drawList.Free();
    UiCharModelLightsRelease();
    delete p;
    // Checked after this page has left the map, so the shared targets go only when no other sex
    // page still uses them.
    if (pSexes().empty()) pSexTargetsRelease();
}

// Per-frame step of a visible page: remake the targets if the device was reset, point the cards at
// them if that is still to be done, then advance and draw both models. A hidden page returns at
// once, so its animation stands still. The reset check must precede the drawing, which would
// otherwise go to targets from before the reset.
void pSexUpdate(FrameId page, SexPage* p, float dt) {
    if (!p->live || !FrIsShown(page) || !GrDevExists()) return;
    if (GrDevGetResetCount(nullptr) != pSexTargets().resetCount) {
        pSexTargetsRelease();
        if (!pSexTargetsCreate()) {
            // Without targets the cards must stop showing the released materials, so they get the
            // static ones before the live mode is switched off.
            pSexCardsUse(page, p->statics);
            p->live = 0;
            return;
        }
        p->shown = 0;
    }
    if (!p->shown) {
        pSexCardsUse(page, pSexTargets().materials);
        p->shown = 1;
    }
    for (uint32_t sex = 0; sex < 2; ++sex) {
        if (!pSexTargets().targets[sex]) continue;
        // The update fills this list, but nothing here reads it, so it is freed straight away.
        Array<HHandle> advanced;
        if (p->models[sex]) UiChModelUpdate(p->models[sex], dt, &advanced);
        advanced.Free();
        UiCardPortraitRender(p->models[sex], p->portraits[sex], pSexTargets().targets[sex],
                             kSexCamera, &p->drawList);
    }
}

// ---- Name page -----------------------------------------------------------------------------

std::unordered_map<FrameId, CrContext*>& pNames() {
    static std::unordered_map<FrameId, CrContext*> pages;
    return pages;
}

// Returns 1 only for a non-empty name for which GmNameCheck reports no problem bits. Emptiness is
// tested separately, so an empty field counts as not valid whatever the check says. The checked
// copy in out and the value in left are not used.
uint32_t pNameValid(FrameId edit) {
    // One element more than the size given to the edit control, and zeroed, so the text is
    // terminated in any case.
    char16_t name[21] = {};
    CtlEditGetText(edit, 20, name);
    char16_t out[32];
    uint32_t bits = 0, left = 0;
    GmNameCheck(out, name, 21, kNameLanguageLatin, &bits, &left);
    return name[0] && bits == 0 ? 1u : 0u;
}

}  // namespace

// Picks the card of the highest open chapter, since later matches overwrite earlier ones. Mask 10
// (bits 1 and 3) sets 0, then 2, and returns 2. Other bits are ignored, and a mask with none of
// bits 1 to 3 returns 0.
uint32_t CrChapterCurrentCard(uint32_t mask) {
    uint32_t current = 0;
    for (uint32_t k = 1; k <= 3; ++k)
        if ((mask >> k) & 1u) current = k - 1;
    return current;
}

// Lists, in ascending order, the professions belonging to the given chapter together with those of
// chapter 0, which appear for every chapter. It writes at most max entries to out and returns how
// many it wrote.
uint32_t CrProfessionCards(uint32_t chapter, uint32_t* out, uint32_t max) {
    uint32_t n = 0;
    for (uint32_t p = 1; p <= 10 && n < max; ++p) {
        const uint32_t c = ConstCharGetProfessionChapter(p);
        if (c == 0 || c == chapter) out[n++] = p;
    }
    return n;
}

// The chapter page. It stores its context on create because later messages no longer carry it, and
// rebuilds its row when the set of open chapters changes.
uint32_t CrChapterPage(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId page = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            CrContext* cx = pContextArg(w);
            pChapters()[page] = ChapterPage{cx};
            pChapterBuild(page, cx);
            FrSetForm(page, u"CharCreate-Chapter");
            FrSubscribe(page, MS_EVENT_CHAPTERS);
            break;
        }
        case FR_MSG_DESTROY:
            pChapters().erase(page);
            break;
        case MS_EVENT_CHAPTERS:
            // The count test keeps operator[] from adding an entry with a null context for a page
            // that is not registered.
            if (pChapters().count(page)) pChapterBuild(page, pChapters()[page].context);
            return 0;
        case FR_MSG_LAYOUT:
            return pLayoutWithRow(msg, w, l, kCardRowChild);
        case FR_MSG_SHOW_CHANGED:
            pCardsShown(page);
            break;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            const auto it = pChapters().find(page);
            if (it == pChapters().end() || n->childId != kCardRowChild) return 0;
            const CardNotice card = pCardNotice(n);
            // A single choice only updates the context; a double click, marked by a nonzero word,
            // also notifies the parent with code 6.
            if (n->code == 7 && card.index < 3) {
                CrContextSetChapter(it->second.context, card.index + 1);
                if (card.word) FrNotifyParent(page, 6, 0, 0);
            }
            if (n->code == 8) {
                // The advert always has child id 1, so one left from an earlier click is removed
                // before the next is made.
                FrDestroy(FrGetChild(page, 1));
                // Passed to the advert by address. Being static it outlives this handler, and the
                // next click on a greyed card overwrites it.
                static uint32_t s_card;
                s_card = card.index;
                FrCreate(page, 0, 1, CrAdFactions, reinterpret_cast<FrWord>(&s_card),
                         u"Advertisement");
                FrSetForm(page, u"CharCreate-Chapter");
            }
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// The profession page. The chosen card only requests a profession; the name and description are
// not changed in that handler but when CR_EVENT_PROFESSION arrives.
uint32_t CrProfessionPage(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId page = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The reference stays valid when other pages are added, since an unordered_map does
            // not move its elements on a rehash.
            ProfessionPage& p = pProfessions()[page];
            p.context = pContextArg(w);
            // Both text children have to exist before pProfessionTexts, which finds them by the
            // ids 1 and 2.
            FrCreate(page, 0x9100, 1, CtlTextProc, 0, nullptr);
            FrCreate(page, 0x9000, 2, CtlTextProc, 0, u"Name");
            pProfessionBuild(page, p);
            pProfessionTexts(page, p);
            FrSetForm(page, u"CharCreate-Profession");
            for (uint32_t e : {uint32_t(CR_EVENT_SEX), uint32_t(CR_EVENT_CHAPTER),
                               uint32_t(CR_EVENT_PROFESSION), uint32_t(FR_MSG_LOCALE_CHANGED)})
                FrSubscribe(page, e);
            break;
        }
        case FR_MSG_DESTROY:
            pProfessions().erase(page);
            break;
        case CR_EVENT_SEX:
        case CR_EVENT_CHAPTER:
        case CR_EVENT_PROFESSION: {
            const auto it = pProfessions().find(page);
            if (it == pProfessions().end()) return 0;
            // A sex change rebuilds the cards and rewrites the texts, a chapter change rebuilds
            // only the cards, and a profession change rewrites only the texts.
            if (msg->msgId != CR_EVENT_PROFESSION) pProfessionBuild(page, it->second);
            if (msg->msgId != CR_EVENT_CHAPTER) pProfessionTexts(page, it->second);
            return 0;
        }
        case FR_MSG_LAYOUT:
            return pLayoutWithRow(msg, w, l, kCardRowChild);
        case FR_MSG_SHOW_CHANGED:
            pCardsShown(page);
            break;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            const auto it = pProfessions().find(page);
            if (it == pProfessions().end() || n->childId != kCardRowChild || n->code != 7) return 0;
            const CardNotice card = pCardNotice(n);
            // The index is checked against the list of the current row before it is translated
            // into a profession number.
            if (card.index < it->second.professions.size())
                CrContextRequestProfession(it->second.context, it->second.professions[card.index]);
            if (card.word) FrNotifyParent(page, 6, 0, 0);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// The sex page. Its cards start with the static pictures, and the first update of a shown page
// swaps in the live targets if there are any.
uint32_t CrSexPage(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId page = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            CrContext* cx = pContextArg(w);
            const FrameId row = pCardRowCreate(page, kCardRowChild, kSexCards);
            const CardDef defs[2] = {{1, kFileSexes[0], kTextSexes[0], 0},
                                     {1, kFileSexes[1], kTextSexes[1], 0}};
            pCardsAdd(row, defs, 2, kWholePicture, 0);
            // Card index and sex value are the same number here, so no translation is needed in
            // either direction.
            pCardSetCurrent(row, CrContextGetSex(cx));
            pSexCreate(page, cx);
            FrSetForm(page, u"CharCreate-Sex");
            break;
        }
        case FR_MSG_DESTROY:
            pSexDestroy(page);
            break;
        case FR_MSG_UPDATE: {
            const auto it = pSexes().find(page);
            float dt = 0;
            // The message passes the frame time as a pointer to a float. Without one dt stays 0
            // and the models do not advance.
            if (w) std::memcpy(&dt, reinterpret_cast<const void*>(w), sizeof(dt));
            if (it != pSexes().end()) pSexUpdate(page, it->second, dt);
            break;
        }
        case CR_EVENT_PROFESSION: {
            const auto it = pSexes().find(page);
            if (it != pSexes().end()) pSexRefreshPreviews(it->second);
            break;
        }
        case FR_MSG_LAYOUT:
            return pLayoutWithRow(msg, w, l, kCardRowChild);
        case FR_MSG_SHOW_CHANGED:
            pCardsShown(page);
            break;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            const auto it = pSexes().find(page);
            if (it == pSexes().end() || n->childId != kCardRowChild || n->code != 7) return 0;
            const CardNotice card = pCardNotice(n);
            // Rejects a bad index before both the context change and the parent notice.
            if (card.index > 1) return 0;
            CrContextSetSex(it->second->cx, card.index);
            if (card.word) FrNotifyParent(page, 6, 0, 0);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// Tells whether the page currently renders live portraits. A frame that is not a registered sex
// page gives 0.
uint32_t CrSexPageLive(FrameId page) {
    const auto it = pSexes().find(page);
    return it != pSexes().end() ? it->second->live : 0;
}

// The name page, with the label as child 0 and the edit field as child 1. The name itself stays in
// the edit field: the context learns only whether it is valid, and the text is fetched with
// CR_NAME_MSG_GET.
uint32_t CrNamePage(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId page = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            pNames()[page] = pContextArg(w);
            const FrameId label =
                FrCreate(page, FRAME_STYLE_LAYOUT_PARENT, 0, CtlTextProc, 0, nullptr);
            CtlTextSetText(label, TextEncodeId(359));
            const FrameId edit =
                FrCreate(page, FRAME_STYLE_LAYOUT_PARENT, 1, CtlEditProc, 0, nullptr);
            CtlSend68W(edit, 19);
            FrActivate(edit);
            break;
        }
        case FR_MSG_DESTROY:
            pNames().erase(page);
            break;
        case CR_NAME_MSG_GET: {
            // w is the buffer's size and l its address. The answer is 0 when there is nowhere to
            // write; otherwise it is 1, and the buffer is emptied first so it holds a terminated
            // string even if the edit field is gone.
            const uint32_t length = uint32_t(w);
            auto* buffer = reinterpret_cast<char16_t*>(l);
            if (!buffer || length == 0) return 0;
            buffer[0] = 0;
            if (const FrameId edit = FrGetChild(page, 1)) CtlEditGetText(edit, length, buffer);
            return 1;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            const auto it = pNames().find(page);
            if (it == pNames().end() || n->childId != 1 || n->code != CTLEDIT_NOTIFY_CHANGED)
                return 0;
            pPlayFile(kFileSoundType);
            // Validity is worked out again on each change, so the context's flag follows the text
            // as it is typed.
            CrContextSetNameValid(it->second, pNameValid(n->frame));
            return 0;
        }
        case FR_MSG_LAYOUT: {
            // Label and edit are stacked with a gap of 4. In a page 100 high with a label of 20
            // and an edit of 16, the label takes y 80 to 100, rest is 76 and the edit takes y 60
            // to 76. The edit gets the full width, the label only its measured size.
            const FrSize s = CrFrameSize(page);
            const FrameId label = FrGetChild(page, 0), edit = FrGetChild(page, 1);
            const FrSize ls = label ? FrMeasure(label, s) : FrSize{0, 0};
            if (label) FrSetPosition(label, FrPoint{0, s.height - ls.height}, ls);
            const float rest = s.height - ls.height - 4;
            if (edit) {
                const FrSize es = FrMeasure(edit, FrSize{s.width, rest});
                FrSetPosition(edit, FrPoint{0, rest - es.height}, FrSize{s.width, es.height});
            }
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// The restriction text of a card (0 role-playing, 1 PvP) that cannot be
// chosen fades in while the pointer highlights it and out when it leaves.
void pPvpRestrictTip(FrameId page, uint32_t card, bool on) {
    // The tips use child ids 5 and 6, one per card. A tip is made on first need, then kept and
    // merely faded, so later highlights reuse it.
    static const uint32_t kText[2] = {384, 85988};
    static const char16_t* const kName[2] = {u"TxtPvmRestrict", u"TxtPvpRestrict"};
    const uint32_t mask = card == 0 ? MsCliGetChapterMask() : MsCliGetChapterMaskAlt();
    // A mode with at least one open chapter can be chosen and needs no tip. The range test also
    // stops the two-entry tables from being read with another index.
    if (card > 1 || mask != 0) return;
    FrameId tip = FrGetChild(page, 5 + card);
    if (!on) {
        if (tip) FrFadeAlpha(tip, 0, 1.0f, 0.0f, 0.5f);
        return;
    }
    uint32_t flags = 0;
    if (!tip) {
        tip = FrCreate(page, 0x9000, 5 + card, CtlTextProc, 0, kName[card]);
        FrPushHandler(tip, UiCtlTip, 0);
        CtlTextSetText(tip, TextEncodeId(kText[card]));
        FrSetForm(page, u"CharCreate-PvpPvm");
        // Given only for a newly made tip; one that already exists is faded in with flags 0.
        flags = FR_FADE_FROM;
    }
    FrFadeAlpha(tip, flags, 0.0f, 1.0f, 0.5f);
}

// The choice between role-playing and PvP. It keeps no state of its own and takes no context: the
// row holds the selection, and the parent hears code 7 with the card index for a choice or code 6
// for Back.
uint32_t CrPvpChoice(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId page = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const FrameId back = FrCreate(page, 0x8800, 3, UiCtlBtn, 0, u"Back");
            CtlBtnSetText(back, TextEncodeId(27));
            const FrameId next = FrCreate(page, 0x9000, 4, UiCtlBtn, 0, u"Next");
            CtlBtnSetText(next, TextEncodeId(28));
            const FrameId title = FrCreate(page, 0x9000, 1, CtlTextProc, 0, u"Title");
            CtlTextSetText(title, TextEncodeId(379));
            FrSetZOrder(title, 1);
            const FrameId row = pCardRowCreate(page, 2, kPvpCards);
            FrSetZOrder(row, -1);
            // Reduces each mask to 0 or 1, as a mode is open when it has at least one open
            // chapter.
            const uint32_t open[2] = {MsCliGetChapterMask() != 0, MsCliGetChapterMaskAlt() != 0};
            const CardDef defs[2] = {{open[0], kFilePvp[0], kTextPvp[0], 0},
                                     {open[1], kFilePvp[1], kTextPvp[1], 0}};
            pCardsAdd(row, defs, 2, kWholePicture, 0);
            // Prefers role-playing when both modes are open. With neither open, no card is
            // selected.
            if (open[0] || open[1]) pCardSetCurrent(row, open[0] ? 0 : 1);
            FrSetForm(page, u"CharCreate-PvpPvm");
            break;
        }
        case FR_MSG_LAYOUT:
            return pLayoutWithRow(msg, w, l, 2);
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // A single click just moves the selection within the row; only a double click counts
            // as the final choice, like the Next button below.
            if (n->childId == 2 && n->code == 7 && pCardNotice(n).word)
                FrNotifyParent(page, 7, pCardNotice(n).index, 0);
            if (n->childId == 2 && n->code == UI_CARD_NOTIFY_HIGHLIGHT)
                pPvpRestrictTip(page, pCardNotice(n).index, pCardNotice(n).word != 0);
            if (n->childId == 4 && n->code == 6) {
                pPlayFile(CR_FILE_CLICK);
                FrNotifyParent(page, 7, pCardCurrent(FrGetChild(page, 2)), 0);
            }
            if (n->childId == 3 && n->code == 6) {
                pPlayFile(CR_FILE_CLICK);
                // The page is disabled before the parent is told, so it takes no further input
                // while the parent reacts.
                FrEnable(page, 0);
                FrNotifyParent(page, 6, 0, 0);
            }
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// The notice shown for a greyed chapter card: a picture, a text and an Ok button. It closes
// itself, so the page that made it need not track it.
uint32_t CrAdFactions(FrameMsg* msg, FrWord w, FrWord l) {
    static constexpr uint32_t kPictures[3] = {205458, 164433, 205460};
    const FrameId ad = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->style |= 0x30;
            break;
        case FR_MSG_CREATE: {
            const auto* card =
                w ? reinterpret_cast<const uint32_t*>(*reinterpret_cast<const FrWord*>(w))
                  : nullptr;
            // Falls back to the first picture when no card was passed or its index is above 2,
            // which keeps the read within kPictures.
            const uint32_t index = card && *card < 3 ? *card : 0;
            CrImageCreate(ad, 128, 1, kPictures[index], nullptr, 0);
            const FrameId ok = FrCreate(ad, 0x9800, 2, UiCtlBtn, 0, u"Ok");
            CtlBtnSetText(ok, TextEncodeId(23));
            const FrameId soon = FrCreate(ad, 0x1000, 0, CtlTextProc, 0, u"ComingSoon");
            CtlTextSetText(soon, TextEncodeId(181));
            FrSetZOrder(soon, 1);
            FrSetForm(ad, u"CharCreate-AdFactions");
            break;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Destroys the frame whose message is being handled, so the handler returns right
            // after without using ad again or calling the default procedure.
            if (n->childId == 2 && n->code == 6) FrDestroy(ad);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
