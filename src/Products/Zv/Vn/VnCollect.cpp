// The collector pane: the wanted item, what is still missing, the rewards.
#include "Products/Zv/Vn/VnCollect.h"

#include <algorithm>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Products/Zv/Vn/VnPane.h"
#include "client/game/ChCliApi.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "Products/Zv/Ui/UiIcon.h"

namespace {

// Runs a collector's pane: shows the wanted item, tells how many pieces are still missing, and
// trades them for a reward the player picks. OnCreate builds the frames from the open record and
// scans the inventory once; after that, item events keep the sorted list of matching stacks
// current. Update turns that list into the missing count, the line that shows it and the state of
// the accept button. Accept picks stacks from the list, smallest first, and sends them through the
// transaction sender shared with the buy pane. If nothing is wanted, scan and item events are left
// out and the reward alone is requested.
constexpr uint32_t kCoTextAccept = 970, kCoTextTake = 971, kCoTextExit = 967;
constexpr uint32_t kCoTextMissing = 969, kCoTextNumber = 4, kCoSound = 144760;
constexpr uint32_t kCoTextNone = 100267, kCoClicked = 6;
constexpr uint32_t kCoCarriedBags = 5;  // bags 0 to 4
constexpr float kCoIconWidth = 39, kCoIconHeight = 48, kCoButtonWidth = 100;
constexpr float kCoDetailHeight = 104, kCoDetailMin = 90;

// The huge height leaves only the width as a limit, so wrapped text reports the height it needs.
FrSize pCoMeasure(FrameId f, float width) { return FrMeasure(f, FrSize{width, 100000.0f}); }

class CVnCollect final : public UiCtlInstance {
public:
    // Recomputed by each Update: true when no pieces are missing, which includes a pane that wants
    // nothing.
    bool enough = false;
    bool waiting = false;
    // Taken from the wanted item's flags. It selects the key function, and Matches must use the
    // same one for candidates or the keys would not be comparable.
    bool variant = false;
    bool keyed = false;
    // The quantity of the wanted item itself, which serves as the number of pieces asked for.
    uint32_t wantedCount = 0;
    uint32_t key = 0;
    // Zero means the pane asks for nothing; frames, subscriptions and the transaction all depend
    // on this test.
    uint32_t wanted = 0;
    // Must stay sorted and free of duplicates: Event uses binary searches on it, and Missing would
    // count a repeated stack twice.
    std::vector<uint32_t> matches;  // sorted by item id

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    FrameId List() const { return CtlQuery7FFFFFFC(Child(VN_COLLECT_LIST)); }

    // Two items match when their keys are equal, not their ids. Without the keyed test, the preset
    // key of 0 could be compared as if it were a real one.
    bool Matches(uint32_t item) const {
        if (!keyed || !item || !ItCliItemExists(item)) return false;
        uint32_t k = 0;
        const uint32_t ok =
            variant ? ItCliItemGetMatchKeyVariant(item, &k) : ItCliItemGetMatchKey(item, &k);
        return ok && k == key;
    }

