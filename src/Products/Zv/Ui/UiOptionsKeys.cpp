// The key bindings page of the options window and its key capture box.

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "client/core/PrApi.h"
#include "client/game/ConstText.h"

namespace {

// Lets the player rebind actions to keys, working on a private copy of the key map. The map is
// indexed by key code and holds the action that key runs; a key holding its own code is unbound.
// Picking an action lists its keys, and a key pressed in the capture box reaches the page as a
// notification that decides whether binding is possible. Bind, unbind, reset and undo edit the
// copy, refresh the buttons through pKeyState and store the whole map at once, so closing the page
// has nothing left to save. Undo goes back to the map as it was when the page opened.
constexpr uint32_t kKeys = UI_OPTKEY_KEY_COUNT;
constexpr uint32_t kFirstAction = 128;
constexpr uint32_t kLastAction = 261;
constexpr uint32_t kStyleChild = 0x300;
constexpr uint32_t kHeaderFont = 8;
constexpr uint32_t kLabelColour = 0xFFB8EAFF;  // (184, 234, 255)
constexpr int32_t kNoKey = -1;

constexpr uint32_t kTextNone = 100267;

// The name of an input code; a key the tables cannot name gets no text.
EncodedText pKeyName(uint32_t code) {
    const EncodedText name = ConstKeyGetName(code);
    return name ? name : TextEncodeId(kTextNone);
}

struct KeysState {
    uint32_t pages = 0;  // key bindings pages open (at most one)
};

KeysState& pState() {
    static KeysState s;
    return s;
}

// One button to create: its child id, its style bits and the id of its label text.
struct ButtonRow {
    uint32_t id, style, text;
};
const ButtonRow kButtons[] = {
    {UI_OPTKEY_BIND, 0x89102, 20},
    {UI_OPTKEY_UNBIND, 0x88102, 21},
    {UI_OPTKEY_RESET, 0x88100, 41930},
    {UI_OPTKEY_UNDO, 0x88100, 41982},
};

class CDlgKey final : public UiCtlInstance {
public:
    // Loads three copies of the map, builds the children, then shows the first action. The stored
    // map and the default map must both hold at least kKeys entries, because the copies take that
    // many whatever the source. The children have to exist before pShowAction runs, since it
    // writes to the description, the key list, the buttons and the current-key text.
    void OnCreate(FrWord) override {
        ASSERTMSG(pState().pages == 0, "DlgKey: a second key bindings page");
        ++pState().pages;
        const uint32_t* stored = PrGetKeyMap();
        std::memcpy(working, stored, sizeof(working));
        std::memcpy(snapshot, stored, sizeof(snapshot));
        std::memcpy(defaults, PrDefaultKeyMap(), sizeof(defaults));

        pText(0, 38703, 0);
        FrSetFont(Child(0), kHeaderFont);
        pText(1, 167, kLabelColour);
        pText(4, 169, kLabelColour);
        pText(6, 168, kLabelColour);
        pText(UI_OPTKEY_DESCRIPTION, 0, 0);
        pText(UI_OPTKEY_CURRENT, 0, 0);

        const CtlViewContent content{0, CtlFrameListSelectProc, 0};
        const FrameId view = FrCreate(frameId, kStyleChild, UI_OPTKEY_ACTIONS, UiCtlViewSkin,
                                      reinterpret_cast<FrWord>(&content), nullptr);
        FrPushHandler(view, UiCtlFrameSkin, 0);
        actions = CtlQuery7FFFFFFC(view);
        CtlSend78W(actions, reinterpret_cast<FrWord>(CtlTextSelectableCompare));
        const CtlListCreate list{1, nullptr, nullptr};
        const FrameId keyList = FrCreate(frameId, kStyleChild, UI_OPTKEY_KEYS, UiCtlListSkin,
                                         reinterpret_cast<FrWord>(&list), nullptr);
        FrPushHandler(keyList, UiCtlFrameSkin, 0);
        FrCreate(frameId, kStyleChild, UI_OPTKEY_CAPTURE, UiCtlKeyBox, 0, nullptr);
        for (const ButtonRow& b : kButtons)
            CtlBtnSetText(FrCreate(frameId, b.style, b.id, UiCtlBtn, 0, nullptr),
                          TextEncodeId(b.text));
        // The working map equals the snapshot at this point, so there is nothing to undo yet.
        FrEnable(Child(UI_OPTKEY_UNDO), 0);

        // Both ends of the range are included. The action code doubles as the child id of its row,
        // which is how OnChildNotify can select a row from item->childId. Actions and keys share
        // one code space, so pKeyName serves for both.
        for (uint32_t a = kFirstAction; a <= kLastAction; ++a) {
            const FrameId row =
                CtlQuery65Args4(actions, CTLTEXTSEL_STYLE_ONELINE, a, UiCtlTextRowSkin, 0);
            FrSendMsg(row, CTLTEXTSEL_SETTEXT, reinterpret_cast<FrWord>(pKeyName(a)), 0);
        }

        FrSendMsg(actions, CTLFRAMELIST_SELECT, kFirstAction, 0);
        pShowAction(kFirstAction);
        // pShowAction passes changed as false and so leaves the reset button alone; its first
        // state has to be set here, from the map just loaded.
        FrEnable(Child(UI_OPTKEY_RESET), pDiffers(defaults) ? 1 : 0);
    }

