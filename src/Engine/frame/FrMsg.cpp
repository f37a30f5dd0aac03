/*
 * Routes each message to one entry of a frame's handler stack, or to the subscribers of its id. A
 * stack is built derived class first and then reversed. Message 9 then goes through it upward,
 * making entries live, and message 11 comes back downward. Ordinary sends pick the top live entry,
 * and FrDefProc carries them on from there. The procedure registry and the subscription records
 * share one static state, and a subscription link sits both in its record's list and in its
 * frame's list. Handlers may push, pop or destroy while they run, so code that goes on after a
 * call checks its index or frame id again.
 */
#include "Engine/frame/FrMsg.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrFrameParts.h"

using namespace IFrame;

namespace {

// The frames subscribed to one message id, in subscription order.
struct CSubRecord {
    uint32_t msgId = 0;
    // Threaded through recLink; the same links also hang in their frames' own lists, so freeing
    // one has to take it out of both.
    List<CSubLink> links;
    CSubRecord() { links.SetLinkOffset(LIST_OFFSET(CSubLink, recLink)); }
};

struct MsgState {
    // Procedures used as handlers since the last time no frame existed, sorted.
    Array<uintptr_t> registry{ArrayStep{64}};
    // Subscription records sorted by message id; kept until shutdown.
    Array<CSubRecord*> records;
};

// Built on first use, so no static initialisation order matters.
MsgState& pState() {
    static MsgState s;
    return s;
}

// Calls the procedure for its class and not for a frame: the frame id is 0 and there is no
// instance word, which makes FrDefProc return 0 at once.
uint32_t pCallDirect(FrameProc proc, uint32_t msgId, FrWord wparam) {
    FrameMsg msg{0, msgId, nullptr, 0, 0, 0};
    return proc(&msg, wparam, 0);
}

// Registers the procedure; message 5 the first time.
void pRegister(FrameProc proc) {
    Array<uintptr_t>& reg = pState().registry;
    uintptr_t key = reinterpret_cast<uintptr_t>(proc);
    // Lower-bound search. With {10, 20, 30} and key 20: mid 1 gives hi = 1, mid 0 gives lo = 1,
    // and reg[1] is the match.
    uint32_t lo = 0, hi = reg.Count();
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (reg[mid] < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < reg.Count() && reg[lo] == key) return;
    // Inserted before the call, so a procedure that gets registered again during its own message 5
    // is found and not started twice.
    reg.Insert(lo, key);
    pCallDirect(proc, FR_MSG_CLASS_START, 0);
}

// The handler gets the address of its instance word and can store its object there. Entries are
// allocated one by one, so that address survives growth of the stack array. The entry is not
// touched after the call, as the handler may have freed it.
uint32_t pDeliver(CFrame* frame, uint32_t index, uint32_t msgId, FrWord wparam, FrWord lparam) {
    HandlerEntry* e = frame->msg.stack[index];
    FrameMsg msg{frame->msg.id, msgId, &e->instance, frame->style, e->flags, index};
    return e->proc(&msg, wparam, lparam);
}

uint32_t pSendTop(CFrame* frame, uint32_t msgId, FrWord wparam, FrWord lparam) {
    ASSERTMSG(msgId != FR_MSG_CREATE && msgId != FR_MSG_DESTROY,
              "Messages 9 and 11 go to every entry");
    Array<HandlerEntry*>& stack = frame->msg.stack;
    // Entries that are not live yet are passed over. While entry 1 of 3 handles its message 9, a
    // message to the frame reaches entry 1, not entry 2.
    for (uint32_t i = stack.Count(); i-- > 0;) {
        if (stack[i]->proc && (stack[i]->flags & FR_HANDLER_LIVE))
            return pDeliver(frame, i, msgId, wparam, lparam);
    }
    return 0;
}

// Returns the record or null; insertAt receives the match's position or, without a match, the
// place that keeps the records sorted.
CSubRecord* pFindRecord(uint32_t msgId, uint32_t* insertAt) {
    Array<CSubRecord*>& recs = pState().records;
    uint32_t lo = 0, hi = recs.Count();
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (recs[mid]->msgId < msgId)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (insertAt) *insertAt = lo;
    return lo < recs.Count() && recs[lo]->msgId == msgId ? recs[lo] : nullptr;
}

void pBroadcast(uint32_t msgId, FrWord wparam, FrWord lparam) {
    // The record outlives its links: unsubscribing frees the link alone, so rec stays usable after
    // a handler drops the last subscription.
    CSubRecord* rec = pFindRecord(msgId, nullptr);
    if (!rec) return;
    // Each link goes back to the record just before its frame is called:
    // frames that subscribe meanwhile wait for the next broadcast, frames
    // that leave before their turn are skipped, none is called twice.
    List<CSubLink> waiting(LIST_OFFSET(CSubLink, recLink));
    waiting.SpliceAllTail(rec->links);
    while (CSubLink* link = waiting.Head()) {
        // The link has to be back before the call, because the handler may free it by
        // unsubscribing; it is not read again afterwards.
        rec->links.InsertTail(link);
        pSendTop(link->frame, msgId, wparam, lparam);
    }
}

// The destructor unlinks from both lists. The loops that free the head until a list is empty
// depend on that to end.
void pFreeLink(CSubLink* link) {
    link->~CSubLink();
    FREE(link);
}

}  // namespace

