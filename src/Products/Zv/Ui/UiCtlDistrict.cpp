/*
 * Lets the player choose the district of a travel destination, through a drop list and a dialog
 * with separate territory, language and district lists. The drop list keeps the choice its owner
 * set apart from the one it shows; a selection changes the shown one, then goes to the parent or,
 * in travel style, through a confirmation to a travel broadcast. Each of its rows packs territory,
 * language, kind and district into one number, which is decoded on selection. District counts may
 * arrive later as an event, so opening a list either refills it at once or requests them and
 * waits, with the lists disabled.
 */
#include "Products/Zv/Ui/UiCtlDistrict.h"

#include <algorithm>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiDistrict.h"
#include "Products/Zv/Ui/UiLanguage.h"
#include "client/core/PrApi.h"
#include "client/game/ConstMission.h"
#include "client/game/MsCli.h"
#include "client/net/GcAccount.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
// Compared with word 3 of a map's row in pFixed.
constexpr uint32_t kMapTypeFixed = 19;
constexpr uint32_t kPrefHomeTerritory = 6, kPrefHomeLanguage = 5;
constexpr uint32_t kChildList = 0, kChildDialog = 1, kChildConfirm = 2;
constexpr float kVisibleWidth = 150;
constexpr uint32_t kTextAnyDistrict = 68155, kTextDistrictNumber = 68157, kTextItem = 68159,
                   kTextTerritoryLanguage = 68160, kTextOther = 68165, kTextConfirm = 1144;

// Bit positions, not masks: pSetBusy shifts 1 by them, so BUSY_COUNTS is mask 1 and BUSY_CONFIRM
// mask 8. Several can be set at once.
enum : uint32_t {
    BUSY_COUNTS = 0,
    BUSY_TRAVEL = 1,
    BUSY_DIALOG = 2,
    BUSY_CONFIRM = 3,
};

// The state of a drop list before its owner has set anything, both as value and as shown choice.
constexpr DistrictChoice kNoChoice{UI_DISTRICT_MAP_NONE, UI_DISTRICT_TERRITORY_NONE,
                                   UI_DISTRICT_LANGUAGE_NONE, kNone};

bool pSame(const DistrictChoice& a, const DistrictChoice& b) {
    return a.mapId == b.mapId && a.territory == b.territory && a.language == b.language &&
           a.district == b.district;
}

// District 0 and kNone both mean any district; 3 gives a numbered item. Callers also test the
// result as a truth value to decide whether a district number belongs in the row.
uint32_t pItemKind(const DistrictChoice& c) {
    return c.district > 0 && c.district != kNone ? UI_DISTRICT_ITEM_NUMBERED
                                                 : UI_DISTRICT_ITEM_BEST;
}

// State of one drop list, allocated on create and freed on destroy.
struct CDrop {
    FrameId frameId = 0;
    // The owner's choice. It changes through UI_DISTRICT_SET alone; a selection in the list leaves
    // it as it is.
    DistrictChoice value = kNoChoice;
    // The choice on display, which may run ahead of value while a dialog or a travel is pending.
    // Cancelling or a refusal brings it back to value.
    DistrictChoice shown = kNoChoice;
    // Mask of the BUSY_ bits; the list accepts input while it is 0.
    uint32_t busy = 0;
};

CDrop* pDrop(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "UiCtlDistrictDrop: no instance");
    return reinterpret_cast<CDrop*>(*msg->instance);
}

FrameId pList(const CDrop* d) { return FrGetChild(d->frameId, kChildList); }

// Combines both reasons for disabling the list, so it has to run whenever the frame's own enabled
// state changes or busy passes through zero.
void pEnableUpdate(CDrop* d) {
    const FrameId list = pList(d);
    if (list) FrEnable(list, FrIsEnabled(d->frameId) && d->busy == 0 ? 1u : 0u);
}

void pSetBusy(CDrop* d, uint32_t bit, bool on) {
    ASSERTMSG(bit <= BUSY_CONFIRM, "UiCtlDistrictDrop: busy bit");
    const uint32_t before = d->busy;
    if (on)
        d->busy |= 1u << bit;
    else
        d->busy &= ~(1u << bit);
    // Steps between two non-zero masks change nothing for the list: with counts and travel both
    // pending, ending one of them must not enable it.
    if ((before == 0) != (d->busy == 0)) pEnableUpdate(d);
}

// Text and value are built from the same four arguments, so a row can't read differently from what
// its selection decodes to.
void pAdd(FrameId list, int32_t territory, uint32_t language, uint32_t kind, uint32_t district) {
    CtlDropListAddItem(list, UiCtlDistrictItemText(territory, language, kind, district),
                       UiCtlDistrictItemValue(territory, language, kind, district));
}

// Gives the index of the first row with this value, or kNone. Where a choice has been added twice,
// the earlier row wins.
uint32_t pFind(FrameId list, uint32_t value) {
    const uint32_t n = CtlQuery68P(list);
    for (uint32_t i = 0; i < n; ++i)
        if (CtlQuery72Args(list, i) == value) return i;
    return kNone;
}

// Districts the counts know of for the choice's map, territory and language (1 without counts).
uint32_t pDistrictCount(const DistrictChoice& c) {
    if (c.mapId == UI_DISTRICT_MAP_NONE || c.language >= UI_DISTRICT_LANGUAGES) return 1;
    // State 0 means nothing is known for this map and territory, so one district is assumed.
    if (UiDistrictCountsGetState(c.mapId, c.territory) == 0) return 1;
    const uint32_t n = UiDistrictCountsGet(c.mapId, c.territory, c.language);
    // A known count of 0 is raised to 1 too, so that a list has at least one numbered row.
    // pRequestTravel looks at the raw count instead.
    return n ? n : 1;
}

// A negative answer from the language setting becomes language 0.
uint32_t pChosenLanguage() {
    const int32_t l = UiLanguageGetChosen(UI_LANGUAGE_TEXT);
    return l < 0 ? 0u : static_cast<uint32_t>(l);
}

