// Under Wine: the single-instance check, the registry and clipboard helpers,
// the install folder check, installing and uninstalling into a private
// registry view, and the self-update's file steps and hand-over.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "platform/InAction.h"
#include "platform/InFolder.h"
#include "platform/InGameExplorer_win.h"
#include "platform/InInstall.h"
#include "platform/OsClipboard.h"
#include "platform/OsInstance.h"
#include "platform/OsPatch.h"
#include "platform/OsPath.h"
#include "platform/OsReg.h"
#include "platform/OsShell.h"
#include "platform/OsStr.h"
#include "platform/OsStr_win.h"

namespace {

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

std::u16string TempDir(const char16_t* name) {
    char16_t tmp[MAX_PATH];
    GetTempDir(tmp, MAX_PATH);
    PathCreateDirectory(tmp, PATH_DIR_ALL_LEVELS);  // a fresh prefix may lack it
    return std::u16string(tmp) + name;
}

void WriteBytes(const std::u16string& path, const std::string& bytes) {
    HANDLE h = OsCreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &wrote, nullptr);
    CloseHandle(h);
}

std::string ReadBytes(const std::u16string& path) {
    HANDLE h = OsCreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out(GetFileSize(h, nullptr), '\0');
    DWORD read = 0;
    if (!out.empty()) ReadFile(h, &out[0], DWORD(out.size()), &read, nullptr);
    CloseHandle(h);
    return out;
}

bool Exists(const std::u16string& path) {
    return OsGetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// ---- Single instance

// Its own class, named like the program's windows ("Halvoric..."), so no
// other test's window procedure is involved.
const char kClass[] = "HalvoricInstanceTest";

// A first instance on its own thread: takes the mutex, optionally shows a
// window of the given class, then waits for the end signal (or, with
// abandon, exits at once without giving the mutex back).
struct FirstInstance {
    std::string title;
    const char* windowClass = nullptr;
    bool abandon = false;
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    uint32_t result = 99;
    std::thread thread;

    void Start() {
        thread = std::thread([this] {
            uint32_t timedOut = 0;
            result = OsSingleInstanceCheck(title.c_str(), &timedOut);
            HWND window = nullptr;
            if (windowClass) {
                window = CreateWindowA(windowClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                       0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
            }
            SetEvent(ready);
            if (abandon) {
                Sleep(200);
                return;  // ends still owning the mutex
            }
            while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) !=
                   WAIT_OBJECT_0) {
                MSG msg;
                while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            }
            if (window) DestroyWindow(window);
        });
        WaitForSingleObject(ready, INFINITE);
    }
    void Stop() {
        SetEvent(done);
        thread.join();
        CloseHandle(ready);
        CloseHandle(done);
    }
};

void RegisterClasses() {
    static bool once = false;
    if (once) return;
    once = true;
    for (const char* name : {kClass, "OtherProgramClass"}) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = name;
        RegisterClassA(&wc);
    }
}

TEST(OsSingleInstance, FirstWindowAbandonedMutexAndTimeout) {
    RegisterClasses();
    const struct {
        const char* what;
        const char* title;
        const char* windowClass;
        bool abandon;
        uint32_t result;
        uint32_t timedOut;
    } cases[] = {
        {"the first instance's window is found", "Zv single test 1", kClass, false, 1, 0},
        {"the first instance ended without a window", "Zv single test 2", nullptr, true, 0, 0},
        {"a window of another program does not count", "Zv single test 3", "OtherProgramClass",
         false, 1, 1},
        {"no window at all", "Zv single test 4", nullptr, false, 1, 1},
    };
    for (const auto& c : cases) {
        FirstInstance first;
        first.title = c.title;
        first.windowClass = c.windowClass;
        first.abandon = c.abandon;
        first.Start();
        EXPECT_EQ(first.result, 0u) << c.what;
        uint32_t timedOut = 7;
        DWORD start = GetTickCount();
        EXPECT_EQ(OsSingleInstanceCheckRounds(c.title, &timedOut, 12, 50), c.result) << c.what;
        EXPECT_EQ(timedOut, c.timedOut) << c.what;
        if (c.timedOut) {
            EXPECT_GE(GetTickCount() - start, 500u) << c.what;
        }
        first.Stop();
    }
}

// ---- A private registry view: both roots redirected below a test key.

