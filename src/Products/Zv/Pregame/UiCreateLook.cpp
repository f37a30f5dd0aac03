// The appearance pages, the equipment colour group, the preview doll and its
// download pane.
#include <cmath>
#include <unordered_map>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlModelRows.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Base/rtl/Handle.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Ui/UiAnimSelection.h"
#include "Products/Zv/Pregame/UiCreate.h"
#include "Products/Zv/Pregame/UiCreateArt.h"
#include "Products/Zv/Pregame/UiCreateContext.h"
#include "Products/Zv/Pregame/UiCreatePages.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/CharData.h"
#include "client/game/ItCli.h"
#include "client/net/DnApi.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kFilePick = 175330;
constexpr uint32_t kFileScale = 175332;
constexpr uint32_t kFilePickBackground = 164437;
constexpr uint32_t kFileDownloadIcons = 122641;
// Each pick creates this many option frames once and shows or hides them afterwards, so a larger
// option count is cut off here instead of creating frames later.
constexpr uint32_t kMaxOptions = 16;
// A 68 wide option plus a gap of 5. Four cells with a margin of 8 on both sides give the pick's
// width of 308.
constexpr float kCell = 73.0f;
// These codes must stay consecutive, because pPickProc accepts an action by testing the range from
// kActionDown to kActionUp.
constexpr uint32_t kActionDown = 28, kActionLeft = 29, kActionRight = 30, kActionUp = 31;
constexpr uint32_t kEquipSlots = 9;

// The create message's w is the address of a word that holds the creation argument, hence the two
// reads. A null w is treated like a null context and ends in the assertion.
CrContext* pContextArg(FrWord w) {
    auto* cx = w ? reinterpret_cast<CrContext*>(*reinterpret_cast<const FrWord*>(w)) : nullptr;
    ASSERTMSG(cx != nullptr, "CharCreate: a page without its creation context");
    return cx;
}

void pPlayFile(uint32_t fileId) {
    char16_t name[32];
    FileMakeName(fileId, name);
    UiSoundPlay(name, 0);
}

// ---- Appearance pickers ---------------------------------------------------------------------

struct PickArgs {
    CrContext* context;
    uint32_t field;
    uint32_t view;
};

// State of one pick frame, entered at its create message and erased at its destroy message.
// Handlers look the frame up and do nothing when it has no entry.
struct Pick {
    CrContext* context;
    uint32_t field;
    uint32_t open;
    uint32_t dirty;
};

std::unordered_map<FrameId, Pick>& pPicks() {
    static std::unordered_map<FrameId, Pick> picks;
    return picks;
}

// Clamped to the option frames that exist. Layout, clicks, keys and measuring go through this
// count, so they agree on which options are valid.
uint32_t pPickCount(const Pick& p) {
    const uint32_t n = CrContextGetOptionCount(p.context, p.field);
    return n < kMaxOptions ? n : kMaxOptions;
}

// The result can lie outside the option list when the stored value has no option at present, so
// callers compare it with pPickCount before relying on it.
uint32_t pPickCurrent(const Pick& p) {
    return CrContextValueToOption(p.context, p.field, CrContextGetField(p.context, p.field));
}

// Places the options four to a row, with y growing upwards, so option 0 is in the top row. With 6
// options there are 2 rows and h is 73 * 2 + 27 = 173; option 0 lands at (8, 77) and option 5 at
// (81, 4). Frames at or past the count stay hidden, as do all options of a closed pick.
void pPickLayout(FrameId pick) {
    const auto it = pPicks().find(pick);
    if (it == pPicks().end()) return;
    const uint32_t n = pPickCount(it->second);
    const float h = kCell * float((n + 3) / 4) + 27;
    for (uint32_t i = 0; i < kMaxOptions; ++i) {
        const FrameId o = FrGetChild(pick, 3 + i);
        if (!o) continue;
        FrShow(o, i < n && it->second.open);
        const float x = 8 + kCell * float(i % 4), y = h - kCell * float(i / 4 + 1) - 23;
        FrSetPosition(o, FrPoint{x, y}, FrSize{68, 68});
    }
    // The choice is read back from the context on each layout and not remembered here, so the
    // marker follows changes from any source. It is hidden when the value is not among the
    // options.
    const uint32_t c = pPickCurrent(it->second);
    if (const FrameId sel = FrGetChild(pick, 2)) {
        const float x = 8 + kCell * float(c % 4), y = h - kCell * float(c / 4 + 1) - 23;
        FrSetPosition(sel, FrPoint{x - 8.1f, y - 7.1f}, FrSize{85.1f, 85.1f});
        FrShow(sel, it->second.open && c < n);
    }
    if (const FrameId bg = FrGetChild(pick, 0)) FrSetPosition(bg, FrPoint{0, 0}, FrSize{308, h});
}

// A closed pick keeps a faint background and hides its options. Opening also takes the focus.
void pPickOpen(FrameId pick, uint32_t open) {
    const auto it = pPicks().find(pick);
    if (it == pPicks().end()) return;
    Pick& p = it->second;
    // Opening is refused outside the appearance state, but closing works in every state, so a pick
    // can still be folded after the page has moved on.
    if (open && CrContextGetState(p.context) != CR_STATE_APPEARANCE) return;
    p.open = open;
    if (const FrameId bg = FrGetChild(pick, 0)) FrSetAlpha(bg, open ? 1.0f : 0.1f);
    pPickLayout(pick);
    if (open) FrSetFocus(pick);
}

