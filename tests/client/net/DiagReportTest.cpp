// The diagnostic's report text, its step table and settings, and the
// command lines of its console tools.

#include <gtest/gtest.h>

#include <string>

#include "client/net/DiagExec.h"
#include "client/net/DiagReport.h"

namespace {

std::string pText(const Array<char>& report) {
    return std::string(DiagReportText(report), DiagReportLength(report));
}

std::string pWide(const Array<char16_t>& s) {
    std::string out;
    for (char16_t c : s)
        if (c) out.push_back(static_cast<char>(c));
    return out;
}

const std::string kRule = std::string(78, '=') + "\n";

}  // namespace

TEST(DiagReport, AppendsKeepOneTerminatorAndHeadersHaveRules) {
    Array<char> r = DiagReportCreate();
    EXPECT_GE(r.Capacity(), 65536u);
    EXPECT_EQ(r.Step(), 256u);
    DiagAppend(r, "%s-%u\n", "a", 7u);
    const char raw[] = {'b', 0, 'c'};
    DiagAppendBytes(r, raw, 3);
    DiagAppendHeader(r, "Result");
    DiagAppend(r, "Test %s\n<EOF>\n", "complete");
    const std::string want = std::string("a-7\nb") + '\0' + "c" + "\n" + kRule + "= Result\n" +
                             kRule + "Test complete\n<EOF>\n";
    EXPECT_EQ(pText(r), want);
    EXPECT_EQ(r.Last(), 0);
}

// The file form: CR and zero bytes dropped, CR before every LF.
TEST(DiagReport, FileHasCrLfLineEndsAndNoZeroBytes) {
    const struct {
        std::string report;
        std::string file;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\r\nb", "a\r\nb"},
        {"x\r\r\n\ny", "x\r\n\r\ny"},
        {std::string("z\0q\n", 4), "zq\r\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        Array<char> r = DiagReportCreate();
        DiagAppendBytes(r, c.report.data(), static_cast<uint32_t>(c.report.size()));
        const Array<uint8_t> f = DiagReportToFile(r);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.Data()), f.Count()), c.file)
            << c.report;
    }
}

