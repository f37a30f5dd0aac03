/*
 * Runs the options window, its sound page and the music plug-in status icon. DlgOptions builds a
 * version line and a page control from the kPages table, then reacts to tab changes and to the end
 * of a move or resize, keeping the page in process memory and the rectangle in a window
 * preference. On the sound page the sound system is the source of truth: a notification from a
 * control sets the sound system and the matching preference together, and the controls are filled
 * by reading the sound system back. The remembered page is the one state that outlives a window
 * here.
 */
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiHooks.h"

#include <cmath>
#include <string>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Product.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/sound/MusicPlugin.h"
#include "Engine/frame/TextApi.h"
#include "Engine/sound/SndMain.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/core/PrApi.h"

namespace {

constexpr uint32_t kTextVersion = 1346;
constexpr uint32_t kVersionTextStyle = 16;
constexpr uint32_t kStyleChild = 0x300;
constexpr uint32_t kStyleCheck = 0x2300;
constexpr uint32_t kStyleButton = 0x88300;
constexpr uint32_t kStylePage = 0x8000;
constexpr uint32_t kWindowRecordFlags = 12;  // the placement record's flags without "open"

struct OptionsState {
    uint32_t rememberedPage = 0;
};

// The function-local static is constructed on the first call, so code that runs during static
// initialisation can use it too.
OptionsState& pState() {
    static OptionsState s;
    return s;
}

// ---- The window ----------------------------------------------------------------------------

struct PageRow {
    uint32_t tabText;
    FrameProc proc;  // null: the page is not available, its tab is disabled
    bool inView;
    bool pregame;  // present in the window opened before entering the game
};

// The index in this table is the page number. It is passed to the page control as the tab's id and
// has to match the UI_OPTIONS_PAGE_ constants, so the rows cannot be reordered on their own.
const PageRow kPages[UI_OPTIONS_PAGE_COUNT] = {
    {38697, DlgOptGeneral, true, true},  {38700, DlgOptGr, true, true},
    {38701, DlgOptSound, true, true},    {38699, DlgKey, false, false},
    {38698, DlgCustomize, false, false},
};

// The two kinds of window have separate placement records, so moving the one opened before the
// game leaves the in-game one where it was.
uint32_t pWindowPref(FrameId frame) {
    return FrTestStyle(frame, UI_OPTIONS_STYLE_PREGAME) ? UI_OPTIONS_PREF_WINDOW_PREGAME
                                                        : UI_OPTIONS_PREF_WINDOW;
}

// Pages 0 to 3 all send 0, so a listener learns whether page 4 shows but not which of the others
// does.
void pAnnouncePage(uint32_t page) {
    FrBroadcast(UI_OPTIONS_EVENT_PAGE, page == UI_OPTIONS_PAGE_CUSTOMIZE ? 1 : 0, 0);
}

// The preset ~0 is what the caller gets when the page control leaves the out value alone; it is no
// valid page number.
uint32_t pCurrentPage(FrameId pages) {
    uint32_t page = ~0u;
    FrSendMsg(pages, CTLPAGE_GETCURRENT, 0, reinterpret_cast<FrWord>(&page));
    return page;
}

// The preset 0 means that a tab the page control does not answer for counts as disabled.
uint32_t pTabEnabled(FrameId pages, uint32_t page) {
    uint32_t enabled = 0;
    FrSendMsg(pages, CTLPAGE_ISTABENABLED, page, reinterpret_cast<FrWord>(&enabled));
    return enabled;
}

// Creates the children, picks the start page and restores the placement. The tabs have to exist,
// with the unavailable ones disabled, before a page is picked, because the choice asks the page
// control whether the remembered tab is enabled.
void pOptionsBuild(FrameId frame) {
    const FrameId version =
        FrCreate(frame, kStyleChild, UI_OPTIONS_CHILD_VERSION, CtlTextProc, 0, nullptr);
    CtlTextSetText(version,
                   TextEncodeFmt(kTextVersion, TEXT_PARAM_NUM1, ProductGetBuild(), TEXT_PARAM_END));
    FrSetFont(version, kVersionTextStyle);
    const FrameId pages =
        FrCreate(frame, kStylePage, UI_OPTIONS_CHILD_PAGES, UiCtlPageSkin, 0, nullptr);
    const bool pregame = FrTestStyle(frame, UI_OPTIONS_STYLE_PREGAME) != 0;
    for (uint32_t i = 0; i < UI_OPTIONS_PAGE_COUNT; ++i) {
        const PageRow& row = kPages[i];
        // A null procedure marks the page as unavailable; before the game this happens to rows 3
        // and 4. Their tabs are still created, so page numbers stay equal to table indices in both
        // windows.
        const FrameProc proc = (pregame && !row.pregame) ? nullptr : row.proc;
        if (row.inView) {
            // The page lives in a frame list inside a scrollable view.
            const CtlViewContent content{0, CtlFrameListProc, 0};
            const FrameId view = CtlQuery64Args5(pages, TextEncodeId(row.tabText), kStylePage, i,
                                                 UiCtlViewSkin, reinterpret_cast<FrWord>(&content));
            // For an unavailable page the view stays empty behind its disabled tab.
            if (proc) CtlQuery65Args4(CtlQuery7FFFFFFC(view), kStyleChild, 0, proc, 0);
        } else {
            // A page outside a view still needs a procedure, so FrDefProc fills in when the page
            // is unavailable.
            CtlQuery64Args5(pages, TextEncodeId(row.tabText), 0, i, proc ? proc : FrDefProc, 0);
        }
        if (!proc) FrSendMsg(pages, CTLPAGE_DISABLETAB, i, 0);
    }
    // The customize style wins over the remembered page. Otherwise the remembered page may be one
    // this window lacks: after page 3 was shown in the game, the window opened before the game
    // finds tab 3 disabled, so this code selects nothing and announces nothing.
    if (FrTestStyle(frame, UI_OPTIONS_STYLE_CUSTOMIZE)) {
        FrSendMsg(pages, CTLPAGE_SELECT, UI_OPTIONS_PAGE_CUSTOMIZE, 0);
        pAnnouncePage(UI_OPTIONS_PAGE_CUSTOMIZE);
    } else if (pTabEnabled(pages, pState().rememberedPage)) {
        FrSendMsg(pages, CTLPAGE_SELECT, pState().rememberedPage, 0);
        pAnnouncePage(pState().rememberedPage);
    }
    PrWindow w{};
    PrGetWindow(pWindowPref(frame), &w);
    // Bit 0 is the open state and is masked out, so flags 12 and 13 both pass. A record with other
    // flags, such as one that is still zeroed, is ignored and the frame keeps the placement it
    // has.
    if ((w.flags & ~1u) == kWindowRecordFlags) {
        // The record lists the upper edge (index 1) before the lower one (index 3), while the
        // placement takes the lower edge first, hence the exchanged indices.
        const FramePlacement p{FR_ANCHOR_LEFT | FR_ANCHOR_TOP, w.rect[0], w.rect[3], w.rect[2],
                               w.rect[1]};
        FrSetPlacement(frame, &p);
    }
}

void pOptionsLayout(FrameId frame, const FrameLayoutMsg* m) {
    // With an empty client area the children stay where they are.
    if (!(m->clientWidth > 0 && m->clientHeight > 0)) return;
    FrameRect r{0, 0, m->clientWidth, m->clientHeight};
    // The version line takes its height off the bottom of r first and the pages fill what is left.
    // In the other order the pages would claim the full height and overlap the line.
    MarginsPlace(FrGetChild(frame, UI_OPTIONS_CHILD_VERSION),
                 MARGINS_BOTTOM | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT, &r, nullptr);
    MarginsPlace(FrGetChild(frame, UI_OPTIONS_CHILD_PAGES),
                 MARGINS_TOP | MARGINS_LEFT | MARGINS_FILL_HEIGHT, &r, nullptr);
}

// Stores the window's rectangle in its parent, measured down from the parent's upper edge.
void pOptionsStorePlacement(FrameId frame) {
    FrPoint pos{};
    FrSize size{}, parent{};
    FrGetGeometry(frame, &pos, &size, &parent, nullptr);
    const uint32_t index = pWindowPref(frame);
    PrWindow w{};
    // The open bit is read back from the preferences because the whole record is replaced below;
    // without it, merely moving the window would mark it as closed.
    w.flags = kWindowRecordFlags | (PrIsWindowOpen(index) ? 1u : 0u);
    // Frame coordinates grow upwards and the record grows downwards, so the edges are turned over.
    // With a parent 600 high and a window at y 100 that is 300 high, rect[1] is 600 - 400 = 200
    // and rect[3] is 600 - 100 = 500.
    w.rect[0] = pos.x;
    w.rect[1] = parent.height - (pos.y + size.height);
    w.rect[2] = pos.x + size.width;
    w.rect[3] = parent.height - pos.y;
    PrSetWindow(index, &w);
}

// ---- The sound page ------------------------------------------------------------------------

struct VolumeRow {
    // label and slider are child ids on the page, labelText is a text id, group is a volume group
    // of the sound system and pref is the number preference that keeps the percentage.
    uint32_t label, labelText, slider, group, pref;
};

// The rows are in display order from the top. Their child ids 1 to 10 fill the gap between
// UI_OPTSOUND_HEADER (0) and UI_OPTSOUND_MUTE_BACKGROUND (11), so a further row needs ids above
// 19.
const VolumeRow kVolumes[] = {
    {1, 1413, 2, 3, 27},  {3, 1411, 4, 0, 24},   {5, 1412, 6, 1, 26},
    {7, 38705, 8, 4, 25}, {9, 38706, 10, 2, 28},
};

constexpr uint32_t kTextHeader = 1410;
constexpr uint32_t kHeaderFont = 8;
constexpr uint32_t kPrefChannelLevel = 19;
constexpr uint32_t kFlagReverb = 54;
constexpr uint32_t kFlagPlayInBackground = 55;
constexpr uint32_t kFlagHardware = 56;
constexpr float kReverbIndent = 20;

// Group volumes are fractions, while sliders and preferences hold whole percent. The cast drops
// the fraction: 0.5 gives 50 and 0.375 gives 37. The volume must not be negative, since a product
// of -1 or less has no defined conversion to an unsigned type.
uint32_t pPercent(float volume) { return static_cast<uint32_t>(volume * 100.0f); }

// The page keeps no copy of the settings, so its controls are right only as of the last Refresh or
// the user's own input. Placing and measuring share Walk, which keeps the measured size in step
// with the layout.
class CDlgOptSound final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        pText(UI_OPTSOUND_HEADER, kTextHeader);
        FrSetFont(Child(UI_OPTSOUND_HEADER), kHeaderFont);
        for (const VolumeRow& v : kVolumes) {
            pText(v.label, v.labelText);
            pSlider(v.slider, 100);
        }
        pCheck(UI_OPTSOUND_MUTE_BACKGROUND, 50543);
        pText(UI_OPTSOUND_CHANNEL_LABEL, 1414);
        pText(UI_OPTSOUND_CHANNEL_LOW, 50541);
        pText(UI_OPTSOUND_CHANNEL_HIGH, 50542);
        pSlider(UI_OPTSOUND_CHANNEL_LEVEL, 4);
        pCheck(UI_OPTSOUND_HARDWARE, 38707);
        pCheck(UI_OPTSOUND_REVERB, 38708);
        const FrameId b =
            FrCreate(frameId, kStyleButton, UI_OPTSOUND_DEFAULTS, UiCtlBtn, 0, nullptr);
        CtlBtnSetText(b, TextEncodeId(22));
        FrCreate(frameId, kStyleChild, UI_OPTSOUND_MUSIC_STATUS, UiCtlMusicStatus, 0,
                 u"MusicLinkStatus");
        // Refresh finds the controls by child id, so it has to run after they have been created.
        Refresh();
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // For a slider change word1 is the new position; the check boxes and the button are judged
        // by the code alone.
        const uint32_t value = static_cast<uint32_t>(n->word1);
        // The volume sliders have no named ids, so the table is searched before the switch. Slider
        // 4 moved to 75, for example, sets group 0 to 0.75 and number preference 24 to 75.
        for (const VolumeRow& v : kVolumes) {
            if (n->childId == v.slider && n->code == CTLSLIDER_NOTIFY_CHANGED) {
                SndSetGroupVolume(v.group, static_cast<float>(value) / 100.0f);
                PrSetNumber(v.pref, value);
                return;
            }
        }
        // For other codes both stay false, so a check box notification that is no change of the
        // tick writes nothing.
        const bool on = n->code == CTLBTN_NOTIFY_CHECKED, off = n->code == CTLBTN_NOTIFY_UNCHECKED;
        switch (n->childId) {
            case UI_OPTSOUND_MUTE_BACKGROUND:
                // Ticked means muted in the background.
                if (on || off) {
                    // The box is the inverse of the setting: ticking it leaves off false and
                    // stores 0, unticking stores 1. Refresh inverts the value in the same way when
                    // it sets the tick.
                    SndSetPlayInBackground(off);
                    PrSetFlag(kFlagPlayInBackground, off ? 1 : 0);
                }
                break;
            case UI_OPTSOUND_CHANNEL_LEVEL:
                if (n->code == CTLSLIDER_NOTIFY_CHANGED) {
                    SndSetChannelLevel(static_cast<int32_t>(value));
                    PrSetNumber(kPrefChannelLevel, value);
                }
                break;
            case UI_OPTSOUND_HARDWARE:
                if (on) {
                    FrEnable(Child(UI_OPTSOUND_REVERB), SndHasReverb() ? 1 : 0);
                    SndSetHardwareMixing(true);
                    PrSetFlag(kFlagHardware, 1);
                } else if (off) {
                    // Reverb is offered only together with hardware mixing, so switching mixing
                    // off also disables and unticks its box, which matches what Refresh would
                    // show.
                    FrEnable(Child(UI_OPTSOUND_REVERB), 0);
                    CtlSend65W(Child(UI_OPTSOUND_REVERB), 0);
                    SndSetHardwareMixing(false);
                    PrSetFlag(kFlagHardware, 0);
                }
                break;
            case UI_OPTSOUND_REVERB:
                if (on || off) {
                    SndSetReverb(on);
                    PrSetFlag(kFlagReverb, on ? 1 : 0);
                }
                break;
            case UI_OPTSOUND_DEFAULTS:
                if (n->code == 6) RestoreDefaults();
                break;
            default:
                break;
        }
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        // A null extent makes Walk place the children; OnMeasure passes one and gets the needed
        // size back in it.
        Walk(&r, nullptr);
    }

    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        FrameRect r{0, 0, m->maxWidth, m->maxHeight};
        FrSize extent{0, 0};
        Walk(&r, &extent);
        m->size[0] = extent.width;
        m->size[1] = extent.height;
    }

