// The detailed graphics panel of the graphics options page.

#include <cmath>
#include <string>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrDev.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/core/PrApi.h"

namespace {

// Shows the detailed graphics settings and applies each change as soon as a control reports it.
// Build creates the controls from tables and calls Refresh, which loads them from the graphics
// device, the option hooks and the stored flags. Notify marks what changed in a set of bits and
// calls Apply, which reads the controls back, passes the values to the device and hooks, and
// stores them as preferences. Auto-detect fills the controls first and then takes the same path
// with all bits set. The state lives in one object per panel, kept in the frame's instance slot
// from create to destroy.
enum : uint32_t {
    kTerrain = 2,
    kReflection = 4,
    kTexture = 6,
    kShadow = 8,
    kShader = 10,
    kGamma = 12,
    kFiltering = 13,
    kPostProc = 14,
    kVsync = 15,
    kPlayerResolution = 16,
    kInterface = 17,
    kAutoDetect = 18,
};

// Change bits: which parts the next apply writes.
enum : uint32_t {
    // Only shader, texture, vsync and gamma are held back by these bits. Apply writes shadow,
    // terrain, reflection, filtering, post-processing (where available) and player resolution on
    // every call. kChangeAll is the sum of the four: 1 + 2 + 4 + 8 = 15.
    kChangeGamma = 1,
    kChangeShader = 2,
    kChangeTexture = 4,
    kChangeChecks = 8,
    kChangeAll = 15,
};

constexpr uint32_t kSetTextureQuality = 13;
constexpr uint32_t kMapReflection = 1;
constexpr uint32_t kMapTerrain = 2;
constexpr uint32_t kLabelColour = 0xFFB8EAFF;  // (184, 234, 255)
constexpr double kGammaLow = 0.5, kGammaHigh = 3.5;
// From the range above: (1.0 - 0.5) / 3.0 * 1000 = 166.67, rounded down. Change it together with
// kGammaLow and kGammaHigh.
constexpr int32_t kGammaOne = 166;  // slider position of gamma 1.0

struct ChildRow {
    uint32_t id;
    FrameProc proc;
    uint32_t style, text;
    const char16_t* name;
};
// Build picks the way to set a text by comparing proc, so rows for lists and the slider carry text
// 0. The kInterface line is not here because it is created only for some back ends.
const ChildRow kChildren[] = {
    {0, CtlTextProc, 0, 1366, u"TxtHeader"},
    {1, CtlTextProc, 0x8000, 1388, u"TxtTerrainQlty"},
    {kTerrain, UiCtlDropListSkin, 0, 0, u"CboTerrainQlty"},
    {3, CtlTextProc, 0x8000, 1383, u"TxtReflectQlty"},
    {kReflection, UiCtlDropListSkin, 0, 0, u"CboReflectQlty"},
    {5, CtlTextProc, 0x8000, 1406, u"TxtTextureQlty"},
    {kTexture, UiCtlDropListSkin, 0, 0, u"CboTextureQlty"},
    {7, CtlTextProc, 0x8000, 1400, u"TxtShadowQlty"},
    {kShadow, UiCtlDropListSkin, 0, 0, u"CboShadowQlty"},
    {9, CtlTextProc, 0x8000, 44168, u"TxtShaderQlty"},
    {kShader, UiCtlDropListSkin, 0, 0, u"CboShaderQlty"},
    {11, CtlTextProc, 0x8000, 1368, u"TxtGamma"},
    {kGamma, UiCtlSliderSkin, 0, 0, u"SliderGamma"},
    {kFiltering, UiCtlBtn, 0x2000, 73189, u"ChkForceFiltering"},
    {kPostProc, UiCtlBtn, 0x2000, 1365, u"ChkPostProcess"},
    {kVsync, UiCtlBtn, 0x2000, 1369, u"ChkVsync"},
    {kPlayerResolution, UiCtlBtn, 0x2000, 94122, u"ChkPlayerResolution"},
    {kAutoDetect, UiCtlBtn, 0x88000, 1367, u"BtnAutoDetect"},
};

struct Choice {
    uint32_t text, value;
};
struct ListRow {
    uint32_t id;
    const Choice* items;
    uint32_t count;
};
// Pairs of text id and stored value. The value is not the position: terrain starts at 1 and
// texture runs down from 2 to 0. Code must therefore go through Select and Value, not use list
// indexes as settings.
const Choice kTerrainItems[] = {{1389, 1}, {1390, 2}, {1391, 3}};
const Choice kReflectionItems[] = {{1384, 0}, {1385, 1}, {1386, 2}, {1387, 3}};
const Choice kTextureItems[] = {{1407, 2}, {1408, 1}, {1409, 0}};
const Choice kShadowItems[] = {{1401, 0}, {1402, 1}, {1403, 2}, {1404, 3}};
const Choice kShaderItems[] = {{44169, 1}, {44170, 2}, {44171, 3}};
// The counts are written by hand and must match the arrays above, as Build indexes the items up to
// count.
const ListRow kLists[] = {
    {kTerrain, kTerrainItems, 3}, {kReflection, kReflectionItems, 4}, {kTexture, kTextureItems, 3},
    {kShadow, kShadowItems, 4},   {kShader, kShaderItems, 3},
};

// Writes windowed and fullscreen alike, so a setting holds in either mode. Refresh depends on this
// when it reads the fullscreen value alone.
void pBothModes(uint32_t id, uint32_t value) {
    GrDevSetModeSetting(nullptr, GR_MODE_WINDOWED, id, value);
    GrDevSetModeSetting(nullptr, GR_MODE_FULLSCREEN, id, value);
}

struct CQuality {
    FrameId frameId = 0;
    // Set once in Build, from the back end. When 0, the box is disabled and Apply touches neither
    // the effect nor its stored flag.
    uint32_t postProcAvailable = 0;
    uint32_t changes = 0;

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    // The order counts: children come first, then list items and slider range, then Refresh, which
    // can select only items that have been added.
    void Build() {
        postProcAvailable = GrDevGetBackEnd(nullptr) == 3 ? 1 : 0;
        for (const ChildRow& c : kChildren) {
            const FrameId f = FrCreate(frameId, c.style, c.id, c.proc, 0, c.name);
            if (c.proc == CtlTextProc) CtlTextSetText(f, TextEncodeId(c.text));
            if (c.proc == UiCtlBtn) CtlBtnSetText(f, TextEncodeId(c.text));
        }
        const uint32_t backEnd = GrDevGetBackEnd(nullptr);
        if (backEnd == 2 || backEnd == 3) {
            const FrameId t = FrCreate(frameId, 0, kInterface, CtlTextProc, 0, u"TxtInterface");
            // The string holds its own copy of the word while the format call builds the full line
            // from it.
            const std::u16string kind = TextEncodeId(backEnd == 2 ? 1371 : 1372);
            CtlTextSetText(t, TextEncodeFmt(1370, TEXT_PARAM_TEXT1, kind.c_str(), TEXT_PARAM_END));
            FrSetFont(t, 3);
        }
        FrSetForm(frameId, u"DlgGraphics");
        FrSetCaption(frameId, TextEncodeId(1349));
        FrSetFont(Child(0), 8);
        for (uint32_t id : {1u, 3u, 5u, 7u, 9u, 11u})
            FrSendMsg(Child(id), CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kLabelColour), 0);
        for (const ListRow& l : kLists)
            for (uint32_t i = 0; i < l.count; ++i)
                CtlDropListAddItem(Child(l.id), TextEncodeId(l.items[i].text), l.items[i].value);
        CtlSliderSetRange(Child(kGamma), 0, 1000);
        FrEnable(Child(kPostProc), postProcAvailable);
        Refresh();
    }