struct RegistryView {
    HKEY lm = nullptr;
    HKEY cu = nullptr;
    // noMachine: the local machine root cannot be written (its key is
    // deleted under the open handle).
    explicit RegistryView(bool noMachine) {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ZvInstallTest");
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\ZvInstallTest\\lm", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &lm, nullptr);
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\ZvInstallTest\\cu", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &cu, nullptr);
        if (noMachine) RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\ZvInstallTest\\lm");
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, lm);
        RegOverridePredefKey(HKEY_CURRENT_USER, cu);
    }
    ~RegistryView() {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(lm);
        RegCloseKey(cu);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ZvInstallTest");
    }
    // A string value under the machine (lm) or user root; "<none>" when absent.
    static std::u16string Get(HKEY root, const char16_t* key, const char16_t* name) {
        HKEY k = nullptr;
        if (RegOpenKeyExW(root, reinterpret_cast<const wchar_t*>(key), 0, KEY_READ, &k))
            return u"<none>";
        char16_t buf[600] = {};
        DWORD bytes = sizeof(buf) - 2, type = 0;
        LONG r = RegQueryValueExW(k, reinterpret_cast<const wchar_t*>(name), nullptr, &type,
                                  reinterpret_cast<BYTE*>(buf), &bytes);
        RegCloseKey(k);
        return r ? u"<none>" : std::u16string(buf);
    }
    static bool KeyExists(HKEY root, const char16_t* key) {
        HKEY k = nullptr;
        if (RegOpenKeyExW(root, reinterpret_cast<const wchar_t*>(key), 0, KEY_READ, &k))
            return false;
        RegCloseKey(k);
        return true;
    }
};

// ---- Game Explorer

// Whether a key named name (any case) lies anywhere below root\path.
bool KeyBelow(HKEY root, const wchar_t* path, const std::wstring& name) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &k)) return false;
    bool found = false;
    wchar_t sub[256];
    for (DWORD i = 0; !found; ++i) {
        DWORD n = 256;
        if (RegEnumKeyExW(k, i, sub, &n, nullptr, nullptr, nullptr, nullptr)) break;
        found = _wcsicmp(sub, name.c_str()) == 0 || KeyBelow(k, sub, name);
    }
    RegCloseKey(k);
    return found;
}

// The lines logged while it is open.
struct LogLines {
    LogQueueRec* reader = LogQueueOpen(0);
    ~LogLines() { LogQueueClose(reader); }
    std::string Take() {
        std::string all;
        uint32_t level;
        while (const char16_t* line = LogQueueRead(reader, &level)) {
            for (const char16_t* p = line; *p; ++p) all += char(*p < 128 ? *p : '?');
            all += '\n';
        }
        return all;
    }
};