private:
    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    void pText(uint32_t id, uint32_t text) {
        CtlTextSetText(FrCreate(frameId, kStyleChild, id, CtlTextProc, 0, nullptr),
                       TextEncodeId(text));
    }
    void pSlider(uint32_t id, int32_t maximum) {
        CtlSliderSetRange(FrCreate(frameId, kStyleChild, id, UiCtlSliderSkin, 0, nullptr), 0,
                          maximum);
    }
    void pCheck(uint32_t id, uint32_t text) {
        CtlBtnSetText(FrCreate(frameId, kStyleCheck, id, UiCtlBtn, 0, nullptr), TextEncodeId(text));
    }

    // Writes the sound system's current values into the controls. The device boxes are also
    // limited by what the device offers: the hardware box is ticked only if 3D hardware exists,
    // even when mixing is set, and the reverb box is enabled only while mixing is on and reverb is
    // available.
    void Refresh() {
        for (const VolumeRow& v : kVolumes)
            CtlSliderSetValue(Child(v.slider),
                              static_cast<int32_t>(pPercent(SndGetGroupVolume(v.group))));
        CtlSend65W(Child(UI_OPTSOUND_MUTE_BACKGROUND), SndGetPlayInBackground() ? 0 : 1);
        CtlSliderSetValue(Child(UI_OPTSOUND_CHANNEL_LEVEL), SndGetChannelLevel());
        const bool hardware3d = SndHasHardware3d(), mixing = SndGetHardwareMixing();
        FrEnable(Child(UI_OPTSOUND_HARDWARE), hardware3d ? 1 : 0);
        CtlSend65W(Child(UI_OPTSOUND_HARDWARE), (mixing && hardware3d) ? 1 : 0);
        FrEnable(Child(UI_OPTSOUND_REVERB), (mixing && SndHasReverb()) ? 1 : 0);
        CtlSend65W(Child(UI_OPTSOUND_REVERB), (mixing && SndGetReverb()) ? 1 : 0);
    }

    void RestoreDefaults() {
        // The reset has to come first, because the lines after it read the sound system back and
        // save what they find; run earlier, they would save the old settings.
        SndResetOptions();
        PrSetFlag(kFlagHardware, SndGetHardwareMixing() ? 1 : 0);
        PrSetFlag(kFlagReverb, SndGetReverb() ? 1 : 0);
        PrSetFlag(kFlagPlayInBackground, SndGetPlayInBackground() ? 1 : 0);
        for (const VolumeRow& v : kVolumes)
            PrSetNumber(v.pref, pPercent(SndGetGroupVolume(v.group)));
        PrSetNumber(kPrefChannelLevel, static_cast<uint32_t>(SndGetChannelLevel()));
        Refresh();
    }

    // Places (extent null) or measures the children from the top down.
    void Walk(FrameRect* r, FrSize* extent) {
        // The gap is half a line of the page's font, so the spacing grows with the text.
        const float gap = FrGetFontHeight(frameId) / 2;
        // Measuring aligns left instead of filling, so a child counts with its own width and not
        // with the whole width on offer.
        const uint32_t across = extent ? MARGINS_TOP | MARGINS_LEFT | MARGINS_CONSUME_HEIGHT
                                       : MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT;
        // The rectangle is a parameter because the reverb box goes into an indented copy; space
        // works on r itself.
        auto place = [&](uint32_t id, uint32_t flags, FrameRect* into) {
            if (extent)
                MarginsMeasure(Child(id), flags, into, extent, nullptr);
            else
                MarginsPlace(Child(id), flags, into, nullptr);
        };
        auto space = [&](float amount) {
            if (extent)
                MarginsInsetAccumulate(MARGINS_TOP, r, amount, extent);
            else
                MarginsInset(MARGINS_TOP, r, amount);
        };
        place(UI_OPTSOUND_HEADER, across, r);
        space(gap);
        for (const VolumeRow& v : kVolumes) {
            place(v.label, across, r);
            place(v.slider, across, r);
            space(gap);
        }
        place(UI_OPTSOUND_MUTE_BACKGROUND, across, r);
        space(gap);
        place(UI_OPTSOUND_CHANNEL_LABEL, across, r);
        // One row: the low end at the left, the high end at the right.
        place(UI_OPTSOUND_CHANNEL_LOW, MARGINS_TOP | MARGINS_LEFT, r);
        // Only this label consumes height. The low end before it leaves r's top alone, which is
        // what puts both on one row.
        place(UI_OPTSOUND_CHANNEL_HIGH, MARGINS_TOP | MARGINS_RIGHT | MARGINS_CONSUME_HEIGHT, r);
        place(UI_OPTSOUND_CHANNEL_LEVEL, across, r);
        space(gap);
        place(UI_OPTSOUND_HARDWARE, across, r);
        // The copy limits the indent to the reverb box. Since that box uses up height in the copy
        // only, r's top is taken over from it afterwards; otherwise the button below would land on
        // the box.
        FrameRect indented = *r;
        MarginsInset(MARGINS_LEFT, &indented, kReverbIndent);
        place(UI_OPTSOUND_REVERB, across, &indented);
        if (extent) extent->width += kReverbIndent;  // the indent counts in the needed width
        r->top = indented.top;
        const uint32_t centred = MARGINS_TOP | MARGINS_CENTRE | MARGINS_CONSUME_HEIGHT;
        place(UI_OPTSOUND_DEFAULTS, centred, r);
        place(UI_OPTSOUND_MUSIC_STATUS, centred, r);
    }
};

