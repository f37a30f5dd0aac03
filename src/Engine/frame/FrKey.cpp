#include "Engine/frame/FrKey.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"

using namespace IFrame;

// A frame bound to an action (or to all characters).
struct FrKeyBinding {
    uint32_t action = 0;
    uint32_t flags = 0;
    CFrame* frame = nullptr;
    ListLink<FrKeyBinding> frameLink;
    ListLink<FrKeyBinding> actionLink;  // the action's list or the character list
};

// A frame that received the press of a key still held.
struct FrKeyDelivery {
    uint32_t action = 0;
    uint32_t flags = 0;
    CFrame* frame = nullptr;
    ListLink<FrKeyDelivery> pressLink;
    ListLink<FrKeyDelivery> frameLink;
};

struct FrKeyPress {
    uint32_t key = 0;
    List<FrKeyDelivery> deliveries{LIST_OFFSET(FrKeyDelivery, pressLink)};
};

struct IFrame::CKeyPart {
    List<FrKeyDelivery> deliveries{LIST_OFFSET(FrKeyDelivery, frameLink)};
    List<FrKeyBinding> bindings{LIST_OFFSET(FrKeyBinding, frameLink)};
};

namespace {

struct ActionEntry {
    uint32_t action = 0;
    List<FrKeyBinding> bindings{LIST_OFFSET(FrKeyBinding, actionLink)};
};

struct KeyState {
    CFrame* focus = nullptr;
    Array<ActionEntry*> actions{ArrayStep{64}};  // sorted by action
    List<FrKeyBinding> characters{LIST_OFFSET(FrKeyBinding, actionLink)};
    FrKeyPress* pressed[FR_KEY_COUNT] = {};
    Array<CFrame*> modal{ArrayStep{8}};       // oldest first
    Array<CFrame*> savedFocus{ArrayStep{8}};  // beside each modal frame
    uint32_t inputLanguage = 0;
    uint32_t keyMap[FR_KEY_COUNT];
    KeyState() {
        for (uint32_t i = 0; i < FR_KEY_COUNT; ++i) keyMap[i] = i;
    }
};

KeyState& pState() {
    static KeyState s;
    return s;
}

// A receiver for a key: a frame, its binding flags and the action it gets.
struct Candidate {
    CFrame* frame = nullptr;
    uint32_t flags = 0;
    uint32_t action = FR_KEY_COUNT;
};

uint32_t pFind(uint32_t action, bool* found) {
    Array<ActionEntry*>& a = pState().actions;
    uint32_t lo = 0, hi = a.Count();
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (a[mid]->action < action)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = lo < a.Count() && a[lo]->action == action;
    return lo;
}

ActionEntry* pEntry(uint32_t action) {
    bool found;
    uint32_t i = pFind(action, &found);
    return found ? pState().actions[i] : nullptr;
}

bool pCanReceive(CFrame* f) {
    if (!f) return false;
    FrameId id = f->msg.id;
    if (!FrIsShown(id) || !FrIsEnabledInTree(id)) return false;
    KeyState& s = pState();
    if (f == s.focus || s.modal.Empty()) return true;
    return FrIsAncestorOf(s.modal[s.modal.Count() - 1]->msg.id, id) != 0;
}

// Whether b beats a for the key.
bool pBetter(const Candidate& a, const Candidate& b, uint32_t key) {
    if (!pCanReceive(b.frame)) return false;
    if (!a.frame || !pCanReceive(a.frame)) return true;
    if (key >= FR_KEY_F1 && key <= FR_KEY_F12) {
        bool fa = a.flags & FR_BIND_ACTION, fb = b.flags & FR_BIND_ACTION;
        if (fa != fb) return fb;
    }
    bool pa = a.flags & FR_BIND_HIGH_PRIORITY, pb = b.flags & FR_BIND_HIGH_PRIORITY;
    if (pa != pb) return pb;
    CFrame* focus = pState().focus;
    if (a.frame == focus) return false;
    if (b.frame == focus) return true;
    bool aa = a.flags & FR_BIND_ANY_MODIFIERS, ab = b.flags & FR_BIND_ANY_MODIFIERS;
    if (aa != ab) return aa;
    return FrCacheGetDepth(b.frame->msg.id) > FrCacheGetDepth(a.frame->msg.id);
}

bool pModifiersMatch(uint32_t action, uint32_t modifiers, uint32_t flags) {
    if (flags & FR_BIND_ANY_MODIFIERS) return true;
    uint32_t expected = 0;
    if ((flags & FR_BIND_ALT) || action == FR_KEY_ALT) expected |= FR_MOD_ALT;
    if ((flags & FR_BIND_CTRL) || action == FR_KEY_CTRL) expected |= FR_MOD_CTRL;
    if ((flags & FR_BIND_SHIFT) || action == FR_KEY_SHIFT) expected |= FR_MOD_SHIFT;
    return modifiers == expected;
}

Candidate pFindBinding(uint32_t action, uint32_t modifiers, uint32_t key) {
    Candidate best;
    ActionEntry* e = pEntry(action);
    if (!e) return best;
    for (FrKeyBinding* b = e->bindings.Head(); b; b = e->bindings.Next(b)) {
        if (!pModifiersMatch(action, modifiers, b->flags)) continue;
        Candidate c{b->frame, b->flags, action};
        if (pBetter(best, c, key)) best = c;
    }
    return best;
}

void pFreeBinding(FrKeyBinding* b) {
    b->frameLink.Unlink();
    b->actionLink.Unlink();
    b->~FrKeyBinding();
    FREE(b);
}

// Frees a binding; an action left without bindings leaves the table.
void pRemoveBinding(FrKeyBinding* b) {
    uint32_t action = b->action;
    bool isAction = b->flags & FR_BIND_ACTION;
    pFreeBinding(b);
    if (!isAction) return;
    bool found;
    uint32_t i = pFind(action, &found);
    if (!found || !pState().actions[i]->bindings.Empty()) return;
    ActionEntry* e = pState().actions[i];
    pState().actions.RemoveOrdered(i);
    e->~ActionEntry();
    FREE(e);
}

void pFreeDelivery(FrKeyDelivery* d) {
    d->pressLink.Unlink();
    d->frameLink.Unlink();
    d->~FrKeyDelivery();
    FREE(d);
}

void pSendAction(CFrame* f, uint32_t msgId, uint32_t action, uint32_t repeat, uint32_t mods) {
    FrameActionMsg rec{action, repeat, mods};
    FrMsgSendTop(f->msg.id, msgId, reinterpret_cast<FrWord>(&rec), 0);
}

// Gives up the frame's held keys: each delivery is released at once.
void pReleaseAll(CFrame* f) {
    FrameId id = f->msg.id;
    while (FrKeyDelivery* d = f->key->deliveries.Head()) {
        uint32_t action = d->action;
        pFreeDelivery(d);
        pSendAction(f, FR_MSG_ACTION_UP, action, 0, 0);
        if (!FrIsValid(id)) return;
    }
}

void pSetFocus(CFrame* f) {
    KeyState& s = pState();
    if (s.focus == f) return;
    FrameId newId = f ? f->msg.id : 0;
    if (f && !FrIsShown(newId)) return;
    if (CFrame* old = s.focus) {
        s.focus = nullptr;
        FrSetState(old, FRAME_STATE_FOCUS, 0, 0);
        FrMsgSendTop(old->msg.id, FR_MSG_FOCUS, 0, 0);
        if (s.focus) return;  // a handler gave the focus elsewhere
    }
    if (!f || !FrIsValid(newId)) return;
    s.focus = f;
    FrSetState(f, 0, FRAME_STATE_FOCUS, 0);
    FrMsgSendTop(newId, FR_MSG_FOCUS, 1, 0);
}

CFrame* pFocusIfReceiving() {
    CFrame* f = pState().focus;
    return pCanReceive(f) ? f : nullptr;
}

void pSendTo(CFrame* f, uint32_t msgId, const void* rec) {
    FrMsgSendTop(f->msg.id, msgId, reinterpret_cast<FrWord>(rec), 0);
}

void pDropped(uint32_t type, uint32_t size) {
    LogPrintfA(2, "Frame: input-method event %u of %u bytes is too short; dropped", type, size);
}

}  // namespace

