/*
 * Routes frame messages to the virtual handlers of a screen object and hands out that object from
 * the message's instance slot. UiCtlInstanceProc stores the object at creation and then sends it
 * messages through UiCtlDispatch, which picks a handler by message id and ends in FrDefProc.
 * Handlers get the raw message words and must cast them themselves. The last two functions fill in
 * the base procedure of classes built on the tip and the toggle button.
 */
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"

#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

uint32_t UiCtlInstance::UiCtlDispatch(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_FRAME_START:
            OnFrameStart(w);
            break;
        case FR_MSG_TIME_TICK:
            OnTimeTick(w);
            break;
        case FR_MSG_PAINT_RECT:
            OnPaintRect(w);
            break;
        case FR_MSG_CHAR:
            OnChar(w);
            break;
        // Answered through word 2: the handler gets l, the address of the veto, instead of w.
        // FR_MSG_GET_MARGINS works the same way.
        case FR_MSG_CLOSE_QUERY:
            OnCloseQuery(l);
            break;
        case FR_MSG_PAINT:
            OnPaint(w);
            break;
        case FR_MSG_CREATE:
            OnCreate(w);
            break;
        // The object is still alive here; UiCtlInstanceProc runs the destructor and frees the
        // memory after this dispatch has returned.
        case FR_MSG_DESTROY:
            OnDestroy();
            break;
        case FR_MSG_ENABLE_CHANGED:
            OnEnableChanged(w);
            break;
        case FR_MSG_GET_MARGINS:
            OnGetMargins(l);
            break;
        case FR_MSG_ACTION_DOWN:
            OnActionDown(w);
            break;
        case FR_MSG_KEY_MAP_CHANGED:
            OnKeyMapChanged();
            break;
        case FR_MSG_LOCALE_CHANGED:
            OnLocaleChanged(w);
            break;
        case FR_MSG_MOUSE_DOWN:
            OnMouseDown(w);
            break;
        case FR_MSG_MOUSE_OVER:
            OnMouseOver(w);
            break;
        case FR_MSG_MOUSE_MOVE:
            OnMouseMove(w);
            break;
        case FR_MSG_MOUSE_UP:
            OnMouseUp(w);
            break;
        case FR_MSG_PLATFORM_EVENT:
            OnPlatformEvent(w);
            break;
        case FR_MSG_CHILD_NOTIFY:
            OnChildNotify(w);
            break;
        case FR_MSG_NOTIFY:
            OnNotify(w, l);
            break;
        case FR_MSG_RECT_CHANGED:
            OnRectChanged(w);
            break;
        case FR_MSG_UPDATE:
            OnUpdate(w);
            break;
        case FR_MSG_RENDER:
            OnRender(w);
            break;
        case FR_MSG_SHOW_CHANGED:
            OnShowChanged(w);
            break;
        case FR_MSG_LAYOUT:
            OnLayout(w);
            break;
        case FR_MSG_MEASURE:
            OnMeasure(w);
            break;
        case FR_MSG_TEXT_DECODED:
            OnTextDecoded(w);
            break;
        case FR_MSG_TIMER:
            OnTimer(w);
            break;
        default:
            // System messages without a handler and every class message.
            break;
    }
    // Not a member access: the handler may have destroyed this instance.
    return FrDefProc(msg, w, l);
}

UiCtlInstance* UiCtlInstanceGet(const FrameMsg* msg) {
    ASSERTMSG(msg->instance != nullptr, "UiCtlInstance: no instance slot");
    ASSERTMSG(*msg->instance != 0, "UiCtlInstance: no instance");
    // The slot holds a pointer stored as UiCtlInstance*, so reading it back as that type is exact;
    // the template version then casts down to the concrete class.
    return reinterpret_cast<UiCtlInstance*>(*msg->instance);
}

void UiCtlTipInherit(FrameClassInfo* info) { *info->baseProc = UiCtlTip; }

void UiCtlToggleBtnInherit(FrameClassInfo* info) { *info->baseProc = UiCtlToggleBtn; }