namespace IFrame {

// Asks each class for its base with message 4 until one names none, collecting entries and create
// parameters in step. If A names B and B names C, the stack grows as A, B, C and ends as C, B, A.
// No entry is live yet.
void FrMsgBuildStack(CFrame* frame, FrameProc proc, FrWord createParam) {
    Array<HandlerEntry*>& stack = frame->msg.stack;
    Array<FrWord> params;
    CFrame* parent = FrParentOf(frame);
    FrameProc p = proc;
    FrWord c = createParam;
    uint32_t f = 0;
    while (p) {
        pRegister(p);
        stack.Append(new (ALLOC(sizeof(HandlerEntry))) HandlerEntry{p, 0, f});
        params.Append(c);
        // Fresh outputs on each pass: a class that leaves them alone has no base, which ends the
        // loop. The parameter starts as the class's own, so it is handed down unless the class
        // replaces it.
        FrameProc baseProc = nullptr;
        uint32_t baseFlags = 0;
        FrWord baseParam = c;
        FrameClassInfo info{FrIdOf(parent), &frame->style, c, &baseProc, &baseFlags, &baseParam};
        pCallDirect(p, FR_MSG_CLASS_QUERY, reinterpret_cast<FrWord>(&info));
        // A live bit here would let the entry receive messages before its message 9.
        ASSERTMSG(!(baseFlags & FR_HANDLER_LIVE), "Base handler flags with bit 31");
        ASSERTMSG(baseProc != p, "A class names itself as its base");
        p = baseProc;
        f = baseFlags;
        c = baseParam;
    }
    // Base class first.
    for (uint32_t i = 0, j = stack.Count(); j > 0 && i < --j; ++i) {
        // Swaps pairs from both ends; four entries swap 0 with 3 and 1 with 2. The j > 0 test
        // keeps --j from wrapping on an empty stack.
        HandlerEntry* t = stack[i];
        stack[i] = stack[j];
        stack[j] = t;
        FrWord tp = params[i];
        params[i] = params[j];
        params[j] = tp;
    }
    // The create parameters wait in the entries' instance words until message 9.
    for (uint32_t i = 0; i < stack.Count(); ++i) stack[i]->instance = params[i];
}

// Runs once after FrMsgBuildStack, from the base class upward, so a class finds its bases already
// created.
void FrMsgCreateEntries(CFrame* frame) {
    Array<HandlerEntry*>& stack = frame->msg.stack;
    uint32_t count = stack.Count();
    // Take the parameters out first: a class may push handlers in its message 9.
    Array<FrWord> params;
    for (uint32_t i = 0; i < count; ++i) {
        params.Append(stack[i]->instance);
        // Each handler must start with an instance word of 0, not with the parameter parked there.
        stack[i]->instance = 0;
    }
    // Bounded by the old count because pushed handlers already got message 9 from FrSetHandler,
    // and by the current count because a handler may pop entries.
    for (uint32_t i = 0; i < count && i < stack.Count(); ++i) {
        // Live before the call, so messages the class sends to its own frame during message 9
        // reach it.
        stack[i]->flags |= FR_HANDLER_LIVE;
        FrWord param = params[i];
        pDeliver(frame, i, FR_MSG_CREATE, reinterpret_cast<FrWord>(&param), 0);
    }
}

// Top entry first, the reverse of creation. An entry stays live during its own message 11 and then
// drops out, so later sends go to the entries below it.
void FrMsgDestroyStack(CFrame* frame) {
    Array<HandlerEntry*>& stack = frame->msg.stack;
    for (uint32_t i = stack.Count(); i-- > 0;) {
        // A handler may have shrunk the stack during its message 11.
        if (i >= stack.Count()) continue;
        if (stack[i]->proc) pDeliver(frame, i, FR_MSG_DESTROY, 0, 0);
        if (i < stack.Count()) stack[i]->flags &= ~FR_HANDLER_LIVE;
    }
    for (HandlerEntry* e : stack) FREE(e);
    stack.Free();
}

void FrMsgDropSubscriptions(CFrame* frame) {
    while (CSubLink* link = frame->msg.subs.Head()) pFreeLink(link);
}

void FrMsgClassStop() {
    MsgState& s = pState();
    Array<uintptr_t> reg;
    // The registry is emptied before the calls, so a class used again later is new to it and gets
    // message 5 again. The order of the calls follows the procedures' addresses, not their first
    // use.
    reg.Swap(s.registry);
    for (uint32_t i = reg.Count(); i-- > 0;) {
        pCallDirect(reinterpret_cast<FrameProc>(reg[i]), FR_MSG_CLASS_STOP, 0);
    }
}

void FrMsgShutdown() {
    MsgState& s = pState();
    for (CSubRecord* rec : s.records) {
        while (CSubLink* link = rec->links.Head()) pFreeLink(link);
        rec->~CSubRecord();
        FREE(rec);
    }
    // Rebuilt in place: the static is still destroyed at program exit and has to be a constructed
    // object then.
    s.~MsgState();
    new (&s) MsgState;
}

}  // namespace IFrame