// An option frame has no state of its own: its child id minus 3 is the option and its parent is
// the pick. An id below 3 would wrap to a huge number and fail the count test. The marker moves
// through the event that the context broadcasts, not from here.
uint32_t pOptionProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_MOUSE_DOWN) {
        const FrameId pick = FrGetParent(msg->frameId);
        const auto it = pPicks().find(pick);
        const uint32_t option = FrGetChildId(msg->frameId) - 3;
        if (it != pPicks().end() && option < pPickCount(it->second)) {
            CrContextSetField(it->second.context, it->second.field, option);
            pPlayFile(kFilePick);
        }
        return 1;
    }
    return FrDefProc(msg, w, l);
}

uint32_t pPickProc(FrameMsg* msg, FrWord w, FrWord l) {
    static const uint32_t kEvents[] = {CR_EVENT_APPEARANCE, CR_EVENT_SEX, CR_EVENT_CHAPTER,
                                       CR_EVENT_PROFESSION, CR_EVENT_STATE};
    const FrameId pick = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The argument is one of the PickArgs in the parent's Group. Context and field are
            // copied out here, so the address is not used after creation.
            const auto* a = reinterpret_cast<const PickArgs*>(*reinterpret_cast<const FrWord*>(w));
            ASSERTMSG(a && a->context, "CrAppearancePick: no creation context");
            pPicks()[pick] = Pick{a->context, a->field, 0, 0};
            const FrameId bg = CrImageCreate(pick, 0, 0, kFilePickBackground, u"Background", 0);
            FrSetAlpha(bg, 0.1f);
            // Indexed by the field number, so a field must be below 8. Fields 0, 1, 2 and 7 have a
            // label text.
            static const uint32_t kLabels[8] = {419, 416, 415, 0, 0, 0, 0, 417};
            const FrameId label = FrCreate(pick, 0, 1, CtlTextProc, 0, u"Label");
            CtlTextSetText(label, TextEncodeId(kLabels[a->field]));
            FrCreate(pick, 0, 2, UiCtlAnimSelection, 0, u"Selection");
            for (uint32_t i = 0; i < kMaxOptions; ++i) {
                // Builds the frame names Face1 to Face16. For i = 9, n is 10 and the two digits
                // are written at positions 4 and 5, followed by the terminator at 6.
                char16_t name[16] = u"Face";
                const uint32_t n = i + 1;
                uint32_t at = 4;
                if (n >= 10) name[at++] = char16_t(u'0' + n / 10);
                name[at++] = char16_t(u'0' + n % 10);
                name[at] = 0;
                const FrameId o = FrCreate(pick, 0x6200, 3 + i, pOptionProc, 0, name);
                FrSetZOrder(o, 1);
                FrShow(o, 0);
            }
            for (uint32_t e : kEvents) FrSubscribe(pick, e);
            for (uint32_t act : {kActionDown, kActionLeft, kActionRight, kActionUp})
                FrBindAction(pick, act, 4);
            FrSetForm(pick, u"CharCreate-AppearancePick");
            pPickLayout(pick);
            break;
        }
        case FR_MSG_DESTROY:
            pPicks().erase(pick);
            break;
        // The group sends code 64 to open (w = 1) or close (w = 0) a pick.
        case 64:
            pPickOpen(pick, uint32_t(w));
            return 0;
        case CR_EVENT_APPEARANCE: {
            const auto it = pPicks().find(pick);
            if (it == pPicks().end()) return 0;
            if (uint32_t(w) != it->second.field && w != CHAR_APPEAR_BODY_SCALE &&
                w != CHAR_APPEAR_PROFESSION)
                it->second.dirty = 1;
            pPickLayout(pick);
            return 0;
        }
        case CR_EVENT_SEX:
        case CR_EVENT_CHAPTER:
        case CR_EVENT_PROFESSION:
        case CR_EVENT_STATE:
            pPickLayout(pick);
            return 0;
        // Arrow actions step the choice in an open pick; a closed one leaves them to the default
        // handling.
        case FR_MSG_ACTION_DOWN: {
            const auto it = pPicks().find(pick);
            if (it == pPicks().end() || !it->second.open) break;
            const uint32_t n = pPickCount(it->second);
            const uint32_t action = w ? *reinterpret_cast<const uint32_t*>(w) : 0;
            if (n == 0 || action < kActionDown || action > kActionUp) break;
            uint32_t c = pPickCurrent(it->second);
            // CrAppearancePickStep asserts that the current option is below the count, so a value
            // without an option starts from 0. The n == 0 test above guards the same assertion.
            if (c >= n) c = 0;
            CrContextSetField(it->second.context, it->second.field,
                              CrAppearancePickStep(action, c, n));
            return 1;
        }
        // Reports the same height that pPickLayout computes for itself. The two formulas must
        // change together, or the rows no longer fit the size the group gives the pick.
        case FR_MSG_MEASURE: {
            const auto it = pPicks().find(pick);
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (it == pPicks().end() || !m || !m->size) break;
            m->size[0] = 308;
            m->size[1] = kCell * float((pPickCount(it->second) + 3) / 4) + 27;
            return 1;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

struct Group {
    CrContext* context;
    PickArgs args[4];
};
// References to elements of an unordered_map survive later insertions, so the PickArgs addresses
// handed out while the picks are created stay valid as other groups are added.
std::unordered_map<FrameId, Group>& pGroups() {
    static std::unordered_map<FrameId, Group> groups;
    return groups;
}

// Stacks picks 0 and 1 down the left side and picks 2 and 3 down the right, each column starting
// 36 below the top with a gap of 40. In a group 600 high, a first pick of 173 sits at y = 391 and
// a second of 100 at 251. The heights are measured anew each time, because they depend on the
// option counts. A missing pick counts as size 0.
void pGroupLayout(FrameId group) {
    const FrSize s = CrFrameSize(group);
    FrSize size[4];
    for (uint32_t i = 0; i < 4; ++i) {
        const FrameId p = FrGetChild(group, i);
        size[i] = p ? FrMeasure(p, s) : FrSize{0, 0};
    }
    auto place = [group](uint32_t id, float x, float y, FrSize sz) {
        if (const FrameId p = FrGetChild(group, id)) FrSetPosition(p, FrPoint{x, y}, sz);
    };
    const float styleY = s.height - size[0].height - 36;
    place(0, 20, styleY, size[0]);
    place(1, 20, styleY - (size[1].height + 40), size[1]);
    const float faceX = s.width - size[2].width - 20, faceY = s.height - size[2].height - 36;
    place(2, faceX, faceY, size[2]);
    place(3, faceX, faceY - (size[3].height + 40), size[3]);
}

// ---- Download pane --------------------------------------------------------------------------

struct DownloadEntry {
    // An icon slides from start to target as progress runs from 0 to 1. Its frame is the pane's
    // child slot + 1, since child 0 is the text.
    float start, target, progress;
    uint32_t slot;
};
struct Download {
    std::vector<DownloadEntry> entries;
};
std::unordered_map<FrameId, Download>& pDownloads() {
    static std::unordered_map<FrameId, Download> d;
    return d;
}
// Indexed by equipment slot. pDownloadAdd tests for 0, which keeps slots 0 and 1 from getting an
// icon.
constexpr uint32_t kIconCells[kEquipSlots] = {0, 0, 2, 3, 4, 5, 6, 2, 2};

// Gives the icons new targets after one was added or removed, in list order, 28 apart and starting
// 4 past the text.
void pDownloadReplace(FrameId pane, Download& d) {
    const FrameId text = FrGetChild(pane, 0);
    float x = CrFrameSize(text).width + 4;
    for (DownloadEntry& e : d.entries) {
        // The icon's present place becomes the new start, so a slide that is interrupted goes on
        // without a jump: from 40 to 100 at progress 0.5 it restarts at 70. This must come before
        // progress and target are overwritten.
        e.start = e.start + (e.target - e.start) * e.progress;
        e.progress = 0;
        e.target = x;
        x += 28;
    }
}

// Adds the icon of an equipment slot. A slot that is already listed or has no icon is ignored, so
// the doll may report the same wait repeatedly. The text fades in with the first icon.
void pDownloadAdd(FrameId pane, uint32_t slot) {
    Download& d = pDownloads()[pane];
    if (slot >= kEquipSlots || kIconCells[slot] == 0) return;
    for (const DownloadEntry& e : d.entries)
        if (e.slot == slot) return;
    if (d.entries.empty())
        if (const FrameId t = FrGetChild(pane, 0)) FrFadeAlpha(t, 0, 0, 1, 0.5f);
    d.entries.push_back(DownloadEntry{0, 0, 1, slot});
    // A removed icon keeps its child id while it fades out for half a second. It is destroyed at
    // once here, so that the new icon can take the id.
    FrDestroy(FrGetChild(pane, slot + 1));
    const FrameId icon = CrImageCreate(pane, 0, slot + 1, kFileDownloadIcons, nullptr, 0);
    FrFadeAlpha(icon, FR_FADE_FROM, 0, 1, 0.5f);
    pDownloadReplace(pane, d);
    DownloadEntry& e = d.entries.back();
    // The new icon appears in its place. Without this it would slide in from 0, because
    // pDownloadReplace has just made its old position the start.
    e.start = e.target;
    FrSetPosition(icon, FrPoint{e.target, 0}, FrSize{24, 24});
}

// The entry is dropped at once while its icon fades out and destroys itself, and the icons left
// over slide together. A slot that is not listed changes nothing. The return right after the erase
// matters, since the index no longer fits the shortened list.
void pDownloadRemove(FrameId pane, uint32_t slot) {
    Download& d = pDownloads()[pane];
    for (size_t i = 0; i < d.entries.size(); ++i) {
        if (d.entries[i].slot != slot) continue;
        if (const FrameId icon = FrGetChild(pane, slot + 1))
            FrFadeAlpha(icon, FR_FADE_DESTROY, 1, 0, 0.5f);
        d.entries.erase(d.entries.begin() + long(i));
        pDownloadReplace(pane, d);
        if (d.entries.empty())
            if (const FrameId t = FrGetChild(pane, 0)) FrFadeAlpha(t, 0, 1, 0, 0.5f);
        return;
    }
}

// Progress grows by the elapsed seconds and stops at 1, so a slide takes one second whatever its
// distance.
void pDownloadUpdate(FrameId pane, float dt) {
    Download& d = pDownloads()[pane];
    for (DownloadEntry& e : d.entries) {
        e.progress = e.progress + dt < 1 ? e.progress + dt : 1;
        if (const FrameId icon = FrGetChild(pane, e.slot + 1))
            FrSetPosition(icon, FrPoint{e.start + (e.target - e.start) * e.progress, 0},
                          FrSize{24, 24});
    }
}

// ---- Preview doll ---------------------------------------------------------------------------

struct FileState {
    // Each file is requested once, and once found ready it is not looked up again while the entry
    // lives.
    uint32_t requested;
    uint32_t ready;
};

// Shared by all dolls and keyed by file id. CrDoll clears it when the last doll is destroyed,
// after which files are requested and checked afresh.
std::unordered_map<uint32_t, FileState>& pFileCache() {
    static std::unordered_map<uint32_t, FileState> cache;
    return cache;
}

// profession, chapterSet and sex are the values last dressed for, which pDollAppearance compares
// with the context. Bit n of waiting stands for equipment slot n.
struct Doll {
    CrContext* context;
    uint32_t profession, chapterSet, sex;
    uint32_t waiting;  // equipment slots waiting for files
    uint32_t showHead;
};
std::unordered_map<FrameId, Doll>& pDolls() {
    static std::unordered_map<FrameId, Doll> dolls;
    return dolls;
}

// The parent answers by writing through the pointer during the call. Without an answer the result
// stays 0.
uint32_t pConfirming(FrameId doll) {
    uint32_t confirming = 0;
    FrSendMsg(FrGetParent(doll), CR_QUERY_CONFIRMING, reinterpret_cast<FrWord>(&confirming), 0);
    return confirming;
}

// Requests the file on the first call and then reports whether it is in the default archive. While
// no archive is open the answer is 0, and a later call looks again.
uint32_t pFileReady(uint32_t fileId) {
    FileState& f = pFileCache()[fileId];
    if (f.ready) return 1;
    if (!f.requested) {
        f.requested = 1;
        DnRequestFiles(1, &fileId, DN_REQ_HIGH);
    }
    f.ready = FileArchiveHasDefault() && FileStreamExists(nullptr, fileId, 0) ? 1 : 0;
    return f.ready;
}

// Nothing counts as ready while the parent is confirming, so no file is requested then and newly
// evaluated items wait. An item without data counts as ready, which leaves the decision to the
// existence test in pDress.
uint32_t pItemFilesReady(FrameId doll, uint32_t itemId) {
    if (pConfirming(doll)) return 0;
    const ItCliItemData* data = ItCliItemGetData(itemId);
    if (!data) return 1;
    Array<uint32_t> files;
    // Flag 4 marks an item whose file id expands to a list of files through the composite
    // manifest. Other items need just the one file.
    if (data->flags & 4)
        CpsAddItemsToManifest(1, &data->fileId, &files);
    else
        files.Append(data->fileId);
    uint32_t ready = 1;
    // pFileReady runs for every file even after one was missing, so all downloads are requested in
    // the same pass and not one after another.
    for (uint32_t f : files) ready &= pFileReady(f);
    files.Free();
    return ready;
}

// Puts an item on the preview, or empties the slot when item is 0 or may not be shown.
void pDress(FrameId doll, Doll& d, uint32_t equip, uint32_t item) {
    const FrameId preview = CrContextGetPreviewFrame(d.context);
    const uint32_t state = CrContextGetState(d.context);
    if (item) {
        // The wait ends before the rules below can replace item with 0. An item hidden by the
        // current state has still arrived, and its download icon must go.
        d.waiting &= ~(1u << equip);
        if (const FrameId pane = FrGetChild(doll, 0)) FrSendMsg(pane, 65, equip, 0);
    }
    // Equipment slots 0 and 1 show on the body page alone. Slot 4 also needs the show-head option.
    if ((equip == 0 || equip == 1) && state != CR_STATE_BODY) item = 0;
    if (equip == 4 && !(state == CR_STATE_BODY && d.showHead)) item = 0;
    if (item && !ItCliItemExists(item)) {
        LogPrintfA(kLogError, "Invalid item id %u set on slot %u", item, equip);
        item = 0;
    }
    FrSendMsg(preview, CR_PREVIEW_MSG_EQUIP, item, equip);
}

// Brings one creation slot up to date. A busy slot keeps what it shows. If files are missing, the
// slot is emptied, its waiting bit set and an icon added to the pane; the doll's update handler
// dresses it once the files are there.
void pEvaluate(FrameId doll, Doll& d, uint32_t slot) {
    if (CrContextIsSlotBusy(d.context, slot)) return;
    const uint32_t equip = CrSlotToEquip(slot);
    if (equip == CR_EQUIP_NONE) return;
    const uint32_t item = CrContextGetEquipped(d.context, slot);
    if (item && !pItemFilesReady(doll, item)) {
        FrSendMsg(CrContextGetPreviewFrame(d.context), CR_PREVIEW_MSG_EQUIP, 0, equip);
        d.waiting |= 1u << equip;
        if (const FrameId pane = FrGetChild(doll, 0)) FrSendMsg(pane, 64, equip, 0);
        return;
    }
    pDress(doll, d, equip, item);
}

// Sends the appearance word to the preview. When profession, chapter set or sex changed, all
// equipment comes off before the new word goes out and the slots are evaluated after it, so the
// old items are not sent along with the new body. A change of face or hair sends just the word.
void pDollAppearance(FrameId doll, Doll& d) {
    const uint32_t prof = CrContextGetProfession(d.context),
                   set = CrContextGetChapterSet(d.context), sex = CrContextGetSex(d.context);
    const bool changed = prof != d.profession || set != d.chapterSet || sex != d.sex;
    const FrameId preview = CrContextGetPreviewFrame(d.context);
    if (changed) {
        d.profession = prof;
        d.chapterSet = set;
        d.sex = sex;
        for (uint32_t e = 0; e < kEquipSlots; ++e) FrSendMsg(preview, CR_PREVIEW_MSG_EQUIP, 0, e);
    }
    FrSendMsg(preview, CR_PREVIEW_MSG_APPEARANCE, CrContextGetAppearance(d.context), 0);
    if (changed)
        for (uint32_t s = 0; s < CR_SLOTS; ++s) pEvaluate(doll, d, s);
}

uint32_t pDollCount() { return uint32_t(pDolls().size()); }

// A colour pick of the colour group: a palette button pressed tells the
// group code 7 {slot, palette index}.
uint32_t pColorPickProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_LAYOUT) {
        const FrSize s = CrFrameSize(msg->frameId);
        const uint32_t n = CrDyePaletteCount();
        // The buttons share the width evenly with a gap of 2: 8 colours in 160 give buttons 18
        // wide, 20 apart. With an empty palette the loop does not run, so nothing is divided by 0.
        for (uint32_t i = 0; i < n; ++i)
            if (const FrameId b = FrGetChild(msg->frameId, 10 + i))
                FrSetPosition(b, FrPoint{s.width * float(i) / float(n), 0},
                              FrSize{s.width / float(n) - 2, s.height});
        return 0;
    }
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // The pick's own child id serves as the slot, because CrItemColorGroup creates its picks
        // with ids 0 to 4. Buttons start at id 10.
        if (n->code == 6 && n->childId >= 10)
            FrNotifyParent(msg->frameId, 7, FrGetChildId(msg->frameId), n->childId - 10);
        return 0;
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

