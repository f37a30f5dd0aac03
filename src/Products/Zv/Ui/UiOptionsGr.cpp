// The graphics page of the options window.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/DlgMsg.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrDev.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiWait.h"
#include "client/core/EvtApi.h"
#include "client/core/PrApi.h"
#include "client/game/ConstText.h"

namespace {

constexpr uint32_t kStyleChild = 0x300;
constexpr uint32_t kHeaderFont = 8;
constexpr uint32_t kConfirmSeconds = 15;
// Device settings without a name in the engine's list.
constexpr uint32_t kSetFullScreenNoMultisample = 2;
// These two ids, like the one above, are passed to the device as they are, so they have to match
// its own numbering.
constexpr uint32_t kSetTextureQuality = 13;
constexpr uint32_t kSetMultisampleCaps = 18;
// Map preferences.
constexpr uint32_t kMapReflection = 1;
constexpr uint32_t kMapTerrain = 2;

// One choice of the resolution list.
struct DisplayChoice {
    uint32_t mode;  // GR_MODE_WINDOWED or GR_MODE_FULLSCREEN
    uint32_t width, height;
    uint32_t first, count;  // its refresh rates in the page's refresh array
};

// One multisampling level. A capability of 0 marks the level that is offered on every device; the
// others need their bit in the device's capability setting.
struct MultisampleRow {
    uint32_t value, capability, text;
};
// Each value equals its row number. SelectMultisample relies on this when it uses the device's
// value as an index into multisampleItem.
const MultisampleRow kMultisample[4] = {
    {0, 0, 1360}, {1, 0x100, 1361}, {2, 0x200, 1362}, {3, 0x400, 1363}};

struct ScaleRow {
    uint32_t text;
    int32_t sizeClass;
};
// Size class -1 is stored in the list as an unsigned item value and becomes -1 again through the
// cast in Notify.
const ScaleRow kScale[4] = {{1397, -1}, {1396, 0}, {1398, 1}, {1399, 2}};

struct QualityRow {
    uint32_t terrain, reflection, shader, filter, shadow, texture, postProc, flag82;
};
// The row number is the slider position. Rows 2 and 3 share terrain 3, so SelectQuality tells them
// apart by reflection and shadow. The texture column runs the other way: the lowest row has 1 and
// the rest have 0.
const QualityRow kQuality[4] = {
    {1, 0, 1, 0, 1, 1, 0, 0},
    {2, 1, 2, 0, 2, 0, 0, 0},
    {3, 2, 3, 0, 2, 0, 1, 0},
    {3, 3, 3, 1, 3, 0, 1, 1},
};

struct ChildRow {
    uint32_t id;
    FrameProc proc;
    uint32_t style, text;
    const char16_t* name;
};
// Created in this order. A text of 0 means that no text is set, which is the case for the lists,
// the slider and the advanced panel.
const ChildRow kChildren[] = {
    {3, CtlTextProc, kStyleChild, 1349, u"TxtHeader"},
    {4, CtlTextProc, kStyleChild, 1350, u"TxtResolution"},
    {UI_OPTGR_RESOLUTION, UiCtlDropListSkin, kStyleChild, 0, u"DropResolution"},
    {6, CtlTextProc, kStyleChild, 1353, u"TxtRefresh"},
    {UI_OPTGR_REFRESH, UiCtlDropListSkin, kStyleChild, 0, u"DropRefresh"},
    {8, CtlTextProc, kStyleChild, 1364, u"TxtMultiSample"},
    {UI_OPTGR_MULTISAMPLE, UiCtlDropListSkin, kStyleChild, 0, u"DropMultiSample"},
    {14, CtlTextProc, kStyleChild, 1395, u"TxtScale"},
    {UI_OPTGR_SCALE, UiCtlDropListSkin, kStyleChild, 0, u"DropScale"},
    {10, CtlTextProc, kStyleChild, 1357, u"TxtQualityLabel"},
    {11, CtlTextProc, kStyleChild, 1358, u"TxtQualityLow"},
    {12, CtlTextProc, kStyleChild | 0x2000, 1359, u"TxtQualityHigh"},
    {UI_OPTGR_QUALITY, UiCtlSliderSkin, kStyleChild, 0, u"SliderQuality"},
    {UI_OPTGR_ADVANCED, DlgGraphics, kStyleChild, 0, u"Advanced"},
};

// The page's state. The resolution list, choices and refresh describe the same modes and are
// rebuilt together. The last accepted selections are kept as user data on the three device lists:
// Apply pushes the current selections to the device, Remember accepts them, and Revert restores
// the accepted ones and applies them again.
struct COptGr {
    FrameId frameId = 0;
    // Maps a device multisampling value to its list index, since unsupported levels are left out.
    // With capabilities 0x500 the list holds values 0, 1 and 3, and this array becomes {0, 1, 0,
    // 2}.
    uint32_t multisampleItem[4] = {};
    // Refresh rates of all choices end to end; each choice owns the slice given by its first and
    // count.
    std::vector<uint32_t> refresh;
    // Parallel to the resolution list: item i is choices[i], and entry 0 is windowed mode.
    std::vector<DisplayChoice> choices;

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    static uint32_t Setting(uint32_t mode, uint32_t id) {
        return GrDevGetModeSetting(nullptr, mode, id);
    }

