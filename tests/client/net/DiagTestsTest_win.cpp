// The diagnostic's steps against loopback peers and the system's own console
// programs: the report lines of the server test, the IP-echo request and its
// answer, failed lookups and tools, and the log file of a whole run.

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPeer_win.h"
#include "client/net/DiagExec.h"
#include "client/net/DiagReport.h"
#include "client/net/DiagTests.h"
#include "client/net/FileProvider.h"

namespace {

// Builds the string from the report's stated length, so a NUL inside the report is kept and makes
// a comparison fail instead of cutting the text short.
std::string pText(const Array<char>& report) {
    return std::string(DiagReportText(report), DiagReportLength(report));
}

std::string pRight20(const std::string& s) {
    return s.size() >= 20 ? s : std::string(20 - s.size(), ' ') + s;
}

// Splits at LF and keeps blank lines, but a final LF adds no extra entry: "a\n\n" gives "a" and
// "", while "a" alone still gives one line.
std::vector<std::string> pLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    if (at < text.size()) lines.push_back(text.substr(at));
    return lines;
}

// The file's bytes once the file layer has written and closed it (its
// writes finish on a worker thread after the handle is closed).
std::string pReadWhenClosed(const std::wstring& path) {
    HANDLE h = INVALID_HANDLE_VALUE;
    // Up to 500 tries with 10 ms between them, so about five seconds before the caller's test
    // fails.
    for (int i = 0; i < 500 && h == INVALID_HANDLE_VALUE; ++i) {
        // Share mode 0 makes the open fail while another handle to the file exists, so success
        // means that the writer has let go of it.
        h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) Sleep(10);
    }
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    // EXPECT_NE only records the failure and carries on, so the function has to leave by itself
    // before using the handle.
    if (h == INVALID_HANDLE_VALUE) return {};
    std::string bytes(GetFileSize(h, nullptr), '\0');
    DWORD got = 0;
    if (!bytes.empty()) ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(h);
    // Cuts the buffer to what was read. After a failed read `got` is still 0, and the NUL filler
    // would otherwise pass for file content.
    bytes.resize(got);
    return bytes;
}

// A port nobody listens on: one that was just bound and closed.
uint16_t pClosedPort() {
    LoopbackPeer p;
    EXPECT_TRUE(p.Listen());
    const uint16_t port = p.port;
    p.CloseListener();
    return port;
}

// Winsock must be running before a test body creates its peers. The settings are reset on both
// sides of each test, so ports and hosts set by one test don't reach the next.
class DiagTestsTest : public testing::Test {
protected:
    void SetUp() override {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        FileProviderInstall();
        DiagResetSettings();
    }
    void TearDown() override {
        DiagResetSettings();
        WSACleanup();
    }
};

}  // namespace

TEST_F(DiagTestsTest, ServerTestReportsEachAddressAndPort) {
    LoopbackPeer open;
    ASSERT_TRUE(open.Listen());
    // Taken while `open` still holds its own port, so the two ports cannot be the same.
    const uint16_t closed = pClosedPort();
    const uint32_t ports[2] = {open.port, closed};
    ASSERT_TRUE(DiagSetServerPorts(ports));
    // The steps that use the network are bracketed by DiagRunOpen and DiagRunClose when a test
    // calls them directly; the console command tests below do without.
    DiagRunOpen();
    Array<char> r = DiagReportCreate();
    DiagTestServer(r, "127.0.0.1");
    DiagRunClose();
    const std::vector<std::string> lines = pLines(pText(r));
    // Must be an ASSERT, since the lines are indexed next. The four are the address, one result
    // for each port and a blank line, so the report ends in two LFs.
    ASSERT_EQ(lines.size(), 4u) << pText(r);
    EXPECT_EQ(lines[0], "127.0.0.1");
    // The result lines stand in the order the connections end.
    std::vector<std::string> results(lines.begin() + 1, lines.begin() + 3);
    std::sort(results.begin(), results.end());
    std::vector<std::string> want = {
        pRight20("127.0.0.1:" + std::to_string(open.port)) + " - connect succeeded",
        pRight20("127.0.0.1:" + std::to_string(closed)) + " - connect failed",
    };
    std::sort(want.begin(), want.end());
    EXPECT_EQ(results, want);
    EXPECT_EQ(lines[3], "");
}

TEST_F(DiagTestsTest, FailedLookupGivesOneLine) {
    DiagRunOpen();
    Array<char> r = DiagReportCreate();
    // The .invalid domain is reserved and never resolves. Both steps append to the same report,
    // hence the same line twice.
    DiagTestServer(r, "no-such-host.invalid");
    DiagTestExternal(r, "no-such-host.invalid");
    DiagRunClose();
    EXPECT_EQ(pText(r),
              "no-such-host.invalid - address lookup failed\n"
              "no-such-host.invalid - address lookup failed\n");
}

