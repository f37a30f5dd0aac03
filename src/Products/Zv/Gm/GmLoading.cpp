// The loading screen shown while a map is entered.
#include "Products/Zv/Gm/GmLoading.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/Map/Map.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgScale.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlProgress.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"
#include "client/net/DnApi.h"
#include "client/net/DnTrack.h"
#include "platform/ExeAddr.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Indexed by the image word of a map's row, so the order of entries matters. Entry 0 is also the
// picture for maps without a row and for indices past the end.
constexpr uint32_t kImageFiles[LD_IMAGE_COUNT] = {
    134761, 134767, 134771, 134773, 134769, 134763, 134775, 134765, 164522,
    164516, 164520, 164518, 205497, 205495, 205491, 205493, 205499, 283969,
    283975, 283971, 283973, 293929, 337363, 337357, 337361, 337359, 369352,
};
constexpr uint32_t kTextWaiting = 680, kTextKb = 681, kTextMb = 682, kTextFinishing = 683,
                   kTextDone = 684, kTextFailed = 685, kTextFiles = 686, kTextServer = 8,
                   kTextEmpty = 1;
constexpr uint32_t kSettingDetail = 3, kLoadingDetail = 25;
// Positions of words within a map's constant row.
constexpr uint32_t kMapNameWord = 29, kMapImageWord = 2;
constexpr uint32_t kFontServer = 2, kFontMission = 8;
constexpr uint32_t kServerColour = 0xFF7F7F7F, kMissionColour = 0xFFFFFFFF;
// The band takes 125 of every 960 units of height: 100 units on a screen 768 high.
constexpr float kBandShare = 125.0f / 960.0f;
constexpr float kSnapshotFov = 1.3089969f, kSnapshotDepth = 48000.0f;
constexpr uint32_t kSnapshotStageArg = 0x20612;

// The state of the one loading screen. It outlives the frame, so pDestroy clears what LdIsOpen and
// the next pCreate test.
struct LdModule {
    uint32_t count = 0;
    FrameId frame = 0;
    // Bit 1 is set while a screen exists. Bit 2 is added by LD_MSG_FINISH; it stops pTick and
    // keeps a second finish message from starting the fade again.
    uint32_t flags = 0;
    uint32_t map = 0;
    uint32_t savedSetting = 0;
    uint32_t lastUpdate = 0;
    // The progress stamp last written to the screen, not the last one seen, so a change skipped by
    // the time limit is still found later.
    uint32_t lastStamp = 0;
    // Whether DnTrackBegin was called, so that DnTrackEnd is called only to match it.
    bool tracking = false;
    // Keeps its value after the screen is gone, which is why LdShowsSnapshot tests the frame as
    // well.
    bool snapshot = false;
};
LdModule& pLd() {
    static LdModule m;
    return m;
}

// Checks the id against the table before asking for the row. Callers must handle null: the panel
// then has no map name and the background uses image 0.
const ConstMapRow* pMapRow(uint32_t map) {
    if (map >= ConstTableRowCount(CONST_TABLE_MAP)) return nullptr;
    return ConstMissionGetMap(map);
}

// A null text leaves the control without one, for lines that are filled later, such as the server
// address.
FrameId pText(FrameId f, uint32_t style, uint32_t child, int32_t z, EncodedText text,
              const char16_t* name) {
    const FrameId t = FrCreate(f, style, child, CtlTextProc, 0, name);
    FrSetZOrder(t, z);
    if (text) CtlTextSetText(t, text);
    return t;
}

// The map's loading image over child 6: the picture lies half a texel in
// from the edges of a 1024 x 512 texture and stands for a 1024 x 768 screen.
bool pBuildSnapshot(FrameId img, uint32_t map, uint32_t snapshot);

// Builds child 6 from the snapshot when that works and from the map's image file otherwise. The
// image control is created first because both ways fill the same one.
void pBuildBackground(FrameId f, uint32_t map, uint32_t snapshot) {
    FrDestroy(FrGetChild(f, LD_CHILD_BACKGROUND));
    const FrameId img =
        FrCreate(f, CTLIMG_STYLE_FILL | 0x80, LD_CHILD_BACKGROUND, CtlImgProc, 0, nullptr);
    // Puts the picture behind the panel, whose texts and bar are at 1 and 2.
    FrSetZOrder(img, -1);
    pLd().snapshot = pBuildSnapshot(img, map, snapshot);
    if (pLd().snapshot) return;
    const ConstMapRow* row = pMapRow(map);
    char16_t name[8];
    FileMakeName(LdLoadingImageFile(row ? row[kMapImageWord] : 0), name);
    if (HFrMaterial m = FrModelTextureMaterial(name, 7, 0)) {
        const float size[2] = {1024, 768};
        const float origin[2] = {0.5f / 1024, 0.5f / 512};
        const float uv[2] = {1.0f - 1.0f / 1024 - origin[0], 1.0f - 1.0f / 512 - origin[1]};
        CtlImgSetImage(img, m, size, uv, origin);
        HandleClose(m);
    }
}