    void OnCreate(FrWord arg) override {
        const auto* record = arg ? *reinterpret_cast<const VnOpenRecord* const*>(arg) : nullptr;
        ASSERTMSG(record && record->kind == VN_KIND_COLLECT, "VnCollect: not a collector");
        // The record's words are, in order, the number of rewards, their item ids, the encoded
        // speech and the wanted item.
        uint32_t count = static_cast<uint32_t>(record->words[0]);
        const auto* rewards = reinterpret_cast<const uint32_t*>(record->words[1]);
        const auto* words = reinterpret_cast<const char16_t*>(record->words[2]);
        wanted = static_cast<uint32_t>(record->words[3]);
        if (wanted && !ItCliItemExists(wanted)) {
            LogPrintfA(kLogError, "VnCollect: unknown wanted item %u", wanted);
            wanted = 0;
        }
        if (wanted) {
            variant = (ItCliItemGetData(wanted)->flags & ITEM_FLAG_MATCH_VARIANT) != 0;
            const uint32_t ok = variant ? ItCliItemGetMatchKeyVariant(wanted, &key)
                                        : ItCliItemGetMatchKey(wanted, &key);
            // Server data: without a key nothing matches and accept stays disabled.
            keyed = ok != 0;
            if (!keyed) LogPrintfA(kLogError, "VnCollect: wanted item %u has no match key", wanted);
            wantedCount = ItCliItemGetQuantity(wanted);
            const GmItemImageCreate image{2, 0, wanted, 0};
            FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, VN_COLLECT_WANTED_IMAGE,
                     GmCtlItemImageProc, reinterpret_cast<FrWord>(&image), nullptr);
            // The image, the count and the missing line exist only when something is wanted, so
            // Update and OnLayout check for these frames before using them.
            const FrameId n =
                FrCreate(frameId, 0xA100, VN_COLLECT_TXT_COUNT, CtlTextProc,
                         reinterpret_cast<FrWord>(TextEncodeFmt(kCoTextNumber, TEXT_PARAM_NUM1,
                                                                wantedCount, TEXT_PARAM_END)),
                         nullptr);
            FrSetFont(n, 9);
            const FrameId m =
                FrCreate(frameId, 0x6100, VN_COLLECT_TXT_MISSING, CtlTextProc, 0, nullptr);
            FrSetFont(m, 2);
        }
        const FrameId t = FrCreate(frameId, FRAME_STYLE_RELAYOUT_PARENT, VN_COLLECT_TXT_WORDS,
                                   CtlTextMlProc, 0, nullptr);
        if (words && TextIsValidEncoded(words))
            CtlTextMlSetText(t, words);
        else if (words)
            LogPrintfA(kLogError, "VnCollect: the collector's words are no valid text");
        // The label follows the two modes: one text when items are handed over, another when the
        // reward is simply taken.
        CtlBtnSetText(FrCreate(frameId, 0x8100, VN_COLLECT_BTN_ACCEPT, UiCtlBtn, 0, nullptr),
                      TextEncodeId(wanted ? kCoTextAccept : kCoTextTake));
        CtlBtnSetText(FrCreate(frameId, 0x8100, VN_COLLECT_BTN_EXIT, UiCtlBtn, 0, nullptr),
                      TextEncodeId(kCoTextExit));
        FrCreate(frameId, 0xD00, VN_COLLECT_DETAIL, VnItem, 0, nullptr);
        static const CtlViewContent kCoRows{0x6100, CtlFrameListSelectProc, 0};
        const FrameId view = FrCreate(frameId, 0x8100, VN_COLLECT_LIST, UiCtlViewSkin,
                                      reinterpret_cast<FrWord>(&kCoRows), nullptr);
        FrPushHandler(view, UiCtlFrameSkin, 0);
        if (count > CH_VENDOR_LIST_MAX) {
            LogPrintfA(kLogError, "VnCollect: %u rewards cut to %u", count, CH_VENDOR_LIST_MAX);
            count = CH_VENDOR_LIST_MAX;
        }
        for (uint32_t i = 0; i < count && rewards; ++i) {
            const uint32_t id = rewards[i];
            // Rewards are not stored anywhere else. Each row uses its item id as child id, so
            // looking it up in the list is also the test for a repeat.
            if (!id || !ItCliItemExists(id) || FrGetChild(List(), id)) {
                LogPrintfA(kLogError, "VnCollect: reward %u unknown or repeated", id);
                continue;
            }
            CtlQuery65Args4(List(), VN_ITEM_STYLE_FORM, id, VnItem, reinterpret_cast<FrWord>(&id));
        }
        // A pane that wants nothing has no count to keep current, so it neither listens to item
        // events nor scans the inventory.
        if (wanted) {
            for (uint32_t e : {uint32_t(ITEM_EVENT_ITEM_PLACED), uint32_t(ITEM_EVENT_ITEM_LEFT),
                               uint32_t(ITEM_EVENT_ITEM_CHANGED), UI_ICON_EVENT_ITEM_CHANGED})
                FrSubscribe(frameId, e);
            Collect();
        }
        FrSubscribe(frameId, CH_EVENT_VENDOR_FAILED);
        FrSubscribe(frameId, CH_EVENT_VENDOR_DONE);
        // Comes last because it reads the detail entry and sets the accept button, which must
        // exist by now.
        Update(true);
    }