TEST_F(DiagTestsTest, ExternalAddressSendsTheRequestAndPrintsTheBody) {
    // The first answer spells its tags <Body> and </BODY>, so finding the body must not depend on
    // case. The second has an error status and no body at all.
    const struct {
        std::string answer;
        std::string printed;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><Body>203.0.113.7</BODY></html>",
         "203.0.113.7\n\n"},
        {"HTTP/1.1 500 Oops\r\n\r\n", "Invalid http response\n"},
    };
    for (const auto& c : cases) {
        LoopbackPeer peer;
        ASSERT_TRUE(peer.Listen());
        const std::string host = "127.0.0.1:" + std::to_string(peer.port);
        const std::string request = "GET /index.html HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
        std::string got;
        // The peer answers on its own thread while the step runs on this one. If Accept fails,
        // `got` stays empty and the comparison with the request fails.
        std::thread server([&] {
            if (!peer.Accept()) return;
            const std::vector<uint8_t> in = peer.Read(request.size());
            got.assign(in.begin(), in.end());
            peer.Send(c.answer.data(), c.answer.size());
            peer.ClosePeer();
        });
        DiagRunOpen();
        Array<char> r = DiagReportCreate();
        DiagTestExternal(r, host.c_str());
        DiagRunClose();
        // Join before reading `got`, which the thread writes. No ASSERT may come between starting
        // the thread and this line, because destroying a joinable std::thread ends the process.
        server.join();
        EXPECT_EQ(got, request);
        EXPECT_EQ(pText(r), c.printed);
    }
    // Nobody listening.
    const std::string host = "127.0.0.1:" + std::to_string(pClosedPort());
    DiagRunOpen();
    Array<char> r = DiagReportCreate();
    DiagTestExternal(r, host.c_str());
    DiagRunClose();
    EXPECT_EQ(pText(r), "Connect failed\n");
}

TEST_F(DiagTestsTest, ConsoleCommandsAppendOutputExitCodesAndFailures) {
    {
        Array<char> r = DiagReportCreate();
        DiagExecCommand("cmd /c echo one& echo two", r, nullptr);
        // The header ends in LF while the tool's own CR LF is kept as it came. Exit code 0 adds no
        // line.
        EXPECT_EQ(pText(r), "*--> cmd /c echo one& echo two <--*\none\r\ntwo\r\n");
    }
    {
        Array<char> r = DiagReportCreate();
        DiagExecCommand("cmd /c exit 3", r, nullptr);
        EXPECT_EQ(pText(r), "*--> cmd /c exit 3 <--*\n'cmd /c exit 3' exit code 3");
    }
    {
        // A tool the system folder lacks is never looked for elsewhere.
        Array<char> r = DiagReportCreate();
        DiagExecCommand("zvnosuchtool /all ", r, nullptr);
        // rfind with position 0 tests for a prefix, so more text may follow. The two spaces before
        // the arrow are the command's trailing one and the header's own.
        EXPECT_EQ(pText(r).rfind("*--> zvnosuchtool /all  <--*\nExec() failed 2\n", 0), 0u)
            << pText(r);
    }
    {
        // A path in place of a tool name is refused before anything runs.
        Array<char> r = DiagReportCreate();
        DiagExecCommand("..\\cmd /c echo x", r, nullptr);
        EXPECT_EQ(pText(r).rfind("*--> ..\\cmd /c echo x <--*\nExec() failed ", 0), 0u) << pText(r);
        // The header itself repeats "echo x", so only an x at the start of a line would be output
        // of the command.
        EXPECT_EQ(pText(r).find("\nx"), std::string::npos);
    }
    {
        // Cancelled: terminated, no exit-code line.
        HANDLE cancel = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        Array<char> r = DiagReportCreate();
        const DWORD start = GetTickCount();
        DiagExecCommand("cmd /c ping -n 30 127.0.0.1", r, cancel);
        // Thirty pings about a second apart would take nearly half a minute, so ending within ten
        // seconds shows the command was cut off. The unsigned difference stays right when the tick
        // count wraps.
        EXPECT_LT(GetTickCount() - start, 10000u);
        EXPECT_EQ(pText(r).find("exit code"), std::string::npos) << pText(r);
        CloseHandle(cancel);
    }
    {
        Array<char> out;
        const uintptr_t t = DiagExecAsync("cmd /c echo async", out, nullptr);
        ASSERT_NE(t, 0u);
        // The thread fills `out`, so it may be read only after this wait. The returned value is a
        // thread handle that the caller closes.
        WaitForSingleObject(reinterpret_cast<HANDLE>(t), INFINITE);
        CloseHandle(reinterpret_cast<HANDLE>(t));
        EXPECT_EQ(pText(out), "*--> cmd /c echo async <--*\nasync\r\n");
    }
}

