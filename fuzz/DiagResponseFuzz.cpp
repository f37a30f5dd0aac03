// Feeds outside bytes as the IP-echo service's answer. What is printed must
// be the body's text and an empty line or the invalid-answer line, and the
// file form of the report must hold no zero byte and no bare line feed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "client/net/DiagReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    Array<char> report = DiagReportCreate();
    DiagPrintResponse(report, data, static_cast<uint32_t>(size));
    const uint32_t n = DiagReportLength(report);
    const char* text = DiagReportText(report);
    if (size == 0 && n != 0) abort();
    const char kInvalid[] = "Invalid http response\n";
    // A body is at most the answer less its two tags, then an empty line.
    if (size != 0 && strcmp(text, kInvalid) != 0 &&
        (n < 2 || n + 13 > size + 2 || strcmp(text + n - 2, "\n\n") != 0))
        abort();
    const Array<uint8_t> file = DiagReportToFile(report);
    for (uint32_t i = 0; i < file.Count(); ++i) {
        if (file[i] == 0) abort();
        if (file[i] == '\n' && (i == 0 || file[i - 1] != '\r')) abort();
    }
    return 0;
}
