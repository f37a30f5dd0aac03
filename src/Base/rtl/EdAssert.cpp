/*
 * Keeps one replaceable handler for failed checks; a failure calls the current handler and ends
 * the process once it returns.
 */
#include "Base/rtl/EdAssert.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

void pLeastReport(const char* message, const char* file, int32_t line) {
    std::fprintf(stderr, "Assertion: %s\n%s(%d)\n", message ? message : "", file ? file : "EdError",
                 static_cast<int>(line));
    std::fflush(stderr);
}

std::atomic<EdAssertHandler>& pHandler() {
    static std::atomic<EdAssertHandler> handler{&pLeastReport};
    return handler;
}

}  // namespace

EdAssertHandler EdSetAssertHandler(EdAssertHandler handler) {
    return pHandler().exchange(handler ? handler : &pLeastReport);
}

void EdAssertFailed(const char* message, const char* file, int32_t line) {
    pHandler().load()(message ? message : "", file ? file : "EdError", line);
    // Skips atexit handlers and static destructors and may leave streams unflushed, hence the
    // fflush in pLeastReport.
    std::_Exit(1);
}