bool pMatches(uint32_t account, int32_t territory) {
    return GcRegionSameGroup(account, static_cast<uint32_t>(territory)) != 0;
}

// A choice the player cannot change: an international-only map for an
// account that may go there, or an account with one territory and language.
bool pFixed(const DistrictChoice& v, uint32_t account) {
    if (v.mapId < UI_DISTRICT_MAP_NONE) {
        const ConstMapRow* row = ConstMissionGetMap(v.mapId);
        // Such a map settles the matter without looking at the account's other territories.
        if (row && row[3] == kMapTypeFixed && pMatches(account, UI_DISTRICT_INTERNATIONAL))
            return true;
    }
    // One reachable territory and language pair that differs from the choice is enough to make it
    // changeable. The order therefore affects how soon the loop stops, not its result. An account
    // that matches none of these territories ends up fixed.
    static const int32_t kOrder[8] = {0, 2, 1, 4, 3, 6, 5, UI_DISTRICT_INTERNATIONAL};
    for (int32_t t : kOrder) {
        if (!pMatches(account, t)) continue;
        uint32_t count = 0;
        const uint32_t* languages = GcRegionLanguages(static_cast<uint32_t>(t), &count);
        for (uint32_t i = 0; i < count; ++i)
            if (t != v.territory || languages[i] != v.language) return false;
    }
    return true;
}

// Fills the list anew from value and shown. First comes any district, then the numbered ones, then
// rows needed for choices outside the count, other languages, the way to or from international,
// and last the row that opens the dialog. Both value and shown must end up listed, because the
// lookups here and in pShow assert it.
void pRebuild(CDrop* d) {
    const FrameId list = pList(d);
    if (!list) return;
    const DistrictChoice& v = d->value;
    // The selected row is remembered by its value and before the clear; its index would mean
    // nothing once the rows have moved.
    const uint32_t selected = CtlQuery70P(list);
    const uint32_t remembered = selected != kNone ? CtlQuery72Args(list, selected) : kNone;
    FrSendMsg(list, CTLDROPLIST_CLEAR, 0, 0);
    pAdd(list, v.territory, v.language, UI_DISTRICT_ITEM_BEST, 0);
    const uint32_t n = pDistrictCount(v);
    for (uint32_t i = 1; i <= n; ++i)
        pAdd(list, v.territory, v.language, UI_DISTRICT_ITEM_NUMBERED, i);
    // A district above the count still needs its row: with 3 counted and district 7 chosen, the
    // list reads any, 1, 2, 3, 7.
    if (v.district != kNone && v.district > n)
        pAdd(list, v.territory, v.language, UI_DISTRICT_ITEM_NUMBERED, v.district);
    const DistrictChoice& s = d->shown;
    // The shown choice gets a row of its own when it has another territory or language, or a
    // number that neither the counted rows nor the row for value covers.
    const bool otherPair = s.territory != v.territory || s.language != v.language;
    const bool uncounted = s.district != kNone && s.district > n && s.district != v.district;
    if ((otherPair || uncounted) && s.mapId != UI_DISTRICT_MAP_NONE)
        pAdd(list, s.territory, s.language, pItemKind(s), pItemKind(s) ? s.district : 0);
    const uint32_t chosen = pChosenLanguage();
    uint32_t count = 0;
    const uint32_t* languages = GcRegionLanguages(static_cast<uint32_t>(v.territory), &count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t l = languages[i];
        // Of the territory's other languages, the default 0 and the player's text language are
        // offered here; the rest can be reached through the dialog.
        if (l != v.language && (l == 0 || l == chosen))
            pAdd(list, v.territory, l, UI_DISTRICT_ITEM_BEST, 0);
    }
    const uint32_t account = GcGetAccountTerritory();
    if (!pFixed(v, account)) {
        if (v.territory == UI_DISTRICT_INTERNATIONAL) {
            // From an international choice the way back leads to the saved home. The saved numbers
            // are range-checked before they are used, and the home counts only if the account may
            // go there and the territory offers that language unchanged. Otherwise the account's
            // own territory is offered, with the player's language checked against it.
            const uint32_t ht = PrGetNumber(kPrefHomeTerritory),
                           hl = PrGetNumber(kPrefHomeLanguage);
            if (ht < 7 && hl < 11 && pMatches(account, static_cast<int32_t>(ht)) &&
                DistrictLanguageCheck(ht, hl) == hl)
                pAdd(list, static_cast<int32_t>(ht), hl, UI_DISTRICT_ITEM_BEST, 0);
            else
                pAdd(list, static_cast<int32_t>(account), DistrictLanguageCheck(account, chosen),
                     UI_DISTRICT_ITEM_BEST, 0);
        } else if (pMatches(account, UI_DISTRICT_INTERNATIONAL)) {
            pAdd(list, UI_DISTRICT_INTERNATIONAL, 0, UI_DISTRICT_ITEM_BEST, 0);
        }
        // A fixed choice gets no such row, as the dialog would have nothing else to offer.
        pAdd(list, v.territory, v.language, UI_DISTRICT_ITEM_OTHER, 0);
    }
    // The remembered row may be gone, for example after the territory changed. The row of value is
    // then selected, which the steps above have added in each case.
    uint32_t at = remembered != kNone ? pFind(list, remembered) : kNone;
    if (at == kNone)
        at = pFind(list, UiCtlDistrictItemValue(v.territory, v.language, pItemKind(v),
                                                pItemKind(v) ? v.district : 0));
    ASSERTMSG(at != kNone, "UiCtlDistrictDrop: the choice is not listed");
    CtlSend75W(list, at);
}