    // Order matters: the multisampling table and the resolution choices must be complete before
    // SelectCurrent reads them, and Remember comes last so that the first accepted state is the
    // one on screen.
    void Build() {
        for (const ChildRow& c : kChildren) {
            const FrameId f = FrCreate(frameId, c.style, c.id, c.proc, 0, c.name);
            if (c.text) CtlTextSetText(f, TextEncodeId(c.text));
        }
        FrSetForm(frameId, u"Options-Graphics");
        FrSetFont(Child(3), kHeaderFont);
        // The same range as the rows of kQuality, which Quality indexes with the slider value.
        CtlSliderSetRange(Child(UI_OPTGR_QUALITY), 0, 3);
        // Multisampling: the levels the device can do.
        const FrameId ms = Child(UI_OPTGR_MULTISAMPLE);
        const uint32_t caps = GrDevGetSetting(nullptr, kSetMultisampleCaps);
        for (uint32_t i = 0; i < 4; ++i) {
            const MultisampleRow& r = kMultisample[i];
            // A level the device lacks keeps index 0, so a stored value of that level selects the
            // first item.
            multisampleItem[i] = 0;
            if (r.capability != 0 && !(caps & r.capability)) continue;
            // The item count before the insertion is the index the new item will get.
            multisampleItem[i] = CtlQuery68P(ms);
            CtlDropListAddItem(ms, TextEncodeId(r.text), r.value);
        }
        // Interface size.
        const FrameId scale = Child(UI_OPTGR_SCALE);
        for (const ScaleRow& r : kScale)
            CtlDropListAddItem(scale, TextEncodeId(r.text), static_cast<uint32_t>(r.sizeClass));
        for (uint32_t i = 0; i < 4; ++i)
            if (kScale[i].sizeClass == FrGetFontSizeClass()) CtlSend75W(scale, i);
        CheckScale();
        BuildResolutions();
        SelectCurrent();
        Remember();
    }

    // The interface size can change only on a screen larger than 800 x 600.
    void CheckScale() {
        const uint32_t mode = GrDevGetMode(nullptr);
        // Both dimensions must exceed the limit: 1024 x 600 leaves the list disabled. The mode is
        // tested first so that no setting is read for a mode that does not exist.
        const bool large = mode < GR_MODE_NONE && Setting(mode, GR_SET_WIDTH) >= 801 &&
                           Setting(mode, GR_SET_HEIGHT) >= 601;
        FrEnable(Child(UI_OPTGR_SCALE), large ? 1 : 0);
    }

