/*
 * Holds the player's choices during character creation and paces the server requests they cause.
 * Setters edit the packed appearance word of the current chapter set, sex and profession and
 * broadcast what changed. Profession and dye requests share one busy flag; a request that cannot
 * go out yet is held, and CrContextUpdate, which has to be called repeatedly, sends it later. The
 * answers come in through CrContextOnProfession, CrContextOnItemEntered and CrContextOnItemLeft,
 * which store the result and clear the flag. Readiness combines a valid name, no request out and
 * nothing held.
 */
#include "Products/Zv/Pregame/UiCreateContext.h"
#include "Products/Zv/Pregame/PregameHooks.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/TextApi.h"
#include "Engine/sound/SndMusic.h"
#include "Products/Zv/Av/CpsApi.h"
#include "client/core/PrApi.h"
#include "client/game/CharData.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstColor.h"
#include "client/game/ItCli.h"

struct CrSlot {
    uint32_t dye;
    uint32_t flags;  // bit 0: the dye changed
};

struct CrContext {
    // One packed word per chapter set, sex and profession (1 to 10; index 0 is filled too), so
    // switching away and back finds the earlier edits again.
    uint32_t appearance[3][2][11];
    uint32_t nameValid;
    // Set once by CrContextMarkCreating and not cleared here; from then on new profession and dye
    // requests are held and CrContextUpdate sends nothing.
    uint32_t creating;
    // 1 while a profession or dye request is out; the same flag serves both kinds.
    uint32_t busy;
    uint32_t options;
    // chapter - 1, the first index into appearance; 0 as well before a chapter is chosen.
    uint32_t chapterSet;
    FrameId previewFrame;
    uint32_t sex;
    uint32_t state;
    // Item id per creation slot, 0 for an empty one; fed by the item calls, not read from the
    // inventory.
    uint32_t slotItem[CR_SLOTS];
    CrSlot slot[CR_SLOTS];
    // Bit per slot: a dye was sent and the slot's item has not changed since.
    uint32_t slotSent;
    // Bit per slot: a dye is held and still has to be sent.
    uint32_t slotPending;
    // Time of the last dye sent or held; the dye spacing counts from here.
    uint32_t slotTime;
    uint32_t chapter;
    uint32_t profession;
    uint32_t professionTime;
    // The held profession, or CR_PROFESSION_NONE. There is room for one, so a newer choice
    // replaces the older.
    uint32_t professionPending;
};