uint32_t FrMsgSendTop(FrameId id, uint32_t msgId, FrWord wparam, FrWord lparam) {
    return pSendTop(FrFromId(id), msgId, wparam, lparam);
}

uint32_t FrSendMsg(FrameId id, uint32_t msgId, FrWord wparam, FrWord lparam) {
    ASSERTMSG(msgId >= FR_MSG_CLASS_FIRST, "FrSendMsg of a system message");
    return pSendTop(FrFromId(id), msgId, wparam, lparam);
}

uint32_t FrDefProc(FrameMsg* msg, FrWord wparam, FrWord lparam) {
    ASSERT(msg != nullptr);
    // Id 0 marks the class messages 4 to 6. The validity test covers a handler that destroyed its
    // frame before passing the message on.
    if (msg->frameId == 0 || !FrIsValid(msg->frameId)) return 0;
    // Every entry gets these two directly, so passing them down would deliver them twice.
    if (msg->msgId == FR_MSG_CREATE || msg->msgId == FR_MSG_DESTROY) return 0;
    CFrame* frame = FrFromId(msg->frameId);
    Array<HandlerEntry*>& stack = frame->msg.stack;
    ASSERTMSG(msg->index < stack.Count(), "Handler index outside the stack");
    // Starts just below the calling entry: from index 2 it tries 1, then 0. pDeliver builds a new
    // message, so the lower handler sees its own instance, flags and index.
    for (uint32_t i = msg->index; i-- > 0;) {
        if (stack[i]->proc) return pDeliver(frame, i, msg->msgId, wparam, lparam);
    }
    return 0;
}

// Ends the old handler with message 11, then starts the new one with message 9 and a create
// parameter of 0. A null proc leaves the entry in place but empty, and sends skip it.
void FrSetHandler(FrameId id, uint32_t index, FrameProc proc, uint32_t flags) {
    CFrame* frame = FrFromId(id);
    ASSERTMSG(index < frame->msg.stack.Count(), "Handler index outside the stack");
    HandlerEntry* e = frame->msg.stack[index];
    ASSERTMSG(e->instance == 0, "Replacing a handler that keeps an instance");
    if (e->proc) {
        pDeliver(frame, index, FR_MSG_DESTROY, 0, 0);
        // The old handler may have destroyed the frame or popped entries, so the entry is looked
        // up again.
        if (!FrIsValid(id) || index >= frame->msg.stack.Count()) return;
        e = frame->msg.stack[index];
    }
    e->proc = proc;
    e->flags = flags | FR_HANDLER_LIVE;
    if (proc) {
        pRegister(proc);
        FrWord param = 0;
        pDeliver(frame, index, FR_MSG_CREATE, reinterpret_cast<FrWord>(&param), 0);
    }
}

uint32_t FrPushHandler(FrameId id, FrameProc proc, uint32_t flags) {
    ASSERTMSG(!(flags & FR_HANDLER_LIVE), "Handler flags with bit 31");
    CFrame* frame = FrFromId(id);
    uint32_t index = frame->msg.stack.Count();
    // The entry goes in without a procedure, so FrSetHandler has nothing to send message 11 to.
    frame->msg.stack.Append(new (ALLOC(sizeof(HandlerEntry))) HandlerEntry{nullptr, 0, 0});
    FrSetHandler(id, index, proc, flags);
    return index;
}

void FrPopHandler(FrameId id, uint32_t index) {
    CFrame* frame = FrFromId(id);
    // The first test matters: index 0xFFFFFFFF plus 1 wraps to 0 and would match an empty stack.
    ASSERTMSG(index < frame->msg.stack.Count() && index + 1 == frame->msg.stack.Count(),
              "Only the top handler can be popped");
    FREE(frame->msg.stack.Pop());
}

