#pragma once
// Handler lists of an event context: one list per event type, sorted by
// descending priority, and the dispatch that calls them in order. A dispatch
// walks its list with a cursor node, so handlers may add and remove handlers
// (themselves included) and start nested dispatches while it runs.

#include <cstdint>

#include "Base/rtl/List.h"

constexpr uint32_t EVT_TYPES = 35;
constexpr uint32_t EVT_TYPE_TIMER = 34;  // reserved for event timers

// Dispatch mode bits.
enum : uint32_t {
    EVT_MODE_FORWARDED = 1,
    EVT_MODE_LIVE = 2,
};

struct EvtDispatchInfo {
    uint32_t mode;
    uint32_t type;
    uint32_t size;
    uint32_t* stop;  // a handler writes nonzero here to end the dispatch
    void* out;
};

using EvtHandlerProc = void (*)(const EvtDispatchInfo* info, const void* data);

struct EvtListener {
    uint32_t cursor;  // nonzero for a dispatch's cursor node
    EvtHandlerProc proc;
    int32_t priority;
    ListLink<EvtListener> link;
};

struct EvtHandlerLists {
    EvtHandlerLists();
    ~EvtHandlerLists();
    EvtHandlerLists(const EvtHandlerLists&) = delete;
    EvtHandlerLists& operator=(const EvtHandlerLists&) = delete;

    List<EvtListener> lists[EVT_TYPES];
};

// List operations behind EvtAddHandler and EvtRemoveHandler (which check
// their arguments and find the current context's lists).
void EvtHandlerInsert(EvtHandlerLists* lists, uint32_t type, EvtHandlerProc proc, int32_t priority);
void EvtHandlerRemove(EvtHandlerLists* lists, uint32_t type, EvtHandlerProc proc);

void EvtDispatch(EvtHandlerLists* lists, uint32_t mode, uint32_t type, uint32_t size,
                 const void* data, void* out);
void EvtDestroyHandlers(EvtHandlerLists* lists);
