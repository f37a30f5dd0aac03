#pragma once
// The program's own simple windows (alerts, the download splash and progress
// windows, the crash dialog's parent): plain windows of the class
// "Halvoric_Dialog_Class" that their owner draws into a 24-bit pixel buffer
// with GDI text on top, run by their own message pump. Windows builds only.

#include <cstdint>

struct OsInputEvent;

// The event kind of a window timer's expiry.
constexpr uint32_t kOsWindowTimerEvent = 27;

// DrawText flags.
enum : uint32_t {
    OS_TEXT_CENTER = 1,
    OS_TEXT_RIGHT = 2,
    OS_TEXT_VCENTER = 4,
    OS_TEXT_BOTTOM = 8,
    OS_TEXT_WRAP = 16,
};

class COsWindow {
public:
    // title is 8-bit; the client area is width x height raised to multiples of 4.
    COsWindow(const char* title, uint32_t width, uint32_t height, uint32_t sysMenu);
    ~COsWindow();
    COsWindow(const COsWindow&) = delete;
    COsWindow& operator=(const COsWindow&) = delete;

    // Called by the pump whenever the thread's message queue is empty.
    virtual void Flush() {}
    virtual void OnEvent(const OsInputEvent& event) {}
    // Paints the content: 24 bits a pixel (blue, green, red), rows top-down.
    virtual void Draw(uint8_t* pixels, uint32_t width) {}

    // A font for DrawText; returns its index.
    uint32_t CreateFont(int32_t height, uint32_t bold, uint32_t underline);
    // Draws one line of text (only while painting); *next gets the start of the next line.
    void DrawText(uint32_t font, const uint8_t color[3], const int32_t rect[4], uint32_t flags,
                  const char* text, const char** next);
    uint32_t GetFontHeight(uint32_t font);
    uint32_t GetLineGap(uint32_t font);
    int32_t GetTextWidth(uint32_t font, const char* text);
    void Repaint();
    void SetTimer(uint32_t ms);
    void KillTimer();
    void Close();

    uint32_t Slot() const { return m_slot; }
    // The window handle, 0 once destroyed or never created.
    uintptr_t Handle() const;
    void GetClientSize(uint32_t* width, uint32_t* height) const;

private:
    uint32_t m_slot;
};

// One pass of the dialogs' message pump (see the source for the rules).
bool OsWindowPump(bool wait);
// The most recently created dialog window while it exists, else 0.
uintptr_t OsWindowGetCurrent();
void OsWindowCentre(uintptr_t window);
void OsWindowMinimize(uintptr_t window);
void OsWindowRestore(uintptr_t window);

// The language pair that the line gap and the line breaking follow (code
// page index and user language); start-up sets it once it knows them.
void OsWindowSetLanguage(uint32_t codePageIndex, uint32_t userLanguage);
