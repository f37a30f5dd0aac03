// The vendor panes' answer handling.
#include "Products/Zv/Vn/VnPane.h"

#include "Base/rtl/File.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"

// The waiting flag is both the gate and the record of the answer: a pane sets it when its
// transaction is sent, and the first matching event clears it.
bool VnPaneAnswer(FrameId pane, uint32_t event, const uintptr_t* record, uint32_t kind,
                  bool* waiting, uint32_t boxChild, uint32_t soundFile) {
    // An event of another type leaves the flag set, so the pane goes on waiting for its own
    // answer.
    if (!record || !*waiting || record[0] != kind) return false;
    *waiting = false;
    if (event == CH_EVENT_VENDOR_FAILED) {
        // The old box goes first because the new one takes the same child id.
        if (const FrameId old = FrGetChild(pane, boxChild)) FrDestroy(old);
        const uint32_t text = VnItemResultText(kind, static_cast<uint32_t>(record[1]));
        UiErrorMsgBoxCreate(pane, boxChild, TextEncodeId(text), 0, 0);
    } else {
        char16_t name[4] = {};
        FileMakeName(soundFile, name);
        UiSoundPlay(name, 0);
    }
    return true;
}