// The snapshot of the view being left over child 6: the map drawn once from
// its current view point at the screen's size, scaled to a power-of-two
// texture (at most 1024 a side) that covers the whole picture. False when
// it cannot be taken (no map, no read-back or no screen size).
bool pBuildSnapshot(FrameId img, uint32_t map, uint32_t snapshot) {
    // These tests come before anything is hidden or pushed, so returning here leaves nothing to
    // undo.
    if (map == LD_MAP_NO_SNAPSHOT || !snapshot || !MapIsLoaded() || !GrDevExists()) return false;
    if (!(GrDevGetSetting(nullptr, GR_SET_DEVICE_FLAGS) & 0x10000)) return false;
    const uint32_t w = GrDevGetSetting(nullptr, GR_SET_WIDTH),
                   h = GrDevGetSetting(nullptr, GR_SET_HEIGHT);
    if (!w || !h) return false;
    // Keeps the agents out of the picture. AvShowAll must follow on every path from here; it is
    // called before the test of drawn for that reason.
    AvHideAll();
    Vector3 eye{}, target{};
    MapGetViewPoint(&eye, &target);
    // 75 degrees across the diagonal, 48000 deep.
    const float aspect = float(w) / float(h);
    // The angle spans the diagonal, so the half diagonal at full depth is tan(37.5 degrees) *
    // 48000, about 36832. For a 4:3 screen the root is 5/3, which gives a half height d of about
    // 22099 and a half width of about 29465.
    const float d = std::tan(kSnapshotFov / 2) * kSnapshotDepth / std::sqrt(aspect * aspect + 1);
    const float window[4] = {-d * aspect, -d, d * aspect, d};
    // The snapshot's projection is set on a pushed stack entry, and the pop after the draw gives
    // the caller's projection back.
    GrTransPush(GR_STACK_PROJECTION);
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, window, kSnapshotDepth);
    uint32_t drawn = 0;
    MapRenderView(&eye, &target, &drawn, 0);
    GrTransPop(GR_STACK_PROJECTION, 1);
    std::vector<uint32_t> screen(size_t(w) * h);
    const uint32_t screenSize[2] = {w, h};
    // Read back only after something was drawn; otherwise the buffer stays zeroed and is dropped
    // with the false result.
    if (drawn) GrDevReadPixels(nullptr, IMG_FORMAT_ARGB8888, screenSize, screen.data());
    AvShowAll();
    if (!drawn) return false;
    // The smallest power of two not below n, but at most 1024: 500 becomes 512, 600 becomes 1024,
    // and 1920 becomes 1024 too.
    auto side = [](uint32_t n) {
        uint32_t p = 1;
        while (p < n && p < 1024) p <<= 1;
        return p;
    };
    // Width and height are scaled separately, so a 1920 x 1080 screen becomes a square 1024 x 1024
    // texture. The picture size passed to the image control below is still w by h, which keeps the
    // screen's proportions.
    const ImgSize from{w, h}, to{side(w), side(h)};
    std::vector<uint32_t> texels(size_t(to.width) * to.height);
    ImgScaleImage(texels.data(), &to, screen.data(), &from, 1.0f);
    const void* levels[2] = {texels.data(), nullptr};
    const uint32_t texSize[2] = {to.width, to.height};
    HGrTexture texture = GrTextureCreate(levels, IMG_FORMAT_ARGB8888, texSize, 1, 16);
    if (!texture) return false;
    const uint32_t op = 7, arg = kSnapshotStageArg;
    HGrMaterial m = GrMatCreate(1, &texture, &op, &arg, nullptr, nullptr, 0x3E0, 0);
    // The local texture handle is released before the material is tested, so a failed material
    // does not leave it open.
    HandleClose(texture);
    if (!m) return false;
    ASSERTMSG(GrDevPrecacheMaterial(nullptr, m), "LdFrame: the snapshot's material");
    const float size[2] = {float(w), float(h)}, uv[2] = {1, 1}, origin[2] = {0, 0};
    CtlImgSetImage(img, m, size, uv, origin);
    HandleClose(m);
    return true;
}