    // Finds the row by its value. If no item carries the value, the selection stays as it was.
    static void Select(FrameId list, uint32_t value) {
        for (uint32_t i = 0; i < CtlQuery68P(list); ++i)
            if (CtlQuery72Args(list, i) == value) CtlSend75W(list, i);
    }
    // Needs a selected row. Apply reads the shadow, terrain and reflection lists each time, so
    // those need one even when a different control was changed.
    static uint32_t Value(FrameId list) {
        const uint32_t sel = CtlQuery70P(list);
        ASSERTMSG(sel != ~0u, "DlgGraphics: a list without a selection");
        return CtlQuery72Args(list, sel);
    }
    static uint32_t Ticked(FrameId box) { return CtlQuery66(box) ? 1u : 0u; }

    void Refresh() {
        const UiOptionsHooks& h = UiOptionsGetHooks();
        const uint32_t mode = GR_MODE_FULLSCREEN;
        // Hooks may be null; the lists that depend on a null hook are left as they are.
        if (h.mapGetPref) {
            Select(Child(kTerrain), h.mapGetPref(kMapTerrain));
            Select(Child(kReflection), h.mapGetPref(kMapReflection));
        }
        Select(Child(kTexture), GrDevGetModeSetting(nullptr, mode, kSetTextureQuality));
        if (h.shadowGet) Select(Child(kShadow), h.shadowGet());
        Select(Child(kShader), GrDevGetModeSetting(nullptr, mode, GR_SET_SHADER_QUALITY));
        CtlSend65W(Child(kFiltering),
                   GrDevGetModeSetting(nullptr, mode, GR_SET_TEX_FILTER) ? 1 : 0);
        // Ticked from whether the effect is really running, not from the stored flag. The tests
        // run left to right, so a null hook is not called.
        CtlSend65W(Child(kPostProc),
                   postProcAvailable && h.postProcRunning && h.postProcRunning() ? 1 : 0);
        CtlSend65W(Child(kPlayerResolution), PrGetFlag(82) ? 1 : 0);
        CtlSend65W(Child(kVsync), GrDevGetModeSetting(nullptr, mode, GR_SET_VSYNC) ? 1 : 0);
        const uint32_t stored = GrDevGetModeSetting(nullptr, mode, GR_SET_GAMMA);
        // The device keeps gamma as a fixed-point number with 65536 for 1.0, and 0 is taken as
        // 1.0. A stored 131072 is gamma 2.0, which gives (2.0 - 0.5) / 3.0 * 1000 = slider
        // position 500.
        const double g = stored ? stored / 65536.0 : 1.0;
        CtlSliderSetValue(
            Child(kGamma),
            static_cast<int32_t>(std::floor((g - kGammaLow) / (kGammaHigh - kGammaLow) * 1000.0)));
    }

