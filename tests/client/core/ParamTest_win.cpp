// The program reads its options from a response file whose name is not
// plain ASCII: the 16-bit name reaches the file layer as it stands.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
