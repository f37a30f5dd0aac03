/*
 * Takes a screenshot in two steps around one drawn frame. UiScreenBegin saves the current map,
 * shadow and texture settings in a single static State, raises them and marks the capture pending;
 * the next frame is then drawn at that quality. UiScreenCapture chooses a numbered file name,
 * writes the back buffer there, reports the result and puts the settings back from State. The
 * order is fixed: a capture without a preceding begin would restore values that were never saved.
 */
#include "Products/Zv/Ui/UiScreen.h"
#include "Products/Zv/Ui/UiHooks.h"

#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/core/Param.h"
#include "client/game/CommCli.h"
#include "platform/OsPath.h"

namespace {

constexpr uint32_t kMapPrefA = 1;
constexpr uint32_t kMapPrefB = 2;
constexpr uint32_t kQualityHigh = 3;
constexpr uint32_t kSettingTextureLod = 13;
constexpr uint32_t kModes[2] = {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED};
// One past the highest number three digits can hold, so files are numbered 1 to 999 and 0 is left
// to mean that none is free.
constexpr uint32_t kNumbers = 1000;

// The saved settings mean something only while pending is 1. interfaceHidden records that this
// capture hid the interface, so one begun with the interface visible does not show it again at the
// end.
struct State {
    uint32_t pending = 0;
    uint32_t interfaceHidden = 0;
    uint32_t mapPref[2] = {};
    // Indexed like kModes: element 0 is the full-screen value, element 1 the windowed one.
    uint32_t textureLod[2] = {};
    uint32_t shadow = 0;
};

State& pS() {
    static State s;
    return s;
}

// The three digits before the extension dot, read as far as they are digits
// (zv00a.jpg counts as 0); -1 when the dot has fewer than three characters
// before it in the name.
int32_t pNumberOf(const char16_t* name) {
    // In zv012.jpg the dot is at index 5, so reading starts at index 2 and gives 12. The distance
    // check keeps dot - 3 from pointing before the name.
    const char16_t* dot = PathFindExtension(name);
    if (*dot != u'.' || dot - name < 3) return -1;
    uint32_t value = 0;
    for (const char16_t* p = dot - 3; p < dot && *p >= u'0' && *p <= u'9'; ++p)
        value = value * 10 + uint32_t(*p - u'0');
    return int32_t(value);
}

// The shadow quality comes from State, not from the arguments. mapApplyPrefs runs last because it
// has to see both restored preferences.
void pSetQuality(const uint32_t mapPref[2], const uint32_t lod[2]) {
    const UiScreenHooks& h = UiGetHooks().screen;
    // Restored in the reverse order of the raise: map preference 2, then 1.
    if (h.mapSetPref) {
        h.mapSetPref(kMapPrefB, mapPref[1]);
        h.mapSetPref(kMapPrefA, mapPref[0]);
    }
    if (h.shadowSet) h.shadowSet(pS().shadow);
    for (uint32_t i = 0; i < 2; ++i) GrDevSetModeSetting(0, kModes[i], kSettingTextureLod, lod[i]);
    if (h.mapApplyPrefs) h.mapApplyPrefs();
}

}  // namespace

// With 3 and 7 in use the result is 8: gaps are left alone while there is room above. With 1, 2
// and 999 in use, 1000 is out of range and the search from 1 returns 3. No names at all give 1.
uint32_t UiScreenNextNumber(uint32_t count, const char16_t* const* names) {
    std::vector<bool> used(kNumbers, false);
    uint32_t highest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t n = pNumberOf(PathFindFileName(names[i]));
        if (n < 0) continue;
        if (uint32_t(n) > highest) highest = uint32_t(n);
        if (n < int32_t(kNumbers)) used[uint32_t(n)] = true;
    }
    uint32_t next = highest + 1;
    if (next < kNumbers) return next;
    for (next = 1; next < kNumbers; ++next)
        if (!used[next]) return next;
    return 0;
}

// Returns 0 and leaves path unwritten when there is no user folder, the folder cannot be made or
// no number is free. The pattern accepts every three-character extension, so zv004.bmp also
// reserves 4 for the JPEG names.
uint32_t UiScreenMakePath(uint32_t n, char16_t* path) {
    const UiScreenHooks& h = UiGetHooks().screen;
    if (!h.userDir) return 0;
    char16_t user[PATH_MAX_CHARS] = {};
    char16_t folder[PATH_MAX_CHARS];
    h.userDir(user, PATH_MAX_CHARS);
    PathCombine(folder, user, u"Screens", PATH_MAX_CHARS);
    const uint32_t made =
        (h.createDirectory ? h.createDirectory : PathCreateDirectory)(folder, PATH_DIR_ALL_LEVELS);
    if (made != PATH_CREATE_OK && made != PATH_CREATE_EXISTS) return 0;
    char16_t pattern[PATH_MAX_CHARS];
    PathCombine(pattern, folder, u"zv???.???", PATH_MAX_CHARS);
    Array<PathFindRecord> found;
    (h.findFiles ? h.findFiles : PathFindFiles)(&found, pattern, PATH_FIND_FILES);
    // The pointers refer to the records in found, which is why found is freed only after the
    // number has been chosen.
    std::vector<const char16_t*> names;
    for (uint32_t i = 0; i < found.Count(); ++i) names.push_back(found[i].path);
    const uint32_t number = UiScreenNextNumber(uint32_t(names.size()), names.data());
    found.Free();
    if (number == 0) return 0;
    char16_t name[16];
    StrPrintfW(name, 16, u"zv%03u.jpg", number);
    PathCombine(path, folder, name, n);
    return 1;
}