namespace {

constexpr uint32_t kSets = 3;
// Equipment slot by creation slot: creation slot 0 is equipment slot 4, slot 1 is 2, and so on.
// Slots 7 and 8 have no equipment and are skipped when dyes are resent.
constexpr uint32_t kSlotEquip[CR_SLOTS] = {4, 2, 3, 6, 5, 0, 1, CR_EQUIP_NONE, CR_EQUIP_NONE};
constexpr uint32_t kPalette[] = {9, 2, 3, 4, 5, 6, 7, 8};
constexpr uint32_t kMusic[10] = {0xbd8403a2, 0xbfc032e8, 0x84342cb6, 0x4362d1c8, 0xc7b94686,
                                 0x57339eec, 0xa068cdb1, 0xd22a5138, 0xbd6a64dc, 0xbec4444d};
constexpr uint32_t kMusicStateProfession = 4;
// Flag preferences of the character store.
constexpr uint32_t kPrefPvp = 14, kPrefStoreA = 13, kPrefStoreB = 15, kPrefStoreC = 16;
constexpr uint32_t kHairColorFlags = 243, kSkinColorFlags = 161;

// Each service may be replaced through the pregame hooks; a null member falls back to the engine
// or client call.
const CrContextServices& pServices() { return PregameGetHooks().createContext; }

uint32_t pNow() { return pServices().nowMs ? pServices().nowMs() : TimeGetMs(); }
uint32_t pRandom() { return pServices().random ? pServices().random() : RandomInt(); }

void pBroadcast(uint32_t event, FrWord w = 0) {
    if (pServices().broadcast)
        pServices().broadcast(event, w, 0);
    else
        FrBroadcast(event, w, 0);
}

uint32_t pPartCount(uint32_t kind, uint32_t set, uint32_t profession) {
    if (pServices().partCount) return pServices().partCount(kind, set, profession);
    uint32_t count = 0;
    CpsGetCompositeList(kind, set, profession, &count);
    return count;
}

uint32_t pFaceKind(uint32_t sex) { return sex ? 10 : 11; }
uint32_t pStyleKind(uint32_t sex) { return sex ? 12 : 13; }

// The reference stays on the word it was taken from, so take it after chapterSet, sex and
// profession are final.
uint32_t& pCurrent(CrContext* cx) {
    return cx->appearance[cx->chapterSet][cx->sex][cx->profession];
}
uint32_t pCurrentWord(const CrContext* cx) {
    return cx->appearance[cx->chapterSet][cx->sex][cx->profession];
}

// Packing all ones yields the field's mask, which clears the old bits before the new ones go in.
// For a field in bits 4 to 7, word 0x123 and value 5: the mask is 0xF0 and the result 0x153.
uint32_t pReplace(uint32_t word, uint32_t field, uint32_t value) {
    const uint32_t mask = CharDataAppearancePack(field, 0xFFFFFFFFu);
    return (word & ~mask) | CharDataAppearancePack(field, value);
}

uint32_t pReady(const CrContext* cx) {
    return cx->nameValid && !cx->busy && cx->slotPending == 0 &&
                   cx->professionPending == CR_PROFESSION_NONE
               ? 1u
               : 0u;
}

// Runs a change and broadcasts readiness when the change flipped it.
template <typename F>
void pWatchReady(CrContext* cx, F change) {
    // The event carries no value, so listeners ask CrContextIsReady. Every change to a field that
    // pReady reads should pass through here, or the listeners keep a stale answer.
    const uint32_t before = pReady(cx);
    change();
    if (pReady(cx) != before) pBroadcast(CR_EVENT_READY);
}

// The colour option indexes whose flag entry has bit 0 set.
uint32_t pKeptColors(bool hair, uint32_t set, uint32_t sex, uint32_t profession, uint32_t* out,
                     uint32_t max) {
    uint32_t count = 0;
    if (hair)
        ConstColorHairGetColors(set, sex, profession, &count);
    else
        ConstColorSkinGetColors(set, sex, profession, &count);
    const uint32_t limit = hair ? kHairColorFlags : kSkinColorFlags;
    uint32_t kept = 0;
    // The index is bounded by the list's count, the flag limit of the colour kind and the room in
    // out; what is returned are option indexes, not colour values.
    for (uint32_t i = 0; i < count && i < limit && kept < max; ++i) {
        const uint32_t* flag = hair ? ConstColorHairGetFlag(i) : ConstColorSkinGetFlag(i);
        if (flag && (*flag & 1)) out[kept++] = i;
    }
    return kept;
}

uint32_t pOptionValue(uint32_t field, uint32_t set, uint32_t sex, uint32_t profession,
                      uint32_t option) {
    // The value lists are game data apart from the composite data the
    // options are counted in: an option past its list keeps its index.
    if (set > 0 &&
        (field == CHAR_APPEAR_HAIR_COLOR || field == CHAR_APPEAR_HAIR_STYLE ||
         field == CHAR_APPEAR_SKIN) &&
        option >= ConstCharGetOptionCount(field, set, profession, sex)) {
        LogPrintfA(kLogError, "CrContext: option %u of field %u missing in set %u", option, field,
                   set);
        return option;
    }
    switch (field) {
        // Face values run on across the sets, so the face counts of the earlier sets are added.
        // With 5 faces in set 0 and 4 in set 1, option 2 of set 2 becomes 2 + 5 + 4 = 11.
        case CHAR_APPEAR_FACE: {
            uint32_t v = option;
            for (uint32_t c = 0; c < set; ++c)
                v += ConstCharGetAppearanceCount(CHAR_APPEAR_FACE, c, profession, sex);
            return v;
        }
        case CHAR_APPEAR_HAIR_COLOR:
            return set == 0 ? option : ConstCharGetHairColorValue(option, set, profession);
        case CHAR_APPEAR_HAIR_STYLE:
            return set == 0 ? option : ConstCharGetHairStyleValue(option, set, profession, sex);
        case CHAR_APPEAR_SKIN:
            return set == 0 ? option : ConstCharGetSkinColorValue(option, set, profession);
        default:
            return option;
    }
}

uint32_t pRandomWord(uint32_t set, uint32_t sex, uint32_t profession) {
    const uint32_t faces = pPartCount(pFaceKind(sex), set, profession);
    const uint32_t styles = pPartCount(pStyleKind(sex), set, profession);
    uint32_t hair[256], skin[256];
    const uint32_t hairs = pKeptColors(true, set, sex, profession, hair, 256);
    const uint32_t skins = pKeptColors(false, set, sex, profession, skin, 256);
    // An empty list would make a modulo below divide by zero; the combination gets the word 0
    // instead.
    if (faces == 0 || styles == 0 || hairs == 0 || skins == 0) return 0;
    const uint32_t face = pRandom() % faces;
    const uint32_t style = pRandom() % styles;
    const uint32_t hairOption = hair[pRandom() % hairs];
    const uint32_t skinOption = skin[pRandom() % skins];
    // The low four bits give 0 to 15, shifted to -8 to 7: a draw ending in 3 becomes -5. It is
    // packed in two's complement.
    const int32_t scale = int32_t(pRandom() & 15) - 8;
    uint32_t w = 0;
    w |= CharDataAppearancePack(CHAR_APPEAR_FACE,
                                pOptionValue(CHAR_APPEAR_FACE, set, sex, profession, face));
    w |= CharDataAppearancePack(CHAR_APPEAR_HAIR_COLOR, pOptionValue(CHAR_APPEAR_HAIR_COLOR, set,
                                                                     sex, profession, hairOption));
    w |= CharDataAppearancePack(CHAR_APPEAR_HAIR_STYLE,
                                pOptionValue(CHAR_APPEAR_HAIR_STYLE, set, sex, profession, style));
    w |= CharDataAppearancePack(CHAR_APPEAR_PROFESSION, profession);
    w |= CharDataAppearancePack(CHAR_APPEAR_SET, set);
    w |= CharDataAppearancePack(CHAR_APPEAR_BODY_SCALE, uint32_t(scale));
    w |= CharDataAppearancePack(CHAR_APPEAR_SEX, sex);
    w |= CharDataAppearancePack(CHAR_APPEAR_SKIN,
                                pOptionValue(CHAR_APPEAR_SKIN, set, sex, profession, skinOption));
    return w;
}

// Called after a state change and after a profession answer, so the music follows whichever of the
// two comes last.
void pApplyMusic(const CrContext* cx) {
    if (cx->state == CR_STATE_PROFESSION && cx->profession >= 1 && cx->profession <= 10)
        SndSetMusicState(kMusicStateProfession, kMusic[cx->profession - 1]);
}

void pSetBusy(CrContext* cx) {
    // Callers check busy first and hold the request if it is set; two requests at once would share
    // one flag, and the first answer would clear it for both.
    ASSERTMSG(!cx->busy, "CrContext: a request while one is out");
    pWatchReady(cx, [cx] { cx->busy = 1; });
}

void pClearBusy(CrContext* cx) {
    pWatchReady(cx, [cx] { cx->busy = 0; });
}

void pSendDye(CrContext* cx, uint32_t slot) {
    // The marks are set before the send; set afterwards, they would overwrite the effect of an
    // answer delivered during the call and leave the context busy.
    cx->slotSent |= 1u << slot;
    cx->slotTime = pNow();
    pSetBusy(cx);
    if (pServices().sendDye)
        pServices().sendDye(kSlotEquip[slot], cx->slot[slot].dye);
    else
        ItCliSetEquipDye(kSlotEquip[slot], cx->slot[slot].dye);
    cx->slot[slot].flags &= ~1u;
}

void pSendProfession(CrContext* cx, uint32_t profession) {
    // The held value goes before busy is set. If it was the last obstacle, readiness turns on here
    // and off again in pSetBusy, so listeners get two ready events in a row.
    pWatchReady(cx, [cx] { cx->professionPending = CR_PROFESSION_NONE; });
    cx->professionTime = pNow();
    pSetBusy(cx);
    // A PvP character is requested with chapter 0, whatever chapter is stored.
    const uint32_t chapter = (cx->options & CR_OPTION_PVP) ? 0 : cx->chapter;
    if (pServices().sendProfession)
        pServices().sendProfession(chapter, profession);
    else
        CharMsgSendCreationProfession(chapter, profession);
    // The dyes of all slots with equipment follow the profession request. They set no slotSent bit
    // and leave held dyes held, so these slots do not turn busy through this loop.
    for (uint32_t s = 0; s < CR_SLOTS; ++s) {
        if (kSlotEquip[s] == CR_EQUIP_NONE) continue;
        if (pServices().sendDye)
            pServices().sendDye(kSlotEquip[s], cx->slot[s].dye);
        else
            ItCliSetEquipDye(kSlotEquip[s], cx->slot[s].dye);
    }
}

void pHoldProfession(CrContext* cx, uint32_t profession) {
    pWatchReady(cx, [cx, profession] { cx->professionPending = profession; });
    // Holding restarts the wait, so a player who clicks through professions quickly causes one
    // request, for the last choice, after the clicks stop.
    cx->professionTime = pNow();
}

void pItemChanged(CrContext* cx, uint32_t slot, uint32_t itemId) {
    cx->slotItem[slot] = itemId;
    // Any item change counts as the answer to a sent dye. The bit is cleared before the broadcast
    // so that listeners already see the slot as free.
    cx->slotSent &= ~(1u << slot);
    pBroadcast(CR_EVENT_SLOT_ITEM, slot);
}

}  // namespace