// Paints the banner art over the frame's current size and leaves every other message to the
// default handling.
uint32_t pArtFrame(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT) {
        FrSize s{};
        FrGetGeometry(msg->frameId, nullptr, &s, nullptr, nullptr);
        const float size[2] = {s.width, s.height};
        UiArtDrawBanner(msg->frameId, size, 0);
        return 0;
    }
    return FrDefProc(msg, w, l);
}

// Creates the children without placing them; pLayout does that from their measured sizes. The
// status and files lines both start with the waiting text, which stays until pTick has progress to
// write.
void pBuildPanel(FrameId f, uint32_t map) {
    const ConstMapRow* row = pMapRow(map);
    const FrameId mission =
        pText(f, CTLTEXT_STYLE_VCENTER | CTLTEXT_STYLE_HCENTER, LD_CHILD_MISSION, 1,
              row ? TextEncodeId(row[kMapNameWord]) : nullptr, u"Mission");
    FrSetFont(mission, kFontMission);
    FrSendMsg(mission, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kMissionColour), 0);
    const FrameId bar = UiCtlProgressBarCreate(f, 0x900, LD_CHILD_PROGRESS);
    FrSetZOrder(bar, 1);
    FrSendMsg(bar, UI_PROGRESS_SET_COLOR, UI_PROGRESS_COLOR_1, 0);
    // The tracker reports a percentage, so the value from pTick goes in unscaled.
    CtlProgressSetMaximum(bar, 100);
    for (uint32_t child : {LD_CHILD_STATUS, LD_CHILD_FILES}) {
        const uint32_t style = child == LD_CHILD_STATUS ? 0x20100 : 0x2100;
        const FrameId t = pText(f, style, child, 1, TextEncodeId(kTextWaiting), nullptr);
        FrSendMsg(t, CTLTEXT_SETSTYLE, 8, 0);
    }
    const FrameId art = FrCreate(f, FRAME_STYLE_FILL_PARENT, LD_CHILD_ART, pArtFrame, 0, nullptr);
    FrSetMouseFlags(art, 0, ~0u);
    const FrameId band =
        FrCreate(f, FRAME_STYLE_RELAYOUT_PARENT, LD_CHILD_BAND, CtlImgProc, 0, nullptr);
    char16_t name[8];
    FileMakeName(LD_FILE_BAND, name);
    if (HFrMaterial m = FrModelTextureMaterial(name, 7, 0)) {
        const float size[2] = {8, 32}, uv[2] = {1, 1}, origin[2] = {0, 0};
        CtlImgSetImage(band, m, size, uv, origin);
        HandleClose(m);
    }
}

// Brings the screen up in an order that matters: the background first, while the view being left
// can still be drawn, then the downloads and the tracker, then the panel. Null args mean map 0, no
// snapshot and tracker option 0.
void pCreate(FrameId f, const uint32_t* args) {
    LdModule& m = pLd();
    ASSERTMSG(m.count == 0, "LdFrame: a second loading screen");
    m.count = 1;
    FrSetMouseFlags(f, 0, ~0u);
    // A lower detail while the screen is up, restored at the end.
    if (GrDevExists()) {
        // Must be read before the two writes below replace it.
        m.savedSetting = GrDevGetModeSetting(nullptr, GR_MODE_WINDOWED, kSettingDetail);
        GrDevSetModeSetting(nullptr, GR_MODE_FULLSCREEN, kSettingDetail, kLoadingDetail);
        GrDevSetModeSetting(nullptr, GR_MODE_WINDOWED, kSettingDetail, kLoadingDetail);
    }
    const FrameId server = pText(f, 0, LD_CHILD_SERVER, 2, nullptr, u"ServerIp");
    FrSetFont(server, kFontServer);
    FrSendMsg(server, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kServerColour), 0);
    // Stays hidden until pShowServer has an address; being visible later marks that work as done.
    FrShow(server, 0);
    m.frame = f;
    m.flags = 1;
    m.map = args ? args[0] : 0;
    // The snapshot of the view being left, or the map's loading image.
    pBuildBackground(f, m.map, args ? args[1] : 0);
    FrSubscribe(f, FR_MSG_TIME_TICK);
    // The old requests are cancelled before the manifest files are requested. The other way round,
    // the new request would be open to the same cancelling.
    DnCancelRequests();
    DnCancelPending();
    DnRequestManifestFiles();
    m.lastStamp = 0;
    // Dated back by the full interval, so the first tick with a stamp other than 0 may write at
    // once instead of waiting 200 ms.
    m.lastUpdate = TimeGetMs() - LD_UPDATE_MS;
    // Without a file client and its archive there is nothing to track.
    m.tracking = DnCanTrack();
    if (m.tracking) DnTrackBegin(args && args[2] != 0, true);
    pBuildPanel(f, m.map);
    FrSetForm(f, u"Loading");
}

