#pragma once
// The network diagnostic's step table and its report text: the six steps and
// their labels, the servers it tries (deployment settings), the section
// headers, the reading of the IP-echo answer and the file form of the report
// (CR LF line ends, no zero bytes). The worker that runs the steps is
// DiagTests; the window is DiagLib; console commands run through DiagExec.
//
// The report is an 8-bit growable text that always ends in one zero byte:
//   Array<char> report = DiagReportCreate();
//   DiagAppend(report, "%s\n", host);
//   Array<uint8_t> file = DiagReportToFile(report);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Str.h"

// What a step runs.
enum DiagOp : uint32_t {
    DIAG_OP_COMMAND = 0,   // a console command, "<command> <item>"
    DIAG_OP_EXTERNAL = 1,  // the external-address test
    DIAG_OP_SERVER = 2,    // the server connectivity test
    DIAG_OP_TRACE = 3,     // the route trace
    DIAG_OP_DIRECTX = 4,   // the DirectX report
};

constexpr uint32_t DIAG_STEPS = 6;
constexpr uint32_t DIAG_MAX_ITEMS = 3;
constexpr uint32_t DIAG_HOST_CHARS = 128;
constexpr uint32_t DIAG_SERVER_PORTS = 2;

struct DiagStep {
    uint32_t step;
    DiagOp op;
    const char* command;                    // DIAG_OP_COMMAND only
    const char* items[DIAG_MAX_ITEMS + 1];  // null-terminated
};

// The servers the diagnostic tries, in settings order.
enum DiagHost : uint32_t {
    DIAG_HOST_ECHO = 0,   // the IP-echo web service ("diag.echo-host")
    DIAG_HOST_GAME = 1,   // the game's diagnostic host ("diag.game-host")
    DIAG_HOST_FILE = 2,   // a file server ("diag.file-host")
    DIAG_HOST_LOGIN = 3,  // the login server ("diag.login-host")
    DIAG_HOST_TRACE = 4,  // the target of the route trace ("diag.trace-host")
    DIAG_HOST_COUNT = 5,
};

// The step row of a step number (0 to 5); its items point at the current
// host settings.
DiagStep DiagGetStep(uint32_t step);
// The 8-bit label of a step; a step without a label is an assertion.
const char* DiagGetLabel(uint32_t step);

// The settings key of a host ("diag.echo-host", ...).
const char* DiagHostKey(DiagHost host);
// Sets a host name or dotted address (optionally ":port"); false (and the
// old value kept) when it is empty, too long or holds a space or control.
bool DiagSetHost(DiagHost host, const char* name);
const char* DiagGetHost(DiagHost host);
// The ports of the server test, in order (6112 then 80 unless set); false
// when a port is 0 or above 65535.
bool DiagSetServerPorts(const uint32_t ports[DIAG_SERVER_PORTS]);
uint32_t DiagGetServerPort(uint32_t index);
// Restores the built-in hosts and ports.
void DiagResetSettings();

// The operating-system class from the version information: platform id
// (0 Win32s, 1 Windows 95/98/Me, 2 Windows NT), major and minor version.
uint32_t DiagGetOsClass(uint32_t platformId, uint32_t major, uint32_t minor);
// The trace command of an operating-system class.
const char* DiagGetTraceCommand(uint32_t osClass);

// The report's log file name.
const char16_t* DiagGetLogName();

// A new, empty report (capacity 65536, growth step 256).
Array<char> DiagReportCreate();
// Appends formatted text (the zero byte stays last).
uint32_t DiagAppend(Array<char>& report, const char* format, ...) ZV_PRINTF(2, 3);
// Appends bytes as they stand (zero bytes included; they are dropped in the file).
void DiagAppendBytes(Array<char>& report, const void* data, uint32_t size);
// The text of the report without its terminating zero.
const char* DiagReportText(const Array<char>& report);
uint32_t DiagReportLength(const Array<char>& report);
// "\n", a rule, "= <title>\n", a rule (a rule: 78 '=' and "\n").
void DiagAppendHeader(Array<char>& report, const char* title);
// The IP-echo answer: the text between "<body>" and "</body>" (any letter
// case) and an empty line, or "Invalid http response\n"; nothing when the
// answer is empty.
void DiagPrintResponse(Array<char>& report, const uint8_t* data, uint32_t size);
// The bytes of the log file: zero and CR bytes dropped, a CR before every LF.
Array<uint8_t> DiagReportToFile(const Array<char>& report);
