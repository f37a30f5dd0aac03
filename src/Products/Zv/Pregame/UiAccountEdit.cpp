#include "Products/Zv/Pregame/UiAccountEdit.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pregame/UiAccount.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiInterfaceState.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstText.h"
#include "client/net/GcAccount.h"
#include "client/net/GcApi.h"

namespace {

constexpr uint32_t kFont = 8;
constexpr float kItemMargin = 3;
constexpr uint32_t kAccessTimed = 62;
constexpr uint32_t kMouseAll = 0x3F;

constexpr uint64_t pBit(uint32_t b) { return uint64_t(1) << b; }

// ---- The content table ------------------------------------------------------------------

// Campaigns: each row names its chapter.
const ActAccessRowDef kCampaigns[] = {
    {0, 0, pBit(0), 0, 0, 1, 91, ACT_TEXT_NONE, 0},
    {0, 0, pBit(1), 0, 0, 2, 92, ACT_TEXT_NONE, 0},
    {0, 0, pBit(2), 0, 0, 3, 51763, ACT_TEXT_NONE, 0},
    {0, 0, 0, pBit(17), 0, 4, 57877, ACT_TEXT_NONE, 0},
    {0, 0, pBit(kAccessTimed), 0, 0, 0, 86, ACT_TEXT_NONE, 0},
};

// Features with an upgrade each.
constexpr ActAccessRowDef pUpgrade(uint32_t feature, uint32_t upgrade, uint32_t chapter,
                                   uint32_t without, uint32_t with) {
    return {0, 0, 0, pBit(feature), pBit(upgrade), chapter, without, with, 0};
}
const ActAccessRowDef kUpgrades[] = {
    pUpgrade(28, 60, 1, 43667, 43668), pUpgrade(27, 59, 1, 110, 111),
    pUpgrade(31, 63, 1, 81097, 81098), pUpgrade(23, 58, 2, 43667, 43668),
    pUpgrade(30, 62, 1, 81097, 81098), pUpgrade(22, 57, 3, 43667, 43668),
    pUpgrade(29, 61, 1, 81097, 81098), pUpgrade(34, 56, 4, 79469, 79470),
    pUpgrade(35, 36, 0, 82400, 82401), pUpgrade(37, 38, 0, 82402, 82403),
};

// Features, some only in some territories.
constexpr ActAccessRowDef pFeature(uint32_t territories, uint32_t feature, uint32_t text) {
    return {territories, 0, 0, pBit(feature), 0, 0, text, ACT_TEXT_NONE, 0};
}
constexpr uint32_t pTerritory(uint32_t t) { return 1u << t; }
const ActAccessRowDef kFeatures[] = {
    pFeature(0, 6, 112),
    pFeature(0, 0, 119),
    pFeature(0, 1, 114),
    pFeature(0, 2, 96),
    pFeature(0, 3, 94),
    pFeature(0, 4, 97),
    pFeature(0, 5, 98),
    // Feature bits 7 to 13 by territory.
    pFeature(pTerritory(1), 7, 118),
    pFeature(pTerritory(1), 8, 117),
    pFeature(pTerritory(1), 9, 93),
    pFeature(pTerritory(1), 10, 95),
    pFeature(pTerritory(1), 11, 113),
    pFeature(pTerritory(1), 12, 116),
    pFeature(pTerritory(1), 13, 99),
    pFeature(pTerritory(4), 7, 8812),
    pFeature(pTerritory(4), 8, 9607),
    pFeature(pTerritory(4), 9, 9526),
    pFeature(pTerritory(4), 10, 9014),
    pFeature(pTerritory(4), 11, 8445),
    pFeature(pTerritory(4), 12, 8866),
    pFeature(pTerritory(4), 13, 9371),
    pFeature(pTerritory(3) | pTerritory(5) | pTerritory(6), 7, 8813),
    pFeature(pTerritory(3) | pTerritory(5) | pTerritory(6), 8, 9608),
    pFeature(pTerritory(3) | pTerritory(5) | pTerritory(6), 9, 8446),
    pFeature(pTerritory(3) | pTerritory(5) | pTerritory(6), 10, 9015),
    pFeature(pTerritory(3) | pTerritory(5) | pTerritory(6), 11, 8867),
    pFeature(pTerritory(3) | pTerritory(5) | pTerritory(6), 12, 9372),
    pFeature(pTerritory(3) | pTerritory(5) | pTerritory(6), 13, 9527),
    pFeature(pTerritory(0) | pTerritory(2), 7, 31829),
    pFeature(pTerritory(0) | pTerritory(2), 8, 31830),
    pFeature(pTerritory(0) | pTerritory(2), 9, 31831),
    pFeature(pTerritory(0) | pTerritory(2), 10, 31832),
    pFeature(pTerritory(0) | pTerritory(2), 11, 31833),
    pFeature(pTerritory(0) | pTerritory(2), 12, 31834),
    pFeature(pTerritory(0) | pTerritory(2), 13, 31835),
    pFeature(0, 21, 21704),
    pFeature(0, 21, 21802),
    pFeature(0, 26, 28151),
    pFeature(0, 25, 33272),
    pFeature(0, 14, 51666),
    pFeature(0, 24, 54106),
    pFeature(0, 16, 71965),
    pFeature(0, 16, 71966),
    pFeature(0, 16, 71967),
    pFeature(0, 33, 72576),
};

// Entitlements the content page lists; the others are not shown.
const ActEntitlementDef kEntitlements[] = {
    {1, 121, 1},     {2, 122, 1},     {3, 40826, 0},   {4, 40827, 0},   {5, 40828, 0},
    {6, 40830, 0},   {7, 40829, 0},   {8, 40831, 0},   {87, 83468, 0},  {121, 96313, 0},
    {122, 96314, 0}, {123, 96315, 0}, {124, 97699, 0}, {125, 97700, 0}, {126, 97701, 0},
    {127, 97764, 0}, {128, 97765, 0}, {129, 97853, 0}, {130, 97854, 0}, {131, 97855, 0},
    {132, 97856, 0},
};

bool pRegionalType(uint32_t type) { return type == 10 || type == 12; }

// ---- Pages ------------------------------------------------------------------------------

FrameId pLabel(FrameId parent, uint32_t style, uint32_t id, EncodedText text,
               const char16_t* name) {
    return FrCreate(parent, style, id, CtlTextProc, reinterpret_cast<FrWord>(text), name);
}

FrameId pLinkText(FrameId parent, uint32_t id, uint32_t textId, const char16_t* name) {
    const FrameId f = FrCreate(parent, 0, id, CtlTextMlProc, 0, name);
    CtlTextMlSetText(f, TextEncodeId(textId));
    return f;
}

// List items: text frames with a margin of 3 units on every side.
uint32_t pItemMargins(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_GET_MARGINS && l) {
        *reinterpret_cast<FrameRect*>(l) =
            FrameRect{kItemMargin, kItemMargin, kItemMargin, kItemMargin};
        return 0;
    }
    return FrDefProc(msg, w, l);
}

