// The template storage menu and its icons.
#include "Products/Zv/Inv/TemplatesStorageMenu.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Inv/TemplatesCode.h"
#include "Products/Zv/Inv/TemplatesHelpers.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "client/game/AcctCliTemplate.h"
#include "client/game/MsCli.h"

namespace {

// Builds a drop-down button whose popup is filled when it reports that it has opened, and turns
// the chosen entry into a broadcast for the game view. An entry id picks a row of
// kTmplMenuEntries; the row's action comes back in the chosen notification and is combined with
// the stored kind and agent, so equipment and skills share their actions. Open windows are not
// tracked here: a broadcast asks about each one, and the subscribed open and close events ask the
// popup to refill. The icon procedure draws from one image set that its class start loads and its
// class stop releases.
constexpr uint32_t kTmplMenuStyle = 0x280;
constexpr uint32_t kTmplMenuActionCode = 0, kTmplMenuActionLoad = 1, kTmplMenuActionManage = 2,
                   kTmplMenuActionSave = 3;

// One popup row: the action reported back when it is chosen, the icon index for
// TemplatesStorageIcon and the text id.
struct TmplMenuEntry {
    uint32_t action, icon, text;
};
// Indexed by the TEMPLATES_ENTRY_ ids, so the rows must stay in the order of those values. Entry
// 5, for example, gives action 3 with icon 2.
constexpr TmplMenuEntry kTmplMenuEntries[TEMPLATES_ENTRIES] = {
    {kTmplMenuActionCode, 4, 59953},   {kTmplMenuActionCode, 4, 59953},
    {kTmplMenuActionLoad, 1, 54455},   {kTmplMenuActionLoad, 1, 54455},
    {kTmplMenuActionManage, 3, 54456}, {kTmplMenuActionSave, 2, 54457},
    {kTmplMenuActionSave, 2, 54457},
};

// The icons' highlight, frame and pictures, in that order.
enum : size_t { kTmplHighlight, kTmplFrame, kTmplIcons };
// The rows follow the order of the enum above, which indexes the loaded lists. The painter uses
// cell 0 of the first, cells 0 and 1 of the second and cells 0 to 9 of the third.
constexpr UiArtListFile kTmplMenuFiles[3] = {{21, 14, 0x100000, {32, 32}, {32, 32}, 152636, 1},
                                             {17, 7, 18, {24, 24}, {64, 32}, 265577, 2},
                                             {19, 7, 18, {24, 24}, {128, 64}, 265579, 10}};
UiArtListSet<3>& pTmplMenuImages() {
    static UiArtListSet<3> images;
    return images;
}

// The kind an entry's window belongs to; 2 for the manager (every kind).
uint32_t pTmplMenuEntryKind(uint32_t entry) {
    ASSERTMSG(entry < TEMPLATES_ENTRIES, "TemplatesStorageMenu: entry out of range");
    if (entry == TEMPLATES_ENTRY_MANAGE) return TEMPLATE_TYPE_NONE;
    return entry % 2 == 0 ? TEMPLATE_TYPE_EQUIP : TEMPLATE_TYPE_SKILLS;
}

struct CTemplatesStorageMenu {
    FrameId frame;
    // 0 means no character, which leaves the load and save entries out of the popup.
    uint32_t agent = 0;
    // Until TEMPLATES_MENU_SET_KIND arrives the menu belongs to no kind and offers the manager
    // alone.
    uint32_t kind = TEMPLATE_TYPE_NONE;

    FrameId Menu() const { return FrGetChild(frame, 0); }

