/*
 * Supplies the windows of the download front end: their embedded images, texts, controls and the
 * loops that wait for the user. The images are drawn in code once, packed, and unpacked again by
 * each image control that shows one. Controls paint straight into the dialog's pixels, and some of
 * them alter what is already there, so the order in which they are added matters. Progress reaches
 * a control by its id through SetControlData. Waiting loops watch the command and device notes
 * that the dialog's event handlers leave behind.
 */
#include "client/net/DnDlg.h"

#include <algorithm>
#include <cstring>

#include "Base/compress/CmpApi.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/Img/ImgDxt.h"
#include "client/net/DnServices.h"
#include "client/net/DnApi.h"

namespace {

constexpr uint32_t kDlgWidth = 512;
constexpr uint32_t kDlgHeight = 360;
constexpr uint32_t kPollMs = 10;
// One entry per pixel column, so the backdrop has vertical stripes two pixels wide.
const uint32_t kStripes[4] = {DN_COLOR_STRIPE_A, DN_COLOR_STRIPE_A, DN_COLOR_STRIPE_B,
                              DN_COLOR_STRIPE_B};

uint32_t pChannel(uint32_t color, uint32_t shift) { return (color >> shift) & 0xFFu; }

// ---- Embedded images: drawn once into DXT1 blocks and kept packed.

// A colour block of one opaque colour, or (colour 0) a block of transparent pixels.
void pBlock(uint8_t* out, uint32_t rgb) {
    uint32_t words[2];
    // Colour 0 is the mark for transparent, so pure black cannot be asked for here.
    if (rgb == 0) {
        // Three-colour mode (c0 <= c1) with every index 3: transparent.
        words[0] = 0xFFFF0000u;
        words[1] = 0xFFFFFFFFu;
    } else {
        ImgDxtEncodeSolidBlock(words, 0xFF000000u | rgb, 0);
    }
    // Bytes are taken from the low end by shifting, which gives the DXT1 byte order on any host.
    for (uint32_t i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
}

// Mixes each of the three colour channels on its own, from a at t = 0 to b at t = n; n must not be
// 0. Halfway between 0x90 and 0xFF (t 64, n 128) is (144 * 64 + 255 * 64) / 128 = 199. The top
// byte of the result is 0.
uint32_t pLerp(uint32_t a, uint32_t b, uint32_t t, uint32_t n) {
    uint32_t out = 0;
    for (uint32_t s = 0; s < 24; s += 8) {
        uint32_t ca = pChannel(a, s), cb = pChannel(b, s);
        out |= ((ca * (n - t) + cb * t) / n) << s;
    }
    return out;
}

// The colour of block (bx, by) of a bw x bh grid for each image (0 = transparent).
uint32_t pImageBlock(uint32_t image, uint32_t bx, uint32_t by, uint32_t bw, uint32_t bh) {
    switch (image) {
        case DN_IMAGE_BANNER:
            return pLerp(0x909090, 0xFFFFFF, bx, bw);
        case DN_IMAGE_PATH_ICON:
            if (by == 0) return bx < 2 ? 0xE0B040 : 0;
            return 0xF0C850;
        case DN_IMAGE_EMBLEM: {
            // Doubled coordinates measure from the exact centre of the grid without fractions. The
            // diamond |dx| / bw + |dy| / bh <= 1 is multiplied out by bw * bh to stay in integers.
            // On a 20 x 16 grid r is 320: block (10, 8) has d = 36 and is light, while corner (0,
            // 0) has d = 604 and is transparent.
            int32_t dx = static_cast<int32_t>(bx * 2 + 1) - static_cast<int32_t>(bw);
            int32_t dy = static_cast<int32_t>(by * 2 + 1) - static_cast<int32_t>(bh);
            int32_t d =
                std::abs(dx) * static_cast<int32_t>(bh) + std::abs(dy) * static_cast<int32_t>(bw);
            int32_t r = static_cast<int32_t>(bw * bh);
            if (d > r) return 0;
            return d * 2 < r ? 0xD8D8D8 : 0x989898;
        }
        default: {  // the logos: a dark plate with a light band, corners cut
            uint32_t cut = 3;
            // Distances to the nearest side edge and to the nearest top or bottom edge, so one
            // test cuts all four corners, six blocks from each.
            uint32_t ex = std::min(bx, bw - 1 - bx), ey = std::min(by, bh - 1 - by);
            if (ex + ey < cut) return 0;
            // For a grid 34 blocks high the band covers rows 13 to 19; it stops four blocks short
            // of both sides.
            uint32_t band0 = bh * 2 / 5, band1 = bh * 3 / 5;
            if (by >= band0 && by < band1 && ex >= 4) return 0xC8C8D0;
            return pLerp(0x585860, 0x202024, by, bh);
        }
    }
}

// The entries of images point into the packed vectors, so those must not be resized or moved once
// the set is built.
struct IImages {
    DnImage images[5];
    std::vector<uint8_t> packed[5];
};

IImages& pImages() {
    // Built on the first call and never freed, so references from DnImageGet stay valid until the
    // process ends.
    static IImages* images = [] {
        auto* im = new IImages;
        // The position in this table is the image number that pImageBlock and DnImageGet take.
        // Each side must be a multiple of 4, as only whole blocks are drawn: 512 x 84 gives 128 x
        // 21 blocks of 8 bytes, 21504 bytes unpacked.
        const uint32_t sizes[5][2] = {{512, 84}, {16, 16}, {460, 136}, {512, 360}, {80, 64}};
        for (uint32_t i = 0; i < 5; ++i) {
            uint32_t w = sizes[i][0], h = sizes[i][1], bw = w / 4, bh = h / 4;
            std::vector<uint8_t> blocks(static_cast<size_t>(bw) * bh * 8);
            for (uint32_t by = 0; by < bh; ++by)
                for (uint32_t bx = 0; bx < bw; ++bx)
                    pBlock(&blocks[(static_cast<size_t>(by) * bw + bx) * 8],
                           pImageBlock(i, bx, by, bw, bh));
            uint32_t n = static_cast<uint32_t>(blocks.size());
            im->packed[i].resize(n);
            uint32_t packedSize = 0;
            CmpCompress(im->packed[i].data(), &packedSize, blocks.data(), n, nullptr, 0, 0);
            // Cut to the packed length before its address is stored in the next step, so the
            // stored pointer belongs to the final buffer.
            im->packed[i].resize(packedSize);
            im->images[i] = DnImage{w, h, packedSize, im->packed[i].data(), n};
        }
        return im;
    }();
    return *images;
}

// Fallback texts, keyed by the decimal row number that DnDlgText looks for; the rows need not be
// consecutive.
const char* const kDefaultTexts[][2] = {
    {"0", "Zarvane is currently installed at this location:"},
    {"1", "What would you like to do?"},
    {"2", "Internet Cafe Setup"},
    {"3", "> Run Zarvane from its current location"},
    {"4", "> Reinstall Zarvane to its current location"},
    {"5", "> Uninstall Zarvane"},
    {"6", "> Patch Zarvane"},
    {"7", "Repairing data archive..."},
    {"8",
     "Unable To Connect\n\nZarvane is unable to connect to the Halvoric network. Please verify "
     "that your Internet connection is working, or try again in a few minutes."},
    {"9",
     "Unable To Install\n\nThe installer could not write Zarvane to the specified directory. "
     "Please check that you have administrative access, that you have permission to install "
     "programs in the specified directory, and that there is sufficient space available on the "
     "drive."},
    {"12", "Change..."},
    {"13", "OK"},
    {"14", "Connecting to Halvoric"},
    {"15", "Connecting to Halvoric..."},
    {"16", "Downloading..."},
    {"24", "Installing data archive..."},
    {"25", "Please insert disc %u."},
    {"26", "Disable virus scanner if you experience installation issues."},
    {"52", "Zarvane"},
    {"53", "Yes"},
    {"54", "No"},
    {"55", "OK"},
};

}  // namespace

const DnImage& DnImageGet(uint32_t image) {
    ASSERTMSG(image < 5, "no such embedded image");
    return pImages().images[image];
}

// Prefers the text service, then the built-in table, and ends with an empty string. It never
// returns null, so callers can take the length of the result directly.
const char* DnDlgText(uint32_t row) {
    DnServices& sv = DnServicesTable();
    if (sv.constTxtEmbGetText != nullptr) {
        const char* t = sv.constTxtEmbGetText(row);
        if (t != nullptr && *t != 0) return t;
    }
    for (const auto& d : kDefaultTexts)
        if (StrToUintA(d[0], nullptr, 10) == row) return d[1];
    return "";
}

// ---- The dialog

void DnDlg::OnEvent(const OsInputEvent& event) {
    // Device changes stop here and do not reach the base class; only code 1 is passed on, as
    // OnNotify.
    if (event.kind == OS_INPUT_DEVICE_CHANGE) {
        if (event.code == 1) OnNotify();
        return;
    }
    AlertDlg::OnEvent(event);
}

// The first control with the id wins. Plain decoration shares id 0, so a control that is to be
// updated needs a nonzero id of its own in the dialog.
void DnDlg::SetControlData(uint32_t id, const void* bytes, uint32_t size) {
    AlertCtl* found = nullptr;
    for (uint32_t i = 0; i < ControlCount() && found == nullptr; ++i)
        if (Control(i)->id == id) found = Control(i);
    ASSERTMSG(found != nullptr, "no control with that id");
    found->SetData(bytes, size);
    // The new data shows only after a repaint, which this asks for.
    MarkDirty();
}

void DnDlg::SetControlText(uint32_t id, const char* text) {
    // The size includes the terminating zero, as it does where DnCtlLinkButton passes its text.
    SetControlData(id, text, static_cast<uint32_t>(std::strlen(text) + 1));
}

// ---- Controls

DnCtlFrame::DnCtlFrame(uint32_t id_, const AlertRect& rect, uint32_t color)
    : AlertCtl(id_, rect, 0, nullptr, 0), m_color(color) {}

void DnCtlFrame::Draw(AlertDlg& dlg) { dlg.FrameRect({left, top, right, bottom}, m_color, 2); }

DnCtlSweep::DnCtlSweep(uint32_t id_, const AlertRect& rect, uint32_t highlight, uint32_t lower,
                       uint32_t base)
    : AlertCtl(id_, rect, 0, nullptr, 0), m_highlight(highlight), m_lower(lower), m_base(base) {}

// Brightens a diagonal band of pixels that are already drawn, so whatever it sweeps over must be
// painted first. The value is the band's leading edge along x + y, and 0 draws nothing. At value
// 200 the band covers sums 73 to 199 and is brightest at 136.
void DnCtlSweep::Draw(AlertDlg& dlg) {
    int64_t value = Value();
    if (value == 0) return;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            int64_t s = x + y;
            if (!(value - 128 < s && s < value)) continue;
            uint8_t* p = dlg.PixelAt(left + x, top + y);
            if (p == nullptr) continue;
            bool inRange = true;
            for (uint32_t c = 0; c < 3; ++c) {
                uint32_t v = p[c];
                // All three channels must lie between lower and base; a pixel of another shade
                // keeps its colour.
                if (v < pChannel(m_lower, 8 * c) || v > pChannel(m_base, 8 * c)) inRange = false;
            }
            if (!inRange) continue;
            // Distance from the middle of the band. At value 200 a pixel with x + y = 157 has w =
            // 21, so it gains 42/63, or two thirds, of the step from base to highlight.
            int64_t w = std::min<int64_t>(s > value - 64 ? s - (value - 64) : (value - 64) - s, 63);
            for (uint32_t c = 0; c < 3; ++c) {
                int64_t grow = (63 - w) *
                               (static_cast<int64_t>(pChannel(m_highlight, 8 * c)) -
                                static_cast<int64_t>(pChannel(m_base, 8 * c))) /
                               63;
                // The step is negative when the highlight is darker than the base, hence the
                // signed sum and the clamp at both ends.
                p[c] = static_cast<uint8_t>(std::clamp<int64_t>(p[c] + grow, 0, 255));
            }
        }
    }
}