    void OnDestroy() override {
        ASSERTMSG(pState().pages == 1, "DlgKey: page count out of step");
        --pState().pages;
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case UI_OPTKEY_CAPTURE:
                // word1 is the key code, or kNoKey when the box was cleared. The cast back to a
                // signed 32-bit value turns the widened -1 into kNoKey again.
                if (n->code == UI_OPTKEY_NOTIFY_KEY)
                    pKeyState(static_cast<int32_t>(n->word1), false);
                break;
            case UI_OPTKEY_ACTIONS:
                if (n->code == CTLFRAMELIST_NOTIFY_SELECTED) {
                    pShowAction(static_cast<uint32_t>(n->word1));
                } else if (n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1) {
                    const auto* item = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                    if (item->code == CTLTEXTSEL_NOTIFY_DECODED && item->word1 == 0)
                        FrSendMsg(actions, CTLFRAMELIST_SELECT, item->childId, 0);
                }
                break;
            case UI_OPTKEY_KEYS:
                // A word of all ones means that no row is selected. Unbinding is enabled only with
                // a row, which pUnbind asserts.
                if (n->code == CTLLIST_NOTIFY_SELECT)
                    FrEnable(Child(UI_OPTKEY_UNBIND), n->word1 != ~FrWord{0} ? 1 : 0);
                break;
            case UI_OPTKEY_BIND:
                if (n->code == 6) pBind();
                break;
            case UI_OPTKEY_UNBIND:
                if (n->code == 6) pUnbind();
                break;
            case UI_OPTKEY_RESET:
                if (n->code == 6) pReplace(defaults);
                break;
            case UI_OPTKEY_UNDO:
                if (n->code == 6) pReplace(snapshot);
                break;
            default:
                break;
        }
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        pLayout(FrameRect{0, 0, m->clientWidth, m->clientHeight});
    }

    // Indexed by key code, with the bound action as the value. A key can run one action only,
    // while an action may appear under several keys. An unbound key holds its own code.
    uint32_t working[kKeys] = {};
    // Taken once in OnCreate and not updated by pSave, so undo still works after changes have been
    // stored.
    uint32_t snapshot[kKeys] = {};
    uint32_t defaults[kKeys] = {};
    uint32_t selected = 0;  // the action shown, 0 before the first
    // The key last reported by the capture box. It can be kKeys or above; pKeyState then refuses
    // to bind it, so check the range before using it as an index.
    int32_t current = kNoKey;
    FrameId actions = 0;

private:
    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    void pText(uint32_t id, uint32_t text, uint32_t colour) {
        const FrameId t = FrCreate(frameId, kStyleChild, id, CtlTextProc, 0, nullptr);
        if (text) CtlTextSetText(t, TextEncodeId(text));
        if (colour) FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    }

    // Compares the full arrays, so a change that is later reversed by hand counts as no difference
    // and turns the button off again.
    bool pDiffers(const uint32_t* other) const {
        return std::memcmp(working, other, sizeof(working)) != 0;
    }

