// The program reads its options from a response file whose name is not
// plain ASCII: the 16-bit name reaches the file layer as it stands. A
// password on the command line reaches neither the new program of an update
// nor the log, and the process keeps no copy of it. The program file carries
// its manifest.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Base/rtl/Log.h"
#include "client/core/MainCli.h"
#include "platform/OsPatch.h"

namespace {

std::wstring pProgram() {
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self, n);
    dir.resize(dir.find_last_of(L'\\') + 1);
    std::string rel = ZV_PROGRAM_FROM_TESTS;
    return dir + std::wstring(rel.begin(), rel.end());
}

// Starts the program in dir with the given arguments; its exit code, or -1
// when it is still running after the time limit (it is then ended).
int pRun(const std::wstring& dir, const std::wstring& args, DWORD limitMs) {
    std::wstring line = L"\"" + pProgram() + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si,
                        &pi))
        return -2;
    int result = -1;
    if (WaitForSingleObject(pi.hProcess, limitMs) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        result = static_cast<int>(code);
    } else {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 10000);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return result;
}

void pWriteUtf16(const std::wstring& path, const std::wstring& text) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

TEST(ParamWin, ResponseFileWithANonAsciiNameIsRead) {
    // The program works in its own folder, so the file lies beside it.
    const std::wstring program = pProgram();
    const std::wstring dir = program.substr(0, program.find_last_of(L'\\'));
    const std::wstring name = L"r\u00e9sum\u00e9.rsp";
    pWriteUtf16(dir + L"\\" + name, L"-exit\r\n");
    EXPECT_EQ(pRun(dir, L"@" + name, 60000), 0);
    DeleteFileW((dir + L"\\" + name).c_str());
}

// ---- A password on the command line and the update

std::string pNarrow(const wchar_t* s) {
    std::string out;
    for (; s != nullptr && *s; ++s) out.push_back(*s < 0x80 ? char(*s) : '?');
    return out;
}

void pWriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

std::string pReadBytes(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out(GetFileSize(f, nullptr), '\0');
    DWORD read = 0;
    if (!out.empty()) ReadFile(f, &out[0], static_cast<DWORD>(out.size()), &read, nullptr);
    CloseHandle(f);
    return out;
}

// The new program of the update (this test program started again): records
// its command line and ends before any test runs.
const bool g_newProgram = [] {
    wchar_t out[MAX_PATH];
    if (!GetEnvironmentVariableW(L"ZV_UPDATE_NEW", out, MAX_PATH)) return false;
    pWriteBytes(out, pNarrow(GetCommandLineW()));
    ExitProcess(0);
}();

std::string g_log;
void pLogSink(uint32_t, const char16_t* text) {
    for (; *text; ++text) g_log.push_back(*text < 0x80 ? char(*text) : '?');
    g_log.push_back('\n');
}

// The old program (this test program started with the arguments under
// test): parses its options as the program does and records what the process
// still holds of its command line, then starts the update (this program
// again, as the new one) and tries to start a missing program, whose
// failure logs the command line. The log goes to a file.
const bool g_oldProgram = [] {
    wchar_t dir[MAX_PATH];
    if (!GetEnvironmentVariableW(L"ZV_UPDATE_OLD", dir, MAX_PATH)) return false;
    SetEnvironmentVariableW(L"ZV_UPDATE_OLD", nullptr);
    const std::wstring folder = dir;
    SetEnvironmentVariableW(L"ZV_UPDATE_NEW", (folder + L"\\new.txt").c_str());
    LogAddSink(pLogSink);
    MainCliDefaultHooks().parseParams();
    std::string kept = pNarrow(GetCommandLineW()) + "\n" + GetCommandLineA() + "\n";
    for (int i = 1; i < __argc; ++i) {
        if (__argv != nullptr) kept += std::string(__argv[i]) + "\n";
        if (__wargv != nullptr) kept += pNarrow(__wargv[i]) + "\n";
    }
    pWriteBytes(folder + L"\\kept.txt", kept);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring missing = folder + L"\\missing\\Zv.exe";
    const bool started = OsPatchExecute(reinterpret_cast<const char16_t*>(self), 0);
    const bool startedMissing =
        OsPatchExecute(reinterpret_cast<const char16_t*>(missing.c_str()), 0);
    pWriteBytes(folder + L"\\log.txt", g_log + (started ? "" : "<update not started>\n") +
                                           (startedMissing ? "<missing program started>\n" : ""));
    ExitProcess(0);
}();