TEST(DiagReport, EchoAnswerBodyOrInvalid) {
    const struct {
        std::string answer;
        std::string printed;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n<html><body>203.0.113.7</body></html>", "203.0.113.7\n\n"},
        {"<HTML><BODY>198.51.100.2</Body></HTML>", "198.51.100.2\n\n"},
        {"<body></body>", "\n\n"},
        {"HTTP/1.1 200 OK\r\n\r\nno page", "Invalid http response\n"},
        {"</body> <body>1.2.3.4", "Invalid http response\n"},
        {"<body>1.2.3.4</bod", "Invalid http response\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        Array<char> r = DiagReportCreate();
        DiagPrintResponse(r, reinterpret_cast<const uint8_t*>(c.answer.data()),
                          static_cast<uint32_t>(c.answer.size()));
        EXPECT_EQ(pText(r), c.printed) << c.answer;
    }
    // The closing tag is looked for within the received bytes only.
    const std::string cut = "<body>1.2.3.4</body>";
    Array<char> r = DiagReportCreate();
    DiagPrintResponse(r, reinterpret_cast<const uint8_t*>(cut.data()),
                      static_cast<uint32_t>(cut.size() - 1));
    EXPECT_EQ(pText(r), "Invalid http response\n");
}

TEST(DiagReport, OsClassChoosesTheTraceCommand) {
    const struct {
        uint32_t platform, major, minor, osClass;
        const char* trace;
    } cases[] = {
        {1, 4, 10, 0, "tracert -w 500"},           // Windows 98
        {2, 4, 0, 1, "tracert -w 500"},            // NT 4
        {2, 5, 0, 2, "pathping -w 500 -q 3"},      // Windows 2000
        {2, 5, 1, 3, "pathping -w 500 -q 3 -4"},   // XP
        {2, 6, 1, 3, "pathping -w 500 -q 3 -4"},   // later
        {0, 3, 10, 3, "pathping -w 500 -q 3 -4"},  // neither platform
    };
    for (const auto& c : cases) {
        const uint32_t k = DiagGetOsClass(c.platform, c.major, c.minor);
        EXPECT_EQ(k, c.osClass) << c.platform << " " << c.major << "." << c.minor;
        EXPECT_STREQ(DiagGetTraceCommand(k), c.trace);
    }
}

TEST(DiagReport, StepsCarryLabelsOperationsAndHostSettings) {
    DiagResetSettings();
    const char* labels[DIAG_STEPS] = {
        "Gathering adapter settings",   "Detecting network connections",
        "Discovering external address", "Checking server connectivity",
        "Tracing network paths",        "Running DirectX diagnostic",
    };
    const DiagOp ops[DIAG_STEPS] = {DIAG_OP_COMMAND, DIAG_OP_COMMAND, DIAG_OP_EXTERNAL,
                                    DIAG_OP_SERVER,  DIAG_OP_TRACE,   DIAG_OP_DIRECTX};
    for (uint32_t s = 0; s < DIAG_STEPS; ++s) {
        EXPECT_STREQ(DiagGetLabel(s), labels[s]);
        EXPECT_EQ(DiagGetStep(s).step, s);
        EXPECT_EQ(DiagGetStep(s).op, ops[s]);
    }
    EXPECT_STREQ(DiagGetStep(0).command, "ipconfig /all");
    EXPECT_STREQ(DiagGetStep(1).command, "netstat -n");
    EXPECT_STREQ(DiagGetStep(0).items[0], "");
    EXPECT_EQ(DiagGetStep(0).items[1], nullptr);
    EXPECT_EQ(DiagGetServerPort(0), 6112u);
    EXPECT_EQ(DiagGetServerPort(1), 80u);

    ASSERT_TRUE(DiagSetHost(DIAG_HOST_GAME, "127.0.0.1:7000"));
    ASSERT_TRUE(DiagSetHost(DIAG_HOST_FILE, "files.example"));
    ASSERT_TRUE(DiagSetHost(DIAG_HOST_LOGIN, "login-1.example"));
    const DiagStep server = DiagGetStep(3);
    EXPECT_STREQ(server.items[0], "127.0.0.1:7000");
    EXPECT_STREQ(server.items[1], "files.example");
    EXPECT_STREQ(server.items[2], "login-1.example");
    EXPECT_EQ(server.items[3], nullptr);

    // Names that would change the request or the command line are refused.
    const std::string tooLong(DIAG_HOST_CHARS, 'a');
    for (const char* bad : {"", "a b", "a\r\nHost: x", "a&calc", "a\"b", tooLong.c_str()}) {
        EXPECT_FALSE(DiagSetHost(DIAG_HOST_ECHO, bad)) << bad;
        EXPECT_STREQ(DiagGetHost(DIAG_HOST_ECHO), "ipecho.zarvane.net");
    }
    const uint32_t badPorts[2] = {6112, 70000};
    EXPECT_FALSE(DiagSetServerPorts(badPorts));
    EXPECT_EQ(DiagGetServerPort(1), 80u);
    DiagResetSettings();
    EXPECT_STREQ(DiagGetHost(DIAG_HOST_LOGIN), "Auth1.zarvane.net");
}

// Console tools run by their full path in the system folder, quoted.
TEST(DiagExec, CommandLineUsesTheSystemFolder) {
    const struct {
        const char16_t* dir;
        const char* command;
        bool ok;
        const char* line;
        const char* app;
    } cases[] = {
        {u"C:\\windows\\system32", "ipconfig /all ", true,
         "\"C:\\windows\\system32\\ipconfig.exe\" /all ", "C:\\windows\\system32\\ipconfig.exe"},
        {u"C:\\Program Files\\sys\\", "netstat -n", true,
         "\"C:\\Program Files\\sys\\netstat.exe\" -n", "C:\\Program Files\\sys\\netstat.exe"},
        {u"C:\\w", "dxdiag /whql:off /t \"C:\\a b\\ZVT1.tmp\"", true,
         "\"C:\\w\\dxdiag.exe\" /whql:off /t \"C:\\a b\\ZVT1.tmp\"", "C:\\w\\dxdiag.exe"},
        {u"C:\\w", "tracert", true, "\"C:\\w\\tracert.exe\"", "C:\\w\\tracert.exe"},
        {u"C:\\w", "..\\evil /x", false, "", ""},
        {u"C:\\w", "c:\\evil.exe", false, "", ""},
        {u"C:\\w", " ipconfig", false, "", ""},
        {u"C:\\w", "", false, "", ""},
        {u"", "ipconfig", false, "", ""},
    };
    for (const auto& c : cases) {
        Array<char16_t> line, app;
        EXPECT_EQ(DiagExecBuildCommandLine(c.dir, c.command, line, app), c.ok) << c.command;
        if (!c.ok) continue;
        EXPECT_EQ(pWide(line), c.line);
        EXPECT_EQ(pWide(app), c.app);
        EXPECT_EQ(line.Last(), 0);
    }
}
