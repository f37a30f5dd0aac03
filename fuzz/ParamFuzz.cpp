// Feeds arbitrary bytes to the option parser of the client's command line,
// with the first two bytes choosing between a command line and the
// contents of a response file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Base/rtl/Mem.h"
#include "Base/rtl/Token.h"
#include "client/core/Param.h"

namespace {

const uint8_t* g_file;
size_t g_fileSize;

bool pReadFile(const char16_t*, uint8_t** data, uint32_t* bytes) {
    if (g_file == nullptr) return false;
    auto* block = static_cast<uint8_t*>(
        MemAlloc(static_cast<uint32_t>(g_fileSize) + 1, 0, __FILE__, __LINE__));
    if (g_fileSize) std::memcpy(block, g_file, g_fileSize);
    *data = block;
    *bytes = static_cast<uint32_t>(g_fileSize);
    return true;
}

void pIgnore(const char16_t*, uint32_t, const char16_t*, const char16_t*, void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The option store parses once per process, so the fuzzer drives the
    // parser with the store's own option table.
    bool asFile = size > 0 && (data[0] & 1);
    std::vector<char16_t> text;
    if (asFile) {
        g_file = data + 1;
        g_fileSize = size - 1;
        text = {u'@', u'f', 0};
    } else {
        g_file = nullptr;
        g_fileSize = 0;
        text.assign(size / 2 + 1, 0);
        for (size_t i = 0; i + 1 < size; i += 2)
            text[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    CmdSetReadFileProc(pReadFile);
    HCmdParser h = CmdParserCreate(ParamGetOptionTable(), PARAM_OPTION_COUNT);
    CmdParserParse(h, nullptr, pIgnore, text.data(), nullptr);
    for (uint32_t i = 0; i < PARAM_OPTION_COUNT; ++i) {
        const ParamOption& row = ParamGetOptionTable()[i];
        if (row.flags == PARAM_KIND_STRING) (void)CmdParserGetString(h, row.id)[0];
    }
    HandleClose(h);
    return 0;
}