// Unpacks and decodes the whole image once, so that drawing only looks pixels up. The control
// keeps its own decoded copy and does not need the packed data afterwards.
DnCtlImage::DnCtlImage(uint32_t id_, const AlertRect& rect, const DnImage& image)
    : AlertCtl(id_, rect, 0, nullptr, 0), m_imageWidth(image.width), m_imageHeight(image.height) {
    uint32_t bw = image.width / 4, bh = image.height / 4;
    ASSERTMSG(image.unpackedSize == bw * bh * 8, "embedded image of the wrong size");
    std::vector<uint8_t> blocks(image.unpackedSize);
    uint32_t ok = CmpDecompress(blocks.data(), image.unpackedSize, image.packed, image.packedSize,
                                nullptr, 0);
    ASSERTMSG(ok != 0, "embedded image does not unpack");
    m_argb.assign(static_cast<size_t>(image.width) * image.height, 0);
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx) {
            uint32_t px[16];
            ImgDxtDecodeBlock(px, &blocks[(static_cast<size_t>(by) * bw + bx) * 8],
                              IMG_DXT_KIND_DXT1, IMG_DXT_MODE_PLAIN);
            // The 16 pixels of a block run row by row: pixel 6 of block (2, 1) lands at x = 2 * 4
            // + 2 = 10, y = 1 * 4 + 1 = 5.
            for (uint32_t i = 0; i < 16; ++i)
                m_argb[static_cast<size_t>(by * 4 + i / 4) * image.width + bx * 4 + i % 4] = px[i];
        }
    }
}