const uint8_t kTestGameId[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe,
                                 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
const wchar_t kTestGameIdText[] = L"{76543210-BA98-FEDC-0123-456789ABCDEF}";
const wchar_t kGameStore[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\GameUX";

// The library built beside the tests that carries a game definition.
std::wstring GameHolderPath() {
    const std::string given = ZV_GAME_HOLDER;
    wchar_t full[MAX_PATH];
    const DWORD n =
        GetFullPathNameW(std::wstring(given.begin(), given.end()).c_str(), MAX_PATH, full, nullptr);
    return n ? std::wstring(full, n) : std::wstring();
}

// The Game Explorer is created through the interface declared here and gives
// its parental-controls answer; a program without a game definition is
// refused with the log line, and its Undo removes nothing.
TEST(InGameExplorer, VerifyAccessAndRefusedRegistration) {
    RegistryView view(false);
    char16_t self[MAX_PATH];
    GetExeName(self, MAX_PATH);
    BOOL granted = FALSE;
    bool created = false;
    const HRESULT hr = InGameExplorerVerify(self, &granted, &created);
    ASSERT_TRUE(created) << "no Game Explorer";
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(granted);
    // No parental controls here: the running program may start.
    EXPECT_EQ(InVerifyGameAccess(), 1u);

    CInGameExplorerAction plain(IN_ACTION_USER | IN_ACTION_OPTIONAL, kTestGameId, self);
    LogLines log;
    EXPECT_FALSE(plain.Do());
    EXPECT_NE(log.Take().find("AddGame failed with 0x"), std::string::npos);
    plain.Undo();
    EXPECT_FALSE(KeyBelow(view.lm, kGameStore, kTestGameIdText));
    EXPECT_FALSE(KeyBelow(view.cu, kGameStore, kTestGameIdText));
}

// Registers the library that carries a game definition for all users and for
// the current user and removes it again, reading the Game Explorer's store
// in the registry view. Wine's Game Explorer reads the definition through
// the res: protocol of its HTML engine, which the tests' Wine prefix leaves
// out: there AddGame fails with E_FAIL and the round trip is skipped.
TEST(InGameExplorer, RegistrationRoundTrip) {
    RegistryView view(false);
    const std::wstring holder = GameHolderPath();
    ASSERT_FALSE(holder.empty());
    const char16_t* exe = reinterpret_cast<const char16_t*>(holder.c_str());
    const uint32_t flags[] = {IN_ACTION_MACHINE | IN_ACTION_OPTIONAL | IN_ACTION_NOTIFY,
                              IN_ACTION_USER | IN_ACTION_OPTIONAL | IN_ACTION_NOTIFY};
    for (uint32_t f : flags) {
        SCOPED_TRACE(f);
        CInGameExplorerAction action(f, kTestGameId, exe);
        LogLines log;
        if (!action.Do()) {
            const std::string lines = log.Take();
            EXPECT_NE(lines.find("AddGame failed with 0x"), std::string::npos);
            GTEST_SKIP() << "the Game Explorer cannot read the game definition here: " << lines;
        }
        EXPECT_TRUE(KeyBelow(view.lm, kGameStore, kTestGameIdText) ||
                    KeyBelow(view.cu, kGameStore, kTestGameIdText));
        action.Undo();
        EXPECT_FALSE(KeyBelow(view.lm, kGameStore, kTestGameIdText));
        EXPECT_FALSE(KeyBelow(view.cu, kGameStore, kTestGameIdText));
    }
}

TEST(OsReg, ValuesAndSoftwareLookup) {
    RegistryView view(false);
    HOsRegKey k = OsRegCreateKey(OS_REG_CURRENT_USER, u"Software\\Probe", OS_REG_ALL);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(OsRegSetString(k, u"six", u"abcdef"));
    EXPECT_TRUE(OsRegSetDword(k, u"num", 0x12345678));
    char16_t buf[8];
    // Six characters and a terminator do not fit in four.
    buf[0] = u'x';
    EXPECT_FALSE(OsRegQueryString(k, u"six", 4, buf));
    EXPECT_EQ(buf[0], 0);
    EXPECT_TRUE(OsRegQueryString(k, u"six", 7, buf));
    EXPECT_EQ(std::u16string(buf), u"abcdef");
    uint32_t v = 5;
    EXPECT_EQ(OsRegQueryDword(k, u"num", &v), 1u);
    EXPECT_EQ(v, 0x12345678u);
    v = 5;
    EXPECT_EQ(OsRegQueryDword(k, u"six", &v), 0u);  // a string is not a 32-bit value
    EXPECT_EQ(v, 0u);
    v = 5;
    EXPECT_EQ(OsRegQueryDword(nullptr, u"num", &v), 0u);  // no key leaves the value alone
    EXPECT_EQ(v, 5u);
    EXPECT_TRUE(OsRegDeleteValue(k, u"six"));
    EXPECT_FALSE(OsRegQueryString(k, u"six", 8, buf));
    OsRegCloseKey(k);

    // Only under the current user: found there.
    char16_t out[64];
    OsRegReadSoftwareString(u"Probe", u"num", out, 64);  // not a string
    EXPECT_EQ(out[0], 0);
    k = OsRegCreateKey(OS_REG_CURRENT_USER, u"Software\\Probe", OS_REG_ALL);
    OsRegSetString(k, u"where", u"user");
    OsRegCloseKey(k);
    OsRegReadSoftwareString(u"Probe", u"where", out, 64);
    EXPECT_EQ(std::u16string(out), u"user");
    // The key exists under the local machine without the value: empty.
    k = OsRegCreateKey(OS_REG_LOCAL_MACHINE, u"Software\\Probe", OS_REG_ALL);
    OsRegCloseKey(k);
    OsRegReadSoftwareString(u"Probe", u"where", out, 64);
    EXPECT_EQ(out[0], 0);
}

TEST(OsClipboard, TextRoundTripAndLimit) {
    ASSERT_TRUE(OsClipboardSetText(u"0123456789"));
    Array<char16_t> text;
    OsClipboardGetText(5, &text);
    ASSERT_EQ(text.Count(), 5u);
    EXPECT_EQ(std::u16string(text.Data()), u"0123");
    Array<char16_t> all;
    OsClipboardGetText(100, &all);
    EXPECT_EQ(std::u16string(all.Data()), u"0123456789");
}

// ---- Install

const char* const kTexts[IN_TEXT_COUNT] = {"Zarvane Test",
                                           "&Location",
                                           "&Folders",
                                           "Select installation folder",
                                           "Invalid folder name",
                                           "Error: unable to create folder.",
                                           "OK",
                                           "Cancel",
                                           "C:\\Games",
                                           "Web site",
                                           "Support",
                                           "http://example.invalid/",
                                           "http://support.example.invalid/",
                                           "Needs %u MB, has %u MB",
                                           "Uninstall Successful"};

struct InstallFixture : ::testing::Test {
    void SetUp() override { InInstallInit(kTexts, IN_TEXT_COUNT); }
    void TearDown() override { InInstallShutdown(); }
};

TEST_F(InstallFixture, FolderCheck) {
    char message[512];
    char16_t empty[MAX_PATH] = {};
    EXPECT_EQ(InFolderCheckQuiet(MAX_PATH, empty, 0, message, sizeof(message)), 3u);
    EXPECT_EQ(std::string(message).find("Invalid folder name "), 0u) << message;
    EXPECT_NE(std::string(message).find("(3)"), std::string::npos) << message;

    // A new folder two levels deep passes, becomes absolute, and is removed again.
    std::u16string base = TempDir(u"zv_folder_check");
    RemoveDirectoryW(W(base + u"\\a\\b"));
    RemoveDirectoryW(W(base + u"\\a"));
    RemoveDirectoryW(W(base));
    char16_t path[MAX_PATH];
    std::u16string relative = base + u"\\a\\..\\a\\b";
    StrCopyW(path, relative.c_str(), MAX_PATH);
    EXPECT_EQ(InFolderCheckQuiet(MAX_PATH, path, 0, message, sizeof(message)), 0u);
    EXPECT_EQ(message[0], 0) << message;
    EXPECT_EQ(std::u16string(path), base + u"\\a\\b");
    EXPECT_FALSE(Exists(base));

    // The free space boundary, from the disk's own figure in units of 1000000
    // bytes, with a margin: other programs may write or free files meanwhile.
    std::u16string temp = TempDir(u"");
    ULARGE_INTEGER freeBytes{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(W(temp), &freeBytes, nullptr, nullptr));
    const uint64_t mb = freeBytes.QuadPart / 1000000u;
    ASSERT_GT(mb, 50u);
    StrCopyW(path, temp.c_str(), MAX_PATH);
    InFolderCheckQuiet(MAX_PATH, path, mb - 50, message, sizeof(message));
    EXPECT_EQ(message[0], 0) << message;
    const uint64_t more = 2 * mb + 1000;  // beyond what freeing files could give
    InFolderCheckQuiet(MAX_PATH, path, more, message, sizeof(message));
    char want[128];
    StrPrintfA(want, sizeof(want), "Needs %u MB, has ", unsigned(more));
    EXPECT_EQ(std::string(message).find(want), 0u) << message;
}

const char16_t kProductKey[] = u"Software\\Halvoric\\Zarvane";
const char16_t kUninstallKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zarvane";

// Installs into a private folder and registry view, then uninstalls: all
// users when the machine root is writable, else the current user.
TEST_F(InstallFixture, InstallAndUninstallInEitherScope) {
    for (bool noMachine : {false, true}) {
        SCOPED_TRACE(noMachine ? "per-user" : "machine-wide");
        RegistryView view(noMachine);
        HKEY chosen = noMachine ? view.cu : view.lm;
        HKEY other = noMachine ? view.lm : view.cu;
        std::u16string folder = TempDir(u"zv_install_test\\Zarvane");
        std::u16string exe = folder + u"\\Zv.exe";
        const std::string image = "MZ a program image";
        ASSERT_TRUE(InInstallFiles(image.data(), uint32_t(image.size()), exe.c_str()));
        EXPECT_EQ(ReadBytes(exe), image);
        char16_t self[MAX_PATH];
        GetExeName(self, MAX_PATH);
        EXPECT_EQ(RegistryView::Get(chosen, kProductKey, u"Path"), exe);
        EXPECT_EQ(RegistryView::Get(chosen, kProductKey, u"Src"), std::u16string(self));
        EXPECT_EQ(RegistryView::Get(chosen, kUninstallKey, u"DisplayName"), u"Zarvane Test");
        EXPECT_EQ(RegistryView::Get(chosen, kUninstallKey, u"UninstallString"),
                  u"\"" + exe + u"\" -uninstall");
        EXPECT_FALSE(RegistryView::KeyExists(other, kProductKey));
        EXPECT_FALSE(RegistryView::KeyExists(other, kUninstallKey));
        char16_t installed[MAX_PATH];
        uint32_t scope = 0;
        ASSERT_TRUE(InGetInstallPath(MAX_PATH, installed, &scope));
        EXPECT_EQ(std::u16string(installed), exe);
        EXPECT_EQ(scope, noMachine ? uint32_t{IN_SCOPE_USER} : uint32_t{IN_SCOPE_MACHINE});
        InSetTerritory(3);
        EXPECT_EQ(InGetTerritory(), 3);

        // Uninstall takes the program's own files and leaves the rest.
        for (const char16_t* name : {u"\\Zv.dat", u"\\Zv.tmp", u"\\Halvoric.log", u"\\notes.log"})
            WriteBytes(folder + name, "x");
        InUninstallQuiet();
        for (const char16_t* name : {u"\\Zv.exe", u"\\Zv.dat", u"\\Zv.tmp", u"\\Halvoric.log"})
            EXPECT_FALSE(Exists(folder + name));
        EXPECT_TRUE(Exists(folder + u"\\notes.log"));
        EXPECT_FALSE(RegistryView::KeyExists(chosen, kProductKey));
        EXPECT_FALSE(RegistryView::KeyExists(chosen, kUninstallKey));
        EXPECT_FALSE(InGetInstallPath(MAX_PATH, installed));
        EXPECT_EQ(InGetTerritory(), -1);
        DeleteFileW(W(folder + u"\\notes.log"));
        RemoveDirectoryW(W(folder));
        RemoveDirectoryW(W(TempDir(u"zv_install_test")));
    }
}

class CFailingAction : public CInAction {
public:
    CFailingAction() : CInAction(0) {}
    bool Do() override { return false; }
    void Undo() override {}
};

// A required step that fails after everything else undoes the registry
// values, the written program and its folder.
TEST_F(InstallFixture, LaterFailureRollsEverythingBack) {
    RegistryView view(false);
    std::u16string root = TempDir(u"zv_rollback_test");
    std::u16string exe = root + u"\\Zarvane\\Zv.exe";
    const std::string image = "MZ rollback";
    uint32_t scope = 0;
    {
        CInActionList list;
        InBuildInstallActions(&list, exe.c_str(), exe.c_str(), image.data(),
                              uint32_t(image.size()));
        list.Add(new CFailingAction);
        EXPECT_FALSE(InRunActions(&list, &scope));
    }
    EXPECT_FALSE(Exists(exe));
    EXPECT_FALSE(Exists(root));
    EXPECT_FALSE(RegistryView::KeyExists(view.lm, kProductKey));
    EXPECT_FALSE(RegistryView::KeyExists(view.lm, kUninstallKey));
    EXPECT_FALSE(RegistryView::KeyExists(view.lm, u"Software\\Halvoric"));
}

// A registered path that is not the program's own loses its registry
// entries on uninstall but keeps every file.
TEST_F(InstallFixture, UninstallKeepsFilesOfAForeignPath) {
    RegistryView view(false);
    std::u16string folder = TempDir(u"zv_foreign_test");
    CreateDirectoryW(W(folder), nullptr);
    std::u16string other = folder + u"\\game.exe";
    WriteBytes(other, "other");
    WriteBytes(folder + u"\\game.dat", "other");
    WriteBytes(folder + u"\\Halvoric.log", "other");
    HOsRegKey k = OsRegCreateKey(OS_REG_LOCAL_MACHINE, kProductKey, OS_REG_ALL);
    OsRegSetString(k, u"Path", other.c_str());
    OsRegCloseKey(k);
    InUninstallQuiet();
    for (const char16_t* name : {u"\\game.exe", u"\\game.dat", u"\\Halvoric.log"})
        EXPECT_TRUE(Exists(folder + name));
    EXPECT_FALSE(RegistryView::KeyExists(view.lm, kProductKey));
    for (const char16_t* name : {u"\\game.exe", u"\\game.dat", u"\\Halvoric.log"})
        DeleteFileW(W(folder + name));
    RemoveDirectoryW(W(folder));
}

// ---- Self-update

// Started by the hand-over test (this program is the image it hands over):
// record the program's path and command line, and end before any test runs.
const bool g_patchChild = [] {
    char marker[MAX_PATH];
    if (!GetEnvironmentVariableA("ZV_PATCH_MARKER", marker, MAX_PATH)) return false;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring text = std::wstring(self) + L"|" + GetCommandLineW();
    std::string narrow(text.begin(), text.end());
    HANDLE h = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD wrote = 0;
    WriteFile(h, narrow.data(), DWORD(narrow.size()), &wrote, nullptr);
    CloseHandle(h);
    ExitProcess(0);
}();

TEST(OsPatchWin, FileStepsAndCleanup) {
    std::u16string folder = TempDir(u"zv_patch_test");
    CreateDirectoryW(W(folder), nullptr);
    std::u16string exe = folder + u"\\Zv.exe";
    WriteBytes(exe, "program");
    // A read-only leftover is replaced.
    WriteBytes(folder + u"\\Zv.tmp", "old patch");
    SetFileAttributesW(W(folder + u"\\Zv.tmp"), FILE_ATTRIBUTE_READONLY);
    std::string big(200000, 'p');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 31);
    EXPECT_TRUE(
        OsPatchWriteFile((folder + u"\\Zv.tmp").c_str(), big.data(), uint32_t(big.size()), 0));
    Array<uint8_t> back;
    ASSERT_TRUE(OsPatchReadFile((folder + u"\\Zv.tmp").c_str(), &back));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Data()), back.Count()), big);
    // The patch copy is opened to the machine's other users (Wine accepts the
    // access list but keeps none for files, so only the outcome is checked).
    EXPECT_TRUE(OsFileGrantAll((folder + u"\\Zv.tmp").c_str()));
    EXPECT_FALSE(OsFileGrantAll((folder + u"\\missing.tmp").c_str()));

    // The real program at its next start empties the .tmp and clears the moved-aside files.
    WriteBytes(folder + u"\\Zv.000", "a");
    WriteBytes(folder + u"\\Zv.001", "b");
    EXPECT_TRUE(OsPatchFinishFor(exe.c_str(), nullptr));
    EXPECT_EQ(ReadBytes(folder + u"\\Zv.tmp"), "");
    EXPECT_FALSE(Exists(folder + u"\\Zv.000"));
    EXPECT_FALSE(Exists(folder + u"\\Zv.001"));
    EXPECT_EQ(ReadBytes(exe), "program");

    // A patch copy whose program stays locked past the wait gives up and goes on.
    WriteBytes(folder + u"\\Zv.tmp", "new program");
    HANDLE lock = CreateFileW(W(exe), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    DWORD start = GetTickCount();
    const OsPatchVerifyProc accept = [](const uint8_t*, uint32_t) -> uint32_t { return 0; };
    EXPECT_TRUE(OsPatchFinishFor((folder + u"\\Zv.tmp").c_str(), accept));
    EXPECT_GE(GetTickCount() - start, 1900u);
    CloseHandle(lock);
    EXPECT_EQ(ReadBytes(exe), "program");
    // The mutex was given back: another thread can take it at once.
    DWORD wait = WAIT_FAILED;
    std::thread([&] {
        HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, "HV-Mutex-OsPatch");
        wait = m ? WaitForSingleObject(m, 0) : WAIT_FAILED;
        if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) ReleaseMutex(m);
        if (m) CloseHandle(m);
    }).join();
    EXPECT_TRUE(wait == WAIT_OBJECT_0 || wait == WAIT_FAILED) << wait;  // free, or already gone

    for (const char16_t* name : {u"\\Zv.exe", u"\\Zv.tmp", u"\\Zv.000", u"\\Zv.001"})
        DeleteFileW(W(folder + name));
    RemoveDirectoryW(W(folder));
}

