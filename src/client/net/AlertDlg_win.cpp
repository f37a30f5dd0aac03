// The dialog window on Windows: a window of the program's dialog class whose
// paints, events and idle flushes go to the owning dialog.
// windows.h renames DrawText and CreateFont, as it does where COsWindow is defined.
#include <windows.h>

#include "client/net/AlertDlg.h"
#include "client/core/WebPage.h"
#include "platform/OsWindow.h"

// Binds the OS window's callbacks to the dialog. The owner pointer is borrowed and nothing here
// deletes it, so the dialog must stay alive for as long as the window can call back.
struct AlertWnd final : public COsWindow {
    AlertWnd(AlertDlg* owner_, const char* title, uint32_t width, uint32_t height, uint32_t sysMenu)
        : COsWindow(title, width, height, sysMenu), owner(owner_) {}
    void Flush() override { owner->Flush(); }
    void OnEvent(const OsInputEvent& event) override { owner->OnEvent(event); }
    void Draw(uint8_t* pixels, uint32_t width) override { owner->Draw(pixels, width); }
    AlertDlg* owner;
};

AlertWnd* AlertWndCreate(AlertDlg* owner, const char* title, uint32_t width, uint32_t height,
                         uint32_t sysMenu) {
    return new AlertWnd(owner, title, width, height, sysMenu);
}

void AlertWndDestroy(AlertWnd* w) { delete w; }

uint32_t AlertWndCreateFont(AlertWnd* w, int32_t height, uint32_t bold, uint32_t underline) {
    return w->CreateFont(height, bold, underline);
}

void AlertWndDrawText(AlertWnd* w, uint32_t font, uint32_t color, const AlertRect& rect,
                      uint32_t flags, const char* text, const char** next) {
    // Splits the colour from its low byte up and drops the alpha: 0xFF003399 becomes 0x99, 0x33,
    // 0x00. Translucency in a text colour therefore has no effect here.
    const uint8_t bgr[3] = {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                            static_cast<uint8_t>(color >> 16)};
    // The order left, top, right, bottom must match what the OS layer's DrawText reads from the
    // plain array.
    const int32_t r[4] = {rect.left, rect.top, rect.right, rect.bottom};
    w->DrawText(font, bgr, r, flags, text, next);
}

uint32_t AlertWndFontHeight(AlertWnd* w, uint32_t font) { return w->GetFontHeight(font); }
uint32_t AlertWndLineGap(AlertWnd* w, uint32_t font) { return w->GetLineGap(font); }
int32_t AlertWndTextWidth(AlertWnd* w, uint32_t font, const char* text) {
    return w->GetTextWidth(font, text);
}
void AlertWndRepaint(AlertWnd* w) { w->Repaint(); }
void AlertWndSetTimer(AlertWnd* w, uint32_t ms) { w->SetTimer(ms); }
void AlertWndKillTimer(AlertWnd* w) { w->KillTimer(); }
void AlertWndClose(AlertWnd* w) { w->Close(); }
// Null is accepted, but any other pointer is dereferenced, so it must not have been destroyed yet.
// The host build instead searches its window list first.
bool AlertWndExists(AlertWnd* w) { return w != nullptr && w->Handle() != 0; }
uintptr_t AlertWndHandle(AlertWnd* w) { return w->Handle(); }
// The pump takes no window, so a modal loop must also test its own dialog to learn whether that
// one has closed.
bool AlertWndPump(bool wait) { return OsWindowPump(wait); }
void AlertWndMinimizeWindow(uintptr_t window) { OsWindowMinimize(window); }
void AlertWndGetLanguage(uint32_t* codePageIndex, uint32_t* userLanguage) {
    *codePageIndex = OsGetCodePageIndex();
    *userLanguage = OsGetUserLanguage();
}
