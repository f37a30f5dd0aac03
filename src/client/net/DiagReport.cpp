/*
 * Keeps the server settings, builds each step's row from them and maintains the report text up to
 * its file form. The settings are one static record, filled with the built-in values at first use.
 * Step rows and DiagGetHost hand out pointers into that record, so a later DiagSetHost changes the
 * text behind them. Neither the settings nor the report has a lock here, so callers that share
 * them between threads must keep order themselves.
 */
#include "client/net/DiagReport.h"

#include <cstdarg>
#include <cstring>

#include "Base/rtl/EdAssert.h"

namespace {

// The step number repeats the row's index, so DiagGetLabel can assert that the table is in order.
struct DiagLabel {
    uint32_t step;
    const char* label;
};

const DiagLabel kLabels[DIAG_STEPS] = {
    {0, "Gathering adapter settings"},   {1, "Detecting network connections"},
    {2, "Discovering external address"}, {3, "Checking server connectivity"},
    {4, "Tracing network paths"},        {5, "Running DirectX diagnostic"},
};

// In the order of the DiagHost values, which index it; kDefaultHosts follows the same order.
const char* const kHostKeys[DIAG_HOST_COUNT] = {
    "diag.echo-host", "diag.game-host", "diag.file-host", "diag.login-host", "diag.trace-host",
};

// The built-in servers: names of the game's network.
const char* const kDefaultHosts[DIAG_HOST_COUNT] = {
    "ipecho.zarvane.net", "diag.zarvane.net", "File1.zarvane.net",
    "Auth1.zarvane.net",  "diag.zarvane.net",
};
const uint32_t kDefaultPorts[DIAG_SERVER_PORTS] = {6112, 80};

struct DiagSettings {
    char hosts[DIAG_HOST_COUNT][DIAG_HOST_CHARS];
    uint32_t ports[DIAG_SERVER_PORTS];
    // False at program start, because static storage is zeroed.
    bool loaded;
};
DiagSettings s_settings;

// Access to the settings goes through here, so that they are loaded first. DiagResetSettings
// writes to s_settings directly, as calling back here before loaded is set would never end.
DiagSettings& pSettings() {
    if (!s_settings.loaded) DiagResetSettings();
    return s_settings;
}

// A row's item list ends at its first null, so a step without a server lists this one item instead
// of having an empty list.
const char kEmptyItem[] = "";

}  // namespace

void DiagResetSettings() {
    for (uint32_t i = 0; i < DIAG_HOST_COUNT; ++i)
        StrCopyA(s_settings.hosts[i], kDefaultHosts[i], DIAG_HOST_CHARS);
    for (uint32_t i = 0; i < DIAG_SERVER_PORTS; ++i) s_settings.ports[i] = kDefaultPorts[i];
    s_settings.loaded = true;
}

const char* DiagHostKey(DiagHost host) {
    ASSERT(host < DIAG_HOST_COUNT);
    return kHostKeys[host];
}

// Checks the whole name before storing it, so a refused name changes nothing. A null name is
// treated as an empty one.
bool DiagSetHost(DiagHost host, const char* name) {
    ASSERT(host < DIAG_HOST_COUNT);
    const size_t n = name ? strlen(name) : 0;
    // The field holds 128 bytes with its zero, so 127 characters is the longest name.
    if (n == 0 || n >= DIAG_HOST_CHARS) return false;
    // The name becomes part of a request line and a command line.
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == ':';
        if (!ok) return false;
    }
    StrCopyA(pSettings().hosts[host], name, DIAG_HOST_CHARS);
    return true;
}

const char* DiagGetHost(DiagHost host) {
    ASSERT(host < DIAG_HOST_COUNT);
    return pSettings().hosts[host];
}

// All ports are checked before the first is stored: {6112, 70000} returns false and leaves both
// old ports in place.
bool DiagSetServerPorts(const uint32_t ports[DIAG_SERVER_PORTS]) {
    for (uint32_t i = 0; i < DIAG_SERVER_PORTS; ++i)
        if (ports[i] == 0 || ports[i] > 65535) return false;
    for (uint32_t i = 0; i < DIAG_SERVER_PORTS; ++i) pSettings().ports[i] = ports[i];
    return true;
}

uint32_t DiagGetServerPort(uint32_t index) {
    ASSERT(index < DIAG_SERVER_PORTS);
    return pSettings().ports[index];
}

// Items not named in a row's braces become null, which ends the list. The server step fills three
// of the four places, so the last one must stay free for that null.
DiagStep DiagGetStep(uint32_t step) {
    ASSERT(step < DIAG_STEPS);
    DiagStep row{};
    row.step = step;
    switch (step) {
        case 0:
            row = {0, DIAG_OP_COMMAND, "ipconfig /all", {kEmptyItem}};
            break;
        case 1:
            row = {1, DIAG_OP_COMMAND, "netstat -n", {kEmptyItem}};
            break;
        case 2:
            row = {2, DIAG_OP_EXTERNAL, nullptr, {DiagGetHost(DIAG_HOST_ECHO)}};
            break;
        case 3:
            row = {3,
                   DIAG_OP_SERVER,
                   nullptr,
                   {DiagGetHost(DIAG_HOST_GAME), DiagGetHost(DIAG_HOST_FILE),
                    DiagGetHost(DIAG_HOST_LOGIN)}};
            break;
        case 4:
            row = {4, DIAG_OP_TRACE, nullptr, {DiagGetHost(DIAG_HOST_TRACE)}};
            break;
        default:
            row = {5, DIAG_OP_DIRECTX, nullptr, {kEmptyItem}};
            break;
    }
    return row;
}