// Called from each tick until it succeeds. While the address is unknown it returns and leaves the
// line hidden, and the next tick tries again.
void pShowServer(FrameId f) {
    const FrameId server = FrGetChild(f, LD_CHILD_SERVER);
    if (!server || FrIsVisible(server)) return;
    ExeAddr addr{};
    if (!MsCliGetServerAddress(&addr)) return;
    char16_t text[33];
    ExeAddrFormat(&addr, text, 33, 0);
    CtlTextSetText(server, TextEncodeFmt(kTextServer, TEXT_PARAM_STR1, text, TEXT_PARAM_END));
    FrShow(server, 1);
}

// Copies the tracker's state to the bar and texts, at most once per LD_UPDATE_MS and only when the
// stamp has changed. Once the screen is finishing it leaves everything as it is.
void pTick(FrameId f) {
    LdModule& m = pLd();
    if (m.flags & 2) return;
    pShowServer(f);
    DnTrackOut out{};
    const uint32_t stamp = DnGetLoadProgress(&out);
    const uint32_t now = TimeGetMs();
    // The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFF9C to 150
    // it is 250. A stamp that comes too early is not stored, so a later tick still writes it.
    if (now - m.lastUpdate < LD_UPDATE_MS || stamp == m.lastStamp) return;
    m.lastStamp = stamp;
    m.lastUpdate = now;
    if (const FrameId bar = FrGetChild(f, LD_CHILD_PROGRESS))
        CtlProgressSetValue(bar, std::min<uint32_t>(out.percent, 100));
    EncodedText status = LdStatusText(out.phase, out.bytes, out.rate);
    if (!status) {
        LogPrintfA(kLogError, "LdFrame: unknown download state %u", out.phase);
        status = TextEncodeId(kTextWaiting);
    }
    if (const FrameId t = FrGetChild(f, LD_CHILD_STATUS)) CtlTextSetText(t, status);
    if (const FrameId t = FrGetChild(f, LD_CHILD_FILES))
        CtlTextSetText(t, LdFilesText(out.filesRemaining));
    // The new texts can have other widths, and pLayout places both lines by their measured size.
    FrInvalidateLayout(f);
}

// The bar, the status line and the files line stand in the band along the
// lower edge: the bar's top h / 48 below the band's top.
void pLayout(FrameId f, float w, float h) {
    // Heights count upwards from the lower edge. With h 960 the band is 125 high and the bar's top
    // is at 105; a bar 20 high then has its foot at 85, and the text lines have their top at 81.
    const float bandHeight = kBandShare * h;
    if (const FrameId band = FrGetChild(f, LD_CHILD_BAND))
        FrSetPosition(band, FrPoint{0, 0}, FrSize{w, bandHeight});
    if (const FrameId bg = FrGetChild(f, LD_CHILD_BACKGROUND))
        FrSetPosition(bg, FrPoint{0, 0}, FrSize{w, h});
    if (const FrameId art = FrGetChild(f, LD_CHILD_ART))
        FrSetPosition(art, FrPoint{0, 0}, FrSize{w, h});
    const FrameId bar = FrGetChild(f, LD_CHILD_PROGRESS);
    // Everything below is placed relative to the bar, so without it only the full-size children
    // get a position.
    if (!bar) return;
    const FrSize bs = FrMeasure(bar, FrSize{0.8f * w, h});
    const float barLeft = (w - bs.width) / 2.0f, barTop = bandHeight - h / 48.0f;
    FrSetPosition(bar, FrPoint{barLeft, barTop - bs.height}, bs);
    const float lineTop = barTop - bs.height - 4.0f;
    // Starts at the bar's left edge, so without a status line the files line is tested against the
    // bar alone.
    float statusRight = barLeft;
    if (const FrameId status = FrGetChild(f, LD_CHILD_STATUS)) {
        const FrSize s = FrMeasure(status, FrSize{w, h});
        FrSetPosition(status, FrPoint{barLeft, lineTop - s.height}, s);
        statusRight = barLeft + s.width;
    }
    if (const FrameId files = FrGetChild(f, LD_CHILD_FILES)) {
        const FrSize s = FrMeasure(files, FrSize{w, h});
        const float left = barLeft + bs.width - s.width;
        FrSetPosition(files, FrPoint{left, lineTop - s.height}, s);
        // The files line ends at the bar's right edge and is hidden when it would run into the
        // status line. With a bar from 100 to 900 and a status 500 wide, files text of 300 starts
        // at 600 and shows; at 350 it starts at 550 and is hidden.
        FrShow(files, left >= statusRight ? 1 : 0);
    }
}