// The trace command of the system class runs on the looked-up address; a
// system without the tool (Wine has neither) reports the failed start.
TEST_F(DiagTestsTest, TraceRunsTheCommandOfTheOsClass) {
    const struct {
        uint32_t osClass;
        const char* header;
    } cases[] = {
        {0, "*--> tracert -w 500 127.0.0.1 <--*\n"},
        {2, "*--> pathping -w 500 -q 3 127.0.0.1 <--*\n"},
        {3, "*--> pathping -w 500 -q 3 -4 127.0.0.1 <--*\n"},
    };
    for (const auto& c : cases) {
        DiagRunOpen();
        Array<char> r = DiagReportCreate();
        DiagTestTrace(r, "127.0.0.1", c.osClass);
        DiagRunClose();
        const std::string text = pText(r);
        EXPECT_EQ(text.rfind(c.header, 0), 0u) << text;
        wchar_t dir[MAX_PATH];
        GetSystemDirectoryW(dir, MAX_PATH);
        const std::wstring tool =
            std::wstring(dir) + (c.osClass == 0 ? L"\\tracert.exe" : L"\\pathping.exe");
        if (GetFileAttributesW(tool.c_str()) == INVALID_FILE_ATTRIBUTES) {
            // The failure line must start exactly where the header ends, with nothing between
            // them.
            EXPECT_EQ(text.find("Exec() failed 2\n"), std::strlen(c.header)) << text;
        }
    }
}

// A whole run without a window: every section, the result, CR LF line ends.
TEST_F(DiagTestsTest, RunWritesTheLogFile) {
    LoopbackPeer open;
    ASSERT_TRUE(open.Listen());
    const uint16_t closed = pClosedPort();
    const uint32_t ports[2] = {open.port, closed};
    ASSERT_TRUE(DiagSetServerPorts(ports));
    const std::string local = "127.0.0.1:" + std::to_string(closed);
    for (DiagHost h : {DIAG_HOST_ECHO, DIAG_HOST_GAME, DIAG_HOST_FILE, DIAG_HOST_LOGIN})
        ASSERT_TRUE(DiagSetHost(h, local.c_str()));
    // A name that cannot resolve ends the trace step at its lookup, so the run does not wait for a
    // real trace.
    ASSERT_TRUE(DiagSetHost(DIAG_HOST_TRACE, "no-such-host.invalid"));

    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + L"NetworkDiag.log";
    // wchar_t is 16 bits wide on Windows, so copying unit by unit keeps the path intact.
    const std::u16string path16(path.begin(), path.end());
    // Removes a log left by an earlier run, which the first read could otherwise take for the new
    // one.
    DeleteFileW(path.c_str());
    for (bool cancel : {false, true}) {
        DiagRunStart(0, path16.c_str());
        if (cancel) DiagCancel();
        DiagRunWait();
        const std::string file = pReadWhenClosed(path);
        EXPECT_EQ(file.rfind("Halvoric diagnostic utility [36652]\r\n\r\nWindows version: ", 0), 0u)
            << file.substr(0, 200);
        EXPECT_EQ(file.find('\0'), std::string::npos);
        // Checks both directions, since the report mixes LF lines with CR LF tool output. Turning
        // "one\r\n" into "one\r\r\n" would fail at the first CR.
        for (size_t i = 0; i < file.size(); ++i) {
            if (file[i] == '\n') {
                ASSERT_TRUE(i > 0 && file[i - 1] == '\r') << "bare LF at " << i;
            }
            if (file[i] == '\r') {
                ASSERT_TRUE(i + 1 < file.size() && file[i + 1] == '\n') << "bare CR at " << i;
            }
        }
        const std::string rule = std::string(78, '=') + "\r\n";
        const std::string tail = "\r\n" + rule + "= Result\r\n" + rule + "Test " +
                                 (cancel ? "canceled" : "complete") + "\r\n<EOF>\r\n";
        // Keeps the subtraction below from wrapping around when the file is shorter than the
        // expected ending.
        ASSERT_GE(file.size(), tail.size());
        EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
        // A cancel may take effect at any point of the run, so only the opening, the line ends and
        // the closing result are certain for it.
        if (cancel) continue;
        for (uint32_t s = 0; s < DIAG_STEPS; ++s)
            EXPECT_NE(file.find("\r\n" + rule + "= " + DiagGetLabel(s) + "\r\n" + rule),
                      std::string::npos)
                << DiagGetLabel(s);
        EXPECT_NE(file.find("*--> ipconfig /all  <--*\r\n"), std::string::npos);
        EXPECT_NE(file.find("*--> netstat -n  <--*\r\n"), std::string::npos);
        EXPECT_NE(file.find("Connect failed\r\n"), std::string::npos);
        EXPECT_NE(file.find(pRight20("127.0.0.1:" + std::to_string(open.port)) +
                            " - connect succeeded\r\n"),
                  std::string::npos);
        EXPECT_NE(file.find("no-such-host.invalid - address lookup failed\r\n"), std::string::npos);
        EXPECT_NE(file.find("Completed in "), std::string::npos);
    }
    DeleteFileW(path.c_str());
}