// ---- Frame lifecycle ------------------------------------------------------------

namespace IFrame {

void FrKeyConstruct(CFrame* frame) { frame->key = new (ALLOC(sizeof(CKeyPart))) CKeyPart; }

void FrKeyOnCreateStyle(CFrame* frame) {
    if (!(frame->style & FRAME_STYLE_MODAL)) return;
    KeyState& s = pState();
    s.modal.Append(frame);
    s.savedFocus.Append(s.focus);
    pSetFocus(nullptr);
}

void FrKeyOnDestroy(CFrame* frame) {
    KeyState& s = pState();
    FrameId id = frame->msg.id;
    CFrame* restore = nullptr;
    bool wasModal = false;
    if (frame->style & FRAME_STYLE_MODAL) {
        uint32_t i = s.modal.Count();
        while (i > 0 && s.modal[i - 1] != frame) --i;
        ASSERTMSG(i > 0, "Modal frame is missing from the modal stack");
        restore = s.savedFocus[i - 1];
        s.modal.RemoveOrdered(i - 1);
        s.savedFocus.RemoveOrdered(i - 1);
        wasModal = true;
    }
    // No saved focus may name the dying frame.
    for (CFrame*& saved : s.savedFocus) {
        if (saved == frame) saved = nullptr;
    }
    if (wasModal) pSetFocus(restore);
    if (FrIsValid(id) && s.focus == frame) pSetFocus(nullptr);
    if (!FrIsValid(id)) return;
    // Lost focus handlers may have focused the dying frame again.
    if (s.focus == frame) {
        s.focus = nullptr;
        FrSetState(frame, FRAME_STATE_FOCUS, 0, 0);
    }
    while (FrKeyBinding* b = frame->key->bindings.Head()) pRemoveBinding(b);
    pReleaseAll(frame);
}

void FrKeyFree(CFrame* frame) {
    CKeyPart* k = frame->key;
    if (!k) return;
    ASSERTMSG(pState().focus != frame, "Freed frame still has the keyboard focus");
    ASSERTMSG(k->deliveries.Empty() && k->bindings.Empty(),
              "Freed frame still has key bindings or held keys");
    for (CFrame* m : pState().modal) ASSERTMSG(m != frame, "Freed frame is still modal");
    k->~CKeyPart();
    FREE(k);
    frame->key = nullptr;
}

void FrKeyOnStateChanged(CFrame* frame, uint32_t state, uint32_t changed) {
    if (!frame->key) return;
    KeyState& s = pState();
    uint32_t before = state ^ changed;
    if (((before & FRAME_STATE_NOT_SHOWN) == 0) != ((state & FRAME_STATE_NOT_SHOWN) == 0)) {
        if (s.focus && !FrIsShown(s.focus->msg.id)) pSetFocus(nullptr);
    }
    if ((changed & FRAME_STATE_DISABLED) && (state & FRAME_STATE_DISABLED) &&
        FrIsValid(frame->msg.id))
        pReleaseAll(frame);
}

void FrKeyShutdown() {
    KeyState& s = pState();
    for (FrKeyPress*& p : s.pressed) {
        if (!p) continue;
        while (FrKeyDelivery* d = p->deliveries.Head()) pFreeDelivery(d);
        p->~FrKeyPress();
        FREE(p);
        p = nullptr;
    }
    while (FrKeyBinding* b = s.characters.Head()) pFreeBinding(b);
    for (ActionEntry* e : s.actions) {
        while (FrKeyBinding* b = e->bindings.Head()) pFreeBinding(b);
        e->~ActionEntry();
        FREE(e);
    }
    s.~KeyState();
    new (&s) KeyState;
}

}  // namespace IFrame