void pDestroy(FrameId f) {
    LdModule& m = pLd();
    // The count is unsigned, so one destroy too many wraps to a huge number and fails the check
    // below.
    m.count -= 1;
    ASSERTMSG(m.count == 0, "LdFrame: destroyed more often than created");
    if (GrDevExists()) {
        GrDevSetModeSetting(nullptr, GR_MODE_FULLSCREEN, kSettingDetail, m.savedSetting);
        GrDevSetModeSetting(nullptr, GR_MODE_WINDOWED, kSettingDetail, m.savedSetting);
    }
    if (m.tracking) DnTrackEnd();
    m.tracking = false;
    FrUnsubscribe(f, FR_MSG_TIME_TICK);
    // From here LdIsOpen is false, and with the count at 0 a new screen may be created.
    m.frame = 0;
    m.flags = 0;
}

}  // namespace

uint32_t LdLoadingImageFile(uint32_t imageIndex) {
    return kImageFiles[imageIndex < LD_IMAGE_COUNT ? imageIndex : 0];
}

EncodedText LdStatusText(uint32_t state, uint32_t bytes, uint32_t rate) {
    switch (state) {
        case DN_PHASE_CONNECTING:
            return TextEncodeId(kTextWaiting);
        case DN_PHASE_DOWNLOADING: {
            const uint32_t k = bytes / 1024;
            // Rounds the rate to the nearest 1024: 1535 gives 1 and 1536 gives 2. The sum is made
            // in 64 bits so that a rate near the 32-bit limit does not wrap.
            const uint32_t r = uint32_t((uint64_t(rate) + 512) / 1024);
            if (k < 1000)
                return TextEncodeFmt(kTextKb, TEXT_PARAM_NUM1, k, TEXT_PARAM_NUM2, r,
                                     TEXT_PARAM_END);
            // The larger unit is taken as 1000 k, with one decimal that is cut, not rounded:
            // 1600000 bytes are 1562 k, shown with the numbers 1 and 5.
            return TextEncodeFmt(kTextMb, TEXT_PARAM_NUM1, k / 1000, TEXT_PARAM_NUM2,
                                 (k / 100) % 10, TEXT_PARAM_NUM3, r, TEXT_PARAM_END);
        }
        case DN_PHASE_FINISHING:
            return TextEncodeId(kTextFinishing);
        case DN_PHASE_DONE:
            return TextEncodeId(kTextDone);
        case DN_PHASE_FAILED:
            return TextEncodeId(kTextFailed);
        default:
            return nullptr;
    }
}

EncodedText LdFilesText(int32_t files) {
    // Any negative count gives the empty text, and 0 is still shown as a count.
    if (files < 0) return TextEncodeId(kTextEmpty);
    return TextEncodeFmt(kTextFiles, TEXT_PARAM_NUM1, uint32_t(files), TEXT_PARAM_END);
}

bool LdIsOpen() { return pLd().frame != 0; }

bool LdShowsSnapshot() { return pLd().frame != 0 && pLd().snapshot; }

uint32_t LdFrame(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            // The create message carries the address of the create parameter.
            pCreate(f, w ? reinterpret_cast<const uint32_t*>(*reinterpret_cast<const FrWord*>(w))
                         : nullptr);
            return 0;
        case FR_MSG_DESTROY:
            pDestroy(f);
            return FrDefProc(msg, w, l);
        case FR_MSG_TIME_TICK:
            pTick(f);
            return 0;
        case LD_MSG_FINISH:
            if (!(pLd().flags & 2)) {
                // Set before the fade starts, so ticks during its three seconds no longer touch
                // the texts.
                pLd().flags |= 2;
                FrFadeAlpha(f, 1, 1.0f, 0.0f, 3.0f);
            }
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pLayout(f, m->clientWidth, m->clientHeight);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