struct CContentPage {
    FrameId frame;
    ActAccountFacts account;
    uint32_t items[2];  // of the major and the minor list

    FrameId List(uint32_t id) const {
        FrameId content = 0;
        FrSendMsg(FrGetChild(frame, id), CTLVIEW_GETCONTENT, 0, reinterpret_cast<FrWord>(&content));
        return content;
    }
    uint32_t& Count(uint32_t id) { return items[id == ACT_CONTENT_LIST_MAJOR ? 0 : 1]; }
    void Add(uint32_t id, EncodedText text) {
        const FrameId item =
            CtlQuery65Args4(List(id), 0, Count(id)++, CtlTextProc, reinterpret_cast<FrWord>(text));
        FrPushHandler(item, pItemMargins, 0);
    }

    struct Sink {
        CContentPage* page;
        uint32_t list;
    };
    static void AddTo(void* context, EncodedText text) {
        auto* s = static_cast<Sink*>(context);
        s->page->Add(s->list, text);
    }

    FrameId MakeList(uint32_t id, const char16_t* name) {
        const FrameId view = FrCreate(frame, 0x8000, id, UiCtlViewSkin, 0, name);
        const CtlViewContent content{0, CtlFrameListProc, 0};
        FrSendMsg(view, CTLVIEW_SETCONTENT, reinterpret_cast<FrWord>(&content), 0);
        FrPushHandler(List(id), UiCtlFrameSkin, 4);
        return view;
    }

