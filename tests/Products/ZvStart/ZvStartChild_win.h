#pragma once
// What the start-up tests share: paths the build gives relative to the test's
// folder, the program's install path in the registry, and child processes
// whose output the test reads.

#include <windows.h>

#include <algorithm>
#include <string>

namespace zvstart {

inline std::wstring pWide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// A path the build gives relative to this test's folder, made absolute.
inline std::wstring pFromTests(const char* relative) {
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self, n);
    dir.resize(dir.find_last_of(L'\\') + 1);
    wchar_t full[MAX_PATH];
    GetFullPathNameW((dir + pWide(relative)).c_str(), MAX_PATH, full, nullptr);
    return full;
}

inline bool pExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The program's install path in the registry, set for the test and put back
// after: registered as the installed program, it starts without the
// first-run install, whose folder page waits for a click.
class CInstallPath {
public:
    explicit CInstallPath(const std::wstring& exe) {
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key,
                        nullptr);
        wchar_t old[MAX_PATH] = {};
        DWORD bytes = sizeof(old) - sizeof(wchar_t), type = 0;
        m_had = m_key && RegQueryValueExW(m_key, L"Path", nullptr, &type,
                                          reinterpret_cast<BYTE*>(old), &bytes) == ERROR_SUCCESS;
        m_old = old;
        Set(exe);
    }
    ~CInstallPath() {
        if (!m_key) return;
        if (m_had)
            Set(m_old);
        else
            RegDeleteValueW(m_key, L"Path");
        RegCloseKey(m_key);
    }
    bool Ok() const { return m_key != nullptr; }

private:
    void Set(const std::wstring& value) {
        if (m_key)
            RegSetValueExW(m_key, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           DWORD((value.size() + 1) * sizeof(wchar_t)));
    }
    static constexpr const wchar_t* kKey = L"Software\\Halvoric\\Zarvane";
    HKEY m_key = nullptr;
    bool m_had = false;
    std::wstring m_old;
};

// A process started with its standard output and error in one pipe that the
// test reads (or in the null device).
class CChild {
public:
    bool Start(const std::wstring& line, const std::wstring& dir, bool capture) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        HANDLE write = nullptr;
        if (capture) {
            // Read only while a test waits: room for a whole run's lines, so
            // the child never blocks on a full pipe meanwhile.
            if (!CreatePipe(&m_read, &write, &sa, 1u << 20)) return false;
            SetHandleInformation(m_read, HANDLE_FLAG_INHERIT, 0);
        } else {
            write = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0,
                                nullptr);
        }
        HANDLE input =
            CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ, &sa, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = input;
        si.hStdOutput = write;
        si.hStdError = write;
        std::wstring copy = line;
        BOOL ok = CreateProcessW(nullptr, copy.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 dir.c_str(), &si, &m_pi);
        CloseHandle(write);
        CloseHandle(input);
        return ok != FALSE;
    }
    // Reads what the process wrote until the text appears, the process ends
    // or the limit passes; true when the text appeared.
    bool WaitFor(const char* text, DWORD limitMs) {
        const DWORD start = GetTickCount();
        for (;;) {
            DWORD avail = 0;
            if (PeekNamedPipe(m_read, nullptr, 0, nullptr, &avail, nullptr) && avail) {
                char buf[4096];
                DWORD got = 0;
                if (ReadFile(m_read, buf, std::min<DWORD>(avail, sizeof buf), &got, nullptr))
                    m_out.append(buf, got);
                if (m_out.find(text) != std::string::npos) return true;
                continue;
            }
            if (WaitForSingleObject(m_pi.hProcess, 0) == WAIT_OBJECT_0) {
                // What it wrote last is already in the pipe.
                if (PeekNamedPipe(m_read, nullptr, 0, nullptr, &avail, nullptr) && avail) continue;
                return false;
            }
            if (GetTickCount() - start >= limitMs) return false;
            Sleep(10);
        }
    }
    const std::string& Output() const { return m_out; }
    DWORD ProcessId() const { return m_pi.dwProcessId; }
    ~CChild() {
        if (m_pi.hProcess) {
            TerminateProcess(m_pi.hProcess, 99);
            WaitForSingleObject(m_pi.hProcess, 10000);
            CloseHandle(m_pi.hThread);
            CloseHandle(m_pi.hProcess);
        }
        if (m_read) CloseHandle(m_read);
    }

private:
    PROCESS_INFORMATION m_pi{};
    HANDLE m_read = nullptr;
    std::string m_out;
};

}  // namespace zvstart
