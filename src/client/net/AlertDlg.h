#pragma once
// A small toolkit for the program's own dialog windows (alerts, questions and
// the download front end's windows) that work without the graphics engine:
// a window whose client area is a 24-bit pixel buffer that the dialog paints
// itself with alpha-blended rectangles, bevelled panels and text in the
// window's fonts, and controls that take focus, hover, press and send
// commands.
//
//   class CMyDlg : public AlertDlg { void OnCommand(uint32_t id) override; };
//   CMyDlg dlg("Zarvane", 600, 200, 0);
//   AlertCtl* controls[] = {new AlertCtlBox(0, {0, 0, 600, 200}, 0xFFECE9D8), nullptr};
//   dlg.AddControls(controls);             // the dialog owns them from now on
//   while (!done && AlertWndPump(true)) {} // the modal loop
//
// The window itself is the platform's (AlertDlg_win.cpp wraps the dialog
// window class of the OS layer; AlertDlg_host.cpp is an in-memory stand-in
// that keeps the pixels and records the text for tests).

#include <cstdint>
#include <vector>

#include "platform/OsInput.h"

struct AlertRect {
    int32_t left, top, right, bottom;
};

// Control flag bits.
enum : uint32_t {
    ALERT_CTL_DEFAULTABLE = 0x01,  // may take the default highlight
    ALERT_CTL_DEFAULT = 0x04,      // the dialog's default button
    ALERT_CTL_HOVERS = 0x08,       // reacts to hovering
    ALERT_CTL_FOCUSABLE = 0x10,
    ALERT_CTL_HIGHLIGHT = 0x20,  // default-highlighted
    ALERT_CTL_PRESSED = 0x40,
    ALERT_CTL_FOCUSED = 0x80,
    ALERT_CTL_HOVERED = 0x100,
};

// Text flags (a word of their own): the low five bits align (OS_TEXT_*), the
// others choose the font.
enum : uint32_t {
    ALERT_TEXT_CENTER = 1,
    ALERT_TEXT_RIGHT = 2,
    ALERT_TEXT_VCENTER = 4,
    ALERT_TEXT_BOTTOM = 8,
    ALERT_TEXT_WRAP = 16,
    ALERT_TEXT_BOLD = 0x20,
    ALERT_TEXT_UNDERLINE = 0x40,
    ALERT_TEXT_18 = 0x80,
    ALERT_TEXT_22 = 0x100,
};

// Channel blend of a colour's alpha A over a destination byte.
inline uint8_t AlertBlendChannel(uint32_t dst, uint32_t src, uint32_t alpha) {
    return static_cast<uint8_t>((dst * (255 - alpha) + src * alpha + 128) / 255);
}

// The font index (of the dialog's nine) that text flags choose: heights 15,
// 18, 22 in the styles plain, bold, underlined.
uint32_t AlertFontIndex(uint32_t textFlags);

class AlertDlg;

class AlertCtl {
public:
    AlertCtl(uint32_t id, const AlertRect& rect, uint32_t flags, const void* data, uint32_t size);
    virtual ~AlertCtl() = default;
    AlertCtl(const AlertCtl&) = delete;
    AlertCtl& operator=(const AlertCtl&) = delete;
    virtual void Draw(AlertDlg& dlg) = 0;

    void SetData(const void* data, uint32_t size);
    const char* Text() const;  // the data block as text ("" when empty)
    uint32_t Value() const;    // the data block as a u32 (0 when shorter)

    std::vector<uint8_t> data;
    uint32_t flags;
    uint32_t id;
    int32_t left, top, right, bottom, width, height;
};

class AlertCtlButton : public AlertCtl {
public:
    AlertCtlButton(uint32_t id, const AlertRect& rect, uint32_t face, uint32_t textColor,
                   uint32_t extraFlags, const char* text);
    void Draw(AlertDlg& dlg) override;

protected:
    AlertCtlButton(uint32_t id, const AlertRect& rect, uint32_t face, uint32_t textColor,
                   uint32_t flags, const char* text, bool);
    uint32_t m_face, m_text;
};

class AlertCtlBox : public AlertCtl {
public:
    AlertCtlBox(uint32_t id, const AlertRect& rect, uint32_t color);
    void Draw(AlertDlg& dlg) override;

private:
    uint32_t m_color;
};

class AlertCtlLink : public AlertCtl {
public:
    AlertCtlLink(uint32_t id, const AlertRect& rect, uint32_t color, uint32_t hoverColor,
                 uint32_t textFlags, const char* text);
    void Draw(AlertDlg& dlg) override;

private:
    uint32_t m_color, m_hover, m_textFlags;
};

class AlertCtlText : public AlertCtl {
public:
    AlertCtlText(uint32_t id, const AlertRect& rect, uint32_t color, uint32_t textFlags,
                 const char* text);
    void Draw(AlertDlg& dlg) override;

private:
    uint32_t m_color, m_textFlags;
};