uint32_t CrSlotToEquip(uint32_t slot) {
    ASSERTMSG(slot < CR_SLOTS, "CrContext: creation slot out of range");
    return kSlotEquip[slot];
}

uint32_t CrEquipToSlot(uint32_t equipSlot) {
    // CR_EQUIP_NONE is excluded, since it would otherwise match slot 7. CR_SLOTS as the result
    // means that no creation slot shows this equipment.
    for (uint32_t s = 0; s < CR_SLOTS; ++s)
        if (kSlotEquip[s] == equipSlot && equipSlot != CR_EQUIP_NONE) return s;
    return CR_SLOTS;
}

uint32_t CrDyePaletteGet(uint32_t index) {
    return index < sizeof(kPalette) / sizeof(kPalette[0]) ? kPalette[index] : 0;
}

uint32_t CrDyePaletteCount() {
    // Counts up to the first 0, which CrDyePaletteGet returns past the end; the eight entries give
    // 8. A dye of 0 inside the palette would cut it short.
    uint32_t n = 0;
    while (CrDyePaletteGet(n)) ++n;
    return n;
}

uint32_t CrProfessionMusic(uint32_t profession) {
    return profession >= 1 && profession <= 10 ? kMusic[profession - 1] : 0;
}

CrContext* CrContextCreate(FrameId previewFrame) {
    auto* cx = new CrContext{};
    cx->previewFrame = previewFrame;
    // Outside the valid states, so that the first CrContextSetState differs from it and broadcasts
    // even for state 0.
    cx->state = CR_STATES;
    PrSetFlag(kPrefStoreA, 1);
    PrSetFlag(kPrefStoreB, 0);
    PrSetFlag(kPrefStoreC, 0);
    cx->profession = 1;
    cx->professionPending = CR_PROFESSION_NONE;
    cx->sex = pRandom() & 1;
    TextSetPlayerSex(cx->sex);
    // Every combination gets its random look up front; later switches of chapter, sex or
    // profession just select another word.
    for (uint32_t c = 0; c < kSets; ++c)
        for (uint32_t x = 0; x < 2; ++x)
            for (uint32_t p = 0; p <= 10; ++p) cx->appearance[c][x][p] = pRandomWord(c, x, p);
    // One random dye for all slots, so the first outfit has a single colour.
    const uint32_t dye = CrDyePaletteGet(pRandom() % CrDyePaletteCount());
    for (CrSlot& s : cx->slot) s.dye = dye;
    return cx;
}