    void OnCreate(FrWord) {
        const UiCtlDropMenuCreate rec{TemplatesStorageIcon, 0};
        FrCreate(frame, kTmplMenuStyle, 0, UiCtlDropMenu, reinterpret_cast<FrWord>(&rec), nullptr);
        // These broadcasts come back through OnClassMsg, where they refresh a popup whose entries
        // may have to change between enabled and disabled.
        for (uint32_t e : {TEMPLATES_EVENT_CLOSE, TEMPLATES_EVENT_LOAD, TEMPLATES_EVENT_MANAGE,
                           TEMPLATES_EVENT_OPEN_SAVE, TEMPLATES_EVENT_CODE})
            FrSubscribe(frame, e);
    }
    void Refresh() { FrSendMsg(Menu(), UI_DROPMENU_REFILL, 0, 0); }
    void Fill() {
        if (kind != TEMPLATE_TYPE_NONE) AcctCliTemplateScan(kind);
        // Four is the largest count TemplatesStorageMenuEntries returns: load, save, manager and
        // code.
        uint32_t entries[4];
        const uint32_t count = TemplatesStorageMenuEntries(kind, agent != 0, entries);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t e = entries[i];
            // The broadcast carries the address of this word for the answer. If no receiver writes
            // to it, it stays 0 and the window counts as closed.
            uint32_t open = 0;
            FrBroadcast(TEMPLATES_EVENT_IS_OPEN, e, reinterpret_cast<FrWord>(&open));
            const bool load = e == TEMPLATES_ENTRY_LOAD_EQUIP || e == TEMPLATES_ENTRY_LOAD_SKILL;
            // Instance type 1 blocks loading even while the load window is closed; the other
            // entries depend on their window alone.
            const bool disabled = open != 0 || (load && MsCliGetInstanceType() == 1);
            const TmplMenuEntry& d = kTmplMenuEntries[e];
            const UiCtlDropMenuEntryRec rec{
                d.action, {nullptr, TemplatesStorageIcon, d.icon, TextEncodeId(d.text)}};
            FrSendMsg(Menu(), disabled ? UI_DROPMENU_ADD_DISABLED : UI_DROPMENU_ADD,
                      reinterpret_cast<FrWord>(&rec), 0);
        }
    }
    void Choose(uint32_t action) {
        switch (action) {
            case kTmplMenuActionCode: {
                // The request is a local sent by address, so a receiver must not keep the pointer
                // after the broadcast returns. Code and name start empty because the menu has no
                // template to show.
                TemplatesCodeRequest r{agent, kind, {}, u""};
                FrBroadcast(TEMPLATES_EVENT_CODE, reinterpret_cast<FrWord>(&r), 0);
                return;
            }
            case kTmplMenuActionLoad:
                FrBroadcast(TEMPLATES_EVENT_LOAD, kind, agent);
                return;
            case kTmplMenuActionManage:
                FrBroadcast(TEMPLATES_EVENT_MANAGE, kind, 0);
                return;
            case kTmplMenuActionSave:
                FrBroadcast(TEMPLATES_EVENT_OPEN_SAVE, kind, agent);
                return;
            default:
                ASSERTMSG(false, "TemplatesStorageMenu: unknown action");
        }
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->code == UI_DROPMENU_NOTIFY_OPENED) Fill();
            if (n->code == UI_DROPMENU_NOTIFY_CHOSEN) Choose(static_cast<uint32_t>(n->word1));
        } else if (msg->msgId == FR_MSG_MEASURE) {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            // The menu takes the size its drop menu asks for, and the layout below hands the whole
            // area back to that child.
            const FrSize s = FrMeasure(Menu(), FrSize{m->maxWidth, m->maxHeight});
            m->size[0] = s.width;
            m->size[1] = s.height;
        } else if (msg->msgId == FR_MSG_LAYOUT) {
            FrSize size{};
            FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
            FrSetPosition(Menu(), FrPoint{0, 0}, size);
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        const uint32_t word = static_cast<uint32_t>(w);
        switch (msg->msgId) {
            case TEMPLATES_MENU_SET_AGENT:
                // An unchanged value causes no refill, so the owner may send the same agent
                // repeatedly.
                if (word != agent) {
                    agent = word;
                    Refresh();
                }
                return;
            case TEMPLATES_MENU_SET_KIND:
                ASSERTMSG(word <= TEMPLATE_TYPE_NONE, "TemplatesStorageMenu: kind");
                if (word != kind) {
                    kind = word;
                    Refresh();
                }
                return;
            case TEMPLATES_EVENT_CLOSE: {
                const uint32_t k = pTmplMenuEntryKind(word);
                // An answer of none stands for the manager, which is listed under every kind, so
                // it refreshes whatever kind this menu has.
                if (k == TEMPLATE_TYPE_NONE || k == kind) Refresh();
                return;
            }
            // The view's load and save events carry the kind as their first word.
            case TEMPLATES_EVENT_LOAD:
            case TEMPLATES_EVENT_OPEN_SAVE:
                if (word == kind) Refresh();
                return;
            case TEMPLATES_EVENT_MANAGE:
                Refresh();
                return;
            case TEMPLATES_EVENT_CODE: {
                // This event carries a pointer instead of a plain word. Choose fills the request
                // with the agent first and the kind second, so word 1 is the kind.
                const auto* r = reinterpret_cast<const uint32_t*>(w);
                if (r && r[1] == kind) Refresh();
                return;
            }
            default:
                return;
        }
    }
};