// ---- Focus and bindings ---------------------------------------------------------

void FrSetFocus(FrameId id) { pSetFocus(id ? FrFromId(id) : nullptr); }

FrameId FrGetFocus() { return FrIdOf(pState().focus); }

void FrBindAction(FrameId id, uint32_t action, uint32_t flags) {
    CFrame* f = FrFromId(id);
    KeyState& s = pState();
    bool found;
    uint32_t i = pFind(action, &found);
    if (!found) {
        auto* e = new (ALLOC(sizeof(ActionEntry))) ActionEntry;
        e->action = action;
        s.actions.Insert(i, e);
    }
    ActionEntry* e = s.actions[i];
    for (FrKeyBinding* b = e->bindings.Head(); b;) {
        FrKeyBinding* next = e->bindings.Next(b);
        if (b->frame == f) {
            if (b->flags == (flags | FR_BIND_ACTION) || (b->flags & FR_BIND_ANY_MODIFIERS)) return;
            if (flags & FR_BIND_ANY_MODIFIERS) pFreeBinding(b);
        }
        b = next;
    }
    auto* b = new (ALLOC(sizeof(FrKeyBinding))) FrKeyBinding;
    b->action = action;
    b->flags = flags | FR_BIND_ACTION;
    b->frame = f;
    e->bindings.InsertTail(b);
    f->key->bindings.InsertTail(b);
}