    void OnCreate(FrWord) {
        account = ActAccountFactsGet();
        FrSetFont(pLabel(frame, 0, ACT_CONTENT_TEXT_MAJOR, TextEncodeId(126), u"TextMajor"), kFont);
        MakeList(ACT_CONTENT_LIST_MAJOR, u"ListMajor");
        FrSetFont(pLabel(frame, 0, ACT_CONTENT_TEXT_MINOR, TextEncodeId(127), u"TextMinor"), kFont);
        MakeList(ACT_CONTENT_LIST_MINOR, u"ListMinor");

        Sink major{this, ACT_CONTENT_LIST_MAJOR}, minor{this, ACT_CONTENT_LIST_MINOR};
        const uint32_t campaigns =
            ActAccessTableWalk(ACT_ACCESS_GROUP_CAMPAIGNS, &account, AddTo, &major);
        ActAccessTableWalk(ACT_ACCESS_GROUP_FEATURES, &account, AddTo, &minor);
        const uint32_t upgrades =
            ActAccessTableWalk(ACT_ACCESS_GROUP_UPGRADES, &account, AddTo, &minor);
        AddEntitlements();
        if (upgrades && !campaigns) Add(ACT_CONTENT_LIST_MAJOR, TextEncodeId(125));
        const bool timed = (account.access & pBit(kAccessTimed)) != 0;
        if (Count(ACT_CONTENT_LIST_MAJOR) == 0 && !timed)
            Add(ACT_CONTENT_LIST_MAJOR, ActContentDefaultText());
        if (Count(ACT_CONTENT_LIST_MINOR) == 0) Add(ACT_CONTENT_LIST_MINOR, TextEncodeId(124));
        if (pRegionalType(account.type))
            pLinkText(frame, ACT_CONTENT_REGIONAL_BILLING, 59769, u"ChinaBilling");
        else
            pLinkText(frame, ACT_CONTENT_TEXT_STORE, 53716, u"TextStore");
        FrSetForm(frame, u"ActEdContent");
        if (timed) {
            FrSubscribe(frame, FR_MSG_PLATFORM_EVENT);
            ActAccountQueryContent();
        }
        FrPushHandler(frame, ActPageBanner, 1);
    }

    void AddEntitlements() {
        for (uint32_t id = ACT_ENTITLEMENT_FIRST; id <= ACT_ENTITLEMENT_LAST; ++id) {
            const ActEntitlementDef* e = ActEntitlementGet(id);
            const uint32_t count = GcGetAccountEntitlement(uint16_t(id));
            if (!e || !e->textId || !count) continue;
            Add(ACT_CONTENT_LIST_MINOR,
                e->counted ? TextEncodeFmt(120, TEXT_PARAM_NUM1, count, TEXT_PARAM_TEXT1,
                                           TextEncodeId(e->textId), TEXT_PARAM_END)
                           : TextEncodeId(e->textId));
        }
    }

    void OnTimedContent(const FrPlatformEventMsg* m) {
        FrUnsubscribe(frame, FR_MSG_PLATFORM_EVENT);
        if (m->words[2] < sizeof(GcPairsRecord) || !m->rest) {
            LogPrintfA(kLogError, "ActEdContent: timed content of %u bytes ignored", m->words[2]);
            return;
        }
        GcPairsRecord r;
        MemCopy(&r, m->rest, sizeof(r));
        if (r.result != GC_OK) return;
        if (r.value)
            Add(ACT_CONTENT_LIST_MAJOR,
                TextEncodeFmt(87, TEXT_PARAM_TEXT1, ConstTimeFormatHours(r.value * 60),
                              TEXT_PARAM_END));
        const uint32_t pairs = r.count < 8 ? r.count : 8;
        for (uint32_t i = 0; i < pairs; ++i) {
            const uint32_t hours = r.pairs[i][0], count = r.pairs[i][1];
            Add(ACT_CONTENT_LIST_MAJOR,
                TextEncodeFmt(count == 1 ? 89 : 88, TEXT_PARAM_NUM1, count, TEXT_PARAM_TEXT1,
                              ConstTimeFormatDuration(hours * 3600), TEXT_PARAM_END));
        }
        if (Count(ACT_CONTENT_LIST_MAJOR) == 0)
            Add(ACT_CONTENT_LIST_MAJOR, ActContentDefaultText());
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_PLATFORM_EVENT && w) {
            const auto* m = reinterpret_cast<const FrPlatformEventMsg*>(w);
            if (m->words[0] == GC_EVENT_ACCOUNT_CONTENT) OnTimedContent(m);
        } else if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->code != CTLTEXTML_NOTIFY_LINK) return;
            if (n->childId == ACT_CONTENT_TEXT_STORE) FrNotifyParent(frame, 6, 0, 0);
            if (n->childId == ACT_CONTENT_REGIONAL_BILLING)
                ActAccountOpenUrl(ACT_EDIT_URL_REGIONAL_BILLING);
        }
    }
};

