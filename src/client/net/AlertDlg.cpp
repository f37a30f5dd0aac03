/*
 * Runs a small dialog that paints its own controls into a pixel buffer with three bytes per pixel.
 * AlertDlg owns a list of AlertCtl objects: Draw lets each one paint itself through the dialog's
 * fill, bevel and text functions, and OnEvent turns input into changes of the controls' flag bits.
 * Focus, press, hover and highlight live only in those flags, and FindControl looks them up again
 * when needed. Changes set m_dirty, and the repaint waits for Flush. A press becomes an OnCommand
 * call only on release, through Activate.
 */
#include "client/net/AlertDlg.h"

#include <algorithm>
#include <cstring>

#include "Base/rtl/EdAssert.h"

namespace {

constexpr uint32_t kHoverMs = 500;
// In the order of the size part of AlertFontIndex: 0, 1 and 2 select 15, 18 and 22.
constexpr int32_t kFontHeights[3] = {15, 18, 22};

uint32_t pChannel(uint32_t color, uint32_t shift) { return (color >> shift) & 0xFFu; }

// Each channel of the colour moved by delta, clamped to 0..255; alpha kept.
uint32_t pShift(uint32_t color, int32_t delta) {
    uint32_t out = color & 0xFF000000u;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        int32_t c = static_cast<int32_t>(pChannel(color, shift)) + delta;
        // Without the clamp a channel would spill into its neighbour. With delta 64, 240 becomes
        // 304 and is held at 255; with -64, 32 becomes -32 and is held at 0.
        c = std::clamp(c, 0, 255);
        out |= static_cast<uint32_t>(c) << shift;
    }
    return out;
}

// Halves the three colour channels in one shift. The mask drops the bit that falls from each
// channel into the one below: 0x00010000 shifted gives 0x00008000, which would otherwise add 128
// to the middle channel.
uint32_t pHalve(uint32_t color) { return (color & 0xFF000000u) | ((color >> 1) & 0x007F7F7Fu); }

void pBlendPixel(uint8_t* p, uint32_t color, uint32_t alpha) {
    // The lowest colour byte goes to the first byte of the pixel, so memory order is the reverse
    // of the way the colour is written in hex.
    p[0] = AlertBlendChannel(p[0], pChannel(color, 0), alpha);
    p[1] = AlertBlendChannel(p[1], pChannel(color, 8), alpha);
    p[2] = AlertBlendChannel(p[2], pChannel(color, 16), alpha);
}

// The right and bottom edges are outside, so two controls that share an edge never both contain a
// point.
bool pInside(const AlertCtl* c, int32_t x, int32_t y) {
    return x >= c->left && x < c->right && y >= c->top && y < c->bottom;
}

}  // namespace

// Maps text flags to a slot 0..8 of m_fonts. The larger size and the underline win when flags are
// combined: 18 with bold gives 1 * 3 + 1 = 4. The constructor of AlertDlg must create the fonts in
// this order.
uint32_t AlertFontIndex(uint32_t textFlags) {
    uint32_t size = (textFlags & ALERT_TEXT_22) ? 2 : (textFlags & ALERT_TEXT_18) ? 1 : 0;
    uint32_t style = (textFlags & ALERT_TEXT_UNDERLINE) ? 2 : (textFlags & ALERT_TEXT_BOLD) ? 1 : 0;
    return size * 3 + style;
}

// ---- Controls

AlertCtl::AlertCtl(uint32_t id_, const AlertRect& rect, uint32_t flags_, const void* bytes,
                   uint32_t size)
    : flags(flags_),
      id(id_),
      left(rect.left),
      top(rect.top),
      right(rect.right),
      bottom(rect.bottom),
      width(rect.right - rect.left),
      height(rect.bottom - rect.top) {
    SetData(bytes, size);
}

// Keeps a copy, so the caller's bytes may go away afterwards. A null pointer clears the data
// whatever the size says. The bytes must not lie in this control's own data, which assign does not
// allow.
void AlertCtl::SetData(const void* bytes, uint32_t size) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    if (b == nullptr) size = 0;
    data.assign(b, b + size);
}