void FrUnbindAction(FrameId id, uint32_t action, uint32_t flags) {
    CFrame* f = FrFromId(id);
    ActionEntry* e = pEntry(action);
    if (!e) return;
    for (FrKeyBinding* b = e->bindings.Head(); b;) {
        FrKeyBinding* next = e->bindings.Next(b);
        // The entry leaves with its last binding, when next is already null.
        if (b->frame == f && (b->flags & ~FR_BIND_ACTION) == (flags & ~FR_BIND_ACTION))
            pRemoveBinding(b);
        b = next;
    }
}

void FrUnbindActions(FrameId id) {
    CFrame* f = FrFromId(id);
    while (FrKeyBinding* b = f->key->bindings.Head()) pRemoveBinding(b);
}

void FrBindAllActions(FrameId id, uint32_t flags) {
    FrUnbindAllActions(id);
    CFrame* f = FrFromId(id);
    auto* b = new (ALLOC(sizeof(FrKeyBinding))) FrKeyBinding;
    b->action = FR_ACTION_CHARACTERS;
    b->flags = flags & ~FR_BIND_ACTION;
    b->frame = f;
    pState().characters.InsertTail(b);
    f->key->bindings.InsertTail(b);
}

void FrUnbindAllActions(FrameId id) {
    CFrame* f = FrFromId(id);
    List<FrKeyBinding>& list = f->key->bindings;
    for (FrKeyBinding* b = list.Head(); b; b = list.Next(b)) {
        if (!(b->flags & FR_BIND_ACTION)) {
            pRemoveBinding(b);
            return;
        }
    }
}

// ---- Key map --------------------------------------------------------------------

void FrSetKeyMap(uint32_t count, const uint32_t* map) {
    ASSERTMSG(count == FR_KEY_COUNT, "Key map must have 117 entries");
    ASSERT(map != nullptr);
    for (uint32_t i = 0; i < FR_KEY_COUNT; ++i) pState().keyMap[i] = map[i];
    FrMsgBroadcastSystem(FR_MSG_KEY_MAP_CHANGED, 0, 0);
}

void FrGetKeyMap(uint32_t count, uint32_t* map) {
    ASSERTMSG(count == FR_KEY_COUNT, "Key map must have 117 entries");
    ASSERT(map != nullptr);
    for (uint32_t i = 0; i < FR_KEY_COUNT; ++i) map[i] = pState().keyMap[i];
}

uint32_t FrFindActionKey(uint32_t action, uint32_t* iterator, uint32_t* key) {
    ASSERT(iterator != nullptr && key != nullptr);
    for (uint32_t k = *iterator; k < FR_KEY_COUNT; ++k) {
        if (pState().keyMap[k] == action) {
            *key = k;
            *iterator = k + 1;
            return 1;
        }
    }
    return 0;
}

// ---- Platform events ------------------------------------------------------------

void FrKeyOnDown(uint32_t key, uint32_t repeat, uint32_t modifiers) {
    KeyState& s = pState();
    if (key == FR_KEY_ESCAPE && FrMouseOnEscape()) return;
    ASSERTMSG(key < FR_KEY_COUNT, "Key code out of range");
    FrKeyPress* press = nullptr;
    if (repeat == 0) {
        if (s.pressed[key]) return;  // a second press without a release
        press = new (ALLOC(sizeof(FrKeyPress))) FrKeyPress;
        press->key = key;
        s.pressed[key] = press;
    }
    Candidate cand;
    // A focus frame that cannot take keys (hidden or disabled) gets none.
    if (pCanReceive(s.focus)) cand = Candidate{s.focus, 0, key};
    Candidate b = pFindBinding(key, modifiers, key);
    if (pBetter(cand, b, key)) cand = b;
    uint32_t mapped = s.keyMap[key];
    if (mapped != key) {
        b = pFindBinding(mapped, modifiers, key);
        if (pBetter(cand, b, key)) cand = b;
    }
    if (!cand.frame) return;
    if (repeat && cand.frame != s.focus && !(cand.flags & FR_BIND_REPEAT)) return;
    if (press) {
        auto* d = new (ALLOC(sizeof(FrKeyDelivery))) FrKeyDelivery;
        d->action = cand.action;
        d->flags = cand.flags;
        d->frame = cand.frame;
        press->deliveries.InsertTail(d);
        cand.frame->key->deliveries.InsertTail(d);
    }
    pSendAction(cand.frame, FR_MSG_ACTION_DOWN, cand.action, repeat, modifiers);
}

