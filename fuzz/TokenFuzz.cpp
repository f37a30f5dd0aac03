// Feeds arbitrary 16-bit text to the command-token parser as a command line.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/rtl/Token.h"

namespace {

// Name "a" is a prefix of "ab", one entry is case-sensitive and the last has no name, so a single
// command line can meet all these matching cases.
const CmdOptionDecl kOptions[] = {
    {CMD_TYPE_FLAG, u"a", 1},
    {CMD_TYPE_FLAG | CMD_FLAG_DEFAULT_ON, u"ab", 2},
    {CMD_TYPE_UINT, u"fps", 3},
    {CMD_TYPE_INT, u"level", 4},
    {CMD_TYPE_FLOAT, u"scale", 5},
    {CMD_TYPE_STRING, u"email", 6},
    {CMD_TYPE_FLAG | CMD_CASE_SENSITIVE, u"sndasio", 7},
    {CMD_TYPE_FLAG, u"sndwinmm", 8},
    {1 | CMD_TYPE_STRING, nullptr, 9},
};

bool pNoFile(const char16_t*, uint8_t**, uint32_t*) {
    return false;  // response files are not read from disk while fuzzing
}

void pIgnore(const char16_t*, uint32_t, const char16_t*, const char16_t*, void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CmdSetReadFileProc(pNoFile);
    // The extra unit stays 0 and ends the text, since the parser is given no length. An odd last
    // byte is dropped: 5 bytes give 3 units, two filled and the terminator.
    std::vector<char16_t> text(size / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size; i += 2)
        text[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    HCmdParser h = CmdParserCreate(kOptions, sizeof(kOptions) / sizeof(kOptions[0]));
    CmdParserParse(h, nullptr, pIgnore, text.data(), nullptr);
    HandleClose(h);
    return 0;
}
