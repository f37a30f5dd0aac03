#pragma once
// Control instance binding: turns a class T with one object per frame into a
// frame procedure. The procedure creates a T when its handler entry receives
// message 9, keeps it in the entry's instance word, routes messages to T's
// methods, destroys T on message 11 and always ends with FrDefProc, whose
// result it returns (a class message that must return data uses an out
// pointer).
//
// T's first member is the FrameId of its frame. Every method is optional:
//   static void ClassQuery(FrameClassInfo* info);      // message 4
//   static void ClassStart();  static void ClassStop(); // messages 5, 6
//   void OnCreate(FrWord wparam);                       // message 9
//   void OnSystem(FrameMsg* msg, FrWord w, FrWord l);   // other ids below 64
//   void OnClassMsg(FrameMsg* msg, FrWord w, FrWord l); // ids 64 and up
// OnSystem sees message 46 (Measure) after FrDefProc, so that T can replace
// the default answer; every other message before it.
//
//   struct CButton { FrameId frame; void OnCreate(FrWord); ... };
//   FrCreate(parent, 0, 1, CtlInstance<CButton>::Proc, 0, nullptr);

#include <cstdint>
#include <new>
#include <type_traits>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"

// The T of the receiving entry (fatal when there is none).
template <class T>
T* CtlInstanceGet(const FrameMsg* msg) {
    ASSERTMSG(msg->instance != nullptr, "CtlInstance: no instance slot");
    ASSERTMSG(*msg->instance != 0, "CtlInstance: no instance");
    return reinterpret_cast<T*>(*msg->instance);
}

// Frees an instance without running a destructor and clears the word.
void CtlInstanceFreeTrivial(uintptr_t* instance);

template <class T>
struct CtlInstance {
    static uint32_t Proc(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case FR_MSG_CLASS_QUERY:
                if constexpr (requires { T::ClassQuery(static_cast<FrameClassInfo*>(nullptr)); })
                    T::ClassQuery(reinterpret_cast<FrameClassInfo*>(w));
                break;
            case FR_MSG_CLASS_START:
                if constexpr (requires { T::ClassStart(); }) T::ClassStart();
                break;
            case FR_MSG_CLASS_STOP:
                if constexpr (requires { T::ClassStop(); }) T::ClassStop();
                break;
            case FR_MSG_CREATE: {
                ASSERTMSG(msg->instance && *msg->instance == 0,
                          "CtlInstance: instance already present");
                T* t = new (MemAlloc(sizeof(T), 0, __FILE__, __LINE__)) T{};
                *msg->instance = reinterpret_cast<uintptr_t>(t);
                t->frame = msg->frameId;
                if constexpr (requires(T & x) { x.OnCreate(w); }) t->OnCreate(w);
                break;
            }
            case FR_MSG_DESTROY:
                if (msg->instance && *msg->instance) {
                    if constexpr (std::is_trivially_destructible_v<T>) {
                        CtlInstanceFreeTrivial(msg->instance);
                    } else {
                        T* t = reinterpret_cast<T*>(*msg->instance);
                        t->~T();
                        MemFree(t);
                        *msg->instance = 0;
                    }
                }
                break;
            case FR_MSG_MEASURE: {
                uint32_t r = FrDefProc(msg, w, l);
                if constexpr (requires(T & x) { x.OnSystem(msg, w, l); })
                    CtlInstanceGet<T>(msg)->OnSystem(msg, w, l);
                return r;
            }
            default:
                if (msg->msgId >= FR_MSG_CLASS_FIRST) {
                    if (msg->instance)
                        ASSERTMSG(*msg->instance != 0,
                                  "CtlInstance: class message without an instance");
                    if constexpr (requires(T & x) { x.OnClassMsg(msg, w, l); }) {
                        if (msg->instance) CtlInstanceGet<T>(msg)->OnClassMsg(msg, w, l);
                    }
                } else {
                    if constexpr (requires(T & x) { x.OnSystem(msg, w, l); })
                        CtlInstanceGet<T>(msg)->OnSystem(msg, w, l);
                }
                break;
        }
        return FrDefProc(msg, w, l);
    }
};

// ---- Shared methods ------------------------------------------------------------------

// Message 4: makes the frame a top-level window.
void CtlClassInfoTopLevel(FrameClassInfo* info);
// Message 46: answers with the offered maximum.
void CtlMeasureKeepProposed(const FrameMeasureMsg* m);
// Message 46: answers with what the child with child id 0 measures.
void CtlMeasureAsChild0(FrameId frame, const FrameMeasureMsg* m);
// Notification 6 (activated) to the parent.
uint32_t CtlObjNotifyActivate(FrameId frame);
// Repaints the object's frame at the next content pass.
void CtlObjInvalidate(FrameId frame);

// Class-message senders.
uint32_t CtlSend66(FrameId frame);
uint32_t CtlSend66W(FrameId frame, FrWord value);
uint32_t CtlSend69W(FrameId frame, FrWord value);
uint32_t CtlSend70W(FrameId frame, FrWord value);
uint32_t CtlSend77W(FrameId frame, FrWord value);