    void pAddKeyRow(uint32_t key) {
        CtlListField f{};
        f.mask = CTLLIST_FIELD_FLAGS | CTLLIST_FIELD_USER | CTLLIST_FIELD_TEXT;
        f.flags = 48;
        // The key code travels with the row as user data. pUnbind reads it back from there, as a
        // row number says nothing about which key it shows.
        f.user = key;
        f.row = ~0u;
        f.text = pKeyName(key);
        FrSendMsg(Child(UI_OPTKEY_KEYS), CTLLIST_ADDROW, reinterpret_cast<FrWord>(&f), 0);
    }

    // Rebuilds the list by scanning the whole map for the selected action, since the map has no
    // lookup from action to keys. An action without keys leaves the list empty.
    void pFillKeys() {
        FrSendMsg(Child(UI_OPTKEY_KEYS), CTLLIST_CLEAR, 0, 0);
        for (uint32_t k = 0; k < kKeys; ++k)
            if (working[k] == selected) pAddKeyRow(k);
    }

    void pShowAction(uint32_t action) {
        // Must be set before pFillKeys and pKeyState, which both compare map entries with it.
        selected = action;
        // The range is checked before the help lookup; an action outside it, or one without help,
        // gets the fallback text.
        const EncodedText help = action < CONST_KEY_INPUT_CODES ? ConstKeyGetHelp(action) : nullptr;
        CtlTextSetText(Child(UI_OPTKEY_DESCRIPTION), help ? help : TextEncodeId(kTextNone));
        // The list is about to be refilled for another action, so unbinding waits until a row is
        // picked again.
        FrEnable(Child(UI_OPTKEY_UNBIND), 0);
        pFillKeys();
        // The pressed key stays the same, but whether it can be bound depends on the action: a key
        // already running the new action must not be offered.
        pKeyState(current, false);
    }

    // The current key and what depends on it; after a change of the map also
    // the reset and undo buttons.
    void pKeyState(int32_t key, bool changed) {
        current = key;
        if (changed) {
            FrEnable(Child(UI_OPTKEY_RESET), pDiffers(defaults) ? 1 : 0);
            FrEnable(Child(UI_OPTKEY_UNDO), pDiffers(snapshot) ? 1 : 0);
        }
        // The order of the tests matters: kNoKey and codes beyond the map are ruled out before
        // working[key] is read. The last test refuses a key that already runs the selected action,
        // which would otherwise get a second row in the list.
        const bool bindable = key != kNoKey && key != static_cast<int32_t>(UI_OPTKEY_NEVER_BOUND) &&
                              key < static_cast<int32_t>(kKeys) && working[key] != selected;
        FrEnable(Child(UI_OPTKEY_BIND), bindable ? 1 : 0);
        const FrameId text = Child(UI_OPTKEY_CURRENT);
        if (key == kNoKey || key >= static_cast<int32_t>(kKeys)) {
            CtlTextSetText(text, TextEncodeId(1));
            return;
        }
        // An entry equal to its own index means unbound and gets a fixed text. With working[30] ==
        // 30 that text is shown; with working[30] == 130 the name of action 130 is.
        const uint32_t bound = working[key];
        const EncodedText what =
            bound == static_cast<uint32_t>(key) ? TextEncodeId(165) : pKeyName(bound);
        CtlTextSetText(text, TextEncodeFmt(164, TEXT_PARAM_TEXT1, what, TEXT_PARAM_END));
    }

    void pSave() { PrSetKeyMap(kKeys, working); }

    // Overwrites whatever the key ran before, so binding a key taken by another action moves it
    // here without a question. The asserts rely on pKeyState having enabled the button only for a
    // usable key.
    void pBind() {
        ASSERTMSG(selected != 0, "DlgKey: bind without a selected action");
        ASSERTMSG(current >= 0 && current < static_cast<int32_t>(kKeys),
                  "DlgKey: key out of range");
        working[current] = selected;
        // Needs current, so it has to come before pKeyState resets it to kNoKey.
        pAddKeyRow(static_cast<uint32_t>(current));
        CtlEditSetText(Child(UI_OPTKEY_CAPTURE), u"");
        pKeyState(kNoKey, true);
        pSave();
    }