// The hand-over: the new image is written beside the target as ".tmp" and
// started with this process's arguments and " -image". The image is this
// test program; started with ZV_PATCH_MARKER set it only records how it was
// started.
TEST(OsPatchWin, HandOverStartsTheWrittenImage) {
    std::u16string folder = TempDir(u"zv_handover_test");
    CreateDirectoryW(W(folder), nullptr);
    std::u16string target = folder + u"\\Zv.exe";
    std::u16string marker = folder + u"\\marker.txt";
    WriteBytes(target, "old program");
    DeleteFileW(W(marker));
    char16_t self[MAX_PATH];
    GetExeName(self, MAX_PATH);
    std::string image = ReadBytes(self);
    ASSERT_GT(image.size(), 1000u);
    ASSERT_EQ(ReadBytes(target), "old program");
    char markerA[MAX_PATH];
    OsStrWideToAnsi(markerA, marker.c_str(), MAX_PATH);
    SetEnvironmentVariableA("ZV_PATCH_MARKER", markerA);
    EXPECT_EQ(OsPatchRun(image.data(), uint32_t(image.size()), target.c_str(), 1), 1u);
    SetEnvironmentVariableA("ZV_PATCH_MARKER", nullptr);
    EXPECT_EQ(ReadBytes(folder + u"\\Zv.tmp"), image);
    std::string seen;
    for (int i = 0; i < 600 && seen.empty(); ++i) {
        Sleep(100);
        std::string s = ReadBytes(marker);
        if (s != "<missing>") seen = s;
    }
    OsPatchUnlock();
    ASSERT_FALSE(seen.empty()) << "the written image did not start";
    std::string tmpName(folder.begin(), folder.end());
    tmpName += "\\Zv.tmp";
    EXPECT_EQ(StrCmpIA(seen.substr(0, seen.find('|')).c_str(), tmpName.c_str()), 0) << seen;
    const std::string line = seen.substr(seen.find('|') + 1);
    EXPECT_EQ(line.substr(0, tmpName.size() + 2), "\"" + tmpName + "\"") << line;
    EXPECT_EQ(line.size() >= 7 ? line.substr(line.size() - 7) : line, " -image") << line;
    Sleep(500);  // let the started copy end before its file goes
    for (const char16_t* name : {u"\\Zv.exe", u"\\Zv.tmp", u"\\marker.txt"})
        DeleteFileW(W(folder + name));
    RemoveDirectoryW(W(folder));
}