const char* AlertCtl::Text() const {
    // Only data ending in a zero byte is handed out, so a caller can't run past the end. The
    // pointer holds until the next SetData.
    if (data.empty() || data.back() != 0) return "";
    return reinterpret_cast<const char*>(data.data());
}

uint32_t AlertCtl::Value() const {
    if (data.size() < 4) return 0;
    uint32_t v;
    // Copied instead of cast because the byte buffer is not typed as an integer. Bytes after the
    // fourth are ignored.
    std::memcpy(&v, data.data(), 4);
    return v;
}

namespace {
// Counts the terminator, without which Text() would return an empty string: "OK" gives 3. The text
// must not be null.
uint32_t pTextSize(const char* text) { return static_cast<uint32_t>(std::strlen(text) + 1); }
}  // namespace

// Adds the fixed flags to the caller's extra ones, then delegates to the constructor below.
AlertCtlButton::AlertCtlButton(uint32_t id_, const AlertRect& rect, uint32_t face,
                               uint32_t textColor, uint32_t extraFlags, const char* text)
    : AlertCtlButton(id_, rect, face, textColor, extraFlags | 0x19, text, true) {}

// Takes the flags exactly as given. The unnamed bool serves only to tell this overload from the
// one above.
AlertCtlButton::AlertCtlButton(uint32_t id_, const AlertRect& rect, uint32_t face,
                               uint32_t textColor, uint32_t allFlags, const char* text, bool)
    : AlertCtl(id_, rect, allFlags, text, pTextSize(text)), m_face(face), m_text(textColor) {}

void AlertCtlButton::Draw(AlertDlg& dlg) {
    if (width < 2 || height < 2) return;
    AlertRect panel{left, top, right, bottom};
    bool highlight = (flags & ALERT_CTL_HIGHLIGHT) != 0;
    bool pressed = (flags & ALERT_CTL_PRESSED) != 0;
    if (highlight) {
        dlg.FrameRect(panel, 0xFF000000u, 1);
        // The black frame takes the outermost pixel, so the bevel moves in by one to leave it
        // visible.
        panel = {left + 1, top + 1, right - 1, bottom - 1};
    }
    if (pressed) {
        // A highlighted button gets a thinner pressed edge, so frame and edge together are still 2
        // pixels wide. Both shifts are negative when pressed, which darkens all four sides and
        // makes the button look sunken.
        int32_t edge = highlight ? 1 : 2;
        dlg.Bevel(panel, m_face, edge, edge, -64, -64);
    } else {
        dlg.Bevel(panel, m_face, 1, 2, 64, -64);
    }
    AlertRect textRect{left, top, right, bottom};
    // The text moves one pixel right and down with the pressed face.
    if (pressed) textRect = {left + 1, top + 1, right + 1, bottom + 1};
    dlg.DrawText(textRect, m_text, ALERT_TEXT_CENTER | ALERT_TEXT_VCENTER, Text());
    // The insets take 8 pixels from each dimension, so at least 9 are needed for a frame to
    // remain.
    if ((flags & ALERT_CTL_FOCUSED) && width > 8 && height > 8)
        dlg.DottedFrame({left + 4, top + 4, right - 4, bottom - 4});
}

AlertCtlBox::AlertCtlBox(uint32_t id_, const AlertRect& rect, uint32_t color)
    : AlertCtl(id_, rect, 0, nullptr, 0), m_color(color) {}

void AlertCtlBox::Draw(AlertDlg& dlg) { dlg.FillRect({left, top, right, bottom}, m_color); }

AlertCtlLink::AlertCtlLink(uint32_t id_, const AlertRect& rect, uint32_t color, uint32_t hover,
                           uint32_t textFlags, const char* text)
    : AlertCtl(id_, rect, 0x19, text, pTextSize(text)),
      m_color(color),
      m_hover(hover),
      m_textFlags(textFlags | ALERT_TEXT_UNDERLINE) {}