// ---- The music plug-in status --------------------------------------------------------------

struct StatusRow {
    uint32_t cell, tipText;
};

// Cells and tip texts by plug-in state 1, 2 and 3.
const StatusRow kStatus[] = {{1, 481}, {3, 482}, {0, 483}};

// The plug-in state is read once, on creation, so an icon that is already showing does not follow
// a later change.
class CMusicStatus final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        const uint32_t state = MusicPluginGetState();
        // This test also guards the index state - 1 into kStatus. In other states no image is
        // created and the control stays empty.
        if (state < MUSIC_PLUGIN_FOUND || state > MUSIC_PLUGIN_PLAYING) return;
        const uint32_t cell[2] = {64, 64}, texture[2] = {128, 128};
        const HFrameImageList list = UiArtLoadImageList(2, UI_SKIN_BLEND_DEFAULT, 0, cell, texture,
                                                        UI_OPTIONS_MUSIC_FILE, 4);
        // A list that cannot be loaded leaves image at 0, the same result as a plug-in that is not
        // in use.
        if (!list) return;
        const CtlImageListRef ref{list, kStatus[state - 1].cell};
        image = FrCreate(frameId, FRAME_STYLE_FILL_PARENT | FRAME_STYLE_RESIZE_PARENT, 0,
                         CtlImageListProc, reinterpret_cast<FrWord>(&ref), nullptr);
        HandleClose(list);  // the image child keeps its own reference
        FrSetMouseFlags(image, FR_MOUSE_HOVER, 0);
        const std::u16string tip = TextEncodeId(kStatus[state - 1].tipText);
        // The size is in bytes and includes the terminator: a string of 10 characters gives 22.
        FrSetTip(image, 0, UiTipText, tip.c_str(),
                 static_cast<uint32_t>((tip.size() + 1) * sizeof(char16_t)));
    }

    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        // Without an image the size in the message is left untouched.
        if (!image) return;
        const FrSize s = FrMeasure(image, FrSize{m->maxWidth, m->maxHeight});
        m->size[0] = s.width;
        m->size[1] = s.height;
    }

    FrameId image = 0;
};

}  // namespace