// The patch copy installs only what passes the check, on the bytes it is
// about to write: a Zv.tmp changed after the old program checked and wrote
// it is refused, and the copy runs on as the program. The check here
// accepts exactly the image that was written (the program's own bytes: once
// installed it is started, and only records how).
std::string g_checkedImage;

uint32_t pSameAsChecked(const uint8_t* image, uint32_t size) {
    return std::string(reinterpret_cast<const char*>(image), size) == g_checkedImage ? 0u : 3u;
}

TEST(OsPatchWin, CopyInstallsOnlyWhatPassesTheCheck) {
    std::u16string folder = TempDir(u"zv_patch_check_test");
    CreateDirectoryW(W(folder), nullptr);
    const std::u16string exe = folder + u"\\Zv.exe", tmp = folder + u"\\Zv.tmp";
    const std::u16string marker = folder + u"\\marker.txt";
    char16_t self[MAX_PATH];
    GetExeName(self, MAX_PATH);
    g_checkedImage = ReadBytes(self);
    ASSERT_GT(g_checkedImage.size(), 1000u);

    std::string altered = g_checkedImage;
    altered[altered.size() / 2] ^= 0x5A;
    const struct {
        const char* what;
        const std::string* image;
        OsPatchVerifyProc verify;
    } refused[] = {
        {"altered after the check", &altered, pSameAsChecked},
        {"no check to run", &g_checkedImage, nullptr},
    };
    for (const auto& c : refused) {
        WriteBytes(exe, "old program");
        ASSERT_TRUE(OsPatchWriteFile(tmp.c_str(), c.image->data(), uint32_t(c.image->size()), 0));
        EXPECT_TRUE(OsPatchFinishFor(tmp.c_str(), c.verify)) << c.what;
        EXPECT_EQ(ReadBytes(exe), "old program") << c.what;
        // The mutex was given back: taking it again does not wait.
        DWORD wait = WAIT_FAILED;
        std::thread([&] {
            HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, "HV-Mutex-OsPatch");
            wait = m ? WaitForSingleObject(m, 0) : WAIT_FAILED;
            if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) ReleaseMutex(m);
            if (m) CloseHandle(m);
        }).join();
        EXPECT_TRUE(wait == WAIT_OBJECT_0 || wait == WAIT_FAILED) << c.what << " " << wait;
    }

    // The image as checked is installed and started.
    DeleteFileW(W(marker));
    char markerA[MAX_PATH];
    OsStrWideToAnsi(markerA, marker.c_str(), MAX_PATH);
    SetEnvironmentVariableA("ZV_PATCH_MARKER", markerA);
    ASSERT_TRUE(
        OsPatchWriteFile(tmp.c_str(), g_checkedImage.data(), uint32_t(g_checkedImage.size()), 0));
    EXPECT_FALSE(OsPatchFinishFor(tmp.c_str(), pSameAsChecked));
    SetEnvironmentVariableA("ZV_PATCH_MARKER", nullptr);
    OsPatchUnlock();
    EXPECT_TRUE(ReadBytes(exe) == g_checkedImage);
    std::string seen;
    for (int i = 0; i < 600 && seen.empty(); ++i) {
        Sleep(100);
        std::string s = ReadBytes(marker);
        if (s != "<missing>") seen = s;
    }
    std::string exeName(exe.begin(), exe.end());
    EXPECT_EQ(StrCmpIA(seen.substr(0, seen.find('|')).c_str(), exeName.c_str()), 0) << seen;
    Sleep(500);  // let the started program end before its file goes
    for (const char16_t* name : {u"\\Zv.exe", u"\\Zv.tmp", u"\\marker.txt", u"\\Zv.000"})
        DeleteFileW(W(folder + name));
    RemoveDirectoryW(W(folder));
}

}  // namespace