    void Collect() {
        // The scan is bounded by this array; without an inventory n stays 0 and the list stays
        // empty.
        uint32_t ids[VN_COLLECT_SCAN_MAX] = {};
        uint32_t n = 0;
        if (ItCliHasInventory())
            ItCliInventoryGetItems(ItCliGetInventoryId(), VN_COLLECT_SCAN_MAX, ids, &n);
        for (uint32_t i = 0; i < n; ++i)
            if (Matches(ids[i])) matches.push_back(ids[i]);
        // Sorting comes first because unique removes only neighbouring duplicates. Together the
        // two steps set up the order that later insertions preserve.
        std::sort(matches.begin(), matches.end());
        matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
    }

    // Reads the quantities afresh on each call, so a changed stack needs only an Update. With 10
    // wanted and stacks of 4 and 3, missing goes from 10 to 6 to 3.
    uint32_t Missing() const {
        uint32_t missing = wantedCount;
        for (uint32_t id : matches) {
            if (!missing) break;
            // A listed item that no longer exists counts as zero pieces.
            const uint32_t q = ItCliItemExists(id) ? ItCliItemGetQuantity(id) : 0;
            // The comparison comes before the subtraction because the values are unsigned: a stack
            // of 8 against 3 missing would otherwise wrap to a huge number.
            missing = q >= missing ? 0 : missing - q;
        }
        return missing;
    }

    // The detail entry holds the selection; the preset 0 remains if it has no item to report.
    uint32_t Chosen() const {
        uint32_t item = 0;
        FrSendMsg(Child(VN_COLLECT_DETAIL), VN_ITEM_GET_ITEM, reinterpret_cast<FrWord>(&item), 0);
        return item;
    }

    void Update(bool first = false) {
        const uint32_t missing = wanted ? Missing() : 0;
        enough = missing == 0;
        if (const FrameId line = Child(VN_COLLECT_TXT_MISSING)) {
            // Read before FrShow changes it, so that the visibility before and after can be
            // compared below.
            const bool was = FrIsVisible(line) != 0;
            if (missing) {
                const ConstEncodedText name = ItCliItemGetName(wanted, 0, 1);
                CtlTextSetText(
                    line, TextEncodeFmt(kCoTextMissing, TEXT_PARAM_NUM1, missing, TEXT_PARAM_TEXT1,
                                        name ? name : TextEncodeId(kCoTextNone), TEXT_PARAM_END));
            }
            FrShow(line, missing ? 1 : 0);
            // The line takes up height only while visible, so a new number alone needs no layout.
            // The first call forces one whatever the line's earlier state.
            if (first || was != (missing != 0)) FrInvalidateLayout(frameId);
        }
        FrEnable(Child(VN_COLLECT_BTN_ACCEPT), Chosen() && enough && !waiting ? 1 : 0);
    }

    // A carried-bag event; records are {inventory, item, bag, slot}.
    void Event(uint32_t msgId, const uint32_t* r) {
        if (!r) return;
        if (msgId == UI_ICON_EVENT_ITEM_CHANGED) {
            if (r[0] == wanted) FrInvalidate(Child(VN_COLLECT_WANTED_IMAGE));
            return;
        }
        if (msgId == ITEM_EVENT_ITEM_CHANGED) {
            // Only a listed stack can alter the missing count, so changes to other items are
            // ignored.
            if (std::binary_search(matches.begin(), matches.end(), r[0])) Update();
            return;
        }
        // Places beyond the carried bags do not count: an item put there is not added by the
        // placed event.
        if (r[2] >= kCoCarriedBags) return;
        // One search answers both whether the item is listed and where it belongs. With 12 and 40
        // listed, a placed 25 finds the position of 40 and goes in before it, which keeps the
        // order.
        const auto at = std::lower_bound(matches.begin(), matches.end(), r[1]);
        const bool listed = at != matches.end() && *at == r[1];
        if (msgId == ITEM_EVENT_ITEM_PLACED) {
            // An item collected from the equipped items may enter a bag: it stays listed once.
            if (listed || !Matches(r[1])) return;
            matches.insert(at, r[1]);
            // Another stack cannot make a sufficient amount insufficient, so the update is needed
            // only while pieces are missing.
            if (!enough) Update();
        } else if (msgId == ITEM_EVENT_ITEM_LEFT && listed) {
            // Removing a stack can bring back missing pieces, so here the update is unconditional.
            matches.erase(at);
            Update();
        }
    }