    // Pushes the controls to the device and hooks and stores them as preferences. A null hook
    // skips the live change, but the preference is still stored. Callers must set the change bits
    // first, or the guarded parts are left out.
    void Apply() {
        const UiOptionsHooks& h = UiOptionsGetHooks();
        if (changes & kChangeShader) {
            const uint32_t v = Value(Child(kShader));
            pBothModes(GR_SET_SHADER_QUALITY, v);
            PrSetEnum(3, static_cast<int32_t>(v));
        }
        const uint32_t shadow = Value(Child(kShadow));
        if (h.shadowSet) h.shadowSet(shadow);
        PrSetEnum(4, static_cast<int32_t>(shadow));
        const uint32_t terrain = Value(Child(kTerrain));
        if (h.mapSetPref) h.mapSetPref(kMapTerrain, terrain);
        PrSetEnum(5, static_cast<int32_t>(terrain));
        const uint32_t reflection = Value(Child(kReflection));
        if (h.mapSetPref) h.mapSetPref(kMapReflection, reflection);
        PrSetEnum(2, static_cast<int32_t>(reflection));
        if (changes & kChangeTexture) {
            const uint32_t v = Value(Child(kTexture));
            pBothModes(kSetTextureQuality, v);
            PrSetNumber(22, v);
        }
        const uint32_t filtering = Ticked(Child(kFiltering));
        pBothModes(GR_SET_TEX_FILTER, filtering);
        PrSetNumber(23, filtering);
        // Without the effect the stored flag is left alone, so the player's earlier choice is
        // kept.
        if (postProcAvailable) {
            const uint32_t on = Ticked(Child(kPostProc));
            const bool running = h.postProcRunning && h.postProcRunning();
            const UiStartHooks& s = UiGetStartHooks();
            // Start and stop are called only on a real change of state, since Apply also runs when
            // some other control was changed.
            if (on && !running && s.postProcStart) s.postProcStart();
            if (!on && running && s.postProcStop) s.postProcStop();
            PrSetFlag(44, on);
        }
        // Comes after both map preferences have been handed over, so one call covers terrain and
        // reflection together.
        if (h.mapApplyPrefs) h.mapApplyPrefs();
        // Any of the four check boxes sets this bit, but only vsync depends on it.
        if (changes & kChangeChecks) {
            const uint32_t vsync = Ticked(Child(kVsync));
            pBothModes(GR_SET_VSYNC, vsync);
            PrSetFlag(65, vsync);
        }
        if (changes & kChangeGamma) {
            const double slider = CtlSliderGetValue(Child(kGamma));
            // The reverse of the sum in Refresh: position 500 gives 3.0 * 0.5 + 0.5 = 2.0, stored
            // as 131072, and position 0 gives 0.5, stored as 32768.
            const auto g = static_cast<uint32_t>(
                std::floor(((kGammaHigh - kGammaLow) * slider * 0.001 + kGammaLow) * 65536.0));
            pBothModes(GR_SET_GAMMA, g);
            PrSetNumber(8, g);
        }
        PrSetFlag(82, Ticked(Child(kPlayerResolution)));
        FrNotifyParent(frameId, 6, 0, 0);
        // The bits last for one apply; the next one starts with nothing marked.
        changes = 0;
    }