void AlertCtlLink::Draw(AlertDlg& dlg) {
    uint32_t color = (flags & ALERT_CTL_HOVERED) ? m_hover : m_color;
    dlg.DrawText({left, top, right, bottom}, color, m_textFlags, Text());
    // The focus frame surrounds the text and not the whole control, so its left edge is worked out
    // from the alignment. Centred text 40 wide between 10 and 110 starts at 60 - 20 = 40. The
    // frame is one font height tall.
    if (flags & ALERT_CTL_FOCUSED) {
        int32_t w = dlg.TextWidth(m_textFlags, Text());
        int32_t x = left;
        if (m_textFlags & ALERT_TEXT_RIGHT)
            x = right - w;
        else if (m_textFlags & ALERT_TEXT_CENTER)
            x = (left + right) / 2 - w / 2;
        dlg.DottedFrame({x, top, x + w, top + static_cast<int32_t>(dlg.FontHeight(m_textFlags))});
    }
}

AlertCtlText::AlertCtlText(uint32_t id_, const AlertRect& rect, uint32_t color, uint32_t textFlags,
                           const char* text)
    : AlertCtl(id_, rect, 0, text, pTextSize(text)), m_color(color), m_textFlags(textFlags) {}

void AlertCtlText::Draw(AlertDlg& dlg) {
    dlg.DrawText({left, top, right, bottom}, m_color, m_textFlags, Text());
}

// ---- The dialog

AlertDlg::AlertDlg(const char* title, uint32_t width, uint32_t height, uint32_t sysMenu)
    : m_width((width + 3) & ~3u), m_height((height + 3) & ~3u) {
    // The window gets the size as passed, while m_width and m_height hold it rounded up to a
    // multiple of four: 301 becomes 304. Painting clips to the rounded size, so the buffer given
    // to Draw must cover it.
    m_wnd = AlertWndCreate(this, title, width, height, sysMenu);
    uint32_t i = 0;
    for (int32_t h : kFontHeights) {
        // Plain, bold, underlined for each height, matching the style part of AlertFontIndex.
        m_fonts[i++] = AlertWndCreateFont(m_wnd, -h, 0, 0);
        m_fonts[i++] = AlertWndCreateFont(m_wnd, -h, 1, 0);
        m_fonts[i++] = AlertWndCreateFont(m_wnd, -h, 0, 1);
    }
}

AlertDlg::~AlertDlg() {
    ClearControls();
    AlertWndDestroy(m_wnd);
}

bool AlertDlg::HasWindow() const { return AlertWndExists(m_wnd); }

void AlertDlg::Flush() {
    // Several changes between two calls cost one repaint, and none happens when nothing changed.
    if (!m_dirty) return;
    AlertWndRepaint(m_wnd);
    m_dirty = false;
}

// The target is valid only during this call; setting it back to null makes the painting functions
// assert outside it. Controls are painted in list order, so later ones cover earlier ones.
void AlertDlg::Draw(uint8_t* pixels, uint32_t stride) {
    m_pixels = pixels;
    m_stride = stride;
    for (AlertCtl* c : m_controls) c->Draw(*this);
    m_pixels = nullptr;
}

void AlertDlg::AddControls(AlertCtl* const* controls) {
    // The array ends with a null pointer. The dialog takes ownership and later deletes each
    // control, so they must come from new and be added only once.
    for (; *controls != nullptr; ++controls) m_controls.push_back(*controls);
    // Keeps an existing focus, or gives it to the first focusable control, and sets the highlight
    // again for the longer list.
    MoveFocus(false, false);
    m_dirty = true;
}

// Pointers obtained from FindControl or HitTest are dangling after this.
void AlertDlg::ClearControls() {
    for (AlertCtl* c : m_controls) delete c;
    m_controls.clear();
    m_dirty = true;
}

// Returns the first control whose bits under mask equal value exactly. Passing the same bits for
// both demands that all of them are set; a bit in value but not in mask could never match.
AlertCtl* AlertDlg::FindControl(uint32_t mask, uint32_t value) {
    ASSERTMSG((value & ~mask) == 0, "control search with a value outside its mask");
    for (AlertCtl* c : m_controls)
        if ((c->flags & mask) == value) return c;
    return nullptr;
}

AlertCtl* AlertDlg::HitTest(int32_t x, int32_t y) {
    // Walks backwards so that the control painted last, and so on top, is hit first. Comparing
    // before the decrement lets the unsigned index stop at 0, also for an empty list.
    for (size_t i = m_controls.size(); i-- > 0;)
        if (pInside(m_controls[i], x, y)) return m_controls[i];
    return nullptr;
}