// Displays a choice without making it the owner's. The shown field is set before the rebuild
// because the rebuild adds the row that is looked up afterwards, and the final selection replaces
// the one that the rebuild restored.
void pShow(CDrop* d, const DistrictChoice& c) {
    if (pSame(c, d->shown)) return;
    d->shown = c;
    pRebuild(d);
    const FrameId list = pList(d);
    const uint32_t at = pFind(list, UiCtlDistrictItemValue(c.territory, c.language, pItemKind(c),
                                                           pItemKind(c) ? c.district : 0));
    ASSERTMSG(at != kNone, "UiCtlDistrictDrop: the shown choice is not listed");
    CtlSend75W(list, at);
}

// Takes the choice by value since it may change the district. The broadcast passes the address of
// this copy, so a receiver that wants to keep the choice has to copy it.
void pRequestTravel(CDrop* d, DistrictChoice c) {
    // Counts that know the language has no district: any district.
    if (UiDistrictCountsGetState(c.mapId, c.territory) != 0 && c.language < UI_DISTRICT_LANGUAGES &&
        UiDistrictCountsGet(c.mapId, c.territory, c.language) == 0)
        c.district = 0;
    FrBroadcast(FrEventId(UI_DISTRICT_EVENT_TRAVEL), reinterpret_cast<FrWord>(&c), 0);
    // Stays set until the travel is refused or ended, or a travel state of 0 arrives.
    pSetBusy(d, BUSY_TRAVEL, true);
}

void pListOpened(CDrop* d) {
    const FrameId list = pList(d);
    const uint32_t state = UiDistrictCountsGetState(d->value.mapId, d->value.territory);
    CtlSend67(list);
    // State 1 alone lets the list be refilled at once. In any other state the counts are
    // requested, and the list waits for the event that names this map and territory.
    if (state == 1) {
        pRebuild(d);
        CtlSend73(list);
    } else {
        UiDistrictCountsRequest(d->value.mapId, d->value.territory);
        pSetBusy(d, BUSY_COUNTS, true);
    }
}

// Acts on a selected row. The row for other districts opens the dialog, a plain choice goes to the
// parent, and in travel style a choice away from the current place asks for confirmation first.
void pSelected(CDrop* d, uint32_t index) {
    const FrameId list = pList(d);
    if (index == kNone || index >= CtlQuery68P(list)) return;
    int32_t territory = 0;
    uint32_t language = 0, kind = 0, district = 0;
    UiCtlDistrictItemDecode(CtlQuery72Args(list, index), &territory, &language, &kind, &district);
    if (kind == UI_DISTRICT_ITEM_OTHER) {
        // The list falls back to any district of the owner's territory and language, and the
        // dialog starts from that same choice.
        const DistrictChoice c{d->value.mapId, d->value.territory, d->value.language, 0};
        pShow(d, c);
        ASSERTMSG(FrGetChild(d->frameId, kChildDialog) == 0, "UiCtlDistrictDrop: a second dialog");
        // 1040 is 16 plus 0x400, the bit by which the dialog picks the travel text for its OK
        // button.
        const uint32_t style = FrTestStyle(d->frameId, UI_DISTRICT_STYLE_TRAVEL) ? 1040 : 16;
        const FrameId dlg = FrCreate(d->frameId, style, kChildDialog, UiCtlDistrictDlg, 0, nullptr);
        FrSendMsg(dlg, UI_DISTRICT_SET, reinterpret_cast<FrWord>(&c), 0);
        pSetBusy(d, BUSY_DIALOG, true);
        return;
    }
    // A row without a number carries district 0, whatever its low bits held.
    DistrictChoice c{d->value.mapId, territory, language,
                     kind == UI_DISTRICT_ITEM_NUMBERED ? district : 0};
    pShow(d, c);
    if (!FrTestStyle(d->frameId, UI_DISTRICT_STYLE_TRAVEL)) {
        FrNotifyParent(d->frameId, FR_NOTIFY_ACTIVATED, reinterpret_cast<FrWord>(&c), 0);
        return;
    }
    const DistrictChoice here{MsCliGetMapId(), static_cast<int32_t>(GcGetTerritory()),
                              MsCliGetDistrictRegion(),
                              static_cast<uint32_t>(MsCliGetDistrictNumber())};
    // Nothing to confirm when the player is already in that district, and a confirmation that is
    // still open isn't doubled.
    if (pSame(c, here) || FrGetChild(d->frameId, kChildConfirm)) return;
    const FrameId dlg = FrCreate(d->frameId, 0x95000, kChildConfirm, UiCtlMsgDlgSkin,
                                 reinterpret_cast<FrWord>(TextEncodeId(kTextConfirm)), nullptr);
    // Leaving here keeps BUSY_CONFIRM clear; with no dialog to answer, nothing would clear it
    // again.
    if (!dlg) return;
    FrPushHandler(dlg, UiCtlDlg, 0);
    // Buttons 6 and 4 are yes and no; pChildNotify tells the answers apart by the matching
    // notification codes.
    FrSendMsg(dlg, DLGMSG_SETBUTTON6, reinterpret_cast<FrWord>(TextEncodeId(TEXT_YES)), 0);
    FrSendMsg(dlg, DLGMSG_SETBUTTON4, reinterpret_cast<FrWord>(TextEncodeId(TEXT_NO)), 0);
    pSetBusy(d, BUSY_CONFIRM, true);
}