void CrContextDestroy(CrContext* cx) { delete cx; }

uint32_t CrContextGetAppearance(const CrContext* cx) { return pCurrentWord(cx); }

uint32_t CrContextGetAppearanceForSex(const CrContext* cx, uint32_t sex) {
    ASSERTMSG(sex < 2, "CrContext: sex out of range");
    return cx->appearance[cx->chapterSet][sex][cx->profession];
}

// Returns the packed value, not the list index; CrContextValueToOption turns it into an option of
// the current set.
uint32_t CrContextGetField(const CrContext* cx, uint32_t field) {
    ASSERTMSG(field < CHAR_APPEAR_FIELDS, "CrContext: field out of range");
    return CharDataAppearanceGet(field, pCurrentWord(cx));
}

uint32_t CrContextGetSex(const CrContext* cx) { return cx->sex; }
uint32_t CrContextGetChapterSet(const CrContext* cx) { return cx->chapterSet; }
uint32_t CrContextGetChapter(const CrContext* cx) { return cx->chapter; }
uint32_t CrContextGetProfession(const CrContext* cx) { return cx->profession; }
uint32_t CrContextGetState(const CrContext* cx) { return cx->state; }
uint32_t CrContextGetOptions(const CrContext* cx, uint32_t mask) { return cx->options & mask; }
uint32_t CrContextIsPvp(const CrContext* cx) { return (cx->options & CR_OPTION_PVP) ? 1u : 0u; }
uint32_t CrContextIsReady(const CrContext* cx) { return pReady(cx); }
uint32_t CrContextIsCreating(const CrContext* cx) { return cx->creating; }
FrameId CrContextGetPreviewFrame(const CrContext* cx) { return cx->previewFrame; }