// Moves through a grid four wide and wraps at its edges. Left and right run through all options in
// order, while up and down stay in the column. The result is below n for every valid c, and an
// unknown action returns c.
uint32_t CrAppearancePickStep(uint32_t action, uint32_t c, uint32_t n) {
    ASSERTMSG(n > 0 && c < n, "CrAppearancePick: option out of range");
    uint32_t r = c;
    switch (action) {
        case kActionDown:
            // Past the last row the step goes back to the top of the column: with n = 6, option 5
            // would reach 9 and becomes 1.
            r = c + 4 < n ? c + 4 : c % 4;
            break;
        case kActionLeft:
            r = c == 0 ? n - 1 : c - 1;
            break;
        case kActionRight:
            r = c + 1 < n ? c + 1 : 0;
            break;
        case kActionUp:
            if (c >= 4) {
                r = c - 4;
            } else {
                // From the top row the step goes to the last row, or one row higher if that column
                // is empty there. With n = 6, rounded is 8: option 1 goes to 5, while option 3
                // reaches 7, which does not exist, and falls back to 3.
                const uint32_t rounded = (n + 3) / 4 * 4;
                r = c + rounded - 4;
                if (r >= n) r -= 4;
            }
            break;
        default:
            break;
    }
    ASSERTMSG(r < n, "CrAppearancePick: step out of range");
    return r;
}