// Routes what the three children report. The list starts things, while the dialog and the
// confirmation end the busy state they caused and either go on with the choice or return to the
// owner's value.
void pChildNotify(CDrop* d, const FrameNotify* n) {
    if (n->childId == kChildList) {
        if (n->code == CTLDROPLIST_NOTIFY_OPENED) pListOpened(d);
        if (n->code == CTLDROPLIST_NOTIFY_SELECTED) pSelected(d, static_cast<uint32_t>(n->word1));
    } else if (n->childId == kChildDialog) {
        const auto* c = reinterpret_cast<const DistrictChoice*>(n->word1);
        if (n->code == UI_DISTRICT_DLG_OK && c) {
            pSetBusy(d, BUSY_DIALOG, false);
            // The pointer leads to a local record of the dialog's notify routine, so the choice is
            // copied before it is passed on.
            const DistrictChoice chosen = *c;
            if (FrTestStyle(d->frameId, UI_DISTRICT_STYLE_TRAVEL))
                pRequestTravel(d, chosen);
            else
                FrNotifyParent(d->frameId, FR_NOTIFY_ACTIVATED, reinterpret_cast<FrWord>(&chosen),
                               0);
        } else if (n->code == UI_DISTRICT_DLG_CANCEL) {
            pSetBusy(d, BUSY_DIALOG, false);
            pShow(d, d->value);
        } else if (n->code == UI_DISTRICT_DLG_CHANGED && c) {
            // Each change in the dialog is previewed in the list behind it; value stays put, so a
            // cancel can restore it.
            pShow(d, *c);
        }
    } else if (n->childId == kChildConfirm) {
        if (n->code == DLGMSG_NOTIFY_BTN6) {
            pSetBusy(d, BUSY_CONFIRM, false);
            // The confirmed choice is the shown one, which pSelected set before it opened the
            // confirmation.
            pRequestTravel(d, d->shown);
        } else if (n->code == DLGMSG_NOTIFY_BTN4) {
            pSetBusy(d, BUSY_CONFIRM, false);
            pShow(d, d->value);
        }
    }
}

// A territory from outside the program (the owner's record or a server
// answer) outside -2..7 is taken as none.
DistrictChoice pChecked(DistrictChoice c) {
    if (c.territory != UI_DISTRICT_TERRITORY_NONE &&
        UiCtlDistrictGroupOf(c.territory) == UI_DISTRICT_GROUP_NONE) {
        LogPrintfA(2, "UiCtlDistrictDrop: territory %d is not a district territory", c.territory);
        c.territory = UI_DISTRICT_TERRITORY_NONE;
    }
    // A row value has eight bits for the language, so 256 would come back as language 0. Larger
    // numbers are therefore taken as no language.
    if (c.language > 0xFF) c.language = UI_DISTRICT_LANGUAGE_NONE;
    return c;
}

}  // namespace

// Territories 1, 3 and 4 share group 3, so a group alone doesn't identify a territory;
// UiCtlDistrictTerritoryOf needs the language as well.
uint32_t UiCtlDistrictGroupOf(int32_t territory) {
    static const uint32_t kGroups[7] = {0, 3, 4, 3, 3, 2, 1};
    if (territory == UI_DISTRICT_INTERNATIONAL) return 5;
    if (territory < 0 || territory > 6) return UI_DISTRICT_GROUP_NONE;
    return kGroups[territory];
}

uint32_t UiCtlDistrictGroupText(uint32_t group) {
    constexpr uint32_t kTextAmerica = 68161, kTextAsia = 68162, kTextEurope = 68163,
                       kTextInternational = 68164;
    // Groups 1, 2 and 3 have the same name; the language shown beside it tells them apart.
    static const uint32_t kTexts[6] = {kTextAmerica, kTextAsia,   kTextAsia,
                                       kTextAsia,    kTextEurope, kTextInternational};
    ASSERTMSG(group < 6, "UiCtlDistrict: no such group");
    return kTexts[group];
}

// Leads from the dialog's group and language back to a territory. Group 3 is the one that depends
// on the language: territory 3 is displayed as group 3 with language 6, and that pair gives 3
// again.
int32_t UiCtlDistrictTerritoryOf(uint32_t group, uint32_t language) {
    switch (group) {
        case 0:
            return 0;
        case 1:
            return 6;
        case 2:
            return 5;
        case 3:
            return language == 1 ? 1 : language == 6 ? 3 : language == 8 ? 4 : 7;
        case 4:
            return 2;
        case 5:
            return UI_DISTRICT_INTERNATIONAL;
    }
    return UI_DISTRICT_TERRITORY_NONE;
}

// Territories 1 and 3 to 6 each stand for one fixed language whatever was passed; for the others
// the language goes through unchanged.
uint32_t DistrictLanguageOf(int32_t territory, uint32_t language) {
    switch (territory) {
        case 1:
            return 1;
        case 3:
            return 6;
        case 4:
            return 8;
        case 5:
        case 6:
            return 7;
    }
    return language;
}

// Packs eight bits of territory, eight of language, four of kind and twelve of district. Territory
// 2, language 5, kind 1 and district 3 give 0x02051003. A district above 4095 loses its upper
// bits.
uint32_t UiCtlDistrictItemValue(int32_t territory, uint32_t language, uint32_t kind,
                                uint32_t district) {
    return (static_cast<uint32_t>(territory) & 0xFF) << 24 | (language & 0xFF) << 16 |
           (kind & 0xF) << 12 | (district & 0xFFF);
}

// Territory and language are widened with their sign, so that negative territories and an all-ones
// language survive the eight bits: 0xFE becomes -2, and language 0xFF becomes 0xFFFFFFFF.
void UiCtlDistrictItemDecode(uint32_t value, int32_t* territory, uint32_t* language, uint32_t* kind,
                             uint32_t* district) {
    *territory = static_cast<int8_t>(value >> 24);
    *language = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(value >> 16)));
    *kind = (value >> 12) & 0xF;
    *district = value & 0xFFF;
}