// With move false it keeps the focused control, or picks the first focusable one; with move true
// it steps to the next or previous one, wrapping around. Focus and highlight are first cleared
// everywhere and then set again, so at most one control has each afterwards.
void AlertDlg::MoveFocus(bool move, bool backwards) {
    int32_t focused = -1;
    int32_t count = static_cast<int32_t>(m_controls.size());
    for (int32_t i = 0; i < count; ++i) {
        if (focused < 0 && (m_controls[i]->flags & ALERT_CTL_FOCUSED)) focused = i;
        m_controls[i]->flags &= ~(ALERT_CTL_FOCUSED | ALERT_CTL_HIGHLIGHT);
    }
    auto focusable = [&](int32_t i) { return (m_controls[i]->flags & ALERT_CTL_FOCUSABLE) != 0; };
    int32_t target = -1;
    if (!move) {
        target = focused;
        for (int32_t i = 0; target < 0 && i < count; ++i)
            if (focusable(i)) target = i;
    } else if (count > 0) {
        int32_t step = backwards ? -1 : 1;
        // With nothing focused, the start lies just outside the list, so the first step lands on
        // index 0 going forwards or on the last index going backwards.
        int32_t start = focused >= 0 ? focused : (backwards ? count : -1);
        for (int32_t k = 1; k <= count && target < 0; ++k) {
            // The remainder of a negative number is negative in C++, hence the second one: with 3
            // controls, going back from index 0 gives -1, then 2. As k reaches count, a lone
            // focusable control finds itself again.
            int32_t i = ((start + step * k) % count + count) % count;
            if (focusable(i)) target = i;
        }
    }
    AlertCtl* highlight = nullptr;
    if (target >= 0) {
        m_controls[target]->flags |= ALERT_CTL_FOCUSED;
        if (m_controls[target]->flags & ALERT_CTL_DEFAULTABLE) highlight = m_controls[target];
    }
    // When the focused control can't take the highlight, it falls back to the control marked as
    // default.
    if (highlight == nullptr) highlight = FindControl(ALERT_CTL_DEFAULT, ALERT_CTL_DEFAULT);
    if (highlight != nullptr) highlight->flags |= ALERT_CTL_HIGHLIGHT;
    m_dirty = true;
}

// Fires the command of a pressed control and releases every press; null only releases. A control
// with id 0 sends no command.
void AlertDlg::Activate(AlertCtl* control) {
    if (control != nullptr && (control->flags & ALERT_CTL_PRESSED) && control->id != 0)
        OnCommand(control->id);
    // OnCommand may have replaced the controls, so from here on only the current list is used and
    // the control passed in is not touched.
    for (AlertCtl* c : m_controls) c->flags &= ~ALERT_CTL_PRESSED;
    m_dirty = true;
}

