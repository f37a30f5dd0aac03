// Buttons, the button row and the chat line of the template dialogs.
#include "Products/Zv/Inv/TemplatesDialog.h"

#include <algorithm>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/CommCli.h"

namespace {

// Creates and arranges the buttons of the template dialogs and posts their chat lines. The
// functions keep no state: a dialog passes in its frame and the rectangle still free, which the
// button row shortens.
constexpr float kTmplDlgButtonWidth = 100.0f, kTmplDlgButtonGap = 4.0f;

}  // namespace

FrameId TemplatesDlgButton(FrameId parent, uint32_t childId, uint32_t text, uint32_t style) {
    const FrameId b = FrCreate(parent, style, childId, UiCtlBtn, 0, nullptr);
    CtlBtnSetText(b, TextEncodeId(text));
    return b;
}

void TemplatesDlgButtonRow(FrameId parent, FrameRect* r, std::initializer_list<uint32_t> right,
                           std::initializer_list<uint32_t> left) {
    FrameRect row = *r;
    float height = 0;
    MarginsConstraint c{MARGINS_MIN_WIDTH, kTmplDlgButtonWidth, 0, 0, 0, 0, 0};
    auto place = [&](uint32_t id, uint32_t side) {
        const FrameId b = FrGetChild(parent, id);
        // A missing or hidden button takes neither width nor gap, so the others close up.
        if (!b || !FrIsShown(b)) return;
        MarginsPlace(b, MARGINS_TOP | side | MARGINS_CONSUME_WIDTH, &row, &c);
        height = std::max(height, c.outHeight);
        // With the right edge at 400 and buttons 100 wide, the second right button ends at 296.
        MarginsInset(side, &row, std::min(kTmplDlgButtonGap, row.right - row.left));
    };
    // The right side is served first and so has first claim on a narrow row.
    for (uint32_t id : right) place(id, MARGINS_RIGHT);
    for (uint32_t id : left) place(id, MARGINS_LEFT);
    // The tallest button sets the height taken; with none shown, r stays as it was.
    MarginsInset(MARGINS_TOP, r, std::min(height, r->top - r->bottom));
}

void TemplatesDlgChat(EncodedText text) { CommCliPostMessage(TEMPLATES_CHAT_CHANNEL, text); }

void TemplatesDlgFolderButton(FrameId button, uint32_t folderSelected, uint32_t folderId) {
    FrShow(button, folderSelected);
    if (folderSelected)
        CtlBtnSetText(button,
                      TextEncodeId(folderId ? TEMPLATES_TEXT_FOLDER : TEMPLATES_TEXT_PARENT));
}