// Maps a toggle button part to an image list and a cell. Parts not named here add nothing, and
// neither does a list that is null.
void pTmplIconPaint(FrameId frame, const FramePaintRectMsg* p) {
    const UiArtListSet<3>& im = pTmplMenuImages();
    HFrameImageList list = nullptr;
    uint32_t cell = 0;
    switch (p->partCode) {
        case UI_TOGGLE_PART_BACK_ON:
        case UI_TOGGLE_PART_BACK_OFF:
            list = im[kTmplFrame];
            cell = p->partCode == UI_TOGGLE_PART_BACK_ON ? 1 : 0;
            break;
        case UI_TOGGLE_PART_HIGHLIGHT:
            list = im[kTmplHighlight];
            break;
        case UI_TOGGLE_PART_CONTENT_ON:
        case UI_TOGGLE_PART_CONTENT_OFF:
            ASSERTMSG(p->word < 5, "TemplatesStorageIcon: icon index");
            list = im[kTmplIcons];
            // Each icon owns two neighbouring cells, off before on: icon 3 uses cell 6 when off
            // and cell 7 when on. The assertion above keeps the result at 9 or less.
            cell = 2 * p->word + (p->partCode == UI_TOGGLE_PART_CONTENT_ON ? 1 : 0);
            break;
        default:
            return;
    }
    if (list) FrContentAddImage(frame, p->rect, list, cell, p->layer, p->outItem);
}

}  // namespace

// Writes at most four ids, which is the size callers must provide. Equipment with an agent gives
// 2, 5, 4, 0 and without one 4, 0; a kind other than equipment or skills gives just the manager.
uint32_t TemplatesStorageMenuEntries(uint32_t kind, uint32_t hasAgent, uint32_t out[4]) {
    uint32_t n = 0;
    if (kind == TEMPLATE_TYPE_EQUIP) {
        if (hasAgent) out[n++] = TEMPLATES_ENTRY_LOAD_EQUIP, out[n++] = TEMPLATES_ENTRY_SAVE_EQUIP;
        out[n++] = TEMPLATES_ENTRY_MANAGE, out[n++] = TEMPLATES_ENTRY_CODE_EQUIP;
    } else if (kind == TEMPLATE_TYPE_SKILLS) {
        if (hasAgent) out[n++] = TEMPLATES_ENTRY_LOAD_SKILL, out[n++] = TEMPLATES_ENTRY_SAVE_SKILL;
        out[n++] = TEMPLATES_ENTRY_MANAGE, out[n++] = TEMPLATES_ENTRY_CODE_SKILL;
    } else {
        out[n++] = TEMPLATES_ENTRY_MANAGE;
    }
    return n;
}

uint32_t TemplatesStorageMenu(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CTemplatesStorageMenu>::Proc(msg, w, l);
}

uint32_t TemplatesStorageIcon(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            UiCtlToggleBtnInherit(reinterpret_cast<FrameClassInfo*>(w));
            return 0;
        case FR_MSG_CLASS_START:
            // The lists must be taken before the first paint, since pTmplIconPaint reads them from
            // the same shared set.
            pTmplMenuImages().Take(kTmplMenuFiles, "TemplatesStorageIcon: images loaded twice");
            return 0;
        case FR_MSG_CLASS_STOP:
            pTmplMenuImages().Release();
            return 0;
        case FR_MSG_PAINT_RECT:
            pTmplIconPaint(msg->frameId, reinterpret_cast<const FramePaintRectMsg*>(w));
            return 1;
        case FR_MSG_MEASURE: {
            auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
            m->size[0] = 23;
            m->size[1] = 23;
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