    // Goes from the selected row to its key code and gives that entry its own code back. If key 30
    // ran action 130, working[30] changes from 130 to 30.
    void pUnbind() {
        const FrameId list = Child(UI_OPTKEY_KEYS);
        uint32_t row = ~0u;
        FrSendMsg(list, CTLLIST_GETSELECTION, reinterpret_cast<FrWord>(&row), 0);
        ASSERTMSG(row != ~0u, "DlgKey: unbind without a selected key");
        CtlListField f{};
        f.mask = CTLLIST_FIELD_USER;
        f.row = row;
        FrSendMsg(list, CTLLIST_GETCELL, reinterpret_cast<FrWord>(&f), 0);
        ASSERTMSG(f.user < kKeys, "DlgKey: key out of range");
        working[f.user] = f.user;
        FrSendMsg(list, CTLLIST_REMOVEROW, row, 0);
        // The key removed may be the one in the capture box, so the current key is judged again
        // and can become bindable.
        pKeyState(current, true);
        pSave();
    }

    // Serves both reset and undo. Any entry may change, so the list is refilled and the current
    // key judged again. After an undo the map equals the snapshot and the undo button goes off;
    // after a reset the same holds for the reset button.
    void pReplace(const uint32_t* map) {
        std::memcpy(working, map, sizeof(working));
        pFillKeys();
        pKeyState(current, true);
        pSave();
    }

    // Places a child in exactly the given rectangle.
    // A page smaller than its rows squeezes the last of them to nothing.
    void pPut(uint32_t id, float x0, float y0, float x1, float y1) {
        FrameRect slice{x0, y0, x1 > x0 ? x1 : x0, y1 > y0 ? y1 : y0};
        MarginsPlace(Child(id), MARGINS_FILL_WIDTH | MARGINS_FILL_HEIGHT, &slice, nullptr);
    }

    float pHeight(uint32_t id, float width) {
        return FrMeasure(Child(id), FrSize{width, 0}).height;
    }

    // Divides the page into a right-hand column and a left part. Heights grow upwards, from bottom
    // to top. The column is stacked from its bottom edge, its heading is placed at the top, and
    // the key list takes what remains between them.
    void pLayout(FrameRect r) {
        const float line = FrGetFontHeight(frameId);
        const uint32_t top = MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT;
        MarginsPlace(Child(0), top, &r, nullptr);
        MarginsInset(MARGINS_TOP, &r, line);
        // The right-hand column: the widest of its texts, at least 162 units.
        float width = 162;
        for (uint32_t id : {4u, 7u, 6u}) {
            const FrSize s = FrMeasure(Child(id), FrSize{r.right - r.left, r.top - r.bottom});
            if (s.width > width) width = s.width;
        }
        // On a narrow page the column takes the full width, and the left part then shrinks to
        // nothing below.
        if (width > r.right - r.left) width = r.right - r.left;
        const float x0 = r.right - width, x1 = r.right, centre = (x0 + x1) / 2;
        float y = r.bottom;  // stacked up from the column's bottom edge
        // Centres a button in the column, at least 130 units wide, and moves y to its top edge. In
        // a column of 162 units, a button of 130 leaves 16 on either side.
        auto button = [&](uint32_t id) {
            const FrSize s = FrMeasure(Child(id), FrSize{width, 0});
            const float w = s.width > 130 ? s.width : 130;
            pPut(id, centre - w / 2, y, centre + w / 2, y + s.height);
            y += s.height;
        };
        auto row = [&](uint32_t id, float minimum) {
            float h = pHeight(id, width);
            if (h < minimum) h = minimum;
            pPut(id, x0, y, x1, y + h);
            y += h;
        };
        // Placed from the bottom up, so the calls read in reverse of the screen: undo is lowest
        // and the key list comes last, above everything else.
        button(UI_OPTKEY_UNDO);
        button(UI_OPTKEY_RESET);
        y += line / 2;
        button(UI_OPTKEY_UNBIND);
        button(UI_OPTKEY_BIND);
        y += line / 2;
        row(UI_OPTKEY_CURRENT, 2.5f * line);
        y += line / 2;
        row(UI_OPTKEY_CAPTURE, 0);
        row(6, 0);
        y += line / 2;
        // If the stacked rows already reach past the top, the remaining rectangle is empty rather
        // than upside down.
        FrameRect col{x0, y < r.top ? y : r.top, x1, r.top};
        MarginsPlace(Child(4), top, &col, nullptr);
        pPut(UI_OPTKEY_KEYS, col.left, col.bottom, col.right, col.top);
        // The left part, ending one line before the column.
        FrameRect left{r.left, r.bottom, x0 - line, r.top};
        if (left.right < left.left) left.right = left.left;
        MarginsPlace(Child(1), top, &left, nullptr);
        // The description gets its measured height but at least 4.5 lines, so with a line of 12
        // units no less than 54. The second limit comes last and wins, keeping it inside a short
        // page.
        float h = pHeight(UI_OPTKEY_DESCRIPTION, left.right - left.left);
        if (h < 4.5f * line) h = 4.5f * line;
        if (h > left.top - left.bottom) h = left.top - left.bottom;
        pPut(UI_OPTKEY_DESCRIPTION, left.left, left.bottom, left.right, left.bottom + h);
        pPut(UI_OPTKEY_ACTIONS, left.left, left.bottom + h + line, left.right, left.top);
    }
};