// Started with a password among its arguments, quoted or typed with blanks,
// glued or repeated, the old program passes the new one its other options
// but no word of the password, logs none, and keeps none in its command line
// (the 16-bit and ANSI lines and the runtime's argument strings). A surplus
// word is named by its position.
TEST(ParamWin, UpdatePassesNoPasswordAndNothingLogsOne) {
    const struct {
        const wchar_t* args;
        const char* other;    // an option that must reach the new program
        const char* problem;  // the stop the log names, if any
    } cases[] = {
        {L"-password \"correct horse\" -windowed", "-windowed", nullptr},
        {L"-windowed -password correct horse battery", "-windowed", "Too many arguments: #4"},
        {L"-password=correct -mute", "-mute", nullptr},
        {L"-mute -password:correct -fps 30 -password horse", "-fps 30", nullptr},
    };
    const std::string secrets[] = {"correct", "horse", "battery"};
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(pNarrow(c.args));
        const std::wstring dir = std::wstring(tmp) + L"zv_update_pw" + std::to_wstring(n++);
        CreateDirectoryW(dir.c_str(), nullptr);
        for (const wchar_t* name : {L"\\new.txt", L"\\kept.txt", L"\\log.txt"})
            DeleteFileW((dir + name).c_str());
        SetEnvironmentVariableW(L"ZV_UPDATE_OLD", dir.c_str());
        std::wstring line = L"\"" + std::wstring(self) + L"\" " + c.args;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                       nullptr, &si, &pi);
        SetEnvironmentVariableW(L"ZV_UPDATE_OLD", nullptr);
        ASSERT_TRUE(ok);
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        std::string started;
        for (int i = 0; i < 600 && started.empty(); ++i) {
            std::string s = pReadBytes(dir + L"\\new.txt");
            if (s != "<missing>")
                started = s;
            else
                Sleep(100);
        }
        const std::string kept = pReadBytes(dir + L"\\kept.txt");
        const std::string log = pReadBytes(dir + L"\\log.txt");
        ASSERT_FALSE(started.empty()) << "the update did not start";
        EXPECT_NE(started.find(c.other), std::string::npos) << started;
        EXPECT_NE(log.find("CreateProcess("), std::string::npos) << log;
        EXPECT_NE(log.find(c.other), std::string::npos) << log;
        EXPECT_EQ(log.find("<update not started>"), std::string::npos) << log;
        EXPECT_EQ(log.find("<missing program started>"), std::string::npos) << log;
        if (c.problem) {
            EXPECT_NE(log.find(c.problem), std::string::npos) << log;
        }
        for (const std::string& secret : secrets) {
            EXPECT_EQ(started.find(secret), std::string::npos) << started;
            EXPECT_EQ(log.find(secret), std::string::npos) << log;
            EXPECT_EQ(kept.find(secret), std::string::npos) << kept;
        }
        for (const wchar_t* name : {L"\\new.txt", L"\\kept.txt", L"\\log.txt"})
            DeleteFileW((dir + name).c_str());
        RemoveDirectoryW(dir.c_str());
    }
}

// ---- The program file

// Zv.exe carries a manifest (resource type 24, id 1) that has it run as
// whoever starts it.
TEST(ProgramWin, ManifestRunsAsInvoker) {
    HMODULE exe = LoadLibraryExW(pProgram().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr);
    HRSRC res = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(res, nullptr);
    HGLOBAL data = LoadResource(exe, res);
    const char* text = static_cast<const char*>(LockResource(data));
    ASSERT_NE(text, nullptr);
    const std::string manifest(text, SizeofResource(exe, res));
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos)
        << manifest;
    FreeLibrary(exe);
}

}  // namespace