uint32_t CrContextGetSlotItem(const CrContext* cx, uint32_t slot) {
    ASSERTMSG(slot < CR_SLOTS, "CrContext: creation slot out of range");
    return cx->slotItem[slot];
}

uint32_t CrContextGetSlotDye(const CrContext* cx, uint32_t slot) {
    ASSERTMSG(slot < CR_SLOTS, "CrContext: creation slot out of range");
    return cx->slot[slot].dye;
}

uint32_t CrContextIsSlotBusy(const CrContext* cx, uint32_t slot) {
    ASSERTMSG(slot < CR_SLOTS, "CrContext: creation slot out of range");
    // Held and sent dyes both count: with slotPending 0b100 and slotSent 0b001, slots 0 and 2 are
    // busy and slot 1 is not.
    return ((cx->slotPending | cx->slotSent) >> slot) & 1u;
}

uint32_t CrContextProfessionAvailable(const CrContext* cx, uint32_t profession) {
    if (profession < 1 || profession > 10) return 0;
    const uint32_t chapter = ConstCharGetProfessionChapter(profession);
    // A profession of chapter 0 belongs to no single chapter and is open in all of them.
    return chapter == 0 || chapter == cx->chapter ? 1u : 0u;
}

uint32_t CrContextGetOptionCount(const CrContext* cx, uint32_t field) {
    const uint32_t set = cx->chapterSet, sex = cx->sex, p = cx->profession;
    uint32_t count = 0;
    switch (field) {
        case CHAR_APPEAR_FACE:
            return pPartCount(pFaceKind(sex), set, p);
        case CHAR_APPEAR_HAIR_STYLE:
            return pPartCount(pStyleKind(sex), set, p);
        case CHAR_APPEAR_HAIR_COLOR:
            // The colour counts cover the whole list, including options that pRandomWord passes
            // over because bit 0 of their flag is clear.
            ConstColorHairGetColors(set, sex, p, &count);
            return count;
        case CHAR_APPEAR_SKIN:
            ConstColorSkinGetColors(set, sex, p, &count);
            return count;
        default:
            return 0;
    }
}

uint32_t CrContextOptionToValue(const CrContext* cx, uint32_t field, uint32_t option) {
    return pOptionValue(field, cx->chapterSet, cx->sex, cx->profession, option);
}

uint32_t CrContextValueToOption(const CrContext* cx, uint32_t field, uint32_t value) {
    const uint32_t set = cx->chapterSet, sex = cx->sex, p = cx->profession;
    switch (field) {
        case CHAR_APPEAR_FACE: {
            const uint32_t c0 = ConstCharGetAppearanceCount(CHAR_APPEAR_FACE, 0, p, sex);
            const uint32_t c1 = ConstCharGetAppearanceCount(CHAR_APPEAR_FACE, 1, p, sex);
            const uint32_t c2 = ConstCharGetAppearanceCount(CHAR_APPEAR_FACE, 2, p, sex);
            // Undoes the running face numbers of pOptionValue. With counts 5, 4 and 6, value 11 is
            // not below 5 or 9 but below 15, giving 11 - 5 - 4 = 2. A value past all three sets
            // comes back unchanged.
            if (value < c0) return value;
            if (value < c0 + c1) return value - c0;
            if (value < c0 + c1 + c2) return value - c0 - c1;
            return value;
        }
        case CHAR_APPEAR_HAIR_STYLE: {
            const uint32_t n = CrContextGetOptionCount(cx, field);
            // The value lists have no reverse lookup here, so each option is converted and
            // compared; the first match wins, and a value without one is returned as it is.
            for (uint32_t i = 0; i < n; ++i)
                if (pOptionValue(field, set, sex, p, i) == value) return i;
            return value;
        }
        case CHAR_APPEAR_HAIR_COLOR:
        case CHAR_APPEAR_SKIN: {
            if (set == 0) return value;
            const uint32_t n = CrContextGetOptionCount(cx, field);
            for (uint32_t i = 0; i < n; ++i)
                if (pOptionValue(field, set, sex, p, i) == value) return i;
            return value;
        }
        default:
            return value;
    }
}