struct CWebPage {
    FrameId frame;

    void OnCreate(FrWord) {
        FrSetFont(pLabel(frame, 0x9000, 1, TextEncodeId(97913), u"Title"), kFont);
        FrPushHandler(frame, ActPageBanner, 9);
        FrSetForm(frame, u"ActEditWeb");
    }
};

// ---- The window -------------------------------------------------------------------------

constexpr uint32_t kMenus = 1u << ACT_EDIT_STATE_MENU_DEFAULT | 1u << ACT_EDIT_STATE_MENU_TYPE9 |
                            1u << ACT_EDIT_STATE_MENU_TYPE4 | 1u << ACT_EDIT_STATE_MENU_TYPE8;
constexpr uint32_t kContents = 1u << ACT_EDIT_STATE_CONTENT | 1u << ACT_EDIT_STATE_CONTENT_REGIONAL;
constexpr uint32_t kAll = (1u << ACT_EDIT_STATES) - 1;

enum PageKind : uint32_t { kBar, kCaption, kTitle, kProc, kTopic, kBorder, kLink, kExplain };

struct PageDef {
    uint32_t child;
    const char16_t* name;
    PageKind kind;
    FrameProc proc;
    uint32_t states;
    int32_t z;
    uint32_t focus, needsForward, panel;
    uint32_t style, text;
};

const PageDef kPages[] = {
    {ACT_EDIT_BOTTOM_BAR, u"BottomBar", kBar, ActBottomBar, kAll, -1, 0, 0, 0, 0, 0},
    {ACT_EDIT_BTN_CANCEL, u"BtnCancel", kCaption, UiCtlBtn, kAll, 1, 0, 0, 0, 0x8800, 24},
    {ACT_EDIT_BTN_NEXT, u"BtnNext", kCaption, UiCtlBtn, kMenus, 1, 0, 1, 0, 0x9000, 28},
    {ACT_EDIT_TITLE, u"TopBarText", kTitle, UiCtlTextPanelSkin, kAll, 1, 0, 0, 0, 0x9000, 348},
    {ACT_EDIT_PASSWORD_RESET, u"PasswordReset", kProc, ActEditWebPage,
     1u << ACT_EDIT_STATE_PASSWORD_HELP, 0, 1, 0, 1, 0, 0},
    {ACT_EDIT_TYPE_EXPLAIN, u"TypeExplainText", kExplain, CtlTextProc, kMenus, -1, 0, 0, 1, 0, 136},
    {ACT_EDIT_TYPE_ACCOUNT_NAME, u"TypeAccountNameBtn", kTopic, UiCtlBtn,
     1u << ACT_EDIT_STATE_MENU_DEFAULT, 0, 0, 0, 0, 0x10000, 137},
    {ACT_EDIT_TYPE_PASSWORD, u"TypePasswordBtn", kTopic, UiCtlBtn, kMenus, 0, 0, 0, 0, 0x10000,
     140},
    {ACT_EDIT_TYPE_ADDRESS, u"TypeAddressBtn", kTopic, UiCtlBtn, kMenus, 0, 0, 0, 0, 0x10000, 138},
    {ACT_EDIT_BORDER, u"Border", kBorder, UiCtlFrameSkin,
     kMenus | 1u << ACT_EDIT_STATE_CONTENT_REGIONAL, 0, 0, 0, 0, 0, 0},
    {ACT_EDIT_TAVRIK_EXPLAIN, u"TavrikExplain", kLink, CtlTextMlProc, kMenus, 1, 0, 0, 0, 0, 41047},
    {ACT_EDIT_CONTENT, u"Content", kProc, ActEdContent, kContents, 0, 0, 0, 1, 0, 0},
};