// Coordinates wrap, so a rectangle larger than the image is tiled with it.
uint32_t DnCtlImage::Pixel(uint32_t x, uint32_t y) const {
    return m_argb[static_cast<size_t>(y % m_imageHeight) * m_imageWidth + x % m_imageWidth];
}

// Calls f with the dialog's pixel and the image's colour, for pixels that are not fully
// transparent and that the dialog has. Draw and the shading variant differ only in the f they
// pass.
template <class F>
void DnCtlImage::ForEachPixel(AlertDlg& dlg, F f) {
    // Whole blocks only: a partial block at the right or bottom edge is left out.
    int32_t w = width & ~3, h = height & ~3;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t argb = Pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            if ((argb >> 24) == 0) continue;
            if (uint8_t* p = dlg.PixelAt(left + x, top + y)) f(p, argb);
        }
    }
}

void DnCtlImage::Draw(AlertDlg& dlg) {
    // Nothing is blended: any alpha above 0 replaces the pixel's three colour bytes.
    ForEachPixel(dlg, [](uint8_t* p, uint32_t argb) {
        p[0] = static_cast<uint8_t>(argb);
        p[1] = static_cast<uint8_t>(argb >> 8);
        p[2] = static_cast<uint8_t>(argb >> 16);
    });
}

void DnCtlShadeImage::Draw(AlertDlg& dlg) {
    // Multiplies the image into what is already drawn, with 255 as the whole. White leaves a pixel
    // as it is, black turns it black, and 128 over 200 gives (25600 + 128) / 255 = 100.
    ForEachPixel(dlg, [](uint8_t* p, uint32_t argb) {
        for (uint32_t c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>((pChannel(argb, 8 * c) * p[c] + 128) / 255);
    });
}

DnCtlStripes::DnCtlStripes(uint32_t id_, const AlertRect& rect, uint32_t count,
                           const uint32_t* colors)
    : AlertCtl(id_, rect, 0, nullptr, 0) {
    // Draw takes the column modulo the number of colours, so there must be at least one.
    ASSERTMSG(count != 0, "stripes without colours");
    // Copied, so the caller's array may go away after the constructor.
    m_colors.assign(colors, colors + count);
}

void DnCtlStripes::Draw(AlertDlg& dlg) {
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) {
            uint8_t* p = dlg.PixelAt(x, y);
            if (p == nullptr) continue;
            uint32_t c = m_colors[static_cast<uint32_t>(x - left) % m_colors.size()];
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
        }
    }
}