#include "platform/OsFilter.h"

namespace {

// A breakpoint of a break routine is passed on; any other is stepped over.
TEST(OsFilter, BreakpointsAndOtherExceptions) {
    const struct {
        DWORD code;
        uint8_t bytes[2];
        int32_t result;
        uintptr_t advance;
    } cases[] = {
        {0xC0000005u, {0xCC, 0x90}, 1, 0},  // not a breakpoint
        {0x80000003u, {0xCC, 0xC3}, 1, 0},  // int3; ret
        {0x80000003u, {0xCC, 0xCC}, 1, 0},  // int3; int3
        {0x80000003u, {0xCC, 0x90}, -1, 1},
    };
    for (const auto& c : cases) {
        uint8_t code[2] = {c.bytes[0], c.bytes[1]};
        EXCEPTION_RECORD record{};
        record.ExceptionCode = c.code;
        record.ExceptionAddress = code;
        CONTEXT context{};
#if defined(_WIN64)
        auto& ip = context.Rip;
#else
        auto& ip = context.Eip;
#endif
        ip = 0x1000;
        EXCEPTION_POINTERS ep{&record, &context};
        EXPECT_EQ(OsBreakFilter(&ep), c.result) << std::hex << c.code;
        EXPECT_EQ(ip, 0x1000u + c.advance) << std::hex << c.code;
    }
}

TEST(OsFilter, StackGuardIsRearmedBelowTheStackPointer) {
    EXPECT_EQ(OsStackGuardReset(0xC0000005u), 0u);
    uint32_t result = 0;
    DWORD protect = 0;
    std::thread([&] {
        result = OsStackGuardReset(0xC00000FDu);
        uint8_t marker = 0;
        uintptr_t page = uintptr_t(&marker) & ~uintptr_t(4095);
        MEMORY_BASIC_INFORMATION mbi{};
        // The guard region lies below the page the reset ran on, itself this
        // page or the one below.
        VirtualQuery(reinterpret_cast<void*>(page - 2 * 4096), &mbi, sizeof(mbi));
        protect = mbi.Protect;
    }).join();
    EXPECT_EQ(result, 1u);
    EXPECT_TRUE(protect & PAGE_GUARD) << std::hex << protect;
}

}  // namespace