// Codes that stay with the edit control while the box holds text.
bool pEditKey(uint32_t code) { return code == 9 || code == 20 || code == 22; }

}  // namespace

uint32_t DlgKey(FrameMsg* msg, FrWord w, FrWord l) { return UiCtlInstanceProc<CDlgKey>(msg, w, l); }

// An edit box that shows the name of the pressed key instead of typed text. Keys arrive as actions
// and are reported to the parent; messages that break out of the switch go on to FrDefProc, with
// UiCtlEdit named as the base.
uint32_t UiCtlKeyBox(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = UiCtlEdit;
            break;
        case FR_MSG_CHAR:
            return 0;  // typing never enters text
        case FR_MSG_ACTION_DOWN: {
            const uint32_t code = reinterpret_cast<const FrameActionMsg*>(w)->action;
            const bool empty = CtlQuery66Zero(frame) == 0;
            // With text in the box these codes keep their editing use. In an empty box they fall
            // through and are captured like other keys. This test precedes the others, so it
            // decides first.
            if (pEditKey(code) && !empty) break;
            if (code == UI_OPTKEY_NEVER_BOUND) return 0;
            // Clears a filled box and tells the page that no key is chosen. When the box is empty,
            // code 18 is itself captured as a key.
            if (code == 18 && !empty) {
                CtlEditSetText(frame, u"");
                FrNotifyParent(frame, UI_OPTKEY_NOTIFY_KEY, static_cast<FrWord>(kNoKey), 0);
                return 0;
            }
            // The name is only requested here and is put into the box when FR_MSG_TEXT_DECODED
            // arrives. A code beyond the map gets no name but is still reported, so the page can
            // turn the bind button off.
            if (code < kKeys) FrRequestText(frame, pKeyName(code), 0);
            FrNotifyParent(frame, UI_OPTKEY_NOTIFY_KEY, code, 0);
            return 0;
        }
        case FR_MSG_FOCUS:
            if (w) {
                // Claims code 9 and F1 to F12 while the box has the focus, so that they can be
                // captured too. The branch for losing the focus releases the same codes with the
                // same last arguments; keep the two in step.
                FrBindAction(frame, 9, 1);
                for (uint32_t k = FR_KEY_F1; k <= FR_KEY_F12; ++k) FrBindAction(frame, k, 4);
            } else {
                FrUnbindAction(frame, 9, 1);
                for (uint32_t k = FR_KEY_F1; k <= FR_KEY_F12; ++k) FrUnbindAction(frame, k, 4);
            }
            break;
        case FR_MSG_TEXT_DECODED: {
            const auto* d = reinterpret_cast<const FrTextDecodedMsg*>(w);
            CtlEditSetText(frame, d->text ? d->text : u"");
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