    void BuildResolutions() {
        choices.clear();
        refresh.clear();
        // Rate 0 stands for no particular rate and gets its own text in FillRefresh. This first
        // entry is the single rate of the windowed choice.
        refresh.push_back(0);
        choices.push_back(DisplayChoice{GR_MODE_WINDOWED, 0, 0, 0, 1});
        // Full-screen modes of 24 bits or more and at least 800 x 600, grouped by size.
        struct Group {
            uint32_t width, height;
            std::vector<uint32_t> rates;
        };
        std::vector<Group> groups;
        uint32_t w = 0, h = 0, bits = 0, rate = 0;
        const uint32_t backEnd = GrDevGetBackEnd(nullptr);
        // Walks the display modes by index until the device reports no more.
        for (uint32_t i = 0; GrDevEnumDisplayMode(backEnd, 0, i, &w, &h, &bits, &rate); ++i) {
            if (bits < 24 || w < 800 || h < 600) continue;
            auto g = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& x) { return x.width == w && x.height == h; });
            if (g == groups.end()) {
                // Every size starts with rate 0, so each full-screen choice also offers the entry
                // without a fixed rate.
                groups.push_back(Group{w, h, {0}});
                g = groups.end() - 1;
            }
            // A rate listed under two colour depths is offered once.
            if (std::find(g->rates.begin(), g->rates.end(), rate) == g->rates.end())
                g->rates.push_back(rate);
        }
        // Orders by width, then by height: 1024 x 768, then 1280 x 720, then 1280 x 1024.
        std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
            return a.width != b.width ? a.width < b.width : a.height < b.height;
        });
        for (Group& g : groups) {
            // Puts rate 0 first, which FillRefresh counts on when it selects item 0 as the
            // default.
            std::sort(g.rates.begin(), g.rates.end());
            // The start of the slice is the array's size before the rates are appended below. If
            // the first group has rates 0, 60 and 75, it gets first = 1 and count = 3, and the
            // next group starts at 4.
            choices.push_back(DisplayChoice{GR_MODE_FULLSCREEN, g.width, g.height,
                                            static_cast<uint32_t>(refresh.size()),
                                            static_cast<uint32_t>(g.rates.size())});
            refresh.insert(refresh.end(), g.rates.begin(), g.rates.end());
        }
        const FrameId list = Child(UI_OPTGR_RESOLUTION);
        FrSendMsg(list, CTLDROPLIST_CLEAR, 0, 0);
        CtlDropListAddItem(list, TextEncodeId(1351), 0);
        // Starts at 1 because the windowed item was added above under its own text. The item value
        // is the index into choices.
        for (uint32_t i = 1; i < choices.size(); ++i) {
            char16_t size[32];
            char narrow[32];
            std::snprintf(narrow, sizeof(narrow), "%u x %u", choices[i].width, choices[i].height);
            uint32_t n = 0;
            // Digits, spaces and the x are plain ASCII, so widening each character is enough. The
            // loop stops at index 31 at the latest, which leaves room for the terminator.
            for (; narrow[n] && n + 1 < 32; ++n) size[n] = static_cast<char16_t>(narrow[n]);
            size[n] = 0;
            CtlDropListAddItem(list, TextEncodeFmt(1352, TEXT_PARAM_STR1, size, TEXT_PARAM_END), i);
        }
    }

    // Fills the refresh list for one entry of choices. The index is not checked here, so callers
    // must pass a valid one; 0 is valid once BuildResolutions has run.
    void FillRefresh(uint32_t choice) {
        const FrameId list = Child(UI_OPTGR_REFRESH);
        FrSendMsg(list, CTLDROPLIST_CLEAR, 0, 0);
        const DisplayChoice& c = choices[choice];
        for (uint32_t i = 0; i < c.count; ++i) {
            const uint32_t rate = refresh[c.first + i];
            CtlDropListAddItem(list,
                               rate ? TextEncodeFmt(1354, TEXT_PARAM_NUM1, rate, TEXT_PARAM_END)
                                    : TextEncodeId(1355),
                               rate);
        }
        // A new list begins at its first item, rate 0. Callers that want another rate must select
        // it after this call.
        CtlSend75W(list, 0);
        // Windowed mode offers no choice of rate, so its one-item list is disabled.
        FrEnable(list, c.mode == GR_MODE_FULLSCREEN ? 1 : 0);
    }

    // Brings the controls in line with what the device reports, without changing the device. It
    // runs on creation, on layout and when the advanced panel reports code 6.
    void SelectCurrent() {
        const uint32_t mode = GrDevGetMode(nullptr);
        // If no full-screen choice matches the device's size, the windowed entry is picked.
        uint32_t pick = 0;
        for (uint32_t i = 0; i < choices.size(); ++i) {
            const DisplayChoice& c = choices[i];
            if (c.mode != mode) continue;
            if (mode == GR_MODE_FULLSCREEN && (c.width != Setting(mode, GR_SET_WIDTH) ||
                                               c.height != Setting(mode, GR_SET_HEIGHT)))
                continue;
            pick = i;
            break;
        }
        // The refresh list is refilled only when the choice changes (a layout re-selects too).
        const FrameId res = Child(UI_OPTGR_RESOLUTION);
        // Refilling resets the rate to item 0, so it is skipped while the same resolution stays
        // selected. An empty refresh list is always filled, which covers the first call.
        if (CtlQuery70P(res) != pick || CtlQuery68P(Child(UI_OPTGR_REFRESH)) == 0) {
            CtlSend75W(res, pick);
            FillRefresh(pick);
        }
        if (mode < GR_MODE_NONE) {
            const DisplayChoice& c = choices[pick];
            const uint32_t rate = Setting(mode, GR_SET_REFRESH);
            // A device rate that this choice does not list leaves the selection as it was.
            for (uint32_t i = 0; i < c.count; ++i)
                if (refresh[c.first + i] == rate) CtlSend75W(Child(UI_OPTGR_REFRESH), i);
        }
        SelectMultisample();
        SelectQuality();
    }

    void SelectMultisample() {
        const uint32_t mode = GrDevGetMode(nullptr);
        const FrameId ms = Child(UI_OPTGR_MULTISAMPLE);
        if (mode >= GR_MODE_NONE) return;
        const uint32_t value = Setting(mode, GR_SET_MULTISAMPLE);
        // Values of 4 and above lie outside the table and select item 0.
        CtlSend75W(ms, value < 4 ? multisampleItem[value] : 0);
        // Only full-screen mode can lock the list; in windowed mode it stays enabled whatever this
        // setting says.
        const bool locked = mode == GR_MODE_FULLSCREEN &&
                            Setting(GR_MODE_FULLSCREEN, kSetFullScreenNoMultisample) != 0;
        FrEnable(ms, locked ? 0 : 1);
    }

    // Derives the slider position from the settings in force, as no preset number is stored.
    // Without the map hook there is nothing to read and the slider is left alone.
    void SelectQuality() {
        const UiOptionsHooks& h = UiOptionsGetHooks();
        if (!h.mapGetPref) return;
        // Terrain detail 1-3 gives positions 0-2 (stored values outside are held to that range).
        const uint32_t terrain = h.mapGetPref(kMapTerrain);
        uint32_t pos = terrain <= 1 ? 0 : (terrain == 2 ? 1 : 2);
        // Running post-processing raises the position to at least 2, the lowest preset that turns
        // it on: terrain 1 alone gives 0, but with post-processing it gives 2.
        if (h.postProcRunning && h.postProcRunning()) pos = std::max(pos, 2u);
        // The top position needs reflection and shadow both at 3. This test comes last and
        // overrides the position found so far.
        if (h.mapGetPref(kMapReflection) == 3 && h.shadowGet && h.shadowGet() == 3) pos = 3;
        CtlSliderSetValue(Child(UI_OPTGR_QUALITY), static_cast<int32_t>(pos));
    }

    // Accepts the current selections by storing their indexes on the lists themselves. Revert goes
    // back to these, so this must not run while a change still awaits confirmation.
    void Remember() {
        FrSetUserData(Child(UI_OPTGR_RESOLUTION), CtlQuery70P(Child(UI_OPTGR_RESOLUTION)));
        FrSetUserData(Child(UI_OPTGR_REFRESH), CtlQuery70P(Child(UI_OPTGR_REFRESH)));
        FrSetUserData(Child(UI_OPTGR_MULTISAMPLE), CtlQuery70P(Child(UI_OPTGR_MULTISAMPLE)));
    }

    // For callers that use the result as an index: a list without a selection reports ~0u, which
    // would be far out of range.
    static uint32_t Selected(FrameId list) {
        const uint32_t sel = CtlQuery70P(list);
        ASSERTMSG(sel != ~0u, "DlgOptGr: a list without a selection");
        return sel;
    }

    // Result bits: 1 the device failed, 2 the display mode changed.
    uint32_t ApplyDevice() {
        uint32_t bits = 0;
        // Each setting is compared before it is written, so the result bits reflect real changes
        // and a second call with the same selections does not ask for confirmation again.
        const DisplayChoice c = choices[Selected(Child(UI_OPTGR_RESOLUTION))];
        if (c.mode == GR_MODE_FULLSCREEN) {
            if (Setting(GR_MODE_FULLSCREEN, GR_SET_WIDTH) != c.width) {
                GrDevSetModeSetting(nullptr, GR_MODE_FULLSCREEN, GR_SET_WIDTH, c.width);
                bits |= 2;
            }
            if (Setting(GR_MODE_FULLSCREEN, GR_SET_HEIGHT) != c.height) {
                GrDevSetModeSetting(nullptr, GR_MODE_FULLSCREEN, GR_SET_HEIGHT, c.height);
                bits |= 2;
            }
            const FrameId r = Child(UI_OPTGR_REFRESH);
            // The rate is read from the refresh list, so that list must already have been filled
            // for the selected resolution.
            const uint32_t rate = CtlQuery72Args(r, Selected(r));
            if (Setting(GR_MODE_FULLSCREEN, GR_SET_REFRESH) != rate) {
                GrDevSetModeSetting(nullptr, GR_MODE_FULLSCREEN, GR_SET_REFRESH, rate);
                PrSetNumber(13, rate);
                bits |= 2;
            }
        }
        if (GrDevGetMode(nullptr) != c.mode) {
            GrDevSelectMode(nullptr, c.mode);
            // Going to full screen needs confirmation even if size and rate are the same as
            // before; going to windowed mode does not.
            if (c.mode == GR_MODE_FULLSCREEN) bits |= 2;
        }
        const FrameId ms = Child(UI_OPTGR_MULTISAMPLE);
        const uint32_t value = CtlQuery72Args(ms, Selected(ms));
        // Compared with the mode just chosen, then written for both modes so that they stay alike.
        // Full screen is left out while its multisampling is turned off.
        if (value != Setting(c.mode, GR_SET_MULTISAMPLE)) {
            GrDevSetModeSetting(nullptr, GR_MODE_WINDOWED, GR_SET_MULTISAMPLE, value);
            if (Setting(GR_MODE_FULLSCREEN, kSetFullScreenNoMultisample) == 0)
                GrDevSetModeSetting(nullptr, GR_MODE_FULLSCREEN, GR_SET_MULTISAMPLE, value);
            PrSetEnum(1, static_cast<int32_t>(value));
        }
        // The calls above only prepare values; a false result from this one sets bit 1. The value
        // 3 therefore means that the mode was to change and the device failed.
        if (!GrDevApplySettings(nullptr)) bits |= 1;
        return bits;
    }

    // Ends in one of three ways: the device failed and the old selections return, the mode changed
    // and the user must confirm, or the change is accepted at once.
    void Apply() {
        const uint32_t bits = ApplyDevice();
        // Tested before bit 2, because after a failure there is no new mode to confirm.
        if (bits & 1) {
            Revert();
            const FrameId d = FrCreate(frameId, 0x22020, UI_OPTGR_RESTART, UiCtlMsgDlgSkin,
                                       reinterpret_cast<FrWord>(TextEncodeId(1356)), nullptr);
            FrPushHandler(d, UiCtlDlg, 0);
            FrSendMsg(d, DLGMSG_SETBUTTON5, reinterpret_cast<FrWord>(TextEncodeId(23)), 0);
        } else if (bits & 2) {
            const EncodedText text = TextEncodeId(1373);
            // Remember is not called on this path. The stored selections stay the old ones until
            // Notify hears the answer or the countdown runs out.
            const FrameId d = FrCreate(frameId, 0, UI_OPTGR_CONFIRM, DlgTimeout,
                                       reinterpret_cast<FrWord>(text), nullptr);
            FrSendMsg(d, DLGMSG_SETBUTTON4, reinterpret_cast<FrWord>(TextEncodeId(30)), 0);
            FrSendMsg(d, DLGMSG_SETBUTTON6, reinterpret_cast<FrWord>(TextEncodeId(1374)), 0);
            DlgTimeoutStart(d, kConfirmSeconds);
        } else {
            Remember();
        }
    }

    // Restores the accepted selections in the controls and applies them through the same path as a
    // user's choice.
    void Revert() {
        const uint32_t res = FrGetUserData(Child(UI_OPTGR_RESOLUTION));
        CtlSend75W(Child(UI_OPTGR_RESOLUTION), res);
        // Has to come before the rate is selected: the stored rate index belongs to this
        // resolution's list, and refilling resets the selection to item 0.
        FillRefresh(res < choices.size() ? res : 0);
        CtlSend75W(Child(UI_OPTGR_REFRESH), FrGetUserData(Child(UI_OPTGR_REFRESH)));
        CtlSend75W(Child(UI_OPTGR_MULTISAMPLE), FrGetUserData(Child(UI_OPTGR_MULTISAMPLE)));
        // Only the failure bit counts here. Returning to the old mode normally sets bit 2 as well,
        // but must not open another confirmation.
        if (ApplyDevice() & 1) {
            // Neither the new nor the old mode works: the client cannot go on.
            if (UiGetStartHooks().alertShow) UiGetStartHooks().alertShow(ConstTxtEmbGetText(60), 0);
            EvtRequestQuit();
        }
    }

    // Writes one preset row to the map, the device, the shadow hook and the preferences. Hooks may
    // be absent, so each is tested first; the preferences are written in either case.
    void Quality(uint32_t value) {
        ASSERTMSG(value <= 3, "DlgOptGr: quality preset out of range");
        const QualityRow& q = kQuality[value];
        const UiOptionsHooks& h = UiOptionsGetHooks();
        if (h.mapSetPref) {
            h.mapSetPref(kMapTerrain, q.terrain);
            h.mapSetPref(kMapReflection, q.reflection);
        }
        PrSetEnum(5, static_cast<int32_t>(q.terrain));
        PrSetEnum(2, static_cast<int32_t>(q.reflection));
        // Both modes get the same quality values, so switching between windowed and full screen
        // keeps the preset.
        const uint32_t modes[2] = {GR_MODE_WINDOWED, GR_MODE_FULLSCREEN};
        for (uint32_t m : modes) {
            GrDevSetModeSetting(nullptr, m, GR_SET_SHADER_QUALITY, q.shader);
            GrDevSetModeSetting(nullptr, m, GR_SET_TEX_FILTER, q.filter);
            GrDevSetModeSetting(nullptr, m, kSetTextureQuality, q.texture);
        }
        PrSetEnum(3, static_cast<int32_t>(q.shader));
        PrSetNumber(23, q.filter);
        PrSetNumber(22, q.texture);
        if (h.shadowSet) h.shadowSet(q.shadow);
        PrSetEnum(4, static_cast<int32_t>(q.shadow));
        PrSetFlag(44, q.postProc);
        PrSetFlag(82, q.flag82);
        // Called after the preferences above are written, so that the map picks up the whole
        // preset in one step.
        if (h.mapApplyPrefs) h.mapApplyPrefs();
        // The advanced panel shows the same settings one by one and has to read them again.
        FrSendMsg(Child(UI_OPTGR_ADVANCED), UI_OPTGR_PANEL_REFRESH, 0, 0);
    }

    void Notify(const FrameNotify* n) {
        switch (n->childId) {
            case UI_OPTGR_CONFIRM:
                // Code 11: kept; code 9: declined, or the countdown ran out.
                if (n->code == DLGMSG_NOTIFY_BTN6)
                    Remember();
                else if (n->code == DLG_TIMEOUT_NOTIFY_EXPIRED)
                    Revert();
                break;
            case UI_OPTGR_ADVANCED:
                if (n->code == 6) SelectCurrent();
                break;
            case UI_OPTGR_RESOLUTION:
                if (n->code == CTLDROPLIST_NOTIFY_SELECTED) {
                    // Comes before Apply, because ApplyDevice takes the rate from the refresh
                    // list, which would otherwise still hold the previous resolution's rates. The
                    // new resolution is thus tried with rate 0.
                    FillRefresh(Selected(Child(UI_OPTGR_RESOLUTION)));
                    Apply();
                }
                break;
            case UI_OPTGR_REFRESH:
            case UI_OPTGR_MULTISAMPLE:
                if (n->code == CTLDROPLIST_NOTIFY_SELECTED) Apply();
                break;
            case UI_OPTGR_QUALITY:
                if (n->code == CTLSLIDER_NOTIFY_CHANGED) Quality(static_cast<uint32_t>(n->word1));
                break;
            case UI_OPTGR_SCALE:
                if (n->code == CTLDROPLIST_NOTIFY_SELECTED) {
                    const FrameId s = Child(UI_OPTGR_SCALE);
                    // The item value is the size class stored as unsigned, so 0xFFFFFFFF turns
                    // back into -1 here.
                    const auto value = static_cast<int32_t>(CtlQuery72Args(s, Selected(s)));
                    FrSetFontSizeClass(value);
                    PrSetEnum(6, value);
                }
                break;
            default:
                break;
        }
    }
};