namespace {

// Drives the install-folder dialog from another thread as a user would.
struct DialogDriver {
    std::thread thread;
    std::u16string typed;    // path typed into the field before OK (empty: Cancel)
    std::u16string shown;    // the field after selecting the root's first child
    std::u16string refusal;  // the text of an error box the folder check showed
    int treeCount = 0;
    bool found = false;

    // The folder check's error box over the dialog (a full disk, a bad path),
    // or null.
    struct BoxSearch {
        HWND owner, box;
    };
    static BOOL CALLBACK FindBox(HWND w, LPARAM lp) {
        auto* f = reinterpret_cast<BoxSearch*>(lp);
        if (w == f->owner || GetWindow(w, GW_OWNER) != f->owner || !IsWindowVisible(w)) return TRUE;
        f->box = w;
        return FALSE;
    }
    static BOOL CALLBACK AddStaticText(HWND w, LPARAM lp) {
        wchar_t cls[32] = {}, text[512] = {};
        GetClassNameW(w, cls, 32);
        if (lstrcmpiW(cls, L"Static") == 0 && GetWindowTextW(w, text, 512) > 0)
            *reinterpret_cast<std::u16string*>(lp) += reinterpret_cast<const char16_t*>(text);
        return TRUE;
    }
    static HWND ErrorBox(HWND dialog) {
        BoxSearch find{dialog, nullptr};
        EnumThreadWindows(GetWindowThreadProcessId(dialog, nullptr), FindBox,
                          reinterpret_cast<LPARAM>(&find));
        return find.box;
    }
    static std::u16string StaticTexts(HWND box) {
        std::u16string all;
        EnumChildWindows(box, AddStaticText, reinterpret_cast<LPARAM>(&all));
        return all;
    }
    // After OK the dialog must close within a bounded wait. When the folder
    // check refused the folder instead (its error box is up), the box is read
    // and dismissed and the dialog cancelled, so the test fails, not hangs.
    void AwaitClose(HWND d) {
        for (int i = 0; i < 200 && IsWindow(d); ++i) {
            if (HWND box = ErrorBox(d)) {
                refusal = StaticTexts(box);
                if (refusal.empty()) refusal = u"(an error box without text)";
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                for (int j = 0; j < 100 && IsWindow(box); ++j) Sleep(20);
                break;
            }
            Sleep(50);
        }
        if (IsWindow(d)) PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
    }