// Creates the four picks and keeps one of them open: the pointer decides which, and message 64
// carries the choice to each pick.
uint32_t CrAppearanceGroup(FrameMsg* msg, FrWord w, FrWord l) {
    // The order sets the picks' child ids, and pGroupLayout relies on it: 0 and 1 stand on the
    // left, 2 and 3 on the right.
    static const uint32_t kFields[4] = {CHAR_APPEAR_HAIR_STYLE, CHAR_APPEAR_HAIR_COLOR,
                                        CHAR_APPEAR_FACE, CHAR_APPEAR_SKIN};
    static const uint32_t kViews[4] = {5, 5, 4, 3};
    static const char16_t* const kNames[4] = {u"HairStyle", u"HairColor", u"FaceType",
                                              u"SkinColor"};
    const FrameId group = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            Group& g = pGroups()[group];
            g.context = pContextArg(w);
            for (uint32_t i = 0; i < 4; ++i) {
                g.args[i] = PickArgs{g.context, kFields[i], kViews[i]};
                FrCreate(group, FRAME_STYLE_RELAYOUT_PARENT, i, pPickProc,
                         reinterpret_cast<FrWord>(&g.args[i]), kNames[i]);
            }
            FrSetForm(group, u"CharCreate-AppearanceGroup");
            FrSubscribe(group, CR_EVENT_SEX);
            FrSubscribe(group, CR_EVENT_PROFESSION);
            FrSubscribe(group, FR_MSG_MOUSE_OVER_CHANGED);
            // The first pick starts open, provided the context is already in the appearance state;
            // otherwise pPickOpen ignores this.
            FrSendMsg(FrGetChild(group, 0), 64, 1, 0);
            break;
        }
        case FR_MSG_DESTROY:
            pGroups().erase(group);
            break;
        case FR_MSG_LAYOUT:
        // Sex and profession affect how many options a pick has and so its height, which moves the
        // pick below it.
        case CR_EVENT_SEX:
        case CR_EVENT_PROFESSION:
            pGroupLayout(group);
            return 0;
        case FR_MSG_MOUSE_OVER_CHANGED: {
            // The broadcast carries the frames the pointer is now and was over.
            const auto* change = reinterpret_cast<const FrMouseOverChange*>(w);
            const FrameId under = change ? change->now : 0;
            // 4 means that the pointer is over none of the picks. The open one then stays open, so
            // leaving it does not fold it.
            uint32_t hit = 4;
            for (uint32_t i = 0; i < 4 && under; ++i)
                if (FrIsAncestorOf(FrGetChild(group, i), under)) hit = i;
            if (hit == 4) return 0;
            for (uint32_t i = 0; i < 4; ++i) FrSendMsg(FrGetChild(group, i), 64, i == hit, 0);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

namespace {

// The body-scale page: the slider stands beside the previewed character,
// spanning its height on the screen as the pregame frame reports it.
struct BodyScalePage {
    // hiding is 1 from the start of a fade-out until the slider is placed again, so the fade is
    // started once and not on every update.
    CrContext* cx = nullptr;
    float lastLow = 1, lastHigh = 1;  // the screen range the slider was placed for
    uint32_t hiding = 0;
    float elapsed = 0;  // seconds the page has been updated, for the track's sway
};

// The body-scale slider's track models, by slider frame: the page moves
// their texture every update.
constexpr uint32_t kFileScaleTrack = 164459;
// Each entry owns a handle of its own, separate from the one given to the painter, and it is
// closed when the slider is destroyed or painted again.
std::unordered_map<FrameId, HFrModel>& pScaleTracks() {
    static std::unordered_map<FrameId, HFrModel> tracks;
    return tracks;
}

uint32_t pScaleSliderProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId slider = msg->frameId;
    switch (msg->msgId) {
        // Names the standard slider as the base procedure and makes it vertical. This procedure
        // then changes just the metrics and the track's painting.
        case FR_MSG_CLASS_QUERY: {
            auto* info = reinterpret_cast<FrameClassInfo*>(w);
            *info->baseProc = CtlSliderProc;
            *info->style |= CTLSLIDER_STYLE_VERTICAL;
            break;
        }
        case FR_MSG_DESTROY: {
            const auto it = pScaleTracks().find(slider);
            if (it != pScaleTracks().end()) {
                HandleCloseSafe(it->second);
                pScaleTracks().erase(it);
            }
            break;
        }
        case CTLSLIDER_GETMETRICS: {
            auto* m = reinterpret_cast<float*>(w);
            ASSERTMSG(m != nullptr, "CharCreate: null slider metrics record");
            // The thumb is as wide as the half screen the page covers.
            m[0] = 16;
            m[1] = 32;
            m[2] = FrRectGetScreen().width * 0.5f;
            return 0;
        }
        case FR_MSG_PAINT_RECT: {
            const auto* m = reinterpret_cast<const FramePaintRectMsg*>(w);
            // Part 1 is the track; the other parts are left to the default painting.
            if (m->partCode != 1) break;
            // The creation track's texture, read through texture transform
            // slot 0 like every frame texture, so that the page can sway it.
            HFrModel item = nullptr;
            const uint32_t texels[2] = {64, 32}, origin[2] = {0, 0};
            FrContentAddTexture(slider, m->rect, UiArtFileName(kFileScaleTrack).text, texels,
                                origin, texels, 7, 0, m->layer, &item);
            // A first paint finds a null handle here. A repaint closes the previous model's handle
            // before storing the new one, so repeated painting does not pile up references.
            HFrModel& track = pScaleTracks()[slider];
            HandleCloseSafe(track);
            track = item ? HandleDuplicate(item) : nullptr;
            // The caller takes the new reference when it asks for one.
            if (m->outItem)
                *m->outItem = item;
            else
                HandleCloseSafe(item);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// Sways the track's texture sideways as the page's time runs.
void pScaleTrackSway(FrameId slider, float seconds) {
    const auto it = pScaleTracks().find(slider);
    if (it == pScaleTracks().end() || !it->second) return;
    // Three rows of four, an identity except for the last value of the first row, which shifts the
    // texture along its first coordinate.
    const float rows[12] = {1, 0, 0, CrBodyScaleTrackShift(seconds), 0, 1, 0, 0, 0, 0, 1, 0};
    CtlModelSetTexTransform(it->second, 0, rows);
}
constexpr float kSliderFadeSeconds = 1.0f;

// The field holds four bits in two's complement, from -8 to 7. A stored 5 gives 5 - 0 = 5, 8 gives
// 0 - 8 = -8 and 15 gives 7 - 8 = -1.
int32_t pBodyScale(const CrContext* cx) {
    const uint32_t v = CrContextGetField(cx, CHAR_APPEAR_BODY_SCALE);
    return int32_t(v & 7) - int32_t(v & 8);
}

// Runs on every update. It asks the preview for the character's lower and upper edge in normalized
// screen coordinates and sets slider, marker and label beside it.
void pBodyScalePlace(FrameId page, BodyScalePage& p) {
    const FrameId slider = FrGetChild(page, 1);
    if (!slider) return;
    float range[2] = {0, 0};
    if (FrameId preview = CrContextGetPreviewFrame(p.cx))
        FrSendMsg(preview, CR_PREVIEW_MSG_EXTENT, reinterpret_cast<FrWord>(range), 0);
    const float a = range[0], b = range[1];
    // Both values 0 means that no extent was reported. An upper edge above 1 or a lower one below
    // -1 is off the screen. In these cases the slider fades out and keeps its place.
    if ((a == 0 && b == 0) || b > 1 || a < -1) {
        if (!p.hiding) FrFadeAlpha(slider, 0, 1, 0, kSliderFadeSeconds);
        p.hiding = 1;
        return;
    }
    const float alpha = FrGetAlpha(slider);
    // A slider that is visible enough stays put until the upper edge has moved by a tenth of its
    // last value, so small motions of the character do not shake it. After 0.5, an edge of 0.54 is
    // ignored and 0.56 moves it.
    if (!(std::fabs(b - p.lastHigh) >= 0.1f * std::fabs(p.lastHigh)) && alpha >= 0.2f) return;
    p.lastLow = a, p.lastHigh = b;
    if (alpha < 1 || p.hiding) FrFadeAlpha(slider, 0, 0, 1, kSliderFadeSeconds);
    p.hiding = 0;
    const float half = FrRectGetScreen().width * 0.5f;
    const float ya = FrMapFromNormalized(page, FrPoint{0, a}).y;
    const float yb = FrMapFromNormalized(page, FrPoint{0, b}).y;
    FrSetPosition(slider, FrPoint{0, ya - 48}, FrSize{half, yb - ya + 32});
    if (FrameId marker = FrGetChild(page, 2))
        FrSetPosition(marker, FrPoint{half - 32, ya - 32}, FrSize{32, yb - ya});
    if (FrameId label = FrGetChild(page, 0)) {
        const FrameRect r = FrRectGetFrame(label);
        // The label keeps its size and just moves. The absolute value gives its height whichever
        // of top and bottom is larger.
        FrSetPosition(label, FrPoint{half - 144, ya + 82},
                      FrSize{r.right - r.left, std::fabs(r.top - r.bottom)});
    }
}

}  // namespace

float CrBodyScaleTrackShift(float seconds) { return 0.011021f * std::sin(5.737337f * seconds); }

// Keeps slider and context in step both ways: creation events write the stored scale into the
// slider, and the slider's notifications write its value back to the context.
uint32_t CrBodyScalePage(FrameMsg* msg, FrWord w, FrWord l) {
    static std::unordered_map<FrameId, BodyScalePage> pages;
    const FrameId page = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            BodyScalePage& p = pages[page];
            p = BodyScalePage{};
            p.cx = pContextArg(w);
            const FrameId label = FrCreate(page, 0x9000, 0, CtlTextProc, 0, u"Label");
            CtlTextSetText(label, TextEncodeId(418));
            FrSetMouseFlags(label, 0, ~0u);
            const FrameId slider = FrCreate(page, 0x800, 1, pScaleSliderProc, 0, u"ScaleSlider");
            // The range matches what four signed bits can hold; a wider one would be cut by the
            // mask when the value is stored.
            CtlSliderSetRange(slider, -8, 7);
            CtlSliderSetValue(slider, pBodyScale(p.cx));
            const FrameId marker = FrCreate(page, 0, 2, FrDefProc, 0, u"SliderMarker");
            FrSetMouseFlags(marker, 0, ~0u);
            FrSetForm(page, u"CharCreate-AppearanceBodyScale");
            for (uint32_t e : {CR_EVENT_APPEARANCE, CR_EVENT_SEX, CR_EVENT_PROFESSION})
                FrSubscribe(page, e);
            FrSubscribe(page, FR_MSG_UPDATE);
            break;
        }
        case FR_MSG_DESTROY:
            FrUnsubscribe(page, FR_MSG_UPDATE);
            pages.erase(page);
            break;
        case CR_EVENT_APPEARANCE:
        case CR_EVENT_SEX:
        case CR_EVENT_PROFESSION:
            // The lookup comes first because indexing the map with an unknown frame would create a
            // page with a null context.
            if (pages.count(page))
                CtlSliderSetValue(FrGetChild(page, 1), pBodyScale(pages[page].cx));
            return 0;
        case FR_MSG_UPDATE:
            if (pages.count(page)) {
                BodyScalePage& p = pages[page];
                if (w) p.elapsed += *reinterpret_cast<const float*>(w);
                pBodyScalePlace(page, p);
                pScaleTrackSway(FrGetChild(page, 1), p.elapsed);
            }
            return 0;
        case FR_MSG_LAYOUT:
            if (pages.count(page)) {
                BodyScalePage& p = pages[page];
                p.lastLow = p.lastHigh = 1;
                CtlSliderSetValue(FrGetChild(page, 1), pBodyScale(p.cx));
            }
            break;
        case FR_MSG_SHOW_CHANGED:
            if (pages.count(page) && FrIsShown(page)) {
                FrFadeAlpha(page, 0, 0, 1, kSliderFadeSeconds);
                CtlSliderSetValue(FrGetChild(page, 1), pBodyScale(pages[page].cx));
            }
            break;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->childId != 1 || (n->code != 7 && n->code != 8) || !pages.count(page)) return 0;
            const int32_t v = CtlSliderGetValue(n->frame);
            // Masking undoes pBodyScale: -3 becomes 13, which reads back as 5 - 8 = -3.
            CrContextSetField(pages[page].cx, CHAR_APPEAR_BODY_SCALE, uint32_t(v) & 15u);
            pPlayFile(kFileScale);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// Five picks with ids 0 to 4 and their labels with ids 5 to 9. A colour travels from the button
// through pColorPickProc to the notification here, and on to the context as a dye request.
uint32_t CrItemColorGroup(FrameMsg* msg, FrWord w, FrWord l) {
    static const char16_t* const kPicks[5] = {u"Head", u"Torso", u"Legs", u"Hands", u"Feet"};
    static const uint32_t kLabels[5] = {385, 386, 387, 388, 389};
    static std::unordered_map<FrameId, CrContext*> groups;
    const FrameId group = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            CrContext* cx = pContextArg(w);
            groups[group] = cx;
            // Each pick offers the dye palette as a row of buttons until the
            // game's colour picker control exists.
            for (uint32_t s = 0; s < 5; ++s) {
                const FrameId pick = FrCreate(group, 0, s, pColorPickProc, 0, kPicks[s]);
                const uint32_t n = CrDyePaletteCount();
                for (uint32_t i = 0; i < n; ++i) {
                    const FrameId b = FrCreate(pick, 0, 10 + i, UiCtlBtn, 0, nullptr);
                    // One character per button, counted from 1, which suits a palette of up to
                    // nine colours.
                    const char16_t digit[2] = {char16_t(u'1' + i), 0};
                    CtlBtnSetPlain(b, digit);
                }
                static const char16_t* const kLabelNames[5] = {
                    u"HeadLabel", u"TorsoLabel", u"LegsLabel", u"HandsLabel", u"FeetLabel"};
                const FrameId label = FrCreate(group, 0, 5 + s, CtlTextProc, 0, kLabelNames[s]);
                CtlTextSetText(label, TextEncodeId(kLabels[s]));
            }
            // The profession is read once, at creation. Professions 6 and 9 get the form without a
            // helmet colour, and a later change of profession does not swap the form.
            const uint32_t p = CrContextGetProfession(cx);
            FrSetForm(group, p == 6 || p == 9 ? u"CharCreate-ItemColorGroupNoHelmColor"
                                              : u"CharCreate-ItemColorGroup");
            break;
        }
        case FR_MSG_DESTROY:
            groups.erase(group);
            break;
        case FR_MSG_CHILD_NOTIFY: {
            // A colour chosen in a pick: {slot, palette index}.
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Code 7 comes from the picks; other notifications and other children are dropped.
            if (n->code != 7 || n->childId >= 5 || !groups.count(group)) return 0;
            CrContext* cx = groups[group];
            CrContextRequestDye(cx, uint32_t(n->word1), CrDyePaletteGet(uint32_t(n->word2)));
            // The dye is requested in every state, but the sound is heard on the body page alone.
            if (CrContextGetState(cx) == CR_STATE_BODY) pPlayFile(kFilePick);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// Shows an icon for each equipment slot that waits for files. The doll sends 64 to add a slot and
// 65 to remove one, with the slot in w.
uint32_t CrDownload(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId pane = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            pDownloads()[pane] = Download{};
            const FrameId text = FrCreate(pane, 0x8800, 0, CtlTextProc, 0, nullptr);
            CtlTextSetText(text, TextEncodeId(684));
            // The text starts invisible and fades in with the first icon.
            FrSetAlpha(text, 0);
            FrSubscribe(pane, FR_MSG_UPDATE);
            break;
        }
        case FR_MSG_DESTROY:
            pDownloads().erase(pane);
            break;
        case 64:
            pDownloadAdd(pane, uint32_t(w));
            return 0;
        case 65:
            pDownloadRemove(pane, uint32_t(w));
            return 0;
        case FR_MSG_UPDATE: {
            float dt = 0;
            if (w) dt = *reinterpret_cast<const float*>(w);
            pDownloadUpdate(pane, dt);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const FrSize s = CrFrameSize(pane);
            if (const FrameId t = FrGetChild(pane, 0)) {
                // The text is kept as wide as its content, because pDownloadReplace starts the
                // icons right behind its width.
                const FrSize ts = FrMeasure(t, s);
                FrSetPosition(t, FrPoint{0, 0}, FrSize{ts.width, s.height});
            }
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

// Turns context events into messages to the preview frame. Appearance events go through
// pDollAppearance and slot, state and option events through pEvaluate, while the update handler
// finishes slots whose files have arrived.
uint32_t CrDoll(FrameMsg* msg, FrWord w, FrWord l) {
    static const uint32_t kEvents[] = {CR_EVENT_APPEARANCE, CR_EVENT_SEX,   CR_EVENT_SLOT_ITEM,
                                       CR_EVENT_OPTIONS,    CR_EVENT_STATE, FR_MSG_UPDATE};
    const FrameId doll = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // Profession 0 is neither one of 1 to 10 nor CR_PROFESSION_NONE, so the first
            // pDollAppearance call finds a change and evaluates every slot.
            Doll d{pContextArg(w), 0, 3, 2, 0, 0};
            // The pane must exist before pDollAppearance runs, since slots that have to wait are
            // reported to child 0.
            FrCreate(doll, 0, 0, CrDownload, 0, u"Download");
            for (uint32_t e : kEvents) FrSubscribe(doll, e);
            d.showHead = CrContextGetOptions(d.context, CR_OPTION_SHOW_HEAD);
            // Work goes on with the stored copy, because pDollAppearance records values and
            // waiting bits that later messages need.
            Doll& stored = pDolls()[doll] = d;
            pDollAppearance(doll, stored);
            FrSetForm(doll, u"CharCreate-Doll");
            break;
        }
        case FR_MSG_DESTROY:
            pDolls().erase(doll);
            if (pDollCount() == 0) pFileCache().clear();
            break;
        case CR_EVENT_APPEARANCE:
        case CR_EVENT_SEX:
            if (pDolls().count(doll)) pDollAppearance(doll, pDolls()[doll]);
            return 0;
        case CR_EVENT_SLOT_ITEM:
            if (pDolls().count(doll) && uint32_t(w) < CR_SLOTS)
                pEvaluate(doll, pDolls()[doll], uint32_t(w));
            return 0;
        case CR_EVENT_STATE:
            // pDress hides some slots depending on the state, so each state change evaluates all
            // of them again.
            if (pDolls().count(doll))
                for (uint32_t s = 0; s < CR_SLOTS; ++s) pEvaluate(doll, pDolls()[doll], s);
            return 0;
        case CR_EVENT_OPTIONS:
            if (pDolls().count(doll)) {
                Doll& d = pDolls()[doll];
                const uint32_t head = CrContextGetOptions(d.context, CR_OPTION_SHOW_HEAD);
                if (head != d.showHead) {
                    d.showHead = head;
                    pEvaluate(doll, d, 0);
                }
            }
            return 0;
        case FR_MSG_UPDATE: {
            if (!pDolls().count(doll)) return 0;
            Doll& d = pDolls()[doll];
            // Waiting slots are retried on each update unless the parent is confirming. The item
            // is read anew, as another one may have been equipped since the wait began.
            if (!pConfirming(doll) && d.waiting) {
                for (uint32_t s = 0; s < CR_SLOTS; ++s) {
                    const uint32_t e = CrSlotToEquip(s);
                    // CR_EQUIP_NONE is sorted out first, as it is no equipment slot and has no
                    // waiting bit.
                    if (e == CR_EQUIP_NONE || !((d.waiting >> e) & 1u)) continue;
                    const uint32_t item = CrContextGetEquipped(d.context, s);
                    if (!item || pItemFilesReady(doll, item)) pDress(doll, d, e, item);
                }
            }
            CpsPoll(0);
            return 0;
        }
        case FR_MSG_SHOW_CHANGED:
            if (pDolls().count(doll))
                FrSendMsg(CrContextGetPreviewFrame(pDolls()[doll].context), CR_PREVIEW_MSG_SHOWN,
                          FrIsShown(doll), 0);
            break;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