uint32_t DlgOptions(FrameMsg* msg, FrWord w, FrWord) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pOptionsBuild(frame);
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (n->childId == UI_OPTIONS_CHILD_PAGES && n->code == CTLPAGE_NOTIFY_SELECTED) {
                const uint32_t page = static_cast<uint32_t>(n->word1);
                // A window opened with the customize style keeps its page changes out of the
                // memory, but they are still announced below.
                if (!FrTestStyle(frame, UI_OPTIONS_STYLE_CUSTOMIZE))
                    pState().rememberedPage = pCurrentPage(n->frame);
                pAnnouncePage(page);
            }
            return 0;
        }
        case FR_MSG_LAYOUT:
            pOptionsLayout(frame, reinterpret_cast<const FrameLayoutMsg*>(w));
            return 0;
        // The placement is stored when a drag ends, not at each step of it.
        case FR_MSG_MOVE_END:
        case FR_MSG_SIZE_END:
            pOptionsStorePlacement(frame);
            return 0;
        default:
            return 0;
    }
}

uint32_t DlgOptSound(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CDlgOptSound>(msg, w, l);
}

uint32_t UiCtlMusicStatus(FrameMsg* msg, FrWord w, FrWord l) {
    return UiCtlInstanceProc<CMusicStatus>(msg, w, l);
}

uint32_t UiOptionsGetRememberedPage() { return pState().rememberedPage; }

// Assigning a fresh OptionsState resets the whole struct, so a member added later is covered as
// well.
void UiOptionsShutdownState() { pState() = OptionsState{}; }

const UiOptionsHooks& UiOptionsGetHooks() { return UiGetHooks().options; }