EncodedText UiCtlDistrictItemText(int32_t territory, uint32_t language, uint32_t kind,
                                  uint32_t district) {
    if (kind == UI_DISTRICT_ITEM_OTHER) return TextEncodeId(kTextOther);
    // Group 5 is named without a language and an unknown territory by a text of its own. The rest
    // join the group's name with the language the territory stands for, so territory 5 shows
    // language 7 whatever was passed.
    const uint32_t group = UiCtlDistrictGroupOf(territory);
    EncodedText place = nullptr;
    if (group == UI_DISTRICT_GROUP_NONE)
        place = TextEncodeId(100267);
    else if (group == 5)
        place = TextEncodeId(UiCtlDistrictGroupText(group));
    else
        place =
            TextEncodeFmt(kTextTerritoryLanguage, TEXT_PARAM_TEXT1,
                          TextEncodeId(UiCtlDistrictGroupText(group)), TEXT_PARAM_TEXT2,
                          TextEncodeId(LangGetNameTextAlt(DistrictLanguageOf(territory, language))),
                          TEXT_PARAM_END);
    EncodedText which =
        kind == UI_DISTRICT_ITEM_NUMBERED
            ? TextEncodeFmt(kTextDistrictNumber, TEXT_PARAM_NUM1, district, TEXT_PARAM_END)
            : TextEncodeId(kTextAnyDistrict);
    return TextEncodeFmt(kTextItem, TEXT_PARAM_TEXT1, place, TEXT_PARAM_TEXT2, which,
                         TEXT_PARAM_END);
}

