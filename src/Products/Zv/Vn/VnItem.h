#pragma once
// The vendor panes' list entry: an item's icon, name, optional description
// and a selection highlight. The panes derive their entries (price, quantity)
// from CVnItem; the base keeps the item, the texts, the tip and the mouse.
#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"

// Entry styles: the large detail entry of one selected item; the entry applies its form.
constexpr uint32_t VN_ITEM_STYLE_DETAIL = 1024;
constexpr uint32_t VN_ITEM_STYLE_FORM = 2048;
constexpr float VN_ITEM_ROW_HEIGHT = 40.0f;  // a row without a form

enum : uint32_t {
    VN_ITEM_CHILD_IMAGE = 0,
    VN_ITEM_CHILD_SELECTION = 1,
    VN_ITEM_CHILD_DESC = 2,
    VN_ITEM_CHILD_NAME = 3,
};

// Class messages of every entry.
enum : uint32_t {
    VN_ITEM_UNSELECT = 64,
    VN_ITEM_SELECT = 65,
    VN_ITEM_FORGET = 66,        // item id 0, no redraw
    VN_ITEM_GET_ITEM = 67,      // word 1: uint32_t* item id
    VN_ITEM_GET_ITEM_B = 68,    // word 1: uint32_t* item id
    VN_ITEM_SET_ITEM = 69,      // word 1: const uint32_t* item id
    VN_ITEM_SET_QUANTITY = 70,  // word 1: the displayed quantity (0: the item's own)
};

// Notifications to the parent: a press (the selecting lists select on it), a double click.
enum : uint32_t {
    VN_ITEM_NOTIFY_PRESS = 7,
    VN_ITEM_NOTIFY_DOUBLE = 8,
};

// The icon's display flags: 2; 66 for an equipped or used item of flag 4; +128 when its word 17 is
// set.
uint32_t VnItemIconState(uint32_t itemId);

class CVnItem : public UiCtlInstance {
public:
    uint32_t itemId = 0;
    uint32_t quantity = 0;

    virtual ~CVnItem() = default;  // slot 0: the deleting destructor
    // Slot 1: may change the name flags; slot 2: redraws (changed: a new item); slot 3: the tip.
    virtual void GetTextFlags(uint32_t* flags) {}
    virtual void Refresh(bool changed);
    virtual void SetTip();

    bool Detail() const;
    void OnCreate(FrWord arg) override;
    void OnMouseDown(FrWord w) override;
    void OnMouseOver(FrWord w) override;
    void OnRectChanged(FrWord w) override;
    // Without a layout form (style 2048 unset) an entry is a row of its own
    // height: the icon square at the left, the name beside it, the extras right.
    void OnMeasure(FrWord w) override;
    void OnLayout(FrWord w) override;
    // The entry's own messages; true when handled (the result in *result).
    virtual bool Message(uint32_t msgId, FrWord w, uint32_t* result);

protected:
    // Extra children of a derived entry, created before the form is applied.
    virtual void CreateChildren() {}
    virtual const char16_t* Form() const;
    // Places the extra children at the right end of a row (x from, width, height).
    virtual void LayoutExtras(float x, float width, float height) {}
    void RefreshIcon();
};

// The frame procedure of an entry class T (CVnItem or derived).
template <class T>
uint32_t VnItemProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance && msg->msgId != FR_MSG_CREATE) {
        T* self = UiCtlInstanceGet<T>(msg);
        uint32_t result = 0;
        if (self->Message(msg->msgId, w, &result)) return result;
    }
    return UiCtlInstanceProc<T>(msg, w, l);
}

uint32_t VnItem(FrameMsg* msg, FrWord w, FrWord l);
