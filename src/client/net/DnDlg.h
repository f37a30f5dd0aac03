#pragma once
// The download front end's windows (error, archive repair, disc install and
// the disc prompt) on the program's own dialog toolkit, with the larger set
// of controls they draw: stripes, images, sweeps, bars, percentages, frames,
// texts and buttons. Every download dialog is 512 x 360, titled "Zarvane",
// and starts with the striped background and the logo.

#include <cstdint>

#include "client/net/AlertDlg.h"

class DnDlg : public AlertDlg {
public:
    DnDlg(const char* title, uint32_t width, uint32_t height, uint32_t sysMenu)
        : AlertDlg(title, width, height, sysMenu) {}
    // A device arrived (a disc was inserted).
    virtual void OnNotify() {}
    void OnEvent(const OsInputEvent& event) override;

    void AddControls(AlertCtl* const* controls) { AlertDlg::AddControls(controls); }
    // Replaces the data block of the control with that id (fatal when none); marks dirty.
    void SetControlData(uint32_t id, const void* data, uint32_t size);
    void SetControlText(uint32_t id, const char* text);
    void SetControlValue(uint32_t id, uint32_t value) { SetControlData(id, &value, 4); }
};

// Colours of the download dialogs (0xAARRGGBB).
enum : uint32_t {
    DN_COLOR_STRIPE_A = 0xFF737373u,
    DN_COLOR_STRIPE_B = 0xFF7D7D7Du,
    DN_COLOR_DARK = 0xFF464646u,
    DN_COLOR_LIGHT = 0xFFE0E0E0u,
    DN_COLOR_FACE = 0xFFD4D0C8u,
    DN_COLOR_PANEL = 0xF0804040u,
    DN_COLOR_BLACK = 0xFF000000u,
    DN_COLOR_WHITE = 0xFFFFFFFFu,
};

// Embedded images: DXT1 blocks (8 bytes a 4 x 4 block) in packed form.
struct DnImage {
    uint32_t width, height;
    uint32_t packedSize;
    const uint8_t* packed;
    uint32_t unpackedSize;
};
enum : uint32_t {
    DN_IMAGE_BANNER = 0,     // 512 x 84
    DN_IMAGE_PATH_ICON = 1,  // 16 x 16
    DN_IMAGE_LOGO = 2,       // 460 x 136
    DN_IMAGE_LOGO_FULL = 3,  // 512 x 360
    DN_IMAGE_EMBLEM = 4,     // 80 x 64
};
const DnImage& DnImageGet(uint32_t image);

// ---- Controls (id first, rectangle second; id 0 sends no commands)
class DnCtlButton : public AlertCtlButton {
public:
    DnCtlButton(uint32_t id, const AlertRect& rect, uint32_t face, uint32_t textColor,
                uint32_t extraFlags, const char* text)
        : AlertCtlButton(id, rect, face, textColor, extraFlags | 0x11, text, true) {}
};

class DnCtlBox : public AlertCtlBox {
public:
    using AlertCtlBox::AlertCtlBox;
};

class DnCtlFrame : public AlertCtl {
public:
    DnCtlFrame(uint32_t id, const AlertRect& rect, uint32_t color);
    void Draw(AlertDlg& dlg) override;

private:
    uint32_t m_color;
};

// A moving shine over what lies below, at the position its value names.
class DnCtlSweep : public AlertCtl {
public:
    DnCtlSweep(uint32_t id, const AlertRect& rect, uint32_t highlight, uint32_t lower,
               uint32_t base);
    void Draw(AlertDlg& dlg) override;

private:
    uint32_t m_highlight, m_lower, m_base;
};

// An image tiled over the rectangle in whole 4 x 4 blocks.
class DnCtlImage : public AlertCtl {
public:
    DnCtlImage(uint32_t id, const AlertRect& rect, const DnImage& image);
    void Draw(AlertDlg& dlg) override;

protected:
    // The ARGB pixel of the image at (x, y); alpha 0 = transparent.
    uint32_t Pixel(uint32_t x, uint32_t y) const;
    template <class F>
    void ForEachPixel(AlertDlg& dlg, F f);
    std::vector<uint32_t> m_argb;
    uint32_t m_imageWidth = 0, m_imageHeight = 0;
};

// As DnCtlImage, but each pixel multiplies what lies below.
class DnCtlShadeImage : public DnCtlImage {
public:
    using DnCtlImage::DnCtlImage;
    void Draw(AlertDlg& dlg) override;
};

class DnCtlStripes : public AlertCtl {
public:
    DnCtlStripes(uint32_t id, const AlertRect& rect, uint32_t count, const uint32_t* colors);
    void Draw(AlertDlg& dlg) override;

private:
    std::vector<uint32_t> m_colors;
};

// The left part filled in proportion to value / 4096.
class DnCtlBar : public AlertCtl {
public:
    DnCtlBar(uint32_t id, const AlertRect& rect, uint32_t color, uint32_t value);
    void Draw(AlertDlg& dlg) override;

private:
    uint32_t m_color;
};

// Outline, fill to the value in per cent, and "N%" centred over it.
class DnCtlPercent : public AlertCtl {
public:
    DnCtlPercent(uint32_t id, const AlertRect& rect, uint32_t color, uint32_t textColor,
                 uint32_t value);
    void Draw(AlertDlg& dlg) override;

private:
    uint32_t m_color, m_text;
};

class DnCtlText : public AlertCtlText {
public:
    using AlertCtlText::AlertCtlText;
};

class DnCtlLinkButton : public AlertCtl {
public:
    DnCtlLinkButton(uint32_t id, const AlertRect& rect, uint32_t color, uint32_t focusColor,
                    uint32_t textFlags, uint32_t extraFlags, const char* text);
    void Draw(AlertDlg& dlg) override;

private:
    uint32_t m_color, m_focus, m_textFlags;
};

// ---- Dialogs
// A download dialog: its window and fonts (the caller owns and deletes it).
DnDlg* DnDlgCreate(const char* title, uint32_t width, uint32_t height, uint32_t sysMenu);
// Where the logo goes: its image centred on (28, 50)-(488, 186) and kept
// inside the 512 x 360 window. The full-window logo serves code page index 3
// with user language 6.
AlertRect DnDlgLogoRect(uint32_t width, uint32_t height);
bool DnDlgUsesFullLogo(uint32_t codePageIndex, uint32_t userLanguage);
// Appends the striped background over the window and the logo.
void DnDlgAddBackground(DnDlg* dlg);

// The built-in text of a row (the program's table, else its default).
const char* DnDlgText(uint32_t row);

// Shows the error dialog and returns when "OK" was pressed or every window is gone.
void DnShowError(const char* text);

// The archive repair window (text and bar 0..4096).
DnDlg* DnRepairDlgCreate();
// The disc install window (percentage, control 2).
DnDlg* DnDiscDlgCreate();
void DnDiscDlgBuild(DnDlg* dlg);
// Shows the prompt for a disc over the install page; true to try again (OK
// pressed or a device arrived), false when the window was closed.
bool DnDiscPrompt(DnDlg* dlg, uint32_t disc);

// The install-location choice: the installed path (shown in 8 bits), no-run
// hides the "run" choice, cafe shows the cafe heading and "patch" in its
// place. Modal; 0 run or patch, 1 reinstall, 2 uninstall, 3 window closed.
uint32_t DnShowInstallChoice(const char16_t* installedPath, bool noRun, uint32_t cafe);
