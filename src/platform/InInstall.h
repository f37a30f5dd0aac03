#pragma once
// The program installs itself: the install check at start-up, installing a
// fetched program into the chosen folder (registry values, the uninstall
// entry, shortcuts) and undoing it all, and the small install values other
// modules read (install source, chapters, territory, the user folder).
// Windows builds; the host builds have a stand-in of InInstallTo only.
//
//   InInstallInit(texts, 15);                // once at start-up
//   if (!MainInstCheck(0)) return 0;         // uninstalled, or started the installed copy
//   ...
//   InInstallTo(data, size, target, 0);      // from the download front end

#include <cstdint>

class CInActionList;

constexpr uint32_t IN_TEXT_COUNT = 15;

// What the install check needs from the layers above: the install choice
// dialog (0 run, 1 reinstall, 2 uninstall, 3 closed) and the "uninstall" option.
struct InInstallHooks {
    uint32_t (*showChoice)(const char16_t* installedPath, bool noRun, uint32_t cafe);
    bool (*uninstallOption)();
};
void InSetInstallHooks(const InInstallHooks* hooks);

// texts: the 15 install texts (8-bit; count must be 15). The install
// identity (the Game Explorer instance id) is the module's own constant.
void InInstallInit(const char* const* texts, uint32_t count);
// Forgets the state (tests).
void InInstallShutdown();

// 1 to go on starting, 0 to end the process.
uint32_t MainInstCheck(uint32_t arg);
uint32_t MainInstIsRunningFromInstall();

// "Path" made absolute; empty (false) when absent. *scope (when given): 2
// found under the current user, 1 under the local machine.
bool InGetInstallPath(uint32_t n, char16_t* out, uint32_t* scope = nullptr);
// Installs data (size bytes) as target; 1 when the new program was started.
uint32_t InInstallTo(const void* data, uint32_t size, const char16_t* target, uint32_t arg);
// The same without starting the program (tests): true when installed.
bool InInstallFiles(const void* data, uint32_t size, const char16_t* target);
// Undoes the registered install; shows "Uninstall Successful" unless quiet.
void InUninstall();
void InUninstallQuiet();

void InGetUserDir(char16_t* out, uint32_t n);
void InGetSource(char16_t* out, uint32_t n);
void InSetSource(const char16_t* product, const char16_t* text);
void InSetChapter(uint32_t number);
int32_t InGetTerritory();
void InSetTerritory(uint32_t value);

const char* InGetText(uint32_t index);
void InGetTextW(uint32_t index, uint32_t n, char16_t* out);
const char16_t* InGetDisplayName();
// The shell folder of a folder id (CSIDL, with the create bit when asked).
bool InGetSpecialFolder(uint32_t id, uint32_t n, char16_t* out);
// Sets each control's text (control id 0: the dialog itself) to an install text.
void InSetDialogTexts(uint32_t count, void* dialog, const uint32_t* controlIds,
                      const uint32_t* textIndexes);
// ShellExecuteEx of a SHELLEXECUTEINFOW record with its Unicode mask bit set
// (the 8-bit call on Windows 95, 98 and Me); true when it succeeded.
bool InShellExecute(void* info);
// Whether the system's parental controls let this program run (always before Vista).
uint32_t InVerifyGameAccess();

// The action list for installed path E, written file W, data (null: the
// list of an uninstall).
void InBuildInstallActions(CInActionList* list, const char16_t* exePath, const char16_t* writePath,
                           const void* data, uint32_t size);
// The uninstall script that removes the running executable once it exits:
// its text for the given paths (% doubled), at most n bytes.
void InUninstallScriptText(char* out, uint32_t n, const char* exePath, const char* folder,
                           const char* scriptPath);
// The Media Center entry (.mcl) for the game's title and the path of its
// shortcut, attribute values XML-escaped, at most n bytes.
void InMceText(char* out, uint32_t n, const char* title, const char* runPath);
// The entry's picture (a JPEG image).
const uint8_t* InGetMceImage(uint32_t* size);
// Whether exePath is a place uninstall may clear: an absolute path, not a
// drive root, whose file name is the program's executable name.
bool InUninstallPathIsOurs(const char16_t* exePath);