void AlertDlg::OnEvent(const OsInputEvent& e) {
    auto stopHover = [&] {
        if (m_timer) AlertWndKillTimer(m_wnd);
        m_timer = false;
    };
    auto press = [&](AlertCtl* c) {
        if (c == nullptr) return;
        c->flags |= ALERT_CTL_PRESSED;
        m_dirty = true;
    };
    const uint32_t focusedDefaultable = ALERT_CTL_FOCUSED | ALERT_CTL_DEFAULTABLE;
    switch (e.kind) {
        case OS_INPUT_KEY_DOWN:
            switch (e.code) {
                case OS_KEY_ENTER: {
                    stopHover();
                    // Enter prefers the focused control and falls back to the highlighted one,
                    // while Space below acts only on the focused one. Both merely press it; the
                    // command follows on key up.
                    AlertCtl* c = FindControl(focusedDefaultable, focusedDefaultable);
                    if (c == nullptr)
                        c = FindControl(ALERT_CTL_HIGHLIGHT | ALERT_CTL_DEFAULTABLE,
                                        ALERT_CTL_HIGHLIGHT | ALERT_CTL_DEFAULTABLE);
                    press(c);
                    break;
                }
                case OS_KEY_SPACE:
                    stopHover();
                    press(FindControl(focusedDefaultable, focusedDefaultable));
                    break;
                case OS_KEY_TAB:
                case OS_KEY_DOWN:
                case OS_KEY_LEFT:
                case OS_KEY_RIGHT:
                case OS_KEY_UP: {
                    stopHover();
                    // Focus stays put while a control is held down.
                    if (FindControl(ALERT_CTL_PRESSED, ALERT_CTL_PRESSED) != nullptr) break;
                    bool back = e.code == OS_KEY_LEFT || e.code == OS_KEY_UP ||
                                (e.code == OS_KEY_TAB && OsIsShiftDown(OS_KEY_SHIFT));
                    MoveFocus(true, back);
                    break;
                }
                default:
                    break;
            }
            break;
        case OS_INPUT_KEY_UP:
            if (e.code == OS_KEY_ENTER || e.code == OS_KEY_SPACE)
                Activate(FindControl(ALERT_CTL_PRESSED | ALERT_CTL_DEFAULTABLE,
                                     ALERT_CTL_PRESSED | ALERT_CTL_DEFAULTABLE));
            break;
        case OS_INPUT_BUTTON_DOWN:
            stopHover();
            press(HitTest(e.x, e.y));
            break;
        case OS_INPUT_BUTTON_UP: {
            AlertCtl* c = HitTest(e.x, e.y);
            // Releasing anywhere but on the pressed control passes null, which cancels the press
            // without a command.
            Activate(c != nullptr && (c->flags & ALERT_CTL_PRESSED) ? c : nullptr);
            break;
        }
        case OS_INPUT_MOUSE_MOVE: {
            AlertCtl* c = HitTest(e.x, e.y);
            // A control that doesn't react to hovering still hides those beneath it and counts as
            // no target.
            if (c != nullptr && !(c->flags & ALERT_CTL_HOVERS)) c = nullptr;
            AlertCtl* old = FindControl(ALERT_CTL_HOVERED, ALERT_CTL_HOVERED);
            // Movement within the same control ends here, so it does not restart the timer; 500 ms
            // are counted from entering the control.
            if (c == old) break;
            if (old != nullptr) old->flags &= ~ALERT_CTL_HOVERED;
            m_dirty = true;
            if (c != nullptr) {
                c->flags |= ALERT_CTL_HOVERED;
                AlertWndSetTimer(m_wnd, kHoverMs);
                m_timer = true;
            } else {
                stopHover();
            }
            break;
        }
        case OS_INPUT_TIMER: {
            // Stopping the timer first makes it fire once per hover.
            stopHover();
            AlertCtl* c = FindControl(ALERT_CTL_HOVERED, ALERT_CTL_HOVERED);
            if (c == nullptr || (c->flags & ALERT_CTL_FOCUSED)) break;
            // Resting the pointer on a control moves the focus there. The highlight is not
            // recomputed as it is in MoveFocus.
            for (AlertCtl* o : m_controls) o->flags &= ~ALERT_CTL_FOCUSED;
            c->flags |= ALERT_CTL_FOCUSED;
            m_dirty = true;
            break;
        }
        default:
            break;
    }
}

// ---- Painting

uint8_t* AlertDlg::PixelAt(int32_t x, int32_t y) {
    if (m_pixels == nullptr || x < 0 || y < 0 || static_cast<uint32_t>(x) >= m_width ||
        static_cast<uint32_t>(y) >= m_height)
        return nullptr;
    // The stride counts pixels, not bytes: with a stride of 304, the pixel at x 10, y 2 lies at
    // (608 + 10) * 3 = 1854.
    return m_pixels + (static_cast<size_t>(y) * m_stride + static_cast<uint32_t>(x)) * 3;
}

void AlertDlg::FillRect(const AlertRect& r, uint32_t color) {
    ASSERTMSG(m_pixels != nullptr, "drawing without a pixel target");
    uint32_t alpha = color >> 24;
    // Clipping to the dialog first means PixelAt can't return null in the loop. An empty or
    // inverted rectangle paints nothing.
    int32_t l = std::max(r.left, 0), t = std::max(r.top, 0);
    int32_t rr = std::min(r.right, static_cast<int32_t>(m_width));
    int32_t b = std::min(r.bottom, static_cast<int32_t>(m_height));
    for (int32_t y = t; y < b; ++y)
        for (int32_t x = l; x < rr; ++x) pBlendPixel(PixelAt(x, y), color, alpha);
}