    // Puts the adapter's defaults into the controls and applies them. The shader list has no entry
    // in rec and keeps its selection, which is then written again. A default with no matching
    // item, such as 0 for terrain, also leaves its list unchanged.
    void AutoDetect() {
        uint32_t rec[6] = {};
        PrGetAdapterDefaults(
            1, rec);  // {filtering, post-processing, reflection, shadow, terrain, texture}
        Select(Child(kShadow), rec[3]);
        Select(Child(kTerrain), rec[4]);
        Select(Child(kReflection), rec[2]);
        Select(Child(kTexture), rec[5]);
        CtlSend65W(Child(kFiltering), rec[0] ? 1 : 0);
        // May tick the box even when post-processing is unavailable; Apply then ignores it.
        CtlSend65W(Child(kPostProc), rec[1] ? 1 : 0);
        CtlSend65W(Child(kVsync), 1);
        CtlSend65W(Child(kPlayerResolution), 0);
        CtlSliderSetValue(Child(kGamma), kGammaOne);
        // Without all the bits, Apply would skip the texture, vsync and gamma values just set.
        changes = kChangeAll;
        Apply();
    }

    // Bits are added before Apply reads them. Terrain, reflection and shadow need none, as Apply
    // writes those three unconditionally.
    void Notify(const FrameNotify* n) {
        switch (n->childId) {
            case kTerrain:
            case kReflection:
            case kShadow:
                if (n->code == CTLDROPLIST_NOTIFY_SELECTED) Apply();
                break;
            case kTexture:
                if (n->code == CTLDROPLIST_NOTIFY_SELECTED) {
                    changes |= kChangeTexture;
                    Apply();
                }
                break;
            case kShader:
                if (n->code == CTLDROPLIST_NOTIFY_SELECTED) {
                    changes |= kChangeShader;
                    Apply();
                }
                break;
            case kGamma:
                if (n->code == CTLSLIDER_NOTIFY_CHANGED) {
                    changes |= kChangeGamma;
                    Apply();
                }
                break;
            case kFiltering:
            case kPostProc:
            case kVsync:
            case kPlayerResolution:
                if (n->code == CTLBTN_NOTIFY_CHECKED || n->code == CTLBTN_NOTIFY_UNCHECKED) {
                    changes |= kChangeChecks;
                    Apply();
                }
                break;
            case kAutoDetect:
                if (n->code == 6) AutoDetect();
                break;
            default:
                break;
        }
    }
};

CQuality* pInstance(const FrameMsg* msg) { return reinterpret_cast<CQuality*>(*msg->instance); }

}  // namespace

// Owns the panel's object through the frame's instance slot. Child notifications and refresh
// requests use the object without a null check, so they must come between create and destroy.
// Handled messages still go on to FrDefProc.
uint32_t DlgGraphics(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            void* memory = MemAlloc(sizeof(CQuality), 0, __FILE__, __LINE__);
            auto* p = new (memory) CQuality;
            // Must precede Build, which creates and looks up children through this id.
            p->frameId = msg->frameId;
            *msg->instance = reinterpret_cast<uintptr_t>(p);
            p->Build();
            break;
        }
        case FR_MSG_DESTROY:
            if (CQuality* p = pInstance(msg)) {
                // The object was built with placement new in memory from MemAlloc, so it takes an
                // explicit destructor call and MemFree; a plain delete would not match.
                p->~CQuality();
                MemFree(p);
                *msg->instance = 0;
            }
            break;
        case FR_MSG_CHILD_NOTIFY:
            pInstance(msg)->Notify(reinterpret_cast<const FrameNotify*>(w));
            break;
        case UI_OPTGR_PANEL_REFRESH:
            pInstance(msg)->Refresh();
            break;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