void CrContextSetState(CrContext* cx, uint32_t state) {
    ASSERTMSG(state < CR_STATES, "CrContext: state out of range");
    if (cx->state == state) return;
    cx->state = state;
    // The state is stored before the broadcast, so listeners that query the context read the new
    // one.
    pBroadcast(CR_EVENT_STATE);
    pApplyMusic(cx);
}

void CrContextSetSex(CrContext* cx, uint32_t sex) {
    ASSERTMSG(sex < 2, "CrContext: sex out of range");
    if (cx->sex == sex) return;
    // The appearance word is not converted; the other sex has its own, which becomes current with
    // this line.
    cx->sex = sex;
    TextSetPlayerSex(sex);
    pBroadcast(CR_EVENT_SEX);
}

void CrContextSetField(CrContext* cx, uint32_t field, uint32_t option) {
    ASSERTMSG(field < CHAR_APPEAR_FIELDS && field != CHAR_APPEAR_PROFESSION &&
                  field != CHAR_APPEAR_SET && field != CHAR_APPEAR_SEX,
              "CrContext: field that cannot be set");
    // The option is translated for the current set first. Fields without a value list, such as the
    // body scale, pass through unchanged.
    const uint32_t value = CrContextOptionToValue(cx, field, option);
    uint32_t& word = pCurrent(cx);
    const uint32_t next = pReplace(word, field, value);
    // Choosing the value already set causes no event.
    if (next == word) return;
    word = next;
    pBroadcast(CR_EVENT_APPEARANCE, field);
}

void CrContextSetChapter(CrContext* cx, uint32_t chapter) {
    ASSERTMSG(chapter >= 1 && chapter <= 3, "CrContext: chapter out of range");
    cx->chapter = chapter;
    // Must precede pCurrent, which uses it as an index; otherwise the set field would be written
    // into the old chapter's word.
    cx->chapterSet = chapter - 1;
    uint32_t& word = pCurrent(cx);
    word = pReplace(word, CHAR_APPEAR_SET, cx->chapterSet);
    // The profession is kept only if it belongs to this very chapter. For chapter 2, one of
    // chapter 2 stays, while one of chapter 3 or of chapter 0 falls back to 1. cx->profession
    // itself changes when the answer arrives.
    const uint32_t p =
        ConstCharGetProfessionChapter(cx->profession) == chapter ? cx->profession : 1;
    // Unlike CrContextRequestProfession, a chapter change does not wait for the spacing time; only
    // creation or a request already out holds it back.
    if (cx->creating || cx->busy)
        pHoldProfession(cx, p);
    else
        pSendProfession(cx, p);
    pBroadcast(CR_EVENT_CHAPTER, chapter);
}

void CrContextSetPvp(CrContext* cx, uint32_t pvp) {
    if (pvp)
        cx->options |= CR_OPTION_PVP;
    else
        cx->options &= ~CR_OPTION_PVP;
    PrSetFlag(kPrefPvp, pvp ? 1 : 0);
    // Switching the mode leads back to the chapter state; the state event follows only if another
    // state was shown.
    CrContextSetState(cx, CR_STATE_CHAPTER);
}

void CrContextSetOptions(CrContext* cx, uint32_t mask, uint32_t on) {
    const uint32_t next = on ? (cx->options | mask) : (cx->options & ~mask);
    if (next == cx->options) return;
    cx->options = next;
    pBroadcast(CR_EVENT_OPTIONS);
}

void CrContextSetNameValid(CrContext* cx, uint32_t valid) {
    pWatchReady(cx, [cx, valid] { cx->nameValid = valid ? 1 : 0; });
}

void CrContextMarkCreating(CrContext* cx) { cx->creating = 1; }

void CrContextRequestProfession(CrContext* cx, uint32_t profession) {
    ASSERTMSG(profession >= 1 && profession <= 10, "CrContext: profession out of range");
    // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFFFB to 5
    // it gives 10.
    if (cx->creating || cx->busy || pNow() - cx->professionTime < CR_PROFESSION_SPACING_MS)
        pHoldProfession(cx, profession);
    else
        pSendProfession(cx, profession);
}