struct StateDef {
    uint32_t title;
    const char16_t* form;
};
const StateDef kStates[ACT_EDIT_STATES] = {
    {339, u"ActEdit-Base"},        {149, u"ActEdit-TypeDefault"}, {151, u"ActEdit-TypeVesmark"},
    {150, u"ActEdit-TypeVesmark"}, {153, u"ActEdit-TypeTavrik"},  {47370, u"ActEdit-Base"},
    {154, u"ActEdit-Base"},
};

struct CEdit {
    FrameId frame;
    UiInterfaceState* history;

    static void ClassQuery(FrameClassInfo* info) { *info->style |= 0x80; }

    FrameId Child(uint32_t id) const { return FrGetChild(frame, id); }

    static uint32_t FirstState(FrameId frame) {
        if (FrTestStyle(frame, ACT_EDIT_STYLE_CONTENT)) return ACT_EDIT_STATE_CONTENT;
        if (FrTestStyle(frame, ACT_EDIT_STYLE_PASSWORD_HELP)) return ACT_EDIT_STATE_PASSWORD_HELP;
        switch (GcGetAccountType()) {
            case 4:
            case 13:
                return ACT_EDIT_STATE_MENU_TYPE4;
            case 8:
                return ACT_EDIT_STATE_MENU_TYPE8;
            case 9:
                return ACT_EDIT_STATE_MENU_TYPE9;
            case 10:
            case 12:
                return ACT_EDIT_STATE_CONTENT_REGIONAL;
            default:
                return ACT_EDIT_STATE_MENU_DEFAULT;
        }
    }

    void OnCreate(FrWord) {
        history = ActHistoryNew(ACT_EDIT_HISTORY_ENTRIES, FirstState(frame));
        FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
        Refresh();
    }

    ~CEdit() { ActHistoryFree(history); }

    bool HasForward() const { return UiInterfaceStateGetPrev(history) != -1; }

    FrameId Make(const PageDef& p) {
        const FrameId f = FrCreate(frame, p.style, p.child, p.proc, 0, p.name);
        switch (p.kind) {
            case kCaption:
            case kTopic:
                CtlBtnSetText(f, TextEncodeId(p.text));
                break;
            case kExplain:
                CtlTextSetText(f, TextEncodeId(p.text));
                FrSetFont(f, kFont);
                FrPushHandler(f, ActPageBanner, 8);
                break;
            case kLink:
                CtlTextMlSetText(f, TextEncodeId(p.text));
                break;
            case kBorder:
                FrSetMouseFlags(f, 0, kMouseAll);
                break;
            default:
                break;
        }
        if (p.panel) FrPushHandler(f, UiArtPanel, 0);
        FrSetZOrder(f, p.z);
        return f;
    }

    void Refresh() {
        const uint32_t bit = 1u << history->current;
        for (const PageDef& p : kPages) {
            FrameId f = Child(p.child);
            if (!(p.states & bit)) {
                if (f) FrShow(f, 0);
                continue;
            }
            if (!f)
                f = Make(p);
            else
                FrShow(f, 1);
            if (p.focus && !FrIsAncestorOf(f, FrGetFocus())) FrSetFocus(f);
            if (p.needsForward) FrEnable(f, HasForward() ? 1u : 0u);
        }
        const StateDef& s = kStates[history->current];
        if (const FrameId title = Child(ACT_EDIT_TITLE))
            CtlTextSetText(title, TextEncodeId(s.title));
        FrSetForm(frame, s.form);
    }

    void Finish() {
        FrFadeAlpha(frame, 1, 1.0f, 0.0f, 0.25f);
        FrEnable(frame, 0);
        FrNotifyParent(frame, 6, 0, 0);
    }

    void OnChild(const FrameNotify* n) {
        switch (n->childId) {
            case ACT_EDIT_BTN_CANCEL:
                if (n->code == FR_NOTIFY_ACTIVATED) Finish();
                break;
            case ACT_EDIT_TYPE_ACCOUNT_NAME:
            case ACT_EDIT_TYPE_PASSWORD:
            case ACT_EDIT_TYPE_ADDRESS:
                if (n->code == FR_NOTIFY_ACTIVATED) {
                    UiInterfaceStateSetPrev(history, n->childId);
                    Refresh();
                }
                break;
            case ACT_EDIT_BTN_NEXT:
                if (n->code == FR_NOTIFY_ACTIVATED && HasForward())
                    ActAccountOpenUrl(ACT_EDIT_URL_ACCOUNT);
                break;
            case ACT_EDIT_TAVRIK_EXPLAIN:
                if (n->code == CTLTEXTML_NOTIFY_LINK && n->word1 == 1)
                    ActAccountOpenUrl(ACT_EDIT_URL_TAVRIK);
                break;
            case ACT_EDIT_CONTENT:
                if (n->code == 6) FrNotifyParent(frame, 7, 0, 0);
                break;
            default:
                break;
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_CHILD_NOTIFY) OnChild(reinterpret_cast<const FrameNotify*>(w));
        if (msg->msgId == FR_MSG_LOCALE_CHANGED) Refresh();
    }
};

}  // namespace