// Frame procedure of the drop list. Create and destroy are handled in a first switch because the
// second one and the events after it need the instance.
uint32_t UiCtlDistrictDrop(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "UiCtlDistrictDrop: instance present");
            // The memory comes from MemAlloc and the object is constructed in place, so destroy
            // must run the destructor itself and then MemFree.
            auto* d = new (MemAlloc(sizeof(CDrop), 0, __FILE__, __LINE__)) CDrop{};
            d->frameId = frame;
            *msg->instance = reinterpret_cast<uintptr_t>(d);
            FrSetMouseFlags(frame, 0, ~0u);
            FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, kChildList, UiCtlDropListSkin, 0, nullptr);
            pEnableUpdate(d);
            for (uint32_t e : {UI_DISTRICT_EVENT_TRAVEL_REFUSED, UI_DISTRICT_EVENT_TRAVEL_STATE,
                               UI_DISTRICT_EVENT_COUNTS, UI_DISTRICT_EVENT_TRAVEL_ENDED})
                FrSubscribe(frame, FrEventId(e));
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                CDrop* d = pDrop(msg);
                d->~CDrop();
                MemFree(d);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
    }
    // Messages that arrive before create or after destroy find no instance and get the default
    // handling.
    if (!msg->instance || !*msg->instance) return FrDefProc(msg, w, l);
    CDrop* d = pDrop(msg);
    switch (msg->msgId) {
        case FR_MSG_ENABLE_CHANGED:
            pEnableUpdate(d);
            break;
        case FR_MSG_CHILD_NOTIFY:
            pChildNotify(d, reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_LAYOUT: {
            const FrameId list = pList(d);
            if (!list) return 0;
            const auto* r = reinterpret_cast<const FrameLayoutMsg*>(w);
            const FrSize m = FrMeasure(list, FrSize{r->clientWidth, r->clientHeight});
            // A list measured at 120 is widened to 150, one at 180 keeps its width, and the
            // full-width style takes the whole client area instead.
            const float width = FrTestStyle(frame, UI_DISTRICT_STYLE_FULL_WIDTH)
                                    ? r->clientWidth
                                    : (m.width > kVisibleWidth ? m.width : kVisibleWidth);
            FrSetPosition(list, FrPoint{0, 0}, FrSize{width, m.height});
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            const FrameId list = pList(d);
            // Claims all the width on offer; the height alone comes from the list.
            m->size[0] = m->maxWidth;
            m->size[1] = list ? FrMeasure(list, FrSize{m->maxWidth, m->maxHeight}).height : 0;
            return 0;
        }
        case UI_DISTRICT_SET: {
            ASSERTMSG(w != 0, "UiCtlDistrictDrop: no choice");
            const DistrictChoice c = pChecked(*reinterpret_cast<const DistrictChoice*>(w));
            if (pSame(c, d->value)) return 0;
            d->value = c;
            CtlSend67(pList(d));
            pRebuild(d);
            // An enabled list shows the new value at once. A disabled one may be displaying a
            // choice still under way, which stays until the end of that travel or dialog shows
            // value.
            if (FrIsEnabled(pList(d))) pShow(d, d->value);
            return 0;
        }
    }
    // Either event ends the wait for travel and takes the display back to the owner's choice.
    if (msg->msgId == FrEventId(UI_DISTRICT_EVENT_TRAVEL_REFUSED) ||
        msg->msgId == FrEventId(UI_DISTRICT_EVENT_TRAVEL_ENDED)) {
        pSetBusy(d, BUSY_TRAVEL, false);
        pShow(d, d->value);
        return 0;
    }
    if (msg->msgId == FrEventId(UI_DISTRICT_EVENT_TRAVEL_STATE)) {
        // A state other than 0 leaves the list waiting, and so does an event without data.
        if (w && *reinterpret_cast<const uint32_t*>(w) == 0) {
            pSetBusy(d, BUSY_TRAVEL, false);
            pShow(d, d->value);
        }
        return 0;
    }
    if (msg->msgId == FrEventId(UI_DISTRICT_EVENT_COUNTS)) {
        // Word 1 the map, word 2 the territory of the answer.
        if (static_cast<uint32_t>(w) == d->value.mapId &&
            static_cast<int32_t>(l) == d->value.territory && (d->busy & (1u << BUSY_COUNTS))) {
            pSetBusy(d, BUSY_COUNTS, false);
            pRebuild(d);
            CtlSend73(pList(d));
        }
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// ---- The "other district" dialog ------------------------------------------------

namespace {

constexpr uint32_t kDlgOk = 0, kDlgCancel = 1, kDlgDistricts = 2, kDlgLanguages = 3,
                   kDlgTerritories = 4;
constexpr uint32_t kTextOk = 35, kTextOkTravel = 687, kTextInternational = 3;

// State of one dialog. The selection isn't kept here: the three lists hold it, and pRead puts it
// together when needed.
struct CDistrictDlg {
    FrameId frameId = 0;
    float widths[3] = {0, 0, 0};  // district, language, territory lists; they only grow
    // Set by pDlgChoose; the lists offer no way to change the map.
    uint32_t mapId = UI_DISTRICT_MAP_NONE;
    // 1 from the request for counts until the matching answer; all three lists are disabled
    // meanwhile.
    uint32_t waiting = 0;
};

CDistrictDlg* pDlg(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "UiCtlDistrictDlg: no instance");
    return reinterpret_cast<CDistrictDlg*>(*msg->instance);
}

FrameId pDlgChild(const CDistrictDlg* g, uint32_t id) { return FrGetChild(g->frameId, id); }

// Gives the caller's none value both for a missing list and for a list with nothing selected.
uint32_t pSelectedValue(FrameId list, uint32_t none) {
    const uint32_t i = list ? CtlQuery70P(list) : kNone;
    return i == kNone ? none : CtlQuery72Args(list, i);
}

void pListEnable(const CDistrictDlg* g) {
    for (uint32_t id : {kDlgDistricts, kDlgLanguages, kDlgTerritories}) {
        const FrameId list = pDlgChild(g, id);
        // A list with a single row offers no choice and is disabled as well.
        if (list) FrEnable(list, g->waiting == 0 && CtlQuery68P(list) > 1 ? 1u : 0u);
    }
}

// Builds the choice from the three lists. Group and language are both needed to find the
// territory; lacking either, both fields stay at none. The language is then checked against the
// territory found, so the result can differ from the row that was selected.
DistrictChoice pRead(const CDistrictDlg* g) {
    const uint32_t group = pSelectedValue(pDlgChild(g, kDlgTerritories), UI_DISTRICT_GROUP_NONE);
    const uint32_t language =
        pSelectedValue(pDlgChild(g, kDlgLanguages), UI_DISTRICT_LANGUAGE_NONE);
    const uint32_t district = pSelectedValue(pDlgChild(g, kDlgDistricts), kNone);
    DistrictChoice c{g->mapId, UI_DISTRICT_TERRITORY_NONE, UI_DISTRICT_LANGUAGE_NONE, district};
    if (group != UI_DISTRICT_GROUP_NONE && language != UI_DISTRICT_LANGUAGE_NONE)
        c.territory = UiCtlDistrictTerritoryOf(group, language);
    if (c.territory != UI_DISTRICT_TERRITORY_NONE)
        c.language = DistrictLanguageCheck(static_cast<uint32_t>(c.territory), language);
    return c;
}

// With orFirst an unlisted value falls back to the first row; an empty list still asserts.
void pSelect(FrameId list, uint32_t value, bool orFirst) {
    uint32_t at = pFind(list, value);
    if (at == kNone && orFirst && CtlQuery68P(list) > 0) at = 0;
    ASSERTMSG(at != kNone, "UiCtlDistrictDlg: the selection is not listed");
    CtlSend75W(list, at);
}

void pFillTerritories(CDistrictDlg* g) {
    const FrameId list = pDlgChild(g, kDlgTerritories);
    // Read before the clear, so that an earlier selection can be restored below.
    const uint32_t read = pSelectedValue(list, UI_DISTRICT_GROUP_NONE);
    const uint32_t account = GcGetAccountTerritory();
    bool offered[6] = {};
    // Several territories can mark the same group, which is then listed once: 1, 3 and 4 all mark
    // group 3.
    for (int32_t t = 0; t <= 6; ++t)
        if (pMatches(account, t)) offered[UiCtlDistrictGroupOf(t)] = true;
    if (pMatches(account, UI_DISTRICT_INTERNATIONAL)) offered[5] = true;
    FrSendMsg(list, CTLDROPLIST_CLEAR, 0, 0);
    for (uint32_t group : {0u, 4u, 3u, 1u, 2u, 5u})
        if (offered[group])
            CtlDropListAddItem(list, TextEncodeId(UiCtlDistrictGroupText(group)), group);
    // The earlier group is kept if it is still offered; next comes the group of the current
    // territory, and pSelect takes the first row if that one is missing too.
    const uint32_t want = read != UI_DISTRICT_GROUP_NONE && pFind(list, read) != kNone
                              ? read
                              : UiCtlDistrictGroupOf(static_cast<int32_t>(GcGetTerritory()));
    pSelect(list, want, true);
}

// Depends on the selected group, so the territory list has to be filled and selected beforehand.
void pFillLanguages(CDistrictDlg* g) {
    const FrameId list = pDlgChild(g, kDlgLanguages);
    const uint32_t read = pSelectedValue(list, UI_DISTRICT_LANGUAGE_NONE);
    const uint32_t group = pSelectedValue(pDlgChild(g, kDlgTerritories), UI_DISTRICT_GROUP_NONE);
    FrSendMsg(list, CTLDROPLIST_CLEAR, 0, 0);
    if (group == 5) {
        // International has one row with value 0, which lets pRead find a language although the
        // list is hidden.
        CtlDropListAddItem(list, TextEncodeId(kTextInternational), 0);
    } else {
        // Marking by language number lists a language once even if several territories of the
        // group share it, and puts the rows in ascending order.
        bool listed[256] = {};
        const uint32_t account = GcGetAccountTerritory();
        for (int32_t t = 0; t <= 6; ++t) {
            if (UiCtlDistrictGroupOf(t) != group || !pMatches(account, t)) continue;
            uint32_t count = 0;
            const uint32_t* languages = GcRegionLanguages(static_cast<uint32_t>(t), &count);
            for (uint32_t i = 0; i < count; ++i)
                listed[DistrictLanguageOf(t, languages[i]) & 0xFF] = true;
        }
        for (uint32_t l = 0; l < 256; ++l)
            if (listed[l]) CtlDropListAddItem(list, TextEncodeId(LangGetNameText(l)), l);
    }
    ASSERTMSG(CtlQuery68P(list) > 0, "UiCtlDistrictDlg: no language to list");
    pSelect(list, read, true);
}

// Counts districts for the selected territory and language, so both lists must be settled first.
// The keep argument names a district to list even above the count, or is kNone: with 2 counted and
// keep 5, the rows are any, 1, 2 and 5.
void pFillDistricts(CDistrictDlg* g, uint32_t keep) {
    const FrameId list = pDlgChild(g, kDlgDistricts);
    const uint32_t read = pSelectedValue(list, kNone);
    const DistrictChoice c = pRead(g);
    FrSendMsg(list, CTLDROPLIST_CLEAR, 0, 0);
    CtlDropListAddItem(list, TextEncodeId(kTextAnyDistrict), 0);
    DistrictChoice counted = c;
    const uint32_t n = pDistrictCount(counted);
    for (uint32_t i = 1; i <= n; ++i)
        CtlDropListAddItem(
            list, TextEncodeFmt(kTextDistrictNumber, TEXT_PARAM_NUM1, i, TEXT_PARAM_END), i);
    if (keep != kNone && keep > n)
        CtlDropListAddItem(
            list, TextEncodeFmt(kTextDistrictNumber, TEXT_PARAM_NUM1, keep, TEXT_PARAM_END), keep);
    // An earlier selection goes before keep, and a number no longer listed falls back to 0, the
    // row for any district.
    const uint32_t want = read != kNone ? read : keep;
    pSelect(list, want != kNone && pFind(list, want) != kNone ? want : 0, true);
}

void pLanguageVisibility(CDistrictDlg* g) {
    const uint32_t group = pSelectedValue(pDlgChild(g, kDlgTerritories), UI_DISTRICT_GROUP_NONE);
    const FrameId list = pDlgChild(g, kDlgLanguages);
    const uint32_t show = group != 5 ? 1u : 0u;
    // Layout is invalidated on a real change alone, because the territory list takes over the room
    // of a hidden language list.
    if (FrIsVisible(list) != show) {
        FrShow(list, show);
        FrInvalidateLayout(g->frameId);
    }
}

// Fills the lists from left to right in their dependency: languages need the group and districts
// need both. Each selection is made before the next fill, which reads it.
void pDlgChoose(CDistrictDlg* g, const DistrictChoice& c) {
    g->mapId = c.mapId;
    pFillTerritories(g);
    pSelect(pDlgChild(g, kDlgTerritories), UiCtlDistrictGroupOf(c.territory), true);
    pFillLanguages(g);
    pSelect(pDlgChild(g, kDlgLanguages), DistrictLanguageOf(c.territory, c.language), true);
    pFillDistricts(g, c.district);
    pSelect(pDlgChild(g, kDlgDistricts), c.district, true);
    pLanguageVisibility(g);
    pListEnable(g);
}

// Turns the children's reports into notifications for the parent. The choice is read at the start
// and again wherever a handler has refilled lists.
void pDlgNotify(CDistrictDlg* g, const FrameNotify* n) {
    const FrameId frame = g->frameId;
    DistrictChoice c = pRead(g);
    switch (n->childId) {
        case kDlgOk:
            if (n->code != FR_NOTIFY_ACTIVATED) return;
            ASSERTMSG(c.mapId != UI_DISTRICT_MAP_NONE &&
                          c.territory != UI_DISTRICT_TERRITORY_NONE &&
                          c.language != UI_DISTRICT_LANGUAGE_NONE && c.district != kNone,
                      "UiCtlDistrictDlg: an incomplete choice");
            // The parent is told while the frame still exists. Destroying it frees the instance,
            // so g must not be used after that and the function returns.
            FrNotifyParent(frame, UI_DISTRICT_DLG_OK, reinterpret_cast<FrWord>(&c), 0);
            FrDestroy(frame);
            return;
        case kDlgCancel:
            if (n->code != FR_NOTIFY_ACTIVATED) return;
            FrNotifyParent(frame, UI_DISTRICT_DLG_CANCEL, 0, 0);
            FrDestroy(frame);
            return;
        case kDlgDistricts:
            if (n->code == CTLDROPLIST_NOTIFY_SELECTED) {
                FrNotifyParent(frame, UI_DISTRICT_DLG_CHANGED, reinterpret_cast<FrWord>(&c), 0);
            } else if (n->code == CTLDROPLIST_NOTIFY_OPENED) {
                const FrameId list = pDlgChild(g, kDlgDistricts);
                // Waiting disables all the lists, so none should be opened before the answer.
                ASSERTMSG(!g->waiting, "UiCtlDistrictDlg: opened while counts are awaited");
                CtlSend67(list);
                if (UiDistrictCountsGetState(c.mapId, c.territory) == 1) {
                    pFillDistricts(g, kNone);
                    CtlSend73(list);
                } else {
                    UiDistrictCountsRequest(c.mapId, c.territory);
                    g->waiting = 1;
                    pListEnable(g);
                }
            }
            return;
        case kDlgLanguages:
            if (n->code != CTLDROPLIST_NOTIFY_SELECTED) return;
            // Another language has its own number of districts; the refill can change the selected
            // district, hence the second read before the report.
            pFillDistricts(g, kNone);
            c = pRead(g);
            FrNotifyParent(frame, UI_DISTRICT_DLG_CHANGED, reinterpret_cast<FrWord>(&c), 0);
            return;
        case kDlgTerritories:
            if (n->code != CTLDROPLIST_NOTIFY_SELECTED) return;
            // Languages come before districts, since counting needs a language that belongs to the
            // new group.
            pFillLanguages(g);
            pFillDistricts(g, kNone);
            pLanguageVisibility(g);
            pListEnable(g);
            c = pRead(g);
            FrNotifyParent(frame, UI_DISTRICT_DLG_CHANGED, reinterpret_cast<FrWord>(&c), 0);
            return;
    }
}

// Remembers the widest measurement, so a list that measured 120 and now 90 stays at 120 and the
// layout doesn't jump as rows change.
float pGrow(float* kept, FrameId list, FrSize max) {
    if (!list) return 0;
    const float w = FrMeasure(list, max).width;
    if (w > *kept) *kept = w;
    return *kept;
}

}  // namespace

uint32_t UiCtlDistrictDlg(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            // Names UiCtlDlg as the base procedure and adds a style bit to those the class already
            // has.
            auto* info = reinterpret_cast<FrameClassInfo*>(w);
            *info->baseProc = UiCtlDlg;
            *info->style |= 0x20;
            return 0;
        }
        case FR_MSG_CREATE: {
            auto* g = new (MemAlloc(sizeof(CDistrictDlg), 0, __FILE__, __LINE__)) CDistrictDlg{};
            g->frameId = frame;
            *msg->instance = reinterpret_cast<uintptr_t>(g);
            const FrameId ok = FrCreate(frame, 0x9300, kDlgOk, UiCtlBtn, 0, nullptr);
            CtlBtnSetText(ok, TextEncodeId(FrTestStyle(frame, 0x400) ? kTextOkTravel : kTextOk));
            FrSetHandlerFlags(ok, UiCtlBtn, 2, 0);
            const FrameId cancel = FrCreate(frame, 0x8B00, kDlgCancel, UiCtlBtn, 0, nullptr);
            CtlBtnSetText(cancel, TextEncodeId(TEXT_CANCEL));
            FrSetHandlerFlags(cancel, UiCtlBtn, 2, 0);
            for (uint32_t id : {kDlgDistricts, kDlgLanguages, kDlgTerritories})
                FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, id, UiCtlDropListSkin, 0, nullptr);
            // The lists are still empty here and so start disabled; UI_DISTRICT_SET fills and
            // enables them.
            pListEnable(g);
            FrSubscribe(frame, FrEventId(UI_DISTRICT_EVENT_COUNTS));
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                MemFree(pDlg(msg));
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
        case FR_MSG_CHILD_NOTIFY:
            pDlgNotify(pDlg(msg), reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case UI_DISTRICT_SET:
            ASSERTMSG(w != 0, "UiCtlDistrictDlg: no choice");
            pDlgChoose(pDlg(msg), pChecked(*reinterpret_cast<const DistrictChoice*>(w)));
            return 0;
        case FR_MSG_LAYOUT: {
            CDistrictDlg* g = pDlg(msg);
            const auto* r = reinterpret_cast<const FrameLayoutMsg*>(w);
            const FrSize max{r->clientWidth, r->clientHeight};
            float x = r->clientWidth, buttonHeight = 0;
            // Buttons are set from the right edge leftwards. In a width of 400, a cancel button of
            // 80 starts at 320 and an OK button of 90 at 230.
            for (uint32_t id : {kDlgCancel, kDlgOk}) {
                const FrameId b = pDlgChild(g, id);
                const FrSize s = FrMeasure(b, max);
                x -= s.width;
                FrSetPosition(b, FrPoint{x, 0}, s);
                if (s.height > buttonHeight) buttonHeight = s.height;
            }
            float right = r->clientWidth;
            const float top = r->clientHeight;
            const FrameId districts = pDlgChild(g, kDlgDistricts),
                          languages = pDlgChild(g, kDlgLanguages);
            const float dw = std::max(pGrow(&g->widths[0], districts, max), kVisibleWidth);
            const float h = FrMeasure(districts, max).height;
            // The lists are placed from the right along the upper edge: districts, then languages
            // if visible, and the territory list gets what is left.
            right -= dw;
            FrSetPosition(districts, FrPoint{right, top - h}, FrSize{dw, h});
            if (FrIsVisible(languages)) {
                const float lw = pGrow(&g->widths[1], languages, max);
                right -= lw;
                FrSetPosition(languages, FrPoint{right, top - h}, FrSize{lw, h});
            }
            FrSetPosition(pDlgChild(g, kDlgTerritories), FrPoint{0, top - h}, FrSize{right, h});
            (void)buttonHeight;
            return 0;
        }
        case FR_MSG_MEASURE: {
            CDistrictDlg* g = pDlg(msg);
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            const FrSize max{m->maxWidth, m->maxHeight};
            const FrSize ok = FrMeasure(pDlgChild(g, kDlgOk), max),
                         cancel = FrMeasure(pDlgChild(g, kDlgCancel), max);
            float lists = 0, tallest = 0;
            // In the order of the widths array, so that measuring and layout grow the same
            // entries.
            const uint32_t ids[3] = {kDlgDistricts, kDlgLanguages, kDlgTerritories};
            for (uint32_t i = 0; i < 3; ++i) {
                const FrameId list = pDlgChild(g, ids[i]);
                lists += pGrow(&g->widths[i], list, max);
                tallest = std::max(tallest, FrMeasure(list, max).height);
            }
            // Wide enough for the two buttons side by side or the three lists, whichever needs
            // more, with both rows stacked in height. The language list counts even while hidden.
            m->size[0] = std::max(ok.width + cancel.width, lists);
            m->size[1] = tallest + std::max(ok.height, cancel.height);
            return 0;
        }
    }
    if (msg->msgId == FrEventId(UI_DISTRICT_EVENT_COUNTS)) {
        CDistrictDlg* g = pDlg(msg);
        const DistrictChoice c = pRead(g);
        // An answer for another map, or for a territory that is no longer selected, is ignored and
        // the wait goes on.
        if (g->waiting && static_cast<uint32_t>(w) == g->mapId &&
            static_cast<int32_t>(l) == c.territory) {
            g->waiting = 0;
            pListEnable(g);
            pFillDistricts(g, kNone);
            CtlSend73(pDlgChild(g, kDlgDistricts));
        }
        return 0;
    }
    return FrDefProc(msg, w, l);
}
