// The host build's dialog window: an in-memory pixel buffer, text recorded
// as drawn (fixed metrics: each character half the font height wide), and a
// pump that hands the owner the events a test posted.
#include <algorithm>
#include <cstring>
#include <deque>

#include "client/net/AlertDlg.h"
#include "client/net/AlertDlgHost.h"

// Closing and destroying are separate steps: AlertWndClose only clears exists, while the object,
// its pixels and its texts stay readable until AlertWndDestroy. painting is true only while the
// owner's Draw runs inside AlertWndRepaint.
struct AlertWnd {
    AlertDlg* owner;
    bool exists;
    bool timer;
    uint32_t width, height;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> fontHeights;
    std::vector<AlertHostText> texts;
    bool painting;
    uint32_t paints;
};

namespace {

struct IHost {
    std::vector<AlertWnd*> windows;
    std::deque<std::pair<AlertWnd*, OsInputEvent>> events;
    void (*hook)(void*) = nullptr;
    void* hookContext = nullptr;
};

// A function-local static is built on first use, so callers do not depend on the initialisation
// order of other globals.
IHost& pHost() {
    static IHost host;
    return host;
}

// The pointer is looked up in the list before it is dereferenced, so a window already removed by
// AlertWndDestroy is not read.
bool pLive(AlertWnd* w) {
    const auto& ws = pHost().windows;
    return std::find(ws.begin(), ws.end(), w) != ws.end() && w->exists;
}

int32_t pCharWidth(AlertWnd* w, uint32_t font) {
    return static_cast<int32_t>(AlertWndFontHeight(w, font) / 2);
}

}  // namespace

AlertWnd* AlertWndCreate(AlertDlg* owner, const char* title, uint32_t width, uint32_t height,
                         uint32_t sysMenu) {
    auto* w = new AlertWnd{};
    w->owner = owner;
    w->exists = true;
    // Both sides round up to a multiple of four: 600 stays 600, 601 becomes 604. Rows therefore
    // hold width * 3 bytes with no padding.
    w->width = (width + 3) & ~3u;
    w->height = (height + 3) & ~3u;
    w->pixels.assign(static_cast<size_t>(w->width) * w->height * 3, 0);
    pHost().windows.push_back(w);
    return w;
}

void AlertWndDestroy(AlertWnd* w) {
    IHost& h = pHost();
    h.windows.erase(std::remove(h.windows.begin(), h.windows.end(), w), h.windows.end());
    // Queued events hold raw window pointers, which the pump dereferences, so they must go before
    // the delete.
    h.events.erase(std::remove_if(h.events.begin(), h.events.end(),
                                  [w](const auto& e) { return e.first == w; }),
                   h.events.end());
    delete w;
}

uint32_t AlertWndCreateFont(AlertWnd* w, int32_t height, uint32_t, uint32_t) {
    // The sign of the height is dropped, and the index of the new entry serves as the font number.
    w->fontHeights.push_back(static_cast<uint32_t>(height < 0 ? -height : height));
    return static_cast<uint32_t>(w->fontHeights.size() - 1);
}

uint32_t AlertWndFontHeight(AlertWnd* w, uint32_t font) {
    return font < w->fontHeights.size() ? w->fontHeights[font] : 0;
}

uint32_t AlertWndLineGap(AlertWnd*, uint32_t) { return 0; }

int32_t AlertWndTextWidth(AlertWnd* w, uint32_t font, const char* text) {
    if (!w->painting) return 0;
    return pCharWidth(w, font) * static_cast<int32_t>(std::strlen(text));
}

void AlertWndDrawText(AlertWnd* w, uint32_t font, uint32_t color, const AlertRect& rect,
                      uint32_t flags, const char* text, const char** next) {
    // Set first so that an early return still leaves *next defined, at the start of the text.
    if (next) *next = text;
    if (!w->painting || font >= w->fontHeights.size()) return;
    const char* end = text;
    while (*end && *end != '\n') ++end;
    const char* brk = end;
    int32_t cw = std::max(pCharWidth(w, font), 1);
    // At least one character fits, so wrapping advances even in a very narrow rectangle. With font
    // height 18 a character is 9 wide, and a width of 568 takes 63.
    int32_t fit = std::max((rect.right - rect.left) / cw, 1);
    if ((flags & ALERT_TEXT_WRAP) && end - text > fit) {
        brk = text + fit;
        // Searches backwards for a word boundary. "ab cde" with room for 4 breaks before "c",
        // recording "ab " and leaving "cde". A word with no boundary in reach is cut at the fit.
        for (const char* p = brk; p >= text + 2; --p) {
            if (*p == ' ' || p[-1] == ' ') {
                brk = p;
                break;
            }
        }
    }
    w->texts.push_back({font, color, rect, flags, std::string(text, brk)});
    while (*brk == ' ') ++brk;
    // Only one newline is consumed, so a blank line in the text comes out as an empty line of its
    // own.
    if (*brk == '\n') ++brk;
    if (next) *next = brk;
}