void CrContextRequestDye(CrContext* cx, uint32_t slot, uint32_t dye) {
    ASSERTMSG(slot < CR_SLOTS, "CrContext: creation slot out of range");
    if (cx->slot[slot].dye == dye) return;
    cx->slot[slot].dye = dye;
    cx->slot[slot].flags |= 1;
    // An empty slot in PvP has nothing to dye: the choice is stored, a held send is dropped, and a
    // slot with equipment sends it with the next profession request.
    if ((cx->options & CR_OPTION_PVP) && cx->slotItem[slot] == 0) {
        pWatchReady(cx, [cx, slot] { cx->slotPending &= ~(1u << slot); });
        return;
    }
    if (!cx->creating && !cx->busy && pNow() - cx->slotTime >= CR_DYE_SPACING_MS) {
        pSendDye(cx, slot);
        return;
    }
    pWatchReady(cx, [cx, slot] { cx->slotPending |= 1u << slot; });
    // The time is shared by all slots, so a new held change delays the other held dyes too.
    cx->slotTime = pNow();
}

void CrContextOnProfession(CrContext* cx, uint32_t profession) {
    if (profession < 1 || profession > 10) return;
    // Stored first, because listeners to both events read the profession and the word it selects.
    // Busy is cleared after the broadcasts, so a profession requested by a listener meanwhile is
    // held, not sent.
    cx->profession = profession;
    pBroadcast(CR_EVENT_PROFESSION);
    pBroadcast(CR_EVENT_APPEARANCE, CHAR_APPEAR_PROFESSION);
    pClearBusy(cx);
    pApplyMusic(cx);
}

void CrContextOnItemEntered(CrContext* cx, uint32_t itemId, uint32_t equipSlot) {
    const uint32_t slot = CrEquipToSlot(equipSlot);
    // An item in other equipment changes no creation slot, yet it still ends the wait below.
    if (slot < CR_SLOTS) pItemChanged(cx, slot, itemId);
    pClearBusy(cx);
}

void CrContextOnItemLeft(CrContext* cx, uint32_t itemId) {
    for (uint32_t s = 0; s < CR_SLOTS; ++s) {
        // Id 0 marks empty slots, so it must not match them; the first slot holding the item is
        // emptied and the search ends.
        if (cx->slotItem[s] != itemId || itemId == 0) continue;
        pItemChanged(cx, s, 0);
        break;
    }
    pClearBusy(cx);
}

void CrContextUpdate(CrContext* cx) {
    // At most one request leaves per call, since sending sets busy and the next has to wait for
    // the answer.
    if (cx->creating || cx->busy) return;
    const uint32_t now = pNow();
    if (cx->professionPending != CR_PROFESSION_NONE) {
        if (now - cx->professionTime >= CR_PROFESSION_SPACING_MS)
            pSendProfession(cx, cx->professionPending);
        // A held profession goes first; dyes wait until it is sent, even while its spacing time is
        // still running.
        return;
    }
    if (cx->slotPending && now - cx->slotTime >= CR_DYE_SPACING_MS) {
        // Finds the lowest held slot: slotPending 0b1100 gives 2. The test above guarantees a set
        // bit, so the loop ends.
        uint32_t s = 0;
        while (!((cx->slotPending >> s) & 1u)) ++s;
        // As in pSendProfession, clearing the held bit before busy is set can flip readiness
        // twice.
        pWatchReady(cx, [cx, s] { cx->slotPending &= ~(1u << s); });
        pSendDye(cx, s);
    }
}

uint32_t CrContextGetEquipped(const CrContext* cx, uint32_t slot) {
    (void)cx;
    ASSERTMSG(slot < CR_SLOTS, "CrContext: creation slot out of range");
    const uint32_t e = kSlotEquip[slot];
    if (e == CR_EQUIP_NONE) return 0;
    // Asks the live inventory instead of slotItem, so the two can differ until the item messages
    // have been handled.
    if (pServices().equippedItem) return pServices().equippedItem(e);
    if (!ItCliHasInventory()) return 0;
    const uint32_t inventory = ItCliGetInventoryId();
    uint32_t shown = 0;
    const uint32_t item = ItCliInventoryGetEquipped(inventory, e, &shown);
    // An equipped item that is not shown counts as none.
    return shown ? item : 0;
}