// The four strips never overlap, so a translucent colour is blended only once per pixel. For
// height 3 and n 2, the top strip takes rows 0 and 1, the bottom strip row 2, and no side strips
// are left.
void AlertDlg::FrameRect(const AlertRect& r, uint32_t color, int32_t n) {
    FillRect({r.left, r.top, r.right, std::min(r.top + n, r.bottom)}, color);
    FillRect({r.left, std::max(r.bottom - n, r.top + n), r.right, r.bottom}, color);
    int32_t t = r.top + n, b = r.bottom - n;
    if (t >= b) return;
    FillRect({r.left, t, std::min(r.left + n, r.right), b}, color);
    FillRect({std::max(r.right - n, r.left + n), t, r.right, b}, color);
}

void AlertDlg::Bevel(const AlertRect& r, uint32_t face, int32_t a, int32_t b, int32_t d1,
                     int32_t d2) {
    ASSERTMSG(m_pixels != nullptr, "drawing without a pixel target");
    uint32_t alpha = face >> 24;
    // For a face of 0xFFC0C0C0 with shifts 64 and -64, each channel of 192 gives a light edge of
    // 255, a dark one of 128 and an outermost one of 64.
    uint32_t light = pShift(face, d1), dark = pShift(face, d2), darkest = pHalve(dark);
    // The bottom and right edges win the corners they share with the top and left ones.
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            uint8_t* p = PixelAt(x, y);
            // The loops are not clipped, so pixels outside the dialog are skipped here.
            if (p == nullptr) continue;
            uint32_t c = face;
            if (x >= r.right - b || y >= r.bottom - b)
                c = (x == r.right - 1 || y == r.bottom - 1) ? darkest : dark;
            else if (x < r.left + a || y < r.top + a)
                c = light;
            pBlendPixel(p, c, alpha);
        }
    }
}

void AlertDlg::DottedFrame(const AlertRect& r) {
    ASSERTMSG(m_pixels != nullptr, "drawing without a pixel target");
    auto dot = [&](int32_t x, int32_t y) {
        // Paints only where x + y is even, which alternates along every side and carries on evenly
        // around the corners. Corners are visited twice, harmlessly, since black is written and
        // not blended.
        if (((x + y) & 1) != 0) return;
        if (uint8_t* p = PixelAt(x, y)) p[0] = p[1] = p[2] = 0;
    };
    if (r.right <= r.left || r.bottom <= r.top) return;
    for (int32_t x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        dot(x, r.bottom - 1);
    }
    for (int32_t y = r.top; y < r.bottom; ++y) {
        dot(r.left, y);
        dot(r.right - 1, y);
    }
}

uint32_t AlertDlg::FontHeight(uint32_t textFlags) {
    return AlertWndFontHeight(m_wnd, m_fonts[AlertFontIndex(textFlags)]);
}

int32_t AlertDlg::TextWidth(uint32_t textFlags, const char* text) {
    return AlertWndTextWidth(m_wnd, m_fonts[AlertFontIndex(textFlags)], text);
}

void AlertDlg::DrawText(const AlertRect& r, uint32_t color, uint32_t textFlags, const char* text) {
    ASSERTMSG(m_pixels != nullptr, "drawing without a pixel target");
    uint32_t font = m_fonts[AlertFontIndex(textFlags)];
    // Only the low five bits are passed on as alignment; the font has already been chosen from the
    // full flags.
    uint32_t align = textFlags & 0x1Fu;
    if (!(textFlags & ALERT_TEXT_WRAP)) {
        AlertWndDrawText(m_wnd, font, color, r, align, text, nullptr);
        return;
    }
    int32_t step =
        static_cast<int32_t>(AlertWndFontHeight(m_wnd, font) + AlertWndLineGap(m_wnd, font));
    AlertRect line = r;
    // Each call draws one line and moves next past the text it used. With a step of 20, a top of
    // 10 and a bottom of 60, lines start at 10, 30 and 50, and any text left after that is not
    // drawn.
    while (*text != 0 && line.top < r.bottom) {
        const char* next = text;
        AlertWndDrawText(m_wnd, font, color, line, align, text, &next);
        if (next == text) break;  // nothing drawn: no paint under way
        text = next;
        line.top += step;
    }
}