void AlertWndRepaint(AlertWnd* w) {
    // The painting test stops a repaint requested from within Draw from recursing and clearing the
    // texts being recorded.
    if (!w->exists || w->painting) return;
    // The dialog class paints on the button face of the system colours.
    for (size_t i = 0; i < w->pixels.size(); i += 3) {
        w->pixels[i] = 0xC8;
        w->pixels[i + 1] = 0xD0;
        w->pixels[i + 2] = 0xD4;
    }
    w->texts.clear();
    w->painting = true;
    // The second argument is the rounded width in pixels, not a byte count.
    w->owner->Draw(w->pixels.data(), w->width);
    w->painting = false;
    w->paints += 1;
}

void AlertWndSetTimer(AlertWnd* w, uint32_t) { w->timer = true; }
void AlertWndKillTimer(AlertWnd* w) { w->timer = false; }
void AlertWndClose(AlertWnd* w) { w->exists = false; }
bool AlertWndExists(AlertWnd* w) { return w != nullptr && pLive(w); }
uintptr_t AlertWndHandle(AlertWnd* w) { return pLive(w) ? reinterpret_cast<uintptr_t>(w) : 0; }

bool AlertWndPump(bool) {
    IHost& h = pHost();
    auto any = [&] {
        for (AlertWnd* w : h.windows)
            if (w->exists) return true;
        return false;
    };
    if (!any()) return false;
    if (!h.events.empty()) {
        // The event is copied and popped before the handler runs, because the handler may post
        // events or destroy a window and so change the queue.
        auto [w, e] = h.events.front();
        h.events.pop_front();
        if (w->exists) w->owner->OnEvent(e);
        return true;
    }
    if (h.hook) h.hook(h.hookContext);
    // An event posted by the hook is left for the next pass, ahead of any flush.
    if (!h.events.empty()) return true;
    // Iterates over a copy, since a Flush that opens a window would grow the list and invalidate
    // the iterators.
    std::vector<AlertWnd*> live = h.windows;
    for (AlertWnd* w : live)
        if (w->exists) w->owner->Flush();
    // Asked again because the hook or a Flush may have closed the last window.
    return any();
}

// ---- Test access

void AlertHostPost(const OsInputEvent& event) {
    IHost& h = pHost();
    // Searches from the newest window back; with none open the event is dropped.
    for (size_t i = h.windows.size(); i-- > 0;) {
        if (h.windows[i]->exists) {
            h.events.emplace_back(h.windows[i], event);
            return;
        }
    }
}

void AlertHostSetPumpHook(void (*hook)(void*), void* context) {
    pHost().hook = hook;
    pHost().hookContext = context;
}

AlertWnd* AlertHostNewest() {
    IHost& h = pHost();
    for (size_t i = h.windows.size(); i-- > 0;)
        if (h.windows[i]->exists) return h.windows[i];
    return nullptr;
}

const uint8_t* AlertHostPixels(AlertWnd* w, uint32_t* width, uint32_t* height) {
    *width = w->width;
    *height = w->height;
    return w->pixels.data();
}

// The reference is to the live list: the next repaint clears it and destroying the window ends it.
const std::vector<AlertHostText>& AlertHostTexts(AlertWnd* w) { return w->texts; }
bool AlertHostTimerRunning(AlertWnd* w) { return w->timer; }
uint32_t AlertHostPaints(AlertWnd* w) { return w->paints; }
uint32_t AlertHostWindowCount() {
    uint32_t n = 0;
    for (AlertWnd* w : pHost().windows) n += w->exists ? 1 : 0;
    return n;
}
void AlertWndMinimizeWindow(uintptr_t) {}
void AlertWndGetLanguage(uint32_t* codePageIndex, uint32_t* userLanguage) {
    *codePageIndex = 0;
    *userLanguage = 0;
}