COptGr* pInstance(const FrameMsg* msg) { return reinterpret_cast<COptGr*>(*msg->instance); }

}  // namespace

// Message procedure that owns the page object: it is created on FR_MSG_CREATE, kept in the frame's
// instance slot and destroyed on FR_MSG_DESTROY.
uint32_t DlgOptGr(FrameMsg* msg, FrWord w, FrWord) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            void* memory = MemAlloc(sizeof(COptGr), 0, __FILE__, __LINE__);
            // Placement new runs the constructor on memory from MemAlloc, so destruction needs the
            // explicit destructor call and MemFree; a plain delete would not match.
            auto* p = new (memory) COptGr;
            p->frameId = msg->frameId;
            *msg->instance = reinterpret_cast<uintptr_t>(p);
            FrSubscribe(msg->frameId, FR_MSG_INPUT_LANGUAGE_CHANGED);
            FrSubscribe(msg->frameId, FR_MSG_SCREEN_RESIZED);
            // The frame id and the instance slot are set before this, since Build creates children
            // under that frame and a message handled meanwhile needs the object.
            p->Build();
            return 0;
        }
        case FR_MSG_DESTROY:
            // An empty slot is tolerated here, so a frame without a page object can still be
            // destroyed.
            if (COptGr* p = pInstance(msg)) {
                p->~COptGr();
                MemFree(p);
                *msg->instance = 0;
            }
            return 0;
        case FR_MSG_CHILD_NOTIFY:
            pInstance(msg)->Notify(reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_LAYOUT: {
            COptGr* p = pInstance(msg);
            p->SelectCurrent();
            // While the confirmation is open the lists show the unconfirmed mode. Remembering them
            // now would overwrite the selections that Revert must return to, and a mode change may
            // itself cause a layout.
            if (!p->Child(UI_OPTGR_CONFIRM)) p->Remember();
            return 0;
        }
        case FR_MSG_INPUT_LANGUAGE_CHANGED: {
            // Kind 3 turns full-screen multisampling off in the frame system.
            const auto* change = reinterpret_cast<const uint32_t*>(w);
            // The word may be null, so it is tested before the second element is read.
            if (change && change[1] == 3) pInstance(msg)->SelectMultisample();
            return 0;
        }
        case FR_MSG_SCREEN_RESIZED:
            // The new screen size can cross the limit for changing the interface size in either
            // direction.
            pInstance(msg)->CheckScale();
            return 0;
        default:
            return 0;
    }
}