uint32_t UiScreenWrite(uint32_t n, char16_t* path) {
    const uint32_t size[2] = {GrDevGetSetting(0, GR_SET_WIDTH), GrDevGetSetting(0, GR_SET_HEIGHT)};
    if (size[0] == 0 || size[1] == 0) return 0;
    uint8_t* image = GrImageAlloc(IMG_FORMAT_ARGB8888, size, 1, nullptr);
    if (!image) return 0;
    // The block starts with its level table; level 0 takes the pixels.
    GrDevReadPixels(0, IMG_FORMAT_ARGB8888, size, reinterpret_cast<uint8_t* const*>(image)[0]);
    uint32_t written = 0;
    // With the option set, written stays 0 and control goes straight to the BMP branch, the same
    // one a failed JPEG takes.
    if (!ParamGetFlag(PARAM_BMP))
        written = GrImageSaveFile(path, image, nullptr, IMG_FORMAT_XRGB8888, size, 1) ? 1 : 0;
    if (!written) {
        // The caller's path is changed in place, so the chat line or the error log names the .bmp
        // file.
        PathSetExtension(path, path, u".bmp", n);
        if (uint8_t* rgb = GrImageAlloc(IMG_FORMAT_RGB888, size, 1, nullptr)) {
            GrImageBlt(rgb, nullptr, IMG_FORMAT_RGB888, image, nullptr, IMG_FORMAT_ARGB8888, size,
                       1, 0);
            written = GrImageSaveFile(path, rgb, nullptr, IMG_FORMAT_RGB888, size, 1) ? 1 : 0;
            MemFree(rgb);
        }
    }
    MemFree(image);
    return written;
}

void UiScreenBegin(uint32_t withInterface) {
    State& s = pS();
    // A second begin would save the raised settings as if they were the user's, and the capture
    // would then restore the wrong ones.
    if (s.pending) return;
    if (!withInterface) {
        FrShowInterface(0);
        if (UiGetStartHooks().agentsHideAll) UiGetStartHooks().agentsHideAll();
        s.interfaceHidden = 1;
    }
    FrCacheSetEnabled(0);
    ModelSuspendLod(1);
    const UiScreenHooks& h = UiGetHooks().screen;
    // Everything is read before the first setting is raised; missing hooks leave 0, which is not
    // written back because the setters are checked too.
    s.mapPref[0] = h.mapGetPref ? h.mapGetPref(kMapPrefA) : 0;
    s.mapPref[1] = h.mapGetPref ? h.mapGetPref(kMapPrefB) : 0;
    for (uint32_t i = 0; i < 2; ++i)
        s.textureLod[i] = GrDevGetModeSetting(0, kModes[i], kSettingTextureLod);
    s.shadow = h.shadowGet ? h.shadowGet() : 0;
    if (h.mapSetPref) {
        h.mapSetPref(kMapPrefA, kQualityHigh);
        h.mapSetPref(kMapPrefB, kQualityHigh);
    }
    if (h.shadowSet) h.shadowSet(kQualityHigh);
    // The texture setting is raised for both modes, so it holds whichever one the device is in.
    for (uint32_t mode : kModes) GrDevSetModeSetting(0, mode, kSettingTextureLod, 0);
    if (h.mapApplyPrefs) h.mapApplyPrefs();
    s.pending = 1;
}

uint32_t UiScreenIsPending() { return pS().pending; }

// Restoring happens whether or not a file was written, so a failure never leaves the raised
// quality or a hidden interface behind. A write failure is only logged, while a missing path gets
// its own chat line.
void UiScreenCapture() {
    State& s = pS();
    ASSERTMSG(s.pending, "UiScreen: capture without a pending screenshot");
    char16_t path[PATH_MAX_CHARS];
    EncodedText line = nullptr;
    if (!UiScreenMakePath(PATH_MAX_CHARS, path))
        line = TextEncodeId(UI_SCREEN_TEXT_NO_PATH);
    else if (UiScreenWrite(PATH_MAX_CHARS, path))
        line = TextEncodeFmt(UI_SCREEN_TEXT_WRITTEN, TEXT_PARAM_STR1, path, TEXT_PARAM_END);
    else
        LogPrintfW(kLogError, u"UiScreen: %s could not be written", path);
    if (line) CommCliPostMessage(UI_SCREEN_CHAT_CHANNEL, line);
    if (s.interfaceHidden) {
        FrShowInterface(1);
        if (UiGetStartHooks().agentsShowAll) UiGetStartHooks().agentsShowAll();
        s.interfaceHidden = 0;
    }
    pSetQuality(s.mapPref, s.textureLod);
    ModelSuspendLod(0);
    FrCacheSetEnabled(1);
    // Cleared last: from here UiScreenBegin accepts a new capture and may overwrite the saved
    // values.
    s.pending = 0;
}
