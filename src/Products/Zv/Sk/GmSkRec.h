#pragma once
// The per-frame records of the skill family's frame classes: one zeroed
// record per frame in the handler entry's instance word, made on message 9
// (a second one is fatal) and freed on message 11. T's first member is the
// frame id.

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrMsg.h"

#include <new>

template <class T>
T* GmSkRecMake(FrameMsg* msg) {
    auto** slot = reinterpret_cast<T**>(msg->instance);
    ASSERTMSG(slot && !*slot, "GmSk: a frame's record made twice");
    *slot = new (ALLOCZERO(sizeof(T))) T{};
    (*slot)->frame = msg->frameId;
    return *slot;
}

// The frame's record; fatal before create.
template <class T>
T* GmSkRecGet(FrameMsg* msg) {
    auto** slot = reinterpret_cast<T**>(msg->instance);
    ASSERTMSG(slot && *slot, "GmSk: a message before create");
    return *slot;
}

// The frame's record, or null.
template <class T>
T* GmSkRecFind(FrameMsg* msg) {
    auto** slot = reinterpret_cast<T**>(msg->instance);
    return slot ? *slot : nullptr;
}

template <class T>
void GmSkRecFree(FrameMsg* msg) {
    auto** slot = reinterpret_cast<T**>(msg->instance);
    if (!slot || !*slot) return;
    FREE(*slot);
    *slot = nullptr;
}