    void Start() {
        thread = std::thread([this] {
            HWND d = nullptr;
            for (int i = 0; i < 200 && !d; ++i) {
                Sleep(50);
                d = FindWindowW(nullptr, L"Select installation folder");
            }
            if (!d) return;
            found = true;
            HWND tree = GetDlgItem(d, 104);
            treeCount = int(SendMessageW(tree, TVM_GETCOUNT, 0, 0));
            HTREEITEM root =
                reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
            HTREEITEM child = reinterpret_cast<HTREEITEM>(
                SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, LPARAM(root)));
            // Select a file-system child: the first whose path the field shows.
            for (; child; child = reinterpret_cast<HTREEITEM>(
                              SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(child)))) {
                SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, LPARAM(child));
                wchar_t text[MAX_PATH] = {};
                GetDlgItemTextW(d, 103, text, MAX_PATH);
                shown = reinterpret_cast<const char16_t*>(text);
                if (shown.size() > 2 && shown[1] == u':') break;
            }
            if (typed.empty()) {
                PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
            } else {
                SetDlgItemTextW(d, 103, reinterpret_cast<const wchar_t*>(typed.c_str()));
                PostMessageW(d, WM_COMMAND, IDOK, 0);
                AwaitClose(d);
            }
        });
    }
};

TEST_F(InstallFixture, FolderDialogChoosesACheckedFolder) {
    std::u16string base = TempDir(u"zv_browse_test");
    for (bool confirm : {true, false}) {
        DialogDriver driver;
        if (confirm) driver.typed = base + u"\\x\\..\\Game";
        driver.Start();
        char16_t path[MAX_PATH];
        StrCopyW(path, u"C:\\start", MAX_PATH);
        uint32_t r = InFolderBrowse(MAX_PATH, path);
        driver.thread.join();
        ASSERT_TRUE(driver.found);
        EXPECT_GT(driver.treeCount, 1);  // the desktop and its folders
        // A selected folder shows its path followed by the product folder.
        const std::u16string suffix = u"\\Zarvane Test";
        ASSERT_GE(driver.shown.size(), suffix.size())
            << std::string(driver.shown.begin(), driver.shown.end());
        EXPECT_EQ(driver.shown.substr(driver.shown.size() - suffix.size()), suffix);
        if (confirm) {
            EXPECT_EQ(driver.refusal, u"")
                << "the folder check refused the folder (is the disk full?)";
            EXPECT_EQ(r, 1u);
            EXPECT_EQ(std::u16string(path), base + u"\\Game");
        } else {
            EXPECT_EQ(r, 0u);
            EXPECT_EQ(std::u16string(path), u"C:\\start");
        }
    }
    RemoveDirectoryW(W(base));
}

// A folder the check refuses (here one on a drive that does not exist, as a
// full disk would be refused) keeps the dialog open behind an error box: the
// driver reads the box, dismisses it and cancels, so the browse returns 0
// with the start path instead of hanging.
TEST_F(InstallFixture, ARefusedFolderEndsTheDialogInsteadOfHanging) {
    DialogDriver driver;
    driver.typed = u"Q:\\nowhere\\Game";
    driver.Start();
    char16_t path[MAX_PATH];
    StrCopyW(path, u"C:\\start", MAX_PATH);
    const uint32_t r = InFolderBrowse(MAX_PATH, path);
    driver.thread.join();
    ASSERT_TRUE(driver.found);
    EXPECT_NE(driver.refusal, u"");
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(std::u16string(path), u"C:\\start");
}

}  // namespace