DnCtlBar::DnCtlBar(uint32_t id_, const AlertRect& rect, uint32_t color, uint32_t value)
    : AlertCtl(id_, rect, 0, &value, 4), m_color(color) {}

// The scale runs from 0 to 4096, not to 100: a value of 2048 fills 162 of 324 pixels. Larger
// values count as full.
void DnCtlBar::Draw(AlertDlg& dlg) {
    uint32_t v = std::min(Value(), 4096u);
    int32_t fill = static_cast<int32_t>(static_cast<int64_t>(width) * v / 4096);
    if (fill > 0) dlg.FillRect({left, top, left + fill, bottom}, m_color);
}

DnCtlPercent::DnCtlPercent(uint32_t id_, const AlertRect& rect, uint32_t color, uint32_t textColor,
                           uint32_t value)
    : AlertCtl(id_, rect, 0, &value, 4), m_color(color), m_text(textColor) {}

void DnCtlPercent::Draw(AlertDlg& dlg) {
    uint32_t v = std::min(Value(), 100u);
    dlg.FrameRect({left, top, right, bottom}, m_color, 2);
    // Scales to the inside of the two-pixel frame and rounds. For a width of 456, 50 percent gives
    // 226 + 2 = 228 and 100 percent gives 454, just short of the right frame; 0 gives 2, which
    // draws no fill.
    int32_t to = static_cast<int32_t>((static_cast<int64_t>(width - 4) * v + 50) / 100) + 2;
    if (to > 2) dlg.FillRect({left + 2, top + 2, left + to, bottom - 2}, m_color);
    char text[16];
    StrPrintfA(text, sizeof(text), "%u%%", v);
    // Drawn last, so the figure stays readable over the fill.
    dlg.DrawText({left, top, right, bottom}, m_text, ALERT_TEXT_CENTER | ALERT_TEXT_VCENTER, text);
}