ActAccountFacts ActAccountFactsGet() {
    return {GcGetAccountAccess(0), GcGetAccountFeatures(0), GcGetAccountTerritory(),
            GcGetAccountType()};
}

const ActAccessRowDef* ActAccessTableGet(uint32_t group, uint32_t* count) {
    switch (group) {
        case ACT_ACCESS_GROUP_FEATURES:
            *count = sizeof(kFeatures) / sizeof(kFeatures[0]);
            return kFeatures;
        case ACT_ACCESS_GROUP_CAMPAIGNS:
            *count = sizeof(kCampaigns) / sizeof(kCampaigns[0]);
            return kCampaigns;
        case ACT_ACCESS_GROUP_UPGRADES:
            *count = sizeof(kUpgrades) / sizeof(kUpgrades[0]);
            return kUpgrades;
        default:
            *count = 0;
            return nullptr;
    }
}

uint32_t ActAccessRowApplies(const ActAccessRowDef* row, const ActAccountFacts* a) {
    // Territories and types outside the mask's 32 bits (-2, the international
    // territory, for one) are accepted only by a zero mask.
    if (row->territoryMask &&
        (a->territory >= 32 || !(row->territoryMask & pTerritory(a->territory))))
        return 0;
    if (row->typeMask && (a->type >= 32 || !(row->typeMask & (1u << a->type)))) return 0;
    if (row->accessMask && !(row->accessMask & a->access)) return 0;
    if (row->featureMask && !(row->featureMask & a->features)) return 0;
    return 1;
}

uint32_t ActAccessTableWalk(uint32_t group, const ActAccountFacts* account,
                            void (*add)(void* context, EncodedText text), void* context) {
    uint32_t count = 0, result = 0;
    const ActAccessRowDef* rows = ActAccessTableGet(group, &count);
    for (uint32_t i = 0; i < count; ++i) {
        const ActAccessRowDef& r = rows[i];
        if (!ActAccessRowApplies(&r, account)) continue;
        if (r.accessMask == pBit(kAccessTimed)) continue;
        const bool owned = (r.upgradeMask & account->features) != 0;
        const EncodedText chapter = TextEncodeId(ConstChapterGetCardText(r.chapter));
        add(context, TextEncodeFmt(owned ? r.textWith : r.textWithout, TEXT_PARAM_TEXT1, chapter,
                                   TEXT_PARAM_END));
        if (!owned) result = 1;
    }
    return result;
}

const ActEntitlementDef* ActEntitlementGet(uint32_t id) {
    if (id < ACT_ENTITLEMENT_FIRST || id > ACT_ENTITLEMENT_LAST) return nullptr;
    static ActEntitlementDef rows[ACT_ENTITLEMENT_LAST + 1];
    static bool filled = false;
    if (!filled) {
        for (uint32_t i = 0; i <= ACT_ENTITLEMENT_LAST; ++i) rows[i] = {i, 0, 0};
        for (const ActEntitlementDef& e : kEntitlements) rows[e.id] = e;
        filled = true;
    }
    return &rows[id];
}

EncodedText ActContentDefaultText() {
    if (pRegionalType(GcGetAccountType())) return TextEncodeId(59770);
    if (GcGetAccountEntitlement(68)) return TextEncodeId(82857);
    if (!GcGetAccountEntitlement(70)) return TextEncodeId(123);
    return TextEncodeId(91381);
}

uint32_t ActEdit(FrameMsg* msg, FrWord w, FrWord l) { return CtlInstance<CEdit>::Proc(msg, w, l); }
uint32_t ActEdContent(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CContentPage>::Proc(msg, w, l);
}
uint32_t ActEditWebPage(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CWebPage>::Proc(msg, w, l);
}