uint32_t FrHasHandler(FrameId id, FrameProc proc) {
    for (HandlerEntry* e : FrFromId(id)->msg.stack) {
        if (e->proc == proc) return 1;
    }
    return 0;
}

void FrSetHandlerFlags(FrameId id, FrameProc proc, uint32_t set, uint32_t clear) {
    ASSERTMSG(proc != nullptr, "FrSetHandlerFlags without a procedure");
    ASSERTMSG(!((set | clear) & FR_HANDLER_LIVE), "Handler flags with bit 31");
    for (HandlerEntry* e : FrFromId(id)->msg.stack) {
        // Clears before it sets, so a bit in both masks ends up set: flags 6, clear 2, set 1 gives
        // 5.
        if (e->proc == proc) e->flags = (e->flags & ~clear) | set;
    }
}

void FrSubscribe(FrameId id, uint32_t msgId) {
    CFrame* frame = FrFromId(id);
    // A frame holds at most one link per id. Its own list is searched because, during a broadcast,
    // the link may be outside the record's list.
    for (CSubLink* l = frame->msg.subs.Head(); l; l = frame->msg.subs.Next(l)) {
        if (l->msgId == msgId) return;
    }
    uint32_t at;
    CSubRecord* rec = pFindRecord(msgId, &at);
    if (!rec) {
        rec = new (ALLOC(sizeof(CSubRecord))) CSubRecord;
        rec->msgId = msgId;
        pState().records.Insert(at, rec);
    }
    auto* link = new (ALLOC(sizeof(CSubLink))) CSubLink;
    link->frame = frame;
    link->msgId = msgId;
    rec->links.InsertTail(link);
    frame->msg.subs.InsertTail(link);
}

void FrUnsubscribe(FrameId id, uint32_t msgId) {
    CFrame* frame = FrFromId(id);
    for (CSubLink* l = frame->msg.subs.Head(); l; l = frame->msg.subs.Next(l)) {
        if (l->msgId == msgId) {
            pFreeLink(l);
            // Must stop here: the freed link can no longer lead to the next one.
            return;
        }
    }
}

void FrBroadcast(uint32_t msgId, FrWord wparam, FrWord lparam) {
    ASSERTMSG(msgId >= FR_MSG_CLASS_FIRST, "FrBroadcast of a system message");
    pBroadcast(msgId, wparam, lparam);
}

void FrMsgBroadcastSystem(uint32_t msgId, FrWord wparam, FrWord lparam) {
    pBroadcast(msgId, wparam, lparam);
}

// Returns the handled word if the frame set it, otherwise the parent's answer to message 40; 0
// without a parent or when the frame died in message 41. The result of message 41 itself is
// ignored.
uint32_t FrMsgNotifyParent(FrameId id, uint32_t code, FrWord word1, FrWord word2) {
    CFrame* frame = FrFromId(id);
    CFrame* parent = FrParentOf(frame);
    if (!parent) return 0;
    // Kept as an id because the handlers of message 41 run before the parent is used.
    FrameId parentId = parent->msg.id;
    FrameNotify n{id, frame->msg.childId, code, word1, word2, 0};
    pSendTop(frame, FR_MSG_NOTIFY, reinterpret_cast<FrWord>(&n),
             reinterpret_cast<FrWord>(&n.handled));
    if (!FrIsValid(id)) return 0;
    if (n.handled) return n.handled;
    return pSendTop(FrFromId(parentId), FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
}

uint32_t FrNotifyParent(FrameId id, uint32_t code, FrWord word1, FrWord word2) {
    ASSERTMSG(code >= FR_NOTIFY_ACTIVATED, "Notification codes below 6 belong to the frame system");
    return FrMsgNotifyParent(id, code, word1, word2);
}

uint32_t FrSendTextMsg(FrameId id, uint32_t msgId, const char16_t* text, int32_t length,
                       const float rect[4], uint32_t textFlags, uint32_t wordA, uint32_t wordB,
                       uint32_t wordC, void* outRecord) {
    ASSERTMSG(msgId >= FR_MSG_CLASS_FIRST, "FrSendTextMsg of a system message");
    ASSERTMSG(text != nullptr, "FrSendTextMsg without a text");
    // The record lives on this stack frame, so a receiver must not keep its address. A null rect
    // arrives as four zeros.
    FrTextMsg m{text, length, {0, 0, 0, 0}, textFlags, wordA, wordB, wordC, outRecord};
    if (rect) {
        for (int i = 0; i < 4; ++i) m.rect[i] = rect[i];
    }
    return pSendTop(FrFromId(id), msgId, reinterpret_cast<FrWord>(&m), 0);
}
