#pragma once
// Screenshots: the screenshot key starts a capture that raises the picture
// quality for one frame; at the end of that frame the back buffer is read
// and written as "zv%03u.jpg" (BMP with the option "bmp" or when the JPEG
// cannot be written) in the folder "Screens" of the user's folder, and the
// path is posted to chat channel 10.
//
//   UiScreenBegin(0);                 // without the interface
//   ...end of the drawn frame...
//   if (UiScreenIsPending()) UiScreenCapture();

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"
#include "platform/OsPath.h"

constexpr uint32_t UI_SCREEN_CHAT_CHANNEL = 10;
constexpr uint32_t UI_SCREEN_TEXT_WRITTEN = 1862;
constexpr uint32_t UI_SCREEN_TEXT_NO_PATH = 1863;

// What a capture reaches beyond the UI (the program fills it; a null member
// is skipped: no folder, no files, no map preferences, no chat line).
struct UiScreenHooks {
    // The user's folder for own files: the Windows program's (InGetUserDir);
    // without it no screenshot is written.
    void (*userDir)(char16_t* out, uint32_t n);
    // Tests' stand-ins for the folder calls (null: PathCreateDirectory with
    // every missing level, 0 or "exists" on success; PathFindFiles).
    uint32_t (*createDirectory)(const char16_t* path, uint32_t flags);
    void (*findFiles)(Array<PathFindRecord>* records, const char16_t* pattern, uint32_t flags);
    // The map's preferences and their application.
    uint32_t (*mapGetPref)(uint32_t kind);
    void (*mapSetPref)(uint32_t kind, uint32_t value);
    void (*mapApplyPrefs)();
    // The agents' shadow quality (agent view preference 0).
    uint32_t (*shadowGet)();
    void (*shadowSet)(uint32_t quality);
};

// Starts a capture (nothing while one is pending); withInterface 0 hides the
// interface and the agents' overlays for it.
void UiScreenBegin(uint32_t withInterface);
uint32_t UiScreenIsPending();
// Writes the pending capture and restores what the capture changed.
void UiScreenCapture();
// The next file's full path; 1 on success.
uint32_t UiScreenMakePath(uint32_t n, char16_t* path);
// Writes the back buffer to the path (its extension may become ".bmp");
// nonzero when a file was written.
uint32_t UiScreenWrite(uint32_t n, char16_t* path);
// The number of the next file from the names found ("zv???.???"): one above
// the highest, or the lowest free one from 1 up after 999; 0 when 1-999 are
// all used.
uint32_t UiScreenNextNumber(uint32_t count, const char16_t* const* names);
