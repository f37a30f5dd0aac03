// The dialog frame's view of the preferences, in a file of its own: the
// preference header and the frame rectangle header both define a
// FramePlacement record, so no file can include both.

#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/core/PrApi.h"

uint32_t UiCtlDlgCloseActionOff() {
    return PrIsLoaded() && PrGetFlag(UI_PREF_NO_CLOSE_ACTION) != 0 ? 1 : 0;
}
