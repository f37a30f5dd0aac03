#pragma once
// Screen classes: the base of every screen, dialog and control of the game
// written as a class with virtual handlers. One instance lives per frame
// handler, from message 9 to message 11; UiCtlDispatch calls the one handler
// that belongs to a frame message and then always passes the message on with
// FrDefProc, so the classes below in the handler stack see it too. Every
// handler of the base does nothing; results go back through the records the
// words point to (margins, sizes, the close veto, the handled flag).
//
//   class DlgHello : public UiCtlInstance {
//   public:
//       void OnCreate(FrWord arg) override { FrSetForm(frameId, u"DlgHello"); }
//   };
//   uint32_t DlgHelloProc(FrameMsg* msg, FrWord w, FrWord l) {
//       switch (msg->msgId) {
//       case FR_MSG_CLASS_QUERY: UiCtlTipInherit(reinterpret_cast<FrameClassInfo*>(w)); break;
//       case 64: UiCtlInstanceGet<DlgHello>(msg)->Wave(); return 0;   // ends here
//       }
//       return UiCtlInstanceProc<DlgHello>(msg, w, l);
//   }
//
// The handler order below is the order of the table of handlers (slots 0 to
// 30): slots 7, 11 and 12 belong to no message and are never called, but
// keep their places. The destructor is not virtual: the class procedure
// knows the concrete class and destroys it itself.

#include <cstdint>
#include <new>
#include <type_traits>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"

class UiCtlInstance {
public:
    // Slot 0 to 30, in this order.
    virtual void OnFrameStart(FrWord w) {}        // 54
    virtual void OnTimeTick(FrWord w) {}          // 55
    virtual void OnPaintRect(FrWord w) {}         // 1
    virtual void OnChar(FrWord w) {}              // 3
    virtual void OnCloseQuery(FrWord veto) {}     // 7: word 2, the veto word
    virtual void OnPaint(FrWord w) {}             // 8
    virtual void OnCreate(FrWord arg) {}          // 9: the address of the create argument
    virtual void OnReserved7() {}                 // no message
    virtual void OnDestroy() {}                   // 11
    virtual void OnEnableChanged(FrWord w) {}     // 12
    virtual void OnGetMargins(FrWord rect) {}     // 13: word 2, FrameRect to fill
    virtual void OnReserved11(FrWord w) {}        // no message
    virtual void OnReserved12(FrWord w) {}        // no message
    virtual void OnActionDown(FrWord w) {}        // 24
    virtual void OnKeyMapChanged() {}             // 57
    virtual void OnLocaleChanged(FrWord w) {}     // 58
    virtual void OnMouseDown(FrWord w) {}         // 28
    virtual void OnMouseOver(FrWord w) {}         // 29
    virtual void OnMouseMove(FrWord w) {}         // 36
    virtual void OnMouseUp(FrWord w) {}           // 38
    virtual void OnPlatformEvent(FrWord w) {}     // 60
    virtual void OnChildNotify(FrWord w) {}       // 40
    virtual void OnNotify(FrWord w, FrWord l) {}  // 41
    virtual void OnRectChanged(FrWord w) {}       // 42
    virtual void OnUpdate(FrWord w) {}            // 61
    virtual void OnRender(FrWord w) {}            // 43
    virtual void OnShowChanged(FrWord w) {}       // 44
    virtual void OnLayout(FrWord w) {}            // 45
    virtual void OnMeasure(FrWord w) {}           // 46
    virtual void OnTextDecoded(FrWord w) {}       // 48
    virtual void OnTimer(FrWord w) {}             // 49: the timer id

    // Calls the handler of the message (if any), then FrDefProc with the same
    // record and words; returns what FrDefProc returned. The instance may be
    // gone when the handler returns (a handler may destroy its frame), so
    // nothing of it is touched afterwards.
    uint32_t UiCtlDispatch(FrameMsg* msg, FrWord w, FrWord l);

    // The frame served: 0 while the class's constructor runs, then the frame's id.
    FrameId frameId = 0;
};

// The instance in the message's handler instance slot; fatal without one.
UiCtlInstance* UiCtlInstanceGet(const FrameMsg* msg);
template <class T>
T* UiCtlInstanceGet(const FrameMsg* msg) {
    return static_cast<T*>(UiCtlInstanceGet(msg));
}

// The part of a class T's frame procedure after its own switch: creates T on
// message 9, dispatches every message that finds an instance, and destroys T
// after message 11 has been dispatched. A class without messages of its own
// can be given to FrCreate as UiCtlInstanceProc<T>. Messages that come before
// any instance (4, 5 and 6) end here without going on.
template <class T>
uint32_t UiCtlInstanceProc(FrameMsg* msg, FrWord w, FrWord l) {
    static_assert(std::is_base_of_v<UiCtlInstance, T>, "T must derive from UiCtlInstance");
    if (msg->msgId == FR_MSG_CREATE) {
        ASSERTMSG(msg->instance != nullptr, "UiCtlInstance: no instance slot");
        ASSERTMSG(*msg->instance == 0, "UiCtlInstance: instance already present");
        void* memory = MemAlloc(sizeof(T), 0, __FILE__, __LINE__);
        T* t = new (memory) T;
        *msg->instance = reinterpret_cast<uintptr_t>(static_cast<UiCtlInstance*>(t));
        t->frameId = msg->frameId;
    }
    uint32_t result = 0;
    if (msg->instance && *msg->instance) result = UiCtlInstanceGet(msg)->UiCtlDispatch(msg, w, l);
    if (msg->msgId == FR_MSG_DESTROY) {
        T* t = UiCtlInstanceGet<T>(msg);
        t->~T();
        MemFree(t);
        *msg->instance = 0;
    }
    return result;
}

// Class-query handlers (message 4) of classes that derive from a shared
// control: they name the control's procedure as the base.
void UiCtlTipInherit(FrameClassInfo* info);
void UiCtlToggleBtnInherit(FrameClassInfo* info);