    void Accept() {
        const uint32_t reward = Chosen();
        ASSERTMSG(reward, "VnCollect: no reward chosen");
        // Stops a second request while one is pending, and an empty choice where the assertion
        // does not end the program.
        if (!reward || waiting) return;
        if (!wanted) {
            VnGetTransactProc()(VN_KIND_COLLECT, 0, 0, nullptr, nullptr, 0, 1, &reward, nullptr);
        } else {
            ASSERTMSG(!matches.empty(), "VnCollect: nothing to give");
            // Both outputs are sized for the worst case, in which each listed stack is used.
            std::vector<uint32_t> quantities, ids(matches.size()), q(matches.size());
            for (uint32_t id : matches) quantities.push_back(ItCliItemGetQuantity(id));
            bool whole = true;
            const uint32_t used = VnCollectChooseStacks(matches.data(), quantities.data(),
                                                        static_cast<uint32_t>(matches.size()),
                                                        wantedCount, ids.data(), q.data(), &whole);
            // The quantity list is sent only if some stack is split. With 10 wanted and stacks of
            // 4 and 8, it holds 4 and 6; with stacks of 4 and 6, both go whole and null is passed.
            VnGetTransactProc()(VN_KIND_COLLECT, 0, used, ids.data(), whole ? nullptr : q.data(), 0,
                                1, &reward, nullptr);
        }
        waiting = true;
        Update();
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case VN_COLLECT_BTN_EXIT:
                if (n->code == kCoClicked) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
                return;
            case VN_COLLECT_BTN_ACCEPT:
                if (n->code == kCoClicked) Accept();
                return;
            case VN_COLLECT_LIST:
                if (n->code == CTLFRAMELIST_NOTIFY_SELECTED) {
                    const uint32_t item = static_cast<uint32_t>(n->word1);
                    // The detail takes the item before Update runs, since Update asks it for the
                    // chosen reward.
                    FrSendMsg(Child(VN_COLLECT_DETAIL), VN_ITEM_SET_ITEM,
                              reinterpret_cast<FrWord>(&item), 0);
                    Update();
                } else if (n->code == CTLFRAMELIST_NOTIFY_DESELECTED) {
                    FrSendMsg(Child(VN_COLLECT_DETAIL), VN_ITEM_FORGET, 0, 0);
                    Update();
                } else if (n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1) {
                    const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                    // A double click goes to the accept button instead of calling Accept directly.
                    if (item->code == VN_ITEM_NOTIFY_DOUBLE)
                        CtlSend64(Child(VN_COLLECT_BTN_ACCEPT));
                }
                return;
            default:
                return;
        }
    }

    // Places the wanted item, the words and the missing line from the top down, the buttons and
    // the detail from the bottom up, and gives the list what is left between them. Top and bottom
    // track the two edges, so the order of the blocks matters.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m || m->clientWidth <= 0 || m->clientHeight <= 0) return;
        const float width = m->clientWidth;
        float top = 0, bottom = m->clientHeight, left = 0;
        if (const FrameId icon = Child(VN_COLLECT_WANTED_IMAGE)) {
            FrSetPosition(icon, FrPoint{0, 0}, FrSize{kCoIconWidth, kCoIconHeight});
            const FrameId count = Child(VN_COLLECT_TXT_COUNT);
            const FrSize cs = pCoMeasure(count, width);
            // The count stands to the right of the icon with their lower edges level: a text 12
            // high starts at 36, since the icon is 48 high.
            FrSetPosition(count, FrPoint{kCoIconWidth, kCoIconHeight - cs.height}, cs);
            left = kCoIconWidth + cs.width + 4;
        }
        const FrameId words = Child(VN_COLLECT_TXT_WORDS);
        const float ww = width > left ? width - left : 0;
        const FrSize ws = pCoMeasure(words, ww);
        FrSetPosition(words, FrPoint{left, 0}, FrSize{ww, ws.height});
        // A left above 0 means the icon is present, and then the block is at least as high as the
        // icon. Words 30 high beside it put the next line at 52, and without an icon at 34.
        top = std::max(ws.height, left > 0 ? kCoIconHeight : 0.0f) + 4;
        if (const FrameId line = Child(VN_COLLECT_TXT_MISSING); line && FrIsVisible(line)) {
            const FrSize ls = pCoMeasure(line, width);
            FrSetPosition(line, FrPoint{0, top}, FrSize{width, ls.height});
            top += ls.height + 4;
        }
        float right = width;
        // Exit goes to the right edge and accept to its left. At width 300 with both buttons at
        // the minimum of 100, exit starts at 200 and accept at 96.
        for (uint32_t b : {VN_COLLECT_BTN_EXIT, VN_COLLECT_BTN_ACCEPT}) {
            const FrameId btn = Child(b);
            FrSize s = pCoMeasure(btn, kCoButtonWidth);
            s.width = std::max(s.width, kCoButtonWidth);
            FrSetPosition(btn, FrPoint{right - s.width, bottom - s.height}, s);
            right -= s.width + 4;
            // Raised only after the second button, so that both hang from the same lower edge.
            if (b == VN_COLLECT_BTN_ACCEPT) bottom -= s.height + 4;
        }
        const FrameId detail = Child(VN_COLLECT_DETAIL);
        // The detail is shown only if at least 194 units remain, its own 104 and 90 for the list.
        // At exactly 194 the list gets 86, because the gap of 4 is taken off afterwards.
        const bool room = bottom - top - kCoDetailHeight >= kCoDetailMin;
        FrShow(detail, room ? 1 : 0);
        if (room) {
            FrSetPosition(detail, FrPoint{0, bottom - kCoDetailHeight},
                          FrSize{width, kCoDetailHeight});
            bottom -= kCoDetailHeight + 4;
        }
        // The height is held at zero when the pane is too small for the blocks above and below.
        FrSetPosition(Child(VN_COLLECT_LIST), FrPoint{0, top},
                      FrSize{width, bottom > top ? bottom - top : 0});
    }
};

}  // namespace