const char* DiagGetLabel(uint32_t step) {
    ASSERT(step < DIAG_STEPS);
    ASSERT_AT(kLabels[step].step == step, "step label", "DiagLib", 225);
    return kLabels[step].label;
}

// Platform 2 with version 4.0 gives 1, 5.0 gives 2, and 5.1 or 10.0 gives 3. An unknown platform
// also gives 3, the class of the newest systems.
uint32_t DiagGetOsClass(uint32_t platformId, uint32_t major, uint32_t minor) {
    if (platformId == 1) return 0;  // Windows 95/98/Me
    if (platformId != 2) return 3;
    if (major < 5) return 1;
    if (major == 5 && minor == 0) return 2;
    return 3;
}

// pathping came with Windows 2000, so classes 0 and 1 use tracert. Class 2 gets the pathping
// command without the -4 option.
const char* DiagGetTraceCommand(uint32_t osClass) {
    if (osClass <= 1) return "tracert -w 500";
    if (osClass == 2) return "pathping -w 500 -q 3";
    return "pathping -w 500 -q 3 -4";
}

const char16_t* DiagGetLogName() { return u"NetworkDiag.log"; }

Array<char> DiagReportCreate() {
    Array<char> report(ArrayStep{256});
    report.Reserve(65536, 0);
    return report;
}

uint32_t DiagAppend(Array<char>& report, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const uint32_t n = StrBufVPrintfA(report, format, args);
    va_end(args);
    return n;
}

// Takes off the closing zero, copies the bytes and puts a new zero after them. Appending "cd" to
// "ab" goes from a count of 3 to 2, copies to index 2 and sets the zero at index 4, for a count of
// 5.
void DiagAppendBytes(Array<char>& report, const void* data, uint32_t size) {
    // A new report has no zero yet, so there may be nothing to take off.
    if (!report.Empty() && report.Last() == 0) report.SetCount(report.Count() - 1);
    const uint32_t at = report.Count();
    report.Reserve(at + size + 1, at + size + 1);
    // With size 0, data may be null; the report still ends in its zero afterwards.
    if (size) memcpy(report.Data() + at, data, size);
    report[at + size] = 0;
}

const char* DiagReportText(const Array<char>& report) {
    return report.Empty() ? "" : report.Data();
}

uint32_t DiagReportLength(const Array<char>& report) {
    // The count includes the closing zero, except in a new report that has none.
    return report.Empty() ? 0 : report.Count() - 1;
}

void DiagAppendHeader(Array<char>& report, const char* title) {
    // Room for 78 '=', the line end and the zero.
    char rule[80];
    memset(rule, '=', 78);
    rule[78] = '\n';
    rule[79] = 0;
    DiagAppend(report, "\n%s= %s\n%s", rule, title, rule);
}

void DiagPrintResponse(Array<char>& report, const uint8_t* data, uint32_t size) {
    if (size == 0) return;
    // Case-insensitive search inside the received bytes only.
    auto find = [&](uint32_t from, const char* tag) -> int64_t {
        const uint32_t n = static_cast<uint32_t>(strlen(tag));
        // The received bytes have no closing zero, so the bound keeps the whole tag inside them.
        for (uint32_t i = from; i + n <= size; ++i) {
            uint32_t k = 0;
            for (; k < n; ++k) {
                char c = static_cast<char>(data[i + k]);
                // Only the data is lowered, so the tags passed in must be in lower case.
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                if (c != tag[k]) break;
            }
            if (k == n) return i;
        }
        return -1;
    };
    const int64_t open = find(0, "<body>");
    // The search starts behind the 6 characters of "<body>". A missing opening tag also gives -1,
    // so one test covers both.
    const int64_t close = open < 0 ? -1 : find(static_cast<uint32_t>(open) + 6, "</body>");
    if (close < 0) {
        DiagAppend(report, "Invalid http response\n");
        return;
    }
    const uint32_t from = static_cast<uint32_t>(open) + 6;
    // The precision ends the text before the closing tag, so the data needs no zero of its own; a
    // zero byte inside would end it sooner.
    DiagAppend(report, "%.*s\n\n", static_cast<int>(close - from),
               reinterpret_cast<const char*>(data + from));
}

// Works on a copy and leaves the report unchanged.
Array<uint8_t> DiagReportToFile(const Array<char>& report) {
    Array<uint8_t> out;
    const uint32_t n = report.Count();
    uint32_t lines = 0;
    for (uint32_t i = 0; i < n; ++i) lines += report[i] == '\n';
    // Each LF can add one CR, so this is the most the file can need.
    out.Reserve(n + lines, 0);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t c = static_cast<uint8_t>(report[i]);
        // CR bytes already there are dropped first, so a line that ends in CR LF does not get a
        // second CR: "a\r\nb\n" becomes "a\r\nb\r\n".
        if (c == 0 || c == 13) continue;
        if (c == 10) out.Append(13);
        out.Append(c);
    }
    return out;
}