void FrKeyOnUp(uint32_t key, uint32_t repeat, uint32_t modifiers) {
    KeyState& s = pState();
    if (key >= FR_KEY_COUNT || !s.pressed[key]) return;
    FrKeyPress* press = s.pressed[key];
    while (FrKeyDelivery* d = press->deliveries.Head()) {
        CFrame* f = d->frame;
        uint32_t action = d->action;
        pFreeDelivery(d);
        pSendAction(f, FR_MSG_ACTION_UP, action, repeat, modifiers);
    }
    if (s.pressed[key] == press) s.pressed[key] = nullptr;
    press->~FrKeyPress();
    FREE(press);
}

void FrKeyOnChar(uint32_t character, uint32_t repeat, uint32_t modifiers) {
    KeyState& s = pState();
    Candidate best;
    for (FrKeyBinding* b = s.characters.Head(); b; b = s.characters.Next(b)) {
        Candidate c{b->frame, b->flags, FR_ACTION_CHARACTERS};
        if (pBetter(best, c, FR_ACTION_CHARACTERS)) best = c;
    }
    FrameCharMsg rec{character, repeat, modifiers};
    if (best.frame) {
        if (repeat && !(best.flags & FR_BIND_REPEAT)) return;
        pSendTo(best.frame, FR_MSG_CHAR, &rec);
        return;
    }
    // Only a character whose key press the focus frame received.
    CFrame* f = pFocusIfReceiving();
    if (f && !f->key->deliveries.Empty()) pSendTo(f, FR_MSG_CHAR, &rec);
}

void FrKeyOnImeEvent(uint32_t type, const void* data, uint32_t size) {
    const auto* w = static_cast<const uint32_t*>(data);
    auto need = [&](uint64_t bytes) {
        if (size >= bytes) return true;
        pDropped(type, size);
        return false;
    };
    CFrame* f = pFocusIfReceiving();
    if (!f) return;
    switch (type) {
        case 13: {
            if (!need(12)) return;
            FrameCharMsg rec{w[0], w[1], w[2]};
            pSendTo(f, FR_MSG_CHAR, &rec);
            return;
        }
        case 10:
        case 12: {
            if (!need(32)) return;
            FrImeCandidateMsg rec{};
            for (uint32_t i = 0; i < 8; ++i) rec.words[i] = w[i];
            rec.rest = w + 8;
            pSendTo(f, type == 10 ? FR_MSG_IME_CANDIDATE_CHANGE : FR_MSG_IME_CANDIDATE_OPEN, &rec);
            return;
        }
        case 11:
            FrMsgSendTop(f->msg.id, FR_MSG_IME_CANDIDATE_CLOSE, 0, 0);
            return;
        case 15: {
            if (!need(16)) return;
            if (w[1] == 0) {
                FrMsgSendTop(f->msg.id, FR_MSG_IME_READING_CLOSE, 0, 0);
                return;
            }
            FrImeReadingMsg rec{{w[0], w[1], w[2], w[3]}, w + 4};
            pSendTo(f, FR_MSG_IME_READING_CHANGE, &rec);
            return;
        }
        case 16:
            FrMsgSendTop(f->msg.id, FR_MSG_IME_READING_CLOSE, 0, 0);
            return;
        case 17: {
            if (!need(12)) return;
            FrImeCursorMsg rec{{w[0], w[1], w[2]}};
            pSendTo(f, FR_MSG_IME_COMPOSITION_CURSOR, &rec);
            return;
        }
        case 18: {
            if (!need(36)) return;
            uint32_t textBytes = w[6], clauses = w[5];
            if (!need(36 + uint64_t{textBytes} + uint64_t{clauses} * sizeof(FrImeClause))) return;
            const auto* text = reinterpret_cast<const uint8_t*>(w + 9);
            FrImeCompositionMsg rec{
                {w[0], w[1], w[2], w[3], w[4]},
                reinterpret_cast<const char16_t*>(text),
                textBytes / 2,
                clauses ? reinterpret_cast<const FrImeClause*>(text + textBytes) : nullptr,
                clauses};
            pSendTo(f, FR_MSG_IME_COMPOSITION, &rec);
            return;
        }
        default:
            return;
    }
}

uint32_t FrKeyOnInputLanguage(uint32_t word, uint32_t language) {
    KeyState& s = pState();
    uint32_t previous = s.inputLanguage;
    s.inputLanguage = language;
    if (CFrame* f = pFocusIfReceiving()) {
        FrInputLanguageMsg rec{word, language};
        pSendTo(f, FR_MSG_INPUT_LANGUAGE, &rec);
    }
    return previous;
}

uint32_t FrKeyGetInputLanguage() { return pState().inputLanguage; }