// Uses up the smallest stacks first. Both output arrays need room for count entries, and the
// result says how many were filled. Stacks of 8, 4 and 5 with 10 wanted give 4, 5 and 1, so three
// are used and whole is false. If the stacks fall short, all non-empty ones are given and the
// result does not show the shortage.
uint32_t VnCollectChooseStacks(const uint32_t* stackIds, const uint32_t* stackQuantities,
                               uint32_t count, uint32_t wanted, uint32_t* ids, uint32_t* quantities,
                               bool* whole) {
    std::vector<uint32_t> order(count);
    for (uint32_t i = 0; i < count; ++i) order[i] = i;
    // Indices are sorted instead of the quantities, so ids and quantities stay paired and the
    // inputs unchanged. The stable sort keeps equal stacks in their input order.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return stackQuantities[a] < stackQuantities[b];
    });
    uint32_t used = 0, needed = wanted;
    if (whole) *whole = true;
    for (uint32_t i : order) {
        if (!needed) break;
        const uint32_t give = std::min(stackQuantities[i], needed);
        // An empty stack would take up an output entry without giving anything.
        if (!give) continue;
        ids[used] = stackIds[i];
        quantities[used] = give;
        // Only the last stack used can be split: giving less than a full stack means the need is
        // met, and the loop ends.
        if (give != stackQuantities[i] && whole) *whole = false;
        ++used;
        needed -= give;
    }
    return used;
}

uint32_t VnCollect(FrameMsg* msg, FrWord w, FrWord l) {
    // Until an instance exists, queries and events bypass this switch and go to UiCtlInstanceProc.
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnCollect>(msg);
        switch (msg->msgId) {
            case VN_COLLECT_GET_MISSING:
                return self->wanted ? self->Missing() : 0;
            case VN_COLLECT_GET_MATCHES:
                return static_cast<uint32_t>(self->matches.size());
            case VN_COLLECT_IS_WAITING:
                return self->waiting ? 1 : 0;
            case ITEM_EVENT_ITEM_PLACED:
            case ITEM_EVENT_ITEM_LEFT:
            case ITEM_EVENT_ITEM_CHANGED:
            case UI_ICON_EVENT_ITEM_CHANGED:
                self->Event(msg->msgId, reinterpret_cast<const uint32_t*>(w));
                return 0;
            case CH_EVENT_VENDOR_FAILED:
            case CH_EVENT_VENDOR_DONE:
                // The pane refreshes only when VnPaneAnswer reports true; it receives the address
                // of the waiting flag, on which the accept button depends.
                if (VnPaneAnswer(msg->frameId, msg->msgId, reinterpret_cast<const uintptr_t*>(w),
                                 VN_KIND_COLLECT, &self->waiting, VN_COLLECT_MSG_BOX, kCoSound))
                    self->Update();
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnCollect>(msg, w, l);
}