struct AlertWnd;

class AlertDlg {
public:
    // Creates the window and its nine fonts; the dialog starts dirty.
    AlertDlg(const char* title, uint32_t width, uint32_t height, uint32_t sysMenu);
    virtual ~AlertDlg();
    AlertDlg(const AlertDlg&) = delete;
    AlertDlg& operator=(const AlertDlg&) = delete;

    // Repaints the window now when dirty, then clears the flag.
    virtual void Flush();
    virtual void OnEvent(const OsInputEvent& event);
    // Sets the pixel target, draws every control, drops the target.
    virtual void Draw(uint8_t* pixels, uint32_t stride);
    virtual void OnCommand(uint32_t id) {}

    // Appends a null-terminated list (the dialog owns the controls), then
    // keeps the focused control or focuses the first focusable one.
    void AddControls(AlertCtl* const* controls);
    void ClearControls();
    // The first control with (flags & mask) == value; a value outside the mask is fatal.
    AlertCtl* FindControl(uint32_t mask, uint32_t value);
    // The topmost control containing the point, or null.
    AlertCtl* HitTest(int32_t x, int32_t y);
    AlertCtl* Control(uint32_t index) { return m_controls[index]; }
    uint32_t ControlCount() const { return static_cast<uint32_t>(m_controls.size()); }
    void MarkDirty() { m_dirty = true; }
    bool IsDirty() const { return m_dirty; }
    // Moves the focus (or, with move false, settles it where it is).
    void MoveFocus(bool move, bool backwards);

    // ---- Painting (only while a pixel target is set)
    // Blends colour over the rectangle, clipped to the buffer.
    void FillRect(const AlertRect& rect, uint32_t color);
    // A 1-pixel (or wider) outline.
    void FrameRect(const AlertRect& rect, uint32_t color, int32_t thickness);
    // The bevelled panel: top-left edges of width a in face + d1, bottom-right
    // edges of width b in face + d2 (their outermost line halved), the inside
    // in the face colour; all with the face's alpha.
    void Bevel(const AlertRect& rect, uint32_t face, int32_t a, int32_t b, int32_t d1, int32_t d2);
    // Every second pixel of the rectangle's outline in black.
    void DottedFrame(const AlertRect& rect);
    // Text in the font that the flags choose; wrapping text goes on over
    // further lines down to the rectangle's bottom.
    void DrawText(const AlertRect& rect, uint32_t color, uint32_t textFlags, const char* text);
    int32_t TextWidth(uint32_t textFlags, const char* text);
    uint32_t FontHeight(uint32_t textFlags);
    uint8_t* PixelAt(int32_t x, int32_t y);  // null outside the buffer
    bool HasTarget() const { return m_pixels != nullptr; }
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }

    AlertWnd* Window() { return m_wnd; }
    // Whether the window still exists.
    bool HasWindow() const;

protected:
    void Activate(AlertCtl* control);

private:
    AlertWnd* m_wnd;
    uint8_t* m_pixels = nullptr;
    uint32_t m_stride = 0;
    uint32_t m_width, m_height;
    uint32_t m_fonts[9];
    std::vector<AlertCtl*> m_controls;
    bool m_dirty = true;
    bool m_timer = false;
};

// ---- The window, per platform -------------------------------------------------
AlertWnd* AlertWndCreate(AlertDlg* owner, const char* title, uint32_t width, uint32_t height,
                         uint32_t sysMenu);
void AlertWndDestroy(AlertWnd* wnd);
uint32_t AlertWndCreateFont(AlertWnd* wnd, int32_t height, uint32_t bold, uint32_t underline);
// One line of text (while painting); *next gets the start of the next line.
void AlertWndDrawText(AlertWnd* wnd, uint32_t font, uint32_t color, const AlertRect& rect,
                      uint32_t flags, const char* text, const char** next);
uint32_t AlertWndFontHeight(AlertWnd* wnd, uint32_t font);
uint32_t AlertWndLineGap(AlertWnd* wnd, uint32_t font);
int32_t AlertWndTextWidth(AlertWnd* wnd, uint32_t font, const char* text);
void AlertWndRepaint(AlertWnd* wnd);
void AlertWndSetTimer(AlertWnd* wnd, uint32_t ms);
void AlertWndKillTimer(AlertWnd* wnd);
void AlertWndClose(AlertWnd* wnd);
bool AlertWndExists(AlertWnd* wnd);
uintptr_t AlertWndHandle(AlertWnd* wnd);
// One pass of the dialogs' message pump; false when no dialog window is left.
bool AlertWndPump(bool wait);
// Minimises another window of the program (the game window) when it exists.
void AlertWndMinimizeWindow(uintptr_t window);
// The system's code page index and user language (0 when unknown).
void AlertWndGetLanguage(uint32_t* codePageIndex, uint32_t* userLanguage);