DnCtlLinkButton::DnCtlLinkButton(uint32_t id_, const AlertRect& rect, uint32_t color,
                                 uint32_t focusColor, uint32_t textFlags, uint32_t extraFlags,
                                 const char* text)
    : AlertCtl(id_, rect, extraFlags | 0x19, text, static_cast<uint32_t>(std::strlen(text) + 1)),
      m_color(color),
      m_focus(focusColor),
      m_textFlags(textFlags) {}

void DnCtlLinkButton::Draw(AlertDlg& dlg) {
    // Focus changes the colour and hovering adds the underline, so a button can show both at once.
    uint32_t color = (flags & ALERT_CTL_FOCUSED) ? m_focus : m_color;
    uint32_t tf = m_textFlags | ((flags & ALERT_CTL_HOVERED) ? ALERT_TEXT_UNDERLINE : 0u);
    dlg.DrawText({left, top, right, bottom}, color, tf, Text());
}

// ---- Dialogs

bool DnDlgUsesFullLogo(uint32_t codePageIndex, uint32_t userLanguage) {
    return codePageIndex == 3 && userLanguage == 6;
}

// Centres a logo of any size on the point (258, 118). A 460 x 136 image gets 28, 50 to 488, 186.
// One of 512 x 360 would start at 2, -62 and is moved to fill the window exactly.
AlertRect DnDlgLogoRect(uint32_t width, uint32_t height) {
    const int32_t cx = (28 + 488) / 2, cy = (50 + 186) / 2;
    const int32_t ww = static_cast<int32_t>(kDlgWidth), wh = static_cast<int32_t>(kDlgHeight);
    int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    AlertRect r{cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
    // Moved back inside the window; what still does not fit is cut.
    if (r.right > ww) r.left -= r.right - ww, r.right = ww;
    // The far edges are corrected before the near ones: an image that is too large then has a
    // negative left or top, and the last two steps cut it to the window.
    if (r.bottom > wh) r.top -= r.bottom - wh, r.bottom = wh;
    if (r.left < 0) r.right = std::min(r.right - r.left, ww), r.left = 0;
    if (r.top < 0) r.bottom = std::min(r.bottom - r.top, wh), r.top = 0;
    return r;
}

void DnDlgAddBackground(DnDlg* dlg) {
    uint32_t codePage = 0, language = 0;
    AlertWndGetLanguage(&codePage, &language);
    const DnImage& logo =
        DnImageGet(DnDlgUsesFullLogo(codePage, language) ? DN_IMAGE_LOGO_FULL : DN_IMAGE_LOGO);
    // No count is passed along, so the list must end with a null entry, as the other control lists
    // here do. The stripes come first because the logo lies over them.
    AlertCtl* controls[] = {
        new DnCtlStripes(0, {0, 0, 512, 360}, 4, kStripes),
        new DnCtlImage(0, DnDlgLogoRect(logo.width, logo.height), logo),
        nullptr,
    };
    dlg->AddControls(controls);
}

namespace {

// The download dialogs of this module: a command or an arrived device is
// noted for the loop that runs the dialog.
class CDnDlg final : public DnDlg {
public:
    explicit CDnDlg(uint32_t sysMenu) : DnDlg(DnDlgText(52), kDlgWidth, kDlgHeight, sysMenu) {}
    void OnCommand(uint32_t id) override { command = id; }
    void OnNotify() override { notified = true; }
    uint32_t command = 0;
    bool notified = false;
};

}  // namespace

// Gives a plain DnDlg, which does not note commands the way CDnDlg does, so it cannot be passed to
// DnDiscPrompt.
DnDlg* DnDlgCreate(const char* title, uint32_t width, uint32_t height, uint32_t sysMenu) {
    return new DnDlg(title, width, height, sysMenu);
}

void DnShowError(const char* text) {
    CDnDlg dlg(0);
    DnDlgAddBackground(&dlg);
    AlertCtl* controls[] = {
        new DnCtlBox(0, {32, 158, 480, 294}, DN_COLOR_PANEL),
        new DnCtlFrame(0, {32, 158, 480, 294}, DN_COLOR_BLACK),
        new DnCtlText(0, {36, 162, 476, 290}, DN_COLOR_WHITE, 0x30, text),
        new DnCtlButton(1, {388, 258, 468, 282}, DN_COLOR_FACE, DN_COLOR_BLACK, 0, DnDlgText(13)),
        nullptr,
    };
    dlg.AddControls(controls);
    // Ends on the button, a closed window or a stopped pump, whichever comes first; the sleep
    // keeps the wait from spinning.
    while (dlg.command != 1 && dlg.HasWindow() && AlertWndPump(false))
        DnHooksInUse().sleep(kPollMs);
}

// Progress goes into control 1, on the 0 to 4096 scale of DnCtlBar. The caller owns the dialog.
DnDlg* DnRepairDlgCreate() {
    auto* dlg = new CDnDlg(0);
    DnDlgAddBackground(dlg);
    AlertCtl* controls[] = {
        new DnCtlText(0, {80, 298, 404, 326}, DN_COLOR_DARK, 0x100, DnDlgText(7)),
        new DnCtlBar(1, {80, 330, 404, 334}, DN_COLOR_DARK, 0),
        nullptr,
    };
    dlg->AddControls(controls);
    return dlg;
}

DnDlg* DnDiscDlgCreate() {
    auto* dlg = new CDnDlg(1);
    DnDiscDlgBuild(dlg);
    return dlg;
}

// Kept apart from the creation so that DnDiscPrompt can put the progress view back. The percentage
// must keep id 2, which the disc import updates, and it starts again from 0 after each build.
void DnDiscDlgBuild(DnDlg* dlg) {
    DnDlgAddBackground(dlg);
    AlertCtl* controls[] = {
        new DnCtlText(0, {28, 234, 484, 254}, DN_COLOR_LIGHT, 0x20, DnDlgText(24)),
        new DnCtlPercent(2, {28, 254, 484, 278}, DN_COLOR_DARK, DN_COLOR_LIGHT, 0),
        new DnCtlText(0, {56, 310, 484, 350}, DN_COLOR_LIGHT, 0x30, DnDlgText(26)),
        nullptr,
    };
    dlg->AddControls(controls);
}

// Swaps the progress view for a request for the given disc and waits. True means the user pressed
// the button or a device arrived, not that the right disc is in; false means the window was closed
// or the pump stopped.
bool DnDiscPrompt(DnDlg* dlg, uint32_t disc) {
    // The cast holds only for a dialog made by DnDiscDlgCreate.
    auto* d = static_cast<CDnDlg*>(dlg);
    char text[128];
    // The text of row 25 is itself the format, so a served replacement may use no argument but the
    // one unsigned number.
    StrPrintfA(text, sizeof(text), DnDlgText(25), disc);
    AlertCtl* controls[] = {
        new DnCtlStripes(0, {0, 230, 512, 360}, 4, kStripes),
        new DnCtlText(0, {28, 250, 484, 300}, DN_COLOR_LIGHT, 0x110, text),
        new DnCtlButton(1, {350, 308, 484, 332}, DN_COLOR_DARK, DN_COLOR_LIGHT, 4, DnDlgText(13)),
        nullptr,
    };
    // Cleared first, or a device that arrived during the previous import would end this prompt at
    // once.
    d->command = 0;
    d->notified = false;
    d->AddControls(controls);
    bool again = false;
    for (;;) {
        if (!d->HasWindow() || !AlertWndPump(false)) break;
        if (d->command == 1 || d->notified) {
            again = true;
            break;
        }
        DnHooksInUse().sleep(kPollMs);
    }
    // Drops the prompt and the progress controls beneath it together, so the whole view has to be
    // built again.
    d->ClearControls();
    DnDiscDlgBuild(d);
    return again;
}

// Returns 0 for the first choice (run, or patch when cafe is set), 1 to reinstall, 2 to uninstall
// and 3 when the window is closed or the pump stops. With noRun set there is no button 1, so 0 is
// not returned and cafe has no effect.
uint32_t DnShowInstallChoice(const char16_t* installedPath, bool noRun, uint32_t cafe) {
    constexpr uint32_t kFrameGrey = 0xFF404040u;
    constexpr uint32_t kPathBox = 0xFF949088u;
    constexpr uint32_t kCafeRed = 0xFFCF0000u;
    // Room for 260 UTF-16 units at up to three UTF-8 bytes each; a null path is shown as an empty
    // one.
    char path[780];
    StrUtf16ToUtf8(path, installedPath ? installedPath : u"", sizeof(path));
    CDnDlg dlg(1);
    DnDlgAddBackground(&dlg);
    AlertCtl* head[] = {
        new DnCtlText(0, {54, 180, 502, 204}, DN_COLOR_DARK, 0x80, DnDlgText(0)),
        new DnCtlBox(0, {54, 204, 466, 228}, kPathBox),
        new DnCtlFrame(0, {54, 204, 466, 228}, kFrameGrey),
        new DnCtlImage(0, {61, 208, 77, 224}, DnImageGet(DN_IMAGE_PATH_ICON)),
        new DnCtlText(0, {81, 208, 464, 226}, DN_COLOR_BLACK, 0, path),
        nullptr,
    };
    dlg.AddControls(head);
    // The first choice added takes the focus.
    if (noRun) {
        AlertCtl* heading[] = {
            new DnCtlText(0, {54, 264, 502, 288}, DN_COLOR_DARK, 0x80, DnDlgText(1)),
            nullptr,
        };
        dlg.AddControls(heading);
    } else {
        AlertCtl* run[] = {
            cafe ? new DnCtlText(0, {54, 240, 502, 264}, kCafeRed, 0x80, DnDlgText(2))
                 : new DnCtlText(0, {54, 240, 502, 264}, DN_COLOR_DARK, 0x80, DnDlgText(1)),
            new DnCtlLinkButton(1, {54, 264, 502, 288}, DN_COLOR_DARK, DN_COLOR_LIGHT, 0x80, 0,
                                DnDlgText(cafe ? 6 : 3)),
            nullptr,
        };
        dlg.AddControls(run);
    }
    AlertCtl* rest[] = {
        new DnCtlLinkButton(2, {54, 288, 502, 312}, DN_COLOR_DARK, DN_COLOR_LIGHT, 0x80, 0,
                            DnDlgText(4)),
        new DnCtlLinkButton(3, {54, 312, 502, 336}, DN_COLOR_DARK, DN_COLOR_LIGHT, 0x80, 0,
                            DnDlgText(5)),
        nullptr,
    };
    dlg.AddControls(rest);
    for (;;) {
        if (!dlg.HasWindow() || !AlertWndPump(true)) return 3;
        // Button ids 1 to 3 become results 0 to 2, and any other command leaves the dialog open.
        if (dlg.command >= 1 && dlg.command <= 3) return dlg.command - 1;
    }
}
